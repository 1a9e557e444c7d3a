/*
 * Turns a page that the HTML viewer has parsed into items, paragraph styles, text styles and list
 * styles of a document. The importer resolves the base path and starts one run object, which walks
 * the page's blocks recursively: a block yields a paragraph style for its children, and text,
 * pictures, rules and tables become items as they are met. Style numbers are cached by key, which
 * holds because a run adds styles and never removes them. List state passes down by reference, and
 * anchors are used up in page order. Clipboard data loses its header first, and a single-cell
 * wrapper table is unwrapped afterwards.
 */
#include "document/formats/html/htmlviewimport.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <bitset>
#include <cmath>

#include "document/formats/registry.h"
#include "document/formats/zvf/zvfreader.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvdata.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/htmlview/htmlview.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

using namespace vlx::model;
namespace hv = vlx::htmlview;

namespace {

// Null until SetHTMLClipboard is called. Nothing here deletes the object, so the caller must keep
// it alive while it is set.
IZVHTMLClipboard* gHTMLClipboard = nullptr;

// An anchor's character position in the page and its name. Run sorts these by Pos, and ImportText
// matches them against the characters a section covers.
struct TDocPosItem {
  int Pos;
  QString ID;
};

// The list state the block walk carries.
struct TListState {
  // Index into the sheet's list styles; -1 until the first item of an outermost list makes a list
  // style.
  int ListNo = -1;
  // Depth of the list around the current block: -1 outside lists, 0 in an outermost one.
  // ImportListItem treats an item at -1 as a plain block.
  int Level = -1;
  // The number the current item would have by counting on. ImportListItem compares it with the
  // page's own number to decide whether a start value must be stored.
  int Counter = 0;
  // The levels already defined in the list style ListNo. Its 256 bits match the limit of 255 that
  // ImportListItem puts on the level.
  std::bitset<256> Used;
};

// What the text style of a font object is made from: fonts equal in these get the same style.
struct TFontKey {
  QString Name;
  int Charset = 0;
  double Size = 0;
  unsigned Style = 0;
  hv::THtColor Color = 0, BGColor = 0, HoverColor = 0, HoverBGColor = 0;
  bool HoverUnderline = false, Link = false;
  hv::ThtScript Script = hv::ThtScript::NoScript;
  // Must take in each font property that TextStyleOf reads; with one missing, two different fonts
  // would share a style. The link address counts just as present or absent, since the address
  // itself goes to the item and not to the style.
  explicit TFontKey(const hv::TFontObj& aFont)
      : Name(aFont.TheFont.Name),
        Charset(aFont.TheFont.Charset),
        Size(aFont.TheFont.Size),
        Style(aFont.TheFont.Style),
        Color(aFont.TheFont.Color),
        BGColor(aFont.TheFont.BGColor),
        HoverColor(aFont.FIArray[hv::HLFont].Color),
        HoverBGColor(aFont.FIArray[hv::HLFont].BGColor),
        HoverUnderline(aFont.FIArray[hv::HLFont].Underline),
        Link(!aFont.GetURL().isEmpty()),
        Script(aFont.SScript) {}
  bool operator==(const TFontKey&) const = default;
};
// Covers the same fields as the comparison. A field added to the key belongs here too, or fonts
// that differ in it alone would all land in one bucket.
size_t qHash(const TFontKey& aKey, size_t aSeed = 0) {
  return qHashMulti(aSeed, aKey.Name, aKey.Charset, aKey.Size, aKey.Style, aKey.Color, aKey.BGColor, aKey.HoverColor,
                    aKey.HoverBGColor, aKey.HoverUnderline, aKey.Link, static_cast<int>(aKey.Script));
}

// What the paragraph style of a block is made from, with the style it starts from: blocks equal
// in these get the same style.
struct TBlockKey {
  // The paragraph style the block starts from, with an index outside the sheet replaced by 0, so
  // that invalid parents share one entry.
  int Base = 0;
  hv::TSectionKind Kind = hv::TSectionKind::Block;
  hv::ThtJustify Justify = hv::ThtJustify::NoJustify;  // of a table block
  hv::TMarginArray Margins{};
  std::array<hv::TMargVariant, 4> Stated;  // the margins as the page states them
  // Needed beside the stated margins: MarginOf resolves margins given as text with these two
  // sizes, so the same text can mean different lengths in two blocks.
  int EmSize = 0, ExSize = 0;
  int OutlineLevel = 0;
  bool HasBorderStyle = false, KeepIntact = false;
  bool operator==(const TBlockKey&) const = default;
};
size_t qHash(const TBlockKey& aKey, size_t aSeed = 0) {
  aSeed = qHashRange(aKey.Margins.begin(), aKey.Margins.end(), aSeed);
  for (const hv::TMargVariant& stated : aKey.Stated) {
    // The leading 0 or 1 separates a margin held as a number from one held as text before the
    // value itself is mixed in.
    if (const int* i = std::get_if<int>(&stated)) aSeed = qHashMulti(aSeed, 0, *i);
    else aSeed = qHashMulti(aSeed, 1, std::get<QString>(stated));
  }
  return qHashMulti(aSeed, aKey.Base, static_cast<int>(aKey.Kind), static_cast<int>(aKey.Justify), aKey.EmSize,
                    aKey.ExSize, aKey.OutlineLevel, aKey.HasBorderStyle, aKey.KeepIntact);
}

// What a paragraph of text changes in the style of its block.
struct TParaKey {
  // The block's paragraph style that the text of a section starts from.
  int Base = 0;
  TZVAlignment Alignment = TZVAlignment::zvaLeft;
  TZVStyleLength FirstIndent = 0;
  TZVBiDiMode Direction = TZVBiDiMode::zvbdUnspecified;
  bool NoWrap = false;
  bool operator==(const TParaKey&) const = default;
};
// Line spacing is not part of the key, because ImportText gives each style made from it a spacing
// of 100 percent.
size_t qHash(const TParaKey& aKey, size_t aSeed = 0) {
  return qHashMulti(aSeed, aKey.Base, static_cast<int>(aKey.Alignment), aKey.FirstIndent,
                    static_cast<int>(aKey.Direction), aKey.NoWrap);
}

TZVAlignment AlignmentOf(hv::ThtJustify aJustify) {
  switch (aJustify) {
    case hv::ThtJustify::Centered: return TZVAlignment::zvaCenter;
    case hv::ThtJustify::Right: return TZVAlignment::zvaRight;
    case hv::ThtJustify::FullJustify: return TZVAlignment::zvaJustify;
    // Takes in left as well as NoJustify, so a block that states nothing is set to the left.
    default: return TZVAlignment::zvaLeft;
  }
}

// The margin array stores styles, widths and colours as plain numbers, and these helpers pick the
// entry of one side. aSide must be 0 to 3 and is not checked.
hv::ThtBorderStyle SideStyle(const hv::TMarginArray& m, int aSide) {
  static const hv::ThtPropIndices styles[] = {hv::BorderLeftStyle, hv::BorderTopStyle, hv::BorderRightStyle,
                                              hv::BorderBottomStyle};
  return static_cast<hv::ThtBorderStyle>(m[styles[aSide]]);
}
// Sides in the order left, top, right, bottom.
int SideWidth(const hv::TMarginArray& m, int aSide) {
  static const hv::ThtPropIndices widths[] = {hv::BorderLeftWidth, hv::BorderTopWidth, hv::BorderRightWidth,
                                              hv::BorderBottomWidth};
  return m[widths[aSide]];
}
TColor SideColor(const hv::TMarginArray& m, int aSide) {
  static const hv::ThtPropIndices colors[] = {hv::BorderLeftColor, hv::BorderTopColor, hv::BorderRightColor,
                                              hv::BorderBottomColor};
  return m[colors[aSide]];
}
// Visibility depends on the style alone: a side with a style but width 0 still counts as visible.
bool SideVisible(const hv::TMarginArray& m, int aSide) { return SideStyle(m, aSide) != hv::ThtBorderStyle::bssNone; }
// Hidden sides do not count: a solid left side of 3 and a top side of 5 with style none give 3.
// The result is 0 when no side is visible.
int WidestVisibleSide(const hv::TMarginArray& m) {
  int widest = 0;
  for (int i = 0; i < 4; ++i)
    if (SideVisible(m, i)) widest = std::max(widest, SideWidth(m, i));
  return widest;
}
// Sides are tried in the order left, top, right, bottom; with none visible the caller's default
// comes back.
TColor FirstVisibleColor(const hv::TMarginArray& m, TColor aDefault) {
  for (int i = 0; i < 4; ++i)
    if (SideVisible(m, i)) return SideColor(m, i);
  return aDefault;
}

// The light and dark colours of a border as the table rules read them.
void LightAndDark(const hv::TMarginArray& m, TColor& aLight, TColor& aDark) {
  // Takes the colour from aSide, or from aFallback when aSide is hidden, or returns aNone when
  // both are. Inset and outset borders are turned into the two button colours, which ImportTable
  // later recognises as lowered and raised; other styles give the side's own colour.
  auto pick = [&](int aSide, int aFallback, bool aLight, TColor aNone) {
    int side = SideVisible(m, aSide) ? aSide : SideVisible(m, aFallback) ? aFallback : -1;
    if (side < 0) return aNone;
    const hv::ThtBorderStyle s = SideStyle(m, side);
    if (s == hv::ThtBorderStyle::bssInset) return aLight ? clBtnHighlight : clBtnShadow;
    if (s == hv::ThtBorderStyle::bssOutset) return aLight ? clBtnShadow : clBtnHighlight;
    return static_cast<TColor>(SideColor(m, side));
  };
  // Light comes from the left side or else the top, dark from the right or else the bottom. An
  // inset border gives highlight and shadow, an outset one shadow and highlight, and a solid red
  // one gives red twice.
  aLight = pick(0, 1, true, clBtnHighlight);
  aDark = pick(2, 3, false, clBtnShadow);
}

// One import run: the target, its sheet and the lists of the page's anchors and named blocks.
class TZVHTMLImport {
 public:
  // Keeps references to the importer, the target, the document and its sheet, so these must
  // outlive the run. The base path is copied.
  TZVHTMLImport(TZVHTMLViewImporter& aOwner, IZVHTMLImportTarget& aTarget, const QString& aBasePath)
      : FOwner(aOwner),
        FTarget(aTarget),
        FZVE(aTarget.HTMLImportDocument()),
        FZVS(aTarget.HTMLImportStyle()),
        FBasePath(aBasePath) {}
  void Run(const hv::ThtDocument& aDoc, bool aAppend);

