/*
 * Exercises the picture classes, the global graphic handler, and the holders and cache that keep
 * pictures in memory. Helpers at the top build PNG, bitmap and metafile bytes in memory, so
 * headers can be cut short or made wrong on purpose. Those bytes go through kind detection,
 * loading, decoding and conversion. The holder tests then follow ownership, sharing, unloading and
 * restoring. The last two tests feed in bitmaps whose pixel data is incomplete and compare the
 * decoded pixels one by one or at the corners.
 */
#include "document/model/zvgraphics.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;

namespace {

// The cast to unsigned keeps the low 16 bits, so a value above 32767 can be written too.
QByteArray Le16(int v) {
  QByteArray b(2, '\0');
  qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(v), b.data());
  return b;
}
// The 64-bit parameter takes values such as 0x9AC6CDD7 that do not fit an int. Negative values
// wrap to two's complement: -4 is written as FC FF FF FF, which Bmp needs for a top-down height.
QByteArray Le32(std::int64_t v) {
  QByteArray b(4, '\0');
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(v), b.data());
  return b;
}

QImage Solid(int w, int h, QRgb aColor) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(aColor);
  return image;
}

// The bytes come from the picture class itself. EXPECT is used because the ASSERT macros compile
// only in functions that return void.
QByteArray PngBytes(int w = 3, int h = 2) {
  TZVPngImage png;
  EXPECT_TRUE(png.SetImage(Solid(w, h, qRgb(255, 0, 0))));
  return png.Data();
}

QByteArray BmpBytes(int w = 3, int h = 2) {
  TZVBitmap bitmap;
  EXPECT_TRUE(bitmap.SetImage(Solid(w, h, qRgb(0, 0, 255))));
  return bitmap.Data();
}

// An enhanced metafile: the header record, the given records, the end-of-file record.
QByteArray Emf(const QList<QByteArray>& aRecords, int aFrameWidth = 2540, int aFrameHeight = 1270) {
  // The first field is the record type, 1, and the second its size, 88. The default frame of 2540
  // by 1270 hundredths of a millimetre is one inch by half an inch, hence the 96 by 48 pixels
  // expected later.
  QByteArray header = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(10) + Le32(10);  // bounds
  header += Le32(0) + Le32(0) + Le32(aFrameWidth) + Le32(aFrameHeight);              // frame in 0.01 mm
  header += QByteArray(" EMF") + Le32(0x10000);
  // The fields above fill 48 bytes; zeros pad the header to its declared 88, so that the first
  // given record starts at offset 88.
  header += QByteArray(88 - header.size(), '\0');
  QByteArray emf = header;
  for (const QByteArray& r : aRecords) emf += r;
  // The closing record has type 14 and 20 bytes, and repeats its size in the last field.
  emf += Le32(14) + Le32(20) + Le32(0) + Le32(16) + Le32(20);
  return emf;
}

// A stretch-DIB-bits record holding a 2 x 1 32-bit bitmap.
QByteArray StretchDib() {
  const QByteArray bmi =
      Le32(40) + Le32(2) + Le32(1) + Le16(1) + Le16(32) + Le32(0) + Le32(8) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  // Pixels are stored blue, green, red, unused: the first is red, the second green. The explicit
  // length is needed because the data contains zero bytes.
  const QByteArray bits = QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00", 8);
  // The record is 80 fixed bytes, the 40-byte bitmap header and 8 pixel bytes, 128 in total. Type
  // and size count among the 80: 8 + 16 + 24 + 16 + 16.
  QByteArray r = Le32(81) + Le32(80 + bmi.size() + bits.size());
  r += QByteArray(16, '\0');  // bounds
  r += QByteArray(24, '\0');  // destination and source
  // Offsets count from the start of the record: the bitmap header lies at 80 and the pixels at
  // 120.
  r += Le32(80) + Le32(bmi.size()) + Le32(80 + bmi.size()) + Le32(bits.size());
  r += Le32(0) + Le32(0x00CC0020) + Le32(2) + Le32(1);
  return r + bmi + bits;
}

