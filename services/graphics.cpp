/*
 * Recognises pictures by their leading bytes, loads and converts them, shades colours and draws
 * the frame that stands for a library item. FindGraphicClass steers the conversions, which reach
 * it through KindOf; raster bytes then pass through DecodeImage and Encode. Metafiles are kept as
 * bytes, so EmfWmfToBitmap answers false and its callers leave the stream as it was. Undecodable
 * bytes raise EInvalidGraphic, which ConvertPictureToJpeg turns into false and OptimizePicture
 * lets through.
 */
#include "services/graphics.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>

#include "document/model/zvcolors.h"
#include "platform/canvas/zvbitmapfile.h"
#include "platform/di/container.h"
#include "platform/rtl/assertion.h"
#include "services/debug_logging_service.h"

namespace vlx::services {

namespace {

// The furthest read in FindGraphicClass is four bytes at offset 40, hence 44. Shorter input is
// reported as no known kind.
constexpr int MinHeaderSize = 44;

// Red is the lowest byte, then green at shift 8 and blue at shift 16.
int Channel(TVlxColor c, int aShift) { return (c >> aShift) & 0xFF; }

// aNumerator / 100 rounded to nearest, halves to even, for any sign.
int RoundHundredths(std::int64_t aNumerator) {
  // Division truncates towards zero, so a negative remainder is moved into 0..99 and the quotient
  // lowered to match. -150 gives -1 and -50, then -2 and 50; -2 is even and stays. 250 gives 2 and
  // 350 gives 4.
  std::int64_t q = aNumerator / 100, r = aNumerator % 100;
  if (r < 0) {
    r += 100;
    --q;
  }
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return int(q);
}

// The clamp matters for percentages above 100: darkening 255 by 200 gives 510, lightening 0 by 200
// gives -255.
TVlxColor FromChannels(int r, int g, int b) {
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  return TVlxColor(clamp(r) | (clamp(g) << 8) | (clamp(b) << 16));
}

QColor ToQColor(TVlxColor aColor) {
  const TVlxColor c = ResolveColor(aColor);
  return QColor(Channel(c, 0), Channel(c, 8), Channel(c, 16));
}

// Rounds halves away from zero, unlike RoundHundredths: 11 * 144 / 96 = 16.5 gives 17. A zero
// divisor gives -1 instead of a division by zero.
int MulDiv(int a, int b, int c) { return c == 0 ? -1 : int(std::lround(double(a) * b / c)); }

const char* QtFormat(TVlxGraphicClass aClass) {
  switch (aClass) {
    case TVlxGraphicClass::gcBitmap: return "BMP";
    case TVlxGraphicClass::gcJpeg: return "JPG";
    case TVlxGraphicClass::gcPng: return "PNG";
    case TVlxGraphicClass::gcGif: return "GIF";
    case TVlxGraphicClass::gcIcon: return "ICO";
    default: return nullptr;  // by content (TIFF through the image plugins)
  }
}

// Decodes bytes with the imaging plugins; raises EInvalidGraphic when they do not decode.
// A bitmap cut short keeps the rows it holds; run-length bitmaps never reach Qt's reader.
QImage DecodeImage(const QByteArray& aBytes, const char* aFormat = nullptr) {
  const QImage image = canvas::DecodeRaster(canvas::BitmapOfRowsPresent(aBytes), aFormat);
  if (image.isNull()) throw EInvalidGraphic(QStringLiteral("Invalid image"));
  return image;
}

QByteArray Encode(const QImage& anImage, const char* aFormat) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!anImage.save(&buffer, aFormat)) throw EInvalidGraphic(QStringLiteral("The image could not be encoded"));
  return bytes;
}

// Returns an empty extension, and gcNone in aClass, when the bytes are of no known kind. The
// service made here is a temporary, used just for its detection.
QString KindOf(const QByteArray& aBytes, TVlxGraphicClass* aClass = nullptr) {
  TVlxCliServiceGraphics graphics;
  TVlxGraphicClass cls;
  QString ext;
  graphics.FindGraphicClass(aBytes.constData(), aBytes.size(), cls, ext);
  if (aClass) *aClass = cls;
  return ext;
}

}  // namespace

