/*
 * Keeps pictures as their encoded file bytes, recognises their format by content, converts between
 * formats and limits how many stay loaded. Class objects, compared by address, stand for picture
 * types and create them; a handler maps formats to these classes and does the loading and
 * converting. A graphic reads its size from the file header and decodes pixels on demand. A holder
 * keeps either a live graphic or its saved bytes, and a cache unloads the holder at the front of
 * its list when full. The named class list and the global handler are shared by the whole process.
 */
#include "document/model/zvgraphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "document/model/zvmemorystream.h"
#include "document/model/zvmodel.h"
#include "platform/canvas/zvbitmapfile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

// ---- classes ----

TZVGraphicClass::TZVGraphicClass(QString aName, const TZVGraphicClass* aParent, TFactory aFactory, QString aDefaultExt)
    : FName(std::move(aName)), FParent(aParent), FFactory(std::move(aFactory)), FDefaultExt(std::move(aDefaultExt)) {}

// Climbs the parent chain and compares addresses, not names, so a class must exist as one single
// object. A class counts as inheriting from itself.
bool TZVGraphicClass::InheritsFrom(const TZVGraphicClass& aOther) const {
  for (const TZVGraphicClass* c = this; c; c = c->FParent)
    if (c == &aOther) return true;
  return false;
}

// Gives null for a class without a factory, such as the base class, so callers have to test the
// result.
std::unique_ptr<TZVGraphic> TZVGraphicClass::Create() const { return FFactory ? FFactory() : nullptr; }

// Here and in the functions below, the local static gives the class one lasting address and is
// built on first use, so a parent exists before the child that points to it.
const TZVGraphicClass& GraphicBaseClass() {
  static const TZVGraphicClass c(QStringLiteral("TGraphic"), nullptr, {}, QString());
  return c;
}
const TZVGraphicClass& BitmapClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TBitmap"), &GraphicBaseClass(), [] { return std::make_unique<TZVBitmap>(); },
      QStringLiteral("bmp"));
  return c;
}
const TZVGraphicClass& IconClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TIcon"), &GraphicBaseClass(), [] { return std::make_unique<TZVIcon>(); }, QStringLiteral("ico"));
  return c;
}
const TZVGraphicClass& MetafileClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TMetafile"), &GraphicBaseClass(), [] { return std::make_unique<TZVMetafile>(); },
      QStringLiteral("emf"));
  return c;
}
const TZVGraphicClass& JPEGClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TJPEGImage"), &GraphicBaseClass(), [] { return std::make_unique<TZVJPEGImage>(); },
      QStringLiteral("jpg"));
  return c;
}
const TZVGraphicClass& PNGClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TPngImage"), &GraphicBaseClass(), [] { return std::make_unique<TZVPngImage>(); },
      QStringLiteral("png"));
  return c;
}
// The default extension is empty because the class holds several formats; GetGraphicExt takes the
// extension from the loaded picture instead.
const TZVGraphicClass& WICImageClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TWICImage"), &GraphicBaseClass(), [] { return std::make_unique<TZVWICImage>(); }, QString());
  return c;
}

namespace {

// Class names that stored documents use for PNG pictures and for pictures of any format.
const TZVGraphicClass& StoredPngClass() {
  // The factory hands this class to the new picture, which therefore reports the stored name and
  // not that of its parent. As a child of PNGClass it still passes the InheritsFrom tests for PNG.
  // The lambda may name its own function because it runs at Create, when the static is complete.
  static const TZVGraphicClass c(
      QStringLiteral("TdxPNGImage"), &PNGClass(), [] { return std::make_unique<TZVPngImage>(StoredPngClass()); },
      QStringLiteral("png"));
  return c;
}
const TZVGraphicClass& StoredAnyImageClass() {
  static const TZVGraphicClass c(
      QStringLiteral("TdxSmartImage"), &WICImageClass(),
      [] { return std::make_unique<TZVWICImage>(StoredAnyImageClass()); }, QString());
  return c;
}

// Fixed-size reads at an offset the caller has checked against the size. Kept out of line: inlined
// into callers the compiler cannot see those checks and warns about the empty array's buffer.
[[gnu::noinline]] std::uint32_t ReadBytesAt(const QByteArray& b, qsizetype at, int n, bool aBigEndian) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    // The byte that weighs most is read first in either order, so one shift loop serves both: the
    // bytes 34 12 give 0x1234 read as little-endian and 0x3412 as big-endian.
    const auto byte = static_cast<unsigned char>(b.at(at + (aBigEndian ? i : n - 1 - i)));
    v = (v << 8) | byte;
  }
  return v;
}
std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(ReadBytesAt(b, at, 2, false));
}
std::uint32_t U32(const QByteArray& b, qsizetype at) { return ReadBytesAt(b, at, 4, false); }
std::int32_t I32(const QByteArray& b, qsizetype at) { return static_cast<std::int32_t>(ReadBytesAt(b, at, 4, false)); }
std::uint16_t BE16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(ReadBytesAt(b, at, 2, true));
}
std::uint32_t BE32(const QByteArray& b, qsizetype at) { return ReadBytesAt(b, at, 4, true); }

// The pixel size written in a raster file's header; false when the header is not readable.
bool ReadRasterSize(const QByteArray& b, TZVGraphicType aType, int& aWidth, int& aHeight) {
  switch (aType) {
    case TZVGraphicType::zvgtPNG:
      // Width and height are the first fields of the IHDR chunk, at bytes 16 and 20, so 24 bytes
      // are enough.
      if (b.size() < 24 || b.mid(12, 4) != "IHDR") return false;
      aWidth = static_cast<int>(BE32(b, 16));
      aHeight = static_cast<int>(BE32(b, 20));
      return aWidth > 0 && aHeight > 0;
    case TZVGraphicType::zvgtBitmap: {
      // The information header follows the 14-byte file header and begins with its own size. A
      // size of 12 marks the old form with 16-bit dimensions; the others are read with 32-bit
      // ones.
      const qsizetype at = (b.size() >= 2 && b.startsWith("BM")) ? 14 : -1;
      if (at < 0 || b.size() < at + 12) return false;
      if (U32(b, at) == 12) {  // the old core header
        aWidth = U16(b, at + 4);
        aHeight = U16(b, at + 6);
      } else {
        if (b.size() < at + 16) return false;
        aWidth = I32(b, at + 4);
        const std::int32_t h = I32(b, at + 8);
        // A negative height marks a bitmap stored top-down, so -200 means 200 rows. The lowest
        // 32-bit value has no positive counterpart for abs, so it becomes 0 and is refused below.
        aHeight = h == std::numeric_limits<std::int32_t>::min() ? 0 : std::abs(h);
      }
      return aWidth > 0 && aHeight > 0;
    }
    case TZVGraphicType::zvgtGIF:
      // The screen size stands at bytes 6 and 8. A zero size is accepted here, in contrast to the
      // other formats.
      if (b.size() < 10) return false;
      aWidth = U16(b, 6);
      aHeight = U16(b, 8);
      return true;
    case TZVGraphicType::zvgtJPEG: {
      // Walks the segments after the two-byte start marker until a frame header gives the size.
      // The loop asks for 9 bytes because a frame header's width ends at its ninth byte.
      qsizetype at = 2;
      while (at + 9 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
        // Further 0xFF bytes may pad the space before a marker; stepping one byte keeps the last
        // of them as the marker's prefix.
        if (marker == 0xFF) {
          ++at;
          continue;
        }
        // Markers C0 to CF are frame headers, except C4, C8 and CC, which carry no picture size.
        // The height is stored before the width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
          aHeight = BE16(b, at + 5);
          aWidth = BE16(b, at + 7);
          return aWidth > 0 && aHeight > 0;
        }
        // These markers stand alone without a length field, so reading one would take the
        // following data for a length.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
          at += 2;
          continue;
        }
        // The stored length counts its own two bytes but not the marker: a length of 16 moves on
        // by 18. Even a length of 0 moves on by 2, so the loop ends.
        at += 2 + BE16(b, at + 2);
      }
      return false;
    }
    case TZVGraphicType::zvgtTIFF: {
      if (b.size() < 8) return false;
      // "II" means little-endian; other starts are read as big-endian. The two lambdas carry that
      // choice through the rest of the branch.
      const bool little = b.startsWith("II");
      auto u16 = [&](qsizetype at) { return little ? U16(b, at) : BE16(b, at); };
      auto u32 = [&](qsizetype at) { return little ? U32(b, at) : BE32(b, at); };
      const std::uint32_t ifd = u32(4);
      if (ifd + 2 > static_cast<std::uint64_t>(b.size())) return false;
      const int count = u16(ifd);
      aWidth = aHeight = 0;
      for (int i = 0; i < count; ++i) {
        // The directory is a two-byte count followed by entries of 12 bytes: with the directory at
        // 8, the second entry starts at 22.
        const qsizetype entry = ifd + 2 + 12 * i;
        if (entry + 12 > b.size()) return false;
        const int tag = u16(entry), type = u16(entry + 2);
        // Type 3 is a 16-bit value in the first half of the four-byte field. Read as 32 bits from
        // a big-endian file, a width of 100 would come out as 6553600.
        const int value = type == 3 ? u16(entry + 8) : static_cast<int>(u32(entry + 8));
        // Tags 256 and 257 are the image's width and height; other entries are passed over.
        if (tag == 256) aWidth = value;
        if (tag == 257) aHeight = value;
      }
      return aWidth > 0 && aHeight > 0;
    }
    default: return false;
  }
}

