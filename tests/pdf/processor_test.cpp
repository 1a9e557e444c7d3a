// Recorded pages become items: golden dumps of fixture pages and the processor's rules.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>

#include "pdf/pwmetafileprocessor.h"
#include "tests/document/golden/golden.h"
#include "tests/pdf/recording_engine.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

using testing::TRecordingEngine;
using namespace vlx::canvas;

// A page recorded by aDraw and the items it gives.
QStringList PageItems(const std::function<void(IZVCanvas&)>& aDraw, int aInputRes = 96, unsigned aItems = 7,
                      TRecordingEngine* aEngine = nullptr) {
  // Comes before anything is measured or drawn, because the expected positions are computed from
  // text widths and those depend on the fonts in use.
  vlx::testing::PinnedFonts();
  TRecordingEngine local;
  // A caller passes its own engine when it has to set something before the document begins, such
  // as capabilities. The caller keeps ownership, and without one the local engine is used.
  TRecordingEngine& engine = aEngine ? *aEngine : local;
  engine.SetMeasurementUnit(TpwUnitType::muPixels);
  engine.SetReferencePoint(TpwReferencePoint::rpPage);
  // Both axes get the same resolution. At 96 the coordinates stay as drawn, while at 192 they come
  // out halved, so a point at 100 becomes 50.
  engine.SetInputXRes(aInputRes);
  engine.SetInputYRes(aInputRes);
  // A set of bits that selects the kinds of item to render. It has to be in place before BeginDoc,
  // like the units and resolutions above.
  engine.SetItemsToRender(aItems);
  engine.BeginDoc();
  aDraw(*engine.Canvas());
  engine.EndDoc();
  // The recording engine fills Items when a page's output starts, so the list is read after
  // EndDoc, when the page has been put out.
  return engine.Items;
}