// A Windows bitmap file: the file header, an info header (or the 12-byte core header), the
// colour table and the pixel bytes as given.
QByteArray Bmp(int w, int h, int aBits, int aCompression, const QByteArray& aPalette, const QByteArray& aPixels,
               bool aCore = false) {
  // The core header stores width and height in 16 bits and has no compression field, so
  // aCompression is ignored with aCore. Width and height are written as given, without regard to
  // how many pixel bytes follow; the truncated-bitmap tests rely on that.
  const QByteArray header = aCore ? Le32(12) + Le16(w) + Le16(h) + Le16(1) + Le16(aBits)
                                  : Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(aBits) + Le32(aCompression) +
                                        Le32(aPixels.size()) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  // The file header takes 14 bytes, so with an info header and no colour table the pixels start at
  // 54.
  const int offset = 14 + header.size() + aPalette.size();
  return QByteArray("BM") + Le32(offset + aPixels.size()) + Le32(0) + Le32(offset) + header + aPalette + aPixels;
}

QByteArray Bgr(QRgb aColor) {
  const char px[3] = {char(qBlue(aColor)), char(qGreen(aColor)), char(qRed(aColor))};
  return QByteArray(px, 3);
}

}  // namespace

TEST(ModelGraphics, KindOfDataFromItsFirstBytes) {
  const QByteArray png = PngBytes();
  // A bitmap behind an 8-byte header: two 16-bit values and the length of the bitmap.
  QByteArray headed = Le16(1) + Le16(256) + Le32(BmpBytes().size()) + BmpBytes();
  // A PNG is recognised from 44 bytes on, hence the cuts at 43 and 44 and the 40 filler bytes
  // after 4-byte signatures. GIF and any-map signatures are enough at 4 bytes. For TIFF the number
  // 42 must be stored in the byte order that II or MM announces; the swapped form gives zvgtOther.
  const struct {
    QByteArray Bytes;
    TZVGraphicType Expected;
  } cases[] = {{png.left(43), TZVGraphicType::zvgtOther},
               {png.left(44), TZVGraphicType::zvgtPNG},
               {QByteArray("GIF8"), TZVGraphicType::zvgtGIF},
               {QByteArray("P3\n1"), TZVGraphicType::zvgtAnyMap},
               {QByteArray("P7\n1"), TZVGraphicType::zvgtOther},
               {QByteArray("II") + Le16(42) + QByteArray(40, 'x'), TZVGraphicType::zvgtTIFF},
               {QByteArray("II") + Le16(43) + QByteArray(40, 'x'), TZVGraphicType::zvgtOther},
               {QByteArray("MM\x00\x2A", 4) + QByteArray(40, 'x'), TZVGraphicType::zvgtTIFF},
               {QByteArray("MM\x2A\x00", 4) + QByteArray(40, 'x'), TZVGraphicType::zvgtOther},
               {headed, TZVGraphicType::zvgtBitmap},
               {BmpBytes(), TZVGraphicType::zvgtBitmap},
               {QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'x'), TZVGraphicType::zvgtJPEG},
               {Le32(0x9AC6CDD7) + QByteArray(40, '\0'), TZVGraphicType::zvgtMetafile},
               {Emf({}), TZVGraphicType::zvgtMetafile},
               {Le16(0) + Le16(1) + QByteArray(40, '\0'), TZVGraphicType::zvgtIcon},
               {QByteArray(44, 'z'), TZVGraphicType::zvgtOther},
               {QByteArray("GI"), TZVGraphicType::zvgtOther}};
  for (const auto& c : cases)
    EXPECT_EQ(TZVGraphicHandler::GetDataGraphicType(c.Bytes), c.Expected) << c.Bytes.left(8).toHex().constData();

  // A stream probe leaves the position alone; the 8-byte bitmap header is skipped on loading.
  for (bool memory : {true, false}) {
    // Both stream classes are tried, with two extra bytes in front, so probing and loading must
    // work from the current position and not from the start.
    std::unique_ptr<vlx::rtl::TStream> stream;
    if (memory) stream = std::make_unique<TZVMemoryStream>(QByteArray("xx") + headed);
    else stream = std::make_unique<vlx::rtl::TBytesStream>(QByteArray("xx") + headed);
    stream->SetPosition(2);
    EXPECT_EQ(TZVGraphicHandler::GetStreamGraphicType(*stream), TZVGraphicType::zvgtBitmap);
    EXPECT_EQ(stream->Position(), 2);
    std::unique_ptr<TZVGraphic> graphic = GlobalGraphicHandler().LoadFromStream(*stream);
    ASSERT_TRUE(graphic);
    // What is kept is the bare bitmap, without the 8 bytes before it.
    EXPECT_EQ(graphic->Data(), BmpBytes());
    EXPECT_EQ(graphic->Width(), 3);
  }
  vlx::rtl::TBytesStream garbage(QByteArray(100, 'q'));
  EXPECT_EQ(GlobalGraphicHandler().LoadFromStream(garbage), nullptr);
}

