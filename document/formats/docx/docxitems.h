// The DOCX run forms of the model's items.
#pragma once

#include "document/formats/docx/docxitemwriters.h"

namespace vlx::formats {

// Adds the entries of the model's item kinds to the DOCX table.
void RegisterDocXItemKinds(TZVDocXItemWriters& aTable);

}  // namespace vlx::formats
