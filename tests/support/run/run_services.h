// The process container of a test program, filled as a run fills it: the option holders, the
// services of the services layer and the run's data session (data/session/data_session.h), with
// doubles for the services the shell implements: a user notification that keeps every message
// instead of showing it, and a debug log that keeps the titles of the failures it is told of. The
// user settings are the real holder over a settings file of its own in a temporary folder, so no
// test reads or writes the user's settings.
// BuildTestContainerOnce builds it on the first call; a test program that links
// vlx_test_run_environment has it built before its first test, one that links
// vlx_test_run_session_environment with a session that also has the editing, generation and import
// parts (run_session_environment.cpp).
#pragma once

#include <functional>

#include "platform/di/container.h"

#include <QList>
#include <QStringList>

#include "services/debug_logging_service.h"
#include "services/user_notification.h"

namespace vlx::test {

// aRegisterSession registers the class of the run's session for data::TVlxDataSession (the data
// session alone when empty); only the first call's counts.
void BuildTestContainerOnce(const std::function<void(di::TContainer&)>& aRegisterSession = {});

class TRecordingNotification : public TVlxService, public services::IVlxCliServiceUserNotification {
  VLX_CLASS_NAME(TRecordingNotification)
 public:
  int NotifyUser(const QString& Msg, services::TMsgDlgType, services::TMsgDlgButtons, int) override;
  QList<services::TVlxCliServiceUserNotificationInfo>& GetPastNotifications() override { return FPast; }
  // Every message since the last clear, of every instance, and with its kind, buttons and help
  // context.
  inline static QStringList Messages;
  inline static QList<services::TVlxCliServiceUserNotificationInfo> Shown;
  // The user's answer to a message; nothing shown (-1) when unset.
  inline static std::function<int(const QString&)> Answer;

 private:
  QList<services::TVlxCliServiceUserNotificationInfo> FPast;
};

class TRecordingDebugLogging : public TVlxService, public services::IVlxCliServiceDebugLogging {
  VLX_CLASS_NAME(TRecordingDebugLogging)
 public:
  void EnterThread(const QString&) override {}
  void EnterThread(services::TSiLevel, const QString&) override {}
  void EnterThread(const QString&, const rtl::TVarRecList&) override {}
  void EnterThread(services::TSiLevel, const QString&, const rtl::TVarRecList&) override {}
  void LeaveThread(const QString&) override {}
  void LeaveThread(services::TSiLevel, const QString&) override {}
  void LeaveThread(const QString&, const rtl::TVarRecList&) override {}
  void LeaveThread(services::TSiLevel, const QString&, const rtl::TVarRecList&) override {}
  void LogBoolean(const QString&, bool) override {}
  void LogBoolean(services::TSiLevel, const QString&, bool) override {}
  void LogDebug(const QString& aLine) override { DebugLines << aLine; }
  void LogDebug(const QString& aLine, const rtl::TVarRecList&) override { DebugLines << aLine; }
  void LogError(const QString&) override {}
  void LogError(const QString&, const rtl::TVarRecList&) override {}
  // The lines of LogDebug since the last clear.
  inline static QStringList DebugLines;
  void LogException(const QString& aTitle) override { ExceptionTitles << aTitle; }
  void LogException(const QString& aTitle, const rtl::TVarRecList&) override { ExceptionTitles << aTitle; }
  void LogException(const std::exception&, const QString& aTitle) override { ExceptionTitles << aTitle; }
  void LogException(const std::exception&, const QString& aTitle, const rtl::TVarRecList&) override {
    ExceptionTitles << aTitle;
  }
  void LogInteger(const QString&, int) override {}
  void LogInteger(services::TSiLevel, const QString&, int) override {}
  void LogInteger(const QString&, int, bool) override {}
  void LogInteger(services::TSiLevel, const QString&, int, bool) override {}
  void LogStringList(const QString&, const QStringList&) override {}
  void LogStringList(services::TSiLevel, const QString&, const QStringList&) override {}
  void LogWarning(const QString&) override {}
  void LogWarning(const QString&, const rtl::TVarRecList&) override {}
  using IVlxCliServiceDebugLogging::TrackMethod;
  services::TVlxMethodTracker TrackMethod(const QString&) override { return nullptr; }
  services::TVlxMethodTracker TrackMethod(services::TSiLevel, const QString&) override { return nullptr; }
  services::TVlxMethodTracker TrackMethod(const QString&, const rtl::TVarRecList&) override { return nullptr; }
  services::TVlxMethodTracker TrackMethod(services::TSiLevel, const QString&, const rtl::TVarRecList&) override {
    return nullptr;
  }
  // The titles of the failures logged since the last clear.
  inline static QStringList ExceptionTitles;
};

}  // namespace vlx::test
