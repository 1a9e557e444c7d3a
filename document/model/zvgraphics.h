// Pictures of the document model: graphic classes, the process-wide graphic handler, and the
// graphic holder with its most-recently-used cache.
//
// A graphic keeps its class name (picture items store it) and its original bytes, which it writes
// back unchanged; it decodes them through QImage (run-length bitmaps itself) only to draw or measure.
// A bitmap whose header claims rows its bytes lack keeps the whole rows it holds, or is no picture.
// Metafiles (EMF and placeable WMF) are recognised and their headers read; they are never rendered
// here. Loading never raises: data a class cannot read gives no graphic.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

enum class TZVGraphicType {
  zvgtBitmap,
  zvgtIcon,
  zvgtMetafile,
  zvgtJPEG,
  zvgtPNG,
  zvgtGIF,
  zvgtTIFF,
  zvgtAnyMap,
  zvgtOther
};
inline constexpr int ZVGraphicTypeCount = 9;

class TZVGraphic;

// A class of graphics: its name (as stored), its parent class, how to make one and its extension.
class TZVGraphicClass {
 public:
  using TFactory = std::function<std::unique_ptr<TZVGraphic>()>;
  TZVGraphicClass(QString aName, const TZVGraphicClass* aParent, TFactory aFactory, QString aDefaultExt);
  const QString& Name() const { return FName; }
  const TZVGraphicClass* Parent() const { return FParent; }
  const QString& DefaultExt() const { return FDefaultExt; }
  bool InheritsFrom(const TZVGraphicClass& aOther) const;
  // nullptr for an abstract class.
  std::unique_ptr<TZVGraphic> Create() const;

 private:
  QString FName;
  const TZVGraphicClass* FParent;
  TFactory FFactory;
  QString FDefaultExt;
};

// The built-in classes. "TGraphic" is abstract; "TWICImage" holds any format QImage reads.
const TZVGraphicClass& GraphicBaseClass();
const TZVGraphicClass& BitmapClass();
const TZVGraphicClass& IconClass();
const TZVGraphicClass& MetafileClass();
const TZVGraphicClass& JPEGClass();
const TZVGraphicClass& PNGClass();
const TZVGraphicClass& WICImageClass();

enum class TTransparentMode { tmAuto, tmFixed };

// One picture. Copies are made with Clone or Assign.
class TZVGraphic {
 public:
  explicit TZVGraphic(const TZVGraphicClass& aClass) : FClass(&aClass) {}
  virtual ~TZVGraphic() = default;
  TZVGraphic(const TZVGraphic&) = delete;
  TZVGraphic& operator=(const TZVGraphic&) = delete;

  const TZVGraphicClass& GraphicClass() const { return *FClass; }
  // The stored bytes; a subclass that stands for a picture kept elsewhere answers that picture's.
  virtual const QByteArray& Data() const { return FData; }
  // Takes the bytes when this class can read them; false leaves the graphic empty.
  virtual bool LoadFromBytes(const QByteArray& aBytes);
  // The rest of the stream; false as above (the stream's bytes are consumed either way).
  bool LoadFromStream(vlx::rtl::TStream& aStream);
  void SaveToStream(vlx::rtl::TStream& aStream) const;
  virtual bool Empty() const { return FData.isEmpty(); }
  // False for a graphic the holders' cache must keep live (its bytes cannot make it again).
  virtual bool CanUnload() const { return true; }
  // In the picture's own pixels.
  virtual int Width() const { return FWidth; }
  virtual int Height() const { return FHeight; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }
  // The decoded pixels (cached); a null image for a picture QImage cannot decode.
  virtual QImage Image() const;
  // Replaces the content by pixels in this class's own format; false when the class holds none.
  virtual bool SetImage(const QImage& aImage);
  // Copies a graphic of the same kind exactly; others through their pixels. EZediVeruError
  // "Cannot assign a <source class> to a <target class>" when that is impossible.
  virtual void Assign(const TZVGraphic& aSource);

 protected:
  // Sets the data and the size read from it; false when the data is not readable.
  bool TakeRasterData(const QByteArray& aBytes, const char* aFormat);
  void SetData(const QByteArray& aBytes, int aWidth, int aHeight);
  virtual const char* SaveFormat() const { return nullptr; }

 private:
  const TZVGraphicClass* FClass;
  QByteArray FData;
  int FWidth = 0;
  int FHeight = 0;
  bool FTransparent = false;
  mutable QImage FImage;
  mutable bool FDecoded = false;
};

