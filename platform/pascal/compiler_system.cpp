// The System scope: built-in types, intrinsic routines, TObject and the exception classes.
#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal {

namespace {

using comp::IntrinsicNames;
using comp::TCompiler;

// BuildSystem compiles this text into the System scope after TObject exists, so it can use just
// the names entered by then. Each ancestor stands above its descendants. A new descendant of
// Exception needs no C++ change, because the scope walk at the end of BuildSystem picks it up. The
// text goes through fromLatin1, so characters outside Latin-1 would come out wrong.
const char* const kPrelude = R"PAS(
type
  Exception = class(TObject)
  private
    FMessage: string;
    FHelpContext: Integer;
  public
    constructor Create(const Msg: string);
    function _GetMessage: string;
    procedure _SetMessage(const Value: string);
    function _GetHelpContext: Integer;
    procedure _SetHelpContext(Value: Integer);
    property Message: string read _GetMessage write _SetMessage;
    property HelpContext: Integer read _GetHelpContext write _SetHelpContext;
  end;
  ExceptClass = class of Exception;
  EAbort = class(Exception);
  EOutOfMemory = class(Exception);
  EInOutError = class(Exception)
  public
    ErrorCode: Integer;
  end;
  EExternal = class(Exception);
  EExternalException = class(EExternal);
  EIntError = class(EExternal);
  EDivByZero = class(EIntError);
  ERangeError = class(EIntError);
  EIntOverflow = class(EIntError);
  EMathError = class(EExternal);
  EInvalidOp = class(EMathError);
  EZeroDivide = class(EMathError);
  EOverflow = class(EMathError);
  EUnderflow = class(EMathError);
  EInvalidPointer = class(Exception);
  EInvalidCast = class(Exception);
  EConvertError = class(Exception);
  EAccessViolation = class(EExternal);
  EPrivilege = class(EExternal);
  EStackOverflow = class(EExternal);
  EControlC = class(EExternal);
  EVariantError = class(Exception);
  EPropReadOnly = class(Exception);
  EPropWriteOnly = class(Exception);
  EAssertionFailed = class(Exception);
  EAbstractError = class(Exception);
  EArgumentException = class(Exception);
  EArgumentOutOfRangeException = class(EArgumentException);
  ENotSupportedException = class(Exception);
  EStreamError = class(Exception);
  EFCreateError = class(EStreamError);
  EFOpenError = class(EStreamError);
  EFilerError = class(EStreamError);
  EReadError = class(EFilerError);
  EWriteError = class(EFilerError);
  EClassNotFound = class(EFilerError);
  EResNotFound = class(Exception);
  EListError = class(Exception);
  EStringListError = class(Exception);
  EBitsError = class(Exception);
  EParserError = class(Exception);
  EComponentError = class(Exception);
  EOSError = class(Exception);

constructor Exception.Create(const Msg: string);
begin
  FMessage := Msg;
end;

function Exception._GetMessage: string;
begin
  Result := FMessage;
end;

procedure Exception._SetMessage(const Value: string);
begin
  FMessage := Value;
end;

function Exception._GetHelpContext: Integer;
begin
  Result := FHelpContext;
end;

procedure Exception._SetHelpContext(Value: Integer);
begin
  FHelpContext := Value;
end;
)PAS";

