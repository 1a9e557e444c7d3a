// Structure operations: inserting, deleting, merging, unmerging and splitting keep the grid whole
// and move spans and preferred sizes as the rules say; the walk to neighbours; undo brackets.
#include <gtest/gtest.h>

#include "tablefixture.h"

using namespace vlx::model;
using namespace vlx::model::test;

namespace {

const QString kInvalid = QStringLiteral("Invalid row or column index");

TEST(TableStructure, InsertRowInsideARowSpan) {
  TTableDoc d(3, 2);
  d.Table->MergeCells(0, 0, 1, 3, true);
  // The arguments are the position, the number of rows and the row to copy from. Position 1 lies
  // inside the merged cell, so it grows from 3 to 5 rows and the new slots in column 0 are null;
  // column 1 gets real cells.
  d.Table->InsertRows(1, 2, 0, false);
  EXPECT_EQ(d.Table->RowCount(), 5);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 5);
  EXPECT_EQ(d.Table->Cells(1, 0), nullptr);
  EXPECT_NE(d.Table->Cells(1, 1), nullptr);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, AppendRowCopiesTheLastRow) {
  TTableDoc d(2, 2);
  TZVTableRow* last = d.Table->Rows().Get(1);
  last->VAlign = TZVCellVAlign::zvcBottom;
  last->KeepTogether = true;
  last->PageBreakBefore = true;
  d.Cell(1, 1).Color = 0x123456;
  d.Cell(1, 1).BestHeight = 30;
  // A position equal to the row count appends. The copy takes the row's alignment, its
  // keep-together flag and the cells' colour and height, but not the page break, so appending does
  // not start another page.
  d.Table->InsertRows(2, 1, 1, false);
  TZVTableRow* added = d.Table->Rows().Get(2);
  EXPECT_EQ(added->VAlign, TZVCellVAlign::zvcBottom);
  EXPECT_TRUE(added->KeepTogether);
  EXPECT_FALSE(added->PageBreakBefore);
  EXPECT_EQ(d.Cell(2, 1).Color, 0x123456);
  EXPECT_EQ(d.Cell(2, 1).BestHeight, 30);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, InsertColumnInsideAColumnSpan) {
  TTableDoc d(2, 3);
  d.Table->MergeCells(0, 0, 3, 1, true);
  // Row 0 has one cell across all columns, which only widens from 3 to 4. In row 1 the same
  // insertion needs a cell of its own.
  d.Table->InsertCols(1, 1, 1, false);
  EXPECT_EQ(d.Table->ColCount(), 4);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 4);
  EXPECT_NE(d.Table->Cells(1, 1), nullptr);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, DeleteTheFirstRowOfASpan) {
  TTableDoc d(2, 2);
  d.Table->MergeCells(0, 0, 1, 2, true);
  d.SetText(0, 0, QStringLiteral("gone"));
  d.Cell(0, 0).Color = 0x00FF00;
  d.Cell(0, 0).BestHeight = 40;
  d.Table->DeleteRows(0, 1, false);
  ASSERT_EQ(d.Table->RowCount(), 1);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 1);
  EXPECT_EQ(d.Cell(0, 0).Color, 0x00FF00);
  // The merged cell outlives its first row: the row below takes over the colour and half of the
  // height, 40 over two rows giving 20. The text belonged to the deleted part and goes with it.
  EXPECT_EQ(d.Cell(0, 0).BestHeight, 20);
  EXPECT_EQ(d.Text(0, 0), QString());
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, DeleteRowsRangeChecks) {
  TTableDoc d(4, 2);
  // Five rows from row 0 of a four-row table are refused, yet 100 rows from row 1 are accepted
  // further down and cut to the three that exist. The copy source is checked too: column 2 is
  // outside a two-column table.
  EXPECT_EQ(RaisedMessage([&] { d.Table->DeleteRows(0, d.Table->RowCount() + 1, false); }), kInvalid);
  EXPECT_EQ(RaisedMessage([&] { d.Table->DeleteRows(4, 1, false); }), kInvalid);
  EXPECT_EQ(RaisedMessage([&] { d.Table->DeleteRows(1, 0, false); }), kInvalid);
  EXPECT_EQ(RaisedMessage([&] { d.Table->InsertRows(5, 1, -1, false); }), kInvalid);
  EXPECT_EQ(RaisedMessage([&] { d.Table->InsertCols(0, 1, 2, false); }), kInvalid);
  d.Table->DeleteRows(1, 100, false);
  EXPECT_EQ(d.Table->RowCount(), 1);
  d.Table->DeleteCols(1, 7, false);
  EXPECT_EQ(d.Table->ColCount(), 1);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, DeleteColumnsCutsSpans) {
  TTableDoc d(2, 4);
  d.Table->MergeCells(0, 0, 3, 1, true);  // columns 0-2
  d.Cell(0, 0).BestWidth = 90;
  d.Table->DeleteCols(1, 1, true);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 2);
  // The width shrinks with the span: 90 over three columns is 30 for each, so two columns keep 60.
  EXPECT_EQ(d.Cell(0, 0).BestWidth, 60);
  d.Table->MergeCells(1, 1, 2, 1, true);  // row 1, columns 1-2
  // Columns 0 and 1 hold the whole merged cell of row 0 but only the first half of the one in row
  // 1. The remaining column must still end up with a cell in both rows.
  d.Table->DeleteCols(0, 2, false);
  EXPECT_EQ(d.Table->ColCount(), 1);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, MergedBestWidthAndContent) {
  TTableDoc d(2, 2);
  d.Cell(0, 0).BestWidth = 100;
  d.Cell(0, 1).BestWidth = 50;
  d.Cell(1, 0).BestWidth = -30;
  d.Cell(1, 1).BestWidth = 80;
  d.SetText(1, 1, QStringLiteral("b"));
  d.Table->MergeCells(0, 0, 2, 2, true);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 2);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 2);
  // The one percentage among the four cells, -30, wins over the pixel widths 100, 50 and 80.
  EXPECT_EQ(d.Cell(0, 0).BestWidth, -30);
  // Empty cells bring nothing; the cell with text is moved to the end.
  EXPECT_EQ(d.Cell(0, 0).ItemCount(), 2);
  EXPECT_EQ(d.Text(0, 0), QStringLiteral("b"));
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, MergeLeavingAColumnWithoutCells) {
  TRecordingHost host;
  TTableDoc d(3, 3, &host);
  // The merge would cover columns 0 and 1 in all three rows, so no cell would begin in column 1.
  // The last argument says whether that is allowed; when it is not, MergeCells beeps and changes
  // nothing instead of raising an exception.
  EXPECT_FALSE(d.Table->CanMergeCells(0, 0, 2, 3, false));
  d.Table->MergeCells(0, 0, 2, 3, false);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 1);
  EXPECT_TRUE(host.Calls.contains(QStringLiteral("beep")));
  EXPECT_TRUE(d.Table->CanMergeCells(0, 0, 2, 3, true));
  d.Table->MergeCells(0, 0, 2, 3, true);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 2);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 3);
  // A rectangle that cuts a merged cell is refused.
  EXPECT_FALSE(d.Table->CanMergeCells(0, 1, 2, 1, true));
  // Unlike a merge that is merely not allowed, a negative span is a wrong parameter and raises.
  EXPECT_EQ(RaisedMessage([&] { d.Table->MergeCells(0, 2, -1, 2, true); }),
            QStringLiteral("Parameters for cell merging are not correct"));
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, UnmergeKeepsContentInTheFirstCell) {
  TTableDoc d(2, 3);
  d.Table->MergeCells(0, 0, 3, 2, true);
  d.Cell(0, 0).BestWidth = 90;
  d.Cell(0, 0).BestHeight = 40;
  d.SetText(0, 0, QStringLiteral("kept"));
  // The preferred sizes are shared out: 90 over three columns gives 30 and 40 over two rows gives
  // 20. The text stays in the first cell, so the others come out blank.
  d.Table->UnmergeCells(0, 0, 3, 2, true, true);
  EXPECT_TRUE(GridIsWhole(*d.Table));
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(d.Cell(r, c).RowSpan, 1);
      EXPECT_EQ(d.Cell(r, c).BestWidth, 30) << r << c;
    }
  EXPECT_EQ(d.Cell(1, 0).BestHeight, 20);
  EXPECT_EQ(d.Text(0, 0), QStringLiteral("kept"));
  EXPECT_EQ(d.Text(1, 2), QString());
}