// A bottom-up Windows bitmap of 24 or 32 bits per pixel.
QByteArray EncodeBmp(const QImage& aImage, int aBits) {
  const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits need 15 bytes and take (120 +
  // 31) / 32 * 4 = 16.
  const int stride = ((w * aBits + 31) / 32) * 4;
  // The 54 bytes are a 14-byte file header and a 40-byte information header. Filling with zeros
  // supplies the header fields not set below and the row padding.
  QByteArray bytes(54 + static_cast<qsizetype>(stride) * h, '\0');
  char* d = bytes.data();
  std::memcpy(d, "BM", 2);
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(bytes.size()), d + 2);
  qToLittleEndian<std::uint32_t>(54, d + 10);
  qToLittleEndian<std::uint32_t>(40, d + 14);
  qToLittleEndian<std::int32_t>(w, d + 18);
  qToLittleEndian<std::int32_t>(h, d + 22);
  qToLittleEndian<std::uint16_t>(1, d + 26);
  qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(aBits), d + 28);
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(stride * h), d + 34);
  // 3780 pixels per metre is about 96 per inch, the resolution the metafile sizes below are also
  // computed with.
  qToLittleEndian<std::int32_t>(3780, d + 38);
  qToLittleEndian<std::int32_t>(3780, d + 42);
  for (int y = 0; y < h; ++y) {
    // The positive height in the header means bottom-up, so the first row of the file takes the
    // last line of the image.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
    char* row = d + 54 + static_cast<qsizetype>(stride) * y;
    for (int x = 0; x < w; ++x) {
      char* px = row + x * (aBits / 8);
      // A pixel is stored as blue, green, red and, with 32 bits, alpha.
      px[0] = static_cast<char>(qBlue(line[x]));
      px[1] = static_cast<char>(qGreen(line[x]));
      px[2] = static_cast<char>(qRed(line[x]));
      if (aBits == 32) px[3] = static_cast<char>(qAlpha(line[x]));
    }
  }
  return bytes;
}

// Gives an empty array when the image cannot be written, which SetImage treats as failure.
QByteArray EncodeWith(const QImage& aImage, const char* aFormat) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, aFormat);
  if (!writer.write(aImage)) return {};
  return bytes;
}

TZVGraphicType TypeOfFormat(const char* aFormat) {
  const QByteArray f(aFormat);
  if (f == "PNG") return TZVGraphicType::zvgtPNG;
  if (f == "JPEG") return TZVGraphicType::zvgtJPEG;
  if (f == "BMP") return TZVGraphicType::zvgtBitmap;
  return TZVGraphicType::zvgtOther;
}

// Shared by the handlers of the process and filled by RegisterClass. The list holds plain
// pointers, so a registered class must outlive it.
std::vector<const TZVGraphicClass*>& NamedClasses() {
  static std::vector<const TZVGraphicClass*> classes;
  return classes;
}

}  // namespace

// ---- graphics ----

void TZVGraphic::SetData(const QByteArray& aBytes, int aWidth, int aHeight) {
  FData = aBytes;
  FWidth = aWidth;
  FHeight = aHeight;
  // The decoded picture belongs to the old bytes; dropping it together with the flag makes the
  // next Image call decode the new ones. The transparency setting is left as it was.
  FImage = QImage();
  FDecoded = false;
}

// Refuses bytes whose detected type is not that of aFormat, whatever the caller expects. The size
// comes from the header, with the image reader as a second try. The graphic changes only in the
// last step, so a refused load leaves the former picture in place.
bool TZVGraphic::TakeRasterData(const QByteArray& aBytes, const char* aFormat) {
  const TZVGraphicType type = TypeOfFormat(aFormat);
  if (TZVGraphicHandler::GetDataGraphicType(aBytes) != type) return false;
  // A bitmap may be stored with other bytes than were passed in, so the size is read from the
  // result and not from aBytes.
  const QByteArray bytes = type == TZVGraphicType::zvgtBitmap ? canvas::BitmapOfRowsPresent(aBytes) : aBytes;
  if (bytes.isEmpty()) return false;
  int w = 0, h = 0;
  if (!ReadRasterSize(bytes, type, w, h)) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, aFormat);
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    w = size.width();
    h = size.height();
  }
  SetData(bytes, w, h);
  return true;
}

// The base class has no format of its own and refuses all data; picture classes override this.
bool TZVGraphic::LoadFromBytes(const QByteArray&) { return false; }

// Takes the rest of the stream, so the picture must be the last thing in it.
bool TZVGraphic::LoadFromStream(vlx::rtl::TStream& aStream) { return LoadFromBytes(aStream.ReadRest()); }

void TZVGraphic::SaveToStream(vlx::rtl::TStream& aStream) const { aStream.WriteBytes(Data()); }

// Decodes on the first request and keeps the result. The flag is set before decoding, so bytes
// that give no picture are not tried again until SetData replaces them.
QImage TZVGraphic::Image() const {
  if (!FDecoded) {
    FDecoded = true;
    FImage = canvas::DecodeRaster(FData);
  }
  return FImage;
}

// Pixels are not kept as such: they are encoded in the class's save format and stored as file
// bytes. A class without such a format refuses, and a failed encoding leaves the old picture.
bool TZVGraphic::SetImage(const QImage& aImage) {
  const char* format = SaveFormat();
  if (!format || aImage.isNull()) return false;
  const QByteArray bytes = EncodeWith(aImage, format);
  if (bytes.isEmpty()) return false;
  SetData(bytes, aImage.width(), aImage.height());
  return true;
}

// Copies the encoded bytes without loss when both sides have the same C++ type; otherwise the
// decoded picture is encoded anew for this class. It throws when the source yields no picture or
// this class cannot store one.
void TZVGraphic::Assign(const TZVGraphic& aSource) {
  if (&aSource == this) return;
  // The C++ type is compared, not the graphic class, so two pictures of type TZVPngImage copy
  // bytes even when one carries a stored class name. The target keeps its own class.
  if (typeid(aSource) == typeid(*this)) {
    SetData(aSource.FData, aSource.FWidth, aSource.FHeight);
    FTransparent = aSource.FTransparent;
    return;
  }
  const QImage image = aSource.Image();
  if (aSource.Empty() || image.isNull() || !SetImage(image))
    throw EZediVeruError(
        QStringLiteral("Cannot assign a %1 to a %2").arg(aSource.GraphicClass().Name(), FClass->Name()));
  FTransparent = aSource.FTransparent;
}

bool TZVBitmap::LoadFromBytes(const QByteArray& aBytes) { return TakeRasterData(aBytes, "BMP"); }