 private:
  void ImportBlock(TCustomZVData& aDoc, const hv::TBlock& aBlock, TZVStyleLength aIndent, TListState& aState,
                   int aParaNo);
  void ImportChildren(TCustomZVData& aDoc, const hv::TSectionList& aList, const hv::TBlock* aOwner,
                      TZVStyleLength aIndent, TListState& aState, int aParaNo);
  int BlockParaStyle(const hv::TBlock& aBlock, int aParaNo);
  void ImportText(TCustomZVData& aDoc, const hv::TSection& aSection, bool aPrevWasText, int aParaNo);
  int TextStyleOf(const hv::TFontObj* aFont);
  void HyperlinkRule(TCustomZVData& aDoc, const QString& aURL, std::int32_t& aStyleNo, QString& aItemName,
                     QString& aTag);
  void ImportPicture(TCustomZVData& aDoc, const hv::TImageObj& aImage, int aParaNo, const hv::TFontObj* aFont);
  void ImportListItem(TCustomZVData& aDoc, const hv::TBlockLI& aItem, TZVStyleLength aIndent, TListState& aState,
                      int aParaNo);
  void ImportLine(TCustomZVData& aDoc, const hv::THorzLine& aLine, int aParaNo);
  void ImportTable(TCustomZVData& aDoc, const hv::THtmlTable& aTable, int aParaNo, const hv::TBlock* aOwner);
  void CompleteList(TZVListInfo& aList);
  // aLoadedFile: the file the picture was read from, empty when none was.
  std::unique_ptr<TZVGraphic> LoadPicture(const QString& aLocation, int aWidth, int aHeight, bool aUseInvalid,
                                          QString* aLoadedFile = nullptr);
  int AddedPara(TParaInfo& aProbe);
  int AddedText(TFontInfo& aProbe);
  TZVStyleLength Px(int aScreenPixels) const { return FZVS.HTMLPixelsToUnits(aScreenPixels); }
  TZVStyleLength MarginOf(const hv::TBlock& aBlock, hv::ThtPropIndices aIndex) const;
  // ImportClipboardData loads the page with this text as its server root. A source that starts
  // with it loses those three characters, so that GetFullFileName can put the real base path in
  // front: "Z:\a.png" becomes "a.png". Without a base path the source stays as it is.
  QString StripServerRoot(const QString& aSource) const {
    if (!FBasePath.isEmpty() && aSource.startsWith(QLatin1String("Z:\\"))) return aSource.mid(3);
    return aSource;
  }

