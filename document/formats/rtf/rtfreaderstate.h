// The formatting state of the RTF reader: character, paragraph, section, row and cell properties,
// borders and tabs, the group state that a group saves and restores, and the document-wide
// properties. Lengths ending in Tw are twips; colours are TColor values (clNone: no colour,
// clWindowText: the automatic colour).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/model/zvtypes.h"

namespace vlx::model {
class TZVGraphic;
}

namespace vlx::formats {

using vlx::model::TColor;

enum class TRTFrds : std::uint8_t {
  rdsNorm,
  rdsSkip,
  rdsFontTable,
  rdsStyleSheet,
  rdsColorTable,
  rdsStyleSheetEntry,
  rdsPict,
  rdsShpPict,
  rdsObject,
  rdsObjData,
  rdsBmkStart,
  rdsInfo,
  rdsAuthor,
  rdsTitle,
  rdsDocComm,
  rdsField,
  rdsFldInst,
  rdsPN,
  rdsPNTextAfter,
  rdsPNTextBefore,
  rdsPNSecLvl,
  rdsListTable,
  rdsList,
  rdsListLevel,
  rdsListName,
  rdsListLevelText,
  rdsListLevelNumbers,
  rdsLOTable,
  rdsLO,
  rdsLOLevel,
  rdsLOListLevel,
  rdsLOListLevelText,
  rdsLOListLevelNumbers,
  rdsUpr
};
enum class TRTFris : std::uint8_t { risNorm, risBin, risHex };

// rtf_bidi_Unspecified stands first, so the value-initialised BiDiMode{} fields below start
// without a direction. The other enums used with {} depend on their first value in the same way.
enum class TZVRTFBiDiMode : std::uint8_t { rtf_bidi_Unspecified, rtf_bidi_LTR, rtf_bidi_RTL };
enum class TZVRTFAlignment : std::uint8_t {
  rtf_al_Left,
  rtf_al_Right,
  rtf_al_Center,
  rtf_al_Justify,
  rtf_al_Distribute
};
enum class TZVRTFUnderlineType : std::uint8_t {
  rtf_zvut_Normal,
  rtf_zvut_Thick,
  rtf_zvut_Double,
  rtf_zvut_Dotted,
  rtf_zvut_ThickDotted,
  rtf_zvut_Dashed,
  rtf_zvut_ThickDashed,
  rtf_zvut_LongDashed,
  rtf_zvut_ThickLongDashed,
  rtf_zvut_DashDotted,
  rtf_zvut_ThickDashDotted,
  rtf_zvut_DashDotDotted,
  rtf_zvut_ThickDashDotDotted
};
// rtf_brdr_None must stay at zero: TZVRTFCharProperties::BorderType is value-initialised, and
// another first value would give new runs a border.
enum class TZVRTFBorderType : std::uint8_t {
  rtf_brdr_None,
  rtf_brdr_SingleThickness,
  rtf_brdr_DoubleThickness,
  rtf_brdr_Shadow,
  rtf_brdr_Double,
  rtf_brdr_Dot,
  rtf_brdr_Dash,
  rtf_brdr_Hairline,
  rtf_brdr_DashSmall,
  rtf_brdr_DotDash,
  rtf_brdr_DotDotDash,
  rtf_brdr_Triple,
  rtf_brdr_ThickThinSmall,
  rtf_brdr_ThinThickSmall,
  rtf_brdr_ThinThickThinSmall,
  rtf_brdr_ThickThinMed,
  rtf_brdr_ThinThickMed,
  rtf_brdr_ThinThickThinMed,
  rtf_brdr_ThickThinLarge,
  rtf_brdr_ThinThickLarge,
  rtf_brdr_ThinThickThinLarge,
  rtf_brdr_Wavy,
  rtf_brdr_DoubleWavy,
  rtf_brdr_Striped,
  rtf_brdr_Emboss,
  rtf_brdr_Engrave,
  rtf_brdr_Inset,
  rtf_brdr_Outset
};
enum class TZVRTFSScriptType : std::uint8_t { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };
enum class TZVRTFCurrentBorderType : std::uint8_t { rtf_bt_Char, rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell, rtf_bt_Other };
// The values 0 to 3 index the four-element arrays of this header (border sides, padding, spacing),
// so order and count must match them.
enum class TZVRTFSide : std::uint8_t { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom };
// The first four values have the same numbers as in TZVRTFSide and can be converted by number.
// rtf_side_All is 4, one past the end of a four-side array, so it has to be handled before any
// such conversion.
enum class TZVRTFSideEx : std::uint8_t { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom, rtf_side_All };
enum class TZVRTFParaWidowOrphanControl : std::uint8_t { rtf_woc_Default, rtf_woc_On, rtf_woc_Off };
enum class TZVRTFSectionBreakType : std::uint8_t {
  rtf_sbk_None,
  rtf_sbk_Column,
  rtf_sbk_Even,
  rtf_sbk_Odd,
  rtf_sbk_Page
};
enum class TZVRTFPageNumberFormat : std::uint8_t {
  rtf_pg_Decimal,
  rtf_pg_UpperRoman,
  rtf_pg_LowerRoman,
  rtf_pg_UpperLetter,
  rtf_pg_LowerLetter
};
enum class TZVRTFZoomKind : std::uint8_t { rtf_zk_None, rtf_zk_FullPage, rtf_zk_BestFit };
enum class TZVRTFCellMerge : std::uint8_t { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };
enum class TZVRTFVAlign : std::uint8_t { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };
enum class TZVRTFCellTextFlow : std::uint8_t { rtf_ctf_Normal, rtf_ctf_TopDown, rtf_ctf_BottomUp };
enum class TZVRTFTabAlign : std::uint8_t { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };
enum class TZVRTFTabLeader : std::uint8_t {
  rtf_tl_None,
  rtf_tl_Dot,
  rtf_tl_MiddleDot,
  rtf_tl_Hyphen,
  rtf_tl_Underline,
  rtf_tl_EqualSign
};
enum class TZVRTFHeaderFooterType : std::uint8_t {
  rtf_hf_MainText,
  rtf_hf_Header,
  rtf_hf_Footer,
  rtf_hf_HeaderL,
  rtf_hf_FooterL,
  rtf_hf_HeaderF,
  rtf_hf_FooterF
};
enum class TZVRTFParaListType : std::uint8_t {
  rtf_pn_Default,
  rtf_pn_Decimal,
  rtf_pn_LowerLetter,
  rtf_pn_UpperLetter,
  rtf_pn_LowerRoman,
  rtf_pn_UpperRoman,
  rtf_pn_Bullet
};

// Font styles of a run: bold, italic, underline, strike-out.
struct TZVRTFFontStyles {
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  bool operator==(const TZVRTFFontStyles&) const = default;
};

// The shading of aPattern over aBackground, aShading in hundredths of a percent.
TColor ShadeColor(TColor aBackground, TColor aPattern, int aShading);

struct TZVRTFBorderSide {
  TZVRTFBorderType BorderType = TZVRTFBorderType::rtf_brdr_None;
  int WidthTw = 0;
  TColor Color = 0;
  int SpaceTw = 0;
  // Only the colour differs from a newly constructed side: clNone here, 0 there. The members not
  // named take their default initialisers, so type, width and spacing go back to none and zero.
  void Reset() { *this = TZVRTFBorderSide{.Color = vlx::model::clNone}; }
  int GetTotalBorderWidthTw() const;
  int GetAdditionalSpaceTw() const;
};

// Four sides, each made when first addressed.
class TZVRTFParaBorder {
 public:
  TZVRTFBorderSide& Sides(TZVRTFSide aSide);
  // Reads a side without making it. nullptr means that the side was never addressed, which is not
  // the same as a present side of type rtf_brdr_None. The pointer refers into this object and must
  // not outlive it.
  const TZVRTFBorderSide* Side(TZVRTFSide aSide) const {
    const auto& s = FSides[static_cast<int>(aSide)];
    return s ? &*s : nullptr;
  }
  void Reset();
  bool HasStyle() const;

