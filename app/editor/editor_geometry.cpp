/*
 * Turns a laid-out document view into geometry and back: a point into a caret position, a position
 * into a caret rectangle, a selection into rectangles, and a caret move into a new position. The
 * plain functions work on the top document; the Deep ones take a position's own document, delegate
 * to the plain ones when that is the top document, and otherwise go through the line list rebuilt
 * for the table's block. A block has to be laid out before its lines are read, so the entry points
 * that read lines call EnsureBlock first. Text offsets run from 1 to length + 1, other items have
 * 0 before and 1 after.
 */
#include "app/editor/editor_geometry.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/model/zvitem.h"
#include "document/model/zvtable.h"

namespace vlx::app {

using namespace vlx::model;
using vlx::layout::TLayoutBlock;
using vlx::layout::TLayoutLine;
using vlx::layout::TLinePiece;

namespace {

// A line piece as the model sees it: its item, and for text the item's characters it shows.
struct TMappedPiece {
  int ItemNo = -1;
  // False for an object and for a text piece that stands for a non-text item. Such a piece counts
  // as one unit with the offsets 0 and 1, and First and Count are not used for its positions.
  bool Text = false;
  int First = 0;  // first character (0-based in the item's text)
  int Count = 0;
};

// Fails for a piece without a key, for one that belongs to another document than the top one, and
// for one whose item now falls outside the block. Callers skip such pieces.
bool MapPiece(TZVEditorLayout& aLayout, const TZVViewBlock& aBlock, const TLinePiece& aPiece, TMappedPiece& aOut) {
  const TLayoutBlock& lb = aBlock.Flow->Blocks.front();
  const auto& run = lb.Runs.at(size_t(aPiece.Run));
  if (run.Key < 0 || run.Key >= int(aBlock.Keys.size())) return false;
  const auto& key = aBlock.Keys[size_t(run.Key)];
  TCustomZVData& data = aLayout.Control().RVData();
  if (key.Data != &data) return false;
  // Keys hold the item numbers of the time the block was built, so they are shifted by how far the
  // block has moved since. Built with first item 10 and now starting at 15, a key for item 12
  // means item 17.
  aOut.ItemNo = aBlock.FirstItem + key.ItemNo - aBlock.BuiltFirstItem;
  if (aOut.ItemNo < aBlock.FirstItem || aOut.ItemNo >= aBlock.EndItem) return false;
  aOut.Text = aPiece.Kind == TLinePiece::pkText && data.GetItem(aOut.ItemNo)->IsTextItem();
  aOut.First = run.KeyOffset + aPiece.Start;
  aOut.Count = aPiece.End - aPiece.Start;
  return true;
}

// The x of the boundary before character aIndex of the piece (0 .. count).
double BoundaryX(const TLinePiece& aPiece, int aIndex) {
  double w = 0;
  // The advances are summed in character order, whatever the direction of the text, and the sum
  // stops early if the piece has fewer advances than characters.
  for (int k = 0; k < aIndex && k < int(aPiece.Advances.size()); ++k) w += aPiece.Advances[size_t(k)];
  // A piece that is not text has two boundaries, its near edge and its far edge; its advances play
  // no part.
  if (aPiece.Kind != TLinePiece::pkText) w = aIndex > 0 ? aPiece.Width : 0;
  // An odd level is right-to-left text, measured back from the right edge. With X 100, width 30
  // and three advances of 10, boundary 1 lies at 110 on an even level and at 120 on an odd one.
  return (aPiece.Level & 1) ? aPiece.X + aPiece.Width - w : aPiece.X + w;
}

// Text offsets count from 1, so index 0 of a piece starting at character 5 is offset 6. For other
// items a positive index gives 1, the place after the item.
TZVViewPosition PiecePosition(const TMappedPiece& aMap, int aIndex) {
  return aMap.Text ? TZVViewPosition{aMap.ItemNo, aMap.First + aIndex + 1} : TZVViewPosition{aMap.ItemNo, aIndex > 0};
}

// Where a vertical move of the caret aims: just above or below its line, or a page from its middle.
double TargetY(TZVCaretMove aMove, const QRectF& aCaret, double aPageHeight) {
  // For a caret from 100 to 120 and a page height of 400, the answers are 99 for a line up, 121
  // for a line down, -290 for a page up and 510 for a page down. The callers handle targets
  // outside the document.
  switch (aMove) {
    case TZVCaretMove::cmLineUp: return aCaret.top() - 1;
    case TZVCaretMove::cmLineDown: return aCaret.bottom() + 1;
    case TZVCaretMove::cmPageUp: return aCaret.center().y() - aPageHeight;
    default: return aCaret.center().y() + aPageHeight;
  }
}

// The piece's characters that lie inside [aFrom, aTo): [aLo, aHi), empty when aLo >= aHi.
void SelectedSpan(const TMappedPiece& aMap, const TZVViewPosition& aFrom, const TZVViewPosition& aTo, int& aLo,
                  int& aHi) {
  const int count = aMap.Text ? aMap.Count : 1;
  // Starting with the ends crossed makes the span empty when no character fits. For a piece with
  // characters 0 to 4 and a selection from offset 2 to 4, indexes 1 and 2 fit, giving lo 1 and hi
  // 3. A non-text item fits only when both its offsets lie inside.
  aLo = count;
  aHi = 0;
  for (int j = 0; j < count; ++j)
    if (aFrom <= PiecePosition(aMap, j) && PiecePosition(aMap, j + 1) <= aTo) {
      aLo = std::min(aLo, j);
      aHi = std::max(aHi, j + 1);
    }
}

// The first position of a block and its last (of the items the view shows, when there are any).
TZVViewPosition BlockStart(TZVEditorLayout& aLayout, int aBlock) {
  TCustomZVData& data = aLayout.Control().RVData();
  const TZVViewBlock& b = aLayout.Block(aBlock);
  // The walk over left-out items stops at the block's last item, so a block that shows nothing
  // still yields a position inside it.
  int item = b.FirstItem;
  while (item + 1 < b.EndItem && aLayout.LeftOut(data, item)) ++item;
  return {item, data.GetItem(item)->IsTextItem() ? 1 : 0};
}

// Mirror of BlockStart, walking back from the last item. The offset after a text's last character
// is its length + 1, so "abc" ends at 4.
TZVViewPosition BlockEnd(TZVEditorLayout& aLayout, int aBlock) {
  TCustomZVData& data = aLayout.Control().RVData();
  const TZVViewBlock& b = aLayout.Block(aBlock);
  int item = b.EndItem - 1;
  while (item > b.FirstItem && aLayout.LeftOut(data, item)) --item;
  TCustomZVItemInfo* info = data.GetItem(item);
  return {item, info->IsTextItem() ? int(info->ItemText.size()) + 1 : 1};
}

// The line tops of a laid-out paragraph block.
std::vector<double> LineTops(TZVEditorLayout& aLayout, int aBlock) {
  const TZVViewBlock& b = aLayout.Block(aBlock);
  std::vector<double> tops;
  double y = aLayout.BlockTop(aBlock) + b.Leading;
  for (const TLayoutLine& line : b.Paragraph->Lines) {
    tops.push_back(y);
    y += line.Height;
  }
  return tops;
}

// Lays out one block if that is still to be done, by asking for a thin band at its top. Callers
// read the block's lines, height and top after this call, not before.
void EnsureBlock(TZVEditorLayout& aLayout, int aBlock) {
  if (!aLayout.Block(aBlock).Laid) {
    const double top = aLayout.BlockTop(aBlock);
    aLayout.EnsureLaid(top, top + 0.5);
  }
}

// The nearest position on one line to x.
TZVViewPosition PositionOnLine(TZVEditorLayout& aLayout, int aBlock, const TLayoutLine& aLine, double aX) {
  const TZVViewBlock& b = aLayout.Block(aBlock);
  // The fallback when the line has no piece that maps to the top document, as in an empty
  // paragraph.
  TZVViewPosition best = BlockStart(aLayout, aBlock);
  double bestDistance = std::numeric_limits<double>::max();
  for (const TLinePiece& piece : aLine.Pieces) {
    TMappedPiece map;
    if (!MapPiece(aLayout, b, piece, map)) continue;
    const int count = map.Text ? map.Count : 1;
    for (int j = 0; j <= count; ++j) {
      // Inside a cluster is no boundary: its later units advance nothing.
      if (map.Text && j > 0 && j < count && j < int(piece.Advances.size()) && piece.Advances[size_t(j)] == 0)
        continue;
      const double d = std::abs(BoundaryX(piece, j) - aX);
      // A strict comparison keeps the earlier boundary on a tie, so where one piece ends and the
      // next begins at the same x, the position belongs to the first of them in piece order.
      if (d < bestDistance) {
        bestDistance = d;
        best = PiecePosition(map, j);
      }
    }
  }
  return best;
}

// The line of a position in its block, and its piece's x; false when no piece shows it.
bool Locate(TZVEditorLayout& aLayout, int aBlock, const TZVViewPosition& aPos, int& aLine, double& aX) {
  const TZVViewBlock& b = aLayout.Block(aBlock);
  const auto& lines = b.Paragraph->Lines;
  bool found = false;
  for (int l = 0; l < int(lines.size()); ++l)
    for (const TLinePiece& piece : lines[size_t(l)].Pieces) {
      TMappedPiece map;
      if (!MapPiece(aLayout, b, piece, map) || map.ItemNo != aPos.ItemNo) continue;
      // The position as an index into this piece. For an item wrapped after 10 characters, offset
      // 11 is index 10 of the first piece, its end, and index 0 of the second, which starts at
      // character 10; the second one wins.
      const int index = map.Text ? aPos.Offset - 1 - map.First : aPos.Offset;
      const int count = map.Text ? map.Count : 1;
      if (index < 0 || index > count) continue;
      // At a wrap the caret goes to the start of the next line; the end of a line is a fallback.
      if (index < count || !found) {
        aLine = l;
        aX = BoundaryX(piece, index);
        found = true;
        if (index < count) return true;
      }
    }
  return found;
}

bool IsSpaceLike(TCustomZVData& aData, int aItemNo) { return !aData.GetItem(aItemNo)->IsTextItem(); }

// A paragraph's text with U+FFFC for every other item, and where each item starts in it; items
// the view leaves out have no text there.
struct TParagraphText {
  QString Text;
  // Holds one more entry than there are items, the text's full length, so that Starts[k + 1] is
  // the end of item k, the last one included.
  std::vector<int> Starts;  // per item of the block
  std::vector<bool> LeftOut;
  int FirstItem = 0;
};

// Builds the string the break iterators run over, so that moves cross item borders without
// noticing them. The items "ab", a picture and "cd" give five characters and the starts 0, 2, 3,
// 5. Without aLayout no item counts as left out.
TParagraphText ParagraphText(TCustomZVData& data, int aFirst, int aEnd, const TZVEditorLayout* aLayout = nullptr) {
  TParagraphText t;
  t.FirstItem = aFirst;
  for (int i = aFirst; i < aEnd; ++i) {
    t.Starts.push_back(int(t.Text.size()));
    t.LeftOut.push_back(aLayout && aLayout->LeftOut(data, i));
    if (t.LeftOut.back()) continue;
    if (IsSpaceLike(data, i)) t.Text += QChar(0xFFFC);
    else t.Text += data.GetItem(i)->ItemText;
  }
  t.Starts.push_back(int(t.Text.size()));
  return t;
}

TParagraphText ParagraphText(TZVEditorLayout& aLayout, int aBlock) {
  const TZVViewBlock& b = aLayout.Block(aBlock);
  return ParagraphText(aLayout.Control().RVData(), b.FirstItem, b.EndItem, &aLayout);
}

// The inverse of PositionOfIndex; the item must belong to the paragraph. With "ab", a picture and
// "cd", offset 2 in the third item is 3 + 1 = 4. The clamp keeps the result within the item's own
// range, so a position in a left-out item falls on the place where it would stand.
int IndexOf(TCustomZVData& aData, const TParagraphText& aText, const TZVViewPosition& aPos) {
  const int k = aPos.ItemNo - aText.FirstItem;
  const int local = aData.GetItem(aPos.ItemNo)->IsTextItem() ? aPos.Offset - 1 : aPos.Offset;
  return std::clamp(aText.Starts[size_t(k)] + local, aText.Starts[size_t(k)], aText.Starts[size_t(k) + 1]);
}

// An index of the paragraph's text as a position: between two items the earlier text item keeps
// the caret (typing goes on in its style), else the later item.
TZVViewPosition PositionOfIndex(TCustomZVData& aData, const TParagraphText& aText, int aIndex) {
  const int items = int(aText.Starts.size()) - 1;
  // The last item the view shows, or the first item when it shows none. It takes whatever index is
  // left over, so the loop finds an answer for a paragraph that has items.
  int last = items - 1;
  while (last > 0 && !aText.LeftOut.empty() && aText.LeftOut[size_t(last)]) --last;
  for (int k = 0; k < items; ++k) {
    if (k < last && !aText.LeftOut.empty() && aText.LeftOut[size_t(k)]) continue;
    const int start = aText.Starts[size_t(k)];
    const int end = aText.Starts[size_t(k) + 1];
    const int item = aText.FirstItem + k;
    const bool text = aData.GetItem(item)->IsTextItem();
    // With "ab", a picture and "cd", index 2 is the end of "ab" and stays there as offset 3. Index
    // 3 is the end of the picture, which is not text, so it passes on to "cd" as offset 1.
    if (aIndex < end || k >= last || (aIndex == end && text))
      return text ? TZVViewPosition{item, std::clamp(aIndex - start, 0, end - start) + 1}
                  : TZVViewPosition{item, aIndex > start ? 1 : 0};
  }
  return {aText.FirstItem, 0};
}

// The next or previous boundary of ICU's character or word iterator; -1 at the text's end.
int NextBoundary(const QString& aText, int aIndex, bool aForward, UBreakIteratorType aType) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU works on the string's UTF-16 buffer in place, and its offsets are the same units as the
  // string's indexes. The text has to outlive the iterator, which is closed before returning.
  UBreakIterator* it = ubrk_open(aType, "", reinterpret_cast<const UChar*>(aText.utf16()), int32_t(aText.size()),
                                 &status);
  // A failure to open reads as -1 like the text's end, so the callers then move on to the
  // neighbouring paragraph.
  if (U_FAILURE(status)) return -1;
  int result = -1;
  if (aType == UBRK_WORD) {
    // A word move stops at the start of a word (forward: after the spaces behind it).
    int pos = aIndex;
    // ICU reports word boundaries on both sides of a run of spaces, so those in front of a space
    // are passed over. In "one two", going forward from 0 meets 3, a space, and stops at 4; going
    // back from 4 passes 3 and stops at 0.
    for (;;) {
      pos = aForward ? ubrk_following(it, pos) : ubrk_preceding(it, pos);
      if (pos == UBRK_DONE) break;
      // The text's two ends count as stops of their own; testing the length first also keeps at()
      // from reading past the last character.
      if (pos == 0 || pos >= int(aText.size()) || !aText.at(pos).isSpace()) {
        result = pos;
        break;
      }
    }
  } else {
    // Steps over a whole user-perceived character, so the caret does not land inside a surrogate
    // pair or between a letter and its combining mark.
    const int pos = aForward ? ubrk_following(it, aIndex) : ubrk_preceding(it, aIndex);
    result = pos == UBRK_DONE ? -1 : pos;
  }
  ubrk_close(it);
  return result;
}

// Converts the position to an index in the paragraph's text, lets ICU find the next boundary, and
// converts back. An item that belongs to no block leaves the position unchanged.
TZVViewPosition MoveInText(TZVEditorLayout& aLayout, const TZVViewPosition& aFrom, bool aForward, bool aWord) {
  TCustomZVData& data = aLayout.Control().RVData();
  int block = aLayout.BlockOfItem(aFrom.ItemNo);
  if (block < 0) return aFrom;
  TParagraphText text = ParagraphText(aLayout, block);
  const int index = IndexOf(data, text, aFrom);
  const int next = NextBoundary(text.Text, index, aForward, aWord ? UBRK_WORD : UBRK_CHARACTER);
  if (next >= 0 && next != index) return PositionOfIndex(data, text, next);
  // Past the paragraph's end: the next one's start (or the previous one's end), over paragraphs
  // the view leaves out.
  const int step = aForward ? 1 : -1;
  int to = block + step;
  while (to >= 0 && to < aLayout.BlockCount() && aLayout.BlockLeftOut(to)) to += step;
  // When no shown block follows, the caret goes to the end of the block it is in, and likewise to
  // its start when going back.
  if (aForward) return to < aLayout.BlockCount() ? BlockStart(aLayout, to) : BlockEnd(aLayout, block);
  return to >= 0 ? BlockEnd(aLayout, to) : BlockStart(aLayout, block);
}

// A table's cell lines placed in the view: each slice of a row with its cells' lines, nested
// tables' cells within them.
struct TCellLine {
  vlx::model::TCustomZVData* Data = nullptr;  // the cell's document
  // This and Line point into the block's layout, so a list of cell lines is good for as long as
  // that layout stays as it is. The functions here build the list anew for each query.
  const TLayoutBlock* Block = nullptr;        // the cell flow's block of the line
  const TLayoutLine* Line = nullptr;
  double Left = 0;  // of the line's box
  double Top = 0;
  // The rectangle of the cell's slice in the view, shared by the lines of that slice. Hit testing
  // and cell selection use it.
  QRectF Cell;
  // A nested table standing as this line of the cell: Left and Top are its corner, Width its width.
  bool NestedTable = false;
  double Width = 0;
};

// Answers nullptr for a key outside the block's table, which then matches no real document.
vlx::model::TCustomZVData* DataOfKey(const TZVViewBlock& aBlock, int aKey) {
  return aKey >= 0 && aKey < int(aBlock.Keys.size()) ? aBlock.Keys[size_t(aKey)].Data : nullptr;
}

// The lines of one row slice of a formatted table (cells' lines [aFirst[c], aLast[c])), the row's
// top-left at aX, aTop; nested tables go in whole.
void RowLines(const TZVViewBlock& aBlock, const vlx::layout::TFormattedTable& aTable,
              const vlx::layout::TLayoutTable& aLayout, int aRow, const std::vector<int>& aFirst,
              const std::vector<int>& aLast, double aX, double aTop, double aHeight, std::vector<TCellLine>& aOut) {
  const auto& cells = aTable.Rows[size_t(aRow)];
  const double inset = aLayout.CellPadding + aLayout.BorderWidth;
  // The table's outer border belongs to a slice only where the row truly begins or ends. If a
  // cell's first lines went to an earlier slice, the top border is not added again, and the same
  // holds for the bottom border and later lines.
  bool starts = true, ends = true;
  for (size_t c = 0; c < cells.size() && c < aFirst.size(); ++c) {
    starts = starts && aFirst[c] == 0;
    ends = ends && aLast[c] == int(cells[c].Lines.size());
  }
  const double above = aRow == 0 && starts ? aTable.BorderWidth : 0;
  const double below = aRow + 1 == int(aTable.Rows.size()) && ends ? aTable.BorderWidth : 0;
  const double top = aTop + above;
  for (size_t c = 0; c < cells.size() && c < aFirst.size(); ++c) {
    const auto& cell = cells[c];
    if (size_t(aRow) >= aLayout.Rows.size() || c >= aLayout.Rows[size_t(aRow)].Cells.size()) continue;
    const vlx::layout::TLayoutFlow* flow = aLayout.Rows[size_t(aRow)].Cells[c].Flow.get();
    if (!flow) continue;
    // A spanning cell reaches to the left edge of the column after its last one. With column edges
    // 0, 50, 120 and 200, a cell at column 1 with span 2 starts at 50 and is 150 wide. The borders
    // above and below are taken out of the slice's height.
    const QRectF rect(aX + aTable.ColumnX[size_t(cell.Column)], top,
                      aTable.ColumnX[size_t(cell.Column + cell.Span)] - aTable.ColumnX[size_t(cell.Column)],
                      aHeight - above - below);
    const int first = aFirst[c];
    // Line tops count from the start of the whole cell, so a continued slice subtracts that of its
    // first line. If the slice starts at a line with top 60, the next line at 75 is placed 15
    // below the content corner.
    const double from = first < int(cell.LineTop.size()) ? cell.LineTop[size_t(first)] : 0;
    for (int l = first; l < aLast[c]; ++l) {
      const TLayoutBlock& cellBlock = flow->Blocks[size_t(cell.LineBlock[size_t(l)])];
      TCellLine line;
      line.Block = &cellBlock;
      line.Line = cell.Lines[size_t(l)];
      line.Left = rect.left() + inset;
      line.Top = top + inset + cell.LineTop[size_t(l)] - from;
      line.Cell = rect;
      line.Data = DataOfKey(aBlock, cellBlock.Key);
      const vlx::layout::TFormattedTable* nested = cell.LineTable[size_t(l)];
      if (nested && cellBlock.Table) {
        line.NestedTable = true;
        // The column edges exclude the closing border on the right, so it is added. The nested
        // table's own entry goes in ahead of its cells' lines and gives the caret a place before
        // and after the table.
        line.Width = nested->ColumnX.back() + nested->BorderWidth;
        aOut.push_back(line);
        // Drawn whole, row under row, at the cell's content corner.
        double rowTop = line.Top;
        for (int r = 0; r < int(nested->Rows.size()); ++r) {
          // Zeros as first lines and the full line counts as last ones describe an unbroken row,
          // so the recursion treats its slice as both starting and ending the row.
          std::vector<int> none(nested->Rows[size_t(r)].size(), 0), all;
          for (const auto& nestedCell : nested->Rows[size_t(r)]) all.push_back(int(nestedCell.Lines.size()));
          // The same block is handed down because the keys of nested cells are looked up in the
          // outer block's key table as well.
          RowLines(aBlock, *nested, *cellBlock.Table, r, none, all, line.Left, rowTop, nested->RowHeight[size_t(r)],
                   aOut);
          rowTop += nested->RowHeight[size_t(r)];
        }
        continue;
      }
      if (!nested) aOut.push_back(line);
    }
  }
}

// Every line of the cells of table block aBlock, in rows and cells as drawn.
std::vector<TCellLine> CellLines(TZVEditorLayout& aLayout, int aBlock) {
  // Empty for a block that is not a formatted table, so callers can loop over the result without a
  // test.
  std::vector<TCellLine> out;
  const TZVViewBlock& b = aLayout.Block(aBlock);
  if (!b.Table) return out;
  const vlx::layout::TFormattedTable* t = b.Table->FormattedTable(0);
  const TLayoutBlock& lb = b.Flow->Blocks.front();
  if (!t || !lb.Table) return out;
  const double left = lb.Style.LeftIndent;
  // Pages are stacked without a gap: a box's Y counts from its own page, and the page heights add
  // up. A row broken over two pages comes as two boxes, each with its own range of lines for the
  // cells.
  double pageTop = aLayout.BlockTop(aBlock);
  for (int p = 0; p < b.Table->PageCount(); ++p) {
    const vlx::layout::TLayoutPage& page = b.Table->Page(p);
    for (const vlx::layout::TPlacedBox& box : page.Boxes)
      if (box.Row >= 0 && box.Row < int(t->Rows.size()))
        RowLines(b, *t, *lb.Table, box.Row, box.CellFirst, box.CellLast, left, pageTop + box.Y, box.Height, out);
    pageTop += page.Height;
  }
  return out;
}

// The nearest boundary on a cell line to x: its item and offset in the cell's document.
TZVCellPosition PositionOnCellLine(TZVEditorLayout& aLayout, const TZVViewBlock& aBlock, const TCellLine& aLine,
                                   double aX) {
  TZVCellPosition best{aLine.Data, -1, 0};
  double bestDistance = std::numeric_limits<double>::max();
  for (const TLinePiece& piece : aLine.Line->Pieces) {
    const auto& run = aLine.Block->Runs.at(size_t(piece.Run));
    // Pieces of another document are skipped, so the position found belongs to the line's own
    // cell.
    if (run.Key < 0 || run.Key >= int(aBlock.Keys.size()) || aBlock.Keys[size_t(run.Key)].Data != aLine.Data) continue;
    TMappedPiece map;
    // The key's item number is used as it stands, without the shift MapPiece makes, because it
    // counts within the cell's document and not from the block's first item.
    map.ItemNo = aBlock.Keys[size_t(run.Key)].ItemNo;
    map.Text = piece.Kind == TLinePiece::pkText && aLine.Data->GetItem(map.ItemNo)->IsTextItem();
    map.First = run.KeyOffset + piece.Start;
    map.Count = piece.End - piece.Start;
    const int count = map.Text ? map.Count : 1;
    for (int j = 0; j <= count; ++j) {
      const double d = std::abs(aLine.Left + BoundaryX(piece, j) - aX);
      if (d < bestDistance) {
        bestDistance = d;
        const TZVViewPosition p = PiecePosition(map, j);
        best.ItemNo = p.ItemNo;
        best.Offset = p.Offset;
      }
    }
  }
  if (best.ItemNo < 0 && aLine.Block->Key >= 0 && aLine.Block->Key < int(aBlock.Keys.size())) {
    // A line without pieces (an empty cell): its first item's start.
    best.ItemNo = aBlock.Keys[size_t(aLine.Block->Key)].ItemNo;
    best.Offset = aLine.Data->GetItem(best.ItemNo)->IsTextItem() ? 1 : 0;
  }
  return best;
}

}  // namespace

