/*
 * Takes one run from start-up to its exit code. Run initialises the systems, parses the command
 * line, opens the log and then chooses between help, the build or script command and the window.
 * The commands and the window share one frame: modules are created, the application is loaded and
 * localised, the work is done, and the application is unloaded before the modules are freed, also
 * when an exception passes through. Lower methods report serious failures by throwing, and Run or
 * DoHandleWindow turns the exception into error lines.
 */
#include "shell/application.h"

#include <QFile>
#include <QFileInfo>

#include "app/project_controller.h"
#include "app/scripts/script_texts.h"
#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "generation/generator_info.h"
#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"
#include "shell/loader.h"
#include "shell/run_session.h"
#include "shell/window_module.h"

namespace vlx::shell {

namespace {
const QString GlobalTag = QStringLiteral("Global");

// The project controller and the data connection module of a command run: made in that order and
// freed in the other, whatever happens between.
class TCommandModules {
 public:
  // If CreateModules throws, the object was never complete and its destructor does not run, so
  // FreeModules is not called.
  explicit TCommandModules(app::TVlxAppSession& aSession) : FSession(aSession) { FSession.CreateModules(); }
  ~TCommandModules() { FSession.FreeModules(); }
  // A copy would free the same session's modules a second time.
  TCommandModules(const TCommandModules&) = delete;
  TCommandModules& operator=(const TCommandModules&) = delete;

 private:
  app::TVlxAppSession& FSession;
};

}  // namespace

// The cast also gives null for an empty pointer, so a data session that was not injected raises
// the same exception as one of the wrong type.
TVlxRunSession& TVlxCliServiceApplication::Session() const {
  auto* session = dynamic_cast<TVlxRunSession*>(FDataSession.get());
  if (!session) throw rtl::Exception(QStringLiteral("The run's data session is not the session of a run"));
  return *session;
}

QString TVlxCliServiceApplication::QuotedForm(const QString& aMessage, const QString& aValue) {
  return rtl::Format(QStringLiteral("%s: \"%s\""), {aMessage, aValue});
}

services::TVlxCliServiceLoggingLevel TVlxCliServiceApplication::LoggingLevelOf(
    generation::TVlxGeneratorLogType aLogType) {
  using generation::TVlxGeneratorLogType;
  switch (aLogType) {
    case TVlxGeneratorLogType::ltInfo: return services::TVlxCliServiceLoggingLevel::llInfo;
    case TVlxGeneratorLogType::ltWarning: return services::TVlxCliServiceLoggingLevel::llWarning;
    case TVlxGeneratorLogType::ltError: return services::TVlxCliServiceLoggingLevel::llError;
    case TVlxGeneratorLogType::ltText:
    case TVlxGeneratorLogType::ltDebug:
    case TVlxGeneratorLogType::ltVolatile: return services::TVlxCliServiceLoggingLevel::llVerbose;
  }
  // Reached only by a value outside the enumerators above.
  return services::TVlxCliServiceLoggingLevel::llVerbose;
}

void TVlxCliServiceApplication::DoOnGeneratorLog(const QString& aLogLines, generation::TVlxGeneratorLogType aLogType) {
  FSvcLogging->Log(aLogLines, LoggingLevelOf(aLogType), GlobalTag);
}

void TVlxCliServiceApplication::InitSystems() {
  FSvcLocalization->InitLocalizationSystem();
  FSvcStrings->InitStringSystem();
}

// The namespace qualifier is needed: without it the method would call itself without end.
bool TVlxCliServiceApplication::HasDisplay() const { return shell::HasDisplay(); }

int TVlxCliServiceApplication::Run() {
  // Failure is the starting value, so each early return below reports 1 without setting it.
  int result = 1;
  try {
    InitSystems();
  } catch (const std::exception& e) {
    DisplayCommandLineError(QuotedForm(QStringLiteral("Internal Error"), rtl::ExceptionMessage(e)));
    return result;
  }

  if (!FSvcCommandLine->Parse()) {
    DisplayCommandLineError(FSvcCommandLine->GetErrorText());
    return result;
  }
  const QString command = FSvcCommandLine->GetCommand();

  // The log is opened only after a successful parse, so a faulty command line is reported without
  // opening it.
  try {
    FSvcLogging->InitLogging();
  } catch (const std::exception& e) {
    DisplayCommandLineError(QuotedForm(QStringLiteral("Log initialization error"), rtl::ExceptionMessage(e)));
    return result;
  }

  // General help returns before any module is created or any display is looked for.
  if (FOptionsGlobal->GetShowHelp()) {
    FSvcConsole->AllocConsole();
    FSvcCommandLine->DisplayUsage(QString(), true);
    return 0;
  }

  // Case is ignored, so "BUILD" works too. Any other command text, including an empty one, leads
  // to the window.
  const bool isBuild = rtl::SameText(command, QStringLiteral("build"));
  if (isBuild || rtl::SameText(command, QStringLiteral("script"))) {
    FSvcConsole->AllocConsole();
    try {
      // Declared outside the inner try, so its destructor runs after UnloadApplication on both the
      // normal and the failing path.
      TCommandModules modules(Session());
      // Stands before the inner try: when loading itself throws, UnloadApplication is not called
      // and only the modules are freed.
      LoadApplication(Session());
      try {
        FSvcLocalization->LocalizeFormsAndModules();
        result = isBuild ? DoHandleBuild() : DoHandleScript();
      } catch (...) {
        UnloadApplication(Session());
        throw;
      }
      UnloadApplication(Session());
    } catch (const std::exception& e) {
      DisplayCommandLineError(rtl::ExceptionMessage(e));
    }
    return result;
  }
  return DoHandleWindow();
}

// Also called before InitLogging has run or after it failed, so the logging service has to accept
// lines in that state.
void TVlxCliServiceApplication::DisplayCommandLineError(const QString& aMessage) {
  const QString command = FSvcCommandLine->GetCommand();
  FSvcConsole->AllocConsole();
  FSvcCommandLine->DisplayHeader();
  FSvcLogging->LogError(QStringLiteral("Invalid command line"), ServiceName());
  FSvcLogging->LogError(aMessage, ServiceName());
  FSvcLogging->LogRaw(QString());
  FSvcCommandLine->DisplayUsage(command, false);
}

int TVlxCliServiceApplication::DoHandleBuild() {
  // Tested before the project is opened, so the help needs no valid project path.
  if (FOptionsBuild->GetShowHelp()) {
    FSvcCommandLine->DisplayUsage(QStringLiteral("build"), true);
    return 0;
  }
  FSvcCommandLine->DisplayHeader();
  OpenCommandProject();
  return GenerateSelectedBuilds();
}

void TVlxCliServiceApplication::OpenCommandProject() {
  const QString path = FOptionsGlobal->GetProjectPath();
  // A missing project controller counts as a refusal and leads to the exception below.
  if (Session().ProjectController && Session().ProjectController->OpenProject(path, false, false)) return;
  // A silent run showed no notification: the reason is an error line all the same.
  if (Session().ProjectController && FOptionsGlobal->GetIsSilent() && !Session().ProjectController->LastOpenRefusal().isEmpty())
    FSvcLogging->LogError(Session().ProjectController->LastOpenRefusal(), GlobalTag);
  throw rtl::Exception(QuotedForm(QStringLiteral("Invalid or missing project file specified"), path));
}

QString TVlxCliServiceApplication::ReadScriptFile(const QString& aFileName) {
  // Opened without text mode, so the decoder receives the bytes as stored, line ends included.
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw rtl::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFileName, file.errorString()));
  return rtl::DecodeTextBytes(file.readAll());
}

