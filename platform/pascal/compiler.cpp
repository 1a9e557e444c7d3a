#include "platform/pascal/compiler.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/pascal/lexer.h"
#include "platform/pascal/host.h"
#include "platform/pascal/runtime.h"
#include "platform/rtl/strings.h"

namespace vlx::pascal {

TSystem* gSys = nullptr;  // set as soon as the System scope starts to be built
const TSystem& SysRef() { return gSys ? *gSys : System(); }

namespace {

constexpr int MaxErrors = 50;
constexpr int MaxNesting = 100;

// Unwinds to the nearest recovery point after an error was recorded.
struct TAbort {};

QString Lower(const QString& s) { return s.toLower(); }

// A parsed name chain before it is known whether it is read, written or called.
struct TDesig {
  enum class TKind { dExpr, dType, dRoutines, dProperty, dStrChar, dUnit, dIntrinsic, dError } FKind = TKind::dError;
  TExpr* FExpr = nullptr;             // dExpr; the object for dRoutines/dProperty; the string for dStrChar
  const TType* FType = nullptr;       // dType
  std::vector<TRoutine*> FRoutines;   // dRoutines
  bool FSelfIsClass = false;          // FExpr is a class reference (class methods, constructors)
  bool FInherited = false;            // static call of an ancestor's method
  TProperty* FProp = nullptr;
  std::vector<TExpr*> FIndex;         // dProperty index arguments; dStrChar index
  TSymbol* FSym = nullptr;            // dIntrinsic
  int FResultOf = -1;                 // the name of an enclosing function: its Result at that depth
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
  struct TItem { TExpr* FLow; TExpr* FHigh; };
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
  TScope* FScope = nullptr;      // parameters and locals
  TClassInfo* FClass = nullptr;  // methods: the class of Self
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
  void Next() { if (FPos + 1 < FToks.size()) ++FPos; }
  bool Accept(TTok k) { if (Kind() == k) { Next(); return true; } return false; }
  void Expect(TTok k);
  QString ExpectIdent();
  bool IsIdent(const char* aLower) const { return Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String(aLower); }
  void Error(const QString& aMsg) {
    if (FAnchorLine > 0) ErrorAt(aMsg, FAnchorLine, FAnchorCol);
    else ErrorAt(aMsg, Tok().FLine, Tok().FCol);
  }
  void ErrorAt(const QString& aMsg, int aLine, int aCol);
  [[noreturn]] void Fail(const QString& aMsg) { Error(aMsg); throw TAbort(); }
  [[noreturn]] void FailExpected(const QString& aWhat) {
    Fail(QStringLiteral("%1 expected but %2 found").arg(aWhat, TokenDisplay(Tok())));
  }
  void SkipTo(std::initializer_list<TTok> aStops);
  bool ErrorsFull() const { return int(FErrors.size()) >= MaxErrors; }

  // ---- scopes and symbols
  TSymbol* Lookup(const QString& aName);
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
  void RoutineBody(TRoutine* r, TClassInfo* aClass);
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
  void ClassMember(TDesig& d, TClassInfo* aClass, TExpr* aSelf, bool aSelfIsClass, const QString& aName, bool aInherited);
  TExpr* IndexExpr(TExpr* aBase, TExpr* aIndex);
  TExpr* PropertyRead(TDesig& d);
  std::vector<TExpr*> ParseArgs(TTok aClose);
  TExpr* CallRoutines(const std::vector<TRoutine*>& aCands, TExpr* aSelf, bool aSelfIsClass, bool aInherited,
                      std::vector<TExpr*> aArgs, const QString& aName, int aLine, int aCol);
  TExpr* BuildCall(TRoutine* r, TExpr* aSelf, bool aSelfIsClass, bool aInherited, std::vector<TExpr*> aArgs, int aLine);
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
  int FHandlerDepth = 0;
  int FAnchorLine = 0, FAnchorCol = 0;  // where Error() reports while set (the start of an expression)
  bool FInterface = false;  // a unit's interface: routine headings are forward declarations
  std::vector<TStmt*> FInits;  // initialised globals of the module being compiled
  std::vector<std::pair<TRoutine*, TToken>> FForwards;  // routines declared but not yet defined
  QHash<const TType*, const TType*> FDynArrays, FOpenArrays, FSets;
};

struct TNestGuard {
  int& FDepth;
  explicit TNestGuard(int& d) : FDepth(d) { ++FDepth; }
  ~TNestGuard() { --FDepth; }
};

}  // namespace

// ======================================================================================
// Shared helpers outside the compiler class

QString TType::DisplayName() const {
  if (!FName.isEmpty()) return FName;
  switch (FKind) {
    case TTypeKind::tkDynArray: return QStringLiteral("array of ") + (FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkOpenArray: return QStringLiteral("array of ") + (FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkStaticArray: return QStringLiteral("array[%1..%2] of %3").arg(FLow).arg(FHigh).arg(FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkSet: return QStringLiteral("Set");
    case TTypeKind::tkProc: return QStringLiteral("Procedure");
    case TTypeKind::tkRecord: return QStringLiteral("record");
    case TTypeKind::tkEnum: return QStringLiteral("enumeration");
    case TTypeKind::tkInteger: return QStringLiteral("Integer");
    default: return QStringLiteral("?");
  }
}

int TSignature::RequiredCount() const {
  int n = 0;
  for (const TParam& p : FParams)
    if (!p.FHasDefault) ++n;
  return n;
}

QString TSignature::Text() const {
  QStringList parts;
  for (const TParam& p : FParams) {
    QString m = p.FMode == TParamMode::pmVar ? QStringLiteral("var ")
                : p.FMode == TParamMode::pmConst ? QStringLiteral("const ")
                : p.FMode == TParamMode::pmOut ? QStringLiteral("out ") : QString();
    parts << m + p.FName + (p.FType && p.FType->FKind != TTypeKind::tkUntyped ? QStringLiteral(": ") + p.FType->DisplayName() : QString());
  }
  QString r = parts.isEmpty() ? QString() : QStringLiteral("(") + parts.join(QStringLiteral("; ")) + QStringLiteral(")");
  if (FResult) r += QStringLiteral(": ") + FResult->DisplayName();
  return r;
}

const TMember* TClassInfo::Find(const QString& aLowerName, const TClassInfo** aWhere) const {
  for (const TClassInfo* c = this; c; c = c->FParent) {
    auto it = c->FMembers.constFind(aLowerName);
    if (it != c->FMembers.constEnd()) {
      if (aWhere) *aWhere = c;
      return &it.value();
    }
  }
  return nullptr;
}

TProperty* TClassInfo::FindDefaultProperty() const {
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c->FDefaultProperty) return c->FDefaultProperty;
  return nullptr;
}

TArena::~TArena() {
  for (auto it = FDeleters.rbegin(); it != FDeleters.rend(); ++it) (*it)();
}
TType* TArena::NewType(TTypeKind k, const QString& n) {
  FTypes.push_back(std::make_unique<TType>());
  FTypes.back()->FKind = k;
  FTypes.back()->FName = n;
  return FTypes.back().get();
}
TRoutine* TArena::NewRoutine() { FRoutines.push_back(std::make_unique<TRoutine>()); return FRoutines.back().get(); }
TClassInfo* TArena::NewClass() { FClasses.push_back(std::make_unique<TClassInfo>()); return FClasses.back().get(); }
TSymbol* TArena::NewSymbol(TSymbol::TKind k, const QString& n) {
  FSymbols.push_back(std::make_unique<TSymbol>());
  FSymbols.back()->FKind = k;
  FSymbols.back()->FName = n;
  return FSymbols.back().get();
}
TScope* TArena::NewScope(TScope* p) {
  FScopes.push_back(std::make_unique<TScope>());
  FScopes.back()->FParent = p;
  return FScopes.back().get();
}
TProperty* TArena::NewProperty() { FProperties.push_back(std::make_unique<TProperty>()); return FProperties.back().get(); }
TSignature* TArena::NewSignature() { FSignatures.push_back(std::make_unique<TSignature>()); return FSignatures.back().get(); }

bool SameSignature(const TSignature& a, const TSignature& b) {
  if (a.FParams.size() != b.FParams.size() || a.FResult != b.FResult) return false;
  for (size_t i = 0; i < a.FParams.size(); ++i)
    if (a.FParams[i].FType != b.FParams[i].FType || a.FParams[i].IsByRef() != b.FParams[i].IsByRef()) return false;
  return true;
}

void AddRoutineToScope(TArena& aArena, TScope* aScope, TRoutine* r) {
  const QString key = Lower(r->FName);
  TSymbol* s = aScope->FindLocal(key);
  if (s && s->FKind == TSymbol::TKind::skRoutine) {
    for (TRoutine*& old : s->FRoutines)
      if (SameSignature(old->FSig, r->FSig) && !old->FDefined) { old = r; return; }
    s->FRoutines.push_back(r);
    return;
  }
  s = aArena.NewSymbol(TSymbol::TKind::skRoutine, r->FName);
  s->FRoutines.push_back(r);
  aScope->FNames.insert(key, s);
}

TClassInfo* NewClassType(TArena& aArena, const QString& aName, TClassInfo* aParent) {
  TClassInfo* c = aArena.NewClass();
  c->FName = aName;
  c->FParent = aParent;
  TType* t = aArena.NewType(TTypeKind::tkClass, aName);
  t->FClass = c;
  c->FType = t;
  TType* rt = aArena.NewType(TTypeKind::tkClassRef, QString());
  rt->FClass = c;
  rt->FName = QStringLiteral("class of ") + aName;
  c->FRefType = rt;
  if (aParent) {
    c->FFieldCount = aParent->FFieldCount;
    c->FVmt = aParent->FVmt;
    c->FHostBacked = aParent->FHostBacked;
    c->FHostDeleter = aParent->FHostDeleter;
  }
  c->FDeclared = true;
  return c;
}

void AddMethod(TClassInfo* c, TRoutine* r) {
  r->FOwner = c;
  const QString key = Lower(r->FName);
  TMember& m = c->FMembers[key];
  if (m.FMethods.empty() && m.FKind != TMember::TKind::mkMethod) m.FKind = TMember::TKind::mkMethod;
  // "override": take the ancestor's virtual slot of the same signature
  if (r->FVirtual && r->FVmtIndex < 0) {
    r->FVmtIndex = int(c->FVmt.size());
    c->FVmt.push_back(r);
  } else if (r->FVmtIndex >= 0) {
    if (r->FVmtIndex < int(c->FVmt.size())) c->FVmt[r->FVmtIndex] = r;
  }
  m.FMethods.push_back(r);
}

namespace {

// ======================================================================================
// Token helpers and errors

void TCompiler::SetSource(const QString& aText, int aModule) {
  std::vector<TLexError> lexErrors;
  FToks = Tokenize(aText, lexErrors);
  FPos = 0;
  FModule = aModule;
  try {
    for (const TLexError& e : lexErrors) ErrorAt(e.FMessage, e.FLine, e.FCol);
  } catch (const TAbort&) {
    // the error list is full; the compile that follows stops at its first error
  }
}

void TCompiler::ErrorAt(const QString& aMsg, int aLine, int aCol) {
  if (ErrorsFull()) throw TAbort();
  for (const TCompileError& e : FErrors)
    if (e.FModule == FModule && e.FLine == aLine && e.FCol == aCol) return;
  FErrors.push_back({aMsg, FModule, aLine, aCol});
}

void TCompiler::Expect(TTok k) {
  if (Kind() == k) { Next(); return; }
  // A missing ';' is reported where the previous token ended, as Pascal compilers do.
  FailExpected(TokKindText(k));
}

QString TCompiler::ExpectIdent() {
  if (Kind() != TTok::tIdent) FailExpected(QStringLiteral("Identifier"));
  QString s = Tok().FText;
  Next();
  return s;
}

void TCompiler::SkipTo(std::initializer_list<TTok> aStops) {
  int depth = 0;
  while (Kind() != TTok::tEOF) {
    TTok k = Kind();
    if (depth == 0)
      for (TTok s : aStops)
        if (k == s) return;
    if (k == TTok::kBegin || k == TTok::kTry || k == TTok::kCase || k == TTok::kRecord) ++depth;
    else if (k == TTok::kEnd) {
      if (depth == 0) return;
      --depth;
    }
    Next();
  }
}

// ======================================================================================
// Scopes

TSymbol* TCompiler::Lookup(const QString& aName) {
  const QString key = Lower(aName);
  for (TScope* s = FScope; s; s = s->FParent)
    if (TSymbol* sym = s->FindLocal(key)) return sym;
  return nullptr;
}

void TCompiler::Declare(TSymbol* aSym, int aLine, int aCol) {
  const QString key = Lower(aSym->FName);
  if (TSymbol* old = FScope->FindLocal(key)) {
    if (!(old->FKind == TSymbol::TKind::skRoutine && aSym->FKind == TSymbol::TKind::skRoutine)) {
      ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(aSym->FName), aLine, aCol);
      return;
    }
  }
  FScope->FNames.insert(key, aSym);
}

TSymbol* TCompiler::NewVar(const QString& aName, const TType* aType, int aLine, int aCol) {
  TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, aName);
  s->FType = aType;
  if (!FCtx || !FCtx->FRoutine) {
    s->FLevel = -1;
    s->FSlot = FProgram ? FProgram->FGlobalCount++ : 0;
  } else {
    s->FLevel = FCtx->FLevel;
    s->FSlot = FCtx->FNextSlot++;
  }
  Declare(s, aLine, aCol);
  return s;
}

int TCompiler::NewTemp() {
  if (!FCtx) return 0;
  return FCtx->FNextSlot++;
}

TExpr* TCompiler::SlotExpr(const TType* t, int aLevel, int aSlot, bool aByRef) {
  if (aLevel < 0) return A.Own<TGlobalVar>(t, &FProgram->FGlobals, aSlot);
  const int cur = FCtx ? FCtx->FLevel : 0;
  const int hops = cur - aLevel;
  if (aByRef) return A.Own<TRefVar>(t, aSlot, hops);
  if (hops == 0) return A.Own<TLocalVar>(t, aSlot);
  return A.Own<TOuterVar>(t, aSlot, hops);
}

TExpr* TCompiler::SelfExpr() {
  for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
    if (c->FClass) {
      const TType* t = c->FClassMethod ? c->FClass->FRefType : c->FClass->FType;
      return SlotExpr(t, c->FLevel, 1, false);
    }
  return nullptr;
}

// One type of kind aKind over each element type, made on first use.
const TType* DerivedType(TArena& A, QHash<const TType*, const TType*>& aCache, TTypeKind aKind, const TType* e) {
  if (const TType* t = aCache.value(e)) return t;
  TType* t = A.NewType(aKind);
  t->FBase = e;
  aCache.insert(e, t);
  return t;
}
const TType* TCompiler::DynArrayOf(const TType* e) { return DerivedType(A, FDynArrays, TTypeKind::tkDynArray, e); }
const TType* TCompiler::OpenArrayOf(const TType* e) { return DerivedType(A, FOpenArrays, TTypeKind::tkOpenArray, e); }
const TType* TCompiler::SetOf(const TType* e) { return DerivedType(A, FSets, TTypeKind::tkSet, e); }

TRuntime& TCompiler::CompileRuntime() {
  static TRuntime* rt = [] {
    auto* r = new TRuntime;
    r->FInCompile = true;
    return r;
  }();
  return *rt;
}

// ======================================================================================
// Conversions

bool SameOrdinalFamily(const TType* a, const TType* b) {
  a = a->OrdinalHost();
  b = b->OrdinalHost();
  if (a == b) return true;
  if (a->FKind == TTypeKind::tkInteger && b->FKind == TTypeKind::tkInteger) return true;
  if (a->FKind == TTypeKind::tkEnum && b->FKind == TTypeKind::tkEnum) return a == b;
  return a->FKind == b->FKind && a->FKind != TTypeKind::tkEnum;
}

bool ProcCompatible(const TSignature* a, const TSignature* b) {
  if (!a || !b) return false;
  if (a->FParams.size() != b->FParams.size()) return false;
  if ((a->FResult == nullptr) != (b->FResult == nullptr)) return false;
  if (a->FResult && a->FResult->FKind != b->FResult->FKind) return false;
  for (size_t i = 0; i < a->FParams.size(); ++i) {
    const TType* x = a->FParams[i].FType;
    const TType* y = b->FParams[i].FType;
    if (x != y && x->FKind != y->FKind) return false;
    if (a->FParams[i].IsByRef() != b->FParams[i].IsByRef()) return false;
  }
  return true;
}

std::int64_t Narrow(std::int64_t v, const TType* t) {
  switch (t->FSize) {
    case 1: return t->FSigned ? std::int64_t(std::int8_t(v)) : std::int64_t(std::uint8_t(v));
    case 2: return t->FSigned ? std::int64_t(std::int16_t(v)) : std::int64_t(std::uint16_t(v));
    case 4: return t->FSigned ? std::int64_t(std::int32_t(v)) : std::int64_t(std::uint32_t(v));
    default: return v;
  }
}

void TCompiler::Incompatible(const TType* aTarget, const TType* aSource) {
  Error(QStringLiteral("Incompatible types: '%1' and '%2'").arg(aTarget->DisplayName(), aSource->DisplayName()));
}

// Cost of converting e to aTarget for overload resolution; -1 when impossible.
int TCompiler::ConvertCost(TExpr* e, const TType* t) {
  const TType* s = e->FType;
  if (s->FKind == TTypeKind::tkError || t->FKind == TTypeKind::tkError) return 0;
  if (s == t) return 0;
  if (auto* ref = dynamic_cast<TRoutineRef*>(e)) {
    if (t->FKind == TTypeKind::tkProc) {
      for (TRoutine* r : ref->FRoutines)
        if (ProcCompatible(&r->FSig, t->FSig)) return 1;
      return -1;
    }
    for (TRoutine* r : ref->FRoutines)
      if (r->FSig.RequiredCount() == 0 && r->FSig.FResult) {
        TConstExpr probe(r->FSig.FResult, TValue());
        return ConvertCost(&probe, t);
      }
    return -1;
  }
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) {
    if (t->FKind == TTypeKind::tkSet) return 1;
    if (t->FKind == TTypeKind::tkArrayOfConst) return 2;
    if (t->FKind == TTypeKind::tkOpenArray || t->FKind == TTypeKind::tkDynArray) {
      for (auto& it : ctor->FItems)
        if (it.FHigh || ConvertCost(it.FLow, t->FBase) < 0) return -1;
      return 1;
    }
    if (t->FKind == TTypeKind::tkVariant) return -1;
    return -1;
  }
  const TTypeKind sk = s->FKind, tk = t->FKind;
  if (tk == TTypeKind::tkUntyped) return 1;
  if (tk == TTypeKind::tkVariant) return sk == TTypeKind::tkRecord || sk == TTypeKind::tkStaticArray ? -1 : 6;
  if (sk == TTypeKind::tkVariant) {
    if (t->IsOrdinal() || tk == TTypeKind::tkFloat || tk == TTypeKind::tkString) return 7;
    return -1;
  }
  switch (tk) {
    case TTypeKind::tkInteger:
      if (sk == TTypeKind::tkInteger) {
        const TType* a = s->OrdinalHost();
        const TType* b = t->OrdinalHost();
        if (a == b) return 0;
        return (b->FSize >= a->FSize) ? 1 + (b->FSize - a->FSize) / 2 : 4;
      }
      return -1;
    case TTypeKind::tkFloat:
      if (sk == TTypeKind::tkFloat) return t->FFloatKind == s->FFloatKind ? 0 : 1;
      if (sk == TTypeKind::tkInteger) return 3;
      return -1;
    case TTypeKind::tkString:
      if (sk == TTypeKind::tkString) return 0;
      if (sk == TTypeKind::tkChar) return 2;
      return -1;
    case TTypeKind::tkChar:
      if (sk == TTypeKind::tkChar) return 0;
      if (sk == TTypeKind::tkString && e->FConst) {
        TValue v = static_cast<TConstExpr*>(e)->FValue;
        return v.AsString().size() == 1 ? 1 : -1;
      }
      return -1;
    case TTypeKind::tkBoolean: return sk == TTypeKind::tkBoolean ? 0 : -1;
    case TTypeKind::tkEnum: return sk == TTypeKind::tkEnum && s->OrdinalHost() == t->OrdinalHost() ? 0 : -1;
    case TTypeKind::tkSet:
      if (sk != TTypeKind::tkSet) return -1;
      if (!s->FBase || !t->FBase) return 0;
      return SameOrdinalFamily(s->FBase, t->FBase) ? 0 : -1;
    case TTypeKind::tkPointer:
      if (sk == TTypeKind::tkPointer || sk == TTypeKind::tkNil || sk == TTypeKind::tkClass || sk == TTypeKind::tkClassRef ||
          sk == TTypeKind::tkDynArray || sk == TTypeKind::tkProc)
        return 2;
      return -1;
    case TTypeKind::tkClass:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkClass && s->FClass->InheritsFrom(t->FClass)) {
        int d = 0;
        for (const TClassInfo* c = s->FClass; c && c != t->FClass; c = c->FParent) ++d;
        return d;
      }
      return -1;
    case TTypeKind::tkClassRef:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkClassRef && s->FClass->InheritsFrom(t->FClass)) return 1;
      return -1;
    case TTypeKind::tkProc:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkProc && ProcCompatible(s->FSig, t->FSig)) return 0;
      return -1;
    case TTypeKind::tkDynArray:
      if (sk == TTypeKind::tkNil) return 1;
      if (sk == TTypeKind::tkDynArray && s->FBase == t->FBase) return 0;
      if (sk == TTypeKind::tkDynArray && s->FBase && t->FBase && s->FBase->FKind == t->FBase->FKind &&
          s->FBase->FKind != TTypeKind::tkRecord && s->FBase->FKind != TTypeKind::tkClass)
        return 1;
      return -1;
    case TTypeKind::tkOpenArray:
      if ((sk == TTypeKind::tkDynArray || sk == TTypeKind::tkStaticArray || sk == TTypeKind::tkOpenArray) &&
          (s->FBase == t->FBase || (s->FBase && t->FBase && s->FBase->FKind == t->FBase->FKind &&
                                    s->FBase->FKind != TTypeKind::tkRecord && s->FBase->FKind != TTypeKind::tkClass)))
        return 0;
      return -1;
    case TTypeKind::tkArrayOfConst:
      return (sk == TTypeKind::tkArrayOfConst) ? 0 : -1;
    case TTypeKind::tkRecord:
    case TTypeKind::tkStaticArray:
      return s == t ? 0 : -1;
    default:
      return -1;
  }
}

