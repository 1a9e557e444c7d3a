// The editor helper's script classes (VlxEditor and its controls), registered after the data
// client's classes. Later members (HTML, XML, the editing operations) join EditorScriptMethods.
#pragma once

#include <vector>

#include "shell/scripter/script_api.h"

namespace vlx::shell {

std::vector<pascal::THostMethod> EditorScriptMethods(pascal::TPascalRegistry& aRegistry);
std::vector<TVlxScriptClassTable> EditorClassTables(pascal::TPascalRegistry& aRegistry);

}  // namespace vlx::shell
