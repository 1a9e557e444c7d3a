// The table model: defaults, the registry entry, cell colours, heading and split rows, cells as
// sub-documents (positions, undo, data), and linear positions through a table.
#include <gtest/gtest.h>

#include "document/model/zvitemregistry.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "tablefixture.h"

using namespace vlx::model;
using namespace vlx::model::test;

namespace {

TEST(TableModel, NewTableDefaults) {
  TTableDoc d(2, 3);
  TZVTableItemInfo& t = *d.Table;
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.ColCount(), 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // The count is asserted because the next lines dereference GetItem(0); with an empty cell
      // they would read past the end instead of reporting a failure. The last check shows that a
      // new cell's one blank text item is not counted as data, even in the stricter mode that
      // HasData(true) selects.
      ASSERT_EQ(d.Cell(r, c).ItemCount(), 1);
      EXPECT_TRUE(d.Cell(r, c).GetItem(0)->IsTextItem());
      EXPECT_TRUE(d.Cell(r, c).GetItem(0)->ItemText.isEmpty());
      EXPECT_FALSE(d.Cell(r, c).HasData(true));
    }
  using C = TZVTableColorProperty;
  // The array index is the numeric value of TZVTableColorProperty, since the loop casts 0 to 15 to
  // that enum. Inserting or reordering enumerators therefore shifts the expected colours and must
  // be matched here.
  const TColor expected[16] = {clWindow, clWindowText, clBtnHighlight, clWindowText, clBtnHighlight, clNone,
                               clNone,   clNone,       clNone,         clNone,       clNone,         clNone,
                               clNone,   clWindowText, clWindowText,   clNone};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.GetColor(static_cast<C>(i)), expected[i]) << i;
  EXPECT_EQ(t.CellPadding(), 1);
  // Only the horizontal padding changes. CellPadding() then gives 2, which fits the mean of 3 and
  // a vertical padding still at 1, so the single value is a summary and not a stored field.
  t.FCellHPadding = 3;
  EXPECT_EQ(t.CellPadding(), 2);
  EXPECT_EQ(t.FTextRowSeparator, QStringLiteral("\r\n"));
  EXPECT_TRUE(t.FState.Contains(TZVTableState::zvtsInserted));
  EXPECT_EQ(t.GetMyItemNo(), 0);
}

TEST(TableModel, RegisteredWhenTheModelStarts) {
  // The style is declared before the data that takes its address, so it is destroyed after it.
  TZVStyle style;
  TZVRootData data(&style);
  auto item = CreateItemByStyleNo(zvsTable, &data);
  // The smart pointer in item keeps ownership and t only borrows it. The factory call passes no
  // size, so the 1 x 1 grid checked below is what a table made from its style number alone starts
  // with.
  auto* t = dynamic_cast<TZVTableItemInfo*>(item.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RowCount(), 1);
  EXPECT_EQ(t->ColCount(), 1);
  EXPECT_EQ(t->StyleNo, zvsTable);
  EXPECT_EQ(RegisteredItemClass(zvsTable), &TableItemClass());
}