void TZVBitmap::Assign(const TZVGraphic& aSource) {
  TZVGraphic::Assign(aSource);
  // The transparent mode and colour exist on bitmaps alone, so a source of another type leaves the
  // present ones unchanged.
  if (const auto* bitmap = dynamic_cast<const TZVBitmap*>(&aSource)) {
    FTransparentMode = bitmap->FTransparentMode;
    FTransparentColor = bitmap->FTransparentColor;
  }
}

bool TZVBitmap::SetImage(const QImage& aImage) {
  if (aImage.isNull()) return false;
  // The alpha channel decides the depth: 32 bits with one, 24 without.
  SetData(EncodeBmp(aImage, aImage.hasAlphaChannel() ? 32 : 24), aImage.width(), aImage.height());
  return true;
}

// The depth is the 16-bit header field at byte 28, hence the test for 30 bytes. Without data the
// answer is 0.
int TZVBitmap::PixelFormatBits() const { return Data().size() >= 30 ? U16(Data(), 28) : 0; }

int TZVBitmap::ScanLineWidth() const {
  if (Height() < 2) return Width();
  // The row length in bytes, padded to four: 10 pixels of 24 bits give (240 + 31) / 32 * 4 = 32.
  return ((Width() * PixelFormatBits() + 31) / 32) * 4;
}

// Decodes the picture and encodes it again at the wanted depth. Going to 24 bits loses the alpha
// values.
bool TZVBitmap::SetPixelFormatBits(int aBits) {
  if (aBits != 24 && aBits != 32) return false;
  const QImage image = Image();
  if (image.isNull()) return false;
  const bool transparent = Transparent();
  SetData(EncodeBmp(image, aBits), image.width(), image.height());
  SetTransparent(transparent);
  return true;
}

bool TZVBitmap::ClearAlpha() {
  // Re-encoding at 32 bits comes first, because the loop below relies on four bytes per pixel with
  // alpha in the last one.
  if (Empty() || !SetPixelFormatBits(32)) return false;
  QByteArray bytes = Data();
  const qsizetype offset = static_cast<qsizetype>(U32(bytes, 10));
  const qsizetype stride = static_cast<qsizetype>(Width()) * 4;  // 32-bit rows need no padding
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) {
      // In a bitmap 10 pixels wide with pixel data at 54, the pixel x = 2, y = 1 has its alpha at
      // 54 + 40 + 8 + 3 = 105.
      const qsizetype at = offset + y * stride + 4 * x + 3;
      if (at < bytes.size()) bytes[at] = '\0';
    }
  SetData(bytes, Width(), Height());
  return true;
}

bool TZVIcon::LoadFromBytes(const QByteArray& aBytes) {
  // An icon file needs 22 bytes, 6 of header and 16 for the first directory entry. The words must
  // be 0, then 1 for an icon, then a count above zero.
  if (aBytes.size() < 22 || U16(aBytes, 0) != 0 || U16(aBytes, 2) != 1 || U16(aBytes, 4) == 0) return false;
  const int w = static_cast<unsigned char>(aBytes[6]);
  const int h = static_cast<unsigned char>(aBytes[7]);
  // The directory has one byte per side, so 0 stands for 256. The size reported is that of the
  // first entry, even if the file holds larger ones.
  SetData(aBytes, w == 0 ? 256 : w, h == 0 ? 256 : h);
  return true;
}

// Takes pictures of several formats and records the one found in the bytes. GetGraphicExt,
// GetGraphicType and IsTransparent later decide by that record, since the class alone does not
// tell the format.
bool TZVWICImage::LoadFromBytes(const QByteArray& aBytes) {
  const TZVGraphicType type = TZVGraphicHandler::GetDataGraphicType(aBytes);
  const QByteArray bytes = type == TZVGraphicType::zvgtBitmap ? canvas::BitmapOfRowsPresent(aBytes) : aBytes;
  if (bytes.isEmpty()) return false;
  switch (type) {
    case TZVGraphicType::zvgtBitmap: FFormat = TFormat::wifBmp; break;
    case TZVGraphicType::zvgtPNG: FFormat = TFormat::wifPng; break;
    case TZVGraphicType::zvgtJPEG: FFormat = TFormat::wifJpeg; break;
    case TZVGraphicType::zvgtGIF: FFormat = TFormat::wifGif; break;
    case TZVGraphicType::zvgtTIFF: FFormat = TFormat::wifTiff; break;
    default: FFormat = TFormat::wifOther; break;
  }
  int w = 0, h = 0;
  if (!ReadRasterSize(bytes, type, w, h)) {
    QBuffer buffer;
    buffer.setData(bytes);
    // No format is named here, so the reader has to find it from the content.
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    w = size.width();
    h = size.height();
  }
  SetData(bytes, w, h);
  return true;
}

bool TZVMetafile::LoadFromBytes(const QByteArray& aBytes) {
  if (aBytes.size() >= 88 && U32(aBytes, 0) == 1 && aBytes.mid(40, 4) == " EMF") {
    const std::int32_t frameLeft = I32(aBytes, 24), frameTop = I32(aBytes, 28);
    const std::int32_t frameRight = I32(aBytes, 32), frameBottom = I32(aBytes, 36);
    FEnhanced = true;
    FInch = 0;
    // The frame is given in hundredths of a millimetre, 2540 to the inch. A frame 5080 wide is two
    // inches, or 192 pixels at 96 per inch. The product is formed in 64 bits because it can exceed
    // the range of an int.
    FMMWidth = std::max(0, frameRight - frameLeft);
    FMMHeight = std::max(0, frameBottom - frameTop);
    SetData(aBytes, static_cast<int>(static_cast<std::int64_t>(FMMWidth) * 96 / 2540),
            static_cast<int>(static_cast<std::int64_t>(FMMHeight) * 96 / 2540));
    return true;
  }
  // The placeable header: a fixed key, the corners of the box as signed 16-bit numbers from byte
  // 6, and the units per inch at byte 14. An old-style metafile without this header is refused.
  if (aBytes.size() >= 22 && U32(aBytes, 0) == 0x9AC6CDD7u) {
    const int left = static_cast<std::int16_t>(U16(aBytes, 6)), top = static_cast<std::int16_t>(U16(aBytes, 8));
    const int right = static_cast<std::int16_t>(U16(aBytes, 10)), bottom = static_cast<std::int16_t>(U16(aBytes, 12));
    FEnhanced = false;
    FInch = U16(aBytes, 14);
    // A missing unit is taken as 1440 per inch for the sizes, while FInch keeps the 0 for
    // AfterLoadMetafile to see. A box 2880 units wide then gives 5080 hundredths of a millimetre
    // and 192 pixels.
    const int inch = FInch > 0 ? FInch : 1440;
    FMMWidth = std::max(0, (right - left) * 2540 / inch);
    FMMHeight = std::max(0, (bottom - top) * 2540 / inch);
    SetData(aBytes, std::max(0, (right - left) * 96 / inch), std::max(0, (bottom - top) * 96 / inch));
    return true;
  }
  return false;
}

// Splits an enhanced metafile into records whose offsets point into Data, so they hold only while
// the data is unchanged. An old-style metafile gives an empty list.
std::vector<TZVMetafile::TRecord> TZVMetafile::Records() const {
  std::vector<TRecord> records;
  const QByteArray& b = Data();
  if (!FEnhanced) return records;
  qsizetype at = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t type = U32(b, at), size = U32(b, at + 4);
    // The size counts the record's own 8-byte head, is a multiple of four and must fit in the
    // rest. The minimum of 8 also makes the loop move on. One bad record discards those found so
    // far, so no caller works on half a file.
    if (size < 8 || size % 4 != 0 || size > static_cast<std::uint64_t>(b.size() - at)) return {};
    records.push_back({type, at, size});
    at += size;
    if (type == 14) break;  // end of file
  }
  return records;
}

// ---- handler ----

