// Pages of the report helper as the ZVF page save takes them: the items of each page, the printed
// parts of a table that crosses pages (its heading rows repeated, its rows split where the table
// allows it, the cell pages a split row continues), and each page saved and read back.
#include <gtest/gtest.h>

#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvtable.h"
#include "platform/canvas/zvdisplaylist.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::doclayout {
namespace {

using namespace vlx::model;

// A paragraph, a table of aRows rows and two columns whose first two rows are its heading, and a
// paragraph after it. Row aTallRow holds twenty lines in its first cell.
struct TTableDoc {
  TZVReportHelper Report;
  TCustomZVData& Data = Report.Document();
  TZVTableItemInfo* Table = nullptr;

  TTableDoc(int aRows, int aTallRow) {
    Report.Style()->ListStyles().Clear();
    auto table = std::make_unique<TZVTableItemInfo>(aRows, 2, &Data);
    table->SetHeadingRowCount(2);
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < 2; ++c) {
        TZVTableCellData& cell = *table->Cells(r, c);
        cell.Clear();
        if (r < 2) {
          cell.AddNL(QStringLiteral("Heading %1.%2").arg(r + 1).arg(c + 1), 0, 0);
        } else if (r == aTallRow && c == 0) {
          for (int l = 1; l <= 20; ++l) cell.AddNL(QStringLiteral("Tall line %1").arg(l), 0, 0);
        } else {
          cell.AddNL(QStringLiteral("Row %1 cell %2").arg(r).arg(c + 1), 0, 0);
        }
      }
    Table = table.get();
    Data.AddNL(QStringLiteral("Before the table."), 0, 0);
    Data.AddItem({}, std::move(table));
    Data.AddNL(QStringLiteral("After the table."), 0, 0);
  }
  int Paginate(int aHeight) {
    vlx::canvas::TZVDisplayListCanvas canvas(96);
    Report.Init(canvas, 400);
    int pages = 0;
    while (Report.FormatNextPage(aHeight)) EXPECT_LT(++pages, 1000) << "layout loops";
    return Report.GetPagesCount();
  }
  TZVPageSave Page(int aPageNo) {
    TZVPageSave page;
    EXPECT_TRUE(Report.GetPageSave(aPageNo, page));
    return page;
  }
};

// The page as ZVF, read into a document of its own.
struct TPageCopy {
  TZVStyle Style;
  TZVRootData Data{&Style};
  explicit TPageCopy(TCustomZVData& aBody, const TZVPageSave& aPage) {
    vlx::rtl::TBytesStream out;
    EXPECT_TRUE(vlx::formats::SaveZVFPageToStream(aBody, out, aPage, true));
    vlx::rtl::TBytesStream in(out.Bytes());
    TColor color = clNone;
    vlx::rtl::TReadWarnings warnings;
    EXPECT_TRUE(vlx::formats::LoadZVFFromStream(Data, in, color, nullptr, nullptr, warnings));
  }
  TZVTableItemInfo* Table() {
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<TZVTableItemInfo*>(Data.GetItem(i))) return t;
    return nullptr;
  }
  QString CellText(int aRow, int aCol) {
    TZVTableCellData* cell = Table()->Cells(aRow, aCol);
    QStringList texts;
    for (int i = 0; cell && i < cell->ItemCount(); ++i) texts << cell->GetItemTextW(i);
    return texts.join(QLatin1Char('|'));
  }
};

class PrintPartsTest : public ::testing::Test {
 protected:
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
};

