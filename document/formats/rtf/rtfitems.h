// The RTF forms of the model's items and the picture groups they write.
#pragma once

#include "document/formats/rtf/rtfitemwriters.h"
#include "document/formats/rtf/rtfpictures.h"
#include "document/model/zvtypes.h"

namespace vlx::formats {

// Adds the entries of the model's item kinds to the RTF table.
void RegisterRTFItemKinds(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
