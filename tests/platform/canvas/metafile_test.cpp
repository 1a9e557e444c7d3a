// EMF and WMF pictures played onto the canvas: what the recorder gets for each kind of record, the
// mappings, the object table, saved states and clips, damaged records, and pictures painted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <functional>

#include "platform/canvas/zvdisplaylist.h"
#include "platform/canvas/zvmetafile.h"
#include "platform/canvas/zvrastercanvas.h"
#include "tests/platform/canvas/metafile_fixture.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::canvas {
namespace {

using namespace vlx::canvas::testing;

// EMR kinds the tests write.
enum : std::uint32_t {
  // These are the record type numbers of the EMF format, so they are fixed and cannot be
  // renumbered. Some kinds are written as bare numbers in the tests instead, such as 84, 56 and
  // 116.
  kPolyline = 4,
  kPolylineTo = 6,
  kSetWindowExt = 9,
  kSetViewportExt = 11,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kMoveTo = 27,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kSaveDC = 33,
  kRestoreDC = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrush = 39,
  kDeleteObject = 40,
  kRectangle = 43,
  kLineTo = 54,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kStrokeAndFillPath = 63,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchDIBits = 81,
  kPolyline16 = 87,
  kPolylineTo16 = 89,
  kAlphaBlend = 114,
};

// Holds what the tests share: the pinned fonts, and a way to play a picture and get back just the
// lines its own records caused. A new fixture object is built for each test, so no recorded state
// carries over from one to the next.
class MetafileTest : public ::testing::Test {
 protected:
  // As a member initialiser this call runs before the body of each test, and so before any text
  // record is played.
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();

  // The recorder's lines for a picture drawn into (10, 20) at its own size.
  QStringList Play(const QByteArray& aBytes, QSizeF aSize = QSizeF(100, 50), QStringList* aWarnings = nullptr) {
    // A picture played at its own size on a 96 ppi canvas is not scaled, so an expected coordinate
    // is the record's plus (10, 20): a rectangle at (5, 5) is recorded at 15 25.
    TZVDisplayListCanvas canvas(96);
    // EXPECT and not ASSERT, here and below, because a fatal assertion returns without a value and
    // this function returns a list.
    EXPECT_TRUE(PlayMetafile(canvas, QRectF(QPointF(10, 20), aSize), aBytes, aWarnings));
    QStringList lines = canvas.Dump();
    // The frame every picture has: save, the picture's clip, the inner save ... restore, restore.
    EXPECT_GE(lines.size(), 4);
    // A failed size check above does not stop the function, so the comparisons and the trimming
    // are guarded again here.
    if (lines.size() >= 4) {
      // With the default size the second of these lines reads "clip 10 20 100 50".
      EXPECT_EQ(
          lines.mid(0, 3),
          QStringList({"save", QStringLiteral("clip 10 20 %1 %2").arg(aSize.width()).arg(aSize.height()), "save"}));
      EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"restore", "restore"}));
      // Three lines go from the front and two from the back, hence the size minus 5: a dump of 20
      // lines leaves 15 for the caller to compare.
      lines = lines.mid(3, lines.size() - 5);
    }
    return lines;
  }
};