class TZVBitmap : public TZVGraphic {
 public:
  TZVBitmap() : TZVGraphic(BitmapClass()) {}
  bool LoadFromBytes(const QByteArray& aBytes) override;
  // Stored as 32 bits per pixel when the image has an alpha channel, else 24.
  bool SetImage(const QImage& aImage) override;
  void Assign(const TZVGraphic& aSource) override;
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode aMode) { FTransparentMode = aMode; }
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor aColor) { FTransparentColor = aColor; }
  // Bytes between two scan lines of the stored bitmap (the width for fewer than 2 rows).
  int ScanLineWidth() const;
  // 24 or 32 bits per pixel: the pixels are stored again in that depth.
  bool SetPixelFormatBits(int aBits);
  // Every alpha byte of the stored 32-bit pixels set to 0.
  bool ClearAlpha();
  int PixelFormatBits() const;

 protected:
  const char* SaveFormat() const override { return "BMP"; }

 private:
  TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
  TColor FTransparentColor = clDefault;
};

class TZVIcon : public TZVGraphic {
 public:
  TZVIcon() : TZVGraphic(IconClass()) {}
  bool LoadFromBytes(const QByteArray& aBytes) override;

 protected:
  const char* SaveFormat() const override { return "ICO"; }
};

class TZVJPEGImage : public TZVGraphic {
 public:
  TZVJPEGImage() : TZVGraphic(JPEGClass()) {}
  bool LoadFromBytes(const QByteArray& aBytes) override { return TakeRasterData(aBytes, "JPEG"); }

 protected:
  const char* SaveFormat() const override { return "JPEG"; }
};

class TZVPngImage : public TZVGraphic {
 public:
  explicit TZVPngImage(const TZVGraphicClass& aClass = PNGClass()) : TZVGraphic(aClass) {}
  bool LoadFromBytes(const QByteArray& aBytes) override { return TakeRasterData(aBytes, "PNG"); }

 protected:
  const char* SaveFormat() const override { return "PNG"; }
};

// Any raster format QImage reads; it reports its format.
class TZVWICImage : public TZVGraphic {
 public:
  enum class TFormat { wifBmp, wifPng, wifJpeg, wifGif, wifTiff, wifOther };
  explicit TZVWICImage(const TZVGraphicClass& aClass = WICImageClass()) : TZVGraphic(aClass) {}
  bool LoadFromBytes(const QByteArray& aBytes) override;
  TFormat ImageFormat() const { return FFormat; }

 protected:
  const char* SaveFormat() const override { return "PNG"; }

 private:
  TFormat FFormat = TFormat::wifOther;
};

// An enhanced (EMF) or placeable Windows (WMF) metafile; never rendered here.
class TZVMetafile : public TZVGraphic {
 public:
  struct TRecord {
    std::uint32_t Type = 0;
    qsizetype Offset = 0;  // of the record in Data()
    std::uint32_t Size = 0;
  };
  TZVMetafile() : TZVGraphic(MetafileClass()) {}
  bool LoadFromBytes(const QByteArray& aBytes) override;
  QImage Image() const override { return {}; }
  bool SetImage(const QImage&) override { return false; }
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool aValue) { FEnhanced = aValue; }
  // Size in hundredths of a millimetre.
  int MMWidth() const { return FMMWidth; }
  int MMHeight() const { return FMMHeight; }
  // Units per inch of a placeable metafile (0 when not known).
  int Inch() const { return FInch; }
  void SetInch(int aValue) { FInch = aValue; }
  // The records of an enhanced metafile; empty when the data is damaged.
  std::vector<TRecord> Records() const;

 private:
  bool FEnhanced = true;
  int FMMWidth = 0;
  int FMMHeight = 0;
  int FInch = 0;
};

// Answers every question the model asks about pictures; the program may install a subclass.
class TZVGraphicHandler {
 public:
  TZVGraphicHandler();
  virtual ~TZVGraphicHandler();