 private:
  std::array<std::optional<TZVRTFBorderSide>, 4> FSides;
};

struct TZVRTFTab {
  int PositionTW = 0;
  TZVRTFTabAlign Align = TZVRTFTabAlign::rtf_tab_Left;
  TZVRTFTabLeader Leader = TZVRTFTabLeader::rtf_tl_None;
  bool IsListTab = false;
};

// Which properties of a list level the RTF set explicitly.
enum class TZVRTFMarkerProp : std::uint8_t {
  // The values of this enum are bit numbers in a TZVRTFFlagSet, so there can be no more than 32 of
  // them.
  rtfmp_ListType,
  rtfmp_Alignment,
  rtfmp_Indent,
  rtfmp_Space,
  rtfmp_Start,
  rtfmp_FontIndex,
  rtfmp_Size,
  rtfmp_Color,
  rtfmp_Bold,
  rtfmp_Italic,
  rtfmp_Underline,
  rtfmp_StrikeOut
};
// Numbered from 0 again, so these flags need a set of their own: rtfmp_Numbers here and
// rtfmp_Start above are both bit 4.
enum class TZVRTFMarkerProp97 : std::uint8_t {
  rtfmp_OldStyle,
  rtfmp_Legal,
  rtfmp_NoRestart,
  rtfmp_Text,
  rtfmp_Numbers,
  rtfmp_Follow,
  rtfmp_LeftIndent,
  rtfmp_FirstIndent,
  rtfmp_TabPos
};
// A set of enum values with one bit for each. Adding rtfmp_Start (4) sets 1 << 4 = 16, and Has
// shifts that bit back down to test it. Adding a value twice changes nothing. Making the enum a
// template parameter keeps flags of different enums from being mixed.
template <class E>
struct TZVRTFFlagSet {
  std::uint32_t Bits = 0;
  bool Has(E e) const { return (Bits >> static_cast<int>(e)) & 1u; }
  void Add(E e) { Bits |= 1u << static_cast<int>(e); }
};

class TZVRTFCharProperties;

class TZVRTFCustomMarkerProperties {
 public:
  // A virtual call in a constructor reaches only this class's Reset, as the derived part does not
  // exist yet. Derived classes therefore call Reset again in their own constructors.
  TZVRTFCustomMarkerProperties() { Reset(); }
  virtual ~TZVRTFCustomMarkerProperties() = default;
  virtual void Reset();
  void AssignDefinedProperties(const TZVRTFCustomMarkerProperties& aSource);
  void UpdateFrom(const TZVRTFCharProperties& aCharProps);

