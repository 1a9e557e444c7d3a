// The start-up loader and its teardown, around every run that works on projects (the window and
// the build and script commands). LoadApplication needs the session's project controller and data
// connection module to exist; it sets the model's process switches, creates the session's business
// objects over their API clones in a fixed order, the objects of the layers above between them,
// installs the session's hooks and lets the project controller finish its start-up.
// UnloadApplication frees them in its own fixed order and deletes the process temporary folder.
// A failure in LoadApplication propagates; the caller then does not call UnloadApplication.
#pragma once

namespace vlx::shell {

class TVlxRunSession;

void LoadApplication(TVlxRunSession& aSession);
void UnloadApplication(TVlxRunSession& aSession);

}  // namespace vlx::shell
