// The INI, CSS, RTF and DOCX forms of text styles.
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvmath.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyleini.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtextstyles.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

using namespace vlx::formats;
using F = TZVFontInfoProperty;
using vlx::ini::TCustomIniFile;

// ---- INI ----

void TCustomZVFontInfo::SaveToINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                                  TZVFontInfoProperties aProperties) const {
  // IniKey combines aPattern with the property name, so many styles can share one section as long
  // as each has its own pattern. LoadFromINI builds its keys the same way, and a name changed here
  // must change there too or the stored value is no longer found.
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QString::fromUtf16(aName)); };
  const auto has = [&](F member) { return aProperties.Contains(member); };
  SaveBaseToINI(aIni, aSection, aPattern);
  // A property goes out only when aProperties holds its member, so a caller can store part of a
  // style. The last argument is the property's default. For the numbers and flags it equals the
  // value used on loading when the key is absent, and the two must be kept equal.
  if (has(F::zvfiFontName)) IniWriteString(aIni, aSection, key(u"Name"), FFontName, QString());
  if (has(F::zvfiSize)) {
    // An odd size cannot be halved without loss, so 21 is handed over whole as SizeDouble while 24
    // goes out as Size 12. The remainder is compared with 0 and not with 1 because -21 % 2 is -1
    // in C++.
    if (FSizeDouble % 2 != 0) IniWriteInteger(aIni, aSection, key(u"SizeDouble"), FSizeDouble, 20);
    else IniWriteInteger(aIni, aSection, key(u"Size"), FSizeDouble / 2, 10);
  }
  if (has(F::zvfiColor)) IniWriteInteger(aIni, aSection, key(u"Color"), FColor, clWindowText);
  if (has(F::zvfiBackColor)) IniWriteInteger(aIni, aSection, key(u"BackColor"), FBackColor, clNone);
  if (has(F::zvfiHoverBackColor)) IniWriteInteger(aIni, aSection, key(u"HoverBackColor"), FHoverBackColor, clNone);
  if (has(F::zvfiHoverColor)) IniWriteInteger(aIni, aSection, key(u"HoverColor"), FHoverColor, clNone);
  // Only the underline flag of the hover set has a key, and LoadFromINI rebuilds the whole set
  // from it.
  if (has(F::zvfiHoverUnderline))
    IniWriteBool(aIni, aSection, key(u"HoverUnderline"), FHoverEffects.Contains(TZVHoverEffect::zvheUnderline), false);
  if (has(F::zvfiJumpCursor)) IniWriteInteger(aIni, aSection, key(u"JumpCursor"), FJumpCursor, crJump);
  if (has(F::zvfiCharset)) IniWriteInteger(aIni, aSection, key(u"Charset"), FCharset, DEFAULT_CHARSET);
  if (has(F::zvfiCharScale)) IniWriteInteger(aIni, aSection, key(u"CharScale"), FCharScale, 100);
  if (has(F::zvfiCharSpacing)) IniWriteInteger(aIni, aSection, key(u"CharSpacing"), FCharSpacing, 0);
  if (has(F::zvfiBiDiMode)) IniWriteInteger(aIni, aSection, key(u"BiDiMode"), static_cast<int>(FBiDiMode), 0);
  if (has(F::zvfiBold)) IniWriteBool(aIni, aSection, key(u"Bold"), FStyle.Contains(TFontStyle::fsBold), false);
  if (has(F::zvfiUnderline)) IniWriteBool(aIni, aSection, key(u"Underline"), FStyle.Contains(TFontStyle::fsUnderline), false);
  if (has(F::zvfiStrikeout)) IniWriteBool(aIni, aSection, key(u"StrikeOut"), FStyle.Contains(TFontStyle::fsStrikeOut), false);
  if (has(F::zvfiItalic)) IniWriteBool(aIni, aSection, key(u"Italic"), FStyle.Contains(TFontStyle::fsItalic), false);
  if (has(F::zvfiOverline)) IniWriteBool(aIni, aSection, key(u"Overline"), FStyleEx.Contains(TZVFontStyle::zvfsOverline), false);
  if (has(F::zvfiAllCaps)) IniWriteBool(aIni, aSection, key(u"Caps"), FStyleEx.Contains(TZVFontStyle::zvfsAllCaps), false);
  // The mask keeps the low ten bits and LoadFromINI applies the same one, so a set of 0x403 would
  // be stored as 3. A protection option beyond the tenth bit needs both masks widened.
  if (has(F::zvfiProtection))
    IniWriteInteger(aIni, aSection, key(u"Protection"), static_cast<int>(FProtection.Bits() & 0x3FF), 0);
  if (has(F::zvfiHidden)) IniWriteBool(aIni, aSection, key(u"Hidden"), FOptions.Contains(TZVTextOption::zvteoHidden), false);
  if (has(F::zvfiRTFCode)) IniWriteBool(aIni, aSection, key(u"RTFCode"), FOptions.Contains(TZVTextOption::zvteoRTFCode), false);
  if (has(F::zvfiHTMLCode)) IniWriteBool(aIni, aSection, key(u"HTMLCode"), FOptions.Contains(TZVTextOption::zvteoHTMLCode), false);
  // One member stands for two option bits here, so both keys are written together.
  // AssignSelectedProperties and IsEqual treat the pair the same way.
  if (has(F::zvfiDocXCode)) {
    IniWriteBool(aIni, aSection, key(u"DocXCode"), FOptions.Contains(TZVTextOption::zvteoDocXCode), false);
    IniWriteBool(aIni, aSection, key(u"DocXInRunCode"), FOptions.Contains(TZVTextOption::zvteoDocXInRunCode), false);
  }
  if (has(F::zvfiVShift)) IniWriteInteger(aIni, aSection, key(u"VShift"), FVShift, 0);
  if (has(F::zvfiEmptyWidth)) IniWriteInteger(aIni, aSection, key(u"EmptyWidth"), FEmptyWidth, 0);
  // Enumerations are stored by ordinal, so reordering their values would change the meaning of INI
  // data already written.
  if (has(F::zvfiSubSuperScriptType))
    IniWriteInteger(aIni, aSection, key(u"Script"), static_cast<int>(FSubSuperScriptType), 0);
  if (has(F::zvfiUnderlineType))
    IniWriteInteger(aIni, aSection, key(u"UnderlineType"), static_cast<int>(FUnderlineType), 0);
  if (has(F::zvfiUnderlineColor)) IniWriteInteger(aIni, aSection, key(u"UnderlineColor"), FUnderlineColor, clNone);
  if (has(F::zvfiHoverUnderlineColor))
    IniWriteInteger(aIni, aSection, key(u"HoverUnderlineColor"), FHoverUnderlineColor, clNone);
  // This id is passed to the writer whatever aProperties holds, unlike the values above.
  IniWriteInteger(aIni, aSection, key(u"ParaStyleTemplateId"), FParaStyleTemplateId, -1);
}

