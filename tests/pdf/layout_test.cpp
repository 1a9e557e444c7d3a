// Text layout, tables and the base render pass.
#include <gtest/gtest.h>

#include <QBuffer>

#include "tests/pdf/recording_engine.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

using testing::TRecordingEngine;
using testing::TRecordingPdfEngine;

// Drives the document engine from layout calls to drawing output. Tests make their calls between
// BeginDoc and EndDoc, then look at the items stored on a page or at the text log in which the
// recording engine notes what is drawn; the log is read after EndDoc. A few tests call helpers
// directly, such as wrapping, link search and image conversion. Page sizes and margins are set
// before BeginDoc because the layout depends on them. A smaller engine at the end of the file
// keeps the rendered bitmaps themselves, so that single pixels can be checked.
class PdfLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vlx::testing::PinnedFonts();
    // With pixels as the unit and the page corner as the origin, positions can be compared
    // directly with the widths that W measures.
    engine.SetMeasurementUnit(TpwUnitType::muPixels);
    engine.SetReferencePoint(TpwReferencePoint::rpPage);
  }
  // Measures with the engine's current font, so a test that changes that font changes the expected
  // widths too.
  double W(const QString& aText) { return GetTextExtent(aText, engine.Font()).cx; }
  TRecordingEngine engine;
};

TEST_F(PdfLayoutTest, WrapWideText) {
  struct {
    QString Text;
    double Width;  // in widths of "abc "
    QStringList Lines;
  } cases[] = {
      {QStringLiteral("abc def"), 1.0, {QStringLiteral("abc "), QStringLiteral("def")}},
      {QStringLiteral("abc def"), 3.0, {QStringLiteral("abc def")}},
      {QStringLiteral("a\r\nb"), 3.0, {QStringLiteral("a\r\n"), QStringLiteral("b")}},
      {QStringLiteral("a\nb\n"), 3.0, {QStringLiteral("a\r\n"), QStringLiteral("b\r\n")}},
  };
  for (const auto& c : cases) {
    QStringList lines;
    // The small extra keeps rounding from pushing out a line that is exactly as wide as the limit.
    // A width of 1.0 therefore holds "abc " with its trailing space, and "def" goes to the next
    // line.
    const double width = c.Width * W(QStringLiteral("abc ")) + 0.01;
    engine.WrapWideText(c.Text, lines, engine.Font(), false, width, width);
    EXPECT_EQ(lines, c.Lines) << c.Text.toStdString();
  }
  // A word wider than the line is cut into lines that each fit.
  QStringList cut;
  const double width = W(QStringLiteral("abc "));
  engine.WrapWideText(QStringLiteral("abcdefghijkl"), cut, engine.Font(), false, width, width);
  // Joining the pieces without a separator shows that no letter was lost, doubled or moved by the
  // cuts.
  EXPECT_EQ(cut.join(QString()), QStringLiteral("abcdefghijkl"));
  EXPECT_GE(cut.size(), 3);
  for (const QString& line : cut) EXPECT_LE(W(line), width) << line.toStdString();
  // Narrower than one character: each line still holds one, nothing is dropped.
  QStringList narrow;
  engine.WrapWideText(QStringLiteral("wxyz"), narrow, engine.Font(), false, 1, 1);
  EXPECT_EQ(narrow.join(QString()), QStringLiteral("wxyz"));
  EXPECT_EQ(narrow.size(), 4);
  QStringList fit;
  // In this mode the widths passed in are 0 and the result is the width the text needs: that of
  // the text with one more space, plus 2, rounded. The returned line itself has no added space.
  EXPECT_EQ(engine.WrapWideText(QStringLiteral("abc"), fit, engine.Font(), true, 0, 0),
            int(std::lround(W(QStringLiteral("abc ")) + 2)));
  EXPECT_EQ(fit, QStringList{QStringLiteral("abc")});
}