TEST_F(PrintPartsTest, ATableOfTwoHundredRowsIsCutIntoPartsThatRepeatItsHeading) {
  TTableDoc d(200, 60);
  const int pages = d.Paginate(500);
  ASSERT_GE(pages, 5);
  int nextRow = 2;  // the body rows come in order, each on the page after the one before
  bool sawSplit = false;
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(::testing::Message() << "page " << p);
    const TZVPageSave page = d.Page(p);
    const TZVTablePrintPart* part = page.StartPart ? page.StartPart : page.EndPart;
    if (p == 1) {
      // The paragraph before, then the table from its start.
      EXPECT_EQ(page.StartItemNo, 0);
      EXPECT_FALSE(page.StartPart);
      ASSERT_TRUE(page.EndPart);
      EXPECT_EQ(page.EndPart->FirstRow, 0);
      nextRow = page.EndPart->FirstRow + page.EndPart->RowCount;
      continue;
    }
    if (p == pages) {
      ASSERT_TRUE(page.StartPart);
      EXPECT_FALSE(page.EndPart);
      EXPECT_EQ(page.StartPart->FirstRow + page.StartPart->RowCount, 200);
      EXPECT_EQ(page.EndItemNo, 2);
    } else {
      // A page inside the table: one part opens and closes it.
      ASSERT_EQ(page.StartPart, page.EndPart);
    }
    ASSERT_TRUE(part);
    const bool continues = !part->TopCutLine.empty();
    // A split row goes on where it stopped; other parts start at the next row.
    EXPECT_EQ(part->FirstRow, continues ? nextRow - 1 : nextRow);
    if (continues) {
      sawSplit = true;
      EXPECT_EQ(part->FirstRow, 60);
      EXPECT_EQ(part->TopCutLine, (std::vector<int>{2, 2}));
    }
    nextRow = part->FirstRow + part->RowCount;
    ASSERT_EQ(part->ColWidths.size(), 2u);

    // Saved alone, the page holds the heading rows and the part's rows.
    TPageCopy copy(d.Data, page);
    ASSERT_TRUE(copy.Table());
    EXPECT_EQ(copy.Table()->RowCount(), 2 + part->RowCount);
    EXPECT_EQ(copy.CellText(0, 0), QStringLiteral("Heading 1.1"));
    EXPECT_EQ(copy.CellText(1, 1), QStringLiteral("Heading 2.2"));
    EXPECT_EQ(copy.Table()->HeadingRowCount(), 2);
  }
  EXPECT_TRUE(sawSplit);
}

TEST_F(PrintPartsTest, ASplitRowSavesEachPageOfItsCellsContent) {
  TTableDoc d(8, 4);
  const int pages = d.Paginate(260);
  ASSERT_GE(pages, 2);
  // The pages the tall row is on, with the lines of its tall cell on each.
  QStringList seen;
  for (int p = 1; p <= pages; ++p) {
    const TZVPageSave page = d.Page(p);
    const TZVTablePrintPart* part = page.StartPart ? page.StartPart : page.EndPart;
    if (!part || part->FirstRow > 4 || part->FirstRow + part->RowCount <= 4) continue;
    TPageCopy copy(d.Data, page);
    ASSERT_TRUE(copy.Table());
    const int heading = part->FirstRow > 0 ? 2 : 0;
    seen << copy.CellText(heading + 4 - part->FirstRow, 0);
    // The short cell beside it is whole on the row's first page and empty after.
    const QString beside = copy.CellText(heading + 4 - part->FirstRow, 1);
    EXPECT_EQ(beside, seen.size() == 1 ? QStringLiteral("Row 4 cell 2") : QString());
  }
  ASSERT_GE(seen.size(), 2);
  // Every line once, in order, over the pages.
  QStringList all;
  for (int l = 1; l <= 20; ++l) all << QStringLiteral("Tall line %1").arg(l);
  EXPECT_EQ(seen.join(QLatin1Char('|')), all.join(QLatin1Char('|')));
}

