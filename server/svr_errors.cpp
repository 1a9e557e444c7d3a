#include "server/svr_errors.h"

#include "shared/remoting/libvlx5_types.h"

namespace vlx::server {

QString WrappedMessage(const QString& aFixedText, const std::exception& aError) {
  return aFixedText + QStringLiteral(": \"") + rtl::ExceptionMessage(aError) + QStringLiteral(" - ") +
         rtl::ExceptionClassName(aError) + u'"';
}

void RaiseWrapped(const QString& aFixedText, const std::exception& aError) {
  if (dynamic_cast<const libvlx5::EVlxProjectIsLockedException*>(&aError))
    throw libvlx5::EVlxProjectIsLockedException(WrappedMessage(aFixedText, aError));
  throw rtl::Exception(WrappedMessage(aFixedText, aError));
}

}  // namespace vlx::server
