/*
 * Checks the caller's credential and ties a session to the client id of the current call. LoginEx
 * parses its text and goes through Login, while Logout deletes the session under that same client
 * id; making and deleting a session both need the call's context.
 */
#include "server/services/svc_login.h"

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/session.h"
#include "platform/rtl/strings.h"
#include "server/svr_data_module.h"
#include "server/svr_log.h"
#include "server/svr_session.h"
#include "shared/utils/vlx_login_credential.h"

namespace vlx::server {

namespace {

remoting::TCallContext& Call() {
  remoting::TCallContext* call = remoting::TCallContext::Current();
  if (!call) throw remoting::ERemotingError(QStringLiteral("The login service runs only inside a call"));
  return *call;
}

}  // namespace

bool Tu_Svr_SvcLogin::Login(const QString& aUserID, const QString& aPassword, libvlx5::UserInfo& aUserInfo) {
  // The credential is both name and password: the log title names neither.
  return SvrLogged(QStringLiteral("Tu_Svr_SvcLogin.Login"), [&] {
    // Cleared first and filled only after the session exists, so a refused or failed login leaves
    // no user data behind.
    aUserInfo = libvlx5::UserInfo();
    const QString credential = vlx::LocalLoginCredential();
    if (aUserID != credential || aPassword != credential) return false;
    remoting::TCallContext& call = Call();
    libvlx5::UserInfo info;
    info.SessionID = remoting::GuidToString(call.ClientId());
    info.UserID = aUserID;
    std::shared_ptr<remoting::TSession> session = FModule.SessionManager().CreateSession(call.ClientId());
    session->SetValue(QLatin1String(SessionUserID), aUserID);
    aUserInfo = info;
    return true;
  });
}

bool Tu_Svr_SvcLogin::LoginEx(const QString& aLoginString) {
  QString user, password;
  // Names are trimmed and values kept as written. Only the first "=" splits, so "UserID=u1;
  // Password=a=b" gives the password "a=b". Parts without "=" are skipped, and a repeated name
  // takes its last value.
  for (const QString& pair : aLoginString.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype eq = pair.indexOf(u'=');
    if (eq < 0) continue;
    const QString name = pair.left(eq).trimmed();
    if (rtl::SameText(name, QStringLiteral("UserID"))) user = pair.mid(eq + 1);
    else if (rtl::SameText(name, QStringLiteral("Password"))) password = pair.mid(eq + 1);
  }
  libvlx5::UserInfo info;
  return Login(user, password, info);
}

void Tu_Svr_SvcLogin::Logout() {
  SvrLogged(QStringLiteral("Tu_Svr_SvcLogin.Logout"),
            [&] { FModule.SessionManager().DeleteSession(Call().ClientId()); });
}

}  // namespace vlx::server
