// The graphics service: colours, picture kinds, conversions and the placeholder frame.
#include "services/graphics.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <QtEndian>

namespace vlx::services {
namespace {

// Text drawing needs a GUI application; the offscreen platform needs no display.
struct TGuiApp : ::testing::Environment {
  void SetUp() override {
    // Must be set before the application below is made, because Qt picks its platform plugin while
    // that object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, so these are static
    // and not locals that end with SetUp.
    static int argc = 1;
    static char name[] = "test_services_graphics";
    static char* argv[] = {name, nullptr};
    App = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Ends the application once the tests have run, before static objects are destroyed at exit.
  void TearDown() override { App.reset(); }
  std::unique_ptr<QGuiApplication> App;
};
::testing::Environment* const GuiApp = ::testing::AddGlobalTestEnvironment(new TGuiApp);

// Writes through a buffer straight into the returned array. A failed save marks the test failed
// but does not stop it, so the caller may then get empty or partial bytes.
QByteArray Encoded(const QImage& anImage, const char* aFormat) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(anImage.save(&buffer, aFormat)) << aFormat;
  return bytes;
}

// One flat colour, so a lossless round trip can be checked at any pixel. The sides differ by
// default, so a swap of width and height would show.
QImage Sample(int w = 8, int h = 6) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 230));
  return image;
}

// aHead followed by zeros up to aSize bytes, with anAt40 at byte 40 when given.
QByteArray Header(const QByteArray& aHead, int aSize = 44, const QByteArray& anAt40 = {}) {
  QByteArray b = aHead;
  // Cuts a longer head as well as padding a shorter one. The fill character matters, since a plain
  // resize leaves the added bytes undefined.
  b.resize(aSize, '\0');
  // Overwrites bytes and adds none: with the default size, a 4-byte mark takes bytes 40 to 43, the
  // last four.
  if (!anAt40.isEmpty()) b.replace(40, anAt40.size(), anAt40);
  return b;
}

// A 1 x 1 GIF (Qt writes none), padded to pass the 44-byte header test.
QByteArray Gif() {
  QByteArray b = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
  // The 60 base64 characters end in two pad signs and so give 43 bytes, one short of the 44
  // needed.
  b.resize(48, '\0');
  return b;
}

const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n", 8);
const QByteArray EmfMark = QByteArray(" EMF", 4);

TEST(GraphicsService, ColoursShadeEachChannelWithHalvesToEven) {
  TVlxCliServiceGraphics g;
  struct TCase {
    const char* What;
    TVlxColor Got, Expected;
  };
  // Colours are 0xBBGGRR, so 0x0000FF is red. Darkening by p gives c * p / 100 for each channel,
  // and lightening gives 255 - (255 - c) * p / 100: black lightened by 20 is 255 - 51 = 204, or
  // 0xCC. It is the channel that is clamped, not the percentage: 128 at 255 percent is 326.4, cut
  // to 255.
  const TCase cases[] = {
      {"white darkened by 50", g.ColorDarken(0xFFFFFF, 50), 0x808080},  // 127.5 -> 128
      {"black lightened by 50", g.ColorLighten(0x000000, 50), 0x808080},
      {"black darkened or lightened by 20", g.ColorDarkenOrLighten(0x000000, 20), 0xCCCCCC},
      {"red darkened or lightened by 50", g.ColorDarkenOrLighten(0x0000FF, 50), 0x000080},
      {"channels apart", g.ColorDarken(0x0A6432, 10), 0x010A05},           // 1.0, 10.0, 5.0: blue 10 -> 1
      {"a half below even stays", g.ColorDarken(0x000005, 50), 0x000002},  // 2.5 -> 2
      {"lighten by 0 gives white", g.ColorLighten(0x123456, 0), 0xFFFFFF},
      {"lighten by 100 keeps", g.ColorLighten(0x123456, 100), 0x123456},
      {"over 100 is clamped", g.ColorDarken(0x808080, 255), 0xFFFFFF},
      {"a system colour is resolved first", g.ColorDarken(TVlxColor(0xFF000005) /*window*/, 100),
       ResolveColor(TVlxColor(0xFF000005))},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Got, c.Expected) << c.What;
}

