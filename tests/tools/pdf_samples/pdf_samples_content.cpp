/*
 * Draws the sample pages for text, shapes and images through the engine it is given. Each
 * Configure function is meant to run before the document begins and its Draw function while the
 * document is open. Font, pen, brush, rotation and image settings live in the engine and stay in
 * force until changed, so the order of the statements decides how each item looks. The coordinates
 * are pixels from the page's top left, chosen by hand so that items do not overlap.
 */
#include "tests/tools/pdf_samples/pdf_samples_content.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

namespace vlx::pdf::samples {

namespace {

// One line per script: Latin, Cyrillic, Greek and Chinese. The tests look for each as a whole line
// of the extracted text, so a changed line must be changed there too. The bytes are UTF-8 and must
// be read with fromUtf8.
const char* const kTextLines[] = {
    "The quick brown fox jumps over the lazy dog (1 + 2 = 3)",
    "Съешь же ещё этих мягких французских булок",
    "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία",
    "我能吞下玻璃而不伤身体",
};

// Puts the caller's size back, so a text of size 12 goes on at 12 after the heading of 16. Bold is
// switched off rather than restored, while the face and the colour are the caller's.
void Heading(TpwPDFEngine& aEngine, double aY, const QString& aText) {
  const double size = aEngine.Font().Size;
  aEngine.Font().Size = 16;
  aEngine.Font().Bold = true;
  aEngine.TextOut(96, aY, aText);
  aEngine.Font().Bold = false;
  aEngine.Font().Size = size;
}

// Red grows to the right and green downwards. Multiplying before dividing keeps the integer steps:
// at width 160, x = 80 gives 127 and x = 159 gives 253. The ellipse fills the middle half, 80 x 50
// pixels in a picture of 160 x 100.
QImage Gradient(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  for (int y = 0; y < aHeight; ++y)
    for (int x = 0; x < aWidth; ++x) image.setPixel(x, y, qRgb(255 * x / aWidth, 255 * y / aHeight, 160));
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawEllipse(QRect(aWidth / 4, aHeight / 4, aWidth / 2, aHeight / 2));
  return image;
}

}  // namespace

void ConfigureText(TpwPDFEngine& aEngine) {
  aEngine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  // DrawText uses both names. The test expects DejaVu Sans Mono to be listed as not embedded.
  aEngine.FontEmbedExcludeList << QStringLiteral("Courier New") << QStringLiteral("DejaVu Sans Mono");
}

void DrawText(TpwPDFEngine& aEngine) {
  aEngine.Font().Name = QStringLiteral("Arial");
  aEngine.Font().Size = 12;
  Heading(aEngine, 60, QStringLiteral("Text"));
  // The four lines stand at 110, 140, 170 and 200, which leaves y at 230 for the serif line. The
  // next three follow at 260, 290 and 320.
  double y = 110;
  for (const char* line : kTextLines) {
    aEngine.TextOut(96, y, QString::fromUtf8(line));
    y += 30;
  }
  aEngine.Font().Name = QStringLiteral("Times New Roman");
  aEngine.Font().Italic = true;
  // The three pieces share one y and have fixed x positions. Nothing measures the text, so a
  // longer first piece would run into the second.
  aEngine.TextOut(96, y, QStringLiteral("Serif italic, underlined and struck out:"));
  aEngine.Font().Italic = false;
  aEngine.Font().Underline = true;
  aEngine.TextOut(400, y, QStringLiteral("under"));
  aEngine.Font().Underline = false;
  aEngine.Font().StrikeOut = true;
  aEngine.TextOut(470, y, QStringLiteral("struck"));
  aEngine.Font().StrikeOut = false;
  y += 30;
  aEngine.Font().Name = QStringLiteral("Courier New");
  aEngine.TextOut(96, y, QStringLiteral("Courier New is excluded, yet its stand-in goes in"));
  y += 30;
  aEngine.Font().Name = QStringLiteral("DejaVu Sans Mono");
  aEngine.TextOut(96, y, QStringLiteral("DejaVu Sans Mono is left out of embedding"));
  y += 30;
  aEngine.Font().Name = QStringLiteral("Arial");
  // Colours hold blue in the high byte and red in the low one: 0x80FFFF is red FF, green FF, blue
  // 80, a light yellow, and 0x800000 is a dark blue.
  aEngine.Brush().Color = 0x80FFFF;
  aEngine.Brush().Style = TZVBrushStyle::bsSolid;
  aEngine.Font().Color = 0x800000;
  aEngine.TextOut(96, y, QStringLiteral("Dark blue text on a light yellow background"));
  // A solid brush gives text a background, so it is cleared before the rotated lines are drawn.
  aEngine.Brush().Style = TZVBrushStyle::bsClear;
  aEngine.Font().Color = 0;
  aEngine.SetTextRotation(90);
  aEngine.TextOut(650, 700, QStringLiteral("Rotated by 90 degrees"));
  aEngine.SetTextRotation(45);
  aEngine.TextOut(300, 800, QStringLiteral("Rotated by 45 degrees"));
  // The rotation stays in force for later text, hence the return to 0.
  aEngine.SetTextRotation(0);
}

void DrawShapes(TpwPDFEngine& aEngine) {
  Heading(aEngine, 60, QStringLiteral("Shapes"));
  const TZVPenStyle dashes[] = {TZVPenStyle::psSolid, TZVPenStyle::psDash, TZVPenStyle::psDot, TZVPenStyle::psDashDot,
                                TZVPenStyle::psDashDotDot};
  // The five pen styles are drawn at 110, 126, 142, 158 and 174.
  double y = 110;
  for (TZVPenStyle style : dashes) {
    aEngine.Pen().Style = style;
    aEngine.Pen().Width = 2;
    aEngine.Line(96, y, 400, y);
    y += 16;
  }
  // The outlines below need a plain thin pen again, since the loop ends with the last dash style.
  aEngine.Pen().Style = TZVPenStyle::psSolid;
  aEngine.Pen().Width = 1;
  aEngine.Pen().Color = 0x000080;
  const TZVBrushStyle hatches[] = {TZVBrushStyle::bsSolid,     TZVBrushStyle::bsHorizontal, TZVBrushStyle::bsVertical,
                                   TZVBrushStyle::bsFDiagonal, TZVBrushStyle::bsBDiagonal,  TZVBrushStyle::bsCross,
                                   TZVBrushStyle::bsDiagCross};
  // Each box is 70 wide with a gap of 15. The seventh starts at 96 + 6 * 85 = 606 and ends at 676,
  // within an A4 page of about 794 pixels.
  double x = 96;
  for (TZVBrushStyle style : hatches) {
    aEngine.Brush().Style = style;
    aEngine.Brush().Color = 0x208020;
    aEngine.Rectangle(x, 210, x + 70, 270, true);
    x += 85;
  }
  aEngine.Brush().Style = TZVBrushStyle::bsSolid;
  aEngine.Brush().Color = 0x60C0FF;
  aEngine.RoundRect(96, 300, 246, 380, 30, 30, true);
  aEngine.Ellipse(280, 300, 430, 380, true);
  // The last point lies inside the triangle of the other three and makes a notch in its base, so
  // the shape is not convex.
  aEngine.Polygon({{470, 380}, {540, 300}, {610, 380}, {540, 350}}, true);
  aEngine.PolyLine({{640, 380}, {670, 300}, {700, 380}});
  aEngine.Pen().Width = 3;
  aEngine.Pen().Color = 0x0000C0;
  // The first four numbers are the ellipse's box, the last four two points on it: the middle of
  // the right side and the middle of the top. The pie and the chord use the same layout, moved to
  // the right.
  aEngine.Arc(96, 420, 246, 540, 246, 480, 171, 420);
  aEngine.Pie(280, 420, 430, 540, 430, 480, 355, 420, true);
  aEngine.Chord(470, 420, 620, 540, 620, 480, 545, 420, true);
  // One start point and three more per curve make two curves, which meet at (300, 600). The
  // control points on either side lie on one straight line through it, so the join is smooth.
  aEngine.PolyBezier({{96, 600}, {150, 540}, {250, 660}, {300, 600}, {350, 540}, {450, 660}, {500, 600}});
  // Width 0 is the edge case of the pen, kept apart from the shapes above.
  aEngine.Pen().Width = 0;
  aEngine.Line(96, 700, 500, 700);
}

void ConfigureImages(TpwPDFEngine& aEngine) {
  aEngine.SetBackgroundImage(Gradient(48, 48));
  aEngine.SetBackgroundImageDisplayType(TpwBackgroundDisplayType::dtTile);
  // The first two pictures in DrawImages are drawn before that function chooses a format of its
  // own.
  aEngine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifBMP);
}

