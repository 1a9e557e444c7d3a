/*
 * Shows a control's document in a scrollable, zoomable viewport and turns mouse and keyboard input
 * into caret and selection changes on that control. Document, caret and selection live in the
 * control; the widget keeps the layout, the zoom and the state of the current gesture. The layout
 * is rebuilt when the control's invalidate count differs from the last one seen, and selection
 * changes record the new count themselves, so they repaint without a rebuild. Blocks are laid out
 * when they come into view, and a timer lays out the rest in slices while the event loop is idle.
 */
#include "ui/editor/zediveru_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "document/model/zvitem.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/canvas/zvrastercanvas.h"
#include "ui/editor/zediveru_accessible.h"

namespace vlx::ui {

using vlx::app::TZVCaretMove;
using vlx::app::TZVCellPosition;
using vlx::app::TZVViewPosition;

namespace {
// Blocks laid out per idle slice: a few milliseconds of work.
constexpr int kBlocksPerIdleSlice = 40;
}  // namespace

// The widget registers itself as the control's View and the destructor reads the control again, so
// aControl must outlive the widget.
VUvazIrov::VUvazIrov(vlx::editing::TCustomZediVeru& aControl, QWidget* aParent)
    : QAbstractScrollArea(aParent), FControl(aControl), FLayout(std::make_unique<vlx::app::TZVEditorLayout>(aControl)) {
  setObjectName(QStringLiteral("zvViewer"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  // Qt no longer clears the viewport before a paint, so paintEvent must fill the whole exposed
  // rectangle itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(18);
  // With interval 0 the timer fires whenever the event loop has nothing else to do, so pending
  // layout yields to input between slices.
  FIdle.setInterval(0);
  connect(&FIdle, &QTimer::timeout, this, &VUvazIrov::IdleSlice);
  FControl.View = this;
  InstallZediVeruAccessibility();
  SyncLayout();
}

VUvazIrov::~VUvazIrov() {
  // Another view may have been set on the control since; its registration must survive this one's
  // end.
  if (FControl.View == this) FControl.View = nullptr;
}

// Hit test from viewport pixels that reaches into table cells, so aData can be a cell's document
// and aItemNo then counts within that cell. When nothing is hit it returns false and leaves the
// three results untouched.
bool VUvazIrov::PositionAtClient(const QPoint& aClient, vlx::model::TCustomZVData*& aData, int& aItemNo,
                                 int& aOffset) {
  SyncLayout();
  const TZVCellPosition at = vlx::app::DeepPositionAt(*FLayout, ToDocument(QPointF(aClient)));
  if (!at.Data || at.ItemNo < 0) return false;
  aData = at.Data;
  aItemNo = at.ItemNo;
  aOffset = at.Offset;
  return true;
}

// Keeps the factor between 0.1 and 10 and does nothing when it stays the same. The top is read
// before FZoom changes because VisibleRect divides by the current zoom. Going from 1 to 2 with
// document y 300 at the top sets the scroll bar to (300 + Margin) * 2.
void VUvazIrov::SetZoom(double aZoom) {
  aZoom = std::clamp(aZoom, 0.1, 10.0);
  if (aZoom == FZoom) return;
  // The document point at the viewport's top stays there.
  const double top = VisibleRect().top();
  FZoom = aZoom;
  // The range must fit the new zoom before the value is set, since a scroll bar clamps its value
  // to its range.
  UpdateScrollBars();
  verticalScrollBar()->setValue(int(std::lround((top + Margin) * FZoom)));
  viewport()->update();
}

// Rebuilds the layout from the control and remembers the count it was built for. Only the blocks
// in view are laid out at once; the others go to the idle timer, so a long document shows without
// waiting for all of it.
void VUvazIrov::DocumentChanged() {
  FLayout->Update();
  FSeenInvalidations = FControl.InvalidateCount();
  FLayout->EnsureLaid(VisibleRect().top(), VisibleRect().bottom());
  UpdateScrollBars();
  if (!FLayout->AllLaid()) FIdle.start();
  viewport()->update();
}

// Costs one comparison when nothing changed, so methods call it freely before they rely on
// positions in the layout.
void VUvazIrov::SyncLayout() {
  if (FSeenInvalidations != FControl.InvalidateCount()) DocumentChanged();
}

// Undoes scrolling, then zoom, then the margin. At zoom 2, scrolled down by 100, viewport y 50
// gives (50 + 100) / 2 = 75, less Margin.
QPointF VUvazIrov::ToDocument(const QPointF& aViewport) const {
  return QPointF((aViewport.x() + horizontalScrollBar()->value()) / FZoom - Margin,
                 (aViewport.y() + verticalScrollBar()->value()) / FZoom - Margin);
}

QPointF VUvazIrov::ToViewport(const QPointF& aDocument) const {
  return QPointF((aDocument.x() + Margin) * FZoom - horizontalScrollBar()->value(),
                 (aDocument.y() + Margin) * FZoom - verticalScrollBar()->value());
}

// In document units, so it shrinks as the zoom grows. Scrolled fully up, its top is -Margin and
// not 0.
QRectF VUvazIrov::VisibleRect() const {
  const QPointF topLeft = ToDocument(QPointF(0, 0));
  return QRectF(topLeft, QSizeF(viewport()->width() / FZoom, viewport()->height() / FZoom));
}

// Scrolls as little as needed. With 100 to 300 in view, a rectangle from 320 to 340 moves the top
// to 340 - 200 = 140. One taller than the view shows its top.
void VUvazIrov::ScrollToRect(const QRectF& aRect) {
  const QRectF visible = VisibleRect();
  double top = visible.top();
  if (aRect.top() < visible.top() || aRect.height() > visible.height()) top = aRect.top();
  else if (aRect.bottom() > visible.bottom()) top = aRect.bottom() - visible.height();
  double left = visible.left();
  // For a rectangle too wide for the view the minimum picks its left edge: left 10 and right 500
  // in a view 300 wide give min(10, 200) = 10.
  if (aRect.left() < visible.left()) left = aRect.left();
  else if (aRect.right() > visible.right()) left = std::min(aRect.left(), aRect.right() - visible.width());
  verticalScrollBar()->setValue(int(std::lround((top + Margin) * FZoom)));
  horizontalScrollBar()->setValue(int(std::lround((left + Margin) * FZoom)));
}

// Scroll values are zoomed pixels and the margin counts on both sides. Sizes round up so the last
// fraction of a pixel can be reached: content 1000 high in a view of 600 scrolls from 0 to 400.
// Call it after anything that changes the layout's height, the zoom or the viewport's size.
void VUvazIrov::UpdateScrollBars() {
  const int contentHeight = int(std::ceil((FLayout->Height() + 2 * Margin) * FZoom));
  const int contentWidth = int(std::ceil((FLayout->TextWidth() + 2 * Margin) * FZoom));
  const QSize view = viewport()->size();
  verticalScrollBar()->setPageStep(std::max(1, view.height()));
  verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
  horizontalScrollBar()->setPageStep(std::max(1, view.width()));
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth - view.width()));
}

void VUvazIrov::IdleSlice() {
  bool done = false;
  // The view's top goes in so that the result can be the height gained by blocks above it, in
  // document units.
  const double grown = FLayout->LayOutPending(kBlocksPerIdleSlice, VisibleRect().top(), &done);
  // The range has to grow before the value is moved below, or the correction would be cut off at
  // the old maximum. A growth of 15 at zoom 2 moves the bar by 30.
  UpdateScrollBars();
  // What the view shows stays in place when blocks above it change height.
  if (grown != 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(grown * FZoom)));
  if (done) FIdle.stop();
}