TEST(ModelGraphics, KindByExtensionAndClassQuestions) {
  // The start value shows whether the call writes its result: an empty extension leaves JPEG in
  // place, while an unknown one sets zvgtOther.
  TZVGraphicType type = TZVGraphicType::zvgtJPEG;
  EXPECT_FALSE(TZVGraphicHandler::GetGraphicTypeByExt(QString(), type));
  EXPECT_EQ(type, TZVGraphicType::zvgtJPEG);
  // The leading dot and the letter case make no difference.
  EXPECT_TRUE(TZVGraphicHandler::GetGraphicTypeByExt(QStringLiteral(".TIFF"), type));
  EXPECT_EQ(type, TZVGraphicType::zvgtTIFF);
  EXPECT_FALSE(TZVGraphicHandler::GetGraphicTypeByExt(QStringLiteral("webp"), type));
  EXPECT_EQ(type, TZVGraphicType::zvgtOther);
  EXPECT_TRUE(TZVGraphicHandler::GetGraphicTypeByExt(QStringLiteral("wmf"), type));
  EXPECT_EQ(type, TZVGraphicType::zvgtMetafile);

  TZVGraphicHandler& handler = GlobalGraphicHandler();
  EXPECT_FALSE(handler.IsResizeable2(IconClass()));
  EXPECT_TRUE(handler.IsResizeable2(BitmapClass()));
  EXPECT_TRUE(handler.IsVectorGraphic2(MetafileClass()));
  EXPECT_FALSE(handler.IsVectorGraphic2(PNGClass()));
  // Class names are matched without regard to case. Known foreign names such as TdxPNGImage give a
  // class of their own derived from the PNG class, and an unknown name gives null.
  EXPECT_EQ(handler.GetGraphicClass(QStringLiteral("tbitmap")), &BitmapClass());
  const TZVGraphicClass* stored = handler.GetGraphicClass(QStringLiteral("TdxPNGImage"));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->InheritsFrom(PNGClass()));
  EXPECT_EQ(handler.GetGraphicClass(QStringLiteral("TEvilImage")), nullptr);
  // A picture made from a stored class name keeps that name.
  std::unique_ptr<TZVGraphic> made = TZVGraphicHandler::CreateGraphic(stored);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GraphicClass().Name(), QStringLiteral("TdxPNGImage"));
  EXPECT_EQ(handler.GetGraphicType(*made), TZVGraphicType::zvgtPNG);
  EXPECT_EQ(handler.Clone(made.get())->GraphicClass().Name(), QStringLiteral("TdxPNGImage"));
  // There is no class of its own to create for GIF.
  EXPECT_EQ(handler.CreateGraphicByType(TZVGraphicType::zvgtGIF), nullptr);

  // A picture of any format holding a GIF: the kind whose entry holds its class, and "gif".
  TZVWICImage gif;
  // The smallest GIF used here has a signature, a 5 by 4 screen size, three zero bytes and the
  // trailer. It holds no frame, so the width comes from the header.
  ASSERT_TRUE(gif.LoadFromBytes(QByteArray("GIF89a") + Le16(5) + Le16(4) + QByteArray("\x00\x00\x00;", 4)));
  EXPECT_EQ(handler.GetGraphicType(gif), TZVGraphicType::zvgtTIFF);
  EXPECT_EQ(handler.GetGraphicExt(gif), QStringLiteral("gif"));
  EXPECT_EQ(gif.Width(), 5);
  EXPECT_TRUE(handler.IsTransparent(gif));
  TZVWICImage png;
  ASSERT_TRUE(png.LoadFromBytes(PngBytes()));
  EXPECT_EQ(handler.GetGraphicType(png), TZVGraphicType::zvgtPNG);
  EXPECT_TRUE(handler.IsHTMLGraphic(png));
  TZVBitmap bitmap;
  // The refusal has to be checked before the registration, which changes the handler shared by the
  // whole process.
  EXPECT_FALSE(handler.IsHTMLGraphic(bitmap));
  handler.RegisterHTMLGraphicFormat(BitmapClass());
  EXPECT_TRUE(handler.IsHTMLGraphic(bitmap));
  EXPECT_EQ(handler.GetGraphicExt(bitmap), QStringLiteral("bmp"));
}

