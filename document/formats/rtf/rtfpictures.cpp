/*
 * Writes a graphic or an image list entry as one \pict group: control words for sizes and data
 * format, then the data. The format follows from the kind of graphic and the options, and the
 * bytes go through WriteRtfPictureData, which alone decides between hexadecimal and binary.
 * Graphics written neither as stored nor as a bitmap or PNG are reduced to pixels and wrapped in a
 * metafile built byte by byte. The two outer functions open and close the group, so the format
 * functions must leave its braces alone.
 */
#include "document/formats/rtf/rtfpictures.h"

#include <QtEndian>
#include <algorithm>

#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

constexpr int kMaxPictureSize = 31681;
constexpr int kBitmapFileHeaderSize = 14;
constexpr int kPlaceableHeaderSize = 22;

bool Has(TZVRTFOptions aOptions, TZVRTFOption aOption) { return aOptions.Contains(aOption); }

// The trailing space is needed: without it, data starting with a digit would run into the height,
// \pich48 and 28 reading as \pich4828.
QByteArray Sizes(const char* aWords, int aWidth, int aHeight) {
  return QByteArray(aWords) + "\\picw" + QByteArray::number(aWidth) + "\\pich" + QByteArray::number(aHeight) + ' ';
}

// Little-endian writers of our metafiles.
class TBytes {
 public:
  void U16(int aValue) { Put<quint16>(static_cast<quint16>(aValue)); }
  void U32(long long aValue) { Put<quint32>(static_cast<quint32>(aValue)); }
  void I32(int aValue) { Put<qint32>(aValue); }
  void Add(const QByteArray& aBytes) { FBytes += aBytes; }
  // Overwrites four bytes already written, for sizes known only after later records; aOffset + 4
  // must not exceed Size().
  void PatchU32(qsizetype aOffset, long long aValue) {
    qToLittleEndian<quint32>(static_cast<quint32>(aValue), FBytes.data() + aOffset);
  }
  void PatchU16(qsizetype aOffset, int aValue) {
    qToLittleEndian<quint16>(static_cast<quint16>(aValue), FBytes.data() + aOffset);
  }
  qsizetype Size() const { return FBytes.size(); }
  const QByteArray& Bytes() const { return FBytes; }

 private:
  template <class T>
  void Put(T aValue) {
    char buf[sizeof(T)];
    qToLittleEndian<T>(aValue, buf);
    FBytes.append(buf, sizeof(T));
  }
  QByteArray FBytes;
};

// A 24-bit bottom-up device-independent bitmap: the info header and the pixels.
struct TDib {
  QByteArray Header;
  QByteArray Bits;
};