// Fills the scope in dependency order: basic types and their aliases, constants, intrinsics,
// TObject, then the Pascal prelude, which needs the earlier entries. gSys is set before the tables
// are filled, so code that reads it during the build sees a partial TSystem. Calling System() from
// here would re-enter the initialisation of its static, which C++ leaves undefined.
TSystem* BuildSystem() {
  auto* sys = new TSystem;
  gSys = sys;
  TArena& A = sys->FArena;
  TScope* scope = A.NewScope(nullptr);
  sys->FScope = scope;
  TStdTypes& T = sys->T;
  // Keys are lower-cased because Pascal names ignore case, while the symbol keeps the given
  // spelling. Several names may point to one TType: an alias is a second symbol, not a second
  // type.
  auto addType = [&](const QString& name, const TType* t) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
    s->FType = t;
    scope->FNames.insert(name.toLower(), s);
  };
  // The bounds travel as std::int64_t, so the largest high that fits is 9223372036854775807, which
  // is what UInt64 gets as well as Int64.
  auto intType = [&](const char* name, int size, bool sign, std::int64_t lo, std::int64_t hi) {
    TType* t = A.NewType(TTypeKind::tkInteger, QString::fromLatin1(name));
    t->FSize = size;
    t->FSigned = sign;
    t->FLow = lo;
    t->FHigh = hi;
    addType(t->FName, t);
    return t;
  };
  auto floatType = [&](const char* name, TFloatKind k) {
    TType* t = A.NewType(TTypeKind::tkFloat, QString::fromLatin1(name));
    t->FFloatKind = k;
    addType(t->FName, t);
    return t;
  };
  // Error and Void are reached through T alone; no symbol is entered for them in the scope.
  T.Error = A.NewType(TTypeKind::tkError, QStringLiteral("<error>"));
  T.Void = A.NewType(TTypeKind::tkVoid, QStringLiteral("procedure"));
  T.Integer =
      intType("Integer", 4, true, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  T.Int64 =
      intType("Int64", 8, true, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
  T.Cardinal = intType("Cardinal", 4, false, 0, std::numeric_limits<std::uint32_t>::max());
  T.Byte = intType("Byte", 1, false, 0, 255);
  T.Word = intType("Word", 2, false, 0, 65535);
  T.ShortInt = intType("ShortInt", 1, true, -128, 127);
  T.SmallInt = intType("SmallInt", 2, true, -32768, 32767);
  T.UInt64 = intType("UInt64", 8, false, 0, std::numeric_limits<std::int64_t>::max());
  {
    TType* b = A.NewType(TTypeKind::tkBoolean, QStringLiteral("Boolean"));
    b->FLow = 0;
    b->FHigh = 1;
    b->FSize = 1;
    // The position of a name is its ordinal value, so False must stay at 0 and True at 1 to match
    // FLow and FHigh.
    b->FEnumNames = {QStringLiteral("False"), QStringLiteral("True")};
    T.Boolean = b;
    addType(b->FName, b);
    TType* c = A.NewType(TTypeKind::tkChar, QStringLiteral("Char"));
    c->FLow = 0;
    c->FHigh = 65535;
    c->FSize = 2;
    c->FSigned = false;
    T.Char = c;
    addType(c->FName, c);
    T.String = A.NewType(TTypeKind::tkString, QStringLiteral("string"));
    T.Variant = A.NewType(TTypeKind::tkVariant, QStringLiteral("Variant"));
    T.Pointer = A.NewType(TTypeKind::tkPointer, QStringLiteral("Pointer"));
    // Nil has its own kind but shares the display name of Pointer, so compare kinds or type
    // pointers, not names. Like String, Untyped, ArrayOfConst and EmptySet, it gets no symbol
    // under its own name here.
    T.Nil = A.NewType(TTypeKind::tkNil, QStringLiteral("Pointer"));
    T.Untyped = A.NewType(TTypeKind::tkUntyped, QStringLiteral("untyped"));
    T.ArrayOfConst = A.NewType(TTypeKind::tkArrayOfConst, QStringLiteral("array of const"));
    T.EmptySet = A.NewType(TTypeKind::tkSet, QStringLiteral("Set"));
    addType(QStringLiteral("Variant"), T.Variant);
    addType(QStringLiteral("OleVariant"), T.Variant);
    // This is a separate TType of the Variant kind: a test on the kind treats both alike, a
    // comparison of type pointers tells them apart.
    addType(QStringLiteral("TVarRec"), A.NewType(TTypeKind::tkVariant, QStringLiteral("TVarRec")));
    addType(QStringLiteral("Pointer"), T.Pointer);
  }
  T.Double = floatType("Double", TFloatKind::fkDouble);
  T.Single = floatType("Single", TFloatKind::fkSingle);
  T.Extended = floatType("Extended", TFloatKind::fkExtended);
  T.Currency = floatType("Currency", TFloatKind::fkCurrency);
  // TDateTime is stored as a double but is a type of its own, distinct from T.Double. TDate and
  // TTime below share it, whereas Real is simply T.Double.
  T.DateTime = floatType("TDateTime", TFloatKind::fkDouble);
  addType(QStringLiteral("Real"), T.Double);
  addType(QStringLiteral("TDate"), T.DateTime);
  addType(QStringLiteral("TTime"), T.DateTime);
  // These names share the Integer object, so NativeInt and THandle are 4 bytes with a 32-bit range
  // in scripts, whatever the pointer width of the host.
  for (const char* n : {"LongInt", "NativeInt", "THandle", "TColor", "HRESULT"})
    addType(QString::fromLatin1(n), T.Integer);
  for (const char* n : {"LongWord", "DWORD", "NativeUInt"}) addType(QString::fromLatin1(n), T.Cardinal);
  addType(QStringLiteral("WordBool"), T.Boolean);
  addType(QStringLiteral("LongBool"), T.Boolean);
  addType(QStringLiteral("ByteBool"), T.Boolean);
  for (const char* n : {"WideChar", "AnsiChar"}) addType(QString::fromLatin1(n), T.Char);
  // Every string name here leads to the one string type, so ShortString carries no length limit of
  // its own and PChar is not a pointer type.
  for (const char* n : {"AnsiString", "WideString", "UnicodeString", "ShortString", "PChar", "PWideChar", "PAnsiChar"})
    addType(QString::fromLatin1(n), T.String);
  auto addConst = [&](const char* name, const TType* t, TValue v) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skConst, QString::fromLatin1(name));
    s->FType = t;
    s->FConst = std::move(v);
    scope->FNames.insert(s->FName.toLower(), s);
  };
  addConst("True", T.Boolean, TValue::Bool(true));
  addConst("False", T.Boolean, TValue::Bool(false));
  addConst("MaxInt", T.Integer, TValue::Int(std::numeric_limits<std::int32_t>::max()));
  addConst("MaxLongInt", T.Integer, TValue::Int(std::numeric_limits<std::int32_t>::max()));
  addConst("sLineBreak", T.String, TValue::Str(QStringLiteral("\r\n")));
  // An intrinsic symbol carries just its id; unlike the constants above, it is given no type here.
  for (auto& [name, id] : IntrinsicNames()) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skIntrinsic, QString::fromLatin1(name));
    s->FIntrinsic = id;
    scope->FNames.insert(s->FName.toLower(), s);
  }
  // TObject and its methods
  TClassInfo* obj = NewClassType(A, QStringLiteral("TObject"), nullptr);
  sys->FTObject = obj;
  T.TObject = obj->FType;
  // FRefType points to a const type, hence the cast to rename it. Both TObject and TClass must be
  // in the scope before the methods below, since their declarations mention TClass.
  const_cast<TType*>(obj->FRefType)->FName = QStringLiteral("TClass");
  T.TClass = obj->FRefType;
  addType(QStringLiteral("TObject"), obj->FType);
  addType(QStringLiteral("TClass"), obj->FRefType);
  // Parses a Pascal header against the scope and attaches a C++ callable as its body, which is why
  // FDefined is set at once. A header that does not parse ends the process through qFatal, as the
  // declarations are fixed text. The routine is returned so that the caller can set further flags
  // on it.
  auto method = [&](const QString& decl, THostFn fn) {
    QString err;
    TRoutine* r = ParseRoutineHeader(A, scope, decl, err);
    if (!r) qFatal("TObject declaration: %s", qPrintable(err));
    r->FHost = std::move(fn);
    r->FDefined = true;
    AddMethod(obj, r);
    return r;
  };
  method(QStringLiteral("constructor Create;"), [](TCallArgs&) {});
  method(QStringLiteral("destructor Destroy; virtual;"), [](TCallArgs&) {});
  method(QStringLiteral("procedure AfterConstruction; virtual;"), [](TCallArgs&) {});
  method(QStringLiteral("procedure BeforeDestruction; virtual;"), [](TCallArgs&) {});
  // Free is the one method here with FNilSelfOk set, and it passes the plain Self value on instead
  // of calling SelfObj().
  method(QStringLiteral("procedure Free;"), [](TCallArgs& a) { FreeObject(a.Runtime(), a.Self()); })->FNilSelfOk = true;
  // Class functions can be called on a class or on an instance. If Self holds a class reference,
  // that is the answer; otherwise the class comes from the object itself. A variable declared as
  // Exception that holds an EConvertError therefore reports EConvertError.
  auto classOf = [](TCallArgs& a) -> TClassInfo* {
    if (TClassInfo* c = a.Self().C()) return c;
    return a.SelfObj()->FClass;
  };
  method(QStringLiteral("class function ClassName: string;"),
         [classOf](TCallArgs& a) { a.SetResult(classOf(a)->FName); });
  method(QStringLiteral("class function ClassType: TClass;"),
         [classOf](TCallArgs& a) { a.SetResult(TValue::Class(classOf(a))); });
  // TObject is created without a parent, so asking it for ClassParent gives a class value holding
  // null.
  method(QStringLiteral("class function ClassParent: TClass;"),
         [classOf](TCallArgs& a) { a.SetResult(TValue::Class(classOf(a)->FParent)); });
  method(QStringLiteral("class function InheritsFrom(AClass: TClass): Boolean;"), [classOf](TCallArgs& a) {
    TClassInfo* other = a.Arg(0).C();
    // A nil argument gives False before InheritsFrom is reached.
    a.SetResult(other != nullptr && classOf(a)->InheritsFrom(other));
  });
  method(QStringLiteral("class function ClassNameIs(const Name: string): Boolean;"),
         [classOf](TCallArgs& a) { a.SetResult(rtl::SameText(classOf(a)->FName, a.Str(0))); });
  // the exception classes, written in Pascal
  std::vector<TCompileError> errors;
  // Errors are collected in the vector instead of being thrown. Any error is fatal, because the
  // lines below rely on the exception classes being there.
  TCompiler c(A, nullptr, errors);
  c.SetSource(QString::fromLatin1(kPrelude), 0);
  c.CompileDeclarationsOnly(scope);
  if (!errors.empty()) qFatal("prelude: %s (line %d)", qPrintable(errors[0].FMessage), errors[0].FLine);
  // FindLocal is given the lower-case key under which names are stored. The result is used without
  // a null test, so the prelude must go on declaring Exception.
  TSymbol* exc = scope->FindLocal(QStringLiteral("exception"));
  sys->FException = exc->FType->FClass;
  T.Exception = exc->FType;
  // Collects the class types that descend from Exception, keyed by lower-case name: EConvertError
  // is found under "econverterror". The walk must follow the prelude, and it sees this scope
  // alone, so classes declared in other scopes are not in the table.
  for (auto it = scope->FNames.constBegin(); it != scope->FNames.constEnd(); ++it) {
    const TSymbol* s = it.value();
    if (s->FKind == TSymbol::TKind::skType && s->FType->FKind == TTypeKind::tkClass &&
        s->FType->FClass->InheritsFrom(sys->FException))
      sys->FExceptionClasses.insert(it.key(), s->FType->FClass);
  }
  return sys;
}

}  // namespace

// The scope is built at the first call and shared by all later ones. The object is never deleted,
// so references to its types and symbols stay valid until the process ends, even in destructors of
// other static objects.
const TSystem& System() {
  static TSystem* sys = BuildSystem();
  return *sys;
}

}  // namespace vlx::pascal
