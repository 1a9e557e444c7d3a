// The search index of HTML sites as the script class TVlxJsSearchEngine and its global object
// VlxJsSearchEngine; registered after the editor helper's classes.
#pragma once

#include "shell/scripter/script_api.h"

namespace vlx::shell {

TVlxScriptClassTable SearchIndexClassTable();

}  // namespace vlx::shell