TEST(ModelGraphics, RasterPicturesKeepTheirBytesAndDecodeOnDemand) {
  TZVPngImage png;
  // A refused load returns false and leaves the picture empty.
  EXPECT_FALSE(png.LoadFromBytes(BmpBytes()));  // not a PNG
  EXPECT_TRUE(png.Empty());
  ASSERT_TRUE(png.LoadFromBytes(PngBytes(4, 5)));
  EXPECT_EQ(png.Width(), 4);
  EXPECT_EQ(png.Height(), 5);
  EXPECT_EQ(png.Image().pixel(1, 1), qRgb(255, 0, 0));

  TZVBitmap bitmap;
  ASSERT_TRUE(bitmap.SetImage(Solid(3, 1, qRgb(1, 2, 3))));
  EXPECT_EQ(bitmap.PixelFormatBits(), 32);
  EXPECT_EQ(bitmap.ScanLineWidth(), 3);  // fewer than 2 rows: the width
  ASSERT_TRUE(bitmap.SetPixelFormatBits(24));
  EXPECT_EQ(bitmap.PixelFormatBits(), 24);
  ASSERT_TRUE(bitmap.SetImage(Solid(3, 2, qRgb(1, 2, 3))));
  // Three pixels of 24 bits take 9 bytes, padded to a multiple of four: 12.
  EXPECT_EQ(bitmap.ScanLineWidth(), 12);
  EXPECT_EQ(bitmap.Image().pixel(2, 1), qRgb(1, 2, 3));

  TZVBitmap clear;
  GlobalGraphicHandler().MakeBitmapTransparent(clear);  // an empty bitmap stays empty
  EXPECT_TRUE(clear.Empty());
  clear.SetImage(Solid(2, 2, qRgba(10, 20, 30, 255)));
  GlobalGraphicHandler().MakeBitmapTransparent(clear);
  EXPECT_EQ(clear.PixelFormatBits(), 32);
  // The pixels start at offset 54 and the fourth byte of a pixel is its alpha. Alpha is cleared to
  // 0 while the colour stays, as the blue value 30 below shows.
  EXPECT_EQ(clear.Data().at(54 + 3), '\0');
  EXPECT_EQ(static_cast<unsigned char>(clear.Data().at(54)), 30);

  // Conversions through the pixels.
  std::unique_ptr<TZVGraphic> converted = GlobalGraphicHandler().GraphicToPng(bitmap);
  ASSERT_TRUE(converted);
  // The addresses are compared because a class is identified by its one class object.
  EXPECT_EQ(&converted->GraphicClass(), &PNGClass());
  EXPECT_EQ(converted->Width(), 3);
  TZVIcon icon;
  EXPECT_FALSE(icon.LoadFromBytes(PngBytes()));
  // A raster picture cannot be assigned to a metafile; the attempt throws.
  EXPECT_THROW(TZVMetafile().Assign(png), EZediVeruError);
}

TEST(ModelGraphics, MetafileHeadersAndTheEmbeddedBitmap) {
  TZVMetafile emf;
  ASSERT_TRUE(emf.LoadFromBytes(Emf({StretchDib()})));
  EXPECT_TRUE(emf.Enhanced());
  EXPECT_EQ(emf.MMWidth(), 2540);
  // 2540 hundredths of a millimetre are one inch, which is 96 pixels; 1270 give 48.
  EXPECT_EQ(emf.Width(), 96);
  EXPECT_EQ(emf.Height(), 48);
  TZVGraphicHandler& handler = GlobalGraphicHandler();
  EXPECT_TRUE(handler.IsVectorGraphic(emf));
  std::unique_ptr<TZVGraphic> bitmap = handler.ExtractBitmapFromMetafile(emf);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 2);
  // The mask drops alpha, because the fourth byte of the stored pixel is 0 while qRgb sets alpha
  // to 255.
  EXPECT_EQ(bitmap->Image().pixel(0, 0) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
  // State records around it are passed over; a second bitmap or a drawing record gives none.
  const QByteArray saveState = Le32(33) + Le32(8);
  TZVMetafile withState;
  ASSERT_TRUE(withState.LoadFromBytes(Emf({saveState, StretchDib(), saveState})));
  EXPECT_TRUE(handler.ExtractBitmapFromMetafile(withState));
  TZVMetafile twice;
  ASSERT_TRUE(twice.LoadFromBytes(Emf({StretchDib(), StretchDib()})));
  EXPECT_FALSE(handler.ExtractBitmapFromMetafile(twice));
  TZVMetafile drawing;
  ASSERT_TRUE(drawing.LoadFromBytes(Emf({StretchDib(), Le32(43) + Le32(24) + QByteArray(16, '\0')})));
  EXPECT_FALSE(handler.ExtractBitmapFromMetafile(drawing));
  TZVMetafile damaged;
  QByteArray broken = Emf({StretchDib()});
  // Offset 88 + 4 is the size field of the first record after the header. The size now points far
  // beyond the data: loading still succeeds, but walking the records for a bitmap gives none.
  qToLittleEndian<std::uint32_t>(0x7FFFFFF0, broken.data() + 88 + 4);
  ASSERT_TRUE(damaged.LoadFromBytes(broken));
  EXPECT_FALSE(handler.ExtractBitmapFromMetafile(damaged));
  // A picture that is no metafile gives null as well.
  EXPECT_FALSE(handler.ExtractBitmapFromMetafile(TZVBitmap()));

  // A placeable Windows metafile without units per inch gets 1440 after loading.
  TZVMetafile wmf;
  // After the signature and a 16-bit field come left, top, right and bottom, then the units per
  // inch, here 0. The box is 1440 by 720 units.
  ASSERT_TRUE(wmf.LoadFromBytes(Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(1440) + Le16(720) + Le16(0) +
                                Le32(0) + Le16(0) + QByteArray(30, '\0')));
  EXPECT_FALSE(wmf.Enhanced());
  handler.AfterLoadMetafile(wmf);
  EXPECT_EQ(wmf.Inch(), 1440);
  // At 1440 units per inch the box is one inch wide: 96 pixels, or 2540 hundredths of a
  // millimetre.
  EXPECT_EQ(wmf.Width(), 96);
  int w = -1, h = -1;
  handler.GetMetafileMMSize(wmf, w, h);
  EXPECT_EQ(w, 2540);
  EXPECT_EQ(h, 1270);
  // No pixels to give: drawing into a bitmap gives a white one of the picture's size.
  std::unique_ptr<TZVBitmap> white = handler.ToBitmap(emf);
  EXPECT_EQ(white->Width(), 96);
  EXPECT_EQ(white->Image().pixel(5, 5), qRgb(255, 255, 255));
}