TEST_F(PdfLayoutTest, HTMLTextOut) {
  engine.BeginDoc();
  engine.HTMLTextOut(0, 0, QStringLiteral("a<B>b</B>c"));
  // A slash makes the next character literal: "//" gives "/", "/<" gives "<" and "/>" gives ">".
  // The last ">" has no slash and is dropped, so the text ends in "<B".
  engine.HTMLTextOut(0, 20, QStringLiteral("<I>x//y /<B/> /<B>"));
  const TpwItemList& items = engine.GetPageItem(0)->DocumentItems;
  // The cast gives null for an item of another kind, and at() throws when the index is out of
  // range.
  auto text = [&](std::size_t i) { return dynamic_cast<TpwTextItem*>(items.at(i).get()); };
  // Three runs come from the first call and two from the second, whose opening tag leaves an empty
  // run at index 3.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(text(0)->Lines.first(), QStringLiteral("a"));
  EXPECT_FALSE(text(0)->Font.Bold);
  EXPECT_TRUE(text(1)->Font.Bold);
  EXPECT_FALSE(text(2)->Font.Bold);
  EXPECT_NEAR(text(1)->X, W(QStringLiteral("a")), 0.01);
  EXPECT_EQ(text(3)->Lines.first(), QString());  // the tag at the start writes an empty run
  EXPECT_EQ(text(4)->Lines.first(), QStringLiteral("x/y <B> <B"));
  EXPECT_TRUE(text(4)->Font.Italic);
  EXPECT_FALSE(engine.Font().Italic);  // the unclosed tag does not stay on
  engine.EndDoc();
}

TEST_F(PdfLayoutTest, ParagraphsFlowOntoNewPages) {
  engine.Page().SetPaperSize(TpwPaperSize::Custom);
  // So low a page holds only a few lines, which forces the 200 words onto further pages.
  engine.Page().SetHeight(60);
  engine.BeginDoc();
  engine.BeginPara();
  const double left = engine.TextOut(QStringLiteral("short"));
  EXPECT_GT(left, 0);
  QString many;
  for (int i = 0; i < 200; ++i) many += QStringLiteral("word%1 ").arg(i);
  const double after = engine.TextOut(many);
  EXPECT_GT(after, -1);
  engine.EndPara();
  EXPECT_GT(engine.PageCount(), 1);
  engine.EndDoc();
  QStringList words;
  // A text entry is the word "text", the coordinates, then the words drawn. Taking everything from
  // the third field on leaves only the words, so "text 0,0 word1 word2" gives "word1 word2".
  for (const QString& line : engine.Log)
    if (line.startsWith(QStringLiteral("text ")))
      words << line.section(QLatin1Char(' '), 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // New text continues the paragraph's last line; every word arrives once, in order.
  ASSERT_EQ(words.size(), 200);
  EXPECT_EQ(words.first(), QStringLiteral("shortword0"));
  for (int i = 1; i < 200; ++i) EXPECT_EQ(words.at(i), QStringLiteral("word%1").arg(i));

  TRecordingEngine footer;
  footer.SetMeasurementUnit(TpwUnitType::muPixels);
  footer.Page().SetFooterHeight(20);
  footer.BeginDoc();
  footer.BeginFooter();
  footer.BeginPara();
  // A footer cannot go on to a new page. Text that does not fit its 20 pixels is reported with -1,
  // where the page body above returned a position.
  EXPECT_EQ(footer.TextOut(many), -1);
  footer.EndPara();
  footer.EndFooter();
  footer.EndDoc();
}

TEST_F(PdfLayoutTest, TextBoxesAreCutAtTheBand) {
  engine.SetReferencePoint(TpwReferencePoint::rpMargin);
  engine.Page().SetRightMargin(100);
  engine.BeginDoc();
  const double pageWidth = engine.Page().Width();
  // Asks for far more width than there is. The box is cut at the right margin, so it keeps the
  // page width less 100.
  engine.TextBox(TpwRect{0, 0, 10000, 50}, QStringLiteral("a b"), TpwHAlignment::haRight, TpwVAlignment::vaTop);
  auto* box = dynamic_cast<TpwTextBoxItem*>(engine.GetPageItem(0)->DocumentItems.at(0).get());
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->BoxWidth, pageWidth - 100, 0.01);
  // The frame settings apply to boxes written from here on. The first box keeps its own: its right
  // edge is still expected in the log below.
  engine.Frame().IsLeft = engine.Frame().IsTop = engine.Frame().IsRight = engine.Frame().IsBottom = false;
  engine.TextBox(TpwRect{0, 100, 100, 150}, QStringLiteral("x"), TpwHAlignment::haLeft, TpwVAlignment::vaTop);
  engine.EndDoc();
  // The box without frame sides: its background and its text only.
  EXPECT_EQ(engine.Log.mid(engine.Log.size() - 2),
            (QStringList{QStringLiteral("rect 0,100 100,150 fill"), QStringLiteral("text 0,100 x")}));
  EXPECT_TRUE(engine.Log.contains(QStringLiteral("line %1,0 %1,50").arg(vlx::canvas::DumpNumber(pageWidth - 100))));
}

