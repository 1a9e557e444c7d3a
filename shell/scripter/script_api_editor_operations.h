// The VlxEditor members at the caret or on the selection (picture properties, cells, paragraphs,
// page breaks, anchors, style templates, syntax highlighting) and the temporary report helpers.
// They join the editor helper's members (script_api_editor.cpp).
#pragma once

#include <vector>

#include "shell/scripter/script_api.h"

namespace vlx::editing {
class TCustomZediVeru;
}

namespace vlx::shell {

// aControl gives the control argument i of a call (nullptr for nil or another class).
std::vector<pascal::THostMethod> EditorOperationScriptMethods(
    pascal::TPascalRegistry& aRegistry, editing::TCustomZediVeru* (*aControl)(pascal::TCallArgs& a, int i));

// Pascal declarations of the operations' types (TVlxVAlign, TVlxHVAlignment).
QString EditorOperationDeclarations();

}  // namespace vlx::shell
