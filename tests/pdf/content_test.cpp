// Page content streams: shapes, paths, clips and their "q" states, compound paths, patterns and
// opacity states; text runs and the font objects; images, variants, the background and
// thumbnails. Pages are A4-free: 8 x 10 inches at 96 pixels per inch, so y = 720 - 0.75 * pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "pdf/pwpdfengine.h"
#include "pdf/pwpdffont.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

// An engine whose pages run a drawing function at page start and keep each page's content.
class TContentEngine : public TpwPDFEngine {
 public:
  // 768 x 960 pixels are 576 x 720 points at 0.75 points per pixel. Compression is off so that the
  // tests can search the written file for plain operators.
  TContentEngine() {
    Preferences().SetShowSetupDialog(false);
    SetMeasurementUnit(TpwUnitType::muPixels);
    Page().SetPaperSize(TpwPaperSize::Custom);
    Page().SetWidth(768);
    Page().SetHeight(960);
    Compression.Enabled = false;
  }
  // May be empty; the page then carries nothing but what the engine itself writes.
  std::function<void(TContentEngine&)> Draw;
  // One entry per finished page. The list grows over several documents written with the same
  // engine, so first() stays the first page of the first document.
  QList<QByteArray> Pages;
  using TpwCustomPDFEngine::FontTable;
  using TpwCustomPDFEngine::RenderArc;
  using TpwCustomPDFEngine::RenderClip;
  using TpwCustomPDFEngine::RenderEllipse;
  using TpwCustomPDFEngine::RenderEndOfFile;
  using TpwCustomPDFEngine::RenderLine;
  using TpwCustomPDFEngine::RenderPath;
  using TpwCustomPDFEngine::RenderPie;
  using TpwCustomPDFEngine::RenderPolyDraw;
  using TpwCustomPDFEngine::RenderPolygon;
  using TpwCustomPDFEngine::RenderPolyPolygon;
  using TpwCustomPDFEngine::RenderPolyShape;
  using TpwCustomPDFEngine::RenderRectangle;
  using TpwCustomPDFEngine::RenderRoundRect;
  void SetJoin(TpwPenJoinStyle aJoin) { FPenJoin = aJoin; }
  void Opacity(int aValue) { LineArtSettings().Opacity = aValue; }

 protected:
  // The base class goes first, so its page background precedes the drawing. Drawn relies on that
  // order when it cuts the background off.
  void StartPageOutput() override {
    TpwPDFEngine::StartPageOutput();
    if (Draw) Draw(*this);
  }
  // The content is copied before the base class ends the page.
  void EndPageOutput() override {
    Pages << Content();
    TpwPDFEngine::EndPageOutput();
  }
};

class PdfContentTest : public ::testing::Test {
 protected:
  // Set up with the fixture, and therefore before a test makes an engine that looks for fonts.
  vlx::testing::TPinnedFonts& Fonts = PinnedFonts();
  QTemporaryDir Dir;

  // The function's static is built at the first test and then shared by the rest.
  static vlx::testing::TPinnedFonts& PinnedFonts() {
    static vlx::testing::TPinnedFonts fonts;
    return fonts;
  }
  // Fixes one pixel at 0.75 points whatever the screen of the machine; the coordinates expected
  // below depend on it.
  void SetUp() override { TpwCustomDocumentEngine::SetScreenPPIForTests(96); }

  QString Path(const QString& aName) const { return Dir.filePath(aName); }

  // Runs a one-page document; answers the file's bytes.
  QByteArray Write(TContentEngine& aEngine, const QString& aName = QStringLiteral("t")) {
    // The name is given without an extension; the file read back has ".pdf" added.
    aEngine.SetFileName(Path(aName));
    aEngine.BeginDoc();
    aEngine.EndDoc();
    QFile file(Path(aName) + QStringLiteral(".pdf"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  // The operators a drawing function writes after the page's background.
  QByteArray Drawn(const std::function<void(TContentEngine&)>& aDraw, TContentEngine* aEngine = nullptr) {
    // Used only when the caller brings no engine. Tests that need the file or a second page pass
    // their own.
    TContentEngine local;
    TContentEngine& engine = aEngine ? *aEngine : local;
    // The function stays set on a caller's engine, so a later Write with that engine draws the
    // same content again.
    engine.Draw = aDraw;
    Write(engine);
    EXPECT_FALSE(engine.Pages.isEmpty());
    if (engine.Pages.isEmpty()) return {};
    const QByteArray page = engine.Pages.first();
    // The first "Q" ends the background's bracket. The four bytes searched for are skipped, so the
    // answer starts with the first byte of the drawing and is empty when nothing was drawn.
    const qsizetype end = page.indexOf("\r\nQ ");
    return end < 0 ? page : page.mid(end + 4);
  }
  static int Count(const QByteArray& aText, const QByteArray& aPart) { return int(aText.count(aPart)); }
};

// The defaults are a solid black pen one pixel wide, which the page shows as "0.7500 w".
TPen Pen(TZVPenStyle aStyle = TZVPenStyle::psSolid, double aWidth = 1, std::int32_t aColor = 0) {
  TPen pen;
  pen.Style = aStyle;
  pen.Width = aWidth;
  pen.Color = aColor;
  return pen;
}
// The lowest byte of a colour is red: 0x0000FF is written as "1.0000 0.0000 0.0000".
TBrush Brush(TZVBrushStyle aStyle, std::int32_t aColor = 0x0000FF) {
  TBrush brush;
  brush.Style = aStyle;
  brush.Color = aColor;
  return brush;
}

// Runs a program when it is installed; an empty result when not.
QString RunTool(const QString& aProgram, const QStringList& aArguments, int* aExit = nullptr) {
  if (QStandardPaths::findExecutable(aProgram).isEmpty()) return {};
  QProcess process;
  // Error output is read together with the normal output, so a failing check can print the tool's
  // complaint.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(aProgram, aArguments);
  process.waitForFinished(60000);
  // Set only when the program was found; otherwise the caller's value stays.
  if (aExit) *aExit = process.exitCode();
  return QString::fromUtf8(process.readAll());
}

// qpdf's verdict on a file, when qpdf is installed.
void ExpectQpdfAccepts(const QString& aFile) {
  int exit = 0;
  const QString check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), aFile}, &exit);
  // No output stands for a tool that is not installed, and the check is passed over.
  if (!check.isEmpty()) {
    EXPECT_EQ(exit, 0) << check.toStdString();
  }
}