::testing::AssertionResult MatchesPageGolden(const QString& aName, const QStringList& aItems) {
  // One item to a line with a closing line break, so a changed item shows up as one changed line
  // in the golden file.
  return vlx::testing::MatchesGolden(QStringLiteral(VLX_PDF_GOLDEN_DIR "/") + aName + QStringLiteral(".items.txt"),
                                     (aItems.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// The colour has red in its low byte: 0x0000FF is red, not blue.
TZVCanvasFont Font(const QString& aName, double aSize, unsigned aStyle = 0, std::int32_t aColor = 0,
                   int aEscapement = 0) {
  TZVCanvasFont font;
  font.Name = aName;
  font.Size = aSize;
  font.Style = aStyle;
  font.Color = aColor;
  font.Escapement = aEscapement;
  return font;
}

// Holds the same picture twice, as pixels and as PNG bytes. Equal arguments give equal pictures,
// which the test of reused images relies on.
TZVCanvasImage Picture(QRgb aColor, int aW = 4, int aH = 4) {
  TZVCanvasImage image;
  image.Image = QImage(aW, aH, QImage::Format_ARGB32);
  // The colour goes in as a raw ARGB value, alpha included, so 0x800000FF gives blue at about half
  // opacity.
  image.Image.fill(aColor);
  // The buffer writes straight into the Encoded member, so the bytes are there as soon as save has
  // run.
  QBuffer buffer(&image.Encoded);
  buffer.open(QIODevice::WriteOnly);
  image.Image.save(&buffer, "PNG");
  image.Format = "png";
  return image;
}

// Font, alignment and background mode stay set until changed, so each text depends on the calls
// before it. Moving a call changes the golden dump.
TEST(PdfProcessorTest, TextPage) {
  const QStringList items = PageItems([](IZVCanvas& c) {
    c.SetFont(Font(QStringLiteral("Arial"), 12, fsBold, 0x0000FF));
    c.TextOut(10, 10, QStringLiteral("top left"));
    // The alignment decides what the given point means: here it is the middle of the base line, in
    // the next text the bottom right corner.
    c.SetTextAlign(taBaseline | taCenter);
    c.TextOut(200, 50, QStringLiteral("centred on the base line"));
    c.SetTextAlign(taRight | taBottom);
    c.TextOut(300, 80, QStringLiteral("right bottom"));
    // Goes back to the top left corner as reference point; otherwise the rotated text and those
    // after it would still hang from their bottom right.
    c.SetTextAlign(taLeft | taTop);
    c.SetFont(Font(QStringLiteral("Times New Roman"), 10, fsItalic | fsUnderline, 0, 900));
    c.TextOut(20, 300, QStringLiteral("rotated"));
    c.SetFont(Font(QStringLiteral("Courier New"), 10));
    c.SetBkMode(false, 0x00FFFF);
    // The rectangle starts two pixels left of and above the text's origin, so the dump can tell
    // the background's place from the text's.
    c.ExtTextOut(QPointF(20, 120), etoOpaque, QRectF(18, 118, 100, 16), QStringLiteral("opaque"));
    // Ends the background mode set for the opaque text, which would otherwise carry over to the
    // texts below.
    c.SetBkMode(true, 0xFFFFFF);
    // Twelve characters with an advance of 7 take 84 pixels, far more than the 30 pixel wide clip,
    // so the text really is cut.
    c.ExtTextOut(QPointF(20, 140), etoClipped, QRectF(20, 140, 30, 12), QStringLiteral("clipped text"),
                 {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    // Puts the character rules through a drawn text: a curly apostrophe, a prime, and two control
    // characters that RemoveUndefinedAnsiChars drops.
    c.TextOut(20, 160, QStringLiteral("it\u2019s \u2032x\u0081\u009D"));
    // Hebrew letters followed by one of the undefined characters, to cover the same rule in
    // right-to-left text.
    c.TextOut(20, 170, QStringLiteral("\u05E9\u05DC\u05D5\u05DD\u0081"));
    TZVCanvasFont symbol = Font(QStringLiteral("Symbol"), 10);
    symbol.Charset = 2;
    c.SetFont(symbol);
    // The characters lie in the private use range from U+F000, where Windows symbol fonts place
    // their codes; these two stand for codes 0x41 and 0x62.
    c.TextOut(20, 180, QStringLiteral("\uF041\uF062"));
  });
  EXPECT_TRUE(MatchesPageGolden(QStringLiteral("text"), items));
}

TEST(PdfProcessorTest, TextAtTheCurrentPositionRunsOn) {
  const QStringList items = PageItems([](IZVCanvas& c) {
    // The added 1 turns on the running position. A text given the same point as the one before
    // continues from it, and a different point starts afresh.
    c.SetTextAlign(taLeft | taTop | 1);
    c.TextOut(10, 10, QStringLiteral("one"));
    c.TextOut(10, 10, QStringLiteral("two"));
    c.TextOut(10, 10, QStringLiteral("three"));
    c.TextOut(50, 50, QStringLiteral("moved"));
    c.SetTextAlign(taRight | taTop | 1);
    c.TextOut(60, 60, QStringLiteral("back"));
    c.TextOut(60, 60, QStringLiteral("wards"));
  });
  // Six texts and the item that ends the page.
  ASSERT_EQ(items.size(), 7);
  auto x = [&](int i) {
    // An item reads like "text 50,50 ...": the second word is the position, and its part before
    // the comma is x.
    return items.at(i).section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 0, 0).toDouble();
  };
  // The page sets no font, so the widths are measured with a default TFont as well.
  const double one = GetTextExtent(QStringLiteral("one"), TFont()).cx;
  const double two = GetTextExtent(QStringLiteral("two"), TFont()).cx;
  EXPECT_NEAR(x(1), 10 + one, 0.01);
  EXPECT_NEAR(x(2), 10 + one + two, 0.01);
  EXPECT_NEAR(x(3), 50, 0.01);
  // Right-aligned at the running position: each ends where the one before started.
  const double back = GetTextExtent(QStringLiteral("back"), TFont()).cx;
  const double wards = GetTextExtent(QStringLiteral("wards"), TFont()).cx;
  EXPECT_NEAR(x(4), 60 - back, 0.01);
  // Running backwards from 60: "back" takes its width off first, then "wards" ends where "back"
  // starts.
  EXPECT_NEAR(x(5), 60 - back - wards, 0.01);
}

TEST(PdfProcessorTest, ShapePage) {
  const QStringList items = PageItems([](IZVCanvas& c) {
    c.SetPen(TZVPen{0x112233, 2, TZVPenStyle::psDash});
    c.SetBrush(0x00FF00, TZVBrushStyle::bsSolid);
    c.Rectangle(QRectF(10, 10, 100, 50));
    c.RoundRect(QRect(10, 70, 100, 50), 10, 6);
    TZVShape ellipse;
    ellipse.Kind = TZVShapeKind::skEllipse;
    ellipse.Rect = QRectF(120, 10, 60, 40);
    c.DrawShape(ellipse);
    // The three kinds share one circle with its centre at (225, 35). Start is the middle of its
    // right side and End the middle of its top, so the items differ only by kind.
    for (TZVShapeKind kind : {TZVShapeKind::skArc, TZVShapeKind::skChord, TZVShapeKind::skPie}) {
      TZVShape arc;
      arc.Kind = kind;
      arc.Rect = QRectF(200, 10, 50, 50);
      arc.Start = QPointF(250, 35);
      arc.End = QPointF(225, 10);
      c.DrawShape(arc);
    }
    TZVShape polygon;
    polygon.Kind = TZVShapeKind::skPolygon;
    polygon.Points = {{300, 10}, {350, 10}, {325, 50}};
    c.DrawShape(polygon);
    // The brush stays clear for everything below, the poly polygon and the path included.
    c.SetBrush(0, TZVBrushStyle::bsClear);
    c.MoveTo(10, 200);
    c.LineTo(100, 210);
    TZVShape bezier;
    bezier.Kind = TZVShapeKind::skPolyBezier;
    // One curve: the first point is its start, the next two are control points and the last is its
    // end. Each further curve would take three more points.
    bezier.Points = {{10, 250}, {30, 230}, {60, 270}, {90, 250}};
    c.DrawShape(bezier);
    TZVShape poly;
    poly.Kind = TZVShapeKind::skPolyPolygon;
    poly.Points = {{400, 10}, {450, 10}, {450, 60}, {410, 20}, {440, 20}, {440, 50}};
    // The counts ask for 3 + 3 + 5 = 11 points while six are given, so the golden dump fixes what
    // happens to a count that overruns the points.
    poly.Counts = {3, 3, 5};
    c.DrawShape(poly);
    TZVPath path;
    path.push_back({TZVPathElement::peMoveTo, {{10, 300}}});
    path.push_back({TZVPathElement::peLineTo, {{50, 300}}});
    path.push_back({TZVPathElement::peCurveTo, {{60, 310}, {60, 330}, {50, 340}}});
    // Closing takes no points, where a move or a line has one and a curve three.
    path.push_back({TZVPathElement::peClose, {}});
    c.DrawPath(path, true, true);
  });
  EXPECT_TRUE(MatchesPageGolden(QStringLiteral("shapes"), items));
}

TEST(PdfProcessorTest, ClipsRestoresPicturesAndPatterns) {
  TRecordingEngine engine;
  using K = TpwCapabilityKind;
  // Has to be set before PageItems begins the document. The index checks below depend on equal
  // pictures being reused.
  engine.SetCapabilities({K::ckText, K::ckImage, K::ckShape, K::ckImageReusable});
  const QStringList items = PageItems(
      [](IZVCanvas& c) {
        c.Save();
        c.IntersectClipRect(QRectF(10, 10, 100, 100));
        // Reaches from 0 to 50 while the clip starts at 10, so the rectangle lies partly outside
        // it.
        c.FillRect(QRectF(0, 0, 50, 50));
        c.Restore();
        c.Save();
        c.IntersectClipRects({QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10), QRectF(0, 20, 30, 5)});
        c.Restore();
        c.DrawImage(QRectF(10, 200, 40, 40), Picture(0xFFFF0000));
        c.DrawImage(QRectF(100, 200, 40, 40), Picture(0xFFFF0000));
        c.DrawImage(QRectF(200, 200, 40, 40), Picture(0xFF0000FF));
        // Drawn again over the same rectangle: one item, the pictures combined.
        c.DrawImage(QRectF(200, 200, 40, 40), Picture(0x800000FF, 2, 2));
        TZVBrush pattern;
        pattern.Style = TZVBrushStyle::bsPattern;
        pattern.Color = 0;
        pattern.BackColor = 0xFFFFFF;
        pattern.Pattern = QByteArray::fromHex("AA55AA55AA55AA55");
        c.SetBrush(pattern);
        // The pattern's tile is 8 by 8 pixels, and 24 by 16 pixels take three across and two down.
        c.FillRect(QRectF(300, 300, 24, 16));
      },
      96, 7, &engine);
  EXPECT_TRUE(MatchesPageGolden(QStringLiteral("clips-pictures"), items));
  // The red picture is drawn twice but stored once, so both items carry the same index.
  EXPECT_EQ(items.filter(QStringLiteral("index=0")).size(), 2);
  EXPECT_EQ(items.filter(QStringLiteral("index=2")).size(), 6);  // 3 x 2 tiles
  EXPECT_EQ(items.filter(QStringLiteral("eof")).size(), 1);
}

TEST(PdfProcessorTest, InputResolutionAndItemKinds) {
  auto draw = [](IZVCanvas& c) {
    c.Rectangle(QRectF(20, 40, 200, 100));
    TZVShape bezier;
    bezier.Kind = TZVShapeKind::skPolyBezier;
    bezier.Points = {{0, 0}, {20, 20}, {40, 20}, {60, 0}};
    c.DrawShape(bezier);
    c.DrawPath({{TZVPathElement::peMoveTo, {{0, 0}}}, {TZVPathElement::peLineTo, {{10, 0}}}}, false, true);
  };
  const QStringList halved = PageItems(
      [&](IZVCanvas& c) {
        draw(c);
        c.TextOut(100, 100, QStringLiteral("t"));
      },
      192);
  ASSERT_FALSE(halved.isEmpty());
  // The position is halved but the font size stays at 10, since it is given in points and not in
  // input pixels.
  EXPECT_EQ(halved.filter(QStringLiteral("text 50,50 \"t\" font=Arial/10/")).size(), 1)
      << halved.join(QLatin1Char('\n')).toStdString();
  // The corners are (20, 40) and (20 + 200, 40 + 100) = (220, 140), halved to (10, 20) and (110,
  // 70).
  EXPECT_TRUE(halved.first().startsWith(QStringLiteral("rectangle 10,20 110,70"))) << halved.first().toStdString();
  const QStringList noShapes = PageItems(draw, 96, unsigned(TpwItemsToRenderKind::irText));
  EXPECT_TRUE(noShapes.filter(QStringLiteral("rectangle")).isEmpty());
  // Curves and paths (with their elements) come whatever the selection.
  EXPECT_EQ(noShapes.filter(QStringLiteral("polybezier")).size(), 1);
  // Nothing in draw asks for a polyline; the one line it has belongs to the path.
  EXPECT_EQ(noShapes.filter(QStringLiteral("polyline")).size(), 1);
  EXPECT_EQ(noShapes.filter(QStringLiteral("path ")).size(), 3);
}

TEST(PdfProcessorTest, PicturesArePlayedIntoThePageWithTheirOwnState) {
  int plays = 0;
  // The player is set for the whole program and holds a reference to plays, so it must be removed
  // before this test returns.
  SetMetafilePlayer([&](const QByteArray& aBytes, const QByteArray& aFormat, const QRectF& aRect, IZVCanvas& aCanvas) {
    ++plays;
    // False tells the caller that the format is not handled. The count goes up first, so the
    // refused picture is counted too.
    if (aFormat != "emf") return false;
    aCanvas.SetBrush(0x0000FF, TZVBrushStyle::bsSolid);
    // Deliberately left without a Restore: whoever plays the picture has to close what the picture
    // leaves open.
    aCanvas.Save();
    aCanvas.IntersectClipRect(aRect);
    aCanvas.Rectangle(aRect);
    // A picture that holds itself is played to a bounded depth.
    aCanvas.DrawMetafile(aRect.adjusted(1, 1, -1, -1), aBytes, aFormat);
    return true;
  });
  const QStringList items = PageItems([](IZVCanvas& c) {
    c.SetBrush(0x00FF00, TZVBrushStyle::bsSolid);
    c.DrawMetafile(QRectF(10, 10, 40, 40), QByteArray("picture"), QByteArray("emf"));
    c.DrawMetafile(QRectF(10, 10, 40, 40), QByteArray("picture"), QByteArray("wmf"));
    c.Rectangle(QRectF(100, 100, 10, 10));
  });
  SetMetafilePlayer(nullptr);
  // The emf picture is played eight times, one inside the other, and the refused wmf adds the
  // ninth call.
  EXPECT_EQ(plays, 9);
  EXPECT_EQ(items.filter(QStringLiteral("brush=0000FF")).size(), 8);
  // The picture's brush and unclosed saves stay inside it.
  EXPECT_TRUE(items.at(items.size() - 2).endsWith(QStringLiteral("brush=00FF00/solid")))
      << items.at(items.size() - 2).toStdString();
  // One restore for each of the eight plays that saved the state and left it open.
  EXPECT_EQ(items.filter(QStringLiteral("clip restore")).size(), 8);
}

TEST(PdfProcessorTest, CharacterRules) {
  EXPECT_EQ(MapLookalikeChar(0x2019), 0x2019);
  EXPECT_EQ(MapLookalikeChar(0x2032), u'\'');
  EXPECT_EQ(MapLookalikeChar(0x066D), u'*');
  // U+007F is the delete character; the other five are codes that Windows-1252 leaves without a
  // character.
  EXPECT_EQ(RemoveUndefinedAnsiChars(QStringLiteral("a\u0081b\u007F\u008Dc\u008F\u0090\u009D")), QStringLiteral("abc"));
}

}  // namespace
}  // namespace vlx::pdf
