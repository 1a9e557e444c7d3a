// The library item merge: the analyser modifier that re-points references to the merged items
// onto the final one, and the merge run of the merge window's "Merge items" without the window.
#pragma once

#include <QString>
#include <QStringList>

#include "import/analyzer/analyzer.h"

namespace vlx::import {

class TVlxAnalyzerModifierMergeLibItems : public TVlxAnalyzerReporter {
 public:
  using TVlxAnalyzerReporter::TVlxAnalyzerReporter;
  void CallBack(const QString& aTopicId, vlx::model::TCustomZVData& aZVData, vlx::model::TCustomZVItemInfo& anItem,
                int anItemNo, bool& aDoContinue) override;
  // Only a topic whose references changed is stored back.
  bool DoSaveBack() override { return FChanged; }
  void ProcessWholeDocument(editing::TCustomZediVeruEdit& anEditor, const QString& aTopicId) override;
  void Starting() override;

  // A library reference's tag (keeping its link target) or a picture's item text naming a merged
  // item other than the final one gets the final id; true when it changed.
  bool RepointItem(vlx::model::TCustomZVItemInfo& anItem) const;

  // All items taking part, the final one included.
  QStringList FItemListToMerge;
  QString FFinalItem;

 private:
  bool FChanged = false;
};

struct TVlxLibItemMergeResult {
  bool Done = false;
  QString Message;  // the error or the information shown to the user
};

// The selected ids in selection order (an id may come more than once) and the final id. After a
// successful analysis the snippets' contents and the builds' picture settings are re-pointed too,
// then the merged items (never the final one nor system variables) are deleted; a failed run
// deletes nothing. Changes stay pending until the project is saved.
// anAnalyzer: the analyser to run, with its other reporters (none: a new one).
TVlxLibItemMergeResult MergeLibraryItems(const TVlxImportContext& aContext, const QStringList& aSelectedIds,
                                         const QString& aFinalId, TVlxAnalyzer* anAnalyzer = nullptr);

}  // namespace vlx::import