TExpr* TCompiler::Fold(TExpr* e) {
  if (!e->FConst || dynamic_cast<TConstExpr*>(e)) return e;
  TRuntime& rt = CompileRuntime();
  TValue slots[4];
  TFrame f{slots, nullptr, &rt};
  try {
    TValue v = e->Eval(f);
    return Const(e->FType, std::move(v));
  } catch (const TScriptError& err) {
    Error(ExceptionObjMessage(err.FObj));
    return Err();
  } catch (const std::exception& ex) {
    Error(QString::fromUtf8(ex.what()));
    return Err();
  }
}

TExpr* TCompiler::Convert(TExpr* e, const TType* t, bool aReport, bool aExplicit) {
  if (IsErr(e) || t->FKind == TTypeKind::tkError) return e ? e : Err();
  if (auto* ref = dynamic_cast<TRoutineRef*>(e)) {
    if (t->FKind == TTypeKind::tkProc) {
      for (TRoutine* r : ref->FRoutines)
        if (ProcCompatible(&r->FSig, t->FSig)) {
          TExpr* self = ref->FSelf;
          if (!self && r->FOwner && !ref->FSelfIsClass) self = SelfExpr();
          if (!self || !t->FOfObject) {
            auto* po = new TProcObj(r, TValue());
            TValue v = TValue::Heap(po);
            return Const(t, std::move(v));
          }
          return A.Own<TFnExpr>(t, [r, self](TFrame& f) { return TValue::Heap(new TProcObj(r, self->Eval(f))); });
        }
      if (aReport) Error(QStringLiteral("Incompatible types: '%1' and '%2'").arg(t->DisplayName(), QStringLiteral("procedure")));
      return Err();
    }
    e = Materialize(e);
    if (IsErr(e)) return e;
  }
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) {
    if (t->FKind == TTypeKind::tkSet) return SetCtor(ctor, t);
    if (t->FKind == TTypeKind::tkOpenArray || t->FKind == TTypeKind::tkDynArray)
      return ArrayCtor(ctor, t->FBase, t->FKind == TTypeKind::tkDynArray ? t : DynArrayOf(t->FBase));
    if (t->FKind == TTypeKind::tkArrayOfConst) return ArrayCtor(ctor, nullptr, t);
    if (t->FKind == TTypeKind::tkVariant || t->FKind == TTypeKind::tkUntyped) return SetCtor(ctor, nullptr);
    if (aReport) Incompatible(t, e->FType);
    return Err();
  }
  const TType* s = e->FType;
  if (s == t) return e;
  if (t->FKind == TTypeKind::tkUntyped) return e;
  const int cost = ConvertCost(e, t);
  if (cost < 0) {
    if (aReport) Incompatible(t, s);
    return Err();
  }
  const TTypeKind sk = s->FKind, tk = t->FKind;
  TExpr* r = nullptr;
  if (sk == TTypeKind::tkVariant && tk != TTypeKind::tkVariant) {
    r = A.Own<TFnExpr>(t, [e, t](TFrame& f) { return VariantTo(*f.FRt, e->Eval(f), t); });
  } else if (tk == TTypeKind::tkInteger && sk == TTypeKind::tkInteger) {
    const TType* th = t->OrdinalHost();
    if (th->FSize >= 8 || (th->FSize >= s->OrdinalHost()->FSize && th->FSigned == s->OrdinalHost()->FSigned)) {
      if (e->FConst) return Const(t, static_cast<TConstExpr*>(Fold(e))->FValue);
      return e;  // every integer is held as 64 bits: widening changes nothing
    } else {
      auto* c = A.Own<TIntFnExpr>(t, [e, th](TFrame& f) { return Narrow(e->EvalInt(f), th); });
      c->FConst = e->FConst;
      r = c;
    }
  } else if (tk == TTypeKind::tkFloat && sk == TTypeKind::tkInteger) {
    auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return double(e->EvalInt(f)); });
    c->FConst = e->FConst;
    r = c;
  } else if (tk == TTypeKind::tkFloat && sk == TTypeKind::tkFloat) {
    if (t->FFloatKind == TFloatKind::fkSingle) {
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return double(float(e->EvalFloat(f))); });
      c->FConst = e->FConst;
      r = c;
    } else if (t->FFloatKind == TFloatKind::fkCurrency) {
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return std::round(e->EvalFloat(f) * 10000.0) / 10000.0; });
      c->FConst = e->FConst;
      r = c;
    } else {
      auto* c = A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return e->EvalFloat(f); });
      c->FConst = e->FConst;
      r = c;
    }
  } else if (tk == TTypeKind::tkString && sk == TTypeKind::tkChar) {
    auto* c = A.Own<TStrFnExpr>(t, [e](TFrame& f) { return QString(QChar(char16_t(e->EvalInt(f)))); });
    c->FConst = e->FConst;
    r = c;
  } else if (tk == TTypeKind::tkChar && sk == TTypeKind::tkString) {
    QString s1 = static_cast<TConstExpr*>(e)->FValue.AsString();
    return Const(t, TValue::Char(s1.isEmpty() ? 0 : s1[0].unicode()));
  } else {
    // same representation (classes, sets, arrays, procedure values, Variant targets)
    if (e->FConst) {
      TValue v = static_cast<TConstExpr*>(Fold(e))->FValue;
      return Const(t, std::move(v));
    }
    auto* c = A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
    r = c;
  }
  (void)aExplicit;
  return r->FConst ? Fold(r) : r;
}

// ======================================================================================
// Operator nodes

[[noreturn]] void DivByZero(TFrame& f) { RaiseScript(*f.FRt, QStringLiteral("EDivByZero"), QStringLiteral("Division by zero")); }

template <TBinOp OP>
class TIntBin final : public TExpr {
 public:
  TIntBin(const TType* t, TExpr* l, TExpr* r) : TExpr(t), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  std::int64_t EvalInt(TFrame& f) override {
    const std::int64_t a = FL->EvalInt(f);
    const std::int64_t b = FR->EvalInt(f);
    if constexpr (OP == TBinOp::opAdd) return std::int64_t(std::uint64_t(a) + std::uint64_t(b));
    else if constexpr (OP == TBinOp::opSub) return std::int64_t(std::uint64_t(a) - std::uint64_t(b));
    else if constexpr (OP == TBinOp::opMul) return std::int64_t(std::uint64_t(a) * std::uint64_t(b));
    else if constexpr (OP == TBinOp::opDiv) {
      if (b == 0) DivByZero(f);
      if (b == -1) return std::int64_t(0 - std::uint64_t(a));
      return a / b;
    } else if constexpr (OP == TBinOp::opMod) {
      if (b == 0) DivByZero(f);
      if (b == -1) return 0;
      return a % b;
    } else if constexpr (OP == TBinOp::opAnd) return a & b;
    else if constexpr (OP == TBinOp::opOr) return a | b;
    else if constexpr (OP == TBinOp::opXor) return a ^ b;
    else if constexpr (OP == TBinOp::opShl) return (b < 0 || b > 63) ? 0 : std::int64_t(std::uint64_t(a) << b);
    else {
      // shr is a logical shift of the operand's width
      if (b < 0 || b > 63) return 0;
      std::uint64_t ua = FType->FSize >= 8 ? std::uint64_t(a) : std::uint64_t(std::uint32_t(a));
      return std::int64_t(ua >> b);
    }
  }
  TValue Eval(TFrame& f) override { return TValue::Int(EvalInt(f)); }
  double EvalFloat(TFrame& f) override { return double(EvalInt(f)); }
  TExpr *FL, *FR;
};

class TBoolExpr : public TExpr {
 public:
  using TExpr::TExpr;
  TValue Eval(TFrame& f) override { return TValue::Bool(EvalBool(f)); }
  std::int64_t EvalInt(TFrame& f) override { return EvalBool(f) ? 1 : 0; }
};

template <TCmpOp OP>
class TIntCmp final : public TBoolExpr {
 public:
  TIntCmp(const TType* t, TExpr* l, TExpr* r) : TBoolExpr(t), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  bool EvalBool(TFrame& f) override {
    const std::int64_t a = FL->EvalInt(f);
    const std::int64_t b = FR->EvalInt(f);
    return Compare(OP, a, b);
  }
  TExpr *FL, *FR;
};

class TFloatCmp final : public TBoolExpr {
 public:
  TFloatCmp(const TType* t, TCmpOp op, TExpr* l, TExpr* r) : TBoolExpr(t), FOp(op), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  bool EvalBool(TFrame& f) override { return Compare(FOp, FL->EvalFloat(f), FR->EvalFloat(f)); }
  TCmpOp FOp;
  TExpr *FL, *FR;
};

class TStrCmp final : public TBoolExpr {
 public:
  TStrCmp(const TType* t, TCmpOp op, TExpr* l, TExpr* r) : TBoolExpr(t), FOp(op), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  bool EvalBool(TFrame& f) override {
    const QString a = FL->EvalStr(f);
    const QString b = FR->EvalStr(f);
    if (FOp == TCmpOp::cEq) return a == b;
    if (FOp == TCmpOp::cNe) return a != b;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return Compare(FOp, c, 0);
  }
  TCmpOp FOp;
  TExpr *FL, *FR;
};

class TAndOr final : public TBoolExpr {
 public:
  TAndOr(const TType* t, bool isAnd, TExpr* l, TExpr* r) : TBoolExpr(t), FAnd(isAnd), FL(l), FR(r) { FConst = l->FConst && r->FConst; }
  bool EvalBool(TFrame& f) override { return FAnd ? (FL->EvalBool(f) && FR->EvalBool(f)) : (FL->EvalBool(f) || FR->EvalBool(f)); }
  bool FAnd;
  TExpr *FL, *FR;
};

class TBoolFn final : public TBoolExpr {
 public:
  TBoolFn(const TType* t, std::function<bool(TFrame&)> fn) : TBoolExpr(t), FFn(std::move(fn)) {}
  bool EvalBool(TFrame& f) override { return FFn(f); }
  std::function<bool(TFrame&)> FFn;
};

// Concatenation of several string and char operands in one allocation.
class TConcat final : public TExpr {
 public:
  explicit TConcat(const TType* t) : TExpr(t) {}
  QString EvalStr(TFrame& f) override {
    QString r = FParts[0]->EvalStr(f);
    for (size_t i = 1; i < FParts.size(); ++i) r += FParts[i]->EvalStr(f);
    return r;
  }
  TValue Eval(TFrame& f) override { return TValue::Str(EvalStr(f)); }
  std::vector<TExpr*> FParts;
};

TExpr* TCompiler::Materialize(TExpr* e) {
  if (auto* ref = dynamic_cast<TRoutineRef*>(e))
    return CallRoutines(ref->FRoutines, ref->FSelf, ref->FSelfIsClass, false, {}, ref->FRoutines[0]->FName,
                        ref->FLine ? ref->FLine : Tok().FLine, ref->FLine ? ref->FCol : Tok().FCol);
  if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) return SetCtor(ctor, nullptr);
  return e;
}

bool IsStrLike(const TType* t) { return t->FKind == TTypeKind::tkString || t->FKind == TTypeKind::tkChar; }

TExpr* TCompiler::Binary(TTok op, TExpr* l, TExpr* r, int aLine, int aCol) {
  l = Materialize(l);
  r = Materialize(r);
  if (IsErr(l) || IsErr(r)) return Err();
  const TType* lt = l->FType;
  const TType* rt = r->FType;
  auto opError = [&]() -> TExpr* {
    ErrorAt(QStringLiteral("Operator not applicable to this operand type"), aLine, aCol);
    return Err();
  };
  const bool lv = lt->FKind == TTypeKind::tkVariant, rvv = rt->FKind == TTypeKind::tkVariant;
  if (lv || rvv) {
    if (op == TTok::kIn) return opError();
    const bool cmp = op == TTok::tEq || op == TTok::tNe || op == TTok::tLt || op == TTok::tLe || op == TTok::tGt || op == TTok::tGe;
    const TType* rtype = cmp ? T.Boolean : T.Variant;
    TExpr* n = A.Own<TFnExpr>(rtype, [op, l, r](TFrame& f) { return VariantBinary(*f.FRt, op, l->Eval(f), r->Eval(f)); });
    n->FConst = l->FConst && r->FConst;
    return n->FConst ? Fold(n) : n;
  }
  const bool li = lt->FKind == TTypeKind::tkInteger, ri = rt->FKind == TTypeKind::tkInteger;
  const bool lnum = lt->IsNumeric(), rnum = rt->IsNumeric();
  auto intType = [&]() -> const TType* {
    if (lt->OrdinalHost()->FSize >= 8 || rt->OrdinalHost()->FSize >= 8) return T.Int64;
    return T.Integer;
  };
  auto fold = [&](TExpr* n) { return n->FConst ? Fold(n) : n; };
  switch (op) {
    case TTok::tPlus:
      if (IsStrLike(lt) && IsStrLike(rt)) {
        auto* c = A.Own<TConcat>(T.String);
        auto addPart = [&](TExpr* x) {
          if (auto* inner = dynamic_cast<TConcat*>(x)) c->FParts.insert(c->FParts.end(), inner->FParts.begin(), inner->FParts.end());
          else c->FParts.push_back(x->FType->FKind == TTypeKind::tkChar ? Convert(x, T.String) : x);
        };
        addPart(l);
        addPart(r);
        c->FConst = l->FConst && r->FConst;
        return fold(c);
      }
      [[fallthrough]];
    case TTok::tMinus:
    case TTok::tStar:
      if (lt->FKind == TTypeKind::tkSet && rt->FKind == TTypeKind::tkSet) {
        const TType* st = lt->FBase ? lt : rt;
        TExpr* n = A.Own<TFnExpr>(st, [op, l, r](TFrame& f) {
          TValue a = l->Eval(f), b = r->Eval(f);
          auto* res = new TSetObj;
          const TSetObj* x = AsSet(a);
          const TSetObj* y = AsSet(b);
          for (int i = 0; i < 4; ++i) {
            std::uint64_t u = x ? x->FBits[i] : 0, v = y ? y->FBits[i] : 0;
            res->FBits[i] = op == TTok::tPlus ? (u | v) : op == TTok::tMinus ? (u & ~v) : (u & v);
          }
          return TValue::Heap(res);
        });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      if (li && ri) {
        const TType* t = intType();
        if (op == TTok::tPlus) return fold(A.Own<TIntBin<TBinOp::opAdd>>(t, l, r));
        if (op == TTok::tMinus) return fold(A.Own<TIntBin<TBinOp::opSub>>(t, l, r));
        return fold(A.Own<TIntBin<TBinOp::opMul>>(t, l, r));
      }
      if (lnum && rnum) {
        const TType* t = (lt->FKind == TTypeKind::tkFloat && lt->FFloatKind == TFloatKind::fkCurrency) ||
                                 (rt->FKind == TTypeKind::tkFloat && rt->FFloatKind == TFloatKind::fkCurrency)
                             ? T.Currency
                             : (lt == T.DateTime || rt == T.DateTime) && op != TTok::tStar ? T.DateTime : T.Extended;
        l = Convert(l, T.Extended);
        r = Convert(r, T.Extended);
        TExpr* n;
        if (op == TTok::tPlus) n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) + r->EvalFloat(f); });
        else if (op == TTok::tMinus) n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) - r->EvalFloat(f); });
        else n = A.Own<TFloatFnExpr>(t, [l, r](TFrame& f) { return l->EvalFloat(f) * r->EvalFloat(f); });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      return opError();
    case TTok::tSlash:
      if (lnum && rnum) {
        l = Convert(l, T.Extended);
        r = Convert(r, T.Extended);
        TExpr* n = A.Own<TFloatFnExpr>(T.Extended, [l, r](TFrame& f) {
          const double a = l->EvalFloat(f), b = r->EvalFloat(f);
          if (b == 0) {
            if (a == 0 || std::isnan(a))
              RaiseScript(*f.FRt, QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
            RaiseScript(*f.FRt, QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
          }
          return a / b;
        });
        n->FConst = l->FConst && r->FConst;
        return fold(n);
      }
      return opError();
    case TTok::kDiv:
    case TTok::kMod:
    case TTok::kShl:
    case TTok::kShr:
      if (!li || !ri) return opError();
      if (op == TTok::kDiv) return fold(A.Own<TIntBin<TBinOp::opDiv>>(intType(), l, r));
      if (op == TTok::kMod) return fold(A.Own<TIntBin<TBinOp::opMod>>(intType(), l, r));
      if (op == TTok::kShl) return fold(A.Own<TIntBin<TBinOp::opShl>>(lt->OrdinalHost()->FSize >= 8 ? T.Int64 : T.Integer, l, r));
      return fold(A.Own<TIntBin<TBinOp::opShr>>(lt->OrdinalHost()->FSize >= 8 ? T.Int64 : T.Integer, l, r));
    case TTok::kAnd:
    case TTok::kOr:
    case TTok::kXor:
      if (lt->FKind == TTypeKind::tkBoolean && rt->FKind == TTypeKind::tkBoolean) {
        if (op == TTok::kXor) return fold(A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) { return l->EvalBool(f) != r->EvalBool(f); }));
        return fold(A.Own<TAndOr>(T.Boolean, op == TTok::kAnd, l, r));
      }
      if (li && ri) {
        if (op == TTok::kAnd) return fold(A.Own<TIntBin<TBinOp::opAnd>>(intType(), l, r));
        if (op == TTok::kOr) return fold(A.Own<TIntBin<TBinOp::opOr>>(intType(), l, r));
        return fold(A.Own<TIntBin<TBinOp::opXor>>(intType(), l, r));
      }
      return opError();
    case TTok::kIn: {
      if (!lt->IsOrdinal() || rt->FKind != TTypeKind::tkSet) return opError();
      if (r->FConst) {
        TValue sv = static_cast<TConstExpr*>(Fold(r))->FValue;
        auto bits = std::make_shared<TSetObj>();
        if (const TSetObj* so = AsSet(sv)) std::copy(so->FBits, so->FBits + 4, bits->FBits);
        return fold(A.Own<TBoolFn>(T.Boolean, [l, bits](TFrame& f) { return bits->Has(l->EvalInt(f)); }));
      }
      return fold(A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) {
        const std::int64_t v = l->EvalInt(f);
        TValue s = r->Eval(f);
        const TSetObj* so = AsSet(s);
        return so && so->Has(v);
      }));
    }
    case TTok::tEq:
    case TTok::tNe:
    case TTok::tLt:
    case TTok::tLe:
    case TTok::tGt:
    case TTok::tGe: {
      const TCmpOp c = CmpOpOf(op);
      if (li && ri) {
        switch (c) {
          case TCmpOp::cEq: return fold(A.Own<TIntCmp<TCmpOp::cEq>>(T.Boolean, l, r));
          case TCmpOp::cNe: return fold(A.Own<TIntCmp<TCmpOp::cNe>>(T.Boolean, l, r));
          case TCmpOp::cLt: return fold(A.Own<TIntCmp<TCmpOp::cLt>>(T.Boolean, l, r));
          case TCmpOp::cLe: return fold(A.Own<TIntCmp<TCmpOp::cLe>>(T.Boolean, l, r));
          case TCmpOp::cGt: return fold(A.Own<TIntCmp<TCmpOp::cGt>>(T.Boolean, l, r));
          case TCmpOp::cGe: return fold(A.Own<TIntCmp<TCmpOp::cGe>>(T.Boolean, l, r));
        }
      }
      if (lnum && rnum) return fold(A.Own<TFloatCmp>(T.Boolean, c, Convert(l, T.Extended), Convert(r, T.Extended)));
      if (IsStrLike(lt) && IsStrLike(rt)) {
        if (lt->FKind == TTypeKind::tkChar && rt->FKind == TTypeKind::tkChar)
          return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) { return Compare(c, l->EvalInt(f), r->EvalInt(f)); }));
        return fold(A.Own<TStrCmp>(T.Boolean, c, Convert(l, T.String), Convert(r, T.String)));
      }
      if (lt->IsOrdinal() && rt->IsOrdinal() && SameOrdinalFamily(lt, rt))
        return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) { return Compare(c, l->EvalInt(f), r->EvalInt(f)); }));
      if (lt->FKind == TTypeKind::tkSet && rt->FKind == TTypeKind::tkSet && c != TCmpOp::cLt && c != TCmpOp::cGt) {
        return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) {
          TValue a = l->Eval(f), b = r->Eval(f);
          const TSetObj* x = AsSet(a);
          const TSetObj* y = AsSet(b);
          bool eq = true, sub = true, sup = true;
          for (int i = 0; i < 4; ++i) {
            std::uint64_t u = x ? x->FBits[i] : 0, v = y ? y->FBits[i] : 0;
            if (u != v) eq = false;
            if (u & ~v) sub = false;
            if (v & ~u) sup = false;
          }
          return c == TCmpOp::cEq ? eq : c == TCmpOp::cNe ? !eq : c == TCmpOp::cLe ? sub : sup;
        }));
      }
      auto isRefKind = [](const TType* t) {
        return t->FKind == TTypeKind::tkClass || t->FKind == TTypeKind::tkClassRef || t->FKind == TTypeKind::tkPointer ||
               t->FKind == TTypeKind::tkNil || t->FKind == TTypeKind::tkProc || t->FKind == TTypeKind::tkDynArray;
      };
      if (isRefKind(lt) && isRefKind(rt) && (c == TCmpOp::cEq || c == TCmpOp::cNe)) {
        return fold(A.Own<TBoolFn>(T.Boolean, [c, l, r](TFrame& f) {
          const bool eq = SameIdentity(l->Eval(f), r->Eval(f));
          return c == TCmpOp::cEq ? eq : !eq;
        }));
      }
      return opError();
    }
    case TTok::kIs: {
      if ((lt->FKind != TTypeKind::tkClass && lt->FKind != TTypeKind::tkNil) || rt->FKind != TTypeKind::tkClassRef) return opError();
      return A.Own<TBoolFn>(T.Boolean, [l, r](TFrame& f) {
        TValue o = l->Eval(f);
        TValue c = r->Eval(f);
        const TObjectObj* obj = AsObject(o);
        return obj && !obj->FFreed && c.C() && obj->FClass->InheritsFrom(c.C());
      });
    }
    case TTok::kAs: {
      if ((lt->FKind != TTypeKind::tkClass && lt->FKind != TTypeKind::tkNil) || rt->FKind != TTypeKind::tkClassRef) return opError();
      return A.Own<TFnExpr>(rt->FClass->FType, [l, r](TFrame& f) {
        TValue o = l->Eval(f);
        TValue c = r->Eval(f);
        const TObjectObj* obj = AsObject(o);
        if (obj && (obj->FFreed || !c.C() || !obj->FClass->InheritsFrom(c.C())))
          RaiseScript(*f.FRt, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
        return o;
      });
    }
    default:
      return opError();
  }
}

