// Documents of the model laid out in pages by the report helper: golden display lists of small
// fixtures (VLX_UPDATE_GOLDENS=1 rewrites them for review), page numbers of items, events on
// every canvas, and the fonts the pinned configuration gives.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include "document/layout/zvfontmeasurer.h"
#include "document/layout/zvreporthelper.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvseq.h"
#include "document/model/zvtable.h"
#include "platform/canvas/zvdisplaylist.h"
#include "platform/canvas/zvrastercanvas.h"
#include "tests/document/golden/golden.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::doclayout {
namespace {

using namespace vlx::model;
using vlx::canvas::TZVDisplayListCanvas;

// Both the layout column and the PNG pages take this width, in pixels at 96 dpi. The goldens
// record positions laid out in it, so another width changes them.
constexpr int kPageWidth = 500;

// Text on the raster painter needs a Qt Gui application.
QGuiApplication& App() {
  // QGuiApplication keeps referring to argc and argv for as long as it lives, so these are static
  // like the application itself. The statics are set up on the first call only, so every test
  // shares one application.
  static int argc = 1;
  static char name[] = "test_document_layout";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// A report with its style sheet and document opened up for a test to fill. The order of use is
// styles and items first, then Paginate, then Dump or GetPageNo, which work from the finished
// pages. Style and Data are references into Report, so Report has to stay declared before them,
// and a copy would still refer to the original's sheet and document.
struct TPagedDoc {
  TZVReportHelper Report;
  TZVStyle& Style = *Report.Style();
  TCustomZVData& Data = Report.Document();

  // Appends a style and lets the caller set it up in place. The result is its index in the sheet,
  // the number that AddNL takes as its last argument.
  int ParaStyle(const std::function<void(TParaInfo&)>& aSetUp) {
    TParaInfo& p = Style.ParaStyles().Add();
    aSetUp(p);
    return Style.ParaStyles().Count() - 1;
  }
  // The counterpart of ParaStyle for text: the index returned is the style number that AddNL takes
  // as its second argument.
  int TextStyle(const QString& aFont, int aSize, TFontStyles aStyle = {}) {
    TFontInfo& f = Style.TextStyles().Add();
    f.SetFontName(aFont);
    f.SetSize(aSize);
    f.SetStyle(aStyle);
    return Style.TextStyles().Count() - 1;
  }
  // Lays the document out in pages of aHeight; the number of pages.
  int Paginate(int aHeight) {
    // The layout is measured against a recorder at 96 dpi, the same resolution as the canvases
    // that Dump draws on, so the positions found here hold there too.
    TZVDisplayListCanvas canvas(96);
    Report.Init(canvas, kPageWidth);
    // This count only bounds the loop; the result is the report's own page count.
    int pages = 0;
    while (Report.FormatNextPage(aHeight)) EXPECT_LT(++pages, 500) << "layout loops";
    return Report.GetPagesCount();
  }
  // Every page's display list; with VLX_LAYOUT_PNG_DIR set, also each page as "<name>-<page>.png".
  QString Dump(int aHeight, const QString& aName = QString()) {
    QStringList lines;
    const QString pngDir = qEnvironmentVariable("VLX_LAYOUT_PNG_DIR");
    // Pages are numbered from 1, here as in GetPageNo and FooterFor.
    for (int p = 1; p <= Report.GetPagesCount(); ++p) {
      // A new recorder for each page keeps the list under one "== page" heading free of the
      // entries of the page before.
      TZVDisplayListCanvas canvas(96);
      Report.DrawPageAt(0, 0, p, canvas, false, aHeight);
      lines << QStringLiteral("== page %1").arg(p);
      lines << canvas.Dump();
      if (!pngDir.isEmpty() && !aName.isEmpty()) {
        // The picture is cut at 1000 pixels, so a test that paginates with a very tall page
        // doesn't allocate a huge image. The display list isn't cut.
        QImage page(kPageWidth, std::min(aHeight, 1000), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
          // The picture is replayed from the recorded list instead of drawn again, so it shows
          // exactly what the golden compares. The inner block destroys the raster canvas before
          // the image is saved.
          vlx::canvas::TZVRasterCanvas raster(page, 96);
          canvas.Replay(raster);
        }
        // The first call fills %1 and %2 together and the second fills %3, so page 2 of "toc" is
        // saved as toc-2.png.
        page.save(QStringLiteral("%1/%2-%3.png").arg(pngDir, aName).arg(p));
      }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  }
};

// Adds one paragraph per number, counting from 1, in text style 0 and paragraph style 0. In an
// empty document line i becomes item i - 1, so Filler(d, 5) makes items 0 to 4, and the tests rely
// on that when they ask for page numbers.
void Filler(TPagedDoc& d, int aCount, const QString& aPrefix = QStringLiteral("Body line")) {
  for (int i = 1; i <= aCount; ++i) d.Data.AddNL(QStringLiteral("%1 %2.").arg(aPrefix).arg(i), 0, 0);
}

// A table-of-contents paragraph style: a right tab at 400 with a "." leader.
int TocStyle(TPagedDoc& d) {
  return d.ParaStyle([](TParaInfo& p) {
    TZVTabInfo& tab = p.Tabs().Add();
    tab.SetPosition(400);
    tab.SetAlign(TZVTabAlign::zvtaRight);
    tab.SetLeader(QStringLiteral("."));
  });
}

// One line of contents is three items: the title opens a paragraph in aStyle, and the tab and the
// page number continue it, which is what paragraph style -1 stands for.
void TocLine(TPagedDoc& d, int aStyle, const QString& aTitle, const QString& aPage) {
  d.Data.AddNL(aTitle, 0, aStyle);
  d.Data.AddTab(0, -1);
  d.Data.AddNL(aPage, 0, -1);
}

::testing::AssertionResult MatchesLayoutGolden(const QString& aName, const QString& aDump) {
  // The name "toc" leads to toc.displaylist.txt in the golden directory, which the build passes in
  // as a string macro. The comparison is made on UTF-8 bytes.
  return vlx::testing::MatchesGolden(
      QStringLiteral(VLX_LAYOUT_GOLDEN_DIR "/") + aName + QStringLiteral(".displaylist.txt"), aDump.toUtf8());
}

// Members are initialised when the fixture is constructed, ahead of SetUp, so in the first test to
// run the pinned fonts are requested before the application is created. Keep that order when
// adding members.
class ReportHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
  TZVLayoutSeams Seams;
};

// The page numbers have one and two digits on purpose: right-aligned at the same stop, "7" and
// "12" start at different places and end at the same one.
TEST_F(ReportHelperTest, TocLineWithRightTabAndDotLeader) {
  TPagedDoc d;
  const int toc = TocStyle(d);
  TocLine(d, toc, QStringLiteral("1. Introduction"), QStringLiteral("7"));
  TocLine(d, toc, QStringLiteral("2. Getting started"), QStringLiteral("12"));
  ASSERT_EQ(d.Paginate(600), 1);
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("toc"), d.Dump(600, QStringLiteral("toc"))));
}