  TZVHTMLViewImporter& FOwner;
  IZVHTMLImportTarget& FTarget;
  TCustomZVData& FZVE;
  TZVStyle& FZVS;
  QString FBasePath;
  // The number of list styles before the run. Those from this index on were added by it and are
  // the ones CompleteLists extends.
  int FListCount = 0;
  std::vector<TDocPosItem> FAnchorList;
  // Names of page blocks, keyed by the address of the block, so the entries are valid just while
  // the page stays loaded.
  QHash<const void*, QString> FTargetBlockList;
  // The first anchor not used yet. It moves forward only, which relies on sections being visited
  // in page order.
  std::size_t FAnchorIndex = 0;
  // The quick lookup by address. TextStyleOf falls back to FFontStyles when the font object is new
  // but its properties are not.
  QHash<const hv::TFontObj*, int> FTextStyles;  // the text style of each font object
  // The text style of each kind of font: styles are only added during an import, so the style
  // found for a font stays the one an equal font finds, and no probe style is made for it again.
  QHash<TFontKey, int> FFontStyles;
  // The same for the paragraph styles of blocks and of paragraphs of text.
  QHash<TBlockKey, int> FBlockStyles;
  QHash<TParaKey, int> FParaStyles;
  // Raised while ImportTable fills cells, and compared there with the nesting limit.
  int FDocDepth = 0;  // documents inside table cells
  bool FWarnedDeepTables = false;
};

// Reads the margin as the page states it: text is resolved as a CSS length, a number is taken as
// screen pixels.
TZVStyleLength TZVHTMLImport::MarginOf(const hv::TBlock& aBlock, hv::ThtPropIndices aIndex) const {
  const hv::TMargVariant& v = aBlock.MargArrayO[aIndex];
  // Lengths given as text are worked out at the sheet's own resolution, so they are converted with
  // StandardPixelsToUnits; Px, used for the numbers below, starts from screen pixels.
  if (const QString* s = std::get_if<QString>(&v))
    return FZVS.StandardPixelsToUnits(
        hv::CssLength(*s, false, 0, aBlock.FEmSize, aBlock.FExSize, 0, FZVS.UnitsPixelsPerInch));
  const int i = std::get<int>(v);
  // The special values must be sorted out before Px sees them, or they would be converted as if
  // they were real lengths. An automatic paragraph margin counts as 7 pixels, an unset or
  // automatic one as 0.
  if (i == hv::AutoParagraphMargin) return Px(7);
  if (i == hv::IntNull || i == hv::AutoMargin) return 0;
  return Px(i);
}

// Finds a style equal to the probe or adds one. Whether it was added shows in the count before and
// after, and the target is told of new styles alone.
int TZVHTMLImport::AddedPara(TParaInfo& aProbe) {
  TParaInfos& styles = FZVS.ParaStyles();
  const int before = styles.Count();
  const int index = styles.FindSuchStyleEx(0, aProbe, TZVParaInfoProperties::Full());
  if (styles.Count() > before) FTarget.HTMLImportStyleAdded(styles[index]);
  return index;
}

// The text style counterpart of AddedPara, with the same before and after count.
int TZVHTMLImport::AddedText(TFontInfo& aProbe) {
  TFontInfos& styles = FZVS.TextStyles();
  const int before = styles.Count();
  const int index = styles.FindSuchStyleEx(0, aProbe, TZVFontInfoProperties::Full());
  if (styles.Count() > before) FTarget.HTMLImportStyleAdded(styles[index]);
  return index;
}

// Works in three steps: build a key from what the style depends on, look it up, and otherwise fill
// a probe style and hand it to AddedPara. A property newly read from the block below must also go
// into TBlockKey, or different blocks would get the same cached style.
int TZVHTMLImport::BlockParaStyle(const hv::TBlock& aBlock, int aParaNo) {
  const TParaInfos& styles = FZVS.ParaStyles();
  const hv::TSectionKind kind = aBlock.Kind();
  // A class such as "h2.x" gives outline level 2, the digit after the "h". "hr" gives 0 because
  // "r" is not a digit from 1 to 6, and a class shorter than three characters gives 0 as well.
  const QString& tc = aBlock.TagClass;
  const int outlineLevel =
      tc.size() >= 3 && tc[0] == u'h' && tc[1] >= u'1' && tc[1] <= u'6' ? tc[1].unicode() - u'0' : 0;
  TBlockKey key{.Base = aParaNo >= 0 && aParaNo < styles.Count() ? aParaNo : 0,
                .Kind = kind,
                .Margins = aBlock.MargArray,
                .Stated = {aBlock.MargArrayO[hv::MarginTop], aBlock.MargArrayO[hv::MarginRight],
                           aBlock.MargArrayO[hv::MarginBottom], aBlock.MargArrayO[hv::MarginLeft]},
                .EmSize = aBlock.FEmSize,
                .ExSize = aBlock.FExSize,
                .OutlineLevel = outlineLevel,
                .HasBorderStyle = aBlock.HasBorderStyle,
                .KeepIntact = aBlock.KeepIntact};
  // Just the two table kinds carry an alignment into the style; for other blocks the key keeps its
  // default.
  if (kind == hv::TSectionKind::TableBlock) key.Justify = static_cast<const hv::TTableBlock&>(aBlock).Justify;
  else if (kind == hv::TSectionKind::TableAndCaptionBlock)
    key.Justify = static_cast<const hv::TTableAndCaptionBlock&>(aBlock).Justify;
  if (const auto same = FBlockStyles.constFind(key); same != FBlockStyles.constEnd()) return *same;
  // Made outside the sheet, so the sheet stays unchanged if an equal style already exists.
  TParaInfo s(nullptr);
  // Starts from the style of the block around this one, or from the first style for an index out
  // of range. What the code below does not set is inherited this way, for example the border of an
  // outer block.
  if (aParaNo >= 0 && aParaNo < styles.Count()) s.Assign(styles[aParaNo]);
  else if (styles.Count() > 0) s.Assign(styles[0]);
  const bool body = kind == hv::TSectionKind::BodyBlock;
  const bool tableBlock = kind == hv::TSectionKind::TableBlock || kind == hv::TSectionKind::TableAndCaptionBlock;
  const hv::TMarginArray& m = aBlock.MargArray;
  const TZVStyleLength padTop = Px(m[hv::PaddingTop]), padBottom = Px(m[hv::PaddingBottom]);
  const TZVStyleLength padLeft = Px(m[hv::PaddingLeft]), padRight = Px(m[hv::PaddingRight]);
  // The body sets no spacing or indents here; Run passes its margins to the target as page
  // margins.
  if (!body) {
    // Margin and padding are added together. Spacing is kept at 0 or more, indents are not: with
    // one unit per pixel, a margin of -10 and a padding of 4 give a space of 0 but an indent of
    // -6.
    s.SetSpaceBefore(std::max<TZVStyleLength>(0, MarginOf(aBlock, hv::MarginTop) + padTop));
    s.SetSpaceAfter(std::max<TZVStyleLength>(0, MarginOf(aBlock, hv::MarginBottom) + padBottom));
    s.SetLeftIndent(MarginOf(aBlock, hv::MarginLeft) + padLeft);
    s.SetRightIndent(MarginOf(aBlock, hv::MarginRight) + padRight);
  }
  if (outlineLevel > 0) s.SetOutlineLevel(outlineLevel);
  // Tables are left out because ImportTable reads the same margins for the table's own border; a
  // paragraph border would draw it twice.
  if (aBlock.HasBorderStyle && !tableBlock && !body) {
    // A paragraph border has one style for its four sides, so the first visible side decides.
    hv::ThtBorderStyle style = hv::ThtBorderStyle::bssNone;
    for (int side : {0, 1, 2, 3})
      if (SideVisible(m, side)) {
        style = SideStyle(m, side);
        break;
      }
    TZVBorder& border = s.Border();
    // One width serves the whole border too, so the widest visible side is taken.
    const TZVStyleLength widest = Px(WidestVisibleSide(m));
    if (style == hv::ThtBorderStyle::bssDouble) {
      border.SetStyle(TZVBorderStyle::zvbDouble);
      border.SetWidth(FZVS.StandardPixelsToUnits(1));
      // Two lines of one pixel, with the rest as the gap: with one unit per pixel, a width of 5
      // leaves 5 - 2 = 3. Thin borders still get a gap of 1.
      border.SetInternalWidth(std::max<TZVStyleLength>(1, widest - 2 * border.Width()));
    } else {
      border.SetStyle(TZVBorderStyle::zvbSingle);
      // A visible border of width 0 is raised to 1 unit.
      border.SetWidth(std::max<TZVStyleLength>(1, widest));
    }
    border.SetColor(FirstVisibleColor(m, clWindowText));
    border.BorderOffsets().SetLeft(padLeft);
    border.BorderOffsets().SetTop(padTop);
    border.BorderOffsets().SetRight(padRight);
    border.BorderOffsets().SetBottom(padBottom);
    border.VisibleBorders().SetLeft(SideVisible(m, 0));
    border.VisibleBorders().SetTop(SideVisible(m, 1));
    border.VisibleBorders().SetRight(SideVisible(m, 2));
    border.VisibleBorders().SetBottom(SideVisible(m, 3));
    // Read after the style and widths are set, since it depends on them. The border's thickness is
    // added to spaces and indents that already hold margin and padding.
    const TZVStyleLength total = border.GetTotalWidth();
    s.SetSpaceBefore(s.SpaceBefore() + total);
    s.SetSpaceAfter(s.SpaceAfter() + total);
    s.SetLeftIndent(s.LeftIndent() + total);
    s.SetRightIndent(s.RightIndent() + total);
  }
  if (aBlock.KeepIntact) {
    TZVParaOptions options = s.Options();
    options.Include(TZVParaOption::zvpaoKeepLinesTogether);
    s.SetOptions(options);
  }
  // A table is an item in its paragraph, so the alignment of its block becomes that of the
  // paragraph. Other blocks go back to left, which drops an alignment copied from the outer style;
  // ImportText sets the one of the text.
  if (kind == hv::TSectionKind::TableBlock)
    s.SetAlignment(AlignmentOf(static_cast<const hv::TTableBlock&>(aBlock).Justify));
  else if (kind == hv::TSectionKind::TableAndCaptionBlock)
    s.SetAlignment(AlignmentOf(static_cast<const hv::TTableAndCaptionBlock&>(aBlock).Justify));
  else s.SetAlignment(TZVAlignment::zvaLeft);
  // Without a colour of its own the block keeps the background copied from its base style. The
  // offsets extend the colour over the padding.
  if (!tableBlock && !body && m[hv::BackgroundColor] != hv::htClNone) {
    s.Background().SetColor(m[hv::BackgroundColor]);
    s.Background().BorderOffsets().SetLeft(padLeft);
    s.Background().BorderOffsets().SetTop(padTop);
    s.Background().BorderOffsets().SetRight(padRight);
    s.Background().BorderOffsets().SetBottom(padBottom);
  }
  const int index = AddedPara(s);
  FBlockStyles.insert(std::move(key), index);
  return index;
}

// Decides what a link turns into. With AutoHyperlinks the address becomes the item's tag as it
// stands; otherwise the document's ReadHyperlink event gets the style number, tag and name by
// reference and can change them.
void TZVHTMLImport::HyperlinkRule(TCustomZVData& aDoc, const QString& aURL, std::int32_t& aStyleNo, QString& aItemName,
                                  QString& aTag) {
  // Done before either branch, so the event already sees the number of a picture that is a link.
  if (aStyleNo == zvsPicture) aStyleNo = zvsHotPicture;
  if (FOwner.AutoHyperlinks) {
    aTag = aURL;
    return;
  }
  // Leaves an empty tag when no event handler is there to supply one.
  aTag.clear();
  if (TZVDataRootEvents* events = aDoc.RootEvents())
    events->ReadHyperlink(aDoc, aURL, QString(), TZVLoadFormat::zvlfHTML, aStyleNo, aTag, aItemName);
}

// Looks the font up by address, then by properties, and only then builds a style. Text without a
// font object gets style 0.
int TZVHTMLImport::TextStyleOf(const hv::TFontObj* aFont) {
  if (!aFont) return 0;
  const auto found = FTextStyles.constFind(aFont);
  if (found != FTextStyles.constEnd()) return *found;
  TFontKey key(*aFont);
  if (const auto same = FFontStyles.constFind(key); same != FFontStyles.constEnd()) {
    // Remembered under this address too, so the next lookup of the same object needs no key.
    FTextStyles.insert(aFont, *same);
    return *same;
  }
  // A separate collection holds the probe, so that the sheet grows only if AddedText finds no
  // equal style.
  TFontInfos probes(nullptr);
  TFontInfo& s = probes.Add();
  const TFontInfos& styles = FZVS.TextStyles();
  // Properties the page font does not supply come from the document's first text style.
  if (styles.Count() > 0) s.Assign(styles[0]);
  const hv::THtFont& f = aFont->TheFont;
  if (!f.Name.isEmpty()) s.SetFontName(f.Name);
  s.SetCharset(static_cast<TFontCharset>(f.Charset));
  // The size is passed doubled, which keeps half points: 10.5 becomes 21. The lower limit is 1.
  s.SetSizeDouble(std::max(1, static_cast<int>(std::lround(f.Size * 2))));
  TFontStyles style;
  if (f.Style & hv::fsBold) style.Include(TFontStyle::fsBold);
  if (f.Style & hv::fsItalic) style.Include(TFontStyle::fsItalic);
  if (f.Style & hv::fsUnderline) style.Include(TFontStyle::fsUnderline);
  if (f.Style & hv::fsStrikeOut) style.Include(TFontStyle::fsStrikeOut);
  s.SetStyle(style);
  s.SetColor(f.Color);
  s.SetBackColor(f.BGColor);
  const bool link = !aFont->GetURL().isEmpty();
  s.SetJump(link);
  TZVDataRootProperties* root = FZVE.RootProperties();
  // When the document uses style templates, a link is tied to the sheet's "Hyperlink" template, or
  // to -1 when there is none.
  if (link && root && root->UseStyleTemplates) {
    const TZVStyleTemplate* hyperlink = FZVS.StyleTemplates().FindItemByName(QStringLiteral("Hyperlink"));
    s.SetStyleTemplateId(hyperlink ? hyperlink->Id() : -1);
  }
  const hv::TFontInfo& hover = aFont->FIArray[hv::HLFont];
  // clNone stands for no change on hover, so a hover colour equal to the normal one is not stored.
  s.SetHoverColor(hover.Color == f.Color ? clNone : hover.Color);
  s.SetHoverBackColor(hover.BGColor == f.BGColor ? clNone : hover.BGColor);
  // Text that is already underlined needs no underline effect on hover.
  if (hover.Underline && !(f.Style & hv::fsUnderline)) {
    TZVHoverEffects effects = s.HoverEffects();
    effects.Include(TZVHoverEffect::zvheUnderline);
    s.SetHoverEffects(effects);
  }
  if (styles.Count() > 0) s.SetUnicode(styles[0].Unicode());
  // Must follow both the charset taken from the page and the Unicode flag taken from style 0,
  // because it overrides the first depending on the second. A symbol font keeps its charset.
  if (s.Unicode() && s.Charset() != SYMBOL_CHARSET) s.SetCharset(DEFAULT_CHARSET);
  if (aFont->SScript != hv::ThtScript::NoScript) {
    s.SetSubSuperScriptType(aFont->SScript == hv::ThtScript::SubSc ? TZVSubSuperScriptType::zvsssSubscript
                                                                   : TZVSubSuperScriptType::zvsssSuperScript);
    // Subscript and superscript text is stored about half as large again: a doubled size of 21
    // gives (63 + 1) / 2 = 32.
    s.SetSizeDouble((s.SizeDouble() * 3 + 1) / 2);
  }
  const int index = AddedText(s);
  FTextStyles.insert(aFont, index);
  FFontStyles.insert(std::move(key), index);
  return index;
}

// Sources are tried in turn: the application's event, then the data held in a "data:" location,
// then a file inside the base path. Returns null when none gives a picture and no placeholder is
// asked for or available.
std::unique_ptr<TZVGraphic> TZVHTMLImport::LoadPicture(const QString& aLocation, int aWidth, int aHeight,
                                                       bool aUseInvalid, QString* aLoadedFile) {
  std::unique_ptr<TZVGraphic> graphic;
  if (aLoadedFile) aLoadedFile->clear();
  bool invalid = false;
  // The event can return a picture or set invalid. For a damaged "data:" picture, invalid
  // suppresses the warning below and lets the placeholder be used.
  if (TZVDataRootEvents* events = FZVE.RootEvents())
    graphic = events->ImportPicture(aLocation, aWidth, aHeight, invalid);
  const bool dataUrl = aLocation.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
  if (!graphic && dataUrl) {
    // The text before the comma is not looked at. What follows must be base64, with tabs, spaces
    // and line breaks skipped; another character, or a missing comma, ends the attempt.
    const qsizetype comma = aLocation.indexOf(u',');
    QByteArray base64;
    bool ok = comma >= 0;
    for (qsizetype i = comma + 1; ok && i < aLocation.size(); ++i) {
      const QChar c = aLocation[i];
      if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ') continue;
      const char16_t u = c.unicode();
      ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/' ||
           u == u'=';
      base64.append(static_cast<char>(u));
    }
    if (ok) {
      // Strict decoding: wrong padding makes the whole picture fail instead of giving a part of
      // it.
      const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
      if (decoded && !decoded.decoded.isEmpty()) {
        vlx::rtl::TBytesStream stream(decoded.decoded);
        graphic = GlobalGraphicHandler().LoadFromStream(stream);
      }
    }
  } else if (!graphic) {
    // Files only inside the base path; never the network.
    QString path = ResolveLinkedPicturePath(FBasePath, aLocation);
    // The name is tried as written first, and with percent escapes decoded only if that fails:
    // "my%20pic.png" is looked up under that name and then as "my pic.png".
    if (path.isEmpty()) {
      const QString decoded = DecodeURLPercent(aLocation, false);
      if (decoded != aLocation) path = ResolveLinkedPicturePath(FBasePath, decoded);
    }
    if (!path.isEmpty()) graphic = GlobalGraphicHandler().LoadFromFile(path);
    // Filled in just for a picture read from a file, so the callers never pass on a name for one
    // that came from the event, from "data:" or from the placeholder.
    if (graphic && aLoadedFile) *aLoadedFile = path;
  }
  if (graphic) GlobalGraphicHandler().AfterImportGraphic(*graphic);
  if (!graphic && dataUrl && !invalid) {
    // Nothing to stand for: the page itself holds the picture, and it is damaged.
    FOwner.Warnings.Add(
        vlx::rtl::TReadWarningKind::Skipped, {},
        QStringLiteral("A picture given as a \"data:\" location (%1...) could not be read; it was left out")
            .arg(aLocation.left(40)));
    return nullptr;
  }
  if (!graphic && aUseInvalid) {
    // The sheet keeps its own placeholder picture, so the item gets a clone.
    if (const TZVGraphic* bad = FZVS.InvalidPicture()) graphic = GlobalGraphicHandler().Clone(bad);
  }
  return graphic;
}

// Loads the picture, makes the item its style number asks for, and sets size, spacing and link
// before adding it. The caller passes -1 as aParaNo for a picture that follows other pieces of the
// same section.
void TZVHTMLImport::ImportPicture(TCustomZVData& aDoc, const hv::TImageObj& aImage, int aParaNo,
                                  const hv::TFontObj* aFont) {
  // The marker root has to go before the name is completed, or the name would look like a full
  // path and never get the base path.
  const QString source = FOwner.GetFullFileName(StripServerRoot(aImage.FSource));
  QString loadedFile;
  std::unique_ptr<TZVGraphic> graphic = LoadPicture(source, aImage.SpecWidth, aImage.SpecHeight, true, &loadedFile);
  if (!graphic) return;
  TZVVAlign valign = TZVVAlign::zvvaBaseline;
  switch (aImage.VertAlign) {
    case hv::ThtAlignmentStyle::ATop: valign = TZVVAlign::zvvaAbsTop; break;
    case hv::ThtAlignmentStyle::AMiddle: valign = TZVVAlign::zvvaAbsMiddle; break;
    case hv::ThtAlignmentStyle::ABottom: valign = TZVVAlign::zvvaAbsBottom; break;
    case hv::ThtAlignmentStyle::ALeft: valign = TZVVAlign::zvvaLeft; break;
    case hv::ThtAlignmentStyle::ARight: valign = TZVVAlign::zvvaRight; break;
    // Without a vertical alignment of its own, a floating picture goes to the side it floats to,
    // and others stand on the baseline.
    case hv::ThtAlignmentStyle::ANone:
      valign = aImage.FFloating == hv::ThtAlignmentStyle::ALeft    ? TZVVAlign::zvvaLeft
               : aImage.FFloating == hv::ThtAlignmentStyle::ARight ? TZVVAlign::zvvaRight
                                                                   : TZVVAlign::zvvaBaseline;
      break;
    default: break;
  }
  std::int32_t styleNo = zvsPicture;
  QString name = FOwner.ImgSrcToImageName ? source : QString();
  QString tag;
  // Must come before the item is made, because a link changes styleNo to the kind of item wanted.
  if (aFont && !aFont->GetURL().isEmpty()) HyperlinkRule(aDoc, aFont->GetURL(), styleNo, name, tag);
  std::unique_ptr<TCustomZVItemInfo> made = CreateItemByStyleNo(styleNo, &aDoc);
  // The event behind HyperlinkRule can change the style number. If the result is not a picture
  // item, the picture is left out.
  auto* item = dynamic_cast<TZVGraphicItemInfo*>(made.get());
  if (!item) return;
  // Read before SetImage takes the graphic over.
  const int gw = graphic->Width(), gh = graphic->Height();
  int w = aImage.SpecWidth, h = aImage.SpecHeight;
  // A negative size means the page gave none, and the missing side follows the picture's
  // proportions: a width of 200 for a 400 by 300 picture gives a height of 150. With both missing,
  // neither is stored on the item.
  if (w < 0 && h >= 0 && gh > 0) w = static_cast<int>(std::lround(static_cast<double>(h) * gw / gh));
  if (h < 0 && w >= 0 && gw > 0) h = static_cast<int>(std::lround(static_cast<double>(w) * gh / gw));
  item->Tag = tag;
  item->SetImage(std::move(graphic), &aDoc);
  item->VAlign = valign;
  // The item has one spacing for its four sides, so the smallest is used and the outer spacings
  // take the rest. In pixels, 10 left and right with 4 above and below give a spacing of 4, an
  // outer horizontal spacing of 6 and a vertical one of 0.
  item->Spacing = Px(std::min({aImage.HSpaceL, aImage.HSpaceR, aImage.VSpaceT, aImage.VSpaceB}));
  if (w >= 0) item->ImageWidth = Px(w);
  if (h >= 0) item->ImageHeight = Px(h);
  item->OuterHSpacing = Px(static_cast<int>(std::nearbyint((aImage.HSpaceL + aImage.HSpaceR) / 2.0))) - item->Spacing;
  item->OuterVSpacing = Px(static_cast<int>(std::nearbyint((aImage.VSpaceT + aImage.VSpaceB) / 2.0))) - item->Spacing;
  item->OuterHSpacing = std::max<TZVStyleLength>(0, item->OuterHSpacing);
  item->OuterVSpacing = std::max<TZVStyleLength>(0, item->OuterVSpacing);
  // Only a file the picture was read from: the program later takes that file into its library.
  if (aDoc.GetOptions().Contains(TZVOption::zvoAssignImageFileNames) && aDoc.RootEvents() && !loadedFile.isEmpty()) {
    // Line breaks are removed so that the name passed to the event stays on one line.
    loadedFile.remove(u'\r').remove(u'\n');
    item->ImageFileName = aDoc.RootEvents()->GetImageFileName(loadedFile);
  }
  item->Alt = aImage.FAlt;
  if (aImage.OwnerBlock && aImage.OwnerBlock->HasBorderStyle)
    item->BorderColor = FirstVisibleColor(aImage.OwnerBlock->MargArray, item->BorderColor);
  // A title that repeats the alternative text is not stored as a hint.
  if (aImage.Title != aImage.FAlt) item->Hint = aImage.Title;
  item->ParaNo = aParaNo;
  aDoc.AddItem(source, std::move(made));
}

void TZVHTMLImport::ImportText(TCustomZVData& aDoc, const hv::TSection& aSection, bool aPrevWasText, int aParaNo) {
  // A named anchor in the section: the next one of the page's anchors that lies in it.
  bool checkpoint = false;
  // Anchors before the section are skipped, then at most one within it is used. The end counts as
  // inside, so an anchor right after the last character still belongs here.
  if (aSection.AnchorName) {
    const int end = aSection.StartCurs + static_cast<int>(aSection.FBuff.size());
    while (FAnchorIndex < FAnchorList.size() && FAnchorList[FAnchorIndex].Pos < aSection.StartCurs) ++FAnchorIndex;
    if (FAnchorIndex < FAnchorList.size() && FAnchorList[FAnchorIndex].Pos <= end) {
      aDoc.AddNamedCheckpoint(FAnchorList[FAnchorIndex++].ID);
      checkpoint = true;
    }
  }
  // A section gets one checkpoint from this method: the name of the section itself is used when no
  // anchor was found.
  if (!checkpoint) {
    const auto it = FTargetBlockList.constFind(&aSection);
    if (it != FTargetBlockList.constEnd()) aDoc.AddNamedCheckpoint(*it);
  }
  // Comes after the checkpoint, so that an empty section can still be the target of a link.
  if (aSection.FBuff.isEmpty()) return;
  const TParaInfos& styles = FZVS.ParaStyles();
  const TZVAlignment alignment = AlignmentOf(aSection.Justify);
  const TZVStyleLength firstIndent = Px(aSection.FirstLineIndent);
  const TZVBiDiMode direction = aSection.Direction == hv::ThtDirection::RightToLeft   ? TZVBiDiMode::zvbdRightToLeft
                                : aSection.Direction == hv::ThtDirection::LeftToRight ? TZVBiDiMode::zvbdLeftToRight
                                                                                      : TZVBiDiMode::zvbdUnspecified;
  int paraNo = aParaNo >= 0 && aParaNo < styles.Count() ? aParaNo : 0;
  const TParaInfo& base = styles[paraNo];
  // If the block's style already fits in all these points it is used directly, and no further
  // style is made.
  if (base.Alignment() != alignment || base.FirstIndent() != firstIndent || base.LineSpacing() != 100 ||
      base.LineSpacingType() != TZVLineSpacingType::zvlsPercent || base.BiDiMode() != direction ||
      base.Options().Contains(TZVParaOption::zvpaoNoWrap) != aSection.NoWrap) {
    const TParaKey key{paraNo, alignment, firstIndent, direction, aSection.NoWrap};
    if (const auto same = FParaStyles.constFind(key); same != FParaStyles.constEnd()) {
      paraNo = *same;
    } else {
      TParaInfo s(nullptr);
      // Copied before AddedPara can enlarge the collection that base refers into; base is not used
      // after that.
      s.Assign(base);
      s.SetAlignment(alignment);
      s.SetFirstIndent(firstIndent);
      s.SetBiDiMode(direction);
      // Code ("<pre>"): the model keeps every space and line break; the paragraph does not wrap.
      TZVParaOptions options = s.Options();
      if (aSection.NoWrap) options.Include(TZVParaOption::zvpaoNoWrap);
      else options.Exclude(TZVParaOption::zvpaoNoWrap);
      s.SetOptions(options);
      s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
      s.SetLineSpacing(100);
      paraNo = AddedPara(s);
      FParaStyles.insert(key, paraNo);
    }
  }
  QStringView text = aSection.FBuff;
  // Removes one trailing space at most. A section of a single space becomes empty here, and then
  // no item is added for it.
  if (text.endsWith(u' ')) text.chop(1);
  bool first = true;
  QString run;
  const hv::TFontObj* runFont = nullptr;
  // Wraps the adding of a piece. The first piece of the section gets the paragraph style and later
  // ones -1. AddParagraphMode is switched off while adding when the child before this section was
  // text too, and then put back to what it was.
  auto add = [&](auto&& aAdd) {
    const bool saved = aDoc.AddParagraphMode();
    if (aPrevWasText) aDoc.SetAddParagraphMode(false);
    aAdd(first ? paraNo : -1);
    aDoc.SetAddParagraphMode(saved);
    first = false;
  };
  // Writes the collected text as one item. It has to run before the font changes and before a
  // picture is added, or the pieces would get the wrong style or order.
  auto flush = [&]() {
    if (run.isEmpty() && !runFont) return;
    std::int32_t styleNo = TextStyleOf(runFont);
    if (run.size() == 1 && run.at(0) == QChar(8)) run.clear();  // a line break's placeholder
    QString tag, name;
    // After TextStyleOf, because the event can replace the style number found for the font.
    if (runFont && !runFont->GetURL().isEmpty()) HyperlinkRule(aDoc, runFont->GetURL(), styleNo, name, tag);
    const QString value = run;
    add([&](int aPara) { aDoc.AddNLW(value, styleNo, aPara, tag, true); });
    run.clear();
    runFont = nullptr;
  };
  // Pictures and form controls stand at an object character; the text between them and the font
  // changes goes in whole pieces.
  const auto& fonts = aSection.Fonts;
  // Font changes are ordered by position, so this cursor moves forward only. The font in force at
  // i is the entry just before it.
  auto nextFont = fonts.begin();
  const int size = static_cast<int>(text.size());
  for (int i = 0; i < size;) {
    while (nextFont != fonts.end() && nextFont->first <= i) ++nextFont;
    // Text in front of the first entry has no font and ends up with style 0.
    const hv::TFontObj* font = nextFont == fonts.begin() ? nullptr : std::prev(nextFont)->second;
    const int fontEnd = nextFont == fonts.end() ? size : std::min(size, nextFont->first);
    const qsizetype objectAt = text.sliced(i, fontEnd - i).indexOf(QChar(0xFFFC));
    // A piece ends at the next font change, the next object character or the end of the text,
    // whichever is first. When i is already at an object character, the piece is empty and the
    // code after this block handles that character.
    const int end = objectAt < 0 ? fontEnd : i + static_cast<int>(objectAt);
    if (end > i) {
      // Pieces with the same font object are joined, so text before and after a form control can
      // form one item.
      if (font != runFont && (!run.isEmpty() || runFont)) flush();
      runFont = font;
      run += text.sliced(i, end - i);
      i = end;
      continue;
    }
    const auto image = aSection.Images.find(i);
    if (image != aSection.Images.end()) {
      // The text in front of the picture must become an item first, or the picture would come
      // before it.
      flush();
      add([&](int aPara) { ImportPicture(aDoc, *image->second, aPara < 0 ? -1 : aPara, font); });
      ++i;
      continue;
    }
    if (font != runFont && (!run.isEmpty() || runFont)) flush();
    runFont = font;
    // A form control is kept as its value in square brackets, within the text around it. An object
    // character with neither picture nor control is kept as a plain character.
    const auto control = aSection.FormControls.find(i);
    if (control != aSection.FormControls.end()) run += u'[' + control->second->FValue + u']';
    else run += text[i];
    ++i;
  }
  // Writes what was collected after the last font change or picture.
  flush();
}

void TZVHTMLImport::ImportLine(TCustomZVData& aDoc, const hv::THorzLine& aLine, int aParaNo) {
  auto item = std::make_unique<TZVBreakItemInfo>(&aDoc);
  item->Color = aLine.Color;
  // A rule thinner than one unit is raised to 1, so that it stays visible.
  item->LineWidth = std::max<TZVStyleLength>(1, Px(aLine.VSize));
  // The top side of the block around the rule decides between dashed and dotted.
  const hv::ThtBorderStyle style =
      aLine.OwnerBlock ? SideStyle(aLine.OwnerBlock->MargArray, 1) : hv::ThtBorderStyle::bssNone;
  if (style == hv::ThtBorderStyle::bssDashed) item->Style = TZVBreakStyle::zvbsDashed;
  else if (style == hv::ThtBorderStyle::bssDotted) item->Style = TZVBreakStyle::zvbsDotted;
  else if (aLine.NoShade || aLine.Color != hv::htClNone) item->Style = TZVBreakStyle::zvbsLine;
  else item->Style = TZVBreakStyle::zvbs3d;
  item->ParaNo = aParaNo;
  aDoc.AddItem(QString(), std::move(item));
}

// Chooses or makes the list style for the item, imports its content as a block, and then puts the
// marker in front of the first item that this produced.
void TZVHTMLImport::ImportListItem(TCustomZVData& aDoc, const hv::TBlockLI& aItem, TZVStyleLength aIndent,
                                   TListState& aState, int aParaNo) {
  if (aState.Level < 0) {
    ImportBlock(aDoc, aItem, aIndent, aState, aParaNo);
    return;
  }
  // Deeper lists share level 255, the last bit that Used can hold.
  const int level = std::min(aState.Level, 255);
  TZVListInfos& lists = FZVS.ListStyles();
  // False for the first item of an outermost list, which leads to the branch that makes a new list
  // style.
  const bool current = aState.ListNo >= 0 && aState.ListNo < lists.Count();
  // The item's level as the current list has it; the list is copied only for a list style of its own.
  TZVListLevel lv;
  // Starting from the existing level keeps the settings not touched below, so the later comparison
  // reacts to those that the page changes.
  if (current && lists.ListAt(aState.ListNo).LevelCount() > level) lv = lists.ListAt(aState.ListNo).Level(level);
  TZVMarkerFont font;
  const hv::THtFont& f = aItem.FListFont;
  if (!f.Name.isEmpty()) font.Name = f.Name;
  font.Size = std::max(1, static_cast<int>(std::lround(f.Size)));
  font.Color = static_cast<quint32>(f.Color);
  font.Charset = f.Charset;
  font.Style = static_cast<int>(f.Style);
  // A null font name or a charset of -1 leaves the page's marker font as it is.
  auto bullet = [&](const QString& aText, const char* aFont, int aCharset) {
    lv.ListType = TZVListType::zvlstBullet;
    lv.FormatString = aText;
    if (aFont) font.Name = QString::fromLatin1(aFont);
    if (aCharset >= 0) font.Charset = aCharset;
  };
  // Qt replaces the "%1" inside by the level, so level 2 gives "%2:s.", a format that shows the
  // number of that level followed by a point.
  const QString numbered = QStringLiteral("%%1:s.").arg(level);
  switch (aItem.FListStyleType) {
    case hv::ThtBulletStyle::lbCircle: bullet(QStringLiteral("o"), "Courier New", -1); break;
    case hv::ThtBulletStyle::lbDisc: bullet(QString(QChar(0x00B7)), "Symbol", SYMBOL_CHARSET); break;
    case hv::ThtBulletStyle::lbSquare: bullet(QString(QChar(0x00A7)), "Wingdings", SYMBOL_CHARSET); break;
    case hv::ThtBulletStyle::lbBlank:
    case hv::ThtBulletStyle::lbNone: bullet(QString(), nullptr, -1); break;
    case hv::ThtBulletStyle::lbDecimal: lv.ListType = TZVListType::zvlstDecimal; break;
    case hv::ThtBulletStyle::lbLowerAlpha: lv.ListType = TZVListType::zvlstLowerAlpha; break;
    case hv::ThtBulletStyle::lbUpperAlpha: lv.ListType = TZVListType::zvlstUpperAlpha; break;
    case hv::ThtBulletStyle::lbLowerRoman: lv.ListType = TZVListType::zvlstLowerRoman; break;
    case hv::ThtBulletStyle::lbUpperRoman: lv.ListType = TZVListType::zvlstUpperRoman; break;
  }
  if (lv.ListType != TZVListType::zvlstBullet) lv.FormatString = numbered;
  lv.SetFont(&font);
  // The marker stands 24 pixels left of the text but never left of 0: an indent of 40 pixels puts
  // it at 16, one of 10 at 0.
  lv.MarkerIndent = std::max<TZVStyleLength>(0, aIndent - Px(24));
  lv.FirstIndent = 0;
  lv.LeftIndent = aIndent;
  const bool isNumbered = lv.HasNumbering();
  bool useStart = false;
  if (current && !aState.Used.test(static_cast<std::size_t>(level))) {
    // First use of this level in the current list: it is set in place. That list was added during
    // this run, since ListNo comes from the branch below, so styles the document had before are
    // not altered.
    TZVListInfo& current = lists.ListAt(aState.ListNo);
    while (current.LevelCount() <= level) current.AddLevel();
    current.Level(level) = lv;
    aState.Used.set(static_cast<std::size_t>(level));
    ++aState.Counter;
    // A start value is stored where the page's number differs from the count. For items 1, 2, 5
    // the third has a count of 3 and stores 5; a following 6 has a count of 4 and stores its
    // number as well.
    useStart = aItem.FListNumb != aState.Counter && isNumbered;
  } else if (current && lists.ListAt(aState.ListNo).LevelCount() > level &&
             lists.ListAt(aState.ListNo).Level(level).IsSimpleEqual(lv)) {
    ++aState.Counter;
    useStart = aItem.FListNumb != aState.Counter && isNumbered;
  } else {
    // A new list, or another look at a level already used: a list style of its own.
    TZVListInfos probes(nullptr);
    // Built in a separate collection from a copy of the current list, so the other levels keep
    // their look.
    TZVListInfo& temp = probes.Add();
    if (current) temp.Assign(lists.ListAt(aState.ListNo));
    while (temp.LevelCount() <= level) temp.AddLevel();
    temp.Level(level) = lv;
    temp.SetStandard(false);
    lists.Add().Assign(temp);
    aState.ListNo = lists.Count() - 1;
    lists.ListAt(aState.ListNo).SetStandard(false);
    FTarget.HTMLImportStyleAdded(lists.ListAt(aState.ListNo));
    // Only this level is final in the new list. The copied ones count as unused and are set in
    // place when next met.
    aState.Used.reset();
    aState.Used.set(static_cast<std::size_t>(level));
    // Counting starts from the page's own number, and a start value is stored unless that number
    // is 1.
    aState.Counter = aItem.FListNumb;
    useStart = aItem.FListNumb != 1 && isNumbered;
  }
  const int before = aDoc.ItemCount();
  // Remembered before the content is imported, because a list nested in the item can change
  // aState.ListNo.
  const int listNo = aState.ListNo;
  ImportBlock(aDoc, aItem, aIndent, aState, aParaNo);
  // The marker goes in at the index where the item's content begins and takes that paragraph's
  // style. An item without content adds nothing and gets no marker.
  if (aDoc.ItemCount() > before)
    aDoc.SetListMarkerInfo(before, listNo, level, aItem.FListNumb, aDoc.GetItemPara(before), useStart);
}

// Builds the table in this order: grid and spans, table colours and borders, the content of the
// cells, then the values that need totals over the cells. aOwner is the block directly around the
// table and supplies border, background and width when it has them.
void TZVHTMLImport::ImportTable(TCustomZVData& aDoc, const hv::THtmlTable& aTable, int aParaNo,
                                const hv::TBlock* aOwner) {
  // Too deep for the stored form: the cells' content follows in this document.
  if (FDocDepth + 1 >= vlx::rtl::ReadLimits().MaxDocumentNesting) {
    // With a limit of 10, tables at depths 0 to 8 are stored, which are the 9 levels the message
    // names. The flag keeps this to one warning for the whole run.
    if (!FWarnedDeepTables)
      FOwner.Warnings.Add(vlx::rtl::TReadWarningKind::Truncated, {},
                          QStringLiteral("Tables nested deeper than %1 levels: their cells' content follows in the "
                                         "table around them")
                              .arg(vlx::rtl::ReadLimits().MaxDocumentNesting - 1));
    FWarnedDeepTables = true;
    for (const hv::TCellObjRow& row : aTable.Rows)
      for (const auto& cell : row) {
        // Each cell starts with its own list state, so a list does not run on from one cell to the
        // next.
        TListState fresh;
        if (cell) ImportChildren(aDoc, cell->FCell.Items, aOwner, 0, fresh, aParaNo);
      }
    return;
  }
  // A table without rows or cells still becomes a grid of one by one.
  const int rows = std::max(1, static_cast<int>(aTable.Rows.size()));
  int cols = 1;
  for (const hv::TCellObjRow& row : aTable.Rows) cols = std::max(cols, static_cast<int>(row.size()));
  // The grid: a cell at each place that no span covers, so that a wide span costs no cells that a
  // merge would only free again. A span over a place another span covers is left out.
  auto table = std::make_unique<TZVTableItemInfo>(rows, 0, &aDoc);
  {
    std::vector<std::vector<bool>> covered(static_cast<std::size_t>(rows),
                                           std::vector<bool>(static_cast<std::size_t>(cols), false));
    struct TSpan {
      int Row, Col, ColSpan, RowSpan;
    };
    std::vector<TSpan> spans;
    for (int r = 0; r < static_cast<int>(aTable.Rows.size()); ++r) {
      const hv::TCellObjRow& row = aTable.Rows[static_cast<std::size_t>(r)];
      for (int c = 0; c < static_cast<int>(row.size()); ++c) {
        const hv::TCellObj* vc = row[static_cast<std::size_t>(c)].get();
        // Cells without a real span are skipped, as they cover no place but their own.
        if (!vc || vc->FColSpan <= 0 || vc->FRowSpan <= 0 || (vc->FColSpan == 1 && vc->FRowSpan == 1)) continue;
        if (covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
        // A span is cut at the edge of the grid: 5 columns from column 2 of 4 become 2.
        const int colSpan = std::min(vc->FColSpan, cols - c), rowSpan = std::min(vc->FRowSpan, rows - r);
        bool free = true;
        // If one place of the span is already covered, the whole span is dropped and the cell
        // stays single.
        for (int dr = 0; dr < rowSpan && free; ++dr)
          for (int dc = 0; dc < colSpan && free; ++dc)
            free = !covered[static_cast<std::size_t>(r + dr)][static_cast<std::size_t>(c + dc)];
        if (!free || (colSpan <= 1 && rowSpan <= 1)) continue;
        // The span's own place is not marked, so its cell is still created, while the places
        // beside and below it stay empty.
        for (int dr = 0; dr < rowSpan; ++dr)
          for (int dc = 0; dc < colSpan; ++dc)
            if (dr > 0 || dc > 0) covered[static_cast<std::size_t>(r + dr)][static_cast<std::size_t>(c + dc)] = true;
        spans.push_back({r, c, colSpan, rowSpan});
      }
    }
    // A place the page gives a cell for is filled below: its cell starts without the text line
    // that would only be freed again.
    TZVTableRows& grid = table->Rows();
    for (int r = 0; r < rows; ++r) {
      TZVTableRow* row = grid.Get(r);
      // Makes the places without cells. Those under a span keep no cell, which is why Cells(r, c)
      // is tested for null later on.
      row->InsertEmpty(0, cols);
      const hv::TCellObjRow* source =
          r < static_cast<int>(aTable.Rows.size()) ? &aTable.Rows[static_cast<std::size_t>(r)] : nullptr;
      for (int c = 0; c < cols; ++c) {
        if (covered[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
        if (source && c < static_cast<int>(source->size()) && (*source)[static_cast<std::size_t>(c)])
          row->Put(c, std::make_unique<TZVTableCellData>(row, TZVTableCellData::TWithoutLine{}));
        else row->Put(c, std::make_unique<TZVTableCellData>(row));
      }
    }
    // The cells have to exist before their spans can be set.
    for (const TSpan& span : spans) {
      TZVTableCellData* cell = grid.Get(span.Row)->Get(span.Col);
      cell->ColSpan = span.ColSpan;
      cell->RowSpan = span.RowSpan;
    }
  }
  const auto* ownerTable =
      aOwner && aOwner->Kind() == hv::TSectionKind::TableBlock ? static_cast<const hv::TTableBlock*>(aOwner) : nullptr;
  TColor color = clNone;
  // The background of the block around the table wins over that of the table itself.
  if (aTable.FBkGnd) color = aTable.FBkColor;
  if (ownerTable && ownerTable->BkGnd) color = ownerTable->BkColor;
  table->FColors[static_cast<int>(TZVTableColorProperty::zvtcColor)] = color;
  table->ParaNo = aParaNo;
  // Holds when the table has no owner block; otherwise the width of the owner's border replaces it
  // below.
  table->FBorderWidth = Px(aTable.BorderWidth);
  table->FCellVSpacing = table->FBorderVSpacing = Px(aTable.FCellSpacingVert);
  table->FCellHSpacing = table->FBorderHSpacing = Px(aTable.FCellSpacingHorz);
  table->FCellHPadding = table->FCellVPadding = Px(aTable.FCellPadding);
  // The horizontal entry alone decides: a dimension means tiled or stretched, depending on
  // repetition, and other kinds mean centred.
  auto backgroundStyle = [](const hv::PtPositionRec& aPos) {
    if (aPos[0].PosType == hv::ThtBackgroundPosition::bpDim)
      return aPos[0].RepeatD ? TZVItemBackgroundStyle::zvbsTiled : TZVItemBackgroundStyle::zvbsStretched;
    return TZVItemBackgroundStyle::zvbsCentered;
  };
  const bool assignNames = aDoc.GetOptions().Contains(TZVOption::zvoAssignImageFileNames) && aDoc.RootEvents();
  if (aOwner && !aOwner->BGImage.isEmpty()) {
    const QString name = FOwner.GetFullFileName(StripServerRoot(aOwner->BGImage));
    QString loadedFile;
    // No placeholder is asked for: a background that cannot be loaded is left out.
    if (std::unique_ptr<TZVGraphic> g = LoadPicture(name, -1, -1, false, &loadedFile)) {
      // The local pointer still owns the picture and frees it at the end of this block.
      table->SetBackgroundImage(g.get());
      if (assignNames && !loadedFile.isEmpty())
        table->FBackgroundImageFileName = aDoc.RootEvents()->GetImageFileName(loadedFile);
      table->SetBackgroundStyleDirect(backgroundStyle(aOwner->PRec));
    }
  }
  TColor light = clBtnHighlight, dark = clBtnShadow;
  if (aOwner) {
    const hv::TMarginArray& m = aOwner->MargArray;
    table->FBorderWidth = Px(WidestVisibleSide(m));
    LightAndDark(m, light, dark);
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcBorderLightColor)] = light;
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcBorderColor)] = dark;
    // Equal colours are tested first and mean a plain coloured border. Highlight with shadow, as
    // LightAndDark gives for inset, means lowered, and the reverse means raised; other pairs keep
    // their two colours.
    if (light == dark) table->FBorderStyle = TZVTableBorderStyle::zvtbColor;
    else if (light == clBtnHighlight && dark == clBtnShadow) table->FBorderStyle = TZVTableBorderStyle::zvtbLowered;
    else if (light == clBtnShadow && dark == clBtnHighlight) table->FBorderStyle = TZVTableBorderStyle::zvtbRaised;
    else table->FBorderStyle = TZVTableBorderStyle::zvtbRaisedColor;
    if (table->FBorderWidth > 0)
      table->SetTableVisibleBorders(SideVisible(m, 0), SideVisible(m, 1), SideVisible(m, 2), SideVisible(m, 3));
  }
  table->FCellBorderWidth = 0;
  // The starting style of the cells follows that of the table's border, and the loop below can
  // still change it.
  const bool raisedOrLowered =
      table->FBorderStyle == TZVTableBorderStyle::zvtbRaised || table->FBorderStyle == TZVTableBorderStyle::zvtbLowered;
  if (raisedOrLowered) {
    table->FCellBorderStyle = TZVTableBorderStyle::zvtbLowered;
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcCellBorderLightColor)] = light;
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcCellBorderColor)] = dark;
  } else {
    table->FCellBorderStyle = TZVTableBorderStyle::zvtbRaisedColor;
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcCellBorderLightColor)] = dark;
    table->FColors[static_cast<int>(TZVTableColorProperty::zvtcCellBorderColor)] = dark;
  }
  // Sums for the average padding. The model has one horizontal and one vertical padding for the
  // table, while the page can state them for each cell.
  std::int64_t hPadding = 0, vPadding = 0, realCells = 0;
  bool explicitPadding = false;
  const int tablePadding = aTable.FCellPadding;
  // Tables inside the cells see the higher depth. The matching decrement follows the loop.
  ++FDocDepth;
  for (int r = 0; r < static_cast<int>(aTable.Rows.size()); ++r) {
    const hv::TCellObjRow& row = aTable.Rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      if (!row[static_cast<std::size_t>(c)]) continue;
      const hv::TCellObj& vc = *row[static_cast<std::size_t>(c)];
      TZVTableCellData* cell = table->Cells(r, c);
      // A page cell at a place that a span covers has no cell in the grid, and its content is not
      // imported.
      if (!cell) continue;
      const hv::TMarginArray& m = vc.MargArray;
      // All cells share one border width, so the widest visible side of the cells is taken.
      table->FCellBorderWidth = std::max(table->FCellBorderWidth, Px(WidestVisibleSide(m)));
      // One cell with a solid left side switches the cell borders of the table to plain colour.
      // From that cell on, cells store their own border colour.
      if ((table->FCellBorderStyle == TZVTableBorderStyle::zvtbRaised ||
           table->FCellBorderStyle == TZVTableBorderStyle::zvtbLowered) &&
          SideStyle(m, 0) == hv::ThtBorderStyle::bssSolid)
        table->FCellBorderStyle = TZVTableBorderStyle::zvtbColor;
      ++realCells;
      explicitPadding = explicitPadding || vc.ExplicitPadding;
      hPadding += m[hv::PaddingLeft] + m[hv::PaddingRight];
      vPadding += m[hv::PaddingTop] + m[hv::PaddingBottom];
      const bool anyBorder = SideVisible(m, 0) || SideVisible(m, 1) || SideVisible(m, 2) || SideVisible(m, 3);
      if (anyBorder) {
        cell->VisibleBorders().SetLeft(SideVisible(m, 0));
        cell->VisibleBorders().SetTop(SideVisible(m, 1));
        cell->VisibleBorders().SetRight(SideVisible(m, 2));
        cell->VisibleBorders().SetBottom(SideVisible(m, 3));
        if (table->FCellBorderStyle == TZVTableBorderStyle::zvtbColor) {
          cell->BorderColor = FirstVisibleColor(m, clNone);
        } else if (table->FCellBorderStyle == TZVTableBorderStyle::zvtbRaisedColor) {
          // With two-coloured borders each cell gets its own pair, and a side pair without a
          // visible border leaves clNone.
          TColor cl = clNone, cd = clNone;
          LightAndDark(m, cl, cd);
          cell->BorderLightColor = cl;
          cell->BorderColor = cd;
        }
      } else {
        cell->VisibleBorders().SetLeft(false);
        cell->VisibleBorders().SetTop(false);
        cell->VisibleBorders().SetRight(false);
        cell->VisibleBorders().SetBottom(false);
      }
      if (!vc.BGImage.isEmpty()) {
        const QString name = FOwner.GetFullFileName(StripServerRoot(vc.BGImage));
        QString loadedFile;
        if (std::unique_ptr<TZVGraphic> g = LoadPicture(name, -1, -1, false, &loadedFile)) {
          cell->SetBackgroundImage(g.get());
          if (assignNames && !loadedFile.isEmpty())
            cell->BackgroundImageFileName = aDoc.RootEvents()->GetImageFileName(loadedFile);
          cell->SetBackgroundStyle(backgroundStyle(vc.FPRec));
        }
      }
      if (vc.FCell.BkGnd) cell->Color = vc.FCell.BkColor;
      cell->VAlign = vc.FVAlign == hv::ThtAlignmentStyle::ATop      ? TZVCellVAlign::zvcTop
                     : vc.FVAlign == hv::ThtAlignmentStyle::ABottom ? TZVCellVAlign::zvcBottom
                                                                    : TZVCellVAlign::zvcMiddle;
      // A percentage is stored as a negative width and the page's value is in tenths: 250 becomes
      // -25. Absolute widths are stored as positive units.
      if (vc.FSpecWd.VType == hv::TWidthType::wtPercent)
        cell->BestWidth = -static_cast<int>(std::nearbyint(vc.FSpecWd.Value / 10));
      else if (vc.FSpecWd.VType == hv::TWidthType::wtAbsolute) cell->BestWidth = Px(static_cast<int>(vc.FSpecWd.Value));
      if (vc.FSpecHt.VType == hv::TWidthType::wtAbsolute) {
        // The page's height includes the padding, so that is taken off. With a height of 50,
        // paddings of 3 and 5 and a table padding of 4, the largest of 3, 5 and 8 is 8, which
        // leaves 42. A height in percent is ignored.
        const int padding = std::max({m[hv::PaddingTop], m[hv::PaddingBottom], 2 * tablePadding});
        cell->BestHeight = Px(std::max(0, static_cast<int>(vc.FSpecHt.Value) - padding));
      }
      // Removes what the new cell came with, so that the page's content starts at item 0.
      cell->Clear();
      TListState fresh;
      ImportChildren(*cell, vc.FCell.Items, aOwner, 0, fresh, 0);
      // A cell whose content gave no items still needs one line.
      if (cell->ItemCount() == 0) cell->EmptyToOneLine(0, 0);
    }
  }
  --FDocDepth;
  // Goes over the whole grid, so places without a page cell are covered as well.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (TZVTableCellData* cell = table->Cells(r, c); cell && cell->ItemCount() == 0) cell->EmptyToOneLine(0, 0);
  if (explicitPadding && realCells > 0) {
    // Each cell added two sides, hence the 2: three cells with 4 left and 4 right give 24 / 6 = 4.
    // Without a padding stated by a cell, the table's own padding set earlier stays.
    table->FCellHPadding = Px(static_cast<int>(std::nearbyint(static_cast<double>(hPadding) / (2.0 * realCells))));
    table->FCellVPadding = Px(static_cast<int>(std::nearbyint(static_cast<double>(vPadding) / (2.0 * realCells))));
  }
  if (ownerTable) {
    // Uses the same rule as the cells: 1000 tenths of a percent become -100.
    if (ownerTable->AsPercent) table->FBestWidth = -static_cast<int>(std::nearbyint(ownerTable->WidthAttr / 10));
    else table->FBestWidth = Px(static_cast<int>(ownerTable->WidthAttr));
  }
  aDoc.AddItem(QString(), std::move(table));
}

