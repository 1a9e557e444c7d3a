// What one run of vlx6 does: initialise the systems, parse the command line, open the log, then
// print an error, show the help, run the build or script command, or start the window.
#pragma once

#include <memory>

#include "data/session/data_session.h"
#include "generation/generator_types.h"
#include "platform/di/container.h"
#include "services/localization.h"
#include "services/options/options.h"
#include "services/strings.h"
#include "shared/vlx_service.h"
#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/debug_logging.h"
#include "shell/logging.h"
#include "shell/scripter/scripter.h"

namespace vlx::shell {

class TVlxRunSession;

class IVlxCliServiceApplication : public virtual IVlxService {
 public:
  // The process exit code: 0 on success, 1 on failure.
  virtual int Run() = 0;
};

class TVlxCliServiceApplication : public TVlxService, public IVlxCliServiceApplication {
  VLX_CLASS_NAME(TVlxCliServiceApplication)
 public:
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionsBuild);
    aInjector.Field(FOptionsGlobal);
    aInjector.Field(FOptionsScript);
    aInjector.Field(FSvcCommandLine);
    aInjector.Field(FSvcConsole);
    aInjector.Field(FSvcDebugLogging);
    aInjector.Field(FSvcLocalization);
    aInjector.Field(FSvcLogging);
    aInjector.Field(FSvcStrings);
    aInjector.Field(FDataSession);
  }

  int Run() override;

  // The quoted form of a message and a value: "%s: \"%s\"".
  static QString QuotedForm(const QString& aMessage, const QString& aValue);

  // The generators' log handler: the text at the level its type maps to, under the tag "Global".
  void DoOnGeneratorLog(const QString& aLogLines, generation::TVlxGeneratorLogType aLogType);
  static services::TVlxCliServiceLoggingLevel LoggingLevelOf(generation::TVlxGeneratorLogType aLogType);

 protected:
  // Localisation, then strings (the string system refuses to start before localisation).
  virtual void InitSystems();
  // Whether a window can be shown (a display server, or Qt's offscreen platform).
  virtual bool HasDisplay() const;

 private:
  int DoHandleBuild();
  // Opens the global options' project through the project controller; raises the quoted
  // "Invalid or missing project file specified" when it does not open. A silent run, which shows
  // no notification, logs the project controller's reason first as an error line.
  void OpenCommandProject();
  // The build job of the command's selection and overrides, shown on the command line; the exit
  // code.
  int GenerateSelectedBuilds();
  int DoHandleScript();
  // Loads and compiles the script, logging the compile messages; "Done." in every case.
  bool BuildScript(IVlxCliServiceScripter& aScripter, const QString& aScriptText);
  // BuildScript, then the run with its messages; true when both succeeded.
  bool BuildAndRunScript(IVlxCliServiceScripter& aScripter, const QString& aScriptText);
  void LogScriptMessages(const TVlxScriptMessageList& aMessages);
  int DoHandleWindow();
  void DisplayCommandLineError(const QString& aMessage);
  // The text of a script file: byte-order mark, else UTF-8, else Windows-1252.
  static QString ReadScriptFile(const QString& aFileName);

  std::shared_ptr<services::IVlxCliOptionsBuild> FOptionsBuild;
  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionsGlobal;
  std::shared_ptr<services::IVlxCliOptionsScript> FOptionsScript;
  std::shared_ptr<IVlxCliServiceCommandLine> FSvcCommandLine;
  std::shared_ptr<IVlxCliServiceConsole> FSvcConsole;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceLocalization> FSvcLocalization;
  std::shared_ptr<services::IVlxCliServiceLogging> FSvcLogging;
  std::shared_ptr<services::IVlxCliServiceStrings> FSvcStrings;
  std::shared_ptr<data::TVlxDataSession> FDataSession;

 private:
  // The run's session (the data session with the project controller and the parts of the layers above).
  TVlxRunSession& Session() const;
};

}  // namespace vlx::shell
