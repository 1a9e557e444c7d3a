// RTF tables built row by row: column boundaries shared by the rows, merged cells, a table split at
// its last row, content after the last row, and the borders, spacing, padding and widths derived
// from the rows.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvborders.h"
#include "document/model/zvitems.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;

TZVTableItemInfo* RowTableAt(TCustomZVData& aData, int aItem) {
  return aItem < aData.ItemCount() ? dynamic_cast<TZVTableItemInfo*>(aData.GetItem(aItem)) : nullptr;
}

QString RowCellText(TZVTableItemInfo& aTable, int aRow, int aCol) {
  TZVTableCellData* cell = aTable.Cells(aRow, aCol);
  if (!cell) return QStringLiteral("<none>");
  QString text;
  for (int i = 0; i < cell->ItemCount(); ++i) text += cell->GetItem(i)->ItemText;
  return text;
}

// The table's cells row by row: text and spans ("A", "AB:2x1" for two columns, one row), "-" for a
// covered position.
QString Grid(TZVTableItemInfo& aTable) {
  QStringList rows;
  for (int r = 0; r < aTable.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < aTable.ColCount(); ++c) {
      TZVTableCellData* cell = aTable.Cells(r, c);
      if (!cell) {
        cells << QStringLiteral("-");
        continue;
      }
      QString s = RowCellText(aTable, r, c);
      if (cell->ColSpan > 1 || cell->RowSpan > 1) s += QStringLiteral(":%1x%2").arg(cell->ColSpan).arg(cell->RowSpan);
      cells << s;
    }
    rows << cells.join(u',');
  }
  return rows.join(u'|');
}

TEST(RtfTables, RowsOnSharedBoundaries) {
  const struct {
    const char* Rtf;
    const char* Grid;
  } cases[] = {
      {"\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\cellx1000\\cellx2000\\intbl C\\cell "
       "D\\cell\\row",
       "A,B|C,D"},
      // A boundary between two of the first row's: a new column, the first row's cell spans it.
      {"\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\cellx500\\cellx2000\\intbl C\\cell "
       "D\\cell\\row",
       "A:2x1,-,B|C,D:2x1,-"},
      // Boundaries 1 twip apart are one.
      {"\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\cellx1001\\cellx1999\\intbl C\\cell "
       "D\\cell\\row",
       "A,B|C,D"},
      // A row reaching further right adds a column.
      {"\\trowd\\cellx1000\\intbl A\\cell\\row\\trowd\\cellx1000\\cellx2000\\intbl B\\cell C\\cell\\row", "A,|B,C"},
      // A row starting further left.
      {"\\trowd\\trleft500\\cellx1000\\intbl A\\cell\\row\\trowd\\trleft0\\cellx1000\\intbl B\\cell\\row",
       ",A|B:2x1,-"},
      // Vertically merged cells.
      {"\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl"
       "\\cell C\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell D\\cell\\row",
       "A:1x3,B|-,C|-,D"},
  };
  for (const auto& c : cases) {
    TDoc d;
    ASSERT_EQ(d.Read(QByteArray("{\\rtf1") + c.Rtf + "}"), TZVRTFErrorCode::rtf_ec_OK) << c.Rtf;
    TZVTableItemInfo* t = RowTableAt(d.Data, 0);
    ASSERT_NE(t, nullptr) << c.Rtf;
    EXPECT_EQ(Grid(*t), QString::fromUtf8(c.Grid)) << c.Rtf;
  }
}

