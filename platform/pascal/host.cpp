/*
 * Binds C++ callables and objects to the Pascal engine by turning declaration text into symbols,
 * routines and classes in a registry scope. When a script calls a host routine, its callable gets
 * a TCallArgs, a view of the call's slots: slot 0 is the result, slot 1 is Self and the arguments
 * start at slot 2. Parsing is put off where possible: routines wait in FPending under their name,
 * class members in FCompleteMembers, and whole groups of registrations in FDeferred until a
 * look-up misses. CompleteAll forces all three in that order, because the deferred group may add
 * routines and classes. Types, parents and classes named in a registration must be known by the
 * time it is parsed.
 */
#include "platform/pascal/host.h"

#include "platform/pascal/compiler.h"
#include "platform/pascal/runtime.h"

namespace vlx::pascal {

// ---- TCallArgs

TValue& TCallArgs::Arg(int i) {
  // A by-reference argument holds a vkRef to the caller's storage. Following it here lets the
  // other accessors ignore the parameter mode, and lets SetVar write straight into the caller's
  // variable.
  TValue& v = FSlots[2 + i];
  return v.Kind() == TValueKind::vkRef ? *v.R() : v;
}

QString TCallArgs::Str(int i) {
  const TValue& v = Arg(i);
  return v.IsString() ? v.S() : v.AsString();
}

// Returns a copy of the elements, so changing it leaves the script's array as it was. An argument
// without an aggregate, such as an empty array, gives an empty vector.
std::vector<TValue> TCallArgs::Array(int i) {
  const TAggregate* ag = AsAggregate(Arg(i));
  return ag ? ag->FItems : std::vector<TValue>();
}

rtl::TVarRecList TCallArgs::ConstArray(int i) {
  rtl::TVarRecList out;
  for (const TValue& v : Array(i)) {
    switch (v.Kind()) {
      case TValueKind::vkInt:
        // Script integers are 64-bit, so only those that fit go as int: 5 is passed as int,
        // 3000000000 as long long.
        if (v.I() >= INT32_MIN && v.I() <= INT32_MAX) out.push_back(rtl::TVarRec(int(v.I())));
        else out.push_back(rtl::TVarRec(static_cast<long long>(v.I())));
        break;
      case TValueKind::vkBool: out.push_back(rtl::TVarRec(v.I() != 0)); break;
      case TValueKind::vkChar: out.push_back(rtl::TVarRec(QChar(char16_t(v.I())))); break;
      case TValueKind::vkFloat: out.push_back(rtl::TVarRec(v.F())); break;
      case TValueKind::vkCurrency: out.push_back(rtl::TVarRec::Currency(v.F())); break;
      case TValueKind::vkString: out.push_back(rtl::TVarRec(v.S())); break;
      case TValueKind::vkEmpty: out.push_back(rtl::TVarRec(nullptr)); break;
      default: out.push_back(rtl::TVarRec(static_cast<const void*>(v.H()))); break;
    }
  }
  return out;
}

TObjectObj* TCallArgs::Obj(int i) {
  const TValue& v = Arg(i);
  if (v.IsEmpty()) return nullptr;
  return CheckObject(FRt, v);
}

TObjectObj* TCallArgs::SelfObj() { return CheckObject(FRt, Self()); }

// Takes over aHost even on failure: without an object to hold it, the host part is freed before
// the raise, which does not return.
void TCallArgs::InitHost(void* aHost, void (*aDeleter)(void*)) {
  TObjectObj* o = AsObject(Self());
  if (!o) {
    if (aDeleter) aDeleter(aHost);
    RaiseAccessViolation();
  }
  // A second call on the same object replaces the host part, so the earlier one is freed first, or
  // it would leak. A part without a deleter is not owned and is just dropped.
  if (o->FHost && o->FHostDeleter) o->FHostDeleter(o->FHost);
  o->FHost = aHost;
  o->FHostDeleter = aDeleter;
}

// Shapes the integer to the declared result type, so a callable can pass a plain number: 5 becomes
// True for a Boolean function, 65 becomes 'A' for a Char one. A routine without a result type
// takes the last branch.
void TCallArgs::SetResult(std::int64_t v) {
  const TType* t = FRoutine->FSig.FResult;
  if (t && t->FKind == TTypeKind::tkBoolean) FSlots[0] = TValue::Bool(v != 0);
  else if (t && t->FKind == TTypeKind::tkChar) FSlots[0] = TValue::Char(char16_t(v));
  else if (t && t->FKind == TTypeKind::tkFloat) FSlots[0] = TValue::Float(double(v));
  else FSlots[0] = TValue::Int(v);
}

TValue TCallArgs::Call(const TValue& aProc, std::vector<TValue> aArgs) {
  return InvokeProcValue(FRt, aProc, std::move(aArgs));
}

void TCallArgs::RaiseAccessViolation() {
  RaiseScript(FRt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the object has no host part"));
}

// ---- helpers

TRoutine* DeclareHostRoutine(TArena& aArena, TScope* aScope, const QString& aDecl, THostFn aFn) {
  QString err;
  TRoutine* r = ParseRoutineHeader(aArena, aScope, aDecl, err);
  if (!r) throw EPascalRegistrationError(QStringLiteral("%1: %2").arg(aDecl, err));
  r->FHost = std::move(aFn);
  r->FDefined = true;
  r->FLevel = 1;
  // The two extra slots are the result and Self, which TCallArgs expects even for a plain routine.
  // "function Twice(const S: string): string;" needs 2 + 1 = 3.
  r->FFrameSize = 2 + int(r->FSig.FParams.size());
  AddRoutineToScope(aArena, aScope, r);
  return r;
}

void DeclareHostVariable(TArena& aArena, TScope* aScope, const QString& aName, const TType* aType,
                         std::function<TValue()> aGet, std::function<void(const TValue&)> aSet) {
  TSymbol* s = aArena.NewSymbol(TSymbol::TKind::skHostVar, aName);
  s->FType = aType;
  s->FGet = std::move(aGet);
  s->FSet = std::move(aSet);
  // Pascal names ignore case, so scopes are keyed by the lower-case name while the symbol keeps
  // the spelling given.
  aScope->FNames.insert(aName.toLower(), s);
}

// Sets the pointer but no deleter, as the host keeps ownership and must keep the object alive
// while scripts can reach the wrapper.
TValue WrapHostObject(TClassInfo* aClass, void* aHost) {
  if (!aHost) return TValue();
  TValue v = NewObject(aClass);
  AsObject(v)->FHost = aHost;
  return v;
}

TValue NewRecordValue(const TType* aRecordType) { return DefaultValue(aRecordType); }

// Goes through WritableAggregate because the caller may assign to the result. An index outside the
// record, a negative one included, throws std::out_of_range from at().
TValue& RecordField(TValue& aRecord, int aIndex) {
  TAggregate* ag = AsAggregate(aRecord);
  ag = WritableAggregate(&aRecord, ag ? ag->FType : nullptr);
  return ag->FItems.at(size_t(aIndex));
}

// An empty array is represented by the empty value, not by an aggregate with no items.
TValue NewArrayValue(const TType* aArrayType, std::vector<TValue> aItems) {
  if (aItems.empty()) return TValue();
  auto* ag = new TAggregate(aArrayType);
  ag->FItems = std::move(aItems);
  return TValue::Heap(ag);
}

// ---- registry

TPascalRegistry::TPascalRegistry() : FArena(std::make_unique<TArena>()) { FScope = FArena->NewScope(System().FScope); }
TPascalRegistry::~TPascalRegistry() = default;

// Created on first use and deliberately not deleted, so static objects destroyed at exit can still
// refer to it.
TPascalRegistry& TPascalRegistry::Global() {
  static TPascalRegistry* reg = new TPascalRegistry;
  return *reg;
}

// Returns the state before the call: False the first time a tag is seen, True from then on. The
// caller registers only on False.
bool TPascalRegistry::TestAndSet(const QString& aTag) {
  if (FTags.contains(aTag)) return true;
  FTags << aTag;
  return false;
}

namespace {

// The lower-case name of "function Name..." or "procedure Name...", or empty for any other form.
QString RoutineNameOf(const QString& aDecl) {
  QStringView rest = QStringView(aDecl).trimmed();
  bool keyword = false;
  for (QLatin1String word : {QLatin1String("function"), QLatin1String("procedure")})
    if (rest.startsWith(word, Qt::CaseInsensitive) && rest.size() > word.size() && rest[word.size()].isSpace()) {
      rest = rest.mid(word.size()).trimmed();
      keyword = true;
      break;
    }
  if (!keyword) return QString();
  qsizetype n = 0;
  auto identChar = [](QChar ch, bool first) {
    return ch == u'_' || (ch.unicode() < 128 && (ch.isLetter() || (!first && ch.isDigit())));
  };
  while (n < rest.size() && identChar(rest[n], n == 0)) ++n;
  // The name must be followed by a parameter list, a result type, a semicolon, a blank or the end.
  // A qualified name such as "TFoo.Bar" or one with a non-ASCII letter stops at another character
  // and gives an empty key.
  if (n == 0 || (n < rest.size() && rest[n] != u'(' && rest[n] != u';' && rest[n] != u':' && !rest[n].isSpace()))
    return QString();
  return rest.left(n).toString().toLower();
}

}  // namespace

void TPascalRegistry::RegisterRoutine(const QString& aDecl, THostFn aFn) {
  // Parsed when a script first names it; a name already declared otherwise is merged at once.
  const QString key = RoutineNameOf(aDecl);
  if (key.isEmpty() || FScope->FNames.contains(key)) {
    DeclareHostRoutine(*FArena, FScope, aDecl, std::move(aFn));
    return;
  }
  // Overloads registered before the first use collect under one key, each with its own entry. An
  // entry moves its callable out when it runs, so it must run only once.
  FScope->FPending[key].push_back(
      [this, aDecl, fn = std::move(aFn)]() mutable { DeclareHostRoutine(*FArena, FScope, aDecl, std::move(fn)); });
}

void TPascalRegistry::RegisterOnFirstMiss(std::function<void()> aRegister) {
  FDeferred.push_back(std::move(aRegister));
  FScope->FOnMiss = [this] { RunDeferred(); };
}

void TPascalRegistry::RunDeferred() {
  // The hook and the list are cleared before anything runs. Look-ups that miss during the
  // registrations then do not start them again, and a registration may itself defer more.
  FScope->FOnMiss = nullptr;
  std::vector<std::function<void()>> deferred = std::move(FDeferred);
  FDeferred.clear();
  for (std::function<void()>& d : deferred) d();
}

void TPascalRegistry::CompleteAll() {
  if (FScope->FOnMiss) RunDeferred();
  // Works on a copy of the keys, since looking a name up resolves its pending entries and may
  // change the map.
  const QStringList names = FScope->FPending.keys();
  for (const QString& name : names) FScope->FindLocal(name);
  for (TClassInfo* c : FHostClasses) c->EnsureMembers();
}

void TPascalRegistry::RegisterDeclarations(const QString& aText) {
  std::vector<TCompileError> errors;
  // Only the first error is reported, so a failed compile must leave at least one in the list.
  if (!CompileDeclarations(*FArena, FScope, aText, errors))
    throw EPascalRegistrationError(QStringLiteral("%1 (line %2)").arg(errors[0].FMessage).arg(errors[0].FLine));
}

// The value is stored as given, neither converted to the named type nor checked against it, so the
// caller must pass a matching kind.
void TPascalRegistry::RegisterConst(const QString& aName, const QString& aTypeName, TValue aValue) {
  QString err;
  const TType* t = ParseTypeName(*FArena, FScope, aTypeName, err);
  if (!t) throw EPascalRegistrationError(QStringLiteral("%1: %2").arg(aName, err));
  TSymbol* s = FArena->NewSymbol(TSymbol::TKind::skConst, aName);
  s->FType = t;
  s->FConst = std::move(aValue);
  FScope->FNames.insert(aName.toLower(), s);
}

void TPascalRegistry::RegisterVariable(const QString& aName, const QString& aTypeName, std::function<TValue()> aGet,
                                       std::function<void(const TValue&)> aSet) {
  QString err;
  const TType* t = ParseTypeName(*FArena, FScope, aTypeName, err);
  if (!t) throw EPascalRegistrationError(QStringLiteral("%1: %2").arg(aName, err));
  DeclareHostVariable(*FArena, FScope, aName, t, std::move(aGet), std::move(aSet));
}

// Captures the address, not the object, so *aAddress must stay readable for as long as scripts can
// use the variable. The class must already be registered. The null setter leaves the variable
// without a way to assign it.
void TPascalRegistry::RegisterObjectVariable(const QString& aName, const QString& aClassName, void* const* aAddress) {
  TClassInfo* cls = FindClass(aClassName);
  if (!cls) throw EPascalRegistrationError(QStringLiteral("%1: unknown class %2").arg(aName, aClassName));
  DeclareHostVariable(
      *FArena, FScope, aName, cls->FType, [cls, aAddress]() { return WrapHostObject(cls, *aAddress); }, nullptr);
}

// Builds Pascal source and compiles it like any other declaration. Fields X and Y of type Integer
// in TPoint give "type TPoint = record", "X: Integer;", "Y: Integer;" and "end;", each on its own
// line.
const TType* TPascalRegistry::RegisterRecord(const QString& aName, const std::vector<THostRecordField>& aFields) {
  QString text = QStringLiteral("type %1 = record\n").arg(aName);
  for (const THostRecordField& f : aFields) text += QStringLiteral("  %1: %2;\n").arg(f.FName, f.FType);
  text += QStringLiteral("end;\n");
  RegisterDeclarations(text);
  return FindType(aName);
}

const TType* TPascalRegistry::FindType(const QString& aName) const {
  TSymbol* s = FScope->Find(aName.toLower());
  return s && s->FKind == TSymbol::TKind::skType ? s->FType : nullptr;
}

TClassInfo* TPascalRegistry::FindClass(const QString& aName) const {
  const TType* t = FindType(aName);
  return t && t->FKind == TTypeKind::tkClass ? t->FClass : nullptr;
}

namespace {

// An FVmtIndex of -2 marks an override whose slot is still unknown, -1 a method without a slot,
// and 0 or more a slot in the virtual table. The slot comes from a parent method with the same
// name and number of parameters. Parameter types are not compared, and the last match wins.
void ResolveOverride(TClassInfo* c, TRoutine* r) {
  if (r->FVmtIndex != -2) return;
  r->FVmtIndex = -1;
  if (!c->FParent) return;
  const TMember* m = c->FParent->Find(r->FName.toLower());
  if (m && m->FKind == TMember::TKind::mkMethod)
    for (TRoutine* cand : m->FMethods)
      if (cand->FVmtIndex >= 0 && cand->FSig.FParams.size() == r->FSig.FParams.size()) r->FVmtIndex = cand->FVmtIndex;
  if (r->FVmtIndex < 0)
    throw EPascalRegistrationError(QStringLiteral("%1.%2: no virtual method to override").arg(c->FName, r->FName));
}

}  // namespace

TClassInfo* TPascalRegistry::RegisterClass(const THostClassDef& def) {
  TClassInfo* parent = def.FParent.isEmpty() ? System().FTObject : FindClass(def.FParent);
  if (!parent)
    throw EPascalRegistrationError(QStringLiteral("%1: unknown parent class %2").arg(def.FName, def.FParent));
  TClassInfo* c = FindClass(def.FName);
  // A class may be announced ahead and then completed once, which FDeclared tells apart.
  // Completing keeps the same TClassInfo, so types that already refer to it stay valid.
  if (c && c->FDeclared) throw EPascalRegistrationError(QStringLiteral("%1: class registered twice").arg(def.FName));
  if (c) {
    // completes a class declared ahead ("TStream = class;")
    c->FParent = parent;
    c->FFieldCount = parent->FFieldCount;
    c->FVmt = parent->FVmt;
    c->FDeclared = true;
  } else {
    c = NewClassType(*FArena, def.FName, parent);
    TSymbol* s = FArena->NewSymbol(TSymbol::TKind::skType, def.FName);
    s->FType = c->FType;
    FScope->FNames.insert(def.FName.toLower(), s);
  }
  c->FHostBacked = true;
  // Without a deleter of its own the class takes its parent's, so the parent must be registered
  // with its deleter first. The definition is then copied into the completion callback, because
  // the caller's may be gone when that runs.
  c->FHostDeleter = def.FDeleter ? def.FDeleter : parent->FHostDeleter;
  // The members are parsed when the class is first used (a member looked up, an instance made,
  // a script class derived from it).
  c->FCompleteMembers = [this, c, def] { CompleteClass(c, def); };
  FHostClasses.push_back(c);
  return c;
}

void TPascalRegistry::CompleteClass(TClassInfo* c, const THostClassDef& def) {
  // The ancestors' virtual methods first: this class's table starts as a copy of its parent's.
  c->FParent->EnsureMembers();
  c->FVmt = c->FParent->FVmt;
  for (const THostMethod& m : def.FMethods) {
    QString err;
    TRoutine* r = ParseRoutineHeader(*FArena, FScope, m.FDecl, err);
    if (!r) throw EPascalRegistrationError(QStringLiteral("%1.%2: %3").arg(def.FName, m.FDecl, err));
    r->FHost = m.FFn;
    r->FDefined = true;
    r->FFrameSize = 2 + int(r->FSig.FParams.size());
    // Must come before AddMethod, so that a method is added with its final slot and not the -2
    // marker.
    ResolveOverride(c, r);
    AddMethod(c, r);
  }
  for (const THostProperty& p : def.FProperties) {
    // "Items[Index: Integer]: Pointer" parses as the heading of a function
    QString decl = p.FDecl;
    const qsizetype br = decl.indexOf(u'[');
    const qsizetype colon = decl.lastIndexOf(u':');
    if (colon < 0)
      throw EPascalRegistrationError(QStringLiteral("%1.%2: property without a type").arg(def.FName, p.FDecl));
    QString head = decl;
    if (br >= 0) {
      const qsizetype close = decl.indexOf(u']');
      // Turns "Items[Index: Integer]: Pointer" into "Items(Index: Integer): Pointer". Here br is 5
      // and close is 20, so the 14 characters between them become the parameter list.
      head = decl.left(br) + u'(' + decl.mid(br + 1, close - br - 1) + u')' + decl.mid(close + 1);
    }
    QString err;
    // Parsed even when there is no FGet, because the property takes its name, type and index
    // parameters from this heading.
    TRoutine* getter = ParseRoutineHeader(*FArena, FScope, QStringLiteral("function %1;").arg(head), err);
    if (!getter) throw EPascalRegistrationError(QStringLiteral("%1.%2: %3").arg(def.FName, p.FDecl, err));
    const QString name = getter->FName;
    const QString acc = p.FAccessor.isEmpty() ? name : p.FAccessor;
    TProperty* prop = FArena->NewProperty();
    prop->FName = name;
    prop->FType = getter->FSig.FResult;
    prop->FIndexParams = getter->FSig.FParams;
    prop->FDefault = p.FDefault;
    if (p.FGet) {
      // The routine is renamed only after its name was saved for the property. With FAccessor
      // "Item", Items is read through _GetItem.
      getter->FName = QStringLiteral("_Get") + acc;
      getter->FHost = p.FGet;
      getter->FDefined = true;
      getter->FFrameSize = 2 + int(getter->FSig.FParams.size());
      getter->FOwner = c;
      // A field keeps its getter for reads through the property, but scripts cannot call it by
      // name. FOwner is set above in both cases.
      if (!p.FField) AddMethod(c, getter);
      prop->FRead = getter;
    }
    if (p.FSet) {
      TRoutine* setter = FArena->NewRoutine();
      setter->FName = QStringLiteral("_Set") + acc;
      setter->FKind = TRoutineKind::rkProcedure;
      setter->FSig.FParams = prop->FIndexParams;
      TParam value;
      value.FName = QStringLiteral("Value");
      value.FType = prop->FType;
      value.FMode = TParamMode::pmConst;
      // The value follows the index parameters. For Items[Index] a setter reads the index as
      // argument 0 and the value as argument 1, and its frame has 2 + 2 = 4 slots.
      setter->FSig.FParams.push_back(value);
      setter->FHost = p.FSet;
      setter->FDefined = true;
      setter->FFrameSize = 2 + int(setter->FSig.FParams.size());
      setter->FOwner = c;
      if (!p.FField) AddMethod(c, setter);
      prop->FWrite = setter;
    }
    TMember m{TMember::TKind::mkProperty, {}, {}, prop, TValue(), nullptr};
    c->FMembers.insert(name.toLower(), m);
    if (p.FDefault) c->FDefaultProperty = prop;
  }
}

}  // namespace vlx::pascal
