/*
 * The editing widget over a document view: it turns keys, input-method text, mouse gestures and
 * drops into calls on FEditor. Successful edits mostly end in AfterEdit, which refreshes the view,
 * scrolls and announces the caret. Code that turns points into document positions calls SyncLayout
 * first where the layout may be stale. Live spelling runs as a loop between painting and a
 * zero-interval timer: a paint reports the visible items and starts the timer, and a slice asks
 * for a new paint when the marks have changed. FResizeHandle and FDragFrom record which mouse
 * gesture is under way, and FDropAt where a drag would land.
 */
#include "ui/editor/zediveru_edit.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include "document/model/zvitem.h"
#include "document/model/zvitems.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru_spell.h"
#include "editing/items/vlx_zvitems.h"
#include "import/spelling/dictionaries.h"
#include "ui/editor/zediveru_clipboard_qt.h"
#include "ui/kit/keys.h"

namespace vlx::ui {

using vlx::app::TZVCaretMove;
using vlx::app::TZVViewPosition;

namespace {
// Words checked per idle slice: well under a frame's time.
constexpr int kSpellWordsPerSlice = 200;
}  // namespace

VUvazIrovEdit::VUvazIrovEdit(vlx::editing::TCustomZediVeruEdit& aEditor, QWidget* aParent)
    : VUvazIrov(aEditor, aParent), FEditor(aEditor) {
  setObjectName(QStringLiteral("zvEditor"));
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  // Drag events over the document arrive at the viewport, so it must accept drops as well as the
  // widget.
  viewport()->setAcceptDrops(true);
  InstallSystemEditorClipboard();
  // An interval of 0 makes the timer fire whenever the event loop has nothing else to do.
  FSpellIdle.setInterval(0);
  connect(&FSpellIdle, &QTimer::timeout, this, &VUvazIrovEdit::LiveSpellingSlice);
}

VUvazIrovEdit::~VUvazIrovEdit() { LeaveDictionaries(); }

// Withdraws the callback BecomeCurrentEditor stored, which captures this widget and must not
// outlive it. The callback is asked first whose editor it returns, because another widget may have
// taken the place in the meantime; that one is left alone.
void VUvazIrovEdit::LeaveDictionaries() {
  if (!FDictionaries || !FDictionaries->CurrentEditor) return;
  bool focused = false;
  if (FDictionaries->CurrentEditor(focused) == &FEditor) FDictionaries->CurrentEditor = nullptr;
}

bool VUvazIrovEdit::ClickJumps(Qt::KeyboardModifiers aModifiers) const {
  // The modifiers must be exactly Ctrl; Ctrl with Shift does not jump.
  return aModifiers == Qt::ControlModifier &&
         FEditor.EditorOptions.Contains(vlx::editing::TZVEditorOption::zvoCtrlJumps);
}

// Returning false keeps Qt from moving the focus, so Tab and Shift+Tab reach keyPressEvent when
// the editor wants them.
bool VUvazIrovEdit::focusNextPrevChild(bool aNext) {
  if (FEditor.EditorOptions.Contains(vlx::editing::TZVEditorOption::zvoWantTabs)) return false;
  return VUvazIrov::focusNextPrevChild(aNext);
}

void VUvazIrovEdit::SetDictionaries(vlx::import::TVlxDictionaries* aDictionaries) {
  if (aDictionaries == FDictionaries) return;
  // The old dictionaries are left before the pointer changes, since afterwards their callback to
  // this widget could no longer be withdrawn. A widget that already has the focus gets no new
  // focus event, so it registers with the new ones at once.
  LeaveDictionaries();
  FDictionaries = aDictionaries;
  if (hasFocus()) BecomeCurrentEditor();
}

void VUvazIrovEdit::focusInEvent(QFocusEvent* aEvent) {
  VUvazIrov::focusInEvent(aEvent);
  BecomeCurrentEditor();
}

void VUvazIrovEdit::BecomeCurrentEditor() {
  if (!FDictionaries) return;
  // A spelling check that is already set stays in place.
  if (!FEditor.OnSpellingCheck) {
    vlx::import::TVlxDictionaries* dictionaries = FDictionaries;
    FEditor.OnSpellingCheck = [dictionaries](vlx::editing::TCustomZediVeruEdit&, const QString& aWord, int,
                                             bool& aMisspelled) {
      aMisspelled = dictionaries->SpellChecker().IsMisspelled(aWord);
    };
  }
  // The callback tells the dictionaries which editor was focused last and, through aFocused,
  // whether it has the focus at the moment of asking. A later editor simply overwrites it.
  FDictionaries->CurrentEditor = [this](bool& aFocused) {
    aFocused = hasFocus();
    return &FEditor;
  };
  FDictionaries->UpdateLiveSpell();
  viewport()->update();
}

// Collects the marks of all blocks that touch the visible area. Whole blocks are taken, so a mark
// just outside the view can be included. The result serves both for painting and for finding out
// whether a repaint is needed.
std::vector<VUvazIrov::TSpellingMark> VUvazIrovEdit::LiveSpellingMarks() {
  std::vector<TSpellingMark> marks;
  vlx::model::TCustomZVData& data = FEditor.RVData();
  // The marks of items [aFirst, aEnd) of a document, its tables' cells with them.
  std::function<void(vlx::model::TCustomZVData&, int, int, int)> collect =
      [&](vlx::model::TCustomZVData& aData, int aFirst, int aEnd, int aDepth) {
        for (int i = aFirst; i < aEnd; ++i) {
          vlx::model::TCustomZVItemInfo* item = aData.GetItem(i);
          // The item index counts within the mark's own document. A null document pointer stands
          // for the root, while marks in table cells carry the cell's data.
          if (const auto* found = FEditor.LiveSpelling().Marks(*item))
            for (const vlx::editing::TZVSpellMark& mark : *found)
              marks.push_back({i, mark.Offset, mark.Length, &aData == &data ? nullptr : &aData});
          auto* table = dynamic_cast<vlx::model::TZVTableItemInfo*>(item);
          // Bounds the recursion into nested tables: tables met at depths 0 to 16 are entered,
          // deeper ones are not.
          if (!table || aDepth > 16) continue;
          for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColCount(); ++c)
              if (vlx::model::TZVTableCellData* cell = table->Cells(r, c))
                collect(*cell, 0, cell->ItemCount(), aDepth + 1);
        }
      };
  const QRectF visible = VisibleRect();
  // BlockAt can give a negative index when no block is at that height, so the walk starts at block
  // 0 at the earliest.
  for (int b = std::max(0, Layout().BlockAt(visible.top())); b < Layout().BlockCount(); ++b) {
    if (Layout().BlockTop(b) >= visible.bottom()) break;
    const vlx::app::TZVViewBlock& block = Layout().Block(b);
    collect(data, block.FirstItem, block.EndItem, 0);
  }
  return marks;
}