TEST(ModelGraphics, LoadingFilesNeverRaises) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // PNG data under a bitmap extension: the content decides the class, not the name.
  const QString misnamed = dir.filePath(QStringLiteral("picture.bmp"));
  QFile file(misnamed);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(PngBytes());
  // Closing flushes the data, so the loader finds the complete file.
  file.close();
  std::unique_ptr<TZVGraphic> graphic = GlobalGraphicHandler().LoadFromFile(misnamed);
  ASSERT_TRUE(graphic);
  EXPECT_EQ(&graphic->GraphicClass(), &PNGClass());
  const QString garbage = dir.filePath(QStringLiteral("x.png"));
  QFile bad(garbage);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(200, '\x01'));
  bad.close();
  EXPECT_EQ(GlobalGraphicHandler().LoadFromFile(garbage), nullptr);
  // Unusable content and a missing file both end in null instead of an exception.
  EXPECT_EQ(GlobalGraphicHandler().LoadFromFile(dir.filePath(QStringLiteral("missing.png"))), nullptr);
}

TEST(ModelGraphics, CacheUnloadsTheLeastRecentlyUsed) {
  TZVGraphicCache cache;
  cache.MaxCount = 3;
  // Declared after the cache, so the holders are destroyed first and can still take themselves out
  // of it.
  std::vector<std::unique_ptr<TZVGraphicHolder>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(std::make_unique<TZVGraphicHolder>(&cache));
    auto bitmap = std::make_unique<TZVBitmap>();
    // The width i + 1 identifies the holder in the checks below.
    bitmap->SetImage(Solid(i + 1, 1, qRgb(0, 0, 0)));
    holders.back()->SetGraphic(std::move(bitmap));
  }
  // The fourth picture exceeds the limit of 3, so the one set first is unloaded. Its holder still
  // answers for size and class without restoring the pixels.
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_TRUE(holders[0]->IsUnloaded());
  EXPECT_EQ(holders[0]->Width(), 1);  // the stored size
  EXPECT_EQ(holders[0]->GraphicClass(), &BitmapClass());
  EXPECT_FALSE(holders[0]->IsEmpty());
  // Reading the graphic restores it as the most recent and unloads the next oldest.
  ASSERT_TRUE(holders[0]->Graphic());
  EXPECT_EQ(holders[0]->Graphic()->Width(), 1);
  EXPECT_TRUE(holders[1]->IsUnloaded());
  // Index 0 is the least recently used entry. After the restore the order is holders 2, 3, 0.
  EXPECT_EQ(cache.Items(2), holders[0].get());
  // Temporary access leaves an unloaded holder unloaded and the cache as it was.
  bool wasActive = true;
  // The flag reports whether the graphic was loaded before the call. It has to be handed back to
  // FinalizeGetGraphicTemporary, which unloads the graphic again if it was not.
  ASSERT_TRUE(holders[1]->GetGraphicTemporary(wasActive));
  EXPECT_FALSE(wasActive);
  holders[1]->FinalizeGetGraphicTemporary(wasActive);
  EXPECT_TRUE(holders[1]->IsUnloaded());
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.Items(0), holders[2].get());
  // A holder that leaves goes out of the cache.
  holders[3].reset();
  EXPECT_EQ(cache.Count(), 2);
  // Disabled and zero-sized caches.
  TZVGraphicCache none;
  // With a limit of 0 the holder takes its graphic but does not enter the cache.
  none.MaxCount = 0;
  TZVGraphicHolder alone(&none);
  alone.SetGraphic(std::make_unique<TZVBitmap>());
  EXPECT_EQ(none.Count(), 0);
  TZVGraphicCache fresh;
  EXPECT_GE(fresh.MaxCount, 3);
}

