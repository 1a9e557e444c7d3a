#include "server/svr_errors.h"

namespace vlx::server {

QString WrappedMessage(const QString& aFixedText, const std::exception& aError) {
  return aFixedText + QStringLiteral(": \"") + rtl::ExceptionMessage(aError) + QStringLiteral(" - ") +
         rtl::ExceptionClassName(aError) + u'"';
}

}  // namespace vlx::server
