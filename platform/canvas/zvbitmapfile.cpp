#include "platform/canvas/zvbitmapfile.h"

#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace vlx::canvas {

namespace {

// Little-endian reads at an offset the caller has checked against the size.
std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
std::uint32_t U32(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
std::int32_t I32(const QByteArray& b, qsizetype at) { return static_cast<std::int32_t>(U32(b, at)); }

// Where a Windows bitmap file keeps its pixels, as its header says.
struct TBitmapLayout {
  std::int64_t Width = 0;
  std::int64_t Rows = 0;
  bool TopDown = false;
  bool Core = false;  // the old 12-byte header
  int Bits = 0;
  std::uint32_t Compression = 0;  // 0 none, 1 8-bit runs, 2 4-bit runs, 3 and 6 bit fields
  qsizetype PaletteAt = 0;
  qsizetype PixelsAt = 0;
};

bool ReadBitmapLayout(const QByteArray& b, TBitmapLayout& l) {
  if (b.size() < 26 || !b.startsWith("BM")) return false;
  const std::int64_t headerSize = U32(b, 14);
  std::int64_t colours = 0;
  l.Core = headerSize == 12;
  if (l.Core) {
    l.Width = U16(b, 18);
    l.Rows = U16(b, 20);
    l.Bits = U16(b, 24);
  } else {
    if (headerSize < 40 || b.size() < 54) return false;
    l.Width = I32(b, 18);
    const std::int64_t height = I32(b, 22);
    l.TopDown = height < 0;
    l.Rows = l.TopDown ? -height : height;
    l.Bits = U16(b, 28);
    l.Compression = U32(b, 30);
    colours = U32(b, 46);
  }
  if (l.Width <= 0 || l.Rows <= 0) return false;
  if (l.Bits > 8) colours = 0;
  else if (colours == 0 || colours > (std::int64_t{1} << l.Bits)) colours = std::int64_t{1} << l.Bits;
  const std::int64_t masks = headerSize == 40 ? (l.Compression == 3 ? 12 : l.Compression == 6 ? 16 : 0) : 0;
  l.PaletteAt = 14 + headerSize + masks;
  // A decoder starts the pixels after the colour table, or later where the file header says so.
  l.PixelsAt = std::max<std::int64_t>(U32(b, 10), l.PaletteAt + colours * (l.Core ? 3 : 4));
  return true;
}

bool IsRunLengthBitmap(const TBitmapLayout& l) { return !l.Core && (l.Compression == 1 || l.Compression == 2); }

// The pixels of an 8-bit (RLE8) or 4-bit (RLE4) run-length bitmap. Pixels the runs skip (end of
// line, end of bitmap, a jump, bytes that end early) are colour 0; a null image when the size
// exceeds the image readers' allocation limit.
QImage DecodeRunLengthBitmap(const QByteArray& b, const TBitmapLayout& l) {
  const bool four = l.Compression == 2;
  if (l.Bits != (four ? 4 : 8) || l.TopDown) return {};
  const std::int64_t limit = std::int64_t{QImageReader::allocationLimit()} << 20;
  if (limit > 0 && l.Width * l.Rows > limit) return {};
  QImage image(static_cast<int>(l.Width), static_cast<int>(l.Rows), QImage::Format_Indexed8);
  if (image.isNull()) return {};
  QList<QRgb> colours(1 << l.Bits, qRgb(0, 0, 0));
  for (qsizetype i = 0; i < colours.size() && l.PaletteAt + 4 * i + 3 <= b.size(); ++i) {
    const qsizetype at = l.PaletteAt + 4 * i;
    colours[i] = qRgb(static_cast<unsigned char>(b[at + 2]), static_cast<unsigned char>(b[at + 1]),
                      static_cast<unsigned char>(b[at]));
  }
  image.setColorTable(colours);
  image.fill(0);
  auto byte = [&](qsizetype at) { return static_cast<unsigned char>(b[at]); };
  std::int64_t x = 0, y = 0;  // y counts rows from the bottom, as they are stored
  auto put = [&](int aIndex) {
    if (x < l.Width && y < l.Rows) image.scanLine(static_cast<int>(l.Rows - 1 - y))[x] = static_cast<uchar>(aIndex);
    ++x;
  };
  qsizetype at = l.PixelsAt;
  while (at + 2 <= b.size() && y < l.Rows) {
    const int count = byte(at), value = byte(at + 1);
    at += 2;
    if (count > 0) {  // a run of one index (two alternating ones in 4 bits)
      for (int i = 0; i < count && x < l.Width; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // a jump right and up
      if (at + 2 > b.size()) break;
      x += byte(at);
      y += byte(at + 1);
      at += 2;
    } else {  // indices as they are, padded to a whole word
      const qsizetype length = four ? (value + 1) / 2 : value;
      for (int i = 0; i < value && at + (four ? i / 2 : i) < b.size(); ++i) {
        const int v = byte(at + (four ? i / 2 : i));
        put(four ? (i % 2 ? v & 15 : v >> 4) : v);
      }
      at += length + (length & 1);
    }
  }
  return image;
}


}  // namespace

QByteArray BitmapOfRowsPresent(const QByteArray& b) {
  TBitmapLayout l;
  if (!ReadBitmapLayout(b, l) || IsRunLengthBitmap(l)) return b;
  if (l.Compression != 0 && l.Compression != 3 && l.Compression != 6) return b;  // embedded JPEG or PNG
  if (l.Bits != 1 && l.Bits != 4 && l.Bits != 8 && l.Bits != 16 && l.Bits != 24 && l.Bits != 32) return b;
  const std::int64_t stride = (l.Width * l.Bits + 31) / 32 * 4;
  const std::int64_t present = b.size() > l.PixelsAt ? (b.size() - l.PixelsAt) / stride : 0;
  if (present >= l.Rows) return b;
  if (present == 0) return {};
  // The first rows stored are kept: the bottom ones of a bottom-up bitmap, the top ones otherwise.
  QByteArray cut = b.left(l.PixelsAt + present * stride);
  char* d = cut.data();
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(cut.size()), d + 2);
  if (l.Core) {
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(present), d + 20);
  } else {
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(l.TopDown ? -present : present), d + 22);
    if (U32(cut, 34) != 0) qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(present * stride), d + 34);
  }
  return cut;
}

QImage DecodeRaster(const QByteArray& aBytes, const char* aFormat) {
  TBitmapLayout layout;
  if (ReadBitmapLayout(aBytes, layout) && IsRunLengthBitmap(layout)) return DecodeRunLengthBitmap(aBytes, layout);
  return QImage::fromData(aBytes, aFormat);
}

}  // namespace vlx::canvas