TEST(ModelGraphics, UnloadingKeepsTransparencyAndStoredBytes) {
  TZVGraphicHolder holder;
  auto bitmap = std::make_unique<TZVBitmap>();
  bitmap->SetImage(Solid(2, 2, qRgb(9, 9, 9)));
  bitmap->SetTransparent(true);
  bitmap->SetTransparentMode(TTransparentMode::tmFixed);
  bitmap->SetTransparentColor(clRed);
  const QByteArray bytes = bitmap->Data();
  holder.SetGraphic(std::move(bitmap));
  vlx::rtl::TBytesStream live;
  // Saved while the graphic is loaded, as the reference for the same call after unloading. The
  // second argument puts a 32-bit length in front of the bytes.
  holder.SaveToStream(live, true);
  holder.UnloadGraphic(true);
  // The checks down to SaveToString must run before Graphic() is called, because that call
  // restores the picture.
  ASSERT_TRUE(holder.IsUnloaded());
  EXPECT_TRUE(holder.Transparent());
  EXPECT_EQ(holder.TransparentMode(), TTransparentMode::tmFixed);
  vlx::rtl::TBytesStream unloaded;
  holder.SaveToStream(unloaded, true);
  EXPECT_EQ(unloaded.Bytes(), live.Bytes());
  EXPECT_EQ(unloaded.Bytes(), Le32(bytes.size()) + bytes);
  // The string form is the stored bytes in upper-case hexadecimal, without the length.
  EXPECT_EQ(holder.SaveToString(), QString::fromLatin1(bytes.toHex().toUpper()));
  // The restored object gets back the transparency settings, which are not part of the bitmap
  // bytes, as well as the bytes themselves.
  auto* restored = dynamic_cast<TZVBitmap*>(holder.Graphic());
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->Transparent());
  EXPECT_EQ(restored->TransparentMode(), TTransparentMode::tmFixed);
  EXPECT_EQ(restored->TransparentColor(), clRed);
  EXPECT_EQ(restored->Data(), bytes);

  TZVGraphicHolder empty;
  vlx::rtl::TBytesStream nothing;
  // An empty holder writes nothing without the length and a zero length with it.
  empty.SaveToStream(nothing, false);
  EXPECT_EQ(nothing.Size(), 0);
  empty.SaveToStream(nothing, true);
  EXPECT_EQ(nothing.Bytes(), Le32(0));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(ModelGraphics, AssigningAndSharingHolders) {
  TZVGraphicCache cache;
  TZVGraphicHolder source(&cache);
  auto png = std::make_unique<TZVPngImage>();
  png->LoadFromBytes(PngBytes());
  // The raw pointer keeps the identity of the graphic for the comparisons after ownership has
  // moved to the holder.
  TZVGraphic* original = png.get();
  source.SetGraphic(std::move(png));
  TZVGraphicHolder copy(&cache);
  copy.Assign(source);
  ASSERT_TRUE(copy.GetGraphicAsIs());
  // Assigning from an unshared holder makes a second object with equal bytes, and both holders
  // count in the cache.
  EXPECT_NE(copy.GetGraphicAsIs(), original);
  EXPECT_EQ(copy.GetGraphicAsIs()->Data(), original->Data());
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_TRUE(copy.IsImageOfClass(PNGClass()));
  EXPECT_TRUE(copy.IsImageOfClass(GraphicBaseClass()));

  // A shared source makes a shared target that refers to the same graphic; it joins no cache.
  TZVGraphicHolder sharedSource(&cache);
  // The holder only refers to the graphic that source still owns.
  sharedSource.SetSharedGraphic(original);
  sharedSource.SetShared(true);
  TZVGraphicHolder shared(&cache);
  shared.Assign(sharedSource);
  EXPECT_EQ(shared.GetGraphicAsIs(), original);
  EXPECT_TRUE(shared.Shared());
  EXPECT_EQ(cache.Count(), 2);

  // From an empty holder the target stays empty.
  TZVGraphicHolder empty;
  // Assigning from an empty holder drops the graphic and takes copy out of the cache, so the count
  // falls from 2 to 1.
  copy.Assign(empty);
  EXPECT_EQ(copy.GetGraphicAsIs(), nullptr);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(cache.Count(), 1);

  // Replacing hands the old graphic back.
  std::unique_ptr<TZVGraphic> old = source.ReplaceGraphic(std::make_unique<TZVBitmap>());
  // Ownership passes to old, so the object stays alive and the shared holder can go on referring
  // to it.
  EXPECT_EQ(old.get(), original);
  EXPECT_EQ(source.GraphicClass(), &BitmapClass());
  shared.SetSharedGraphic(old.get());  // the shared holder only refers to it
  EXPECT_EQ(shared.Graphic(), original);
  // old is declared after shared and is destroyed before it, so the reference is dropped here
  // first.
  shared.SetSharedGraphic(nullptr);
}