// Every field set here gets either the stored value or its default, so nothing of the style's
// earlier state survives in them. The two unnamed parameters are not used, and FJumpCursor is left
// alone: TFontInfo::LoadFromINI settles the cursor together with the link flag.
void TCustomZVFontInfo::LoadFromINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern, bool, TCursor) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QString::fromUtf16(aName)); };
  const auto readInt = [&](const char16_t* aName, int aDefault) { return IniReadInteger(aIni, aSection, key(aName), aDefault); };
  const auto readBool = [&](const char16_t* aName) { return IniReadBool(aIni, aSection, key(aName), false); };
  LoadBaseFromINI(aIni, aSection, aPattern, QStringLiteral("Font Style"));
  FFontName = IniReadString(aIni, aSection, key(u"Name"), QStringLiteral("Arial"));
  // A stored SizeDouble of any sign wins; without one the whole-point Size gives it.
  FSizeDouble = readInt(u"SizeDouble", 0);
  // Zero serves as the mark for an absent SizeDouble. With Size 12 alone the result is 24, with
  // neither key it is 20, and a stored -21 is kept as it is.
  if (FSizeDouble == 0) FSizeDouble = 2 * readInt(u"Size", 10);
  FColor = readInt(u"Color", clWindowText);
  FBackColor = readInt(u"BackColor", clNone);
  FHoverBackColor = readInt(u"HoverBackColor", clNone);
  FHoverColor = readInt(u"HoverColor", clNone);
  // The set is emptied before its flag is read, as are FStyle, FStyleEx and FOptions below, so a
  // bit without a key of its own does not stay on from before.
  FHoverEffects = {};
  FHoverEffects.Set(TZVHoverEffect::zvheUnderline, readBool(u"HoverUnderline"));
  FCharset = static_cast<TFontCharset>(readInt(u"Charset", DEFAULT_CHARSET));
  FCharScale = readInt(u"CharScale", 100);
  FCharSpacing = readInt(u"CharSpacing", 0);
  // IniOrdinal receives the highest enumerator and a fallback along with the number. A value added
  // at the end of one of these enumerations needs the bound moved here as well.
  FBiDiMode = IniOrdinal(readInt(u"BiDiMode", 0), TZVBiDiMode::zvbdRightToLeft, TZVBiDiMode::zvbdUnspecified);
  FStyle = {};
  FStyle.Set(TFontStyle::fsBold, readBool(u"Bold"));
  FStyle.Set(TFontStyle::fsUnderline, readBool(u"Underline"));
  FStyle.Set(TFontStyle::fsStrikeOut, readBool(u"StrikeOut"));
  FStyle.Set(TFontStyle::fsItalic, readBool(u"Italic"));
  FStyleEx = {};
  FStyleEx.Set(TZVFontStyle::zvfsOverline, readBool(u"Overline"));
  FStyleEx.Set(TZVFontStyle::zvfsAllCaps, readBool(u"Caps"));
  FOptions = {};
  FOptions.Set(TZVTextOption::zvteoHidden, readBool(u"Hidden"));
  FOptions.Set(TZVTextOption::zvteoRTFCode, readBool(u"RTFCode"));
  FOptions.Set(TZVTextOption::zvteoHTMLCode, readBool(u"HTMLCode"));
  FOptions.Set(TZVTextOption::zvteoDocXCode, readBool(u"DocXCode"));
  FOptions.Set(TZVTextOption::zvteoDocXInRunCode, readBool(u"DocXInRunCode"));
  FProtection = TZVProtectOptions::FromBits(static_cast<std::uint32_t>(readInt(u"Protection", 0)) & 0x3FFu);
  // SaveToINI writes no SingleSymbols key. Where one is found, it adds two flags to those read
  // from Protection, so this step has to follow the assignment above. DefineProperties gives the
  // same meaning to the streamed property of that name.
  if (readBool(u"SingleSymbols"))
    FProtection += TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprDoNotAutoSwitch};
  FVShift = readInt(u"VShift", 0);
  FEmptyWidth = readInt(u"EmptyWidth", 0);
  FSubSuperScriptType =
      IniOrdinal(readInt(u"Script", 0), TZVSubSuperScriptType::zvsssSuperScript, TZVSubSuperScriptType::zvsssNormal);
  FUnderlineType =
      IniOrdinal(readInt(u"UnderlineType", 0), TZVUnderlineType::zvutThickDashDotDotted, TZVUnderlineType::zvutNormal);
  FUnderlineColor = readInt(u"UnderlineColor", clNone);
  FHoverUnderlineColor = readInt(u"HoverUnderlineColor", clNone);
  FParaStyleTemplateId = readInt(u"ParaStyleTemplateId", -1);
  // The fields are assigned directly and not through their setters, so this single call reports
  // the whole load.
  Changed();
}