// Sends each child to the method for its kind and decides how much of the list state it sees.
// aParaNo is the style of the block around the children, and aOwner is that block.
void TZVHTMLImport::ImportChildren(TCustomZVData& aDoc, const hv::TSectionList& aList, const hv::TBlock* aOwner,
                                   TZVStyleLength aIndent, TListState& aState, int aParaNo) {
  bool prevWasText = false;
  for (const auto& child : aList) {
    const hv::TSectionBase* s = child.get();
    if (!s) continue;
    bool isText = false;
    // Told apart by their kind, not by a type check for each class.
    switch (s->Kind()) {
      case hv::TSectionKind::Section:
        ImportText(aDoc, static_cast<const hv::TSection&>(*s), prevWasText, aParaNo);
        isText = true;
        break;
      case hv::TSectionKind::TableBlock:
      case hv::TSectionKind::TableAndCaptionBlock: {
        // Tables and rules get a fresh list state, so they neither continue nor disturb the list
        // around them. Tables also start from indent 0.
        TListState fresh;
        ImportBlock(aDoc, static_cast<const hv::TBlock&>(*s), 0, fresh, aParaNo);
        break;
      }
      case hv::TSectionKind::HtmlTable:
        ImportTable(aDoc, static_cast<const hv::THtmlTable&>(*s), aParaNo, aOwner);
        break;
      case hv::TSectionKind::ListBlock: {
        // Level and counter are put back after the nested list. ListNo and Used are not, so the
        // outer list goes on with the list style the inner one ended with.
        const int level = aState.Level, counter = aState.Counter;
        // An outermost list always begins a list style of its own, even right after another list.
        if (aState.Level < 0) {
          aState.ListNo = -1;
          aState.Used.reset();
        }
        ++aState.Level;
        aState.Counter = 0;
        ImportBlock(aDoc, static_cast<const hv::TListBlock&>(*s), aIndent, aState, aParaNo);
        aState.Level = level;
        aState.Counter = counter;
        break;
      }
      case hv::TSectionKind::BlockLI:
        ImportListItem(aDoc, static_cast<const hv::TBlockLI&>(*s), aIndent, aState, aParaNo);
        break;
      case hv::TSectionKind::HRBlock: {
        TListState fresh;
        ImportBlock(aDoc, static_cast<const hv::THRBlock&>(*s), aIndent, fresh, aParaNo);
        break;
      }
      case hv::TSectionKind::Block:
      case hv::TSectionKind::BodyBlock:
        // A plain block passes the list state on, so a list item inside it still belongs to the
        // list around it.
        ImportBlock(aDoc, static_cast<const hv::TBlock&>(*s), aIndent, aState, aParaNo);
        break;
      case hv::TSectionKind::HorzLine: ImportLine(aDoc, static_cast<const hv::THorzLine&>(*s), aParaNo); break;
    }
    // Tells the next text section whether it follows text directly; see AddParagraphMode in
    // ImportText.
    prevWasText = isText;
  }
}