  void RegisterHTMLGraphicFormat(const TZVGraphicClass& aClass);
  static TZVGraphicType GetDataGraphicType(const char* aBuffer, qsizetype aSize);
  static TZVGraphicType GetDataGraphicType(const QByteArray& aBytes) {
    return GetDataGraphicType(aBytes.constData(), aBytes.size());
  }
  // The position is left unchanged.
  static TZVGraphicType GetStreamGraphicType(vlx::rtl::TStream& aStream);
  // False (aType unchanged) for an empty extension; false and zvgtOther for an unknown one.
  static bool GetGraphicTypeByExt(const QString& aExt, TZVGraphicType& aType);
  std::unique_ptr<TZVGraphic> CreateGraphicByType(TZVGraphicType aType) const;
  static std::unique_ptr<TZVGraphic> CreateGraphic(const TZVGraphicClass* aClass);
  void SetDefaultGraphicClass(TZVGraphicType aType, const TZVGraphicClass* aClass);
  // Raise EFOpenError when the file cannot be made or opened.
  void SaveToFile(const TZVGraphic& aGraphic, const QString& aFileName) const;
  bool LoadGraphicFromFile(TZVGraphic& aGraphic, const QString& aFileName) const;
  std::unique_ptr<TZVGraphic> Clone(const TZVGraphic* aGraphic) const;
  // The graphic's pixels in a new 32-bit bitmap; a white bitmap of its size when it has none.
  std::unique_ptr<TZVBitmap> ToBitmap(const TZVGraphic& aGraphic) const;
  void AssignToBitmap(const TZVGraphic& aGraphic, TZVBitmap& aBitmap) const;
  // 32 bits per pixel with every alpha byte 0 (nothing for an empty bitmap).
  void MakeBitmapTransparent(TZVBitmap& aBitmap) const;
  void ConvertBitmapTo32Bit(TZVBitmap& aBitmap) const { aBitmap.SetPixelFormatBits(32); }
  void ConvertBitmapTo24Bit(TZVBitmap& aBitmap) const { aBitmap.SetPixelFormatBits(24); }
  bool IsPngClassAssigned() const { return FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtPNG)] != nullptr; }
  std::unique_ptr<TZVGraphic> GraphicToPng(const TZVGraphic& aGraphic) const;
  // The single bitmap embedded in an enhanced metafile, or nullptr.
  std::unique_ptr<TZVGraphic> ExtractBitmapFromMetafile(const TZVGraphic& aGraphic) const;
  // Makes the class known by name (a second registration is ignored).
  void RegisterClass(const TZVGraphicClass& aClass);

  virtual QString GetGraphicExt(const TZVGraphic& aGraphic) const;
  virtual TZVGraphicType GetGraphicType(const TZVGraphic& aGraphic) const;
  virtual const TZVGraphicClass* GetGraphicClassByType(TZVGraphicType aType) const;
  virtual bool IsTransparent(const TZVGraphic& aGraphic) const;
  virtual bool IsVectorGraphic(const TZVGraphic& aGraphic) const;
  virtual bool IsVectorGraphic2(const TZVGraphicClass& aClass) const;
  virtual bool IsResizeable(const TZVGraphic& aGraphic) const;
  virtual bool IsResizeable2(const TZVGraphicClass& aClass) const;
  virtual bool IsHTMLGraphic(const TZVGraphic& aGraphic) const;
  virtual const TZVGraphicClass* GetGraphicClass(const QString& aName) const;
  virtual std::unique_ptr<TZVGraphic> LoadFromFile(const QString& aFileName) const;
  virtual std::unique_ptr<TZVGraphic> LoadFromStream(vlx::rtl::TStream& aStream) const;
  virtual void PrepareGraphic(TZVGraphic& aGraphic) const {}
  virtual void AfterImportGraphic(TZVGraphic& aGraphic) const {}
  virtual void RegisterPngGraphic(const TZVGraphicClass* aClass);
  virtual void AfterLoadMetafile(TZVGraphic& aGraphic) const;
  // Hundredths of a millimetre; 0 x 0 for graphics that are no metafile.
  virtual void GetMetafileMMSize(const TZVGraphic& aGraphic, int& aWidth, int& aHeight) const;
  virtual bool IsEnhancedMetafile(const TZVGraphic& aGraphic) const;
  virtual void SetMetafileEnhanced(TZVGraphic& aGraphic, bool aValue) const;
  virtual int GetBitmapScanLineWidth(const TZVGraphic& aGraphic) const;
  virtual bool IsJpegClassAssigned() const {
    return FDefaultClasses[static_cast<int>(TZVGraphicType::zvgtJPEG)] != nullptr;
  }
  virtual void RegisterJpegGraphic(const TZVGraphicClass* aClass);
  virtual bool CanConvertIconToPng() const { return true; }
  virtual std::unique_ptr<TZVGraphic> IconToPng(const TZVGraphic& aIcon) const;
  virtual std::unique_ptr<TZVGraphic> BitmapToPng(const TZVGraphic& aBitmap) const;
  // Whether thumbnails may be made of the graphic (the drawing side decides; the base allows them).
  virtual bool AllowsThumbnails(const TZVGraphic& aGraphic) const { return true; }

 private:
  const TZVGraphicClass* FDefaultClasses[ZVGraphicTypeCount] = {};
  std::vector<const TZVGraphicClass*> FHTMLGraphicFormats;
  std::vector<const TZVGraphicClass*> FRegisteredClasses;
};

