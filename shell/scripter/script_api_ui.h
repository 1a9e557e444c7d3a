// The UI state object as the script class TVlxUI and its global object VlxUI (registered after
// the business-object bases, before TVlxProjects).
#pragma once

#include "shell/scripter/script_api.h"

namespace vlx::shell {

TVlxScriptClassTable UIClassTable(pascal::TPascalRegistry& aRegistry);

}  // namespace vlx::shell