TZVViewPosition PositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint) {
  if (aLayout.BlockCount() == 0) return {};
  // A negative answer for the point's y is treated as block 0, so a document with blocks yields a
  // position for a point above it too.
  const int block = std::max(0, aLayout.BlockAt(aPoint.y()));
  EnsureBlock(aLayout, block);
  const TZVViewBlock& b = aLayout.Block(block);
  // A block without paragraph lines, such as a table, has just two positions. With a text width of
  // 600, x 200 gives the place before it and x 400 the place after it.
  if (!b.Paragraph || b.Paragraph->Lines.empty())
    return {b.FirstItem, aPoint.x() > aLayout.TextWidth() / 2 ? 1 : 0};
  const std::vector<double> tops = LineTops(aLayout, block);
  // Picks the last line whose top is not below the point. A point above the first line takes the
  // first, one below the last takes the last, and the space between two lines counts to the upper
  // one.
  int line = 0;
  while (line + 1 < int(tops.size()) && aPoint.y() >= tops[size_t(line) + 1]) ++line;
  return PositionOnLine(aLayout, block, b.Paragraph->Lines[size_t(line)], aPoint.x());
}

// A strict hit test, unlike PositionAt: a point beside the text, between lines or outside the
// document gives -1 and not the nearest item. A table is hit by its whole block.
int ItemAtPoint(TZVEditorLayout& aLayout, const QPointF& aPoint) {
  if (aLayout.BlockCount() == 0 || aPoint.y() < 0 || aPoint.y() >= aLayout.Height()) return -1;
  const int block = aLayout.BlockAt(aPoint.y());
  EnsureBlock(aLayout, block);
  const TZVViewBlock& b = aLayout.Block(block);
  if (!b.Paragraph) return b.Table ? b.FirstItem : -1;
  const std::vector<double> tops = LineTops(aLayout, block);
  for (int l = 0; l < int(tops.size()); ++l) {
    const TLayoutLine& line = b.Paragraph->Lines[size_t(l)];
    if (aPoint.y() < tops[size_t(l)] || aPoint.y() >= tops[size_t(l)] + line.Height) continue;
    for (const TLinePiece& piece : line.Pieces) {
      TMappedPiece map;
      if (aPoint.x() >= piece.X && aPoint.x() < piece.X + piece.Width && MapPiece(aLayout, b, piece, map))
        return map.ItemNo;
    }
  }
  return -1;
}