TEST_F(PdfContentTest, ClosedShapesFillThenOutline) {
  // In points the box starts at x = 10 * 0.75 = 7.5 and is 75 wide and 30 high. Its lower edge is
  // at 720 - 60 * 0.75 = 675, as PDF counts y upwards from the bottom.
  const TpwPoint a{10, 20}, b{110, 60};
  // The rectangle's lower-left corner after the flip, its extents in points.
  const QByteArray rect = "7.5000 675.0000 75.0000 30.0000 re ";
  const TBrush solid = Brush(TZVBrushStyle::bsSolid), hatch = Brush(TZVBrushStyle::bsCross);
  // Fill and outline are two paths of the same rectangle: painting with "f" uses the path up, so
  // it is written again before "s". The state set for them stays inside one "q" and "Q".
  EXPECT_EQ(
      Drawn([&](TContentEngine& e) { e.RenderRectangle(Pen(), &solid, a, b); }),
      "\r\nq\r\n1.0000 0.0000 0.0000 rg " + rect + " f []0 d 0.7500 w 0.0000 0.0000 0.0000 RG " + rect + " s\r\nQ");
  const QByteArray hatched = Drawn([&](TContentEngine& e) { e.RenderRectangle(Pen(), &hatch, a, b); });
  // A hatch is a colour pattern: the page selects the space /CSP and gives the brush colour along
  // with the pattern's name.
  EXPECT_TRUE(hatched.startsWith("\r\nq\r\n/CSP cs 1.0000 0.0000 0.0000 /PC scn n " + rect + " f ")) << hatched.data();
  EXPECT_TRUE(hatched.endsWith(rect + " B\r\nQ")) << hatched.data();
  // A clear pen fills only; a clear pen and no brush write nothing.
  const TPen clear = Pen(TZVPenStyle::psClear);
  const QByteArray fillOnly = Drawn([&](TContentEngine& e) { e.RenderEllipse(clear, &solid, a, b); });
  // An ellipse is made of four Bézier curves.
  EXPECT_EQ(Count(fillOnly, " c "), 4);
  EXPECT_TRUE(fillOnly.endsWith(" f \r\nQ")) << fillOnly.data();
  EXPECT_EQ(Drawn([&](TContentEngine& e) { e.RenderEllipse(clear, nullptr, a, b); }), "");
  // Closed polygons: one even-odd operator for a solid fill with a pen.
  const TpwPoints triangle{{0, 0}, {100, 0}, {50, 80}};
  const QByteArray polygon = Drawn([&](TContentEngine& e) { e.RenderPolygon(triangle, 3, &solid, Pen(), true); });
  // The closed polygon ends with a line back to its first point, (0, 0), which is y = 720 on the
  // page.
  EXPECT_TRUE(polygon.endsWith("0.0000 720.0000 l B* \r\nQ ")) << polygon.data();
  const QByteArray polyline = Drawn([&](TContentEngine& e) { e.RenderPolygon(triangle, 3, &solid, Pen(), false); });
  // Left open, the same points end at the last vertex, (50, 80) or 37.5 and 660 in points. They
  // are only stroked, although a solid brush was given.
  EXPECT_TRUE(polyline.endsWith("37.5000 660.0000 l S\r\nQ ")) << polyline.data();
  // A pen of width 0 strokes at 0.001; a dashed pen, a join style.
  const QByteArray thin = Drawn([&](TContentEngine& e) {
    e.SetJoin(TpwPenJoinStyle::pjsRound);
    e.RenderLine(Pen(TZVPenStyle::psDash, 0), a, b);
  });
  // Dash pattern, join and width are set before the path. The line runs from 720 - 15 = 705 down
  // to 720 - 45 = 675.
  EXPECT_EQ(thin, "\r\nq [16 8]0 d 1 j 0.0010 w 0.0000 0.0000 0.0000 RG 7.5000 705.0000 m 82.5000 675.0000 l S\r\nQ");
}

TEST_F(PdfContentTest, ArcsAreCutIntoQuarterCurves) {
  // Start and End are points in pixels that give the directions from the centre; Curves is the
  // number of Bézier pieces expected, one for each quarter begun.
  struct TCase {
    TpwPoint Start, End;
    int Curves;
  };
  // Box 0..200 x 0..200: the centre at (75, 645) points, radius 75.
  const TCase cases[] = {
      {{200, 100}, {200, 100}, 4},  // equal points: a full turn
      {{200, 100}, {100 + 100 * std::cos(100 * M_PI / 180), 100 - 100 * std::sin(100 * M_PI / 180)}, 2},
      {{200, 100}, {100, 0}, 1},  // exactly 90 degrees
      {{200, 100}, {0, 100}, 2},  // 180 degrees
  };
  for (const TCase& c : cases) {
    const QByteArray arc = Drawn([&](TContentEngine& e) { e.RenderArc(Pen(), {0, 0}, {200, 200}, c.Start, c.End); });
    // 100 degrees need two curves, one of 90 and one of 10, while exactly 90 need one: no empty
    // piece may follow a full quarter.
    EXPECT_EQ(Count(arc, " c"), c.Curves) << arc.data();
    // The four arcs start at the right end of the box, the centre's x of 75 plus the radius of 75,
    // at the centre's height.
    EXPECT_TRUE(arc.contains("150.0000 645.0000 m")) << arc.data();
    EXPECT_TRUE(arc.endsWith(" S\r\nQ")) << arc.data();
  }
  // The 100 degree arc: a quarter ending at the top, then 10 degrees more.
  const TCase& hundred = cases[1];
  // The end point's sine is subtracted from the centre's y because pixels count downwards; the arc
  // thus runs counterclockwise, over the top of the box.
  const QByteArray arc = Drawn([&](TContentEngine& e) {
    e.RenderArc(Pen(), {0, 0}, {200, 200}, hundred.Start, hundred.End);
  });
  EXPECT_TRUE(arc.contains(" 75.0000 720.0000 c")) << arc.data();
  // A pie closes through the centre.
  const TBrush solid = Brush(TZVBrushStyle::bsSolid);
  const QByteArray pie = Drawn([&](TContentEngine& e) {
    e.RenderPie(Pen(), &solid, {0, 0}, {200, 200}, {200, 100}, {100, 0});
  });
  // Two lines to the centre, because the solid fill and the outline each write the pie's path.
  EXPECT_EQ(Count(pie, " 75.0000 645.0000 l"), 2) << pie.data();
}