// Tab stops count from the text column's left edge: an indented line's right tab still ends
// at 400, on the line of its title.
TEST_F(ReportHelperTest, IndentedTocLineKeepsItsNumberAtTheStop) {
  TPagedDoc d;
  const int toc = TocStyle(d);
  // The tab is the same as in TocStyle and only the indent is added. Were the stop counted from
  // the indent, this number would end at 440 instead of 400.
  const int indented = d.ParaStyle([](TParaInfo& p) {
    p.SetLeftIndent(40);
    TZVTabInfo& tab = p.Tabs().Add();
    tab.SetPosition(400);
    tab.SetAlign(TZVTabAlign::zvtaRight);
    tab.SetLeader(QStringLiteral("."));
  });
  TocLine(d, toc, QStringLiteral("1. Introduction"), QStringLiteral("7"));
  TocLine(d, indented, QStringLiteral("1.1 Installing"), QStringLiteral("8"));
  ASSERT_EQ(d.Paginate(600), 1);
  const QString dump = d.Dump(600, QStringLiteral("toc-indented"));
  // Both numbers end at the stop: "7" and "8" are as wide.
  const QStringList numbers =
      dump.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^text \\S+ \\S+ \"[78]\"")));
  // The pattern wants the closing quote right after the digit, so it finds the two page numbers
  // and passes over titles such as "1.1 Installing".
  ASSERT_EQ(numbers.size(), 2) << dump.toStdString();
  // Field 1 of a "text" entry, counting from 0, is its horizontal position. Equal starts mean
  // equal ends here, since the two digits have the same width.
  EXPECT_EQ(numbers[0].section(u' ', 1, 1), numbers[1].section(u' ', 1, 1)) << dump.toStdString();
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("toc-indented"), dump));
}