void VUvazIrovEdit::ShowToLiveSpelling() {
  const QRectF visible = VisibleRect();
  const int first = Layout().BlockAt(visible.top()), last = Layout().BlockAt(visible.bottom());
  if (Layout().BlockCount() == 0 || first < 0) {
    // The range 0 to -1 is empty: with nothing laid out, no item counts as visible.
    FEditor.LiveSpelling().SetVisibleItems(0, -1);
    return;
  }
  // No block at the bottom edge means the document ends above it, so the last block is the last
  // visible one.
  const int lastBlock = last < 0 ? Layout().BlockCount() - 1 : last;
  // EndItem is exclusive while SetVisibleItems takes an inclusive end: blocks covering FirstItem 3
  // up to EndItem 9 are passed as 3 to 8.
  FEditor.LiveSpelling().SetVisibleItems(Layout().Block(first).FirstItem, Layout().Block(lastBlock).EndItem - 1);
  // The timer starts just when checking is running and there is a handler to judge words;
  // otherwise the slices would have nothing to do.
  if (FEditor.LiveSpelling().Running() && FEditor.OnSpellingCheck && !FSpellIdle.isActive()) FSpellIdle.start();
}

// Checks a limited number of words per timer tick so that input is handled in between. The timer
// stops when no work is left, and a later paint starts it again through ShowToLiveSpelling.
void VUvazIrovEdit::LiveSpellingSlice() {
  const bool left = FEditor.LiveSpellingIdle(kSpellWordsPerSlice);
  // Repainted only when the marks on view changed: a paint starts the slices again.
  if (LiveSpellingMarks() != FPaintedLiveMarks) viewport()->update();
  if (!left) FSpellIdle.stop();
}

// False for empty text or when the editor takes nothing; the view is then not refreshed.
bool VUvazIrovEdit::TypeText(const QString& aText) {
  if (aText.isEmpty() || !FEditor.TypeText(aText)) return false;
  AfterEdit();
  return true;
}

