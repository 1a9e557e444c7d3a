// The library item merge window without widgets: the merged items sorted by caption with their
// kinds, and the close query of "Merge items", which runs the merge.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::app {

struct TVlxMergeItem {
  QString Id, Caption;
  int Kind = -1;
};

class TVlxLibItemMergeModel {
 public:
  // anIds: the selected rows' ids in selection order; an id may come more than once.
  TVlxLibItemMergeModel(data::TVlxDataSession& aSession, const QStringList& anIds);

  // The ids taking part, sorted and without duplicates.
  const QStringList& MergedItems() const { return FMergedItems; }
  // One entry per id, sorted by caption (ignoring case).
  const std::vector<TVlxMergeItem>& Items() const { return FItems; }
  const QString& SelectedItem() const { return FSelectedItem; }

  // Around the run: the wait window and the buttons (true: the run starts).
  std::function<void(bool isStarting)> OnRunning;
  // Before the run: the frame shown in the main window stores its pending edits.
  std::function<void()> SaveFrame;
  // After a successful merge: the frame shown in the main window reloads its content.
  std::function<void()> UpdateFrame;

  // Whether the window may close: always unless anOk ("Merge items"); with it the selected
  // entry's id (an index into Items(), -1 for none) is merged into and true only on success.
  bool CloseQuery(bool anOk, int aSelected);

 private:
  data::TVlxDataSession& FSession;
  QStringList FIds;
  QStringList FMergedItems;
  std::vector<TVlxMergeItem> FItems;
  QString FSelectedItem;
};

}  // namespace vlx::app
