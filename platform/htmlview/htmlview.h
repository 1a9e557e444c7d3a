// The HTML viewer: parses a page (gumbo, after decoding its bytes), applies the user-agent defaults,
// the presentational attributes and a small cascade of the page's "<style>" rules and inline
// "style" attributes, and builds the viewer's block tree: blocks of sections of text with their font
// objects, pictures, form controls, lists, tables and horizontal lines. There is no line layout:
// lengths are screen pixels at 96 per inch as the page states them.
//
// Usage: THtmlViewer viewer; viewer.LoadFromBytes(bytes); then walk viewer.SectionList().Sections
// (the body block first). Ids of the page are in IDNameList.
//
// Cascade: type, class and id selectors, "type.class", "type#id" and comma lists; a selector with a
// combinator, attribute or pseudo-class never matches. Specificity, then order decides; inline
// style wins; presentational attributes lose to every rule. Font properties, colour, text-align,
// text-indent, white-space, list-style-type and the direction ("dir", "direction") are inherited;
// a section takes the direction and the white-space of its block.
//
// Limits: blocks nested deeper than MaxHtmlBlockNesting (platform/rtl/readlimits.h) are flattened
// into their last allowed ancestor, keeping their content; a table keeps at most MaxGridRows rows,
// MaxGridColumns columns and MaxGridCells places (later rows and cells join the last ones, spans
// are cut); the places of all the page's tables together stay linear in their cells (four a cell
// and 10,000 more for the whole page, else a table's spans are left out); each cut is a warning of
// the document (Warnings). The walk is iterative, so work and memory stay linear in the page.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/rtl/warnings.h"

