#include "app/dialogs/dialog_messages.h"

#include "data/connection/service_access.h"

namespace vlx::app {

int NotifyDialogUser(const QString& aMessage, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                     int aHelpCtx) {
  const auto notification = data::TryService<services::IVlxCliServiceUserNotification>();
  return notification ? notification->NotifyUser(aMessage, aType, aButtons, aHelpCtx) : -1;
}

}  // namespace vlx::app
