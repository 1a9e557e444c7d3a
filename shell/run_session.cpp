/*
 * Narrows the run's data session to the full run session, and raises when it is another type.
 */
#include "shell/run_session.h"

#include "platform/rtl/exception.h"

namespace vlx::shell {

TVlxRunSession& RunSession() {
  auto* session = dynamic_cast<TVlxRunSession*>(&data::RunDataSession());
  if (!session) throw rtl::Exception(QStringLiteral("The run's data session is not the session of a run"));
  return *session;
}

}  // namespace vlx::shell