// A paragraph border draws the sides it shows: none (a heading's border of width 1 with every
// side hidden), the bottom alone, all four as a frame.
TEST_F(ReportHelperTest, ParagraphBorderDrawsItsVisibleSidesOnly) {
  TPagedDoc d;
  // Each call adds a style of its own, so the three paragraphs differ in their visible sides and
  // in nothing else. The arguments run left, top, right, bottom.
  auto bordered = [&](bool aLeft, bool aTop, bool aRight, bool aBottom) {
    return d.ParaStyle([&](TParaInfo& p) {
      p.Border().SetStyle(TZVBorderStyle::zvbSingle);
      p.Border().SetWidth(1);
      p.Border().SetColor(clRed);
      p.Border().VisibleBorders().SetValues(aLeft, aTop, aRight, aBottom);
    });
  };
  d.Data.AddNL(QStringLiteral("No side shown."), 0, bordered(false, false, false, false));
  d.Data.AddNL(QStringLiteral("Bottom only."), 0, bordered(false, false, false, true));
  d.Data.AddNL(QStringLiteral("Framed."), 0, bordered(true, true, true, true));
  ASSERT_EQ(d.Paginate(600), 1);
  const QString dump = d.Dump(600, QStringLiteral("border-sides"));
  // Three bordered paragraphs give a single rectangle: the frame is one shape and not four lines,
  // and neither the hidden border nor the bottom line may add another.
  EXPECT_EQ(dump.count(QStringLiteral("rectangle")), 1) << dump.toStdString();
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("border-sides"), dump));
}

TEST_F(ReportHelperTest, KeepWithNextHeadingMovesWithItsParagraph) {
  TPagedDoc d;
  const int heading = d.ParaStyle([](TParaInfo& p) {
    p.SetOptions({TZVParaOption::zvpaoKeepWithNext});
    p.SetSpaceBefore(6);
  });
  // Bold 14 point text makes the heading taller than a body line, so it takes up more of the 30
  // pixels left under the filler.
  const int big = d.TextStyle(QStringLiteral("Arial"), 14, {TFontStyle::fsBold});
  Filler(d, 5);
  d.Data.AddNL(QStringLiteral("Chapter two"), big, heading);
  d.Data.AddNL(QStringLiteral("The chapter's first paragraph."), 0, 0);
  // Room for the filler and the heading, not for the paragraph after it.
  ASSERT_EQ(d.Paginate(5 * 16 + 30), 2);
  // Items 0 to 4 are the filler, 5 is the heading and 6 its paragraph. A body line is 16 pixels
  // high, so the filler takes 80 of the 110. The heading would fit in the rest, but it has to
  // follow item 6 to page 2, while item 4 stays behind.
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 5, 1), 2);
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 4, 1), 1);
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("keepwithnext"), d.Dump(5 * 16 + 30, QStringLiteral("keepwithnext"))));
}

TEST_F(ReportHelperTest, TableCrossingAPageRepeatsItsHeadingRow) {
  TPagedDoc d;
  auto table = std::make_unique<TZVTableItemInfo>(7, 3, &d.Data);
  table->SetHeadingRowCount(1);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 3; ++c) {
      TZVTableCellData& cell = *table->Cells(r, c);
      // The cell is emptied first so that the text added next is its item 0, the item that
      // GetPageNo is asked about below.
      cell.Clear();
      cell.AddNL(r == 0 ? QStringLiteral("Column %1").arg(c + 1) : QStringLiteral("Row %1, cell %2").arg(r).arg(c + 1),
                 0, 0);
    }
  // The pointer is taken before the move, after which the document owns the table. It can be used
  // for as long as d lives.
  TZVTableItemInfo* t = table.get();
  d.Data.AddNL(QStringLiteral("Before the table."), 0, 0);
  d.Data.AddItem({}, std::move(table));
  d.Data.AddNL(QStringLiteral("After the table."), 0, 0);
  ASSERT_EQ(d.Paginate(110), 2);
  // The last row lands on page 2. The heading row is drawn there again, yet its cells still report
  // page 1, where the row itself stands.
  EXPECT_EQ(d.Report.GetPageNo(t->Cells(6, 0), 0, 1), 2);
  EXPECT_EQ(d.Report.GetPageNo(t->Cells(0, 0), 0, 1), 1);
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("table"), d.Dump(110, QStringLiteral("table"))));
}

