// The plain-text forms of the model's items.
#pragma once

#include "document/formats/text/textitemwriters.h"

namespace vlx::formats {

// Adds the entries of the model's item kinds to the text table.
void RegisterTextItemKinds(TZVTextItemWriters& aTable);

}  // namespace vlx::formats