// Works in two passes: the first finds the cell under or nearest to the point, the second the line
// of that cell nearest in height. The x then picks the boundary on the line. The result has no
// Data when no cell line qualifies.
TZVCellPosition CellPositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint) {
  if (aLayout.BlockCount() == 0) return {};
  const int block = std::max(0, aLayout.BlockAt(aPoint.y()));
  EnsureBlock(aLayout, block);
  const std::vector<TCellLine> lines = CellLines(aLayout, block);
  // The innermost cell under the point (a nested table's cell lies within its outer cell); beside
  // the cells, the nearest one of the row there.
  const vlx::model::TCustomZVData* cell = nullptr;
  double cellDistance = std::numeric_limits<double>::max();
  double cellArea = std::numeric_limits<double>::max();
  for (const TCellLine& line : lines) {
    if (!line.Data || line.NestedTable || aPoint.y() < line.Cell.top() || aPoint.y() > line.Cell.bottom()) continue;
    const double distance = aPoint.x() < line.Cell.left()    ? line.Cell.left() - aPoint.x()
                            : aPoint.x() > line.Cell.right() ? aPoint.x() - line.Cell.right()
                                                             : 0;
    const double area = line.Cell.width() * line.Cell.height();
    // Inside an outer cell of 200 by 100 and a nested one of 80 by 20 the distance is 0 for both,
    // and the smaller area, 1600 against 20000, picks the nested cell.
    if (distance < cellDistance || (distance == cellDistance && area < cellArea)) {
      cellDistance = distance;
      cellArea = area;
      cell = line.Data;
    }
  }
  const TCellLine* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  for (const TCellLine& line : lines) {
    // The nested table's own entry is passed over, since it has no text to place a caret in; the
    // nested cells have lines of their own.
    if (line.Data != cell || !cell || line.NestedTable) continue;
    const double bottom = line.Top + line.Line->Height;
    const double d = aPoint.y() < line.Top ? line.Top - aPoint.y() : aPoint.y() > bottom ? aPoint.y() - bottom : 0;
    if (d < bestDistance) {
      bestDistance = d;
      best = &line;
    }
  }
  if (!best) return {};
  return PositionOnCellLine(aLayout, aLayout.Block(block), *best, aPoint.x());
}

