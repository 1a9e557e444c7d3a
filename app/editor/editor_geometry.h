// Where positions of the control's top document stand in the editor view's layout: the position
// under a point, the caret's rectangle, the rectangles a selection covers, and the caret motions
// of the keys (graphemes and words by ICU, lines and pages by the layout). Document coordinates as
// in editor_layout.h; positions are (item, offset) as the control counts them. A point inside a
// table answers the position of the table item; cells are entered through the control.
#pragma once

#include <QRectF>
#include <cstdint>
#include <vector>

#include "app/editor/editor_layout.h"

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

}  // namespace vlx::app
