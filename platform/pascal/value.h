// Run-time values of the Pascal engine.
//
// A TValue is 32 bytes: a kind tag and a union of a 64-bit integer (every ordinal: integers,
// Boolean, Char, enumerations), a double (every float type and Currency), a QString, a pointer
// to a reference-counted heap object (arrays, records, sets, objects, procedure values), a raw
// pointer to another TValue (var parameters, never owned) or a class descriptor (never owned).
// Heap objects count references without atomics (the engine is single-threaded); their last
// release frees them through a queue, so freeing a long chain never recurses deeply.
#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace vlx::pascal {

struct TType;
struct TClassInfo;

enum class TValueKind : std::uint8_t {
  vkEmpty,  // nil, unassigned Variant, empty dynamic array
  vkInt,
  vkBool,
  vkChar,
  vkFloat,
  vkCurrency,
  vkString,
  vkHeap,   // THeapObj*, counted
  vkRef,    // TValue*, borrowed
  vkClass,  // TClassInfo*, borrowed (class reference)
};

class THeapObj {
 public:
  enum class TKind : std::uint8_t { hkAggregate, hkSet, hkObject, hkProc };
  explicit THeapObj(TKind aKind) : FHeapKind(aKind) {}
  virtual ~THeapObj() = default;
  THeapObj(const THeapObj&) = delete;
  THeapObj& operator=(const THeapObj&) = delete;

  void AddRef() { ++FRefs; }
  void Release() {
    if (--FRefs == 0) Destroy(this);
  }
  int RefCount() const { return FRefs; }
  TKind HeapKind() const { return FHeapKind; }

 private:
  static void Destroy(THeapObj* aObj);
  int FRefs = 0;
  TKind FHeapKind;
};

class TValue {
 public:
  TValue() : FKind(TValueKind::vkEmpty), FInt(0) {}
  ~TValue() { Clear(); }
  TValue(const TValue& o) : FKind(o.FKind) { CopyFrom(o); }
  TValue(TValue&& o) noexcept : FKind(o.FKind) { MoveFrom(std::move(o)); }
  TValue& operator=(const TValue& o) {
    if (this != &o) {
      TValue t(o);
      Clear();
      FKind = t.FKind;
      MoveFrom(std::move(t));
    }
    return *this;
  }
  TValue& operator=(TValue&& o) noexcept {
    if (this != &o) {
      Clear();
      FKind = o.FKind;
      MoveFrom(std::move(o));
    }
    return *this;
  }

  static TValue Int(std::int64_t v) {
    TValue r;
    r.FKind = TValueKind::vkInt;
    r.FInt = v;
    return r;
  }
  static TValue Bool(bool v) {
    TValue r;
    r.FKind = TValueKind::vkBool;
    r.FInt = v ? 1 : 0;
    return r;
  }
  static TValue Char(char16_t v) {
    TValue r;
    r.FKind = TValueKind::vkChar;
    r.FInt = v;
    return r;
  }
  static TValue Float(double v) {
    TValue r;
    r.FKind = TValueKind::vkFloat;
    r.FFloat = v;
    return r;
  }
  static TValue Currency(double v) {
    TValue r;
    r.FKind = TValueKind::vkCurrency;
    r.FFloat = v;
    return r;
  }
  static TValue Str(const QString& v) {
    TValue r;
    r.SetStr(v);
    return r;
  }
  static TValue Str(QString&& v) {
    TValue r;
    r.SetStr(std::move(v));
    return r;
  }
  static TValue Heap(THeapObj* o) {  // takes a new reference
    TValue r;
    if (o) {
      r.FKind = TValueKind::vkHeap;
      r.FHeap = o;
      o->AddRef();
    }
    return r;
  }
  static TValue Ref(TValue* v) {
    TValue r;
    r.FKind = TValueKind::vkRef;
    r.FRef = v;
    return r;
  }
  static TValue Class(TClassInfo* c) {
    TValue r;
    if (c) {
      r.FKind = TValueKind::vkClass;
      r.FClass = c;
    }
    return r;
  }

  TValueKind Kind() const { return FKind; }
  bool IsEmpty() const { return FKind == TValueKind::vkEmpty; }
  bool IsString() const { return FKind == TValueKind::vkString; }
  bool IsHeap() const { return FKind == TValueKind::vkHeap; }
  bool IsOrdinal() const {
    return FKind == TValueKind::vkInt || FKind == TValueKind::vkBool || FKind == TValueKind::vkChar;
  }
  bool IsFloat() const { return FKind == TValueKind::vkFloat || FKind == TValueKind::vkCurrency; }

  // Raw access; the caller knows the kind from the static type.
  std::int64_t I() const { return FInt; }
  double F() const { return FFloat; }
  const QString& S() const { return FStr; }
  QString& SMut() { return FStr; }
  THeapObj* H() const { return FKind == TValueKind::vkHeap ? FHeap : nullptr; }
  TValue* R() const { return FRef; }
  TClassInfo* C() const { return FKind == TValueKind::vkClass ? FClass : nullptr; }

  // Lenient reads used by dynamic (Variant) code and the host API.
  std::int64_t AsInt() const;
  double AsFloat() const;
  bool AsBool() const { return AsInt() != 0; }
  QString AsString() const;

