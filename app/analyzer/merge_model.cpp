/*
 * Prepares the list of items to merge and runs the merge when the window is confirmed. The
 * constructor derives a clean id list and a display list from the raw ids; CloseQuery takes an
 * index into the display list, stores pending edits, merges with the data controls suspended and
 * reports the outcome. Its return value decides whether the window closes.
 */
#include "app/analyzer/merge_model.h"

#include <algorithm>

#include "app/dialogs/dialog_messages.h"
#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "import/analyzer/analyzer.h"
#include "import/analyzer/modifiers.h"
#include "import/import_session.h"

namespace vlx::app {

using services::mbOK;
using services::TMsgDlgType;

TVlxLibItemMergeModel::TVlxLibItemMergeModel(data::TVlxDataSession& aSession, const QStringList& anIds)
    : FSession(aSession), FIds(anIds) {
  // FIds keeps the raw selection for the merge; this copy loses empty and repeated ids, so "b",
  // "a", "", "b" becomes "a", "b".
  FMergedItems = anIds;
  FMergedItems.removeAll(QString());
  FMergedItems.sort();
  FMergedItems.removeDuplicates();
  for (const QString& id : FMergedItems)
    FItems.push_back({id, FSession.VlxLibraryItems->GetItemCaption(id), FSession.VlxLibraryItems->GetItemKind(id)});
  // Being stable, the sort leaves items whose captions differ only in case in id order.
  std::stable_sort(FItems.begin(), FItems.end(), [](const TVlxMergeItem& a, const TVlxMergeItem& b) {
    return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
  });
}

bool TVlxLibItemMergeModel::CloseQuery(bool anOk, int aSelected) {
  if (!anOk) return true;
  if (aSelected < 0 || std::size_t(aSelected) >= FItems.size()) {
    NotifyDialogUser(QStringLiteral("No item has been selected. Select an item to merge to."), TMsgDlgType::mtError,
                     mbOK);
    return false;
  }
  const QString id = FItems[std::size_t(aSelected)].Id;
  if (id.isEmpty()) {
    NotifyDialogUser(QStringLiteral("Unable to get item's ID. Select an item to merge to."), TMsgDlgType::mtError,
                     mbOK);
    return false;
  }
  FSelectedItem = id;
  import::TVlxLibItemMergeResult result;
  // Edits made since the analysis are stored first, so the frame's store-back cannot undo the merge.
  if (SaveFrame) SaveFrame();
  if (OnRunning) OnRunning(true);
  try {
    const import::TVlxImportContext context = import::ImportContextOf(FSession);
    data::TmodDataConnection& connection = *FSession.modDataConnection;
    connection.BeginUpdateDataControls(data::dcgAll);
    try {
      // The selected ids (at least two rows) and the final one; the checks were made by the command.
      QStringList ids = FIds;
      // A single id gets the target appended, so the merge receives two entries even if both are
      // the same.
      if (ids.size() < 2) ids << id;
      import::TVlxAnalyzer analyzer(context);
      result = import::MergeLibraryItems(context, ids, id, &analyzer);
    } catch (...) {
      // Both catch blocks undo their own step and rethrow, so an exception leaves neither the data
      // controls suspended nor the window in its running state.
      connection.EndUpdateDataControls(data::dcgAll);
      throw;
    }
    connection.EndUpdateDataControls(data::dcgAll);
  } catch (...) {
    if (OnRunning) OnRunning(false);
    throw;
  }
  if (OnRunning) OnRunning(false);
  // A refused merge keeps the window open for another choice, and the frame is not reloaded.
  if (!result.Done) {
    NotifyDialogUser(result.Message, TMsgDlgType::mtError, mbOK);
    return false;
  }
  if (UpdateFrame) UpdateFrame();
  NotifyDialogUser(result.Message, TMsgDlgType::mtInformation, mbOK);
  return true;
}

}  // namespace vlx::app