TEST(GraphicsService, PictureKindsByTheirFirstBytes) {
  TVlxCliServiceGraphics g;
  struct TCase {
    const char* What;
    QByteArray Data;
    QString Ext;  // empty: no kind
    TVlxGraphicClass Class;
  };
  using C = TVlxGraphicClass;
  // Heads with a zero byte inside need an explicit length, as a plain literal ends at its first
  // zero: "MM\0*" would shrink to "MM" and lose the 42 that marks a TIFF. The byte 0x2B in the
  // next MM case is 43, one off.
  const TCase cases[] = {
      {"PNG, 44 bytes", Header(Png), "png", C::gcPng},
      {"PNG, 43 bytes", Header(Png, 43), "", C::gcNone},
      {"little-endian TIFF", Header(QByteArray("II*\0", 4)), "tif", C::gcImaging},
      {"II without 42 stops the tests", Header(QByteArray("II\x01\0GIF", 7)), "", C::gcNone},
      {"big-endian TIFF", Header(QByteArray("MM\0*", 4)), "tif", C::gcImaging},
      {"MM without 42", Header(QByteArray("MM\0\x2B", 4)), "", C::gcNone},
      {"bitmap", Header("BM"), "bmp", C::gcBitmap},
      {"JPEG", Header("\xFF\xD8\xFF"), "jpg", C::gcJpeg},
      {"placeable metafile", Header("\xD7\xCD\xC6\x9A"), "wmf", C::gcMetafile},
      {"enhanced metafile", Header(QByteArray("\x01\0\0\0", 4), 44, EmfMark), "emf", C::gcMetafile},
      {"record 1 without the EMF mark is an icon", Header(QByteArray("\x01\0\0\0", 4)), "", C::gcNone},
      {"GIF", Header("GIF89a"), "gif", C::gcGif},
      {"icon", Header(QByteArray("\0\0\x01\0", 4)), "ico", C::gcIcon},
      {"text", Header("hello world"), "", C::gcNone},
  };
  for (const TCase& c : cases) {
    // Both outputs start with wrong values, so a call that finds no kind must reset them and not
    // merely leave them alone.
    TVlxGraphicClass cls = C::gcJpeg;
    QString ext = QStringLiteral("stale");
    EXPECT_EQ(g.FindGraphicClass(c.Data.constData(), c.Data.size(), cls, ext), !c.Ext.isEmpty()) << c.What;
    EXPECT_EQ(ext, c.Ext) << c.What;
    EXPECT_EQ(cls, c.Class) << c.What;
  }
}

TEST(GraphicsService, PictureKindOfAStreamLeavesItsPosition) {
  TVlxCliServiceGraphics g;
  TVlxGraphicClass cls;
  QString ext;
  // The cast gives the null argument the stream type. A null stream is answered with false.
  EXPECT_FALSE(g.FindGraphicClass(static_cast<QIODevice*>(nullptr), cls, ext));

  // A memory stream is tested from its position on.
  QByteArray bytes = QByteArray("xxxx") + Header(Png);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // At position 0 the data starts with the four x bytes, which match no kind. Only after the seek
  // to 4 does the PNG signature come first.
  EXPECT_FALSE(g.FindGraphicClass(&buffer, cls, ext));
  buffer.seek(4);
  EXPECT_TRUE(g.FindGraphicClass(&buffer, cls, ext));
  EXPECT_EQ(ext, QStringLiteral("png"));
  // The test reads ahead but puts the position back, so a caller can go on to load the picture
  // from the same place.
  EXPECT_EQ(buffer.pos(), 4);

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(Header("GIF87a", 100));
  // Writing left the position at 100, the end of the data, so the file is rewound before the test.
  file.seek(0);
  EXPECT_TRUE(g.FindGraphicClass(&file, cls, ext));
  EXPECT_EQ(ext, QStringLiteral("gif"));
  EXPECT_EQ(file.pos(), 0);
}