void VUvazIrovEdit::AfterEdit() {
  // Comes first so that the scrolling below works on the document as changed.
  DocumentChanged();
  ScrollToSelection();
  Q_EMIT CaretMoved();
}

// Deletes the selection if there is one, whatever the direction. Otherwise it works out where the
// matching caret move would end, selects up to there and deletes that: Ctrl+Backspace covers the
// stretch a word-left move would cross. At the start or end of the document the move goes nowhere
// and nothing is deleted.
void VUvazIrovEdit::DeleteAtCaret(bool aForward, bool aWord) {
  if (!FEditor.CanChange()) return;
  SyncLayout();
  const vlx::app::TZVCellPosition caret = DeepCaret();
  if (!caret.Data) return;
  const vlx::app::TZVCellPosition anchor = DeepAnchor();
  if (caret.ItemNo == anchor.ItemNo && caret.Offset == anchor.Offset) {
    double unused = -1;
    const TZVCaretMove move = aForward ? (aWord ? TZVCaretMove::cmWordRight : TZVCaretMove::cmCharRight)
                                       : (aWord ? TZVCaretMove::cmWordLeft : TZVCaretMove::cmCharLeft);
    vlx::app::TZVCellPosition to;
    // The root document and a table cell have separate move functions; the cell's one can end in
    // another document, which the check below catches.
    if (caret.Data == &FEditor.RVData()) {
      const TZVViewPosition top = vlx::app::MovedPosition(Layout(), {caret.ItemNo, caret.Offset}, move, 0, unused);
      to = {caret.Data, top.ItemNo, top.Offset};
    } else {
      to = vlx::app::DeepMovedPosition(Layout(), caret, move, 0, unused);
    }
    // Deleting stops at a cell's edges.
    if (to.Data != caret.Data || (to.ItemNo == caret.ItemNo && to.Offset == caret.Offset)) return;
    FEditor.SetSelection(caret.ItemNo, caret.Offset, to.ItemNo, to.Offset);
  }
  if (FEditor.DeleteSelection()) AfterEdit();
}

// Returns true for each key it recognizes, even when the editor changed nothing, so that
// keyPressEvent does not go on to type the key's text.
bool VUvazIrovEdit::EditKey(QKeyEvent* aEvent) {
  const bool ctrl = aEvent->modifiers() & Qt::ControlModifier;
  if (aEvent->matches(QKeySequence::Copy)) {
    FEditor.Copy();
    return true;
  }
  if (aEvent->matches(QKeySequence::Cut)) {
    if (FEditor.Cut()) AfterEdit();
    return true;
  }
  if (aEvent->matches(QKeySequence::Paste)) {
    PasteFromClipboard();
    return true;
  }
  if (aEvent->matches(QKeySequence::Undo) || aEvent->matches(QKeySequence::Redo)) {
    if (aEvent->matches(QKeySequence::Undo) ? FEditor.Undo() : FEditor.Redo()) AfterEdit();
    return true;
  }
  switch (aEvent->key()) {
    case Qt::Key_Backspace: DeleteAtCaret(false, ctrl); return true;
    case Qt::Key_Delete: DeleteAtCaret(true, ctrl); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: TypeText(QStringLiteral("\n")); return true;
    default: return false;
  }
}

// Offers a key to one stage after another: the editor's key-down handlers, navigation, editing
// commands and finally plain text. The order matters, since a stage that takes the key keeps it
// from the later ones.
void VUvazIrovEdit::keyPressEvent(QKeyEvent* aEvent) {
  aEvent->accept();
  SyncLayout();
  const std::uint16_t shift = ShiftStateOf(aEvent->modifiers());
  int key = VirtualKeyOf(aEvent->key(), aEvent->modifiers() & Qt::KeypadModifier);
  // The control's key-down handlers first; a key they set to 0 is done (their change shows).
  if (key != 0 && !FEditor.KeyDown(key, shift)) {
    DocumentChanged();
    return;
  }
  // Tried before the cell range is cleared, so navigation keys deal with the range themselves.
  if (NavigationKey(aEvent)) return;
  // A key that edits ends a range of cells: the edit goes to the cell the caret is in.
  const int k = aEvent->key();
  // Copy is excepted because it needs the cell range it is to copy.
  if ((!aEvent->text().isEmpty() && !aEvent->matches(QKeySequence::Copy)) || k == Qt::Key_Backspace ||
      k == Qt::Key_Delete || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
      aEvent->matches(QKeySequence::Cut) || aEvent->matches(QKeySequence::Paste) ||
      aEvent->matches(QKeySequence::Undo) || aEvent->matches(QKeySequence::Redo))
    ClearCellRange();
  if (EditKey(aEvent)) return;
  QString text = aEvent->text();
  if (text.isEmpty() && aEvent->key() == Qt::Key_Space) text = QStringLiteral(" ");
  // Shift+Tab arrives as Backtab. Both are offered to the key-press handlers as a tab character,
  // with the shift state to tell them apart.
  if (aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) text = QStringLiteral("\t");
  QString typed;
  for (QChar c : text) {
    // Control characters are shortcuts, not text.
    if (c.unicode() < 0x20 && c != u'\t') continue;
    QChar k = c;
    // Each character is offered to the key-press handlers on its own, but the accepted ones are
    // gathered so that the whole key event becomes one TypeText call.
    if (FEditor.KeyPress(k, shift)) typed += k;
  }
  // A key-press handler may have changed the document (Tab's indentation).
  if (typed.isEmpty()) DocumentChanged();
  else TypeText(typed);
}