TVlxColor ResolveColor(TVlxColor aColor) { return model::ColorToRGB(aColor); }

// ---- TVlxGraphic ----

TVlxGraphic::TVlxGraphic() : FImage(std::make_unique<QImage>()) {}
TVlxGraphic::~TVlxGraphic() = default;

// Raster bytes are decoded at once, so a picture that cannot be read fails here and not at first
// use. A metafile is only checked by its signature and keeps a null image, so its width and height
// are 0. The given bytes are kept in both cases for SaveToStream.
std::unique_ptr<TVlxGraphic> TVlxGraphic::LoadFromBytes(TVlxGraphicClass aClass, const QByteArray& aBytes) {
  std::unique_ptr<TVlxGraphic> g(new TVlxGraphic());
  g->FClass = aClass;
  g->FBytes = aBytes;
  if (aClass == TVlxGraphicClass::gcNone) throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
  if (aClass == TVlxGraphicClass::gcMetafile) {
    TVlxGraphicClass found;
    KindOf(aBytes, &found);
    if (found != TVlxGraphicClass::gcMetafile) throw EInvalidGraphic(QStringLiteral("Invalid metafile"));
    return g;
  }
  *g->FImage = DecodeImage(aBytes, QtFormat(aClass));
  return g;
}

// Leaves FBytes empty, which makes SaveToStream encode the image.
std::unique_ptr<TVlxGraphic> TVlxGraphic::FromImage(const QImage& anImage) {
  std::unique_ptr<TVlxGraphic> g(new TVlxGraphic());
  g->FClass = TVlxGraphicClass::gcBitmap;
  *g->FImage = anImage;
  return g;
}

const QImage& TVlxGraphic::Image() const { return *FImage; }
int TVlxGraphic::Width() const { return FImage->width(); }
int TVlxGraphic::Height() const { return FImage->height(); }

QByteArray TVlxGraphic::SaveToStream() const {
  // Bytes that were loaded go out unchanged, without a lossy second encoding. With neither bytes
  // nor an image the result is empty.
  if (!FBytes.isEmpty() || FImage->isNull()) return FBytes;
  return Encode(*FImage, "BMP");
}

// ---- TVlxCliServiceGraphics ----

TVlxCliServiceGraphics::TVlxCliServiceGraphics() {
  di::TContainer& c = di::GlobalContainer();
  // Logging is optional: this class also works before the container is built, and
  // ImageListItemToSvgString tests the member before using it.
  if (c.IsBuilt() && c.IsRegistered<IVlxCliServiceDebugLogging>())
    FSvcDebugLogging = c.Resolve<IVlxCliServiceDebugLogging>();
}

TVlxCliServiceGraphics::~TVlxCliServiceGraphics() = default;

// aPercent is the share of each channel that is kept, not the amount taken away: 100 changes
// nothing and 0 gives black. A channel of 200 at 75 becomes 15000 / 100 = 150.
TVlxColor TVlxCliServiceGraphics::ColorDarken(TVlxColor aColor, std::uint8_t aPercent) {
  const TVlxColor c = ResolveColor(aColor);
  auto darken = [&](int aShift) { return RoundHundredths(std::int64_t(Channel(c, aShift)) * aPercent); };
  return FromChannels(darken(0), darken(8), darken(16));
}

// aPercent is the share of the distance to white that is kept: 100 changes nothing and 0 gives
// white. A channel of 55 at 75 becomes (25500 - 75 * 200) / 100 = 105.
TVlxColor TVlxCliServiceGraphics::ColorLighten(TVlxColor aColor, std::uint8_t aPercent) {
  const TVlxColor c = ResolveColor(aColor);
  auto lighten = [&](int aShift) {
    return RoundHundredths(25500 - std::int64_t(aPercent) * (255 - Channel(c, aShift)));
  };
  return FromChannels(lighten(0), lighten(8), lighten(16));
}