TZVGraphicHandler::TZVGraphicHandler() {
  // The table gives the class to create for a format. GIF gets no entry here, so that format
  // depends on a later SetDefaultGraphicClass.
  RegisterPngGraphic(&PNGClass());
  RegisterJpegGraphic(&JPEGClass());
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtBitmap)] = &BitmapClass();
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtIcon)] = &IconClass();
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtMetafile)] = &MetafileClass();
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtTIFF)] = &WICImageClass();
  // Creating a second handler repeats these calls without effect, because RegisterClass skips
  // names already in the shared list.
  for (const TZVGraphicClass* c : {&BitmapClass(), &IconClass(), &MetafileClass(), &WICImageClass(), &JPEGClass(),
                                   &PNGClass(), &StoredPngClass(), &StoredAnyImageClass()})
    RegisterClass(*c);
}

TZVGraphicHandler::~TZVGraphicHandler() = default;

void TZVGraphicHandler::RegisterHTMLGraphicFormat(const TZVGraphicClass& aClass) {
  if (std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), &aClass) == FHTMLGraphicFormats.end())
    FHTMLGraphicFormats.push_back(&aClass);
}

// Judges by the leading bytes alone, the telling signatures first and the weak icon test last. GIF
// and the P1 to P6 formats need 4 bytes; the others need 44, because the enhanced metafile mark
// ends at byte 44.
TZVGraphicType TZVGraphicHandler::GetDataGraphicType(const char* aBuffer, qsizetype aSize) {
  const auto* b = reinterpret_cast<const unsigned char*>(aBuffer);
  TZVGraphicType result = TZVGraphicType::zvgtOther;
  if (aSize >= 4) {
    if (std::memcmp(b, "GIF", 3) == 0) result = TZVGraphicType::zvgtGIF;
    else if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6') result = TZVGraphicType::zvgtAnyMap;
  }
  if (aSize < 44 || result != TZVGraphicType::zvgtOther) return result;
  const std::uint16_t w0 = qFromLittleEndian<std::uint16_t>(b);
  const std::uint16_t w2 = qFromLittleEndian<std::uint16_t>(b + 2);
  const std::uint32_t d0 = qFromLittleEndian<std::uint32_t>(b);
  // A bitmap behind an 8-byte prefix: the words 1 and 256, then the length of what follows. In
  // 1008 bytes the length must be 1000. LoadFromStream skips this prefix before loading.
  if (w0 == 1 && w2 == 256 && qFromLittleEndian<std::uint32_t>(b + 4) == static_cast<std::uint64_t>(aSize - 8) &&
      b[8] == 'B' && b[9] == 'M')
    return TZVGraphicType::zvgtBitmap;
  if (w0 == 0x4949) return w2 == 42 ? TZVGraphicType::zvgtTIFF : TZVGraphicType::zvgtOther;
  if (w0 == 0x4D42) return TZVGraphicType::zvgtBitmap;
  // The words are read as little-endian, so the 42 of a big-endian TIFF shows up as 0x2A00.
  if (w0 == 0x4D4D) return w2 == 0x2A00 ? TZVGraphicType::zvgtTIFF : TZVGraphicType::zvgtOther;
  if (b[0] == 0xFF && b[1] == 0xD8) return TZVGraphicType::zvgtJPEG;
  static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(b, png, 8) == 0) return TZVGraphicType::zvgtPNG;
  if (d0 == 0x9AC6CDD7u) return TZVGraphicType::zvgtMetafile;
  if (d0 == 1 && std::memcmp(b + 40, " EMF", 4) == 0) return TZVGraphicType::zvgtMetafile;
  // Looks at the second word only, which is why it must come after the other tests;
  // TZVIcon::LoadFromBytes checks the header more strictly.
  if (w2 == 1) return TZVGraphicType::zvgtIcon;
  return TZVGraphicType::zvgtOther;
}

// Only peeks: the stream position is the same afterwards, so the caller can load from it. The two
// memory streams are examined in place, others by reading up to 44 bytes.
TZVGraphicType TZVGraphicHandler::GetStreamGraphicType(vlx::rtl::TStream& aStream) {
  const std::int64_t rest = aStream.Remaining();
  if (rest < 4) return TZVGraphicType::zvgtOther;
  const std::int64_t position = aStream.Position();
  if (auto* memory = dynamic_cast<TZVMemoryStream*>(&aStream))
    return GetDataGraphicType(memory->Memory() + position, static_cast<qsizetype>(rest));
  if (auto* bytes = dynamic_cast<vlx::rtl::TBytesStream*>(&aStream))
    return GetDataGraphicType(bytes->Bytes().constData() + position, static_cast<qsizetype>(rest));
  char head[44];
  const std::int64_t n = aStream.Read(head, std::min<std::int64_t>(44, rest));
  // Goes back by the number of bytes really read, which may be fewer than were asked for.
  aStream.Seek(-n, vlx::rtl::TSeekOrigin::soCurrent);
  return GetDataGraphicType(head, static_cast<qsizetype>(n));
}

// Accepts the extension with or without its dot and in either case. An unknown one sets aType to
// zvgtOther, but an empty one leaves aType untouched.
bool TZVGraphicHandler::GetGraphicTypeByExt(const QString& aExt, TZVGraphicType& aType) {
  if (aExt.isEmpty()) return false;
  QString ext = aExt.startsWith(u'.') ? aExt.mid(1) : aExt;
  ext = vlx::rtl::LowerCase(ext);
  static const struct {
    const char* Ext;
    TZVGraphicType Type;
  } table[] = {{"bmp", TZVGraphicType::zvgtBitmap},   {"ico", TZVGraphicType::zvgtIcon},
               {"wmf", TZVGraphicType::zvgtMetafile}, {"emf", TZVGraphicType::zvgtMetafile},
               {"jpg", TZVGraphicType::zvgtJPEG},     {"jpeg", TZVGraphicType::zvgtJPEG},
               {"png", TZVGraphicType::zvgtPNG},      {"gif", TZVGraphicType::zvgtGIF},
               {"tif", TZVGraphicType::zvgtTIFF},     {"tiff", TZVGraphicType::zvgtTIFF}};
  for (const auto& entry : table)
    if (ext == QLatin1String(entry.Ext)) {
      aType = entry.Type;
      return true;
    }
  aType = TZVGraphicType::zvgtOther;
  return false;
}

std::unique_ptr<TZVGraphic> TZVGraphicHandler::CreateGraphicByType(TZVGraphicType aType) const {
  return CreateGraphic(GetGraphicClassByType(aType));
}

// Null stands for a format without a class and is passed on as a null graphic.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::CreateGraphic(const TZVGraphicClass* aClass) {
  return aClass ? aClass->Create() : nullptr;
}

void TZVGraphicHandler::SetDefaultGraphicClass(TZVGraphicType aType, const TZVGraphicClass* aClass) {
  FDefaultClasses[static_cast<int>(aType)] = aClass;
}

void TZVGraphicHandler::SaveToFile(const TZVGraphic& aGraphic, const QString& aFileName) const {
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  aGraphic.SaveToStream(file);
}

bool TZVGraphicHandler::LoadGraphicFromFile(TZVGraphic& aGraphic, const QString& aFileName) const {
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
  return aGraphic.LoadFromStream(file);
}

// Creates a graphic of the same graphic class and lets Assign copy the bytes, so a stored class
// name survives. Null input, or a class that cannot create, gives null.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::Clone(const TZVGraphic* aGraphic) const {
  if (!aGraphic) return nullptr;
  std::unique_ptr<TZVGraphic> copy = aGraphic->GraphicClass().Create();
  if (copy) copy->Assign(*aGraphic);
  return copy;
}

void TZVGraphicHandler::AssignToBitmap(const TZVGraphic& aGraphic, TZVBitmap& aBitmap) const {
  // When the source yields no picture, a white one of the same size takes its place, so the caller
  // still gets a usable bitmap. The sides are at least 1 because an image with a zero side is
  // null, and SetImage would refuse it.
  try {
    aBitmap.Assign(aGraphic);
  } catch (const vlx::rtl::Exception&) {
    QImage white(std::max(1, aGraphic.Width()), std::max(1, aGraphic.Height()), QImage::Format_ARGB32);
    white.fill(Qt::white);
    aBitmap.SetImage(white);
  }
}