void TFontInfo::SaveToINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                          TZVFontInfoProperties aProperties) const {
  TCustomZVFontInfo::SaveToINI(aIni, aSection, aPattern, aProperties);
  // Jump is written as an explicit Yes or No with no default value, because the default on loading
  // is not fixed: the caller passes it as aJumpByDefault.
  if (aProperties.Contains(F::zvfiJump))
    aIni.WriteString(aSection, IniKey(aPattern, QStringLiteral("Jump")), FJump ? QStringLiteral("Yes") : QStringLiteral("No"));
  if (aProperties.Contains(F::zvfiNextStyleNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextStyleNo")), FNextStyleNo, -1);
  if (aProperties.Contains(F::zvfiUnicode))
    IniWriteBool(aIni, aSection, IniKey(aPattern, QStringLiteral("Unicode")), FUnicode, false);
}

void TFontInfo::LoadFromINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern, bool aJumpByDefault,
                            TCursor aDefJumpCursor) {
  TCustomZVFontInfo::LoadFromINI(aIni, aSection, aPattern, aJumpByDefault, aDefJumpCursor);
  FNextStyleNo = IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextStyleNo")), -1);
  const QString jumpKey = IniKey(aPattern, QStringLiteral("Jump"));
  // The question mark tells a missing key from a stored one, which a Yes or No default could not
  // do.
  const QString jump = aIni.ReadString(aSection, jumpKey, QStringLiteral("?"));
  if (jump != QStringLiteral("?")) {
    // The comparison ignores case, and text other than yes, such as "1", gives false.
    FJump = jump.toUpper() == QStringLiteral("YES");
    SetJumpCursor(static_cast<TCursor>(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("JumpCursor")), crJump)));
  } else {
    // With no Jump key the caller's values decide both the flag and the cursor. A JumpCursor key
    // is not looked at in this branch.
    FJump = aJumpByDefault;
    SetJumpCursor(aDefJumpCursor);
  }
  // Loading also writes: the flag just settled is stored, so a later load that finds this key
  // takes the first branch whatever aJumpByDefault says then.
  aIni.WriteString(aSection, jumpKey, FJump ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TFontInfos::SaveToINI(TCustomIniFile& aIni, const QString& aSection) const {
  aIni.WriteInteger(aSection, QStringLiteral("FontsCount"), Count());
  // The index is appended after the placeholder, so style 3 gets the pattern "Font%s3". The loader
  // has to form the same pattern for the same index.
  for (int i = 0; i < Count(); ++i)
    Items(i).SaveToINI(aIni, aSection, QStringLiteral("Font%s") + QString::number(i), TZVFontInfoProperties::Full());
}

void TFontInfos::LoadFromINI(TCustomIniFile& aIni, const QString& aSection, TCursor aDefJumpCursor) {
  // A section without FontsCount is read as six styles, and the number goes through IniStoredCount
  // before it controls the loop.
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("FontsCount"), 6));
  Clear();
  // Styles 4 and 5 become links unless the INI holds a Jump key for them; the others default to
  // plain text.
  for (int i = 0; i < count; ++i)
    Add().LoadFromINI(aIni, aSection, QStringLiteral("Font%s") + QString::number(i), i == 4 || i == 5, aDefJumpCursor);
}

