// Property changes: direct outside a document or without an editor, named undoable changes with
// their layout flags inside an editor; visible borders; copying settings; units; style conversion of
// cell contents through the host; sub-document navigation.
#include <gtest/gtest.h>

#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "tablefixture.h"

using namespace vlx::model;
using namespace vlx::model::test;

namespace {

// Changes tables through their setters and checks both the new value and what the editor host was
// told. TTableDoc supplies a table in a document, and TRecordingHost keeps a list of text lines,
// one for each call it records, which the tests compare or search. Without a host the same setters
// write the value and nothing is recorded. The remaining tests cover copying settings between
// tables, unit conversion, style changes inside cells and stepping from cell to cell.
TEST(TableChanges, DirectOutsideADocumentNamedInAnEditor) {
  TZVTableItemInfo alone(1, 1, nullptr);
  alone.SetBorderWidth(3);
  EXPECT_EQ(alone.FBorderWidth, 3);

  // The host is declared before the document that uses it, so it is destroyed after it.
  TRecordingHost host;
  TTableDoc d(2, 2, &host);
  d.Table->SetBorderWidth(4);
  EXPECT_EQ(d.Table->FBorderWidth, 4);
  // The whole list is compared, so the change must sit inside one undo group with nothing else
  // recorded. (-1,-1) stands for the table as a whole, and "size width" are the layout flags.
  EXPECT_EQ(host.Calls, (QStringList{QStringLiteral("group zvutTable"),
                                     QStringLiteral("change zvutTable BorderWidth(-1,-1) size width"),
                                     QStringLiteral("end group")}));
  EXPECT_TRUE(d.Table->FState.Contains(TZVTableState::zvtsInserted));
  EXPECT_TRUE(d.Table->FState.Contains(TZVTableState::zvtsModified));

  struct Case {
    std::function<void(TZVTableItemInfo&)> Change;
    const char* Recorded;
  };
  // The coordinates are row, then column, with -1 for a column that does not apply, as in
  // RowVAlign(1,-1). The flags differ by effect: a cell's best width touches size and width, its
  // best height only size, and a colour neither.
  const std::vector<Case> cases = {
      {[](TZVTableItemInfo& t) { t.SetCellVSpacing(5); }, "change zvutTable CellVSpacing(-1,-1) size"},
      {[](TZVTableItemInfo& t) { t.SetColor(TZVTableColorProperty::zvtcOddRowsColor, 0xFF); },
       "change zvutTable OddRowsColor(-1,-1)"},
      {[](TZVTableItemInfo& t) { t.SetHeadingRowCount(1); }, "change zvutTable HeadingRowCount(-1,-1)"},
      {[](TZVTableItemInfo& t) { t.SetCellBestWidth(-50, 1, 0); }, "change zvutTableCell BestWidth(1,0) size width"},
      {[](TZVTableItemInfo& t) { t.SetCellBestHeight(20, 1, 0); }, "change zvutTableCell BestHeight(1,0) size"},
      {[](TZVTableItemInfo& t) { t.SetCellColor(0xFF, 0, 1); }, "change zvutTableCell Color(0,1)"},
      {[](TZVTableItemInfo& t) { t.SetCellHint(QStringLiteral("h"), 0, 1); }, "change zvutTableCell Hint(0,1)"},
      {[](TZVTableItemInfo& t) { t.SetRowVAlign(TZVCellVAlign::zvcBottom, 1); }, "change zvutTableRow RowVAlign(1,-1)"},
  };
  for (const Case& c : cases) {
    // Cleared for every case so that a line from an earlier one cannot satisfy the check. The
    // table itself is kept, and the checks after the loop read the values left in it.
    host.Calls.clear();
    c.Change(*d.Table);
    EXPECT_TRUE(host.Calls.contains(QString::fromLatin1(c.Recorded)))
        << c.Recorded << " / " << host.Calls.join(u';').toStdString();
  }
  EXPECT_EQ(d.Table->FCellVSpacing, 5);
  EXPECT_EQ(d.Cell(1, 0).BestWidth, -50);
  EXPECT_EQ(d.Cell(0, 1).Hint, QStringLiteral("h"));
  EXPECT_EQ(d.Table->Rows().Get(1)->VAlign, TZVCellVAlign::zvcBottom);
  // An unchanged row value records nothing.
  host.Calls.clear();
  d.Table->SetRowVAlign(TZVCellVAlign::zvcBottom, 1);
  EXPECT_TRUE(host.Calls.isEmpty());

  // In a document without an editor: applied directly, nothing recorded.
  TTableDoc plain(1, 1);
  plain.Table->SetCellPadding(4);
  EXPECT_EQ(plain.Table->FCellHPadding, 4);
  EXPECT_EQ(plain.Table->FCellVPadding, 4);
}

TEST(TableChanges, VisibleBorders) {
  TRecordingHost host;
  TTableDoc d(1, 1, &host);
  // The borders are visible already, so setting them again must leave no undo step behind.
  d.Table->SetCellVisibleBorders(true, true, true, true, 0, 0);
  d.Table->SetTableVisibleBorders(true, true, true, true);
  EXPECT_TRUE(host.Calls.isEmpty());
  // The flags run left, top, right, bottom, followed by row and column. The first false hides the
  // left edge here, and the second hides the top edge of the table below.
  d.Table->SetCellVisibleBorders(false, true, true, true, 0, 0);
  EXPECT_FALSE(d.Cell(0, 0).VisibleBorders().Left());
  EXPECT_TRUE(host.Calls.contains(QStringLiteral("change zvutTableCell VisibleBorders(0,0)")));
  d.Table->SetTableVisibleBorders(true, false, true, true);
  EXPECT_FALSE(d.Table->VisibleBorders().Top());
}

TEST(TableChanges, AssignPropertiesAndCellAttributes) {
  TTableDoc source(1, 1);
  source.Table->VisibleBorders().SetLeft(false);
  source.Table->FBorderWidth = 3;
  source.Table->FTextColSeparator = QStringLiteral("\t");
  source.Table->FColors[static_cast<int>(TZVTableColorProperty::zvtcLastRowColor)] = 0x00FF00;
  source.Table->FOptions.Include(TZVTableOption::zvtoNoCellSelect);
  TTableDoc target(2, 2);
  target.Table->AssignProperties(*source.Table);
  // Visible borders are not among the copied settings: the source hides its left edge, but the
  // target keeps its own. The target also keeps its 2 rows.
  EXPECT_TRUE(target.Table->VisibleBorders().Left());
  EXPECT_EQ(target.Table->FBorderWidth, 3);
  EXPECT_EQ(target.Table->FTextColSeparator, QStringLiteral("\t"));
  EXPECT_EQ(target.Table->GetColor(TZVTableColorProperty::zvtcLastRowColor), 0x00FF00);
  EXPECT_TRUE(target.Table->FOptions.Contains(TZVTableOption::zvtoNoCellSelect));
  EXPECT_EQ(target.Table->RowCount(), 2);

  TRecordingHost host;
  TTableDoc d(1, 2, &host);
  d.Cell(0, 0).Color = 0x0000FF;
  d.Cell(0, 0).BestWidth = 90;
  d.Cell(0, 0).Tag = QStringLiteral("t");
  // The 3 divides the best width, as when one cell is split into three columns: 90 / 3 = 30.
  d.Table->AssignCellAttributes(0, 0, 1, d.Cell(0, 0), true, 3, 1);
  EXPECT_EQ(d.Cell(0, 1).Color, 0x0000FF);
  EXPECT_EQ(d.Cell(0, 1).BestWidth, 30);
  EXPECT_EQ(d.Cell(0, 1).Tag, QStringLiteral("t"));
  // All ten properties are recorded as a single change, and here even the colour carries the size
  // and width flags. Tag is copied too but does not appear in the record.
  EXPECT_TRUE(host.Calls.contains(QStringLiteral(
      "change zvutTableCell Color(0,1) size width,BorderColor(0,1) size width,Opacity(0,1) size width,"
      "BorderLightColor(0,1) size width,VAlign(0,1) size width,BackgroundStyle(0,1) size width,"
      "Rotation(0,1) size width,Options(0,1) size width,BestWidth(0,1) size width,BestHeight(0,1) size width")))
      << host.Calls.join(u'\n').toStdString();
}

TEST(TableChanges, UnitsKeepPercentages) {
  TTableDoc d(1, 2);
  d.Cell(0, 0).BestWidth = -50;
  d.Cell(0, 1).BestWidth = 100;
  d.Table->FBestWidth = -80;
  // One pixel is 15 twips at 96 dpi, so 100 becomes 1500 and a padding of 1 becomes 15. Negative
  // best widths are percentages and have no unit, so -50 and -80 must pass through unchanged.
  d.Table->ConvertToDifferentUnits(d.Style, TZVStyleUnits::zvstuPixels, TZVStyleUnits::zvstuTwips, true);
  EXPECT_EQ(d.Table->FCellHPadding, 15);
  EXPECT_EQ(d.Table->CellPadding(), 15);
  EXPECT_EQ(d.Table->FCellHSpacing, 30);
  EXPECT_EQ(d.Cell(0, 0).BestWidth, -50);
  EXPECT_EQ(d.Cell(0, 1).BestWidth, 1500);
  EXPECT_EQ(d.Table->FBestWidth, -80);
  EXPECT_TRUE(d.Table->FState.Contains(TZVTableState::zvtsInserted));
}

TEST(TableChanges, StyleConversionOfCellContents) {
  TRecordingHost host;
  TTableDoc d(2, 2, &host);
  // With true the conversion is limited to selected cells. Nothing is selected yet, so not even an
  // empty undo group may be recorded.
  d.Table->ApplyStyleConversionToSubZVDatas(3, true, TZVEStyleConversionType::zvscTextStyle);
  EXPECT_TRUE(host.Calls.isEmpty());
  // The last two numbers are offsets from the starting cell, so this selects (0,0) and (0,1),
  // which gives the two conversions counted below.
  d.Table->Select(0, 0, 0, 1);
  d.Table->ApplyStyleConversionToSubZVDatas(3, true, TZVEStyleConversionType::zvscTextStyle);
  EXPECT_EQ(host.Calls.count(QStringLiteral("convert 1 3")), 2);
  EXPECT_TRUE(host.Calls.contains(QStringLiteral("group zvutStyleNo")));
  host.Calls.clear();
  d.Table->ApplyStyleConversionToSubZVDatas(1, false, TZVEStyleConversionType::zvscParaStyle);
  // With false the selection, still in place, is ignored and all 4 cells are converted.
  EXPECT_EQ(host.Calls.count(QStringLiteral("convert 0 1")), 4);
  // Without an editor there is nothing to apply it with.
  TTableDoc plain(1, 1);
  plain.Table->ApplyStyleConversionToSubZVDatas(1, false, TZVEStyleConversionType::zvscParaStyle);
  EXPECT_EQ(plain.Cell(0, 0).GetItem(0)->ParaNo, 0);
}

TEST(TableChanges, StylesInCellsAreMarkedAndRenumbered) {
  TTableDoc d(1, 2);
  d.Style.AddTextStyle();
  d.Style.AddTextStyle();
  const int last = d.Style.TextStyles().Count() - 1;
  // The two added styles lose their standard mark so that the cleanup may remove one that is not
  // in use.
  d.Style.TextStyles()[last - 1].SetStandard(false);
  d.Style.TextStyles()[last].SetStandard(false);
  // The last style is used solely inside a cell, while the one before it is unused. Removing the
  // unused one shifts the last down, so the cell's number has to move with it.
  d.Cell(0, 1).GetItem(0)->StyleNo = last;
  d.Data.DeleteUnusedStyles(true, false, false);
  EXPECT_LT(d.Cell(0, 1).GetItem(0)->StyleNo, last) << d.Style.TextStyles().Count();
  // The new number must also still point at an existing style.
  EXPECT_LT(d.Cell(0, 1).GetItem(0)->StyleNo, d.Style.TextStyles().Count());
}

TEST(TableChanges, SubDocumentNavigation) {
  TTableDoc d(2, 2);
  // Cell (1,0) now spans two columns and covers (1,1), so the walk below meets three cells and not
  // four.
  d.Table->MergeCells(1, 0, 2, 1, true);
  // Holds the position between calls, which is why the Next steps can pass a null current cell.
  // Stepping past the last cell releases it.
  std::unique_ptr<TZVTableStoreSubZVData> loc;
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdFirst, nullptr, loc), &d.Cell(0, 0));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdNext, nullptr, loc), &d.Cell(0, 1));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdNext, nullptr, loc), &d.Cell(1, 0));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdNext, nullptr, loc), nullptr);
  EXPECT_EQ(loc, nullptr);
  // The last position is covered: the cell before it.
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdLast, nullptr, loc), &d.Cell(1, 0));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdPrev, &d.Cell(1, 0), loc), &d.Cell(0, 1));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdChosenUp, nullptr, loc), nullptr);
  d.Table->Select(0, 0, 1, 1);
  // Going up starts from the bottom of the selection. Its last corner (1,1) is covered, so the
  // cell that covers it is returned. Going down starts at (0,0).
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdChosenUp, nullptr, loc), &d.Cell(1, 0));
  EXPECT_EQ(d.Table->GetSubZVData(false, TZVSubZVDataPos::zvdChosenDown, nullptr, loc), &d.Cell(0, 0));
}

}  // namespace
