/*
 * Gives the dialog controllers the text of an exception and a way to ask the user, looking the
 * notification service up on each call.
 */
#include "app/dialogs/dialog_messages.h"

#include "data/connection/service_access.h"
#include "platform/rtl/exception.h"

namespace vlx::app {

QString ExceptionText(const std::exception& anError) {
  if (const auto* error = dynamic_cast<const rtl::Exception*>(&anError)) return error->Message();
  return QString::fromUtf8(anError.what());
}

int NotifyDialogUser(const QString& aMessage, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                     int aHelpCtx) {
  const auto notification = data::TryService<services::IVlxCliServiceUserNotification>();
  // -1 equals none of the mr constants, so a caller testing for mrYes takes it as no consent.
  return notification ? notification->NotifyUser(aMessage, aType, aButtons, aHelpCtx) : -1;
}

}  // namespace vlx::app