// ---- CSS ----

namespace {

// "12pt", "12.5pt": a length in points with up to two decimals.
QByteArray PointText(double aPoints) { return CssNumberText(aPoints) + "pt"; }

// A style length is in the units of the owning TZVStyle, so that object does the conversion.
// Without an owner the bare number is taken as pixels.
QByteArray CssLength(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? aZVStyle->GetCSSSize(aValue) : QByteArray::number(aValue) + "px";
}

// Works on the size from EffectiveSizeDouble, which is reduced for subscript and superscript. A
// positive size is in half-points, so 25 gives "12.5pt".
QByteArray FontSizeValue(const TCustomZVFontInfo& s) {
  if (s.SizeDouble() > 0) return PointText(s.EffectiveSizeDouble() / 2.0);
  // Zero and negative sizes come out in pixels. The factor 96/144 turns half-points into pixels at
  // 96 per inch, so -18 gives "12px".
  return QByteArray::number(-MulDiv(s.EffectiveSizeDouble(), 96, 144)) + "px";
}

// CSS gets a keyword only, so the amount of VShift is lost and just its sign counts. The order of
// the tests matters: a superscript with a negative shift is reported as "sub".
QByteArray VerticalAlignValue(const TCustomZVFontInfo& s) {
  if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSubscript || s.VShift() < 0) return "sub";
  if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSuperScript || s.VShift() > 0) return "super";
  return "baseline";
}