void VUvazIrovEdit::PasteFromClipboard() {
  if (FEditor.Paste()) AfterEdit();
}

void VUvazIrovEdit::inputMethodEvent(QInputMethodEvent* aEvent) {
  // Committed text enters the document through the same path as typed text. The preedit string is
  // merely stored for PaintOver, so the document stays unchanged while the user is still
  // composing.
  if (!aEvent->commitString().isEmpty()) TypeText(aEvent->commitString());
  FPreedit = aEvent->preeditString();
  viewport()->update();
  aEvent->accept();
}

// Describes the caret's surroundings to the input method, one text item at a time: the surrounding
// text is the item holding the caret, and the positions count within it. Where the caret is not in
// a text item, the text is empty and the positions are 0.
QVariant VUvazIrovEdit::inputMethodQuery(Qt::InputMethodQuery aQuery) const {
  auto* self = const_cast<VUvazIrovEdit*>(this);
  const vlx::app::TZVCellPosition deep = DeepCaret();
  const TZVViewPosition caret{deep.ItemNo, deep.Offset};
  vlx::model::TCustomZVData& data = self->Editor().InnermostDocument();
  const bool text = deep.Data && caret.ItemNo >= 0 && data.GetItem(caret.ItemNo)->IsTextItem();
  switch (aQuery) {
    case Qt::ImEnabled: return !FEditor.ReadOnly;
    case Qt::ImCursorRectangle: {
      QRectF r;
      if (!vlx::app::DeepCaretRect(self->Layout(), deep, r)) return QRect();
      const QPointF topLeft = ToViewport(r.topLeft());
      // Scaled by the zoom into viewport coordinates and kept at least 1 wide, so the input method
      // gets a real rectangle to place its window at.
      return QRectF(topLeft, QSizeF(std::max(1.0, r.width() * Zoom()), r.height() * Zoom())).toAlignedRect();
    }
    case Qt::ImSurroundingText: return text ? data.GetItem(caret.ItemNo)->ItemText : QString();
    // Offsets in a text item start at 1 while Qt counts from 0, so a caret at offset 1 is reported
    // as 0.
    case Qt::ImCursorPosition: return text ? caret.Offset - 1 : 0;
    case Qt::ImAnchorPosition: {
      const vlx::app::TZVCellPosition anchor = DeepAnchor();
      // An anchor in another item cannot be expressed within this item's text, so the caret's own
      // position is reported, which reads as no selection.
      return text && anchor.ItemNo == caret.ItemNo ? anchor.Offset - 1 : (text ? caret.Offset - 1 : 0);
    }
    case Qt::ImCurrentSelection: return self->Editor().GetSelText();
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return VUvazIrov::inputMethodQuery(aQuery);
  }
}

