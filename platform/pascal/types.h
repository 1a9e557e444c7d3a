// Compile-time descriptions shared by the compiler, the runner and the host binding: types,
// routines, classes, symbols and scopes. Everything here is created by a compile or by a
// registration and lives as long as its arena (a program or the process-wide registry).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pascal/value.h"

namespace vlx::pascal {

class TCallArgs;
using THostFn = std::function<void(TCallArgs&)>;

enum class TTypeKind : std::uint8_t {
  tkError,  // the type of an expression that already failed to compile
  tkVoid,
  tkInteger,
  tkBoolean,
  tkChar,
  tkEnum,
  tkFloat,
  tkString,
  tkVariant,
  tkPointer,
  tkNil,
  tkSet,
  tkStaticArray,
  tkDynArray,
  tkOpenArray,
  tkArrayOfConst,
  tkRecord,
  tkClass,
  tkClassRef,
  tkProc,
  tkUntyped,  // "var Obj" without a type
};

enum class TFloatKind : std::uint8_t { fkDouble, fkSingle, fkExtended, fkCurrency };

struct TField {
  QString FName;
  const struct TType* FType;
  int FSlot;
};

struct TSignature;

struct TType {
  TTypeKind FKind = TTypeKind::tkError;
  QString FName;
  std::int64_t FLow = 0, FHigh = 0;  // ordinal range; static array index range
  int FSize = 8;                     // integers: bytes
  bool FSigned = true;
  TFloatKind FFloatKind = TFloatKind::fkDouble;
  const TType* FBase = nullptr;                        // subrange: host ordinal; set: element; arrays: element
  const TType* FIndex = nullptr;                       // static array: index type
  QStringList FEnumNames;                              // enumerations (subranges of them keep their host's names)
  std::vector<TField> FFields;                         // records
  QHash<QString, struct TMember>* FMembers = nullptr;  // records: methods, properties, constants
  TClassInfo* FClass = nullptr;                        // class and class-reference types
  TSignature* FSig = nullptr;                          // procedural types
  bool FOfObject = false;                              // procedural: a method pointer