// Underline drawn as a bottom border: a kind or a colour of its own.
bool UnderlineAsBorder(const TCustomZVFontInfo& s) {
  // A normal underline with neither colour set can be left to text-decoration. The hover colour
  // counts too, so that the normal and the hover look of a style use the same technique.
  return s.UnderlineType() != TZVUnderlineType::zvutNormal || s.UnderlineColor() != clNone ||
         s.HoverUnderlineColor() != clNone;
}

// The words share one CSS property, so they are joined by spaces: underline with strikeout gives
// "underline line-through". With no flag set the result is "none", which SaveCSSToStream tests
// for.
QByteArray DecorationWords(bool aUnderline, bool aStrikeOut, bool aOverline) {
  QByteArray words;
  const auto add = [&](const char* aWord) {
    if (!words.isEmpty()) words += ' ';
    words += aWord;
  };
  if (aUnderline) add("underline");
  if (aStrikeOut) add("line-through");
  if (aOverline) add("overline");
  return words.isEmpty() ? QByteArrayLiteral("none") : words;
}

// An underline that is drawn as a border is left out here, since otherwise the text would show two
// lines.
QByteArray TextDecorationValue(const TCustomZVFontInfo& s) {
  return DecorationWords(s.Style().Contains(TFontStyle::fsUnderline) && !UnderlineAsBorder(s),
                         s.Style().Contains(TFontStyle::fsStrikeOut), s.StyleEx().Contains(TZVFontStyle::zvfsOverline));
}

// Returns the line style and, except for "double", a width. The width follows the font size and is
// doubled for the thick kinds: if the thickness is 1, a thick dashed underline gives "dashed 2px".
QByteArray UnderlineLine(const TCustomZVFontInfo& s) {
  const int w = LineThicknessForFontSize(s.Size());
  const QByteArray px = QByteArray::number(w) + "px";
  const QByteArray thickPx = QByteArray::number(2 * w) + "px";
  using U = TZVUnderlineType;
  switch (s.UnderlineType()) {
    case U::zvutThick: return "solid " + thickPx;
    // No width is given, so the CSS initial border width applies.
    case U::zvutDouble: return "double";
    case U::zvutDotted: return "dotted " + px;
    case U::zvutThickDotted: return "dotted " + thickPx;
    // CSS borders have no dash-dot or long-dash style, so these kinds all become plain dashes.
    case U::zvutDashed:
    case U::zvutLongDashed:
    case U::zvutDashDotted:
    case U::zvutDashDotDotted: return "dashed " + px;
    case U::zvutThickDashed:
    case U::zvutThickLongDashed:
    case U::zvutThickDashDotted:
    case U::zvutThickDashDotDotted: return "dashed " + thickPx;
    // Reached by a normal underline too, when a colour alone made it a border.
    default: return "solid " + px;
  }
}

}  // namespace

// Gives the declaration without a leading space or closing semicolon, which the caller adds. With
// clNone the colour is left out, and CSS then draws the border in the text colour.
QByteArray UnderlineBorderDeclaration(const TCustomZVFontInfo& aStyle, TColor aColor) {
  QByteArray text = "border-bottom: " + UnderlineLine(aStyle);
  if (aColor != clNone) text += ' ' + HtmlColorStrA(aColor);
  return text;
}

// The hover counterpart of TextDecorationValue: only the underline comes from the hover effects,
// while strikeout and overline stay as in the normal style.
QByteArray HoverTextDecorationValue(const TCustomZVFontInfo& aStyle) {
  return DecorationWords(aStyle.HoverEffects().Contains(TZVHoverEffect::zvheUnderline) && !UnderlineAsBorder(aStyle),
                         aStyle.Style().Contains(TFontStyle::fsStrikeOut),
                         aStyle.StyleEx().Contains(TZVFontStyle::zvfsOverline));
}

