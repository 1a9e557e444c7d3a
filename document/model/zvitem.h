// The base of every document item: style and paragraph numbers, item options with the rules their
// setters keep, checkpoints, extra properties by number and by ZVF name, the item questions, the
// live-spelling painters, and the measuring and drawing operations with their base behaviour.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvlists.h"
#include "document/model/zvstyletypes.h"
#include "document/model/zvtypes.h"
#include "platform/canvas/zvcanvas.h"

namespace vlx::model {

class TCustomZVData;
class TCustomZVItemInfo;
class TZVStyle;
class TZVDeleteUnusedStylesData;
class TZVDumpWriter;

// The special text style number: the paragraph's default text style.
inline constexpr std::int32_t ZVStyleNoParaDefault = 2147483647;

// Style numbers of the built-in item kinds.
inline constexpr std::int32_t zvsBreak = -1;
inline constexpr std::int32_t zvsCheckpoint = -2;
inline constexpr std::int32_t zvsPicture = -3;
inline constexpr std::int32_t zvsHotspot = -4;
inline constexpr std::int32_t zvsComponent = -5;
inline constexpr std::int32_t zvsBullet = -6;
inline constexpr std::int32_t zvsBack = -7;
inline constexpr std::int32_t zvsVersionInfo = -8;
inline constexpr std::int32_t zvsDocProperty = -9;
inline constexpr std::int32_t zvsHotPicture = -10;
inline constexpr std::int32_t zvsListMarker = -11;
inline constexpr std::int32_t zvsTab = -12;
inline constexpr std::int32_t zvsTable = -60;

enum class TZVItemOption : std::uint8_t {
  zvioSameAsPrev,
  zvioPageBreakBefore,
  zvioBR,
  zvioUnicode,
  zvioClearLeft,
  zvioClearRight,
  zvioGroupWithNext
};
using TZVItemOptions = TZVSet<TZVItemOption, 7>;

enum class TZVItemBoolProperty : std::uint8_t {
  zvbpIgnorePara,
  zvbpFullWidth,
  zvbpSpecialPrintImageWidth,
  zvbpValid,
  zvbpRequiresZVFLines,
  zvbpDrawingChangesFont,
  zvbpAlwaysInText,
  zvbpImmediateControlOwner,
  zvbpResizable,
  zvbpResizeHandlesOutside,
  zvbpHasSubZVData,
  zvbpClickSelect,
  zvbpNoHTML_P,
  zvbpSwitchToAssStyleNo,
  zvbpFloating,
  zvbpKeepWithPrior,
  zvbpDocXInRun,
  zvbpDocXOnlyBeforeAfter,
  zvbpPlaceholder,
  zvbpIsNote,
  zvbpIsPrintField,
  zvbpItemPrintsBackground
};
enum class TZVItemBoolPropertyEx : std::uint8_t {
  zvbpDisplayActiveState,
  zvbpPrintToBMP,
  zvbpPrintToBMPIfNoMetafiles,
  zvbpPrintSupportsMetafiles,
  zvbpJump,
  zvbpAllowsFocus,
  zvbpHotColdJump,
  zvbpXORFocus,
  zvbpActualPrintSize,
  zvbpHasPrintingWidth,
  zvbpImageSizeInDocDPI
};

enum class TZVExtraItemProperty : std::int32_t {
  zvepUnknown,
  zvepVShift,
  zvepVShiftAbs,
  zvepImageWidth,
  zvepImageHeight,
  zvepTransparent,
  zvepTransparentMode,
  zvepTransparentColor,
  zvepMinHeightOnPage,
  zvepSpacing,
  zvepResizable,
  zvepDeleteProtect,
  zvepNoHTMLImageSize,
  zvepAnimationInterval,
  zvepVisible,
  zvepHidden,
  zvepShared,
  zvepBorderWidth,
  zvepColor,
  zvepBorderColor,
  zvepOuterHSpacing,
  zvepOuterVSpacing,
  zvepVAlign
};
inline constexpr int ZVExtraItemPropertyCount = 23;
enum class TZVExtraItemStrProperty : std::int32_t { zvespUnknown, zvespHint, zvespAlt, zvespImageFileName, zvespTag };
inline constexpr int ZVExtraItemStrPropertyCount = 5;

// The ZVF names of the extra properties ("" for the unknown ones).
QByteArray ZVFExtraPropertyName(TZVExtraItemProperty aProp);
QByteArray ZVFExtraStrPropertyName(TZVExtraItemStrProperty aProp);
// Case-sensitive; the empty name is never found.
bool FindZVFExtraProperty(const QByteArray& aName, TZVExtraItemProperty& aProp);
bool FindZVFExtraStrProperty(const QByteArray& aName, TZVExtraItemStrProperty& aProp);

enum class TZVReformatType : std::uint8_t {
  zvrfNone,
  zvrfNormal,
  zvrfFull,
  zvrfRepaint,
  zvrfSZVRepaint,
  zvrfSZVReformat
};
enum class TZVVAlign : std::uint8_t {
  zvvaBaseline,
  zvvaMiddle,
  zvvaAbsTop,
  zvvaAbsBottom,
  zvvaAbsMiddle,
  zvvaLeft,
  zvvaRight
};
enum class TZVItemDrawState : std::uint8_t {
  zvidsSelected,
  zvidsCurrent,
  zvidsHover,
  zvidsDrawPage,
  zvidsPrint,
  zvidsPreview,
  zvidsPreviewCorrection,
  zvidsControlFocused,
  zvidsControlDisabled,
  zvidsCanUseCustomPPI,
  zvidsRTL,
  zvidsShowSpecialCharacters,
  zvidsDrawInplaceOnMainCanvas,
  zvidsUseWordPainters,
  zvidsPrintSimulation
};
using TZVItemDrawStates = TZVSet<TZVItemDrawState, 15>;
enum class TZVDocWidthChangeState : std::uint8_t {
  zvdwcsPrinting,
  zvdwcsNoCaching,
  zvdwcsReformatting,
  zvdwcsUseFormatCanvas,
  zvdwcsMetafileCompatibility,
  zvdwcsNoMetafiles,
  zvdwcsThisLevelOnly
};
using TZVDocWidthChangeStates = TZVSet<TZVDocWidthChangeState, 7>;
enum class TZVSubZVDataPos : std::uint8_t { zvdFirst, zvdLast, zvdChosenUp, zvdChosenDown, zvdNext, zvdPrev };
enum class TZVLoadFormat : std::uint8_t { zvlfText, zvlfHTML, zvlfRTF, zvlfZVF, zvlfURL, zvlfOther };

// Screen pixels to device pixels (MulDiv); unchanged without a record.
int ScreenToDeviceX(int aValue, const TZVScreenAndDevice* aSad);
int ScreenToDeviceY(int aValue, const TZVScreenAndDevice* aSad);

// The drawing record of one item in the formatted document.
struct TZVDrawLineInfo {
  int ItemNo = -1;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int ObjectWidth = 0;
  int ObjectHeight = 0;
};

// A named anchor in front of an item; the document links, numbers and frees them.
class TZVCPInfo {
 public:
  QString Name;
  TZVCPInfo* Next = nullptr;
  TZVCPInfo* Prev = nullptr;
  bool RaiseEvent = false;
  bool Persistent = false;
  TCustomZVItemInfo* ItemInfo = nullptr;
  int ItemNo = -1;
  QString Tag;