// Only the scroll ranges follow the new size here; blocks that come into view are laid out by
// paintEvent.
void VUvazIrov::resizeEvent(QResizeEvent* aEvent) {
  QAbstractScrollArea::resizeEvent(aEvent);
  UpdateScrollBars();
}

void VUvazIrov::scrollContentsBy(int, int) { viewport()->update(); }

// Runs before the document is painted, so text stays readable on top of the highlight. A range of
// cells takes the place of the text selection, and without focus the highlight turns grey. Equal
// caret and anchor mean there is no selection to draw.
void VUvazIrov::PaintUnder(QPainter& aPainter, const QRectF& aRect) {
  const QColor highlight = hasFocus() ? palette().color(QPalette::Active, QPalette::Highlight).lighter(150)
                                      : QColor(0xDD, 0xDD, 0xDD);
  if (vlx::model::TZVTableItemInfo* table = CellRangeTable()) {
    for (const QRectF& r : vlx::app::SelectedCellRects(*FLayout, *table))
      if (r.intersects(aRect)) aPainter.fillRect(r, highlight);
    return;
  }
  const TZVCellPosition caret = DeepCaret();
  const TZVCellPosition anchor = DeepAnchor();
  if (!caret.Data || (caret.ItemNo == anchor.ItemNo && caret.Offset == anchor.Offset)) return;
  for (const QRectF& r : vlx::app::DeepSelectionRects(*FLayout, *caret.Data, {anchor.ItemNo, anchor.Offset},
                                                      {caret.ItemNo, caret.Offset}))
    if (r.intersects(aRect)) aPainter.fillRect(r, highlight);
}

// Draws a wavy line under each mark, in a cell's document when the mark names one and in the top
// document otherwise. From is an offset like the caret's, where 1 stands before the first
// character: a word of four letters at the start of an item runs from 1 to 5.
void VUvazIrov::PaintSpellingMarks(QPainter& aPainter, const QRectF& aRect, const std::vector<TSpellingMark>& aMarks) {
  vlx::model::TCustomZVData& data = FControl.RVData();
  if (aMarks.empty()) return;
  QPen pen(QColor(0xE0, 0x20, 0x20));
  pen.setWidthF(1);
  aPainter.setPen(pen);
  aPainter.setBrush(Qt::NoBrush);
  for (const TSpellingMark& mark : aMarks) {
    vlx::model::TCustomZVData& in = mark.Data ? *mark.Data : data;
    // Marks are kept until they are replaced, so after an edit one can name an item that no longer
    // exists; it is skipped instead of read.
    if (mark.ItemNo < 0 || mark.ItemNo >= in.ItemCount() || mark.Length <= 0) continue;
    for (const QRectF& r : vlx::app::DeepSelectionRects(*FLayout, in, {mark.ItemNo, mark.From},
                                                        {mark.ItemNo, mark.From + mark.Length})) {
      if (!r.intersects(aRect)) continue;
      QPainterPath wave;
      const double y = r.bottom() - 2;
      wave.moveTo(r.left(), y);
      // Each step is 2 wide and ends alternately 1.5 below and 0.5 above y: from the left edge to
      // (2, y + 1.5), then (4, y - 0.5), and so on. The last step is cut at the right edge.
      for (double x = r.left(); x < r.right(); x += 2) wave.lineTo(std::min(x + 2, r.right()), y + (int(x - r.left()) % 4 == 0 ? 1.5 : -0.5));
      aPainter.drawPath(wave);
    }
  }
}

