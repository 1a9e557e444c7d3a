// The session on whose behalf the server runs: the caller's session of the current dispatched
// call. Session values are strings; names are the server's: "UserID", "ProjectName", "ProjectID".
#pragma once

#include <QString>
#include <memory>

namespace vlx::remoting {
class TSession;
}

namespace vlx::server {

inline constexpr const char* SessionUserID = "UserID";
inline constexpr const char* SessionProjectName = "ProjectName";
inline constexpr const char* SessionProjectID = "ProjectID";

// The caller's live session, null outside a call or when the caller has none.
std::shared_ptr<remoting::TSession> CurrentSession();
// A value of the caller's session; empty when unset or when there is no session.
QString CurrentSessionValue(const char* aName);

}  // namespace vlx::server