TEST(TableModel, CellColorSteps) {
  using C = TZVTableColorProperty;
  // One row of the colour table. Setup changes a new table, then GetCellColor is asked for Row and
  // Col. UseTable decides whether a cell with no colour of its own falls back to the table colour:
  // the first two cases differ only in this flag and give clWindow and clNone.
  struct Case {
    const char* Name;
    std::function<void(TZVTableItemInfo&)> Setup;
    int Row, Col;
    bool UseTable;
    TColor Expected;
  };
  // These locals are captured by reference in the lambdas below, so they have to outlive the cases
  // vector. The values hold red in the lowest byte and blue in the third.
  const TColor red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, grey = 0x808080;
  const std::vector<Case> cases = {
      {"table colour", [](TZVTableItemInfo&) {}, 1, 1, true, clWindow},
      {"no table colour", [](TZVTableItemInfo&) {}, 1, 1, false, clNone},
      {"own colour", [&](TZVTableItemInfo& t) { t.Cells(1, 1)->Color = red; }, 1, 1, false, red},
      {"override first",
       [&](TZVTableItemInfo& t) {
         // Both colours are set so that the case shows precedence: grey from the override slot is
         // returned although the cell itself is red. With only one of them set, a swapped order of
         // checks would pass unnoticed.
         t.Cells(1, 1)->Color = red;
         t.FColors[static_cast<int>(C::zvtcCellOverrideColor)] = grey;
       },
       1, 1, false, grey},
      {"heading colour makes one heading row",
       [&](TZVTableItemInfo& t) { t.FColors[static_cast<int>(C::zvtcHeadingRowColor)] = green; }, 0, 2, false, green},
      {"banding counts from below the heading",
       [&](TZVTableItemInfo& t) {
         // No heading row count is set here; the heading colour alone makes row 0 a heading.
         // Banding then starts at row 1, which is the first band row and so odd (red), while row 2
         // in the next case is the second and so even (blue). Counting from row 0 would swap the
         // two.
         t.FColors[static_cast<int>(C::zvtcHeadingRowColor)] = green;
         t.FColors[static_cast<int>(C::zvtcOddRowsColor)] = red;
         t.FColors[static_cast<int>(C::zvtcEvenRowsColor)] = blue;
       },
       1, 2, false, red},
      {"second band row",
       [&](TZVTableItemInfo& t) {
         t.FColors[static_cast<int>(C::zvtcHeadingRowColor)] = green;
         t.FColors[static_cast<int>(C::zvtcOddRowsColor)] = red;
         t.FColors[static_cast<int>(C::zvtcEvenRowsColor)] = blue;
       },
       2, 2, false, blue},
      {"first column",
       [&](TZVTableItemInfo& t) {
         // Column 0 takes the first-column colour although column banding is set too, so the
         // special column is tested before the bands.
         t.FColors[static_cast<int>(C::zvtcFirstColumnColor)] = green;
         t.FColors[static_cast<int>(C::zvtcOddColumnsColor)] = red;
         t.FColors[static_cast<int>(C::zvtcEvenColumnsColor)] = blue;
       },
       1, 0, false, green},
      {"column 1 is odd after the first column",
       [&](TZVTableItemInfo& t) {
         // With column 0 set apart, the bands count from column 1: it is the first band column, so
         // odd and red. Column 2 in the next case is the second, so even and blue.
         t.FColors[static_cast<int>(C::zvtcFirstColumnColor)] = green;
         t.FColors[static_cast<int>(C::zvtcOddColumnsColor)] = red;
         t.FColors[static_cast<int>(C::zvtcEvenColumnsColor)] = blue;
       },
       1, 1, false, red},
      {"column 2 is even",
       [&](TZVTableItemInfo& t) {
         t.FColors[static_cast<int>(C::zvtcFirstColumnColor)] = green;
         t.FColors[static_cast<int>(C::zvtcOddColumnsColor)] = red;
         t.FColors[static_cast<int>(C::zvtcEvenColumnsColor)] = blue;
       },
       1, 2, false, blue},
      {"last row before columns",
       [&](TZVTableItemInfo& t) {
         // Cell (3, 0) lies both in the last of the four rows and in the first column. Green shows
         // that the last row is looked at before the first column.
         t.FColors[static_cast<int>(C::zvtcLastRowColor)] = green;
         t.FColors[static_cast<int>(C::zvtcFirstColumnColor)] = red;
       },
       3, 0, false, green},
  };
  for (const Case& c : cases) {
    // A new document for each case keeps the colours set by one Setup out of the next. The case
    // name is streamed into the check so that a failure tells which row of the table it came from.
    TTableDoc d(4, 4);
    c.Setup(*d.Table);
    EXPECT_EQ(d.Table->GetCellColor(c.Row, c.Col, c.UseTable, false), c.Expected) << c.Name;
  }
}