// Formatted through the layout, a table gets the column and row sizes the Word and RTF writers
// read (they failed on a table of a report).
TEST_F(ReportHelperTest, TableFormattedByTheLayoutKeepsItsSizes) {
  TPagedDoc d;
  auto table = std::make_unique<TZVTableItemInfo>(3, 2, &d.Data);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      // Only row 1 gets text too long for a column of about 100 pixels, so it has to come out
      // higher than row 0.
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(r == 1 ? QStringLiteral("A longer cell that wraps in its column") : QStringLiteral("x"),
                                0, 0);
    }
  TZVTableItemInfo* t = table.get();
  d.Data.AddItem({}, std::move(table));
  // The table is formatted directly at a width of 200, without paginating the report. The sizes
  // checked below must be filled in by this call alone.
  t->EnsureFormatted(d.Data, 200);
  const TZVTableItemFormattingInfo& fmt = t->Fmt;
  ASSERT_EQ(fmt.ColWidths.Count(), 2);
  ASSERT_EQ(fmt.ColStarts.Count(), 2);
  ASSERT_EQ(fmt.RowHeights.Count(), 3);
  ASSERT_EQ(fmt.RowStarts.Count(), 3);
  // Starts are running sums: a column begins where the one before it ends, and the same holds for
  // the rows below.
  EXPECT_EQ(fmt.ColStarts.Get(1), fmt.ColStarts.Get(0) + fmt.ColWidths.Get(0));
  // The columns may miss the 200 asked for by up to 2 pixels, but FWidth has to be their exact
  // sum.
  EXPECT_NEAR(fmt.ColWidths.Get(0) + fmt.ColWidths.Get(1), 200, 2);
  EXPECT_EQ(fmt.FWidth, fmt.ColWidths.Get(0) + fmt.ColWidths.Get(1));
  EXPECT_GT(fmt.RowHeights.Get(1), fmt.RowHeights.Get(0));  // the wrapped row
  EXPECT_EQ(fmt.RowStarts.Get(2), fmt.RowStarts.Get(1) + fmt.RowHeights.Get(1));
  EXPECT_EQ(fmt.FHeight, fmt.RowStarts.Get(2) + fmt.RowHeights.Get(2));
}

// A table of 60 % of the page with a 3-pixel border of its own, and a table in one of its cells.
TEST_F(ReportHelperTest, NestedTableInATableOfItsOwnWidthAndBorder) {
  TPagedDoc d;
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &d.Data);
  // A negative best width is a percentage: -60 gives 60 % of the 500 pixel column, which is 300.
  table->SetBestWidth(-60);
  table->SetBorderWidth(3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      TZVTableCellData& cell = *table->Cells(r, c);
      cell.Clear();
      cell.AddNL(QStringLiteral("Cell %1.%2").arg(r + 1).arg(c + 1), 0, 0);
    }
  TZVTableCellData& host = *table->Cells(1, 1);
  // The inner table is created with the host cell as its parent document, and must be added to
  // that same cell.
  auto inner = std::make_unique<TZVTableItemInfo>(2, 1, &host);
  for (int r = 0; r < 2; ++r) {
    inner->Cells(r, 0)->Clear();
    inner->Cells(r, 0)->AddNL(QStringLiteral("Inner %1").arg(r + 1), 0, 0);
  }
  TZVTableItemInfo* nested = inner.get();
  host.AddItem({}, std::move(inner));
  host.AddNL(QStringLiteral("Below the inner table."), 0, 0);
  d.Data.AddNL(QStringLiteral("Before the table."), 0, 0);
  d.Data.AddItem({}, std::move(table));
  d.Data.AddNL(QStringLiteral("After the table."), 0, 0);
  ASSERT_EQ(d.Paginate(400), 1);
  // The page is looked up through two levels, from a cell of the inner table through the host cell
  // to the body.
  EXPECT_EQ(d.Report.GetPageNo(nested->Cells(1, 0), 0, 1), 1);
  const QString dump = d.Dump(400, QStringLiteral("nested-table"));
  // These texts are checked apart from the golden, so a nested table that vanishes still fails the
  // test after the goldens have been rewritten.
  for (const char* text : {"Inner 1", "Inner 2", "Below the inner table."})
    EXPECT_TRUE(dump.contains(QString::fromLatin1(text))) << text;
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("nested-table"), dump));
}

