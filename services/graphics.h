// The graphics service: colour shading, the kind of a picture from its first bytes, conversions to
// JPEG and PNG, the placeholder frame of a library item and the vector source of an icon.
// Singleton of the container; no state; main thread (QPainter and QImage work without a display).
//
// Pictures are TVlxGraphic objects: a picture class, the bytes the picture was loaded from (its
// stream form) and the decoded image. Metafiles (EMF and WMF) are recognised and kept as bytes;
// they are not rasterised in this build, so EmfWmfToBitmap answers false and the conversions leave
// a metafile as it is (OptimizePicture) or fail (ConvertPictureToJpeg).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/rtl/exception.h"
#include "shared/vlx_service.h"

class QIODevice;
class QImage;
class QPainter;

namespace vlx::services {

class IVlxCliServiceDebugLogging;

// Raised when bytes do not decode as the picture class they were given for.
VLX_DECLARE_EXCEPTION(EInvalidGraphic, rtl::Exception)

// 0x00BBGGRR (red in the low byte); 0xFF0000nn is system colour nn, resolved before use.
using TVlxColor = std::int32_t;

enum class TVlxGraphicClass { gcNone, gcBitmap, gcJpeg, gcPng, gcGif, gcIcon, gcMetafile, gcImaging };

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TVlxGraphic {
 public:
  ~TVlxGraphic();
  TVlxGraphic(const TVlxGraphic&) = delete;
  TVlxGraphic& operator=(const TVlxGraphic&) = delete;

  // A picture of aClass loaded from aBytes (kept as its stream form). Raises EInvalidGraphic when
  // the bytes do not decode (a metafile is only checked for its header) or for gcNone.
  static std::unique_ptr<TVlxGraphic> LoadFromBytes(TVlxGraphicClass aClass, const QByteArray& aBytes);
  // A bitmap of anImage; its stream form is the bitmap file.
  static std::unique_ptr<TVlxGraphic> FromImage(const QImage& anImage);

  TVlxGraphicClass GraphicClass() const { return FClass; }
  // Null for a metafile.
  const QImage& Image() const;
  int Width() const;
  int Height() const;
  // The bytes loaded, or the bitmap file of an image-made picture.
  QByteArray SaveToStream() const;

 private:
  TVlxGraphic();
  TVlxGraphicClass FClass = TVlxGraphicClass::gcNone;
  QByteArray FBytes;
  std::unique_ptr<QImage> FImage;
};

// An image list as the frame painter and the icon export see it.
class TVlxImageList {
 public:
  virtual ~TVlxImageList() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // A null image for an index out of range.
  virtual QImage Image(int anIndex) const = 0;
  // The UI kit's lists draw their icons scaled and hold vector sources.
  virtual bool IsKitImageList() const { return false; }
  virtual QString SvgSource(int anIndex) const { return QString(); }
};

class IVlxCliServiceGraphics : public virtual IVlxService {
 public:
  // Each channel round(channel * p / 100), halves to even; clamped to 0..255.
  virtual TVlxColor ColorDarken(TVlxColor aColor, std::uint8_t aPercent) = 0;
  // Each channel round(255 - p / 100 * (255 - channel)), halves to even; clamped to 0..255.
  virtual TVlxColor ColorLighten(TVlxColor aColor, std::uint8_t aPercent) = 0;
  // The darkened colour, or the lightened one when darkening gives black.
  virtual TVlxColor ColorDarkenOrLighten(TVlxColor aColor, std::uint8_t aPercent) = 0;
  // Replaces the bytes by their JPEG encoding (JPEG bytes stay untouched). False for a null or
  // empty stream and for any failure (the stream may then be cleared).
  virtual bool ConvertPictureToJpeg(QByteArray* aStream) = 0;
  // Paints the placeholder of a library item; nothing when the width or the height is 0.
  // anImageList may be null (no icon). The texts need a QGuiApplication (any platform, offscreen
  // included); without one only the frame and the icon are painted.
  virtual void DrawLibItemFrame(QPainter& aCanvas, const QString& aTitle, const QString& aDescription,
                                int XAtCurrentDpi, int YAtCurrentDpi, int WidthAtCurrentDpi, int HeightAtCurrentDpi,
                                int CurrentDpi, const TVlxImageList* anImageList, int anImageIndex,
                                TVlxColor aBackColor, TVlxColor aLineColor, TVlxColor aFontColor,
                                TDrawingStyle aDrawStyle, bool isTextOriginAtBottom) = 0;
  // False (and no bitmap) for a null or empty stream, for data that is not a metafile, and for
  // every metafile in this build.
  virtual bool EmfWmfToBitmap(const QByteArray* anInputStream, std::unique_ptr<TVlxGraphic>& anOutputBitmap) = 0;
  // The kind of the data by its first bytes (at least 44 needed); clears both outputs first.
  virtual bool FindGraphicClass(const char* aBuffer, std::int64_t aBufferSize, TVlxGraphicClass& aGraphicClass,
                                QString& aGraphicExt) = 0;
  // A null device gives false. A QBuffer is tested from its position to its end without reading;
  // another device is peeked (up to 44 bytes), so its position stays.
  virtual bool FindGraphicClass(QIODevice* aStream, TVlxGraphicClass& aGraphicClass, QString& aGraphicExt) = 0;
  // "bmp", "jpg", "png", "gif", "ico", "wmf" (metafiles), "tif" or the kind of an imaging picture;
  // empty for null.
  virtual QString FindGraphicExtension(const TVlxGraphic* aGraphic) = 0;
  // The vector source of an icon of a UI kit list; raises "Internal Error: Invalid image list
  // argument" for any other list (logged and raised again).
  virtual QString ImageListItemToSvgString(const TVlxImageList* anImageList, int anImageIndex) = 0;
  // The extension the bytes hold afterwards: "bmp" and "tif" become PNG ("png"); metafiles and
  // every other extension stay. An empty extension is taken from the data; a leading "." is
  // dropped; a null stream returns the extension unchanged. Decoding failures raise.
  virtual QString OptimizePicture(const QString& aPictureExtension, QByteArray* aPictureStream) = 0;
};

class TVlxCliServiceGraphics : public TVlxService, public IVlxCliServiceGraphics {
  VLX_CLASS_NAME(TVlxCliServiceGraphics)
 public:
  TVlxCliServiceGraphics();
  ~TVlxCliServiceGraphics() override;