// Transparent parts are painted white first, since 24-bit pixels hold no transparency.
TDib MakeDib(const QImage& aPixels) {
  const QImage rgb =
      PaintOnColor(aPixels, aPixels.width(), aPixels.height(), clWhite).convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (120 + 31) / 32 = 4
  // groups of 4 give 16.
  const int stride = ((w * 24 + 31) / 32) * 4;
  TDib dib;
  TBytes header;
  header.U32(40);
  header.I32(w);
  // A positive height means that the rows run from bottom to top, which the loop below has to
  // match.
  header.I32(h);
  header.U16(1);
  header.U16(24);
  header.U32(0);
  header.U32(static_cast<long long>(stride) * h);
  header.I32(3780);  // 96 pixels per inch in pixels per metre
  header.I32(3780);
  header.U32(0);
  header.U32(0);
  dib.Header = header.Bytes();
  dib.Bits.reserve(static_cast<qsizetype>(stride) * h);
  for (int y = h - 1; y >= 0; --y) {
    const uchar* line = rgb.constScanLine(y);
    QByteArray row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      // The image stores red, green, blue and the bitmap wants blue, green, red, so the outer two
      // swap. Padding bytes stay zero.
      row[3 * x] = static_cast<char>(line[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(line[3 * x]);
    }
    dib.Bits += row;
  }
  return dib;
}

// The pixels of a graphic that has them; a white picture of its size otherwise.
QImage PixelsOf(const TZVGraphic& aGraphic) {
  QImage pixels = aGraphic.Image();
  if (pixels.isNull()) {
    // At least 1 by 1, because a QImage with a zero side would be null again.
    pixels = QImage(std::max(1, aGraphic.Width()), std::max(1, aGraphic.Height()), QImage::Format_RGB32);
    pixels.fill(Qt::white);
  }
  return pixels;
}

void WriteBitmapForm(vlx::rtl::TStream& aStream, const TZVBitmap& aBitmap, TZVRTFOptions aOptions) {
  WriteStrToStream(aStream, "\\dibitmap0\\wbmwidthbytes" +
                                QByteArray::number(GlobalGraphicHandler().GetBitmapScanLineWidth(aBitmap)) +
                                Sizes("", aBitmap.Width(), aBitmap.Height()));
  WriteRtfPictureData(aStream, aBitmap.Data(), kBitmapFileHeaderSize, aOptions);
}

// Our metafile of the pixels: "\wmetafile1" with its pixel size, or "\emfblip" with its size in
// hundredths of a millimetre.
void WriteRenderedMetafile(vlx::rtl::TStream& aStream, const QImage& aPixels, TZVRTFOptions aOptions) {
  if (Has(aOptions, TZVRTFOption::zvrtfSaveEMFDefault)) {
    TZVMetafile emf;
    // Loaded back to take the size from the metafile itself; its frame makes 96 pixels one inch,
    // 2540 hundredths of a millimetre.
    emf.LoadFromBytes(PixelsToEnhancedMetafile(aPixels));
    int w = emf.MMWidth(), h = emf.MMHeight();
    CapRtfPictureSize(w, h);
    WriteStrToStream(aStream, Sizes("\\emfblip", w, h));
    WriteRtfPictureData(aStream, emf.Data(), 0, aOptions);
    return;
  }
  WriteStrToStream(aStream, Sizes("\\wmetafile1", aPixels.width(), aPixels.height()));
  WriteRtfPictureData(aStream, PixelsToWindowsMetafile(aPixels), kPlaceableHeaderSize, aOptions);
}

void WriteMetafileForm(vlx::rtl::TStream& aStream, const TZVGraphic& aGraphic, TZVRTFOptions aOptions) {
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  int w = 0, h = 0;
  handler.GetMetafileMMSize(aGraphic, w, h);
  CapRtfPictureSize(w, h);
  // Without a renderer of enhanced metafiles they stay enhanced, whatever zvrtfSaveEMFAsWMF says.
  const bool enhanced = handler.IsEnhancedMetafile(aGraphic);
  WriteStrToStream(aStream, Sizes(enhanced ? "\\emfblip" : "\\wmetafile8", w, h));
  WriteRtfPictureData(aStream, aGraphic.Data(), enhanced ? 0 : kPlaceableHeaderSize, aOptions);
}

}  // namespace

// The larger side becomes exactly 31681 and the other shrinks by the same ratio: 63362 by 1000
// gives 31681 by 500. The divisor is kept apart because aWidth has already changed when aHeight is
// computed.
void CapRtfPictureSize(int& aWidth, int& aHeight) {
  const int larger = std::max(aWidth, aHeight);
  if (larger <= kMaxPictureSize) return;
  aWidth = MulDiv(aWidth, kMaxPictureSize, larger);
  aHeight = MulDiv(aHeight, kMaxPictureSize, larger);
}

void WriteRtfPictureData(vlx::rtl::TStream& aStream, const QByteArray& aBytes, int aSkipBytes, TZVRTFOptions aOptions) {
  // Data no longer than the skipped header writes nothing, not even an empty \bin group.
  if (aBytes.size() <= aSkipBytes) return;
  const QByteArray data = aBytes.mid(aSkipBytes);
  if (Has(aOptions, TZVRTFOption::zvrtfSavePicturesBinary)) {
    // The count must be the exact number of bytes after the single space, since a reader takes
    // that many raw bytes, braces included, before it looks for control words again.
    WriteStrToStream(aStream, "{\\bin" + QByteArray::number(data.size()) + ' ');
    aStream.WriteBytes(data);
    WriteStrToStream(aStream, "}");
    return;
  }
  WriteStrToStream(aStream, data.toHex().toUpper());
}

