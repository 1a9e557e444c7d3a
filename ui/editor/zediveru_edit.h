// The editor control on screen: VUvazIrovEdit is the view of an editor control whose keys and
// input-method text change the document. Keys go to the control's OnKeyDown and OnKeyPress first
// (where the editor helper applies its key rules); what is left is typed (one undo step per word)
// or edits at the caret; Ctrl+Z and Ctrl+Y take steps back and again; copy, cut and paste are the
// control's, over the installed clipboard.
// The topic editor's control (editing/editor/vlx_zediveru_edit.h) brings its no-break space chord
// and OnAfterPaste through the control's own KeyDown and Paste.
// Drags and drops go through the control's OnDragOver, OnDragDrop and OnDropFiles; a picture
// selected alone shows resize handles.
// Live spelling: the widget tells the control which items it shows, checks them while the event
// loop is idle and draws the control's marks; with the dictionaries given it is their current
// editor from its first focus on (their spell checker answers when the control has no checker).
#pragma once

#include "ui/editor/zediveru_view.h"

namespace vlx::import {
class TVlxDictionaries;
}

namespace vlx::ui {

class VUvazIrovEdit : public VUvazIrov {
  Q_OBJECT
 public:
  explicit VUvazIrovEdit(vlx::editing::TCustomZediVeruEdit& aEditor, QWidget* aParent = nullptr);
  ~VUvazIrovEdit() override;

  vlx::editing::TCustomZediVeruEdit& Editor() { return FEditor; }
  // Typing at the caret (replacing the selection) as keys and input methods type.
  bool TypeText(const QString& aText);
  // The control's paste from the installed clipboard (Ctrl+V, Shift+Insert).
  void PasteFromClipboard();
  // The text an input method composes, shown at the caret until it commits.
  const QString& Preedit() const { return FPreedit; }

  QVariant inputMethodQuery(Qt::InputMethodQuery aQuery) const override;

  // The dictionaries whose current editor this widget becomes when it gets the focus (nullptr:
  // none); they must outlive the widget, which stops being their editor when destroyed.
  void SetDictionaries(vlx::import::TVlxDictionaries* aDictionaries);
  // The control's live spelling marks of the items on view, as painted.
  std::vector<TSpellingMark> LiveSpellingMarks();

  // A drop's work, as a drop event does it: dropped files go to the control's OnDropFiles, other
  // data to OnDragDrop and, when that leaves it, is inserted at the point (a cell's there). The
  // selection dragged from this widget (aSource) with aAction Move moves there, in one undo step;
  // dropped on itself it stays. False when nothing was taken.
  bool DropData(const QMimeData& aData, const QPoint& aViewport, Qt::DropAction aAction, QObject* aSource);
  // The picture of the top document selected alone that shows resize handles (none on image maps
  // and barcodes, nor in a read-only editor); -1 when none.
  int ResizablePicture();
  // Its handles in document pixels: the corners from the top left clockwise, then the middles of
  // the top, right, bottom and left edges. Dragging one resizes the picture in one undo step.
  std::vector<QRectF> ResizeHandles();
  // Where the data dragged over the widget would go (Data nullptr: no drag, or refused).
  const vlx::app::TZVCellPosition& DropPosition() const { return FDropAt; }

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void inputMethodEvent(QInputMethodEvent* aEvent) override;
  bool ClickJumps(Qt::KeyboardModifiers aModifiers) const override;
  // Tab and Shift+Tab are keys of the document, not moves of the focus (zvoWantTabs).
  bool focusNextPrevChild(bool aNext) override;
  void PaintOver(QPainter& aPainter, const QRectF& aRect) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dragMoveEvent(QDragMoveEvent* aEvent) override;
  void dragLeaveEvent(QDragLeaveEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;
  // A key down the control's handlers left; true when it was handled here.
  bool EditKey(QKeyEvent* aEvent);

 private:
  // Deletes the selection, or the grapheme before (aForward false) or after the caret.
  void DeleteAtCaret(bool aForward, bool aWord);
  void AfterEdit();
  // The items on view go to the live spelling, which then checks them in idle slices.
  void ShowToLiveSpelling();
  void LiveSpellingSlice();
  void BecomeCurrentEditor();
  void LeaveDictionaries();
  // Whether a drag of aData from aSource may drop at the viewport point (the control's
  // OnDragOver decides last); the drop position is kept for painting.
  bool AcceptDrag(const QMimeData& aData, const QPoint& aViewport, QObject* aSource);
  // Whether a viewport point is on the selection (a press there starts a drag of it).
  bool OnSelection(const QPoint& aViewport);
  void StartSelectionDrag();

  vlx::editing::TCustomZediVeruEdit& FEditor;
  QString FPreedit;
  vlx::import::TVlxDictionaries* FDictionaries = nullptr;
  QTimer FSpellIdle;
  std::vector<TSpellingMark> FPaintedLiveMarks;
  vlx::app::TZVCellPosition FDropAt;
  QPoint FDragFrom{-1, -1};  // a press on the selection, until it moves or is released
  bool FDraggingSelection = false;
  bool FDroppedOnSelf = false;
  int FResizeHandle = -1;  // the handle being dragged
  QRectF FResizeFrom, FResizeTo;
};

}  // namespace vlx::ui