// A header that claims more rows than the bytes hold: the decoder would fill the rest from memory
// it never wrote. The whole rows present make the picture; with none there is no picture.
TEST(ModelGraphics, BitmapsCutShortKeepTheRowsTheyHold) {
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
  const QByteArray redRow = Bgr(red) + Bgr(red) + QByteArray(2, '\0');  // 2 pixels of 24 bits, padded to 8
  const QByteArray greenRow = Bgr(green) + Bgr(green) + QByteArray(2, '\0');
  // Colour table entries are blue, green, red and a zero byte: index 0 is black, index 1 white.
  const QByteArray twoColours = QByteArray("\0\0\0\0", 4) + QByteArray("\xFF\xFF\xFF\0", 4);
  const QByteArray whole = Bmp(2, 2, 24, 0, {}, redRow + greenRow);
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    int Width, Height;  // 0 x 0: no picture
    QRgb TopLeft, BottomLeft;
  };
  // Rows are stored from the bottom up unless the height is negative, so the first stored red row
  // ends up at the bottom in one case and at the top in the other. Incomplete rows are dropped:
  // the 5 extra bytes are less than a row of 8. The 7-pixel 1-bit row takes 4 bytes, so 5 bytes
  // hold one row. In the bit-field case the three masks stand where the colour table would, and
  // the pixel 0x0000FF00 matches the green mask.
  const TCase cases[] = {
      {"16 million pixels in 58 bytes", Bmp(4096, 4096, 24, 0, {}, QByteArray(4, '\x7F')), 0, 0, 0, 0},
      {"no row of a wide 8-bit bitmap", Bmp(100000, 3, 8, 0, twoColours, QByteArray(9999, '\1')), 0, 0, 0, 0},
      {"bottom-up, two of four rows", Bmp(2, 4, 24, 0, {}, redRow + greenRow + redRow.left(5)), 2, 2, green, red},
      {"top-down, two of four rows", Bmp(2, -4, 24, 0, {}, redRow + greenRow + redRow.left(5)), 2, 2, red, green},
      {"core header, two of five rows", Bmp(4, 5, 24, 0, {}, Bgr(red).repeated(4) + Bgr(green).repeated(5), true), 4, 2,
       green, red},
      {"1-bit, one of 40 rows", Bmp(7, 40, 1, 0, twoColours, QByteArray("\xFF\0\0\0\0", 5)), 7, 1, white, white},
      {"bit fields, one of two rows",
       Bmp(1, 2, 32, 3, Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF), QByteArray("\0\xFF\0\0", 4)), 1, 1, green,
       green},
      {"whole", whole, 2, 2, green, red},
  };
  // Each case goes through three ways in: the bitmap class, the class for various formats, and the
  // handler, which detects the kind from a stream.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TZVBitmap bitmap;
    TZVWICImage any;
    vlx::rtl::TBytesStream stream(c.Bytes);
    const std::unique_ptr<TZVGraphic> loaded = GlobalGraphicHandler().LoadFromStream(stream);
    if (c.Width == 0) {
      EXPECT_FALSE(bitmap.LoadFromBytes(c.Bytes));
      EXPECT_TRUE(bitmap.Empty());
      EXPECT_FALSE(any.LoadFromBytes(c.Bytes));
      EXPECT_EQ(loaded, nullptr);
      continue;
    }
    ASSERT_TRUE(bitmap.LoadFromBytes(c.Bytes));
    ASSERT_TRUE(any.LoadFromBytes(c.Bytes));
    ASSERT_TRUE(loaded);
    for (const TZVGraphic* g : {static_cast<const TZVGraphic*>(&bitmap), static_cast<const TZVGraphic*>(&any),
                                static_cast<const TZVGraphic*>(loaded.get())}) {
      EXPECT_EQ(g->Width(), c.Width);
      EXPECT_EQ(g->Height(), c.Height);
      const QImage image = g->Image();
      // The size is asserted first, because reading a pixel outside the image would not be valid.
      ASSERT_EQ(image.size(), QSize(c.Width, c.Height));
      EXPECT_EQ(image.pixel(0, 0), c.TopLeft);
      EXPECT_EQ(image.pixel(0, c.Height - 1), c.BottomLeft);
    }
    // The bytes kept are a sound bitmap of those rows, and a whole one is kept as it came.
    if (c.Bytes == whole) EXPECT_EQ(bitmap.Data(), whole);
    // Loading the kept bytes again must change nothing, which shows that their header and row
    // count agree.
    TZVBitmap again;
    ASSERT_TRUE(again.LoadFromBytes(bitmap.Data()));
    EXPECT_EQ(again.Data(), bitmap.Data());
  }
}