  TZVRTFParaListType ListType{};
  int FontIndex = -1, IndentTw = 0, SpaceTw = 0, Start = 0;
  TZVRTFFontStyles FontStyle;
  TColor Color = vlx::model::clWindowText;
  TZVRTFAlignment Alignment{};
  // Separates a value given by the RTF from a default that happens to be equal: a Start of 0 alone
  // does not tell which it is.
  TZVRTFFlagSet<TZVRTFMarkerProp> DefinedProperties;
  int FontSize = 12;
};

// Old-style paragraph numbering (\pn).
class TZVRTFMarkerProperties : public TZVRTFCustomMarkerProperties {
 public:
  TZVRTFMarkerProperties() { Reset(); }
  void Reset() override;
  int Level = 0;
  bool Hanging = false;
  QString TextAfter, TextBefore;
};

class TZVRTFCharProperties {
 public:
  // Starts with language 0 and font index 0. The document's own defaults come in only through a
  // later Reset that is given them.
  TZVRTFCharProperties() { Reset(0, 0); }
  virtual ~TZVRTFCharProperties() = default;
  virtual void Reset(unsigned aDefLanguage, int aDefFontIndex);
  // Every field but FontName.
  virtual void Assign(const TZVRTFCharProperties& aSource);
  // The hook for derived classes with keywords of their own: this class accepts none, and its
  // ParseKeyword ignores what it gets. A class that overrides one needs to override both.
  virtual bool CanParseKeyword(const QByteArray&) const { return false; }
  virtual void ParseKeyword(const QByteArray&, int, bool) {}

