/*
 * Compiles script modules and runs them against names supplied by the host. Registrations go into
 * a scope owned by the engine, whose parent is the registry's scope; Compile turns the collected
 * module texts into a program bound to that scope, and Run executes the main blocks with a runtime
 * that lives on its own stack. Reset discards scope and program together. While a run lasts, a
 * file-level pointer names the active engine, which lets host routines print without holding a
 * reference to it.
 */
#include "platform/pascal/engine.h"

#include <QHash>

#include "platform/pascal/compiler.h"
#include "platform/pascal/runtime.h"

namespace vlx::pascal {

namespace {
TPascalEngine* gRunning = nullptr;
// Starts at 1 because Run sets the current id back to 0 when no run is active.
std::uint64_t gNextRunId = 1;
}  // namespace

struct TPascalEngine::TImpl {
  TPascalRegistry& FRegistry;
  std::unique_ptr<TProgram> FProgram;  // declared after the arena: destroyed first
  std::unique_ptr<TArena> FArena;
  TScope* FScope = nullptr;
  std::vector<TModuleSource> FModules;
  std::vector<TPascalMessage> FErrors;
  TPascalRunError FLastError;
  bool FCompiled = false;
  // Maps a lower-case variable name to the place where the host keeps its object pointer, not to
  // the object.
  QHash<QString, void* const*> FAddresses;
  std::function<void(const QString&)> FOnPrint;
  std::function<void(const TPascalRunError&)> FOnException, FOnUnhandled;
  // Points to a local of Run, so it is set just while Run is executing.
  TRuntime* FRuntime = nullptr;

