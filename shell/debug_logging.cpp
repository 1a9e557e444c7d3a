/*
 * Forwards diagnostic messages to a log session that is set up once in the constructor, from the
 * configuration file if there is one. Calls without a level pick a default and pass to the
 * overload that takes one, and calls with a format string build the text first. Writing happens
 * only while IsEnabled holds, so a failed set-up or a disabled log turns the calls into no-ops.
 * Exceptions are reported either from an object the caller passes or from the one currently being
 * handled.
 */
#include "shell/debug_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/rtl/exception.h"

namespace vlx::shell {

using debuglog::TDebugLog;
using debuglog::TDebugLogSession;

namespace {
// Used by the thread and method tracking calls that name no level. Booleans, integers and string
// lists fall back to lvDebug instead.
constexpr debuglog::TSiLevel DefaultLevel = debuglog::TSiLevel::lvMessage;

// Describes the exception being handled, so it gives a useful result only when called, directly or
// indirectly, from a catch block. Outside one it yields the class "Exception" and an empty
// message.
void CurrentException(QString& aClassName, QString& aMessage) {
  aClassName = QStringLiteral("Exception");
  std::exception_ptr current = std::current_exception();
  if (!current) {
    aMessage.clear();
    return;
  }
  // An exception_ptr does not reveal its type, so the exception is thrown again locally and caught
  // by type.
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    aClassName = rtl::ExceptionClassName(e);
    aMessage = rtl::ExceptionMessage(e);
  } catch (...) {
    // Something thrown that is not a std::exception keeps the class name "Exception" set at the
    // top.
    aMessage = QStringLiteral("unknown exception");
  }
}
}  // namespace

QString TVlxCliServiceDebugLogging::ConfigurationFileName() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Adds the separator only if it is missing, so the joined path has no double slash.
  if (!documents.endsWith(u'/')) documents += u'/';
  return documents + QStringLiteral("Vellarix/Log/ConfigClient.sic");
}

TVlxCliServiceDebugLogging::TVlxCliServiceDebugLogging() {
  try {
    QString config = ConfigurationFileName();
    bool exists = QFileInfo::exists(config);
    QString appName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Qt gives an empty path when no application object exists yet.
    if (appName.isEmpty()) appName = QStringLiteral("vlx6");
    FLog = std::make_unique<TDebugLog>(appName);
    // With a configuration file the connections come from it; without one a reconnecting pipe is
    // set.
    if (exists) FLog->LoadConfiguration(config);
    else FLog->SetConnections(QStringLiteral("pipe(reconnect=true, reconnect.interval=1s)"));
    // Created last because the session is built on *FLog. If an earlier step throws, FLogSource is
    // still null and IsEnabled returns false.
    FLogSource = std::make_unique<TDebugLogSession>(*FLog, QStringLiteral("SiClient"));
  } catch (...) {
    // Set-up failures leave the service without a log source; every operation then does nothing.
    FLogSource.reset();
  }
}

TVlxCliServiceDebugLogging::~TVlxCliServiceDebugLogging() {
  // The session goes before the log it was built on; the reverse order would leave it referring to
  // a destroyed object.
  FLogSource.reset();
  FLog.reset();
}

// FLog is tested first because it is null if creating it failed. The session is tested as well,
// since the log can exist without one after a failed set-up.
bool TVlxCliServiceDebugLogging::IsEnabled() const { return FLog && FLog->Enabled() && FLogSource; }

// Falling back to the raw format keeps the message in the log: if "%d items" cannot be formatted,
// the entry reads "%d items".
QString TVlxCliServiceDebugLogging::SafeFormat(const QString& aFormat, const rtl::TVarRecList& aArgs) {
  try {
    return rtl::Format(aFormat, aArgs);
  } catch (const std::exception&) {
    return aFormat;
  }
}