void VUvazIrov::PaintOver(QPainter& aPainter, const QRectF& aRect) {
  vlx::model::TCustomZVData& data = FControl.RVData();
  PaintSpellingMarks(aPainter, aRect, FSpellingMarks);
  // Special characters: a dot in every space and a pilcrow at each paragraph's end.
  if (FControl.Options().Contains(vlx::model::TZVOption::zvoShowSpecialCharacters)) {
    aPainter.setPen(QColor(0x40, 0x70, 0xC0));
    QFont font = aPainter.font();
    font.setPixelSize(12);
    aPainter.setFont(font);
    // Starts at the block at the top of the exposed area and stops at the first one below it,
    // which relies on block tops ascending with their index. BlockAt can give a negative number,
    // hence the lower bound of 0.
    for (int b = std::max(0, FLayout->BlockAt(aRect.top())); b < FLayout->BlockCount(); ++b) {
      if (FLayout->BlockTop(b) >= aRect.bottom()) break;
      const vlx::app::TZVViewBlock& block = FLayout->Block(b);
      if (!block.Paragraph) continue;
      for (int i = block.FirstItem; i < block.EndItem; ++i) {
        vlx::model::TCustomZVItemInfo* item = data.GetItem(i);
        // Items the layout leaves out have no place on screen to put a dot on.
        if (!item->IsTextItem() || FLayout->LeftOut(data, i)) continue;
        // The dot stands at about half the x-height of the item's font: 4 pixels at 10 points.
        const int styleNo = data.GetActualStyle(item);
        // SizeDouble counts half points, so 48 is 24 points and lifts the dot by 24 * 0.35 = 8.4.
        // At 10 points the 3.5 is raised to the minimum of 4. An item whose style number is
        // outside the list counts as 10 points.
        const double size = styleNo >= 0 && styleNo < FControl.Style()->TextStyles().Count()
                                ? FControl.Style()->TextStyles()[styleNo].SizeDouble() / 2.0
                                : 10;
        const double lift = std::max(4.0, size * 0.35);
        for (int c = 0; c < item->ItemText.size(); ++c) {
          if (item->ItemText.at(c) != u' ' && item->ItemText.at(c) != QChar(0xA0)) continue;
          QRectF r;
          double baseline = 0;
          // The character at index c lies between caret offsets c + 1 and c + 2, so these two
          // positions give its left and right edges.
          if (!vlx::app::CaretRect(*FLayout, {i, c + 1}, r, &baseline)) continue;
          QRectF next;
          vlx::app::CaretRect(*FLayout, {i, c + 2}, next);
          // When the line wraps after the space, the next position is on another line and a
          // midpoint would mean nothing; the dot then stands 2 to the right of the space's own
          // left edge.
          const double x = next.top() == r.top() ? (r.left() + next.left()) / 2 : r.left() + 2;
          const double y = baseline - lift;
          // A no-break space shows as a small circle, a space as a dot.
          if (item->ItemText.at(c) == QChar(0xA0)) aPainter.drawEllipse(QPointF(x, y), 1.5, 1.5);
          else aPainter.fillRect(QRectF(x - 0.75, y - 0.75, 1.5, 1.5), aPainter.pen().color());
        }
      }
      QRectF end;
      double baseline = 0;
      // The paragraph ends on screen at its last item that is not left out; the search goes back
      // no further than the first item.
      int lastNo = block.EndItem - 1;
      while (lastNo > block.FirstItem && FLayout->LeftOut(data, lastNo)) --lastNo;
      vlx::model::TCustomZVItemInfo* last = data.GetItem(lastNo);
      // A horizontal line fills its paragraph: no pilcrow over it.
      if (dynamic_cast<vlx::model::TZVFullLineItemInfo*>(last)) continue;
      // The pilcrow follows the paragraph's end: on the left of a right-to-left one.
      const bool rtl = block.Flow && !block.Flow->Blocks.empty() && block.Flow->Blocks.front().Style.RightToLeft;
      // The end of a text item is its length plus 1, so "abc" ends at 4. Any other item has only 0
      // before it and 1 after it.
      if (vlx::app::CaretRect(*FLayout, {lastNo, last->IsTextItem() ? int(last->ItemText.size()) + 1 : 1},
                              end, &baseline))
        aPainter.drawText(QPointF(rtl ? end.left() - 9 : end.left() + 2, baseline), QString(QChar(0xB6)));
    }
  }
  // The caret, with a flag on the side a right-to-left paragraph runs to.
  if (!hasFocus()) return;
  // Drawn last, so that the caret stays visible over text and marks.
  QRectF caret;
  if (&FControl.InnermostDocument() != &FControl.Document()) {
    // In a cell being edited; a range of cells shows no caret.
    if (!CellRangeTable() && vlx::app::DeepCaretRect(*FLayout, DeepCaret(), caret))
      aPainter.fillRect(QRectF(caret.left() - 0.5, caret.top(), 1.5, caret.height()), Qt::black);
    return;
  }
  const TZVViewPosition at = Caret();
  if (at.ItemNo < 0 || !vlx::app::CaretRect(*FLayout, at, caret)) return;
  aPainter.fillRect(QRectF(caret.left() - 0.5, caret.top(), 1.5, caret.height()), Qt::black);
  const int block = FLayout->BlockOfItem(at.ItemNo);
  if (block >= 0 && FLayout->Block(block).Flow && !FLayout->Block(block).Flow->Blocks.empty() &&
      FLayout->Block(block).Flow->Blocks.front().Style.RightToLeft)
    aPainter.fillRect(QRectF(caret.left() - 3, caret.top(), 3, 1.5), Qt::black);
}

// The caret in the top document. While a cell is edited, or when there is no current item, the
// result is an empty position, which callers recognise by a negative ItemNo; DeepCaret covers
// cells as well.
TZVViewPosition VUvazIrov::Caret() const {
  auto& control = const_cast<vlx::editing::TCustomZediVeru&>(FControl);
  if (&control.InnermostDocument() != &control.Document() || control.CurItemNo() < 0) return {};
  return {control.CurItemNo(), control.CurOffset()};
}