namespace {

// The caret's rectangle in a cell, from the table block's lines.
bool CaretRectInLines(const TZVViewBlock& aBlock, const std::vector<TCellLine>& aLines,
                      const TZVCellPosition& aPosition, QRectF& aRect, const TCellLine** aLine = nullptr) {
  // Set once a match at a piece's end is kept as a fallback. The search goes on for a piece that
  // starts at the same position, so at a wrap the caret stands at the start of the next line, as
  // Locate does for the top document.
  bool found = false;
  for (const TCellLine& line : aLines) {
    if (line.Data != aPosition.Data) continue;
    if (line.NestedTable) {
      // Before or after a nested table: at its left or right edge, its whole height.
      if (DataOfKey(aBlock, line.Block->Key) == line.Data && aBlock.Keys[size_t(line.Block->Key)].ItemNo == aPosition.ItemNo) {
        // Before the table the caret stands one unit left of its edge, after it right at the far
        // edge, so that it does not cover the table's border.
        aRect = QRectF(aPosition.Offset > 0 ? line.Left + line.Width : line.Left - 1, line.Top, 1, line.Line->Height);
        if (aLine) *aLine = &line;
        return true;
      }
      continue;
    }
    for (const TLinePiece& piece : line.Line->Pieces) {
      const auto& run = line.Block->Runs.at(size_t(piece.Run));
      if (run.Key < 0 || run.Key >= int(aBlock.Keys.size()) || aBlock.Keys[size_t(run.Key)].Data != line.Data ||
          aBlock.Keys[size_t(run.Key)].ItemNo != aPosition.ItemNo)
        continue;
      const bool text = piece.Kind == TLinePiece::pkText && line.Data->GetItem(aPosition.ItemNo)->IsTextItem();
      const int index = text ? aPosition.Offset - 1 - (run.KeyOffset + piece.Start) : aPosition.Offset;
      const int count = text ? piece.End - piece.Start : 1;
      // Skips pieces that do not reach the position, and a second match at a piece's end once one
      // is kept, so the first fallback stands.
      if (index < 0 || index > count || (found && index == count)) continue;
      aRect = QRectF(line.Left + BoundaryX(piece, index), line.Top, 1, line.Line->Ascent + line.Line->Descent);
      if (aLine) *aLine = &line;
      found = true;
      if (index < count) return true;
    }
    // An empty cell: the caret at its line's start.
    if (!found && line.Line->Pieces.empty() && DataOfKey(aBlock, line.Block->Key) == line.Data &&
        aBlock.Keys[size_t(line.Block->Key)].ItemNo == aPosition.ItemNo) {
      // At least 1 high, so that the caret of an empty cell can be seen even when its line has no
      // height.
      aRect = QRectF(line.Left, line.Top, 1, std::max(1.0, line.Line->Ascent + line.Line->Descent));
      if (aLine) *aLine = &line;
      found = true;
    }
  }
  return found;
}

}  // namespace