  // Name, RaiseEvent, Tag and Persistent (not the links, item or number).
  void Assign(const TZVCPInfo& aSource, bool aTagsArePChars);
  std::unique_ptr<TZVCPInfo> CreateCopy(bool aTagsArePChars) const;
};

// One live-spelling range of an item's text: 1-based start and length.
struct TZVWordPainter {
  std::int32_t StartOffs = 0;
  std::int32_t Length = 0;
  bool Misspelling = true;
};

// Which styles are kept while unused styles are deleted, then the shift of each kept style.
class TZVDeleteUnusedStylesData {
 public:
  TZVDeleteUnusedStylesData(bool aTextStyles, bool aParaStyles, bool aListStyles)
      : FTextStyles(aTextStyles), FParaStyles(aParaStyles), FListStyles(aListStyles) {}
  // Once: flags of the style sheet's sizes, the standard styles and DefUnicodeStyle marked used.
  void Init(TZVStyle& aZVStyle);
  // Once: flags to shifts, the unused styles freed and the references between styles renumbered.
  void ConvertFlagsToShifts(TZVStyle& aZVStyle);

  bool Initialized() const { return FInitialized; }
  bool ConvertedToShifts() const { return FConvertedToShifts; }
  bool TextStyles() const { return FTextStyles; }
  bool ParaStyles() const { return FParaStyles; }
  bool ListStyles() const { return FListStyles; }
  TZVIntegerList& UsedTextStyles() { return FUsedTextStyles; }
  TZVIntegerList& UsedParaStyles() { return FUsedParaStyles; }
  TZVIntegerList& UsedListStyles() { return FUsedListStyles; }
  const TZVIntegerList& UsedTextStyles() const { return FUsedTextStyles; }
  const TZVIntegerList& UsedParaStyles() const { return FUsedParaStyles; }
  const TZVIntegerList& UsedListStyles() const { return FUsedListStyles; }