// Checks that selecting an object records nothing by itself. The pen, brush and mode lines come
// just before the next drawing, and after that only what changed is written again, so the second
// pen gives one new line and no second brush line.
TEST_F(MetafileTest, ShapesPensAndTheObjectTable) {
  TEmfWriter emf(100, 50);
  // Each object record starts with its table index. Colours keep red in the lowest byte, so
  // 0x0000FF comes out as #ff0000 and 0xFF0000 as #0000ff. Polyline records start with four words
  // of bounds and a point count; the 16-bit kinds keep those as 32-bit words and pack only the
  // points. Selecting an index with the top bit set names a stock object, which needs no create
  // record.
  emf.Record(kCreatePen, {1, 0, 3, 0, 0x0000FF})  // red, 3 wide
      .Record(kCreateBrush, {2, 2, 0x00FF00, 4})  // green cross hatch
      .Record(kCreatePen, {3, 1, 1, 0, 0x00FF00})
      .Record(kCreatePen, {7, 0, 1, 0, 0xFF0000})  // a higher index than any before: kept at 7
      .Record(kSelectObject, {1})
      .Record(kSelectObject, {2})
      .Record(kRectangle, {5, 5, 25, 15})
      .Record(kPolyline, Words32({0, 0, 0, 0, 2, 1, 1, 9, 9}))  // drawn, not dropped
      .Record(kMoveTo, {40, 40})
      .Record(kPolylineTo, Words32({0, 0, 0, 0, 2, 50, 40, 50, 30}))  // from the current position
      .Record(kPolylineTo16, Words32({0, 0, 0, 0, 1}) + Words16({60, 30}))
      .Record(kLineTo, {60, 45})
      .Record(kSelectObject, {7})
      .Record(kPolyline16, Words32({0, 0, 0, 0, 2}) + Words16({0, 0, 5, 0}))
      .Record(kDeleteObject, {3})
      .Record(kSelectObject, {3})           // deleted: the blue pen stays
      .Record(kSelectObject, {0x80000003})  // DKGRAY_BRUSH
      .Record(kRectangle, {0, 0, 1, 1})
      .Record(kSelectObject, {0x80000005})  // NULL_BRUSH
      .Record(kSelectObject, {0x80000008})  // NULL_PEN
      .Record(kRectangle, {0, 0, 2, 2});
  // The lines that continue from the current position chain up: after the move to (40, 40) the
  // first ends at (50, 30), the next runs from there to (60, 30), and the last from there to (60,
  // 45). With the offset of (10, 20) these ends read 60 50, 70 50 and 70 65.
  EXPECT_EQ(Play(emf.Finish()), QStringList({
                                    "pen #ff0000 3 solid",
                                    "brush #00ff00 cross",
                                    "bkmode opaque #ffffff",
                                    "rectangle 15 25 20 10",
                                    "polyline 11 21, 19 29",
                                    "polyline 50 60, 60 60, 60 50",
                                    "polyline 60 50, 70 50",
                                    "polyline 70 50, 70 65",
                                    "pen #0000ff 1 solid",
                                    "polyline 10 20, 15 20",
                                    "brush #404040 solid",
                                    "rectangle 10 20 1 1",
                                    "pen #000000 1 clear",
                                    "brush #ffffff clear",
                                    "rectangle 10 20 2 2",
                                }));
}

// Checks how logical units become device units, by extents, by a world transform and by a metric
// mode, one after the other on the same picture. Each part first takes back the mapping of the one
// before it, or the factors would add up.
TEST_F(MetafileTest, MappingModesAndWorldTransform) {
  TEmfWriter emf(100, 50);
  // Mode 8 takes its scale from the two extents: 500 over 1000 halves each coordinate, so (200,
  // 100) becomes (100, 50) and is recorded at 110 70. Mode 1 then returns to one unit per pixel.
  // The number after a modifying matrix says how to combine it: 2 multiplies on the left, 1 resets
  // to the identity, so the 24 zero bytes given with it are not used as a matrix.
  emf.Record(kSetMapMode, {8})
      .Record(kSetWindowExt, {1000, 1000})
      .Record(kSetViewportExt, {500, 500})
      .Record(kMoveTo, {200, 100})
      .Record(kLineTo, {0, 0})
      .Record(kSetMapMode, {1})
      // A translation by (10, 0) multiplied on the left of a scaling by 2: (1, 0) goes to (22, 0).
      .Record(kSetWorldTransform, Float32(2) + Float32(0) + Float32(0) + Float32(2) + Float32(0) + Float32(0))
      .Record(kModifyWorldTransform,
              Float32(1) + Float32(0) + Float32(0) + Float32(1) + Float32(10) + Float32(0) + Words32({2}))
      .Record(kMoveTo, {1, 0})
      .Record(kLineTo, {1, 1})
      .Record(kModifyWorldTransform, QByteArray(24, '\0') + Words32({1}))
      // Metric units: a tenth of a millimetre is one pixel of this device, y upwards.
      .Record(kSetMapMode, {2})
      .Record(kMoveTo, {10, -10})
      .Record(kLineTo, {20, -20});
  const QStringList lines = Play(emf.Finish());
  // Three state lines and three polylines are expected. The count is a fatal check because the
  // lines are indexed below.
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[3], "polyline 110 70, 10 20");
  // The point (1, 1) moves to (11, 1) and is then doubled to (22, 2), which gives 32 22.
  // Multiplying on the other side would double first and put the line's start at x 22 instead of
  // 32.
  EXPECT_EQ(lines[4], "polyline 32 20, 32 22");
  // The y axis points upwards in this mode, so the record's -10 lies 10 pixels below the origin
  // and is recorded at y 30.
  EXPECT_EQ(lines[5], "polyline 20 30, 30 40");
}