// Returns false before writing a byte, so a caller can still put another format into the open
// group. A graphic that is already a PNG is used as stored; otherwise copy owns the converted one
// until its data is written.
bool WriteRtfPngPicture(vlx::rtl::TStream& aStream, const TZVGraphic& aGraphic, TZVRTFOptions aOptions) {
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  std::unique_ptr<TZVGraphic> copy;
  const TZVGraphic* png = &aGraphic;
  if (handler.GetGraphicType(aGraphic) != TZVGraphicType::zvgtPNG) {
    copy = handler.GraphicToPng(aGraphic);
    png = copy.get();
  }
  if (!png || png->Empty()) return false;
  WriteStrToStream(aStream, Sizes("\\pngblip", png->Width(), png->Height()));
  WriteRtfPictureData(aStream, png->Data(), 0, aOptions);
  return true;
}

void WriteRtfOpaqueBitmap(vlx::rtl::TStream& aStream, const TZVGraphic& aBitmap, TZVRTFOptions aOptions) {
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  if (Has(aOptions, TZVRTFOption::zvrtfPNGInsteadOfBitmap) && handler.IsPngClassAssigned() &&
      WriteRtfPngPicture(aStream, aBitmap, aOptions))
    return;
  TZVBitmap opaque;
  opaque.SetImage(PaintOnColor(PixelsOf(aBitmap), aBitmap.Width(), aBitmap.Height(), clWhite));
  opaque.SetPixelFormatBits(24);
  WriteBitmapForm(aStream, opaque, aOptions);
}

void WriteRtfPicture(vlx::rtl::TStream& aStream, const TZVStyle* aZVStyle, const TZVGraphic* aGraphic, int aWidth,
                     int aHeight, TZVRTFOptions aOptions, int aBlipTagId, bool aUseBlipTag) {
  if (!aGraphic) return;
  const TZVGraphicHandler& handler = GlobalGraphicHandler();
  const auto toTwips = [&](int aPixels) { return aZVStyle ? aZVStyle->StandardPixelsToTwips(aPixels) : aPixels * 15; };
  int goalW = toTwips(aGraphic->Width()), goalH = toTwips(aGraphic->Height());
  // Each side is replaced on its own, so the proportion may change: without a style, a 100 by 50
  // graphic with aWidth 200 and aHeight 0 gets 3000 by 750 twips.
  if (aWidth > 0 && aGraphic->Width() > 0) goalW = aZVStyle ? aZVStyle->GetAsTwips(aWidth) : aWidth * 15;
  if (aHeight > 0 && aGraphic->Height() > 0) goalH = aZVStyle ? aZVStyle->GetAsTwips(aHeight) : aHeight * 15;
  CapRtfPictureSize(goalW, goalH);
  QByteArray head = "{\\pict\\picwgoal" + QByteArray::number(goalW) + "\\pichgoal" + QByteArray::number(goalH);
  if (aUseBlipTag) head += "\\bliptag" + QByteArray::number(aBlipTagId);
  WriteStrToStream(aStream, head);
  const TZVGraphicType kind = handler.GetGraphicType(*aGraphic);
  if (kind == TZVGraphicType::zvgtBitmap) {
    // No PNG copy: the group carries no picture data.
    if (Has(aOptions, TZVRTFOption::zvrtfPNGInsteadOfBitmap) && handler.IsPngClassAssigned())
      WriteRtfPngPicture(aStream, *aGraphic, aOptions);
    else if (const auto* bitmap = dynamic_cast<const TZVBitmap*>(aGraphic)) WriteBitmapForm(aStream, *bitmap, aOptions);
    else WriteBitmapForm(aStream, *handler.ToBitmap(*aGraphic), aOptions);
  } else if (kind == TZVGraphicType::zvgtMetafile) {
    WriteMetafileForm(aStream, *aGraphic, aOptions);
  } else if (kind == TZVGraphicType::zvgtJPEG && Has(aOptions, TZVRTFOption::zvrtfSaveJpegAsJpeg)) {
    // Without the option a JPEG is converted by the branches below, as is a PNG without its own
    // option.
    WriteStrToStream(aStream, Sizes("\\jpegblip", aGraphic->Width(), aGraphic->Height()));
    WriteRtfPictureData(aStream, aGraphic->Data(), 0, aOptions);
  } else if (kind == TZVGraphicType::zvgtPNG && Has(aOptions, TZVRTFOption::zvrtfSavePngAsPng)) {
    WriteStrToStream(aStream, Sizes("\\pngblip", aGraphic->Width(), aGraphic->Height()));
    WriteRtfPictureData(aStream, aGraphic->Data(), 0, aOptions);
  } else if (Has(aOptions, TZVRTFOption::zvrtfSaveBitmapDefault)) {
    // Drawn from the graphic's own pixels, so that transparent parts come out white.
    if (!Has(aOptions, TZVRTFOption::zvrtfPNGInsteadOfBitmap) || !WriteRtfPngPicture(aStream, *aGraphic, aOptions))
      WriteRtfOpaqueBitmap(aStream, *aGraphic, aOptions - TZVRTFOptions{TZVRTFOption::zvrtfPNGInsteadOfBitmap});
  } else {
    // Neither kept as stored nor asked for as a bitmap, so only the pixels survive, inside a
    // metafile.
    WriteRenderedMetafile(aStream, PixelsOf(*aGraphic), aOptions);
  }
  WriteStrToStream(aStream, "}");
}