TEST(TableStructure, SplitOneCellIntoThreeRows) {
  TTableDoc d(1, 2);
  d.Table->Select(0, 0, 0, 0);
  // One row becomes three, so two are added. The neighbour was not selected and stretches over all
  // of them to keep the grid whole.
  d.Table->SplitSelectedCellsHorizontally(3);
  EXPECT_EQ(d.Table->RowCount(), 3);
  EXPECT_EQ(d.Cell(0, 1).RowSpan, 3);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 1);
  EXPECT_NE(d.Table->Cells(2, 0), nullptr);
  EXPECT_TRUE(GridIsWhole(*d.Table));
  // Splitting a cell of three rows into two merges them back from the bottom: 1, then 2 rows.
  d.Table->Select(0, 1, 0, 0);
  d.Table->SplitSelectedCellsHorizontally(2);
  // Three rows are enough for two parts, so none is added: the upper part takes rows 0 and 1, the
  // lower one row 2.
  EXPECT_EQ(d.Table->RowCount(), 3);
  EXPECT_EQ(d.Cell(0, 1).RowSpan, 2);
  EXPECT_EQ(d.Cell(2, 1).RowSpan, 1);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, SplitIntoColumns) {
  TTableDoc d(2, 1);
  d.Table->Select(0, 0, 0, 0);
  d.Table->SplitSelectedCellsVertically(3);
  EXPECT_EQ(d.Table->ColCount(), 3);
  // Row 1 was not selected, so its single cell widens to cover the two new columns.
  EXPECT_EQ(d.Cell(1, 0).ColSpan, 3);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, DeleteEmptyRowsAndColumns) {
  TTableDoc d(3, 3);
  d.Table->MergeCells(0, 0, 1, 3, true);
  d.Table->MergeCells(0, 1, 1, 3, true);
  d.Table->MergeCells(0, 2, 1, 3, true);
  // With all three columns merged downwards, no cell begins in rows 1 and 2. Both rows go and the
  // spans shrink with them; the columns are then treated the same way.
  d.Table->DeleteEmptyRows();
  EXPECT_EQ(d.Table->RowCount(), 1);
  d.Table->MergeCells(0, 0, 3, 1, true);
  d.Table->DeleteEmptyCols();
  EXPECT_EQ(d.Table->ColCount(), 1);
  EXPECT_EQ(d.Cell(0, 0).RowSpan, 1);
  EXPECT_EQ(d.Cell(0, 0).ColSpan, 1);
  EXPECT_TRUE(GridIsWhole(*d.Table));
}