void TCustomZVFontInfo::SaveCSSToStream(vlx::rtl::TStream& aStream, const TCustomZVFontInfo* aBaseStyle, bool aMultiline,
                                        bool aUTF8, bool aJump) const {
  // Without a base style the full look is written; with one, only what differs from it. Each value
  // must therefore be compared in the form in which it would be written.
  const TCustomZVFontInfo* b = aBaseStyle;
  const TZVStyle* sheet = GetZVStyle();
  // Each declaration starts with a space and ends with a semicolon, so the pieces can follow one
  // another on one line; multiline output adds a line break after each.
  const auto put = [&](const QByteArray& aDeclaration) {
    WriteStrToStream(aStream, aDeclaration);
    if (aMultiline) WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
  };
  if (!b || EffectiveSizeDouble() != b->EffectiveSizeDouble()) put(" font-size: " + FontSizeValue(*this) + ';');
  if (FOptions.Contains(TZVTextOption::zvteoHidden) && (!b || !b->FOptions.Contains(TZVTextOption::zvteoHidden)))
    put(" display: none;");
  // Without a base, an unspecified direction is left out so that the surrounding document decides.
  // With a base, a change in either direction is written.
  if ((!b && FBiDiMode != TZVBiDiMode::zvbdUnspecified) || (b && FBiDiMode != b->FBiDiMode))
    put(" direction: " + CssDirectionValue(FBiDiMode) + ';');
  if (!b || !vlx::rtl::AnsiSameText(FFontName, b->FFontName)) {
    // The name of a recognised symbol font is not written. A fixed list of families takes its
    // place, ending in the generic sans-serif.
    TZVSymbolFontKind kind;
    const QString family = GetSymbolFontKind(FFontName, kind)
                               ? QStringLiteral("Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif")
                               : CssFontFamilyValue(FFontName);
    put(" font-family: " + (aUTF8 ? family.toUtf8() : UnicodeToAnsiCP(0, family)) + ';');
  }
  const bool italic = FStyle.Contains(TFontStyle::fsItalic);
  if (!b || italic != b->FStyle.Contains(TFontStyle::fsItalic))
    put(QByteArrayLiteral(" font-style: ") + (italic ? "italic" : "normal") + ';');
  const bool bold = FStyle.Contains(TFontStyle::fsBold);
  if (!b || bold != b->FStyle.Contains(TFontStyle::fsBold))
    put(QByteArrayLiteral(" font-weight: ") + (bold ? "bold" : "normal") + ';');
  if (!b || FColor != b->FColor) put(" color: " + HtmlColorStrA(FColor) + ';');
  if ((!b && FCharSpacing != 0) || (b && FCharSpacing != b->FCharSpacing))
    put(" letter-spacing: " + CssLength(sheet, FCharSpacing) + ';');
  const bool caps = FStyleEx.Contains(TZVFontStyle::zvfsAllCaps);
  const bool baseCaps = b && b->FStyleEx.Contains(TZVFontStyle::zvfsAllCaps);
  if (caps && !baseCaps) put(" text-transform: uppercase;");
  if (!caps && baseCaps) put(" text-transform: none;");
  // With no base, multiline output leaves out an unset background, but single-line output states
  // it as well. With a base, only a change is written.
  if ((!b && (FBackColor != clNone || !aMultiline)) || (b && FBackColor != b->FBackColor))
    put(" background-color: " + CssColorOrTransparent(FBackColor) + ';');
  const QByteArray verticalAlign = VerticalAlignValue(*this);
  if (!b || verticalAlign != VerticalAlignValue(*b)) put(" vertical-align: " + verticalAlign + ';');
  const QByteArray decoration = TextDecorationValue(*this);
  // Browsers underline links by default, so for a link "none" is written even when the base style
  // has the same value.
  if (!b || decoration != TextDecorationValue(*b) || (aJump && decoration == "none"))
    put(" text-decoration: " + decoration + ';');
  const QByteArray border = FStyle.Contains(TFontStyle::fsUnderline) && UnderlineAsBorder(*this)
                                ? UnderlineBorderDeclaration(*this, FUnderlineColor)
                                : QByteArray();
  if (!border.isEmpty()) {
    // The base border is built by the same function and compared as text, so a difference in kind,
    // thickness or colour each leads to a new declaration.
    const QByteArray baseBorder = b && b->FStyle.Contains(TFontStyle::fsUnderline) && UnderlineAsBorder(*b)
                                      ? UnderlineBorderDeclaration(*b, b->FUnderlineColor)
                                      : QByteArray();
    if (!b || border != baseBorder) put(' ' + border + ';');
  }
}