TExpr* TCompiler::Unary(TTok op, TExpr* e) {
  e = Materialize(e);
  if (IsErr(e)) return e;
  const TType* t = e->FType;
  auto fold = [&](TExpr* n) { n->FConst = e->FConst; return n->FConst ? Fold(n) : n; };
  if (op == TTok::kNot) {
    if (t->FKind == TTypeKind::tkBoolean) return fold(A.Own<TBoolFn>(T.Boolean, [e](TFrame& f) { return !e->EvalBool(f); }));
    if (t->FKind == TTypeKind::tkInteger) {
      const TType* h = t->OrdinalHost();
      return fold(A.Own<TIntFnExpr>(h, [e, h](TFrame& f) { return Narrow(~e->EvalInt(f), h); }));
    }
    if (t->FKind == TTypeKind::tkVariant)
      return fold(A.Own<TFnExpr>(T.Variant, [e](TFrame& f) { return VariantNot(*f.FRt, e->Eval(f)); }));
  } else if (op == TTok::tMinus) {
    if (t->FKind == TTypeKind::tkInteger)
      return fold(A.Own<TIntFnExpr>(t->OrdinalHost()->FSize >= 8 ? T.Int64 : T.Integer,
                                    [e](TFrame& f) { return std::int64_t(0 - std::uint64_t(e->EvalInt(f))); }));
    if (t->FKind == TTypeKind::tkFloat) return fold(A.Own<TFloatFnExpr>(t, [e](TFrame& f) { return -e->EvalFloat(f); }));
    if (t->FKind == TTypeKind::tkVariant)
      return fold(A.Own<TFnExpr>(T.Variant, [e](TFrame& f) {
        return VariantBinary(*f.FRt, TTok::tMinus, TValue::Int(0), e->Eval(f));
      }));
  } else if (op == TTok::tPlus) {
    if (t->IsNumeric() || t->FKind == TTypeKind::tkVariant) return e;
  }
  Error(QStringLiteral("Operator not applicable to this operand type"));
  return Err();
}

// ======================================================================================
// Expressions

TExpr* TCompiler::Expression(bool aAllowRef) {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Expression too complex"));
  TExpr* l = SimpleExpr();
  while (true) {
    TTok k = Kind();
    if (k == TTok::tEq || k == TTok::tNe || k == TTok::tLt || k == TTok::tLe || k == TTok::tGt || k == TTok::tGe ||
        k == TTok::kIn || k == TTok::kIs) {
      const int line = Tok().FLine, col = Tok().FCol;
      Next();
      TExpr* r = SimpleExpr();
      l = Binary(k, l, r, line, col);
    } else {
      break;
    }
  }
  return aAllowRef ? l : Materialize(l);
}

TExpr* TCompiler::SimpleExpr() {
  TExpr* l = Term();
  while (Kind() == TTok::tPlus || Kind() == TTok::tMinus || Kind() == TTok::kOr || Kind() == TTok::kXor) {
    TTok k = Kind();
    const int line = Tok().FLine, col = Tok().FCol;
    Next();
    TExpr* r = Term();
    l = Binary(k, l, r, line, col);
  }
  return l;
}

TExpr* TCompiler::Term() {
  TExpr* l = Factor();
  while (Kind() == TTok::tStar || Kind() == TTok::tSlash || Kind() == TTok::kDiv || Kind() == TTok::kMod ||
         Kind() == TTok::kAnd || Kind() == TTok::kShl || Kind() == TTok::kShr || Kind() == TTok::kAs) {
    TTok k = Kind();
    const int line = Tok().FLine, col = Tok().FCol;
    Next();
    TExpr* r = Factor();
    l = Binary(k, l, r, line, col);
  }
  return l;
}

TExpr* TCompiler::Factor() {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Expression too complex"));
  const TToken& t = Tok();
  switch (t.FKind) {
    case TTok::tInt: {
      if (t.FIntTooLarge) Error(QStringLiteral("Integer constant too large"));
      std::int64_t v = t.FInt;
      Next();
      const bool small = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
      return Const(small ? T.Integer : T.Int64, TValue::Int(v));
    }
    case TTok::tFloat: {
      double v = t.FFloat;
      Next();
      return Const(T.Extended, TValue::Float(v));
    }
    case TTok::tString: {
      QString v = t.FText;
      Next();
      if (v.size() == 1) return Const(T.Char, TValue::Char(v[0].unicode()));
      return Const(T.String, TValue::Str(v));
    }
    case TTok::kNil:
      Next();
      return Const(T.Nil, TValue());
    case TTok::tLParen: {
      Next();
      TExpr* e = Expression();
      Expect(TTok::tRParen);
      TDesig d;
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = e;
      if (Kind() == TTok::tDot || Kind() == TTok::tLBrack) {
        DesigPostfix(d);
        return DesigValue(d);
      }
      return e;
    }
    case TTok::tLBrack: {
      Next();
      auto* c = A.Own<TCtorExpr>(T.EmptySet);
      c->FConst = true;
      if (Kind() != TTok::tRBrack) {
        do {
          TExpr* lo = Expression();
          TExpr* hi = nullptr;
          if (Accept(TTok::tDotDot)) hi = Expression();
          if (!lo->FConst || (hi && !hi->FConst)) c->FConst = false;
          c->FItems.push_back({lo, hi});
        } while (Accept(TTok::tComma));
      }
      Expect(TTok::tRBrack);
      c->FConst = false;  // decided when the constructor becomes a set or array
      return c;
    }
    case TTok::kNot: {
      Next();
      return Unary(TTok::kNot, Factor());
    }
    case TTok::tMinus:
    case TTok::tPlus: {
      TTok k = t.FKind;
      Next();
      return Unary(k, Factor());
    }
    case TTok::tAt: {
      Next();
      TDesig d = Designator();
      if (d.FKind == TDesig::TKind::dRoutines)
        return A.Own<TRoutineRef>(T.Pointer, d.FRoutines, d.FExpr, d.FSelfIsClass);
      if (d.FKind == TDesig::TKind::dExpr) {
        // "@x" of a variable: an opaque pointer value holding the variable's value
        return Convert(d.FExpr, T.Pointer, true);
      }
      Error(QStringLiteral("Variable required"));
      return Err();
    }
    case TTok::tIdent:
    case TTok::kInherited:
    case TTok::kString: {
      TDesig d = Designator();
      return DesigValue(d);
    }
    default:
      FailExpected(QStringLiteral("Expression"));
  }
}

TExpr* TCompiler::DesigValue(TDesig& d) {
  switch (d.FKind) {
    case TDesig::TKind::dExpr: return d.FExpr;
    case TDesig::TKind::dRoutines:
      if (d.FInherited) return BuildCall(d.FRoutines[0], d.FExpr, d.FSelfIsClass, true, {}, d.FLine);
      return A.Own<TRoutineRef>(T.Pointer, d.FRoutines, d.FExpr, d.FSelfIsClass, d.FLine, d.FCol);
    case TDesig::TKind::dProperty: return PropertyRead(d);
    case TDesig::TKind::dStrChar: {
      TExpr* s = d.FExpr;
      TExpr* i = d.FIndex[0];
      return A.Own<TIntFnExpr>(T.Char, [s, i](TFrame& f) -> std::int64_t {
        const QString v = s->EvalStr(f);
        const std::int64_t k = i->EvalInt(f);
        if (k < 1 || k > v.size()) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
        return v[qsizetype(k - 1)].unicode();
      });
    }
    case TDesig::TKind::dType:
      if (d.FType->FKind == TTypeKind::tkClass) return Const(d.FType->FClass->FRefType, TValue::Class(d.FType->FClass));
      Error(QStringLiteral("Expression expected but type identifier found"));
      return Err();
    case TDesig::TKind::dUnit:
      Error(QStringLiteral("'.' expected but %1 found").arg(TokenDisplay(Tok())));
      return Err();
    default:
      return Err();
  }
}

TDesig TCompiler::Designator() {
  TDesig d;
  d.FLine = Tok().FLine;
  d.FCol = Tok().FCol;
  if (Kind() == TTok::kString) {
    Next();
    d.FKind = TDesig::TKind::dType;
    d.FType = T.String;
    DesigPostfix(d);
    return d;
  }
  if (Accept(TTok::kInherited)) {
    TClassInfo* cls = nullptr;
    TRoutine* cur = nullptr;
    for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
      if (c->FClass) { cls = c->FClass; cur = c->FRoutine; break; }
    if (!cls || !cls->FParent) Fail(QStringLiteral("'inherited' is only allowed in a method"));
    QString name = cur ? cur->FName : QString();
    if (Kind() == TTok::tIdent) name = ExpectIdent();
    TExpr* self = SelfExpr();
    bool selfIsClass = FCtx && FCtx->FClassMethod;
    ClassMember(d, cls->FParent, self, selfIsClass, name, true);
    if (d.FKind == TDesig::TKind::dError) {
      // inherited of a method the ancestors lack: nothing to call
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(T.Void, TValue());
      return d;
    }
    if (d.FKind == TDesig::TKind::dRoutines && Kind() != TTok::tLParen && cur && Lower(name) == Lower(cur->FName) &&
        !(Peek(0).FKind == TTok::tIdent)) {
      // bare "inherited": pass the current method's own parameters
      std::vector<TExpr*> args;
      for (size_t i = 0; i < cur->FSig.FParams.size(); ++i) {
        const TParam& p = cur->FSig.FParams[i];
        args.push_back(SlotExpr(p.FType, FCtx->FLevel, cur->ParamSlot(int(i)), p.IsByRef()));
      }
      d.FExpr = CallRoutines(d.FRoutines, d.FExpr, d.FSelfIsClass, true, args, name, d.FLine, d.FCol);
      d.FKind = TDesig::TKind::dExpr;
    }
    DesigPostfix(d);
    return d;
  }
  const QString name = ExpectIdent();
  const QString key = Lower(name);
  // with-blocks first, innermost first
  for (auto it = FWith.rbegin(); it != FWith.rend(); ++it) {
    const TType* wt = it->FType;
    TExpr* base = it->FIsRef ? SlotExpr(wt, it->FLevel, it->FSlot, true) : SlotExpr(wt, it->FLevel, it->FSlot, false);
    if (wt->FKind == TTypeKind::tkRecord) {
      for (const TField& fl : wt->FFields)
        if (Lower(fl.FName) == key) {
          d.FKind = TDesig::TKind::dExpr;
          d.FExpr = MemberAccess(base, wt, name, d, false);
          DesigPostfix(d);
          return d;
        }
    } else if (wt->FKind == TTypeKind::tkClass && wt->FClass->Find(key)) {
      ClassMember(d, wt->FClass, base, false, name, false);
      DesigPostfix(d);
      return d;
    }
  }
  // locals, then the members of Self's class, then the rest
  TSymbol* sym = nullptr;
  TScope* methodScope = nullptr;
  TClassInfo* selfClass = nullptr;
  for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
    if (c->FClass) { methodScope = c->FScope; selfClass = c->FClass; break; }
  for (TScope* s = FScope; s; s = s->FParent) {
    sym = s->FindLocal(key);
    if (sym) break;
    if (s == methodScope && selfClass && selfClass->Find(key)) {
      ClassMember(d, selfClass, SelfExpr(), FCtx->FClassMethod, name, false);
      DesigPostfix(d);
      return d;
    }
  }
  if (!sym) {
    ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), d.FLine, d.FCol);
    d.FKind = TDesig::TKind::dError;
    // skip what would belong to the name
    if (Kind() == TTok::tLParen) { Next(); SkipTo({TTok::tRParen, TTok::tSemi}); Accept(TTok::tRParen); }
    return d;
  }
  switch (sym->FKind) {
    case TSymbol::TKind::skVar:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = SlotExpr(sym->FType, sym->FLevel, sym->FSlot, sym->FByRef);
      if (sym->FReadOnly) d.FSym = sym;
      break;
    case TSymbol::TKind::skConst:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(sym->FType, sym->FConst);
      break;
    case TSymbol::TKind::skType:
      d.FKind = TDesig::TKind::dType;
      d.FType = sym->FType;
      break;
    case TSymbol::TKind::skRoutine: {
      d.FKind = TDesig::TKind::dRoutines;
      d.FRoutines = sym->FRoutines;
      // the name of an enclosing function stands for its result when assigned
      int depth = 0;
      for (TRoutineCtx* c = FCtx; c; c = c->FOuter, ++depth)
        if (c->FRoutine && c->FRoutine->FSig.FResult &&
            std::find(sym->FRoutines.begin(), sym->FRoutines.end(), c->FRoutine) != sym->FRoutines.end()) {
          d.FResultOf = c->FLevel;
          d.FResultRoutine = c->FRoutine;
          break;
        }
      break;
    }
    case TSymbol::TKind::skHostVar: {
      d.FKind = TDesig::TKind::dExpr;
      TSymbol* hs = sym;
      d.FExpr = A.Own<TFnExpr>(sym->FType, [hs](TFrame&) { return hs->FGet(); });
      d.FSym = sym;
      break;
    }
    case TSymbol::TKind::skUnit:
      d.FKind = TDesig::TKind::dUnit;
      break;
    case TSymbol::TKind::skIntrinsic:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Intrinsic(sym, d.FLine, d.FCol);
      break;
  }
  DesigPostfix(d);
  return d;
}