  bool IsOrdinal() const {
    return FKind == TTypeKind::tkInteger || FKind == TTypeKind::tkBoolean || FKind == TTypeKind::tkChar ||
           FKind == TTypeKind::tkEnum;
  }
  bool IsNumeric() const { return FKind == TTypeKind::tkInteger || FKind == TTypeKind::tkFloat; }
  bool IsValueAggregate() const { return FKind == TTypeKind::tkRecord || FKind == TTypeKind::tkStaticArray; }
  // The ordinal type a subrange narrows, or the type itself.
  const TType* OrdinalHost() const { return FBase && IsOrdinal() ? FBase : this; }
  QString DisplayName() const;
};

enum class TParamMode : std::uint8_t { pmValue, pmConst, pmVar, pmOut };

struct TParam {
  QString FName;
  const TType* FType = nullptr;
  TParamMode FMode = TParamMode::pmValue;
  bool FHasDefault = false;
  TValue FDefault;
  bool IsByRef() const { return FMode == TParamMode::pmVar || FMode == TParamMode::pmOut; }
};

struct TSignature {
  std::vector<TParam> FParams;
  const TType* FResult = nullptr;  // nullptr: a procedure
  int RequiredCount() const;
  QString Text() const;  // "(a: Integer; var b: string): Boolean"
};

class TStmt;
struct TProperty;

enum class TRoutineKind : std::uint8_t { rkProcedure, rkFunction, rkConstructor, rkDestructor };

// A procedure, function or method: of the script (a body), of the host (a callable) or built in.
struct TRoutine {
  QString FName;
  TRoutineKind FKind = TRoutineKind::rkProcedure;
  TSignature FSig;
  TClassInfo* FOwner = nullptr;
  bool FIsClassMethod = false;
  bool FVirtual = false;
  bool FAbstract = false;
  bool FOverload = false;
  bool FDefined = false;  // a body was compiled (or the routine is a host one)
  bool FForward = false;
  bool FNilSelfOk = false;  // may be called on nil (Free)
  int FVmtIndex = -1;
  int FLevel = 1;      // 1: global routine or method; 2: nested in one; ...
  int FFrameSize = 2;  // slots: 0 Result, 1 Self, then parameters, locals and temporaries
  TStmt* FBody = nullptr;
  THostFn FHost;
  int FModule = 0, FLine = 0, FCol = 0;
  const TType* FRecord = nullptr;  // a record method: parameter 0 is "var Self"
  bool FRecordCtor = false;        // a record constructor: called on the type, yields the record
  bool IsHost() const { return static_cast<bool>(FHost); }
  int ParamSlot(int i) const { return 2 + i; }
};

// A property of a class: read and write through a field slot or an accessor method.
struct TProperty {
  QString FName;
  const TType* FType = nullptr;
  std::vector<TParam> FIndexParams;
  int FReadField = -1, FWriteField = -1;
  TRoutine* FRead = nullptr;
  TRoutine* FWrite = nullptr;
  bool FDefault = false;
};

struct TScope;

struct TMember {
  enum class TKind : std::uint8_t { mkField, mkMethod, mkProperty, mkClassConst } FKind;
  TField FField;                    // mkField
  std::vector<TRoutine*> FMethods;  // mkMethod: overloads, most derived first
  TProperty* FProperty = nullptr;
  TValue FConst;  // mkClassConst
  const TType* FConstType = nullptr;
};

struct TClassInfo {
  QString FName;
  TClassInfo* FParent = nullptr;
  const TType* FType = nullptr;      // the class type
  const TType* FRefType = nullptr;   // "class of" this class
  int FFieldCount = 0;               // including the ancestors' fields
  QHash<QString, TMember> FMembers;  // own members, keyed by lower-case name
  std::vector<TRoutine*> FVmt;
  TProperty* FDefaultProperty = nullptr;
  bool FDeclared = false;    // false while only forward-declared
  bool FHostBacked = false;  // instances carry a host part
  void (*FHostDeleter)(void*) = nullptr;
  std::vector<const TType*> FFieldTypes;  // all fields by slot, filled on first instance
  bool FFieldTypesReady = false;
  // A host class parses its member declarations when first used: set while they are pending.
  mutable std::function<void()> FCompleteMembers;
  // Runs the pending completion (the ancestors' first); every reader of FMembers, FVmt or
  // FDefaultProperty of a class that may be a host one calls it first. Find does.
  void EnsureMembers() const {
    if (!FCompleteMembers) return;
    std::function<void()> complete = std::move(FCompleteMembers);
    FCompleteMembers = nullptr;
    complete();
  }
  bool InheritsFrom(const TClassInfo* aOther) const {
    for (const TClassInfo* c = this; c; c = c->FParent)
      if (c == aOther) return true;
    return false;
  }
  // Looks a member up here and in the ancestors.
  const TMember* Find(const QString& aLowerName, const TClassInfo** aWhere = nullptr) const;
  TProperty* FindDefaultProperty() const;
};

// One name in a scope.
struct TSymbol {
  enum class TKind : std::uint8_t {
    skVar,  // FLevel 0: global slot; >0: routine frame slot
    skConst,
    skType,
    skRoutine,
    skHostVar,
    skUnit,
    skIntrinsic,  // a built-in routine compiled by the compiler itself (Length, Inc, WriteLn...)
  } FKind;
  int FIntrinsic = 0;
  QString FName;
  const TType* FType = nullptr;
  int FLevel = 0, FSlot = 0;
  bool FByRef = false;     // a var or out parameter: the slot holds a reference
  bool FReadOnly = false;  // const parameters, for-loop counters
  TValue FConst;
  std::vector<TRoutine*> FRoutines;
  std::function<TValue()> FGet;  // host variables
  std::function<void(const TValue&)> FSet;
};

struct TScope {
  QHash<QString, TSymbol*> FNames;  // lower-case name
  TScope* FParent = nullptr;
  // Names declared at their first lookup (a registry's host routines): lower-case name to the
  // declarations in the order they were registered.
  QHash<QString, std::vector<std::function<void()>>> FPending;
  // Run once, when a look-up here first misses a name that no outer scope declares either (a
  // registry's deferred registrations); that look-up then tries again.
  std::function<void()> FOnMiss;
  TSymbol* FindLocal(const QString& aLower) const {
    if (!FPending.isEmpty()) const_cast<TScope*>(this)->DeclarePending(aLower);
    TSymbol* s = FNames.value(aLower, nullptr);
    if (!s && FOnMiss) s = const_cast<TScope*>(this)->FindAfterMiss(aLower);
    return s;
  }
  // Runs the pending declarations of a name, unless a later declaration of that name replaced them.
  void DeclarePending(const QString& aLower);
  TSymbol* FindAfterMiss(const QString& aLower);
  TSymbol* Find(const QString& aLower) const {
    for (const TScope* s = this; s; s = s->FParent)
      if (TSymbol* sym = s->FindLocal(aLower)) return sym;
    return nullptr;
  }
};

// Owns every type, routine, class, symbol and scope made by one compile or by a registry.
class TArena {
 public:
  TType* NewType(TTypeKind aKind, const QString& aName = QString());
  TRoutine* NewRoutine();
  TClassInfo* NewClass();
  TSymbol* NewSymbol(TSymbol::TKind aKind, const QString& aName);
  TScope* NewScope(TScope* aParent);
  TProperty* NewProperty();
  TSignature* NewSignature();
  template <class T, class... A>
  T* Own(A&&... a) {
    auto* p = new T(std::forward<A>(a)...);
    FDeleters.push_back({p, &DeleteOwned<T>});
    return p;
  }
  ~TArena();

 private:
  // One plain function per type: a closure in a std::function costs a compile its whole
  // machinery for every type and argument list that Own is called with.
  template <class T>
  static void DeleteOwned(void* aObject) {
    delete static_cast<T*>(aObject);
  }
  std::deque<std::unique_ptr<TType>> FTypes;
  std::deque<std::unique_ptr<TRoutine>> FRoutines;
  std::deque<std::unique_ptr<TClassInfo>> FClasses;
  std::deque<std::unique_ptr<TSymbol>> FSymbols;
  std::deque<std::unique_ptr<TScope>> FScopes;
  std::deque<std::unique_ptr<TProperty>> FProperties;
  std::deque<std::unique_ptr<TSignature>> FSignatures;
  std::vector<std::pair<void*, void (*)(void*)>> FDeleters;
};

}  // namespace vlx::pascal
