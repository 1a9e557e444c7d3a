// The list editor's work without a window: a list of texts added, renamed, deleted and moved.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::app {

class TVlxListEditor {
 public:
  explicit TVlxListEditor(const QStringList& anItems = {}) : FItems(anItems) {}

  const QStringList& Items() const { return FItems; }
  // The input box's answer, trimmed; empty (also a cancelled box) gives "Item %d" with the count
  // + 1. The new row.
  int Add(const QString& anAnswer);
  // A trimmed answer that is not empty replaces the item.
  bool Rename(int aRow, const QString& anAnswer);
  bool Delete(int aRow);
  // The row's new index (aRow at either end).
  int Move(int aRow, bool isUp);
  // Without a selected row the error "No item selected. Select an item first." is shown.
  bool CheckSelected(int aRow) const;

 private:
  QStringList FItems;
};

// "Internal Error: List is not assigned." for a null list (rtl::Exception).
void CheckListAssigned(const QStringList* aList);

}  // namespace vlx::app