std::unique_ptr<TZVBitmap> TZVGraphicHandler::ToBitmap(const TZVGraphic& aGraphic) const {
  auto bitmap = std::make_unique<TZVBitmap>();
  AssignToBitmap(aGraphic, *bitmap);
  // Assign may have left 24 bits or copied a bitmap of another depth; the result is brought to 32
  // where the picture can be decoded.
  bitmap->SetPixelFormatBits(32);
  return bitmap;
}

void TZVGraphicHandler::MakeBitmapTransparent(TZVBitmap& aBitmap) const { aBitmap.ClearAlpha(); }

// Gives null when PNG has no class in the table, or when the source has no picture to encode.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::BitmapToPng(const TZVGraphic& aBitmap) const {
  std::unique_ptr<TZVGraphic> png = CreateGraphicByType(TZVGraphicType::zvgtPNG);
  if (!png || !png->SetImage(aBitmap.Image())) return nullptr;
  return png;
}

std::unique_ptr<TZVGraphic> TZVGraphicHandler::IconToPng(const TZVGraphic& aIcon) const {
  if (GetGraphicType(aIcon) != TZVGraphicType::zvgtIcon) return nullptr;
  return BitmapToPng(aIcon);
}

// Bitmaps and icons are encoded straight from their pixels. Other pictures go through Assign,
// which copies bytes if the types match, and as a last resort through a bitmap, which is white if
// nothing can be decoded.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::GraphicToPng(const TZVGraphic& aGraphic) const {
  // The cast keeps out a TZVWICImage that holds a bitmap file: its type is zvgtBitmap as well, but
  // it takes the Assign path below.
  if (GetGraphicType(aGraphic) == TZVGraphicType::zvgtBitmap && dynamic_cast<const TZVBitmap*>(&aGraphic))
    return BitmapToPng(aGraphic);
  if (GetGraphicType(aGraphic) == TZVGraphicType::zvgtIcon)
    if (auto png = IconToPng(aGraphic)) return png;
  std::unique_ptr<TZVGraphic> png = CreateGraphicByType(TZVGraphicType::zvgtPNG);
  if (!png) return nullptr;
  try {
    png->Assign(aGraphic);
  } catch (const vlx::rtl::Exception&) {
    png->Assign(*ToBitmap(aGraphic));
  }
  return png;
}

// For an enhanced metafile that merely wraps one bitmap, gives that bitmap. A record type that is
// neither in the list nor a bitmap record makes the result null, since the bitmap alone would not
// show the whole picture.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::ExtractBitmapFromMetafile(const TZVGraphic& aGraphic) const {
  const auto* metafile = dynamic_cast<const TZVMetafile*>(&aGraphic);
  if (!metafile || !metafile->Enhanced()) return nullptr;
  // Record types that may stand beside the bitmap, among them 1, the header, and 14, the end of
  // file.
  static const std::uint32_t passed[] = {1,  9,  10, 11, 14, 17, 18, 21, 24, 25, 27,
                                         33, 34, 37, 39, 48, 70, 75, 76, 82, 98};
  const QByteArray& data = metafile->Data();
  const std::vector<TZVMetafile::TRecord> records = metafile->Records();
  if (records.empty()) return nullptr;
  std::unique_ptr<TZVGraphic> bitmap;
  for (const TZVMetafile::TRecord& r : records) {
    if (std::find(std::begin(passed), std::end(passed), r.Type) != std::end(passed)) continue;
    // Types 80 and 81 carry a bitmap. A second one ends the search with null. The fields read
    // below reach up to byte 68 of the record, hence the minimum size.
    if ((r.Type != 80 && r.Type != 81) || bitmap || r.Size < 68) return nullptr;
    // The offsets count from the start of the record. They are checked below by subtracting from
    // its size, since adding offset and length could wrap around in 32 bits.
    const std::uint32_t offBmi = U32(data, r.Offset + 48), cbBmi = U32(data, r.Offset + 52);
    const std::uint32_t offBits = U32(data, r.Offset + 56), cbBits = U32(data, r.Offset + 60);
    const std::uint32_t usage = U32(data, r.Offset + 64);
    // Only colours stored in the bitmap itself can be used (not indexes into a palette).
    if (usage != 0 || cbBmi < 40 || offBmi > r.Size || cbBmi > r.Size - offBmi || offBits > r.Size ||
        cbBits > r.Size - offBits)
      return nullptr;
    // The record lacks the file header, so one is built: with a 40-byte information header and 400
    // bytes of pixels the file size is 454 and the pixels start at 54.
    QByteArray file("BM");
    file.resize(14);
    qToLittleEndian<std::uint32_t>(14 + cbBmi + cbBits, file.data() + 2);
    // Enlarging the array does not clear the new bytes, so the reserved field is set to zero
    // explicitly.
    qToLittleEndian<std::uint32_t>(0, file.data() + 6);
    qToLittleEndian<std::uint32_t>(14 + cbBmi, file.data() + 10);
    file += data.mid(r.Offset + offBmi, cbBmi);
    file += data.mid(r.Offset + offBits, cbBits);
    bitmap = CreateGraphicByType(TZVGraphicType::zvgtBitmap);
    if (!bitmap || !bitmap->LoadFromBytes(file)) return nullptr;
  }
  return bitmap;
}

// The first class registered under a name stays; a later one with the same name, in either case,
// is ignored.
void TZVGraphicHandler::RegisterClass(const TZVGraphicClass& aClass) {
  auto& classes = NamedClasses();
  for (const TZVGraphicClass* c : classes)
    if (vlx::rtl::SameText(c->Name(), aClass.Name())) return;
  classes.push_back(&aClass);
}

QString TZVGraphicHandler::GetGraphicExt(const TZVGraphic& aGraphic) const {
  if (const auto* wic = dynamic_cast<const TZVWICImage*>(&aGraphic)) {
    switch (wic->ImageFormat()) {
      case TZVWICImage::TFormat::wifBmp: return QStringLiteral("bmp");
      case TZVWICImage::TFormat::wifPng: return QStringLiteral("png");
      case TZVWICImage::TFormat::wifJpeg: return QStringLiteral("jpg");
      case TZVWICImage::TFormat::wifGif: return QStringLiteral("gif");
      case TZVWICImage::TFormat::wifTiff: return QStringLiteral("tif");
      case TZVWICImage::TFormat::wifOther: break;
    }
  }
  // Takes the nearest extension up the parent chain. A TZVWICImage of another format also arrives
  // here and gets an empty text if no class in its chain has one.
  for (const TZVGraphicClass* c = &aGraphic.GraphicClass(); c; c = c->Parent())
    if (!c->DefaultExt().isEmpty()) return c->DefaultExt();
  return {};
}

// A TZVWICImage is judged by the format it holds, the others by their class and its parents. What
// is still zvgtOther is compared with the table of default classes, so a class added through
// SetDefaultGraphicClass is found too.
TZVGraphicType TZVGraphicHandler::GetGraphicType(const TZVGraphic& aGraphic) const {
  TZVGraphicType result = TZVGraphicType::zvgtOther;
  const TZVGraphicClass& c = aGraphic.GraphicClass();
  if (const auto* wic = dynamic_cast<const TZVWICImage*>(&aGraphic)) {
    switch (wic->ImageFormat()) {
      case TZVWICImage::TFormat::wifBmp: result = TZVGraphicType::zvgtBitmap; break;
      case TZVWICImage::TFormat::wifPng: result = TZVGraphicType::zvgtPNG; break;
      case TZVWICImage::TFormat::wifJpeg: result = TZVGraphicType::zvgtJPEG; break;
      default: break;
    }
  } else if (c.InheritsFrom(BitmapClass())) {
    result = TZVGraphicType::zvgtBitmap;
  } else if (c.InheritsFrom(IconClass())) {
    result = TZVGraphicType::zvgtIcon;
  } else if (c.InheritsFrom(MetafileClass())) {
    result = TZVGraphicType::zvgtMetafile;
  } else if (c.InheritsFrom(JPEGClass())) {
    result = TZVGraphicType::zvgtJPEG;
  } else if (c.InheritsFrom(PNGClass())) {
    result = TZVGraphicType::zvgtPNG;
  } else if (const TZVGraphicClass* png = FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtPNG)];
             png && c.InheritsFrom(*png)) {
    result = TZVGraphicType::zvgtPNG;
  }
  if (result == TZVGraphicType::zvgtOther)
    for (int t = static_cast<int>(TZVGraphicType::zvgtBitmap); t <= static_cast<int>(TZVGraphicType::zvgtAnyMap); ++t)
      if (FDefaultClasses[t] && c.InheritsFrom(*FDefaultClasses[t])) return static_cast<TZVGraphicType>(t);
  return result;
}

