// The login check that precedes every call to the project server, and the server's project list.
// Failures are logged under "TVlxCliFuncServer.<routine>" and raised again.
#pragma once

#include "shared/remoting/libvlx5_types.h"

namespace vlx::data {

class TVlxDataSession;

// True when the data connection is logged in, already or after logging in with the local login
// credential; a refusal shows "Incorrect login information. Please check the provided user name
// and password and try again." and answers false. Over the TCP channel the local credential is
// never sent: the channel's login road asks for the user's credentials instead.
bool EnforceLogin(TVlxDataSession& aSession);
bool IsLoggedIn(TVlxDataSession& aSession);
// The server's projects, empty when the login check fails.
libvlx5::AVlxProjectInfo ListProjects(TVlxDataSession& aSession);

}  // namespace vlx::data
