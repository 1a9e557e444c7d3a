/*
 * Presents a document view to assistive technology as editable, multi-line text. A factory makes
 * the interface for each view Qt asks about, and the methods translate between the interface's
 * character offsets and the control's own positions, with the layout supplying rectangles and hit
 * tests. Each conversion must use the same break length, or an offset taken from one method would
 * point elsewhere in another. The setters change the control first, then scroll to the result and
 * repaint.
 */
#include "ui/editor/zediveru_accessible.h"

#include "document/model/zvdata.h"
#include "ui/editor/zediveru_edit.h"

namespace vlx::ui {

using vlx::app::TZVViewPosition;
using vlx::model::TCustomZVData;

namespace {
// Offsets count a paragraph break as one character (a line feed).
constexpr int kAccessibleBreakLen = 1;

// Null for other objects lets Qt go on to its other accessibility factories.
QAccessibleInterface* ZediVeruAccessibleFactory(const QString&, QObject* aObject) {
  if (auto* view = qobject_cast<VUvazIrov*>(aObject)) return new TZVAccessibleView(view);
  return nullptr;
}
}  // namespace

void InstallZediVeruAccessibility() {
  // The static initializer runs once, so the function may be called repeatedly without registering
  // the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(ZediVeruAccessibleFactory);
    return true;
  }();
  (void)installed;
}