namespace vlx::htmlview {

// 0x00BBGGRR; htClNone for "no colour".
using THtColor = std::int32_t;
inline constexpr THtColor htClNone = 0x1FFFFFFF;

inline constexpr int ScreenPixelsPerInch = 96;
// Margin values of MargArray and MargArrayO besides lengths.
inline constexpr int AutoMargin = -12348765;
inline constexpr int AutoParagraphMargin = -12348766;
inline constexpr int IntNull = -12345678;

enum ThtPropIndices : int {
  BackgroundColor,
  MarginTop,
  MarginRight,
  MarginBottom,
  MarginLeft,
  PaddingTop,
  PaddingRight,
  PaddingBottom,
  PaddingLeft,
  BorderTopWidth,
  BorderRightWidth,
  BorderBottomWidth,
  BorderLeftWidth,
  BorderTopColor,
  BorderRightColor,
  BorderBottomColor,
  BorderLeftColor,
  BorderTopStyle,
  BorderRightStyle,
  BorderBottomStyle,
  BorderLeftStyle,
  BorderSpacingHorz,
  BorderSpacingVert,
  PropIndexCount
};

enum class ThtBorderStyle : int {
  bssNone,
  bssSolid,
  bssInset,
  bssOutset,
  bssGroove,
  bssRidge,
  bssDashed,
  bssDotted,
  bssDouble
};
enum class ThtJustify : int { NoJustify, Left, Centered, Right, FullJustify };
enum class ThtAlignmentStyle : int { ANone, ATop, AMiddle, ABottom, ABaseline, ALeft, ARight };
enum class ThtBulletStyle : int {
  lbBlank,
  lbCircle,
  lbDecimal,
  lbDisc,
  lbLowerAlpha,
  lbLowerRoman,
  lbNone,
  lbSquare,
  lbUpperAlpha,
  lbUpperRoman
};
enum class ThtBackgroundPosition : int { bpTop, bpCenter, bpBottom, bpLeft, bpRight, bpPercent, bpDim };
enum class ThtScript : int { NoScript, SupSc, SubSc };
// The reading direction a page states ("dir", CSS "direction"); inherited.
enum class ThtDirection : int { Unspecified, LeftToRight, RightToLeft };
enum class TWidthType : int { wtNone, wtAbsolute, wtPercent };

// Integers are screen pixels or colours (by index); border styles are ThtBorderStyle values.
using TMarginArray = std::array<int, PropIndexCount>;
// As the page states it: a CSS length text, or pixels, AutoMargin, AutoParagraphMargin or IntNull.
using TMargVariant = std::variant<int, QString>;
using TMarginArrayO = std::array<TMargVariant, PropIndexCount>;

struct PositionRec {
  ThtBackgroundPosition PosType = ThtBackgroundPosition::bpDim;
  int Value = 0;  // pixels for bpDim, percent for bpPercent
  bool RepeatD = true;
  bool Fixed = false;
};
using PtPositionRec = std::array<PositionRec, 2>;  // X, then Y

struct TSpecWidth {
  double Value = 0;  // pixels, or tenths of a percent for wtPercent
  TWidthType VType = TWidthType::wtNone;
};

enum THtFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct THtFont {
  QString Name;
  int Charset = 1;     // DEFAULT_CHARSET
  double Size = 12;    // points
  unsigned Style = 0;  // THtFontStyle flags
  THtColor Color = 0;
  THtColor BGColor = htClNone;
};

// The font of one link state.
struct TFontInfo {
  THtColor Color = 0;
  THtColor BGColor = htClNone;
  bool Underline = false;
};
enum TFontInfoIndex : int { LFont, VFont, HLFont, HVFont };  // link, visited, hover link, hover visited

struct TUrlTarget {
  QString URL;
  QString Target;
};

class TFontObj {
 public:
  THtFont TheFont;
  std::array<TFontInfo, 4> FIArray{};
  ThtScript SScript = ThtScript::NoScript;
  TUrlTarget UrlTarget;
  QString GetURL() const { return UrlTarget.URL; }
};

// Anything IDNameList can name.
class TIDObject {
 public:
  virtual ~TIDObject() = default;
};

// A named character position ("<a name>", an id on an inline element).
class TChPosObj : public TIDObject {
 public:
  int FChPos = 0;
};

class TBlock;

// The class of a section, for a walk that tells them apart without a type check on each.
enum class TSectionKind : std::uint8_t {
  Section,
  Block,
  BodyBlock,
  ListBlock,
  BlockLI,
  HRBlock,
  TableBlock,
  TableAndCaptionBlock,
  HorzLine,
  HtmlTable
};

class TSectionBase : public TIDObject {
 public:
  TBlock* OwnerBlock = nullptr;
  virtual TSectionKind Kind() const = 0;
};
using TSectionList = std::vector<std::unique_ptr<TSectionBase>>;

class TFloatingObj {
 public:
  virtual ~TFloatingObj() = default;
  ThtAlignmentStyle VertAlign = ThtAlignmentStyle::ABaseline;
  ThtAlignmentStyle FFloating = ThtAlignmentStyle::ANone;  // ALeft, ARight or ANone
  int HSpaceL = 0, HSpaceR = 0, VSpaceT = 0, VSpaceB = 0;
  TBlock* OwnerBlock = nullptr;
};

class TImageObj : public TFloatingObj {
 public:
  QString FSource;     // as the page gives it (after the server root)
  int SpecWidth = -1;  // pixels, -1 when not given
  int SpecHeight = -1;
  QString FAlt, Title;
};

class TFormControlObj {
 public:
  QString FValue;
};

// A run of inline content: one paragraph's text (or one line after a line break).
class TSection : public TSectionBase {
 public:
  // U+FFFC marks a picture or a form control (found in Images, FormControls).
  QString FBuff;
  // (first position, font) in order: the font of position i is the last entry at or before i.
  std::vector<std::pair<int, TFontObj*>> Fonts;
  std::map<int, TImageObj*> Images;
  std::map<int, TFormControlObj*> FormControls;
  bool AnchorName = false;  // a named anchor lies in this section
  int StartCurs = 0;        // the document's character position of FBuff[0]
  ThtJustify Justify = ThtJustify::Left;
  int FirstLineIndent = 0;                             // pixels
  ThtDirection Direction = ThtDirection::Unspecified;  // of the block that holds the section
  bool NoWrap = false;  // that block does not wrap its lines (white-space pre or nowrap: "<pre>" code)
  TFontObj* FontAt(int aPos) const;
  TSectionKind Kind() const override { return TSectionKind::Section; }
};

class TBlock : public TSectionBase {
 public:
  TSectionList DrawList;
  TMarginArray MargArray{};
  TMarginArrayO MargArrayO{};
  bool HasBorderStyle = false;
  bool KeepIntact = false;
  QString TagClass;  // "tag.class#id"
  int FIndent = 0;   // pixels
  int FEmSize = 16, FExSize = 8;
  QString BGImage;
  PtPositionRec PRec{};
  TBlock();
  TSectionKind Kind() const override { return TSectionKind::Block; }
};
class TBodyBlock : public TBlock {
 public:
  TSectionKind Kind() const override { return TSectionKind::BodyBlock; }
};
class TListBlock : public TBlock {
 public:
  TSectionKind Kind() const override { return TSectionKind::ListBlock; }
};
class TBlockLI : public TBlock {
 public:
  int FListNumb = 1;
  ThtBulletStyle FListStyleType = ThtBulletStyle::lbDisc;
  THtFont FListFont;
  TSectionKind Kind() const override { return TSectionKind::BlockLI; }
};
class THRBlock : public TBlock {
 public:
  TSectionKind Kind() const override { return TSectionKind::HRBlock; }
};
class TTableBlock : public TBlock {
 public:
  TSectionKind Kind() const override { return TSectionKind::TableBlock; }
  double WidthAttr = 0;  // pixels, or tenths of a percent with AsPercent
  bool AsPercent = false;
  THtColor BkColor = htClNone;
  bool BkGnd = false;
  ThtJustify Justify = ThtJustify::NoJustify;
};
class TTableAndCaptionBlock : public TBlock {
 public:
  TSectionKind Kind() const override { return TSectionKind::TableAndCaptionBlock; }
  ThtJustify Justify = ThtJustify::NoJustify;
};

class THorzLine : public TSectionBase {
 public:
  TSectionKind Kind() const override { return TSectionKind::HorzLine; }
  int VSize = 2;
  THtColor Color = htClNone;
  bool NoShade = false;
};

class TCellList {
 public:
  TSectionList Items;
  bool BkGnd = false;
  THtColor BkColor = htClNone;
};

class TCellObj {
 public:
  int FColSpan = 1, FRowSpan = 1;
  TMarginArray MargArray{};
  QString BGImage;
  PtPositionRec FPRec{};
  TCellList FCell;
  ThtAlignmentStyle FVAlign = ThtAlignmentStyle::AMiddle;
  TSpecWidth FSpecWd, FSpecHt;
  bool ExplicitPadding = false;  // the page gave the cell's padding
  int GetBrdLeft() const { return MargArray[BorderLeftWidth]; }
  int GetBrdTop() const { return MargArray[BorderTopWidth]; }
  int GetBrdRight() const { return MargArray[BorderRightWidth]; }
  int GetBrdBottom() const { return MargArray[BorderBottomWidth]; }
  TCellObj();
};
// A place that a span of another cell covers holds no cell.
using TCellObjRow = std::vector<std::unique_ptr<TCellObj>>;

class THtmlTable : public TSectionBase {
 public:
  TSectionKind Kind() const override { return TSectionKind::HtmlTable; }
  std::vector<TCellObjRow> Rows;
  int BorderWidth = 0;
  int FCellPadding = 1;
  int FCellSpacingHorz = 2, FCellSpacingVert = 2;
  bool FBkGnd = false;
  THtColor FBkColor = htClNone;
};

// The laid-out document.
class ThtDocument {
 public:
  std::vector<std::pair<QString, TIDObject*>> IDNameList;
  THtColor BackGround = htClNone;
  QString BackgroundImageName;
  PtPositionRec BackgroundImagePosition{};
  TSectionList Sections;
  // Objects the sections point at.
  std::vector<std::unique_ptr<TFontObj>> FontObjs;
  std::vector<std::unique_ptr<TImageObj>> ImageObjs;
  std::vector<std::unique_ptr<TFormControlObj>> FormControlObjs;
  std::vector<std::unique_ptr<TChPosObj>> ChPosObjs;
  // What the load cut at a read limit (nesting, table size, spans).
  vlx::rtl::TReadWarnings Warnings;
  void Clear();
};

class THtmlViewer {
 public:
  THtmlViewer();
  ~THtmlViewer();
  // Decodes the bytes (byte-order mark, "<meta>" charset, else UTF-8, else Windows-1252) and loads.
  void LoadFromBytes(const QByteArray& aBytes);
  void LoadFromString(const QString& aHtml);
  // The platform's file error (EFOpenError) when the file cannot be read.
  void LoadFromFile(const QString& aFileName);
  // Prefixed to sources and links that start with "/" (the slash dropped); empty: kept as given.
  QString ServerRoot;
  ThtDocument& SectionList() { return FSectionList; }
  const ThtDocument& SectionList() const { return FSectionList; }

 private:
  ThtDocument FSectionList;
};

// The page's bytes as text: a byte-order mark, else the charset of a "<meta>" among the first
// 1024 bytes, else UTF-8 when valid, else Windows-1252.
QString DecodeHtmlBytes(const QByteArray& aBytes);

// A CSS length in pixels at aPixelsPerInch: "auto" and unknown units give aDefault; "%" is of
// aBase; a bare number is times aBase when aRelative, else itself; rounded to the even neighbour.
int CssLength(const QString& aText, bool aRelative, double aBase, double aEmSize, double aExSize, int aDefault,
              int aPixelsPerInch);

}  // namespace vlx::htmlview