TEST_F(PdfContentTest, PathBracketsCollectShapesAndPaintOnce) {
  // Builds the item that opens, closes or paints a path bracket. aAlternate asks for the even-odd
  // rule, which adds the star to the painting operator.
  auto path = [](TpwPathOperation aOperation, bool aAlternate = false) {
    TpwPathItem item;
    item.PathOperation = aOperation;
    item.FillAlternate = aAlternate;
    item.Pen = std::make_unique<TPen>(Pen());
    item.Brush = std::make_unique<TBrush>(Brush(TZVBrushStyle::bsSolid));
    return item;
  };
  const QByteArray text = Drawn([&](TContentEngine& e) {
    // Between begin and end the shapes only add to the path; the pens they bring paint nothing,
    // and the item after the end does the painting.
    auto begin = path(TpwPathOperation::poBeginPath);
    e.RenderPath(begin);
    e.RenderRectangle(Pen(), nullptr, {0, 0}, {10, 10});
    e.RenderLine(Pen(), {0, 0}, {40, 0});
    // Starts where the line before it ended, so it continues that subpath and needs no "m" of its
    // own.
    e.RenderLine(Pen(), {40, 0}, {40, 40});
    TpwPolyDrawItem bezier;
    bezier.Points = {{40, 40}, {20, 60}, {0, 40}};
    // The three points make one Bézier curve: two control points and the end. The close flag sits
    // on the last of them.
    bezier.Operations = {PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO | PT_CLOSEFIGURE};
    e.RenderPolyDraw(bezier);
    auto end = path(TpwPathOperation::poEndPath);
    e.RenderPath(end);
    auto paint = path(TpwPathOperation::poStrokeAndFillPath, true);
    e.RenderPath(paint);
  });
  // The rectangle keeps its own subpath; the lines start with "m"; the closing Bézier makes the
  // painting operator the closing one.
  EXPECT_TRUE(
      text.contains("0.0000 712.5000 7.5000 7.5000 re 0.0000 720.0000 m 30.0000 720.0000 l 30.0000 690.0000 l "))
      << text.data();
  // The star comes from the alternate fill. One operator fills and strokes the rectangle, the
  // lines and the curve together.
  EXPECT_EQ(Count(text, "b*\r\n"), 1) << text.data();
  EXPECT_TRUE(text.endsWith(" c b*\r\n")) << text.data();
  EXPECT_FALSE(text.contains("\r\nq")) << "painted paths are not enclosed";
}

TEST_F(PdfContentTest, ClipStatesAreCountedAndAllClosed) {
  // The rectangles are given as left, top, right and bottom in pixels: the second one, from 50 to
  // 90, starts at 37.5 points.
  auto clip = [](unsigned aMode, std::vector<TpwIntRect> aRects) {
    TpwClipItem item;
    item.Mode = aMode;
    item.ClipRects = std::move(aRects);
    return item;
  };
  TContentEngine engine;
  const QByteArray text = Drawn(
      [&](TContentEngine& e) {
        auto three = clip(1, {{0, 0, 40, 40}, {50, 0, 90, 40}, {100, 0, 140, 40}});
        e.RenderClip(three);
        // Inside the clip a shape is not enclosed, so the clip stays in force.
        const TBrush solid = Brush(TZVBrushStyle::bsSolid);
        e.RenderRectangle(Pen(TZVPenStyle::psClear), &solid, {0, 0}, {10, 10});
        // A second clip before the first is restored, so two states are open when the restore
        // comes.
        auto nested = clip(1, {{0, 0, 20, 20}, {30, 0, 40, 20}});
        e.RenderClip(nested);
        TpwClipItem restore;
        restore.Restore = true;
        e.RenderClip(restore);
        // Left open on purpose: no restore follows before the page ends.
        auto again = clip(1, {{0, 0, 20, 20}});
        e.RenderClip(again);
      },
      &engine);
  EXPECT_TRUE(
      text.startsWith(" q 0.0000 720.0000 m \r\n30.0000 720.0000 l \r\n30.0000 690.0000 l \r\n0.0000 690.0000 l "
                      "\r\n0.0000 720.0000 l \r\n37.5000 720.0000 m \r\n"))
      << text.data();
  // Up to the first " W* n " there is one "m" per rectangle, so the three are joined into a single
  // clip. Clipping them one after another would leave only what they have in common.
  EXPECT_EQ(Count(text.left(text.indexOf(" W* n ")), " m \r\n"), 3);
  // A shape outside a clip starts with this bracket around its colour.
  EXPECT_FALSE(text.contains("\r\nq\r\n1.0000")) << text.data();
  // The nested "q" is closed by the restore with the first.
  EXPECT_TRUE(text.contains(" Q  Q \r\n")) << text.data();
  // The clip open at the page end is closed there: as many more "q" than "Q" as an empty page has.
  TContentEngine empty;
  // An empty function: StartPageOutput then skips the drawing.
  Drawn(nullptr, &empty);
  // Counts the operators "q" and "Q" that stand alone. The look-around in the patterns passes over
  // the same letters within longer words and names.
  auto balance = [](const QByteArray& aPage) {
    const QString text = QString::fromLatin1(aPage);
    return int(text.count(QRegularExpression(QStringLiteral("(?<![A-Za-z/])q(?![A-Za-z])")))) -
           int(text.count(QRegularExpression(QStringLiteral("(?<![A-Za-z/])Q(?![A-Za-z])"))));
  };
  // The two pages are compared with each other rather than with zero, as the engine's own
  // operators need not be even at the moment the content is copied.
  EXPECT_EQ(balance(engine.Pages.first()), balance(empty.Pages.first())) << engine.Pages.first().data();
}

TEST_F(PdfContentTest, OpacityStatesOnePerValueInOrder) {
  TContentEngine engine;
  const TBrush solid = Brush(TZVBrushStyle::bsSolid);
  const QByteArray text = Drawn(
      [&](TContentEngine& e) {
        // Two shapes at 50 share the state GS1; the change to 30 asks for a second one. The
        // numbers follow the order of first use.
        e.Opacity(50);
        e.RenderRectangle(Pen(), &solid, {0, 0}, {10, 10});
        e.RenderEllipse(Pen(), &solid, {0, 0}, {10, 10});
        e.Opacity(30);
        e.RenderRectangle(Pen(), &solid, {0, 0}, {10, 10});
        // Puts the setting back, so that what the engine draws afterwards is opaque again.
        e.Opacity(100);
      },
      &engine);
  EXPECT_EQ(Count(text, "/GS1 gs\r\n"), 2);
  EXPECT_EQ(Count(text, "/GS2 gs\r\n"), 1);
  // The second document runs the same drawing with the same engine. Each value still gets one
  // state object in it, and the percentages become fractions: 50 is 0.5.
  const QByteArray file = Write(engine, QStringLiteral("again"));
  EXPECT_EQ(Count(file, "/ExtGState\r\n/ca 0.5\r\n/CA 0.5\r\n"), 1);
  EXPECT_EQ(Count(file, "/ExtGState\r\n/ca 0.3\r\n/CA 0.3\r\n"), 1);
  // The page's resources list the states under the names that the content uses.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("/ExtGState <</GS1 \\d+ 0 R/GS2 \\d+ 0 R"))
                  .match(QString::fromLatin1(file))
                  .hasMatch())
      << file.data();
}