void WriteRtfImageListPicture(vlx::rtl::TStream& aStream, const IZVImageList* aImageList, int aImageIndex,
                              TZVRTFOptions aOptions, int aBlipTagId, bool aUseBlipTag) {
  if (!aImageList || aImageIndex < 0 || aImageIndex >= aImageList->Count()) return;
  QByteArray head = "{\\pict";
  if (aUseBlipTag) head += "\\bliptag" + QByteArray::number(aBlipTagId);
  WriteStrToStream(aStream, head);
  QImage image = aImageList->Image(aImageIndex);
  // A missing image still takes its place as a transparent one of the list's size, which comes out
  // white in the bitmap and metafile forms.
  if (image.isNull()) {
    image = QImage(std::max(1, aImageList->Width()), std::max(1, aImageList->Height()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  }
  if (Has(aOptions, TZVRTFOption::zvrtfSaveBitmapDefault)) {
    TZVPngImage png;
    // Each step runs only if the one before it succeeded, and a failure leaves no data behind, so
    // the bitmap form can follow.
    const bool asPng = Has(aOptions, TZVRTFOption::zvrtfPNGInsteadOfBitmap) && png.SetImage(image) &&
                       WriteRtfPngPicture(aStream, png, aOptions);
    if (!asPng) {
      TZVBitmap bitmap;
      bitmap.SetImage(image);
      WriteStrToStream(aStream, "\\picwgoal" + QByteArray::number(15 * bitmap.Width()) + "\\pichgoal" +
                                    QByteArray::number(15 * bitmap.Height()));
      WriteRtfOpaqueBitmap(aStream, bitmap, aOptions - TZVRTFOptions{TZVRTFOption::zvrtfPNGInsteadOfBitmap});
    }
  } else {
    WriteRenderedMetafile(aStream, image, aOptions);
  }
  WriteStrToStream(aStream, "}");
}

// Record sizes in a Windows metafile count 16-bit words and include the size field itself.
QByteArray PixelsToWindowsMetafile(const QImage& aPixels) {
  const TDib dib = MakeDib(aPixels);
  const int w = aPixels.width(), h = aPixels.height();
  TBytes m;
  // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
  m.U32(0x9AC6CDD7);
  m.U16(0);
  m.U16(0);
  m.U16(0);
  m.U16(w);
  m.U16(h);
  m.U16(96);
  m.U32(0);
  quint16 checksum = 0;
  // The checksum is the XOR of the ten words before it, so those 20 bytes must be complete first.
  for (int i = 0; i < 10; ++i) checksum ^= qFromLittleEndian<quint16>(m.Bytes().constData() + 2 * i);
  m.U16(checksum);
  // META_HEADER: memory metafile, 9 words, version 3; sizes patched below.
  const qsizetype start = m.Size();
  m.U16(1);
  m.U16(9);
  m.U16(0x0300);
  m.U32(0);
  m.U16(0);
  m.U32(0);
  m.U16(0);
  // META_SETWINDOWEXT: height, then width.
  m.U32(5);
  m.U16(0x020C);
  m.U16(h);
  m.U16(w);
  // META_STRETCHDIB: SRCCOPY, DIB_RGB_COLORS, source and destination rectangles, the DIB.
  const qsizetype dibWords = (dib.Header.size() + dib.Bits.size()) / 2;
  // Size field and function take 3 words, raster operation 2, colour usage 1 and the two
  // rectangles 8. A 1 by 1 picture has a DIB of 40 + 4 bytes, 22 words, so its record takes 36.
  const long long stretchWords = 3 + 2 + 1 + 8 + dibWords;
  m.U32(stretchWords);
  m.U16(0x0F43);
  m.U32(0x00CC0020);
  m.U16(0);
  // Parameters are stored in reverse order of the drawing call: height before width, y before x,
  // source before destination.
  m.U16(h);
  m.U16(w);
  m.U16(0);
  m.U16(0);
  m.U16(h);
  m.U16(w);
  m.U16(0);
  m.U16(0);
  m.Add(dib.Header);
  m.Add(dib.Bits);
  // META_EOF.
  m.U32(3);
  m.U16(0);
  // These fields lie 6 and 12 bytes into META_HEADER: the size of the whole metafile and of its
  // largest record, both in words. The placeable header before start is not counted.
  m.PatchU32(start + 6, (m.Size() - start) / 2);
  m.PatchU32(start + 12, std::max<long long>(stretchWords, 5));
  return m.Bytes();
}

// Sizes count bytes here, not words, and coordinates have 32 bits. The header states the number of
// records, so the 3 written there must change with any record added or removed.
QByteArray PixelsToEnhancedMetafile(const QImage& aPixels) {
  const TDib dib = MakeDib(aPixels);
  const int w = aPixels.width(), h = aPixels.height();
  TBytes m;
  // EMR_HEADER: bounds in pixels, frame in hundredths of a millimetre, a 96-dpi reference device.
  constexpr int kHeaderSize = 88;
  m.U32(1);
  m.U32(kHeaderSize);
  m.I32(0);
  m.I32(0);
  m.I32(w - 1);
  m.I32(h - 1);
  m.I32(0);
  m.I32(0);
  m.I32(MulDiv(w, 2540, 96));
  m.I32(MulDiv(h, 2540, 96));
  m.U32(0x464D4520);
  m.U32(0x10000);
  m.U32(0);  // total bytes, patched
  m.U32(3);  // records
  m.U16(1);  // handles
  m.U16(0);
  m.U32(0);  // description
  m.U32(0);
  m.U32(0);  // palette entries
  // 960 pixels across 254 millimetres, ten inches, make the 96 pixels per inch that the frame
  // assumes.
  m.I32(960);
  m.I32(960);
  m.I32(254);
  m.I32(254);
  // EMR_STRETCHDIBITS.
  constexpr int kStretchFixed = 80;
  m.U32(81);
  m.U32(kStretchFixed + dib.Header.size() + dib.Bits.size());
  m.I32(0);
  m.I32(0);
  m.I32(w - 1);
  m.I32(h - 1);
  m.I32(0);  // destination
  m.I32(0);
  m.I32(0);  // source
  m.I32(0);
  m.I32(w);
  m.I32(h);
  // Offsets count from the start of this record: the bitmap header lies at 80 and the pixels at 80
  // + 40 = 120.
  m.U32(kStretchFixed);
  m.U32(dib.Header.size());
  m.U32(kStretchFixed + dib.Header.size());
  m.U32(dib.Bits.size());
  m.U32(0);
  m.U32(0x00CC0020);
  m.I32(w);
  m.I32(h);
  m.Add(dib.Header);
  m.Add(dib.Bits);
  // EMR_EOF.
  m.U32(14);
  m.U32(20);
  m.U32(0);
  m.U32(16);
  m.U32(20);
  // Byte 48 holds the total size: 8 bytes of type and size, 32 of bounds and frame, and 8 of
  // signature and version come before it.
  m.PatchU32(48, m.Size());
  return m.Bytes();
}

}  // namespace vlx::formats