TEST(TableModel, HeadingAndSplitRows) {
  TTableDoc d(4, 2);
  // MergeCells takes the top row, the left column, the column span and then the row span. This
  // joins rows 0 and 1 in column 0, so a boundary after row 0 would cut a cell.
  d.Table->Rows().MergeCells(0, 0, 1, 2, true, false);
  // One heading row would end inside the merged cell, so the count cannot be used and the real
  // count falls to 0 rather than being rounded up. Two rows end at the cell's lower edge and are
  // accepted; 9 is limited to the 4 rows that exist.
  d.Table->FIntegerProperties[2] = 1;
  EXPECT_FALSE(d.Table->CanUseHeadingRowCount());
  EXPECT_EQ(d.Table->GetRealHeadingRowCount(), 0);
  d.Table->FIntegerProperties[2] = 2;
  EXPECT_EQ(d.Table->GetRealHeadingRowCount(), 2);
  d.Table->FIntegerProperties[2] = 9;
  EXPECT_EQ(d.Table->GetRealHeadingRowCount(), 4);

  int mr = -1, mc = -1;
  // Slot (1, 0) is covered by the merged cell, so the lookup returns the cell at (0, 0) and writes
  // that position to the two output arguments.
  EXPECT_EQ(d.Table->Rows().GetMainCell(1, 0, mr, mc), &d.Cell(0, 0));
  EXPECT_EQ(mr, 0);
  EXPECT_EQ(mc, 0);
  // Rows 2 and 3 are now tied together in column 1, as rows 0 and 1 are in column 0, so the one
  // clean cut is between rows 1 and 2. From row 0 the block reaches down to row 1 and from row 2
  // to row 3; going up, row 1 leads to 0 and row 3 to 2.
  d.Table->Rows().MergeCells(2, 1, 1, 2, true, false);
  EXPECT_EQ(d.Table->GetSplitRowBelow(0), 1);
  EXPECT_EQ(d.Table->GetSplitRowBelow(2), 3);
  EXPECT_EQ(d.Table->GetSplitRowAbove(1), 0);
  EXPECT_EQ(d.Table->GetSplitRowAbove(3), 2);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableModel, CellsAsSubDocuments) {
  TTableDoc d(2, 2);
  // The table is item 0 of the document and this paragraph follows it, so the parent index 0
  // expected below is the table's place in the item list.
  d.Data.AddNL(QStringLiteral("after"), 0, 0);
  TZVTableCellData& cell = d.Cell(1, 0);
  EXPECT_EQ(cell.GetTable(), d.Table);
  EXPECT_EQ(cell.GetZVStyle(), &d.Style);
  EXPECT_EQ(cell.GetAbsoluteRootData(), &d.Data);
  int parent = -1;
  TZVStoreSubZVData* loc = nullptr;
  cell.GetParentInfo(parent, loc);
  EXPECT_EQ(parent, 0);
  // The location comes back through a base class pointer; the cast shows that a table cell
  // supplies the derived kind with a row and a column. It is asserted because both fields are read
  // through the pointer.
  auto* tloc = dynamic_cast<TZVTableStoreSubZVData*>(loc);
  ASSERT_NE(tloc, nullptr);
  EXPECT_EQ(tloc->Row, 1);
  EXPECT_EQ(tloc->Col, 0);
  EXPECT_FALSE(cell.AllowsPageBreaks());
  EXPECT_NE(cell.GetMarkers(true), nullptr);
  EXPECT_EQ(d.Table->SubZVDataCount(), 4);
  // Cells are numbered row by row: with two columns, index 2 is row 1, column 0.
  EXPECT_EQ(d.Table->SubZVData(2), &cell);

  // While the table is in the undo list its cells no longer report a table or reach the marker
  // list, yet they still name the document as their parent data. The same cell object is checked
  // after the way back, so the link to the table is restored and not rebuilt with new cells.
  d.Table->MovingToUndoList(0, &d.Data);
  EXPECT_EQ(cell.GetTable(), nullptr);
  EXPECT_EQ(cell.GetMarkers(true), nullptr);
  EXPECT_EQ(cell.GetParentData(), &d.Data);
  d.Table->MovingFromUndoList(0, &d.Data);
  EXPECT_EQ(cell.GetTable(), d.Table);
}

