// The state of one RTF save, passed by reference through the save and every nested save of a
// sub-document (header, footer, cell, note). The writer of a complete document creates the tables,
// the lists and the bookmark map and frees them at its end; nested saves only use them.
#pragma once

#include <QString>
#include <memory>

#include "document/formats/rtf/rtfbookmarks.h"
#include "document/formats/rtf/rtftables.h"
#include "document/model/zvlists.h"

namespace vlx::formats {

class TZVRTFSavingData {
 public:
  explicit TZVRTFSavingData(TCustomZVRTFTables* aRTFTables = nullptr) : RTFTables(aRTFTables) {}
  // The folder of the target file with its trailing separator; empty for a stream.
  QString Path;
  // The font, colour and style tables of the save (not owned).
  TCustomZVRTFTables* RTFTables;
  // Text style -> font number.
  vlx::model::TZVIntegerList StyleToFont;
  // One entry per list style: the running list-override number (a restarting marker raises it
  // first) and the list's plain override number.
  vlx::model::TZVIntegerList ListOverrideOffsetsList1;
  vlx::model::TZVIntegerList ListOverrideOffsetsList2;
  // The next paragraph gets "\pagebb"; set by item writers, cleared when used.
  bool SavePageBreakBeforePara = false;
  // A selection is being saved: nested documents (cells, notes) write the range the editor gives
  // them, else all of them. Set and cleared by the writer of the complete document.
  bool SelectionOnly = false;
  // Checkpoint and link-anchor names to bookmark names, one map per save (nullptr: made by the
  // writer of the complete document).
  TZVBookmarkNameMap* BookmarkNames = nullptr;

  // Owned by the writer of a complete document.
  std::unique_ptr<TCustomZVRTFTables> OwnedTables;
  std::unique_ptr<TZVBookmarkNameMap> OwnedBookmarkNames;
};

}  // namespace vlx::formats
