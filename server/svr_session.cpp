/*
 * Finds the caller's session through the thread of the current call, so code deep in a service
 * needs no session parameter.
 */
#include "server/svr_session.h"

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/session.h"

namespace vlx::server {

std::shared_ptr<remoting::TSession> CurrentSession() {
  remoting::TCallContext* call = remoting::TCallContext::Current();
  return call ? call->Session() : nullptr;
}

QString CurrentSessionValue(const char* aName) {
  auto session = CurrentSession();
  return session ? session->Value(QLatin1String(aName)) : QString();
}

}  // namespace vlx::server
