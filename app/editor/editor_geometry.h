// Where positions of the control's top document stand in the editor view's layout: the position
// under a point, the caret's rectangle, the rectangles a selection covers, and the caret motions
// of the keys (graphemes and words by ICU, lines and pages by the layout). Document coordinates as
// in editor_layout.h; positions are (item, offset) as the control counts them. A point inside a
// table answers the position of the table item; the deep functions below enter cells, nested
// tables' cells too, and take positions of any of the view's documents.
#pragma once

#include <QRectF>
#include <cstdint>
#include <vector>

#include "app/editor/editor_layout.h"

namespace vlx::model {
class TCustomZVData;
class TZVTableItemInfo;
}  // namespace vlx::model

namespace vlx::app {

struct TZVViewPosition {
  int ItemNo = -1;  // -1: none (an empty document)
  int Offset = 0;
  bool operator==(const TZVViewPosition&) const = default;
  bool operator<(const TZVViewPosition& aOther) const {
    return ItemNo != aOther.ItemNo ? ItemNo < aOther.ItemNo : Offset < aOther.Offset;
  }
  bool operator<=(const TZVViewPosition& aOther) const { return !(aOther < *this); }
};

// The position nearest aPoint: its block by y, its line, then the nearest character boundary.
TZVViewPosition PositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint);
// The item whose drawn piece holds aPoint (a table: the table item); -1 when none.
int ItemAtPoint(TZVEditorLayout& aLayout, const QPointF& aPoint);
// A position in a table cell (or, for the deep functions, in the top document): the document,
// item and offset (Data nullptr: none).
struct TZVCellPosition {
  vlx::model::TCustomZVData* Data = nullptr;
  int ItemNo = -1;
  int Offset = 0;
};
// The position nearest aPoint in the innermost cell under it, when aPoint is on a table's cell.
TZVCellPosition CellPositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint);
// The caret's rectangle at a position of a cell (nested or not) of the table item aTableItemNo of
// the top document.
bool CellCaretRect(TZVEditorLayout& aLayout, int aTableItemNo, const TZVCellPosition& aPosition, QRectF& aRect);
// The caret at a position: the height of its line, 1 pixel wide, at the boundary's x (a
// right-to-left piece counts from its right edge); aBaseline, when given, gets its line's base line.
// False when the position is not in the document.
bool CaretRect(TZVEditorLayout& aLayout, const TZVViewPosition& aPosition, QRectF& aRect,
               double* aBaseline = nullptr);
// The rectangles of what lies between two positions (in either order), a line at a time.
std::vector<QRectF> SelectionRects(TZVEditorLayout& aLayout, TZVViewPosition aFrom, TZVViewPosition aTo);

enum class TZVCaretMove : std::uint8_t {
  cmCharLeft,
  cmCharRight,
  cmWordLeft,
  cmWordRight,
  cmLineStart,
  cmLineEnd,
  cmLineUp,
  cmLineDown,
  cmPageUp,
  cmPageDown,
  cmDocStart,
  cmDocEnd
};

// Where aMove takes a caret at aFrom. Left and right go in logical order, a grapheme (or a word)
// at a time, across items and paragraphs; up, down and the pages keep aDesiredX (set on the first
// vertical move, -1 unset); aPageHeight is the view's height in document pixels.
TZVViewPosition MovedPosition(TZVEditorLayout& aLayout, const TZVViewPosition& aFrom, TZVCaretMove aMove,
                              double aPageHeight, double& aDesiredX);

// The item of the top document's table that holds the cell document aData (at any depth); -1
// when aData is no cell of the view's tables.
int TopTableItemOf(TZVEditorLayout& aLayout, vlx::model::TCustomZVData* aData);
// The position nearest aPoint, in the innermost cell under it when there is one.
TZVCellPosition DeepPositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint);
bool DeepCaretRect(TZVEditorLayout& aLayout, const TZVCellPosition& aPosition, QRectF& aRect);
// The rectangles of what lies between two positions of aData (in either order).
std::vector<QRectF> DeepSelectionRects(TZVEditorLayout& aLayout, vlx::model::TCustomZVData& aData,
                                       TZVViewPosition aFrom, TZVViewPosition aTo);
// MovedPosition in any document: in a cell, left and right go over its text and then on to the
// next (previous) cell, past the last (first) to after (before) its table; over a table's edge
// they enter its first (last) cell; line starts and ends are the cell's line's; up, down and the
// pages go to the line above or below wherever it is, cells included; the document's start and
// end are the top document's.
TZVCellPosition DeepMovedPosition(TZVEditorLayout& aLayout, const TZVCellPosition& aFrom, TZVCaretMove aMove,
                                  double aPageHeight, double& aDesiredX);

// The rectangles of the cells of aTable (of the top document or nested) that its cell selection
// holds.
std::vector<QRectF> SelectedCellRects(TZVEditorLayout& aLayout, vlx::model::TZVTableItemInfo& aTable);

// The drawn box of the object item aItemNo of the top document (a picture); false when it is no
// object or not shown.
bool ObjectRect(TZVEditorLayout& aLayout, int aItemNo, QRectF& aRect);

}  // namespace vlx::app
