// The RTF forms of labels, numbered sequences, page fields, notes, note references, sidenotes, text
// boxes and equations.
#pragma once

#include "document/formats/rtf/rtfitemwriters.h"

namespace vlx::formats {

void RegisterRTFFieldItemKinds(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
