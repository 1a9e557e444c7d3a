/*
 * Edits a list of strings in memory, with FEditor holding the items and the list widget showing a
 * copy that is refilled after changes. Rename, Delete and Move take the selected row, ask the
 * editor to act and hand ShowItems the row to select next; Add does the same without needing a
 * selection. EditList copies the result to the caller after OK and leaves the caller's list alone
 * otherwise.
 */
#include "ui/dialogs/list_editor_dialog.h"

#include <QAction>
#include <QInputDialog>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

TwinListEditor::TwinListEditor(QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winListEditor"), QStringLiteral("Manage items in the list"),
                     QStringLiteral("Add, rename, move and delete items in the list."), aParent) {
  SetHeaderImage(app::aiKeywordAssociatedTopics);
  setWindowTitle(QStringLiteral("List editor"));
  auto* layout = new QVBoxLayout(Body());
  auto* toolbar = new QToolBar(Body());
  connect(toolbar->addAction(QStringLiteral("Add")), &QAction::triggered, this, &TwinListEditor::Add);
  QAction* rename = toolbar->addAction(QStringLiteral("Rename"));
  QAction* remove = toolbar->addAction(QStringLiteral("Delete"));
  toolbar->addSeparator();
  QAction* up = toolbar->addAction(QStringLiteral("Move up"));
  QAction* down = toolbar->addAction(QStringLiteral("Move down"));
  // These need a selected item; UpdateActions enables and disables them together, while Add stays
  // usable.
  FItemActions = {rename, remove, up, down};
  connect(rename, &QAction::triggered, this, &TwinListEditor::Rename);
  connect(remove, &QAction::triggered, this, &TwinListEditor::Delete);
  connect(up, &QAction::triggered, this, [this] { Move(true); });
  connect(down, &QAction::triggered, this, [this] { Move(false); });
  FLbItems = new QListWidget(Body());
  FLbItems->setObjectName(QStringLiteral("lbItems"));
  FLbItems->setAccessibleName(QStringLiteral("Items"));
  connect(FLbItems, &QListWidget::itemSelectionChanged, this, &TwinListEditor::UpdateActions);
  layout->addWidget(toolbar);
  layout->addWidget(FLbItems, 1);
  resize(380, 340);
  // getText gives a null string on Cancel, and as no ok flag is passed on, Add and Rename see just
  // the text.
  AskName = [this](const QString& aCaption, const QString& aPrompt, const QString& aDefault) {
    return QInputDialog::getText(this, aCaption, aPrompt, QLineEdit::Normal, aDefault);
  };
  UpdateActions();
}

int TwinListEditor::EditList(QStringList& aList) {
  SetItems(aList);
  if (exec() != QDialog::Accepted) return app::mrCancel;
  aList = FEditor.Items();
  return app::mrOk;
}

void TwinListEditor::SetItems(const QStringList& anItems) {
  FEditor = app::TVlxListEditor(anItems);
  ShowItems(-1);
}

int TwinListEditor::SelectedRow() const {
  const QList<QListWidgetItem*> selected = FLbItems->selectedItems();
  return selected.isEmpty() ? -1 : FLbItems->row(selected.first());
}

void TwinListEditor::ShowItems(int aSelectedRow) {
  FLbItems->clear();
  FLbItems->addItems(FEditor.Items());
  // A row outside the list, such as -1, selects nothing. UpdateActions is then called directly,
  // because a refill that leaves no selection may send no selection signal.
  if (aSelectedRow >= 0 && aSelectedRow < FLbItems->count()) FLbItems->setCurrentRow(aSelectedRow);
  UpdateActions();
}

void TwinListEditor::UpdateActions() {
  const bool selected = SelectedRow() >= 0;
  for (QAction* action : FItemActions) action->setEnabled(selected);
}

void TwinListEditor::Add() {
  ShowItems(FEditor.Add(AskName(QStringLiteral("Item name"), QStringLiteral("Enter a name for the new item"), QString())));
}

void TwinListEditor::Rename() {
  const int row = SelectedRow();
  // With no selection row is -1, so the check has to come before Items()[row].
  if (!FEditor.CheckSelected(row)) return;
  FEditor.Rename(row, AskName(QStringLiteral("Item name"), QStringLiteral("Enter a new name for this item"),
                              FEditor.Items()[row]));
  ShowItems(row);
}

void TwinListEditor::Delete() {
  const int row = SelectedRow();
  if (!FEditor.CheckSelected(row)) return;
  FEditor.Delete(row);
  // Selects the item that moved into the gap, or the new last one: deleting row 2 of 3 gives
  // min(2, 1) = 1. Removing the sole item gives min(0, -1) = -1, no selection.
  ShowItems(std::min(row, int(FEditor.Items().size()) - 1));
}

void TwinListEditor::Move(bool isUp) {
  const int row = SelectedRow();
  if (!FEditor.CheckSelected(row)) return;
  ShowItems(FEditor.Move(row, isUp));
}

}  // namespace vlx::ui