TEST_F(PrintPartsTest, RowsSplitAndHeadingsRepeatOnlyWhereTheTableAllows) {
  struct TCase {
    const char* Name;
    std::function<void(TZVTableItemInfo&)> SetUp;
    bool Split, Repeated;
  };
  const TCase cases[] = {
      {"defaults", [](TZVTableItemInfo&) {}, true, true},
      {"rows kept whole by the table",
       [](TZVTableItemInfo& t) { t.FPrintOptions.Exclude(TZVTablePrintOption::zvtoRowsSplit); }, false, true},
      {"the row kept together", [](TZVTableItemInfo& t) { t.Rows().Get(18)->KeepTogether = true; }, false, true},
      {"a cell reaching below the heading", [](TZVTableItemInfo& t) { t.Rows().MergeCells(1, 1, 1, 2, true, true); },
       true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The tall row fits on a page of its own, not in what is left of the first.
    TTableDoc d(30, 18);
    c.SetUp(*d.Table);
    const int pages = d.Paginate(450);
    bool split = false, repeated = false;
    for (int p = 1; p <= pages; ++p) {
      const TZVPageSave page = d.Page(p);
      const TZVTablePrintPart* part = page.StartPart ? page.StartPart : page.EndPart;
      split = split || (part && !part->TopCutLine.empty());
      if (p > 1 && part) {
        TPageCopy copy(d.Data, page);
        repeated = repeated || (copy.Table() && copy.CellText(0, 0) == QStringLiteral("Heading 1.1") &&
                                part->FirstRow >= 2);
      }
    }
    EXPECT_EQ(split, c.Split);
    EXPECT_EQ(repeated, c.Repeated);
  }
}

TEST_F(PrintPartsTest, ARowWithAPageBreakStartsAPartAndDeviceWidthsAreStored) {
  TTableDoc d(30, -1);
  d.Table->Rows().Get(10)->PageBreakBefore = true;
  ASSERT_EQ(d.Paginate(2000), 2);
  const TZVPageSave first = d.Page(1), second = d.Page(2);
  ASSERT_TRUE(first.EndPart);
  EXPECT_EQ(first.EndPart->RowCount, 10);
  ASSERT_TRUE(second.StartPart);
  EXPECT_EQ(second.StartPart->FirstRow, 10);
  EXPECT_EQ(second.StartPart->RowCount, 20);

  // Saved for a device, the part records its layout's widths.
  TZVPageSave page = second;
  TZVScreenAndDevice sad;
  sad.ppixDevice = 300;
  page.Sad = &sad;
  vlx::rtl::TBytesStream out;
  ASSERT_TRUE(vlx::formats::SaveZVFPageToStream(d.Data, out, page, true));
  const TZVTablePrintPart& part = *second.StartPart;
  ASSERT_EQ(part.ColWidths.size(), 2u);
  const QByteArray line = "\r\ncolwidths=300 " + QByteArray::number(part.TableWidth) + ' ' +
                          QByteArray::number(part.ColWidths[0]) + ' ' + QByteArray::number(part.ColWidths[1]) + "\r\n";
  EXPECT_TRUE(out.Bytes().contains(line)) << line.constData();
  EXPECT_GT(part.ColWidths[0], 150);
  EXPECT_NEAR(part.ColWidths[0] + part.ColWidths[1], part.TableWidth, 2);
}

TEST_F(PrintPartsTest, PagesOfParagraphsNameTheirItems) {
  TZVReportHelper report;
  TCustomZVData& data = report.Document();
  for (int i = 1; i <= 40; ++i) data.AddNL(QStringLiteral("Paragraph %1 of the body.").arg(i), 0, 0);
  vlx::canvas::TZVDisplayListCanvas canvas(96);
  report.Init(canvas, 400);
  while (report.FormatNextPage(200)) {}
  ASSERT_GE(report.GetPagesCount(), 3);
  int next = 0;
  for (int p = 1; p <= report.GetPagesCount(); ++p) {
    TZVPageSave page;
    ASSERT_TRUE(report.GetPageSave(p, page));
    EXPECT_EQ(page.StartItemNo, next);
    EXPECT_EQ(page.StartOffs, 1);
    EXPECT_EQ(page.EndOffs, data.GetOffsAfterItem(page.EndItemNo));
    next = page.EndItemNo + 1;
  }
  EXPECT_EQ(next, 40);
  TZVPageSave none;
  EXPECT_FALSE(report.GetPageSave(report.GetPagesCount() + 1, none));
}

}  // namespace
}  // namespace vlx::doclayout