TEST_F(PdfContentTest, CompoundPathsAndHatchPatterns) {
  TContentEngine engine;
  const QByteArray text = Drawn(
      [&](TContentEngine& e) {
        TpwPolyPolygonItem two;
        two.Pen = Pen();
        two.Brush = std::make_unique<TBrush>(Brush(TZVBrushStyle::bsCross));
        two.FillAlternate = true;
        two.NoPoly = 2;
        // The first number is the total of the points, 6; the counts of the two polygons follow, 3
        // and 3.
        two.NoPoints = {6, 3, 3};
        // The points of both triangles stand one after the other; the counts tell where the second
        // begins.
        two.Points = {{0, 0}, {40, 0}, {20, 40}, {100, 0}, {140, 0}, {120, 40}};
        e.RenderPolyPolygon(two);
        TpwPolyShapeItem shapes;
        auto shape = std::make_unique<TpwShapeItem>();
        shape->Pen = Pen(TZVPenStyle::psClear);
        // The shape owns its brush, and the list takes over the shape.
        shape->Brush = std::make_unique<TBrush>(Brush(TZVBrushStyle::bsSolid));
        shape->Points = {{0, 0}, {10, 0}, {10, 10}};
        shapes.Shapes.push_back(std::move(shape));
        e.RenderPolyShape(shapes, true);
        // The same hatch again and a second one.
        const TBrush cross = Brush(TZVBrushStyle::bsCross), horizontal = Brush(TZVBrushStyle::bsHorizontal);
        e.RenderRectangle(Pen(), &cross, {0, 0}, {10, 10});
        e.RenderRectangle(Pen(), &horizontal, {0, 0}, {10, 10});
      },
      &engine);
  // The second triangle starts its own subpath at its first point.
  EXPECT_TRUE(text.contains("15.0000 690.0000 l \r\n75.0000 720.0000 m \r\n")) << text.data();
  // The colour is written on the page and not in the pattern, so one pattern object can serve
  // brushes of different colours.
  EXPECT_TRUE(text.contains("/CSP cs 1.0000 0.0000 0.0000 /PC scn n\r\n")) << text.data();
  // The even-odd operator comes from FillAlternate, which the poly-polygon sets.
  EXPECT_TRUE(text.contains("\r\nf*\r\n")) << text.data();
  // The filled poly-shape with a clear pen: its fill and no stroke.
  EXPECT_TRUE(text.contains("7.5000 712.5000 l 0.0000 720.0000 l \r\nf\r\n\r\nQ")) << text.data();
  const QByteArray file = Write(engine, QStringLiteral("patterns"));
  // Three hatched fills but two pattern objects: the cross is used by the poly-polygon and by a
  // rectangle.
  EXPECT_EQ(Count(file, "/PatternType 1\r\n/PaintType 2"), 2);
  // The cross is one horizontal and one vertical line through the middle of a cell 5 points wide.
  // The horizontal hatch lacks the second line and does not match.
  EXPECT_EQ(Count(file, "0 2.5 m 5 2.5 l 2.5 0 m 2.5 5 l S"), 1);
  EXPECT_TRUE(file.contains("/ColorSpace <</CSP [/Pattern /DeviceRGB]>>")) << "pages name the pattern space";
  // Uncompressed: one direct length per pattern object.
  EXPECT_TRUE(file.contains("/YStep 5\r\n/Length 47\r\n>>")) << file.data();
}