  explicit TImpl(TPascalRegistry& r) : FRegistry(r) { NewScope(); }
  // The program is released before the arena because it was compiled against the scope that lives
  // there. NewScope keeps the same order.
  ~TImpl() {
    FProgram.reset();
    FArena.reset();
  }
  void NewScope() {
    FProgram.reset();
    FArena = std::make_unique<TArena>();
    FScope = FArena->NewScope(FRegistry.Scope());
  }
  // A module index outside the program's list gives an empty module name: with two modules, -1 and
  // 2 both do.
  TPascalRunError ToRunError(const TScriptError& e) const {
    TPascalRunError r;
    r.FMessage = ExceptionObjMessage(e.FObj);
    r.FClassName = ExceptionObjClassName(e.FObj);
    r.FModule =
        FProgram && e.FModule >= 0 && e.FModule < FProgram->FModules.size() ? FProgram->FModules[e.FModule] : QString();
    r.FLine = e.FLine;
    return r;
  }
};

TPascalEngine::TPascalEngine(TPascalRegistry& aRegistry) : FImpl(std::make_unique<TImpl>(aRegistry)) {}
TPascalEngine::~TPascalEngine() {
  if (gRunning == this) gRunning = nullptr;
}

// The handlers and the last run error survive. Run holds references to the program and the scope,
// so Reset and Compile belong outside a run.
void TPascalEngine::Reset() {
  FImpl->NewScope();
  FImpl->FModules.clear();
  FImpl->FErrors.clear();
  FImpl->FAddresses.clear();
  FImpl->FCompiled = false;
}

void TPascalEngine::RegisterHeader(const QString& aDecl, THostFn aFn) {
  DeclareHostRoutine(*FImpl->FArena, FImpl->FScope, aDecl, std::move(aFn));
}

void TPascalEngine::RegisterVariable(const QString& aName, const QString& aTypeName, std::function<TValue()> aGet,
                                     std::function<void(const TValue&)> aSet) {
  QString err;
  const TType* t = ParseTypeName(*FImpl->FArena, FImpl->FScope, aTypeName, err);
  if (!t) throw EPascalRegistrationError(QStringLiteral("%1: %2").arg(aName, err));
  DeclareHostVariable(*FImpl->FArena, FImpl->FScope, aName, t, std::move(aGet), std::move(aSet));
}

void TPascalEngine::RegisterObjectVariable(const QString& aName, const QString& aClassName, void* const* aAddress) {
  QString err;
  const TType* t = ParseTypeName(*FImpl->FArena, FImpl->FScope, aClassName, err);
  if (!t || t->FKind != TTypeKind::tkClass)
    throw EPascalRegistrationError(QStringLiteral("%1: class type required").arg(aName));
  TClassInfo* cls = t->FClass;
  const QString key = aName.toLower();
  FImpl->FAddresses.insert(key, aAddress);
  TImpl* impl = FImpl.get();
  DeclareHostVariable(
      *FImpl->FArena, FImpl->FScope, aName, t,
      [impl, key, cls]() {
        void* const* addr = impl->FAddresses.value(key, nullptr);
        return addr ? WrapHostObject(cls, *addr) : TValue();
      },
      nullptr);
}

void TPascalEngine::SetHostAddress(const QString& aName, void* const* aAddress) {
  const QString key = aName.toLower();
  // Names that were not registered as object variables are ignored, not added.
  if (FImpl->FAddresses.contains(key)) FImpl->FAddresses.insert(key, aAddress);
}

void TPascalEngine::AddModule(const QString& aName) {
  for (const TModuleSource& m : FImpl->FModules)
    if (m.FName.compare(aName, Qt::CaseInsensitive) == 0) return;
  FImpl->FModules.push_back({aName, QString()});
}

void TPascalEngine::AddCode(const QString& aModule, const QString& aText) {
  for (TModuleSource& m : FImpl->FModules)
    if (m.FName.compare(aModule, Qt::CaseInsensitive) == 0) {
      // Pieces are joined without a separator, so "x := 1" followed by "2;" becomes "x := 12;".
      // The caller supplies the line breaks.
      m.FCode += aText;
      return;
    }
  FImpl->FModules.push_back({aModule, aText});
}

bool TPascalEngine::Compile() {
  FImpl->FErrors.clear();
  FImpl->FProgram = std::make_unique<TProgram>();
  std::vector<TCompileError> errors;
  const bool ok = CompileProgram(*FImpl->FProgram, FImpl->FScope, FImpl->FModules, errors);
  for (const TCompileError& e : errors)
    FImpl->FErrors.push_back(
        {e.FMessage, e.FModule < int(FImpl->FModules.size()) ? FImpl->FModules[size_t(e.FModule)].FName : QString(),
         e.FLine, e.FCol});
  FImpl->FCompiled = ok;
  // After a failed compile no program remains, not even the previous one, and Run reports that the
  // script is not compiled.
  if (!ok) FImpl->FProgram.reset();
  return ok;
}

bool TPascalEngine::IsCompiled() const { return FImpl->FCompiled; }
const std::vector<TPascalMessage>& TPascalEngine::Errors() const { return FImpl->FErrors; }
const TPascalRunError& TPascalEngine::LastError() const { return FImpl->FLastError; }

bool TPascalEngine::Run() {
  FImpl->FLastError = TPascalRunError();
  if (!FImpl->FCompiled || !FImpl->FProgram) {
    FImpl->FLastError.FMessage = QStringLiteral("The script is not compiled");
    FImpl->FLastError.FClassName = QStringLiteral("Exception");
    return false;
  }
  TProgram& prog = *FImpl->FProgram;
  TRuntime rt;
  rt.FModules = &prog.FModules;
  TImpl* impl = FImpl.get();
  // The handler is looked up through impl at each print, so one replaced during a run is used from
  // then on.
  rt.FPrint = [impl](const QString& s) {
    if (impl->FOnPrint && !s.isEmpty()) impl->FOnPrint(s);
  };
  rt.FOnException = [impl](const TScriptError& e) {
    if (impl->FOnException) impl->FOnException(impl->ToRunError(e));
  };
  TScope* scope = FImpl->FScope;
  rt.FFindClass = [scope](const QString& name) -> TClassInfo* {
    TSymbol* s = scope->Find(name.toLower());
    return s && s->FKind == TSymbol::TKind::skType && s->FType->FKind == TTypeKind::tkClass ? s->FType->FClass
                                                                                            : nullptr;
  };
  InitStackLimit(rt);
  const std::uint64_t runId = gNextRunId++;
  SetCurrentRunId(runId);
  // The extra element keeps the vector from being empty, so data() is usable even when the program
  // has no globals.
  std::vector<TValue> globals(size_t(prog.FGlobalCount) + 1);
  rt.FGlobals = globals.data();
  prog.FGlobals = globals.data();
  TPascalEngine* previous = gRunning;
  gRunning = this;
  FImpl->FRuntime = &rt;
  bool ok = true;
  auto unhandled = [&](const TScriptError& e) {
    ok = false;
    FImpl->FLastError = FImpl->ToRunError(e);
    if (FImpl->FOnUnhandled) FImpl->FOnUnhandled(FImpl->FLastError);
  };
  try {
    for (size_t i = 0; i < prog.FMain.size(); ++i) {
      // A frame has at least two slots, as slot 0 is Result and slot 1 is Self: a size of 0
      // becomes 2, a size of 5 stays 5. An exception leaves the whole loop, so the main blocks of
      // later modules do not run.
      TFrameGuard g(rt, std::max(prog.FMainFrameSize[i], 2));
      TFrame f{g.FSlots, nullptr, &rt};
      prog.FMain[i]->Exec(f);
    }
  } catch (const TScriptError& e) {
    unhandled(e);
  } catch (const std::exception& e) {
    unhandled(ErrorFromHost(rt, &e));
  }
  gRunning = previous;
  FImpl->FRuntime = nullptr;
  // Values held by the runtime and the globals are dropped first; then the objects still belonging
  // to this run are released, while its id is still current.
  rt.FHandling.clear();
  globals.clear();
  prog.FGlobals = nullptr;
  ReleaseObjectsOfRun(runId);
  SetCurrentRunId(0);
  return ok;
}

void TPascalEngine::SetOnPrint(std::function<void(const QString&)> aHandler) { FImpl->FOnPrint = std::move(aHandler); }
void TPascalEngine::SetOnException(std::function<void(const TPascalRunError&)> aHandler) {
  FImpl->FOnException = std::move(aHandler);
}
void TPascalEngine::SetOnUnhandledException(std::function<void(const TPascalRunError&)> aHandler) {
  FImpl->FOnUnhandled = std::move(aHandler);
}

TPascalEngine* TPascalEngine::Running() { return gRunning; }

bool TPascalEngine::PrintToRunning(const QString& aText) {
  // False means that no script is running. Empty text or an absent handler still gives true,
  // though nothing is delivered.
  if (!gRunning || !gRunning->FImpl->FRuntime) return false;
  if (!aText.isEmpty() && gRunning->FImpl->FOnPrint) gRunning->FImpl->FOnPrint(aText);
  return true;
}

}  // namespace vlx::pascal
