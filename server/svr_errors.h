// The wrapped error of the server: a plain error whose message is an operation's fixed text, ": ",
// and in double quotes the caught error's message, " - " and its class name.
#pragma once

#include <QString>
#include <exception>

#include "platform/rtl/exception.h"

namespace vlx::server {

QString WrappedMessage(const QString& aFixedText, const std::exception& aError);
inline rtl::Exception WrappedError(const QString& aFixedText, const std::exception& aError) {
  return rtl::Exception(WrappedMessage(aFixedText, aError));
}

// Runs aBody; a failure is logged under aTitle and raised as the wrapped error of aFixedText.
template <class F>
decltype(auto) SvrWrapped(const QString& aTitle, const QString& aFixedText, F&& aBody);

// Refused uses of the data service (command execution, client SQL).
VLX_DECLARE_EXCEPTION(EVlxSvrAccessDenied, rtl::Exception)

}  // namespace vlx::server

#include "server/svr_log.h"

template <class F>
decltype(auto) vlx::server::SvrWrapped(const QString& aTitle, const QString& aFixedText, F&& aBody) {
  try {
    return std::forward<F>(aBody)();
  } catch (const std::exception& e) {
    SvrLogException(aTitle, e);
    throw WrappedError(aFixedText, e);
  }
}
