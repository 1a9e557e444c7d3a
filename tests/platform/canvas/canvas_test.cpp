// The canvas back ends: the recorder's dump and replay, the null canvas's measuring, and the raster
// painter drawing the recorded page.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/canvas/zvdisplaylist.h"
#include "platform/canvas/zvrastercanvas.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::canvas {
namespace {

// Paints one sample page through the IZVCanvas interface and checks what each back end makes of
// it. The recorder must turn the calls into an exact text dump and replay them onto another
// canvas, which may be a second recorder or the raster painter over a QImage. The null canvas is
// checked for its saved state and text measures against the font faces directly. Tests that
// measure or draw text load the pinned fonts first, and those that rasterise also call App()
// first, since Qt needs a QGuiApplication for text painting.
QGuiApplication& App() {
  // QGuiApplication keeps a reference to argc and the argv pointer, so these must live as long as
  // the application; hence static.
  static int argc = 1;
  static char name[] = "test_platform_canvas";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// A small page touching every kind of record.
void PaintSample(IZVCanvas& aCanvas) {
  // Colours hold red in the low byte: 0x0000FF is dumped as #ff0000.
  aCanvas.SetPen(0x0000FF, 2, TZVPenStyle::psDash);
  aCanvas.SetBrush(0x00FF00, TZVBrushStyle::bsCross);
  aCanvas.Rectangle(QRectF(10, 10, 80, 40));
  aCanvas.SetPen(0x0000FF, 2, TZVPenStyle::psDash);  // unchanged: no record
  // The move gets no dump line of its own; it becomes the first point of the polyline that LineTo
  // adds.
  aCanvas.MoveTo(0, 0);
  aCanvas.LineTo(100.5, 0);
  aCanvas.Save();
  aCanvas.IntersectClipRect(QRectF(0, 0, 50, 50));
  TZVBrush pattern;
  pattern.Style = TZVBrushStyle::bsPattern;
  pattern.Color = 0;
  pattern.Pattern = QByteArray::fromHex("aa55aa55aa55aa55");
  aCanvas.SetBrush(pattern);
  TZVShape pie;
  pie.Kind = TZVShapeKind::skPie;
  pie.Rect = QRectF(0, 60, 40, 40);
  pie.Start = QPointF(40, 80);
  pie.End = QPointF(20, 60);
  aCanvas.DrawShape(pie);
  // Brings back the cross brush and the unclipped state. The dump shows this as a single
  // "restore", with no new brush line.
  aCanvas.Restore();
  TZVCanvasFont font;
  font.Name = QStringLiteral("Arial");
  font.Size = 12;
  font.Style = fsBold | fsUnderline;
  font.Escapement = 900;
  aCanvas.SetFont(font);
  aCanvas.SetTextAlign(taBaseline);
  // One advance per UTF-16 unit: the text has eight, counting the space and both quotes.
  aCanvas.ExtTextOut(QPointF(120, 100), etoClipped, QRectF(100, 0, 100, 120), QStringLiteral("Say \"hi\""),
                     {8, 7, 4, 4, 6.5, 6.5, 4, 4});
  TZVPath path{{TZVPathElement::peMoveTo, {QPointF(0, 0)}},
               {TZVPathElement::peCurveTo, {QPointF(10, 0), QPointF(20, 10), QPointF(20, 20)}},
               {TZVPathElement::peClose, {}}};
  aCanvas.DrawPath(path, true, false);
  // A 4x3 source stretched to 8x6 covers x 150 to 157 and y 150 to 155, which is why the raster
  // test expects red at (153, 152).
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  aCanvas.DrawImage(QRect(150, 150, 8, 6), image);
  // The dump gives only the format and byte count, so the content need not be a real picture here.
  aCanvas.DrawMetafile(QRectF(0, 150, 30, 30), QByteArray(44, '\0'), "emf");
}

TEST(CanvasTest, TheRecorderDumpsOneLinePerChange) {
  vlx::testing::PinnedFonts();
  TZVDisplayListCanvas canvas(96);
  PaintSample(canvas);
  const QStringList expected = {
      "pen #ff0000 2 dash",
      "brush #00ff00 cross",
      "rectangle 10 10 80 40",
      "polyline 0 0, 100.5 0",
      "save",
      "clip 0 0 50 50",
      "brush #000000 pattern back #ffffff bits aa55aa55aa55aa55",
      "pie 0 60 40 40 from 40 80 to 20 60",
      "restore",
      "font \"Arial\" 12 bu #000000 esc 900",
      "align 24",
      "text 120 100 \"Say \\\"hi\\\"\" opts 4 rect 100 0 100 120 adv 8,7,4,4,6.5,6.5,4,4",
      "path fill M 0 0 C 10 0 20 10 20 20 Z",
      "image 150 150 8 6 4x3 raw 0 bytes",
      "metafile 0 150 30 30 emf 44 bytes",
  };
  EXPECT_EQ(canvas.Dump().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
  // Replayed onto a second recorder, the same list.
  TZVDisplayListCanvas copy(96);
  canvas.Replay(copy);
  EXPECT_EQ(copy.Dump(), canvas.Dump());
}

TEST(CanvasTest, NumbersAndRestoredState) {
  struct TCase {
    double Value;
    const char* Text;
  };
  // At most two decimals, without trailing zeros. -0.001 must lose its sign too, and 2.005, stored
  // as slightly less than that in binary, must still round up to 2.01.
  const TCase cases[] = {{12, "12"},    {12.5, "12.5"},  {10.0 / 3, "3.33"},
                         {-0.001, "0"}, {2.005, "2.01"}, {-7.25, "-7.25"}};
  for (const TCase& c : cases) EXPECT_EQ(DumpNumber(c.Value), QString::fromLatin1(c.Text)) << c.Value;

  TZVNullCanvas canvas(96);
  canvas.SetPen(0x123456, 3, TZVPenStyle::psDot);
  canvas.Save();
  canvas.SetPen(0, 1, TZVPenStyle::psSolid);
  canvas.IntersectClipRect(QRectF(0, 0, 10, 10));
  canvas.Restore();
  canvas.Restore();  // unmatched: nothing happens
  EXPECT_EQ(canvas.State().Pen.Color, 0x123456);
  EXPECT_TRUE(canvas.State().Clip.isNull());
}

TEST(CanvasTest, MeasuringFollowsTheFontsLayer) {
  auto& fonts = vlx::testing::PinnedFonts();
  TZVNullCanvas canvas(96);
  // 12 points at 96 ppi are 12 * 96 / 72 = 16 pixels, the size passed to the face below. The name
  // Arial resolves to Liberation Sans.
  canvas.SetFont(QStringLiteral("Arial"), 12, 0, 0);
  auto face = fonts.Library->Face(QStringLiteral("Liberation Sans"), false, false);
  EXPECT_DOUBLE_EQ(canvas.TextExtent(QStringLiteral("Hello")), face->SimpleTextWidth(QStringLiteral("Hello"), 16));
  EXPECT_EQ(canvas.TextWidth(QStringLiteral("Hello")),
            int(std::lround(face->SimpleTextWidth(QStringLiteral("Hello"), 16))));
  const TZVFontMetricsF m = canvas.FontMetricsF();
  EXPECT_DOUBLE_EQ(m.Ascent, face->Metrics(16).Ascent);
  // Each part is rounded before adding: 14 + 3 = 17, whereas the sum 17.87 would round to 18.
  EXPECT_EQ(canvas.FontMetrics().Height(), 17);  // 14.48 and 3.39 rounded
  // Arabic measures in the fallback face, not as .notdef boxes.
  const QString arabic = QStringLiteral("\u0645\u0631\u062D\u0628\u0627");
  EXPECT_GT(canvas.TextExtent(arabic), 0);
  EXPECT_NE(canvas.TextExtent(arabic), face->SimpleTextWidth(arabic, 16));
  // The canvas at 192 ppi measures twice as wide.
  TZVNullCanvas hiDpi(192);
  hiDpi.SetFont(QStringLiteral("Arial"), 12, 0, 0);
  // Exact doubling holds only if advances scale linearly, with no rounding to whole pixels at
  // either size.
  EXPECT_DOUBLE_EQ(hiDpi.TextExtent(QStringLiteral("Hello")), 2 * canvas.TextExtent(QStringLiteral("Hello")));
}

TEST(CanvasTest, TheRasterPainterDrawsTheRecordedPage) {
  App();
  vlx::testing::PinnedFonts();
  TZVDisplayListCanvas recorder(96);
  PaintSample(recorder);
  // Replaces the sample's font, whose escapement of 900 would otherwise still apply; the alignment
  // likewise goes from baseline back to top.
  recorder.SetFont(QStringLiteral("Arial"), 20, 0, 0x000000);
  recorder.SetTextAlign(taTop);
  recorder.TextOut(10, 110, QStringLiteral("Ag \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"));
  QImage page(200, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The block ends the raster canvas's life before the page's pixels are read.
    TZVRasterCanvas raster(page, 96);
    recorder.Replay(raster);
  }
  // Ink where the text line is, none far right of it.
  auto inked = [&](const QRect& aRect) {
    int count = 0;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y)
      for (int x = aRect.left(); x <= aRect.right(); ++x)
        if (qGray(page.pixel(x, y)) < 128) ++count;
    return count;
  };
  EXPECT_GT(inked(QRect(10, 112, 30, 20)), 20);
  EXPECT_EQ(page.pixelColor(153, 152), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(199, 199), QColor(Qt::white));
  if (qEnvironmentVariableIsSet("VLX_CANVAS_PNG")) page.save(qEnvironmentVariable("VLX_CANVAS_PNG"));
}

// Text with the layout's advances: a line drawn whole inks exactly what its pieces drawn at their
// own pen positions ink, in plain Latin text (drawn glyph by glyph) and in text that is shaped.
TEST(CanvasTest, TheRasterPainterPlacesGlyphsByTheGivenAdvances) {
  App();
  vlx::testing::PinnedFonts();
  for (const QString& text : {QStringLiteral("Caf\u00E9 au lait"), QStringLiteral("Ab \u0645\u0631\u062D\u0628\u0627")}) {
    std::vector<double> advances(size_t(text.size()));
    // Advances cycle through 7.25, 8.25 and 9.25, so pen positions fall between pixels and differ
    // from the font's own spacing.
    for (size_t i = 0; i < advances.size(); ++i) advances[i] = 7.25 + double(i % 3);
    auto draw = [&](bool aWhole) {
      QImage page(240, 40, QImage::Format_RGB32);
      page.fill(Qt::white);
      TZVRasterCanvas raster(page, 96);
      raster.SetFont(QStringLiteral("Arial"), 12, 0, 0x000000);
      raster.SetTextAlign(taBaseline);
      if (aWhole) {
        raster.ExtTextOut(QPointF(4.5, 24), 0, QRectF(), text, advances);
        return page;
      }
      const int cut = 4;
      double x = 4.5;
      // The second piece starts where the first one's advances end: 4.5 + 7.25 + 8.25 + 9.25 +
      // 7.25 = 36.5.
      for (int i = 0; i < cut; ++i) x += advances[size_t(i)];
      raster.ExtTextOut(QPointF(4.5, 24), 0, QRectF(), text.left(cut), {advances.begin(), advances.begin() + cut});
      raster.ExtTextOut(QPointF(x, 24), 0, QRectF(), text.mid(cut), {advances.begin() + cut, advances.end()});
      return page;
    };
    const QImage whole = draw(true);
    // Only the Latin text is compared. In the other, a cut after four units falls between two
    // joined Arabic letters, and shaping them apart changes their forms.
    if (text.startsWith(QLatin1Char('C'))) EXPECT_EQ(whole, draw(false)) << text.toStdString();
    int ink = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) ink += qGray(whole.pixel(x, y)) < 128;
    EXPECT_GT(ink, 40) << text.toStdString();
  }
}

}  // namespace
}  // namespace vlx::canvas