void TVlxCliServiceDebugLogging::EnterThread(const QString& aThreadName) { EnterThread(DefaultLevel, aThreadName); }
void TVlxCliServiceDebugLogging::EnterThread(debuglog::TSiLevel aLevel, const QString& aThreadName) {
  if (IsEnabled()) FLogSource->EnterThread(aLevel, aThreadName);
}
void TVlxCliServiceDebugLogging::EnterThread(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  EnterThread(DefaultLevel, aFmt, aArgs);
}
void TVlxCliServiceDebugLogging::EnterThread(debuglog::TSiLevel aLevel, const QString& aFmt,
                                             const rtl::TVarRecList& aArgs) {
  // The check comes before formatting, so a disabled log does not pay for building the text.
  if (IsEnabled()) FLogSource->EnterThread(aLevel, SafeFormat(aFmt, aArgs));
}
void TVlxCliServiceDebugLogging::LeaveThread(const QString& aThreadName) { LeaveThread(DefaultLevel, aThreadName); }
void TVlxCliServiceDebugLogging::LeaveThread(debuglog::TSiLevel aLevel, const QString& aThreadName) {
  if (IsEnabled()) FLogSource->LeaveThread(aLevel, aThreadName);
}
void TVlxCliServiceDebugLogging::LeaveThread(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  LeaveThread(DefaultLevel, aFmt, aArgs);
}
void TVlxCliServiceDebugLogging::LeaveThread(debuglog::TSiLevel aLevel, const QString& aFmt,
                                             const rtl::TVarRecList& aArgs) {
  if (IsEnabled()) FLogSource->LeaveThread(aLevel, SafeFormat(aFmt, aArgs));
}
void TVlxCliServiceDebugLogging::LogBoolean(const QString& aName, bool aValue) {
  LogBoolean(debuglog::TSiLevel::lvDebug, aName, aValue);
}
void TVlxCliServiceDebugLogging::LogBoolean(debuglog::TSiLevel aLevel, const QString& aName, bool aValue) {
  if (IsEnabled()) FLogSource->LogBoolean(aLevel, aName, aValue);
}
void TVlxCliServiceDebugLogging::LogDebug(const QString& aTitle) {
  if (IsEnabled()) FLogSource->LogMessage(debuglog::TSiLevel::lvDebug, aTitle);
}
void TVlxCliServiceDebugLogging::LogDebug(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  // Passes the finished text to the overload above, which checks IsEnabled again.
  if (IsEnabled()) LogDebug(SafeFormat(aFmt, aArgs));
}
void TVlxCliServiceDebugLogging::LogError(const QString& aTitle) {
  if (IsEnabled()) FLogSource->LogMessage(debuglog::TSiLevel::lvError, aTitle);
}
void TVlxCliServiceDebugLogging::LogError(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  if (IsEnabled()) LogError(SafeFormat(aFmt, aArgs));
}
// Call it from a catch block; elsewhere the entry carries no message.
void TVlxCliServiceDebugLogging::LogException(const QString& aTitle) {
  // Leaves before CurrentException, whose rethrow would be wasted work with the log off.
  if (!IsEnabled()) return;
  QString className, message;
  CurrentException(className, message);
  FLogSource->LogException(aTitle, className, message);
}
void TVlxCliServiceDebugLogging::LogException(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  // If formatting fails, SafeFormat has finished its own handler before LogException runs, so the
  // caller's exception is the current one again.
  if (IsEnabled()) LogException(SafeFormat(aFmt, aArgs));
}
// Reads class and message from the given object, so it also works outside a catch block.
void TVlxCliServiceDebugLogging::LogException(const std::exception& aException, const QString& aTitle) {
  if (IsEnabled())
    FLogSource->LogException(aTitle, rtl::ExceptionClassName(aException), rtl::ExceptionMessage(aException));
}
void TVlxCliServiceDebugLogging::LogException(const std::exception& aException, const QString& aFmt,
                                              const rtl::TVarRecList& aArgs) {
  if (IsEnabled()) LogException(aException, SafeFormat(aFmt, aArgs));
}
// The three shorter overloads end in the one with four parameters, filling in lvDebug and no
// hexadecimal output where the caller gives neither.
void TVlxCliServiceDebugLogging::LogInteger(const QString& aName, int aValue) {
  LogInteger(debuglog::TSiLevel::lvDebug, aName, aValue, false);
}
void TVlxCliServiceDebugLogging::LogInteger(debuglog::TSiLevel aLevel, const QString& aName, int aValue) {
  LogInteger(aLevel, aName, aValue, false);
}
void TVlxCliServiceDebugLogging::LogInteger(const QString& aName, int aValue, bool aIncludeHex) {
  LogInteger(debuglog::TSiLevel::lvDebug, aName, aValue, aIncludeHex);
}
void TVlxCliServiceDebugLogging::LogInteger(debuglog::TSiLevel aLevel, const QString& aName, int aValue,
                                            bool aIncludeHex) {
  if (IsEnabled()) FLogSource->LogInteger(aLevel, aName, aValue, aIncludeHex);
}
void TVlxCliServiceDebugLogging::LogStringList(const QString& aTitle, const QStringList& aStrings) {
  LogStringList(debuglog::TSiLevel::lvDebug, aTitle, aStrings);
}
void TVlxCliServiceDebugLogging::LogStringList(debuglog::TSiLevel aLevel, const QString& aTitle,
                                               const QStringList& aStrings) {
  if (IsEnabled()) FLogSource->LogStringList(aLevel, aTitle, aStrings);
}
void TVlxCliServiceDebugLogging::LogWarning(const QString& aTitle) {
  if (IsEnabled()) FLogSource->LogMessage(debuglog::TSiLevel::lvWarning, aTitle);
}
void TVlxCliServiceDebugLogging::LogWarning(const QString& aFmt, const rtl::TVarRecList& aArgs) {
  if (IsEnabled()) LogWarning(SafeFormat(aFmt, aArgs));
}
services::TVlxMethodTracker TVlxCliServiceDebugLogging::TrackMethod(const QString& aMethodName) {
  return TrackMethod(DefaultLevel, aMethodName);
}
services::TVlxMethodTracker TVlxCliServiceDebugLogging::TrackMethod(debuglog::TSiLevel aLevel,
                                                                    const QString& aMethodName) {
  // A tracker is returned even when logging is off, then with a null session, so callers need no
  // check of their own. The session pointer is borrowed and ownership stays with this service.
  return std::make_unique<debuglog::TMethodTracker>(IsEnabled() ? FLogSource.get() : nullptr, aLevel, aMethodName);
}
services::TVlxMethodTracker TVlxCliServiceDebugLogging::TrackMethod(const QString& aFmt,
                                                                    const rtl::TVarRecList& aArgs) {
  return TrackMethod(DefaultLevel, aFmt, aArgs);
}
services::TVlxMethodTracker TVlxCliServiceDebugLogging::TrackMethod(debuglog::TSiLevel aLevel, const QString& aFmt,
                                                                    const rtl::TVarRecList& aArgs) {
  // With the log off the raw format serves as the name, which skips the formatting; the tracker
  // gets a null session in that case.
  return TrackMethod(aLevel, IsEnabled() ? SafeFormat(aFmt, aArgs) : aFmt);
}

}  // namespace vlx::shell