const TZVGraphicClass* TZVGraphicHandler::GetGraphicClassByType(TZVGraphicType aType) const {
  return FDefaultClasses[static_cast<int>(aType)];
}

// Tells whether the picture may have transparent parts, by type and not by its pixels: a fully
// opaque PNG also gives true. Bitmaps answer with their own setting, while JPEG and TIFF count as
// opaque.
bool TZVGraphicHandler::IsTransparent(const TZVGraphic& aGraphic) const {
  if (dynamic_cast<const TZVBitmap*>(&aGraphic)) return aGraphic.Transparent();
  if (dynamic_cast<const TZVJPEGImage*>(&aGraphic)) return false;
  if (const auto* wic = dynamic_cast<const TZVWICImage*>(&aGraphic))
    return wic->ImageFormat() != TZVWICImage::TFormat::wifJpeg && wic->ImageFormat() != TZVWICImage::TFormat::wifTiff;
  return true;
}

bool TZVGraphicHandler::IsVectorGraphic(const TZVGraphic& aGraphic) const {
  return GetGraphicType(aGraphic) == TZVGraphicType::zvgtMetafile;
}
bool TZVGraphicHandler::IsVectorGraphic2(const TZVGraphicClass& aClass) const {
  return aClass.InheritsFrom(MetafileClass());
}
bool TZVGraphicHandler::IsResizeable(const TZVGraphic& aGraphic) const {
  return IsResizeable2(aGraphic.GraphicClass());
}
bool TZVGraphicHandler::IsResizeable2(const TZVGraphicClass& aClass) const { return !aClass.InheritsFrom(IconClass()); }

bool TZVGraphicHandler::IsHTMLGraphic(const TZVGraphic& aGraphic) const {
  const TZVGraphicType type = GetGraphicType(aGraphic);
  if (type == TZVGraphicType::zvgtJPEG || type == TZVGraphicType::zvgtPNG) return true;
  // Compares the exact class: a class derived from a registered one is not found and must be
  // registered itself.
  return std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), &aGraphic.GraphicClass()) !=
         FHTMLGraphicFormats.end();
}

// Finds a class by the name kept in a document, ignoring case; null means the name is unknown. The
// two stored names resolve here as well, because the constructor registers them.
const TZVGraphicClass* TZVGraphicHandler::GetGraphicClass(const QString& aName) const {
  for (const TZVGraphicClass* c : NamedClasses())
    if (vlx::rtl::SameText(c->Name(), aName)) return c;
  return nullptr;
}

// Tries the class that the extension suggests, then starts again by content. A PNG file named
// photo.bmp is refused by TZVBitmap in the first pass and recognised in the second. Errors end in
// null, not in an exception.
std::unique_ptr<TZVGraphic> TZVGraphicHandler::LoadFromFile(const QString& aFileName) const {
  std::unique_ptr<TZVGraphic> graphic;
  try {
    TZVGraphicType type = TZVGraphicType::zvgtOther;
    const qsizetype dot = aFileName.lastIndexOf(u'.');
    const qsizetype slash = std::max(aFileName.lastIndexOf(u'/'), aFileName.lastIndexOf(u'\\'));
    // The dot must come after the last slash, so the folder in "a.b/photo" is not taken for an
    // extension. With neither in the name both positions are -1 and the test fails.
    if (dot > slash && GetGraphicTypeByExt(aFileName.mid(dot), type)) {
      graphic = CreateGraphicByType(type);
      if (graphic) {
        vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
        if (!graphic->LoadFromStream(file)) graphic.reset();
      }
      // This asks the global handler, which need not be the one doing the loading.
      if (graphic && GetGraphicType(*graphic) == TZVGraphicType::zvgtMetafile)
        GlobalGraphicHandler().AfterLoadMetafile(*graphic);
      // A picture without width and height counts as not loaded and gets the second try.
      if (graphic && graphic->Width() == 0 && graphic->Height() == 0) graphic.reset();
    }
  } catch (const std::exception&) {
    // A missing file or a failed read also ends here; the second try then decides the result.
    graphic.reset();
  }
  if (graphic) return graphic;
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    return LoadFromStream(file);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<TZVGraphic> TZVGraphicHandler::LoadFromStream(vlx::rtl::TStream& aStream) const {
  try {
    const TZVGraphicType type = GetStreamGraphicType(aStream);
    if (type == TZVGraphicType::zvgtOther) return nullptr;
    std::unique_ptr<TZVGraphic> graphic = CreateGraphicByType(type);
    if (!graphic) return nullptr;
    // Reads the 8 bytes that may be a prefix and goes back unless they match. By then the prefix
    // is consumed, so its length field is compared with what remains: 1000 for a stream of 1008
    // bytes.
    if (type == TZVGraphicType::zvgtBitmap && aStream.Remaining() >= 8) {
      unsigned char header[8];
      aStream.ReadBuffer(header, 8);
      const bool skip = qFromLittleEndian<std::uint16_t>(header) == 1 &&
                        qFromLittleEndian<std::uint16_t>(header + 2) == 256 &&
                        qFromLittleEndian<std::uint32_t>(header + 4) == static_cast<std::uint64_t>(aStream.Remaining());
      if (!skip) aStream.Seek(-8, vlx::rtl::TSeekOrigin::soCurrent);
    }
    if (!graphic->LoadFromStream(aStream)) return nullptr;
    return graphic;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void TZVGraphicHandler::RegisterPngGraphic(const TZVGraphicClass* aClass) {
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtPNG)] = aClass;
}

void TZVGraphicHandler::RegisterJpegGraphic(const TZVGraphicClass* aClass) {
  FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtJPEG)] = aClass;
}

void TZVGraphicHandler::AfterLoadMetafile(TZVGraphic& aGraphic) const {
  // An old-style metafile without a unit gets 1440, the same value its size was computed with, so
  // size and unit agree.
  if (auto* metafile = dynamic_cast<TZVMetafile*>(&aGraphic))
    if (!metafile->Enhanced() && metafile->Inch() == 0) metafile->SetInch(1440);
}

// The sizes are in hundredths of a millimetre; a graphic that is no metafile gives 0 for both.
void TZVGraphicHandler::GetMetafileMMSize(const TZVGraphic& aGraphic, int& aWidth, int& aHeight) const {
  const auto* metafile = dynamic_cast<const TZVMetafile*>(&aGraphic);
  aWidth = metafile ? metafile->MMWidth() : 0;
  aHeight = metafile ? metafile->MMHeight() : 0;
}

bool TZVGraphicHandler::IsEnhancedMetafile(const TZVGraphic& aGraphic) const {
  const auto* metafile = dynamic_cast<const TZVMetafile*>(&aGraphic);
  return metafile && metafile->Enhanced();
}

void TZVGraphicHandler::SetMetafileEnhanced(TZVGraphic& aGraphic, bool aValue) const {
  if (auto* metafile = dynamic_cast<TZVMetafile*>(&aGraphic)) metafile->SetEnhanced(aValue);
}

int TZVGraphicHandler::GetBitmapScanLineWidth(const TZVGraphic& aGraphic) const {
  const auto* bitmap = dynamic_cast<const TZVBitmap*>(&aGraphic);
  return bitmap ? bitmap->ScanLineWidth() : 0;
}