// ---- RTF ----

void TCustomZVFontInfo::SaveRTFToStream(vlx::rtl::TStream& aStream, const TZVIntegerList*,
                                        const TCustomZVRTFTables& aRTFTables, const TZVStyle& aZVStyle,
                                        bool aInheritedStyle) const {
  // Indexed by the ordinal of TZVUnderlineType, so the order must follow that enumeration. The
  // range check below falls back to the plain underline.
  static const char* const kUnderlineWords[] = {"ul",     "ulth",     "uldb",      "uld",     "ulthd",
                                                "uldash", "ulthdash", "ulldash",   "ulthldash", "uldashd",
                                                "ulthdashd", "uldashdd", "ulthdashdd"};
  QByteArray out;
  if (FStyle.Contains(TFontStyle::fsBold)) out += "\\b";
  if (FStyle.Contains(TFontStyle::fsItalic)) out += "\\i";
  if (FStyle.Contains(TFontStyle::fsUnderline)) {
    const int kind = static_cast<int>(FUnderlineType);
    out += QByteArray("\\") + kUnderlineWords[kind >= 0 && kind < 13 ? kind : 0];
    // RTF refers to colours by their place in the colour table, so the index comes from
    // aRTFTables, as it does for the background and text colours below.
    if (FUnderlineColor != clNone) out += "\\ulc" + QByteArray::number(aRTFTables.GetColorIndex(FUnderlineColor));
  }
  if (FStyle.Contains(TFontStyle::fsStrikeOut)) out += "\\strike";
  if (FSubSuperScriptType == TZVSubSuperScriptType::zvsssSubscript) out += "\\sub";
  else if (FSubSuperScriptType == TZVSubSuperScriptType::zvsssSuperScript) out += "\\super";
  // VShift is a percentage of the font size and the RTF offset is in half-points. With a size of
  // 20 and a shift of -30 the result is 20 * 30 / 100 = 6, written as \dn6: the control word
  // carries the sign, the number does not.
  if (FVShift != 0) {
    const std::int32_t shift = RoundHalfEven(std::abs(static_cast<double>(FVShift)) * std::abs(static_cast<double>(FSizeDouble)) / 100.0);
    out += (FVShift > 0 ? "\\up" : "\\dn") + QByteArray::number(shift);
  }
  if (FCharScale != 100) out += "\\charscalex" + QByteArray::number(FCharScale);
  if (FCharSpacing != 0) out += "\\expndtw" + QByteArray::number(aZVStyle.GetAsTwips(FCharSpacing));
  if (FStyleEx.Contains(TZVFontStyle::zvfsAllCaps)) out += "\\caps";
  if (FBiDiMode == TZVBiDiMode::zvbdLeftToRight) out += "\\ltrch";
  else if (FBiDiMode == TZVBiDiMode::zvbdRightToLeft) out += "\\rtlch";
  if (FCharset != DEFAULT_CHARSET) {
    // A charset for which the lookup gives 0 gets no language word.
    const unsigned language = LanguageOfCharset(FCharset);
    if (language != 0) out += "\\lang" + QByteArray::number(language);
  }
  if (FOptions.Contains(TZVTextOption::zvteoHidden)) out += "\\v";
  // RTF has one protection word, so it is used only when both changing and deleting are barred.
  if (FProtection.Contains(TZVProtectOption::zvprModifyProtect) && FProtection.Contains(TZVProtectOption::zvprDeleteProtect))
    out += "\\protect";
  // The size 20, which is 10 points, is left out only when aInheritedStyle is set. In other cases
  // it must be stated, because the RTF default is \fs24.
  if (!(FSizeDouble == 20 && aInheritedStyle)) out += "\\fs" + QByteArray::number(FSizeDouble);
  if (FBackColor != clNone) out += "\\chcbpat" + QByteArray::number(aRTFTables.GetColorIndex(FBackColor));
  if (FColor != clWindowText) out += "\\cf" + QByteArray::number(aRTFTables.GetColorIndex(FColor));
  WriteStrToStream(aStream, out);
}

