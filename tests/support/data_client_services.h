// The services the data client's objects reach through the service locator, for tests that open
// projects through the server library: the real events hub and a notification service that keeps
// every message instead of showing it. BuildDataClientContainerOnce builds the process container
// with the two, once per test program.
#pragma once

#include <QList>
#include <QStringList>

#include "platform/di/container.h"
#include "services/events.h"
#include "services/user_notification.h"

namespace vlx::test {

class TRecordingNotification : public TVlxService, public shell::IVlxCliServiceUserNotification {
  VLX_CLASS_NAME(TRecordingNotification)
 public:
  int NotifyUser(const QString& Msg, shell::TMsgDlgType, shell::TMsgDlgButtons, int) override {
    Messages << Msg;
    return -1;
  }
  QList<shell::TVlxCliServiceUserNotificationInfo>& GetPastNotifications() override { return FPast; }
  inline static QStringList Messages;

 private:
  QList<shell::TVlxCliServiceUserNotificationInfo> FPast;
};

inline void BuildDataClientContainerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  di::TContainer& c = di::GlobalContainer();
  c.RegisterType<shell::TVlxCliServiceEvents, shell::IVlxCliServiceEvents>(di::TLifetime::Singleton);
  c.RegisterType<TRecordingNotification, shell::IVlxCliServiceUserNotification>(di::TLifetime::Singleton);
  c.Build();
}

}  // namespace vlx::test