// A line whose footnote no longer fits under it moves to the next page with its note.
TEST_F(ReportHelperTest, FootnoteAtTheFootOfItsPage) {
  TPagedDoc d;
  Filler(d, 5);
  d.Data.AddNL(QStringLiteral("See the note"), 0, 0);
  auto note = std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 0, false);
  TZVFootnoteItemInfo* f = note.get();
  // The note has a document of its own: item 0 is the reference mark and item 1 the text, which
  // continues the mark's paragraph.
  f->Document().AddItem({}, std::make_unique<TZVNoteReferenceItemInfo>(&f->Document()));
  f->Document().AddNL(QStringLiteral(" The note's text."), 0, -1);
  d.Data.AddItem({}, std::move(note));
  // AddItem takes no paragraph style, so this flag is what puts the note's mark on the line of
  // "See the note" instead of in a paragraph of its own.
  d.Data.GetItem(d.Data.ItemCount() - 1)->SetSameAsPrev(true);
  // Items 0 to 4 are the filler and 5 is the sentence, so the mark is item 6.
  const int reference = d.Data.ItemCount() - 1;
  Filler(d, 5, QStringLiteral("More"));
  // Notes are numbered before the layout, so that the marks are measured with their final text.
  if (auto* list = d.Data.GetSeqList(false)) list->RecalcCounters(0, true);
  // At 16 pixels a line, the five filler lines take 80 of the 100. The line with the mark would
  // still fit at 96, but its note would not, so both go to page 2. There the five "More" lines
  // would bring the text to 96 again, and the note's space pushes the rest to page 3.
  ASSERT_EQ(d.Paginate(100), 3);
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, reference, 0), 2);
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 4, 0), 1);
  EXPECT_EQ(d.Report.GetPageNo(&f->Document(), 1, 1), 2);
  const QString dump = d.Dump(100, QStringLiteral("footnote"));
  // The note is drawn on the page of its reference only, not again on the page after it.
  EXPECT_EQ(dump.count(QStringLiteral("The note's text.")), 1) << dump.toStdString();
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("footnote"), dump));
}

TEST_F(ReportHelperTest, PicturePageBreakAndList) {
  TPagedDoc d;
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(qRgb(10, 120, 200));
  auto png = std::make_unique<TZVPngImage>();
  png->SetImage(image);
  d.Data.AddNL(QStringLiteral("A picture:"), 0, 0);
  d.Data.AddPicture(QStringLiteral("blue"), std::move(png), -1, TZVVAlign::zvvaBaseline);
  d.Data.AddNL(QStringLiteral("After a page break."), 0, 0);
  // At this point the last item is number 2, after the caption and the picture, so the break falls
  // in front of "After a page break."
  d.Data.SetPageBreaksBeforeItems(d.Data.ItemCount() - 1, true);
  // With the sheet's list styles cleared, the one added next has index 0, the number the markers
  // are built with.
  d.Style.ListStyles().Clear();
  TZVListInfo& list = d.Style.ListStyles().Add();
  TZVListLevel& level = list.AddLevel();
  level.ListType = TZVListType::zvlstDecimal;
  level.FormatString = QStringLiteral("%0:s.");
  level.LeftIndent = 24;
  for (const char* text : {"apples", "pears", "plums"}) {
    // The marker opens the paragraph and the text follows it with -1, so both share one line.
    d.Data.AddItem({}, std::make_unique<TZVMarkerItemInfo>(&d.Data, 0, 0, 1, false));
    d.Data.AddNL(QString::fromLatin1(text), 0, -1);
  }
  // The whole content would fit in 400 pixels, so the second page comes from the forced break
  // alone.
  ASSERT_EQ(d.Paginate(400), 2);
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 1, 0), 1);
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 2, 1), 2);
  EXPECT_TRUE(
      MatchesLayoutGolden(QStringLiteral("picture-break-list"), d.Dump(400, QStringLiteral("picture-break-list"))));
}