  bool Hidden = false;
  bool IsProtected = false;
  TZVRTFBiDiMode BiDiMode{};
  TColor Color = vlx::model::clWindowText;
  TColor BackColor = vlx::model::clNone;
  TColor UnderlineColor = vlx::model::clNone;
  TColor BorderColor = vlx::model::clNone;
  // In half-points, as RTF counts font sizes: 24 is 12 points.
  int SizeDouble = 24;
  int FontIndex = 0;
  int CharScaleX = 100;
  int VShiftPt = 0;
  int CharSpacingTw = 0;
  int Highlight = -1;
  int SkipAnsiCount = 1;
  int StyleSheetIndex = -1;
  int BorderWidthTw = 0;
  int BorderSpacingTw = 0;
  TZVRTFFontStyles Style;
  bool AllCaps = false;  // rtf_fs_AllCaps in StyleEx
  TZVRTFSScriptType SScriptType{};
  unsigned Language = 0;
  // Not carried over by Assign, so after a copy only FontIndex tells which font the source had.
  QString FontName;
  TZVRTFUnderlineType UnderlineType{};
  TZVRTFBorderType BorderType{};
};

class TZVRTFParaProperties {
 public:
  TZVRTFParaProperties() { Reset(); }
  void Reset();
  void Finalize();
  // Both tests are needed: a paragraph may have no border object, or one in which no side has a
  // style.
  bool HasBorder() const { return Border && Border->HasStyle(); }
  // The object's presence is the answer, whatever its fields hold. Code that only reads asks here
  // first, since GetMarkerProps has to return a reference to an object.
  bool HasMarker() const { return MarkerProps != nullptr; }
  bool HasTabs() const { return !Tabs.empty(); }
  TZVRTFParaBorder& GetBorder();
  TZVRTFMarkerProperties& GetMarkerProps();
  // Deep copies of border, marker and tabs.
  TZVRTFParaProperties(const TZVRTFParaProperties& aSource) { *this = aSource; }
  // Written by hand because the unique_ptr members cannot be copied. The copy constructor runs
  // through it too, so a new field has to be added here, or copies will keep their own value for
  // it.
  TZVRTFParaProperties& operator=(const TZVRTFParaProperties& aSource);

