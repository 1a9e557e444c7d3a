// Host binding: how C++ code gives Pascal scripts routines, classes, records, enumerations,
// constants and variables.
//
// A host routine is registered by its Pascal declaration text and a callable taking TCallArgs:
//   reg.RegisterRoutine("function Twice(const S: string): string;",
//                       [](TCallArgs& a) { a.SetResult(a.Str(0) + a.Str(0)); });
// A host class is one declarative table: its methods (declaration text and callable) and its
// properties (name, index parameters and type as "Items[Index: Integer]: Pointer", a getter and
// an optional setter). Every property also becomes the accessor methods "_Get<Name>" and
// "_Set<Name>" that scripts may call by name; FAccessor gives the singular that array
// properties use ("Item" for Items: _GetItem/_SetItem).
//
// Host objects reach scripts as wrappers of a void*: the pointer must be what the methods of
// every class along the registered ancestry expect (single inheritance, stored as the type the
// methods cast to). Objects a script creates through a host constructor are owned by the
// script (freed by Free or when the last reference goes); wrapped host objects never are.
//
// A C++ exception thrown by a callable becomes a script exception: a vlx::rtl::Exception keeps
// its class name when the script knows a class of that name (EConvertError, ...), otherwise it
// is an Exception with the same message. Registration errors (a declaration that does not
// parse, an unknown type) raise EPascalRegistrationError: they are programming errors. A
// registry parses the declarations of its routines and of its classes' members when a script
// first uses them (a start-up registers hundreds that a script never names), so such an error
// shows at that use; CompleteAll parses everything still pending and shows them all.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pascal/types.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace vlx::pascal {

VLX_DECLARE_EXCEPTION(EPascalRegistrationError, rtl::Exception)

struct TRuntime;

// The arguments, Self and result of one host call.
class TCallArgs {
 public:
  TCallArgs(TRuntime& aRt, TRoutine* aRoutine, TValue* aSlots) : FRt(aRt), FRoutine(aRoutine), FSlots(aSlots) {}
  int Count() const { return int(FRoutine->FSig.FParams.size()); }
  // The argument value; for var/out parameters the caller's storage itself.
  TValue& Arg(int i);
  std::int64_t Int(int i) { return Arg(i).AsInt(); }
  double Float(int i) { return Arg(i).AsFloat(); }
  bool Bool(int i) { return Arg(i).AsBool(); }
  QString Str(int i);
  // The elements of an open array or "array of const" argument.
  std::vector<TValue> Array(int i);
  rtl::TVarRecList ConstArray(int i);
  // An object argument (nullptr for nil); raises for a freed object.
  TObjectObj* Obj(int i);
  template <class T>
  T* HostObj(int i) {
    TObjectObj* o = Obj(i);
    return o ? static_cast<T*>(o->FHost) : nullptr;
  }
  void SetVar(int i, TValue v) { Arg(i) = std::move(v); }

  // Self of a method: an object, or a class for class methods and constructors.
  TValue& Self() { return FSlots[1]; }
  TObjectObj* SelfObj();  // raises when Self is nil or freed
  template <class T>
  T* SelfHost() {
    void* p = SelfObj()->FHost;
    if (!p) RaiseAccessViolation();
    return static_cast<T*>(p);
  }
  // In a host constructor: attach the new host part that the script will own.
  void InitHost(void* aHost, void (*aDeleter)(void*));
  template <class T>
  void InitHost(T* aHost) {
    InitHost(aHost, [](void* p) { delete static_cast<T*>(p); });
  }

  void SetResult(TValue v) { FSlots[0] = std::move(v); }
  void SetResult(const QString& s) { FSlots[0].SetStr(s); }
  void SetResult(QString&& s) { FSlots[0].SetStr(std::move(s)); }
  void SetResult(std::int64_t v);
  void SetResult(int v) { SetResult(std::int64_t(v)); }
  void SetResult(long long v) { SetResult(std::int64_t(v)); }
  void SetResult(double v) { FSlots[0] = TValue::Float(v); }
  void SetResult(bool v) { FSlots[0] = TValue::Bool(v); }
  void SetResult(const char*) = delete;

  // Calls a procedure value of the script (a sort callback, ...).
  TValue Call(const TValue& aProc, std::vector<TValue> aArgs);
  TRuntime& Runtime() { return FRt; }
  TRoutine* Routine() { return FRoutine; }
  [[noreturn]] void RaiseAccessViolation();