void DrawImages(TpwPDFEngine& aEngine) {
  Heading(aEngine, 60, QStringLiteral("Images"));
  const TpwGraphic picture{Gradient(160, 100), {}, {}};
  // Without a change of size these two would not show stretching: the rectangle is 160 x 100, as
  // is the picture. The JPEG drawn below is doubled to 320 x 200.
  aEngine.ImageSettings().Stretch = true;
  aEngine.DrawImage(MakePwRect(96, 100, 256, 200), picture);
  aEngine.DrawImage(MakePwRect(300, 100, 460, 200), picture);
  aEngine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifJPEG);
  aEngine.ImageSettings().JPEGQuality = 80;
  aEngine.DrawImage(MakePwRect(96, 240, 416, 440), picture);
  // The frame is switched on for one picture only and off again afterwards.
  aEngine.ImageSettings().IsFrame = true;
  aEngine.Pen().Width = 2;
  aEngine.DrawImage(MakePwRect(460, 240, 620, 340), picture);
  aEngine.ImageSettings().IsFrame = false;
  QImage grey(64, 64, QImage::Format_Grayscale8);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) grey.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
  // This picture is handed over as finished JPEG bytes, so its size of 64 x 64 is passed along and
  // must match them. The rectangle shows it at 128 x 128.
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  grey.save(&buffer, "JPEG", 90);
  aEngine.DrawJPEGDirect(MakePwRect(96, 480, 224, 608), 64, 64, jpeg);
}

}  // namespace vlx::pdf::samples