// Checks that a negative restore counts back from the newest saved state and drops the states
// above the one it returns to, and that a clip change makes the recorder undo its inner save and
// start another.
TEST_F(MetafileTest, SavedStatesAndClips) {
  TEmfWriter emf(100, 50);
  // The restore by -2 skips the state with the green pen and returns to the red one. The restore
  // by -1 then finds nothing saved and must change nothing, or the later lines would lose the red
  // pen. The region record gives its data size first, a 32 byte header plus three rectangles of 16
  // bytes, and then mode 5, which replaces the clip: its first rectangle covers ground that the
  // exclude record had just taken away.
  emf.Record(kCreatePen, {1, 0, 1, 0, 0x0000FF})
      .Record(kCreatePen, {2, 0, 1, 0, 0x00FF00})
      .Record(kSelectObject, {1})
      .Record(kSaveDC, QByteArray())
      .Record(kSelectObject, {2})
      .Record(kSaveDC, QByteArray())
      .Record(kSelectObject, {0x80000006})
      .Record(kRestoreDC, {-2})  // the first state: red; the second stays... and is gone with it
      .Record(kLineTo, {1, 0})
      .Record(kRestoreDC, {-1})  // nothing left
      .Record(kIntersectClipRect, {0, 0, 50, 25})
      .Record(kExcludeClipRect, {0, 0, 10, 25})
      // A region of three rectangles, in device units: its own rectangles, not its bounds.
      .Record(kExtSelectClipRgn,
              Words32({32 + 48, 5, 32, 1, 3, 48, 0, 0, 50, 50, 0, 0, 10, 10, 20, 20, 30, 30, 40, 40, 50, 50}))
      .Record(kLineTo, {2, 0})
      .Record(kExtSelectClipRgn, {0, 5})  // no region: no clip
      .Record(kLineTo, {3, 0});
  // Each clip change shows as "restore", "save" and the whole new clip, not as a further
  // narrowing. Excluding x 0 to 10 from the 50 by 25 clip leaves a box 40 wide that starts at 20.
  // The restore also drops the pen, brush and mode from the canvas, so they are written again
  // before the next line though no record changed them. Without a region only "restore" and "save"
  // remain.
  EXPECT_EQ(Play(emf.Finish()), QStringList({
                                    "pen #ff0000 1 solid",
                                    "brush #ffffff solid",
                                    "bkmode opaque #ffffff",
                                    "polyline 10 20, 11 20",
                                    "restore",
                                    "save",
                                    "clip 10 20 50 25",
                                    "restore",
                                    "save",
                                    "clip 20 20 40 25",
                                    "restore",
                                    "save",
                                    "clip 10 20 10 10; 30 40 10 10; 50 60 10 10",
                                    "pen #ff0000 1 solid",
                                    "brush #ffffff solid",
                                    "bkmode opaque #ffffff",
                                    "polyline 11 20, 12 20",
                                    "restore",
                                    "save",
                                    "pen #ff0000 1 solid",
                                    "brush #ffffff solid",
                                    "bkmode opaque #ffffff",
                                    "polyline 12 20, 13 20",
                                }));
}