void TCompiler::ClassMember(TDesig& d, TClassInfo* cls, TExpr* self, bool selfIsClass, const QString& name, bool inherited) {
  const QString key = Lower(name);
  const TClassInfo* where = nullptr;
  const TMember* m = cls->Find(key, &where);
  if (!m) {
    if (!inherited) Error(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    d.FKind = TDesig::TKind::dError;
    return;
  }
  switch (m->FKind) {
    case TMember::TKind::mkField: {
      if (selfIsClass || !self) {
        Error(QStringLiteral("Instance member '%1' inaccessible here").arg(name));
        d.FKind = TDesig::TKind::dError;
        return;
      }
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = MemberAccess(self, cls->FType, name, d, false);
      return;
    }
    case TMember::TKind::mkMethod: {
      d.FKind = TDesig::TKind::dRoutines;
      d.FRoutines.clear();
      // overloads from this class and its ancestors, most derived first
      for (const TClassInfo* c = cls; c; c = c->FParent) {
        auto it = c->FMembers.constFind(key);
        if (it == c->FMembers.constEnd() || it->FKind != TMember::TKind::mkMethod) continue;
        for (TRoutine* r : it->FMethods) {
          bool hidden = false;
          for (TRoutine* have : d.FRoutines)
            if (SameSignature(have->FSig, r->FSig)) hidden = true;
          if (!hidden) d.FRoutines.push_back(r);
        }
      }
      d.FExpr = self;
      d.FSelfIsClass = selfIsClass;
      d.FInherited = inherited;
      return;
    }
    case TMember::TKind::mkProperty:
      d.FKind = TDesig::TKind::dProperty;
      d.FProp = m->FProperty;
      d.FExpr = self;
      d.FSelfIsClass = selfIsClass;
      d.FIndex.clear();
      return;
    case TMember::TKind::mkClassConst:
      d.FKind = TDesig::TKind::dExpr;
      d.FExpr = Const(m->FConstType, m->FConst);
      return;
  }
}

TExpr* TCompiler::MemberAccess(TExpr* base, const TType* bt, const QString& name, TDesig& d, bool) {
  const QString key = Lower(name);
  if (bt->FKind == TTypeKind::tkRecord) {
    for (const TField& fl : bt->FFields) {
      if (Lower(fl.FName) != key) continue;
      const int idx = fl.FSlot;
      const TType* ft = fl.FType;
      if (base->IsLValue()) {
        return A.Own<TAddrExpr>(
            ft, [base, bt, idx](TFrame& f) { return &WritableAggregate(base->Addr(f), bt)->FItems[size_t(idx)]; },
            [base, ft, idx](TFrame& f) {
              TValue v = base->Eval(f);
              const TAggregate* ag = AsAggregate(v);
              return ag ? ag->FItems[size_t(idx)] : DefaultValue(ft);
            });
      }
      const int tmp = NewTemp();
      return A.Own<TAddrExpr>(
          ft,
          [base, bt, idx, tmp](TFrame& f) {
            f.FSlots[tmp] = base->Eval(f);
            return &WritableAggregate(&f.FSlots[tmp], bt)->FItems[size_t(idx)];
          },
          [base, ft, idx](TFrame& f) {
            TValue v = base->Eval(f);
            const TAggregate* ag = AsAggregate(v);
            return ag ? ag->FItems[size_t(idx)] : DefaultValue(ft);
          });
    }
    Error(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    d.FKind = TDesig::TKind::dError;
    return Err();
  }
  if (bt->FKind == TTypeKind::tkClass) {
    const TMember* m = bt->FClass->Find(key);
    if (m && m->FKind == TMember::TKind::mkField) {
      const int slot = m->FField.FSlot;
      const TType* ft = m->FField.FType;
      const int tmp = NewTemp();
      return A.Own<TAddrExpr>(
          ft,
          [base, slot, tmp](TFrame& f) {
            f.FSlots[tmp] = base->Eval(f);
            return &CheckObject(*f.FRt, f.FSlots[tmp])->FFields[size_t(slot)];
          },
          [base, slot](TFrame& f) {
            TValue v = base->Eval(f);
            return CheckObject(*f.FRt, v)->FFields[size_t(slot)];
          });
    }
  }
  Error(QStringLiteral("Record, object or class type required"));
  d.FKind = TDesig::TKind::dError;
  return Err();
}

TExpr* TCompiler::IndexExpr(TExpr* base, TExpr* index) {
  const TType* bt = base->FType;
  if (bt->FKind == TTypeKind::tkStaticArray) {
    index = Convert(index, bt->FIndex && bt->FIndex->IsOrdinal() ? bt->FIndex : T.Integer);
    const std::int64_t lo = bt->FLow, hi = bt->FHigh;
    const TType* et = bt->FBase;
    auto check = [lo, hi](TFrame& f, std::int64_t i) {
      if (i < lo || i > hi) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
      return size_t(i - lo);
    };
    auto read = [base, index, et, check](TFrame& f) {
      const std::int64_t i = index->EvalInt(f);
      TValue v = base->Eval(f);
      const size_t k = check(f, i);
      const TAggregate* ag = AsAggregate(v);
      return ag ? ag->FItems[k] : DefaultValue(et);
    };
    if (base->IsLValue())
      return A.Own<TAddrExpr>(et, [base, index, bt, check](TFrame& f) {
        const std::int64_t i = index->EvalInt(f);
        const size_t k = check(f, i);
        return &WritableAggregate(base->Addr(f), bt)->FItems[k];
      }, read);
    const int tmp = NewTemp();
    return A.Own<TAddrExpr>(et, [base, index, bt, check, tmp](TFrame& f) {
      const std::int64_t i = index->EvalInt(f);
      const size_t k = check(f, i);
      f.FSlots[tmp] = base->Eval(f);
      return &WritableAggregate(&f.FSlots[tmp], bt)->FItems[k];
    }, read);
  }
  if (bt->FKind == TTypeKind::tkDynArray || bt->FKind == TTypeKind::tkOpenArray || bt->FKind == TTypeKind::tkArrayOfConst) {
    index = Convert(index, T.Int64);
    const TType* et = bt->FKind == TTypeKind::tkArrayOfConst ? T.Variant : bt->FBase;
    const int tmp = NewTemp();
    auto at = [](TFrame& f, const TValue& arr, std::int64_t i) -> TValue* {
      TAggregate* ag = AsAggregate(arr);
      if (!ag || i < 0 || i >= std::int64_t(ag->FItems.size()))
        RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
      return &ag->FItems[size_t(i)];
    };
    return A.Own<TAddrExpr>(et, [base, index, tmp, at](TFrame& f) {
      const std::int64_t i = index->EvalInt(f);
      f.FSlots[tmp] = base->Eval(f);
      return at(f, f.FSlots[tmp], i);
    }, [base, index, at](TFrame& f) {
      const std::int64_t i = index->EvalInt(f);
      TValue v = base->Eval(f);
      return *at(f, v, i);
    });
  }
  if (bt->FKind == TTypeKind::tkVariant) {
    return A.Own<TFnExpr>(T.Variant, [base, index](TFrame& f) {
      TValue v = base->Eval(f);
      const std::int64_t i = index->EvalInt(f);
      if (const TAggregate* ag = AsAggregate(v))
        if (i >= 0 && i < std::int64_t(ag->FItems.size())) return ag->FItems[size_t(i)];
      RaiseScript(*f.FRt, QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
    });
  }
  Error(QStringLiteral("Array type required"));
  return Err();
}

std::vector<TExpr*> TCompiler::ParseArgs(TTok close) {
  std::vector<TExpr*> args;
  if (Kind() != close) {
    do {
      args.push_back(Expression(true));
    } while (Accept(TTok::tComma));
  }
  Expect(close);
  return args;
}

void TCompiler::DesigPostfix(TDesig& d) {
  while (true) {
    if (d.FSym && d.FSym->FKind == TSymbol::TKind::skVar &&
        (Kind() == TTok::tDot || Kind() == TTok::tLBrack || Kind() == TTok::tLParen))
      d.FSym = nullptr;  // a member or element of a const parameter is not the parameter itself
    if (d.FKind == TDesig::TKind::dError) {
      // consume the rest of the chain quietly
      while (Kind() == TTok::tDot || Kind() == TTok::tLBrack || Kind() == TTok::tLParen) {
        if (Accept(TTok::tDot)) { if (Kind() == TTok::tIdent) Next(); continue; }
        TTok open = Kind();
        Next();
        SkipTo({open == TTok::tLBrack ? TTok::tRBrack : TTok::tRParen, TTok::tSemi});
        Accept(open == TTok::tLBrack ? TTok::tRBrack : TTok::tRParen);
      }
      return;
    }
    if (Kind() == TTok::tDot) {
      Next();
      const int line = Tok().FLine, col = Tok().FCol;
      const QString name = ExpectIdent();
      switch (d.FKind) {
        case TDesig::TKind::dUnit: {
          TSymbol* s = Lookup(name);
          if (!s) {
            ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(name), line, col);
            d.FKind = TDesig::TKind::dError;
            continue;
          }
          --FPos;  // re-read the name as a plain designator
          TDesig inner = Designator();
          d = inner;
          return;
        }
        case TDesig::TKind::dType:
          if (d.FType->FKind == TTypeKind::tkClass) {
            TClassInfo* c = d.FType->FClass;
            ClassMember(d, c, Const(c->FRefType, TValue::Class(c)), true, name, false);
            continue;
          }
          if (d.FType->FKind == TTypeKind::tkEnum) {
            const int idx = int(d.FType->FEnumNames.indexOf(name, 0));
            int found = -1;
            for (int i = 0; i < d.FType->FEnumNames.size(); ++i)
              if (Lower(d.FType->FEnumNames[i]) == Lower(name)) found = i;
            (void)idx;
            if (found >= 0) {
              d.FExpr = Const(d.FType, TValue::Int(d.FType->FLow + found));
              d.FKind = TDesig::TKind::dExpr;
              continue;
            }
          }
          ErrorAt(QStringLiteral("Record, object or class type required"), line, col);
          d.FKind = TDesig::TKind::dError;
          continue;
        case TDesig::TKind::dRoutines:
        case TDesig::TKind::dProperty:
        case TDesig::TKind::dStrChar: {
          TExpr* v = Materialize(DesigValue(d));
          d = TDesig();
          d.FKind = TDesig::TKind::dExpr;
          d.FExpr = v;
          [[fallthrough]];
        }
        case TDesig::TKind::dExpr: {
          TExpr* base = d.FExpr;
          if (IsErr(base)) { d.FKind = TDesig::TKind::dError; continue; }
          const TType* bt = base->FType;
          if (bt->FKind == TTypeKind::tkClass) {
            ClassMember(d, bt->FClass, base, false, name, false);
          } else if (bt->FKind == TTypeKind::tkClassRef) {
            ClassMember(d, bt->FClass, base, true, name, false);
          } else if (bt->FKind == TTypeKind::tkRecord) {
            d.FExpr = MemberAccess(base, bt, name, d, false);
          } else {
            ErrorAt(QStringLiteral("Record, object or class type required"), line, col);
            d.FKind = TDesig::TKind::dError;
          }
          continue;
        }
        default:
          d.FKind = TDesig::TKind::dError;
          continue;
      }
    }
    if (Kind() == TTok::tLBrack) {
      if (d.FKind == TDesig::TKind::dProperty && !d.FProp->FIndexParams.empty() && d.FIndex.empty()) {
        Next();
        d.FIndex = ParseArgs(TTok::tRBrack);
        continue;
      }
      if (d.FKind == TDesig::TKind::dRoutines || d.FKind == TDesig::TKind::dProperty || d.FKind == TDesig::TKind::dStrChar) {
        TExpr* v = Materialize(DesigValue(d));
        d = TDesig();
        d.FKind = TDesig::TKind::dExpr;
        d.FExpr = v;
      }
      if (d.FKind != TDesig::TKind::dExpr) {
        Error(QStringLiteral("Array type required"));
        d.FKind = TDesig::TKind::dError;
        continue;
      }
      const int line = Tok().FLine, col = Tok().FCol;
      Next();
      TExpr* base = d.FExpr;
      if (IsErr(base)) { SkipTo({TTok::tRBrack, TTok::tSemi}); Accept(TTok::tRBrack); d.FKind = TDesig::TKind::dError; continue; }
      const TType* bt = base->FType;
      if (bt->FKind == TTypeKind::tkClass) {
        TProperty* p = bt->FClass->FindDefaultProperty();
        if (!p) {
          ErrorAt(QStringLiteral("Class does not have a default property"), line, col);
          d.FKind = TDesig::TKind::dError;
          SkipTo({TTok::tRBrack, TTok::tSemi});
          Accept(TTok::tRBrack);
          continue;
        }
        d.FKind = TDesig::TKind::dProperty;
        d.FProp = p;
        d.FSelfIsClass = false;
        d.FIndex = ParseArgs(TTok::tRBrack);
        continue;
      }
      if (bt->FKind == TTypeKind::tkString) {
        TExpr* i = Convert(Expression(), T.Int64);
        Expect(TTok::tRBrack);
        d.FKind = TDesig::TKind::dStrChar;
        d.FIndex = {i};
        continue;
      }
      // a[i, j] is a[i][j]
      while (true) {
        TExpr* i = Expression();
        base = IndexExpr(base, i);
        if (IsErr(base)) break;
        if (!Accept(TTok::tComma)) break;
      }
      Expect(TTok::tRBrack);
      d.FExpr = base;
      if (IsErr(base)) d.FKind = TDesig::TKind::dError;
      continue;
    }
    if (Kind() == TTok::tLParen) {
      if (d.FKind == TDesig::TKind::dRoutines) {
        Next();
        std::vector<TExpr*> args = ParseArgs(TTok::tRParen);
        d.FExpr = CallRoutines(d.FRoutines, d.FExpr, d.FSelfIsClass, d.FInherited, std::move(args), d.FRoutines[0]->FName, d.FLine, d.FCol);
        d.FKind = TDesig::TKind::dExpr;
        d.FResultOf = -1;
        continue;
      }
      if (d.FKind == TDesig::TKind::dType) {
        Next();
        TExpr* e = Expression(true);
        Expect(TTok::tRParen);
        d.FExpr = TypeCast(d.FType, e);
        d.FKind = TDesig::TKind::dExpr;
        continue;
      }
      if (d.FKind == TDesig::TKind::dExpr && d.FExpr->FType->FKind == TTypeKind::tkProc) {
        Next();
        std::vector<TExpr*> args = ParseArgs(TTok::tRParen);
        const TSignature* sig = d.FExpr->FType->FSig;
        if (args.size() > sig->FParams.size()) Error(QStringLiteral("Too many actual parameters"));
        else if (int(args.size()) < sig->RequiredCount()) Error(QStringLiteral("Not enough actual parameters"));
        TCallSite site;
        for (size_t i = 0; i < sig->FParams.size(); ++i) {
          const TParam& p = sig->FParams[i];
          TExpr* a = i < args.size() ? args[i] : Const(p.FType, p.FDefault);
          site.FByRef.push_back(p.IsByRef());
          site.FArgs.push_back(p.IsByRef() ? a : Convert(a, p.FType));
        }
        site.FLine = d.FLine;
        site.FModule = FModule;
        auto* call = A.Own<TCallExpr>(sig->FResult ? sig->FResult : T.Void, std::move(site));
        call->FProcValue = d.FExpr;
        d.FExpr = call;
        continue;
      }
      return;
    }
    if (Kind() == TTok::tCaret) {
      Fail(QStringLiteral("Pointer dereference is not supported"));
    }
    return;
  }
}

TExpr* TCompiler::PropertyRead(TDesig& d) {
  TProperty* p = d.FProp;
  if (p->FReadField < 0 && !p->FRead) {
    Error(QStringLiteral("Cannot read a write-only property"));
    return Err();
  }
  if (p->FReadField >= 0) {
    TExpr* self = d.FExpr;
    const int slot = p->FReadField;
    return A.Own<TFnExpr>(p->FType, [self, slot](TFrame& f) {
      TValue v = self->Eval(f);
      return CheckObject(*f.FRt, v)->FFields[size_t(slot)];
    });
  }
  if (!p->FIndexParams.empty() && d.FIndex.empty()) {
    Error(QStringLiteral("Not enough actual parameters"));
    return Err();
  }
  return BuildCall(p->FRead, d.FExpr, d.FSelfIsClass, false, d.FIndex, d.FLine);
}

TExpr* TCompiler::CallRoutines(const std::vector<TRoutine*>& cands, TExpr* self, bool selfIsClass, bool inherited,
                               std::vector<TExpr*> args, const QString& name, int line, int col) {
  for (TExpr* a : args)
    if (IsErr(a)) return Err();
  if (cands.size() == 1) {
    TRoutine* r = cands[0];
    if (args.size() > r->FSig.FParams.size()) {
      ErrorAt(QStringLiteral("Too many actual parameters"), line, col);
      return Err();
    }
    if (int(args.size()) < r->FSig.RequiredCount()) {
      ErrorAt(QStringLiteral("Not enough actual parameters"), line, col);
      return Err();
    }
    return BuildCall(r, self, selfIsClass, inherited, std::move(args), line);
  }
  TRoutine* best = nullptr;
  int bestCost = std::numeric_limits<int>::max();
  bool ambiguous = false;
  for (TRoutine* r : cands) {
    if (args.size() > r->FSig.FParams.size() || int(args.size()) < r->FSig.RequiredCount()) continue;
    int cost = 0;
    bool ok = true;
    for (size_t i = 0; i < args.size() && ok; ++i) {
      const TParam& p = r->FSig.FParams[i];
      if (p.IsByRef()) {
        if (!args[i]->IsLValue()) ok = false;
        else if (p.FType->FKind != TTypeKind::tkUntyped && args[i]->FType != p.FType &&
                 !(args[i]->FType->FKind == p.FType->FKind && p.FType->FKind != TTypeKind::tkRecord &&
                   p.FType->FKind != TTypeKind::tkEnum && p.FType->FKind != TTypeKind::tkClass))
          ok = false;
        continue;
      }
      const int c = ConvertCost(args[i], p.FType);
      if (c < 0) ok = false;
      else cost += c;
    }
    if (!ok) continue;
    cost += int(r->FSig.FParams.size() - args.size());  // prefer fewer defaults
    if (cost < bestCost) { best = r; bestCost = cost; ambiguous = false; }
    else if (cost == bestCost) ambiguous = true;
  }
  if (!best) {
    ErrorAt(QStringLiteral("There is no overloaded version of '%1' that can be called with these arguments").arg(name), line, col);
    return Err();
  }
  if (ambiguous && best->FOwner == nullptr) {
    // equal candidates: the first declared wins, as for ancestors' hidden overloads
  }
  return BuildCall(best, self, selfIsClass, inherited, std::move(args), line);
}

// A call of a plain script routine: no Self, no dispatch.
class TScriptCallExpr final : public TExpr {
 public:
  TScriptCallExpr(const TType* t, TCallSite site) : TExpr(t), FSite(std::move(site)) {}
  template <class TTake>
  auto Call(TFrame& f, TTake take) {
    TRuntime& rt = *f.FRt;
    CheckStack(rt);
    TRoutine* r = FSite.FRoutine;
    TFrameGuard g(rt, r->FFrameSize);
    TValue* slots = g.FSlots;
    FillArgs(FSite, f, slots);
    TFrame* link = nullptr;
    if (FSite.FHops >= 0) {
      link = &f;
      for (int i = 0; i < FSite.FHops && link; ++i) link = link->FParent;
    }
    const int savedModule = rt.FModule, savedLine = rt.FLine;
    TFrame nf{slots, link, &rt};
    r->FBody->Exec(nf);
    rt.FModule = savedModule;
    rt.FLine = savedLine;
    return take(slots[0]);
  }
  TValue Eval(TFrame& f) override { return Call(f, [](TValue& v) { return std::move(v); }); }
  std::int64_t EvalInt(TFrame& f) override { return Call(f, [](TValue& v) { return v.I(); }); }
  double EvalFloat(TFrame& f) override { return Call(f, [](TValue& v) { return v.IsFloat() ? v.F() : double(v.I()); }); }
  bool EvalBool(TFrame& f) override { return Call(f, [](TValue& v) { return v.I() != 0; }); }
  QString EvalStr(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.IsString() ? std::move(v.SMut()) : v.AsString(); });
  }
  TCallSite FSite;
};

// A call of a global host routine.
class THostCallExpr final : public TExpr {
 public:
  THostCallExpr(const TType* t, TCallSite site) : TExpr(t), FSite(std::move(site)) {}
  template <class TTake>
  auto Call(TFrame& f, TTake take) {
    TRuntime& rt = *f.FRt;
    TRoutine* r = FSite.FRoutine;
    TFrameGuard g(rt, r->FFrameSize);
    TValue* slots = g.FSlots;
    FillArgs(FSite, f, slots);
    CallHost(rt, r, slots);
    return take(slots[0]);
  }
  TValue Eval(TFrame& f) override { return Call(f, [](TValue& v) { return std::move(v); }); }
  std::int64_t EvalInt(TFrame& f) override { return Call(f, [](TValue& v) { return v.I(); }); }
  double EvalFloat(TFrame& f) override { return Call(f, [](TValue& v) { return v.IsFloat() ? v.F() : double(v.I()); }); }
  bool EvalBool(TFrame& f) override { return Call(f, [](TValue& v) { return v.I() != 0; }); }
  QString EvalStr(TFrame& f) override {
    return Call(f, [](TValue& v) { return v.IsString() ? std::move(v.SMut()) : v.AsString(); });
  }
  TCallSite FSite;
};