TEST_F(PdfLayoutTest, RenderedParagraphLinesAlign) {
  engine.TextFormatting().Alignment = TpwHAlignment::haRight;
  engine.BeginDoc();
  TpwParagraphItem para;
  para.Width = 300;
  para.Lines = QStringList{QStringLiteral("abc")};
  para.Settings.Alignment = TpwHAlignment::haRight;
  engine.Log.clear();
  engine.RenderTextInBox(*std::make_shared<TpwTextItem>(), TpwHAlignment::haLeft, {}, 10, 10, TpwVAlignment::vaTop);
  engine.EndDoc();
  TRecordingEngine paragraph;
  paragraph.SetMeasurementUnit(TpwUnitType::muPixels);
  paragraph.SetReferencePoint(TpwReferencePoint::rpPage);
  // Leaves a column 300 pixels wide. The page width is read while the page is the reference point;
  // switching to the margins afterwards makes the paragraph use that column.
  paragraph.Page().SetRightMargin(paragraph.Page().Width() - 300);
  paragraph.SetReferencePoint(TpwReferencePoint::rpMargin);
  paragraph.TextFormatting().Alignment = TpwHAlignment::haRight;
  paragraph.BeginDoc();
  paragraph.BeginPara();
  paragraph.TextOut(QStringLiteral("abc"));
  paragraph.EndPara();
  paragraph.EndDoc();
  // Entry 0 is the page itself, so the text is entry 1. Right alignment puts its start at 300 less
  // the text width. W measures with the fixture's engine, which fits because neither engine has
  // changed its font.
  EXPECT_EQ(paragraph.Log.value(1),
            QStringLiteral("text %1,0 abc").arg(vlx::canvas::DumpNumber(300 - W(QStringLiteral("abc")))));
}

