// The classes unit's own declarations, shared by its sources (one per domain).
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "platform/pascal/compiler.h"
#include "platform/pascal/rtl.h"
#include "platform/pascal/rtl_internal.h"
#include "platform/pascal/runtime.h"
#include "platform/rtl/strings.h"

namespace vlx::pascal {

// The second argument is the base class, so EStreamError has to be declared before the four errors
// that derive from it, and a handler for EStreamError also takes those.
VLX_DECLARE_EXCEPTION(EStringListError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EBitsError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EStreamError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EFOpenError, EStreamError)
VLX_DECLARE_EXCEPTION(EFCreateError, EStreamError)
VLX_DECLARE_EXCEPTION(EReadError, EStreamError)
VLX_DECLARE_EXCEPTION(EWriteError, EStreamError)
VLX_DECLARE_EXCEPTION(EParserError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EClassNotFound, rtl::Exception)
VLX_DECLARE_EXCEPTION(EResNotFound, rtl::Exception)
VLX_DECLARE_EXCEPTION(EAbstractError, rtl::Exception)

namespace rtlclasses {

using A = TCallArgs;

// Every host part of this unit derives from TRtlObject, so methods can check what they get.
struct TRtlObject {
  // The virtual destructor lets DeleteRtl destroy the derived object through this base. It also
  // makes the type polymorphic, which the dynamic_casts in Me and ArgObj require.
  virtual ~TRtlObject() = default;
};
// The cast from void* is valid only for a pointer that was stored as a TRtlObject*. Init ensures
// that by taking its parameter as this base type before the pointer loses its type.
inline void DeleteRtl(void* p) { delete static_cast<TRtlObject*>(p); }

// The host part of Self as a T. A missing host part and one of another kind both make the cast
// yield null and end in an access violation.
template <class T>
T* Me(A& a) {
  T* t = dynamic_cast<T*>(a.SelfHost<TRtlObject>());
  if (!t) a.RaiseAccessViolation();
  return t;
}
// Unlike Me, this reports a nil object, an object without a host part or one of the wrong kind as
// nullptr, so callers must test the result.
template <class T>
T* ArgObj(A& a, int i) {
  TObjectObj* o = a.Obj(i);
  if (!o || !o->FHost) return nullptr;
  return dynamic_cast<T*>(static_cast<TRtlObject*>(o->FHost));
}
inline void Init(A& a, TRtlObject* p) { a.InitHost(p, &DeleteRtl); }

[[noreturn]] inline void ListIndexError(std::int64_t i) {
  throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
}
[[noreturn]] inline void NotSupported(const QString& what) { throw rtl::ENotSupportedException(what); }

// The position of an object in a list of references, -1 when absent.
inline std::int64_t IndexOfIdentity(const std::vector<TValue>& v, const TValue& x) {
  // A linear scan by identity rather than by value, so the first of several references to one
  // object wins.
  for (size_t i = 0; i < v.size(); ++i)
    if (SameIdentity(v[i], x)) return std::int64_t(i);
  return -1;
}
// Takes out one reference at most; a duplicate further on stays, and an absent object changes
// nothing.
inline void RemoveIdentity(std::vector<TValue>& v, const TValue& x) {
  const std::int64_t i = IndexOfIdentity(v, x);
  if (i >= 0) v.erase(v.begin() + i);
}
inline void MoveIdentity(std::vector<TValue>& v, const TValue& x, std::int64_t to) {
  const std::int64_t i = IndexOfIdentity(v, x);
  if (i < 0) return;
  // The copy is made before the erase because x may itself refer to an element of v, which the
  // erase would shift.
  TValue keep = v[size_t(i)];
  v.erase(v.begin() + i);
  // The target index counts in the list after removal: moving A to 2 in [A, B, C] goes through [B,
  // C] to [B, C, A]. It must lie between 0 and the shortened size.
  v.insert(v.begin() + to, keep);
}

inline THostMethod M(const char* decl, THostFn fn) { return {QString::fromLatin1(decl), std::move(fn)}; }
inline THostProperty P(const char* decl, THostFn get, THostFn set = nullptr, const char* acc = nullptr,
                       bool def = false) {
  return {QString::fromLatin1(decl),
          std::move(get),
          std::move(set),
          acc ? QString::fromLatin1(acc) : QString(),
          def,
          false};
}

// Delphi's QuickSort, so that equal items end in the same order as there.
template <class TCmp, class TExch>
inline void QuickSort(std::int64_t L, std::int64_t R, const TCmp& cmp, const TExch& exch) {
  // Sorting works on indexes only; cmp and exch reach the items themselves. The range must hold at
  // least one item, since L = 0 and R = -1 would pass index -1 to cmp.
  std::int64_t I, J, Pv;
  do {
    I = L;
    J = R;
    Pv = (L + R) >> 1;
    do {
      while (cmp(I, Pv) < 0) ++I;
      while (cmp(J, Pv) > 0) --J;
      if (I <= J) {
        if (I != J) exch(I, J);
        // The pivot is an index, so it must follow its item when an exchange moves it. With [3, 1,
        // 2] the pivot is index 1; exchanging 0 and 1 gives [1, 3, 2], and Pv becomes 0.
        if (Pv == I) Pv = J;
        else if (Pv == J) Pv = I;
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the outer loop goes on with the right part by moving L up to I.
    if (L < J) QuickSort(L, J, cmp, exch);
    L = I;
  } while (I < R);
}

struct TPersistentImpl : TRtlObject {};

[[noreturn]] inline void CannotAssign(A& a, const TValue& src) {
  const TObjectObj* s = AsObject(src);
  const QString self = a.SelfObj()->FClass->FName;
  throw rtl::EConvertError(
      QStringLiteral("Cannot assign a %1 to a %2").arg(s ? s->FClass->FName : QStringLiteral("nil"), self));
}

// Origins are 0 for the start, 1 for the current position and 2 for the end, matching the script's
// soFrom constants. Seek must return the resulting absolute position, because Size relies on it.
struct TStreamImpl : TRtlObject {
  virtual qint64 Read(char* p, qint64 n) = 0;
  virtual qint64 Write(const char* p, qint64 n) = 0;
  virtual qint64 Seek(qint64 off, int origin) = 0;
  virtual qint64 Size() {
    // Measures by seeking and then goes back: at position 3 of a 10-byte stream the calls give 3
    // and 10, and the last one restores 3.
    const qint64 pos = Seek(0, 1);
    const qint64 s = Seek(0, 2);
    Seek(pos, 0);
    return s;
  }
  // Resizing is refused by default, so a stream that supports it has to override this.
  virtual void SetSize(qint64) { throw EStreamError(QStringLiteral("Stream size cannot be changed")); }
};

TStreamImpl* StreamArg(A& a, int aIndex);      // raises when the argument is not a stream
QByteArray ReadAll(TStreamImpl* aStream);      // from the current position to the end
QString DecodeText(const QByteArray& aBytes);  // by its byte-order mark; UTF-8 without one

// The host definitions of the unit's classes.
THostClassDef ListClass();
THostClassDef BitsClass();
THostClassDef PersistentClass();
THostClassDef CollectionItemClass();
THostClassDef CollectionClass();
THostClassDef StreamClass();
THostClassDef HandleStreamClass();
THostClassDef FileStreamClass();
THostClassDef CustomMemoryStreamClass();
THostClassDef MemoryStreamClass();
THostClassDef StringStreamClass();
THostClassDef ResourceStreamClass();
// Serves two registrations: RegisterClassesUnit asks for false first, and for true once
// TStringList has been declared.
THostClassDef StringsClass(bool aList);
THostClassDef ParserClass();
THostClassDef ComponentClass();

}  // namespace rtlclasses
}  // namespace vlx::pascal
