// Declares the commands and options of vlx6, parses the process's arguments once per run (each
// option calls its holder's operation), and prints the header and the usage texts through the
// logging service. An invalid command line is not a failure: Parse returns false and keeps the
// parser's error text.
#pragma once

#include <QStringList>
#include <memory>

#include "platform/cmdline/options_registry.h"
#include "platform/di/container.h"
#include "services/options/options.h"
#include "shared/vlx_service.h"
#include "shell/debug_logging.h"
#include "shell/logging.h"

namespace vlx::shell {

// Derives from the plain interface base, not IVlxService.
class IVlxCliServiceCommandLine {
 public:
  virtual ~IVlxCliServiceCommandLine() = default;
  virtual void DisplayHeader() = 0;
  virtual void DisplayUsage(const QString& aCommandText, bool doDisplayHeader) = 0;
  virtual QString GetCommand() const = 0;
  virtual QString GetErrorText() const = 0;
  virtual bool GetHasErrors() const = 0;
  virtual bool Parse() = 0;
};

class TVlxCliServiceCommandLine : public TVlxService, public IVlxCliServiceCommandLine {
  VLX_CLASS_NAME(TVlxCliServiceCommandLine)
 public:
  TVlxCliServiceCommandLine();
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionsBuild);
    aInjector.Field(FOptionsGlobal);
    aInjector.Field(FOptionsScript);
    aInjector.Field(FSvcDebugLogging);
    aInjector.Field(FSvcLogging);
  }

  void DisplayHeader() override;
  void DisplayUsage(const QString& aCommandText, bool doDisplayHeader) override;
  QString GetCommand() const override { return FCommand; }
  QString GetErrorText() const override { return FErrorText; }
  bool GetHasErrors() const override { return FHasErrors; }
  // Parses the process's arguments (after the program's own path).
  bool Parse() override;
  // Parses the given arguments; what Parse does with the process's.
  bool ParseArguments(const QStringList& aArguments);

  const cmdline::TOptionsRegistry& Registry() const { return FRegistry; }
  // Whether the arguments select no command (the window run); no option's action runs.
  static bool SelectsNoCommand(const QStringList& aArguments);
  // The program's own file name as the usage shows it.
  static QString ExecutableName();

 private:
  void DoSetupCommands();
  void DoSetupCommandGlobal();
  void DoSetupCommandBuild();
  void DoSetupCommandScript();
  void doEnumerateCommandOptions(const cmdline::TCommandDefinition& aCommand);

  std::shared_ptr<services::IVlxCliOptionsBuild> FOptionsBuild;
  std::shared_ptr<services::IVlxCliOptionsGlobal> FOptionsGlobal;
  std::shared_ptr<services::IVlxCliOptionsScript> FOptionsScript;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceLogging> FSvcLogging;
  QString FCommand;
  QString FErrorText;
  bool FHasErrors = false;
  cmdline::TOptionsRegistry FRegistry;
};

}  // namespace vlx::shell