// aTableItemNo is the table in the top document, also for a cell of a nested table: the block's
// line list covers the nested cells too, and the position's Data tells them apart.
bool CellCaretRect(TZVEditorLayout& aLayout, int aTableItemNo, const TZVCellPosition& aPosition, QRectF& aRect) {
  const int block = aLayout.BlockOfItem(aTableItemNo);
  if (block < 0 || !aPosition.Data) return false;
  EnsureBlock(aLayout, block);
  return CaretRectInLines(aLayout.Block(block), CellLines(aLayout, block), aPosition, aRect);
}

bool CaretRect(TZVEditorLayout& aLayout, const TZVViewPosition& aPosition, QRectF& aRect, double* aBaseline) {
  const int block = aLayout.BlockOfItem(aPosition.ItemNo);
  if (block < 0) return false;
  EnsureBlock(aLayout, block);
  const TZVViewBlock& b = aLayout.Block(block);
  const double top = aLayout.BlockTop(block);
  if (!b.Paragraph) {
    // A block without lines gets a caret of its full height at the left edge of the text area or
    // just inside the right one, x 0 or 599 for a width of 600. Its bottom serves as the base
    // line.
    aRect = QRectF(aPosition.Offset > 0 ? aLayout.TextWidth() - 1 : 0, top, 1, b.Height);
    if (aBaseline) *aBaseline = aRect.bottom();
    return true;
  }
  const auto& lines = b.Paragraph->Lines;
  const std::vector<double> tops = LineTops(aLayout, block);
  int line = 0;
  double x = 0;
  if (!Locate(aLayout, block, aPosition, line, x)) {
    // An empty paragraph: the caret stands at its start side.
    const auto& style = b.Flow->Blocks.front().Style;
    // With a text width of 600, a side indent of 20 and a first-line indent of 30, the caret
    // stands at 50 from left to right and at 550 from right to left.
    x = style.RightToLeft ? aLayout.TextWidth() - style.RightIndent - style.FirstIndent
                          : style.LeftIndent + style.FirstIndent;
  }
  const TLayoutLine& l = lines[size_t(line)];
  // The height is ascent plus descent and not the line's full height, so extra line spacing does
  // not stretch the caret.
  aRect = QRectF(x, tops[size_t(line)], 1, l.Ascent + l.Descent);
  if (aBaseline) *aBaseline = tops[size_t(line)] + l.Ascent;
  return true;
}

// Takes the ends in either order. An empty selection, or an end that belongs to no block, gives no
// rectangles.
std::vector<QRectF> SelectionRects(TZVEditorLayout& aLayout, TZVViewPosition aFrom, TZVViewPosition aTo) {
  std::vector<QRectF> rects;
  if (aTo < aFrom) std::swap(aFrom, aTo);
  if (aFrom == aTo) return rects;
  const int first = aLayout.BlockOfItem(aFrom.ItemNo);
  const int last = aLayout.BlockOfItem(aTo.ItemNo);
  if (first < 0 || last < 0) return rects;
  for (int block = first; block <= last; ++block) {
    EnsureBlock(aLayout, block);
    const TZVViewBlock& b = aLayout.Block(block);
    if (!b.Paragraph) {
      // A table is selected whole or not at all.
      if (aFrom <= TZVViewPosition{b.FirstItem, 0} && TZVViewPosition{b.FirstItem, 1} <= aTo)
        rects.emplace_back(0, aLayout.BlockTop(block), aLayout.TextWidth(), b.Height);
      continue;
    }
    const std::vector<double> tops = LineTops(aLayout, block);
    for (int l = 0; l < int(b.Paragraph->Lines.size()); ++l) {
      const TLayoutLine& line = b.Paragraph->Lines[size_t(l)];
      for (const TLinePiece& piece : line.Pieces) {
        TMappedPiece map;
        if (!MapPiece(aLayout, b, piece, map)) continue;
        int lo = 0, hi = 0;
        SelectedSpan(map, aFrom, aTo, lo, hi);
        if (lo >= hi) continue;
        const double x0 = BoundaryX(piece, lo);
        const double x1 = BoundaryX(piece, hi);
        // The two boundaries of right-to-left text come in reverse order, hence the minimum and
        // the absolute width. The full line height lets the rectangles of neighbouring lines meet.
        rects.emplace_back(std::min(x0, x1), tops[size_t(l)], std::abs(x1 - x0), line.Height);
      }
    }
    // A selected paragraph end shows as a space's width after its last line.
    if (block < last && !b.Paragraph->Lines.empty()) {
      const TLayoutLine& line = b.Paragraph->Lines.back();
      double right = 0;
      for (const TLinePiece& piece : line.Pieces) right = std::max(right, piece.X + piece.Width);
      rects.emplace_back(right, tops.back(), 6, line.Height);
    }
  }
  return rects;
}