// Runs that end a line or the bitmap early, jump, or stop with the bytes leave pixels that the
// decoder does not write; they are colour 0 of the table.
TEST(ModelGraphics, RunLengthBitmapsFillWhatTheRunsSkip) {
  const QByteArray palette = QByteArray("\xFF\xFF\xFF\0", 4) + QByteArray("\0\0\xFF\0", 4) +
                             QByteArray("\xFF\0\0\0", 4);  // white, red, blue
  struct TCase {
    const char* Name;
    int Bits;
    QByteArray Runs;
    QStringList Rows;  // top to bottom: . white, R red, B blue
  };
  // First case, from the bottom row: 03 01 paints three red pixels, 00 00 ends the line, 00 02 02
  // 01 moves two right and one up, and 00 03 copies the literals 02 01 02 plus a padding byte,
  // giving "..BRB.". In the second, 00 01 ends the bitmap, so the run after it is ignored. With 4
  // bits, 05 12 alternates colours 1 and 2 over five pixels. A run of 255 is cut at the line end
  // and does not wrap.
  const TCase cases[] = {
      {"8 bits: end of line, jump, literal, bytes end", 8,
       QByteArray("\x03\x01\0\0\0\x02\x02\x01\0\x03\x02\x01\x02\0", 14),
       {"......", "..BRB.", "......", "RRR..."}},
      {"8 bits: end of bitmap", 8, QByteArray("\x02\x02\0\x01\x05\x01", 6), {"......", "......", "......", "BB...."}},
      {"4 bits: alternating run, literal, end of bitmap", 4, QByteArray("\x05\x12\0\0\0\x03\x21\x20\0\x01", 10),
       {"......", "......", "BRB...", "RBRBR."}},
      {"run longer than the line", 8, QByteArray("\xFF\x01", 2), {"......", "......", "......", "RRRRRR"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Compression 1 is the run-length form for 8 bits, 2 the one for 4 bits.
    const QByteArray bytes = Bmp(6, 4, c.Bits, c.Bits == 8 ? 1 : 2, palette, c.Runs);
    QByteArray withCount = bytes;
    // Offset 46 is the colour count, 14 + 32 bytes into the file. Bmp writes 0 there, which stands
    // for a full table of 256 or 16 entries, but this table holds three.
    qToLittleEndian<std::uint32_t>(3, withCount.data() + 46);  // three colours used
    TZVBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(withCount));
    EXPECT_EQ(bitmap.Data(), withCount);  // kept as stored
    const QImage image = bitmap.Image();
    ASSERT_EQ(image.size(), QSize(6, 4));
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
      QString row;
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // A question mark marks a colour outside the table, so a pixel the decoder left unset
        // shows up in the row comparison.
        row += p == qRgb(255, 255, 255) ? u'.' : p == qRgb(255, 0, 0) ? u'R' : p == qRgb(0, 0, 255) ? u'B' : u'?';
      }
      rows << row;
    }
    EXPECT_EQ(rows, c.Rows);
  }
}