void TZVHTMLImport::ImportBlock(TCustomZVData& aDoc, const hv::TBlock& aBlock, TZVStyleLength aIndent,
                                TListState& aState, int aParaNo) {
  // The checkpoint has to be added before the block's items, so that it marks their beginning.
  const auto it = FTargetBlockList.constFind(&aBlock);
  if (it != FTargetBlockList.constEnd()) aDoc.AddNamedCheckpoint(*it);
  const int paraNo = BlockParaStyle(aBlock, aParaNo);
  // Children start from this block's style and from the sum of the indents around them.
  ImportChildren(aDoc, aBlock.DrawList, &aBlock, aIndent + Px(aBlock.FIndent), aState, paraNo);
}

// Extends a list style to nine levels, with the new ones following the pattern of the existing
// ones. An empty list, or one with nine or more levels, stays as it is.
void TZVHTMLImport::CompleteList(TZVListInfo& aList) {
  const int count = aList.LevelCount();
  if (count == 0 || count >= 9) return;
  // The distance between the last two levels is carried on: left indents of 40 and 80 give 120 for
  // the next. With a single level its own indent is the step.
  const TZVStyleLength step =
      count == 1 ? aList.Level(0).LeftIndent : aList.Level(count - 1).LeftIndent - aList.Level(count - 2).LeftIndent;
  bool allNumbered = true;
  for (int i = 0; i < count; ++i) allNumbered = allNumbered && aList.Level(i).HasNumbering();
  for (int i = count; i < 9; ++i) {
    // A copy rather than a reference, because AddLevel changes the collection it comes from.
    const TZVListLevel previous = aList.Level(i - 1);
    TZVListLevel& lv = aList.AddLevel();
    lv = previous;
    lv.LeftIndent = previous.LeftIndent + step;
    lv.MarkerIndent = previous.MarkerIndent + step;
    lv.FormatString = QStringLiteral("%%1:s.").arg(i);
    // Numbering continues only if each existing level is numbered. Otherwise the second level
    // becomes an "o" in Courier New and deeper ones a Wingdings bullet.
    if (allNumbered) {
      lv.ListType = TZVListType::zvlstDecimal;
    } else {
      lv.ListType = TZVListType::zvlstBullet;
      TZVMarkerFont font = lv.Font();
      if (i == 1) {
        lv.FormatString = QStringLiteral("o");
        font.Name = QStringLiteral("Courier New");
      } else {
        lv.FormatString = QString(QChar(0x00A7));
        font.Name = QStringLiteral("Wingdings");
        font.Charset = SYMBOL_CHARSET;
      }
      lv.SetFont(&font);
    }
  }
}