TEST(TableModel, MarkersInCellsLeaveTheListWithTheTable) {
  // A list item in a cell and one in a table inside a cell: clearing the document, or deleting the
  // table, takes their markers out of the document's list before the cells go.
  for (const bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "clear" : "delete");
    TTableDoc d(1, 2);
    d.Style.ListStyles().Add().AddLevel().ListType = TZVListType::zvlstDecimal;
    d.SetText(0, 0, QStringLiteral("item"));
    ASSERT_GE(d.Cell(0, 0).SetListMarkerInfo(0, 0, 0, 1, 0, false), 0);
    // The inner table is built with the outer cell as its parent data and then handed over to that
    // cell. The raw pointer is taken first because inner is empty after the move; the cell owns
    // the table from then on.
    auto inner = std::make_unique<TZVTableItemInfo>(1, 1, &d.Cell(0, 1));
    TZVTableItemInfo* nested = inner.get();
    d.Cell(0, 1).AddItem({}, std::move(inner));
    nested->Cells(0, 0)->AddNL(QStringLiteral("deep"), 0, 0);
    ASSERT_GE(nested->Cells(0, 0)->SetListMarkerInfo(0, 0, 0, 1, 0, false), 0);
    d.Data.AddNL(QStringLiteral("after"), 0, 0);
    ASSERT_GE(d.Data.SetListMarkerInfo(d.Data.ItemCount() - 1, 0, 0, 1, 0, false), 0);
    ASSERT_NE(d.Data.GetMarkers(false), nullptr);
    // One list at the document serves all depths: the marker in the outer cell, the one in the
    // nested table and the one in the body make 3. The two branches below differ in how many of
    // these remain.
    ASSERT_EQ(d.Data.GetMarkers(false)->Count(), 3);
    // Clearing removes all three markers and the list goes too, hence the null pointer. Deleting
    // item 0, the table, takes out its two markers, including the one a level deeper, and leaves
    // the body's.
    if (clear) {
      d.Data.Clear();
      EXPECT_EQ(d.Data.GetMarkers(false), nullptr);
    } else {
      d.Data.DeleteItems(0, 1);
      ASSERT_NE(d.Data.GetMarkers(false), nullptr);
      EXPECT_EQ(d.Data.GetMarkers(false)->Count(), 1);
    }
    // A later count over the list meets no freed marker.
    d.Data.AddNL(QStringLiteral("again"), 0, 0);
    ASSERT_GE(d.Data.SetListMarkerInfo(d.Data.ItemCount() - 1, 0, 0, 1, 0, false), 0);
    d.Data.GetMarkers(false)->RecalcCounters(0, d.Style, true);
    // The new marker adds one to what the branch left behind: 0 + 1 after clearing, 1 + 1 after
    // deleting only the table.
    EXPECT_EQ(d.Data.GetMarkers(false)->Count(), clear ? 1 : 2);
  }
}

TEST(TableModel, HasData) {
  TTableDoc d(1, 1);
  TZVTableCellData& c = d.Cell(0, 0);
  EXPECT_FALSE(c.HasData(true));
  c.GetItem(0)->StyleNo = 1;  // an empty line in another text style is data for the stream
  // The argument decides whether a difference in style alone counts. With true the blank line in
  // style 1 is data, so its style would not be lost on saving; with false only real content
  // counts.
  EXPECT_TRUE(c.HasData(true));
  EXPECT_FALSE(c.HasData(false));
  // The style is put back so that the added text alone can make the last check true.
  c.GetItem(0)->StyleNo = 0;
  c.AddNL(QStringLiteral("x"), 0, -1);
  EXPECT_TRUE(c.HasData(false));
}

TEST(TableModel, StoredColumnWidths) {
  TTableDoc d(1, 3);
  // The text holds the device resolution first, then the table width, then one number for each
  // column: 96, 500 and the three widths 100, 200, 200.
  EXPECT_TRUE(d.Table->SetExtraCustomProperty("colwidths", QStringLiteral("96 500 100 200 200")));
  ASSERT_TRUE(d.Table->FStoredColWidths);
  EXPECT_EQ(d.Table->FStoredColWidths->ppxDevice, 96);
  EXPECT_EQ(d.Table->FStoredColWidths->TableWidth, 500);
  EXPECT_EQ(d.Table->FStoredColWidths->ColWidths.Count(), 3);
  // A value that is no number does not make the call fail: the table width becomes 0 and the
  // result is still true. False is kept for a property name the table does not know, as the last
  // line shows.
  EXPECT_TRUE(d.Table->SetExtraCustomProperty("colwidths", QStringLiteral("96 x 3")));
  EXPECT_EQ(d.Table->FStoredColWidths->TableWidth, 0);
  EXPECT_FALSE(d.Table->SetExtraCustomProperty("other", QStringLiteral("1")));
}

