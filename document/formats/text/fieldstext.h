// The plain-text forms of labels, numbered sequences, page fields, notes, note references,
// sidenotes, text boxes and equations.
#pragma once

#include "document/formats/text/textitemwriters.h"

namespace vlx::formats {

void RegisterTextFieldItemKinds(TZVTextItemWriters& aTable);

}  // namespace vlx::formats
