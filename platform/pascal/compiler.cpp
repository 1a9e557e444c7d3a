// The compiler's core: shared type helpers, tokens, errors and scopes, and the entry points.
#include "platform/pascal/compiler.h"

#include "platform/pascal/compiler_internal.h"

namespace vlx::pascal {

// Supplies what the parser stands on: type names, scope lookup, arena allocation, class and method
// tables, and the entry points that run a TCompiler over text. An entry point builds a compiler on
// the caller's arena, loads tokens with SetSource, then calls one parse method. Scope keys are
// lower case, and Lookup walks from the innermost scope outwards. ErrorAt throws TAbort once the
// error list is full; CompileProgram and CompileDeclarations catch it and judge success by whether
// the list grew. The arena owns every object it hands out, so those pointers live as long as it
// does.
TSystem* gSys = nullptr;  // set as soon as the System scope starts to be built
using comp::Lower;

// Code that runs while the System scope is being built gets the unfinished object through gSys
// rather than calling System() again from inside its own construction.
const TSystem& SysRef() { return gSys ? *gSys : System(); }

// ======================================================================================
// Shared helpers outside the compiler class

QString TType::DisplayName() const {
  // A declared name wins; the kind only matters for unnamed types. An unnamed static array with
  // bounds 1 and 10 over Integer reads "array[1..10] of Integer", and a missing element type
  // leaves the end blank.
  if (!FName.isEmpty()) return FName;
  switch (FKind) {
    case TTypeKind::tkDynArray: return QStringLiteral("array of ") + (FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkOpenArray: return QStringLiteral("array of ") + (FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkStaticArray:
      return QStringLiteral("array[%1..%2] of %3").arg(FLow).arg(FHigh).arg(FBase ? FBase->DisplayName() : QString());
    case TTypeKind::tkSet: return QStringLiteral("Set");
    case TTypeKind::tkProc: return QStringLiteral("Procedure");
    case TTypeKind::tkRecord: return QStringLiteral("record");
    case TTypeKind::tkEnum: return QStringLiteral("enumeration");
    case TTypeKind::tkInteger: return QStringLiteral("Integer");
    default: return QStringLiteral("?");
  }
}

// Gives the fewest arguments a call may pass: two parameters, one with a default, make 1.
// ConvertCost uses a result of 0 to see that a routine can stand for its own call.
int TSignature::RequiredCount() const {
  int n = 0;
  for (const TParam& p : FParams)
    if (!p.FHasDefault) ++n;
  return n;
}

QString TSignature::Text() const {
  QStringList parts;
  for (const TParam& p : FParams) {
    QString m = p.FMode == TParamMode::pmVar     ? QStringLiteral("var ")
                : p.FMode == TParamMode::pmConst ? QStringLiteral("const ")
                : p.FMode == TParamMode::pmOut   ? QStringLiteral("out ")
                                                 : QString();
    // An untyped parameter shows its name alone, so a signature may read "(const A: Integer; var
    // B): Boolean".
    parts << m + p.FName +
                 (p.FType && p.FType->FKind != TTypeKind::tkUntyped ? QStringLiteral(": ") + p.FType->DisplayName()
                                                                    : QString());
  }
  QString r =
      parts.isEmpty() ? QString() : QStringLiteral("(") + parts.join(QStringLiteral("; ")) + QStringLiteral(")");
  if (FResult) r += QStringLiteral(": ") + FResult->DisplayName();
  return r;
}

void TScope::DeclarePending(const QString& aLower) {
  auto it = FPending.find(aLower);
  if (it == FPending.end()) return;
  // The callbacks are moved out and the entry erased before they run: they may look up or declare
  // names in this scope, which could invalidate the iterator or start the same declaration twice.
  std::vector<std::function<void()>> declare = std::move(it.value());
  FPending.erase(it);
  // If the name was declared in the meantime, that symbol stays and the pending callbacks are
  // dropped.
  if (FNames.contains(aLower)) return;
  for (std::function<void()>& d : declare) d();
}

TSymbol* TScope::FindAfterMiss(const QString& aLower) {
  // A name of an outer scope is found there, as it would be after the registrations. A nested
  // type ("outer.inner") is looked up after its outer class was found, which ran them if needed.
  if (aLower.contains(u'.') || (FParent && FParent->Find(aLower))) return nullptr;
  // Cleared before the call, so that the callback runs once and lookups it makes here don't start
  // it again. FOnMiss must be set on entry, since calling an empty std::function throws. The early
  // return above leaves it in place for a later miss.
  std::function<void()> onMiss = std::move(FOnMiss);
  FOnMiss = nullptr;
  onMiss();
  return FindLocal(aLower);
}

const TMember* TClassInfo::Find(const QString& aLowerName, const TClassInfo** aWhere) const {
  EnsureMembers();
  // The nearest class wins, so a member hides an ancestor's member of the same name. aWhere is
  // written only on success, and the result points into that class's FMembers, so it must not
  // outlive the entry.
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
  EnsureMembers();
  for (const TClassInfo* c = this; c; c = c->FParent)
    if (c->FDefaultProperty) return c->FDefaultProperty;
  return nullptr;
}

TArena::~TArena() {
  // Runs in reverse order of registration, so a later object goes before the earlier ones it may
  // refer to. Types, symbols and scopes are members, destroyed after this body, and so still exist
  // while the deleters run.
  for (auto it = FDeleters.rbegin(); it != FDeleters.rend(); ++it) it->second(it->first);
}
TType* TArena::NewType(TTypeKind k, const QString& n) {
  // The vector holds unique_ptrs, so growth moves the pointers and not the objects; addresses
  // handed out earlier stay valid. The other New methods rely on the same.
  FTypes.push_back(std::make_unique<TType>());
  FTypes.back()->FKind = k;
  FTypes.back()->FName = n;
  return FTypes.back().get();
}
TRoutine* TArena::NewRoutine() {
  FRoutines.push_back(std::make_unique<TRoutine>());
  return FRoutines.back().get();
}
TClassInfo* TArena::NewClass() {
  FClasses.push_back(std::make_unique<TClassInfo>());
  return FClasses.back().get();
}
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
TProperty* TArena::NewProperty() {
  FProperties.push_back(std::make_unique<TProperty>());
  return FProperties.back().get();
}
TSignature* TArena::NewSignature() {
  FSignatures.push_back(std::make_unique<TSignature>());
  return FSignatures.back().get();
}

bool SameSignature(const TSignature& a, const TSignature& b) {
  // Types are compared by address, so two separately made types of the same shape differ.
  // Parameter names and default values play no part.
  if (a.FParams.size() != b.FParams.size() || a.FResult != b.FResult) return false;
  for (size_t i = 0; i < a.FParams.size(); ++i)
    if (a.FParams[i].FType != b.FParams[i].FType || a.FParams[i].IsByRef() != b.FParams[i].IsByRef()) return false;
  return true;
}

void AddRoutineToScope(TArena& aArena, TScope* aScope, TRoutine* r) {
  const QString key = Lower(r->FName);
  TSymbol* s = aScope->FindLocal(key);
  if (s && s->FKind == TSymbol::TKind::skRoutine) {
    // An entry with the same signature that is not yet defined gives its place to the new routine,
    // so the overload list doesn't hold both. Any other routine is added as a further overload.
    for (TRoutine*& old : s->FRoutines)
      if (SameSignature(old->FSig, r->FSig) && !old->FDefined) {
        old = r;
        return;
      }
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
  // Each class gets two types that share one TClassInfo: one for instances and one for class
  // references, which SelfExpr uses inside class methods.
  TType* rt = aArena.NewType(TTypeKind::tkClassRef, QString());
  rt->FClass = c;
  rt->FName = QStringLiteral("class of ") + aName;
  c->FRefType = rt;
  if (aParent) {
    // Field count and virtual table are copied, so a slot number means the same method in parent
    // and child. The parent must have its fields and virtual methods by now, because later
    // additions to it don't reach this copy.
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
    // A new virtual method takes the next slot: with two inherited slots it gets index 2. An
    // override must arrive with FVmtIndex already set; index 1 then replaces entry 1 in this
    // class's table and leaves the parent's as it was.
    r->FVmtIndex = int(c->FVmt.size());
    c->FVmt.push_back(r);
  } else if (r->FVmtIndex >= 0) {
    if (r->FVmtIndex < int(c->FVmt.size())) c->FVmt[r->FVmtIndex] = r;
  }
  m.FMethods.push_back(r);
}

namespace comp {

// ======================================================================================
// Token helpers and errors

void TCompiler::SetSource(const QString& aText, int aModule) {
  std::vector<TLexError> lexErrors;
  FToks = Tokenize(aText, lexErrors);
  FPos = 0;
  // Must be set before the lexer's errors are reported, because ErrorAt stamps each one with
  // FModule.
  FModule = aModule;
  try {
    for (const TLexError& e : lexErrors) ErrorAt(e.FMessage, e.FLine, e.FCol);
  } catch (const TAbort&) {
    // the error list is full; the compile that follows stops at its first error
  }
}

void TCompiler::ErrorAt(const QString& aMsg, int aLine, int aCol) {
  if (ErrorsFull()) throw TAbort();
  // Only the first error at a position is kept, which drops follow-on errors at the same token.
  // The check for a full list comes first, so even a repeat aborts then.
  for (const TCompileError& e : FErrors)
    if (e.FModule == FModule && e.FLine == aLine && e.FCol == aCol) return;
  FErrors.push_back({aMsg, FModule, aLine, aCol});
}

void TCompiler::Expect(TTok k) {
  if (Kind() == k) {
    Next();
    return;
  }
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
    // Stops count only outside nested blocks, and the stop token is left unread. With ';' as the
    // stop, "begin x; end; y" skips the inner ';' at depth 1 and halts at the one after "end".
    if (depth == 0)
      for (TTok s : aStops)
        if (k == s) return;
    if (k == TTok::kBegin || k == TTok::kTry || k == TTok::kCase || k == TTok::kRecord) ++depth;
    else if (k == TTok::kEnd) {
      // This "end" closes a block opened before the skip began, so it is left for the caller.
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
  // Nested types come last, so a plain name in any enclosing scope wins over one.
  return NestedLookup(key);
}

// A type nested in the class being declared or in the class of the current method, or in
// their ancestors; such types are declared as "Outer.Inner".
TSymbol* TCompiler::NestedLookup(const QString& aLowerName) {
  // A class body being declared takes precedence; otherwise the nearest enclosing routine with a
  // class decides. Inside a method of TOuter, "titem" is searched as "touter.titem", then under
  // each ancestor's name.
  const TClassInfo* cls = FClassBody;
  for (TRoutineCtx* c = FCtx; c && !cls; c = c->FOuter) cls = c->FClass;
  for (; cls; cls = cls->FParent) {
    const QString key = Lower(cls->FName) + u'.' + aLowerName;
    for (TScope* s = FScope; s; s = s->FParent)
      if (TSymbol* sym = s->FindLocal(key)) return sym;
  }
  return nullptr;
}

void TCompiler::Declare(TSymbol* aSym, int aLine, int aCol) {
  const QString key = Lower(aSym->FName);
  // Only the current scope is checked, so an inner name may hide an outer one. On a clash the
  // first declaration stays.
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
    // Level -1 marks a global, which SlotExpr tests for. Variables declared outside a routine land
    // here even when a context exists.
    s->FLevel = -1;
    s->FSlot = FProgram ? FProgram->FGlobalCount++ : 0;
  } else {
    s->FLevel = FCtx->FLevel;
    s->FSlot = FCtx->FNextSlot++;
  }
  Declare(s, aLine, aCol);
  // The symbol is returned even if Declare reported a clash, so the caller can go on parsing.
  return s;
}

int TCompiler::NewTemp() {
  if (!FCtx) return 0;
  // Shares its counter with local variables, so a temporary never overlaps a local of the same
  // context.
  return FCtx->FNextSlot++;
}

TExpr* TCompiler::SlotExpr(const TType* t, int aLevel, int aSlot, bool aByRef) {
  // The node keeps the address of FGlobals rather than its value, because the array belongs to the
  // current run and is read when the node is evaluated.
  if (aLevel < 0) return A.Own<TGlobalVar>(t, &FProgram->FGlobals, aSlot);
  const int cur = FCtx ? FCtx->FLevel : 0;
  // Counts the enclosing frames to walk: code at level 3 that reads a variable of level 1 needs 2
  // hops, and 0 means its own frame.
  const int hops = cur - aLevel;
  if (aByRef) return A.Own<TRefVar>(t, aSlot, hops);
  if (hops == 0) return A.Own<TLocalVar>(t, aSlot);
  return A.Own<TOuterVar>(t, aSlot, hops);
}

TExpr* TCompiler::SelfExpr() {
  for (TRoutineCtx* c = FCtx; c; c = c->FOuter)
    if (c->FClass) {
      // Self sits in slot 1 of a method's frame. A routine nested in a method finds it by walking
      // outwards, and SlotExpr turns the level difference into hops.
      const TType* t = c->FClassMethod ? c->FClass->FRefType : c->FClass->FType;
      return SlotExpr(t, c->FLevel, 1, false);
    }
  return nullptr;
}

// One type of kind aKind over each element type, made on first use.
const TType* DerivedType(TArena& A, QHash<const TType*, const TType*>& aCache, TTypeKind aKind, const TType* e) {
  // One type for each element type is what lets types be compared by address: two uses of "array
  // of Integer" must give the same pointer.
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
  // Built once on first use and never deleted, so folding can use it at any time up to process
  // exit. All compilers share it.
  static TRuntime* rt = [] {
    auto* r = new TRuntime;
    r->FInCompile = true;
    return r;
  }();
  return *rt;
}

}  // namespace comp

using comp::TAbort;
using comp::TCompiler;

bool CompileProgram(TProgram& aProgram, TScope* aOuter, const std::vector<TModuleSource>& aModules,
                    std::vector<TCompileError>& aErrors) {
  // All modules are handed this one scope, in list order.
  TScope* scope = aProgram.FArena.NewScope(aOuter);
  const size_t before = aErrors.size();
  for (size_t i = 0; i < aModules.size(); ++i) {
    aProgram.FModules << aModules[i].FName;
    TCompiler c(aProgram.FArena, &aProgram, aErrors);
    c.SetSource(aModules[i].FCode, int(i));
    try {
      // An abort ends only the current module; the loop goes on with the next.
      c.CompileModule(scope);
    } catch (const TAbort&) {}
  }
  // Compares with the count at entry, since the caller's list may already hold errors.
  return aErrors.size() == before;
}

bool CompileDeclarations(TArena& aArena, TScope* aTarget, const QString& aText, std::vector<TCompileError>& aErrors) {
  const size_t before = aErrors.size();
  // There is no program here, so FProgram is null and variables get no global slots of their own.
  TCompiler c(aArena, nullptr, aErrors);
  try {
    c.SetSource(aText, 0);
    c.CompileDeclarationsOnly(aTarget);
  } catch (const TAbort&) {}
  return aErrors.size() == before;
}

TRoutine* ParseRoutineHeader(TArena& aArena, TScope* aLookup, const QString& aDecl, QString& aError) {
  std::vector<TCompileError> errors;
  TCompiler c(aArena, nullptr, errors);
  try {
    c.SetSource(aDecl, 0);
  } catch (const TAbort&) {}
  // A lexer error ends the call before any parsing, and only the first message is passed back.
  // ParseTypeName does the same.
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
  } catch (const TAbort&) {}
  if (!errors.empty()) {
    aError = errors[0].FMessage;
    return nullptr;
  }
  return c.TypeOnly(aLookup, aError);
}

}  // namespace vlx::pascal