TEST(TableStructure, SelectionNormalisedAndWidened) {
  TTableDoc d(3, 3);
  d.Table->MergeCells(0, 1, 2, 1, true);  // row 0, columns 1-2
  // Negative offsets put the far corner above and to the left of the start. The normalised bounds
  // run from (0, 1) over two rows and two columns, which holds the merged cell whole, and its
  // covered slot (0, 2) counts as selected.
  d.Table->Select(1, 2, -1, -1);          // far corner (0,1) is inside the merged cell
  int top = -1, left = -1, cs = 0, rs = 0;
  ASSERT_TRUE(d.Table->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(cs, 2);
  EXPECT_EQ(rs, 2);
  EXPECT_TRUE(d.Table->IsCellSelected(0, 2));
  EXPECT_FALSE(d.Table->IsCellSelected(2, 2));
  d.Table->Deselect();
  EXPECT_FALSE(d.Table->GetNormalizedSelectionBounds(false, top, left, cs, rs));
  d.Table->Select(1, 0, 0, 1);
  ASSERT_TRUE(d.Table->GetWidenedSelectionBounds(top, left, cs, rs));
  EXPECT_EQ(cs, 2);
}

TEST(TableStructure, NeighbourCells) {
  TRecordingHost host;
  TTableDoc d(2, 2, &host);
  d.Table->MergeCells(0, 0, 2, 1, true);
  int r = -1, c = -1;
  // The walk skips the covered slot (0, 1) and goes on to row 1. Going up from (1, 1) meets that
  // same slot and returns the cell that covers it, (0, 0).
  EXPECT_TRUE(d.Table->GetCellTo(0, 0, TZVCellDirection::zvcdNext, r, c, true, false));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(d.Table->GetCellTo(1, 1, TZVCellDirection::zvcdPrev, r, c, true, false));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(d.Table->GetCellTo(1, 1, TZVCellDirection::zvcdUp, r, c, true, false));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(d.Table->GetCellTo(0, 0, TZVCellDirection::zvcdLeft, r, c, true, false));
  EXPECT_FALSE(d.Table->GetCellTo(1, 1, TZVCellDirection::zvcdNext, r, c, false, false));
  // Two walks were refused, but only one beeped; those calls differ in direction and in the fifth
  // argument, which was true for the silent one.
  EXPECT_EQ(host.Calls.count(QStringLiteral("beep")), 1);
  // In an editor the walk past the last cell appends a row, inside the undo group and bracket.
  host.Calls.clear();
  EXPECT_TRUE(d.Table->GetCellTo(1, 1, TZVCellDirection::zvcdNext, r, c, false, true));
  EXPECT_EQ(d.Table->RowCount(), 3);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 0);
  // The whole list is compared, so the order matters: the undo group encloses the modification
  // bracket, both are closed again, and no beep comes in between.
  EXPECT_EQ(host.Calls, (QStringList{QStringLiteral("group zvutTableInsertRows"), QStringLiteral("modify 0"),
                                     QStringLiteral("end modify"), QStringLiteral("end group")}));
  // Without an editor nothing is added.
  TTableDoc plain(1, 1);
  EXPECT_FALSE(plain.Table->GetCellTo(0, 0, TZVCellDirection::zvcdNext, r, c, true, true));
  EXPECT_EQ(plain.Table->RowCount(), 1);
}

TEST(TableStructure, EmptySelectedCells) {
  TRecordingHost host;
  TTableDoc d(2, 2, &host);
  d.SetText(0, 0, QStringLiteral("x"));
  d.SetText(1, 1, QStringLiteral("y"));
  d.Cell(0, 0).Color = 0x0000FF;
  d.Table->Select(0, 0, 0, 1);
  EXPECT_TRUE(d.Table->CanDeletePartiallySelected());
  // Only the content of the selected cells is removed. The cells stay, with their colour, and "y"
  // in row 1 lies outside the selection.
  d.Table->DeletePartiallySelected();
  EXPECT_EQ(d.Text(0, 0), QString());
  EXPECT_EQ(d.Cell(0, 0).Color, 0x0000FF);
  EXPECT_EQ(d.Text(1, 1), QStringLiteral("y"));
  EXPECT_TRUE(host.Calls.contains(QStringLiteral("group zvutDelete")));
}

}  // namespace