TEST(GraphicsService, ConvertToJpeg) {
  TVlxCliServiceGraphics g;
  const QByteArray jpeg = Encoded(Sample(), "JPG");
  QByteArray s = jpeg;
  EXPECT_TRUE(g.ConvertPictureToJpeg(&s));
  // A JPEG comes back byte for byte: encoding it a second time would cost quality.
  EXPECT_EQ(s, jpeg);  // untouched

  for (const char* format : {"PNG", "BMP", "TIFF"}) {
    s = Encoded(Sample(), format);
    ASSERT_TRUE(g.ConvertPictureToJpeg(&s)) << format;
    QImage back;
    ASSERT_TRUE(back.loadFromData(s, "JPG")) << format;
    // Only the size is compared, since JPEG is lossy and pixel colours may shift slightly.
    EXPECT_EQ(back.size(), QSize(8, 6)) << format;
  }
  s = Gif();
  ASSERT_TRUE(g.ConvertPictureToJpeg(&s));
  // FF D8 is the marker that opens each JPEG stream.
  EXPECT_TRUE(s.startsWith("\xFF\xD8"));

  QByteArray empty, garbage = Header("not a picture at all", 64),
                    emf = Header(QByteArray("\x01\0\0\0", 4), 64, EmfMark);
  // Null, empty, unrecognised and metafile input are all refused by the return value, not by an
  // exception.
  EXPECT_FALSE(g.ConvertPictureToJpeg(nullptr));
  EXPECT_FALSE(g.ConvertPictureToJpeg(&empty));
  EXPECT_FALSE(g.ConvertPictureToJpeg(&garbage));
  EXPECT_FALSE(g.ConvertPictureToJpeg(&emf));  // no metafile rasteriser here
  std::unique_ptr<TVlxGraphic> bitmap;
  EXPECT_FALSE(g.EmfWmfToBitmap(&emf, bitmap));
  // A failed conversion leaves the output pointer null, so there is no half-made picture to
  // handle.
  EXPECT_EQ(bitmap, nullptr);
}

TEST(GraphicsService, OptimizePictureTurnsBitmapsAndTiffIntoPng) {
  TVlxCliServiceGraphics g;
  const QByteArray bmp = Encoded(Sample(), "BMP");
  struct TCase {
    QString Ext;
    QByteArray Data;
    QString Result;
    bool Changed;
  };
  const QByteArray emf = Header(QByteArray("\x01\0\0\0", 4), 64, EmfMark);
  // The result is the extension the data now has, without a leading dot even when nothing was
  // converted: ".BMP" gives "BMP". A given extension decides whether to convert, and the data is
  // asked only when it is empty.
  const TCase cases[] = {
      {"bmp", bmp, "png", true},
      {".bmp", bmp, "png", true},
      {"", bmp, "png", true},       // recognised from the data
      {".BMP", bmp, "BMP", false},  // compared case-sensitively
      {"tif", Encoded(Sample(), "TIFF"), "png", true},
      {"jpg", Encoded(Sample(), "JPG"), "jpg", false},
      {"gif", Gif(), "gif", false},
      {"emf", emf, "emf", false},  // not rasterised: kept
  };
  for (const TCase& c : cases) {
    // The picture is replaced in place, so each case works on its own copy and c.Data stays for
    // the comparison below.
    QByteArray s = c.Data;
    EXPECT_EQ(g.OptimizePicture(c.Ext, &s), c.Result) << c.Ext.toStdString();
    if (c.Changed) {
      QImage back;
      ASSERT_TRUE(back.loadFromData(s, "PNG")) << c.Ext.toStdString();
      EXPECT_EQ(back.size(), QSize(8, 6));
      // PNG is lossless, so the exact colour of the sample must survive, unlike in the JPEG test.
      EXPECT_EQ(back.pixelColor(3, 3), QColor(10, 120, 230)) << c.Ext.toStdString();
    } else {
      EXPECT_EQ(s, c.Data) << c.Ext.toStdString();
    }
  }
  // Without data there is nothing to convert, but the extension still loses its dot.
  EXPECT_EQ(g.OptimizePicture(QStringLiteral(".png"), nullptr), QStringLiteral("png"));
  QByteArray broken = Header("BM", 64);
  // The BM mark passes as a bitmap, but the zeros behind it cannot be decoded. Here that raises an
  // exception, where ConvertPictureToJpeg returns false for data it does not recognise.
  EXPECT_THROW(g.OptimizePicture(QStringLiteral("bmp"), &broken), EInvalidGraphic);
}

TEST(GraphicsService, PicturesAndTheirExtensions) {
  TVlxCliServiceGraphics g;
  EXPECT_EQ(g.FindGraphicExtension(nullptr), QString());
  const QByteArray emf = Header(QByteArray("\x01\0\0\0", 4), 64, EmfMark);
  // The extension follows the class of the picture, not its bytes: FindGraphicClass calls this
  // same header "emf", but the metafile class answers "wmf".
  EXPECT_EQ(g.FindGraphicExtension(TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcMetafile, emf).get()),
            QStringLiteral("wmf"));
  const auto tiff = TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcImaging, Encoded(Sample(), "TIFF"));
  EXPECT_EQ(g.FindGraphicExtension(tiff.get()), QStringLiteral("tif"));
  EXPECT_EQ(tiff->Width(), 8);
  const auto bitmap = TVlxGraphic::FromImage(Sample(3, 2));
  EXPECT_EQ(g.FindGraphicExtension(bitmap.get()), QStringLiteral("bmp"));
  // A picture made from an image has no source bytes to hand back, so it is written as a bitmap.
  EXPECT_TRUE(bitmap->SaveToStream().startsWith("BM"));
  // The stream form of a loaded picture is its bytes.
  const QByteArray png = Encoded(Sample(), "PNG");
  EXPECT_EQ(TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcPng, png)->SaveToStream(), png);
  // Loading decodes at once: a right signature with only zeros behind it fails here and not at
  // first use. The next line shows that the bytes must also fit the class asked for.
  EXPECT_THROW(TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcPng, Header(Png, 64)), EInvalidGraphic);
  EXPECT_THROW(TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcMetafile, png), EInvalidGraphic);
}