TEST_F(ReportHelperTest, FooterCountsTheBodysPages) {
  TPagedDoc body;
  Filler(body, 9);
  // Nine lines at three to a page give 3 pages. The body is paginated before its footer is drawn
  // because the page count field needs the finished total.
  ASSERT_EQ(body.Paginate(3 * 16), 3);
  TPagedDoc footer;
  footer.Data.AddNL(QStringLiteral("Page "), 0, 0);
  footer.Data.AddItem({}, std::make_unique<TZVPageNumberItemInfo>(&footer.Data, TZVPageNumberType::zvpntDefault, 0));
  // The two fields join the line through this flag and the text between them through -1. The
  // footer is thus one paragraph of items 0 to 3.
  footer.Data.GetItem(1)->SetSameAsPrev(true);
  footer.Data.AddNL(QStringLiteral(" of "), 0, -1);
  footer.Data.AddItem({}, std::make_unique<TZVPageCountItemInfo>(&footer.Data, TZVPageNumberType::zvpntDefault, 0));
  footer.Data.GetItem(3)->SetSameAsPrev(true);
  body.Report.SetFooter(&footer.Report, TZVHFType::zvhftNormal);
  TZVDisplayListCanvas canvas(96);
  // The footer document is never paginated by the test; it is laid out for this call in the given
  // width and a height of 40. Its fields take their values from the body, so they read page 2 of
  // 3.
  body.Report.DrawFooterAt(0, 300, 2, canvas, kPageWidth, 40);
  const QString dump = canvas.Dump().join(QLatin1Char('\n')) + QLatin1Char('\n');
  // Each of the four items draws one piece of text.
  EXPECT_EQ(canvas.Dump().filter(QStringLiteral("text ")).size(), 4) << dump.toStdString();
  EXPECT_TRUE(MatchesLayoutGolden(QStringLiteral("footer-page-2-of-3"), dump));
  // First and even pages take their own footers when set.
  TPagedDoc first;
  // Only the first page has a footer of its own now. Page 2 is even, but no footer was set for
  // even pages, so it falls back to the normal one, as page 3 does.
  body.Report.SetFooter(&first.Report, TZVHFType::zvhftFirstPage);
  EXPECT_EQ(body.Report.FooterFor(1), &first.Report);
  EXPECT_EQ(body.Report.FooterFor(2), &footer.Report);
  EXPECT_EQ(body.Report.FooterFor(3), &footer.Report);
}