  // An index in range marked used.
  static void Mark(TZVIntegerList& aList, int aIndex);
  // An index through the shifts: in range i - list[i] + 1, else -1.
  static int Renumbered(const TZVIntegerList& aList, int aIndex);

 private:
  bool FInitialized = false;
  bool FConvertedToShifts = false;
  TZVIntegerList FUsedTextStyles;
  TZVIntegerList FUsedParaStyles;
  TZVIntegerList FUsedListStyles;
  bool FTextStyles;
  bool FParaStyles;
  bool FListStyles;
};

// The base of every item kind.
class TCustomZVItemInfo {
 public:
  explicit TCustomZVItemInfo(TCustomZVData* aZVData);
  TCustomZVItemInfo(const TCustomZVItemInfo&) = delete;
  TCustomZVItemInfo& operator=(const TCustomZVItemInfo&) = delete;
  virtual ~TCustomZVItemInfo();

  // A new empty item of the same class bound to aZVData (its constructor's defaults).
  virtual std::unique_ptr<TCustomZVItemInfo> NewInstance(TCustomZVData* aZVData) const = 0;
  // The class name the text dump shows.
  virtual QString ItemClassName() const = 0;
  // The kind's own fields that differ from their defaults, one "Name = value" per line.
  virtual void DumpProperties(TZVDumpWriter& aWriter) const {}

  QString ItemText;
  std::int32_t StyleNo = 0;
  std::int32_t ParaNo = 0;
  TZVItemOptions ItemOptions{TZVItemOption::zvioUnicode};
  bool SpellChecked = false;
  TZVCPInfo* Checkpoint = nullptr;
  std::int32_t JumpID = 0;
  QString Tag;
  std::int32_t DrawItemNo = -1;
  QString Hint;

  bool IsTextItem() const { return StyleNo >= 0; }

  bool SameAsPrev() const { return ItemOptions.Contains(TZVItemOption::zvioSameAsPrev); }
  void SetSameAsPrev(bool aValue);
  bool BR() const { return ItemOptions.Contains(TZVItemOption::zvioBR); }
  void SetBR(bool aValue);
  bool PageBreakBefore() const { return ItemOptions.Contains(TZVItemOption::zvioPageBreakBefore); }
  void SetPageBreakBefore(bool aValue);
  bool ClearLeft() const { return ItemOptions.Contains(TZVItemOption::zvioClearLeft); }
  void SetClearLeft(bool aValue);
  bool ClearRight() const { return ItemOptions.Contains(TZVItemOption::zvioClearRight); }
  void SetClearRight(bool aValue);
  // SameAsPrev, BR, PageBreakBefore, ClearLeft, ClearRight through the setters, in this order.
  void AssignParaProperties(const TCustomZVItemInfo& aSource);
  bool CanBeBorderStart() const { return !SameAsPrev() && !BR(); }
  bool ParaStart(bool aCountBR) const;