TVlxColor TVlxCliServiceGraphics::ColorDarkenOrLighten(TVlxColor aColor, std::uint8_t aPercent) {
  const TVlxColor dark = ColorDarken(aColor, aPercent);
  // Black cannot get darker, so it is lightened: at 80 each channel becomes (25500 - 80 * 255) /
  // 100 = 51. The same happens to a colour so dark that all its channels round to 0.
  return dark == 0 ? ColorLighten(aColor, aPercent) : dark;
}

bool TVlxCliServiceGraphics::FindGraphicClass(const char* aBuffer, std::int64_t aBufferSize,
                                              TVlxGraphicClass& aGraphicClass, QString& aGraphicExt) {
  // Both outputs are reset first, so a false result always comes with gcNone and an empty
  // extension.
  aGraphicClass = TVlxGraphicClass::gcNone;
  aGraphicExt.clear();
  if (!aBuffer || aBufferSize < MinHeaderSize) return false;
  const auto* p = reinterpret_cast<const uchar*>(aBuffer);
  // Read as little-endian on every host, so the constants below show the file's bytes reversed:
  // "BM" is 42 4D and compares as 0x4D42.
  const quint16 w0 = qFromLittleEndian<quint16>(p), w1 = qFromLittleEndian<quint16>(p + 2);
  const quint32 d0 = qFromLittleEndian<quint32>(p), d1 = qFromLittleEndian<quint32>(p + 4);
  auto found = [&](TVlxGraphicClass aClass, const char* anExt) {
    aGraphicClass = aClass;
    aGraphicExt = QString::fromLatin1(anExt);
    return true;
  };
  // On a mismatch of the second word found() is not called, and the search ends with false without
  // trying the later formats.
  if (w0 == 0x4949) return w1 == 0x002A && found(TVlxGraphicClass::gcImaging, "tif");
  if (w0 == 0x4D42) return found(TVlxGraphicClass::gcBitmap, "bmp");
  if (w0 == 0x4D4D) return w1 == 0x2A00 && found(TVlxGraphicClass::gcImaging, "tif");
  if (w0 == 0xD8FF) return found(TVlxGraphicClass::gcJpeg, "jpg");
  if (d0 == 0x474E5089 && d1 == 0x0A1A0A0D) return found(TVlxGraphicClass::gcPng, "png");
  if (d0 == 0x9AC6CDD7) return found(TVlxGraphicClass::gcMetafile, "wmf");
  // A first value of 1 says little by itself, so the " EMF" mark at offset 40 has to be there too.
  if (d0 == 1 && qFromLittleEndian<quint32>(p + 40) == 0x464D4520) return found(TVlxGraphicClass::gcMetafile, "emf");
  if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F') return found(TVlxGraphicClass::gcGif, "gif");
  // The weakest test, as it looks at the second word only; it has to stay behind the more specific
  // ones.
  if (w1 == 1) return found(TVlxGraphicClass::gcIcon, "ico");
  return false;
}

bool TVlxCliServiceGraphics::FindGraphicClass(QIODevice* aStream, TVlxGraphicClass& aGraphicClass,
                                              QString& aGraphicExt) {
  aGraphicClass = TVlxGraphicClass::gcNone;
  aGraphicExt.clear();
  if (!aStream) return false;
  if (auto* buffer = qobject_cast<QBuffer*>(aStream)) {
    const QByteArray& data = buffer->buffer();
    // A position past the end is pulled back to it, which leaves 0 bytes and so no match. Neither
    // this branch nor the peek below moves the stream.
    const qint64 pos = std::min<qint64>(buffer->pos(), data.size());
    return FindGraphicClass(data.constData() + pos, data.size() - pos, aGraphicClass, aGraphicExt);
  }
  const QByteArray head = aStream->peek(MinHeaderSize);
  return FindGraphicClass(head.constData(), head.size(), aGraphicClass, aGraphicExt);
}

