// The DOCX forms of labels, numbered sequences, page fields, notes, note references, sidenotes,
// text boxes and equations.
#pragma once

#include "document/formats/docx/docxitemwriters.h"

namespace vlx::formats {

void RegisterDocXFieldItemKinds(TZVDocXItemWriters& aTable);

}  // namespace vlx::formats
