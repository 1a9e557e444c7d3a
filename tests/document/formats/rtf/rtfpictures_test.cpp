// Picture groups by graphic kind and RTF options, the size cap, binary data, our metafiles and the
// marker font's words.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include "document/formats/rtf/markerrtf.h"
#include "document/formats/rtf/rtfpictures.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Encodes in memory through Qt's own writers, so only formats Qt can save work here; the others
// need literal bytes.
QByteArray Encoded(const QImage& aImage, const char* aFormat) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aImage.save(&buffer, aFormat);
  return bytes;
}

QImage Pixels(int aWidth, int aHeight, QColor aColor = Qt::red) {
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(aColor);
  return image;
}

// A failed load is recorded with EXPECT because ASSERT returns without a value and so does not
// compile in a function that returns one. The graphic comes back either way.
template <class T>
std::unique_ptr<TZVGraphic> Load(const QByteArray& aBytes) {
  auto g = std::make_unique<T>();
  EXPECT_TRUE(g->LoadFromBytes(aBytes));
  return g;
}

// The checksum PNG keeps at the end of each chunk: start with all bits set, feed the low bit
// first, invert at the end.
quint32 Crc32(const QByteArray& aBytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (char ch : aBytes) {
    // The cast keeps a byte above 0x7F from being sign-extended into the upper 24 bits.
    crc ^= static_cast<quint8>(ch);
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG padded with a text chunk to exactly aSize bytes.
QByteArray PngOfSize(int aSize) {
  const QByteArray png = Encoded(Pixels(2, 2), "PNG");
  // The closing IEND chunk has no data and takes 12 bytes: length, type and checksum, 4 each. The
  // new chunk must go in front of it, since IEND has to be last.
  const qsizetype iend = png.size() - 12;
  // The added chunk needs the same 12 bytes of framing, and the rest is text. It must come to at
  // least 2, for the keyword and its zero byte, so aSize has to exceed the plain PNG by 14 or
  // more.
  const int textLength = aSize - static_cast<int>(png.size()) - 12;
  QByteArray chunk(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(textLength), chunk.data());
  // Type, one-letter keyword, zero separator, filler. The checksum covers the type and the data
  // but not the length, so this part is built apart from the length field.
  QByteArray body = "tEXt" + QByteArray("c") + '\0' + QByteArray(textLength - 2, 'x');
  chunk += body;
  QByteArray crc(4, '\0');
  qToBigEndian<quint32>(Crc32(body), crc.data());
  return png.left(iend) + chunk + crc + png.mid(iend);
}

QByteArray PlaceableWmf() { return PixelsToWindowsMetafile(Pixels(3, 2)); }

// With the defaults there is no style sheet and both sizes are 0, so the goal sizes come from the
// picture itself.
QByteArray Write(const TZVGraphic* aGraphic, unsigned aOptions, const TZVStyle* aSheet = nullptr, int aWidth = 0,
                 int aHeight = 0) {
  vlx::rtl::TBytesStream out;
  WriteRtfPicture(out, aSheet, aGraphic, aWidth, aHeight, RTFOptionsFromInt(aOptions));
  return out.Bytes();
}

// Option bits, combined with | in the cases below. Clearing 0x10 from kDefault makes a PNG go out
// as a metafile instead of as its own bytes.
constexpr unsigned kDefault = 0x1E, kBitmapDefault = 0x20, kEMFDefault = 0x40, kBinary = 0x80, kPngForBitmap = 0x100;

TEST(RtfPictures, FormsByKindAndOptions) {
  const auto png = Load<TZVPngImage>(Encoded(Pixels(2, 2), "PNG"));
  const auto jpeg = Load<TZVJPEGImage>(Encoded(Pixels(2, 2), "JPEG"));
  // One transparent pixel (Qt writes no GIF).
  const auto gif = Load<TZVWICImage>(
      QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"));
  auto bmp = std::make_unique<TZVBitmap>();
  ASSERT_TRUE(bmp->SetImage(Pixels(2, 2)));
  const auto emf = Load<TZVMetafile>(PixelsToEnhancedMetafile(Pixels(3, 2)));
  const auto wmf = Load<TZVMetafile>(PixelsToWindowsMetafile(Pixels(3, 2)));
  // Form holds the control words and the first data bytes in hex: 89504E47 opens a PNG, FFD8 a
  // JPEG, 01000900 a WMF header of 9 words, 01000000 an EMF header record, and 28000000 is the
  // 40-byte size of a bitmap header. The EMF rows and the wmf row give sizes in hundredths of a
  // millimetre at 96 dpi: 3 pixels are 79.4, and 2 pixels are 52.9, which is 53 in the EMF and 52
  // in the WMF.
  struct TCase {
    const char* Name;
    const TZVGraphic* Graphic;
    unsigned Options;
    const char* Form;
  } cases[] = {
      {"png", png.get(), kDefault, "\\pngblip\\picw2\\pich2 89504E47"},
      {"png rendered", png.get(), kDefault & ~0x10u, "\\wmetafile1\\picw2\\pich2 01000900"},
      {"jpeg", jpeg.get(), kDefault, "\\jpegblip\\picw2\\pich2 FFD8"},
      {"gif", gif.get(), kDefault, "\\wmetafile1\\picw1\\pich1 01000900"},
      {"gif as emf", gif.get(), kDefault | kEMFDefault, "\\emfblip\\picw26\\pich26 01000000"},
      {"gif bitmap", gif.get(), kDefault | kBitmapDefault, "\\dibitmap0\\wbmwidthbytes1\\picw1\\pich1 28000000"},
      {"gif png", gif.get(), kDefault | kBitmapDefault | kPngForBitmap, "\\pngblip\\picw1\\pich1 89504E47"},
      {"bitmap", bmp.get(), kDefault, "\\dibitmap0\\wbmwidthbytes8\\picw2\\pich2 28000000"},
      {"bitmap png", bmp.get(), kDefault | kPngForBitmap, "\\pngblip\\picw2\\pich2 89504E47"},
      {"emf", emf.get(), kDefault, "\\emfblip\\picw79\\pich53 01000000"},
      {"wmf", wmf.get(), kDefault, "\\wmetafile8\\picw79\\pich52 01000900"},
  };
  // Whatever the form, the group opens with its goal sizes, closes its brace and holds no line
  // break.
  for (const TCase& c : cases) {
    const QByteArray rtf = Write(c.Graphic, c.Options);
    EXPECT_TRUE(rtf.startsWith("{\\pict\\picwgoal")) << c.Name;
    EXPECT_TRUE(rtf.contains(c.Form)) << c.Name << ": " << rtf.left(120).constData();
    EXPECT_TRUE(rtf.endsWith("}")) << c.Name;
    EXPECT_FALSE(rtf.contains('\n')) << c.Name;
  }
  // A transparent GIF drawn as a bitmap lies on white.
  const QByteArray bitmap = Write(gif.get(), kDefault | kBitmapDefault);
  EXPECT_TRUE(bitmap.endsWith("FFFFFF00}")) << bitmap.constData();
  EXPECT_EQ(Write(nullptr, kDefault), QByteArray());
  // A bitmap without pixels has no PNG copy: the group holds its goal sizes only.
  TZVBitmap empty;
  EXPECT_EQ(Write(&empty, kDefault | kPngForBitmap), QByteArray("{\\pict\\picwgoal0\\pichgoal0}"));
}

TEST(RtfPictures, GoalSizesAreCapped) {
  TZVStyle sheet;
  // With the sheet in twips the sizes passed below reach the goal words without conversion.
  sheet.Units = TZVStyleUnits::zvstuTwips;
  const auto png = Load<TZVPngImage>(Encoded(Pixels(2, 2), "PNG"));
  // The longer side is cut to 31681 and the other follows in proportion: 20000 * 31681 / 40000 =
  // 15840.5, rounded to 15841.
  EXPECT_TRUE(
      Write(png.get(), kDefault, &sheet, 40000, 20000).startsWith("{\\pict\\picwgoal31681\\pichgoal15841\\pngblip"));
  // A zero height falls back to the picture's own: 2 pixels of 15 twips make 30.
  EXPECT_TRUE(Write(png.get(), kDefault, &sheet, 300, 0).startsWith("{\\pict\\picwgoal300\\pichgoal30\\pngblip"));
  // A size exactly at the limit stays as it is.
  int w = 31681, h = 31681;
  CapRtfPictureSize(w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(31681, 31681));
  // Here the height is the longer side: 10 * 31681 / 63362 = 5.
  w = 10, h = 63362;
  CapRtfPictureSize(w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(5, 31681));
}

TEST(RtfPictures, BinaryData) {
  // The known length fixes the number after \bin, and the comparison below holds only if the
  // writer copies the loaded file byte for byte.
  const QByteArray bytes = PngOfSize(1000);
  ASSERT_EQ(bytes.size(), 1000);
  const auto png = Load<TZVPngImage>(bytes);
  const QByteArray rtf = Write(png.get(), kDefault | kBinary);
  const QByteArray head = "{\\pict\\picwgoal30\\pichgoal30\\pngblip\\picw2\\pich2 {\\bin1000 ";
  ASSERT_TRUE(rtf.startsWith(head)) << rtf.left(80).constData();
  // A single space ends the \bin word and the raw data starts right after it; one more space would
  // count as data.
  EXPECT_EQ(rtf.mid(head.size(), 1000), bytes);
  // One brace closes the \bin group, the other the picture group.
  EXPECT_EQ(rtf.mid(head.size() + 1000), QByteArray("}}"));
  // Placeable metafiles leave their 22-byte header out.
  const auto wmf = Load<TZVMetafile>(PlaceableWmf());
  const QByteArray w = Write(wmf.get(), kDefault | kBinary);
  // The count has to shrink together with the data, or a reader would take the closing braces for
  // picture bytes.
  EXPECT_TRUE(w.contains("{\\bin" + QByteArray::number(wmf->Data().size() - 22) + " ")) << w.left(80).constData();
}

TEST(RtfPictures, OurMetafilesAreWellFormed) {
  const QByteArray wmf = PixelsToWindowsMetafile(Pixels(3, 2));
  ASSERT_GE(wmf.size(), 22 + 18);
  quint16 checksum = 0;
  // The header's checksum is the XOR of its first ten 16-bit words and is stored in the eleventh,
  // at offset 20.
  for (int i = 0; i < 10; ++i) checksum ^= qFromLittleEndian<quint16>(wmf.constData() + 2 * i);
  EXPECT_EQ(checksum, qFromLittleEndian<quint16>(wmf.constData() + 20));
  // The metafile gives its size in 16-bit words and leaves the 22-byte header out of it, hence the
  // doubling and the subtraction.
  EXPECT_EQ(qFromLittleEndian<quint32>(wmf.constData() + 22 + 6) * 2, static_cast<quint32>(wmf.size() - 22));
  // The records walk to the end record exactly.
  qsizetype pos = 22 + 18;
  QList<quint16> functions;
  // A record starts with a 4-byte size in words and a 2-byte function number, so fewer than 6
  // bytes cannot hold one.
  while (pos + 6 <= wmf.size()) {
    const quint32 words = qFromLittleEndian<quint32>(wmf.constData() + pos);
    functions.append(qFromLittleEndian<quint16>(wmf.constData() + pos + 4));
    // A size of zero would leave the position where it is and the loop would not end.
    ASSERT_GT(words, 0u);
    pos += words * 2;
  }
  EXPECT_EQ(pos, wmf.size());
  // Set the window extent, stretch the bitmap into it, end of file.
  EXPECT_EQ(functions, (QList<quint16>{0x020C, 0x0F43, 0x0000}));

  const QByteArray emf = PixelsToEnhancedMetafile(Pixels(3, 2));
  // Offset 48 of an EMF header holds the byte size of the whole file.
  EXPECT_EQ(qFromLittleEndian<quint32>(emf.constData() + 48), static_cast<quint32>(emf.size()));
  TZVMetafile loaded;
  ASSERT_TRUE(loaded.LoadFromBytes(emf));
  EXPECT_TRUE(loaded.Enhanced());
  EXPECT_EQ(loaded.Records().size(), 3u);
  // Hundredths of a millimetre, the same numbers as in the emf case of the forms test.
  EXPECT_EQ(std::make_pair(loaded.MMWidth(), loaded.MMHeight()), std::make_pair(79, 53));
}

// A list of one 4 x 4 image; any other index gives a null image.
class TImages : public IZVImageList {
 public:
  int Tag() const override { return 1; }
  int Count() const override { return 1; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  QImage Image(int aIndex) const override { return aIndex == 0 ? Pixels(4, 4, Qt::blue) : QImage(); }
};

TEST(RtfPictures, ImageListPictures) {
  TImages images;
  // The 7 passed here comes back as \bliptag7 in each group.
  const auto write = [&](int aIndex, unsigned aOptions) {
    vlx::rtl::TBytesStream out;
    WriteRtfImageListPicture(out, &images, aIndex, RTFOptionsFromInt(aOptions), 7, true);
    return out.Bytes();
  };
  EXPECT_TRUE(write(0, kDefault).startsWith("{\\pict\\bliptag7\\wmetafile1\\picw4\\pich4 01000900"));
  EXPECT_TRUE(
      write(0, kDefault | kBitmapDefault | kPngForBitmap).startsWith("{\\pict\\bliptag7\\pngblip\\picw4\\pich4 "));
  // Of the three forms only the bitmap carries goal sizes: 4 pixels of 15 twips are 60. Its rows
  // take 4 * 3 = 12 bytes.
  EXPECT_TRUE(write(0, kDefault | kBitmapDefault)
                  .startsWith("{\\pict\\bliptag7\\picwgoal60\\pichgoal60\\dibitmap0\\wbmwidthbytes12\\picw4\\pich4 "));
  // An index past the end or below zero writes nothing, not even an empty group.
  EXPECT_EQ(write(1, kDefault), QByteArray());
  EXPECT_EQ(write(-1, kDefault), QByteArray());
}

TEST(RtfMarkerFont, Words) {
  TZVStyle sheet;
  TZVRTFTables tables;
  // The order of adding gives the indexes: the window text colour is 0 and red is 1, and Arial
  // before the marker font makes the latter \f1.
  tables.AddColor(clWindowText);
  tables.AddColor(clRed);
  TZVMarkerFont font;
  font.Name = QStringLiteral("Symbol");
  tables.AddFont(QStringLiteral("Arial"), DEFAULT_CHARSET);
  tables.AddFont(font);
  // \fs counts half points, so the default size of 8 gives 16. The default colour needs no word.
  EXPECT_EQ(RtfMarkerFont(font, tables, sheet), QByteArray("\\f1\\fs16"));
  font.Style = 1 | 2 | 4 | 8;
  font.Size = 11;
  font.Color = clRed;
  font.Charset = 204;
  // Not in the table: no font word; a charset of its own: its language.
  EXPECT_EQ(RtfMarkerFont(font, tables, sheet), QByteArray("\\b\\i\\ul\\strike\\fs22\\lang1049\\cf1"));
  // Once text style 0 has the same charset as the marker, the language word is left out.
  sheet.TextStyles()[0].SetCharset(204);
  EXPECT_EQ(RtfMarkerFont(font, tables, sheet), QByteArray("\\b\\i\\ul\\strike\\fs22\\cf1"));
}

}  // namespace