namespace {
std::unique_ptr<TZVGraphicHandler>& GlobalHandlerSlot() {
  static std::unique_ptr<TZVGraphicHandler> handler;
  return handler;
}
}  // namespace

// Creates a standard handler on first use, and again after the slot was set to null.
TZVGraphicHandler& GlobalGraphicHandler() {
  auto& slot = GlobalHandlerSlot();
  if (!slot) slot = std::make_unique<TZVGraphicHandler>();
  return *slot;
}

// The former handler is destroyed here, so a reference taken earlier from GlobalGraphicHandler
// must not be used afterwards.
void SetGlobalGraphicHandler(std::unique_ptr<TZVGraphicHandler> aHandler) { GlobalHandlerSlot() = std::move(aHandler); }

// ---- cache ----

TZVGraphicCache::TZVGraphicCache() : MaxCount(std::max(3, ProcessSwitches().GraphicCacheLimit)) {}

TZVGraphicCache::~TZVGraphicCache() {
  // Holders still listed may outlive the cache; with the pointer cleared, their destructors do not
  // call into it.
  for (TZVGraphicHolder* holder : FHolders) holder->FCache = nullptr;
}

// The front of the list is the next to be unloaded, the back the latest to join or be moved. With
// a MaxCount of 0 nothing joins and nothing gets unloaded; below 0 even the order stays as it is.
void TZVGraphicCache::AddImage(TZVGraphicHolder& aHolder, bool aUpdatePosition) {
  if (MaxCount < 0) return;
  auto it = std::find(FHolders.begin(), FHolders.end(), &aHolder);
  if (it != FHolders.end()) {
    if (aUpdatePosition) {
      FHolders.erase(it);
      FHolders.push_back(&aHolder);
    }
    return;
  }
  if (MaxCount == 0) return;
  // With a limit of 3 and the holders A, B, C, adding D unloads A and leaves B, C, D. A leaves the
  // list before it unloads, so it is told not to remove itself. A graphic that refuses to unload
  // stays live outside the list.
  if (static_cast<int>(FHolders.size()) >= MaxCount) {
    TZVGraphicHolder* oldest = FHolders.front();
    FHolders.erase(FHolders.begin());
    oldest->UnloadGraphic(false);
  }
  FHolders.push_back(&aHolder);
}

// An unlisted holder is no error, so callers need not know whether they are in the list.
bool TZVGraphicCache::RemoveImage(TZVGraphicHolder& aHolder) {
  auto it = std::find(FHolders.begin(), FHolders.end(), &aHolder);
  if (it == FHolders.end()) return false;
  FHolders.erase(it);
  return true;
}

// ---- holder ----

TZVGraphicHolder::TZVGraphicHolder(TZVGraphicCache* aCache) : FCache(aCache) {}

TZVGraphicHolder::~TZVGraphicHolder() {
  if (!FShared) RemoveFromCache();
  FreeOwnedGraphic();
}

// Deletes the graphic only if it is owned, and forgets it in either case. The cache is not told,
// so callers settle the holder's place in the list themselves.
void TZVGraphicHolder::FreeOwnedGraphic() {
  if (FOwnsGraphic) delete FGraphic;
  FGraphic = nullptr;
  FOwnsGraphic = false;
}

void TZVGraphicHolder::AddToCache(bool aUpdatePosition) {
  if (!FShared && FGraphic && FCache) FCache->AddImage(*this, aUpdatePosition);
}

void TZVGraphicHolder::RemoveFromCache() {
  if (FCache) FCache->RemoveImage(*this);
}

// Replaces the live graphic with its saved bytes and notes size, class and transparency, so the
// getters can answer without loading. Saving comes first: if it fails, nothing has changed yet.
// Pass false for aLeaveCache when the holder is not in the list.
void TZVGraphicHolder::UnloadGraphic(bool aLeaveCache) {
  if (FShared || !FGraphic || !FGraphic->CanUnload()) return;
  auto bytes = std::make_unique<QByteArray>();
  try {
    vlx::rtl::TBytesStream stream;
    FGraphic->SaveToStream(stream);
    *bytes = stream.Bytes();
  } catch (const std::exception&) {
    return;  // the graphic stays live
  }
  // The bytes do not name their class; RestoreGraphic needs it to create the right object.
  FGraphicClass = &FGraphic->GraphicClass();
  // The graphic is prepared before its size is read, as Width and Height do for a live one.
  GlobalGraphicHandler().PrepareGraphic(*FGraphic);
  FWidth = FGraphic->Width();
  FHeight = FGraphic->Height();
  FTransparentOption = FGraphic->Transparent();
  FSupportsThumbnails = GlobalGraphicHandler().AllowsThumbnails(*FGraphic);
  if (const auto* bitmap = dynamic_cast<const TZVBitmap*>(FGraphic)) {
    FTransparentMode = bitmap->TransparentMode();
    FTransparentColor = bitmap->TransparentColor();
  }
  FStream = std::move(bytes);
  FreeOwnedGraphic();
  if (aLeaveCache) RemoveFromCache();
}

// The reverse of UnloadGraphic; does nothing if a graphic is live or no bytes are stored. If
// loading fails, the holder stays unloaded and the callers get null.
void TZVGraphicHolder::RestoreGraphic(bool aJoinCache, bool aUpdatePosition) {
  if (FGraphic || !FStream) return;
  std::unique_ptr<TZVGraphic> graphic = FGraphicClass ? FGraphicClass->Create() : nullptr;
  if (!graphic || !graphic->LoadFromBytes(*FStream)) return;  // the bytes stay stored
  // The transparency settings are kept beside the bytes, so they have to be applied to the new
  // object by hand.
  graphic->SetTransparent(FTransparentOption);
  if (auto* bitmap = dynamic_cast<TZVBitmap*>(graphic.get())) {
    bitmap->SetTransparentMode(FTransparentMode);
    bitmap->SetTransparentColor(FTransparentColor);
  }
  // From here the live graphic is the only copy, which is why loading had to succeed first.
  FStream.reset();
  FGraphic = graphic.release();
  FOwnsGraphic = true;
  if (aJoinCache) AddToCache(aUpdatePosition);
}

TZVGraphic* TZVGraphicHolder::Graphic() { return GetGraphicEx(true); }

TZVGraphic* TZVGraphicHolder::GetGraphicEx(bool aUpdatePosition) {
  if (!FGraphic) RestoreGraphic(true, true);
  else AddToCache(aUpdatePosition);
  // The pointer lasts only while this graphic is live: using another holder of the same cache can
  // unload it, so fetch it again instead of keeping it.
  return FGraphic;
}

// Loads without joining the cache, so a brief look pushes no other graphic out. The flag must go
// back to FinalizeGetGraphicTemporary, which unloads only what was loaded here.
TZVGraphic* TZVGraphicHolder::GetGraphicTemporary(bool& aWasActive) {
  aWasActive = FGraphic != nullptr;
  if (!aWasActive) RestoreGraphic(false, false);
  return FGraphic;
}

void TZVGraphicHolder::FinalizeGetGraphicTemporary(bool aWasActive) {
  if (!aWasActive) UnloadGraphic(false);
}

// The common path of SetGraphic and SetSharedGraphic: with aOwned the holder will delete the
// graphic, without it the caller must keep it alive.
void TZVGraphicHolder::StoreGraphic(TZVGraphic* aGraphic, bool aOwned) {
  // Taken before FGraphic changes, since the end of the method needs to know whether the holder
  // had a live graphic.
  const bool wasCached = !FShared && FGraphic;
  // Old bytes must go, or storing null would let the next access bring the former picture back.
  FStream.reset();
  // Freeing first would delete the very graphic being stored. Ownership can be gained here but not
  // given up.
  if (aGraphic == FGraphic) {
    FOwnsGraphic = FOwnsGraphic || aOwned;
    return;
  }
  FreeOwnedGraphic();
  FGraphic = aGraphic;
  FOwnsGraphic = aGraphic && aOwned;
  if (FShared) return;
  // Replacing one live graphic with another keeps the holder's place in the list.
  if (wasCached && !FGraphic) RemoveFromCache();
  else if (!wasCached && FGraphic) AddToCache(true);
}

