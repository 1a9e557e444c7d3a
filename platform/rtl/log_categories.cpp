/*
 * Defines the layers' logging categories and a helper that turns the exception being handled into
 * a warning in one of them.
 */
#include "platform/rtl/log_categories.h"

#include "platform/rtl/exception.h"

namespace vlx::rtl {

Q_LOGGING_CATEGORY(lcPlatform, "vlx.platform")
Q_LOGGING_CATEGORY(lcDocument, "vlx.document")
Q_LOGGING_CATEGORY(lcPdf, "vlx.pdf")
Q_LOGGING_CATEGORY(lcServices, "vlx.services")
Q_LOGGING_CATEGORY(lcServer, "vlx.server")
Q_LOGGING_CATEGORY(lcData, "vlx.data")
Q_LOGGING_CATEGORY(lcEditing, "vlx.editing")
Q_LOGGING_CATEGORY(lcShell, "vlx.shell")

void WarnCurrentException(const QLoggingCategory& aCategory, const char* aWhere) noexcept {
  try {
    try {
      // Rethrowing recovers the exception's type without a parameter; with no exception being
      // handled, this line ends the program through std::terminate.
      throw;
    } catch (const std::exception& e) {
      qCWarning(aCategory, "%s: %s", aWhere, qPrintable(ExceptionMessage(e)));
    } catch (...) {
      qCWarning(aCategory, "%s: unknown exception", aWhere);
    }
  } catch (...) {  // std::bad_alloc from the message itself: nothing more can be said
    return;
  }
}

}  // namespace vlx::rtl