 private:
  TRuntime& FRt;
  TRoutine* FRoutine;
  TValue* FSlots;
};

struct THostMethod {
  QString FDecl{};  // "function Add(const S: string): Integer;"
  THostFn FFn{};
};

struct THostProperty {
  QString FDecl{};      // "Count: Integer" or "Items[Index: Integer]: Pointer"
  THostFn FGet{};       // Self, the index arguments; SetResult the value
  THostFn FSet{};       // Self, the index arguments, then the value; empty: read-only
  QString FAccessor{};  // the name after "_Get"/"_Set"; empty: the property name
  bool FDefault = false;
  bool FField = false;  // a field of the host object: no accessor methods
};

struct THostClassDef {
  QString FName;
  QString FParent;                    // empty: TObject
  void (*FDeleter)(void*) = nullptr;  // frees a host part created by a constructor
  std::vector<THostMethod> FMethods;
  std::vector<THostProperty> FProperties;
};

// A record type for host marshalling: fields by name and type name.
struct THostRecordField {
  QString FName;
  QString FType;
};

// The process-wide symbol table that host registrations go to. Every engine sees it; each
// compile adds its own names in a scope of its own on top. Compiles and runs over one registry
// take turns on one thread at a time: a look-up may parse a pending declaration into it.
class TPascalRegistry {
 public:
  TPascalRegistry();
  ~TPascalRegistry();
  TPascalRegistry(const TPascalRegistry&) = delete;
  TPascalRegistry& operator=(const TPascalRegistry&) = delete;

  static TPascalRegistry& Global();

  void RegisterRoutine(const QString& aDecl, THostFn aFn);
  // Pascal "type" and "const" sections (enumerations, sets, records, procedural types...).
  void RegisterDeclarations(const QString& aText);
  void RegisterConst(const QString& aName, const QString& aTypeName, TValue aValue);
  TClassInfo* RegisterClass(const THostClassDef& aDef);
  const TType* RegisterRecord(const QString& aName, const std::vector<THostRecordField>& aFields);
  // A variable whose value the getter yields at each read (and the setter takes at each write).
  void RegisterVariable(const QString& aName, const QString& aTypeName, std::function<TValue()> aGet,
                        std::function<void(const TValue&)> aSet = nullptr);

  // A variable of a host class that reads *aAddress at each use: scripts always see the object
  // the program holds at that moment (nil while it holds none).
  void RegisterObjectVariable(const QString& aName, const QString& aClassName, void* const* aAddress);

  // Registrations made when a look-up first misses a name that neither the registry nor the
  // system unit declares (or at CompleteAll), in the order given: a run whose script names
  // none of them does not pay for them. The names they declare must not be system ones (those
  // would be found in the system unit until then), and the nested types they declare belong to
  // classes they declare.
  void RegisterOnFirstMiss(std::function<void()> aRegister);

  // Parses every routine and class member declaration still pending (see the top).
  void CompleteAll();

  const TType* FindType(const QString& aName) const;
  TClassInfo* FindClass(const QString& aName) const;
  TScope* Scope() const { return FScope; }
  TArena& Arena() { return *FArena; }
  // Once-per-process flags for registration steps ("classes", "sysutils", ...).
  bool TestAndSet(const QString& aTag);

 private:
  void CompleteClass(TClassInfo* aClass, const THostClassDef& aDef);
  void RunDeferred();

  std::unique_ptr<TArena> FArena;
  TScope* FScope;
  QStringList FTags;
  std::vector<TClassInfo*> FHostClasses;
  std::vector<std::function<void()>> FDeferred;
};

// Registration helpers usable by any registry or engine scope.
TRoutine* DeclareHostRoutine(TArena& aArena, TScope* aScope, const QString& aDecl, THostFn aFn);
void DeclareHostVariable(TArena& aArena, TScope* aScope, const QString& aName, const TType* aType,
                         std::function<TValue()> aGet, std::function<void(const TValue&)> aSet);

// Wraps a host object the script does not own (nil for nullptr).
TValue WrapHostObject(TClassInfo* aClass, void* aHost);
// A new record value of a record type, fields at their defaults.
TValue NewRecordValue(const TType* aRecordType);
TValue& RecordField(TValue& aRecord, int aIndex);
// A new dynamic array value of aArrayType holding aItems.
TValue NewArrayValue(const TType* aArrayType, std::vector<TValue> aItems);

}  // namespace vlx::pascal