// The fixed end of the selection. With a selection from {2, 1} to {2, 5} and the caret at {2, 1},
// the anchor is {2, 5}. Without a selection it equals the caret, so comparing the two tells
// whether anything is selected.
TZVViewPosition VUvazIrov::Anchor() const {
  auto& control = const_cast<vlx::editing::TCustomZediVeru&>(FControl);
  const TZVViewPosition caret = Caret();
  int si = -1, so = 0, ei = -1, eo = 0;
  if (caret.ItemNo < 0 || !control.GetSelectionBounds(control.Document(), si, so, ei, eo)) return caret;
  // The caret is one end of the selection; the anchor is the other.
  return caret == TZVViewPosition{si, so} ? TZVViewPosition{ei, eo} : TZVViewPosition{si, so};
}

// The caret together with the document it is in, which is a cell's own document while that cell is
// edited. Data is null when there is no caret, and callers must check that first.
TZVCellPosition VUvazIrov::DeepCaret() const {
  auto& control = const_cast<vlx::editing::TCustomZediVeru&>(FControl);
  if (control.CurItemNo() < 0) return {};
  return {&control.InnermostDocument(), control.CurItemNo(), control.CurOffset()};
}

// As Anchor, but for the innermost document, so caret and anchor share the same Data.
TZVCellPosition VUvazIrov::DeepAnchor() const {
  auto& control = const_cast<vlx::editing::TCustomZediVeru&>(FControl);
  const TZVCellPosition caret = DeepCaret();
  int si = -1, so = 0, ei = -1, eo = 0;
  if (!caret.Data || !control.GetSelectionBounds(*caret.Data, si, so, ei, eo)) return caret;
  // The caret is one end of the selection; the anchor is the other.
  if (caret.ItemNo == si && caret.Offset == so) return {caret.Data, ei, eo};
  return {caret.Data, si, so};
}

// The table with a range of cells selected, provided the caret is in one of that table's cells;
// nullptr otherwise. While it gives a table, the range stands in for the text selection in
// painting, key moves and the caret's display.
vlx::model::TZVTableItemInfo* VUvazIrov::CellRangeTable() const {
  auto* cell = dynamic_cast<vlx::model::TZVTableCellData*>(&const_cast<VUvazIrov*>(this)->FControl.InnermostDocument());
  vlx::model::TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
  int top = 0, left = 0, cols = 0, rows = 0;
  return table && table->GetNormalizedSelectionBounds(false, top, left, cols, rows) ? table : nullptr;
}

// Called before a text caret is set, because a range of cells and a text selection must not show
// together. It does not emit CaretMoved; methods that go on to place the caret do that.
void VUvazIrov::ClearCellRange() {
  if (vlx::model::TZVTableItemInfo* table = CellRangeTable()) {
    table->Deselect();
    viewport()->update();
  }
}

// Selects the cells from the one being edited to the one holding aTarget. It returns false and
// changes nothing when the caret is in no table or the target lies outside this one. Back on the
// starting cell the range is dropped.
bool VUvazIrov::SelectCellsTo(vlx::model::TCustomZVData* aTarget) {
  auto* cell = dynamic_cast<vlx::model::TZVTableCellData*>(&FControl.InnermostDocument());
  vlx::model::TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
  if (!table) return false;
  // The target's cell in this table: itself, or the cell holding the nested table it is in.
  auto* target = dynamic_cast<vlx::model::TZVTableCellData*>(aTarget);
  // Climbs from a nested table's cell to the cell around it until the table matches; the cast
  // gives nullptr at the top document, which ends the search.
  while (target && target->GetTable() != table)
    target = dynamic_cast<vlx::model::TZVTableCellData*>(target->GetParentData());
  int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
  if (!target || !table->GetCellPosition(cell, r1, c1) || !table->GetCellPosition(target, r2, c2)) return false;
  if (target == cell) {
    table->Deselect();
  } else {
    // The cells replace the text selection: the caret stays where it was, alone.
    FControl.SetSelection(FControl.CurItemNo(), FControl.CurOffset(), FControl.CurItemNo(), FControl.CurOffset());
    FSeenInvalidations = FControl.InvalidateCount();
    // The extents are signed offsets from the starting cell: from row 2, column 1 to row 0, column
    // 3 this is Select(2, 1, -2, 2). The starting cell thus stays the fixed corner.
    table->Select(r1, c1, r2 - r1, c2 - c1);
  }
  viewport()->update();
  Q_EMIT CaretMoved();
  return true;
}

// Places the caret in any document, top or cell, and tells listeners. The top document is left to
// SetCaret, which also ends cell editing.
void VUvazIrov::SetDeepCaret(const TZVCellPosition& aCaret, bool aExtend) {
  if (!aCaret.Data || aCaret.ItemNo < 0) return;
  ClearCellRange();
  if (aCaret.Data == &FControl.RVData()) {
    // A selection cannot run from a cell out to the top document, so extending counts only when
    // the caret is already in the top one.
    SetCaret({aCaret.ItemNo, aCaret.Offset}, aExtend && &FControl.InnermostDocument() == aCaret.Data);
    return;
  }
  SyncLayout();
  // Read before the bounds change, since afterwards the old anchor is gone. It is kept only when
  // it lies in the same document as the new caret.
  const TZVCellPosition anchor = DeepAnchor();
  const bool keep = aExtend && anchor.Data == aCaret.Data;
  FControl.SetSelectionBounds(*aCaret.Data, keep ? anchor.ItemNo : aCaret.ItemNo, keep ? anchor.Offset : aCaret.Offset,
                              aCaret.ItemNo, aCaret.Offset);
  // The control did not take the caret into that cell, so there is no move to record or announce.
  if (&FControl.InnermostDocument() != aCaret.Data) return;
  FSeenInvalidations = FControl.InvalidateCount();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, FControl.GetCaretLinearPos(1));
    QAccessible::updateAccessibility(&moved);
  }
  Q_EMIT CaretMoved();
  ScrollToCaret();
}