// Prepares the target, collects the page's names, sets page colour, background and margins, and
// then imports the bodies. When appending, the target's content, colour, background and margins
// are left alone.
void TZVHTMLImport::Run(const hv::ThtDocument& aDoc, bool aAppend) {
  FListCount = FZVS.ListStyles().Count();
  if (!aAppend) {
    FTarget.SetHTMLImportBackground(TZVBackgroundStyle::bsNoBitmap, nullptr);
    FTarget.ClearHTMLImportDocument();
  }
  // Names fall into two groups: those at a character position go to the anchor list, those on a
  // block go to the map under its address. A block with several names keeps the first.
  for (const auto& [id, object] : aDoc.IDNameList) {
    if (const auto* anchor = dynamic_cast<const hv::TChPosObj*>(object)) FAnchorList.push_back({anchor->FChPos, id});
    else if (dynamic_cast<const hv::TSectionBase*>(object) && !FTargetBlockList.contains(object))
      FTargetBlockList.insert(object, id);
  }
  // ImportText walks the anchors once from front to back, so they must be in order. The stable
  // sort keeps names at the same position in the page's order.
  std::stable_sort(FAnchorList.begin(), FAnchorList.end(),
                   [](const TDocPosItem& a, const TDocPosItem& b) { return a.Pos < b.Pos; });
  FAnchorIndex = 0;
  if (!aAppend) {
    const TColor color = aDoc.BackGround == hv::htClNone ? clWindow : aDoc.BackGround;
    // clNone as the target's colour means it has none of its own, and then the colour goes to the
    // style sheet.
    if (FTarget.HTMLImportColor() == clNone) FZVS.Color = color;
    else FTarget.SetHTMLImportColor(color);
    if (!aDoc.BackgroundImageName.isEmpty()) {
      using P = hv::ThtBackgroundPosition;
      const hv::PositionRec& x = aDoc.BackgroundImagePosition[0];
      const hv::PositionRec& y = aDoc.BackgroundImagePosition[1];
      TZVBackgroundStyle style;
      auto is = [](const hv::PositionRec& r, P a, P b) { return r.PosType == a || r.PosType == b; };
      // The tests run from strong to weak: centring on either axis wins, then dimensions choose
      // between stretched and the two tiled styles, and what is left is one of the four corners.
      if (is(x, P::bpCenter, P::bpPercent) || is(y, P::bpCenter, P::bpPercent)) style = TZVBackgroundStyle::bsCentered;
      else if (x.PosType == P::bpDim || y.PosType == P::bpDim)
        style = !x.RepeatD && !y.RepeatD ? TZVBackgroundStyle::bsStretched
                : x.Fixed || y.Fixed     ? TZVBackgroundStyle::bsTiled
                                         : TZVBackgroundStyle::bsTiledAndScrolled;
      else if (is(x, P::bpTop, P::bpLeft))
        style = (is(y, P::bpTop, P::bpCenter) || y.PosType == P::bpLeft) ? TZVBackgroundStyle::bsTopLeft
                                                                         : TZVBackgroundStyle::bsBottomLeft;
      else style = is(y, P::bpTop, P::bpLeft) ? TZVBackgroundStyle::bsTopRight : TZVBackgroundStyle::bsBottomRight;
      const QString name = FOwner.GetFullFileName(StripServerRoot(aDoc.BackgroundImageName));
      if (std::unique_ptr<TZVGraphic> g = LoadPicture(name, -1, -1, false))
        FTarget.SetHTMLImportBackground(style, std::move(g));
    }
  }
  // Held until Run returns, so it also spans the completion of the lists at the end.
  TZVMarkerRecountLock recount(FZVE);
  for (const auto& section : aDoc.Sections) {
    if (section->Kind() != hv::TSectionKind::BodyBlock) continue;
    const auto* body = static_cast<const hv::TBodyBlock*>(section.get());
    if (!aAppend) {
      const hv::TMarginArray& m = body->MargArray;
      auto margin = [&](hv::ThtPropIndices aIndex, int aDefault) {
        // An automatic margin takes the importer's default, and a negative one becomes 0.
        return m[aIndex] == hv::AutoMargin ? aDefault : FZVS.HTMLPixelsToStandardPixels(std::max(0, m[aIndex]));
      };
      FTarget.SetHTMLImportMargins(
          margin(hv::MarginLeft, FOwner.DefaultHMargin), margin(hv::MarginRight, FOwner.DefaultHMargin),
          margin(hv::MarginTop, FOwner.DefaultVMargin), margin(hv::MarginBottom, FOwner.DefaultVMargin));
    }
    // Each body begins outside lists, at indent 0 and with paragraph style 0.
    TListState fresh;
    ImportBlock(FZVE, *body, 0, fresh, 0);
  }
  if (FOwner.CompleteLists)
    for (int i = FListCount; i < FZVS.ListStyles().Count(); ++i) CompleteList(FZVS.ListStyles().ListAt(i));
}

