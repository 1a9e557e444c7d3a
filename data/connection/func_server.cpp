/*
 * Guards the project server's calls with a login. EnforceLogin passes at once when the session's
 * connection is already logged in; otherwise it logs in by the road that fits the channel the
 * services are bound to, and ListProjects reaches the service only after that check succeeds.
 */
#include "data/connection/func_server.h"

#include "data/connection/data_connection.h"
#include "data/connection/service_access.h"
#include "data/session/data_session.h"
#include "services/debug_logging_service.h"
#include "services/user_notification.h"
#include "shared/remoting/libvlx5_intf.h"
#include "shared/utils/vlx_login_credential.h"

namespace vlx::data {

namespace {
// FindService answers null where TryService would raise, so a run without a debug log still lets
// the caller's catch block rethrow the original exception.
void LogFailure(const QString& aTitle) {
  if (auto log = FindService<services::IVlxCliServiceDebugLogging>()) log->LogException(aTitle);
}
}  // namespace

bool IsLoggedIn(TVlxDataSession& aSession) {
  return aSession.modDataConnection && aSession.modDataConnection->IsLoggedIn();
}

bool EnforceLogin(TVlxDataSession& aSession) {
  try {
    // A session without a connection is refused quietly, with no message to the user.
    if (!aSession.modDataConnection) return false;
    if (aSession.modDataConnection->IsLoggedIn()) return true;
    bool loggedIn = false;
    if (aSession.modDataConnection->ServicesOnTcp()) {
      // The local credential never leaves the machine: a remote server gets the user's own.
      loggedIn = aSession.modDataConnection->ChannelTCPLoginNeeded(QString());
    } else {
      const QString credential = LocalLoginCredential();
      loggedIn = aSession.modDataConnection->Login(credential, credential);
    }
    // Only a refusal shows this message; an exception during login is logged below and raised
    // again instead.
    if (!loggedIn) {
      if (auto notify = TryService<services::IVlxCliServiceUserNotification>())
        notify->NotifyUser(
            QStringLiteral("Incorrect login information. Please check the provided user name and password and "
                           "try again."),
            services::TMsgDlgType::mtError, services::mbOK, -1);
    }
    return loggedIn;
  } catch (...) {
    LogFailure(QStringLiteral("TVlxCliFuncServer.EnforceLogin"));
    throw;
  }
}

libvlx5::AVlxProjectInfo ListProjects(TVlxDataSession& aSession) {
  if (!EnforceLogin(aSession)) return libvlx5::AVlxProjectInfo();
  return aSession.modDataConnection->ServiceVlx5().ListProjects();
}

}  // namespace vlx::data