// Sets the caret in the top document, leaving any range or cell first. With aExtend the old anchor
// stays and only the caret end moves.
void VUvazIrov::SetCaret(const TZVViewPosition& aCaret, bool aExtend) {
  if (aCaret.ItemNo < 0) return;
  SyncLayout();
  ClearCellRange();
  // Must come before Anchor() is read, which gives an empty position as long as a cell is being
  // edited.
  if (&FControl.InnermostDocument() != &FControl.Document()) FControl.EndCellEditing();
  const TZVViewPosition anchor = aExtend && Anchor().ItemNo >= 0 ? Anchor() : aCaret;
  Select(anchor, aCaret);
  ScrollToCaret();
}

// Carries out every caret key. A range of cells takes the move first, then a plain left or right
// collapses a selection, and only then is a new position looked up in the layout.
void VUvazIrov::MoveCaret(TZVCaretMove aMove, bool aExtend) {
  SyncLayout();
  const TZVCellPosition caret = DeepCaret();
  if (!caret.Data) {
    // With no caret yet, whichever move is asked for puts it at the document's start; an empty
    // document stays without one.
    if (FControl.RVData().ItemCount() > 0) SetCaret(vlx::app::MovedPosition(*FLayout, {0, 0}, TZVCaretMove::cmDocStart, 0, FDesiredX));
    return;
  }
  // In a range of cells Shift and the arrows move its far corner; any other move ends it.
  if (vlx::model::TZVTableItemInfo* table = CellRangeTable()) {
    // The table's KeyDown takes virtual key codes: 37 left, 38 up, 39 right, 40 down. Word moves
    // count as one cell, and 0 marks the moves that end the range.
    const int key = aMove == TZVCaretMove::cmCharLeft || aMove == TZVCaretMove::cmWordLeft     ? 37
                    : aMove == TZVCaretMove::cmLineUp                                            ? 38
                    : aMove == TZVCaretMove::cmCharRight || aMove == TZVCaretMove::cmWordRight ? 39
                    : aMove == TZVCaretMove::cmLineDown                                          ? 40
                                                                                                 : 0;
    if (aExtend && key != 0) {
      table->KeyDown(key, true);
      viewport()->update();
      Q_EMIT CaretMoved();
      return;
    }
    ClearCellRange();
  }
  // Without extending, a selection collapses to the side the caret goes to.
  const TZVCellPosition anchor = DeepAnchor();
  const TZVViewPosition caretAt{caret.ItemNo, caret.Offset}, anchorAt{anchor.ItemNo, anchor.Offset};
  if (!aExtend && anchorAt != caretAt && (aMove == TZVCaretMove::cmCharLeft || aMove == TZVCaretMove::cmCharRight)) {
    const bool left = aMove == TZVCaretMove::cmCharLeft;
    // With the anchor at 2 and the caret at 6, left goes to 2 and right to 6. With the two swapped
    // the results are the same, because the comparison picks the end on the side of the move.
    const TZVViewPosition to = left == (anchorAt < caretAt) ? anchorAt : caretAt;
    SetDeepCaret({caret.Data, to.ItemNo, to.Offset});
    return;
  }
  // The column that vertical moves aim for, negative when none is kept. It is saved because the
  // lookup below can change it.
  const double desired = FDesiredX;
  TZVCellPosition to = vlx::app::DeepMovedPosition(*FLayout, caret, aMove, VisibleRect().height(), FDesiredX);
  // A text selection stays in one document: extending into another cell of the table selects the
  // cells between; out of the table, or into one from the top document, it goes no further.
  if (aExtend && to.Data != caret.Data) {
    if (caret.Data != &FControl.RVData()) {
      SelectCellsTo(to.Data);
      return;
    }
    // MovedPosition knows only the top document, so a table in the way is passed as one item and
    // the selection stays in one document.
    const TZVViewPosition top =
        vlx::app::MovedPosition(*FLayout, caretAt, aMove, VisibleRect().height(), FDesiredX);
    to = {caret.Data, top.ItemNo, top.Offset};
  }
  SetDeepCaret(to, aExtend);
  if (aMove == TZVCaretMove::cmLineUp || aMove == TZVCaretMove::cmLineDown || aMove == TZVCaretMove::cmPageUp ||
      aMove == TZVCaretMove::cmPageDown)
    FDesiredX = desired < 0 ? FDesiredX : desired;
}

// Repeats because laying out the blocks that scroll into view can shift the caret. Four rounds at
// most keep a layout that goes on shifting from holding up the caller.
void VUvazIrov::ScrollToCaret() {
  const TZVCellPosition caret = DeepCaret();
  for (int round = 0; round < 4 && caret.Data; ++round) {
    QRectF rect;
    if (!vlx::app::DeepCaretRect(*FLayout, caret, rect)) return;
    // Room on both sides, so the caret is not cut off at the edge of the view.
    rect.adjust(-2, 0, 2, 0);
    if (round > 0 && VisibleRect().contains(rect)) break;
    ScrollToRect(rect);
    FLayout->EnsureLaid(VisibleRect().top(), VisibleRect().bottom());
    UpdateScrollBars();
  }
}

