// The compiled form: a tree of expression and statement nodes whose variables are resolved to
// frame slots. Hot paths (variables, integer arithmetic, comparisons, calls) are node classes
// with typed Eval entry points; the rest are small closures (TFnExpr, TFnStmt).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pascal/types.h"

namespace vlx::pascal {

struct TRuntime;

// One activation: its slots, the frame of the routine it is nested in, the run.
struct TFrame {
  TValue* FSlots;
  TFrame* FParent;
  TRuntime* FRt;
};

enum class TFlow : std::uint8_t { fNormal, fBreak, fContinue, fExit };

// A script exception in flight: the exception object, and where it was raised.
struct TScriptError {
  TValue FObj;
  int FModule = 0;
  int FLine = 0;
};

class TExpr {
 public:
  explicit TExpr(const TType* aType) : FType(aType) {}
  virtual ~TExpr() = default;
  virtual TValue Eval(TFrame& f) = 0;
  virtual std::int64_t EvalInt(TFrame& f) { return Eval(f).AsInt(); }
  virtual double EvalFloat(TFrame& f) { return Eval(f).AsFloat(); }
  virtual bool EvalBool(TFrame& f) { return EvalInt(f) != 0; }
  virtual QString EvalStr(TFrame& f) {
    TValue v = Eval(f);
    return v.IsString() ? v.S() : v.AsString();
  }
  // The storage of an lvalue; nullptr for expressions that have none.
  virtual TValue* Addr(TFrame&) { return nullptr; }
  virtual bool IsLValue() const { return false; }
  // Where FPeekable: the storage read as Eval reads it, without a copy and without unsharing
  // anything; nullptr stands for the default value of FType.
  virtual const TValue* Peek(TFrame&) { return nullptr; }
  const TType* FType;
  bool FConst = false;  // no side effects and no variables: foldable at compile time
  bool FPeekable = false;
};

class TStmt {
 public:
  virtual ~TStmt() = default;
  virtual TFlow Exec(TFrame& f) = 0;
  int FModule = 0;
  int FLine = 0;
};

// Frames' slots in chunks that never move, so references into them stay valid.
class TValueStack {
 public:
  struct TMark {
    size_t FChunk;
    TValue* FTop;
  };
  TValue* Alloc(int n, TMark& aMark) {
    aMark = {FChunk, FTop};
    if (FTop + n > FEnd) NextChunk(n);
    TValue* p = FTop;
    FTop += n;
    return p;
  }
  void Free(TValue* p, int n, const TMark& aMark) {
    for (int i = 0; i < n; ++i) p[i].Clear();
    if (aMark.FChunk != FChunk) {
      FChunk = aMark.FChunk;
      FEnd = FChunks[FChunk].get() + FSizes[FChunk];
    }
    FTop = aMark.FTop;
  }
  TValueStack() { NextChunk(0); }

