/*
 * Edits an in-memory list of texts by row index. Methods given a row outside the list leave it
 * unchanged and tell so by their result, while Add accepts any answer. Delete and Move shift rows,
 * so a caller has to go on with the returned index or a fresh selection.
 */
#include "app/dialogs/list_editor.h"

#include "app/dialogs/dialog_messages.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace vlx::app {

int TVlxListEditor::Add(const QString& anAnswer) {
  QString item = anAnswer.trimmed();
  // The count is read before the append: with three items the new one becomes "Item 4".
  if (item.isEmpty()) item = rtl::Format(QStringLiteral("%s %d"), {QStringLiteral("Item"), int(FItems.size()) + 1});
  FItems << item;
  return int(FItems.size()) - 1;
}

bool TVlxListEditor::Rename(int aRow, const QString& anAnswer) {
  const QString item = anAnswer.trimmed();
  if (aRow < 0 || aRow >= FItems.size() || item.isEmpty()) return false;
  FItems[aRow] = item;
  return true;
}

bool TVlxListEditor::Delete(int aRow) {
  if (aRow < 0 || aRow >= FItems.size()) return false;
  FItems.removeAt(aRow);
  return true;
}

int TVlxListEditor::Move(int aRow, bool isUp) {
  const int other = isUp ? aRow - 1 : aRow + 1;
  // Both rows are tested, because aRow -1 moved down would give the valid neighbour 0.
  if (aRow < 0 || aRow >= FItems.size() || other < 0 || other >= FItems.size()) return aRow;
  FItems.swapItemsAt(aRow, other);
  return other;
}

bool TVlxListEditor::CheckSelected(int aRow) const {
  if (aRow >= 0 && aRow < FItems.size()) return true;
  NotifyDialogUser(QStringLiteral("No item selected. Select an item first."), services::TMsgDlgType::mtError,
                   services::mbOK);
  return false;
}

void CheckListAssigned(const QStringList* aList) {
  if (!aList) throw rtl::Exception(QStringLiteral("Internal Error: List is not assigned."));
}

}  // namespace vlx::app