QString TVlxCliServiceGraphics::FindGraphicExtension(const TVlxGraphic* aGraphic) {
  if (!aGraphic) return QString();
  switch (aGraphic->GraphicClass()) {
    case TVlxGraphicClass::gcBitmap: return QStringLiteral("bmp");
    case TVlxGraphicClass::gcJpeg: return QStringLiteral("jpg");
    case TVlxGraphicClass::gcPng: return QStringLiteral("png");
    case TVlxGraphicClass::gcGif: return QStringLiteral("gif");
    case TVlxGraphicClass::gcIcon: return QStringLiteral("ico");
    case TVlxGraphicClass::gcMetafile: return QStringLiteral("wmf");
    case TVlxGraphicClass::gcImaging: {
      // By the image format the bytes hold; the class registers no extension of its own.
      const QString ext = KindOf(aGraphic->SaveToStream());
      static const QStringList known = {"bmp", "png", "jpg", "gif", "tif"};
      // Icons and metafiles are not in the list, so such content gives an empty extension here.
      return known.contains(ext) ? ext : QString();
    }
    case TVlxGraphicClass::gcNone: break;
  }
  return QString();
}

bool TVlxCliServiceGraphics::EmfWmfToBitmap(const QByteArray* anInputStream,
                                            std::unique_ptr<TVlxGraphic>& anOutputBitmap) {
  if (!anInputStream || anInputStream->isEmpty()) return false;
  TVlxGraphicClass cls;
  KindOf(*anInputStream, &cls);
  if (cls != TVlxGraphicClass::gcMetafile) return false;
  // Metafiles are kept as bytes: no rasteriser is part of this build.
  return false;
}

bool TVlxCliServiceGraphics::ConvertPictureToJpeg(QByteArray* aStream) {
  if (!aStream || aStream->isEmpty()) return false;
  try {
    const QString ext = KindOf(*aStream);
    // Already JPEG: left byte for byte as it is, since encoding again would lose quality.
    if (ext == QLatin1String("jpg")) return true;
    if (ext == QLatin1String("emf") || ext == QLatin1String("wmf")) {
      std::unique_ptr<TVlxGraphic> bitmap;
      if (!EmfWmfToBitmap(aStream, bitmap)) return false;
      *aStream = bitmap->SaveToStream();
    }
    // Decoded before the stream is cleared, so bytes that do not decode are still there when false
    // is returned.
    const QImage image = DecodeImage(*aStream);
    aStream->clear();
    *aStream = Encode(image, "JPG");
    return true;
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion is passed on; this handler has to stand before the catch-all, which would
    // turn it into false.
    throw;
  } catch (...) {
    return false;
  }
}

// Returns the extension that fits the stream afterwards, without a dot. A given extension decides
// by itself, in lower case; the content is looked at only when it is empty, so ".bmp" and "bmp"
// both lead to PNG.
QString TVlxCliServiceGraphics::OptimizePicture(const QString& aPictureExtension, QByteArray* aPictureStream) {
  QString ext = aPictureExtension.startsWith(u'.') ? aPictureExtension.mid(1) : aPictureExtension;
  if (!aPictureStream) return ext;
  if (ext.isEmpty()) ext = KindOf(*aPictureStream);
  // The stream is assigned only after decoding and encoding have succeeded, so an exception leaves
  // the old bytes in place.
  if (ext == QLatin1String("bmp") || ext == QLatin1String("tif")) {
    *aPictureStream = Encode(DecodeImage(*aPictureStream), "PNG");
    return QStringLiteral("png");
  }
  if (ext == QLatin1String("emf") || ext == QLatin1String("wmf")) {
    std::unique_ptr<TVlxGraphic> bitmap;
    if (!EmfWmfToBitmap(aPictureStream, bitmap)) return ext;
    *aPictureStream = Encode(bitmap->Image(), "PNG");
    return QStringLiteral("png");
  }
  return ext;
}