TEST_F(PdfLayoutTest, PageBorderAndConversions) {
  engine.Page().SetLeftMargin(10);
  engine.Page().SetRightMargin(20);
  engine.Page().SetTopMargin(30);
  engine.PageBorder().DrawTop = true;
  engine.BeginDoc();
  engine.EndDoc();
  // The border runs along the top margin at 30, from the left margin at 10 to the page width less
  // 20. The mid call cuts the expected list to its first two entries, so the log must hold just
  // the page and this line.
  EXPECT_EQ(engine.Log,
            (QStringList{QStringLiteral("page 1"),
                         QStringLiteral("line 10,30 %1,30").arg(vlx::canvas::DumpNumber(engine.Page().Width() - 20)),
                         QStringLiteral("bitmap 10,30 %1x1").arg(std::lround(engine.Page().Width() - 30))})
                .mid(0, 2));

  QImage row(5, 1, QImage::Format_RGB32);
  row.fill(Qt::red);
  QImage decoded;
  decoded.loadFromData(TpwCustomDocumentEngine::BitmapToJpegStream(row, 90), "JPEG");
  // A bitmap one row high comes out of the conversion with two rows.
  EXPECT_EQ(decoded.height(), 2);

  TRecordingPdfEngine pdf;
  pdf.Preferences().SetOutputToUserStream(true);
  pdf.BeginDoc();
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  // The item refers to its picture by this index, so the picture has to be added before the item
  // can be converted.
  const int index = pdf.AddImageAsResource(TpwGraphic{picture, {}, {}});
  TpwImageItem item(TpwRect{0, 0, 100, 100});
  item.IndexNo = index;
  item.Settings.Stretch = true;
  // With Stretch the bitmap keeps the picture's own 40 by 20 pixels; with AutoSize alone it gets
  // the size of the item's box, 100 by 100.
  EXPECT_EQ(pdf.ImageItemToBitmap(item).size(), QSize(40, 20));
  item.Settings.Stretch = false;
  item.Settings.AutoSize = true;
  EXPECT_EQ(pdf.ImageItemToBitmap(item).size(), QSize(100, 100));
  pdf.EndDoc();
}

TEST_F(PdfLayoutTest, LinksAndBidi) {
  struct {
    const char* Text;
    int From;
    int Position;
    const char* Link;
  } cases[] = {
      {"see www.example.com/a?b=1 now", 0, 4, "www.example.com/a?b=1"},
      {"mail me@example.org.", 0, 5, "me@example.org."},
      {"no at@all", 0, 0, ""},
      {"open c:\\docs\\file.txt please", 0, 5, "c:\\docs\\file.txt"},
      {"HTTP://A.B", 0, 0, "HTTP://A.B"},
  };
  for (const auto& c : cases) {
    // Goes in as the place to start searching and comes back as the start of the link: "see " is
    // four characters long, so the first case gives 4. When no link is found, only the empty link
    // is checked.
    int position = c.From;
    QString link;
    TpwCustomDocumentEngine::FindLinkInText(QString::fromUtf8(c.Text), position, link);
    EXPECT_EQ(link, QString::fromUtf8(c.Link)) << c.Text;
    if (*c.Link) EXPECT_EQ(position, c.Position) << c.Text;
  }
  QString result;
  engine.ReorderBiDiText(QStringLiteral("abc"), result);
  EXPECT_EQ(result, QStringLiteral("abc"));
  engine.ReorderBiDiText(QStringLiteral("\u05D0\u05D1 \u05D2 12"), result);
  // The line as a whole runs from right to left, so the number moves to the front, but its digits
  // keep their own order: 12 does not become 21.
  EXPECT_EQ(result, QStringLiteral("12 \u05D2 \u05D1\u05D0"));
}

TEST_F(PdfLayoutTest, RichText) {
  struct TFake : IpwRichTextDocument {
    // Always reports three pages and keeps the size it was given, so the test can check the area
    // offered for one page.
    int Paginate(vlx::canvas::IZVCanvas&, const QSizeF& aSize, int) override {
      Size = aSize;
      return 3;
    }
    void DrawPage(int aPage, vlx::canvas::IZVCanvas& aCanvas, const QPointF& aTopLeft) override {
      aCanvas.TextOut(aTopLeft.x(), aTopLeft.y(), QStringLiteral("rich %1").arg(aPage));
    }
    QSizeF Size;
  } fake;
  engine.BeginDoc();
  // The corners 10,20 and 110,220 leave an area of 100 by 200. Each of the three pages of rich
  // text goes onto a page of its own at the same top left corner.
  engine.DrawRichText(fake, 10, 20, 110, 220, 0, -1, 0xFFFFFF);
  EXPECT_EQ(fake.Size, QSizeF(100, 200));
  EXPECT_EQ(engine.PageCount(), 3);
  // Without a loader the RTF bytes cannot be turned into a document, so the export has to throw.
  // ADD_FAILURE is reached only if it returns normally.
  SetRichTextLoader(nullptr);
  try {
    engine.ExportRichText(QByteArray("{\\rtf1 x}"), 0, 0, 100, 100, 0, -1, 0xFFFFFF);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidRichText& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("RTF"))) << e.Message().toStdString();
  }
  engine.EndDoc();
  EXPECT_EQ(engine.Log.filter(QStringLiteral("rich")),
            (QStringList{QStringLiteral("text 10,20 rich 1"), QStringLiteral("text 10,20 rich 2"),
                         QStringLiteral("text 10,20 rich 3")}));
}

