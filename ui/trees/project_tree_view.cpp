/*
 * Shows one of the three project trees (topics, keywords or library) as a Qt tree view over its
 * tree model and turns keys, clicks and drops into actions, controller calls or hooks. Nodes are
 * addressed by id rather than by index, because a model reset invalidates the indexes: expanded
 * and current ids are noted before the reset and looked up again after it. While the model is
 * waiting, FocusNode and EditCaption only note their id, and the next reset carries the request
 * out. FFitLocked holds back the fitting of the caption column during bulk expanding, so whoever
 * sets it fits the column once afterwards. The nested delegate draws the pictures and checks
 * library captions, and failures in event handlers end in HandleUiFailure.
 */
#include "ui/trees/project_tree_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>
#include <utility>

#include "app/actions/action.h"
#include "app/trees/tree_menus.h"
#include "app/trees/tree_state.h"
#include "platform/di/container.h"
#include "ui/hint_window.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

using app::TVlxProjectTree;

namespace {

// The keys of each tree and the actions they run (Ctrl held unless the key says otherwise).
struct TTreeKey {
  TVlxProjectTree Tree;
  int Key;
  // Compared for equality with the pressed modifiers, so an extra Shift or Alt makes a row miss.
  Qt::KeyboardModifiers Modifiers;
  // The name handed to RunAction, which answers whether the action took the key.
  const char* Action;
};
// Rows are tried from the top until an action reports success. Matching is exact, hence the two
// rows for Space with and without Shift, and the separate Enter row with the keypad modifier
// beside the one for Return.
const TTreeKey TreeKeys[] = {
    {TVlxProjectTree::Topics, Qt::Key_Left, Qt::ControlModifier, "actnMoveLeft"},
    {TVlxProjectTree::Topics, Qt::Key_Up, Qt::ControlModifier, "actnMoveUp"},
    {TVlxProjectTree::Topics, Qt::Key_Right, Qt::ControlModifier, "actnMoveRight"},
    {TVlxProjectTree::Topics, Qt::Key_Down, Qt::ControlModifier, "actnMoveDown"},
    {TVlxProjectTree::Topics, Qt::Key_Insert, Qt::ControlModifier, "actnTocAdd"},
    {TVlxProjectTree::Topics, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, "actnTocAddChild"},
    {TVlxProjectTree::Topics, Qt::Key_Delete, Qt::ControlModifier, "actnTocDelete"},
    {TVlxProjectTree::Keywords, Qt::Key_Left, Qt::ControlModifier, "actnKeywordMoveLeft"},
    {TVlxProjectTree::Keywords, Qt::Key_Right, Qt::ControlModifier, "actnKeywordMoveRight"},
    {TVlxProjectTree::Keywords, Qt::Key_Insert, Qt::ControlModifier, "actnKeywordAdd"},
    {TVlxProjectTree::Keywords, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, "actnKeywordAddChild"},
    {TVlxProjectTree::Keywords, Qt::Key_Delete, Qt::ControlModifier, "actnKeywordDelete"},
    {TVlxProjectTree::Keywords, Qt::Key_Space, Qt::NoModifier, "actnKeywordAssociation"},
    {TVlxProjectTree::Keywords, Qt::Key_Space, Qt::ShiftModifier, "actnKeywordAssociation"},
    {TVlxProjectTree::Library, Qt::Key_Return, Qt::ControlModifier, "actnLibraryEdit"},
    {TVlxProjectTree::Library, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "actnLibraryEdit"},
    {TVlxProjectTree::Library, Qt::Key_Delete, Qt::ControlModifier, "actnLibraryDelete"},
};

// The library leaves the switch by break, so the last return serves it and the function has a
// value on every path.
const char* TreeObjectName(TVlxProjectTree aTree) {
  switch (aTree) {
    case TVlxProjectTree::Topics:
      return "tvToc";
    case TVlxProjectTree::Keywords:
      return "tvKeywords";
    case TVlxProjectTree::Library:
      break;
  }
  return "tvLibrary";
}

// The style's icons for the image indexes, until the trees get their image lists.
QIcon StyleImage(TVlxProjectTree aTree, int anImage) {
  QStyle* s = QApplication::style();
  switch (aTree) {
    case TVlxProjectTree::Topics:
      if (anImage == 42) return s->standardIcon(QStyle::SP_ComputerIcon);
      if (anImage == 0) return s->standardIcon(QStyle::SP_DirClosedIcon);
      if (anImage == 1) return s->standardIcon(QStyle::SP_DirOpenIcon);
      // Indexes without a case of their own fall back to the plain file icon.
      return s->standardIcon(QStyle::SP_FileIcon);
    case TVlxProjectTree::Keywords:
      if (anImage == 0) return s->standardIcon(QStyle::SP_DirHomeIcon);
      if (anImage == 2) return s->standardIcon(QStyle::SP_DialogApplyButton);
      return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case TVlxProjectTree::Library:
      break;
  }
  if (anImage == 0 || anImage == 8) return s->standardIcon(QStyle::SP_DirIcon);
  if (anImage == 11) return s->standardIcon(QStyle::SP_DriveNetIcon);
  if (anImage == 12) return s->standardIcon(QStyle::SP_ArrowRight);
  if (anImage == 2) return s->standardIcon(QStyle::SP_MediaPlay);
  return s->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

// Pictures, status images, overlays and the hidden topics' style; the library caption check.
class TVlxProjectTreeView::TDelegate : public QStyledItemDelegate {
  // The status image of a topic, -1 for none (and in the trees without status images).
  static int StateImageOf(const QModelIndex& anIndex) {
    // Only the caption column carries a status image; an invalid value means that the node has
    // none.
    const QVariant state = anIndex.column() == 0 ? anIndex.data(app::vtrStateImage) : QVariant();
    return state.isValid() ? state.toInt() : -1;
  }

 public:
  // The tree kind is copied from the view, so the view must have set its own before it creates the
  // delegate. The view is also the parent and deletes the delegate.
  explicit TDelegate(TVlxProjectTreeView& aView) : QStyledItemDelegate(&aView), FView(aView), FTree(aView.Tree()) {}

  // Adds the node's picture and the hidden style to the caption column; other columns keep Qt's
  // defaults.
  void initStyleOption(QStyleOptionViewItem* anOption, const QModelIndex& anIndex) const override {
    QStyledItemDelegate::initStyleOption(anOption, anIndex);
    if (anIndex.column() != 0) return;
    const bool expanded = FView.isExpanded(anIndex);
    const QVariant image = anIndex.data(expanded ? app::vtrExpandedImage : app::vtrImage);
    if (image.isValid()) {
      anOption->icon = FView.Image(image.toInt());
      anOption->features |= QStyleOptionViewItem::HasDecoration;
      anOption->decorationSize = FView.iconSize().isValid() ? FView.iconSize() : QSize(16, 16);
    }
    // A missing value converts to 0, which is the normal look. Any positive value gives grey
    // italics, and 2 also strikes the text out.
    const int hidden = anIndex.data(app::vtrHiddenStyle).toInt();
    if (hidden > 0) {
      anOption->font.setItalic(true);
      anOption->font.setStrikeOut(hidden == 2);
      // A selected row keeps its palette, so its text stays readable on the highlight.
      if (!(anOption->state & QStyle::State_Selected))
        anOption->palette.setColor(QPalette::Text, QColor(128, 128, 128));
    }
  }

  // Draws in three layers: the status image at the left, then Qt's normal item moved aside for it,
  // then the overlay on top of the item's icon. The overlay has to come last or the icon would
  // cover it.
  void paint(QPainter* aPainter, const QStyleOptionViewItem& anOption, const QModelIndex& anIndex) const override {
    QStyleOptionViewItem option = anOption;
    const int state = StateImageOf(anIndex);
    const QImage status = state >= 0 ? FView.StatusImage(state) : QImage();
    if (!status.isNull()) {
      // The 16 pixel image is centred in the row: with a row height of 24 it starts 4 pixels below
      // the top.
      const QRect r(option.rect.left(), option.rect.top() + (option.rect.height() - 16) / 2, 16, 16);
      aPainter->drawImage(r, status);
      // 16 pixels of image and a gap of 2. sizeHint adds the same 18, so the two must change
      // together or captions get cut off.
      option.rect.setLeft(option.rect.left() + 18);
    }
    QStyledItemDelegate::paint(aPainter, option, anIndex);
    const QVariant overlayImage = anIndex.column() == 0 ? anIndex.data(app::vtrOverlay) : QVariant();
    const int overlay = overlayImage.isValid() ? overlayImage.toInt() : -1;
    if (overlay >= 0) {
      const QSize size = option.decorationSize.isValid() ? option.decorationSize : QSize(16, 16);
      const QRect icon(option.rect.left() + 3, option.rect.top() + (option.rect.height() - size.height()) / 2,
                       size.width(), size.height());
      // The overlay covers the lower left quarter of the icon. For a 16 by 16 icon with its top at
      // 0, bottom() is 15, so the corner starts at 15 - 8 + 1 = 8 and is 8 by 8.
      const QRect corner(icon.left(), icon.bottom() - icon.height() / 2 + 1, icon.width() / 2, icon.height() / 2);
      FView.Image(overlay).paint(aPainter, corner);
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& anOption, const QModelIndex& anIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(anOption, anIndex);
    if (StateImageOf(anIndex) >= 0) size.rwidth() += 18;
    return size;
  }

  // A refused library caption: the editor gets the corrected one and stays open, with the message.
  bool eventFilter(QObject* anEditor, QEvent* anEvent) override {
    // The tree is kept here: while the view goes, its editors still send events.
    auto* line = anEvent->type() == QEvent::KeyPress ? qobject_cast<QLineEdit*>(anEditor) : nullptr;
    // Enter is stopped before Qt's delegate sees it, since that would commit the text and close
    // the editor. Returning true keeps the editor open with the corrected caption.
    if (line && FTree == TVlxProjectTree::Library) {
      const int key = static_cast<QKeyEvent*>(anEvent)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Accepted(*line)) return true;
    }
    return QStyledItemDelegate::eventFilter(anEditor, anEvent);
  }

  // Repeats the check for commits that don't come from Enter, such as a loss of focus; a refused
  // caption never reaches the model.
  void setModelData(QWidget* anEditor, QAbstractItemModel* aModel, const QModelIndex& anIndex) const override {
    auto* line = qobject_cast<QLineEdit*>(anEditor);
    if (line && FTree == TVlxProjectTree::Library && !Accepted(*line)) return;
    QStyledItemDelegate::setModelData(anEditor, aModel, anIndex);
  }

 private:
  // The caption counts as accepted when the check hands it back unchanged. Otherwise the editor's
  // text is replaced and the message shown, so a second Enter submits the corrected text. The node
  // is taken from the view's current index, which must be the one being edited.
  bool Accepted(QLineEdit& aLine) const {
    const QString id = FView.TreeModel().IdOf(FView.currentIndex());
    QString message;
    const QString corrected = FView.FTrees.CheckLibraryCaption(id, aLine.text(), message);
    if (corrected == aLine.text()) return true;
    aLine.setText(corrected);
    if (FView.ShowMessage) FView.ShowMessage(message);
    return false;
  }

  TVlxProjectTreeView& FView;
  const TVlxProjectTree FTree;
};

// The model is set before the reset handlers are connected. Qt calls slots in the order of
// connection, so the view has already dropped its old rows when the handler below expands the new
// ones.
TVlxProjectTreeView::TVlxProjectTreeView(app::TVlxTreesController& aTrees, TVlxProjectTree aTree, QWidget* aParent)
    : QTreeView(aParent), FTrees(aTrees), FTree(aTree) {
  setObjectName(QString::fromLatin1(TreeObjectName(aTree)));
  setModel(&TreeModel());
  setItemDelegate(new TDelegate(*this));
  setUniformRowHeights(true);
  setVerticalScrollMode(ScrollPerPixel);
  setEditTriggers(EditKeyPressed | SelectedClicked);
  setSortingEnabled(false);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  // Topics are handled one at a time; the other trees allow several nodes to be selected.
  setSelectionMode(aTree == TVlxProjectTree::Topics ? SingleSelection : ExtendedSelection);
  // Without tracking, Qt reports mouse moves only while a button is held, and the library previews
  // follow the bare pointer.
  setMouseTracking(aTree == TVlxProjectTree::Library);
  setHeaderHidden(true);
  SetExtendedMode(false);
  // The caption column follows what is shown (not node by node while a state is restored).
  for (auto signal : {&QTreeView::expanded, &QTreeView::collapsed})
    connect(this, signal, this, [this] {
      if (!FFitLocked) FitCaptionColumn();
    });
  // The last moment at which the old indexes are usable: the expanded nodes and the current one
  // are kept as ids.
  connect(&TreeModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    FResetExpanded.clear();
    app::ForEachTreeNode(TreeModel(), [this](const QModelIndex& aNode, int) {
      if (isExpanded(aNode)) FResetExpanded << TreeModel().IdOf(aNode);
    });
    FResetCurrent = CurrentId();
  });
  // Puts the view back after a reset: branches first, then the current node, then the column
  // width, and last a caption edit that was waiting.
  connect(&TreeModel(), &QAbstractItemModel::modelReset, this, [this] {
    FFitLocked = true;
    // The id of a node that is gone gives an invalid index, which expand ignores.
    for (const QString& id : FResetExpanded) expand(TreeModel().IndexOfId(id));
    FFitLocked = false;
    // A focus request made while the model was waiting wins over the node that was current before
    // the reset.
    const QModelIndex current = TreeModel().IndexOfId(FPendingFocus.isEmpty() ? FResetCurrent : FPendingFocus);
    if (current.isValid()) {
      for (QModelIndex p = current.parent(); p.isValid(); p = p.parent()) expand(p);
      selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
      scrollTo(current);
    }
    FResetExpanded.clear();
    FPendingFocus.clear();
    FitCaptionColumn();
    // The request is cleared before it is carried out, because EditCaption may store a new one if
    // the model is waiting again.
    const QString edit = std::exchange(FPendingEdit, QString());
    if (!edit.isEmpty()) EditCaption(edit);
  });
}

// The preview belongs to the hint service and not to this widget, so it would stay on screen after
// the tree is gone.
TVlxProjectTreeView::~TVlxProjectTreeView() { HidePreview(); }

void TVlxProjectTreeView::SetImageList(std::function<QIcon(int)> anImages) {
  FImages = std::move(anImages);
  viewport()->update();
}

QIcon TVlxProjectTreeView::Image(int anImage) const { return FImages ? FImages(anImage) : StyleImage(FTree, anImage); }

QString TVlxProjectTreeView::CurrentId() const { return TreeModel().IdOf(currentIndex()); }

QStringList TVlxProjectTreeView::SelectedIds() const {
  QStringList ids;
  // In extended mode a selected row can have an index for each column; counting column 0 alone
  // gives its id once.
  for (const QModelIndex& i : selectionModel()->selectedIndexes())
    if (i.column() == 0) ids << TreeModel().IdOf(i);
  return ids;
}

// Returns true also when the focus is only noted for the next reset, so true does not mean that
// the node is current already. A later request replaces an earlier one.
bool TVlxProjectTreeView::FocusNode(const QString& anId) {
  if (TreeModel().Waiting()) {
    // The model shows the rows again once the controls are back: the node is focused then.
    FPendingFocus = anId;
    return true;
  }
  const QModelIndex node = TreeModel().IndexOfId(anId);
  if (!node.isValid()) return false;
  // The parents are expanded first, otherwise the node could not be scrolled into view.
  for (QModelIndex p = node.parent(); p.isValid(); p = p.parent()) expand(p);
  selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(node);
  return true;
}

// The first id that is found becomes current and replaces the old selection, the later ones are
// added to it. With A, an unknown id and B, A is current and B is selected too. If none is found,
// the selection stays as it was.
void TVlxProjectTreeView::SelectNodes(const QStringList& anIds) {
  bool first = true;
  for (const QString& id : anIds) {
    const QModelIndex node = TreeModel().IndexOfId(id);
    if (!node.isValid()) continue;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent()) expand(p);
    if (first) {
      selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      first = false;
    } else {
      selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
}

// True means that the editor has opened or that the request is noted for the next reset; false
// means that the node is unknown, not editable or did not open.
bool TVlxProjectTreeView::EditCaption(const QString& anId) {
  if (TreeModel().Waiting()) {
    FPendingFocus = FPendingEdit = anId;
    return true;
  }
  if (!FocusNode(anId)) return false;
  const QModelIndex node = TreeModel().IndexOfId(anId);
  if (!(TreeModel().flags(node) & Qt::ItemIsEditable)) return false;
  setFocus();
  // AllEditTriggers forces the editor open whatever triggers the constructor allowed.
  return QTreeView::edit(node, AllEditTriggers, nullptr);
}

// Goes to the first child of the top node, or to the top node itself if it has no children; an
// empty tree keeps no current node.
void TVlxProjectTreeView::FocusFirstNode(bool doExpandAll) {
  // Repainting is off while branches open, so it must be switched on again at the end.
  setUpdatesEnabled(false);
  if (isVisible() && isEnabled()) setFocus();
  if (doExpandAll) expandAll();
  const QModelIndex top = TreeModel().index(0, 0);
  const QModelIndex first = TreeModel().index(0, 0, top);
  const QModelIndex target = first.isValid() ? first : top;
  if (target.isValid()) selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
  FitCaptionColumn();
  setUpdatesEnabled(true);
}

// Also drops an edit still waiting for a reset, which would otherwise open an editor later. An
// open editor is closed without committing its text.
void TVlxProjectTreeView::CancelEdit() {
  FPendingEdit.clear();
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TVlxProjectTreeView::CurrentKeywordAssociated() const {
  return FTree == TVlxProjectTree::Keywords && FTrees.Keywords().IsAssociated(CurrentId());
}

// Gives the expanded nodes and the topmost visible one, found at the viewport's upper left corner,
// to the shared saving code as ids.
QStringList TVlxProjectTreeView::SaveState() const {
  return app::SaveTreeState(
      TreeModel(), [this](const QModelIndex& i) { return isExpanded(i); }, indexAt(QPoint(1, 1)),
      [this](const QModelIndex& i) { return TreeModel().IdOf(i); });
}

// Without saved lines the tree is left as it is. Otherwise the saved branches replace the present
// ones completely.
void TVlxProjectTreeView::RestoreState(const QStringList& aLines) {
  if (aLines.isEmpty()) return;
  const app::TVlxTreeStateRestore r =
      app::RestoreTreeState(TreeModel(), aLines, [this](const QModelIndex& i) { return TreeModel().IdOf(i); });
  setUpdatesEnabled(false);
  FFitLocked = true;
  collapseAll();
  for (const QModelIndex& i : r.Expand) expand(i);
  // Scrolling waits until the branches are open, because the node's position depends on the rows
  // above it.
  if (r.TopNode.isValid()) scrollTo(r.TopNode, PositionAtTop);
  FFitLocked = false;
  FitCaptionColumn();
  setUpdatesEnabled(true);
}

// Extended mode shows the header and the columns after the caption. Leaving it fits the caption
// again, as it is then the only column shown.
void TVlxProjectTreeView::SetExtendedMode(bool isExtended) {
  if (isExtended == FExtendedMode) return;
  FExtendedMode = isExtended;
  setHeaderHidden(!isExtended);
  for (int c = 1; c < TreeModel().columnCount(); ++c) setColumnHidden(c, !isExtended);
  if (!isExtended) FitCaptionColumn();
}

// The topics tree in extended mode keeps its column widths.
void TVlxProjectTreeView::FitCaptionColumn() {
  if (FTree == TVlxProjectTree::Topics && FExtendedMode) return;
  // The caption fills the tree unless its content is wider (then it scrolls).
  header()->setStretchLastSection(false);
  // Stretching has to be off here so that the column takes the width of its content.
  resizeColumnToContents(0);
  // In a viewport 300 wide, content of 180 is stretched to fill it, while content of 420 keeps its
  // width and can be scrolled.
  if (columnWidth(0) < viewport()->width()) header()->setStretchLastSection(true);
}

// Finds a node by the start of its caption, ignoring case. With Root, Apple, Avocado and Banana
// and Apple current, "a" starts at Avocado and stops there; a quick "p" makes the text "ap",
// starts at Avocado itself, wraps round and finds Apple. Without a match the current node stays.
void TVlxProjectTreeView::keyboardSearch(const QString& aSearch) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // A pause longer than the system's typing interval begins a new text.
  if (now - FSearchAt > QApplication::keyboardInputInterval()) FSearch.clear();
  FSearchAt = now;
  // A new search starts after the current node (the same letter again finds the next one); a
  // longer text goes on from the current node.
  const int skip = FSearch.isEmpty() ? 1 : 0;
  FSearch += aSearch;
  // From the current node on in a full walk, then from the top: collapsed branches too.
  std::vector<QModelIndex> nodes;
  // Without a current node the walk counts from the top.
  int from = 0;
  const QModelIndex current = currentIndex().siblingAtColumn(0);
  app::ForEachTreeNode(TreeModel(), [&](const QModelIndex& aNode, int anAbsolute) {
    if (aNode == current) from = anAbsolute;
    nodes.push_back(aNode);
  });
  for (size_t k = 0; k < nodes.size(); ++k) {
    // The remainder wraps the walk past the last node to the top, so each node is tried once. An
    // empty tree never gets here, which keeps the division valid.
    const QModelIndex& n = nodes[(size_t(from) + size_t(skip) + k) % nodes.size()];
    if (n.data().toString().startsWith(FSearch, Qt::CaseInsensitive)) {
      // FocusNode opens the collapsed branches above the match.
      FocusNode(TreeModel().IdOf(n));
      return;
    }
  }
}

// Tries the key table first, then the branch keys, then Qt's own handling. During a caption edit
// both steps are skipped. A table key whose action reports false goes on to the later steps.
void TVlxProjectTreeView::keyPressEvent(QKeyEvent* anEvent) {
  if (state() != EditingState) {
    // Other modifier bits are masked out before the exact comparison. The keypad bit stays, as the
    // table tells the keypad's Enter by it.
    const Qt::KeyboardModifiers mods = anEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                               Qt::AltModifier | Qt::KeypadModifier);
    for (const TTreeKey& k : TreeKeys)
      if (k.Tree == FTree && k.Key == anEvent->key() && k.Modifiers == mods && RunAction &&
          RunAction(QString::fromLatin1(k.Action))) {
        anEvent->accept();
        return;
      }
    const QModelIndex node = currentIndex().siblingAtColumn(0);
    const QString text = anEvent->text();
    // Compared by text, so the main keys and the keypad both work. These keys are consumed even
    // without a current node and so never reach the caption search.
    if (!(mods & Qt::ControlModifier) && (text == "+" || text == "*" || text == "-" || text == "/")) {
      if (node.isValid()) {
        if (text == "+") expand(node);
        else if (text == "*") expandRecursively(node);
        else if (text == "-") collapse(node);
        else {
          // Qt has no call to collapse a whole branch: the full tree is walked, and a node is
          // collapsed if its chain of parents, itself included, leads to the current node.
          app::ForEachTreeNode(TreeModel(), [&](const QModelIndex& aNode, int) {
            for (QModelIndex p = aNode; p.isValid(); p = p.parent())
              if (p == node) {
                collapse(aNode);
                break;
              }
          });
        }
      }
      anEvent->accept();
      return;
    }
  }
  QTreeView::keyPressEvent(anEvent);
}

// The icon zone is the icon's width plus 6 pixels from the item's left edge, so 22 pixels for a 16
// pixel icon.
bool TVlxProjectTreeView::OnIcon(const QModelIndex& anIndex, const QPoint& aPos) const {
  const QRect item = visualRect(anIndex.siblingAtColumn(0));
  const int size = iconSize().isValid() ? iconSize().width() : 16;
  return item.contains(aPos) && aPos.x() < item.left() + size + 6;
}

// A left click on a keyword's icon toggles its association with the current topic. The root, an
// absent topic and clicks beside the icon change nothing. The node is looked up before Qt handles
// the release.
void TVlxProjectTreeView::mouseReleaseEvent(QMouseEvent* anEvent) {
  const QModelIndex node = indexAt(anEvent->position().toPoint());
  QTreeView::mouseReleaseEvent(anEvent);
  if (FTree != TVlxProjectTree::Keywords || anEvent->button() != Qt::LeftButton || !node.isValid()) return;
  const QString topic = CurrentTopicId ? CurrentTopicId() : QString();
  if (topic.isEmpty() || !OnIcon(node, anEvent->position().toPoint()) || node.data(app::vtrIsRoot).toBool()) return;
  // Exceptions must not pass through Qt's event loop, so they are handled here.
  try {
    FTrees.ToggleKeywordAssociation(topic, TreeModel().IdOf(node));
  } catch (...) {
    HandleUiFailure(QStringLiteral("TVlxProjectTreeView.KeywordIconClick"));
  }
}

void TVlxProjectTreeView::mouseDoubleClickEvent(QMouseEvent* anEvent) {
  const QModelIndex node = indexAt(anEvent->position().toPoint());
  // Not on the indent (visualRect starts after it): there a double click opens or closes the branch.
  if (node.isValid() && visualRect(node).contains(anEvent->position().toPoint()) && FTree != TVlxProjectTree::Topics &&
      RunAction) {
    // The answer is ignored: the event counts as handled either way, so Qt does not also toggle
    // the branch.
    RunAction(FTree == TVlxProjectTree::Keywords ? QStringLiteral("actnKeywordAssociatedTopics")
                                            : QStringLiteral("actnLibraryEdit"));
    anEvent->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(anEvent);
}

void TVlxProjectTreeView::HidePreview() {
  if (FTree != TVlxProjectTree::Library) return;
  // The hint service is optional; without it there is nothing to hide.
  if (auto hints = di::FindService<IVlxCliServiceHintManager>()) hints->Hide();
}

// Shows the preview of the node under the pointer, or hides it over empty space, during an edit
// and for nodes without a preview.
void TVlxProjectTreeView::HoverAt(const QModelIndex& anIndex) {
  const QModelIndex node = anIndex.siblingAtColumn(0);
  // Moves within one node do nothing, so the preview is not rebuilt at each pixel. An edit passes
  // this test so that the preview gets hidden.
  if (node == FHover && state() != EditingState) return;
  FHover = node;
  app::TVlxTreesController::TLibraryPreview preview;
  auto hints = di::FindService<IVlxCliServiceHintManager>();
  if (!hints) return;
  if (state() == EditingState || !node.isValid() || !FTrees.LibraryPreview(TreeModel().IdOf(node), preview)) {
    hints->Hide();
    return;
  }
  // Both rectangles are in screen coordinates: the tree's visible area and the node's place in it.
  const QRect bounds(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
  const QRect text = visualRect(node).translated(viewport()->mapToGlobal(QPoint(0, 0)));
  hints->ShowLibrayItemPreview(TreeModel().IdOf(node), preview.Kind, preview.Source, preview.Caption, preview.Hint,
                               bounds, text);
}

void TVlxProjectTreeView::mouseMoveEvent(QMouseEvent* anEvent) {
  QTreeView::mouseMoveEvent(anEvent);
  if (FTree == TVlxProjectTree::Library) HoverAt(indexAt(anEvent->position().toPoint()));
}

void TVlxProjectTreeView::leaveEvent(QEvent* anEvent) {
  QTreeView::leaveEvent(anEvent);
  if (FTree != TVlxProjectTree::Library) return;
  HidePreview();
  // Forgetting the node lets its preview appear again when the pointer comes back to it.
  FHover = QPersistentModelIndex();
}

namespace {
// One local file is enough; web links alone do not count.
bool HasFiles(const QMimeData* aData) {
  if (!aData || !aData->hasUrls()) return false;
  for (const QUrl& u : aData->urls())
    if (u.isLocalFile()) return true;
  return false;
}
}  // namespace

QMenu* TVlxProjectTreeView::PopupMenu() const { return FPopupMenu.data(); }

// Builds a fresh menu on each call, so captions, check marks and enabled states are current.
// Returns null without an action list or menu items; names the list does not know are left out.
QMenu* TVlxProjectTreeView::MakePopupMenu() {
  const app::TVlxTreeMenu items = app::ProjectTreeMenu(FTree);
  app::TVlxActionList* actions = FTrees.Actions();
  if (items.Actions.isEmpty() || !actions) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(items.Name);
  for (const QString& name : items.Actions) {
    app::TVlxAction* action = actions->Find(name);
    if (!action) continue;
    // A rule that fails leaves its item disabled.
    bool enabled = false;
    try {
      // Update runs before the visibility, caption and check mark are read, as it may change them.
      action->Update();
      enabled = action->Enabled();
    } catch (...) {
      HandleUiFailure(QStringLiteral("TVlxProjectTreeView.") + name + QStringLiteral("Update"));
    }
    if (!action->Visible()) continue;
    QString text = action->Caption();
    const QString shortcut = action->ShortCut().ShortCutText();
    // QMenu shows the text after a tab in its shortcut column. It is a label only and does not
    // register the key.
    if (!shortcut.isEmpty()) text += QLatin1Char('\t') + shortcut;
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    item->setEnabled(enabled);
    if (action->Checked()) {
      item->setCheckable(true);
      item->setChecked(true);
    }
    // The window's hook comes first, and its answer is not used; the action is executed directly
    // only if no hook is installed. The action is held by plain pointer, so it must outlive the
    // menu.
    connect(item, &QAction::triggered, this, [this, name, action] {
      if (RunAction) {
        RunAction(name);
        return;
      }
      try {
        action->Execute();
      } catch (...) {
        HandleUiFailure(QStringLiteral("TVlxProjectTreeView.") + name);
      }
    });
  }
  // Freed once the chosen item has run.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  return menu;
}

// Leaves the event to Qt during an edit, while an earlier menu still exists, or if there is
// nothing to show.
void TVlxProjectTreeView::contextMenuEvent(QContextMenuEvent* anEvent) {
  if (state() == EditingState || FPopupMenu || app::ProjectTreeMenu(FTree).Actions.isEmpty() || !FTrees.Actions()) {
    QTreeView::contextMenuEvent(anEvent);
    return;
  }
  QPoint at;
  if (anEvent->reason() == QContextMenuEvent::Mouse) {
    // The node under the pointer becomes current; a selection it belongs to stays.
    const QModelIndex node = indexAt(viewport()->mapFromGlobal(anEvent->globalPos())).siblingAtColumn(0);
    if (node.isValid())
      selectionModel()->setCurrentIndex(node, selectionModel()->isSelected(node)
                                                  ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setFocus(Qt::MouseFocusReason);
    at = anEvent->globalPos();
  } else {
    // From the keyboard the menu opens below the current node, or at the tree's upper left corner
    // if there is none.
    const QRect node = visualRect(currentIndex().siblingAtColumn(0));
    at = viewport()->mapToGlobal(node.isValid() ? node.bottomLeft() : QPoint(0, 0));
  }
  HidePreview();
  FPopupMenu = MakePopupMenu();
  if (!FPopupMenu) {
    QTreeView::contextMenuEvent(anEvent);
    return;
  }
  // popup returns at once, so the menu has to outlive this method and frees itself after it hides.
  FPopupMenu->popup(at);
  anEvent->accept();
}

// Nodes of this tree take precedence: a drag that carries them is never treated as files.
bool TVlxProjectTreeView::FileDrop(const QMimeData* aData) const {
  return FTree == TVlxProjectTree::Library && TreeModel().DraggedIds(aData).isEmpty() && HasFiles(aData);
}

// Files are accepted here, drags without nodes of this tree are refused, and the tree's own nodes
// go to Qt.
void TVlxProjectTreeView::dragEnterEvent(QDragEnterEvent* anEvent) {
  if (FileDrop(anEvent->mimeData())) {
    anEvent->acceptProposedAction();
  } else if (TreeModel().DraggedIds(anEvent->mimeData()).isEmpty()) {
    anEvent->ignore();  // only nodes of this tree
  } else {
    QTreeView::dragEnterEvent(anEvent);
  }
}

// Qt asks again at each move, so the decision must be the same as on entering.
void TVlxProjectTreeView::dragMoveEvent(QDragMoveEvent* anEvent) {
  if (FileDrop(anEvent->mimeData())) {
    anEvent->acceptProposedAction();
  } else if (TreeModel().DraggedIds(anEvent->mimeData()).isEmpty()) {
    anEvent->ignore();
  } else {
    QTreeView::dragMoveEvent(anEvent);
  }
}

// Files go to the hook as local paths and nodes to the model through Qt's drop handling.
void TVlxProjectTreeView::dropEvent(QDropEvent* anEvent) {
  if (FileDrop(anEvent->mimeData())) {
    QStringList files;
    // A mixed drop passes the test with a single file, so links are filtered out: a web link and
    // one file give one path.
    for (const QUrl& u : anEvent->mimeData()->urls())
      if (u.isLocalFile()) files << u.toLocalFile();
    anEvent->acceptProposedAction();
    if (OnFilesDropped) OnFilesDropped(files);
    return;
  }
  if (TreeModel().DraggedIds(anEvent->mimeData()).isEmpty()) {
    anEvent->ignore();
    return;
  }
  try {
    QTreeView::dropEvent(anEvent);
  } catch (...) {
    HandleUiFailure(QStringLiteral("TVlxProjectTreeView.MoveTo"));
  }
  // After a drag that ends as a move, Qt deletes the source rows. Reporting no action prevents
  // this, also when the move has failed.
  anEvent->setDropAction(Qt::IgnoreAction);  // the tree never moves or removes nodes itself
  FitCaptionColumn();
}

void TVlxProjectTreeView::resizeEvent(QResizeEvent* anEvent) {
  QTreeView::resizeEvent(anEvent);
  // A new width can change whether the caption has to fill the tree or scroll.
  FitCaptionColumn();
}

void TVlxProjectTreeView::currentChanged(const QModelIndex& aCurrent, const QModelIndex& aPrevious) {
  // Qt's part runs first, so the hook finds the view already up to date.
  QTreeView::currentChanged(aCurrent, aPrevious);
  if (OnFocusedNodeChanged) OnFocusedNodeChanged(TreeModel().IdOf(aCurrent));
}

void TVlxProjectTreeView::closeEditor(QWidget* anEditor, QAbstractItemDelegate::EndEditHint aHint) {
  // The tree keeps the focus after its caption editor, whatever the stored caption set off.
  const bool focused = anEditor && (anEditor->hasFocus() || anEditor->isAncestorOf(QApplication::focusWidget()));
  // The focus is read before this call, because closing the editor takes it away.
  QTreeView::closeEditor(anEditor, aHint);
  if (focused) setFocus();
}

// Qt's triggers and EditCaption both pass here, so the preview goes whenever an editor really
// opens and stays if the edit is refused.
bool TVlxProjectTreeView::edit(const QModelIndex& anIndex, EditTrigger aTrigger, QEvent* anEvent) {
  const bool editing = QTreeView::edit(anIndex, aTrigger, anEvent);
  if (editing) HidePreview();
  return editing;
}

}  // namespace vlx::ui
