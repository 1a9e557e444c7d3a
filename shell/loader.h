// The start-up loader and its teardown, around every run that works on projects (the window and
// the build and script commands). LoadApplication needs the general module and the data connection
// module to exist; it sets the model's process switches, creates the global business objects over
// their API clones in a fixed order and lets the general module finish its start-up.
// UnloadApplication frees them in its own fixed order and deletes the process temporary folder.
// A failure in LoadApplication propagates; the caller then does not call UnloadApplication.
#pragma once

namespace vlx::shell {

void LoadApplication();
void UnloadApplication();

}  // namespace vlx::shell
