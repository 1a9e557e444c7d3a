// A project tree's view: a thin QTreeView over one model of the trees' controller (app/trees),
// with its pictures (image indexes mapped to the tree's image list), grey italic and struck-out
// hidden topics, incremental search that expands as it finds, the tree's keys (the actions they
// run go through RunAction), the keyword icon click, the library item preview on hover through
// the hint manager service, file drops on the library tree, and the popup menus of the topic and
// keyword trees (a right click or the menu key) over the general module's actions. Its expansion and current node
// survive a reset of the model (the controls' end after a bulk change). Main thread only.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <functional>

class QMenu;
class QMimeData;

#include "app/trees/tree_controller.h"

namespace vlx::ui {

class TVlxProjectTreeView : public QTreeView {
  Q_OBJECT
 public:
  TVlxProjectTreeView(app::TVlxTreesController& aTrees, app::TVlxProjectTree aTree, QWidget* aParent = nullptr);
  ~TVlxProjectTreeView() override;

  app::TVlxProjectTree Tree() const { return FTree; }
  app::TVlxTreeModel& TreeModel() const { return FTrees.Model(FTree); }

  // The icon of an image index of the tree's image list; the style's icons until one is set.
  void SetImageList(std::function<QIcon(int anImage)> anImages);
  // Runs a general module action by name ("actnTocAdd"); true when it executed (the key is then
  // consumed).
  std::function<bool(const QString& anAction)> RunAction;
  // The current topic, for the keyword icon click.
  std::function<QString()> CurrentTopicId;
  // The focused node changed (its id, '' for none).
  std::function<void(const QString& anId)> OnFocusedNodeChanged;
  // Library tree: files dropped from the shell.
  std::function<void(const QStringList& aFiles)> OnFilesDropped;
  // Library tree: the message shown when a caption is refused and corrected.
  std::function<void(const QString& aMessage)> ShowMessage;

  // ---- what the commands need ----
  QString CurrentId() const;
  // In selection order.
  QStringList SelectedIds() const;
  // Focuses and selects the node (its branch expanded); false for an id not shown. While the
  // model waits for the data-aware controls, the node is focused once they are back.
  bool FocusNode(const QString& anId);
  // Selects exactly the shown nodes of anIds in that order; the first becomes current.
  void SelectNodes(const QStringList& anIds);
  // Starts the in-place edit of the node's caption; false when it cannot be edited.
  bool EditCaption(const QString& anId);
  // Closes an open caption editor without storing its text (and forgets an edit asked for while
  // the model waits); the cancel-edit messages of the tree.
  void CancelEdit();
  // Focuses the first child of the top-level node (the top-level node without one).
  void FocusFirstNode(bool doExpandAll);
  // Shows the keyword association marks; checks whether the current keyword is linked.
  bool CurrentKeywordAssociated() const;

  // ---- expansion state ----
  QStringList SaveState() const;
  void RestoreState(const QStringList& aLines);

  // The columns of the topic tree: with the extended mode the headers, help id and help context.
  void SetExtendedMode(bool isExtended);
  bool ExtendedMode() const { return FExtendedMode; }
  void FitCaptionColumn();

  void keyboardSearch(const QString& aSearch) override;

  // The tree's popup menu while it is open; nullptr otherwise.
  QMenu* PopupMenu() const;

 protected:
  void keyPressEvent(QKeyEvent* anEvent) override;
  void mouseReleaseEvent(QMouseEvent* anEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* anEvent) override;
  void mouseMoveEvent(QMouseEvent* anEvent) override;
  void leaveEvent(QEvent* anEvent) override;
  void contextMenuEvent(QContextMenuEvent* anEvent) override;
  void dragEnterEvent(QDragEnterEvent* anEvent) override;
  void dragMoveEvent(QDragMoveEvent* anEvent) override;
  void dropEvent(QDropEvent* anEvent) override;
  void resizeEvent(QResizeEvent* anEvent) override;
  void currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) override;
  bool edit(const QModelIndex& anIndex, EditTrigger aTrigger, QEvent* anEvent) override;
  void closeEditor(QWidget* anEditor, QAbstractItemDelegate::EndEditHint aHint) override;

 private:
  class TDelegate;
  friend class TDelegate;
  QIcon Image(int anImage) const;
  QImage StatusImage(int anIndex) const { return FTrees.StatusImage(anIndex); }
  bool FileDrop(const QMimeData* aData) const;
  bool OnIcon(const QModelIndex& anIndex, const QPoint& aPos) const;
  void HoverAt(const QModelIndex& anIndex);
  void HidePreview();
  QMenu* MakePopupMenu();

  app::TVlxTreesController& FTrees;
  app::TVlxProjectTree FTree;
  std::function<QIcon(int)> FImages;
  bool FExtendedMode = true;
  bool FFitLocked = false;
  QPersistentModelIndex FHover;
  QString FSearch;
  qint64 FSearchAt = 0;
  // Kept across a model reset.
  QStringList FResetExpanded;
  QString FResetCurrent;
  // Asked for while the model waits for the controls; applied when it shows the rows again.
  QString FPendingFocus;
  QString FPendingEdit;
  QPointer<QMenu> FPopupMenu;
};

}  // namespace vlx::ui