int TVlxCliServiceApplication::DoHandleScript() {
  if (FOptionsScript->GetShowHelp()) {
    FSvcCommandLine->DisplayUsage(QStringLiteral("script"), true);
    return 0;
  }
  FSvcCommandLine->DisplayHeader();
  const QString content = FOptionsScript->GetScriptContent();
  const QString fileName = FOptionsScript->GetScriptFileName();
  if (content.isEmpty() && fileName.isEmpty())
    throw rtl::Exception(QStringLiteral(
        "Both the \"execute\" and \"file\" command line options are empty. Make sure you specify one of them."));
  // A file name is checked even when script content is given as well, although the content then
  // takes precedence and the file is not read.
  if (!fileName.isEmpty() && !QFileInfo(fileName).isFile())
    throw rtl::Exception(QuotedForm(QStringLiteral("Invalid or missing script file specified"), fileName));
  // The project is optional here: a script may run without one, but a path that is given must
  // open.
  if (!FOptionsGlobal->GetProjectPath().isEmpty()) OpenCommandProject();

  FSvcLogging->LogInfo(QStringLiteral("Loading script content") + QStringLiteral("..."), GlobalTag);
  const QString text = !content.isEmpty() ? content : ReadScriptFile(fileName);
  // Stays 1 for an empty script, which is logged as a warning yet still fails the command.
  int result = 1;
  if (text.isEmpty()) {
    FSvcLogging->LogWarning(QStringLiteral("Empty script content or file. Aborting."), GlobalTag);
  } else {
    std::shared_ptr<IVlxCliServiceScripter> scripter = di::ServiceLocator<IVlxCliServiceScripter>();
    scripter->SetUseHtmlFilter(false);
    auto info = std::make_unique<generation::TVlxGeneratorInfo>(FDataSession.get());
    generation::TVlxGeneratorInfo* infoRef = info.get();
    // The scripter receives the address of the local pointer, not of the object, so both infoRef
    // and info have to outlive the script run.
    scripter->SetVariableAddress_GeneratorInfo(&infoRef);
    services::TVlxEventSubscription printing =
        scripter->OnPrint().Subscribe([this](const QString& aText) { FSvcLogging->LogRawText(aText); });
    result = BuildAndRunScript(*scripter, text) ? 0 : 1;
    FSvcLogging->EndRawText();
  }
  // Reached after empty and failed scripts as well, but not when an exception leaves the method.
  FSvcLogging->WaitForUserInput();
  return result;
}