// The one process-wide handler (created on first use).
TZVGraphicHandler& GlobalGraphicHandler();
void SetGlobalGraphicHandler(std::unique_ptr<TZVGraphicHandler> aHandler);

class TZVGraphicHolder;

// Holders of one document whose graphics are live, most recently used last. MaxCount above 0 is
// the number of live graphics kept, 0 keeps none, below 0 disables the cache.
class TZVGraphicCache {
 public:
  // The process-wide default limit (ProcessSwitches().GraphicCacheLimit), at least 3.
  TZVGraphicCache();
  ~TZVGraphicCache();
  int MaxCount;
  void AddImage(TZVGraphicHolder& aHolder, bool aUpdatePosition);
  bool RemoveImage(TZVGraphicHolder& aHolder);
  int Count() const { return static_cast<int>(FHolders.size()); }
  TZVGraphicHolder* Items(int aIndex) const { return FHolders[aIndex]; }

 private:
  std::vector<TZVGraphicHolder*> FHolders;
};

// Owns the graphic of one picture; it can unload it into its bytes and restore it on demand.
// States: empty, live, unloaded, shared (refers to a graphic owned elsewhere).
class TZVGraphicHolder {
 public:
  explicit TZVGraphicHolder(TZVGraphicCache* aCache = nullptr);
  ~TZVGraphicHolder();
  TZVGraphicHolder(const TZVGraphicHolder&) = delete;
  TZVGraphicHolder& operator=(const TZVGraphicHolder&) = delete;

  void Assign(const TZVGraphicHolder& aSource);
  // Restores an unloaded graphic (joining the cache as most recent).
  TZVGraphic* Graphic();
  TZVGraphic* GetGraphicEx(bool aUpdatePosition);
  TZVGraphic* GetGraphicAsIs() const { return FGraphic; }
  // Restores without joining the cache; aWasActive tells whether it was live before.
  TZVGraphic* GetGraphicTemporary(bool& aWasActive);
  void FinalizeGetGraphicTemporary(bool aWasActive);
  // Takes ownership of the graphic (nullptr empties the holder).
  void SetGraphic(std::unique_ptr<TZVGraphic> aGraphic);
  // Refers to a graphic owned elsewhere, which must outlive the holder's use of it.
  void SetSharedGraphic(TZVGraphic* aGraphic);
  // Restores, then takes aGraphic; the old graphic goes back to the caller (nullptr when the holder
  // did not own it or it is the same graphic).
  std::unique_ptr<TZVGraphic> ReplaceGraphic(std::unique_ptr<TZVGraphic> aGraphic);
  bool Shared() const { return FShared; }
  void SetShared(bool aValue);
  int Width() const;
  int Height() const;
  bool Transparent() const;
  void SetTransparent(bool aValue);
  TTransparentMode TransparentMode() const;
  void SetTransparentMode(TTransparentMode aMode);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor aColor);
  const TZVGraphicClass* GraphicClass() const;
  bool IsEmpty() const;
  bool IsUnloaded() const { return !FGraphic && FStream; }
  bool SupportsThumbnails() const;
  void ChangeCache(TZVGraphicCache* aCache);
  TZVGraphicCache* Cache() const { return FCache; }
  bool IsImageOfClass(const TZVGraphicClass& aClass) const;
  void SaveToStream(vlx::rtl::TStream& aStream, bool aIncludeSize);
  void SaveToFile(const QString& aFileName);
  // Two upper-case hexadecimal digits per byte.
  QString SaveToString();

  // The cache's and the temporary access's unloading: the graphic goes to its stored bytes.
  void UnloadGraphic(bool aLeaveCache);

 private:
  friend class TZVGraphicCache;
  void RestoreGraphic(bool aJoinCache, bool aUpdatePosition);
  void AddToCache(bool aUpdatePosition);
  void RemoveFromCache();
  void FreeOwnedGraphic();
  void StoreGraphic(TZVGraphic* aGraphic, bool aOwned);

  TZVGraphicCache* FCache = nullptr;
  TZVGraphic* FGraphic = nullptr;
  bool FOwnsGraphic = false;
  const TZVGraphicClass* FGraphicClass = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::unique_ptr<QByteArray> FStream;
  bool FShared = false;
  bool FTransparentOption = false;
  bool FSupportsThumbnails = false;
  TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
  TColor FTransparentColor = clDefault;
};

}  // namespace vlx::model