// The digits after aField in the header; false when the field is missing.
bool HeaderNumber(const QByteArray& aData, const char* aField, std::int64_t& aValue) {
  // Finds the first place where the field name occurs. aValue is changed only on success, so the
  // caller's starting value survives a missing field.
  const qsizetype at = aData.indexOf(aField);
  if (at < 0) return false;
  qsizetype i = at + static_cast<qsizetype>(std::strlen(aField));
  bool negative = false;
  // A minus sign is accepted because ImportClipboardData treats negative offsets as not given.
  if (i < aData.size() && aData[i] == '-') {
    negative = true;
    ++i;
  }
  std::int64_t v = 0;
  // Reading stops after 12 digits, so the sum cannot overflow 64 bits.
  const qsizetype start = i;
  while (i < aData.size() && aData[i] >= '0' && aData[i] <= '9' && i - start < 12) v = v * 10 + (aData[i++] - '0');
  if (i == start) return false;
  aValue = negative ? -v : v;
  return true;
}

}  // namespace

TZVHTMLImportDocumentTarget::TZVHTMLImportDocumentTarget(TCustomZVData& aData, TZVStyle& aStyle)
    : FData(aData), FStyle(aStyle) {}
TZVHTMLImportDocumentTarget::~TZVHTMLImportDocumentTarget() = default;
void TZVHTMLImportDocumentTarget::ClearHTMLImportDocument() { FData.Clear(); }
// Stored in the target's own fields for the caller to read; the document is not changed.
void TZVHTMLImportDocumentTarget::SetHTMLImportMargins(int aLeft, int aRight, int aTop, int aBottom) {
  LeftMargin = aLeft;
  RightMargin = aRight;
  TopMargin = aTop;
  BottomMargin = aBottom;
}
void TZVHTMLImportDocumentTarget::SetHTMLImportBackground(TZVBackgroundStyle aStyle,
                                                          std::unique_ptr<TZVGraphic> aBitmap) {
  BackgroundStyle = aStyle;
  // The target owns the bitmap from here on, and null removes the one it had.
  BackgroundBitmap = std::move(aBitmap);
}

void SetHTMLClipboard(IZVHTMLClipboard* aClipboard) { gHTMLClipboard = aClipboard; }
IZVHTMLClipboard* HTMLClipboard() { return gHTMLClipboard; }

