// The list styles of a style sheet: each list style holds its levels (marker kind, pattern, indents,
// marker font, numbering options); the collection the sheet owns and streams with its other styles.
//
// A list style owns its levels; a level owns its marker font and its picture (made on first
// request). Level lookups by index outside the levels raise EListError. The INI form holds
// "ListCount" and the levels of every list style; the CSS form the list classes of HTML output, or
// the marker rules of markers written as text; the streamed form the levels as a collection with
// the marker pattern as hexadecimal code properties and the list identifier "LstID". Damaged
// streamed or INI data raises the reader's errors; a picture that does not load is left out.
#pragma once

#include <QImage>

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "document/model/zvinfo.h"
#include "document/model/zvstyletypes.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

class TZVGraphic;
class TZVListInfo;
class TZVListLevelCollection;

// An image list of the document (known by reference; the document owns it). ZVF stores its Tag.
class IZVImageList {
 public:
  virtual ~IZVImageList() = default;
  virtual int Tag() const = 0;
  virtual int Count() const = 0;
  // The size of every image, in pixels, and one image (a null image outside the list).
  virtual int Width() const { return 0; }
  virtual int Height() const { return 0; }
  virtual QImage Image(int aIndex) const { return {}; }
};

// What the list styles ask of the document being written or read: the image list of a tag
// (nullptr when it has none).
class IZVImageListSource {
 public:
  virtual ~IZVImageListSource() = default;
  virtual IZVImageList* ImageListOfTag(int aTag) = 0;
};

enum class TZVListType : quint8 {
  zvlstBullet = 0,
  zvlstPicture = 1,
  zvlstImageList = 2,
  zvlstDecimal = 3,
  zvlstLowerAlpha = 4,
  zvlstUpperAlpha = 5,
  zvlstLowerRoman = 6,
  zvlstUpperRoman = 7,
  zvlstImageListCounter = 8,
  zvlstUnicodeBullet = 9
};

enum class TZVMarkerAlignment : quint8 { zvmaLeft = 0, zvmaRight = 1, zvmaCenter = 2 };

// Bits of a level's Options.
enum TZVListLevelOption : quint8 { zvloContinuous = 1, zvloLevelReset = 2, zvloLegalStyleNumbering = 4 };

enum class TZVBulletShape { None, Disc, Square, Circle };

// The font of text markers. Defaults: "Arial", 8 points, clWindowText, character set 1, no style.
// Streamed as a platform font: Charset, Color, Height (read only: the size at 96 pixels per inch),
// Name (unless "Arial"), Pitch, Size (when at least 1 and not 8), Style.
struct TZVMarkerFont : public vlx::componentstream::TStreamable {
  QString Name = QStringLiteral("Arial");
  int Size = 8;
  quint32 Color = 0xFF000008u;
  int Charset = 1;
  int Style = 0;  // bold 1, italic 2, underline 4, strike-out 8
  int Pitch = 0;  // default, variable, fixed
  // Same size, style, colour, character set and name (case-insensitive).
  bool IsEqual(const TZVMarkerFont& aFont) const;
  bool IsDefault() const;
  // The height in pixels at 96 per inch, negative (character height).
  int Height() const;
  void SetHeight(int aHeight);
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
};

// The text of the number aValue in the numbering of aType: decimal for the decimal and image-list
// counter kinds, bijective A..Z letters for the alpha kinds, Roman numerals without an upper limit
// for the Roman kinds ("?" for numbers below 1 in both), empty for the other kinds.
QString ZVListNumberText(int aValue, TZVListType aType);

class TZVListLevel : public vlx::componentstream::TStreamable {
 public:
  TZVListLevel();
  TZVListLevel(const TZVListLevel& aSource);
  TZVListLevel& operator=(const TZVListLevel& aSource);
  ~TZVListLevel() override;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  // "FormatStringWCode" and "FormatStringCodeW" (four hexadecimal digits per code unit, written
  // when not the default), "FormatStringCode" (read only: bytes in the system code page).
  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;

  TZVListType ListType = TZVListType::zvlstBullet;
  // The images of the image-list kinds; not owned (cleared by TZVListInfos::RemoveImageList).
  IZVImageList* ImageList = nullptr;
  int ImageIndex = 0;
  QString FormatString = QString(QChar(0x00B7));
  QString FormatStringW;
  TZVStyleLength LeftIndent = 0;
  TZVStyleLength FirstIndent = 10;
  TZVStyleLength MarkerIndent = 0;
  TZVMarkerAlignment MarkerAlignment = TZVMarkerAlignment::zvmaLeft;
  quint8 Options = zvloContinuous | zvloLevelReset;
  int StartFrom = 1;

  // The marker font, created ("Arial" 8 points) on first call.
  TZVMarkerFont& Font();
  bool HasFontObject() const { return FFont != nullptr; }
  // Copies aFont into the level's font; nullptr frees it.
  void SetFont(const TZVMarkerFont* aFont);
  // The marker font's name, "Arial" when no font object exists (none is created).
  QString FontName() const;
  const TZVMarkerFont* FontObject() const { return FFont.get(); }

  // The marker picture of the picture kind; nullptr when there is none.
  const TZVGraphic* Picture() const { return FPicture.get(); }
  // A copy of a graphic that is not empty, made transparent; nullptr or an empty one frees it.
  void SetPicture(const TZVGraphic* aGraphic);
  bool HasPicture() const;

