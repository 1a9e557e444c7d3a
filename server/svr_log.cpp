/*
 * Sends each log entry to up to two receivers: the library's own debug session, if active, and an
 * installed sink. The debug log is a static built on first use, which picks its configuration
 * once; a configuration file added later has no effect until the library is loaded again. With
 * neither receiver present, an entry is dropped silently.
 */
#include "server/svr_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/debuglog/debug_log.h"
#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::server {

namespace {

// Atomic, so a sink can be swapped while other threads log. Each call loads the pointer once and
// uses that copy, so a call already under way may still reach a sink just removed.
std::atomic<IVlxSvrDebugLogSink*> GSink{nullptr};

// The library's diagnostic log and its session, which nothing activates.
struct TSvrDebugLog {
  QString ConfigFileName;
  std::unique_ptr<debuglog::TDebugLog> Log;
  std::unique_ptr<debuglog::TDebugLogSession> Session;
  bool LogEnabled = false;  // exactly when the configuration file exists
  bool SessionActive = false;

  TSvrDebugLog() {
    try {
      ConfigFileName = QDir::cleanPath(GetDocumentsFolder() + QStringLiteral("Vellarix/Log/ConfigServer.sic"));
      // Qt knows the program's path only once an application object exists; a library may be
      // loaded without one, and then the path comes from the link /proc/self/exe.
      const QString program = QCoreApplication::instance()
                                  ? QCoreApplication::applicationFilePath()
                                  : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
      Log = std::make_unique<debuglog::TDebugLog>(QFileInfo(program).fileName());
      LogEnabled = QFileInfo::exists(ConfigFileName);
      if (LogEnabled) Log->LoadConfiguration(ConfigFileName);
      else Log->SetConnections(QStringLiteral("pipe(reconnect=true, reconnect.interval=1s)"));
      Session = std::make_unique<debuglog::TDebugLogSession>(*Log, QStringLiteral("SiServerDll"));
    } catch (...) {
      // The session was built on the log, so it goes first. Clearing both makes a failed set-up
      // look like a disabled log instead of stopping the server.
      Session.reset();
      Log.reset();
      LogEnabled = false;
    }
  }

  // Null while the session is inactive, and also when set-up failed.
  debuglog::TDebugLogSession* Active() { return SessionActive ? Session.get() : nullptr; }
};

TSvrDebugLog& DebugLog() {
  static TSvrDebugLog Log;
  return Log;
}

}  // namespace

void SetSvrDebugLogSink(IVlxSvrDebugLogSink* aSink) { GSink.store(aSink); }

void SvrLogException(const QString& aTitle, const std::exception& e) {
  SvrLogException(aTitle, rtl::ExceptionMessage(e), rtl::ExceptionClassName(e));
}

void SvrLogException(const QString& aTitle, const QString& message, const QString& className) {
  // Mind the argument order: the session is given class name then message, the sink message then
  // class name.
  if (auto* session = DebugLog().Active()) session->LogException(aTitle, className, message);
  if (auto* sink = GSink.load()) sink->LogException(aTitle, message, className);
}

void SvrLogError(const QString& aText) {
  if (auto* session = DebugLog().Active()) session->LogMessage(debuglog::TSiLevel::lvError, aText);
  if (auto* sink = GSink.load()) sink->LogError(aText);
}

void SvrLogWarning(const QString& aText) {
  if (auto* session = DebugLog().Active()) session->LogMessage(debuglog::TSiLevel::lvWarning, aText);
  if (auto* sink = GSink.load()) sink->LogWarning(aText);
}

void SvrLogVerbose(const QString& aText) {
  if (auto* session = DebugLog().Active()) session->LogMessage(debuglog::TSiLevel::lvVerbose, aText);
  if (auto* sink = GSink.load()) sink->LogVerbose(aText);
}

TVlxSvrDebugLogState SvrDebugLogState() {
  TSvrDebugLog& log = DebugLog();
  return TVlxSvrDebugLogState{log.ConfigFileName, log.Log && log.LogEnabled, log.Session && log.SessionActive,
                              log.Session ? log.Session->Name() : QString()};
}

}  // namespace vlx::server