  int LeftIndentTw = 0, RightIndentTw = 0, FirstIndentTw = 0;
  int MarkerTabTw = -1000;
  int OutlineLevel = 0;
  int SpaceBeforeTw = 0, SpaceAfterTw = 0;
  TZVRTFAlignment Alignment{};
  TZVRTFBiDiMode BiDiMode{};
  std::unique_ptr<TZVRTFParaBorder> Border;
  std::unique_ptr<TZVRTFMarkerProperties> MarkerProps;
  TZVRTFSideEx CurBorderSide{};
  // Read together with LineSpacingMulti. When that is true the unit is 1/240 of a line, so 240 is
  // single spacing and 360 is one and a half lines; otherwise it is a distance in twips.
  int LineSpacing = 240;
  bool LineSpacingMulti = true;
  bool PageBreakBefore = false;
  TColor Color = vlx::model::clNone;
  int NestingLevel = 1;
  bool InTable = false;
  // In hundredths of a percent, the unit ShadeColor takes: 2500 is 25%.
  int Shading = 0;
  TColor ForeColor = 0;
  // A position in the override table, not the number written in the RTF; -1, which that table's
  // Valid rejects, means no list.
  int ListOverrideIndex = -1;
  int ListLevel = 0;
  int StyleSheetIndex = -1;
  bool KeepLinesTogether = false, KeepWithNext = false;
  bool NoTableEv = false;
  bool NoResetLev = false;
  TZVRTFParaWidowOrphanControl WidowOrphanControl{};
  bool PageBreakPara = false;
  std::vector<TZVRTFTab> Tabs;
  bool TabsReady = false;
};

struct TZVRTFCellProperties {
  TZVRTFCellMerge HMerge{}, VMerge{};
  bool InvertWidth = false;
  int BestWidth = 0;
  TColor Color = vlx::model::clNone;
  TZVRTFVAlign VAlign{};
  // Held by value, unlike the paragraph's border, so the default copy of a cell is already a deep
  // one.
  TZVRTFParaBorder Border;
  TZVRTFSide CurBorderSide{};
  // The position of the right edge, not a width. A cell's width is the distance from the previous
  // edge: after a boundary of 1440, a boundary of 3600 makes a cell 2160 twips wide.
  int RightBoundaryTw = 0;
  TColor ForeColor = 0;
  TZVRTFCellTextFlow TextFlow{};
  int Shading = 0;
  int BestHeightTw = 0;
  void Reset();
  void ApplyShading();
};

class TZVRTFRowProperties {
 public:
  TZVRTFRowProperties() { Reset(); }
  void Reset();
  // Every field but Heading.
  void Assign(const TZVRTFRowProperties& aSource);
  void FinalizeCells();
  // The cell that cell keywords change; a definition left without cells (after a row end) gets one.
  TZVRTFCellProperties& LastCellProps() {
    // back() on an empty vector is undefined, so a cell is added first. The returned reference
    // points into the vector, and adding another cell can invalidate it.
    if (CellProps.empty()) CellProps.emplace_back();
    return CellProps.back();
  }
  // Returns the stored amount without looking at UsePadding, as GetSpacingTw does with UseSpacing;
  // the caller has to check the flag for the side itself.
  int GetPaddingTw(TZVRTFSide aSide) const { return PaddingTw[static_cast<int>(aSide)]; }
  int GetSpacingTw(TZVRTFSide aSide) const { return SpacingTw[static_cast<int>(aSide)]; }

  bool InvertWidth = false;
  // Assign leaves the target's Heading as it was but copies LastRow. The implicit copy constructor
  // copies both, so the two ways of copying a row are not interchangeable.
  bool Heading = false, LastRow = false;
  int GapHTw = 0, LeftTw = 0, HeightTw = 0, BestWidth = 0;
  TZVRTFParaBorder Border;
  TZVRTFSide CurBorderSide{};
  std::vector<TZVRTFCellProperties> CellProps;
  bool NewCellProps = true, AssumedLastCell = true;
  TZVRTFAlignment Alignment{};
  bool AlignmentDefined = false, KeepTogether = false;
  bool ZediVeruSpecial = false;
  std::array<int, 4> PaddingTw{}, SpacingTw{};
  std::array<bool, 4> UsePadding{}, UseSpacing{};
};

class TZVRTFSectionProperties {
 public:
  TZVRTFSectionProperties() { Reset(); }
  void Reset();
  // Every field but HeaderYTw and FooterYTw.
  void Assign(const TZVRTFSectionProperties& aSource);
  // The eleven default levels, made on first use.
  std::vector<TZVRTFMarkerProperties>& DefMarkerPropsList();
  // Asks without making the list. Testing DefMarkerPropsList().empty() instead would create the
  // levels and never be true.
  bool HasDefMarkerProps() const { return !FDefMarkerPropsList.empty(); }