// ---- DOCX ----

QByteArray TCustomZVFontInfo::GetOOXMLStr(const TZVStyle& aZVStyle, TZVFontInfoProperties aProperties) const {
  // Follows the ordinals of TZVUnderlineType, as the RTF table does; the two tables have to grow
  // together with the enumeration and the bound of 13.
  static const char* const kUnderlineKinds[] = {"single",       "thick",         "double",       "dotted",
                                                "dottedHeavy",  "dash",          "dashedHeavy",  "dashLong",
                                                "dashLongHeavy", "dotDash",      "dashDotHeavy", "dotDotDash",
                                                "dashDotDotHeavy"};
  // Only members in aProperties yield an element, and a selected flag that is off is still
  // written, since leaving it out would let an inherited value show through.
  const auto has = [&](F member) { return aProperties.Contains(member); };
  QByteArray out;
  if (has(F::zvfiFontName)) out += OoxmlRFonts(FFontName);
  if (has(F::zvfiBold)) out += OoxmlBoolProp("b", FStyle.Contains(TFontStyle::fsBold));
  if (has(F::zvfiItalic)) out += OoxmlBoolProp("i", FStyle.Contains(TFontStyle::fsItalic));
  if (has(F::zvfiStrikeout)) out += OoxmlBoolProp("strike", FStyle.Contains(TFontStyle::fsStrikeOut));
  // Built as an attribute with its leading space, so that it can join the underline element or
  // stand in an element of its own.
  const QByteArray underlineColor = " w:color=\"" + OoxmlColorStr(FUnderlineColor, true) + '"';
  if (has(F::zvfiUnderline)) {
    if (FStyle.Contains(TFontStyle::fsUnderline)) {
      const int kind = static_cast<int>(FUnderlineType);
      out += QByteArray("<w:u w:val=\"") + kUnderlineKinds[kind >= 0 && kind < 13 ? kind : 0] + '"';
      if (has(F::zvfiUnderlineColor)) out += underlineColor;
      out += "/>";
    } else {
      out += "<w:u w:val=\"none\"/>";
    }
  } else if (has(F::zvfiUnderlineColor)) {
    // With the colour selected but not the underline, the element carries no kind, so it does not
    // state whether the text is underlined.
    out += "<w:u" + underlineColor + "/>";
  }
  if (has(F::zvfiAllCaps)) out += OoxmlBoolProp("caps", FStyleEx.Contains(TZVFontStyle::zvfsAllCaps));
  if (has(F::zvfiSubSuperScriptType)) {
    const char* value = FSubSuperScriptType == TZVSubSuperScriptType::zvsssSubscript     ? "subscript"
                        : FSubSuperScriptType == TZVSubSuperScriptType::zvsssSuperScript ? "superscript"
                                                                                         : "baseline";
    out += OoxmlValProp("vertAlign", value);
  }
  // The element counts half-points, the unit FSizeDouble already has; the sign is dropped.
  if (has(F::zvfiSize)) out += OoxmlIntProp("sz", std::abs(FSizeDouble));
  if (has(F::zvfiCharScale)) out += OoxmlIntProp("w", FCharScale);
  if (has(F::zvfiCharSpacing)) out += OoxmlIntProp("spacing", aZVStyle.GetAsTwips(FCharSpacing));
  if (has(F::zvfiVShift)) {
    // In half-points like the RTF offset, but the sign stays in the number: size 24 with a shift
    // of -25 gives -6.
    const std::int32_t shift = RoundHalfEven(std::abs(static_cast<double>(FSizeDouble)) * FVShift / 100.0);
    out += OoxmlIntProp("position", shift);
  }
  if (has(F::zvfiColor)) out += OoxmlColorProp("color", FColor);
  if (has(F::zvfiBackColor)) out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + OoxmlColorStr(FBackColor, true) + "\"/>";
  // Both left-to-right and unspecified text count as not right-to-left.
  if (has(F::zvfiBiDiMode)) out += OoxmlBoolProp("rtl", FBiDiMode == TZVBiDiMode::zvbdRightToLeft);
  return out;
}

}  // namespace vlx::model