// aDesiredX is the column that a run of vertical moves aims at, with a negative value for none.
// The first vertical move sets it from the caret and later ones keep it, so passing a short line
// does not lose the column; a move of another kind clears it.
TZVViewPosition MovedPosition(TZVEditorLayout& aLayout, const TZVViewPosition& aFrom, TZVCaretMove aMove,
                              double aPageHeight, double& aDesiredX) {
  if (aLayout.BlockCount() == 0 || aFrom.ItemNo < 0) return aFrom;
  const bool vertical = aMove == TZVCaretMove::cmLineUp || aMove == TZVCaretMove::cmLineDown ||
                        aMove == TZVCaretMove::cmPageUp || aMove == TZVCaretMove::cmPageDown;
  if (!vertical) aDesiredX = -1;
  switch (aMove) {
    case TZVCaretMove::cmCharLeft: return MoveInText(aLayout, aFrom, false, false);
    case TZVCaretMove::cmCharRight: return MoveInText(aLayout, aFrom, true, false);
    case TZVCaretMove::cmWordLeft: return MoveInText(aLayout, aFrom, false, true);
    case TZVCaretMove::cmWordRight: return MoveInText(aLayout, aFrom, true, true);
    case TZVCaretMove::cmDocStart: return BlockStart(aLayout, 0);
    case TZVCaretMove::cmDocEnd: return BlockEnd(aLayout, aLayout.BlockCount() - 1);
    default: break;
  }
  QRectF caret;
  if (!CaretRect(aLayout, aFrom, caret)) return aFrom;
  if (aMove == TZVCaretMove::cmLineStart || aMove == TZVCaretMove::cmLineEnd) {
    const int block = aLayout.BlockOfItem(aFrom.ItemNo);
    const TZVViewBlock& b = aLayout.Block(block);
    if (!b.Paragraph) return aMove == TZVCaretMove::cmLineStart ? BlockStart(aLayout, block) : BlockEnd(aLayout, block);
    const bool rtl = b.Flow->Blocks.front().Style.RightToLeft;
    // The start of a right-to-left line is its right end. The x of a million either way lies
    // beyond any text, so PositionAt picks the outermost boundary of the line.
    const bool left = (aMove == TZVCaretMove::cmLineStart) != rtl;
    return PositionAt(aLayout, QPointF(left ? -1e6 : 1e6, caret.center().y()));
  }
  if (aDesiredX < 0) aDesiredX = caret.left();
  double y = TargetY(aMove, caret, aPageHeight);
  // Above the first line or below the last the caret goes to the document's start or end.
  const double step = aMove == TZVCaretMove::cmLineUp || aMove == TZVCaretMove::cmPageUp ? -2 : 2;
  // The space between paragraphs holds no line: go on until a line other than the caret's.
  for (int guard = 0; guard < 500; ++guard, y += step) {
    // Leaving the document at the top or bottom ends the search at its start or end, so a page
    // move near an edge goes as far as it can.
    if (y < 0) return BlockStart(aLayout, 0);
    if (y >= aLayout.Height()) return BlockEnd(aLayout, aLayout.BlockCount() - 1);
    const TZVViewPosition to = PositionAt(aLayout, QPointF(aDesiredX, y));
    QRectF moved;
    if (!CaretRect(aLayout, to, moved)) return to;
    // The half unit absorbs rounding. From a caret with top 100 and bottom 118, a line down first
    // probes 119; if that still answers the same line, its top is not above 100.5 and the probe
    // goes on at 121.
    if (step > 0 ? moved.top() > caret.top() + 0.5 : moved.top() < caret.top() - 0.5) return to;
  }
  // Reached after 500 probes of 2 units, a distance of 1000, without meeting another line; the
  // caret then stays where it is.
  return aFrom;
}

namespace {

// The offsets at an item's two edges, this one and AfterOffset: 1 and 4 for the text "abc", 0 and
// 1 for an item that is not text.
int BeforeOffset(TCustomZVData& aData, int aItemNo) { return aData.GetItem(aItemNo)->IsTextItem() ? 1 : 0; }
int AfterOffset(TCustomZVData& aData, int aItemNo) {
  TCustomZVItemInfo* item = aData.GetItem(aItemNo);
  return item->IsTextItem() ? int(item->ItemText.size()) + 1 : 1;
}

// The first (last) item of aData from aItemNo on (back) that the view shows; -1 when none.
int ShownItem(const TZVEditorLayout& aLayout, TCustomZVData& aData, int aItemNo, bool aForward) {
  // A start outside the document answers -1 at once, which MoveInCell uses when no paragraph
  // follows or precedes.
  for (int i = aItemNo; i >= 0 && i < aData.ItemCount(); i += aForward ? 1 : -1)
    if (!aLayout.LeftOut(aData, i)) return i;
  return -1;
}

// A cell's first (last) position the view shows; Data nullptr when the cell is empty.
TZVCellPosition CellStart(const TZVEditorLayout& aLayout, TZVTableCellData* aCell) {
  if (!aCell || aCell->ItemCount() == 0) return {};
  // When the view shows none of the cell's items, the first one is taken, so a cell with items
  // still yields a position.
  const int item = std::max(ShownItem(aLayout, *aCell, 0, true), 0);
  return {aCell, item, BeforeOffset(*aCell, item)};
}

TZVCellPosition CellEnd(const TZVEditorLayout& aLayout, TZVTableCellData* aCell) {
  if (!aCell || aCell->ItemCount() == 0) return {};
  const int last = aCell->ItemCount() - 1;
  const int item = std::max(ShownItem(aLayout, *aCell, last, false), 0);
  return {aCell, item, AfterOffset(*aCell, item)};
}

// A table's first cell's start (aForward) or its last cell's end; Data nullptr when it has none.
TZVCellPosition TableEdge(const TZVEditorLayout& aLayout, TZVTableItemInfo& aTable, bool aForward) {
  const int count = aTable.RowCount() * aTable.ColCount();
  for (int k = 0; k < count; ++k) {
    // Cells are counted row by row. In a table of 2 rows and 3 columns, number 4 is row 1, column
    // 1, and going back begins at number 5. Places without a cell, and cells without items, are
    // passed over.
    const int n = aForward ? k : count - 1 - k;
    TZVTableCellData* cell = aTable.Cells(n / aTable.ColCount(), n % aTable.ColCount());
    const TZVCellPosition at = aForward ? CellStart(aLayout, cell) : CellEnd(aLayout, cell);
    if (at.Data) return at;
  }
  return {};
}

// Past a cell's end (or before its start): the next cell's start (the previous one's end), else
// the position after (before) the table in the document holding it.
TZVCellPosition NeighbourCell(const TZVEditorLayout& aLayout, TCustomZVData& aCellData, bool aForward,
                              const TZVCellPosition& aStay) {
  // A document that is not a table cell, or a cell without a table or a parent, has no neighbour,
  // and the caret keeps aStay.
  auto* cell = dynamic_cast<TZVTableCellData*>(&aCellData);
  TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
  TCustomZVData* parent = cell ? cell->GetParentData() : nullptr;
  if (!table || !parent) return aStay;
  const int count = table->RowCount() * table->ColCount();
  int at = -1;
  for (int n = 0; n < count && at < 0; ++n)
    if (table->Cells(n / table->ColCount(), n % table->ColCount()) == cell) at = n;
  if (at < 0) return aStay;
  for (int n = at + (aForward ? 1 : -1); n >= 0 && n < count; n += aForward ? 1 : -1) {
    TZVTableCellData* next = table->Cells(n / table->ColCount(), n % table->ColCount());
    const TZVCellPosition to = aForward ? CellStart(aLayout, next) : CellEnd(aLayout, next);
    if (to.Data) return to;
  }
  const int tableNo = parent->GetItemNo(table);
  if (tableNo < 0) return aStay;
  // The table is an item of the parent document, so leaving it gives that item's offset 1 going
  // forward and 0 going back. The next move starts from there, and for a nested table the parent
  // is again a cell.
  return {parent, tableNo, aForward ? 1 : 0};
}

// The paragraph holding aItemNo: items [aFirst, aEnd).
void ParagraphOf(TCustomZVData& aData, int aItemNo, int& aFirst, int& aEnd) {
  // An item that answers SameAsPrev continues the paragraph before it. Item 0 starts one whatever
  // it answers, since the walk back stops there.
  aFirst = aItemNo;
  while (aFirst > 0 && aData.GetItem(aFirst)->SameAsPrev()) --aFirst;
  aEnd = aItemNo + 1;
  while (aEnd < aData.ItemCount() && aData.GetItem(aEnd)->SameAsPrev()) ++aEnd;
}

// A grapheme or word move in a cell's document over the text the view shows, on to the next
// paragraph that shows any and past the cell's ends to the neighbouring cell.
TZVCellPosition MoveInCell(const TZVEditorLayout& aLayout, const TZVCellPosition& aFrom, bool aForward, bool aWord) {
  // The counterpart of MoveInText for a cell. aFrom must name a valid item, as its document and
  // item are used without a test; DeepMovedPosition checks this beforehand.
  TCustomZVData& data = *aFrom.Data;
  int first = 0, end = 0;
  ParagraphOf(data, aFrom.ItemNo, first, end);
  const TParagraphText text = ParagraphText(data, first, end, &aLayout);
  const int index = IndexOf(data, text, {aFrom.ItemNo, aFrom.Offset});
  const int next = NextBoundary(text.Text, index, aForward, aWord ? UBRK_WORD : UBRK_CHARACTER);
  if (next >= 0 && next != index) {
    const TZVViewPosition to = PositionOfIndex(data, text, next);
    return {&data, to.ItemNo, to.Offset};
  }
  // The item after the paragraph is the first candidate going forward, the one before it going
  // back. Left-out items are passed over, and the caret enters the item found at the side it comes
  // from.
  const int item = aForward ? ShownItem(aLayout, data, end, true) : ShownItem(aLayout, data, first - 1, false);
  if (item >= 0) return {&data, item, aForward ? BeforeOffset(data, item) : AfterOffset(data, item)};
  return NeighbourCell(aLayout, data, aForward, aFrom);
}

}  // namespace