// Like ScrollToCaret, but brings both ends of the selection into view when they fit its height.
void VUvazIrov::ScrollToSelection() {
  SyncLayout();
  const TZVCellPosition caret = DeepCaret();
  if (!caret.Data) return;
  // Laying out what comes into view can move the selection (estimated blocks above it get their
  // real heights): scroll again until it stays.
  for (int round = 0; round < 4; ++round) {
    QRectF area;
    if (!vlx::app::DeepCaretRect(*FLayout, caret, area)) return;
    const TZVCellPosition anchor = DeepAnchor();
    QRectF other;
    if (anchor.Data && vlx::app::DeepCaretRect(*FLayout, anchor, other)) {
      const QRectF both = area.united(other);
      // Taller than the view: the caret's end shows.
      if (both.height() <= VisibleRect().height()) area = both;
    }
    area.adjust(-2, 0, 2, 0);
    if (round > 0 && VisibleRect().contains(area)) break;
    ScrollToRect(area);
    FLayout->EnsureLaid(VisibleRect().top(), VisibleRect().bottom());
    UpdateScrollBars();
  }
}

// Drops any selection and puts the caret at the point, stepping into a table cell when the point
// is in one. False means the point hit no document and nothing changed.
bool VUvazIrov::MoveCaretTo(const QPoint& aViewport) {
  SyncLayout();
  const TZVCellPosition at = vlx::app::DeepPositionAt(*FLayout, ToDocument(QPointF(aViewport)));
  if (!at.Data) return false;
  SetDeepCaret(at);
  return true;
}

void VUvazIrov::SetSpellingMarks(std::vector<TSpellingMark> aMarks) {
  FSpellingMarks = std::move(aMarks);
  viewport()->update();
}

int VUvazIrov::ItemAt(const QPointF& aDocument) { return vlx::app::ItemAtPoint(*FLayout, aDocument); }

// The item that a click at the point would follow, or -1. An item is a link through its own JumpID
// or, for text, through a style that has Jump set. Items are those of the top document, so a point
// in a table gives the table itself.
int VUvazIrov::LinkAt(const QPointF& aDocument) {
  const int item = ItemAt(aDocument);
  if (item < 0) return -1;
  vlx::model::TCustomZVData& data = FControl.RVData();
  vlx::model::TCustomZVItemInfo* info = data.GetItem(item);
  if (info->JumpID > 0) return item;
  const int style = data.GetActualStyle(info);
  if (info->IsTextItem() && style >= 0 && style < FControl.Style()->TextStyles().Count() &&
      FControl.Style()->TextStyles()[style].Jump())
    return item;
  return -1;
}

// The second position becomes the caret's end, the one that later extending moves.
void VUvazIrov::Select(const TZVViewPosition& aAnchor, const TZVViewPosition& aCaret) {
  SyncLayout();
  FControl.SetSelection(aAnchor.ItemNo, aAnchor.Offset, aCaret.ItemNo, aCaret.Offset);
  // A selection is no change of the document: what was laid out stays.
  FSeenInvalidations = FControl.InvalidateCount();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, FControl.GetCaretLinearPos(1));
    QAccessible::updateAccessibility(&moved);
  }
  Q_EMIT CaretMoved();
}

// Finds the word by moving one word right and then one word left. In "one  two" clicked at offset
// 2, a right move landing at 6 leads back to 1; the two spaces before 6 are then dropped, which
// gives 1 to 4.
void VUvazIrov::SelectWordAt(const TZVViewPosition& aAt) {
  TZVViewPosition from = aAt;
  double unused = -1;
  // The word's start: one word left of the position after its first character.
  const TZVViewPosition right = vlx::app::MovedPosition(*FLayout, aAt, TZVCaretMove::cmWordRight, 0, unused);
  const TZVViewPosition left = vlx::app::MovedPosition(*FLayout, right, TZVCaretMove::cmWordLeft, 0, unused);
  // The selection must not start after the clicked point, so a left move that ends beyond it is
  // ignored.
  from = left <= aAt ? left : aAt;
  TZVViewPosition to = right;
  // The word ends before the spaces that follow it.
  vlx::model::TCustomZVData& data = FControl.RVData();
  // The character before offset n is at index n - 2. Stopping at from keeps a click among spaces
  // from turning the selection round.
  while (from < to && to.ItemNo >= 0 && data.GetItem(to.ItemNo)->IsTextItem() && to.Offset > 1 &&
         data.GetItem(to.ItemNo)->ItemText.at(to.Offset - 2).isSpace())
    --to.Offset;
  Select(from, to);
}

// A block's items run from FirstItem up to, but not including, EndItem. An item that belongs to no
// block selects nothing.
void VUvazIrov::SelectParagraphAt(const TZVViewPosition& aAt) {
  double unused = -1;
  const int block = FLayout->BlockOfItem(aAt.ItemNo);
  if (block < 0) return;
  const vlx::app::TZVViewBlock& b = FLayout->Block(block);
  const TZVViewPosition from{b.FirstItem, 0};
  vlx::model::TCustomZVData& data = FControl.RVData();
  vlx::model::TCustomZVItemInfo* last = data.GetItem(b.EndItem - 1);
  const TZVViewPosition to{b.EndItem - 1, last->IsTextItem() ? int(last->ItemText.size()) + 1 : 1};
  // Text offsets start at 1, while 0 is the place before an object.
  const TZVViewPosition start =
      data.GetItem(from.ItemNo)->IsTextItem() ? TZVViewPosition{from.ItemNo, 1} : from;
  (void)unused;
  Select(start, to);
}