void VUvazIrovEdit::PaintOver(QPainter& aPainter, const QRectF& aRect) {
  ShowToLiveSpelling();
  // Kept so that LiveSpellingSlice can compare later marks with what is on screen and skip
  // needless repaints.
  FPaintedLiveMarks = LiveSpellingMarks();
  PaintSpellingMarks(aPainter, aRect, FPaintedLiveMarks);
  VUvazIrov::PaintOver(aPainter, aRect);
  // A selected picture's resize handles, and the box it is being resized to.
  if (FResizeHandle >= 0) {
    aPainter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    aPainter.setBrush(Qt::NoBrush);
    aPainter.drawRect(FResizeTo);
  }
  for (const QRectF& handle : ResizeHandles()) {
    aPainter.setPen(QPen(Qt::black, 1));
    aPainter.setBrush(Qt::white);
    aPainter.drawRect(handle);
  }
  // Where a drag would drop: a grey caret.
  QRectF drop;
  if (FDropAt.Data && vlx::app::DeepCaretRect(Layout(), FDropAt, drop))
    aPainter.fillRect(QRectF(drop.left() - 0.5, drop.top(), 2, drop.height()), QColor(0x60, 0x60, 0x60));
  if (FPreedit.isEmpty()) return;
  // The composed text stands at the caret, underlined, until the input method commits it.
  QRectF caret;
  if (!vlx::app::DeepCaretRect(Layout(), DeepCaret(), caret)) return;
  QFont font = aPainter.font();
  // The font is sized from the caret: a height of 20 gives 15 pixels, and 8 pixels is the
  // smallest.
  font.setPixelSize(std::max(8, int(caret.height() * 0.75)));
  font.setUnderline(true);
  aPainter.setFont(font);
  const QFontMetricsF metrics(font);
  const QRectF box(caret.left(), caret.top(), metrics.horizontalAdvance(FPreedit) + 2, caret.height());
  // The document is not laid out again for composed text, so the white box covers whatever follows
  // the caret.
  aPainter.fillRect(box, Qt::white);
  aPainter.setPen(Qt::black);
  aPainter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
}

// --- drag and drop ---