TExpr* TCompiler::BuildCall(TRoutine* r, TExpr* self, bool selfIsClass, bool inherited, std::vector<TExpr*> args, int line) {
  TCallSite site;
  site.FRoutine = r;
  site.FLine = line;
  site.FModule = FModule;
  for (size_t i = 0; i < r->FSig.FParams.size(); ++i) {
    const TParam& p = r->FSig.FParams[i];
    if (i < args.size()) {
      TExpr* a = args[i];
      if (p.IsByRef()) {
        a = Materialize(a);
        if (!a->IsLValue()) {
          Error(QStringLiteral("Variable required"));
          return Err();
        }
        if (p.FType->FKind != TTypeKind::tkUntyped && a->FType != p.FType && a->FType->FKind != p.FType->FKind) {
          Error(QStringLiteral("Types of actual and formal var parameters must be identical"));
          return Err();
        }
        site.FByRef.push_back(true);
        site.FArgs.push_back(a);
      } else {
        TExpr* c = Convert(a, p.FType);
        if (IsErr(c)) return Err();
        site.FByRef.push_back(false);
        site.FArgs.push_back(c);
      }
    } else {
      site.FByRef.push_back(false);
      site.FArgs.push_back(Const(p.FType, p.FDefault));
    }
  }
  // the level of the routine's static link
  if (!r->FOwner && r->FLevel > 1 && !r->IsHost()) {
    const int cur = FCtx ? FCtx->FLevel : 0;
    site.FHops = cur - (r->FLevel - 1);
  }
  const TType* rt = r->FSig.FResult ? r->FSig.FResult : T.Void;
  if (r->FKind == TRoutineKind::rkConstructor && r->FOwner) rt = r->FOwner->FType;
  if (!r->FOwner && r->IsHost()) return A.Own<THostCallExpr>(rt, std::move(site));
  if (!r->FOwner && r->FKind != TRoutineKind::rkConstructor) return A.Own<TScriptCallExpr>(rt, std::move(site));
  auto* call = A.Own<TCallExpr>(rt, std::move(site));
  if (r->FOwner) {
    if (!self) self = SelfExpr();
    if (!self) {
      Error(QStringLiteral("Method '%1' needs an object").arg(r->FName));
      return Err();
    }
    call->FSelf = self;
    if (r->FKind == TRoutineKind::rkConstructor) {
      if (selfIsClass && !inherited) {
        call->FConstruct = true;
        // a constructor called on a class reference yields that reference's class
        if (self->FType->FKind == TTypeKind::tkClassRef) call->FType = self->FType->FClass->FType;
      } else {
        call->FInheritedCtor = true;
        call->FType = T.Void;
      }
    }
    call->FVirtual = r->FVmtIndex >= 0 && !inherited;
    if (r->FAbstract && inherited) {
      Error(QStringLiteral("Abstract method cannot be called with inherited"));
    }
    if (!r->FIsClassMethod && r->FKind != TRoutineKind::rkConstructor && selfIsClass) {
      Error(QStringLiteral("Instance member '%1' inaccessible here").arg(r->FName));
      return Err();
    }
  }
  return call;
}

TExpr* TCompiler::TypeCast(const TType* t, TExpr* e) {
  e = Materialize(e);
  if (IsErr(e)) return e;
  const TType* s = e->FType;
  if (t->IsOrdinal() && (s->IsOrdinal() || s->FKind == TTypeKind::tkPointer || s->FKind == TTypeKind::tkClass)) {
    const TType* th = t->OrdinalHost();
    const bool isBool = t->FKind == TTypeKind::tkBoolean;
    const bool isChar = t->FKind == TTypeKind::tkChar;
    auto* n = A.Own<TIntFnExpr>(t, [e, th, isBool, isChar](TFrame& f) -> std::int64_t {
      if (e->FType->FKind == TTypeKind::tkPointer || e->FType->FKind == TTypeKind::tkClass) {
        TValue v = e->Eval(f);
        if (v.IsOrdinal()) return v.I();
        return std::int64_t(reinterpret_cast<std::uintptr_t>(v.H()) & 0x7fffffff);
      }
      const std::int64_t v = e->EvalInt(f);
      if (isBool) return v != 0;
      if (isChar) return std::uint16_t(v);
      return th->FKind == TTypeKind::tkInteger ? Narrow(v, th) : v;
    });
    n->FConst = e->FConst;
    return n->FConst ? Fold(n) : n;
  }
  if (t->FKind == TTypeKind::tkClass && (s->FKind == TTypeKind::tkClass || s->FKind == TTypeKind::tkPointer ||
                                         s->FKind == TTypeKind::tkNil || s->FKind == TTypeKind::tkVariant)) {
    TClassInfo* c = t->FClass;
    return A.Own<TFnExpr>(t, [e, c](TFrame& f) {
      TValue v = e->Eval(f);
      if (v.IsEmpty()) return v;
      const TObjectObj* o = AsObject(v);
      if (!o || o->FFreed || !o->FClass->InheritsFrom(c))
        RaiseScript(*f.FRt, QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
      return v;
    });
  }
  if (t->FKind == TTypeKind::tkPointer) return Convert(e, t, true, true);
  if (t->FKind == TTypeKind::tkString && s->FKind == TTypeKind::tkPointer) {
    return A.Own<TStrFnExpr>(t, [e](TFrame& f) { return StrOf(e->Eval(f)); });
  }
  if (t->FKind == TTypeKind::tkClassRef && (s->FKind == TTypeKind::tkClassRef || s->FKind == TTypeKind::tkPointer))
    return A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
  if (t->FKind == TTypeKind::tkFloat && s->IsNumeric()) return Convert(e, t);
  if (t->FKind == TTypeKind::tkVariant || s->FKind == TTypeKind::tkVariant) return Convert(e, t);
  if (t->FKind == TTypeKind::tkString && IsStrLike(s)) return Convert(e, t);
  if (t->FKind == TTypeKind::tkProc && (s->FKind == TTypeKind::tkPointer || s->FKind == TTypeKind::tkProc))
    return A.Own<TFnExpr>(t, [e](TFrame& f) { return e->Eval(f); });
  if (ConvertCost(e, t) >= 0) return Convert(e, t);
  Error(QStringLiteral("Invalid typecast"));
  return Err();
}

TExpr* TCompiler::SetCtor(TCtorExpr* c, const TType* st) {
  const TType* elem = st ? st->FBase : nullptr;
  bool allConst = true;
  std::vector<std::pair<TExpr*, TExpr*>> items;
  for (auto& it : c->FItems) {
    TExpr* lo = Materialize(it.FLow);
    TExpr* hi = it.FHigh ? Materialize(it.FHigh) : nullptr;
    if (IsErr(lo) || (hi && IsErr(hi))) return Err();
    if (!lo->FType->IsOrdinal() || (hi && !hi->FType->IsOrdinal())) {
      Error(QStringLiteral("Ordinal type required"));
      return Err();
    }
    if (!elem) elem = lo->FType->OrdinalHost();
    if (lo->FType->FKind == TTypeKind::tkString) lo = Convert(lo, T.Char);
    if (!lo->FConst || (hi && !hi->FConst)) allConst = false;
    items.push_back({lo, hi});
  }
  const TType* type = st ? st : (elem ? SetOf(elem) : T.EmptySet);
  auto* n = A.Own<TFnExpr>(type, [items](TFrame& f) {
    auto* s = new TSetObj;
    TValue r = TValue::Heap(s);
    for (auto& [lo, hi] : items) {
      const std::int64_t a = lo->EvalInt(f);
      const std::int64_t b = hi ? hi->EvalInt(f) : a;
      for (std::int64_t v = std::max<std::int64_t>(a, 0); v <= b && v < 256; ++v) s->Include(v);
    }
    return r;
  });
  n->FConst = allConst;
  return allConst ? Fold(n) : n;
}

TExpr* TCompiler::ArrayCtor(TCtorExpr* c, const TType* elem, const TType* arrType) {
  std::vector<TExpr*> items;
  for (auto& it : c->FItems) {
    if (it.FHigh) {
      Error(QStringLiteral("Ordinal type required"));
      return Err();
    }
    TExpr* e = elem ? Convert(it.FLow, elem) : Materialize(it.FLow);
    if (IsErr(e)) return Err();
    items.push_back(e);
  }
  return A.Own<TFnExpr>(arrType, [items, arrType](TFrame& f) {
    auto* ag = new TAggregate(arrType);
    TValue r = TValue::Heap(ag);
    ag->FItems.reserve(items.size());
    for (TExpr* e : items) ag->FItems.push_back(e->Eval(f));
    return r;
  });
}

// ======================================================================================
// Statements

class TExprStmt final : public TStmt {
 public:
  explicit TExprStmt(TExpr* e) : FE(e) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    FE->Eval(f);
    return TFlow::fNormal;
  }
  TExpr* FE;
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

class TAssignLocalInt final : public TStmt {
 public:
  TAssignLocalInt(int s, TExpr* v) : FSlot(s), FV(v) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    const std::int64_t v = FV->EvalInt(f);
    f.FSlots[FSlot].SetInt(v);
    return TFlow::fNormal;
  }
  int FSlot;
  TExpr* FV;
};

// s := s + a + b: appends in place instead of copying s.
class TAppendStmt final : public TStmt {
 public:
  TAppendStmt(TExpr* t, std::vector<TExpr*> parts) : FT(t), FParts(std::move(parts)) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    if (FParts.size() == 1) {
      QString add = FParts[0]->EvalStr(f);
      FT->Addr(f)->StrForAppend() += add;
    } else {
      QString add;
      for (TExpr* p : FParts) add += p->EvalStr(f);
      FT->Addr(f)->StrForAppend() += add;
    }
    return TFlow::fNormal;
  }
  TExpr* FT;
  std::vector<TExpr*> FParts;
};

class TIfStmt final : public TStmt {
 public:
  TIfStmt(TExpr* c, TStmt* a, TStmt* b) : FC(c), FA(a), FB(b) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    if (FC->EvalBool(f)) return FA ? FA->Exec(f) : TFlow::fNormal;
    return FB ? FB->Exec(f) : TFlow::fNormal;
  }
  TExpr* FC;
  TStmt *FA, *FB;
};

class TWhileStmt final : public TStmt {
 public:
  TWhileStmt(TExpr* c, TStmt* b) : FC(c), FBody(b) {}
  TFlow Exec(TFrame& f) override {
    while (true) {
      SetLine(*f.FRt, FModule, FLine);
      if (!FC->EvalBool(f)) break;
      if (!FBody) continue;
      const TFlow r = FBody->Exec(f);
      if (r == TFlow::fBreak) break;
      if (r == TFlow::fExit) return r;
    }
    return TFlow::fNormal;
  }
  TExpr* FC;
  TStmt* FBody;
};

class TRepeatStmt final : public TStmt {
 public:
  TRepeatStmt(TStmt* b, TExpr* c) : FBody(b), FC(c) {}
  TFlow Exec(TFrame& f) override {
    while (true) {
      const TFlow r = FBody ? FBody->Exec(f) : TFlow::fNormal;
      if (r == TFlow::fBreak) break;
      if (r == TFlow::fExit) return r;
      SetLine(*f.FRt, FModule, FLine);
      if (FC->EvalBool(f)) break;
    }
    return TFlow::fNormal;
  }
  TStmt* FBody;
  TExpr* FC;
};

class TForStmt final : public TStmt {
 public:
  TForStmt(TExpr* v, TExpr* from, TExpr* to, bool down, TStmt* body, TValueKind kind)
      : FVar(v), FFrom(from), FTo(to), FDown(down), FBody(body), FKind(kind) {}
  TFlow Exec(TFrame& f) override {
    SetLine(*f.FRt, FModule, FLine);
    const std::int64_t a = FFrom->EvalInt(f);
    const std::int64_t b = FTo->EvalInt(f);
    TValue* v = FVar->Addr(f);
    if (FDown ? a < b : a > b) return TFlow::fNormal;
    for (std::int64_t i = a;; FDown ? --i : ++i) {
      Store(v, i);
      if (FBody) {
        const TFlow r = FBody->Exec(f);
        if (r == TFlow::fBreak) break;
        if (r == TFlow::fExit) return r;
      }
      if (i == b) break;
    }
    return TFlow::fNormal;
  }
  void Store(TValue* v, std::int64_t i) {
    if (FKind == TValueKind::vkInt) v->SetInt(i);
    else if (FKind == TValueKind::vkChar) *v = TValue::Char(char16_t(i));
    else *v = TValue::Bool(i != 0);
  }
  TExpr *FVar, *FFrom, *FTo;
  bool FDown;
  TStmt* FBody;
  TValueKind FKind;
};

class TTryExceptStmt final : public TStmt {
 public:
  struct THandler {
    TClassInfo* FClass;  // nullptr: "else" or a bare except block
    int FSlot;           // -1: no variable
    TStmt* FBody;
  };
  TFlow Exec(TFrame& f) override {
    TRuntime& rt = *f.FRt;
    TScriptError err;
    try {
      return FBody ? FBody->Exec(f) : TFlow::fNormal;
    } catch (TScriptError& e) {
      err = std::move(e);
    } catch (const std::exception& e) {
      err = ErrorFromHost(rt, &e);
    }
    const TObjectObj* obj = AsObject(err.FObj);
    for (const THandler& h : FHandlers) {
      if (h.FClass && !(obj && obj->FClass->InheritsFrom(h.FClass))) continue;
      if (h.FSlot >= 0) f.FSlots[h.FSlot] = err.FObj;
      rt.FHandling.push_back(err.FObj);
      struct TPop {
        TRuntime& FRt;
        ~TPop() { FRt.FHandling.pop_back(); }
      } pop{rt};
      return h.FBody ? h.FBody->Exec(f) : TFlow::fNormal;
    }
    throw err;
  }
  TStmt* FBody = nullptr;
  std::vector<THandler> FHandlers;
};

class TTryFinallyStmt final : public TStmt {
 public:
  TFlow Exec(TFrame& f) override {
    TFlow r;
    try {
      r = FBody ? FBody->Exec(f) : TFlow::fNormal;
    } catch (...) {
      if (FFinally) FFinally->Exec(f);
      throw;
    }
    const TFlow r2 = FFinally ? FFinally->Exec(f) : TFlow::fNormal;
    return r2 != TFlow::fNormal ? r2 : r;
  }
  TStmt* FBody = nullptr;
  TStmt* FFinally = nullptr;
};

TStmt* TCompiler::Stamp(TStmt* s, int aLine) {
  if (s) {
    s->FModule = FModule;
    s->FLine = aLine;
  }
  return s;
}

TStmt* TCompiler::ExprStmt(TExpr* e, int aLine) {
  if (IsErr(e)) return nullptr;
  if (!dynamic_cast<TCallExpr*>(e) && (e->IsLValue() || e->FConst) && e->FType != T.Void) {
    Error(QStringLiteral("Statement expected, but expression of type '%1' found").arg(e->FType->DisplayName()));
    return nullptr;
  }
  return Stamp(A.Own<TExprStmt>(e), aLine);
}

TCompound* TCompiler::CompoundStmt() {
  Expect(TTok::kBegin);
  TStmt* s = StatementList({TTok::kEnd});
  Expect(TTok::kEnd);
  if (auto* c = dynamic_cast<TCompound*>(s)) return c;
  auto* c = A.Own<TCompound>();
  if (s) c->FList.push_back(s);
  return c;
}

TStmt* TCompiler::StatementList(std::initializer_list<TTok> ends) {
  auto* c = A.Own<TCompound>();
  while (true) {
    bool atEnd = Kind() == TTok::tEOF;
    for (TTok e : ends)
      if (Kind() == e) atEnd = true;
    if (atEnd) break;
    const size_t before = FPos;
    try {
      TStmt* s = Statement();
      if (s) c->FList.push_back(s);
      bool atEnd2 = Kind() == TTok::tEOF;
      for (TTok e : ends)
        if (Kind() == e) atEnd2 = true;
      if (atEnd2) break;
      if (!Accept(TTok::tSemi)) {
        if (Kind() == TTok::kEnd || Kind() == TTok::kExcept || Kind() == TTok::kFinally || Kind() == TTok::kUntil ||
            Kind() == TTok::kElse) {
          FailExpected(TokKindText(*ends.begin()));
        }
        FailExpected(QStringLiteral("';'"));
      }
    } catch (const TAbort&) {
      if (ErrorsFull()) throw;
      std::initializer_list<TTok> stops = {TTok::tSemi, TTok::kEnd, TTok::kUntil, TTok::kExcept, TTok::kFinally};
      SkipTo(stops);
      Accept(TTok::tSemi);
      if (FPos == before) Next();
    }
  }
  return c;
}

TStmt* TCompiler::Statement() {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Statement too complex"));
  const int line = Tok().FLine;
  switch (Kind()) {
    case TTok::kBegin: return Stamp(CompoundStmt(), line);
    case TTok::kIf: return IfStmt();
    case TTok::kWhile: return WhileStmt();
    case TTok::kRepeat: return RepeatStmt();
    case TTok::kFor: return ForStmt();
    case TTok::kCase: return CaseStmt();
    case TTok::kTry: return TryStmt();
    case TTok::kRaise: return RaiseStmt();
    case TTok::kWith: return WithStmt();
    case TTok::tSemi:
    case TTok::kEnd:
    case TTok::kElse:
    case TTok::kUntil:
    case TTok::kExcept:
    case TTok::kFinally:
      return nullptr;
    case TTok::kGoto:
    case TTok::kLabel:
      Fail(QStringLiteral("GOTO and labels are not supported"));
    case TTok::tIdent: {
      const QString key = Lower(Tok().FText);
      if (key == QLatin1String("exit") || key == QLatin1String("break") || key == QLatin1String("continue")) {
        TSymbol* s = Lookup(key);
        if (s && s->FKind == TSymbol::TKind::skIntrinsic) {
          Next();
          if (key == QLatin1String("break") || key == QLatin1String("continue")) {
            if (!FCtx || FCtx->FLoopDepth == 0) {
              Error(QStringLiteral("BREAK or CONTINUE outside of loop"));
              return nullptr;
            }
            const TFlow fl = key == QLatin1String("break") ? TFlow::fBreak : TFlow::fContinue;
            return Stamp(A.Own<TFnStmt>([fl](TFrame&) { return fl; }), line);
          }
          TExpr* value = nullptr;
          if (Accept(TTok::tLParen)) {
            if (Kind() != TTok::tRParen) {
              TExpr* e = Expression(true);
              TRoutine* r = FCtx ? FCtx->FRoutine : nullptr;
              if (!r || !r->FSig.FResult) Error(QStringLiteral("Too many actual parameters"));
              else value = Convert(e, r->FSig.FResult);
            }
            Expect(TTok::tRParen);
          }
          if (value && !IsErr(value)) {
            return Stamp(A.Own<TFnStmt>([value](TFrame& f) {
              f.FSlots[0] = value->Eval(f);
              return TFlow::fExit;
            }), line);
          }
          return Stamp(A.Own<TFnStmt>([](TFrame&) { return TFlow::fExit; }), line);
        }
      }
      return AssignOrCall();
    }
    case TTok::kInherited:
    case TTok::tLParen:
    case TTok::kString:
      return AssignOrCall();
    default:
      FailExpected(QStringLiteral("Statement"));
  }
}

TStmt* TCompiler::AssignOrCall() {
  const int line = Tok().FLine, col = Tok().FCol;
  TDesig d;
  if (Kind() == TTok::tLParen) {
    Next();
    TExpr* e = Expression();
    Expect(TTok::tRParen);
    d.FKind = TDesig::TKind::dExpr;
    d.FExpr = e;
    d.FLine = line;
    d.FCol = col;
    DesigPostfix(d);
  } else {
    d = Designator();
  }
  if (Kind() == TTok::tAssign) {
    Next();
    const int vline = Tok().FLine, vcol = Tok().FCol;
    TExpr* v = Expression(true);
    struct TAnchor {
      int& FL; int& FC; int FOldL, FOldC;
      TAnchor(int& l, int& c, int nl, int nc) : FL(l), FC(c), FOldL(l), FOldC(c) { FL = nl; FC = nc; }
      ~TAnchor() { FL = FOldL; FC = FOldC; }
    } anchor(FAnchorLine, FAnchorCol, vline, vcol);
    return MakeAssign(d, v, d.FLine, d.FCol);
  }
  if (d.FKind == TDesig::TKind::dError) return nullptr;
  if (d.FKind == TDesig::TKind::dType || d.FKind == TDesig::TKind::dUnit) {
    ErrorAt(QStringLiteral("Statement expected but type identifier found"), line, col);
    return nullptr;
  }
  TExpr* e = Materialize(DesigValue(d));
  return ExprStmt(e, line);
}

