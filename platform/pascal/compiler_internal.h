// The compiler's own declarations, shared by its sources (one per section of the language).
#pragma once

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "platform/pascal/compiler.h"
#include "platform/pascal/host.h"
#include "platform/pascal/lexer.h"
#include "platform/pascal/runtime.h"
#include "platform/rtl/strings.h"

namespace vlx::pascal {

extern TSystem* gSys;  // set as soon as the System scope starts to be built
const TSystem& SysRef();

namespace comp {

constexpr int MaxErrors = 50;
constexpr int MaxNesting = 100;

// Unwinds to the nearest recovery point after an error was recorded.
struct TAbort {};

inline QString Lower(const QString& s) { return s.toLower(); }

// A parsed name chain before it is known whether it is read, written or called.
struct TDesig {
  enum class TKind { dExpr, dType, dRoutines, dProperty, dStrChar, dUnit, dIntrinsic, dError } FKind = TKind::dError;
  TExpr* FExpr = nullptr;            // dExpr; the object for dRoutines/dProperty; the string for dStrChar
  const TType* FType = nullptr;      // dType
  std::vector<TRoutine*> FRoutines;  // dRoutines
  bool FSelfIsClass = false;         // FExpr is a class reference (class methods, constructors)
  bool FInherited = false;           // static call of an ancestor's method
  TProperty* FProp = nullptr;
  std::vector<TExpr*> FIndex;  // dProperty index arguments; dStrChar index
  TSymbol* FSym = nullptr;     // dIntrinsic
  int FResultOf = -1;          // the name of an enclosing function: its Result at that depth
  TRoutine* FResultRoutine = nullptr;
  int FLine = 0, FCol = 0;
};

// A routine name used as a value: becomes a call or a procedure value depending on the target.
class TRoutineRef final : public TExpr {
 public:
  TRoutineRef(const TType* t, std::vector<TRoutine*> r, TExpr* self, bool selfIsClass, int line = 0, int col = 0)
      : TExpr(t), FRoutines(std::move(r)), FSelf(self), FSelfIsClass(selfIsClass), FLine(line), FCol(col) {}
  TValue Eval(TFrame&) override { return TValue(); }
  std::vector<TRoutine*> FRoutines;
  TExpr* FSelf;
  bool FSelfIsClass;
  int FLine, FCol;
};

// "[a, b..c]" before it is known whether it is a set or an array.
class TCtorExpr final : public TExpr {
 public:
  explicit TCtorExpr(const TType* t) : TExpr(t) {}
  TValue Eval(TFrame&) override { return TValue(); }
  struct TItem {
    TExpr* FLow;
    TExpr* FHigh;
  };
  std::vector<TItem> FItems;
};

struct TWithEntry {
  const TType* FType;  // record or class
  int FSlot;           // frame slot holding the value (class) or a reference (record)
  int FLevel;
  bool FIsRef;
};

struct TRoutineCtx {
  TRoutine* FRoutine = nullptr;  // nullptr: a main block
  int FLevel = 0;
  int FNextSlot = 2;
  TScope* FScope = nullptr;        // parameters and locals
  TClassInfo* FClass = nullptr;    // methods: the class of Self
  const TType* FRecord = nullptr;  // record methods: the record Self refers to
  bool FClassMethod = false;
  int FLoopDepth = 0;
  TRoutineCtx* FOuter = nullptr;
};

class TCompiler {
 public:
  TCompiler(TArena& aArena, TProgram* aProgram, std::vector<TCompileError>& aErrors)
      : A(aArena), FProgram(aProgram), FErrors(aErrors), T(SysRef().T) {}

  void SetSource(const QString& aText, int aModule);
  void CompileModule(TScope* aScope);
  void CompileDeclarationsOnly(TScope* aScope);
  TRoutine* RoutineHeaderOnly(TScope* aScope, QString& aError);
  const TType* TypeOnly(TScope* aScope, QString& aError);

 private:
  // ---- tokens and errors
  const TToken& Tok() const { return FToks[FPos]; }
  const TToken& Peek(int n = 1) const { return FToks[std::min(FPos + n, FToks.size() - 1)]; }
  TTok Kind() const { return Tok().FKind; }
  void Next() {
    if (FPos + 1 < FToks.size()) ++FPos;
  }
  bool Accept(TTok k) {
    if (Kind() == k) {
      Next();
      return true;
    }
    return false;
  }
  void Expect(TTok k);
  QString ExpectIdent();
  bool IsIdent(const char* aLower) const {
    return Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String(aLower);
  }
  void Error(const QString& aMsg) {
    if (FAnchorLine > 0) ErrorAt(aMsg, FAnchorLine, FAnchorCol);
    else ErrorAt(aMsg, Tok().FLine, Tok().FCol);
  }
  void ErrorAt(const QString& aMsg, int aLine, int aCol);
  [[noreturn]] void Fail(const QString& aMsg) {
    Error(aMsg);
    throw TAbort();
  }
  [[noreturn]] void FailExpected(const QString& aWhat) {
    Fail(QStringLiteral("%1 expected but %2 found").arg(aWhat, TokenDisplay(Tok())));
  }
  void SkipTo(std::initializer_list<TTok> aStops);
  bool ErrorsFull() const { return int(FErrors.size()) >= MaxErrors; }

