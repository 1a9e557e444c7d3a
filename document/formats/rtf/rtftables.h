// The colour table of one RTF save as the styles and items see it: colours are registered while the
// tables are filled and asked for their index while the document is written. The RTF writer's
// tables implement it.
#pragma once

#include "document/model/zvtypes.h"

namespace vlx::formats {

class TCustomZVRTFTables {
 public:
  virtual ~TCustomZVRTFTables() = default;
  // Registers a colour; duplicates are ignored.
  virtual void AddColor(vlx::model::TColor aColor) = 0;
  // The colour's index in the colour table.
  virtual int GetColorIndex(vlx::model::TColor aColor) const = 0;
};

}  // namespace vlx::formats