  int ColumnCount = 1;
  TZVRTFSectionBreakType SectionBreakType = TZVRTFSectionBreakType::rtf_sbk_Page;
  int PageNumberXTw = 720, PageNumberYTw = 720;
  TZVRTFPageNumberFormat PageNumberFormat{};
  // Left out of Assign, so the target keeps its own distances. 720 twips is half an inch.
  int HeaderYTw = 720, FooterYTw = 720;
  bool HasTitlePage = false;

 private:
  std::vector<TZVRTFMarkerProperties> FDefMarkerPropsList;
};

struct TZVRTFDocProperties {
  // At 1440 twips to the inch this is 8.5 by 11 inches. With the default side margins of 1.25
  // inches, 12240 - 2 * 1800 = 8640 twips, or 6 inches, remain for text.
  int PaperWidthTw = 12240, PaperHeightTw = 15840;
  int LeftMarginTw = 1800, TopMarginTw = 1440, RightMarginTw = 1800, BottomMarginTw = 1440;
  int PageNumberStart = 1;
  bool FacingPages = false, MirrorMargins = false, Landscape = false;
  int ViewScale = 100;
  TZVRTFZoomKind ZoomKind{};
  bool FootnotePageRestart = false;
  QString Author, Comments, Title;
};

// The state of the current group.
class TZVRTFReaderState {
 public:
  TZVRTFReaderState();
  // Defined out of line because TZVGraphic is only declared here, and deleting InvalidFieldPicture
  // needs the complete type.
  ~TZVRTFReaderState();
  // No plain copies: a group is saved through Assign, which takes over the scoped fields only.
  TZVRTFReaderState(const TZVRTFReaderState&) = delete;
  TZVRTFReaderState& operator=(const TZVRTFReaderState&) = delete;
  // The scoped fields (what a group restores).
  void Assign(const TZVRTFReaderState& aSource);
  void Reset();
  TZVRTFCharProperties& CharProps() { return *FCharProps; }
  const TZVRTFCharProperties& CharProps() const { return *FCharProps; }
  TZVRTFParaProperties& ParaProps() { return FParaProps; }
  const TZVRTFParaProperties& ParaProps() const { return FParaProps; }
  TZVRTFSectionProperties& SectProps() { return FSectProps; }
  // Made on first use. Groups share the row definition until one of them changes it.
  TZVRTFRowProperties& RowProps();
  // For reading only; a default definition when none was made.
  const TZVRTFRowProperties& RowPropsView() const;
  // Also true when the definition is shared with another group, so it does not show that this
  // group made one.
  bool HasRowProps() const { return FRowProps != nullptr; }
  const QString& FieldCode() const { return FFieldCode; }

  unsigned DefLanguage = 0;
  bool InNote = false;
  TZVRTFCurrentBorderType CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Para;
  TRTFrds rds = TRTFrds::rdsNorm;
  TRTFris ris = TRTFris::risNorm;
  QString FFieldCode;
  QString BmkStartName;
  bool FieldPictureIncluded = false;
  bool FieldInserted = false;
  std::unique_ptr<vlx::model::TZVGraphic> InvalidFieldPicture;
  int DefFontNumber = 0;
  // The position in the font table that belongs to DefFontNumber. The two can differ, as RTF font
  // numbers need not follow table order; -1 is no valid position.
  int DefFontIndex = -1;
  TZVRTFHeaderFooterType HFType = TZVRTFHeaderFooterType::rtf_hf_MainText;

 private:
  // Held by pointer to the base class, so that a derived class with extra keywords can take its
  // place; the virtual destructor is needed for this.
  std::unique_ptr<TZVRTFCharProperties> FCharProps;
  TZVRTFParaProperties FParaProps;
  TZVRTFSectionProperties FSectProps;
  // Null until a row definition is needed. Change it only through RowProps(): writing to the
  // object directly would also change the row of other groups that hold the same pointer.
  std::shared_ptr<TZVRTFRowProperties> FRowProps;
};

}  // namespace vlx::formats