  TVlxColor ColorDarken(TVlxColor aColor, std::uint8_t aPercent) override;
  TVlxColor ColorLighten(TVlxColor aColor, std::uint8_t aPercent) override;
  TVlxColor ColorDarkenOrLighten(TVlxColor aColor, std::uint8_t aPercent) override;
  bool ConvertPictureToJpeg(QByteArray* aStream) override;
  void DrawLibItemFrame(QPainter& aCanvas, const QString& aTitle, const QString& aDescription, int XAtCurrentDpi,
                        int YAtCurrentDpi, int WidthAtCurrentDpi, int HeightAtCurrentDpi, int CurrentDpi,
                        const TVlxImageList* anImageList, int anImageIndex, TVlxColor aBackColor, TVlxColor aLineColor,
                        TVlxColor aFontColor, TDrawingStyle aDrawStyle, bool isTextOriginAtBottom) override;
  bool EmfWmfToBitmap(const QByteArray* anInputStream, std::unique_ptr<TVlxGraphic>& anOutputBitmap) override;
  bool FindGraphicClass(const char* aBuffer, std::int64_t aBufferSize, TVlxGraphicClass& aGraphicClass,
                        QString& aGraphicExt) override;
  bool FindGraphicClass(QIODevice* aStream, TVlxGraphicClass& aGraphicClass, QString& aGraphicExt) override;
  QString FindGraphicExtension(const TVlxGraphic* aGraphic) override;
  QString ImageListItemToSvgString(const TVlxImageList* anImageList, int anImageIndex) override;
  QString OptimizePicture(const QString& aPictureExtension, QByteArray* aPictureStream) override;

 private:
  std::shared_ptr<IVlxCliServiceDebugLogging> FSvcDebugLogging;
};

// A system colour resolved to RGB; an RGB colour unchanged.
TVlxColor ResolveColor(TVlxColor aColor);

}  // namespace vlx::services
