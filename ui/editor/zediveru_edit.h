// The editor control on screen: VUvazIrovEdit is the view of an editor control whose keys and
// input-method text change the document. Keys go to the control's OnKeyDown and OnKeyPress first
// (where the editor helper applies its key rules); what is left is typed (one undo step per word)
// or edits at the caret; Ctrl+Z and Ctrl+Y take steps back and again; copy, cut and paste are the
// control's, over the installed clipboard.
// The topic editor's control (editing/editor/vlx_zediveru_edit.h) brings its no-break space chord
// and OnAfterPaste through the control's own KeyDown and Paste.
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

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void inputMethodEvent(QInputMethodEvent* aEvent) override;
  bool ClickJumps(Qt::KeyboardModifiers aModifiers) const override { return aModifiers == Qt::ControlModifier; }
  // Tab and Shift+Tab are keys of the document, not moves of the focus.
  bool focusNextPrevChild(bool) override { return false; }
  void PaintOver(QPainter& aPainter, const QRectF& aRect) override;
  void focusInEvent(QFocusEvent* aEvent) override;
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

  vlx::editing::TCustomZediVeruEdit& FEditor;
  QString FPreedit;
  vlx::import::TVlxDictionaries* FDictionaries = nullptr;
  QTimer FSpellIdle;
  std::vector<TSpellingMark> FPaintedLiveMarks;
};

}  // namespace vlx::ui