  void SetInt(std::int64_t v) {
    if (FKind >= TValueKind::vkString) Clear();
    FKind = TValueKind::vkInt;
    FInt = v;
  }
  void SetFloat(double v) {
    if (FKind >= TValueKind::vkString) Clear();
    FKind = TValueKind::vkFloat;
    FFloat = v;
  }
  void SetStr(const QString& v) {
    if (FKind == TValueKind::vkString) {
      FStr = v;
      return;
    }
    QString t(v);  // v may live in what Clear releases
    Clear();
    new (&FStr) QString(std::move(t));
    FKind = TValueKind::vkString;
  }
  void SetStr(QString&& v) {
    if (FKind == TValueKind::vkString) {
      FStr = std::move(v);
      return;
    }
    QString t(std::move(v));
    Clear();
    new (&FStr) QString(std::move(t));
    FKind = TValueKind::vkString;
  }
  // Make this a string in place (empty when it was not one) and return it for appending.
  QString& StrForAppend() {
    if (FKind != TValueKind::vkString) {
      Clear();
      new (&FStr) QString();
      FKind = TValueKind::vkString;
    }
    return FStr;
  }

  void Clear() {
    if (FKind == TValueKind::vkString) FStr.~QString();
    else if (FKind == TValueKind::vkHeap) FHeap->Release();
    FKind = TValueKind::vkEmpty;
    FInt = 0;
  }

 private:
  void CopyFrom(const TValue& o) {
    if (FKind == TValueKind::vkString) new (&FStr) QString(o.FStr);
    else {
      std::memcpy(static_cast<void*>(&FInt), &o.FInt, sizeof(std::int64_t));
      if (FKind == TValueKind::vkHeap) FHeap->AddRef();
    }
  }
  void MoveFrom(TValue&& o) {
    if (FKind == TValueKind::vkString) {
      new (&FStr) QString(std::move(o.FStr));
      o.FStr.~QString();
    } else std::memcpy(static_cast<void*>(&FInt), &o.FInt, sizeof(std::int64_t));
    o.FKind = TValueKind::vkEmpty;
    o.FInt = 0;
  }

  TValueKind FKind;
  union {
    std::int64_t FInt;
    double FFloat;
    THeapObj* FHeap;
    TValue* FRef;
    TClassInfo* FClass;
    QString FStr;
  };
};

// Static arrays, dynamic arrays and records: a vector of values. Static arrays and records are
// values (copied before a write when shared); dynamic arrays are references.
class TAggregate : public THeapObj {
 public:
  explicit TAggregate(const TType* aType) : THeapObj(TKind::hkAggregate), FType(aType) {}
  const TType* FType;
  std::vector<TValue> FItems;
};

// A set of ordinals 0..255.
class TSetObj : public THeapObj {
 public:
  TSetObj() : THeapObj(TKind::hkSet) {}
  std::uint64_t FBits[4] = {0, 0, 0, 0};
  bool Has(std::int64_t v) const { return v >= 0 && v < 256 && (FBits[v >> 6] >> (v & 63)) & 1; }
  void Include(std::int64_t v) {
    if (v >= 0 && v < 256) FBits[v >> 6] |= std::uint64_t(1) << (v & 63);
  }
  void Exclude(std::int64_t v) {
    if (v >= 0 && v < 256) FBits[v >> 6] &= ~(std::uint64_t(1) << (v & 63));
  }
};

// An instance of a script class, of a host class, or both (a script class derived from a host
// class). FHost is the host part; FHostDeleter is set when the script owns it.
class TObjectObj : public THeapObj {
 public:
  explicit TObjectObj(TClassInfo* aClass);
  ~TObjectObj() override;
  TClassInfo* FClass;
  std::vector<TValue> FFields;
  void* FHost = nullptr;
  void (*FHostDeleter)(void*) = nullptr;
  bool FFreed = false;
  // All live script objects of the process, so that a run can break reference cycles at its end.
  TObjectObj* FPrevLive = nullptr;
  TObjectObj* FNextLive = nullptr;
  std::uint64_t FRunId = 0;
  // Drop fields and the owned host part; the object stays as an empty, freed shell.
  void FreeInstance();
};

struct TRoutine;

// A procedure value: a routine, and for a method pointer the object it is bound to.
class TProcObj : public THeapObj {
 public:
  TProcObj(TRoutine* aRoutine, TValue aSelf) : THeapObj(TKind::hkProc), FRoutine(aRoutine), FSelf(std::move(aSelf)) {}
  TRoutine* FRoutine;
  TValue FSelf;
};

inline TAggregate* AsAggregate(const TValue& v) {
  THeapObj* h = v.H();
  return h && h->HeapKind() == THeapObj::TKind::hkAggregate ? static_cast<TAggregate*>(h) : nullptr;
}
inline TObjectObj* AsObject(const TValue& v) {
  THeapObj* h = v.H();
  return h && h->HeapKind() == THeapObj::TKind::hkObject ? static_cast<TObjectObj*>(h) : nullptr;
}
inline TSetObj* AsSet(const TValue& v) {
  THeapObj* h = v.H();
  return h && h->HeapKind() == THeapObj::TKind::hkSet ? static_cast<TSetObj*>(h) : nullptr;
}
inline TProcObj* AsProc(const TValue& v) {
  THeapObj* h = v.H();
  return h && h->HeapKind() == THeapObj::TKind::hkProc ? static_cast<TProcObj*>(h) : nullptr;
}

// Breaks the cycles of every script object created by run aRunId (clears their fields).
void ReleaseObjectsOfRun(std::uint64_t aRunId);
// The id stamped on objects created from now on.
void SetCurrentRunId(std::uint64_t aRunId);

}  // namespace vlx::pascal