TZVAccessibleView::TZVAccessibleView(VUvazIrov* aView) : QAccessibleWidget(aView, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but a VUvazIrov.
VUvazIrov* TZVAccessibleView::View() const { return static_cast<VUvazIrov*>(widget()); }

void* TZVAccessibleView::interface_cast(QAccessible::InterfaceType aType) {
  // The text interface is the second base class, so the pointer has to be converted to that base
  // before it becomes a void pointer; a bare this would have the wrong address.
  if (aType == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(aType);
}

QAccessible::State TZVAccessibleView::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  auto* editor = qobject_cast<VUvazIrovEdit*>(View());
  // A view that is not a VUvazIrovEdit has no editor to ask and is reported as read-only.
  s.readOnly = !editor || editor->Editor().ReadOnly;
  s.editable = !s.readOnly;
  s.multiLine = true;
  s.selectableText = true;
  return s;
}

// There is one selection at most, with index 0; another index yields 0 and 0. The control gives a
// start and a length, the interface wants an exclusive end: start 4 with length 3 becomes 4 and 7.
void TZVAccessibleView::selection(int aSelectionIndex, int* aStartOffset, int* aEndOffset) const {
  *aStartOffset = *aEndOffset = 0;
  if (aSelectionIndex != 0) return;
  int start = 0, length = 0;
  View()->Control().GetSelectionLinear(start, length, kAccessibleBreakLen);
  *aStartOffset = start;
  *aEndOffset = start + length;
}

int TZVAccessibleView::selectionCount() const { return View()->Control().SelectionExists() ? 1 : 0; }

// As the control holds a single selection, adding one replaces the current one.
void TZVAccessibleView::addSelection(int aStartOffset, int aEndOffset) { setSelection(0, aStartOffset, aEndOffset); }

void TZVAccessibleView::removeSelection(int aSelectionIndex) {
  if (aSelectionIndex == 0) View()->SetCaret(View()->Caret());
}

void TZVAccessibleView::setSelection(int aSelectionIndex, int aStartOffset, int aEndOffset) {
  if (aSelectionIndex != 0) return;
  View()->Control().SetSelectionLinear(aStartOffset, aEndOffset - aStartOffset, kAccessibleBreakLen);
  View()->ScrollToSelection();
  View()->viewport()->update();
}

int TZVAccessibleView::cursorPosition() const { return View()->Control().GetCaretLinearPos(kAccessibleBreakLen); }

void TZVAccessibleView::setCursorPosition(int aPosition) {
  View()->Control().SetCaretLinearPos(aPosition, kAccessibleBreakLen);
  View()->ScrollToSelection();
  View()->viewport()->update();
}

QString TZVAccessibleView::text(QAccessible::Text aText) const {
  if (aText == QAccessible::Value) return text(0, characterCount());
  return QAccessibleWidget::text(aText);
}

// An empty or reversed range gives an empty string. The replacement swaps one character for one,
// so offsets into the returned text still match the linear positions.
QString TZVAccessibleView::text(int aStartOffset, int aEndOffset) const {
  if (aEndOffset <= aStartOffset) return {};
  // A break of one is a carriage return in the linear text: readers expect a line feed.
  return TCustomZVData::GetLinearRangeText(View()->Control().RVData(), aStartOffset, aEndOffset - aStartOffset,
                                           kAccessibleBreakLen)
      .replace(u'\r', u'\n');
}

int TZVAccessibleView::characterCount() const { return View()->Control().GetLinearDocLength(kAccessibleBreakLen); }

// Finds the character's item and offset, then spans the caret rectangles before and after it. An
// offset that cannot be resolved, or that lies in a nested document such as a table cell, gives an
// empty rectangle.
QRect TZVAccessibleView::characterRect(int aOffset) const {
  TCustomZVData& root = View()->Control().RVData();
  int linear = aOffset, offset = 0, item = -1;
  TCustomZVData* found = nullptr;
  if (!TCustomZVData::LinearToItemPos(root, linear, kAccessibleBreakLen, offset, item, found) || found != &root)
    return {};
  QRectF from, to;
  if (!vlx::app::CaretRect(View()->Layout(), {item, offset}, from)) return {};
  // The character reaches to the next boundary on its line.
  const TZVViewPosition next{item, offset + 1};
  // The width of 6 stands in when the next boundary is missing or on another line. With the caret
  // at 100 and the next boundary at 108 on the same line the character spans 100 to 108; at the
  // line's end it spans 100 to 106.
  double right = from.left() + 6;
  if (vlx::app::CaretRect(View()->Layout(), next, to) && to.top() == from.top()) right = to.left();
  // The next boundary can lie to the left, as in right-to-left text, so the two edges are put in
  // order.
  const QRectF doc(QPointF(std::min(from.left(), right), from.top()), QPointF(std::max(from.left(), right), from.bottom()));
  const QRectF viewport(View()->ToViewport(doc.topLeft()), View()->ToViewport(doc.bottomRight()));
  return QRect(View()->viewport()->mapToGlobal(viewport.topLeft().toPoint()), viewport.size().toSize());
}

// The way back from characterRect: screen to viewport to document to item position to linear
// offset. It returns -1 when no item is found or the position has no linear equivalent.
int TZVAccessibleView::offsetAtPoint(const QPoint& aPoint) const {
  const QPoint local = View()->viewport()->mapFromGlobal(aPoint);
  const TZVViewPosition at = vlx::app::PositionAt(View()->Layout(), View()->ToDocument(QPointF(local)));
  if (at.ItemNo < 0) return -1;
  TCustomZVData& root = View()->Control().RVData();
  int linear = 0;
  return TCustomZVData::ItemPosToLinear(root, root, kAccessibleBreakLen, linear, at.Offset, at.ItemNo) ? linear : -1;
}

void TZVAccessibleView::scrollToSubstring(int aStartIndex, int aEndIndex) {
  const QRect first = characterRect(aStartIndex);
  // The end is exclusive, so the last character is at aEndIndex - 1; the maximum keeps an empty
  // range on its first character.
  const QRect last = characterRect(std::max(aStartIndex, aEndIndex - 1));
  if (first.isNull()) return;
  const QPoint a = View()->viewport()->mapFromGlobal(first.topLeft());
  const QPoint b = View()->viewport()->mapFromGlobal(last.isNull() ? first.bottomRight() : last.bottomRight());
  // The last character may stand further left on a lower line, hence the normalizing.
  View()->ScrollToRect(QRectF(View()->ToDocument(QPointF(a)), View()->ToDocument(QPointF(b))).normalized());
}

// Reports no attributes and an empty run at the offset asked for.
QString TZVAccessibleView::attributes(int aOffset, int* aStartOffset, int* aEndOffset) const {
  *aStartOffset = *aEndOffset = aOffset;
  return {};
}

}  // namespace vlx::ui
