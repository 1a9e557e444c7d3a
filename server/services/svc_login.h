// The login service "u_Svr_SvcLogin": the only way to obtain a session. A new object serves each
// call; it needs the call's context (TCallContext) for the caller's client id.
//
// Login succeeds when the user name and the password both equal the server's login credential
// (exact comparison): the session of the caller's client id is made (or found), its "UserID" set
// and the user information filled (SessionID: the client id as a braced GUID, UserID). A wrong
// name or password answers false and makes no session. Logout ends the caller's session, which
// closes its project and releases the project's lock. LoginEx takes "UserID=<name>;Password=<pw>"
// (names in any letter case) and logs in with them.
#pragma once

#include "shared/remoting/libvlx5_intf.h"

namespace vlx::server {

class TServerDataModule;

class Tu_Svr_SvcLogin final : public libvlx5::Iu_Svr_SvcLogin {
 public:
  explicit Tu_Svr_SvcLogin(TServerDataModule& aModule) : FModule(aModule) {}

  bool Login(const QString& aUserID, const QString& aPassword, libvlx5::UserInfo& aUserInfo) override;
  bool LoginEx(const QString& aLoginString) override;
  void Logout() override;

 private:
  TServerDataModule& FModule;
};

}  // namespace vlx::server
