// The developer's diagnostic log of vlx6 and the failure channel of the whole program: code
// that lets an exception pass reports it here with LogException(title) and raises it again.
// Off unless "ConfigClient.sic" exists in <Documents>/Vellarix/Log and enables it (see
// platform/debuglog/debug_log.h for its format). Never raises, never shows anything.
#pragma once

#include <memory>

#include "platform/debuglog/debug_log.h"
#include "platform/rtl/format.h"
#include "services/debug_logging_service.h"
#include "shared/vlx_service.h"

namespace vlx::shell {

// Implements the logging interface that other services receive by injection. Most operations come
// as a family: with or without a level, and with plain text or a format and arguments.
class TVlxCliServiceDebugLogging : public TVlxService, public services::IVlxCliServiceDebugLogging {
  VLX_CLASS_NAME(TVlxCliServiceDebugLogging)
 public:
  // Exceptions during set-up are swallowed, so the program starts even if the log cannot be
  // opened.
  TVlxCliServiceDebugLogging();
  // Releases the session before the log.
  ~TVlxCliServiceDebugLogging() override;

  // The configuration file: <Documents>/Vellarix/Log/ConfigClient.sic.
  static QString ConfigurationFileName();

  // Without a level, the thread calls use lvMessage.
  void EnterThread(const QString& aThreadName) override;
  void EnterThread(debuglog::TSiLevel aLevel, const QString& aThreadName) override;
  // The format overloads build the name only while the log is enabled.
  void EnterThread(const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) override;
  void EnterThread(debuglog::TSiLevel aLevel, const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) override;
  void LeaveThread(const QString& aThreadName) override;
  void LeaveThread(debuglog::TSiLevel aLevel, const QString& aThreadName) override;
  void LeaveThread(const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) override;
  void LeaveThread(debuglog::TSiLevel aLevel, const QString& aThreadNameFmt, const rtl::TVarRecList& aArgs) override;
  // Logged at lvDebug unless a level is given.
  void LogBoolean(const QString& aName, bool aValue) override;
  void LogBoolean(debuglog::TSiLevel aLevel, const QString& aName, bool aValue) override;
  // Debug, error and warning calls have their level fixed by the method, so no overload takes one.
  void LogDebug(const QString& aTitle) override;
  void LogDebug(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) override;
  void LogError(const QString& aTitle) override;
  void LogError(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) override;
  // Reports the exception being handled, so it belongs in a catch block.
  void LogException(const QString& aTitle) override;
  void LogException(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) override;
  // Takes the exception explicitly, for callers that hold one.
  void LogException(const std::exception& aException, const QString& aTitle) override;
  void LogException(const std::exception& aException, const QString& aTitleFmt, const rtl::TVarRecList& aArgs) override;
  void LogInteger(const QString& aName, int aValue) override;
  void LogInteger(debuglog::TSiLevel aLevel, const QString& aName, int aValue) override;
  // The flag asks for the hexadecimal form as well; the overloads without it pass false.
  void LogInteger(const QString& aName, int aValue, bool aIncludeHex) override;
  void LogInteger(debuglog::TSiLevel aLevel, const QString& aName, int aValue, bool aIncludeHex) override;
  void LogStringList(const QString& aTitle, const QStringList& aStrings) override;
  void LogStringList(debuglog::TSiLevel aLevel, const QString& aTitle, const QStringList& aStrings) override;
  void LogWarning(const QString& aTitle) override;
  void LogWarning(const QString& aTitleFmt, const rtl::TVarRecList& aArgs) override;
  using services::IVlxCliServiceDebugLogging::TrackMethod;
  // The using declaration above keeps the interface's other TrackMethod overloads visible, which
  // the ones declared here would otherwise hide.
  services::TVlxMethodTracker TrackMethod(const QString& aMethodName) override;
  services::TVlxMethodTracker TrackMethod(debuglog::TSiLevel aLevel, const QString& aMethodName) override;
  services::TVlxMethodTracker TrackMethod(const QString& aMethodNameFmt, const rtl::TVarRecList& aArgs) override;
  services::TVlxMethodTracker TrackMethod(debuglog::TSiLevel aLevel, const QString& aMethodNameFmt,
                                          const rtl::TVarRecList& aArgs) override;

  // Evaluated anew on each call, so it follows the log's current state.
  bool IsEnabled() const;

 private:
  // Formats for the log; a bad format gives the format text itself, never an exception.
  static QString SafeFormat(const QString& aFormat, const rtl::TVarRecList& aArgs);

  // Null only if set-up failed before the log was created.
  std::unique_ptr<debuglog::TDebugLog> FLog;
  // Built on *FLog and declared after it, so that member destruction, which runs in reverse order,
  // would also remove the session first.
  std::unique_ptr<debuglog::TDebugLogSession> FLogSource;
};

}  // namespace vlx::shell