  // ---- scopes and symbols
  TSymbol* Lookup(const QString& aName);
  TSymbol* NestedLookup(const QString& aLowerName);
  void Declare(TSymbol* aSym, int aLine, int aCol);
  TSymbol* NewVar(const QString& aName, const TType* aType, int aLine, int aCol);
  int NewTemp();
  TExpr* SlotExpr(const TType* t, int aLevel, int aSlot, bool aByRef);
  TExpr* SelfExpr();

  // ---- declarations
  void Block(TScope* aScope, bool aMain);
  void DeclSections(bool aAllowRoutines);
  void ConstSection();
  void TypeSection();
  void VarSection();
  const TType* ParseType(const QString& aName = QString());
  const TType* ParseClassType(const QString& aName, TClassInfo* aForward);
  const TType* ParseRecordType(const QString& aName);
  const TType* ParseProcType(bool aIsFunction);
  void ParseParams(TSignature& aSig);
  TRoutine* ParseHeader(TClassInfo* aOwner, bool aInClassBody, QString* aQualifiedClass);
  void RoutineDecl();
  void RoutineBody(TRoutine* r, TClassInfo* aClass, const TType* aRecord = nullptr);
  void RecordMethodDecl(TRoutine* r, const TType* aRecord, int aLine, int aCol);
  void RecordMember(TDesig& d, const TType* aRecord, TExpr* aSelf, const QString& aName);
  TExpr* RecordSelfArg(TExpr* aSelf, const TType* aRecord, int& aSlot);
  TValue AggregateConst(const TType* aType);
  TValue ConstValue(TExpr* e, const char* aWhat = "Constant expression expected");
  std::int64_t ConstInt(TExpr* e);

  // ---- statements
  TStmt* Statement();
  TStmt* StatementList(std::initializer_list<TTok> aEnds);
  TCompound* CompoundStmt();
  TStmt* AssignOrCall();
  TStmt* MakeAssign(TDesig& d, TExpr* aValue, int aLine, int aCol);
  TStmt* IfStmt();
  TStmt* WhileStmt();
  TStmt* RepeatStmt();
  TStmt* ForStmt();
  TStmt* CaseStmt();
  TStmt* TryStmt();
  TStmt* RaiseStmt();
  TStmt* WithStmt();
  TStmt* InheritedStmt();
  TStmt* Stamp(TStmt* s, int aLine);
  TStmt* ExprStmt(TExpr* e, int aLine);

  // ---- expressions
 public:
  TExpr* Expression(bool aAllowRef = false);

 private:
  TExpr* SimpleExpr();
  TExpr* Term();
  TExpr* Factor();
  TDesig Designator();
  void DesigPostfix(TDesig& d);
  TExpr* DesigValue(TDesig& d);
  TExpr* Materialize(TExpr* e);
  TExpr* MemberAccess(TExpr* aBase, const TType* aBaseType, const QString& aName, TDesig& d, bool aStatic);
  void ClassMember(TDesig& d, TClassInfo* aClass, TExpr* aSelf, bool aSelfIsClass, const QString& aName,
                   bool aInherited);
  TExpr* IndexExpr(TExpr* aBase, TExpr* aIndex);
  TExpr* PropertyRead(TDesig& d);
  std::vector<TExpr*> ParseArgs(TTok aClose);
  TExpr* CallRoutines(const std::vector<TRoutine*>& aCands, TExpr* aSelf, bool aSelfIsClass, bool aInherited,
                      std::vector<TExpr*> aArgs, const QString& aName, int aLine, int aCol);
  TExpr* BuildCall(TRoutine* r, TExpr* aSelf, bool aSelfIsClass, bool aInherited, std::vector<TExpr*> aArgs, int aLine);
  TExpr* OwnCopy(TExpr* e);
  TExpr* TypeCast(const TType* aTarget, TExpr* e);
  TExpr* Intrinsic(TSymbol* aSym, int aLine, int aCol);
  TExpr* SetCtor(TCtorExpr* c, const TType* aSetType);
  TExpr* ArrayCtor(TCtorExpr* c, const TType* aElem, const TType* aArrayType);

