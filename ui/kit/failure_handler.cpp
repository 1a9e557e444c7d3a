/*
 * Turns the exception being handled into a log entry and an error message, logging first so that a
 * failure raised while a message is open is still recorded.
 */
#include "ui/kit/failure_handler.h"

#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "services/debug_logging_service.h"
#include "services/user_notification.h"

namespace vlx::ui {

void HandleUiFailure(const QString& aTitle) {
  QString message;
  try {
    // Rethrowing recovers the exception's type; with none being handled, this would end the
    // program through std::terminate.
    throw;
  } catch (const std::exception& e) {
    message = rtl::ExceptionMessage(e);
  } catch (...) {
    message = QStringLiteral("Unknown failure");
  }
  if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>()) {
    try {
      throw;
    } catch (...) {
      log->LogException(aTitle);
    }
  }
  // A failure inside the message dialog's own event loop is logged, not shown again.
  static bool showing = false;
  if (showing) return;
  showing = true;
  try {
    if (auto notification = di::FindService<services::IVlxCliServiceUserNotification>())
      notification->NotifyUser(message, services::TMsgDlgType::mtError, services::mbOK, -1);
  } catch (...) {
    // The exception stops here so that showing is reset below; left true, it would suppress later
    // messages.
    if (auto log = di::FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(aTitle);
  }
  showing = false;
}

}  // namespace vlx::ui