 private:
  void NextChunk(int n);
  std::vector<std::unique_ptr<TValue[]>> FChunks;
  std::vector<size_t> FSizes;
  size_t FChunk = 0;
  TValue* FTop = nullptr;
  TValue* FEnd = nullptr;
};

struct TRuntime {
  TValue* FGlobals = nullptr;
  int FModule = 0;
  int FLine = 0;
  const char* FStackLimit = nullptr;  // the lowest stack address a call may reach
  TValueStack FStack;
  std::vector<TValue> FHandling;  // exceptions whose handlers run (innermost last)
  const QStringList* FModules = nullptr;
  std::function<void(const QString&)> FPrint;
  std::function<void(const TScriptError&)> FOnException;  // every exception raised
  std::function<TClassInfo*(const QString&)> FFindClass;  // exception classes beyond the built-in ones
  bool FInCompile = false;                                // folding constants: no events
};

// ---- run-time services the nodes call (runtime.cpp) ----

[[noreturn]] void RaiseScript(TRuntime& rt, const QString& aClassName, const QString& aMessage);
[[noreturn]] void RaiseScriptObj(TRuntime& rt, TValue aObj);
[[noreturn]] void RaiseStackOverflow(TRuntime& rt);
// Raises EStackOverflow when the native stack is close to its end.
inline void CheckStack(TRuntime& rt) {
  char probe = 0;
  const char* here = &probe;
  asm volatile("" : : "r"(here));
  if (here < rt.FStackLimit && rt.FStackLimit) RaiseStackOverflow(rt);
}
TObjectObj* CheckObject(TRuntime& rt, const TValue& v);  // raises on nil or freed objects
// A record or static array in *v, made unshared so that it can be written.
TAggregate* WritableAggregate(TValue* v, const TType* aType);
// A default value of aType (records and static arrays as fresh aggregates).
TValue DefaultValue(const TType* aType);
inline void SetLine(TRuntime& rt, int aModule, int aLine) {
  rt.FModule = aModule;
  rt.FLine = aLine;
}

struct TCallSite {
  TRoutine* FRoutine = nullptr;
  std::vector<TExpr*> FArgs;
  std::vector<bool> FByRef;
  int FHops = -1;  // static-link hops from the caller's frame; -1: no static link
  int FModule = 0, FLine = 0;
};

// Puts a call's arguments into slots 2.. of a new frame: values, or references for var/out.
inline void FillArgs(const TCallSite& aSite, TFrame& f, TValue* aSlots) {
  const size_t n = aSite.FArgs.size();
  for (size_t i = 0; i < n; ++i) {
    if (aSite.FByRef[i]) aSlots[2 + i] = TValue::Ref(aSite.FArgs[i]->Addr(f));
    else aSlots[2 + i] = aSite.FArgs[i]->Eval(f);
  }
}
// Runs a host routine on a filled frame; C++ exceptions become script exceptions.
void CallHost(TRuntime& rt, TRoutine* r, TValue* aSlots);

// Runs a routine of the script or host with argument values already in slots 2.. of aSlots.
TValue InvokeRoutine(TRuntime& rt, TRoutine* r, TValue* aSlots, TFrame* aStaticLink);
// Calls a procedure value (TProcObj or class method) with arguments, from host code.
TValue InvokeProcValue(TRuntime& rt, const TValue& aProc, std::vector<TValue> aArgs);

// ---- expressions ----

class TConstExpr final : public TExpr {
 public:
  TConstExpr(const TType* t, TValue v) : TExpr(t), FValue(std::move(v)) { FConst = true; }
  TValue Eval(TFrame&) override { return FValue; }
  std::int64_t EvalInt(TFrame&) override { return FValue.I(); }
  double EvalFloat(TFrame&) override { return FValue.IsFloat() ? FValue.F() : double(FValue.I()); }
  bool EvalBool(TFrame&) override { return FValue.I() != 0; }
  QString EvalStr(TFrame&) override { return FValue.AsString(); }
  TValue FValue;
};

inline QString StrOf(const TValue& v) { return v.IsString() ? v.S() : (v.IsEmpty() ? QString() : v.AsString()); }

class TLocalVar final : public TExpr {
 public:
  TLocalVar(const TType* t, int s) : TExpr(t), FSlot(s) { FPeekable = true; }
  const TValue* Peek(TFrame& f) override { return &f.FSlots[FSlot]; }
  TValue Eval(TFrame& f) override { return f.FSlots[FSlot]; }
  std::int64_t EvalInt(TFrame& f) override { return f.FSlots[FSlot].I(); }
  double EvalFloat(TFrame& f) override {
    const TValue& v = f.FSlots[FSlot];
    return v.IsFloat() ? v.F() : double(v.I());
  }
  bool EvalBool(TFrame& f) override { return f.FSlots[FSlot].I() != 0; }
  QString EvalStr(TFrame& f) override { return StrOf(f.FSlots[FSlot]); }
  TValue* Addr(TFrame& f) override { return &f.FSlots[FSlot]; }
  bool IsLValue() const override { return true; }
  int FSlot;
};

// A var/out parameter or a with-alias: the slot holds a reference to the storage.
class TRefVar final : public TExpr {
 public:
  TRefVar(const TType* t, int s, int hops) : TExpr(t), FSlot(s), FHops(hops) { FPeekable = true; }
  const TValue* Peek(TFrame& f) override { return Target(f); }
  TValue* Target(TFrame& f) {
    TFrame* fr = &f;
    for (int i = 0; i < FHops; ++i) fr = fr->FParent;
    return fr->FSlots[FSlot].R();
  }
  TValue Eval(TFrame& f) override { return *Target(f); }
  std::int64_t EvalInt(TFrame& f) override { return Target(f)->I(); }
  double EvalFloat(TFrame& f) override {
    const TValue* v = Target(f);
    return v->IsFloat() ? v->F() : double(v->I());
  }
  QString EvalStr(TFrame& f) override { return StrOf(*Target(f)); }
  TValue* Addr(TFrame& f) override { return Target(f); }
  bool IsLValue() const override { return true; }
  int FSlot, FHops;
};

class TOuterVar final : public TExpr {
 public:
  TOuterVar(const TType* t, int s, int hops) : TExpr(t), FSlot(s), FHops(hops) { FPeekable = true; }
  const TValue* Peek(TFrame& f) override { return Target(f); }
  TValue* Target(TFrame& f) {
    TFrame* fr = &f;
    for (int i = 0; i < FHops; ++i) fr = fr->FParent;
    return &fr->FSlots[FSlot];
  }
  TValue Eval(TFrame& f) override { return *Target(f); }
  std::int64_t EvalInt(TFrame& f) override { return Target(f)->I(); }
  double EvalFloat(TFrame& f) override {
    const TValue* v = Target(f);
    return v->IsFloat() ? v->F() : double(v->I());
  }
  QString EvalStr(TFrame& f) override { return StrOf(*Target(f)); }
  TValue* Addr(TFrame& f) override { return Target(f); }
  bool IsLValue() const override { return true; }
  int FSlot, FHops;
};

class TGlobalVar final : public TExpr {
 public:
  TGlobalVar(const TType* t, TValue** g, int s) : TExpr(t), FGlobals(g), FSlot(s) { FPeekable = true; }
  const TValue* Peek(TFrame&) override { return &(*FGlobals)[FSlot]; }
  TValue Eval(TFrame&) override { return (*FGlobals)[FSlot]; }
  std::int64_t EvalInt(TFrame&) override { return (*FGlobals)[FSlot].I(); }
  double EvalFloat(TFrame&) override {
    const TValue& v = (*FGlobals)[FSlot];
    return v.IsFloat() ? v.F() : double(v.I());
  }
  bool EvalBool(TFrame&) override { return (*FGlobals)[FSlot].I() != 0; }
  QString EvalStr(TFrame&) override { return StrOf((*FGlobals)[FSlot]); }
  TValue* Addr(TFrame&) override { return &(*FGlobals)[FSlot]; }
  bool IsLValue() const override { return true; }
  TValue** FGlobals;  // the program's global array, set for each run
  int FSlot;
};

// Evaluates an expression of any kind through a closure.
class TFnExpr final : public TExpr {
 public:
  TFnExpr(const TType* t, std::function<TValue(TFrame&)> fn) : TExpr(t), FFn(std::move(fn)) {}
  TValue Eval(TFrame& f) override { return FFn(f); }
  std::function<TValue(TFrame&)> FFn;
};

// An lvalue through a closure that yields its storage.
class TAddrExpr final : public TExpr {
 public:
  TAddrExpr(const TType* t, std::function<TValue*(TFrame&)> fn, std::function<TValue(TFrame&)> read = nullptr)
      : TExpr(t), FAddr(std::move(fn)), FRead(std::move(read)) {}
  TValue Eval(TFrame& f) override { return FRead ? FRead(f) : *FAddr(f); }
  std::int64_t EvalInt(TFrame& f) override { return FRead ? FRead(f).I() : FAddr(f)->I(); }
  double EvalFloat(TFrame& f) override { return FRead ? FRead(f).F() : FAddr(f)->F(); }
  QString EvalStr(TFrame& f) override { return StrOf(FRead ? FRead(f) : *FAddr(f)); }
  TValue* Addr(TFrame& f) override { return FAddr(f); }
  bool IsLValue() const override { return true; }
  std::function<TValue*(TFrame&)> FAddr;
  std::function<TValue(TFrame&)> FRead;  // a read that must not make a shared aggregate unshared
};

class TIntFnExpr final : public TExpr {
 public:
  TIntFnExpr(const TType* t, std::function<std::int64_t(TFrame&)> fn) : TExpr(t), FFn(std::move(fn)) {}
  TValue Eval(TFrame& f) override;
  std::int64_t EvalInt(TFrame& f) override { return FFn(f); }
  double EvalFloat(TFrame& f) override { return double(FFn(f)); }
  bool EvalBool(TFrame& f) override { return FFn(f) != 0; }
  std::function<std::int64_t(TFrame&)> FFn;
};

class TFloatFnExpr final : public TExpr {
 public:
  TFloatFnExpr(const TType* t, std::function<double(TFrame&)> fn) : TExpr(t), FFn(std::move(fn)) {}
  TValue Eval(TFrame& f) override;
  double EvalFloat(TFrame& f) override { return FFn(f); }
  std::function<double(TFrame&)> FFn;
};

class TStrFnExpr final : public TExpr {
 public:
  TStrFnExpr(const TType* t, std::function<QString(TFrame&)> fn) : TExpr(t), FFn(std::move(fn)) {}
  TValue Eval(TFrame& f) override { return TValue::Str(FFn(f)); }
  QString EvalStr(TFrame& f) override { return FFn(f); }
  std::function<QString(TFrame&)> FFn;
};

enum class TBinOp : std::uint8_t { opAdd, opSub, opMul, opDiv, opMod, opAnd, opOr, opXor, opShl, opShr };
enum class TCmpOp : std::uint8_t { cEq, cNe, cLt, cLe, cGt, cGe };

template <class T>
inline bool Compare(TCmpOp op, const T& a, const T& b) {
  switch (op) {
    case TCmpOp::cEq: return a == b;
    case TCmpOp::cNe: return a != b;
    case TCmpOp::cLt: return a < b;
    case TCmpOp::cLe: return a <= b;
    case TCmpOp::cGt: return a > b;
    case TCmpOp::cGe: return a >= b;
  }
  return false;
}

// A script or host routine call; FSelf is the object or class of a method call.
class TCallExpr final : public TExpr {
 public:
  TCallExpr(const TType* t, TCallSite site) : TExpr(t), FSite(std::move(site)) {}
  TValue Eval(TFrame& f) override;
  std::int64_t EvalInt(TFrame& f) override { return Eval(f).I(); }
  TCallSite FSite;
  TExpr* FSelf = nullptr;
  bool FVirtual = false;        // dispatch through the class of FSelf
  bool FConstruct = false;      // FSelf is a class: make a new instance first
  bool FInheritedCtor = false;  // constructor called on an existing Self
  TExpr* FProcValue = nullptr;  // call through a procedure value instead of FSite.FRoutine
};

// ---- statements ----

class TFnStmt final : public TStmt {
 public:
  explicit TFnStmt(std::function<TFlow(TFrame&)> fn) : FFn(std::move(fn)) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    return FFn(f);
  }
  std::function<TFlow(TFrame&)> FFn;
};

class TCompound final : public TStmt {
 public:
  TFlow Exec(TFrame& f) override {
    for (TStmt* s : FList) {
      TFlow r = s->Exec(f);
      if (r != TFlow::fNormal) return r;
    }
    return TFlow::fNormal;
  }
  std::vector<TStmt*> FList;
};

}  // namespace vlx::pascal