TEST(RtfTables, WidthsHeightsAndMergedHeights) {
  TDoc d;
  d.Sheet.ConvertToTwips();
  ASSERT_EQ(d.Read("{\\rtf1\\trowd\\trrh300\\clvmgf\\cellx1000\\cellx3000\\intbl A\\cell B\\cell\\row"
                   "\\trowd\\trrh200\\clvmrg\\cellx1000\\cellx3000\\intbl\\cell C\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  TZVTableItemInfo* t = RowTableAt(d.Data, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->ColCount(), 2);
  EXPECT_EQ(t->Cells(0, 0)->RowSpan, 2);
  EXPECT_EQ(t->Cells(0, 0)->BestHeight, 500);
  EXPECT_EQ(t->Cells(0, 1)->BestWidth, 2000);
  EXPECT_EQ(t->BestWidth(), 0);
  TDoc explicitWidth;
  explicitWidth.Sheet.ConvertToTwips();
  explicitWidth.Props().ExplicitTableWidth = true;
  ASSERT_EQ(explicitWidth.Read("{\\rtf1\\trowd\\trleft100\\cellx1000\\cellx3000\\intbl A\\cell B\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(RowTableAt(explicitWidth.Data, 0)->BestWidth(), 2900);
}

TEST(RtfTables, BordersPaddingAndSpacingFromTheRows) {
  TDoc d;
  d.Sheet.ConvertToTwips();
  d.Props().AutoHideTableGridLines = true;
  const QByteArray cell =
      "\\clbrdrl\\brdrs\\brdrw30\\brdrcf1\\clbrdrt\\brdrs\\brdrw30\\brdrcf1"
      "\\clbrdrr\\brdrs\\brdrw30\\brdrcf1\\clbrdrb\\brdrs\\brdrw30\\brdrcf1";
  const QByteArray row = "\\trowd\\trpaddl100\\trpaddfl3\\trpaddr100\\trpaddfr3\\trpaddt40\\trpaddft3" + cell +
                         "\\cellx1000" + cell + "\\cellx2000";
  ASSERT_EQ(d.Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}" + row + "\\intbl A\\cell B\\cell\\row" + row +
                   "\\intbl C\\cell D\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  TZVTableItemInfo* t = RowTableAt(d.Data, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FCellHPadding, 100);
  EXPECT_EQ(t->FCellVPadding, 20);  // top 40 and an unset bottom
  EXPECT_EQ(t->FCellBorderStyle, TZVTableBorderStyle::zvtbColor);
  EXPECT_EQ(t->Cells(0, 0)->BorderColor, clRed);
  EXPECT_TRUE(t->Cells(0, 0)->VisibleBorders().Left());
  // The inner sides give the cell border width; the outer ones the table's.
  EXPECT_EQ(t->FCellBorderWidth, 30);
  EXPECT_TRUE(t->FOptions.Contains(TZVTableOption::zvtoHideGridLines));
  TDoc single;
  single.Sheet.ConvertToTwips();
  single.Props().UseSingleCellPadding = true;
  ASSERT_EQ(single.Read("{\\rtf1" + row + "\\intbl A\\cell B\\cell\\row}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(RowTableAt(single.Data, 0)->FCellHPadding, 60);  // (100 + 100 + 40 + 0) / 4
  EXPECT_EQ(RowTableAt(single.Data, 0)->FCellVPadding, 60);
}

TEST(RtfTables, LastRowContentAfterTheRowAndPageBreaks) {
  // A row marked as the last one, then more cells: a new table with the cell text already read.
  TDoc split;
  ASSERT_EQ(split.Read("{\\rtf1\\trowd\\lastrow\\cellx1000\\intbl A\\cell\\row"
                       "\\trowd\\cellx1000\\intbl B\\cell\\row\\pard after\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_NE(RowTableAt(split.Data, 0), nullptr);
  ASSERT_NE(RowTableAt(split.Data, 1), nullptr);
  EXPECT_EQ(Grid(*RowTableAt(split.Data, 0)), QStringLiteral("A"));
  EXPECT_EQ(Grid(*RowTableAt(split.Data, 1)), QStringLiteral("B"));
  // Content after the last row mark keeps the table open; the end of the input closes it and the
  // content follows the table.
  TDoc open;
  ASSERT_EQ(open.Read("{\\rtf1\\trowd\\cellx1000\\intbl A\\cell\\row\\intbl loose}"), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(open.Data.ItemCount(), 2);
  EXPECT_EQ(Grid(*RowTableAt(open.Data, 0)), QStringLiteral("A"));
  EXPECT_EQ(open.Data.GetItem(1)->ItemText, QStringLiteral("loose"));
  // A page break before the first paragraph of a row's first cell is the row's; in a later cell not.
  TDoc breaks;
  ASSERT_EQ(breaks.Read("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row"
                        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl\\pagebb C\\cell D\\cell\\row"
                        "\\trowd\\cellx1000\\cellx2000\\pard\\intbl E\\cell\\pagebb F\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  TZVTableItemInfo* t = RowTableAt(breaks.Data, 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RowCount(), 3);
  EXPECT_FALSE(t->Rows()[0]->PageBreakBefore);
  EXPECT_TRUE(t->Rows()[1]->PageBreakBefore);
  EXPECT_FALSE(t->Rows()[2]->PageBreakBefore);
}

TEST(RtfTables, RowsOnEverChangingBoundariesKeepTheirText) {
  // Every row brings boundaries of its own: the grid stays bounded (the table splits, boundaries
  // join) and no cell's text is lost.
  QByteArray rtf = "{\\rtf1";
  unsigned seed = 7;
  const auto next = [&seed](int aRange) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(aRange));
  };
  const int rows = 3000;
  for (int r = 0; r < rows; ++r) {
    rtf += "\\trowd\\trleft" + QByteArray::number(next(1000) - 500);
    int x = 0;
    for (int c = 0; c < 3; ++c) rtf += "\\cellx" + QByteArray::number(x += 1 + next(3000));
    rtf += "\\intbl a\\cell b\\cell c\\cell\\row";
  }
  rtf += "}";
  TDoc d;
  ASSERT_EQ(d.Read(rtf), TZVRTFErrorCode::rtf_ec_OK);
  int texts = 0, tables = 0;
  for (int i = 0; i < d.Data.ItemCount(); ++i)
    if (TZVTableItemInfo* t = RowTableAt(d.Data, i)) {
      ++tables;
      EXPECT_LE(static_cast<long long>(t->RowCount()) * t->ColCount(), 100000);
      for (int r = 0; r < t->RowCount(); ++r)
        for (int c = 0; c < t->ColCount(); ++c)
          if (t->Cells(r, c)) texts += RowCellText(*t, r, c).size();
    }
  EXPECT_GE(tables, 1);
  EXPECT_EQ(texts, 3 * rows);
  // Each cut is named once per table.
  const QString warnings = d.Props().Warnings.ToLines().join(u'\n');
  EXPECT_TRUE(warnings.contains(QStringLiteral("the further ones join the nearest one"))) << warnings.toStdString();
  EXPECT_LT(d.Props().Warnings.Total(), 2 * tables + 2);
}

TEST(RtfTables, CellsPastTheLimitAndBoundariesAtTheLargestValue) {
  // A row of more cells than a table holds: the content of the rest goes into the last cell, with
  // a warning at the offset of the first cell left over.
  QByteArray wide = "{\\rtf1\\trowd";
  for (int c = 1; c <= 1002; ++c) wide += "\\cellx" + QByteArray::number(c * 10);
  wide += "\\intbl";
  for (int c = 1; c <= 1002; ++c) wide += " " + QByteArray::number(c % 10) + "\\cell";
  wide += "\\row}";
  TDoc d;
  ASSERT_EQ(d.Read(wide), TZVRTFErrorCode::rtf_ec_OK);
  TZVTableItemInfo* t = RowTableAt(d.Data, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ColCount(), 1000);
  EXPECT_EQ(RowCellText(*t, 0, 999), QStringLiteral("012"));
  ASSERT_EQ(d.Props().Warnings.Total(), 1);
  const vlx::rtl::TReadWarning& w = d.Props().Warnings.Items()[0];
  EXPECT_EQ(w.Kind, vlx::rtl::TReadWarningKind::Truncated);
  EXPECT_EQ(w.Text, QStringLiteral("A table row has more than 1000 cells; the content of the further ones goes into the "
                                   "last cell"));
  EXPECT_GT(w.Position.Offset, wide.indexOf("\\intbl"));

  // Boundaries at the largest twip value, in one row and merged over two.
  TDoc big;
  ASSERT_EQ(big.Read("{\\rtf1\\trowd\\cellx2147483647\\clvmgf\\cellx2147483647\\intbl a\\cell b\\cell\\row"
                     "\\trowd\\cellx2147483647\\clvmrg\\cellx2147483647\\intbl c\\cell\\cell\\row}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_NE(RowTableAt(big.Data, 0), nullptr);
  EXPECT_TRUE(big.Props().Warnings.IsEmpty());
}

}  // namespace
