#include "ui/editor/zediveru_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include "document/model/zvitem.h"
#include "document/model/zvtable.h"
#include "editing/editor/zediveru_spell.h"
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
  InstallSystemEditorClipboard();
  FSpellIdle.setInterval(0);
  connect(&FSpellIdle, &QTimer::timeout, this, &VUvazIrovEdit::LiveSpellingSlice);
}

VUvazIrovEdit::~VUvazIrovEdit() { LeaveDictionaries(); }

void VUvazIrovEdit::LeaveDictionaries() {
  if (!FDictionaries || !FDictionaries->CurrentEditor) return;
  bool focused = false;
  if (FDictionaries->CurrentEditor(focused) == &FEditor) FDictionaries->CurrentEditor = nullptr;
}

void VUvazIrovEdit::SetDictionaries(vlx::import::TVlxDictionaries* aDictionaries) {
  if (aDictionaries == FDictionaries) return;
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
  if (!FEditor.OnSpellingCheck) {
    vlx::import::TVlxDictionaries* dictionaries = FDictionaries;
    FEditor.OnSpellingCheck = [dictionaries](vlx::editing::TCustomZediVeruEdit&, const QString& aWord, int,
                                             bool& aMisspelled) {
      aMisspelled = dictionaries->SpellChecker().IsMisspelled(aWord);
    };
  }
  FDictionaries->CurrentEditor = [this](bool& aFocused) {
    aFocused = hasFocus();
    return &FEditor;
  };
  FDictionaries->UpdateLiveSpell();
  viewport()->update();
}

std::vector<VUvazIrov::TSpellingMark> VUvazIrovEdit::LiveSpellingMarks() {
  std::vector<TSpellingMark> marks;
  vlx::model::TCustomZVData& data = FEditor.RVData();
  // The marks of items [aFirst, aEnd) of a document, its tables' cells with them.
  std::function<void(vlx::model::TCustomZVData&, int, int, int)> collect =
      [&](vlx::model::TCustomZVData& aData, int aFirst, int aEnd, int aDepth) {
        for (int i = aFirst; i < aEnd; ++i) {
          vlx::model::TCustomZVItemInfo* item = aData.GetItem(i);
          if (const auto* found = FEditor.LiveSpelling().Marks(*item))
            for (const vlx::editing::TZVSpellMark& mark : *found)
              marks.push_back({i, mark.Offset, mark.Length, &aData == &data ? nullptr : &aData});
          auto* table = dynamic_cast<vlx::model::TZVTableItemInfo*>(item);
          if (!table || aDepth > 16) continue;
          for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColCount(); ++c)
              if (vlx::model::TZVTableCellData* cell = table->Cells(r, c))
                collect(*cell, 0, cell->ItemCount(), aDepth + 1);
        }
      };
  const QRectF visible = VisibleRect();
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
    FEditor.LiveSpelling().SetVisibleItems(0, -1);
    return;
  }
  const int lastBlock = last < 0 ? Layout().BlockCount() - 1 : last;
  FEditor.LiveSpelling().SetVisibleItems(Layout().Block(first).FirstItem, Layout().Block(lastBlock).EndItem - 1);
  if (FEditor.LiveSpelling().Running() && FEditor.OnSpellingCheck && !FSpellIdle.isActive()) FSpellIdle.start();
}

void VUvazIrovEdit::LiveSpellingSlice() {
  const bool left = FEditor.LiveSpellingIdle(kSpellWordsPerSlice);
  // Repainted only when the marks on view changed: a paint starts the slices again.
  if (LiveSpellingMarks() != FPaintedLiveMarks) viewport()->update();
  if (!left) FSpellIdle.stop();
}

bool VUvazIrovEdit::TypeText(const QString& aText) {
  if (aText.isEmpty() || !FEditor.TypeText(aText)) return false;
  AfterEdit();
  return true;
}

void VUvazIrovEdit::AfterEdit() {
  DocumentChanged();
  ScrollToSelection();
  Q_EMIT CaretMoved();
}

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
  if (NavigationKey(aEvent)) return;
  // A key that edits ends a range of cells: the edit goes to the cell the caret is in.
  const int k = aEvent->key();
  if ((!aEvent->text().isEmpty() && !aEvent->matches(QKeySequence::Copy)) || k == Qt::Key_Backspace ||
      k == Qt::Key_Delete || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Tab || k == Qt::Key_Backtab ||
      aEvent->matches(QKeySequence::Cut) || aEvent->matches(QKeySequence::Paste) ||
      aEvent->matches(QKeySequence::Undo) || aEvent->matches(QKeySequence::Redo))
    ClearCellRange();
  if (EditKey(aEvent)) return;
  QString text = aEvent->text();
  if (text.isEmpty() && aEvent->key() == Qt::Key_Space) text = QStringLiteral(" ");
  if (aEvent->key() == Qt::Key_Tab || aEvent->key() == Qt::Key_Backtab) text = QStringLiteral("\t");
  QString typed;
  for (QChar c : text) {
    // Control characters are shortcuts, not text.
    if (c.unicode() < 0x20 && c != u'\t') continue;
    QChar k = c;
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
  if (!aEvent->commitString().isEmpty()) TypeText(aEvent->commitString());
  FPreedit = aEvent->preeditString();
  viewport()->update();
  aEvent->accept();
}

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
      return QRectF(topLeft, QSizeF(std::max(1.0, r.width() * Zoom()), r.height() * Zoom())).toAlignedRect();
    }
    case Qt::ImSurroundingText: return text ? data.GetItem(caret.ItemNo)->ItemText : QString();
    case Qt::ImCursorPosition: return text ? caret.Offset - 1 : 0;
    case Qt::ImAnchorPosition: {
      const vlx::app::TZVCellPosition anchor = DeepAnchor();
      return text && anchor.ItemNo == caret.ItemNo ? anchor.Offset - 1 : (text ? caret.Offset - 1 : 0);
    }
    case Qt::ImCurrentSelection: return self->Editor().GetSelText();
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return VUvazIrov::inputMethodQuery(aQuery);
  }
}

void VUvazIrovEdit::PaintOver(QPainter& aPainter, const QRectF& aRect) {
  ShowToLiveSpelling();
  FPaintedLiveMarks = LiveSpellingMarks();
  PaintSpellingMarks(aPainter, aRect, FPaintedLiveMarks);
  VUvazIrov::PaintOver(aPainter, aRect);
  if (FPreedit.isEmpty()) return;
  // The composed text stands at the caret, underlined, until the input method commits it.
  QRectF caret;
  if (!vlx::app::DeepCaretRect(Layout(), DeepCaret(), caret)) return;
  QFont font = aPainter.font();
  font.setPixelSize(std::max(8, int(caret.height() * 0.75)));
  font.setUnderline(true);
  aPainter.setFont(font);
  const QFontMetricsF metrics(font);
  const QRectF box(caret.left(), caret.top(), metrics.horizontalAdvance(FPreedit) + 2, caret.height());
  aPainter.fillRect(box, Qt::white);
  aPainter.setPen(Qt::black);
  aPainter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
}

}  // namespace vlx::ui