TZVHTMLViewImporter::TZVHTMLViewImporter() = default;
TZVHTMLViewImporter::~TZVHTMLViewImporter() = default;

QString TZVHTMLViewImporter::NormalizeBasePath(const QString& aPath, bool aAddSlash) {
  QString path = aPath;
  if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) path = path.mid(7);
  if (path.contains(u':') && path.startsWith(u'/')) path = path.mid(1);
  if (aAddSlash && !path.isEmpty() && !path.endsWith(u'\\') && !path.endsWith(u'/')) path += u'/';
  return path;
}

QString TZVHTMLViewImporter::GetFullFileName(const QString& aFileName) const {
  const QString& name = aFileName;
  // Names that are complete are returned unchanged: a place in the page, an address with a scheme,
  // a drive path, or "data:" content.
  if (name.startsWith(u'#')) return name;
  if (name.contains(u':') && (LooksLikeURL(name) || (name.size() > 1 && name[1] == u':'))) return name;
  if (name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return name;
  QString result;
  if (name.startsWith(u'\\') || name.startsWith(u'/')) {
    // The server part of the base path: the scheme with "://" and the host.
    const qsizetype scheme = FBasePath.indexOf(QLatin1String("://"));
    // A name that starts with a slash replaces all after the host or drive: base "C:/docs/" and
    // name "/a.png" give "C:/a.png". Skipping the "://" first keeps its slashes from being taken
    // for the end of the host.
    const qsizetype from = scheme >= 0 ? scheme + 3 : 0;
    qsizetype end = FBasePath.size();
    for (qsizetype i = from; i < FBasePath.size(); ++i)
      if (FBasePath[i] == u'/' || FBasePath[i] == u'\\' || FBasePath[i] == u'?') {
        end = i;
        break;
      }
    result = FBasePath.left(end) + name;
  } else {
    result = FBasePath + name;
  }
  // The base path sets the kind of separator: if it contains "/", backslashes in the result are
  // changed to match.
  if (FBasePath.contains(u'/')) result.replace(u'\\', u'/');
  return result;
}

// The common path of the public import calls. A null viewer means the importer's own HTMLViewer,
// and the exception is raised when that is missing too.
void TZVHTMLViewImporter::Import(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget,
                                 const QString& aBasePath, bool aAppend) {
  vlx::htmlview::THtmlViewer* viewer = aViewer ? aViewer : HTMLViewer;
  if (!viewer) throw vlx::rtl::Exception(QStringLiteral("HTMLViewer is not defined"));
  FBasePath = NormalizeBasePath(aBasePath, true);
  // Clears the member when Import is left, by an exception as well, so that a path never carries
  // over to a later call.
  struct TClearBase {
    QString& Path;
    ~TClearBase() { Path.clear(); }
  } clearBase{FBasePath};
  Warnings.Clear();
  // The viewer's warnings from reading the page come first, and the run then adds its own.
  Warnings.Append(viewer->SectionList().Warnings);
  TZVHTMLImport import(*this, aTarget, FBasePath);
  import.Run(viewer->SectionList(), aAppend);
}

void TZVHTMLViewImporter::ImportHtmlViewer(IZVHTMLImportTarget& aTarget, const QString& aBasePath) {
  Import(nullptr, aTarget, aBasePath, false);
}
void TZVHTMLViewImporter::ImportHtmlViewer(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget,
                                           const QString& aBasePath) {
  Import(aViewer, aTarget, aBasePath, false);
}
void TZVHTMLViewImporter::AppendHtmlViewer(vlx::htmlview::THtmlViewer* aViewer, IZVHTMLImportTarget& aTarget,
                                           const QString& aBasePath) {
  Import(aViewer, aTarget, aBasePath, true);
}

bool TZVHTMLViewImporter::LoadFromFile(const QString& aFileName, IZVHTMLImportTarget& aTarget) {
  if (!HTMLViewer) return false;
  // Failures become a result of false, with the exception of failed assertions, which pass
  // through. By then the target may already have been cleared or partly filled.
  try {
    HTMLViewer->LoadFromFile(aFileName);
    // The file's folder is the base path, so linked pictures are looked for beside the page.
    ImportHtmlViewer(HTMLViewer, aTarget, QFileInfo(aFileName).absolutePath());
    return true;
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return false;
  }
}

void TZVHTMLViewImporter::ImportClipboardData(const QByteArray& aData, IZVHTMLImportTarget& aTarget,
                                              vlx::htmlview::THtmlViewer* aViewer) {
  vlx::htmlview::THtmlViewer* viewer = aViewer ? aViewer : HTMLViewer;
  if (!viewer) throw vlx::rtl::Exception(QStringLiteral("HTMLViewer is not defined"));
  QString basePath;
  // Data with the clipboard header is cut to the part its byte offsets name; other data is loaded
  // as a page as it stands.
  if (aData.startsWith("Version:")) {
    std::int64_t start = -1, end = -1;
    if (!HeaderNumber(aData, "StartHTML:", start) || !HeaderNumber(aData, "EndHTML:", end))
      throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
    // A negative offset means that the whole page is not given, and the fragment's offsets are
    // used instead.
    if (start < 0 || end < 0)
      if (!HeaderNumber(aData, "StartFragment:", start) || !HeaderNumber(aData, "EndFragment:", end))
        throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
    // Checked before the data is cut, because the offsets come from the data itself.
    if (start < 0 || start > end || end > aData.size()) throw vlx::rtl::EAbort(QStringLiteral("Operation aborted"));
    const qsizetype source = aData.indexOf("SourceURL:");
    // Counts only in front of the page; the same words inside its text are ignored.
    if (source >= 0 && source < start) {
      qsizetype eol = source + 10;
      while (eol < aData.size() && aData[eol] != '\r' && aData[eol] != '\n') ++eol;
      // No slash is added here, since the last part is still the page's file name, which is cut
      // off next.
      basePath = NormalizeBasePath(QString::fromUtf8(aData.mid(source + 10, eol - source - 10)).trimmed(), false);
      // Keeps all up to the last separator: "C:/docs/page.htm" gives "C:/docs/". A colon counts
      // until a separator is met, so "C:page.htm" gives "C:", and a bare file name gives an empty
      // path.
      qsizetype cut = -1;
      for (qsizetype i = 0; i < basePath.size(); ++i) {
        if (basePath[i] == u'/' || basePath[i] == u'\\') cut = i;
        else if (basePath[i] == u':' && cut < 0) cut = i;
      }
      basePath = cut >= 0 ? basePath.left(cut + 1) : QString();
    }
    const QByteArray html = aData.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start));
    const QString saved = viewer->ServerRoot;
    // A marker root for this one load; StripServerRoot recognises it in picture sources. The old
    // value is put back on both ways out.
    viewer->ServerRoot = QStringLiteral("Z:\\");
    try {
      // Clipboard HTML is UTF-8, and the byte order mark in front tells the viewer so.
      viewer->LoadFromBytes(QByteArray("\xEF\xBB\xBF") + html);
    } catch (...) {
      viewer->ServerRoot = saved;
      throw;
    }
    viewer->ServerRoot = saved;
  } else {
    viewer->LoadFromBytes(aData);
  }
  ImportHtmlViewer(viewer, aTarget, basePath);
  // A fragment wrapped in one single-cell table: the cell's content becomes the document.
  TCustomZVData& doc = aTarget.HTMLImportDocument();
  TCustomZVData* inner = &doc;
  // Goes inward as long as the only item is a table of one cell, so several wrappers are removed
  // at once.
  for (;;) {
    if (inner->ItemCount() != 1) break;
    auto* table = dynamic_cast<TZVTableItemInfo*>(inner->GetItem(0));
    if (!table || table->RowCount() != 1 || table->ColCount() != 1 || !table->Cells(0, 0)) break;
    inner = table->Cells(0, 0);
  }
  if (inner == &doc) return;
  TZVDataRootProperties* props = doc.RootProperties();
  // The options belong to the document, so they are changed for the save and then put back.
  const TZVFOptions saved = props ? props->ZVFOptions : TZVFOptions{};
  if (props) {
    // The cell uses the same style sheet as the document, so style numbers stay valid without
    // writing the styles.
    props->ZVFOptions.Exclude(TZVFOption::zvfoSaveTextStyles);
    props->ZVFOptions.Exclude(TZVFOption::zvfoSaveParaStyles);
  }
  // The cell lives inside the document that is about to be loaded, so its content must be written
  // out first.
  vlx::rtl::TBytesStream stream;
  const bool saved_ok = SaveZVFToStream(*inner, stream, false, clNone, nullptr, nullptr, false);
  if (props) props->ZVFOptions = saved;
  // If saving fails, the document keeps its wrapper table with the content in it.
  if (!saved_ok) return;
  stream.Seek(0, vlx::rtl::TSeekOrigin::soBeginning);
  TColor color = clNone;
  // Warnings from reading back this class's own output are not passed on to the importer's list.
  vlx::rtl::TReadWarnings ownOutput;
  LoadZVFFromStream(doc, stream, color, nullptr, nullptr, ownOutput);
}

bool TZVHTMLViewImporter::LoadFromClipboard(IZVHTMLImportTarget& aTarget, vlx::htmlview::THtmlViewer* aViewer) {
  QByteArray data;
  // False means there was nothing to import: no clipboard is set or it holds no HTML, and the
  // target is unchanged.
  if (!gHTMLClipboard || !gHTMLClipboard->GetHTML(data)) return false;
  ImportClipboardData(data, aTarget, aViewer);
  return true;
}

bool TZVHTMLViewImporter::LoadFromClipboard(IZVHTMLImportTarget& aTarget, bool& aUseSelection) {
  if (!HTMLViewer) return false;
  // Reached only with a viewer set; without one the caller's value stays as it was.
  aUseSelection = false;
  try {
    return LoadFromClipboard(aTarget, HTMLViewer);
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return false;
  }
}

// With this off, HyperlinkRule hands links to the document's ReadHyperlink event instead of
// storing the address as the tag.
void SetProgramHTMLImportSettings(TZVHTMLViewImporter& aImporter) { aImporter.AutoHyperlinks = false; }

void ReadHTMLDocument(vlx::rtl::TStream& aStream, const TZVDocumentRef& aDocument, const TZVHtmlReadOptions& aOptions,
                      vlx::rtl::TReadWarnings& aWarnings) {
  QByteArray bytes;
  // Reads from the current position to the end, so a caller can skip a prefix first. With nothing
  // left, an empty page is loaded.
  const std::int64_t size = aStream.Size() - aStream.Position();
  if (size > 0) {
    bytes.resize(static_cast<qsizetype>(size));
    aStream.ReadBuffer(bytes.data(), size);
  }
  // Declared before the importer, which keeps a pointer to it, so it is destroyed after the
  // importer.
  vlx::htmlview::THtmlViewer viewer;
  TZVHTMLViewImporter importer;
  importer.HTMLViewer = &viewer;
  if (aOptions.Program) SetProgramHTMLImportSettings(importer);
  TZVHTMLImportDocumentTarget target(*aDocument.Data, *aDocument.Style);
  if (aOptions.Clipboard) {
    // The base path comes from the clipboard header here, and aOptions.BasePath is not used.
    importer.ImportClipboardData(bytes, target, &viewer);
  } else {
    viewer.LoadFromBytes(bytes);
    importer.ImportHtmlViewer(&viewer, target, aOptions.BasePath);
  }
  // Reached when the import succeeds; after an exception the caller's list gets nothing from here.
  aWarnings.Append(importer.Warnings);
}

}  // namespace vlx::formats
