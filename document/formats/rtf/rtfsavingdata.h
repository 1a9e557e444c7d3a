// The state of one RTF save that item writers read and set.
#pragma once

#include <vector>

#include "document/formats/rtf/rtftables.h"

namespace vlx::formats {

class TZVRTFSavingData {
 public:
  explicit TZVRTFSavingData(TCustomZVRTFTables* aRTFTables = nullptr) : RTFTables(aRTFTables) {}
  // The colour, font and style tables of the save (not owned).
  TCustomZVRTFTables* RTFTables;
  // The next paragraph of a cell document starts with a page break.
  bool SavePageBreakBeforePara = false;
  // Per list style: the base list-override number and the running override count.
  std::vector<int> ListOverrideBase;
  std::vector<int> ListOverrideRunning;
};

}  // namespace vlx::formats