bool TVlxCliServiceApplication::BuildScript(IVlxCliServiceScripter& aScripter, const QString& aScriptText) {
  FSvcLogging->LogInfo(app::ScriptBuildingText(), GlobalTag);
  bool compiled = false;
  try {
    // BuildAndRunScript already holds such a guard when it calls this method, so the two nest.
    // Being inside the try, this one is released before the closing line is logged.
    data::TVlxDataControlsUpdate suspended(Session().modDataConnection);
    aScripter.LoadFromString(aScriptText, QString());
    compiled = aScripter.CompileScript(true);
    if (!compiled) {
      const TVlxScriptMessageList& messages = aScripter.GetMessagesCompile();
      FSvcLogging->Log(app::ScriptBuildErrorsFormat(), {int(messages.size())},
                       services::TVlxCliServiceLoggingLevel::llError, GlobalTag);
      LogScriptMessages(messages);
    }
  } catch (...) {
    FSvcLogging->LogInfo(app::ScriptDoneText(), GlobalTag);
    throw;
  }
  FSvcLogging->LogInfo(app::ScriptDoneText(), GlobalTag);
  return compiled;
}

// The closing line appears once from BuildScript and once from here, even when the build failed
// and nothing ran.
bool TVlxCliServiceApplication::BuildAndRunScript(IVlxCliServiceScripter& aScripter, const QString& aScriptText) {
  bool ok = false;
  try {
    data::TVlxDataControlsUpdate suspended(Session().modDataConnection);
    if (BuildScript(aScripter, aScriptText)) {
      FSvcLogging->LogInfo(app::ScriptRunningText(), GlobalTag);
      ok = aScripter.RunScript(true);
      if (!ok) LogScriptMessages(aScripter.GetMessagesRuntime());
    }
  } catch (...) {
    FSvcLogging->LogInfo(app::ScriptDoneText(), GlobalTag);
    throw;
  }
  FSvcLogging->LogInfo(app::ScriptDoneText(), GlobalTag);
  return ok;
}

// The kind chooses only the message format. Levels other than warning and error take the
// information format but are still logged at their own level.
void TVlxCliServiceApplication::LogScriptMessages(const TVlxScriptMessageList& aMessages) {
  for (const TVlxScriptMessage& m : aMessages) {
    using generation::TVlxGeneratorScriptMessageKind;
    TVlxGeneratorScriptMessageKind kind = TVlxGeneratorScriptMessageKind::smInfo;
    if (m.kind == services::TVlxCliServiceLoggingLevel::llWarning) kind = TVlxGeneratorScriptMessageKind::smWarning;
    else if (m.kind == services::TVlxCliServiceLoggingLevel::llError) kind = TVlxGeneratorScriptMessageKind::smError;
    FSvcLogging->Log(app::ScriptMessageFormat(kind), {m.module, m.line, m.col, m.msg}, m.kind, GlobalTag);
  }
}

int TVlxCliServiceApplication::DoHandleWindow() {
  if (!HasDisplay()) {
    FSvcConsole->AllocConsole();
    FSvcLogging->LogError(QStringLiteral("No display is available: the main window cannot be shown. "
                                         "Use the build or script command, or --help."),
                          ServiceName());
    return 1;
  }
  int result = 1;
  try {
    // The window layer is a module; main opened it and it made the widget application.
    const TVlxWindowModule& window = OpenWindowModule();
    // Done before the modules are made and the application is loaded, so that the window layer's
    // services are registered by then.
    window.RegisterServices(di::GlobalContainer());
    TCommandModules modules(Session());
    LoadApplication(Session());
    try {
      FSvcLocalization->LocalizeFormsAndModules();
      // The window run's notifications are message dialogs.
      TVlxCliServiceUserNotification::SetMessageDialogPresenter(
          window.ShowMessageDialog);
      result = window.RunMainWindow(Session(), FOptionsGlobal->GetProjectPath());
    } catch (...) {
      // The presenter is a function of the window module. It is removed before unloading on both
      // paths, so that no notification raised while unloading opens a dialog.
      TVlxCliServiceUserNotification::SetMessageDialogPresenter(nullptr);
      UnloadApplication(Session());
      throw;
    }
    TVlxCliServiceUserNotification::SetMessageDialogPresenter(nullptr);
    UnloadApplication(Session());
  } catch (const std::exception& e) {
    // A failure to start or end the window: on the console, as the commands show theirs.
    FSvcConsole->AllocConsole();
    FSvcLogging->LogError(rtl::ExceptionMessage(e), ServiceName());
    // Needed because result may already hold the window's exit code when it is the unloading that
    // throws.
    result = 1;
  }
  return result;
}

}  // namespace vlx::shell