// Qt reports three quick clicks as press, double click, press. The double click sets the count to
// 2, and the press that follows within the double-click interval is the third.
bool VUvazIrov::ThirdClickDue() const {
  return FClickCount >= 2 && QDateTime::currentMSecsSinceEpoch() - FLastClickTime <=
                                 QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// The cases go from special to general: link, third click, table cell, object, plain text. Only
// the last ones to place a text caret set FDragging, so moving the pointer after a jump or after
// selecting a paragraph or an object selects nothing more.
void VUvazIrov::mousePressEvent(QMouseEvent* aEvent) {
  setFocus(Qt::MouseFocusReason);
  const QPointF doc = ToDocument(aEvent->position());
  if (aEvent->button() == Qt::RightButton) {
    if (FControl.Options().Contains(vlx::model::TZVOption::zvoRClickDeselects) && Caret() != Anchor())
      SetCaret(Caret());
    return;
  }
  if (aEvent->button() != Qt::LeftButton) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // Decided before FLastClickTime is overwritten, as the test measures from the previous click.
  FClickCount = ThirdClickDue() ? 3 : 1;
  FLastClickTime = now;
  if (ClickJumps(aEvent->modifiers())) {
    const int link = LinkAt(doc);
    // Without an OnJump handler a click on a link just places the caret.
    if (link >= 0 && OnJump) {
      OnJump(*this, link);
      return;
    }
  }
  const TZVViewPosition at = vlx::app::PositionAt(*FLayout, doc);
  if (at.ItemNo < 0) return;
  if (FClickCount == 3) {
    SelectParagraphAt(at);
    return;
  }
  // A click in a table's cell edits that cell in place, with the caret at the point.
  const int item = ItemAt(doc);
  if (item >= 0 && FControl.RVData().GetItem(item)->StyleNo == vlx::model::zvsTable) {
    const vlx::app::TZVCellPosition cell = vlx::app::CellPositionAt(*FLayout, doc);
    if (cell.Data && cell.ItemNo >= 0) {
      // Shift extends only within the cell that already has the caret; in another cell the click
      // starts afresh.
      SetDeepCaret(cell, (aEvent->modifiers() & Qt::ShiftModifier) && DeepCaret().Data == cell.Data);
      FDesiredX = -1;
      FDragging = true;
      return;
    }
  }
  // A click on a picture or another object selects it whole.
  if (item >= 0 && !(aEvent->modifiers() & Qt::ShiftModifier) && !FControl.RVData().GetItem(item)->IsTextItem() &&
      FControl.RVData().GetItem(item)->StyleNo != vlx::model::zvsTab) {
    // An object spans offsets 0 to 1, so a caret before it and an extension to after it select
    // exactly that object.
    SetCaret({item, 0});
    SetCaret({item, 1}, true);
    return;
  }
  SetCaret(at, aEvent->modifiers() & Qt::ShiftModifier);
  FDesiredX = -1;
  FDragging = true;
}

void VUvazIrov::mouseMoveEvent(QMouseEvent* aEvent) {
  const QPointF doc = ToDocument(aEvent->position());
  if (FDragging && (aEvent->buttons() & Qt::LeftButton)) {
    // A drag selects in the document it started in: a cell's text, or the top document's with
    // tables whole.
    const TZVCellPosition at = vlx::app::DeepPositionAt(*FLayout, doc);
    // On coming back to the starting cell this branch drops the range of cells, and text is
    // selected from where the caret stood when the pointer left it.
    if (at.Data && at.Data == DeepCaret().Data) SetDeepCaret(at, true);
    else if (&FControl.InnermostDocument() == &FControl.Document()) SetCaret(vlx::app::PositionAt(*FLayout, doc), true);
    else if (at.Data) SelectCellsTo(at.Data);  // over other cells of the table: a range of cells
    return;
  }
  // The jump cursor over a link that a click follows.
  viewport()->setCursor(ClickJumps(aEvent->modifiers()) && LinkAt(doc) >= 0 ? Qt::PointingHandCursor
                                                                             : Qt::IBeamCursor);
}

void VUvazIrov::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }

void VUvazIrov::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  // Recorded before the option is checked, so a third click selects the paragraph even when double
  // clicks select no word.
  FClickCount = 2;
  FLastClickTime = QDateTime::currentMSecsSinceEpoch();
  if (aEvent->button() != Qt::LeftButton ||
      !FControl.Options().Contains(vlx::model::TZVOption::zvoDblClickSelectsWord))
    return;
  const QPointF doc = ToDocument(aEvent->position());
  const TZVCellPosition deep = vlx::app::DeepPositionAt(*FLayout, doc);
  if (deep.Data && deep.Data != &FControl.RVData()) {
    // A word of a cell: its ends found as in the top document, kept within the cell.
    vlx::model::TCustomZVData& cell = *deep.Data;
    double unused = -1;
    TZVCellPosition right = vlx::app::DeepMovedPosition(*FLayout, deep, TZVCaretMove::cmWordRight, 0, unused);
    if (right.Data != &cell) {
      const int last = cell.ItemCount() - 1;
      // The word move left the cell, so the word ends at the end of the cell's last item.
      right = {&cell, last, cell.GetItem(last)->IsTextItem() ? int(cell.GetItem(last)->ItemText.size()) + 1 : 1};
    }
    TZVCellPosition left = vlx::app::DeepMovedPosition(*FLayout, right, TZVCaretMove::cmWordLeft, 0, unused);
    if (left.Data != &cell || TZVViewPosition{deep.ItemNo, deep.Offset} < TZVViewPosition{left.ItemNo, left.Offset})
      left = deep;
    while ((left.ItemNo < right.ItemNo || (left.ItemNo == right.ItemNo && left.Offset < right.Offset)) &&
           cell.GetItem(right.ItemNo)->IsTextItem() && right.Offset > 1 &&
           cell.GetItem(right.ItemNo)->ItemText.at(right.Offset - 2).isSpace())
      --right.Offset;
    // The first call leaves the start as the anchor; the second extends from it to the word's end.
    SetDeepCaret(left);
    SetDeepCaret(right, true);
    return;
  }
  const TZVViewPosition at = vlx::app::PositionAt(*FLayout, doc);
  if (at.ItemNo >= 0) SelectWordAt(at);
}

