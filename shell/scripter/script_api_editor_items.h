// The VlxEditor members of the program's items: library insertion and replacement, conditional
// sections and hyperlinks. They join the editor helper's members (script_api_editor.cpp).
#pragma once

#include <vector>

#include "shell/scripter/script_api.h"

namespace vlx::editing {
class TCustomZediVeru;
}

namespace vlx::shell {

// aControl gives the control argument i of a call (nullptr for nil or another class).
std::vector<pascal::THostMethod> EditorItemScriptMethods(editing::TCustomZediVeru* (*aControl)(pascal::TCallArgs& a,
                                                                                               int i));

}  // namespace vlx::shell
