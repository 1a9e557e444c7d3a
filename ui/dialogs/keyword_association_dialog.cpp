/*
 * Shows the nodes of FEditor as a tree and lets the user toggle the topics tied to one keyword.
 * LoadKeyword rebuilds the items from the editor, ShowAssociation then runs the dialog, and accept
 * applies the result. Each item carries its node index in NodeRole, the link by which Toggle and
 * ShowImage reach the editor. Check marks are plain icons rather than Qt check states, so
 * eventFilter has to turn clicks and keys into toggles itself.
 */
#include "ui/dialogs/keyword_association_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "app/dialogs/dialog_messages.h"

namespace vlx::ui {

namespace {
enum { NodeRole = Qt::UserRole + 1 };

// The keyword icon list's images: 1 an unchecked box, 2 a checked box, 3 the project.
QIcon NodeIcon(int anImage, const QStyle* aStyle) {
  if (anImage == 3) return aStyle->standardIcon(QStyle::SP_DirHomeIcon);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QStyleOptionButton option;
  option.rect = QRect(1, 1, 14, 14);
  option.state = QStyle::State_Enabled | (anImage == 2 ? QStyle::State_On : QStyle::State_Off);
  aStyle->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
  return QIcon(pixmap);
}

void ExpandAll(QTreeWidgetItem* anItem, bool isExpanded) {
  anItem->setExpanded(isExpanded);
  for (int i = 0; i < anItem->childCount(); ++i) ExpandAll(anItem->child(i), isExpanded);
}
}  // namespace

TwinKeywordAssociation::TwinKeywordAssociation(const data::TVlxProjectScope& aScope, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winKeywordAssociation"), QStringLiteral("Manage keyword and topic association"),
                     QStringLiteral("Check each topic which should be associated with the selected keyword."), aParent),
      FEditor(aScope) {
  SetHeaderImage(app::aiKeywordAssociation);
  setWindowTitle(QStringLiteral("Manage keyword association"));
  auto* layout = new QVBoxLayout(Body());
  FLblStats = new QLabel(Body());
  FLblStats->setObjectName(QStringLiteral("lblStats"));
  FTree = new QTreeWidget(Body());
  FTree->setObjectName(QStringLiteral("tvTopicLink"));
  FTree->setAccessibleName(QStringLiteral("Topics"));
  FTree->setColumnCount(1);
  FTree->setHeaderHidden(true);
  FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTree->setDragEnabled(false);
  FTree->setSortingEnabled(false);
  FTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FTree->header()->setStretchLastSection(true);
  FTree->installEventFilter(this);
  // Key presses arrive at the tree but mouse presses at its viewport, so both need the filter.
  FTree->viewport()->installEventFilter(this);
  layout->addWidget(FLblStats);
  layout->addWidget(FTree, 1);
  resize(460, 480);
}

void TwinKeywordAssociation::LoadKeyword(const QString& aKeywordId) {
  FEditor.Load(aKeywordId);
  // Clearing the tree deletes its items, so the pointers in FItems must go with them.
  FTree->clear();
  FItems.clear();
  const auto& nodes = FEditor.Nodes();
  for (int i = 0; i < int(nodes.size()); ++i) {
    // A parent has to come before its children, since its item is looked up in FItems by node
    // index: node 0 with Parent -1 becomes a top-level item, node 1 with Parent 0 goes under
    // FItems[0].
    auto* item = nodes[i].Parent < 0 ? new QTreeWidgetItem(FTree) : new QTreeWidgetItem(FItems[nodes[i].Parent]);
    item->setText(0, nodes[i].Caption);
    item->setData(0, NodeRole, i);
    FItems << item;
    ShowImage(item);
  }
  FTree->expandAll();
  FLblStats->setText(FEditor.Statistics());
}

int TwinKeywordAssociation::ShowAssociation(const QString& aKeywordId) {
  LoadKeyword(aKeywordId);
  return exec() == QDialog::Accepted ? app::mrOk : app::mrCancel;
}

void TwinKeywordAssociation::ShowImage(QTreeWidgetItem* anItem) {
  anItem->setIcon(0, NodeIcon(FEditor.NodeImage(anItem->data(0, NodeRole).toInt()), style()));
}

void TwinKeywordAssociation::Toggle(QTreeWidgetItem* anItem) {
  // Space pressed with no current item passes null here.
  if (!anItem) return;
  FEditor.Toggle(anItem->data(0, NodeRole).toInt());
  ShowImage(anItem);
  FLblStats->setText(FEditor.Statistics());
}

bool TwinKeywordAssociation::eventFilter(QObject* aWatched, QEvent* anEvent) {
  if (aWatched == FTree && anEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(anEvent);
    QTreeWidgetItem* current = FTree->currentItem();
    if (key->key() == Qt::Key_Space) {
      Toggle(current);
      return true;
    }
    if (current) {
      // Comparing the typed text rather than key codes accepts these characters from the main keys
      // and the keypad alike. "*" and "/" take the whole branch, "+" and "-" just the node; other
      // keys go on to the base.
      const QString text = key->text();
      if (text == QLatin1String("+")) current->setExpanded(true);
      else if (text == QLatin1String("*")) ExpandAll(current, true);
      else if (text == QLatin1String("-")) current->setExpanded(false);
      else if (text == QLatin1String("/")) ExpandAll(current, false);
      else return TVlxDialogBase::eventFilter(aWatched, anEvent);
      return true;
    }
  }
  if (aWatched == FTree->viewport() && anEvent->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(anEvent);
    const QPoint at = mouse->position().toPoint();
    if (QTreeWidgetItem* item = FTree->itemAt(at)) {
      const QRect cell = FTree->visualItemRect(item);
      // An unset icon size is invalid, and 16, the width NodeIcon draws, then takes its place.
      // With a cell starting at 40 the test below takes x from 40 to 59, as 40 + 16 + 4 = 60.
      const int iconWidth = FTree->iconSize().isValid() ? FTree->iconSize().width() : 16;
      // The image sits at the start of the cell, after the indentation.
      if (at.x() >= cell.left() && at.x() < cell.left() + iconWidth + 4) {
        // The press is swallowed below, so the tree will not make this item current by itself.
        FTree->setCurrentItem(item);
        Toggle(item);
        return true;
      }
    }
  }
  return TVlxDialogBase::eventFilter(aWatched, anEvent);
}

void TwinKeywordAssociation::accept() {
  FEditor.Apply();
  TVlxDialogBase::accept();
}

}  // namespace vlx::ui
