// The HTML forms of labels, numbered sequences, page fields, notes (links to the notes sections),
// note references, sidenotes and text boxes. Equations write nothing: none is valid without an
// equation engine.
#pragma once

#include "document/formats/html/htmlitemwriters.h"

namespace vlx::formats {

void RegisterHTMLFieldItemKinds(TZVHTMLItemWriters& aTable);

}  // namespace vlx::formats