void VUvazIrov::wheelEvent(QWheelEvent* aEvent) {
  if (aEvent->modifiers() & Qt::ControlModifier) {
    // One wheel notch is 120 units: 240 asks for 2 steps and -120 for -1, while a smaller delta
    // gives 0 and asks for nothing. The event is accepted either way, so the document does not
    // scroll while Ctrl is held.
    const int steps = aEvent->angleDelta().y() / 120;
    if (steps != 0) Q_EMIT ZoomRequested(steps);
    aEvent->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(aEvent);
}

bool VUvazIrov::viewportEvent(QEvent* aEvent) {
  if (aEvent->type() == QEvent::ToolTip &&
      FControl.Options().Contains(vlx::model::TZVOption::zvoShowItemHints)) {
    auto* help = static_cast<QHelpEvent*>(aEvent);
    const int item = ItemAt(ToDocument(QPointF(help->pos())));
    QString hint = item >= 0 ? FControl.RVData().GetItem(item)->Hint : QString();
    // The handler gets the item's own hint and can replace it; an empty result hides a tooltip
    // still showing.
    if (item >= 0 && OnItemHint) OnItemHint(*this, item, hint);
    if (hint.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), hint, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(aEvent);
}

void VUvazIrov::focusInEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusInEvent(aEvent);
  // The highlight's colour and the caret both depend on the focus, so gaining or losing it needs a
  // repaint.
  viewport()->update();
}

void VUvazIrov::focusOutEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusOutEvent(aEvent);
  viewport()->update();
}

// Returns true when the key was a caret move or Select All, with Shift extending the selection;
// any other key is left to the caller.
bool VUvazIrov::NavigationKey(QKeyEvent* aEvent) {
  const bool shift = aEvent->modifiers() & Qt::ShiftModifier;
  const bool ctrl = aEvent->modifiers() & Qt::ControlModifier;
  switch (aEvent->key()) {
    case Qt::Key_Left: MoveCaret(ctrl ? TZVCaretMove::cmWordLeft : TZVCaretMove::cmCharLeft, shift); return true;
    case Qt::Key_Right: MoveCaret(ctrl ? TZVCaretMove::cmWordRight : TZVCaretMove::cmCharRight, shift); return true;
    case Qt::Key_Up: MoveCaret(TZVCaretMove::cmLineUp, shift); return true;
    case Qt::Key_Down: MoveCaret(TZVCaretMove::cmLineDown, shift); return true;
    case Qt::Key_PageUp: MoveCaret(TZVCaretMove::cmPageUp, shift); return true;
    case Qt::Key_PageDown: MoveCaret(TZVCaretMove::cmPageDown, shift); return true;
    case Qt::Key_Home: MoveCaret(ctrl ? TZVCaretMove::cmDocStart : TZVCaretMove::cmLineStart, shift); return true;
    case Qt::Key_End: MoveCaret(ctrl ? TZVCaretMove::cmDocEnd : TZVCaretMove::cmLineEnd, shift); return true;
    default: break;
  }
  if (aEvent->matches(QKeySequence::SelectAll)) {
    SyncLayout();
    FControl.SelectAll();
    // Selecting changes no content, so the count is taken as seen and the layout is kept.
    FSeenInvalidations = FControl.InvalidateCount();
    viewport()->update();
    Q_EMIT CaretMoved();
    return true;
  }
  return false;
}

void VUvazIrov::keyPressEvent(QKeyEvent* aEvent) {
  if (!NavigationKey(aEvent)) QAbstractScrollArea::keyPressEvent(aEvent);
}

// Paints in layers: white ground, selection, document, then marks and caret. After the translation
// and scaling, everything is drawn in document units, and the exposed area is mapped back into
// those units.
void VUvazIrov::paintEvent(QPaintEvent* aEvent) {
  SyncLayout();
  QPainter painter(viewport());
  painter.fillRect(aEvent->rect(), Qt::white);
  const QPointF origin = ToViewport(QPointF(0, 0));
  painter.translate(origin);
  painter.scale(FZoom, FZoom);
  const QRectF exposed = painter.transform().inverted().mapRect(QRectF(aEvent->rect()));
  const double heightBefore = FLayout->Height();
  // Blocks need their real positions before the selection is drawn, since its rectangles come from
  // the layout.
  FLayout->EnsureLaid(exposed.top(), exposed.bottom());
  PaintUnder(painter, exposed);
  {
    // The canvas lives in its own scope, so it is gone before PaintOver draws with the same
    // painter.
    vlx::canvas::TZVRasterCanvas canvas(painter, 96, &FRawFonts);
    canvas.SetSnapFrames(true);
    FLayout->Paint(canvas, exposed);
  }
  PaintOver(painter, exposed);
  // Laying out the exposed blocks can replace estimated heights, and the scroll range follows only
  // when the total did change.
  if (FLayout->Height() != heightBefore) UpdateScrollBars();
}

// An image of what the viewport shows now, at its current size, scroll position and zoom. Layout
// and scroll ranges are settled first, so the picture is drawn from final positions.
QImage VUvazIrov::Render() {
  SyncLayout();
  FLayout->EnsureLaid(VisibleRect().top(), VisibleRect().bottom());
  UpdateScrollBars();
  QImage image(viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  viewport()->render(&image);
  return image;
}

}  // namespace vlx::ui