// Checks font size, advances and the current position for text. A height of -16 pixels gives 16 *
// 72 / 96 = 12 points, and the escapement of 900 is in tenths of a degree, so the text runs
// straight up.
TEST_F(MetafileTest, TextFontsAndTheCurrentPosition) {
  TEmfWriter emf(100, 50);
  // Align flag 1 makes the text start at the current position and move it on, so the (0, 0) given
  // with the last three texts is ignored. The flag stays with the player: only the 24 for the base
  // line reaches the canvas.
  emf.Font(1, -16, 600, QStringLiteral("Arial"), 900)  // 12 points at 96 ppi, bold from 600 up
      .Record(kSelectObject, {1})
      .Record(kSetTextColor, {0x01000005})  // a palette index: black
      .Record(kSetBkMode, {1})
      .TextW(5, 6, QStringLiteral("Ab"), {7, 8}, 2, QRect(0, 0, 10, 10))
      .Record(kSetTextAlign, {1 | 24})  // update the current position, base line
      .Record(kMoveTo, {20, 30})
      .TextW(0, 0, QStringLiteral("x"), {4})
      .TextW(0, 0, QStringLiteral("yz"), {5, 6})
      .Record(kMoveTo, {50, 30})
      .TextW(0, 0, QStringLiteral("w"), {3});
  const QStringList lines = Play(emf.Finish());
  // The first "x" advances by 4 along the upward direction, so the next text starts at y 46
  // instead of 50, with x unchanged. The move to (50, 30) then overrides the position that "yz"
  // left behind. With the background mode at 1, no bkmode line comes before the text.
  EXPECT_EQ(lines, QStringList({
                       "font \"Arial\" 12 b #000000 esc 900",
                       "text 15 26 \"Ab\" opts 2 rect 10 20 10 10 adv 7,8",
                       "align 24",
                       "text 30 50 \"x\" adv 4",
                       "text 30 46 \"yz\" adv 5,6",
                       "text 60 50 \"w\" adv 3",
                   }));
}

// Checks that bitmaps are unpacked from their records with the right place, size and alpha, and
// that drawing records between the begin and end of a path are gathered into one path line.
TEST_F(MetafileTest, PicturesAndPaths) {
  TEmfWriter emf(100, 50);
  // A 2 by 2 picture of 24 bits has rows of 6 bytes padded to 8, so its bits take the 16 bytes
  // that the record states.
  const QByteArray info = DibInfo(2, 2);
  const QByteArray bits = DibBits24(2, 2, 0x0000FF);
  // EMR_STRETCHDIBITS into 20 x 10 at (30, 5).
  emf.Record(kStretchDIBits,
             Words32({0, 0, 0, 0, 30, 5, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 20, 10}) + info + bits)
      // EMR_BITBLT without a bitmap: the rectangle in the brush.
      .Record(kBitBlt,
              Words32({0, 0, 0, 0, 1, 2, 3, 4, 0xF00021, 0, 0}) + QByteArray(24, '\0') + Words32({0, 0, 0, 0, 0, 0}))
      .Record(kAlphaBlend, Words32({0, 0, 0, 0, 0, 0, 2, 2, 0x01FF0000, 0, 0}) + QByteArray(24, '\0') +
                               Words32({0, 0, 108, 40, 148, 16, 2, 2}) + DibInfo(2, 2, 32) +
                               Words32({0x80000080, 0xFF0000FF, 0, 0}))
      .Record(kBeginPath, QByteArray())
      .Record(kMoveTo, {0, 0})
      .Record(kLineTo, {10, 0})
      .Record(kLineTo, {10, 10})
      .Record(kCloseFigure, QByteArray())
      .Record(kEndPath, QByteArray())
      .Record(kStrokeAndFillPath, {0, 0, 0, 0});
  // Played without the fixture's helper, because the images themselves are examined below and not
  // just their dumped lines.
  TZVDisplayListCanvas canvas(96);
  ASSERT_TRUE(PlayMetafile(canvas, QRectF(10, 20, 100, 50), emf.Finish()));
  // not used
  const QStringList lines = canvas.Dump();
  EXPECT_TRUE(lines.contains("image 40 25 20 10 2x2 raw 0 bytes")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("fillrect 11 22 3 4"));
  EXPECT_TRUE(lines.contains("image 10 20 2 2 2x2 raw 0 bytes"));
  EXPECT_TRUE(lines.contains("path fill stroke M 10 20 L 20 20 L 20 30 Z"));
  // Pictures are recorded in playing order, so the first image found is the stretched one, and the
  // search further down starts after it to reach the blended one.
  const auto image = std::find_if(canvas.Records().begin(), canvas.Records().end(),
                                  [](const TZVDisplayRecord& r) { return r.Kind == TZVDisplayKind::dkImage; });
  ASSERT_NE(image, canvas.Records().end());
  EXPECT_EQ(image->Image.Image.pixelColor(0, 0), QColor(255, 0, 0));
  // The alpha of the blended picture is kept.
  const auto blended = std::find_if(std::next(image), canvas.Records().end(),
                                    [](const TZVDisplayRecord& r) { return r.Kind == TZVDisplayKind::dkImage; });
  ASSERT_NE(blended, canvas.Records().end());
  // The rows of the bitmap are stored from the bottom up. The first word, 0x80000080, is therefore
  // the left pixel of the lower row, with alpha 0x80, and the zero third word is the left pixel of
  // the upper row.
  EXPECT_EQ(qAlpha(blended->Image.Image.pixel(0, 1)), 0x80);
  EXPECT_EQ(qAlpha(blended->Image.Image.pixel(0, 0)), 0);
}

