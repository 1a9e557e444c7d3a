// The state of one run: globals, the value stack of frames, the current source position, the
// exceptions being handled, and the callbacks to the engine (print, exception events).
#pragma once

#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pascal/lexer.h"
#include "platform/pascal/nodes.h"

namespace vlx::pascal {

// The calling thread's stack: its lowest address and its size (null and 0 when unknown); worked
// out once per thread.
struct TStackBounds {
  const char* FLow = nullptr;
  size_t FSize = 0;
};
TStackBounds ThreadStackBounds();
// Sets FStackLimit from the bounds of the calling thread's stack.
void InitStackLimit(TRuntime& rt);
// The exception object for a C++ exception thrown by host code or by the run-time library.
TScriptError ErrorFromHost(TRuntime& rt, const std::exception* e);
// A new instance of an exception class (by name, falling back to Exception) with a message.
TValue NewException(TRuntime& rt, const QString& aClassName, const QString& aMessage);
QString ExceptionObjMessage(const TValue& aObj);
QString ExceptionObjClassName(const TValue& aObj);

// The comparison a relational token stands for.
inline TCmpOp CmpOpOf(TTok op) {
  switch (op) {
    case TTok::tNe: return TCmpOp::cNe;
    case TTok::tLt: return TCmpOp::cLt;
    case TTok::tLe: return TCmpOp::cLe;
    case TTok::tGt: return TCmpOp::cGt;
    case TTok::tGe: return TCmpOp::cGe;
    default: return TCmpOp::cEq;
  }
}

// Dynamic (Variant) operations.
TValue VariantTo(TRuntime& rt, const TValue& v, const TType* aTarget);
TValue VariantBinary(TRuntime& rt, TTok aOp, const TValue& a, const TValue& b);
TValue VariantNot(TRuntime& rt, const TValue& v);
// Object identity for "=": the same script object, or wrappers of the same host object.
bool SameIdentity(const TValue& a, const TValue& b);
// A new, zero-initialised instance of aClass.
TValue NewObject(TClassInfo* aClass);
// Free: runs the virtual destructor, then drops the fields and the owned host part.
void FreeObject(TRuntime& rt, const TValue& aObj);

// Creates an instance of aClass through its constructor aName (virtual dispatch) with aArgs.
TValue ConstructInstance(TRuntime& rt, TClassInfo* aClass, const QString& aName, std::vector<TValue> aArgs);
// Calls method aName of an object (virtual dispatch), for host code.
TValue InvokeMethod(TRuntime& rt, const TValue& aObj, const QString& aName, std::vector<TValue> aArgs);
std::uint64_t CurrentRunId();

// Frame slots for one call, freed when the guard leaves scope (also on exceptions).
struct TFrameGuard {
  TRuntime& FRt;
  int FSize;
  TValueStack::TMark FMark;
  TValue* FSlots;
  TFrameGuard(TRuntime& rt, int n) : FRt(rt), FSize(n), FSlots(rt.FStack.Alloc(n, FMark)) {}
  ~TFrameGuard() { FRt.FStack.Free(FSlots, FSize, FMark); }
};

}  // namespace vlx::pascal