// Climbs from cell to table to parent until the parent is the top document, and answers that
// table's item number there. The result is -1 for the top document itself, for nullptr and for a
// document outside a table; the depth limit ends the climb in any case.
int TopTableItemOf(TZVEditorLayout& aLayout, vlx::model::TCustomZVData* aData) {
  TCustomZVData& top = aLayout.Control().RVData();
  for (int depth = 0; aData && aData != &top && depth < 64; ++depth) {
    auto* cell = dynamic_cast<TZVTableCellData*>(aData);
    TZVTableItemInfo* table = cell ? cell->GetTable() : nullptr;
    TCustomZVData* parent = cell ? cell->GetParentData() : nullptr;
    if (!table || !parent) return -1;
    if (parent == &top) return top.GetItemNo(table);
    aData = parent;
  }
  return -1;
}

TZVCellPosition DeepPositionAt(TZVEditorLayout& aLayout, const QPointF& aPoint) {
  const TZVViewPosition at = PositionAt(aLayout, aPoint);
  if (at.ItemNo < 0) return {};
  TCustomZVData& top = aLayout.Control().RVData();
  if (top.GetItem(at.ItemNo)->StyleNo == zvsTable) {
    // The top level knows a table just as one item, so the point is looked up again among the
    // cells. If no cell answers, the place before or after the table stands.
    const TZVCellPosition cell = CellPositionAt(aLayout, aPoint);
    if (cell.Data && cell.ItemNo >= 0) return cell;
  }
  return {&top, at.ItemNo, at.Offset};
}

bool DeepCaretRect(TZVEditorLayout& aLayout, const TZVCellPosition& aPosition, QRectF& aRect) {
  if (!aPosition.Data || aPosition.ItemNo < 0) return false;
  if (aPosition.Data == &aLayout.Control().RVData())
    return CaretRect(aLayout, {aPosition.ItemNo, aPosition.Offset}, aRect);
  const int table = TopTableItemOf(aLayout, aPosition.Data);
  return table >= 0 && CellCaretRect(aLayout, table, aPosition, aRect);
}

// aFrom and aTo are positions within aData, so a selection lies in one document. For a cell the
// rectangles come from the lines of the top table that holds it, however deep it is nested.
std::vector<QRectF> DeepSelectionRects(TZVEditorLayout& aLayout, vlx::model::TCustomZVData& aData,
                                       TZVViewPosition aFrom, TZVViewPosition aTo) {
  if (&aData == &aLayout.Control().RVData()) return SelectionRects(aLayout, aFrom, aTo);
  std::vector<QRectF> rects;
  if (aTo < aFrom) std::swap(aFrom, aTo);
  if (aFrom == aTo) return rects;
  const int block = aLayout.BlockOfItem(TopTableItemOf(aLayout, &aData));
  if (block < 0) return rects;
  EnsureBlock(aLayout, block);
  const TZVViewBlock& b = aLayout.Block(block);
  for (const TCellLine& line : CellLines(aLayout, block)) {
    if (line.Data != &aData) continue;
    if (line.NestedTable) {
      // A nested table is selected whole or not at all.
      const int item = b.Keys[size_t(line.Block->Key)].ItemNo;
      if (aFrom <= TZVViewPosition{item, 0} && TZVViewPosition{item, 1} <= aTo)
        rects.emplace_back(line.Left, line.Top, line.Width, line.Line->Height);
      continue;
    }
    for (const TLinePiece& piece : line.Line->Pieces) {
      const auto& run = line.Block->Runs.at(size_t(piece.Run));
      // Keeps to the runs of aData's own items, whose numbers are comparable with the selection's
      // ends.
      if (DataOfKey(b, run.Key) != &aData) continue;
      TMappedPiece map;
      map.ItemNo = b.Keys[size_t(run.Key)].ItemNo;
      map.Text = piece.Kind == TLinePiece::pkText && aData.GetItem(map.ItemNo)->IsTextItem();
      map.First = run.KeyOffset + piece.Start;
      map.Count = piece.End - piece.Start;
      int lo = 0, hi = 0;
      SelectedSpan(map, aFrom, aTo, lo, hi);
      if (lo >= hi) continue;
      const double x0 = line.Left + BoundaryX(piece, lo);
      const double x1 = line.Left + BoundaryX(piece, hi);
      rects.emplace_back(std::min(x0, x1), line.Top, std::abs(x1 - x0), line.Line->Height);
    }
  }
  return rects;
}

