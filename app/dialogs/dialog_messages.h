// What the dialogs' controllers ask of the user: one message through the user-notification
// service, with the standard modal results. Without the service nothing is shown (-1).
#pragma once

#include <QString>
#include <exception>

#include "services/user_notification.h"

namespace vlx::app {

inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrIgnore = 5, mrYes = 6, mrNo = 7;

// The message of a failure for the user: an rtl::Exception's own text, else what() as UTF-8.
QString ExceptionText(const std::exception& anError);

int NotifyDialogUser(const QString& aMessage, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                     int aHelpCtx = -1);

}  // namespace vlx::app
