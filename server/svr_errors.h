// The wrapped error of the server: an error whose message is an operation's fixed text, ": ",
// and in double quotes the caught error's message, " - " and its class name.
#pragma once

#include <QString>
#include <exception>

#include "platform/rtl/exception.h"

namespace vlx::server {

QString WrappedMessage(const QString& aFixedText, const std::exception& aError);
// Raises the wrapped error of aError: a plain error, except that a lock refusal stays an
// EVlxProjectIsLockedException (with the wrapped message), so the client knows it by its class.
// SQLite finding the file busy or locked (another program holds it) is a lock refusal too.
[[noreturn]] void RaiseWrapped(const QString& aFixedText, const std::exception& aError);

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
    RaiseWrapped(aFixedText, e);
  }
}