// Tries the cases in order: over a table's edge into its cells, a character or word move inside a
// cell, the remaining sideways moves of the top document through MovedPosition, the document's
// ends, the line's ends in a cell, and last the vertical search. Vertical moves of the top
// document are handled here as well, so that they can enter a cell.
TZVCellPosition DeepMovedPosition(TZVEditorLayout& aLayout, const TZVCellPosition& aFrom, TZVCaretMove aMove,
                                  double aPageHeight, double& aDesiredX) {
  TCustomZVData& top = aLayout.Control().RVData();
  if (!aFrom.Data || aFrom.ItemNo < 0 || aLayout.BlockCount() == 0) return aFrom;
  const bool vertical = aMove == TZVCaretMove::cmLineUp || aMove == TZVCaretMove::cmLineDown ||
                        aMove == TZVCaretMove::cmPageUp || aMove == TZVCaretMove::cmPageDown;
  const bool inCell = aFrom.Data != &top;
  const bool horizontal = aMove == TZVCaretMove::cmCharLeft || aMove == TZVCaretMove::cmCharRight ||
                          aMove == TZVCaretMove::cmWordLeft || aMove == TZVCaretMove::cmWordRight;
  if (horizontal) {
    aDesiredX = -1;
    const bool forward = aMove == TZVCaretMove::cmCharRight || aMove == TZVCaretMove::cmWordRight;
    // Over a table's edge into its first or last cell.
    TCustomZVItemInfo* item = aFrom.Data->GetItem(aFrom.ItemNo);
    // Going forward from before a table enters its first cell, going back from after it enters the
    // last one. When the table has no cell with items, the move goes on as for an ordinary item.
    if (item->StyleNo == zvsTable && aFrom.Offset == (forward ? 0 : 1)) {
      const TZVCellPosition edge = TableEdge(aLayout, *static_cast<TZVTableItemInfo*>(item), forward);
      if (edge.Data) return edge;
    }
    if (inCell)
      return MoveInCell(aLayout, aFrom, forward, aMove == TZVCaretMove::cmWordLeft || aMove == TZVCaretMove::cmWordRight);
  }
  if (!inCell && !vertical) {
    const TZVViewPosition to = MovedPosition(aLayout, {aFrom.ItemNo, aFrom.Offset}, aMove, aPageHeight, aDesiredX);
    return {&top, to.ItemNo, to.Offset};
  }
  if (aMove == TZVCaretMove::cmDocStart || aMove == TZVCaretMove::cmDocEnd) {
    // The document's start and end do not depend on where the caret is, so item 0 serves as a
    // valid starting place; the caret's item number belongs to the cell's document and would mean
    // another item here.
    const TZVViewPosition to = MovedPosition(aLayout, {0, 0}, aMove, aPageHeight, aDesiredX);
    return {&top, to.ItemNo, to.Offset};
  }
  QRectF caret;
  if (!DeepCaretRect(aLayout, aFrom, caret)) return aFrom;
  if (aMove == TZVCaretMove::cmLineStart || aMove == TZVCaretMove::cmLineEnd) {
    aDesiredX = -1;
    const int block = aLayout.BlockOfItem(TopTableItemOf(aLayout, aFrom.Data));
    if (block < 0) return aFrom;
    const std::vector<TCellLine> lines = CellLines(aLayout, block);
    const TCellLine* line = nullptr;
    QRectF unused;
    // The search also reports the line the caret stands on. Beside a nested table there is no text
    // line to run along, so the caret stays.
    if (!CaretRectInLines(aLayout.Block(block), lines, aFrom, unused, &line) || line->NestedTable) return aFrom;
    // The direction comes from the line's own paragraph in the cell: start and right-to-left
    // together mean the right end.
    const bool left = (aMove == TZVCaretMove::cmLineStart) != line->Block->Style.RightToLeft;
    return PositionOnCellLine(aLayout, aLayout.Block(block), *line, left ? -1e6 : 1e6);
  }
  if (aDesiredX < 0) aDesiredX = caret.left();
  double y = TargetY(aMove, caret, aPageHeight);
  const bool up = aMove == TZVCaretMove::cmLineUp || aMove == TZVCaretMove::cmPageUp;
  // Cells and the space between lines hold no line of their own: go on until another line.
  for (int guard = 0; guard < 1000; ++guard, y += up ? -2 : 2) {
    if (y < 0) {
      const TZVViewPosition to = BlockStart(aLayout, 0);
      return {&top, to.ItemNo, to.Offset};
    }
    if (y >= aLayout.Height()) {
      const TZVViewPosition to = BlockEnd(aLayout, aLayout.BlockCount() - 1);
      return {&top, to.ItemNo, to.Offset};
    }
    const TZVCellPosition to = DeepPositionAt(aLayout, QPointF(aDesiredX, y));
    QRectF moved;
    // A position without a rectangle cannot be compared with the caret's line, so it is taken as
    // the target at once.
    if (!DeepCaretRect(aLayout, to, moved)) return to;
    // Comparing tops keeps a line down from ending in a neighbouring cell at the same height. With
    // a caret top of 100, a place at 100 is passed over and one at 118 is taken.
    if (up ? moved.top() < caret.top() - 0.5 : moved.top() > caret.top() + 0.5) return to;
  }
  return aFrom;
}

std::vector<QRectF> SelectedCellRects(TZVEditorLayout& aLayout, vlx::model::TZVTableItemInfo& aTable) {
  std::vector<QRectF> rects;
  TCustomZVData& top = aLayout.Control().RVData();
  const int item = top.GetItemNo(&aTable);
  // A table that is no item of the top document is nested in a cell, and its block is then that of
  // the outermost table around it.
  const int block = aLayout.BlockOfItem(item >= 0 ? item : TopTableItemOf(aLayout, aTable.MainZVData()));
  if (block < 0) return rects;
  EnsureBlock(aLayout, block);
  for (const TCellLine& line : CellLines(aLayout, block)) {
    auto* cell = dynamic_cast<TZVTableCellData*>(line.Data);
    int r = -1, c = -1;
    if (!cell || cell->GetTable() != &aTable || !aTable.GetCellPosition(cell, r, c) || !aTable.IsCellSelected(r, c))
      continue;
    // The lines of one cell slice carry the same rectangle, so a cell with three lines would come
    // out three times without this test. A cell broken over two pages keeps one rectangle for each
    // part.
    if (std::find(rects.begin(), rects.end(), line.Cell) == rects.end()) rects.push_back(line.Cell);
  }
  return rects;
}

// Finds an object such as a picture by its item number in the top document. Text items, tables and
// items inside cells give false and leave aRect as it was.
bool ObjectRect(TZVEditorLayout& aLayout, int aItemNo, QRectF& aRect) {
  const int block = aLayout.BlockOfItem(aItemNo);
  if (block < 0) return false;
  EnsureBlock(aLayout, block);
  const TZVViewBlock& b = aLayout.Block(block);
  if (!b.Paragraph) return false;
  const std::vector<double> tops = LineTops(aLayout, block);
  for (int l = 0; l < int(tops.size()); ++l) {
    const TLayoutLine& line = b.Paragraph->Lines[size_t(l)];
    for (const TLinePiece& piece : line.Pieces) {
      TMappedPiece map;
      if (piece.Kind != TLinePiece::pkObject || !MapPiece(aLayout, b, piece, map) || map.ItemNo != aItemNo) continue;
      // Drawn with its base line on the line's.
      aRect = QRectF(piece.X, tops[size_t(l)] + line.Ascent - piece.Object.Ascent, piece.Object.Width,
                     piece.Object.Height);
      return true;
    }
  }
  return false;
}

}  // namespace vlx::app