// A table of two cells "a" and "b" at the start of a document: 0 before the table, 2 before "a",
// 5 before "b", 8 after the table.
TEST(TableModel, LinearPositions) {
  TTableDoc d(1, 2);
  d.SetText(0, 0, QStringLiteral("a"));
  d.SetText(0, 1, QStringLiteral("b"));
  int pos = -1;
  // The last two arguments are an offset and an item number, in the same order as the outputs of
  // LinearToItemPos below. Offset 0 of the table item lies before it and offset 1 after it, while
  // in a text item offset 1 is the place before the first character.
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(d.Data, d.Data, -1, pos, 0, 0));
  EXPECT_EQ(pos, 0);
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(d.Data, d.Cell(0, 0), -1, pos, 1, 0));
  EXPECT_EQ(pos, 2);
  // From 2, the letter "a" takes one position and the step into the next cell two more, giving 5.
  // In the same way "b" and the way out of the table lead from 5 to 8.
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(d.Data, d.Cell(0, 1), -1, pos, 1, 0));
  EXPECT_EQ(pos, 5);
  ASSERT_TRUE(TCustomZVData::ItemPosToLinear(d.Data, d.Data, -1, pos, 1, 0));
  EXPECT_EQ(pos, 8);
  int linear = 5, offs = -1, itemNo = -1;
  TCustomZVData* found = nullptr;
  // The opposite direction: position 5, computed above for the second cell, has to lead back into
  // that cell and not to the document that holds the table.
  ASSERT_TRUE(TCustomZVData::LinearToItemPos(d.Data, linear, -1, offs, itemNo, found));
  EXPECT_EQ(found, &d.Cell(0, 1));
}

}  // namespace

namespace {

// Without a formatter the model lays the table out itself: the table width from BestWidth, else the
// document width, else 600 pixels; lengths first, then percentages of the rest, the rest shared.
TEST(TableModel, OwnLayoutWithoutAFormatter) {
  TTableDoc d(2, 3);
  d.Table->FBestWidth = 300;
  // A positive width is a length in pixels and a negative one a percentage. Column 0 takes 100 of
  // the 300, column 1 takes 50 percent of the remaining 200, and column 2 gets the 100 left over.
  // The two wishes sit in different rows, so a column's width is gathered from more than its first
  // cell.
  d.Cell(0, 0).BestWidth = 100;
  d.Cell(1, 1).BestWidth = -50;
  d.Table->EnsureFormatted(d.Data);
  ASSERT_EQ(d.Table->Fmt.ColWidths.Count(), 3);
  EXPECT_EQ(d.Table->Fmt.ColWidths.Get(0), 100);
  EXPECT_EQ(d.Table->Fmt.ColWidths.Get(1), 100);
  EXPECT_EQ(d.Table->Fmt.ColWidths.Get(2), 100);
  EXPECT_EQ(d.Table->Fmt.ColStarts.Get(2), 200);
  EXPECT_EQ(d.Table->GetWidth(), 300);
  EXPECT_EQ(d.Cell(0, 2).Width, 100);
  // With neither a BestWidth nor a document width the fallback of 600 applies. The table after it
  // is given 800, which its two columns without wishes share as 400 each.
  TTableDoc plain(1, 4);
  plain.Table->EnsureFormatted(plain.Data);
  EXPECT_EQ(plain.Table->GetWidth(), 600);
  TTableDoc wide(1, 2);
  wide.Table->EnsureFormatted(wide.Data, 800);
  EXPECT_EQ(wide.Table->Fmt.ColWidths.Get(1), 400);
  // A cell found by a point of the layout.
  EXPECT_EQ(wide.Table->GetSubZVDataAt(450, 3, false), &wide.Cell(0, 1));
  EXPECT_EQ(wide.Table->GetSubZVDataAt(9000, 9000, false), nullptr);
  EXPECT_EQ(wide.Table->GetSubZVDataAt(9000, 9000, true), &wide.Cell(0, 1));
}

TEST(TableModel, ArrowKeysMoveTheFarCorner) {
  TTableDoc d(3, 3);
  // The selection starts at cell (1, 1), and the last two numbers are offsets to its far corner,
  // here (1, 2). Arrow keys change these offsets and leave the start cell where it is.
  d.Table->Select(1, 1, 0, 1);
  EXPECT_TRUE(d.Table->KeyDown(40, true));
  int r = 0, c = 0, ro = 0, co = 0;
  EXPECT_TRUE(d.Table->GetSelectionBounds(r, c, ro, co));
  EXPECT_EQ(ro, 1);
  EXPECT_EQ(co, 1);
  // The key counts as handled although the corner cannot move further; the column offset stays 1.
  EXPECT_TRUE(d.Table->KeyDown(39, true));  // already at the last column
  d.Table->GetSelectionBounds(r, c, ro, co);
  EXPECT_EQ(co, 1);
  d.Table->KeyDown(38, true);
  d.Table->KeyDown(37, true);
  // Up and left bring both offsets back to 0. A selection that has shrunk to its start cell
  // reports no bounds. Key 65 is not an arrow, so it is left to the caller.
  EXPECT_FALSE(d.Table->GetSelectionBounds(r, c, ro, co));
  EXPECT_FALSE(d.Table->KeyDown(65, false));
}

}  // namespace