void TZVGraphicHolder::SetGraphic(std::unique_ptr<TZVGraphic> aGraphic) { StoreGraphic(aGraphic.release(), true); }

void TZVGraphicHolder::SetSharedGraphic(TZVGraphic* aGraphic) { StoreGraphic(aGraphic, false); }

// Hands the former graphic to the caller, or null if the holder did not own it.
std::unique_ptr<TZVGraphic> TZVGraphicHolder::ReplaceGraphic(std::unique_ptr<TZVGraphic> aGraphic) {
  // An unloaded graphic is brought back first, so that it can be returned.
  RestoreGraphic(true, false);
  if (aGraphic.get() == FGraphic) {
    // The holder already has this graphic; releasing the pointer keeps it from being deleted at
    // the end of the call.
    aGraphic.release();
    return nullptr;
  }
  std::unique_ptr<TZVGraphic> old(FOwnsGraphic ? FGraphic : nullptr);
  FGraphic = aGraphic.release();
  FOwnsGraphic = FGraphic != nullptr;
  if (FGraphic) AddToCache(true);
  else RemoveFromCache();
  return old;
}

void TZVGraphicHolder::SetShared(bool aValue) {
  if (aValue == FShared) return;
  if (aValue) {
    // The graphic is loaded before the flag is set, because a shared holder is not unloaded.
    // Loading may enter it in the cache, so it is removed only after that.
    RestoreGraphic(true, false);
    FShared = true;
    RemoveFromCache();
  } else {
    FShared = false;
    if (FGraphic) AddToCache(false);
  }
}

int TZVGraphicHolder::Width() const {
  if (FGraphic) {
    GlobalGraphicHandler().PrepareGraphic(*FGraphic);
    return FGraphic->Width();
  }
  return FWidth;
}

int TZVGraphicHolder::Height() const {
  if (FGraphic) {
    GlobalGraphicHandler().PrepareGraphic(*FGraphic);
    return FGraphic->Height();
  }
  return FHeight;
}

bool TZVGraphicHolder::Transparent() const { return FGraphic ? FGraphic->Transparent() : FTransparentOption; }

// Goes to the live graphic, or into the value that RestoreGraphic applies later.
void TZVGraphicHolder::SetTransparent(bool aValue) {
  if (FGraphic) FGraphic->SetTransparent(aValue);
  else FTransparentOption = aValue;
}

TTransparentMode TZVGraphicHolder::TransparentMode() const {
  if (const auto* bitmap = dynamic_cast<const TZVBitmap*>(FGraphic)) return bitmap->TransparentMode();
  return FTransparentMode;
}

void TZVGraphicHolder::SetTransparentMode(TTransparentMode aMode) {
  // A live graphic that is no bitmap ignores the mode; with no live graphic it is kept for a
  // restored bitmap.
  if (auto* bitmap = dynamic_cast<TZVBitmap*>(FGraphic)) bitmap->SetTransparentMode(aMode);
  else if (!FGraphic) FTransparentMode = aMode;
}

TColor TZVGraphicHolder::TransparentColor() const {
  if (const auto* bitmap = dynamic_cast<const TZVBitmap*>(FGraphic)) return bitmap->TransparentColor();
  return FTransparentColor;
}

void TZVGraphicHolder::SetTransparentColor(TColor aColor) {
  if (auto* bitmap = dynamic_cast<TZVBitmap*>(FGraphic)) bitmap->SetTransparentColor(aColor);
  else if (!FGraphic) FTransparentColor = aColor;
}

const TZVGraphicClass* TZVGraphicHolder::GraphicClass() const {
  return FGraphic ? &FGraphic->GraphicClass() : FGraphicClass;
}

// Both sides must be zero for a stored picture to count as empty; a size of 0 by 50 does not.
bool TZVGraphicHolder::IsEmpty() const { return (!FGraphic && !FStream) || (Width() == 0 && Height() == 0); }

bool TZVGraphicHolder::SupportsThumbnails() const {
  return FGraphic ? GlobalGraphicHandler().AllowsThumbnails(*FGraphic) : FSupportsThumbnails;
}

// Leaves the old cache before the pointer changes and then joins the new one, which may unload a
// graphic there. An unloaded holder just changes the pointer.
void TZVGraphicHolder::ChangeCache(TZVGraphicCache* aCache) {
  if (aCache == FCache) return;
  if (FGraphic) RemoveFromCache();
  FCache = aCache;
  if (FGraphic) AddToCache(false);
}

bool TZVGraphicHolder::IsImageOfClass(const TZVGraphicClass& aClass) const {
  const TZVGraphicClass* c = GraphicClass();
  return c && c->InheritsFrom(aClass);
}

// Shares the source's graphic if the source is shared, otherwise makes a copy. Without a source
// graphic only the remembered size, class and transparency are taken over.
void TZVGraphicHolder::Assign(const TZVGraphicHolder& aSource) {
  if (&aSource == this) return;
  if (FGraphic && FOwnsGraphic) RemoveFromCache();
  FreeOwnedGraphic();
  FStream.reset();
  FShared = aSource.FShared;
  // The cast is needed because the source may have to load its graphic, which can change its cache
  // and unload others.
  TZVGraphic* source = const_cast<TZVGraphicHolder&>(aSource).Graphic();
  if (source) {
    if (FShared) {
      // Both holders now point to one graphic that this one does not own, so its owner must
      // outlive this use.
      FGraphic = source;
      FOwnsGraphic = false;
    } else {
      std::unique_ptr<TZVGraphic> copy = GlobalGraphicHandler().Clone(source);
      FGraphic = copy.release();
      FOwnsGraphic = FGraphic != nullptr;
      AddToCache(false);
    }
    return;
  }
  FWidth = aSource.FWidth;
  FHeight = aSource.FHeight;
  FTransparentOption = aSource.FTransparentOption;
  FTransparentMode = aSource.FTransparentMode;
  FTransparentColor = aSource.FTransparentColor;
  FGraphicClass = aSource.FGraphicClass;
}

void TZVGraphicHolder::SaveToStream(vlx::rtl::TStream& aStream, bool aIncludeSize) {
  if (FGraphic) {
    if (!aIncludeSize) {
      FGraphic->SaveToStream(aStream);
      return;
    }
    // The length is known only after saving, so a placeholder is written and filled in later; the
    // stream must allow going back. With a start at 100 and an end at 354 the length is 354 - 100
    // - 4 = 250.
    const std::int64_t start = aStream.Position();
    const std::uint32_t placeholder = 0;
    aStream.WriteBuffer(&placeholder, 4);
    FGraphic->SaveToStream(aStream);
    const std::int64_t end = aStream.Position();
    const auto length = qToLittleEndian(static_cast<std::uint32_t>(end - start - 4));
    aStream.SetPosition(start);
    aStream.WriteBuffer(&length, 4);
    // Returns to the end, or the next write would land on the picture.
    aStream.SetPosition(end);
    return;
  }
  // An unloaded graphic is written from its bytes without loading it. An empty holder writes a
  // length of 0, or nothing if no size is wanted.
  const QByteArray bytes = FStream ? *FStream : QByteArray();
  if (aIncludeSize) {
    const auto length = qToLittleEndian(static_cast<std::uint32_t>(bytes.size()));
    aStream.WriteBuffer(&length, 4);
  }
  aStream.WriteBytes(bytes);
}

void TZVGraphicHolder::SaveToFile(const QString& aFileName) {
  vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
  SaveToStream(file, false);
}

// Two upper-case hexadecimal digits per byte, without a length in front, so a picture of 100 bytes
// gives 200 characters.
QString TZVGraphicHolder::SaveToString() {
  vlx::rtl::TBytesStream stream;
  SaveToStream(stream, false);
  return QString::fromLatin1(stream.Bytes().toHex().toUpper());
}

}  // namespace vlx::model