  // The text style a non-text item borrows; -1 and ignored in the base.
  virtual std::int32_t AssociatedTextStyleNo() const { return -1; }
  virtual void SetAssociatedTextStyleNo(std::int32_t aValue) {}
  // StyleNo (or the associated style) with MaxInt and style templates resolved through the document.
  std::int32_t GetActualTextStyleNo(TCustomZVData* aZVData);
  // Only MaxInt resolved, through the style sheet.
  std::int32_t GetActualTextStyleNo(const TZVStyle& aZVStyle) const;

  virtual bool GetBoolValue(TZVItemBoolProperty aProp) const;
  virtual bool GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const;

  // StyleNo (only from an item of exactly this class), ParaNo, ItemOptions, Hint.
  virtual void Assign(const TCustomZVItemInfo& aSource);
  // A copy bound to aZVData with the style number, the properties and the tag (with a copy of the
  // checkpoint when asked); no text and no word painters.
  std::unique_ptr<TCustomZVItemInfo> CreateCopy(TCustomZVData* aZVData, bool aWithCheckpoint) const;

  // Extra properties by number; an unknown number is refused (false) and changes nothing.
  virtual bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) { return false; }
  virtual bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const;
  // Numbers 0 to 22 as above; 200 and above for the kinds that have them; 23 to 199 refused.
  virtual bool SetExtraIntPropertyEx(int aProp, std::int32_t aValue);
  virtual bool GetExtraIntPropertyEx(int aProp, std::int32_t& aValue) const;
  virtual bool SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue);
  virtual bool GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const;
  // Numbers 0 to 4 as above; 200 and above for the kinds that have them; 5 to 199 refused.
  virtual bool SetExtraStrPropertyEx(int aProp, const QString& aValue);
  virtual bool GetExtraStrPropertyEx(int aProp, QString& aValue) const;
  virtual TZVReformatType GetExtraIntPropertyReformat(int aProp) const { return TZVReformatType::zvrfNormal; }
  virtual TZVReformatType GetExtraStrPropertyReformat(int aProp) const { return TZVReformatType::zvrfNone; }
  // A property outside the name tables (stored by name); false when the kind has none of that name.
  virtual bool SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) { return false; }

  // Style use: the base marks and renumbers ParaNo.
  virtual void MarkStylesInUse(TZVDeleteUnusedStylesData& aData) const;
  virtual void UpdateStyles(const TZVDeleteUnusedStylesData& aData);
  // The old numbers collected in document order; the new ones from a map or by position.
  virtual void ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                     TZVIntegerList* aOldIndices, int& aIndex);
  virtual void ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                TZVIntegerList* aOldIndices, int& aIndex);
  virtual void ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits,
                                       bool aRecursive) {}

  // Life cycle in a document.
  virtual void Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe);
  virtual void Inserted(TCustomZVData* aZVData, int aItemNo);
  virtual void MovingToUndoList(int aItemNo, TCustomZVData* aZVData);
  virtual void MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {}
  virtual void Hiding(TCustomZVData* aZVData) {}
  virtual void Unhiding(TCustomZVData* aZVData) {}
  virtual void BeforeLoading(TZVLoadFormat aFileFormat) {}
  virtual void AfterLoading(TZVLoadFormat aFileFormat) {}
  virtual void StartExport() {}
  virtual void EndExport() {}
  virtual void UpdateAnimator(TCustomZVData* aZVData) {}
  virtual void Execute(TCustomZVData* aZVData) {}

  // Documents inside the item (table cells, notes), first to last.
  virtual int SubZVDataCount() const { return 0; }
  virtual TCustomZVData* SubZVData(int aIndex) const { return nullptr; }

  // Measuring and drawing.
  virtual int GetMinWidth(const TZVScreenAndDevice* aSad, vlx::canvas::IZVCanvas* aCanvas,
                          TCustomZVData* aZVData) const;
  virtual int GetImageWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const { return 0; }
  virtual int GetImageHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const { return 0; }
  int GetImageWidthEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad, int aPixelsPerInch) const;
  int GetImageHeightEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad, int aPixelsPerInch) const;
  virtual TZVStyleLength GetBorderWidth() const { return 0; }
  virtual TZVStyleLength GetBorderHeight() const { return 0; }
  virtual TZVStyleLength GetPadding() const { return 0; }
  // HShift 0; Desc the border width in pixels at the document's resolution.
  virtual void OnDocWidthChange(int aDocWidth, TZVDrawLineInfo& aDli, vlx::canvas::IZVCanvas* aCanvas,
                                TCustomZVData* aZVData, const TZVScreenAndDevice* aSad, int& aHShift, int& aDesc,
                                TZVDocWidthChangeStates aState);
  virtual void Paint(int aX, int aY, vlx::canvas::IZVCanvas& aCanvas, TZVItemDrawStates aState,
                     const TZVDrawLineInfo& aDli, TCustomZVData* aZVData) {}
  virtual void PaintFullWidth(int aLeft, int aRight, int aTop, vlx::canvas::IZVCanvas& aCanvas,
                              TZVItemDrawStates aState, TCustomZVData* aZVData, const TZVDrawLineInfo& aDli) {}

  // Live spelling.
  const std::vector<TZVWordPainter>* WordPaintList() const { return FWordPaintList.get(); }
  void ClearLiveSpellingResult();
  void ClearWordPainters(int aIndex);
  bool AdjustWordPaintersOnInsert(int aIndex, const QString& aText, QChar aCh, TCustomZVData* aZVData);
  bool AdjustWordPaintersOnDelete(int aIndex, int aCount);
  bool GetMisspelling(int aOffs, int& aMisOffs, int& aMisLength) const;
  bool IsMisspelled(int aIndex) const;
  bool ValidateMisspelledWord(const QString& aItemText, const QString& aWord);
  void AddMisspelling(int aStartOffs, int aLength);

 protected:
  // The bound document given at creation (may be nullptr).
  TCustomZVData* FZVData = nullptr;

 private:
  void DropEmptyPainters();
  std::unique_ptr<std::vector<TZVWordPainter>> FWordPaintList;
};