TStmt* TCompiler::MakeAssign(TDesig& d, TExpr* v, int line, int col) {
  if (IsErr(v) && d.FKind != TDesig::TKind::dError) {
    if (IsErr(Materialize(v))) return nullptr;
  }
  switch (d.FKind) {
    case TDesig::TKind::dError: return nullptr;
    case TDesig::TKind::dRoutines:
      if (d.FResultOf >= 0) {
        TExpr* target = SlotExpr(d.FResultRoutine->FSig.FResult, d.FResultOf, 0, false);
        d.FKind = TDesig::TKind::dExpr;
        d.FExpr = target;
        return MakeAssign(d, v, line, col);
      }
      break;
    case TDesig::TKind::dExpr: {
      TExpr* t = d.FExpr;
      if (d.FSym && d.FSym->FKind == TSymbol::TKind::skVar) {
        ErrorAt(QStringLiteral("Left side cannot be assigned to"), line, col);
        return nullptr;
      }
      if (!t->IsLValue() || d.FSym) {
        if (d.FSym && d.FSym->FKind == TSymbol::TKind::skHostVar && d.FSym->FSet) {
          TSymbol* hs = d.FSym;
          TExpr* cv = Convert(v, hs->FType);
          if (IsErr(cv)) return nullptr;
          return Stamp(A.Own<TFnStmt>([hs, cv](TFrame& f) {
            hs->FSet(cv->Eval(f));
            return TFlow::fNormal;
          }), line);
        }
        break;
      }
      TExpr* cv = Convert(v, t->FType);
      if (IsErr(cv)) return nullptr;
      if (auto* lv = dynamic_cast<TLocalVar*>(t); lv && t->FType->FKind == TTypeKind::tkInteger && t->FType->FSize >= 4 &&
                                                   t->FType->FSigned == cv->FType->FSigned)
        return Stamp(A.Own<TAssignLocalInt>(lv->FSlot, cv), line);
      if (t->FType->FKind == TTypeKind::tkString) {
        if (auto* cc = dynamic_cast<TConcat*>(cv); cc && cc->FParts.size() >= 2) {
          TExpr* first = cc->FParts[0];
          bool same = false;
          if (auto* a = dynamic_cast<TLocalVar*>(t)) if (auto* b = dynamic_cast<TLocalVar*>(first)) same = a->FSlot == b->FSlot;
          if (auto* a = dynamic_cast<TGlobalVar*>(t)) if (auto* b = dynamic_cast<TGlobalVar*>(first)) same = a->FSlot == b->FSlot;
          if (auto* a = dynamic_cast<TRefVar*>(t)) if (auto* b = dynamic_cast<TRefVar*>(first)) same = a->FSlot == b->FSlot && a->FHops == b->FHops;
          if (auto* a = dynamic_cast<TOuterVar*>(t)) if (auto* b = dynamic_cast<TOuterVar*>(first)) same = a->FSlot == b->FSlot && a->FHops == b->FHops;
          if (same) return Stamp(A.Own<TAppendStmt>(t, std::vector<TExpr*>(cc->FParts.begin() + 1, cc->FParts.end())), line);
        }
      }
      return Stamp(A.Own<TAssignStmt>(t, cv), line);
    }
    case TDesig::TKind::dStrChar: {
      TExpr* s = d.FExpr;
      TExpr* i = d.FIndex[0];
      if (!s->IsLValue()) break;
      TExpr* cv = Convert(v, T.Char);
      if (IsErr(cv)) return nullptr;
      return Stamp(A.Own<TFnStmt>([s, i, cv](TFrame& f) {
        const std::int64_t k = i->EvalInt(f);
        const std::int64_t c = cv->EvalInt(f);
        QString& str = s->Addr(f)->StrForAppend();
        if (k < 1 || k > str.size()) RaiseScript(*f.FRt, QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
        str[qsizetype(k - 1)] = QChar(char16_t(c));
        return TFlow::fNormal;
      }), line);
    }
    case TDesig::TKind::dProperty: {
      TProperty* p = d.FProp;
      TExpr* self = d.FExpr;
      if (p->FWriteField >= 0) {
        const int slot = p->FWriteField;
        TExpr* cv = Convert(v, p->FType);
        if (IsErr(cv)) return nullptr;
        return Stamp(A.Own<TFnStmt>([self, slot, cv](TFrame& f) {
          TValue val = cv->Eval(f);
          TValue o = self->Eval(f);
          CheckObject(*f.FRt, o)->FFields[size_t(slot)] = std::move(val);
          return TFlow::fNormal;
        }), line);
      }
      if (!p->FWrite) {
        ErrorAt(QStringLiteral("Cannot assign to a read-only property"), line, col);
        return nullptr;
      }
      std::vector<TExpr*> args = d.FIndex;
      args.push_back(v);
      TExpr* call = BuildCall(p->FWrite, self, d.FSelfIsClass, false, std::move(args), line);
      return ExprStmt(call, line);
    }
    default:
      break;
  }
  ErrorAt(QStringLiteral("Left side cannot be assigned to"), line, col);
  return nullptr;
}

TStmt* TCompiler::IfStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  Expect(TTok::kThen);
  TStmt* a = Statement();
  TStmt* b = nullptr;
  if (Accept(TTok::kElse)) b = Statement();
  return Stamp(A.Own<TIfStmt>(c, a, b), line);
}

TStmt* TCompiler::WhileStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  Expect(TTok::kDo);
  ++FCtx->FLoopDepth;
  TStmt* body = Statement();
  --FCtx->FLoopDepth;
  return Stamp(A.Own<TWhileStmt>(c, body), line);
}

TStmt* TCompiler::RepeatStmt() {
  const int line = Tok().FLine;
  Next();
  ++FCtx->FLoopDepth;
  TStmt* body = StatementList({TTok::kUntil});
  --FCtx->FLoopDepth;
  const int cline = Tok().FLine;
  Expect(TTok::kUntil);
  TExpr* c = Expression();
  if (!IsErr(c) && c->FType->FKind != TTypeKind::tkBoolean) {
    if (c->FType->FKind == TTypeKind::tkVariant) c = Convert(c, T.Boolean);
    else Error(QStringLiteral("Type of expression must be BOOLEAN"));
  }
  (void)line;
  return Stamp(A.Own<TRepeatStmt>(body, c), cline);
}

TStmt* TCompiler::ForStmt() {
  const int line = Tok().FLine;
  Next();
  TDesig d = Designator();
  TExpr* v = d.FKind == TDesig::TKind::dExpr ? d.FExpr : nullptr;
  if (d.FKind != TDesig::TKind::dError && (!v || !v->IsLValue())) Error(QStringLiteral("For loop control variable must be simple local variable"));
  if (Accept(TTok::kIn)) {
    TExpr* coll = Expression();
    Expect(TTok::kDo);
    ++FCtx->FLoopDepth;
    TStmt* body = Statement();
    --FCtx->FLoopDepth;
    if (!v || IsErr(coll)) return nullptr;
    const TType* ct = coll->FType;
    if (ct->FKind == TTypeKind::tkString) {
      if (v->FType->FKind != TTypeKind::tkChar && v->FType->FKind != TTypeKind::tkString) Incompatible(v->FType, T.Char);
      const bool asStr = v->FType->FKind == TTypeKind::tkString;
      return Stamp(A.Own<TFnStmt>([v, coll, body, asStr](TFrame& f) {
        const QString s = coll->EvalStr(f);
        for (QChar c : s) {
          *v->Addr(f) = asStr ? TValue::Str(QString(c)) : TValue::Char(c.unicode());
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }), line);
    }
    if (ct->FKind == TTypeKind::tkDynArray || ct->FKind == TTypeKind::tkStaticArray || ct->FKind == TTypeKind::tkOpenArray) {
      if (ConvertCost(A.Own<TConstExpr>(ct->FBase, TValue()), v->FType) < 0) Incompatible(v->FType, ct->FBase);
      TExpr* probe = A.Own<TLocalVar>(ct->FBase, 0);
      TExpr* conv = Convert(probe, v->FType, false);
      const int tmp = NewTemp();
      auto* reader = A.Own<TLocalVar>(ct->FBase, tmp);
      TExpr* cv = Convert(reader, v->FType, false);
      (void)conv;
      return Stamp(A.Own<TFnStmt>([v, coll, body, tmp, cv](TFrame& f) {
        TValue arr = coll->Eval(f);
        const TAggregate* ag = AsAggregate(arr);
        if (!ag) return TFlow::fNormal;
        for (size_t i = 0; i < ag->FItems.size(); ++i) {
          f.FSlots[tmp] = ag->FItems[i];
          *v->Addr(f) = cv->Eval(f);
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }), line);
    }
    if (ct->FKind == TTypeKind::tkSet) {
      const TValueKind kind = v->FType->FKind == TTypeKind::tkChar ? TValueKind::vkChar : TValueKind::vkInt;
      return Stamp(A.Own<TFnStmt>([v, coll, body, kind](TFrame& f) {
        TValue sv = coll->Eval(f);
        const TSetObj* so = AsSet(sv);
        for (int i = 0; so && i < 256; ++i) {
          if (!so->Has(i)) continue;
          *v->Addr(f) = kind == TValueKind::vkChar ? TValue::Char(char16_t(i)) : TValue::Int(i);
          if (!body) continue;
          TFlow r = body->Exec(f);
          if (r == TFlow::fBreak) break;
          if (r == TFlow::fExit) return r;
        }
        return TFlow::fNormal;
      }), line);
    }
    Error(QStringLiteral("For-in statement cannot operate on collection type '%1'").arg(ct->DisplayName()));
    return nullptr;
  }
  Expect(TTok::tAssign);
  TExpr* from = Expression();
  bool down = false;
  if (Accept(TTok::kDownto)) down = true;
  else Expect(TTok::kTo);
  TExpr* to = Expression();
  Expect(TTok::kDo);
  ++FCtx->FLoopDepth;
  TStmt* body = Statement();
  --FCtx->FLoopDepth;
  if (!v || IsErr(v)) return nullptr;
  if (!v->FType->IsOrdinal()) {
    Error(QStringLiteral("Ordinal type required"));
    return nullptr;
  }
  from = Convert(from, v->FType);
  to = Convert(to, v->FType);
  if (IsErr(from) || IsErr(to)) return nullptr;
  const TValueKind kind = v->FType->FKind == TTypeKind::tkChar ? TValueKind::vkChar
                          : v->FType->FKind == TTypeKind::tkBoolean ? TValueKind::vkBool : TValueKind::vkInt;
  return Stamp(A.Own<TForStmt>(v, from, to, down, body, kind), line);
}

TStmt* TCompiler::CaseStmt() {
  const int line = Tok().FLine;
  Next();
  TExpr* sel = Expression();
  Expect(TTok::kOf);
  const bool isStr = !IsErr(sel) && IsStrLike(sel->FType) && sel->FType->FKind == TTypeKind::tkString;
  if (!IsErr(sel) && !isStr && !sel->FType->IsOrdinal()) Error(QStringLiteral("Ordinal type required"));
  struct TBranch {
    std::vector<std::pair<std::int64_t, std::int64_t>> FRanges;
    QStringList FStrings;
    TStmt* FBody;
  };
  std::vector<TBranch> branches;
  TStmt* elseBody = nullptr;
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  while (Kind() != TTok::kEnd && Kind() != TTok::kElse && Kind() != TTok::tEOF) {
    TBranch b;
    do {
      const int lline = Tok().FLine, lcol = Tok().FCol;
      TExpr* lo = Expression();
      TExpr* hi = nullptr;
      if (Accept(TTok::tDotDot)) hi = Expression();
      if (IsErr(lo) || IsErr(sel)) continue;
      if (isStr) {
        TExpr* c = Convert(lo, T.String);
        if (!IsErr(c)) b.FStrings << ConstValue(c).AsString();
        continue;
      }
      TExpr* clo = Convert(lo, sel->FType);
      TExpr* chi = hi ? Convert(hi, sel->FType) : clo;
      if (IsErr(clo) || IsErr(chi)) continue;
      const std::int64_t a = ConstInt(clo), z = ConstInt(chi);
      for (auto& [sa, sz] : seen)
        if (!(z < sa || a > sz)) ErrorAt(QStringLiteral("Duplicate case label"), lline, lcol);
      seen.push_back({a, z});
      b.FRanges.push_back({a, z});
    } while (Accept(TTok::tComma));
    Expect(TTok::tColon);
    b.FBody = Statement();
    branches.push_back(std::move(b));
    if (!Accept(TTok::tSemi)) break;
  }
  if (Accept(TTok::kElse)) elseBody = StatementList({TTok::kEnd});
  Expect(TTok::kEnd);
  if (IsErr(sel)) return nullptr;
  if (isStr) {
    return Stamp(A.Own<TFnStmt>([sel, branches, elseBody](TFrame& f) {
      const QString v = sel->EvalStr(f);
      for (const TBranch& b : branches)
        if (b.FStrings.contains(v)) return b.FBody ? b.FBody->Exec(f) : TFlow::fNormal;
      return elseBody ? elseBody->Exec(f) : TFlow::fNormal;
    }), line);
  }
  return Stamp(A.Own<TFnStmt>([sel, branches, elseBody](TFrame& f) {
    const std::int64_t v = sel->EvalInt(f);
    for (const TBranch& b : branches)
      for (auto& [lo, hi] : b.FRanges)
        if (v >= lo && v <= hi) return b.FBody ? b.FBody->Exec(f) : TFlow::fNormal;
    return elseBody ? elseBody->Exec(f) : TFlow::fNormal;
  }), line);
}

TStmt* TCompiler::TryStmt() {
  const int line = Tok().FLine;
  Next();
  TStmt* body = StatementList({TTok::kExcept, TTok::kFinally});
  if (Accept(TTok::kFinally)) {
    auto* s = A.Own<TTryFinallyStmt>();
    s->FBody = body;
    s->FFinally = StatementList({TTok::kEnd});
    Expect(TTok::kEnd);
    return Stamp(s, line);
  }
  Expect(TTok::kExcept);
  auto* s = A.Own<TTryExceptStmt>();
  s->FBody = body;
  ++FHandlerDepth;
  if (Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String("on")) {
    while (Kind() == TTok::tIdent && Lower(Tok().FText) == QLatin1String("on")) {
      Next();
      QString varName;
      int vline = Tok().FLine, vcol = Tok().FCol;
      if (Peek().FKind == TTok::tColon) {
        varName = ExpectIdent();
        Next();
      }
      const int cline = Tok().FLine, ccol = Tok().FCol;
      const QString cname = ExpectIdent();
      TSymbol* cs = Lookup(cname);
      TClassInfo* cls = nullptr;
      if (!cs) ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(cname), cline, ccol);
      else if (cs->FKind != TSymbol::TKind::skType || cs->FType->FKind != TTypeKind::tkClass)
        ErrorAt(QStringLiteral("Class type required"), cline, ccol);
      else cls = cs->FType->FClass;
      Expect(TTok::kDo);
      TScope* saved = FScope;
      int slot = -1;
      if (!varName.isEmpty()) {
        FScope = A.NewScope(FScope);
        slot = NewTemp();
        TSymbol* vs = A.NewSymbol(TSymbol::TKind::skVar, varName);
        vs->FType = cls ? cls->FType : T.Exception;
        vs->FLevel = FCtx->FLevel;
        vs->FSlot = slot;
        Declare(vs, vline, vcol);
      }
      TStmt* h = Statement();
      FScope = saved;
      s->FHandlers.push_back({cls ? cls : SysRef().FTObject, slot, h});
      if (!Accept(TTok::tSemi)) break;
    }
    if (Accept(TTok::kElse)) s->FHandlers.push_back({nullptr, -1, StatementList({TTok::kEnd})});
  } else {
    s->FHandlers.push_back({nullptr, -1, StatementList({TTok::kEnd})});
  }
  --FHandlerDepth;
  Expect(TTok::kEnd);
  return Stamp(s, line);
}

TStmt* TCompiler::RaiseStmt() {
  const int line = Tok().FLine;
  Next();
  if (Kind() == TTok::tSemi || Kind() == TTok::kEnd || Kind() == TTok::kElse || Kind() == TTok::kExcept ||
      Kind() == TTok::kFinally || Kind() == TTok::kUntil) {
    if (FHandlerDepth == 0) Error(QStringLiteral("Re-raising an exception only allowed in exception handler"));
    return Stamp(A.Own<TFnStmt>([](TFrame& f) -> TFlow {
      TRuntime& rt = *f.FRt;
      if (rt.FHandling.empty()) RaiseScript(rt, QStringLiteral("Exception"), QStringLiteral("Re-raising an exception only allowed in exception handler"));
      throw TScriptError{rt.FHandling.back(), rt.FModule, rt.FLine};
    }), line);
  }
  TExpr* e = Expression();
  if (IsErr(e)) return nullptr;
  if (e->FType->FKind != TTypeKind::tkClass) {
    Error(QStringLiteral("Class type required"));
    return nullptr;
  }
  return Stamp(A.Own<TFnStmt>([e](TFrame& f) -> TFlow {
    TValue v = e->Eval(f);
    if (!AsObject(v)) RaiseScript(*f.FRt, QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: raise of nil"));
    RaiseScriptObj(*f.FRt, std::move(v));
  }), line);
}

TStmt* TCompiler::WithStmt() {
  const int line = Tok().FLine;
  Next();
  struct TItem { TExpr* FExpr; int FSlot; bool FRef; };
  std::vector<TItem> items;
  const size_t withBase = FWith.size();
  do {
    TExpr* e = Expression();
    if (IsErr(e)) continue;
    const TType* t = e->FType;
    if (t->FKind != TTypeKind::tkRecord && t->FKind != TTypeKind::tkClass) {
      Error(QStringLiteral("Record, object or class type required"));
      continue;
    }
    const int slot = NewTemp();
    const bool ref = t->FKind == TTypeKind::tkRecord && e->IsLValue();
    items.push_back({e, slot, ref});
    FWith.push_back({t, slot, FCtx->FLevel, ref});
  } while (Accept(TTok::tComma));
  Expect(TTok::kDo);
  TStmt* body = Statement();
  FWith.resize(withBase);
  return Stamp(A.Own<TFnStmt>([items, body](TFrame& f) {
    for (const TItem& it : items) {
      if (it.FRef) f.FSlots[it.FSlot] = TValue::Ref(it.FExpr->Addr(f));
      else f.FSlots[it.FSlot] = it.FExpr->Eval(f);
    }
    return body ? body->Exec(f) : TFlow::fNormal;
  }), line);
}

// ======================================================================================
// Declarations

TValue TCompiler::ConstValue(TExpr* e, const char* aWhat) {
  e = Materialize(e);
  if (IsErr(e)) return TValue();
  e = Fold(e);
  if (auto* c = dynamic_cast<TConstExpr*>(e)) return c->FValue;
  Error(QString::fromLatin1(aWhat));
  return TValue();
}

std::int64_t TCompiler::ConstInt(TExpr* e) {
  TValue v = ConstValue(e);
  return v.AsInt();
}

void TCompiler::DeclSections(bool aAllowRoutines) {
  while (!ErrorsFull()) {
    const size_t before = FPos;
    try {
      switch (Kind()) {
        case TTok::kConst: Next(); ConstSection(); continue;
        case TTok::kType: Next(); TypeSection(); continue;
        case TTok::kVar: Next(); VarSection(); continue;
        case TTok::kUses:
          Next();
          do { ExpectIdent(); while (Accept(TTok::tDot)) ExpectIdent(); if (Accept(TTok::kIn)) Expect(TTok::tString); } while (Accept(TTok::tComma));
          Expect(TTok::tSemi);
          continue;
        case TTok::kProcedure:
        case TTok::kFunction:
        case TTok::kConstructor:
        case TTok::kDestructor:
        case TTok::kClass:
          if (!aAllowRoutines) return;
          RoutineDecl();
          continue;
        case TTok::kLabel:
          Fail(QStringLiteral("GOTO and labels are not supported"));
        default:
          return;
      }
    } catch (const TAbort&) {
      if (ErrorsFull()) throw;
      SkipTo({TTok::tSemi});
      Accept(TTok::tSemi);
      if (FPos == before) Next();
    }
  }
}

void TCompiler::ConstSection() {
  while (Kind() == TTok::tIdent) {
    const int line = Tok().FLine, col = Tok().FCol;
    const QString name = ExpectIdent();
    const TType* type = nullptr;
    if (Accept(TTok::tColon)) type = ParseType();
    Expect(TTok::tEq);
    TValue value;
    const TType* vt = type;
    if (type && (type->FKind == TTypeKind::tkStaticArray || type->FKind == TTypeKind::tkRecord) && Kind() == TTok::tLParen) {
      // (a, b, c) for arrays, (f1: v; f2: v) for records
      Next();
      auto* ag = new TAggregate(type);
      value = TValue::Heap(ag);
      if (type->FKind == TTypeKind::tkStaticArray) {
        do {
          ag->FItems.push_back(ConstValue(Convert(Expression(), type->FBase)));
        } while (Accept(TTok::tComma));
        if (std::int64_t(ag->FItems.size()) != type->FHigh - type->FLow + 1) Error(QStringLiteral("Number of elements differs from declaration"));
        ag->FItems.resize(size_t(type->FHigh - type->FLow + 1));
      } else {
        for (const TField& fl : type->FFields) ag->FItems.push_back(DefaultValue(fl.FType));
        while (Kind() == TTok::tIdent) {
          const QString fname = ExpectIdent();
          Expect(TTok::tColon);
          TExpr* fe = Expression();
          bool found = false;
          for (const TField& fl : type->FFields)
            if (Lower(fl.FName) == Lower(fname)) { ag->FItems[size_t(fl.FSlot)] = ConstValue(Convert(fe, fl.FType)); found = true; }
          if (!found) Error(QStringLiteral("Undeclared identifier: '%1'").arg(fname));
          if (!Accept(TTok::tSemi)) break;
        }
      }
      Expect(TTok::tRParen);
    } else {
      TExpr* e = Expression();
      if (type) e = Convert(e, type);
      e = Materialize(e);
      if (!IsErr(e)) {
        if (!vt) vt = e->FType;
        if (auto* ctor = dynamic_cast<TCtorExpr*>(e)) e = SetCtor(ctor, nullptr), vt = e->FType;
        value = ConstValue(e);
      } else {
        vt = T.Error;
      }
    }
    Expect(TTok::tSemi);
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skConst, name);
    s->FType = vt ? vt : T.Error;
    s->FConst = value;
    Declare(s, line, col);
  }
}

void TCompiler::TypeSection() {
  while (Kind() == TTok::tIdent) {
    const int line = Tok().FLine, col = Tok().FCol;
    const QString name = ExpectIdent();
    Expect(TTok::tEq);
    Accept(TTok::kType);
    // "class;" forward declarations and completions of them
    TClassInfo* forward = nullptr;
    if (TSymbol* old = FScope->FindLocal(Lower(name)); old && old->FKind == TSymbol::TKind::skType &&
                                                      old->FType->FKind == TTypeKind::tkClass && !old->FType->FClass->FDeclared)
      forward = old->FType->FClass;
    if (Kind() == TTok::kClass && Peek().FKind == TTok::tSemi) {
      Next();
      Next();
      if (!forward) {
        TClassInfo* c = NewClassType(A, name, SysRef().FTObject);
        c->FDeclared = false;
        TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
        s->FType = c->FType;
        Declare(s, line, col);
      }
      continue;
    }
    const TType* t = nullptr;
    if (Kind() == TTok::kClass && Peek().FKind != TTok::kOf) {
      t = ParseClassType(name, forward);
      if (!forward) {
        // declared before its body so that members can name it
      }
    } else {
      t = ParseType(name);
      if (t && t->FName.isEmpty()) const_cast<TType*>(t)->FName = name;
      TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
      s->FType = t ? t : T.Error;
      Declare(s, line, col);
    }
    Expect(TTok::tSemi);
  }
}

void TCompiler::VarSection() {
  if (!FProgram) Fail(QStringLiteral("Variables cannot be declared here"));
  while (Kind() == TTok::tIdent) {
    std::vector<std::tuple<QString, int, int>> names;
    do {
      const int line = Tok().FLine, col = Tok().FCol;
      names.push_back({ExpectIdent(), line, col});
    } while (Accept(TTok::tComma));
    Expect(TTok::tColon);
    const TType* t = ParseType();
    TExpr* init = nullptr;
    const int iline = Tok().FLine;
    if (Accept(TTok::tEq)) init = Convert(Expression(), t);
    Expect(TTok::tSemi);
    for (auto& [n, l, c] : names) {
      TSymbol* s = NewVar(n, t, l, c);
      if (init && !IsErr(init)) {
        TExpr* target = SlotExpr(t, s->FLevel, s->FSlot, false);
        FInits.push_back(Stamp(A.Own<TAssignStmt>(target, init), iline));
      }
    }
  }
}

const TType* TCompiler::ParseType(const QString& aName) {
  TNestGuard g(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Type too complex"));
  Accept(TTok::kPacked);
  switch (Kind()) {
    case TTok::kString:
      Next();
      if (Accept(TTok::tLBrack)) { ConstInt(Expression()); Expect(TTok::tRBrack); }
      return T.String;
    case TTok::tCaret: {
      Next();
      ParseType();
      return T.Pointer;
    }
    case TTok::kArray: {
      Next();
      if (Accept(TTok::tLBrack)) {
        std::vector<const TType*> ranges;
        do {
          const TType* it = ParseType();
          if (!it->IsOrdinal()) { Error(QStringLiteral("Ordinal type required")); it = T.Integer; }
          ranges.push_back(it);
        } while (Accept(TTok::tComma));
        Expect(TTok::tRBrack);
        Expect(TTok::kOf);
        const TType* elem = ParseType();
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
          TType* a = NewType(TTypeKind::tkStaticArray);
          a->FIndex = *it;
          a->FLow = (*it)->FLow;
          a->FHigh = (*it)->FHigh;
          if (a->FHigh - a->FLow + 1 > (std::int64_t(1) << 31) || a->FHigh < a->FLow) {
            Error(QStringLiteral("Data type too large"));
            a->FHigh = a->FLow;
          }
          a->FBase = elem;
          elem = a;
        }
        return elem;
      }
      Expect(TTok::kOf);
      if (Accept(TTok::kConst)) return T.ArrayOfConst;
      const TType* elem = ParseType();
      TType* a = NewType(TTypeKind::tkDynArray, aName);
      a->FBase = elem;
      return a;
    }
    case TTok::kSet: {
      Next();
      Expect(TTok::kOf);
      const TType* e = ParseType();
      if (!e->IsOrdinal()) Error(QStringLiteral("Ordinal type required"));
      else if (e->FLow < 0 || (e->FHigh > 255 && e->FKind != TTypeKind::tkChar)) Error(QStringLiteral("Sets may have at most 256 elements"));
      TType* s = NewType(TTypeKind::tkSet, aName);
      s->FBase = e;
      return s;
    }
    case TTok::kRecord:
      return ParseRecordType(aName);
    case TTok::kClass: {
      Next();
      Expect(TTok::kOf);
      const int line = Tok().FLine, col = Tok().FCol;
      const QString cn = ExpectIdent();
      TSymbol* s = Lookup(cn);
      if (!s || s->FKind != TSymbol::TKind::skType || s->FType->FKind != TTypeKind::tkClass) {
        ErrorAt(s ? QStringLiteral("Class type required") : QStringLiteral("Undeclared identifier: '%1'").arg(cn), line, col);
        return T.Error;
      }
      return s->FType->FClass->FRefType;
    }
    case TTok::kProcedure:
    case TTok::kFunction: {
      const bool isFn = Kind() == TTok::kFunction;
      Next();
      return ParseProcType(isFn);
    }
    case TTok::tLParen: {
      Next();
      TType* e = NewType(TTypeKind::tkEnum, aName);
      e->FBase = nullptr;
      std::int64_t next = 0;
      std::int64_t hi = -1;
      do {
        const int line = Tok().FLine, col = Tok().FCol;
        const QString n = ExpectIdent();
        if (Accept(TTok::tEq)) next = ConstInt(Expression());
        while (e->FEnumNames.size() < next) e->FEnumNames << QString();
        e->FEnumNames << n;
        TSymbol* s = A.NewSymbol(TSymbol::TKind::skConst, n);
        s->FType = e;
        s->FConst = TValue::Int(next);
        Declare(s, line, col);
        hi = std::max(hi, next);
        ++next;
      } while (Accept(TTok::tComma));
      Expect(TTok::tRParen);
      e->FLow = 0;
      e->FHigh = hi;
      e->FSize = 1;
      return e;
    }
    case TTok::tIdent: {
      TSymbol* s = Lookup(Tok().FText);
      if (s && s->FKind == TSymbol::TKind::skType && Peek().FKind != TTok::tDotDot) {
        Next();
        return s->FType;
      }
      if (!s && Peek().FKind != TTok::tDotDot && Peek().FKind != TTok::tDot) {
        Error(QStringLiteral("Undeclared identifier: '%1'").arg(Tok().FText));
        Next();
        return T.Error;
      }
      [[fallthrough]];
    }
    default: {
      // a subrange of constants
      TExpr* lo = Expression();
      Expect(TTok::tDotDot);
      TExpr* hi = Expression();
      if (IsErr(lo) || IsErr(hi)) return T.Error;
      if (!lo->FType->IsOrdinal()) { Error(QStringLiteral("Ordinal type required")); return T.Error; }
      const TType* host = lo->FType->OrdinalHost();
      hi = Convert(hi, host->FKind == TTypeKind::tkInteger ? hi->FType : host);
      const std::int64_t a = ConstInt(lo), b = ConstInt(hi);
      if (b < a) Error(QStringLiteral("Low bound exceeds high bound"));
      TType* t = NewType(host->FKind, aName);
      *t = *host;
      t->FName = aName;
      t->FBase = host->FKind == TTypeKind::tkInteger ? host : host;
      t->FLow = a;
      t->FHigh = b;
      if (host->FKind == TTypeKind::tkInteger) t->FBase = (a >= std::numeric_limits<std::int32_t>::min() && b <= std::numeric_limits<std::int32_t>::max()) ? T.Integer : T.Int64;
      return t;
    }
  }
}

const TType* TCompiler::ParseProcType(bool isFn) {
  auto* sig = A.NewSignature();
  if (Accept(TTok::tLParen)) {
    ParseParams(*sig);
    Expect(TTok::tRParen);
  }
  if (isFn) {
    Expect(TTok::tColon);
    sig->FResult = ParseType();
  }
  TType* t = NewType(TTypeKind::tkProc);
  t->FSig = sig;
  if (Accept(TTok::kOf)) {
    Expect(TTok::kObject);
    t->FOfObject = true;
  }
  return t;
}

const TType* TCompiler::ParseRecordType(const QString& aName) {
  Expect(TTok::kRecord);
  TType* t = NewType(TTypeKind::tkRecord, aName);
  while (Kind() == TTok::tIdent) {
    const QString low = Lower(Tok().FText);
    if (low == QLatin1String("private") || low == QLatin1String("public") || low == QLatin1String("strict")) { Next(); continue; }
    std::vector<std::tuple<QString, int, int>> names;
    do {
      const int line = Tok().FLine, col = Tok().FCol;
      names.push_back({ExpectIdent(), line, col});
    } while (Accept(TTok::tComma));
    Expect(TTok::tColon);
    const TType* ft = ParseType();
    for (auto& [n, l, c] : names) {
      for (const TField& fl : t->FFields)
        if (Lower(fl.FName) == Lower(n)) ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(n), l, c);
      t->FFields.push_back({n, ft, int(t->FFields.size())});
    }
    if (!Accept(TTok::tSemi)) break;
  }
  if (Kind() == TTok::kCase) Fail(QStringLiteral("Variant records are not supported"));
  Expect(TTok::kEnd);
  return t;
}

