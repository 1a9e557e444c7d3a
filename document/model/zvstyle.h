// The style sheet (TZVStyle) of one or more documents: it owns the text, paragraph and list styles
// and the style templates that items refer to by number, fixes the unit of every length of those
// styles (pixels at UnitsPixelsPerInch, twips or EMU), converts lengths between units, writes the
// whole sheet as CSS and saves and loads it as an INI section.
//
// Ownership: the sheet owns its four collections; documents refer to the sheet and must not outlive
// it. A sheet that names a main sheet (MainZVStyle) reads the main sheet's templates and expects it
// to live longer. Drawing (canvases, cursors, the graphic interface and the drawing events) belongs
// to the editor control and is not here.
//
// Rounding: lengths round halves to even; a non-zero length that would round to 0 becomes +-1 (or a
// caller's minimum) where the conversions say "never zero"; MulDiv rounds halves away from zero.
// Conversions with an unknown unit give 0.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/zvcolors.h"
#include "document/model/zvstyletypes.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::settings {
class TVlxSettingsStore;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

class TFontInfo;
class TFontInfos;
class TParaInfo;
class TParaInfos;
class TZVListInfos;
class TZVStyleTemplateCollection;
class TZVGraphic;
class IZVImageList;

enum class TZVSelectionMode : std::uint8_t { zvsmChar, zvsmWord, zvsmParagraph };
enum class TZVSelectionStyle : std::uint8_t { zvssItems, zvssLines };
enum class TZVTextBackgroundKind : std::uint8_t { zvtbkSimple, zvtbkItems, zvtbkLines };
enum class TZVFieldHighlightType : std::uint8_t { zvfhNever, zvfhCurrent, zvfhAlways };
enum class TZVSeqType : std::uint8_t {
  zvseqDecimal,
  zvseqLowerAlpha,
  zvseqUpperAlpha,
  zvseqLowerRoman,
  zvseqUpperRoman
};
enum class TZVLineWrapMode : std::uint8_t { zvWrapAnywhere, zvWrapSimple, zvWrapNormal };
enum class TZVSelectionHandleKind : std::uint8_t { zvshkWedge, zvshkCircle };
enum class TZVTextEngine : std::uint8_t { zvteWindows, zvteUniscribe };
enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TFontQuality : std::uint8_t { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

enum class TZVSaveCSSOption : std::uint8_t {
  zvcssOnlyDifference,
  zvcssIgnoreLeftAlignment,
  zvcssNoDefCSSStyle,
  zvcssUTF8,
  zvcssDefault0Style,
  zvcssMarkersAsText,
  zvcssNoDirection  // no "direction" declarations (e-book style sheets; the pages' dir attributes carry it)
};
using TZVSaveCSSOptions = TZVSet<TZVSaveCSSOption, 7>;

// A page-setup length (TZVUnits); extended precision.
using TZVLength = long double;

// The next tab stop of a line, in device pixels.
struct TZVNextTab {
  std::int32_t Position = 0;
  TZVTabAlign Align = TZVTabAlign::zvtaLeft;
  QString Leader;
};

class TZVStyle {
 public:
  // Default settings, the four collections, the two default paragraph styles and the six default
  // text styles.
  TZVStyle();
  TZVStyle(const TZVStyle&) = delete;
  TZVStyle& operator=(const TZVStyle&) = delete;
  virtual ~TZVStyle();

  // ---- collections ----
  TFontInfos& TextStyles() { return *FTextStyles; }
  const TFontInfos& TextStyles() const { return *FTextStyles; }
  // The content becomes copies of aValue's entries (nothing for the sheet's own collection).
  void SetTextStyles(const TFontInfos& aValue);
  TParaInfos& ParaStyles() { return *FParaStyles; }
  const TParaInfos& ParaStyles() const { return *FParaStyles; }
  void SetParaStyles(const TParaInfos& aValue);
  TZVListInfos& ListStyles() { return *FListStyles; }
  const TZVListInfos& ListStyles() const { return *FListStyles; }
  void SetListStyles(const TZVListInfos& aValue);
  // The main sheet's templates (followed recursively) when MainZVStyle is set, else the own ones.
  TZVStyleTemplateCollection& StyleTemplates();
  const TZVStyleTemplateCollection& StyleTemplates() const;
  // EZediVeruError "Cannot assign StyleTemplate property because MainZVStyle is assigned" while
  // MainZVStyle is set; else the own templates become copies.
  void SetStyleTemplates(const TZVStyleTemplateCollection& aValue);
  TZVStyle* MainZVStyle() const { return FMainZVStyle; }
  // The sheet itself stores none.
  void SetMainZVStyle(TZVStyle* aValue);

  // ---- settings (declaration order; INI keys in the .cpp) ----
  std::int32_t SpacesInTab = 0;
  TZVStyleLength DefTabWidth = 48;
  TCursor JumpCursor = crJump;
  TCursor LineSelectCursor = crFlipArrow;
  bool FullRedraw = false;
  bool UseSound = true;
  TColor Color = clWindow;
  TColor HoverColor = clNone;
  TColor CurrentItemColor = clNone;
  TColor SelColor = clHighlight;
  TColor SelTextColor = clHighlightText;
  TColor InactiveSelColor = clHighlight;
  TColor InactiveSelTextColor = clHighlightText;
  TColor CheckpointColor = clGreen;
  TColor CheckpointEvColor = 0x00FF00;
  TColor PageBreakColor = clBtnShadow;
  TColor SoftPageBreakColor = clBtnFace;
  TColor LiveSpellingColor = clRed;
  TColor FloatingLineColor = 0x00BDA28A;
  TColor SpecialCharactersColor = clNone;
  TColor GridColor = clBtnFace;
  TColor GridReadOnlyColor = clBtnFace;
  TPenStyle GridStyle = TPenStyle::psDot;
  TPenStyle GridReadOnlyStyle = TPenStyle::psClear;
  TZVSelectionMode SelectionMode = TZVSelectionMode::zvsmWord;
  TZVSelectionStyle SelectionStyle = TZVSelectionStyle::zvssItems;
  TZVTextBackgroundKind TextBackgroundKind = TZVTextBackgroundKind::zvtbkItems;
  TColor FieldHighlightColor = clBtnFace;
  TZVFieldHighlightType FieldHighlightType = TZVFieldHighlightType::zvfhCurrent;
  TColor DisabledFontColor = clNone;
  TZVSeqType FootnoteNumbering = TZVSeqType::zvseqDecimal;
  TZVSeqType EndnoteNumbering = TZVSeqType::zvseqLowerRoman;
  TZVSeqType SidenoteNumbering = TZVSeqType::zvseqLowerAlpha;
  bool FootnotePageReset = true;
  TZVLineWrapMode LineWrapMode = TZVLineWrapMode::zvWrapNormal;
  std::int32_t DefUnicodeStyle = -1;
  TZVCodePage DefCodePage = 0;
  // Written directly only together with values already in the new unit (the loaders do).
  TZVStyleUnits Units = TZVStyleUnits::zvstuPixels;
  std::int32_t UnitsPixelsPerInch = 96;
  TFontQuality FontQuality = TFontQuality::fqDefault;
  TZVSelectionHandleKind SelectionHandleKind = TZVSelectionHandleKind::zvshkWedge;
  TZVTextEngine TextEngine = TZVTextEngine::zvteUniscribe;
  // While true, text and paragraph styles stream without their style-template references.
  bool IgnoreStyleTemplates = false;
  // While true, the stored form carries the templates of a sheet that has a main sheet too.
  bool SaveStyleTemplatesForNonMain = false;

  // The picture shown for pictures that cannot be read: made on first read; writing none frees it,
  // writing a picture copies it.
  const TZVGraphic* InvalidPicture() const;
  void SetInvalidPicture(const TZVGraphic* aValue);

  // Image lists that readers made for the sheet's documents (bullets, marker levels): they live as
  // long as the sheet. Answers the list.
  IZVImageList* AdoptImageList(std::unique_ptr<IZVImageList> aList);

  // ---- styles ----
  void ResetTextStyles();
  void ResetParaStyles();
  // Appends a default text style; answers its index.
  int AddTextStyle();
  void DeleteTextStyle(int aIndex);
  // The index of an entry equal in every property, appending a copy when there is none.
  virtual int FindTextStyle(const TFontInfo& aTextStyle);
  virtual int FindParaStyle(const TParaInfo& aParaStyle);
  // Recomputes ModifiedProperties of every paragraph style, then every text style.
  void UpdateModifiedProperties();
  // The style's hover colour, or the sheet's when the style has none.
  TColor GetHoverColor(int aStyleNo) const;
  bool StyleHoverSensitive(int aStyleNo) const;
  TColor GetSelectionColor(bool aFocused, bool aBackground) const;

  // ---- units ----
  TZVStyleLength GetAsPixels(TZVStyleLength aValue, int aPixelsPerInch, int aMin = 1) const;
  TZVStyleLength GetAsHTMLPixels(TZVStyleLength aValue) const;
  TZVStyleLength GetAsStandardPixels(TZVStyleLength aValue) const;
  TZVStyleLength GetAsStandardPixelsEx(TZVStyleLength aValue, TZVStyleUnits aUnits, int aMin = 1) const;
  TZVStyleLength GetAsTwipsEx(TZVStyleLength aValue, TZVStyleUnits aUnits) const;
  TZVStyleLength GetAsEMUEx(TZVStyleLength aValue, TZVStyleUnits aUnits) const;
  TZVStyleLength GetAsTwips(TZVStyleLength aValue) const { return GetAsTwipsEx(aValue, Units); }
  TZVStyleLength GetAsEMU(TZVStyleLength aValue) const { return GetAsEMUEx(aValue, Units); }
  double GetAsPoints(TZVStyleLength aValue) const;
  // aValue in twips / EMU to aUnits at aPixelsPerInch standard pixels per inch.
  static TZVStyleLength TwipsToUnitsExEx(TZVStyleLength aValue, TZVStyleUnits aUnits, int aPixelsPerInch);
  static TZVStyleLength EMUToUnitsExEx(TZVStyleLength aValue, TZVStyleUnits aUnits, int aPixelsPerInch);
  TZVStyleLength TwipsToUnits(TZVStyleLength aValue) const {
    return TwipsToUnitsExEx(aValue, Units, UnitsPixelsPerInch);
  }
  TZVStyleLength TwipsToUnitsEx(TZVStyleLength aValue, TZVStyleUnits aUnits) const {
    return TwipsToUnitsExEx(aValue, aUnits, UnitsPixelsPerInch);
  }
  TZVStyleLength EMUToUnits(TZVStyleLength aValue) const { return EMUToUnitsExEx(aValue, Units, UnitsPixelsPerInch); }
  TZVStyleLength EMUToUnitsEx(TZVStyleLength aValue, TZVStyleUnits aUnits) const {
    return EMUToUnitsExEx(aValue, aUnits, UnitsPixelsPerInch);
  }
  // aValue in pixels of aPixelsPerInch to aUnits / to the sheet's units.
  TZVStyleLength PixelsToUnitsEx(TZVStyleLength aValue, int aPixelsPerInch, TZVStyleUnits aUnits) const;
  TZVStyleLength PixelsToUnits(TZVStyleLength aValue, int aPixelsPerInch) const {
    return PixelsToUnitsEx(aValue, aPixelsPerInch, Units);
  }
  TZVStyleLength HTMLPixelsToUnits(TZVStyleLength aValue) const { return PixelsToUnits(aValue, 96); }
  // From the sheet's units to aUnits, and from aUnits to the sheet's.
  TZVStyleLength GetAsDifferentUnits(TZVStyleLength aValue, TZVStyleUnits aUnits) const;
  TZVStyleLength DifferentUnitsToUnits(TZVStyleLength aValue, TZVStyleUnits aUnits) const;
  TZVStyleLength GetAsDifferentUnitsEx(TZVStyleLength aValue, TZVStyleUnits aOldUnits, TZVStyleUnits aNewUnits) const;
  TZVStyleLength StandardPixelsToUnits(TZVStyleLength aValue) const;
  TZVStyleLength StandardPixelsToTwips(TZVStyleLength aValue) const;
  TZVStyleLength StandardPixelsToEMU(TZVStyleLength aValue) const;
  TZVStyleLength TwipsToStandardPixels(TZVStyleLength aValue) const;
  TZVStyleLength EMUToStandardPixels(TZVStyleLength aValue) const;
  TZVStyleLength StandardPixelsToPixels(TZVStyleLength aValue, int aPixelsPerInch) const;
  TZVStyleLength PixelsToStandardPixels(TZVStyleLength aValue, int aPixelsPerInch) const;
  TZVStyleLength StandardPixelsToHTMLPixels(TZVStyleLength aValue) const { return StandardPixelsToPixels(aValue, 96); }
  TZVStyleLength HTMLPixelsToStandardPixels(TZVStyleLength aValue) const { return PixelsToStandardPixels(aValue, 96); }
  // Device pixels: with a record, the device resolution; without one, GetAsPixels at aPixelsPerInch.
  TZVStyleLength GetAsDevicePixelsX(TZVStyleLength aValue, const TZVScreenAndDevice* aSaD, int aMin,
                                    int aPixelsPerInch) const;
  TZVStyleLength GetAsDevicePixelsY(TZVStyleLength aValue, const TZVScreenAndDevice* aSaD, int aMin,
                                    int aPixelsPerInch) const;
  TZVStyleLength GetAsDevicePixelsX(TZVStyleLength aValue, const TZVScreenAndDevice& aSaD, int aMin = 1) const;
  TZVStyleLength GetAsDevicePixelsY(TZVStyleLength aValue, const TZVScreenAndDevice& aSaD, int aMin = 1) const;
  // Page-setup units.
  TZVLength GetAsZVUnitsEx(TZVStyleLength aValue, TZVStyleUnits aUnits, TZVUnits aZVUnits) const;
  TZVLength GetAsZVUnits(TZVStyleLength aValue, TZVUnits aZVUnits) const {
    return GetAsZVUnitsEx(aValue, Units, aZVUnits);
  }
  TZVStyleLength ZVUnitsToUnitsEx(TZVLength aValue, TZVUnits aZVUnits, TZVStyleUnits aUnits) const;
  TZVStyleLength ZVUnitsToUnits(TZVLength aValue, TZVUnits aZVUnits) const {
    return ZVUnitsToUnitsEx(aValue, aZVUnits, Units);
  }
  TZVStyleLength ZVUnitsToStandardPixels(TZVLength aValue, TZVUnits aZVUnits) const;
  TZVLength StandardPixelsToZVUnits(TZVStyleLength aValue, TZVUnits aZVUnits) const;
  // Converts every length of the sheet and its styles, then sets Units.
  void ConvertToDifferentUnits(TZVStyleUnits aNewUnits);
  void ConvertToTwips() { ConvertToDifferentUnits(TZVStyleUnits::zvstuTwips); }
  void ConvertToPixels() { ConvertToDifferentUnits(TZVStyleUnits::zvstuPixels); }
  void ConvertToEMU() { ConvertToDifferentUnits(TZVStyleUnits::zvstuEMU); }

  // ---- layout support ----
  // The next tab stop after aX of paragraph style aParaNo, with aLimit the right limit (positions
  // along the line's direction, in device pixels of aSaD).
  TZVNextTab GetNextTab(int aParaNo, std::int32_t aX, std::int32_t aLimit, const TZVScreenAndDevice& aSaD) const;

 private:
  std::unique_ptr<TFontInfos> FTextStyles;
  std::unique_ptr<TParaInfos> FParaStyles;
  std::unique_ptr<TZVListInfos> FListStyles;
  std::unique_ptr<TZVStyleTemplateCollection> FStyleTemplates;
  TZVStyle* FMainZVStyle = nullptr;
  mutable std::unique_ptr<TZVGraphic> FInvalidPicture;
  std::vector<std::unique_ptr<IZVImageList>> FImageLists;
};

}  // namespace vlx::model