// Checks that a record whose counts or offsets do not fit its data is dropped with a warning of
// its own, and that playing goes on with the next record for as long as the record sizes can be
// followed.
TEST_F(MetafileTest, DamagedRecordsAreSkippedAndNamed) {
  // A polyline claiming more points than it holds, a text whose characters lie past its end, a
  // region with more rectangles than data, then a record whose size runs past the picture.
  TEmfWriter emf(100, 50);
  // The text record is 76 bytes long with its header and puts its 500 characters at offset 76,
  // exactly at its end. The region has room for one rectangle and claims 1000. The last record
  // states 4000 bytes but holds 16, so no record after it could be found.
  emf.Record(kPolyline16, Words32({0, 0, 0, 0, 1000}) + Words16({1, 1}))
      .Record(84, Words32({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) + Words32({0, 0, 500, 76, 0, 0, 0, 0, 0, 0}))
      .Record(kExtSelectClipRgn, Words32({48, 5, 32, 1, 1000, 16, 0, 0, 1, 1, 0, 0, 1, 1}))
      .Record(kLineTo, {1, 1})
      .Raw(Words32({kLineTo, 4000, 1, 1}));
  // One warning is expected for each of the four damaged records and none for the line between
  // them.
  QStringList warnings;
  const QStringList lines = Play(emf.Finish(), QSizeF(100, 50), &warnings);
  EXPECT_EQ(lines.size(), 4);  // only the sound LineTo with its pen, brush and mode
  EXPECT_EQ(warnings.size(), 4) << warnings.join('\n').toStdString();
  TZVDisplayListCanvas canvas(96);
  // Bytes that are no picture must be refused before anything is recorded, even the outer save and
  // clip, so a caller can still draw something else in that place.
  EXPECT_FALSE(PlayMetafile(canvas, QRectF(0, 0, 10, 10), QByteArray("not a picture at all, not at all")));
  EXPECT_TRUE(canvas.Records().empty());
  // Without a signature to go by, the format is reported as empty.
  EXPECT_EQ(MetafileFormat(QByteArray(44, '\0')), QByteArray());
}

// Checks that the 16-bit records give the same kinds of lines as the 32-bit ones. WMF records
// carry no object index: creating an object fills a slot, so the order of creates and deletes
// decides what a later select means.
TEST_F(MetafileTest, PlaceableWmfThroughTheSameHandlers) {
  // A box of 200 x 100 units drawn into 100 x 50: half size. Objects take the lowest free slot.
  TWmfWriter wmf(QRect(0, 0, 200, 100));
  // The blue pen takes slot 0 after the red one is deleted, so selecting 0 gives blue; its width
  // of 4 units becomes 2. Many of these records store their arguments backwards, y before x. The
  // rectangle from (10, 20) to (60, 40) halves to (5, 10) and (30, 20), and is recorded at 15 30
  // with size 25 by 10. The byte 0x80 is the euro sign in code page 1252, and the advances of 10
  // halve to 5.
  wmf.Record(0x02FA, Words16({0, 2, 0}) + Words32({0x0000FF}))            // pen, slot 0
      .Record(0x02FC, Words16({0}) + Words32({0x00FF00}) + Words16({0}))  // brush, slot 1
      .Record(0x01F0, {0})                                                // slot 0 free again
      .Record(0x02FA, Words16({0, 4, 0}) + Words32({0xFF0000}))           // pen, slot 0
      .Record(0x012D, {0})
      .Record(0x012D, {1})
      .Record(0x041B, {40, 60, 20, 10})  // rectangle: bottom, right, top, left
      .Record(0x0324, {3, 0, 0, 20, 0, 20, 20})
      .Record(0x0214, {10, 10})  // move to y, x
      .Record(0x0213, {30, 30})
      // A font of 32 units (16 pixels, 12 points), bold; its text in code page 1252.
      .Record(0x02FB, Words16({-32, 0, 0, 0, 700}) + QByteArray(8, '\0') + QByteArray("Arial"))
      .Record(0x012D, {2})
      .Record(0x0A32, Words16({20, 40, 2, 0}) + QByteArray("\x80x") + Words16({10, 10}));
  EXPECT_EQ(Play(wmf.Finish()), QStringList({
                                    "pen #0000ff 2 solid",
                                    "brush #00ff00 solid",
                                    "bkmode opaque #ffffff",
                                    "rectangle 15 30 25 10",
                                    "polygon 10 20, 20 20, 20 30",
                                    "polyline 15 25, 25 35",
                                    "font \"Arial\" 12 b #000000 charset 0",
                                    "text 30 30 \"\u20acx\" adv 5,5",
                                }));
  EXPECT_EQ(MetafileFormat(wmf.Finish()), QByteArray("wmf"));
}

// Checks both canvases through their own entry point for pictures, not by calling the player
// directly.
TEST_F(MetafileTest, RecorderAndRasterPainterPlayPictures) {
  TEmfWriter emf(100, 50);
  emf.Record(kCreateBrush, {1, 0, 0x0000FF, 0}).Record(kSelectObject, {1}).Record(kRectangle, {0, 0, 50, 50});
  const QByteArray picture = emf.Finish();
  TZVDisplayListCanvas recorder(96);
  recorder.DrawMetafile(QRectF(0, 0, 100, 50), picture, "emf");
  EXPECT_TRUE(recorder.Dump().contains("rectangle 0 0 50 50"));
  // A picture that cannot be played is recorded as one line with its place, format and byte count,
  // so it is not lost without a trace.
  recorder.DrawMetafile(QRectF(0, 0, 10, 10), QByteArray(44, '\0'), "emf");
  EXPECT_EQ(recorder.Dump().last(), "metafile 0 0 10 10 emf 44 bytes");

  // The application object keeps referring to the count and the arguments after its constructor
  // returns, so they are static and outlive this test.
  static int argc = 1;
  static char name[] = "test_platform_canvas";
  static char* argv[] = {name, nullptr};
  // Built only when no other test in the process has done so, because Qt allows just one
  // application object at a time.
  if (!qApp) new QGuiApplication(argc, argv);
  QImage page(120, 60, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The inner scope ends the raster canvas before the page's pixels are read.
    TZVRasterCanvas raster(page, 96);
    raster.DrawMetafile(QRectF(10, 5, 100, 50), picture, "emf");
  }
  // The red square covers x 10 to 60 on the page. The second point, at x 90, lies inside the
  // picture's box but outside the square, so it shows that the picture does not paint its whole
  // box.
  EXPECT_EQ(page.pixelColor(30, 30), QColor(255, 0, 0));
  EXPECT_EQ(page.pixelColor(90, 30), QColor(Qt::white));
}

// Records the player once dropped: each now draws what it names.
TEST_F(MetafileTest, FormerlyDroppedRecords) {
  // One record kind with the lines it must give. A null First or Last is not compared, either
  // because the other already covers the only line or because the line holds curve points that are
  // checked in part further down.
  struct TCase {
    const char* Name;
    // Writes into a new 100 by 50 picture for each case, so no case depends on the position or
    // objects of another.
    std::function<void(TEmfWriter&)> Write;
    const char* First;  // the first drawing line
    const char* Last;   // the last drawing line
  };
  const TCase cases[] = {
      {"POLYDRAW",
       [](TEmfWriter& e) {
         e.Record(kMoveTo, {0, 0});
         QByteArray types;
         types.append(char(2)).append(char(2)).append(char(3));
         // One type byte per point follows the points: 2 draws a line to it, and 3 draws the line
         // and closes the figure, which gives the Z.
         e.Record(56, Words32({0, 0, 0, 0, 3, 10, 0, 10, 10, 0, 10}) + types);
       },
       "path stroke M 10 20 L 20 20 L 20 30 L 10 30 Z", nullptr},
      {"ANGLEARC",
       [](TEmfWriter& e) {
         e.Record(kMoveTo, {0, 0});
         e.Record(41, Words32({50, 25, 10}) + Float32(0) + Float32(90));
       },
       nullptr, nullptr},
      {"ARCTO",
       [](TEmfWriter& e) {
         e.Record(kMoveTo, {0, 0});
         // The box is followed by the start (20, 10) and the end (10, 0). The line record after it
         // shows that the current position moved to the arc's end: it starts at 20 20, which is
         // (10, 0) plus the offset.
         e.Record(55, {0, 0, 20, 20, 20, 10, 10, 0});
         e.Record(kLineTo, {0, 0});
       },
       nullptr, "polyline 20 20, 10 20"},
      {"POLYTEXTOUTW",
       [](TEmfWriter& e) {
         // The fixed part is 40 bytes with the record header, and each of the two text
         // descriptions takes 40 more, so the characters begin at offset 120. The second text
         // starts one 16-bit character later, at 122, and shares the same string.
         QByteArray r = Words32({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) + Words32({2});
         r += Words32({1, 2, 1, 120, 0, 0, 0, 0, 0, 0});
         r += Words32({3, 4, 2, 122, 0, 0, 0, 0, 0, 0});
         r += Utf16(QStringLiteral("abc")) + QByteArray(2, '\0');
         e.Record(97, r);
       },
       "text 11 22 \"a\"", "text 13 24 \"bc\""},
      {"SMALLTEXTOUT",
       [](TEmfWriter& e) {
         // The options 0x300 say that no rectangle is stored and that characters take one byte
         // each, so "hi" follows the scales directly as two bytes.
         e.Record(108, Words32({3, 4, 2, 0x300, 1}) + Float32(1) + Float32(1) + QByteArray("hi"));
       },
       "text 13 24 \"hi\"", nullptr},
      {"TRANSPARENTBLT",
       [](TEmfWriter& e) {
         // The key colour 0x0000FF is red. The row holds a red pixel, a green one and two bytes of
         // padding, in blue, green, red order.
         e.Record(116, Words32({0, 0, 0, 0, 0, 0, 2, 1, 0x0000FF, 0, 0}) + QByteArray(24, '\0') +
                           Words32({0, 0, 108, 40, 148, 8, 2, 1}) + DibInfo(2, 1) +
                           QByteArray::fromHex("0000ff00ff000000"));
       },
       "image 10 20 2 1 2x1 raw 0 bytes", nullptr},
  };
  for (const TCase& c : cases) {
    TEmfWriter emf(100, 50);
    c.Write(emf);
    TZVDisplayListCanvas canvas(96);
    ASSERT_TRUE(PlayMetafile(canvas, QRectF(10, 20, 100, 50), emf.Finish()));
    QStringList drawn;
    // State lines are dropped, so the first and last lines left are drawings, whatever pens or
    // clips were recorded around them.
    for (const QString& line : canvas.Dump())
      if (!line.startsWith(QLatin1String("save")) && !line.startsWith(QLatin1String("restore")) &&
          !line.startsWith(QLatin1String("clip")) && !line.startsWith(QLatin1String("pen")) &&
          !line.startsWith(QLatin1String("brush")) && !line.startsWith(QLatin1String("bkmode")) &&
          !line.startsWith(QLatin1String("font")) && !line.startsWith(QLatin1String("align")))
        drawn.append(line);
    ASSERT_FALSE(drawn.isEmpty()) << c.Name;
    if (c.First) {
      EXPECT_EQ(drawn.first(), QLatin1String(c.First)) << c.Name;
    }
    if (c.Last) {
      EXPECT_EQ(drawn.last(), QLatin1String(c.Last)) << c.Name;
    }
    if (QLatin1String(c.Name) == QLatin1String("ANGLEARC")) {
      // From the current position to the arc's start, a quarter turn upwards to its end.
      EXPECT_TRUE(drawn.first().startsWith(QLatin1String("polyline 10 20, 70 45, "))) << drawn.first().toStdString();
      EXPECT_TRUE(drawn.first().endsWith(QLatin1String(", 60 35"))) << drawn.first().toStdString();
    }
    if (QLatin1String(c.Name) == QLatin1String("ARCTO")) {
      EXPECT_TRUE(drawn.first().startsWith(QLatin1String("polyline 10 20, 30 30, "))) << drawn.first().toStdString();
      // The arc with its leading line is one polyline, and the line record after it is the second.
      EXPECT_EQ(drawn.size(), 2);
    }
    if (QLatin1String(c.Name) == QLatin1String("TRANSPARENTBLT")) {
      const auto image = std::find_if(canvas.Records().begin(), canvas.Records().end(),
                                      [](const TZVDisplayRecord& r) { return r.Kind == TZVDisplayKind::dkImage; });
      ASSERT_NE(image, canvas.Records().end());
      EXPECT_EQ(qAlpha(image->Image.Image.pixel(0, 0)), 0);  // the key colour, red
      EXPECT_EQ(qAlpha(image->Image.Image.pixel(1, 0)), 255);
    }
  }
}

// The fuzz corpus's sound pictures play every record without a warning.
TEST_F(MetafileTest, CorpusPicturesPlayWhole) {
  // Found from the path of this source file, so the test does not depend on the directory it is
  // run from, but it does need the source tree in place.
  const QDir corpus(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../fuzz/corpus/metafile")));
  for (const char* name : {"shapes-text-pictures.emf", "placeable.wmf", "plain.wmf"}) {
    QFile file(corpus.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QStringList warnings;
    TZVDisplayListCanvas canvas(96);
    EXPECT_TRUE(PlayMetafile(canvas, QRectF(0, 0, 200, 100), file.readAll(), &warnings));
    EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
    // The saves, the clip and the restores around a picture are not enough to pass this count, so
    // a picture that plays without drawing anything fails here.
    EXPECT_GT(canvas.Records().size(), 6u) << name;
  }
  QFile damaged(corpus.filePath(QStringLiteral("damaged-records.emf")));
  ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
  QStringList warnings;
  TZVNullCanvas canvas(96);
  // The result is ignored, since only the warnings matter here.
  PlayMetafile(canvas, QRectF(0, 0, 200, 100), damaged.readAll(), &warnings);
  // An exact count works only while the file raises at least twenty warnings; with fewer, the
  // limit would not be tested.
  EXPECT_EQ(warnings.size(), 20);  // at most twenty are kept
}

}  // namespace
}  // namespace vlx::canvas