namespace {

// Non-local links are skipped, so a drag holding nothing but web addresses counts as ordinary
// data, not as files.
QStringList LocalFiles(const QMimeData& aData) {
  QStringList files;
  for (const QUrl& url : aData.urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

bool HasForm(const QMimeData& aData) {
  for (const char* type : {vlx::editing::kZVFMimeType, vlx::editing::kRTFMimeType, vlx::editing::kHTMLMimeType,
                           vlx::editing::kImageMimeType})
    if (aData.hasFormat(QString::fromLatin1(type))) return true;
  return aData.hasText() || aData.hasImage();
}

}  // namespace

// Works out a default answer, lets an OnDragOver handler have its say, and stores the place in
// FDropAt for PaintOver's grey caret. A refused drag clears FDropAt, and the caret disappears with
// it.
bool VUvazIrovEdit::AcceptDrag(const QMimeData& aData, const QPoint& aViewport, QObject* aSource) {
  SyncLayout();
  const vlx::app::TZVCellPosition at = vlx::app::DeepPositionAt(Layout(), ToDocument(QPointF(aViewport)));
  // Files only when the host takes them; other data when the editor can insert it.
  bool accept = at.Data && FEditor.CanChange() &&
                (LocalFiles(aData).isEmpty() ? HasForm(aData) : bool(FEditor.OnDropFiles));
  if (at.Data && FEditor.OnDragOver) FEditor.OnDragOver(FEditor, aSource, aData, *at.Data, at.ItemNo, at.Offset, accept);
  FDropAt = accept ? at : vlx::app::TZVCellPosition{};
  viewport()->update();
  return accept;
}

void VUvazIrovEdit::dragEnterEvent(QDragEnterEvent* aEvent) { dragMoveEvent(aEvent); }

void VUvazIrovEdit::dragMoveEvent(QDragMoveEvent* aEvent) {
  QObject* source = FDraggingSelection ? this : aEvent->source();
  if (!aEvent->mimeData() || !AcceptDrag(*aEvent->mimeData(), aEvent->position().toPoint(), source)) {
    aEvent->ignore();
    return;
  }
  // The selection dragged here moves unless Ctrl copies it.
  const bool move = source == this && !(aEvent->modifiers() & Qt::ControlModifier) &&
                    (aEvent->possibleActions() & Qt::MoveAction);
  // Moving requires a drag from this widget, no Ctrl, and a source that permits it; everything
  // else is offered as a copy, so data from elsewhere is not removed there.
  aEvent->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
  aEvent->accept();
}

void VUvazIrovEdit::dragLeaveEvent(QDragLeaveEvent*) {
  FDropAt = {};
  viewport()->update();
}

void VUvazIrovEdit::dropEvent(QDropEvent* aEvent) {
  FDropAt = {};
  QObject* source = FDraggingSelection ? this : aEvent->source();
  // The same rule as in dragMoveEvent, evaluated again because Ctrl may have been pressed or
  // released since the last move.
  const bool move = source == this && !(aEvent->modifiers() & Qt::ControlModifier) &&
                    (aEvent->possibleActions() & Qt::MoveAction);
  if (aEvent->mimeData() &&
      DropData(*aEvent->mimeData(), aEvent->position().toPoint(), move ? Qt::MoveAction : Qt::CopyAction, source)) {
    aEvent->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    aEvent->accept();
  } else {
    aEvent->ignore();
  }
  viewport()->update();
}

// Tries the takers in turn: files go to OnDropFiles, other data first to OnDragDrop, and what
// neither handles is inserted by the editor at the drop point. Returns whether something was
// taken.
bool VUvazIrovEdit::DropData(const QMimeData& aData, const QPoint& aViewport, Qt::DropAction aAction,
                             QObject* aSource) {
  FDropAt = {};
  SyncLayout();
  const vlx::app::TZVCellPosition at = vlx::app::DeepPositionAt(Layout(), ToDocument(QPointF(aViewport)));
  if (!at.Data) return false;
  const QStringList files = LocalFiles(aData);
  // Local files end here whether handled or not, so text that comes along with them is not
  // inserted instead.
  if (!files.isEmpty()) {
    bool handled = false;
    if (FEditor.OnDropFiles) FEditor.OnDropFiles(FEditor, files, *at.Data, at.ItemNo, at.Offset, handled);
    if (handled) AfterEdit();
    return handled;
  }
  if (FEditor.OnDragDrop) {
    bool handled = false;
    FEditor.OnDragDrop(FEditor, aSource, aData, *at.Data, at.ItemNo, at.Offset, handled);
    if (handled) {
      AfterEdit();
      return true;
    }
  }
  if (!FEditor.CanChange() || !HasForm(aData)) return false;
  const bool move = aSource == this && aAction == Qt::MoveAction && FEditor.SelectionExists();
  if (aSource == this) {
    // On the dragged selection itself nothing changes.
    const vlx::app::TZVCellPosition caret = DeepCaret(), anchor = DeepAnchor();
    const TZVViewPosition a{anchor.ItemNo, anchor.Offset}, c{caret.ItemNo, caret.Offset}, p{at.ItemNo, at.Offset};
    if (at.Data == caret.Data && a != c && std::min(a, c) <= p && p <= std::max(a, c)) {
      // Tells StartSelectionDrag that the drop stayed in this widget, so it must not delete the
      // selection.
      FDroppedOnSelf = true;
      return false;
    }
  }
  ClearCellRange();
  TZVMimeSource source(aData);
  bool inserted = false;
  // Puts the deletion and the insertion in one group, so a single undo reverses the whole move.
  FEditor.BeginUndoGroup(QStringLiteral("Drag and drop"));
  {
    vlx::editing::TCustomZediVeruEdit::TUpdateGuard guard(FEditor);
    if (move) {
      // The drop point as a linear position: the deleted selection before it moves it back.
      int selStart = 0, selLength = 0;
      FEditor.GetSelectionLinear(selStart, selLength);
      // The caret is set to the drop point just to read its linear position; the selection is then
      // restored so that it can be deleted.
      FEditor.SetSelectionBounds(*at.Data, at.ItemNo, at.Offset, at.ItemNo, at.Offset);
      int drop = FEditor.GetCaretLinearPos();
      FEditor.SetSelectionLinear(selStart, selLength);
      // With positions 10 to 15 selected and a drop at 20, deleting 5 characters moves the drop
      // point to 15. A drop at 4 lies before the selection and stays at 4, and if the deletion
      // fails the position is kept too.
      if (FEditor.DeleteSelection() && drop >= selStart + selLength) drop -= selLength;
      FEditor.SetCaretLinearPos(drop);
    } else {
      FEditor.SetSelectionBounds(*at.Data, at.ItemNo, at.Offset, at.ItemNo, at.Offset);
    }
    inserted = FEditor.InsertForms(source);
  }
  FEditor.EndUndoGroup();
  // The selection has already been removed above; without this flag StartSelectionDrag would
  // delete whatever is selected after the drop.
  if (move && aSource == this) FDroppedOnSelf = true;
  // Runs even when nothing was inserted, because a move may already have deleted the selection.
  AfterEdit();
  return inserted;
}

bool VUvazIrovEdit::OnSelection(const QPoint& aViewport) {
  if (!FEditor.SelectionExists() || CellRangeTable()) return false;
  SyncLayout();
  const vlx::app::TZVCellPosition at = vlx::app::DeepPositionAt(Layout(), ToDocument(QPointF(aViewport)));
  const vlx::app::TZVCellPosition caret = DeepCaret(), anchor = DeepAnchor();
  if (!at.Data || at.Data != caret.Data) return false;
  const TZVViewPosition a{anchor.ItemNo, anchor.Offset}, c{caret.ItemNo, caret.Offset}, p{at.ItemNo, at.Offset};
  // Both ends are excluded, so a press right at an edge of the selection places the caret instead
  // of preparing a drag.
  return std::min(a, c) < p && p < std::max(a, c);
}

// Gives the item number of the selected picture, or -1. The selection must cover exactly one
// object of the root document: caret and anchor in the same item, one at offset 0 and the other at
// 1. Image maps and bar codes are left out even if they are resizable graphics.
int VUvazIrovEdit::ResizablePicture() {
  const TZVViewPosition caret = Caret(), anchor = Anchor();
  if (!FEditor.CanChange() || caret.ItemNo < 0 || caret.ItemNo != anchor.ItemNo ||
      std::min(caret.Offset, anchor.Offset) != 0 || std::max(caret.Offset, anchor.Offset) != 1)
    return -1;
  vlx::model::TCustomZVItemInfo* item = FEditor.RVData().GetItem(caret.ItemNo);
  auto* picture = dynamic_cast<vlx::model::TZVGraphicItemInfo*>(item);
  if (!picture || !picture->Resizable || dynamic_cast<vlx::editing::TVlxZVItemImageMap*>(item) ||
      dynamic_cast<vlx::editing::TVlxZVItemBarCode*>(item))
    return -1;
  return caret.ItemNo;
}

std::vector<QRectF> VUvazIrovEdit::ResizeHandles() {
  const int item = ResizablePicture();
  QRectF r;
  if (item < 0 || !vlx::app::ObjectRect(Layout(), item, r)) return {};
  // Dividing by the zoom keeps the handles 6 pixels wide on screen: at a zoom of 2 they are 3
  // document units.
  const double size = 6 / Zoom();
  // The order is a contract with mouseMoveEvent: 0 to 3 are the corners clockwise from the top
  // left, 4 to 7 the middles of the top, right, bottom and left edges.
  const QPointF points[] = {r.topLeft(),  r.topRight(), r.bottomRight(), r.bottomLeft(), {r.center().x(), r.top()},
                            {r.right(), r.center().y()}, {r.center().x(), r.bottom()}, {r.left(), r.center().y()}};
  std::vector<QRectF> handles;
  for (const QPointF& p : points) handles.emplace_back(p.x() - size / 2, p.y() - size / 2, size, size);
  return handles;
}

void VUvazIrovEdit::mousePressEvent(QMouseEvent* aEvent) {
  FDragFrom = QPoint(-1, -1);
  FResizeHandle = -1;
  if (aEvent->button() == Qt::LeftButton) {
    // Handles are tested before the selection, because they lie over a selected picture and a
    // press there would otherwise begin a drag.
    const std::vector<QRectF> handles = ResizeHandles();
    const QPointF at = ToDocument(aEvent->position());
    for (int k = 0; k < int(handles.size()); ++k)
      if (handles[size_t(k)].adjusted(-1, -1, 1, 1).contains(at) &&
          vlx::app::ObjectRect(Layout(), ResizablePicture(), FResizeFrom)) {
        setFocus(Qt::MouseFocusReason);
        FResizeHandle = k;
        FResizeTo = FResizeFrom;
        return;
      }
  }
  // A press that is due as a third click goes to the base class instead of preparing a drag, as do
  // presses with a modifier key.
  if (aEvent->button() == Qt::LeftButton && aEvent->modifiers() == Qt::NoModifier && !ThirdClickDue() &&
      !FEditor.Options().Contains(vlx::model::TZVOption::zvoDisallowDrag) && OnSelection(aEvent->position().toPoint())) {
    // A drag of the selection may start: the caret moves only when the button comes up unmoved.
    setFocus(Qt::MouseFocusReason);
    FDragFrom = aEvent->position().toPoint();
    return;
  }
  VUvazIrov::mousePressEvent(aEvent);
}

void VUvazIrovEdit::mouseMoveEvent(QMouseEvent* aEvent) {
  const QPointF at = ToDocument(aEvent->position());
  if (FResizeHandle >= 0) {
    // The edges the handle holds follow the mouse; the box keeps at least a pixel.
    QRectF r = FResizeFrom;
    const int h = FResizeHandle;
    // The opposite edge stays put and limits the movement: in a box from 10 to 50, pulling the
    // left handle to 70 stops at 49, leaving a width of 1.
    if (h == 0 || h == 3 || h == 7) r.setLeft(std::min(at.x(), r.right() - 1));
    if (h == 1 || h == 2 || h == 5) r.setRight(std::max(at.x(), r.left() + 1));
    if (h == 0 || h == 1 || h == 4) r.setTop(std::min(at.y(), r.bottom() - 1));
    if (h == 2 || h == 3 || h == 6) r.setBottom(std::max(at.y(), r.top() + 1));
    FResizeTo = r;
    viewport()->update();
    return;
  }
  if (FDragFrom.x() >= 0 && (aEvent->buttons() & Qt::LeftButton)) {
    if ((aEvent->position().toPoint() - FDragFrom).manhattanLength() >= QApplication::startDragDistance()) {
      // Reset before the drag starts, since the drag runs an event loop of its own and further
      // mouse moves must not start a second one.
      FDragFrom = QPoint(-1, -1);
      StartSelectionDrag();
    }
    // Moves below the drag distance are swallowed, so the selection does not change while it is
    // still open whether this is a click or a drag.
    return;
  }
  VUvazIrov::mouseMoveEvent(aEvent);
}

void VUvazIrovEdit::mouseReleaseEvent(QMouseEvent* aEvent) {
  if (FResizeHandle >= 0) {
    FResizeHandle = -1;
    // Looked up again because the selection may have changed since the press; without a picture,
    // or without a change of size, nothing is edited.
    const int item = ResizablePicture();
    auto* picture = item >= 0 ? dynamic_cast<vlx::model::TZVGraphicItemInfo*>(FEditor.RVData().GetItem(item)) : nullptr;
    if (!picture || FResizeTo.size() == FResizeFrom.size()) {
      viewport()->update();
      return;
    }
    // The picture's own size changes as much as its box did; both in one step.
    vlx::model::TZVStyle& style = *FEditor.Style();
    // The box's change is added to the picture's own width, not scaled: an own width of 200 with
    // the box going from 100 to 130 gives 230. The result is at least 1. Reading and writing use
    // the same 96 dots per inch, so the conversion is consistent.
    const int width = std::max(1, picture->GetImageWidth(&style, 96) +
                                      int(std::lround(FResizeTo.width() - FResizeFrom.width())));
    const int height = std::max(1, picture->GetImageHeight(&style, 96) +
                                       int(std::lround(FResizeTo.height() - FResizeFrom.height())));
    FEditor.BeginUndoGroup(QStringLiteral("Resize"));
    FEditor.SetItemExtraIntPropertyEd(FEditor.RVData(), item, int(vlx::model::TZVExtraItemProperty::zvepImageWidth),
                                      style.PixelsToUnits(width, 96));
    FEditor.SetItemExtraIntPropertyEd(FEditor.RVData(), item, int(vlx::model::TZVExtraItemProperty::zvepImageHeight),
                                      style.PixelsToUnits(height, 96));
    FEditor.EndUndoGroup();
    DocumentChanged();
    return;
  }
  if (FDragFrom.x() >= 0) {
    FDragFrom = QPoint(-1, -1);
    // The button came up without a drag, so the press was a plain click and the caret is placed
    // now, as mousePressEvent had put it off.
    MoveCaretTo(aEvent->position().toPoint());
    return;
  }
  VUvazIrov::mouseReleaseEvent(aEvent);
}

// Offers the selection as a drag and waits in exec until it ends. Events for a drop on this same
// widget arrive during that call, and the two flags link them: FDraggingSelection names this
// widget as the source, FDroppedOnSelf reports back that DropData has dealt with the selection.
void VUvazIrovEdit::StartSelectionDrag() {
  const vlx::editing::TZVClipboardForms forms = FEditor.SelectionForms();
  if (forms.isEmpty()) return;
  auto* drag = new QDrag(this);
  // QDrag takes ownership of the mime data.
  drag->setMimeData(MimeDataOf(forms).release());
  FDraggingSelection = true;
  FDroppedOnSelf = false;
  const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  FDraggingSelection = false;
  // Moved to another program: the selection goes from here.
  if (done == Qt::MoveAction && !FDroppedOnSelf && FEditor.CanChange() && FEditor.DeleteSelection()) AfterEdit();
  FDroppedOnSelf = false;
}

}  // namespace vlx::ui
