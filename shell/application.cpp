#include "shell/application.h"

#include <QFile>
#include <QFileInfo>

#include "platform/rtl/exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::shell {

namespace {
const QString GlobalTag = QStringLiteral("Global");

// What the build and script commands cannot do yet in this version.
const QString NoProjectSupport = QStringLiteral("Opening a project is not supported by this version of vlx6");
const QString NoScriptSupport = QStringLiteral("Running scripts is not supported by this version of vlx6");
}  // namespace

QString TVlxCliServiceApplication::QuotedForm(const QString& aMessage, const QString& aValue) {
  return rtl::Format(QStringLiteral("%s: \"%s\""), {aMessage, aValue});
}

TVlxCliServiceLoggingLevel TVlxCliServiceApplication::LoggingLevelOf(generation::TVlxGeneratorLogType aLogType) {
  using generation::TVlxGeneratorLogType;
  switch (aLogType) {
    case TVlxGeneratorLogType::ltInfo: return TVlxCliServiceLoggingLevel::llInfo;
    case TVlxGeneratorLogType::ltWarning: return TVlxCliServiceLoggingLevel::llWarning;
    case TVlxGeneratorLogType::ltError: return TVlxCliServiceLoggingLevel::llError;
    case TVlxGeneratorLogType::ltText:
    case TVlxGeneratorLogType::ltDebug:
    case TVlxGeneratorLogType::ltVolatile: return TVlxCliServiceLoggingLevel::llVerbose;
  }
  return TVlxCliServiceLoggingLevel::llVerbose;
}

void TVlxCliServiceApplication::DoOnGeneratorLog(const QString& aLogLines, generation::TVlxGeneratorLogType aLogType) {
  FSvcLogging->Log(aLogLines, LoggingLevelOf(aLogType), GlobalTag);
}

void TVlxCliServiceApplication::InitSystems() {
  FSvcLocalization->InitLocalizationSystem();
  FSvcStrings->InitStringSystem();
}

bool TVlxCliServiceApplication::HasDisplay() const {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int TVlxCliServiceApplication::Run() {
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

  try {
    FSvcLogging->InitLogging();
  } catch (const std::exception& e) {
    DisplayCommandLineError(QuotedForm(QStringLiteral("Log initialization error"), rtl::ExceptionMessage(e)));
    return result;
  }

  if (FOptionsGlobal->GetShowHelp()) {
    FSvcConsole->AllocConsole();
    FSvcCommandLine->DisplayUsage(QString(), true);
    return 0;
  }

  const bool isBuild = rtl::SameText(command, QStringLiteral("build"));
  if (isBuild || rtl::SameText(command, QStringLiteral("script"))) {
    FSvcConsole->AllocConsole();
    try {
      result = isBuild ? DoHandleBuild() : DoHandleScript();
    } catch (const std::exception& e) {
      DisplayCommandLineError(rtl::ExceptionMessage(e));
    }
    return result;
  }
  return DoHandleWindow();
}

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
  if (FOptionsBuild->GetShowHelp()) {
    FSvcCommandLine->DisplayUsage(QStringLiteral("build"), true);
    return 0;
  }
  FSvcCommandLine->DisplayHeader();
  const QString path = FOptionsGlobal->GetProjectPath();
  if (path.isEmpty() || !QFileInfo(path).isFile())
    throw rtl::Exception(QuotedForm(QStringLiteral("Invalid or missing project file specified"), path));
  throw rtl::ENotSupportedException(QuotedForm(NoProjectSupport, path));
}

QString TVlxCliServiceApplication::ReadScriptFile(const QString& aFileName) {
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
  if (!fileName.isEmpty() && !QFileInfo(fileName).isFile())
    throw rtl::Exception(QuotedForm(QStringLiteral("Invalid or missing script file specified"), fileName));
  const QString path = FOptionsGlobal->GetProjectPath();
  if (!path.isEmpty()) {
    if (!QFileInfo(path).isFile())
      throw rtl::Exception(QuotedForm(QStringLiteral("Invalid or missing project file specified"), path));
    throw rtl::ENotSupportedException(QuotedForm(NoProjectSupport, path));
  }

  FSvcLogging->LogInfo(QStringLiteral("Loading script content") + QStringLiteral("..."), GlobalTag);
  const QString text = !content.isEmpty() ? content : ReadScriptFile(fileName);
  int result = 1;
  if (text.isEmpty()) {
    FSvcLogging->LogWarning(QStringLiteral("Empty script content or file. Aborting."), GlobalTag);
  } else {
    throw rtl::ENotSupportedException(NoScriptSupport);
  }
  FSvcLogging->WaitForUserInput();
  return result;
}

int TVlxCliServiceApplication::DoHandleWindow() {
  FSvcConsole->AllocConsole();
  if (!HasDisplay()) {
    FSvcLogging->LogError(QStringLiteral("No display is available: the main window cannot be shown. "
                                         "Use the build or script command, or --help."),
                          ServiceName());
    return 1;
  }
  FSvcLogging->LogError(QStringLiteral("The main window is not available in this version of vlx6. "
                                       "Use the build or script command, or --help."),
                        ServiceName());
  return 1;
}

}  // namespace vlx::shell