void TCompiler::ParseParams(TSignature& sig) {
  if (Kind() == TTok::tRParen) return;
  do {
    TParamMode mode = TParamMode::pmValue;
    if (Accept(TTok::kVar)) mode = TParamMode::pmVar;
    else if (Accept(TTok::kConst)) mode = TParamMode::pmConst;
    else if (IsIdent("out") && Peek().FKind == TTok::tIdent) { Next(); mode = TParamMode::pmOut; }
    QStringList names;
    do {
      names << ExpectIdent();
    } while (Accept(TTok::tComma));
    const TType* t = T.Untyped;
    if (Accept(TTok::tColon)) {
      if (Kind() == TTok::kArray && Peek().FKind == TTok::kOf) {
        Next();
        Next();
        if (Accept(TTok::kConst)) t = T.ArrayOfConst;
        else {
          const TType* elem = ParseType();
          // "array of TVarRec" is the host's spelling of "array of const"
          t = elem->FName.compare(QLatin1String("TVarRec"), Qt::CaseInsensitive) == 0 && elem->FKind == TTypeKind::tkVariant
                  ? T.ArrayOfConst
                  : OpenArrayOf(elem);
        }
      } else {
        t = ParseType();
      }
    } else if (mode == TParamMode::pmValue) {
      FailExpected(QStringLiteral("':'"));
    }
    TValue def;
    bool hasDef = false;
    if (Accept(TTok::tEq)) {
      def = ConstValue(Convert(Expression(), t));
      hasDef = true;
    }
    for (const QString& n : names) {
      TParam p;
      p.FName = n;
      p.FType = t;
      p.FMode = mode;
      p.FHasDefault = hasDef;
      p.FDefault = def;
      sig.FParams.push_back(std::move(p));
    }
  } while (Accept(TTok::tSemi));
}

// Parses a routine heading from its keyword to the directives after the ';'.
TRoutine* TCompiler::ParseHeader(TClassInfo* aOwner, bool aInClassBody, QString* aQualifiedClass) {
  TRoutine* r = A.NewRoutine();
  r->FModule = FModule;
  bool isClassMethod = false;
  if (Accept(TTok::kClass)) isClassMethod = true;
  switch (Kind()) {
    case TTok::kProcedure: r->FKind = TRoutineKind::rkProcedure; break;
    case TTok::kFunction: r->FKind = TRoutineKind::rkFunction; break;
    case TTok::kConstructor: r->FKind = TRoutineKind::rkConstructor; break;
    case TTok::kDestructor: r->FKind = TRoutineKind::rkDestructor; break;
    default: FailExpected(QStringLiteral("'PROCEDURE'"));
  }
  Next();
  r->FIsClassMethod = isClassMethod;
  r->FLine = Tok().FLine;
  r->FCol = Tok().FCol;
  r->FName = ExpectIdent();
  if (!aInClassBody && Accept(TTok::tDot)) {
    if (aQualifiedClass) *aQualifiedClass = r->FName;
    r->FName = ExpectIdent();
  }
  (void)aOwner;
  if (Accept(TTok::tLParen)) {
    ParseParams(r->FSig);
    Expect(TTok::tRParen);
  }
  if (r->FKind == TRoutineKind::rkFunction) {
    if (Accept(TTok::tColon)) r->FSig.FResult = ParseType();
    else if (!aQualifiedClass || aQualifiedClass->isEmpty()) FailExpected(QStringLiteral("':'"));
  }
  Accept(TTok::tSemi);
  // directives
  while (Kind() == TTok::tIdent) {
    const QString d = Lower(Tok().FText);
    if (d == QLatin1String("overload")) r->FOverload = true;
    else if (d == QLatin1String("forward")) r->FForward = true;
    else if (d == QLatin1String("virtual") || d == QLatin1String("dynamic")) r->FVirtual = true;
    else if (d == QLatin1String("override")) { r->FVirtual = true; r->FVmtIndex = -2; }
    else if (d == QLatin1String("abstract")) r->FAbstract = true;
    else if (d == QLatin1String("reintroduce") || d == QLatin1String("static") || d == QLatin1String("stdcall") ||
             d == QLatin1String("cdecl") || d == QLatin1String("register") || d == QLatin1String("inline") ||
             d == QLatin1String("pascal") || d == QLatin1String("safecall") || d == QLatin1String("final"))
      ;
    else break;
    Next();
    Accept(TTok::tSemi);
  }
  return r;
}

const TType* TCompiler::ParseClassType(const QString& name, TClassInfo* forward) {
  const int line = Tok().FLine, col = Tok().FCol;
  Expect(TTok::kClass);
  if (IsIdent("abstract") || IsIdent("sealed")) Next();
  TClassInfo* parent = SysRef().FTObject;
  if (Accept(TTok::tLParen)) {
    const int pl = Tok().FLine, pc = Tok().FCol;
    const QString pn = ExpectIdent();
    TSymbol* ps = Lookup(pn);
    if (!ps) ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(pn), pl, pc);
    else if (ps->FKind != TSymbol::TKind::skType || ps->FType->FKind != TTypeKind::tkClass) ErrorAt(QStringLiteral("Class type required"), pl, pc);
    else if (!ps->FType->FClass->FDeclared) ErrorAt(QStringLiteral("Type '%1' is not yet completely defined").arg(pn), pl, pc);
    else parent = ps->FType->FClass;
    while (Accept(TTok::tComma)) ExpectIdent();  // interfaces are accepted and ignored
    Expect(TTok::tRParen);
  }
  TClassInfo* c;
  if (forward) {
    c = forward;
    c->FParent = parent;
    c->FFieldCount = parent->FFieldCount;
    c->FVmt = parent->FVmt;
    c->FHostBacked = parent->FHostBacked;
    c->FHostDeleter = parent->FHostDeleter;
    c->FDeclared = true;
  } else {
    c = NewClassType(A, name, parent);
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
    s->FType = c->FType;
    Declare(s, line, col);
  }
  if (Kind() == TTok::tSemi) return c->FType;  // "class(TParent);"
  while (Kind() != TTok::kEnd && Kind() != TTok::tEOF) {
    const size_t before = FPos;
    try {
      if (Kind() == TTok::tIdent) {
        const QString low = Lower(Tok().FText);
        if (low == QLatin1String("private") || low == QLatin1String("protected") || low == QLatin1String("public") ||
            low == QLatin1String("published") || low == QLatin1String("strict") || low == QLatin1String("automated")) {
          Next();
          continue;
        }
        // fields
        std::vector<std::tuple<QString, int, int>> names;
        do {
          const int l = Tok().FLine, cc = Tok().FCol;
          names.push_back({ExpectIdent(), l, cc});
        } while (Accept(TTok::tComma));
        Expect(TTok::tColon);
        const TType* ft = ParseType();
        Expect(TTok::tSemi);
        for (auto& [n, l, cc] : names) {
          const QString key = Lower(n);
          if (c->FMembers.contains(key)) { ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(n), l, cc); continue; }
          TMember m{TMember::TKind::mkField, {n, ft, c->FFieldCount++}, {}, nullptr, TValue(), nullptr};
          c->FMembers.insert(key, m);
        }
        continue;
      }
      if (Kind() == TTok::kVar) { Next(); continue; }
      if (Kind() == TTok::kProcedure || Kind() == TTok::kFunction || Kind() == TTok::kConstructor ||
          Kind() == TTok::kDestructor || (Kind() == TTok::kClass && Peek().FKind != TTok::kVar)) {
        TRoutine* r = ParseHeader(c, true, nullptr);
        r->FLevel = 1;
        if (r->FVmtIndex == -2) {
          r->FVmtIndex = -1;
          const TMember* m = parent->Find(Lower(r->FName));
          TRoutine* base = nullptr;
          if (m && m->FKind == TMember::TKind::mkMethod)
            for (TRoutine* cand : m->FMethods)
              if (cand->FVmtIndex >= 0 && SameSignature(cand->FSig, r->FSig)) base = cand;
          if (!base && m && m->FKind == TMember::TKind::mkMethod)
            for (TRoutine* cand : m->FMethods)
              if (cand->FVmtIndex >= 0 && cand->FSig.FParams.size() == r->FSig.FParams.size()) base = cand;
          if (!base) ErrorAt(QStringLiteral("Method '%1' not found in base class").arg(r->FName), r->FLine, r->FCol);
          else r->FVmtIndex = base->FVmtIndex;
        }
        if (r->FAbstract) r->FDefined = true;
        AddMethod(c, r);
        FForwards.push_back({r, FToks[before]});
        continue;
      }
      if (Kind() == TTok::kProperty) {
        Next();
        const int pl = Tok().FLine, pc = Tok().FCol;
        TProperty* p = A.NewProperty();
        p->FName = ExpectIdent();
        if (Accept(TTok::tLBrack)) {
          TSignature sig;
          ParseParams(sig);
          p->FIndexParams = sig.FParams;
          Expect(TTok::tRBrack);
        }
        const TMember* inheritedProp = nullptr;
        if (Accept(TTok::tColon)) p->FType = ParseType();
        else {
          inheritedProp = parent->Find(Lower(p->FName));
          if (inheritedProp && inheritedProp->FKind == TMember::TKind::mkProperty) *p = *inheritedProp->FProperty;
          else ErrorAt(QStringLiteral("Property '%1' does not exist in base class").arg(p->FName), pl, pc);
          if (!p->FType) p->FType = T.Error;
        }
        auto accessor = [&](bool write) {
          const int al = Tok().FLine, ac = Tok().FCol;
          const QString an = ExpectIdent();
          const TMember* m = c->Find(Lower(an));
          if (!m) { ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(an), al, ac); return; }
          if (m->FKind == TMember::TKind::mkField) {
            if (!p->FIndexParams.empty()) { ErrorAt(QStringLiteral("Incompatible types"), al, ac); return; }
            (write ? p->FWriteField : p->FReadField) = m->FField.FSlot;
            return;
          }
          if (m->FKind == TMember::TKind::mkMethod) {
            const size_t want = p->FIndexParams.size() + (write ? 1 : 0);
            for (TRoutine* r : m->FMethods)
              if (r->FSig.FParams.size() == want && (write || r->FSig.FResult)) {
                (write ? p->FWrite : p->FRead) = r;
                return;
              }
          }
          ErrorAt(QStringLiteral("Incompatible types"), al, ac);
        };
        while (Kind() == TTok::tIdent) {
          const QString d = Lower(Tok().FText);
          if (d == QLatin1String("read")) { Next(); accessor(false); }
          else if (d == QLatin1String("write")) { Next(); accessor(true); }
          else if (d == QLatin1String("default")) {
            Next();
            if (Kind() != TTok::tSemi) ConstValue(Expression());
            else if (!p->FIndexParams.empty()) { p->FDefault = true; c->FDefaultProperty = p; }
          } else if (d == QLatin1String("stored") || d == QLatin1String("index")) { Next(); Expression(); }
          else if (d == QLatin1String("nodefault")) Next();
          else break;
        }
        Expect(TTok::tSemi);
        if (IsIdent("default")) {
          Next();
          Expect(TTok::tSemi);
          p->FDefault = true;
          c->FDefaultProperty = p;
        }
        TMember m{TMember::TKind::mkProperty, {}, {}, p, TValue(), nullptr};
        c->FMembers.insert(Lower(p->FName), m);
        continue;
      }
      if (Kind() == TTok::kConst) {
        Next();
        while (Kind() == TTok::tIdent) {
          const QString cn = ExpectIdent();
          Expect(TTok::tEq);
          TExpr* e = Expression();
          Expect(TTok::tSemi);
          TMember m{TMember::TKind::mkClassConst, {}, {}, nullptr, ConstValue(e), e->FType};
          c->FMembers.insert(Lower(cn), m);
        }
        continue;
      }
      FailExpected(QStringLiteral("'END'"));
    } catch (const TAbort&) {
      if (ErrorsFull()) throw;
      SkipTo({TTok::tSemi, TTok::kEnd});
      Accept(TTok::tSemi);
      if (FPos == before) Next();
    }
  }
  Expect(TTok::kEnd);
  return c->FType;
}