TEST_F(PdfLayoutTest, Tables) {
  engine.Page().SetPaperSize(TpwPaperSize::Custom);
  // Rows 20 high on a page of 500 make 25 to a page, so 100 rows need four pages, which begin with
  // rows 0, 25, 50 and 75.
  engine.Page().SetHeight(500);
  engine.TableSettings().SetColumnWidth(110);
  engine.BeginDoc();
  engine.BeginTable(0, 0, 2);
  engine.TextOut(0, QStringLiteral("before any row"));
  for (int r = 0; r < 100; ++r) {
    engine.NewRow(20);
    engine.TextOut(0, QStringLiteral("r%1").arg(r));
    // The table has two columns, numbered 0 and 1. Text for column 2 is ignored, as is text
    // written before the first row.
    engine.TextOut(2, QStringLiteral("no column"));
  }
  engine.EndTable();
  EXPECT_EQ(engine.PageCount(), 4);
  engine.EndDoc();
  // The space in the filter matters: row texts follow the coordinates after a space, while an
  // entry such as "rect" has its r at the start.
  EXPECT_EQ(engine.Log.filter(QStringLiteral(" r")).size(), 100);
  for (int p = 1; p <= 4; ++p) {
    const int at = int(engine.Log.indexOf(QStringLiteral("page %1").arg(p)));
    ASSERT_GE(at, 0);
    // Accepts the first row of the page at the usual place, three entries after the page, or
    // exactly once anywhere later in the log.
    EXPECT_TRUE(engine.Log.value(at + 3).endsWith(QStringLiteral(" r%1").arg((p - 1) * 25)) ||
                engine.Log.mid(at).filter(QStringLiteral(" r%1").arg((p - 1) * 25)).size() == 1);
  }
  EXPECT_FALSE(engine.Log.filter(QStringLiteral("no column")).size());
  EXPECT_FALSE(engine.Log.filter(QStringLiteral("before any row")).size());

  // An image cell keeps its proportions inside the column.
  TRecordingEngine images;
  images.SetMeasurementUnit(TpwUnitType::muPixels);
  images.SetReferencePoint(TpwReferencePoint::rpPage);
  // Margins of 5 on both sides leave 100 of the 110 pixels. The 200 by 100 picture is halved to
  // fit, giving 100x50 at x 5.
  images.TableSettings().SetColumnWidth(110);
  images.TableSettings().SetInternalMargin({5, 5, 5, 5});
  images.TableSettings().EnableTitle = true;
  images.TableSettings().SetTitleHeight(10);
  int leftSides = 0;
  // Called for the title row as well, with a negative row number, so the test on aRow leaves the
  // title's frame alone. The count is taken after the change: 1 for the title and 0 for the data
  // row.
  images.OnCellDraw = [&](TpwCustomDocumentEngine&, int aRow, int aColumn, TPen&, TBrush&, TFont&, TpwFrame& aFrame,
                          TpwHAlignment&) {
    if (aColumn == 0 && aRow >= 0) aFrame.IsLeft = false;
    leftSides += aFrame.IsLeft;
  };
  images.BeginDoc();
  // The returned columns belong to the table just begun; the title is set on them before the first
  // row is made.
  auto* columns = images.BeginTable(0, 0, 1);
  (*columns)[0]->Title = QStringLiteral("Title");
  images.NewRow(10);
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::green);
  images.DrawImage(0, 200, 100, TpwGraphic{picture, {}, {}});
  images.EndTable();
  images.EndDoc();
  const QStringList drawn = images.Log.filter(QStringLiteral("image "));
  ASSERT_EQ(drawn.size(), 1) << images.Log.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(drawn.first().startsWith(QStringLiteral("image 5,"))) << drawn.first().toStdString();
  EXPECT_TRUE(drawn.first().endsWith(QStringLiteral(" 100x50 #0"))) << drawn.first().toStdString();
  EXPECT_EQ(leftSides, 1);  // only the title row keeps its left side
  EXPECT_EQ(images.Log.filter(QStringLiteral("Title")).size(), 1);
}

}  // namespace
}  // namespace vlx::pdf