  bool HasNumbering() const;      // decimal .. image-list counter
  bool HasVariableWidth() const;  // decimal .. upper Roman
  bool UsesFont() const;          // bullet, decimal .. upper Roman, Unicode bullet
  // "bullet", "pic", ... followed by LeftIndent/MarkerIndent/FirstIndent.
  QString GetDisplayName() const;
  bool IsSimpleEqual(const TZVListLevel& aValue) const;
  int SimilarityValue(const TZVListLevel& aValue) const;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits);

  // Disc, square or circle for a one-character bullet in the bullet kinds; None otherwise.
  TZVBulletShape BulletShape() const;

 private:
  bool FontsEqual(const TZVListLevel& aValue) const;
  bool PicturesEqual(const TZVListLevel& aValue) const;
  std::unique_ptr<TZVMarkerFont> FFont;
  std::unique_ptr<TZVGraphic> FPicture;
  // The levels this level belongs to (nullptr for a free level); not copied.
  TZVListLevelCollection* FCollection = nullptr;
  friend class TZVListLevelCollection;
  // The object that streams the picture of this level (made on demand).
  mutable std::unique_ptr<vlx::componentstream::TStreamable> FPictureStreamer;
  friend class TZVListLevelPicture;
};

// The levels of a list style, streamed as a collection of TZVListLevel items.
class TZVListLevelCollection : public vlx::componentstream::TStreamCollection {
 public:
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  int ItemCount() const override { return static_cast<int>(FItems.size()); }
  const vlx::componentstream::TStreamable& ItemAt(int aIndex) const override;
  vlx::componentstream::TStreamable& AddItem() override;
  void ClearItems() override { FItems.clear(); }
  TZVListInfo* Owner() const { return FOwner; }

 private:
  friend class TZVListInfo;
  explicit TZVListLevelCollection(TZVListInfo* aOwner) : FOwner(aOwner) {}
  // Takes aLevel into the collection at aIndex.
  TZVListLevel& Take(std::size_t aIndex, std::unique_ptr<TZVListLevel> aLevel);
  TZVListInfo* FOwner;
  std::vector<std::unique_ptr<TZVListLevel>> FItems;
};

class TZVListInfo : public TCustomZVInfo {
 public:
  explicit TZVListInfo(TCustomZVInfos* aCollection);
  ~TZVListInfo() override;
  static const vlx::componentstream::TClassInfo& Info();
  const vlx::componentstream::TClassInfo& StreamClass() const override { return Info(); }
  QString DefaultStyleName() const override { return QStringLiteral("List Style"); }
  // "LstID": the list identifier (made on demand), always written.
  void DefineProperties(vlx::componentstream::TFiler& aFiler) override;

  int LevelCount() const { return static_cast<int>(FLevels.FItems.size()); }
  // EListError for an index outside the levels.
  TZVListLevel& Level(int aIndex) const;
  TZVListLevel& AddLevel();
  TZVListLevel& InsertLevel(int aIndex);
  void DeleteLevel(int aIndex);
  void ClearLevels() { FLevels.FItems.clear(); }
  const TZVListLevelCollection& Levels() const { return FLevels; }
  TZVListLevelCollection& Levels() { return FLevels; }
  // Copies of aLevels replace the levels.
  void SetLevels(const std::vector<TZVListLevel>& aLevels);
  bool LevelsEqual(const TZVListInfo& aValue) const;

  bool OneLevelPreview = false;
  // The list identifier; a random non-zero one is made on first read.
  int ListID() const;
  int StoredListID() const { return FListID; }
  void SetListID(int aValue) { FListID = aValue; }

  bool HasNumbering() const;
  bool AllNumbered() const;  // true without levels
  bool HasVariableWidth() const;

  void Assign(const TCustomZVInfo& aSource) override;
  bool IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const override;
  bool IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const override;
  int SimilarityValue(const TCustomZVInfo& aValue) const override;
  void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) override;

 private:
  TZVListLevelCollection FLevels;
  mutable int FListID = 0;
};

class TZVListInfos : public TCustomZVInfos {
 public:
  explicit TZVListInfos(TZVStyle* aOwner);

  TZVListInfo& ListAt(int aIndex) const { return static_cast<TZVListInfo&>(InfoAt(aIndex)); }
  TZVListInfo& Add() { return static_cast<TZVListInfo&>(AddInfo()); }
  // The first list style equal to aStyle (identifiers ignored); when none and aAddIfNotFound a copy
  // is appended (not standard under ResetStandardOnMerge) and its index returned; else -1.
  int FindSuchStyle(const TZVListInfo& aStyle, bool aAddIfNotFound);
  // The first list style with these levels; when none and aAddIfNotFound a list style named
  // aStyleNameForAdding with a copy of the levels and OneLevelPreview is appended; else -1.
  int FindStyleWithLevels(const TZVListInfo& aLevels, const QString& aStyleNameForAdding, bool aAddIfNotFound);
  // While true, Assign of a list style also copies ListID.
  bool FZediVeruAllowAssignListID = false;
  // The document whose styles are being written or read (set around the streaming); while it is
  // set, levels stream their image list as "ILTag" and find it again through it.
  IZVImageListSource* FZVData = nullptr;
  // Every level that uses aImageList loses it.
  void RemoveImageList(const IZVImageList* aImageList);
};

}  // namespace vlx::model