// A bitmap cut short decodes to the rows it holds, one coded in runs that end early to colour 0
// where the runs leave pixels, as the document's pictures decode them.
TEST(GraphicsService, BitmapsCutShortOrInRunsDecodeAsPicturesDo) {
  auto bitmap = [](int aWidth, int aHeight, int aBits, int aCompression, const QByteArray& aPalette,
                   const QByteArray& aPixels) {
    // 54 bytes are the 14-byte file header plus the 40-byte info header. The fields not set below
    // stay zero.
    QByteArray b(54, '\0');
    char* d = b.data();
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(quint32(54 + aPalette.size() + aPixels.size()), d + 2);
    // Offset of the pixels from the start of the file: 54 + 8 = 62 with the two-colour palette, 54
    // without one.
    qToLittleEndian<quint32>(quint32(54 + aPalette.size()), d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(aWidth, d + 18);
    // A positive height means the rows are stored bottom row first.
    qToLittleEndian<qint32>(aHeight, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(quint16(aBits), d + 28);
    qToLittleEndian<quint32>(quint32(aCompression), d + 30);
    qToLittleEndian<quint32>(quint32(aPalette.size() / 4), d + 46);
    return b + aPalette + aPixels;
  };
  // Palette entries are stored blue, green, red, reserved, so FF 00 00 00 is blue.
  const QByteArray palette("\xFF\xFF\xFF\0\xFF\0\0\0", 8);  // white, blue
  // In the run-coded case, 02 01 is two pixels of colour 1 and 00 01 ends the bitmap. They fall in
  // the bottom row, and the other pixels get colour 0, white. In the 24-bit case a row is 2 * 3 =
  // 6 bytes padded to 8, so the data holds one row of the three declared and the image is one row
  // high.
  const struct {
    const char* Name;
    QByteArray Bytes;
    QStringList Rows;  // top to bottom: . white, B blue
  } cases[] = {
      {"runs that end the bitmap early", bitmap(6, 2, 8, 1, palette, QByteArray("\x02\x01\0\x01", 4)),
       {"......", "BB...."}},
      {"24 bits, one of three rows", bitmap(2, 3, 24, 0, {}, QByteArray("\xFF\0\0\xFF\0\0\0\0", 8)), {"BB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage image = TVlxGraphic::LoadFromBytes(TVlxGraphicClass::gcBitmap, c.Bytes)->Image();
    // Rows are turned into text so that a mismatch prints as a small picture; a question mark
    // stands for any other colour.
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
      QString row;
      for (int x = 0; x < image.width(); ++x)
        row += image.pixel(x, y) == qRgb(255, 255, 255) ? u'.' : image.pixel(x, y) == qRgb(0, 0, 255) ? u'B' : u'?';
      rows << row;
    }
    EXPECT_EQ(rows, c.Rows);
  }
}

// A list with a picture at index 3 only, the index that Frame passes on. The flag alone sets the
// two kinds of list apart, so a difference in drawing can only come from it.
class TTestImageList : public TVlxImageList {
 public:
  explicit TTestImageList(bool aKit) : FKit(aKit) {}
  int Width() const override { return 16; }
  int Height() const override { return 16; }
  QImage Image(int anIndex) const override {
    if (anIndex != 3) return QImage();
    QImage i(16, 16, QImage::Format_RGB32);
    i.fill(Qt::green);
    return i;
  }
  bool IsKitImageList() const override { return FKit; }
  QString SvgSource(int anIndex) const override { return QStringLiteral("<svg id=\"%1\"/>").arg(anIndex); }

 private:
  bool FKit;
};

QImage Frame(int aDpi, const TVlxImageList* aList, TDrawingStyle aStyle, int w = 319, int h = 199) {
  TVlxCliServiceGraphics g;
  // One pixel larger each way than the default frame, whose far lines lie at x = 319 and y = 199.
  // Black shows where nothing was painted.
  QImage image(320, 200, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  g.DrawLibItemFrame(p, QStringLiteral("FILE NOT FOUND: Logo (Picture)"), QStringLiteral("images/logo.png"), 0, 0, w, h,
                     aDpi, aList, 3, 0xFDF6EC, 0xEBD7A3, 0x000000, aStyle, false);
  // Ends painting explicitly, since the return value is made before the painter would be
  // destroyed.
  p.end();
  return image;
}

TEST(GraphicsService, LibraryItemFrame) {
  // The two frame colours passed in Frame with their bytes turned round: 0xFDF6EC is blue FD,
  // green F6, red EC.
  const QColor back(0xEC, 0xF6, 0xFD), line(0xA3, 0xD7, 0xEB);
  const QImage plain = Frame(96, nullptr, dsNormal);
  EXPECT_EQ(plain.pixelColor(0, 0), line);
  EXPECT_EQ(plain.pixelColor(319, 199), line);
  EXPECT_EQ(plain.pixelColor(319, 100), line);
  // At x = 64 the falling diagonal is at 64 * 199 / 319 = 39.9, so y = 40, and the rising one at
  // 199 - 39.9, so y = 159. The point (60, 100) further down lies clear of both.
  EXPECT_EQ(plain.pixelColor(64, 40), line);  // on the diagonals
  EXPECT_EQ(plain.pixelColor(64, 159), line);
  EXPECT_EQ(plain.pixelColor(60, 100), back);
  // Both texts leave dark pixels in their bands.
  auto darkIn = [](const QImage& anImage, int aTop, int aBottom) {
    // Background and line colours both have a lightness far above 100, so only text pixels count.
    // The loops leave out the border columns.
    int n = 0;
    for (int y = aTop; y < aBottom; ++y)
      for (int x = 1; x < 319; ++x)
        if (anImage.pixelColor(x, y).lightness() < 100) ++n;
    return n;
  };
  EXPECT_GT(darkIn(plain, 1, 25), 20);
  EXPECT_GT(darkIn(plain, 175, 199), 20);

  // Nothing at all for a zero width.
  EXPECT_EQ(Frame(96, nullptr, dsNormal, 0).pixelColor(10, 10), QColor(Qt::black));

  // An ordinary list draws the icon unscaled at the top-left of the scaled, centred rectangle;
  // a UI kit list draws it scaled into that rectangle.
  const TTestImageList plainList(false), kitList(true);
  const QImage at192 = Frame(192, &plainList, dsNormal);
  // At 192 dpi the 16-pixel icon gets a 32-pixel rectangle, at (143, 83). Unscaled, it covers x
  // from 143 to 158, so offset 2 is green and offset 24 is not; scaled, it reaches 174 and both
  // are.
  const int left = (319 - 32) / 2, top = (199 - 32) / 2;
  EXPECT_EQ(at192.pixelColor(left + 2, top + 2), QColor(Qt::green));
  EXPECT_NE(at192.pixelColor(left + 24, top + 24), QColor(Qt::green));
  const QImage kit = Frame(192, &kitList, dsNormal);
  EXPECT_EQ(kit.pixelColor(left + 24, top + 24), QColor(Qt::green));

  // Selected: the highlight colour fills it.
  const QImage selected = Frame(96, nullptr, dsSelected);
  // The highlight is looked up and not written as a constant, as it is a system colour. Its low
  // byte is red, hence the shifts below.
  const TVlxColor highlight = ResolveColor(TVlxColor(0xFF00000D));
  EXPECT_EQ(selected.pixelColor(60, 100), QColor(highlight & 0xFF, (highlight >> 8) & 0xFF, (highlight >> 16) & 0xFF));
}

TEST(GraphicsService, IconSourcesOnlyFromUiKitLists) {
  TVlxCliServiceGraphics g;
  const TTestImageList plainList(false), kitList(true);
  EXPECT_EQ(g.ImageListItemToSvgString(&kitList, 4), QStringLiteral("<svg id=\"4\"/>"));
  for (const TVlxImageList* list :
       {static_cast<const TVlxImageList*>(nullptr), static_cast<const TVlxImageList*>(&plainList)}) {
    // Caught by hand because the message is checked too, which EXPECT_THROW does not do. The line
    // after the call fails the test if nothing is thrown.
    try {
      g.ImageListItemToSvgString(list, 1);
      ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Internal Error: Invalid image list argument"));
    }
  }
}

}  // namespace
}  // namespace vlx::services