 public:
  TExpr* Binary(TTok op, TExpr* l, TExpr* r, int aLine, int aCol);
  TExpr* Unary(TTok op, TExpr* e);
  TExpr* Convert(TExpr* e, const TType* aTarget, bool aReport = true, bool aExplicit = false);
  int ConvertCost(TExpr* e, const TType* aTarget);
  TExpr* Fold(TExpr* e);
  TExpr* NarrowExpr(const TType* aType, const TType* aHost, TExpr* e);
  TExpr* Const(const TType* t, TValue v) { return A.Own<TConstExpr>(t, std::move(v)); }
  TExpr* Err() { return Const(T.Error, TValue()); }
  bool IsErr(const TExpr* e) const { return !e || !e->FType || e->FType->FKind == TTypeKind::tkError; }
  void Incompatible(const TType* aTarget, const TType* aSource);
  TType* NewType(TTypeKind k, const QString& n = QString()) { return A.NewType(k, n); }
  const TType* DynArrayOf(const TType* aElem);
  const TType* OpenArrayOf(const TType* aElem);
  const TType* SetOf(const TType* aElem);
  TRuntime& CompileRuntime();

 private:
  TArena& A;
  TProgram* FProgram;
  std::vector<TCompileError>& FErrors;
  const TStdTypes& T;
  std::vector<TToken> FToks;
  size_t FPos = 0;
  int FModule = 0;
  TScope* FScope = nullptr;
  TRoutineCtx* FCtx = nullptr;
  std::vector<TWithEntry> FWith;
  int FNesting = 0;
  bool FRecordSelfPassed = false;
  TClassInfo* FClassBody = nullptr;  // the class whose declaration is being parsed  // CallRoutines: the record
                                     // method's Self is already the first argument
  int FHandlerDepth = 0;
  int FAnchorLine = 0, FAnchorCol = 0;                  // where Error() reports while set (the start of an expression)
  bool FInterface = false;                              // a unit's interface: routine headings are forward declarations
  std::vector<TStmt*> FInits;                           // initialised globals of the module being compiled
  std::vector<std::pair<TRoutine*, TToken>> FForwards;  // routines declared but not yet defined
  QHash<const TType*, const TType*> FDynArrays, FOpenArrays, FSets;
};

struct TNestGuard {
  int& FDepth;
  explicit TNestGuard(int& d) : FDepth(d) { ++FDepth; }
  ~TNestGuard() { --FDepth; }
};

bool SameOrdinalFamily(const TType* a, const TType* b);
bool ProcCompatible(const TSignature* a, const TSignature* b);
std::int64_t Narrow(std::int64_t v, const TType* t);
inline bool IsStrLike(const TType* t) { return t->FKind == TTypeKind::tkString || t->FKind == TTypeKind::tkChar; }
const TType* DerivedType(TArena& A, QHash<const TType*, const TType*>& aCache, TTypeKind aKind, const TType* e);
const std::vector<std::pair<const char*, int>>& IntrinsicNames();

// Node classes that more than one section builds.

// An integer operator; Narrowed gives the same operator storing into a narrower type, or nullptr.
class TIntBinBase : public TExpr {
 public:
  using TExpr::TExpr;
  virtual TExpr* Narrowed(TArena& aArena, const TType* aType, const TType* aHost) = 0;
};
class TBoolExpr : public TExpr {
 public:
  using TExpr::TExpr;
  TValue Eval(TFrame& f) override { return TValue::Bool(EvalBool(f)); }
  std::int64_t EvalInt(TFrame& f) override { return EvalBool(f) ? 1 : 0; }
};

class TBoolFn final : public TBoolExpr {
 public:
  TBoolFn(const TType* t, std::function<bool(TFrame&)> fn) : TBoolExpr(t), FFn(std::move(fn)) {}
  bool EvalBool(TFrame& f) override { return FFn(f); }
  std::function<bool(TFrame&)> FFn;
};

// Operands evaluated left to right, then joined in one allocation.
inline QString ConcatParts(TFrame& f, const std::vector<TExpr*>& aParts) {
  QVarLengthArray<QString, 32> parts;
  qsizetype size = 0;
  for (TExpr* p : aParts) {
    parts.push_back(p->EvalStr(f));
    size += parts.back().size();
  }
  QString r;
  if (size > 0) r.reserve(size);
  for (const QString& part : parts) r += part;
  return r;
}

// Concatenation of several string and char operands in one allocation.
class TConcat final : public TExpr {
 public:
  explicit TConcat(const TType* t) : TExpr(t) {}
  QString EvalStr(TFrame& f) override { return ConcatParts(f, FParts); }
  TValue Eval(TFrame& f) override { return TValue::Str(EvalStr(f)); }
  std::vector<TExpr*> FParts;
};

class TAssignStmt final : public TStmt {
 public:
  TAssignStmt(TExpr* t, TExpr* v) : FT(t), FV(v) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    TValue v = FV->Eval(f);
    *FT->Addr(f) = std::move(v);
    return TFlow::fNormal;
  }
  TExpr *FT, *FV;
};

}  // namespace comp
}  // namespace vlx::pascal