void TCompiler::RoutineDecl() {
  const TToken start = Tok();
  QString clsName;
  TRoutine* r = ParseHeader(nullptr, false, &clsName);
  const int level = FCtx && FCtx->FRoutine ? FCtx->FLevel + 1 : 1;
  r->FLevel = level;
  if (!clsName.isEmpty()) {
    // implementation of a method declared in a class
    TSymbol* cs = Lookup(clsName);
    if (!cs || cs->FKind != TSymbol::TKind::skType || cs->FType->FKind != TTypeKind::tkClass) {
      ErrorAt(QStringLiteral("Undeclared identifier: '%1'").arg(clsName), start.FLine, start.FCol);
      SkipTo({TTok::kBegin});
      if (Kind() == TTok::kBegin) { CompoundStmt(); Accept(TTok::tSemi); }
      return;
    }
    TClassInfo* c = cs->FType->FClass;
    auto it = c->FMembers.find(Lower(r->FName));
    TRoutine* decl = nullptr;
    if (it != c->FMembers.end() && it->FKind == TMember::TKind::mkMethod) {
      for (TRoutine* m : it->FMethods)
        if (!m->FDefined && (m->FSig.FParams.empty() == r->FSig.FParams.empty() || it->FMethods.size() == 1)) {
          if (it->FMethods.size() == 1 || SameSignature(m->FSig, r->FSig) ||
              (r->FSig.FParams.empty() && !r->FSig.FResult)) { decl = m; break; }
        }
      if (!decl)
        for (TRoutine* m : it->FMethods)
          if (SameSignature(m->FSig, r->FSig)) decl = m;
    }
    if (!decl) {
      ErrorAt(QStringLiteral("Method identifier expected"), r->FLine, r->FCol);
      decl = r;
      decl->FOwner = c;
    } else if (decl->FAbstract) {
      ErrorAt(QStringLiteral("Abstract methods must not have an implementation"), r->FLine, r->FCol);
    }
    RoutineBody(decl, c);
    return;
  }
  // a plain routine: complete a forward declaration or declare a new one
  TRoutine* target = r;
  if (TSymbol* s = FScope->FindLocal(Lower(r->FName)); s && s->FKind == TSymbol::TKind::skRoutine) {
    for (TRoutine* old : s->FRoutines)
      if (!old->FDefined && !old->IsHost() && (SameSignature(old->FSig, r->FSig) || (r->FSig.FParams.empty() && s->FRoutines.size() == 1))) {
        target = old;
        break;
      }
    if (target == r && !r->FOverload && !s->FRoutines.empty() && !s->FRoutines[0]->FOverload)
      ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName), r->FLine, r->FCol);
  } else if (TSymbol* s2 = FScope->FindLocal(Lower(r->FName))) {
    (void)s2;
    ErrorAt(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName), r->FLine, r->FCol);
  }
  if (target == r) AddRoutineToScope(A, FScope, r);
  if (FInterface) r->FForward = true;
  if (r->FForward && target == r) {
    FForwards.push_back({r, start});
    return;
  }
  RoutineBody(target, nullptr);
}

void TCompiler::RoutineBody(TRoutine* r, TClassInfo* cls) {
  TNestGuard nest(FNesting);
  if (FNesting > MaxNesting) Fail(QStringLiteral("Routines nested too deeply"));
  if (r->FDefined && !r->FAbstract) {
    Error(QStringLiteral("Identifier redeclared: '%1'").arg(r->FName));
  }
  TRoutineCtx ctx;
  ctx.FRoutine = r;
  ctx.FLevel = cls ? 1 : r->FLevel;
  if (cls) r->FLevel = 1;
  ctx.FNextSlot = 2 + int(r->FSig.FParams.size());
  ctx.FClass = cls;
  ctx.FClassMethod = r->FIsClassMethod;
  ctx.FOuter = FCtx;
  TScope* saved = FScope;
  FScope = A.NewScope(FScope);
  ctx.FScope = FScope;
  TRoutineCtx* savedCtx = FCtx;
  FCtx = &ctx;
  auto savedWith = std::move(FWith);
  FWith.clear();
  for (size_t i = 0; i < r->FSig.FParams.size(); ++i) {
    const TParam& p = r->FSig.FParams[i];
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, p.FName);
    s->FType = p.FType;
    s->FLevel = ctx.FLevel;
    s->FSlot = r->ParamSlot(int(i));
    s->FByRef = p.IsByRef();
    s->FReadOnly = p.FMode == TParamMode::pmConst;
    Declare(s, r->FLine, r->FCol);
  }
  if (r->FSig.FResult) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, QStringLiteral("Result"));
    s->FType = r->FSig.FResult;
    s->FLevel = ctx.FLevel;
    s->FSlot = 0;
    FScope->FNames.insert(QStringLiteral("result"), s);
  }
  if (cls) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skVar, QStringLiteral("Self"));
    s->FType = r->FIsClassMethod ? cls->FRefType : cls->FType;
    s->FLevel = ctx.FLevel;
    s->FSlot = 1;
    FScope->FNames.insert(QStringLiteral("self"), s);
  }
  r->FDefined = true;
  auto savedInits = std::move(FInits);
  FInits.clear();
  try {
    DeclSections(true);
    TCompound* body = CompoundStmt();
    if (!FInits.empty()) body->FList.insert(body->FList.begin(), FInits.begin(), FInits.end());
    r->FBody = body;
    Expect(TTok::tSemi);
  } catch (const TAbort&) {
    FInits = std::move(savedInits);
    FCtx = savedCtx;
    FScope = saved;
    FWith = std::move(savedWith);
    r->FFrameSize = std::max(r->FFrameSize, ctx.FNextSlot);
    throw;
  }
  FInits = std::move(savedInits);
  r->FFrameSize = ctx.FNextSlot;
  FCtx = savedCtx;
  FScope = saved;
  FWith = std::move(savedWith);
}

// ======================================================================================
// Modules

void TCompiler::CompileModule(TScope* aScope) {
  FScope = aScope;
  TRoutineCtx main;
  main.FLevel = 0;
  main.FScope = aScope;
  FCtx = &main;
  TCompound* block = A.Own<TCompound>();
  try {
    if (Accept(TTok::kProgram)) {
      ExpectIdent();
      if (Accept(TTok::tLParen)) { SkipTo({TTok::tRParen}); Expect(TTok::tRParen); }
      Expect(TTok::tSemi);
    } else if (Accept(TTok::kUnit)) {
      ExpectIdent();
      Expect(TTok::tSemi);
      if (Accept(TTok::kInterface)) {
        FInterface = true;
        DeclSections(true);
        FInterface = false;
      }
      Expect(TTok::kImplementation);
    }
    DeclSections(true);
    TStmt* body = nullptr;
    if (Kind() == TTok::kBegin) {
      body = CompoundStmt();
      if (Kind() != TTok::tEOF) Expect(TTok::tDot);
    } else if (Accept(TTok::kInitialization)) {
      body = StatementList({TTok::kFinalization, TTok::kEnd});
      if (Accept(TTok::kFinalization)) StatementList({TTok::kEnd});
      Expect(TTok::kEnd);
      Expect(TTok::tDot);
    } else if (Kind() == TTok::kEnd) {
      Next();
      Expect(TTok::tDot);
    } else if (Kind() != TTok::tEOF) {
      // statements without "begin ... end." run as the main block
      body = StatementList({TTok::tEOF});
    }
    block->FList.insert(block->FList.end(), FInits.begin(), FInits.end());
    if (body) block->FList.push_back(body);
  } catch (const TAbort&) {
  }
  FCtx = nullptr;
  if (!ErrorsFull())
    for (auto& [r, tok] : FForwards)
      if (!r->FDefined && !r->IsHost()) {
        try {
          ErrorAt(QStringLiteral("Unsatisfied forward or external declaration: '%1'")
                      .arg(r->FOwner ? r->FOwner->FName + QLatin1Char('.') + r->FName : r->FName),
                  tok.FLine, tok.FCol);
        } catch (const TAbort&) {
          break;
        }
      }
  if (FProgram) {
    FProgram->FMain.push_back(block);
    FProgram->FMainFrameSize.push_back(main.FNextSlot);
  }
}

void TCompiler::CompileDeclarationsOnly(TScope* aScope) {
  FScope = aScope;
  try {
    DeclSections(true);
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("Declaration"));
  } catch (const TAbort&) {
  }
  for (auto& [r, tok] : FForwards)
    if (!r->FDefined && !r->IsHost() && !r->FAbstract) {
      try {
        ErrorAt(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->FName), tok.FLine, tok.FCol);
      } catch (const TAbort&) {
        break;
      }
    }
}

TRoutine* TCompiler::RoutineHeaderOnly(TScope* aScope, QString& aError) {
  FScope = aScope;
  const size_t before = FErrors.size();
  TRoutine* r = nullptr;
  try {
    r = ParseHeader(nullptr, true, nullptr);
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("end of declaration"));
  } catch (const TAbort&) {
    r = nullptr;
  }
  if (FErrors.size() > before) {
    aError = FErrors[before].FMessage;
    return nullptr;
  }
  return r;
}

const TType* TCompiler::TypeOnly(TScope* aScope, QString& aError) {
  FScope = aScope;
  const size_t before = FErrors.size();
  const TType* t = nullptr;
  try {
    t = ParseType();
    if (Kind() != TTok::tEOF) FailExpected(QStringLiteral("end of type"));
  } catch (const TAbort&) {
    t = nullptr;
  }
  if (FErrors.size() > before) {
    aError = FErrors[before].FMessage;
    return nullptr;
  }
  return t;
}

#include "platform/pascal/intrinsics.inc"

}  // namespace

bool CompileProgram(TProgram& aProgram, TScope* aOuter, const std::vector<TModuleSource>& aModules,
                    std::vector<TCompileError>& aErrors) {
  TScope* scope = aProgram.FArena.NewScope(aOuter);
  const size_t before = aErrors.size();
  for (size_t i = 0; i < aModules.size(); ++i) {
    aProgram.FModules << aModules[i].FName;
    TCompiler c(aProgram.FArena, &aProgram, aErrors);
    c.SetSource(aModules[i].FCode, int(i));
    try {
      c.CompileModule(scope);
    } catch (const TAbort&) {
    }
  }
  return aErrors.size() == before;
}

bool CompileDeclarations(TArena& aArena, TScope* aTarget, const QString& aText, std::vector<TCompileError>& aErrors) {
  const size_t before = aErrors.size();
  TCompiler c(aArena, nullptr, aErrors);
  try {
    c.SetSource(aText, 0);
    c.CompileDeclarationsOnly(aTarget);
  } catch (const TAbort&) {
  }
  return aErrors.size() == before;
}

TRoutine* ParseRoutineHeader(TArena& aArena, TScope* aLookup, const QString& aDecl, QString& aError) {
  std::vector<TCompileError> errors;
  TCompiler c(aArena, nullptr, errors);
  try {
    c.SetSource(aDecl, 0);
  } catch (const TAbort&) {
  }
  if (!errors.empty()) {
    aError = errors[0].FMessage;
    return nullptr;
  }
  return c.RoutineHeaderOnly(aLookup, aError);
}

const TType* ParseTypeName(TArena& aArena, TScope* aLookup, const QString& aText, QString& aError) {
  std::vector<TCompileError> errors;
  TCompiler c(aArena, nullptr, errors);
  try {
    c.SetSource(aText, 0);
  } catch (const TAbort&) {
  }
  if (!errors.empty()) {
    aError = errors[0].FMessage;
    return nullptr;
  }
  return c.TypeOnly(aLookup, aError);
}

}  // namespace vlx::pascal

// ======================================================================================
// The System scope

namespace vlx::pascal {

namespace {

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

TSystem* BuildSystem() {
  auto* sys = new TSystem;
  gSys = sys;
  TArena& A = sys->FArena;
  TScope* scope = A.NewScope(nullptr);
  sys->FScope = scope;
  TStdTypes& T = sys->T;
  auto addType = [&](const QString& name, const TType* t) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skType, name);
    s->FType = t;
    scope->FNames.insert(name.toLower(), s);
  };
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
  T.Error = A.NewType(TTypeKind::tkError, QStringLiteral("<error>"));
  T.Void = A.NewType(TTypeKind::tkVoid, QStringLiteral("procedure"));
  T.Integer = intType("Integer", 4, true, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  T.Int64 = intType("Int64", 8, true, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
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
    T.Nil = A.NewType(TTypeKind::tkNil, QStringLiteral("Pointer"));
    T.Untyped = A.NewType(TTypeKind::tkUntyped, QStringLiteral("untyped"));
    T.ArrayOfConst = A.NewType(TTypeKind::tkArrayOfConst, QStringLiteral("array of const"));
    T.EmptySet = A.NewType(TTypeKind::tkSet, QStringLiteral("Set"));
    addType(QStringLiteral("Variant"), T.Variant);
    addType(QStringLiteral("OleVariant"), T.Variant);
    addType(QStringLiteral("TVarRec"), A.NewType(TTypeKind::tkVariant, QStringLiteral("TVarRec")));
    addType(QStringLiteral("Pointer"), T.Pointer);
  }
  T.Double = floatType("Double", TFloatKind::fkDouble);
  T.Single = floatType("Single", TFloatKind::fkSingle);
  T.Extended = floatType("Extended", TFloatKind::fkExtended);
  T.Currency = floatType("Currency", TFloatKind::fkCurrency);
  T.DateTime = floatType("TDateTime", TFloatKind::fkDouble);
  addType(QStringLiteral("Real"), T.Double);
  addType(QStringLiteral("TDate"), T.DateTime);
  addType(QStringLiteral("TTime"), T.DateTime);
  for (const char* n : {"LongInt", "NativeInt", "THandle", "TColor", "HRESULT"}) addType(QString::fromLatin1(n), T.Integer);
  for (const char* n : {"LongWord", "DWORD", "NativeUInt"}) addType(QString::fromLatin1(n), T.Cardinal);
  addType(QStringLiteral("WordBool"), T.Boolean);
  addType(QStringLiteral("LongBool"), T.Boolean);
  addType(QStringLiteral("ByteBool"), T.Boolean);
  for (const char* n : {"WideChar", "AnsiChar"}) addType(QString::fromLatin1(n), T.Char);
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
  for (auto& [name, id] : IntrinsicNames()) {
    TSymbol* s = A.NewSymbol(TSymbol::TKind::skIntrinsic, QString::fromLatin1(name));
    s->FIntrinsic = id;
    scope->FNames.insert(s->FName.toLower(), s);
  }
  // TObject and its methods
  TClassInfo* obj = NewClassType(A, QStringLiteral("TObject"), nullptr);
  sys->FTObject = obj;
  T.TObject = obj->FType;
  const_cast<TType*>(obj->FRefType)->FName = QStringLiteral("TClass");
  T.TClass = obj->FRefType;
  addType(QStringLiteral("TObject"), obj->FType);
  addType(QStringLiteral("TClass"), obj->FRefType);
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
  method(QStringLiteral("procedure Free;"), [](TCallArgs& a) { FreeObject(a.Runtime(), a.Self()); })->FNilSelfOk = true;
  auto classOf = [](TCallArgs& a) -> TClassInfo* {
    if (TClassInfo* c = a.Self().C()) return c;
    return a.SelfObj()->FClass;
  };
  method(QStringLiteral("class function ClassName: string;"), [classOf](TCallArgs& a) { a.SetResult(classOf(a)->FName); });
  method(QStringLiteral("class function ClassType: TClass;"), [classOf](TCallArgs& a) { a.SetResult(TValue::Class(classOf(a))); });
  method(QStringLiteral("class function ClassParent: TClass;"), [classOf](TCallArgs& a) { a.SetResult(TValue::Class(classOf(a)->FParent)); });
  method(QStringLiteral("class function InheritsFrom(AClass: TClass): Boolean;"), [classOf](TCallArgs& a) {
    TClassInfo* other = a.Arg(0).C();
    a.SetResult(other != nullptr && classOf(a)->InheritsFrom(other));
  });
  method(QStringLiteral("class function ClassNameIs(const Name: string): Boolean;"),
         [classOf](TCallArgs& a) { a.SetResult(rtl::SameText(classOf(a)->FName, a.Str(0))); });
  // the exception classes, written in Pascal
  std::vector<TCompileError> errors;
  TCompiler c(A, nullptr, errors);
  c.SetSource(QString::fromLatin1(kPrelude), 0);
  c.CompileDeclarationsOnly(scope);
  if (!errors.empty()) qFatal("prelude: %s (line %d)", qPrintable(errors[0].FMessage), errors[0].FLine);
  TSymbol* exc = scope->FindLocal(QStringLiteral("exception"));
  sys->FException = exc->FType->FClass;
  T.Exception = exc->FType;
  for (auto it = scope->FNames.constBegin(); it != scope->FNames.constEnd(); ++it) {
    const TSymbol* s = it.value();
    if (s->FKind == TSymbol::TKind::skType && s->FType->FKind == TTypeKind::tkClass &&
        s->FType->FClass->InheritsFrom(sys->FException))
      sys->FExceptionClasses.insert(it.key(), s->FType->FClass);
  }
  return sys;
}

}  // namespace

const TSystem& System() {
  static TSystem* sys = BuildSystem();
  return *sys;
}

}  // namespace vlx::pascal