// Non-text items: the user may be kept from deleting them, and they may be hidden.
class TZVNonTextItemInfo : public TCustomZVItemInfo {
 public:
  using TCustomZVItemInfo::TCustomZVItemInfo;
  bool DeleteProtect = false;
  bool Hidden = false;
  void DumpProperties(TZVDumpWriter& aWriter) const override;

  void Assign(const TCustomZVItemInfo& aSource) override;
  bool SetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t aValue) override;
  bool GetExtraIntProperty(TZVExtraItemProperty aProp, std::int32_t& aValue) const override;

  virtual int GetLeftOverhang() const { return 0; }
  virtual int GetHeight(const TZVStyle* aZVStyle, int aPixelsPerInch) const { return 0; }
  virtual int GetWidth(const TZVStyle* aZVStyle, int aPixelsPerInch) const { return 0; }
  int GetHeightEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad, int aPixelsPerInch) const;
  int GetWidthEx(const TZVStyle* aZVStyle, const TZVScreenAndDevice* aSad, int aPixelsPerInch) const;
  virtual bool HasThumbnail() const { return false; }
  virtual void FreeThumbnail() {}
};

// Items that take a whole line (breaks, tables).
class TZVFullLineItemInfo : public TZVNonTextItemInfo {
 public:
  using TZVNonTextItemInfo::TZVNonTextItemInfo;
  bool GetBoolValue(TZVItemBoolProperty aProp) const override;
};

// The base of tabs, list markers and rectangle items.
class TZVSimpleRectItemInfo : public TZVNonTextItemInfo {
 public:
  using TZVNonTextItemInfo::TZVNonTextItemInfo;
};

// The options byte of a non-text item's ZVF header: with aForceSameAsPrev the item continues the
// previous line (page break, line break and clear flags dropped); zvioUnicode never stored; with
// aLowBitsOnly only the six low bits are kept.
std::uint8_t ZVFNonTextItemOptions(TZVItemOptions aOptions, bool aForceSameAsPrev, bool aLowBitsOnly);
inline std::uint8_t ZVFItemOptions(TZVItemOptions aOptions, bool aForceSameAsPrev) {
  return ZVFNonTextItemOptions(aOptions, aForceSameAsPrev, false);
}

}  // namespace vlx::model