namespace vlx::pdf {
namespace {

// Shapes of the base render pass arrive as transparent bitmaps over their boxes.
class TBitmapEngine : public TpwCustomDocumentEngine {
 public:
  struct TBitmap {
    QImage Image;
    double X, Y;
  };
  std::vector<TBitmap> Bitmaps;

 protected:
  // Keeps each bitmap with its position in drawing order, so the index in Bitmaps matches the
  // order of the shape calls.
  void RenderBitmap(const QImage& aBitmap, double aX, double aY) override { Bitmaps.push_back({aBitmap, aX, aY}); }
};

TEST(PdfRenderTest, ShapesAreRasterisedOntoTransparentBitmaps) {
  TBitmapEngine engine;
  engine.Preferences().SetShowSetupDialog(false);
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.SetReferencePoint(TpwReferencePoint::rpPage);
  engine.BeginDoc();
  // The colour has red in its lowest byte, so this value is red and the pixels are compared with
  // QColor(255, 0, 0).
  engine.Brush().Color = 0x0000FF;
  engine.Pen().Style = TZVPenStyle::psClear;
  engine.Ellipse(10, 20, 50, 60, true);
  // The box has its centre at 120,120. The pie goes from 140,120 on the right to 120,100 at the
  // top, so it fills the upper right quarter only.
  engine.Pie(100, 100, 140, 140, 140, 120, 120, 100, true);
  engine.Polygon({{0, 0}, {30, 0}, {0, 30}}, true);
  engine.EndDoc();
  ASSERT_EQ(engine.Bitmaps.size(), 3u);
  const auto& ellipse = engine.Bitmaps[0];
  EXPECT_EQ(ellipse.X, 10);
  EXPECT_EQ(ellipse.Y, 20);
  EXPECT_EQ(ellipse.Image.size(), QSize(40, 40));
  EXPECT_EQ(ellipse.Image.pixelColor(20, 20), QColor(255, 0, 0));
  // The corner pixel is about 26 pixels from the centre and the radius is 20, so it has to stay
  // transparent.
  EXPECT_EQ(ellipse.Image.pixelColor(1, 1).alpha(), 0);
  // A quarter pie from the right to the top: filled there, empty in the lower left.
  const auto& pie = engine.Bitmaps[1];
  // Bitmap coordinates start at the corner of the box, so the centre is at 20,20. This pixel is 8
  // to the right and 8 up, inside the quarter.
  EXPECT_EQ(pie.Image.pixelColor(28, 12), QColor(255, 0, 0));
  EXPECT_EQ(pie.Image.pixelColor(10, 30).alpha(), 0);
  // Polygons get two pixels of room each way.
  EXPECT_EQ(engine.Bitmaps[2].X, -2);
  // The triangle spans 30 pixels each way, and two more on each side make 34.
  EXPECT_EQ(engine.Bitmaps[2].Image.size(), QSize(34, 34));
}

}  // namespace
}  // namespace vlx::pdf