TEST_F(ReportHelperTest, LinksAndCheckpointsAlikeOnNullAndRecorder) {
  TPagedDoc d;
  Filler(d, 4);
  // A checkpoint is attached to the item that follows it and takes no number itself, so this one
  // and the link both report item 4. The flag asks for an event; the anchor added below without it
  // raises none.
  d.Data.AddNamedCheckpointEx(QStringLiteral("_topic_two"), true);
  d.Data.AddNL(QStringLiteral("A link"), 4, 0);
  d.Data.AddNamedCheckpoint(QStringLiteral("_topic_silent"));
  d.Data.AddNL(QStringLiteral("No event for this anchor."), 0, 0);
  ASSERT_EQ(d.Paginate(60), 2);
  // Both handlers write to this call's list by reference, so each call has to install them again
  // before it draws.
  auto events = [&](vlx::canvas::IZVCanvas& aCanvas) {
    QStringList list;
    d.Report.OnDrawHyperlink = [&](TZVReportHelper&, TCustomZVData&, int aItemNo, const QRect& r) {
      list << QStringLiteral("link %1 %2,%3 %4x%5").arg(aItemNo).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    d.Report.OnDrawCheckpoint = [&](TZVReportHelper&, TCustomZVData&, int aItemNo, int x, int y) {
      list << QStringLiteral("checkpoint %1 %2,%3").arg(aItemNo).arg(x).arg(y);
    };
    // Drawing starts at 20,30 and the events carry that offset, which is why the positions
    // expected below begin with 20.
    for (int p = 1; p <= d.Report.GetPagesCount(); ++p) d.Report.DrawPageAt(20, 30, p, aCanvas, false, 60);
    return list;
  };
  vlx::canvas::TZVNullCanvas null(96);
  TZVDisplayListCanvas recorder(96);
  const QStringList a = events(null);
  // A canvas that draws nothing must still raise the same events with the same rectangles, so
  // links can be collected without rendering.
  EXPECT_EQ(a, events(recorder));
  ASSERT_EQ(a.size(), 2) << a.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(a[0].startsWith(QStringLiteral("checkpoint 4 20,")));
  EXPECT_TRUE(a[1].startsWith(QStringLiteral("link 4 20,")));
  // An item number past the end of the document gives -1 and not a page.
  EXPECT_EQ(d.Report.GetPageNo(&d.Data, 99, 0), -1);
  // Two runs, byte-identical lists.
  TZVDisplayListCanvas again(96);
  events(again);
  EXPECT_EQ(again.Dump(), recorder.Dump());
}

TEST_F(ReportHelperTest, ArialAndLiberationSansLayOutIdentically) {
  auto dump = [](const QString& aFont) {
    TPagedDoc d;
    const int s = d.TextStyle(aFont, 11);
    for (int i = 0; i < 12; ++i)
      d.Data.AddNL(QStringLiteral("Words of the same width in paragraph %1, wrapped.").arg(i), s, 0);
    d.Paginate(120);
    // The font's name is replaced by "F" so that the lists can differ only in positions and sizes.
    return d.Dump(120).replace(aFont, QStringLiteral("F"));
  };
  EXPECT_EQ(dump(QStringLiteral("Arial")), dump(QStringLiteral("Liberation Sans")));
  // The counter-check: a font of other widths must change the list, or the equality above would
  // prove nothing.
  EXPECT_NE(dump(QStringLiteral("Arial")), dump(QStringLiteral("Courier New")));
}

TEST_F(ReportHelperTest, MeasurerAnswersFromTheFaces) {
  TZVFont font;
  font.Name = QStringLiteral("Arial");
  // The size is held in half points: 24 is 12 points, or 16 pixels at 96 dpi.
  font.SizeDouble = 24;
  const TZVTextMetrics m = TextMeasurer().Metrics(font, 96);
  EXPECT_EQ(m.Ascent, 14);  // 1854 / 2048 * 16
  EXPECT_EQ(m.Descent, 3);
  font.Name = QStringLiteral("No Such Font");
  // An unknown family is measured with the same widths as Arial at the same size.
  EXPECT_EQ(TextMeasurer().TextWidth(font, 96, QStringLiteral("Hello")), TextMeasurer().TextWidth(
                                                                             [] {
                                                                               TZVFont arial;
                                                                               arial.Name = QStringLiteral("Arial");
                                                                               arial.SizeDouble = 24;
                                                                               return arial;
                                                                             }(),
                                                                             96, QStringLiteral("Hello")));
}

TEST_F(ReportHelperTest, FixturePagesRasterised) {
  TPagedDoc d;
  const int toc = TocStyle(d);
  TocLine(d, toc, QStringLiteral("1. Introduction"), QStringLiteral("7"));
  auto table = std::make_unique<TZVTableItemInfo>(3, 2, &d.Data);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(QStringLiteral("cell %1.%2").arg(r).arg(c), 0, 0);
    }
  d.Data.AddItem({}, std::move(table));
  // Hebrew, Arabic and Chinese words between Latin ones in a single paragraph exercise both
  // writing directions and the choice of fallback fonts.
  d.Data.AddNL(QStringLiteral("\u05E9\u05DC\u05D5\u05DD and \u0645\u0631\u062D\u0628\u0627 and \u4E2D\u6587"), 0, 0);
  ASSERT_EQ(d.Paginate(400), 1);
  // The image is 20 pixels wider than the column because the page is drawn at 10,10, which leaves
  // a margin on either side.
  QImage page(kPageWidth + 20, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    vlx::canvas::TZVRasterCanvas raster(page, 96);
    d.Report.DrawPageAt(10, 10, 1, raster, false, 180);
  }
  // Counts pixels darker than mid-grey. The threshold of 500 only shows that something was
  // painted, not that it is right; setting VLX_LAYOUT_PNG to a file path saves the page for
  // viewing.
  int ink = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(ink, 500);
  if (qEnvironmentVariableIsSet("VLX_LAYOUT_PNG")) page.save(qEnvironmentVariable("VLX_LAYOUT_PNG"));
}

}  // namespace
}  // namespace vlx::doclayout
