/*
 * Turns an action's name into the index of its image by scanning a fixed table from top to bottom.
 * Different names may share one image, as the "actn" and "zvAction" forms of cut, copy and paste
 * do. A name without a row gives -1, the same value a new action starts with.
 */
#include "app/actions/action_images.h"

#include <iterator>

namespace vlx::app {

int ActionImageIndex(const QString& anActionName) {
  // The index is a plain int, to which the unscoped image enumerators convert by themselves.
  struct TEntry {
    const char* Name;
    int Index;
  };
  // A new action needs a row here to get an image through this lookup. Row order has no effect as
  // long as each name appears once.
  static constexpr TEntry entries[] = {
      {"actnNewProject", aiNewProject},       {"actnOpen", aiOpenProject},
      {"actnSave", aiSave},                   {"actnSaveAs", aiSaveAs},
      {"actnClose", aiClose},                 {"actnVacuumProject", aiVacuumProject},
      {"actnExit", aiExit},                   {"actnServerConnect", aiServerConnect},
      {"actnServerDisconnect", aiServerDisconnect}, {"actnImport", aiImport},
      {"actnTocAdd", aiTocAdd},
      {"actnTocAddChild", aiTocAddChild},
      {"actnTocAddBefore", aiTocAddBefore},
      {"actnTocAddAfter", aiTocAddAfter},
      {"actnTocDelete", aiTocDelete},
      {"actnTocRename", aiTocRename},
      {"actnMoveUp", aiMoveUp},
      {"actnMoveDown", aiMoveDown},
      {"actnMoveLeft", aiMoveLeft},
      {"actnMoveRight", aiMoveRight},
      {"actnTocSetDefaultIcon", aiTocSetDefaultIcon},
      {"actnHistoryPrevious", aiHistoryPrevious},
      {"actnHistoryNext", aiHistoryNext},
      {"actnKeywordAdd", aiKeywordAdd},
      {"actnKeywordAddChild", aiKeywordAddChild},
      {"actnKeywordDelete", aiKeywordDelete},
      {"actnKeywordRename", aiKeywordRename},
      {"actnKeywordMoveLeft", aiKeywordMoveLeft},
      {"actnKeywordMoveRight", aiKeywordMoveRight},
      {"actnKeywordAssociation", aiKeywordAssociation},
      {"actnKeywordAssociatedTopics", aiKeywordAssociatedTopics},
      {"actnLibraryDelete", aiLibraryDelete},
      {"actnLibraryRename", aiLibraryRename},
      {"actnCopy", aiCopy},
      {"actnCut", aiCut},
      {"actnPaste", aiPaste},
      {"actnSearchClearResults", aiSearchClearResults},
      {"actnSearchLocate", aiSearchLocate},
      {"actnProjectOptions", aiProjectOptions},
      {"actnLaunchWebServer", aiWebServer},
      {"actnUndo", aiUndo},
      {"actnRedo", aiRedo},
      {"zvActionCut", aiCut},
      {"zvActionCopy", aiCopy},
      {"zvActionPaste", aiPaste},
      {"zvActionInsertTable", aiTable},
      {"zvActionTextColorStandard", aiTextColor},
      {"zvActionFontHighlightStandard", aiHighlightColor},
  };
  // The comparison is exact and minds case: "zvActionCut" gives 38, the same as "actnCut", while
  // "actncut" runs through the table and gives -1.
  for (const TEntry& entry : entries)
    if (anActionName == QLatin1String(entry.Name)) return entry.Index;
  return -1;
}

}  // namespace vlx::app
