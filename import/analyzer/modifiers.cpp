/*
 * Merges several library items into one: references to the losing items are rewritten to the final
 * id, and the losers are deleted afterwards. MergeLibraryItems validates the selection, then lets
 * an analyser walk the topics with the modifier attached. Snippet contents and the builds' picture
 * settings follow in separate passes. RepointItem holds the one rewriting rule, used by both the
 * topic walk and the snippet pass, so the two cannot drift apart. Deletion has to stay the last
 * step.
 */
#include "import/analyzer/modifiers.h"

#include <QSet>

#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "document/model/zvdata.h"
#include "document/model/zvitem.h"
#include "editing/editing_session.h"
#include "editing/editor/zediveru.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/vlx_editor.h"
#include "import/analyzer/reporters.h"
#include "platform/di/container.h"
#include "platform/rtl/streams.h"
#include "services/debug_logging_service.h"
#include "services/zediveru.h"

namespace vlx::import {

using model::TCustomZVData;
using model::TCustomZVItemInfo;

namespace {

constexpr int kSystemVariable = 4;
constexpr int kSnippetKind = 7;

// Bracket of the data-aware controls.
class TDataControlsSuspended {
 public:
  // Holding an object of this class keeps the controls suspended until its scope ends, so early
  // returns and exceptions resume them too. A copy would end the same suspension twice, hence no
  // copying.
  explicit TDataControlsSuspended(data::TmodDataConnection& aConnection) : FConnection(aConnection) {
    FConnection.BeginUpdateDataControls(data::dcgAll);
  }
  ~TDataControlsSuspended() { FConnection.EndUpdateDataControls(data::dcgAll); }
  TDataControlsSuspended(const TDataControlsSuspended&) = delete;
  TDataControlsSuspended& operator=(const TDataControlsSuspended&) = delete;