void TVlxCliServiceGraphics::DrawLibItemFrame(QPainter& aCanvas, const QString& aTitle, const QString& aDescription,
                                              int X, int Y, int W, int H, int CurrentDpi,
                                              const TVlxImageList* anImageList, int anImageIndex, TVlxColor aBackColor,
                                              TVlxColor aLineColor, TVlxColor aFontColor, TDrawingStyle aDrawStyle,
                                              bool isTextOriginAtBottom) {
  if (W == 0 || H == 0) return;
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing, false);
  const bool selected = aDrawStyle == dsSelected;
  // Selection replaces the background and text colours; the line colour stays the caller's.
  const QColor back = ToQColor(selected ? model::clHighlight : aBackColor);
  const QColor text = ToQColor(selected ? model::clHighlightText : aFontColor);

  // The filled rectangle with its outline over X..X+W, Y..Y+H, then both diagonals.
  aCanvas.fillRect(QRect(X, Y, W + 1, H + 1), back);
  aCanvas.setPen(QPen(ToQColor(aLineColor), 0, Qt::SolidLine));
  aCanvas.setBrush(Qt::NoBrush);
  // An outline drawn with a one-pixel pen covers W + 1 by H + 1 pixels, which is why the fill
  // above is one larger each way. With W = 10 both reach from X to X + 10.
  aCanvas.drawRect(QRect(X, Y, W, H));
  aCanvas.drawLine(X, Y, X + W, Y + H);
  aCanvas.drawLine(X + W, Y, X, Y + H);

  if (anImageList) {
    // Sizes are given for 96 dpi: 32 pixels become 48 at 144 dpi.
    const int iw = MulDiv(anImageList->Width(), CurrentDpi, 96), ih = MulDiv(anImageList->Height(), CurrentDpi, 96);
    const QRect iconRect(X + (W - iw) / 2, Y + (H - ih) / 2, iw, ih);
    const QImage icon = anImageList->Image(anImageIndex);
    if (!icon.isNull()) {
      // An image from a kit list is stretched to the scaled rectangle. Others keep their own size
      // and start at its top left corner.
      if (anImageList->IsKitImageList()) aCanvas.drawImage(iconRect, icon);
      else aCanvas.drawImage(iconRect.topLeft(), icon);
    }
  }

  // Fonts need a GUI application (the offscreen platform will do); without one the texts are left out.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // This early exit needs its own restore to balance the save above.
    aCanvas.restore();
    return;
  }
  QFont font(QStringLiteral("Tahoma"));
  // 11 pixels at 96 dpi and 17 at 144; at least 1, because Qt refuses a pixel size of 0.
  font.setPixelSize(std::max(1, MulDiv(11, CurrentDpi, 96)));
  const int band = MulDiv(25, CurrentDpi, 96);
  const int align = Qt::AlignHCenter | (isTextOriginAtBottom ? Qt::AlignBottom : Qt::AlignVCenter);
  aCanvas.setPen(text);
  auto drawText = [&](const QRect& aRect, const QString& aText, bool aBold) {
    // The weight is set before measuring, as bold text is wider and would otherwise be cut at the
    // wrong place.
    font.setBold(aBold);
    aCanvas.setFont(font);
    const QString line = QFontMetrics(font).elidedText(aText, Qt::ElideRight, std::max(0, aRect.width()));
    aCanvas.drawText(aRect, align | Qt::TextSingleLine, line);
  };
  // A QRect made from two points includes both corners. At 96 dpi the band is 25, so the title
  // gets rows Y + 1 to Y + 24 and the description the last 25 rows above Y + H.
  drawText(QRect(QPoint(X + 1, Y + 1), QPoint(X + W - 2, Y + band - 1)), aTitle, true);
  drawText(QRect(QPoint(X + 1, Y + H - band), QPoint(X + W - 2, Y + H - 1)), aDescription, false);
  aCanvas.restore();
}

QString TVlxCliServiceGraphics::ImageListItemToSvgString(const TVlxImageList* anImageList, int anImageIndex) {
  try {
    // Checked inside the try block, so a null or unsuitable list is logged like a failure of
    // SvgSource and then raised to the caller.
    if (!anImageList || !anImageList->IsKitImageList())
      throw rtl::Exception(QStringLiteral("Internal Error: Invalid image list argument"));
    return anImageList->SvgSource(anImageIndex);
  } catch (...) {
    if (FSvcDebugLogging)
      FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceGraphics.ImageListItemToSvgString(OBJECT, %d)"),
                                     {anImageIndex});
    throw;
  }
}

}  // namespace vlx::services
