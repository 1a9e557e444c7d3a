/*
 * Loads, holds and saves a report template: an ini file with fonts, page layout and flags, plus
 * .vxc files in the same folder for the cover, headers and footers. Loading resets everything
 * first, so a missing key or file leaves its default. Page settings feed a recomputation of the
 * page, body, header and footer geometry, which must follow every change to them. Font entries are
 * later applied to fonts or to text and paragraph styles, whose numbers they then remember.
 */
#include "generation/report_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "document/model/zvparastyles.h"
#include "document/model/zvtextstyles.h"
#include "generation/css_color.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/strings.h"

namespace vlx::generation {

using vlx::model::clNone;
using vlx::model::TColor;

namespace {

// Indexed by the numeric value of TVlxHorizontalAlignment for both loading and saving, so the
// order here must match the enum.
const char* const kAlignNames[] = {"left", "right", "center", "justify"};

// Missing key: aMissing; an empty value: none; a value the parser rejects: aMissing too.
TColor ReadColor(const ini::TCustomIniFile& anIni, const QString& aSection, const QString& aKey, TColor aMissing) {
  // Missing and empty differ: for a key with black as aMissing, no key gives black, while a key
  // with nothing after the equals sign gives clNone.
  if (!anIni.ValueExists(aSection, aKey)) return aMissing;
  const QString text = anIni.ReadString(aSection, aKey, QString()).trimmed();
  if (text.isEmpty()) return clNone;
  return ParseCssColor(text).value_or(aMissing);
}

int RoundEven(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

// A missing file is normal: the result is false and aBytes keeps what it held. A file that exists
// but cannot be opened throws.
bool ReadFile(const QString& aPath, QByteArray& aBytes) {
  QFile file(aPath);
  if (!file.exists()) return false;
  if (!file.open(QIODevice::ReadOnly)) throw rtl::EInOutError(QStringLiteral("Cannot open file \"%1\"").arg(aPath));
  aBytes = file.readAll();
  return true;
}

// Replaces the whole file, so empty bytes leave an empty file. A failure to make the folder shows
// up when the open fails, and a short write throws as well.
void WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
    throw rtl::EInOutError(QStringLiteral("Cannot create file \"%1\"").arg(aPath));
}

// The .vxc parts are kept beside the ini file, so moving a template means moving its folder's
// files together.
QString FolderOf(const ini::TMemIniFile& anIni) { return QFileInfo(anIni.FileName()).absolutePath() + u'/'; }

// Width, then height, in inches. An entry's index is its paper size number, so entries must not be
// reordered apart from the constants that name them. Not all are upright: Ledger is 17 by 11.
const TVlxPaperSizeInfo kPaperSizes[kVlxPaperSizeCount] = {
    {"A3", 11.6929, 16.5354},
    {"A4", 8.2677, 11.6929},
    {"A4Small", 8.2677, 11.6929},
    {"A5", 5.8267, 8.2677},
    {"B4", 9.8425, 13.8976},
    {"B5", 6.9291, 9.8425},
    {"CSheet", 17, 22},
    {"DSheet", 22, 34},
    {"Env10", 4.125, 9.5},
    {"Env11", 4.5, 10.375},
    {"Env12", 4.75, 11},
    {"Env14", 5, 11.5},
    {"EnvB4", 9.8425, 13.8976},
    {"EnvB5", 6.9291, 9.8425},
    {"EnvB6", 6.9291, 4.9212},
    {"EnvC3", 12.7559, 18.0314},
    {"EnvC4", 9.1057, 12.7559},
    {"EnvC5", 6.3779, 9.0157},
    {"EnvC6", 4.4881, 6.3779},
    {"EnvC65", 4.4881, 9.0157},
    {"EnvDL", 4.3307, 8.6614},
    {"EnvItaly", 4.3307, 9.0551},
    {"EnvMonarch", 3.875, 7.5},
    {"EnvPersonal", 3.625, 6.5},
    {"ESheet", 34, 44},
    {"Executive", 7.25, 10.5},
    {"FanfoldStdGerman", 8.5, 12},
    {"FanfoldUS", 14.875, 11},
    {"Folio", 8.5, 13},
    {"ISOB4", 9.8425, 13.8976},
    {"Ledger", 17, 11},
    {"Legal", 8.5, 14},
    {"Letter", 8.5, 11},
    {"LetterSmall", 8.5, 11},
    {"Note", 8.5, 11},
    {"ps10X14", 10, 14},
    {"ps11X17", 11, 17},
    {"Quarto", 8.4645, 10.8267},
    {"Statement", 5.5, 8.5},
    {"Tabloid", 11, 17},
    {"Custom", 0, 0},
};

}  // namespace

// --- font info ---

TVlxReportTemplateFontInfo::TVlxReportTemplateFontInfo(const QString& anItemName) : ItemName(anItemName) {}

void TVlxReportTemplateFontInfo::Reset() {
  // Assigning a fresh object restores all the defaults, the remembered style numbers included, and
  // keeps only the section name.
  TVlxReportTemplateFontInfo fresh(ItemName);
  *this = fresh;
}

void TVlxReportTemplateFontInfo::LoadFromIni(const ini::TCustomIniFile* anIniFile) {
  // The reads below pass the current fields as defaults, so without this a key missing from the
  // file would keep a value from an earlier load. It also means a null ini gives plain defaults.
  Reset();
  if (!anIniFile) return;
  const ini::TCustomIniFile& f = *anIniFile;
  const QString& s = ItemName;
  const QString align = f.ReadString(s, QStringLiteral("Align"), QStringLiteral("left"));
  // The comparison is case-sensitive and anything unknown stays left: "center" is found at index
  // 2, but "Center" gives left.
  Align = TVlxHorizontalAlignment::vhaLeft;
  for (int i = 0; i < 4; ++i)
    if (align == QLatin1String(kAlignNames[i])) Align = static_cast<TVlxHorizontalAlignment>(i);
  // The colour defaults are given here rather than taken from the fields: no background, and black
  // for border and text.
  BackgroundColor = ReadColor(f, s, QStringLiteral("BackgroundColor"), clNone);
  Bold = f.ReadBool(s, QStringLiteral("Bold"), Bold);
  BorderBottom = f.ReadBool(s, QStringLiteral("BorderBottom"), BorderBottom);
  BorderColor = ReadColor(f, s, QStringLiteral("BorderColor"), vlx::model::clBlack);
  BorderLeft = f.ReadBool(s, QStringLiteral("BorderLeft"), BorderLeft);
  BorderOffsetBottom = f.ReadInteger(s, QStringLiteral("BorderOffsetBottom"), BorderOffsetBottom);
  BorderOffsetLeft = f.ReadInteger(s, QStringLiteral("BorderOffsetLeft"), BorderOffsetLeft);
  BorderOffsetRight = f.ReadInteger(s, QStringLiteral("BorderOffsetRight"), BorderOffsetRight);
  BorderOffsetTop = f.ReadInteger(s, QStringLiteral("BorderOffsetTop"), BorderOffsetTop);
  BorderRight = f.ReadBool(s, QStringLiteral("BorderRight"), BorderRight);
  BorderSize = f.ReadInteger(s, QStringLiteral("BorderSize"), BorderSize);
  BorderTop = f.ReadBool(s, QStringLiteral("BorderTop"), BorderTop);
  Color = ReadColor(f, s, QStringLiteral("Color"), vlx::model::clBlack);
  Font = f.ReadString(s, QStringLiteral("Font"), Font);
  Italic = f.ReadBool(s, QStringLiteral("Italic"), Italic);
  // Some keys differ from their field names (LeftIndent, RightIndent, PageLeaderCharacter);
  // SaveToIni must use the same spelling or the value is lost on the next load.
  IndentLeft = f.ReadInteger(s, QStringLiteral("LeftIndent"), IndentLeft);
  LeaderChar = f.ReadString(s, QStringLiteral("PageLeaderCharacter"), LeaderChar);
  NumberingFormat = f.ReadString(s, QStringLiteral("NumberingFormat"), NumberingFormat);
  PageBreakBefore = f.ReadBool(s, QStringLiteral("PageBreakBefore"), PageBreakBefore);
  IndentRight = f.ReadInteger(s, QStringLiteral("RightIndent"), IndentRight);
  ShowPageNumber = f.ReadBool(s, QStringLiteral("ShowPageNumber"), ShowPageNumber);
  Size = f.ReadInteger(s, QStringLiteral("Size"), Size);
  SpaceAfter = f.ReadInteger(s, QStringLiteral("SpaceAfter"), SpaceAfter);
  SpaceBefore = f.ReadInteger(s, QStringLiteral("SpaceBefore"), SpaceBefore);
  Underline = f.ReadBool(s, QStringLiteral("Underline"), Underline);
}

// Writes under the keys that LoadFromIni reads; a new field has to be added to both. TextStyleNo
// and ParaStyleNo are left out, as they are set only when the entry is applied to styles.
void TVlxReportTemplateFontInfo::SaveToIni(ini::TCustomIniFile* anIniFile) const {
  if (!anIniFile) return;
  ini::TCustomIniFile& f = *anIniFile;
  const QString& s = ItemName;
  // Align is used as an array index, so it must be one of the four values named in kAlignNames.
  f.WriteString(s, QStringLiteral("Align"), QLatin1String(kAlignNames[static_cast<int>(Align)]));
  f.WriteString(s, QStringLiteral("BackgroundColor"), ColorToCssHex(BackgroundColor));
  f.WriteBool(s, QStringLiteral("Bold"), Bold);
  f.WriteBool(s, QStringLiteral("BorderBottom"), BorderBottom);
  f.WriteString(s, QStringLiteral("BorderColor"), ColorToCssHex(BorderColor));
  f.WriteBool(s, QStringLiteral("BorderLeft"), BorderLeft);
  f.WriteInteger(s, QStringLiteral("BorderOffsetBottom"), BorderOffsetBottom);
  f.WriteInteger(s, QStringLiteral("BorderOffsetLeft"), BorderOffsetLeft);
  f.WriteInteger(s, QStringLiteral("BorderOffsetRight"), BorderOffsetRight);
  f.WriteInteger(s, QStringLiteral("BorderOffsetTop"), BorderOffsetTop);
  f.WriteBool(s, QStringLiteral("BorderRight"), BorderRight);
  f.WriteInteger(s, QStringLiteral("BorderSize"), BorderSize);
  f.WriteBool(s, QStringLiteral("BorderTop"), BorderTop);
  f.WriteString(s, QStringLiteral("Color"), ColorToCssHex(Color));
  f.WriteString(s, QStringLiteral("Font"), Font);
  f.WriteBool(s, QStringLiteral("Italic"), Italic);
  f.WriteInteger(s, QStringLiteral("LeftIndent"), IndentLeft);
  f.WriteString(s, QStringLiteral("PageLeaderCharacter"), LeaderChar);
  f.WriteString(s, QStringLiteral("NumberingFormat"), NumberingFormat);
  f.WriteBool(s, QStringLiteral("PageBreakBefore"), PageBreakBefore);
  f.WriteInteger(s, QStringLiteral("RightIndent"), IndentRight);
  f.WriteBool(s, QStringLiteral("ShowPageNumber"), ShowPageNumber);
  f.WriteInteger(s, QStringLiteral("Size"), Size);
  f.WriteInteger(s, QStringLiteral("SpaceAfter"), SpaceAfter);
  f.WriteInteger(s, QStringLiteral("SpaceBefore"), SpaceBefore);
  f.WriteBool(s, QStringLiteral("Underline"), Underline);
}

void TVlxReportTemplateFontInfo::ApplyToFont(vlx::model::TCustomZVFontInfo* aFont) const {
  if (!aFont) return;
  using vlx::model::TFontStyle;
  aFont->SetColor(Color);
  aFont->SetFontName(Font);
  aFont->SetSize(Size);
  // Starts empty, so the font's earlier style is replaced: bold that was on goes off when Bold is
  // false. ApplyToTextAndParaStyle only adds.
  vlx::model::TFontStyles styles;
  styles.Set(TFontStyle::fsBold, Bold).Set(TFontStyle::fsItalic, Italic).Set(TFontStyle::fsUnderline, Underline);
  aFont->SetStyle(styles);
}

// Either style may be null and is then skipped, with its remembered number unchanged. The method
// is not const because it stores the indexes of the styles it filled, for later lookup by number.
void TVlxReportTemplateFontInfo::ApplyToTextAndParaStyle(vlx::model::TFontInfo* aTextStyle,
                                                         vlx::model::TParaInfo* aParaStyle, int anOutlineLevel,
                                                         bool isJump) {
  using vlx::model::TFontStyle;
  if (aTextStyle) {
    TextStyleNo = aTextStyle->Index();
    aTextStyle->SetFontName(Font);
    aTextStyle->SetSize(Size);
    aTextStyle->SetColor(Color);
    // Begins with the style's present flags and only adds to them, so a style that is already bold
    // stays bold when Bold is false.
    vlx::model::TFontStyles styles = aTextStyle->Style();
    if (Bold) styles.Include(TFontStyle::fsBold);
    if (Italic) styles.Include(TFontStyle::fsItalic);
    if (Underline) styles.Include(TFontStyle::fsUnderline);
    aTextStyle->SetStyle(styles);
    // False leaves the jump flag as it was; it does not clear it.
    if (isJump) aTextStyle->SetJump(true);
  }
  if (aParaStyle) {
    ParaStyleNo = aParaStyle->Index();
    // Zero or less means no outline level is given, and the one in the style stays.
    if (anOutlineLevel > 0) aParaStyle->SetOutlineLevel(anOutlineLevel);
    aParaStyle->Background().SetColor(BackgroundColor);
    vlx::model::TZVBorder& border = aParaStyle->Border();
    // The line style is always single; which sides are drawn is decided by the visible borders
    // below, so with all four false no side is marked visible.
    border.SetStyle(vlx::model::TZVBorderStyle::zvbSingle);
    border.SetColor(BorderColor);
    border.SetWidth(BorderSize);
    // The order is left, top, right, bottom.
    border.VisibleBorders().SetValues(BorderLeft, BorderTop, BorderRight, BorderBottom);
    border.BorderOffsets().SetLeft(BorderOffsetLeft);
    border.BorderOffsets().SetTop(BorderOffsetTop);
    border.BorderOffsets().SetRight(BorderOffsetRight);
    border.BorderOffsets().SetBottom(BorderOffsetBottom);
    aParaStyle->SetSpaceBefore(SpaceBefore);
    aParaStyle->SetSpaceAfter(SpaceAfter);
    // Converted by number, so both alignment enums must list left, right, center and justify in
    // the same order.
    aParaStyle->SetAlignment(static_cast<vlx::model::TZVAlignment>(static_cast<int>(Align)));
    aParaStyle->SetLeftIndent(IndentLeft);
    aParaStyle->SetRightIndent(IndentRight);
  }
}

// --- font list ---

void TVlxReportTemplateFontInfoList::Reset(int aNumberOfLevels, const QString& anItemNamePrefix) {
  // Earlier entries are destroyed, so references from GetFontInfoForItem are no longer valid.
  // Names count from 1 while indexes count from 0: with the prefix "level", item 0 reads the
  // section "level1".
  FItems.clear();
  for (int i = 1; i <= aNumberOfLevels; ++i) FItems.emplace_back(anItemNamePrefix + QString::number(i));
}

TVlxReportTemplateFontInfo& TVlxReportTemplateFontInfoList::GetFontInfoForItem(int anItemIndex) {
  // Must come before the clamp, whose upper bound would be -1 for an empty list.
  if (FItems.empty()) throw EVlxReportTemplateError(QStringLiteral("No font info in the list"));
  // An index out of range takes the nearest entry: of nine items, index 12 gives item 8 and index
  // -1 gives item 0.
  return FItems[static_cast<size_t>(std::clamp(anItemIndex, 0, Count() - 1))];
}

void TVlxReportTemplateFontInfoList::LoadFromIni(const ini::TCustomIniFile* anIniFile) {
  // A null ini leaves the items as they are, unlike the item's own LoadFromIni, which would reset
  // them. The number of items comes from Reset and not from the file.
  if (!anIniFile) return;
  for (TVlxReportTemplateFontInfo& item : FItems) item.LoadFromIni(anIniFile);
}

void TVlxReportTemplateFontInfoList::SaveToIni(ini::TCustomIniFile* anIniFile) const {
  if (!anIniFile) return;
  for (const TVlxReportTemplateFontInfo& item : FItems) item.SaveToIni(anIniFile);
}

// --- page info ---

const TVlxPaperSizeInfo& VlxPaperSize(int aValue) { return kPaperSizes[std::clamp(aValue, 0, kVlxPaperSizeCount - 1)]; }

// Ignores case. Check for -1 before passing the result to VlxPaperSize, which would clamp it to 0
// and answer A3.
int VlxPaperSizeFromName(const QString& aName) {
  for (int i = 0; i < kVlxPaperSizeCount; ++i)
    if (rtl::SameText(aName, QLatin1String(kPaperSizes[i].Name))) return i;
  return -1;
}

namespace {
const QString kConfig = QStringLiteral("config");
}

// Lengths are in units of 1/96 inch, so a margin of 80 is about 0.83 inch; only the paper width
// and height are in inches. The fields are set directly and the geometry is computed once at the
// end.
void TVlxReportTemplatePageInfo::Reset() {
  FFooterFromBottom = 40;
  FHeaderFromTop = 40;
  FLandscape = false;
  FMarginBottom = FMarginLeft = FMarginRight = FMarginTop = 80;
  FPaperSize = QStringLiteral("A4");
  FPaperWidthAsInches = FPaperHeightAsInches = 0;
  Recompute();
}

void TVlxReportTemplatePageInfo::LoadFromIni(const ini::TCustomIniFile* anIniFile) {
  // Supplies the defaults for the reads below and, with a null ini, a complete A4 layout.
  Reset();
  if (!anIniFile) return;
  const ini::TCustomIniFile& f = *anIniFile;
  FFooterFromBottom = f.ReadFloat(kConfig, QStringLiteral("FooterFromBottom"), FFooterFromBottom);
  FHeaderFromTop = f.ReadFloat(kConfig, QStringLiteral("HeaderFromTop"), FHeaderFromTop);
  FLandscape = f.ReadBool(kConfig, QStringLiteral("Landscape"), FLandscape);
  FMarginBottom = f.ReadFloat(kConfig, QStringLiteral("MarginBottom"), FMarginBottom);
  FMarginLeft = f.ReadFloat(kConfig, QStringLiteral("MarginLeft"), FMarginLeft);
  FMarginRight = f.ReadFloat(kConfig, QStringLiteral("MarginRight"), FMarginRight);
  FMarginTop = f.ReadFloat(kConfig, QStringLiteral("MarginTop"), FMarginTop);
  // The name is kept as read, even if it is not in the paper table; Recompute then takes the size
  // from PageWidth and PageHeight.
  FPaperSize = f.ReadString(kConfig, QStringLiteral("PageSize"), FPaperSize);
  FPaperWidthAsInches = f.ReadFloat(kConfig, QStringLiteral("PageWidth"), FPaperWidthAsInches);
  FPaperHeightAsInches = f.ReadFloat(kConfig, QStringLiteral("PageHeight"), FPaperHeightAsInches);
  // The reads bypass the setters, so without this the geometry would still be that of the
  // defaults.
  Recompute();
}

// Only the settings are written; the rectangles and rounded values are derived again on load.
void TVlxReportTemplatePageInfo::SaveToIni(ini::TCustomIniFile* anIniFile) const {
  if (!anIniFile) return;
  ini::TCustomIniFile& f = *anIniFile;
  f.WriteFloat(kConfig, QStringLiteral("FooterFromBottom"), FFooterFromBottom);
  f.WriteFloat(kConfig, QStringLiteral("HeaderFromTop"), FHeaderFromTop);
  f.WriteBool(kConfig, QStringLiteral("Landscape"), FLandscape);
  f.WriteFloat(kConfig, QStringLiteral("MarginBottom"), FMarginBottom);
  f.WriteFloat(kConfig, QStringLiteral("MarginLeft"), FMarginLeft);
  f.WriteFloat(kConfig, QStringLiteral("MarginRight"), FMarginRight);
  f.WriteFloat(kConfig, QStringLiteral("MarginTop"), FMarginTop);
  f.WriteString(kConfig, QStringLiteral("PageSize"), FPaperSize);
  f.WriteFloat(kConfig, QStringLiteral("PageWidth"), FPaperWidthAsInches);
  f.WriteFloat(kConfig, QStringLiteral("PageHeight"), FPaperHeightAsInches);
}

// The common path of the setters: it stores a changed value and brings the geometry up to date. A
// setter that assigned its field directly would leave the rectangles stale.
template <class T>
void TVlxReportTemplatePageInfo::Store(T& aField, const T& aValue) {
  // Equality is exact, so "a4" replaces "A4" and recomputes, though both name the same paper.
  if (aField == aValue) return;
  aField = aValue;
  Recompute();
}

void TVlxReportTemplatePageInfo::SetFooterFromBottom(double aValue) { Store(FFooterFromBottom, aValue); }
void TVlxReportTemplatePageInfo::SetHeaderFromTop(double aValue) { Store(FHeaderFromTop, aValue); }
void TVlxReportTemplatePageInfo::SetLandscape(bool aValue) { Store(FLandscape, aValue); }
void TVlxReportTemplatePageInfo::SetMarginBottom(double aValue) { Store(FMarginBottom, aValue); }
void TVlxReportTemplatePageInfo::SetMarginLeft(double aValue) { Store(FMarginLeft, aValue); }
void TVlxReportTemplatePageInfo::SetMarginRight(double aValue) { Store(FMarginRight, aValue); }
void TVlxReportTemplatePageInfo::SetMarginTop(double aValue) { Store(FMarginTop, aValue); }
void TVlxReportTemplatePageInfo::SetPaperSize(const QString& aValue) { Store(FPaperSize, aValue); }
void TVlxReportTemplatePageInfo::SetPaperWidthAsInches(double aValue) { Store(FPaperWidthAsInches, aValue); }
void TVlxReportTemplatePageInfo::SetPaperHeightAsInches(double aValue) { Store(FPaperHeightAsInches, aValue); }

// Derives all geometry from the settings. For upright A4 with the defaults, the width is 8.2677 *
// 96 = 793.6992 and the height 1122.5184; the body starts at 80, 80 and is 634 by 963 after
// rounding.
void TVlxReportTemplatePageInfo::Recompute() {
  const int size = VlxPaperSizeFromName(FPaperSize);
  double width, height;
  // An unknown name is treated like the custom size: both use the stored inches.
  if (size < 0 || size == kVlxPaperSizeCustom) {
    width = FPaperWidthAsInches * 96;
    height = FPaperHeightAsInches * 96;
  } else {
    width = kPaperSizes[size].WidthInches * 96;
    height = kPaperSizes[size].HeightInches * 96;
  }
  // Swaps whatever size was found, custom sizes included, so Ledger becomes 11 by 17. The margins
  // are not turned; the left one stays left.
  if (FLandscape) std::swap(width, height);
  FWidth = width;
  FHeight = height;
  FDocLeft = FMarginLeft;
  FDocRight = width - FMarginRight;
  FDocTop = FMarginTop;
  FDocBottom = height - FMarginBottom;
  FDocLeftRounded = RoundEven(FDocLeft);
  FDocTopRounded = RoundEven(FDocTop);
  // The unrounded difference is rounded, not the two edges. With a left margin of 80.4 on A4, the
  // width 633.2992 gives 633.
  FDocWidthRounded = RoundEven(FDocRight - FDocLeft);
  FDocHeightRounded = RoundEven(FDocBottom - FDocTop);
  // Built from the rounded left and width so that header and footer line up with the body: 80 +
  // 633 = 713 in that case, where rounding the right edge itself would give 714.
  const int left = FDocLeftRounded, right = FDocLeftRounded + FDocWidthRounded;
  // From the header distance down to the body, by default 40 to 80. The minimum stops the top from
  // passing the body's top: a distance of 120 gives 80, a rectangle of no height.
  FHeaderRect = {left, std::min(RoundEven(FHeaderFromTop), RoundEven(FDocTop)), right, FDocTopRounded};
  // From the footer distance to the page's end, on default A4 1083 to 1123. The maximum keeps it
  // below the body: a distance of 120 would start at 1003, so the body's bottom, 1043, is used.
  FFooterRect = {left, std::max(RoundEven(height - FFooterFromBottom), RoundEven(FDocBottom)), right,
                 RoundEven(height)};
}

// --- cover, headers and footers ---

void TVlxReportTemplateCover::LoadFromIni(const ini::TMemIniFile* anIniFile) {
  if (!anIniFile) return;
  QByteArray bytes;
  // Without a cover.vxc the present cover stays, since nothing is cleared here; the template's own
  // Reset has to come first.
  if (ReadFile(FolderOf(*anIniFile) + QStringLiteral("cover.vxc"), bytes)) CoverZVF = bytes;
}

// The ini serves only to find the folder. An empty cover is written too, so an old cover.vxc does
// not come back on the next load.
void TVlxReportTemplateCover::SaveToIni(const ini::TMemIniFile* anIniFile) const {
  if (!anIniFile) return;
  WriteFile(FolderOf(*anIniFile) + QStringLiteral("cover.vxc"), CoverZVF);
}

TVlxReportTemplateHeadersFootersInfo::TVlxReportTemplateHeadersFootersInfo(const QString& aBaseName)
    : BaseName(aBaseName) {}

// BaseName stays, as the file names and keys are built from it.
void TVlxReportTemplateHeadersFootersInfo::Reset() {
  DefaultZVF.clear();
  EvenPagesZVF.clear();
  FirstPageZVF.clear();
  EvenPagesSameAsDefault = FirstPageSameAsDefault = true;
}

QString TVlxReportTemplateHeadersFootersInfo::PartName(const QString& aWhich) const {
  // A copy, because replace changes the string in place. BaseName must contain %s, or the three
  // parts would share one file: "x_%s" gives "x_default", "x_even" and "x_first".
  QString name = BaseName;
  return name.replace(QStringLiteral("%s"), aWhich);
}

namespace {
const QString kHeadersAndFooters = QStringLiteral("HeadersAndFooters");
}

void TVlxReportTemplateHeadersFootersInfo::LoadFromIni(const ini::TMemIniFile* anIniFile) {
  Reset();
  if (!anIniFile) return;
  const QString folder = FolderOf(*anIniFile);
  // The results can be ignored: a missing file leaves the bytes that Reset emptied.
  ReadFile(folder + PartName(QStringLiteral("default")) + QStringLiteral(".vxc"), DefaultZVF);
  ReadFile(folder + PartName(QStringLiteral("even")) + QStringLiteral(".vxc"), EvenPagesZVF);
  ReadFile(folder + PartName(QStringLiteral("first")) + QStringLiteral(".vxc"), FirstPageZVF);
  // The flags are read separately from the files, so a part may have content and still be marked
  // the same as the default.
  EvenPagesSameAsDefault = anIniFile->ReadBool(kHeadersAndFooters, PartName(QStringLiteral("EvenAsDefault")), true);
  FirstPageSameAsDefault = anIniFile->ReadBool(kHeadersAndFooters, PartName(QStringLiteral("FirstAsDefault")), true);
}

// Headers and footers share the folder and the ini section, so their base names must differ. The
// contents go to disk at once, the flags only into the ini object.
void TVlxReportTemplateHeadersFootersInfo::SaveToIni(ini::TMemIniFile* anIniFile) const {
  if (!anIniFile) return;
  const QString folder = FolderOf(*anIniFile);
  WriteFile(folder + PartName(QStringLiteral("default")) + QStringLiteral(".vxc"), DefaultZVF);
  WriteFile(folder + PartName(QStringLiteral("even")) + QStringLiteral(".vxc"), EvenPagesZVF);
  WriteFile(folder + PartName(QStringLiteral("first")) + QStringLiteral(".vxc"), FirstPageZVF);
  anIniFile->WriteBool(kHeadersAndFooters, PartName(QStringLiteral("EvenAsDefault")), EvenPagesSameAsDefault);
  anIniFile->WriteBool(kHeadersAndFooters, PartName(QStringLiteral("FirstAsDefault")), FirstPageSameAsDefault);
}

// --- the template ---

TVlxReportTemplate::TVlxReportTemplate() { Reset(); }

void TVlxReportTemplate::Reset() {
  PageInfo.Reset();
  Cover.Reset();
  HeadersInfo.Reset();
  FootersInfo.Reset();
  // The prefixes are the ini section names, level1 to level9 and toclevel1 to toclevel9; changing
  // them would orphan the sections of saved templates.
  FontForLevels.Reset(9, QStringLiteral("level"));
  FontForTocLevels.Reset(9, QStringLiteral("toclevel"));
}

void TVlxReportTemplate::LoadFromIniFile(const QString& anIniFilePath) {
  // Comes before the existence check, so a missing file gives a default template and not the one
  // loaded before. The cover relies on it too.
  Reset();
  if (!QFileInfo::exists(anIniFilePath)) return;
  const ini::TMemIniFile ini(anIniFilePath);
  Cover.LoadFromIni(&ini);
  FontForLevels.LoadFromIni(&ini);
  FontForTocLevels.LoadFromIni(&ini);
  HeadersInfo.LoadFromIni(&ini);
  FootersInfo.LoadFromIni(&ini);
  PageInfo.LoadFromIni(&ini);
}

void TVlxReportTemplate::SaveToIniFile(const QString& anIniFilePath) const {
  // Saves only into an ini file that already exists; otherwise nothing is written, the .vxc files
  // included.
  if (!QFileInfo::exists(anIniFilePath)) return;
  ini::TMemIniFile ini(anIniFilePath);
  Cover.SaveToIni(&ini);
  FontForLevels.SaveToIni(&ini);
  FontForTocLevels.SaveToIni(&ini);
  HeadersInfo.SaveToIni(&ini);
  FootersInfo.SaveToIni(&ini);
  PageInfo.SaveToIni(&ini);
  // Writes the collected keys to the file. The .vxc files are on disk by now, and an exception
  // from writing one of them skips this step.
  ini.UpdateFile();
}

}  // namespace vlx::generation