 private:
  data::TmodDataConnection& FConnection;
};

// The snippets' stored contents with their references re-pointed.
void RepointSnippets(const TVlxAnalyzerModifierMergeLibItems& aModifier) {
  const TVlxImportContext& context = aModifier.Parent()->Context();
  editing::TVlxEditingSession& editingPart = context.Editing;
  data::TVlxLibraryItems& library = context.Project.LibraryItems();
  editing::TCustomZediVeruEdit* editor = editingPart.VlxEditor->CreateTemporaryEditor();
  // Pictures asked for while loading get the placeholder, as this pass needs only the ids.
  editor->RootEvents().OnZVFPictureNeeded = [](const QString&, TCustomZVItemInfo*, int, int, bool) {
    return editing::TVlxEditorHelper::MissingPicture();
  };
  // The temporary editor is destroyed on both paths; the exception then travels on to
  // MergeLibraryItems, which reports the failure and skips the deletion.
  try {
    services::TVlxCliServiceZediVeru iterator;
    for (const data::TVlxLibraryItemsInfo& item : library.GetItemList({kSnippetKind})) {
      const std::optional<QByteArray> content = library.GetItemContent(item.Id);
      if (!content || content->isEmpty()) continue;
      rtl::TBytesStream in(*content);
      if (!editingPart.VlxEditor->SetContent(editor, &in)) continue;  // never stored over a partial read
      editor->Format();
      bool changed = false;
      iterator.IterateZVItems_Backward(
          &editor->RVData(),
          [&](TCustomZVData&, TCustomZVItemInfo& anItem, int) {
            // RepointItem must stand left of the "||": the other way round, the first change would
            // short-circuit the call and leave later items untouched.
            changed = aModifier.RepointItem(anItem) || changed;
            return true;
          },
          0);
      if (!changed) continue;
      rtl::TBytesStream out;
      editingPart.VlxEditor->GetContentAsStream(editor, &out);
      library.SetItemContent(item.Id, out.Bytes());
    }
  } catch (...) {
    editingPart.VlxEditor->DestroyTemporaryEditor(editor);
    throw;
  }
  editingPart.VlxEditor->DestroyTemporaryEditor(editor);
}

}  // namespace

void TVlxAnalyzerModifierMergeLibItems::Starting() {
  TVlxAnalyzerReporter::Starting();
  FChanged = false;
}

// Clears the flag behind DoSaveBack. It has to happen before the topic's items are visited, or one
// changed topic would have later ones stored back as well.
void TVlxAnalyzerModifierMergeLibItems::ProcessWholeDocument(editing::TCustomZediVeruEdit&, const QString&) {
  FChanged = false;
}

bool TVlxAnalyzerModifierMergeLibItems::RepointItem(TCustomZVItemInfo& anItem) const {
  if (const auto* fromLib = dynamic_cast<const editing::TVlxZVItemFromLib*>(&anItem)) {
    const QString id = fromLib->GetTagAsString();
    // The final id is itself in the merge list, so it is excluded first; otherwise untouched
    // references would count as changes.
    if (id == FFinalItem || !FItemListToMerge.contains(id)) return false;
    const QString target = fromLib->GetTargetAsString();
    // The link target survives the new id: with final item "B" and target "sec" the tag becomes
    // "B#/sec\#", without a target just "B".
    anItem.Tag = target.isEmpty() ? FFinalItem : FFinalItem + QStringLiteral("#/") + target + QStringLiteral("\\#");
    return true;
  }
  if (AnalyzerIsPictureStyle(anItem.StyleNo)) {
    if (anItem.ItemText == FFinalItem || !FItemListToMerge.contains(anItem.ItemText)) return false;
    anItem.ItemText = FFinalItem;
    return true;
  }
  return false;
}

void TVlxAnalyzerModifierMergeLibItems::CallBack(const QString&, TCustomZVData&, TCustomZVItemInfo& anItem, int,
                                                 bool&) {
  if (RepointItem(anItem)) FChanged = true;
}

TVlxLibItemMergeResult MergeLibraryItems(const TVlxImportContext& aContext, const QStringList& aSelectedIds,
                                         const QString& aFinalId, TVlxAnalyzer* anAnalyzer) {
  TVlxLibItemMergeResult result;
  // Counts entries before duplicates are removed, so the same id given twice gets past this check.
  if (aSelectedIds.size() < 2) {
    result.Message = QStringLiteral("Not enough items selected. Select at least two items.");
    return result;
  }
  data::TVlxLibraryItems& library = aContext.Project.LibraryItems();
  TDataControlsSuspended suspended(aContext.Project.Connection());
  // The first selected item sets the kind that the others must match, so the system variable test
  // below needs to look at this one value only.
  const int kind = library.GetItemKind(aSelectedIds.first());
  for (const QString& id : aSelectedIds)
    if (library.GetItemKind(id) != kind) {
      result.Message =
          QStringLiteral("Only items of the same kind can be merged. Please select items of the same kind only.");
      return result;
    }
  if (kind == kSystemVariable) {
    result.Message = QStringLiteral("System variables can't be merged. Please select other library items to merge.");
    return result;
  }
  QStringList merged = aSelectedIds;
  // An empty id in the list would make RepointItem match items whose tag or text is empty.
  merged.removeAll(QString());
  merged.sort();
  merged.removeDuplicates();
  if (aFinalId.isEmpty()) {
    result.Message = QStringLiteral("No item has been selected. Select an item to merge to.");
    return result;
  }
  if (!merged.contains(aFinalId)) {
    result.Message = QStringLiteral("Unable to get item's ID. Select an item to merge to.");
    return result;
  }

  TVlxAnalyzer own(aContext);
  TVlxAnalyzer& analyzer = anAnalyzer ? *anAnalyzer : own;
  TVlxAnalyzerModifierMergeLibItems modifier(&analyzer);
  // Both fields must be filled before Analyze runs, because RepointItem reads them for each
  // visited item.
  modifier.FItemListToMerge = merged;
  modifier.FFinalItem = aFinalId;
  bool done = analyzer.Analyze();
  if (done) {
    try {
      RepointSnippets(modifier);
      AnalyzerForEachBuildPictureSetting(
          aContext, [&](const QString& aBuildId, const QString& aVariableId, const QString& aValue) {
            // Only settings naming a losing item are written; those already holding the final id
            // or an unrelated one stay as they are.
            if (aValue != aFinalId && merged.contains(aValue))
              aContext.Project.BuildsMeta().SetItemMetaStringValue(aBuildId, aVariableId, aFinalId);
          });
      // Deleted only now: no reference is left naming a deleted item.
      for (const data::TVlxLibraryItemsInfo& item : library.GetItemList({}))
        if (item.Kind != kSystemVariable && item.Id != aFinalId && merged.contains(item.Id))
          library.DeleteItem(item.Id);
    } catch (const std::exception& E) {
      // The exception ends here: it is logged if a logging service is registered, and the caller
      // sees the same message as for a failed analysis.
      if (auto debug = di::FindService<services::IVlxCliServiceDebugLogging>())
        debug->LogException(E, QStringLiteral("MergeLibraryItems"));
      done = false;
    }
  }
  result.Done = done;
  result.Message = done ? QStringLiteral("Items have been merged throughout the project.")
                        : QStringLiteral("An error occurred while analyzing this project");
  return result;
}

}  // namespace vlx::import
