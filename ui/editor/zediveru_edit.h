// The editor control on screen: VUvazIrovEdit is the view of an editor control whose keys and
// input-method text change the document. Keys go to the control's OnKeyDown and OnKeyPress first
// (where the editor helper applies its key rules); what is left is typed (one undo step per word)
// or edits at the caret; Ctrl+Z and Ctrl+Y take steps back and again; copy, cut and paste are the
// control's, over the installed clipboard.
// The topic editor's control (editing/editor/vlx_zediveru_edit.h) brings its no-break space chord
// and OnAfterPaste through the control's own KeyDown and Paste.
#pragma once

#include "ui/editor/zediveru_view.h"

namespace vlx::ui {

class VUvazIrovEdit : public VUvazIrov {
  Q_OBJECT
 public:
  explicit VUvazIrovEdit(vlx::editing::TCustomZediVeruEdit& aEditor, QWidget* aParent = nullptr);

  vlx::editing::TCustomZediVeruEdit& Editor() { return FEditor; }
  // Typing at the caret (replacing the selection) as keys and input methods type.
  bool TypeText(const QString& aText);
  // The control's paste from the installed clipboard (Ctrl+V, Shift+Insert).
  void PasteFromClipboard();
  // The text an input method composes, shown at the caret until it commits.
  const QString& Preedit() const { return FPreedit; }

  QVariant inputMethodQuery(Qt::InputMethodQuery aQuery) const override;

 protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void inputMethodEvent(QInputMethodEvent* aEvent) override;
  bool ClickJumps(Qt::KeyboardModifiers aModifiers) const override { return aModifiers == Qt::ControlModifier; }
  // Tab and Shift+Tab are keys of the document, not moves of the focus.
  bool focusNextPrevChild(bool) override { return false; }
  void PaintOver(QPainter& aPainter, const QRectF& aRect) override;
  // A key down the control's handlers left; true when it was handled here.
  bool EditKey(QKeyEvent* aEvent);

 private:
  // Deletes the selection, or the grapheme before (aForward false) or after the caret.
  void DeleteAtCaret(bool aForward, bool aWord);
  void AfterEdit();

  vlx::editing::TCustomZediVeruEdit& FEditor;
  QString FPreedit;
};

}  // namespace vlx::ui
