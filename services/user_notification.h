// The user notification as every subsystem sees it: a message shown in a window run, or written
// through the logging service in a command-line run.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "shared/vlx_service.h"

namespace vlx::services {

// Dialog types and buttons of a notification, as a message dialog knows them.
enum class TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint16_t {
  mbYes = 1 << 0,
  mbNo = 1 << 1,
  mbOK = 1 << 2,
  mbCancel = 1 << 3,
  mbAbort = 1 << 4,
  mbRetry = 1 << 5,
  mbIgnore = 1 << 6,
  mbAll = 1 << 7,
  mbNoToAll = 1 << 8,
  mbYesToAll = 1 << 9,
  mbHelp = 1 << 10,
  mbClose = 1 << 11
};
using TMsgDlgButtons = std::uint16_t;

struct TVlxCliServiceUserNotificationInfo {
  QString Msg;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
  int HelpCtx;
  int Result;
};

class IVlxCliServiceUserNotification : public virtual IVlxService {
 public:
  virtual int NotifyUser(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) = 0;
  // Most recent last (the top of the stack).
  virtual QList<TVlxCliServiceUserNotificationInfo>& GetPastNotifications() = 0;
};

}  // namespace vlx::services
