/*
 * Lets the user add and delete tags in FEditor, with the list widget as a mere view of it. Each
 * successful change refills the list from FEditor.Tags(), so rows in the widget and in the editor
 * stay the same numbers. Tags are loaded once at construction, and FEditor.Apply is called only
 * when the dialog is accepted.
 */
#include "ui/dialogs/build_tags_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/actions/action_images.h"

namespace vlx::ui {

TwinManageBuildTags::TwinManageBuildTags(const data::TVlxProjectScope& aScope, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winManageBuildTags"), QStringLiteral("Insert / Delete build tags"),
                     QStringLiteral("Create new tags for conditional generation or delete existing tags."), aParent),
      FEditor(aScope) {
  SetHeaderImage(app::aiKeyword);
  auto* grid = new QGridLayout(Body());
  auto* addLabel = new QLabel(QStringLiteral("Add a tag :"), Body());
  FEdAddTag = new QLineEdit(Body());
  FEdAddTag->setObjectName(QStringLiteral("edAddTag"));
  FEdAddTag->setAccessibleName(QStringLiteral("Add a tag"));
  addLabel->setBuddy(FEdAddTag);
  FBtnAdd = new QPushButton(QStringLiteral("Add"), Body());
  FBtnAdd->setObjectName(QStringLiteral("btnAddTag"));
  FBtnAdd->setAutoDefault(false);
  auto* listLabel = new QLabel(QStringLiteral("Tag list :"), Body());
  FLbTagList = new QListWidget(Body());
  FLbTagList->setObjectName(QStringLiteral("lbTagList"));
  FLbTagList->setAccessibleName(QStringLiteral("Tag list"));
  listLabel->setBuddy(FLbTagList);
  auto* deleteTag = new QLabel(QStringLiteral("<a href=\"delete\">Delete tag</a>"), Body());
  deleteTag->setObjectName(QStringLiteral("lblDeleteTag"));
  grid->addWidget(addLabel, 0, 0);
  grid->addWidget(FEdAddTag, 0, 1);
  grid->addWidget(FBtnAdd, 0, 2);
  grid->addWidget(listLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(FLbTagList, 1, 1, 1, 2);
  grid->addWidget(deleteTag, 2, 1, 1, 2, Qt::AlignRight);
  grid->setRowStretch(1, 1);
  resize(420, 360);

  // The button belongs to the box: it takes no focus, so a click does not leave the box. Enter in
  // the box adds (and does not close the dialog); leaving the box adds what was typed since.
  FBtnAdd->setFocusPolicy(Qt::NoFocus);
  FEdAddTag->installEventFilter(this);
  connect(FBtnAdd, &QPushButton::clicked, this, &TwinManageBuildTags::AddTag);
  connect(deleteTag, &QLabel::linkActivated, this, &TwinManageBuildTags::DeleteTag);

  FEditor.Load();
  ShowTags(-1);
}

// Refilling drops the old selection, so the caller names the row to select; -1 selects none.
void TwinManageBuildTags::ShowTags(int aCurrentRow) {
  FLbTagList->clear();
  FLbTagList->addItems(FEditor.Tags());
  FLbTagList->setCurrentRow(aCurrentRow);
}

// Enter is swallowed so that it does not travel on to the dialog's default button. The focus event
// is passed on after the add, because the box still has to handle losing the focus itself.
bool TwinManageBuildTags::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (aWatched == FEdAddTag) {
    if (anEvent->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(anEvent)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        AddTag();
        return true;
      }
    } else if (anEvent->type() == QEvent::FocusOut && FEdAddTag->isModified()) {
      AddTag();
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

void TwinManageBuildTags::AddTag() {
  const int row = FEditor.Add(FEdAddTag->text());
  if (row >= 0) ShowTags(row);
  // The flag is cleared even when Add returned a negative row. Otherwise leaving the box after
  // Enter would submit the same text a second time. Selecting the text lets the next typing
  // replace it.
  FEdAddTag->setModified(false);
  FEdAddTag->selectAll();
}

void TwinManageBuildTags::DeleteTag() {
  // A list can have a current item that is not selected; the row counts only when it is both, else
  // -1 goes to Delete.
  const int row = FLbTagList->currentItem() && FLbTagList->currentItem()->isSelected() ? FLbTagList->currentRow() : -1;
  // The selection stays on the same row number or moves to the new last one. Deleting row 2 of
  // three tags gives min(2, 1) = 1; deleting the only tag gives min(0, -1) = -1, no selection.
  if (FEditor.Delete(row)) ShowTags(std::min(row, int(FEditor.Tags().size()) - 1));
}

void TwinManageBuildTags::accept() {
  // Applying comes first, so if it throws, the base accept is not reached and the dialog is not
  // closed as accepted.
  FEditor.Apply();
  TVlxDialogBase::accept();
}

}  // namespace vlx::ui