TEST_F(PdfContentTest, TextRunsWithFontsSizesAndRotation) {
  TContentEngine engine;
  engine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  // No drawing function here: the text is put out between BeginDoc and EndDoc, and the test reads
  // the page afterwards.
  engine.Draw = nullptr;
  engine.SetFileName(Path(QStringLiteral("text")));
  engine.BeginDoc();
  engine.Font().Name = QStringLiteral("Arial");
  engine.Font().Size = 12;
  engine.TextOut(96, 96, QStringLiteral("Plain (text)"));
  // At 90 degrees the text matrix is 0 1 -1 0, from cosine 0 and sine 1. It is set back before the
  // next text, which has to run level again.
  engine.SetTextRotation(90);
  engine.TextOut(96, 400, QStringLiteral("Up"));
  engine.SetTextRotation(0);
  engine.Font().Underline = true;
  engine.TextOut(96, 200, QStringLiteral("Кириллица"));
  engine.EndDoc();
  ASSERT_EQ(engine.Pages.size(), 1);
  const QByteArray page = engine.Pages.first();
  EXPECT_TRUE(page.contains("BT\r\n0 Tr\r\n0.0000 0.0000 0.0000 rg\r\n/F0 12 Tf\r\n")) << page.data();
  // Brackets delimit a string in PDF, so those in the text are escaped with a backslash.
  EXPECT_TRUE(page.contains("(Plain \\(text\\)) Tj\r\nET Q \r\n")) << page.data();
  EXPECT_TRUE(page.contains("0.0000 1.0000 -1.0000 0.0000 ")) << page.data();
  EXPECT_TRUE(page.contains(" Tm \r\n")) << page.data();
  // Cyrillic is written as glyph ids of a composite font, never as "?".
  EXPECT_FALSE(page.contains('?')) << page.data();
  // The nine letters of the word give nine groups of four hex digits, one glyph id each. The
  // second font, /F1, is the composite one, at the same size of 12.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("/F1 12 Tf\r\n[\\d.]+ [\\d.]+ Td  0 Tw\r\n0.0000 Tc\r\n<([0-9A-F]{4}){9}> Tj"))
          .match(QString::fromLatin1(page))
          .hasMatch())
      << page.data();
  EXPECT_TRUE(page.contains(" w ")) << "the underline";
  QFile file(Path(QStringLiteral("text.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  EXPECT_TRUE(pdf.contains("/Subtype /TrueType/Name /F0/BaseFont /")) << "the simple font";
  EXPECT_TRUE(pdf.contains("/Encoding /WinAnsiEncoding/FirstChar 32/LastChar 255/Widths [")) << pdf.left(400).data();
  EXPECT_TRUE(pdf.contains("/Subtype/Type0/Name/F1")) << "the composite font";
  EXPECT_TRUE(pdf.contains("/CIDToGIDMap/Identity"));
  EXPECT_TRUE(pdf.contains("/Registry<4164 6F62 65>") || pdf.contains("/Registry<41646F6265>")) << "Adobe in hex";
  // The simple and the composite font each carry a font program of their own, although both come
  // from "Arial".
  EXPECT_EQ(Count(pdf, "/FontFile2 "), 2);
}

TEST_F(PdfContentTest, RecordedPagesKeepTheirAdvancesAndClips) {
  // The program's road: a page drawn on the engine's canvas becomes items at the page end.
  TContentEngine engine;
  engine.SetFileName(Path(QStringLiteral("recorded")));
  engine.BeginDoc();
  vlx::canvas::TZVDisplayListCanvas& canvas = *engine.Canvas();
  // A size of 10 points is an em of 13.33 pixels, and the advances passed below are in pixels.
  canvas.SetFont(QStringLiteral("Arial"), 10, 0, 0);
  canvas.SetTextAlign(vlx::canvas::taBaseline);
  canvas.SetBkMode(true, 0xFFFFFF);
  // "A" gets 10 - 8.89 = 1.11 pixels beyond its own width. Of an em of 13.33 pixels that is about
  // 83 thousandths, which the pattern below expects as -8x. In a TJ array a negative number moves
  // the next glyph to the right.
  canvas.ExtTextOut({96, 96}, 0, {}, QStringLiteral("AB"), {10, 10});
  // One advance per letter. The Cyrillic run is written as glyph ids, so its two adjustments stand
  // between three hex strings.
  canvas.ExtTextOut({96, 130}, 0, {}, QStringLiteral("Жук"), {12, 9, 9});
  canvas.Save();
  // QRectF takes a width and a height, so these are the same three boxes as in the test of clip
  // states above.
  canvas.IntersectClipRects({QRectF(0, 0, 40, 40), QRectF(50, 0, 40, 40), QRectF(100, 0, 40, 40)});
  canvas.SetBrush(0x00FF00, TZVBrushStyle::bsSolid);
  vlx::canvas::TZVShape box;
  box.Rect = QRectF(10, 10, 100, 20);
  // Drawn between Save and Restore, so the clip has to be in force for it and closed after it.
  canvas.DrawShape(box);
  canvas.Restore();
  engine.EndDoc();
  ASSERT_EQ(engine.Pages.size(), 1);
  const QByteArray page = engine.Pages.first();
  // "A" is 8.89 pixels wide at 10 points but was given 10: the gap before "B" narrows by the
  // difference, in thousandths of the em.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\[\\(A\\)-8\\d\\.\\d{4}\\(B\\)\\] TJ"))
                  .match(QString::fromLatin1(page))
                  .hasMatch())
      << page.data();
  // Glyph runs: one adjustment between clusters.
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("\\[<[0-9A-F]{4}>-?\\d+\\.\\d{4}<[0-9A-F]{4}>-?\\d+\\.\\d{4}<[0-9A-F]{4}>\\] TJ"))
                  .match(QString::fromLatin1(page))
                  .hasMatch())
      << page.data();
  EXPECT_TRUE(page.contains(" W* n ")) << page.data();
  EXPECT_TRUE(page.contains(" Q \r\n")) << "the restore closes the clip";
}

TEST_F(PdfContentTest, ActiveLinksOncePerLineWithoutLaunch) {
  TContentEngine engine;
  engine.PlainSheetPreferences().ActiveHyperLinks = true;
  engine.SetFileName(Path(QStringLiteral("links")));
  engine.BeginDoc();
  // The Cyrillic word splits the line into runs of different fonts. A web address and a mail
  // address lie before it and a file path after it, so the search has to see the line as a whole.
  engine.TextOut(96, 96, QStringLiteral("Web www.example.org mail me@example.org Кириллица C:\\docs\\a.pdf end"));
  engine.EndDoc();
  QFile file(Path(QStringLiteral("links.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  // The line has several runs, yet each address gives one annotation.
  EXPECT_EQ(Count(pdf, "/Subtype/Link"), 3) << pdf.data();
  // The path is not written as an action that starts a program; it becomes an address, as checked
  // below.
  EXPECT_FALSE(pdf.contains("/Launch"));
  // Addresses are written as hex strings, so the expected text is converted to upper-case hex
  // before the search.
  EXPECT_TRUE(pdf.contains("/URI<" + QByteArray("mailto:me@example.org").toHex().toUpper() + ">")) << pdf.data();
  EXPECT_TRUE(pdf.contains(QByteArray("file:").toHex().toUpper())) << "a path becomes a file address";
  // The page has to refer to the three annotations; an annotation object without such a reference
  // would not be shown.
  const QRegularExpression annots(QStringLiteral("/Annots \\[(\\d+ 0 R ?){3}\\]"));
  EXPECT_TRUE(annots.match(QString::fromLatin1(pdf)).hasMatch()) << pdf.data();
  ExpectQpdfAccepts(file.fileName());
}

// pdffonts' rows (name, encoding, embedded), when pdffonts is installed.
struct TFontRow {
  QString Name;
  QString Encoding;
  bool Embedded = false;
};
// Answers no rows when the tool is missing, and a loop over the rows then checks nothing.
std::vector<TFontRow> FontRows(const QString& aFile) {
  std::vector<TFontRow> rows;
  const QStringList lines = RunTool(QStringLiteral("pdffonts"), {aFile}).split(QLatin1Char('\n'));
  // The first two lines are the table's heading and its rule.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList columns = lines[i].simplified().split(QLatin1Char(' '));
    if (columns.size() < 7) continue;
    // Counted from the end, because the font type may be one word or two. The last two columns are
    // the object's number and generation, before them stand three yes or no marks, the first of
    // which says embedded, and then the encoding.
    rows.push_back({columns.first(), columns[columns.size() - 6], columns[columns.size() - 5] == QLatin1String("yes")});
  }
  return rows;
}

// A font stays out of the file only when its face is the named font and its text is simple; the
// stand-in face of "Arial" (Liberation Sans) and every composite font go in, whatever the list
// and even with embedding off.
TEST_F(PdfContentTest, FontObjectsAndEmbedding) {
  // Programs counts the font files in the document, Tagged says whether a subset prefix appears,
  // and SimpleEmbedded concerns the Latin font alone. The Greek text always needs a composite
  // font, so Programs is never below 1.
  struct TCase {
    const char* Font;
    const char* Excluded;
    TpwTTFontEmbedding Embedding;
    int Programs;
    bool Tagged;
    bool SimpleEmbedded;
  };
  const TCase cases[] = {
      {"Arial", "", TpwTTFontEmbedding::etfSubset, 2, true, true},
      {"Arial", "", TpwTTFontEmbedding::etfFull, 2, false, true},
      {"Arial", "", TpwTTFontEmbedding::etfNone, 1, true, false},
      {"Arial", "arial", TpwTTFontEmbedding::etfSubset, 2, true, true},
      {"Liberation Sans", "", TpwTTFontEmbedding::etfSubset, 2, true, true},
      {"Liberation Sans", "liberation sans", TpwTTFontEmbedding::etfSubset, 1, true, false},
      {"Liberation Sans", "liberation sans", TpwTTFontEmbedding::etfFull, 1, false, false},
  };
  for (const TCase& c : cases) {
    const std::string label =
        std::string(c.Font) + " excluding \"" + c.Excluded + "\", embedding " + std::to_string(int(c.Embedding));
    TContentEngine engine;
    engine.PDFPreferences().EmbedTrueTypeFonts = c.Embedding;
    if (*c.Excluded) engine.FontEmbedExcludeList << QLatin1String(c.Excluded);
    // The names searched for stand in object dictionaries, which stay readable when the streams
    // are compressed.
    engine.Compression.Enabled = true;
    engine.SetFileName(Path(QStringLiteral("fonts")));
    engine.BeginDoc();
    engine.Font().Name = QLatin1String(c.Font);
    // The Latin word makes a simple font and the Greek one below a composite font of the same
    // face, which is why two programs are expected when nothing is left out.
    engine.TextOut(96, 96, QStringLiteral("Latin"));
    engine.TextOut(96, 120, QStringLiteral("Ελληνικά"));
    engine.EndDoc();
    QFile file(Path(QStringLiteral("fonts.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(Count(pdf, "/FontFile2 "), c.Programs) << label;
    // A subset is marked by six capital letters and a plus sign in front of the font name; a fully
    // embedded font has none.
    const QRegularExpression tag(QStringLiteral("/BaseFont ?/[A-Z]{6}\\+"));
    EXPECT_EQ(tag.match(QString::fromLatin1(pdf)).hasMatch(), c.Tagged) << label;
    // /Length1 belongs to each embedded TrueType program and gives its length before compression.
    EXPECT_EQ(Count(pdf, "/Length1 "), c.Programs) << label;
    // Every number handed out is written: no free entries in the table but the first.
    EXPECT_EQ(Count(pdf, " 65535 f"), 1);
    EXPECT_FALSE(pdf.contains("00000 n\r\n0000000000 00000 n")) << "an object without offset";
    ExpectQpdfAccepts(file.fileName());
    // An embedded program carries the face's own name; one left out, the name the text asked for.
    for (const TFontRow& row : FontRows(file.fileName())) {
      // Identity-H is the encoding of the composite font. It is embedded in each case, even with
      // embedding off or the font on the exclusion list.
      if (row.Encoding == QLatin1String("Identity-H")) {
        EXPECT_TRUE(row.Embedded) << label << " " << row.Name.toStdString();
      } else {
        EXPECT_EQ(row.Embedded, c.SimpleEmbedded) << label;
        EXPECT_TRUE(row.Name.endsWith(c.SimpleEmbedded ? QStringLiteral("LiberationSans")
                                                       : QString(QLatin1String(c.Font)).remove(QLatin1Char(' '))))
            << label << " " << row.Name.toStdString();
      }
    }
  }
}

// One font object per face and style: sizes and the names that lead to one face share it, and
// the line metrics still follow each run's size.
TEST_F(PdfContentTest, OneFontObjectPerFaceAndStyle) {
  TContentEngine engine;
  engine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  // The exclusion has no effect on the number of objects; "Arial" is only a name that leads to
  // another face.
  engine.FontEmbedExcludeList << QStringLiteral("Arial");
  engine.SetFileName(Path(QStringLiteral("faces")));
  engine.BeginDoc();
  // Four regular Latin runs lead to one object, /F0, under three names. Bold gives /F1, and the
  // two Greek runs share /F2.
  const struct {
    const char* Name;
    double Size;
    bool Bold;
    const char* Text;
  } runs[] = {
      {"Arial", 10, false, "ten"},          {"Arial", 20, false, "twenty"}, {"Helvetica", 12, false, "alias"},
      {"Liberation Sans", 9, false, "own"}, {"Arial", 12, true, "bold"},    {"Arial", 10, false, "Ελληνικά"},
      {"Arial", 20, false, "Ελληνικά"},
  };
  double y = 96;
  for (const auto& r : runs) {
    engine.Font().Name = QLatin1String(r.Name);
    engine.Font().Size = r.Size;
    engine.Font().Bold = r.Bold;
    // Leaves out the two runs of 12 points, so that the first two underlines on the page are those
    // of 10 and 20 points.
    engine.Font().Underline = r.Size != 12;
    engine.TextOut(96, y, QString::fromUtf8(r.Text));
    y += 30;
  }
  engine.EndDoc();
  QFile file(Path(QStringLiteral("faces.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  EXPECT_EQ(Count(pdf, "/Subtype /TrueType"), 2) << "regular and bold";
  EXPECT_EQ(Count(pdf, "/Subtype/Type0"), 1);
  ASSERT_EQ(engine.Pages.size(), 1);
  const QByteArray page = engine.Pages.first();
  // One object serves several sizes because the size stands in the page's Tf operator and not in
  // the font. The numbers follow the order of first use.
  for (const char* use : {"/F0 10 Tf", "/F0 20 Tf", "/F0 12 Tf", "/F0 9 Tf", "/F1 12 Tf", "/F2 10 Tf", "/F2 20 Tf"})
    EXPECT_TRUE(page.contains(use)) << use << "\n" << page.data();
  // Underlines of the 10 and 20 point runs: the second twice as thick.
  QList<double> widths;
  // An underline is a stroke: its width follows the stroke colour, and that is what the pattern
  // captures.
  auto it = QRegularExpression(QStringLiteral("RG ([\\d.]+) w ")).globalMatch(QString::fromLatin1(page));
  while (it.hasNext()) widths << it.next().captured(1).toDouble();
  // Fatal, because the next line reads the first two widths.
  ASSERT_GE(widths.size(), 2) << page.data();
  EXPECT_NEAR(widths[1], 2 * widths[0], 0.001) << page.data();
  ExpectQpdfAccepts(file.fileName());
}

TEST_F(PdfContentTest, SubsetTagsAreDistinctWithinADocument) {
  TContentEngine engine;
  engine.PDFPreferences().EmbedTrueTypeFonts = TpwTTFontEmbedding::etfSubset;
  engine.SetFileName(Path(QStringLiteral("tags")));
  engine.BeginDoc();
  // Simple and composite text of one face make two font objects of one base name.
  engine.TextOut(96, 96, QStringLiteral("Same glyphs"));
  // Greek letters lie outside the simple font's encoding, so this line makes the second font
  // object.
  engine.TextOut(96, 140, QStringLiteral("Ελληνικά"));
  engine.EndDoc();
  QFile file(Path(QStringLiteral("tags.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString pdf = QString::fromLatin1(file.readAll());
  QSet<QString> tags;
  // The space is optional in the pattern because the two kinds of font write the key differently.
  auto it = QRegularExpression(QStringLiteral("/BaseFont ?/([A-Z]{6})\\+")).globalMatch(pdf);
  while (it.hasNext()) tags.insert(it.next().captured(1));
  // A set drops repeats, so a size of 2 means that the two fonts have different prefixes, however
  // often each is written.
  EXPECT_EQ(tags.size(), 2);
}

TEST_F(PdfContentTest, EscapedNames) {
  // Delimiters, spaces and bytes beyond ASCII become "#" and two hex digits. "#" itself is escaped
  // too, as it would otherwise start a code: "A B#C" gives "A#20B#23C". "Ä" gives two codes, one
  // for each UTF-8 byte.
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Arial", "Arial"},     {"Font(1)", "Font#281#29"},
      {"A B#C", "A#20B#23C"}, {"[x]{y}/%<>", "#5Bx#5D#7By#7D#2F#25#3C#3E"},
      {"Ä", "#C3#84"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapePDFName(QString::fromUtf8(c.In)), QByteArray(c.Out)) << c.In;
  // The composite font's dictionaries name it escaped.
  TFont font;
  font.Name = QStringLiteral("Font(1)");
  TpwPDFFont pdfFont(font, 9, true, false, false);
  EXPECT_TRUE(pdfFont.GetType0FontDictionary(0, QStringLiteral("1 0 R"), QStringLiteral("2 0 R"))
                  .contains(QLatin1String("/BaseFont/Font#281#29/Encoding")));
}

// Encodes through a memory buffer, so the test has real JPEG bytes to hand over without a file.
QByteArray Jpeg(const QImage& aImage) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aImage.save(&buffer, "JPEG", 90);
  return bytes;
}

TEST_F(PdfContentTest, ImageObjectsAreReusedAndNamedUniquely) {
  TContentEngine engine;
  engine.SetFileName(Path(QStringLiteral("images")));
  engine.BeginDoc();
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const TpwGraphic graphic{picture, {}, {}};
  engine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifBMP);
  // The two draws use one picture in one format at different places, so they share the object
  // /Img0_0.
  engine.DrawImage(MakePwRect(0, 0, 40, 20), graphic);
  engine.DrawImage(MakePwRect(0, 100, 40, 120), graphic);
  // Another output format is another rendering: a second object of the picture.
  engine.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifJPEG);
  // The opacity belongs to the draw and not to the picture: it shows up as /GS1 in front of the
  // image's name.
  engine.ImageSettings().SetOpacity(50);
  engine.DrawImage(MakePwRect(0, 200, 80, 240), graphic);
  engine.ImageSettings().SetOpacity(100);
  QImage grey(30, 30, QImage::Format_Grayscale8);
  grey.fill(128);
  // The bytes go into the file as they are, and the colour space has to follow the JPEG: grey, not
  // RGB.
  engine.DrawJPEGDirect(MakePwRect(100, 0, 130, 30), 30, 30, Jpeg(grey));
  engine.EndDoc();
  const QByteArray page = engine.Pages.first();
  QFile file(Path(QStringLiteral("images.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  // The raw picture, its JPEG variant and the grey JPEG.
  EXPECT_EQ(Count(pdf, "/Subtype/Image"), 3) << "one object per distinct rendering";
  // Four draws for three objects, since the raw picture is shown twice.
  EXPECT_EQ(Count(page, "Do\r\nQ"), 4);
  // 40 x 20 pixels of three bytes are 2400 bytes. In the name the first number stands for the
  // picture and the second for its variant, so the JPEG form of the same picture is Img0_1.
  EXPECT_TRUE(pdf.contains("/Name/Img0_0/Width 40/Height 20/BitsPerComponent 8/ColorSpace/DeviceRGB/Length 2400>>"))
      << pdf.left(2000).data();
  EXPECT_TRUE(pdf.contains("/Name/Img0_1/Width 40/Height 20/BitsPerComponent 8/Filter/DCTDecode"))
      << "a second variant";
  EXPECT_TRUE(page.contains("/GS1 gs\r\n/Img0_1 Do")) << page.data();
  EXPECT_TRUE(pdf.contains("/ColorSpace/DeviceGray/Length ")) << "a grey JPEG written directly";
  // The matrix scales the unit square to 30 x 15 points and moves it to 720 - 15 = 705, the lower
  // edge of a picture at the top of the page.
  EXPECT_TRUE(page.contains("\r\nq\r\n30.0000 0 0 15.0000 0.0000 705.0000 cm\r\n/Img0_0 Do\r\nQ")) << page.data();
  ExpectQpdfAccepts(file.fileName());
}

TEST_F(PdfContentTest, ImageVariantComparison) {
  TpwImageItem item;
  item.Width = 40;
  item.Height = 20;
  // Change may alter the wanted settings, the existing object or both; Equal says whether the
  // object can then be used again.
  struct TCase {
    std::function<void(TpwPDFImageSettings&, TpwImageItem&)> Change;
    bool Equal;
  };
  const TCase cases[] = {
      {[](TpwPDFImageSettings&, TpwImageItem&) {}, true},
      {[](TpwPDFImageSettings& s, TpwImageItem&) { s.ImageWidth = 41; }, false},
      {[](TpwPDFImageSettings& s, TpwImageItem&) { s.JPEGQuality = 50; }, false},  // both JPEG
      {[](TpwPDFImageSettings& s, TpwImageItem& i) {
         // The quality matters only for JPEG. With both sides set to BMP, a different quality is
         // no difference.
         s.SetOutputImageFormat(TpwOutputImageFormat::ifBMP);
         i.Settings.SetOutputImageFormat(TpwOutputImageFormat::ifBMP);
         s.JPEGQuality = 50;
       },
       true},
      {[](TpwPDFImageSettings& s, TpwImageItem&) { s.Stretch = true; }, false},  // 40 x 20 source: 64 x 64 wanted
      {[](TpwPDFImageSettings& s, TpwImageItem& i) {
         // When both are stretched, the wanted output size decides, so another source width no
         // longer counts.
         s.Stretch = true;
         i.Settings.Stretch = true;
         s.ImageWidth = 99;
       },
       true},
  };
  for (const TCase& c : cases) {
    // Made anew for each case, so that one case's changes do not reach the next.
    TpwImageItem object;
    object.Width = 40;
    object.Height = 20;
    // Starts as a copy of the object's settings and gets the object's size, so before Change runs
    // the two are equal.
    TpwPDFImageSettings variant(object.Settings);
    variant.ImageWidth = 40;
    variant.ImageHeight = 20;
    c.Change(variant, object);
    // 64 x 64 is the size wanted on output. It differs from the 40 x 20 source, which is why
    // stretching on one side only makes them unequal.
    EXPECT_EQ(variant.IsEqual(object, 64, 64), c.Equal);
  }
}

TEST_F(PdfContentTest, BackgroundColourAndPicture) {
  TContentEngine engine;
  // Wider than the page: 2000 x 1000 shrinks to 576 x 288 points, so its lower edge at the top of
  // the page is 720 - 288 = 432.
  QImage big(2000, 1000, QImage::Format_RGB32);
  big.fill(Qt::yellow);
  engine.SetBackgroundImage(big);
  engine.SetBackgroundImageDisplayType(TpwBackgroundDisplayType::dtTopLeft);
  engine.SetFileName(Path(QStringLiteral("background")));
  engine.BeginDoc();
  // The second page shows that the background is repeated in the content while the picture is
  // written once.
  engine.NewPage();
  engine.EndDoc();
  ASSERT_EQ(engine.Pages.size(), 2);
  // The white page and the picture fitted to the page width, at its top.
  const QByteArray expected =
      "\r\nq\r\n1.0000 1.0000 1.0000 rg n 0.0000 0.0000 576.0000 720.0000 re f \r\n"
      "/CSP cs /PI scn n 0.0000 432.0000 576.0000 288.0000 re f\r\nQ ";
  // The white area is filled first and the picture pattern over it, within one bracket.
  for (const QByteArray& page : engine.Pages) EXPECT_TRUE(page.contains(expected)) << page.data();
  QFile file(Path(QStringLiteral("background.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  EXPECT_EQ(Count(pdf, "/Name/Img0/"), 1) << "written once";
  EXPECT_TRUE(pdf.contains("/XObject << /Img0 ")) << "the picture pattern";
  // The pattern's cell is as large as the fitted picture and is moved to the same place as the
  // filled area, so exactly one copy shows.
  EXPECT_TRUE(pdf.contains("/Matrix [1 0 0 1 0.0000 432.0000]/XStep 576.0000/YStep 288.0000"));

  TContentEngine none;
  none.SetBackgroundColor(0x1FFFFFFF);
  const QByteArray nothing = Drawn(nullptr, &none);
  // With this colour the bracket is still written but holds no fill. The nine bytes are the whole
  // bracket, and Drawn needs its closing "Q" to find the end of the background.
  EXPECT_EQ(none.Pages.first().right(9), "\r\nq\r\n\r\nQ ");
  Q_UNUSED(nothing);
}

TEST_F(PdfContentTest, FaxFormatsNeedTheExtendedEnginesEncoder) {
  // The derived engine accepts both fax formats; the base class further down refuses them. The
  // reason is checked after refusals only.
  TpwPDFEngine engine;
  QString why;
  EXPECT_TRUE(engine.IsImageFormatSupported(TpwOutputImageFormat::ifCCITT4, why));
  EXPECT_TRUE(engine.IsImageFormatSupported(TpwOutputImageFormat::ifCCITT3, why));
  EXPECT_FALSE(engine.IsImageFormatSupported(TpwOutputImageFormat::ifPNG, why));
  EXPECT_EQ(why, QStringLiteral("The PDF Engine does not support image format"));
  TpwCustomPDFEngine plain;
  EXPECT_FALSE(plain.IsImageFormatSupported(TpwOutputImageFormat::ifCCITT3, why));
  EXPECT_EQ(why, QStringLiteral("The PDF Engine does not support image format"));
  // Setting the format is refused with an exception at once, so a document cannot get as far as an
  // image it is unable to encode.
  EXPECT_THROW(plain.ImageSettings().SetOutputImageFormat(TpwOutputImageFormat::ifCCITT3), ExInvalidImageFormat);
}

TEST_F(PdfContentTest, ThumbnailsAreSharedBetweenPages) {
  TContentEngine engine;
  engine.AddThumbnailImage(0, 1);  // before the document: ignored
  engine.SetFileName(Path(QStringLiteral("thumbs")));
  engine.BeginDoc();
  QImage small(16, 12, QImage::Format_RGB32);
  small.fill(Qt::red);
  // Adds the picture to the document without drawing it; the index is what the thumbnails refer
  // to.
  const int index = engine.AddImageAsResource(TpwGraphic{small, {}, {}});
  engine.AddThumbnailImage(index, 1);
  engine.NewPage();
  // The same index for the second page, which has to lead to the same object and not to a copy.
  engine.AddThumbnailImage(index, 2);
  engine.EndDoc();
  QFile file(Path(QStringLiteral("thumbs.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  const QRegularExpression thumb(QStringLiteral("/Thumb (\\d+) 0 R"));
  auto it = thumb.globalMatch(QString::fromLatin1(pdf));
  QStringList numbers;
  while (it.hasNext()) numbers << it.next().captured(1);
  // Fatal, as both numbers are read next. Each page has one thumbnail entry.
  ASSERT_EQ(numbers.size(), 2);
  // The same object number on both pages means one shared image.
  EXPECT_EQ(numbers[0], numbers[1]);
  // The picture's data stands in the file once, with its own size of 16 x 12.
  EXPECT_EQ(Count(pdf, "/Width 16/Height 12/ColorSpace /DeviceRGB /BitsPerComponent 8 "), 1);
}

}  // namespace
}  // namespace vlx::pdf
