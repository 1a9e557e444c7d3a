// The INI, CSS, RTF and DOCX forms of paragraph styles.
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyleini.h"
#include "platform/ini/inifile.h"

namespace vlx::model {

using namespace vlx::formats;
using P = TZVParaInfoProperty;
using vlx::ini::TCustomIniFile;

namespace {

// Saving and loading both walk this table, so an option added here gets its key in both directions
// at once.
struct TOptionKey {
  TZVParaOption Option;
  const char16_t* Key;
};
constexpr TOptionKey kOptionKeys[] = {{TZVParaOption::zvpaoNoWrap, u"NoWrap"},
                                      {TZVParaOption::zvpaoReadOnly, u"ReadOnly"},
                                      {TZVParaOption::zvpaoStyleProtect, u"StyleProtect"},
                                      {TZVParaOption::zvpaoDoNotWantReturns, u"DoNotWantReturns"},
                                      {TZVParaOption::zvpaoKeepLinesTogether, u"KeepLinesTogether"},
                                      {TZVParaOption::zvpaoKeepWithNext, u"KeepWithNext"},
                                      {TZVParaOption::zvpaoWidowOrphanControl, u"WidowOrphanControl"}};

}  // namespace

// ---- INI ----

void TCustomZVParaInfo::SaveToINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                                  TZVParaInfoProperties aProperties) const {
  // Inserts a property name into the caller's pattern. Names that themselves contain %s, such as
  // "Border%s", yield a new pattern for the nested object to fill in.
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QString::fromUtf16(aName)); };
  const auto has = [&](P member) { return aProperties.Contains(member); };
  SaveBaseToINI(aIni, aSection, aPattern);
  // The last argument is the default. It must equal the one LoadFromINI uses for the same key, or
  // a style would come back with another value.
  if (has(P::zvpiSpaceBefore)) IniWriteInteger(aIni, aSection, key(u"SpaceBefore"), FSpaceBefore, 0);
  if (has(P::zvpiSpaceAfter)) IniWriteInteger(aIni, aSection, key(u"SpaceAfter"), FSpaceAfter, 0);
  if (has(P::zvpiLeftIndent)) IniWriteInteger(aIni, aSection, key(u"LeftIndent"), FLeftIndent, 0);
  if (has(P::zvpiRightIndent)) IniWriteInteger(aIni, aSection, key(u"RightIndent"), FRightIndent, 0);
  if (has(P::zvpiFirstIndent)) IniWriteInteger(aIni, aSection, key(u"FirstIndent"), FFirstIndent, 0);
  // The two keys go out together whichever of them was asked for, because the number means nothing
  // without its type: 100 is a percentage in one case and a length in another.
  if (has(P::zvpiLineSpacing) || has(P::zvpiLineSpacingType)) {
    IniWriteInteger(aIni, aSection, key(u"LineSpacing"), FLineSpacing, 100);
    IniWriteInteger(aIni, aSection, key(u"LSType"), static_cast<int>(FLineSpacingType), 0);
  }
  if (has(P::zvpiAlignment)) IniWriteInteger(aIni, aSection, key(u"Alignment"), static_cast<int>(FAlignment), 0);
  if (has(P::zvpiLastLineAlignment))
    IniWriteInteger(aIni, aSection, key(u"LastLineAlignment"), static_cast<int>(FLastLineAlignment), 0);
  if (has(P::zvpiBiDiMode)) IniWriteInteger(aIni, aSection, key(u"BiDiMode"), static_cast<int>(FBiDiMode), 0);
  if (has(P::zvpiOutlineLevel)) IniWriteInteger(aIni, aSection, key(u"OutlineLevel"), FOutlineLevel, 0);
  // Each option has its own member in the property set, so options can be saved one by one.
  for (const TOptionKey& option : kOptionKeys)
    if (has(ParaOptionProperty(option.Option)))
      IniWriteBool(aIni, aSection, key(option.Key), FOptions.Contains(option.Option), false);
  FBorder->SaveToINI(aIni, aSection, key(u"Border%s"), aProperties);
  FBackground->SaveToINI(aIni, aSection, key(u"Background%s"), aProperties);
  if (has(P::zvpiTabs)) FTabs->SaveToINI(aIni, aSection, key(u"Tab%s"));
}

// There is no property set on this side: a missing key resets its property to the default, so
// nothing of the style's former state survives a load.
void TCustomZVParaInfo::LoadFromINI(const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  const auto key = [&](const char16_t* aName) { return IniKey(aPattern, QString::fromUtf16(aName)); };
  const auto readInt = [&](const char16_t* aName, int aDefault) { return IniReadInteger(aIni, aSection, key(aName), aDefault); };
  LoadBaseFromINI(aIni, aSection, aPattern, QStringLiteral("Paragraph Style"));
  SetSpaceBefore(readInt(u"SpaceBefore", 0));
  SetSpaceAfter(readInt(u"SpaceAfter", 0));
  FLeftIndent = readInt(u"LeftIndent", 0);
  FRightIndent = readInt(u"RightIndent", 0);
  FFirstIndent = readInt(u"FirstIndent", 0);
  FLineSpacing = readInt(u"LineSpacing", 100);
  // The second argument is the bound for the stored ordinal and the third the fallback. A member
  // added to the enum beyond the bound needs this call changed as well.
  FLineSpacingType =
      IniOrdinal(readInt(u"LSType", 0), TZVLineSpacingType::zvlsLineHeightExact, TZVLineSpacingType::zvlsPercent);
  FAlignment = IniOrdinal(readInt(u"Alignment", 0), TZVAlignment::zvaDistribute, TZVAlignment::zvaLeft);
  FLastLineAlignment =
      IniOrdinal(readInt(u"LastLineAlignment", 0), TZVLastLineAlignment::zvllaJustify, TZVLastLineAlignment::zvllaDefault);
  FBiDiMode = IniOrdinal(readInt(u"BiDiMode", 0), TZVBiDiMode::zvbdRightToLeft, TZVBiDiMode::zvbdUnspecified);
  FOutlineLevel = readInt(u"OutlineLevel", 0);
  // Starting from the empty set also drops any option that the key table does not list.
  FOptions = {};
  for (const TOptionKey& option : kOptionKeys) FOptions.Set(option.Option, IniReadBool(aIni, aSection, key(option.Key), false));
  FBorder->LoadFromINI(aIni, aSection, key(u"Border%s"));
  FBackground->LoadFromINI(aIni, aSection, key(u"Background%s"));
  FTabs->LoadFromINI(aIni, aSection, key(u"Tab%s"));
  // Most values above are written straight to the fields, past the setters, so the change is
  // announced here, once everything is in place.
  Changed();
}

// Both numbers refer to list entries counted from 0, so the default for "none" has to be -1 and
// not 0.
void TParaInfo::SaveToINI(TCustomIniFile& aIni, const QString& aSection, const QString& aPattern,
                          TZVParaInfoProperties aProperties) const {
  TCustomZVParaInfo::SaveToINI(aIni, aSection, aPattern, aProperties);
  if (aProperties.Contains(P::zvpiNextParaNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextParaNo")), FNextParaNo, -1);
  if (aProperties.Contains(P::zvpiDefStyleNo))
    IniWriteInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("DefStyleNo")), FDefStyleNo, -1);
}

void TParaInfo::LoadFromINI(const TCustomIniFile& aIni, const QString& aSection, const QString& aPattern) {
  TCustomZVParaInfo::LoadFromINI(aIni, aSection, aPattern);
  SetNextParaNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("NextParaNo")), -1));
  SetDefStyleNo(IniReadInteger(aIni, aSection, IniKey(aPattern, QStringLiteral("DefStyleNo")), -1));
}

void TParaInfos::SaveToINI(TCustomIniFile& aIni, const QString& aSection) const {
  aIni.WriteInteger(aSection, QStringLiteral("ParasCount"), Count());
  // The index follows the placeholder, so the pattern for the third style is "Para%s2" and the
  // property name lands between "Para" and the 2.
  for (int i = 0; i < Count(); ++i)
    Items(i).SaveToINI(aIni, aSection, QStringLiteral("Para%s") + QString::number(i), TZVParaInfoProperties::Full());
}

void TParaInfos::LoadFromINI(const TCustomIniFile& aIni, const QString& aSection) {
  // A section without the count key is read as two styles. Keys missing for them give default
  // values, not an error.
  const int count = IniStoredCount(aIni.ReadInteger(aSection, QStringLiteral("ParasCount"), 2));
  Clear();
  for (int i = 0; i < count; ++i) Add().LoadFromINI(aIni, aSection, QStringLiteral("Para%s") + QString::number(i));
}

// ---- CSS ----

namespace {

// Without a style sheet there is nothing to convert the units with, so the number is written as
// pixels unchanged.
QByteArray CssLength(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? aZVStyle->GetCSSSize(aValue) : QByteArray::number(aValue) + "px";
}

// A border needs both a style and a colour to be drawn. Padding and the border declarations depend
// on this test for the style and for its base alike.
bool BorderDrawn(const TZVBorder& aBorder) { return aBorder.Style() != TZVBorderStyle::zvbNone && aBorder.Color() != clNone; }

// The border's width that margins give way to: the total width of a border with a colour.
TZVStyleLength MarginBorderWidth(const TZVBorder& aBorder) { return aBorder.Color() != clNone ? aBorder.GetTotalWidth() : 0; }

// The style measures indents and spacing up to the text, whereas a CSS margin ends outside the
// border. Padding and border width are therefore taken off: an indent of 20 with padding 5 and
// border 1 leaves a margin of 14. An indent of 4 would give -2 and is raised to 0.
TRect Margins(const TCustomZVParaInfo& s, const TRect& aPadding) {
  const TZVStyleLength bw = MarginBorderWidth(s.Border());
  return {std::max(0, s.LeftIndent() - aPadding.Left - bw), std::max(0, s.SpaceBefore() - aPadding.Top - bw),
          std::max(0, s.RightIndent() - aPadding.Right - bw), std::max(0, s.SpaceAfter() - aPadding.Bottom - bw)};
}

}  // namespace

// With no base style the declarations describe the whole style, apart from some defaults that are
// skipped. With a base they mostly describe the differences, including explicit resets for what
// the base switched on. The padding must be settled before the margins, which are computed from
// it.
void TCustomZVParaInfo::SaveCSSToStream(vlx::rtl::TStream& aStream, const TCustomZVParaInfo* aBaseStyle, bool aMultiline,
                                        bool aIgnoreLeftAlignment, bool aIgnoreStartIndents, TZVBiDiMode aMainBiDiMode) const {
  // Distributed text has no text-align value of its own, so both of the last two entries are
  // "justify" and text-justify tells them apart.
  static const char* const kAlignments[] = {"left", "right", "center", "justify", "justify"};
  static const char* const kLastLine[] = {"auto", "left", "right", "center", "justify"};
  const TCustomZVParaInfo* b = aBaseStyle;
  const TZVStyle* sheet = GetZVStyle();
  const auto len = [&](TZVStyleLength v) { return CssLength(sheet, v); };
  const auto put = [&](const QByteArray& aDeclaration) {
    WriteStrToStream(aStream, aDeclaration);
    if (aMultiline) WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
  };
  const bool justified = FAlignment == TZVAlignment::zvaJustify || FAlignment == TZVAlignment::zvaDistribute;
  // Left alignment may be left out only when there is no base; against a base that is centred, for
  // example, it has to be stated.
  if ((!b && (!aIgnoreLeftAlignment || FAlignment != TZVAlignment::zvaLeft)) || (b && FAlignment != b->FAlignment)) {
    put(QByteArrayLiteral(" text-align: ") + kAlignments[static_cast<int>(FAlignment) % 5] + ';');
    // Needed only over a base, where it can override an inherited "distribute".
    if (FAlignment == TZVAlignment::zvaJustify && b) put(" text-justify: inter-word;");
    if (FAlignment == TZVAlignment::zvaDistribute) put(" text-justify: distribute;");
  }
  // The last line's alignment matters for justified text only. It is also repeated when just the
  // alignment changed, because a base that was not justified never wrote it.
  if (justified && (!b || FAlignment != b->FAlignment || FLastLineAlignment != b->FLastLineAlignment))
    put(QByteArrayLiteral(" text-align-last: ") + kLastLine[static_cast<int>(FLastLineAlignment) % 5] + ';');
  if ((!b && FBiDiMode != TZVBiDiMode::zvbdUnspecified) || (b && FBiDiMode != b->FBiDiMode))
    put(" direction: " + CssDirectionValue(FBiDiMode) + ';');
  if (!aIgnoreStartIndents && (!b || FFirstIndent != b->FFirstIndent)) put(" text-indent: " + len(FFirstIndent) + ';');
  // False without a base, so the branches below test that case separately.
  const bool spacingDiffers = b && (b->FLineSpacingType != FLineSpacingType || b->FLineSpacing != FLineSpacing);
  switch (FLineSpacingType) {
    case TZVLineSpacingType::zvlsPercent:
      // The percentage becomes a unitless factor with two decimals: 150 gives 1.50 and 105 gives
      // 1.05. Without the padding 105 would read as 1.5.
      if ((!b && FLineSpacing != 100) || spacingDiffers)
        put(" line-height: " + QByteArray::number(FLineSpacing / 100) + '.' +
            QByteArray::number(std::abs(FLineSpacing % 100)).rightJustified(2, '0') + ';');
      break;
    // CSS line-height has no "at least" form, so both kinds give the same declaration.
    case TZVLineSpacingType::zvlsLineHeightAtLeast:
    case TZVLineSpacingType::zvlsLineHeightExact:
      if (!b || spacingDiffers) put(" line-height: " + len(FLineSpacing) + ';');
      break;
    case TZVLineSpacingType::zvlsSpaceBetween: break;
  }
  // An option that is on is written even if the base has it too. One that is off is written only
  // to undo the base, so a style without a base gets no "off" declarations.
  const auto option = [&](TZVParaOption aOption, std::initializer_list<const char*> aOn, std::initializer_list<const char*> aOff) {
    if (FOptions.Contains(aOption)) {
      for (const char* d : aOn) put(d);
    } else if (b && b->FOptions.Contains(aOption)) {
      for (const char* d : aOff) put(d);
    }
  };
  option(TZVParaOption::zvpaoNoWrap, {" white-space: nowrap;"}, {" white-space: normal;"});
  option(TZVParaOption::zvpaoKeepLinesTogether, {" page-break-inside: avoid;"}, {" page-break-inside: auto;"});
  option(TZVParaOption::zvpaoKeepWithNext, {" page-break-after: avoid;"}, {" page-break-after: auto;"});
  option(TZVParaOption::zvpaoWidowOrphanControl, {" widows: 2;", " orphans: 2;"}, {" widows: 1;", " orphans: 1;"});

  TRect padding;
  if (BorderDrawn(*FBorder)) {
    put(" border-color: " + HtmlColorStrA(FBorder->Color()) + ';');
    put(QByteArrayLiteral(" border-style: ") + (FBorder->Style() == TZVBorderStyle::zvbSingle ? "solid" : "double") + ';');
    put(" border-width: " + len(FBorder->GetTotalWidth()) + ';');
    // The sides must follow the declarations for the whole border: CSS lets the later one win, so
    // a hidden side is taken out of a border already set on all four.
    const TZVBooleanRect& visible = FBorder->VisibleBorders();
    if (!visible.Top()) put(" border-top: none;");
    if (!visible.Right()) put(" border-right: none;");
    if (!visible.Bottom()) put(" border-bottom: none;");
    if (!visible.Left()) put(" border-left: none;");
    // The gap between border and text turns into padding, which the margins then have to give way
    // to.
    FBorder->BorderOffsets().AssignToRect(padding);
  } else if (b && BorderDrawn(*b->FBorder)) {
    // The base's rule would otherwise still draw its border around this paragraph.
    put(" border: none;");
  }
  // When only the base has a colour, the value passed on is clNone, and a transparent background
  // hides the inherited one.
  const TColor background = FBackground->Color();
  if ((!b && background != clNone) || (b && background != b->FBackground->Color()))
    put(" background: " + CssColorOrTransparent(background) + ';');
  // This must come after the background shorthand, which would otherwise reset the colour that
  // carries the opacity.
  if (background != clNone && ((!b && FBackground->Opacity() != 100000) || (b && FBackground->Opacity() != b->FBackground->Opacity())))
    put(" background-color: " + CssColorWithOpacity(background, FBackground->Opacity()) + ';');
  // Border and background share one padding, so each side gets the larger of the two offsets and
  // not their sum: 3 and 5 give 5.
  if (background != clNone) FBackground->BorderOffsets().AssignToRectIfGreater(padding);
  TRect basePadding;
  if (b && BorderDrawn(*b->FBorder)) b->FBorder->BorderOffsets().AssignToRect(basePadding);
  // CSS lists the sides from the top clockwise, while TRect starts with the left, hence the
  // spelled-out order. Without a base the padding is written even when it is zero.
  if (!b || !(padding == basePadding))
    put(" padding: " + len(padding.Top) + ' ' + len(padding.Right) + ' ' + len(padding.Bottom) + ' ' + len(padding.Left) + ';');
  const TRect margins = Margins(*this, padding);
  // Leaves the method when the margins match the base, so a declaration added below this point
  // would be lost in that case.
  if (b && margins == Margins(*b, basePadding)) return;
  if (aIgnoreStartIndents) {
    // The margin on the side where the text starts is left out: the right one for right-to-left
    // text, the left one otherwise. A paragraph with no direction of its own follows the main one.
    const TZVBiDiMode order = FBiDiMode == TZVBiDiMode::zvbdUnspecified ? aMainBiDiMode : FBiDiMode;
    if (order == TZVBiDiMode::zvbdRightToLeft) {
      put(" margin-left: " + len(margins.Left) + ';');
      put(" margin-top: " + len(margins.Top) + ';');
      put(" margin-bottom: " + len(margins.Bottom) + ';');
    } else {
      put(" margin-top: " + len(margins.Top) + ';');
      put(" margin-right: " + len(margins.Right) + ';');
      put(" margin-bottom: " + len(margins.Bottom) + ';');
    }
  } else {
    put(" margin: " + len(margins.Top) + ' ' + len(margins.Right) + ' ' + len(margins.Bottom) + ' ' + len(margins.Left) + ';');
  }
}

// ---- RTF and DOCX ----

namespace {

// The space before or after in twips, less what a border drawn on that side takes.
std::int32_t ReducedSpaceTwips(const TCustomZVParaInfo& s, const TZVStyle& aZVStyle, bool aTop) {
  // Both word processor formats use this. With 200 twips of space, a border of 20 and an offset of
  // 80, 100 remain; with only 60 twips of space the result is 0.
  const TZVBorder& border = s.Border();
  std::int32_t space = aZVStyle.GetAsTwips(aTop ? s.SpaceBefore() : s.SpaceAfter());
  const bool visible = aTop ? border.VisibleBorders().Top() : border.VisibleBorders().Bottom();
  if (border.Style() != TZVBorderStyle::zvbNone && border.Width() > 0 && visible) {
    const TZVStyleLength offset = aTop ? border.BorderOffsets().Top() : border.BorderOffsets().Bottom();
    space -= aZVStyle.GetAsTwips(border.GetTotalWidth());
    // A negative offset is passed over, as subtracting it would enlarge the space.
    if (offset > 0) space -= aZVStyle.GetAsTwips(offset);
  }
  return std::max(0, space);
}

// For these styles the writers double the width and swap the line order on the right and bottom.
bool ThickBorder(const TZVBorder& aBorder) {
  return aBorder.Style() == TZVBorderStyle::zvbThickInside || aBorder.Style() == TZVBorderStyle::zvbThickOutside;
}

// The leader character's kind: 0 hyphen, 1 equals, 2 underscore, 3 middle dot, 4 dot.
int LeaderKind(const QString& aLeader) {
  // Only the first character counts, and anything unknown falls back to a dot. Both leader tables
  // are indexed by this result, so their order must match it.
  switch (aLeader.isEmpty() ? 0 : aLeader[0].unicode()) {
    case u'-': return 0;
    case u'=': return 1;
    case u'_': return 2;
    case 0x00B7: return 3;
    default: return 4;
  }
}

}  // namespace

// Collects all control words in one buffer and writes it once at the end. Values are absolute,
// with no comparison to a base style, and colours are written as indexes taken from aRTFTables.
void TCustomZVParaInfo::SaveRTFToStream(vlx::rtl::TStream& aStream, const TCustomZVRTFTables& aRTFTables,
                                        TZVStyleLength aMinAllowedTabPos, const QByteArray& aFILIText,
                                        const TZVStyle& aZVStyle) const {
  static const char* const kAlignLetters[] = {"l", "r", "c", "j", "d"};
  static const char* const kLeaderWords[] = {"\\tlhyph", "\\tleq", "\\tlul", "\\tlmdot", "\\tldot"};
  const auto twips = [&](TZVStyleLength v) { return QByteArray::number(aZVStyle.GetAsTwips(v)); };
  QByteArray out;
  if (FBiDiMode == TZVBiDiMode::zvbdLeftToRight) out += "\\ltrpar";
  else if (FBiDiMode == TZVBiDiMode::zvbdRightToLeft) out += "\\rtlpar";
  switch (FLineSpacingType) {
    case TZVLineSpacingType::zvlsPercent:
      // With \slmult1 the unit is 1/240 of a single line, so 150 percent becomes 360. Single
      // spacing is the RTF default and needs no word.
      if (FLineSpacing != 100) out += "\\sl" + QByteArray::number(FLineSpacing * 240 / 100) + "\\slmult1";
      break;
    case TZVLineSpacingType::zvlsLineHeightAtLeast: out += "\\sl" + twips(FLineSpacing) + "\\slmult0"; break;
    // In RTF the sign carries the meaning: a negative \sl is an exact height, a positive one a
    // minimum.
    case TZVLineSpacingType::zvlsLineHeightExact: out += "\\sl" + twips(-FLineSpacing) + "\\slmult0"; break;
    case TZVLineSpacingType::zvlsSpaceBetween: break;
  }
  if (FOptions.Contains(TZVParaOption::zvpaoKeepLinesTogether)) out += "\\keep";
  if (FOptions.Contains(TZVParaOption::zvpaoKeepWithNext)) out += "\\keepn";
  if (FOptions.Contains(TZVParaOption::zvpaoWidowOrphanControl)) out += "\\widctlpar";
  // The caller's text replaces the first-line and left indents as a pair, so it has to supply both
  // if both are wanted.
  if (!aFILIText.isEmpty()) out += aFILIText;
  else out += "\\fi" + twips(FFirstIndent) + "\\li" + twips(FLeftIndent);
  for (int i = 0; i < FTabs->Count(); ++i) {
    const TZVTabInfo& tab = FTabs->Items(i);
    // Stops at or before the limit are simply left out here, whereas the DOCX form writes them as
    // cleared.
    if (tab.Position() <= aMinAllowedTabPos) continue;
    // The alignment and leader words describe the next \tx, so they have to come before the
    // position. A left stop has no word.
    if (tab.Align() == TZVTabAlign::zvtaRight) out += "\\tqr";
    else if (tab.Align() == TZVTabAlign::zvtaCenter) out += "\\tqc";
    if (!tab.Leader().isEmpty()) out += kLeaderWords[LeaderKind(tab.Leader())];
    out += "\\tx" + twips(tab.Position());
  }
  out += QByteArray("\\q") + kAlignLetters[static_cast<int>(FAlignment) % 5] + "\\ri" + twips(FRightIndent);
  // RTF counts outline levels from 0, so level 1 is written as 0.
  if (IsHeading(9)) out += "\\outlinelevel" + QByteArray::number(FOutlineLevel - 1);
  if (FBackground->Color() != clNone) out += "\\cbpat" + QByteArray::number(aRTFTables.GetColorIndex(FBackground->Color()));
  const TZVBorder& border = *FBorder;
  if (border.Style() != TZVBorderStyle::zvbNone && border.Color() != clNone) {
    // Left and top use the first kind, right and bottom the second. They differ only for the thick
    // styles, whose lines are mirrored so that the thick one stays on the same side, inner or
    // outer, all the way round.
    QByteArray kind, rightBottomKind;
    switch (border.Style()) {
      case TZVBorderStyle::zvbDouble: kind = rightBottomKind = "\\brdrdb"; break;
      case TZVBorderStyle::zvbTriple: kind = rightBottomKind = "\\brdrtriple"; break;
      case TZVBorderStyle::zvbThickInside:
        kind = "\\brdrthtnmg";
        rightBottomKind = "\\brdrtnthmg";
        break;
      case TZVBorderStyle::zvbThickOutside:
        kind = "\\brdrtnthmg";
        rightBottomKind = "\\brdrthtnmg";
        break;
      default: kind = rightBottomKind = "\\brdrs"; break;
    }
    // A thick style is written with twice the stored width, so a width of 2 goes out as 4 before
    // conversion to twips.
    const QByteArray widthWords = "\\brdrcf" + QByteArray::number(aRTFTables.GetColorIndex(border.Color())) + "\\brdrw" +
                                  twips(ThickBorder(border) ? 2 * border.Width() : border.Width());
    kind += widthWords;
    rightBottomKind += widthWords;
    // A negative offset is written as zero spacing.
    const auto spacing = [&](TZVStyleLength aOffset) { return "\\brsp" + twips(std::max(0, aOffset)); };
    const TZVBooleanRect& visible = border.VisibleBorders();
    const TZVRect& offsets = border.BorderOffsets();
    out += "\\brdrbtw";
    if (visible.Left()) out += "\\brdrl" + spacing(offsets.Left()) + kind;
    if (visible.Top()) out += "\\brdrt" + spacing(offsets.Top()) + kind;
    if (visible.Right()) out += "\\brdrr" + spacing(offsets.Right()) + rightBottomKind;
    if (visible.Bottom()) out += "\\brdrb" + spacing(offsets.Bottom()) + rightBottomKind;
  }
  // Uses the reduced spacing, since the border and its offset already take up part of the
  // distance.
  out += "\\sb" + QByteArray::number(ReducedSpaceTwips(*this, aZVStyle, true)) + "\\sa" +
         QByteArray::number(ReducedSpaceTwips(*this, aZVStyle, false));
  WriteStrToStream(aStream, out);
}

// Returns the child elements of the paragraph properties, without an enclosing tag. Only members
// of aProperties are written, but those are written even at their default values, so that they can
// override an inherited style.
QByteArray TCustomZVParaInfo::GetOOXMLStr(const TZVStyle& aZVStyle, TZVStyleLength aMinAllowedTabPos,
                                          const TZVTabInfos* aParentTabs, TZVParaInfoProperties aProperties) const {
  static const char* const kJustification[] = {"left", "right", "center", "both", "distribute"};
  static const char* const kLeaderKinds[] = {"hyphen", "heavy", "underscore", "middleDot", "dot"};
  const auto has = [&](P member) { return aProperties.Contains(member); };
  const auto attr = [](const char* aName, std::int64_t aValue) {
    return QByteArray(" ") + aName + "=\"" + QByteArray::number(aValue) + '"';
  };
  const auto twips = [&](TZVStyleLength v) { return aZVStyle.GetAsTwips(v); };
  QByteArray out;
  if (has(P::zvpiAlignment)) out += OoxmlValProp("jc", kJustification[static_cast<int>(FAlignment) % 5]);
  if (has(P::zvpiOutlineLevel) && IsHeading(9)) out += OoxmlIntProp("outlineLvl", FOutlineLevel - 1);
  if (has(P::zvpiKeepLinesTogether)) out += OoxmlBoolProp("keepLines", FOptions.Contains(TZVParaOption::zvpaoKeepLinesTogether));
  if (has(P::zvpiKeepWithNext)) out += OoxmlBoolProp("keepNext", FOptions.Contains(TZVParaOption::zvpaoKeepWithNext));
  if (has(P::zvpiWidowOrphanControl))
    out += OoxmlBoolProp("widowControl", FOptions.Contains(TZVParaOption::zvpaoWidowOrphanControl));
  // The element has the opposite sense to the option, hence the negation.
  if (has(P::zvpiNoWrap)) out += OoxmlBoolProp("wordWrap", !FOptions.Contains(TZVParaOption::zvpaoNoWrap));
  if (has(P::zvpiLeftIndent) || has(P::zvpiRightIndent) || has(P::zvpiFirstIndent)) {
    out += "<w:ind";
    if (has(P::zvpiLeftIndent)) out += attr("w:left", twips(FLeftIndent));
    if (has(P::zvpiRightIndent)) out += attr("w:right", twips(FRightIndent));
    if (has(P::zvpiFirstIndent)) {
      // A negative first-line indent becomes a hanging one with its sign removed: -10 is written
      // as a hanging indent of 10, converted to twips.
      if (FFirstIndent < 0) out += attr("w:hanging", twips(-FFirstIndent));
      else out += attr("w:firstLine", twips(FFirstIndent));
    }
    out += "/>";
  }
  if (has(P::zvpiBiDiMode)) out += OoxmlBoolProp("bidi", FBiDiMode == TZVBiDiMode::zvbdRightToLeft);
  // Either property brings in both the rule and the value, as w:line is read in the unit that the
  // rule sets.
  const bool lineSpacing = has(P::zvpiLineSpacing) || has(P::zvpiLineSpacingType);
  if (has(P::zvpiSpaceBefore) || has(P::zvpiSpaceAfter) || lineSpacing) {
    out += "<w:spacing";
    if (has(P::zvpiSpaceBefore)) out += attr("w:before", ReducedSpaceTwips(*this, aZVStyle, true));
    if (has(P::zvpiSpaceAfter)) out += attr("w:after", ReducedSpaceTwips(*this, aZVStyle, false));
    if (lineSpacing) {
      switch (FLineSpacingType) {
        case TZVLineSpacingType::zvlsPercent:
          // The same 240ths of a line as in RTF, but 100 percent is written too, as 240, to
          // replace an inherited spacing.
          out += " w:lineRule=\"auto\"" + attr("w:line", FLineSpacing * 240 / 100);
          break;
        case TZVLineSpacingType::zvlsLineHeightAtLeast:
          out += " w:lineRule=\"atLeast\"" + attr("w:line", twips(FLineSpacing));
          break;
        case TZVLineSpacingType::zvlsLineHeightExact:
          // The rule tells an exact height from a minimum here, so the value stays positive,
          // unlike in RTF.
          out += " w:lineRule=\"exact\"" + attr("w:line", twips(FLineSpacing));
          break;
        case TZVLineSpacingType::zvlsSpaceBetween: break;
      }
    }
    out += "/>";
  }
  if (has(P::zvpiBackground_Color))
    out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + OoxmlColorStr(FBackground->Color(), true) + "\"/>";

  const TZVBorder& border = *FBorder;
  struct TSide {
    const char* Name;
    P Offset;
    P Visible;
    bool Shown;
    TZVStyleLength OffsetValue;
    bool Outer;  // bottom and right take the second kind of the thick borders
  };
  // The sides stand in the order in which the schema expects them inside w:pBdr.
  const TSide sides[] = {
      {"top", P::zvpiBorder_BO_Top, P::zvpiBorder_Vis_Top, border.VisibleBorders().Top(), border.BorderOffsets().Top(), false},
      {"left", P::zvpiBorder_BO_Left, P::zvpiBorder_Vis_Left, border.VisibleBorders().Left(), border.BorderOffsets().Left(), false},
      {"bottom", P::zvpiBorder_BO_Bottom, P::zvpiBorder_Vis_Bottom, border.VisibleBorders().Bottom(),
       border.BorderOffsets().Bottom(), true},
      {"right", P::zvpiBorder_BO_Right, P::zvpiBorder_Vis_Right, border.VisibleBorders().Right(),
       border.BorderOffsets().Right(), true}};
  QByteArray sideElements;
  for (const TSide& side : sides) {
    // Style, width and colour belong to the whole border and so bring in all four sides; an offset
    // brings in its own side only.
    if (!has(P::zvpiBorder_Style) && !has(P::zvpiBorder_Width) && !has(P::zvpiBorder_Color) && !has(side.Offset)) continue;
    QByteArray value;
    // A hidden side is stated as "none" instead of being left out, so that an inherited border
    // does not show through.
    if (!side.Shown || border.Style() == TZVBorderStyle::zvbNone) {
      value = "none";
    } else {
      switch (border.Style()) {
        case TZVBorderStyle::zvbDouble: value = "double"; break;
        case TZVBorderStyle::zvbTriple: value = "triple"; break;
        case TZVBorderStyle::zvbThickInside: value = side.Outer ? "thinThickMediumGap" : "thickThinMediumGap"; break;
        case TZVBorderStyle::zvbThickOutside: value = side.Outer ? "thickThinMediumGap" : "thinThickMediumGap"; break;
        default: value = "single"; break;
      }
    }
    QByteArray element = QByteArray("<w:") + side.Name + " w:val=\"" + value + '"';
    // Border sizes are in eighths of a point and a point is 20 twips, so 15 twips become 6. A
    // thick style of the same width gives 30 twips and 12.
    if (has(P::zvpiBorder_Width))
      element += attr("w:sz", RoundHalfEven(twips(ThickBorder(border) ? 2 * border.Width() : border.Width()) * 8 / 20.0));
    // The gap is in whole points and the division drops the rest: 70 twips give 3.
    if (has(side.Offset)) element += attr("w:space", std::max(0, twips(side.OffsetValue) / 20));
    if (has(P::zvpiBorder_Color)) element += " w:color=\"" + OoxmlColorStr(border.Color(), true) + '"';
    sideElements += element + "/>";
  }
  // With no side selected the container is left out altogether, so the inherited borders stay in
  // force.
  if (!sideElements.isEmpty()) out += "<w:pBdr>" + sideElements + "</w:pBdr>";

  if (has(P::zvpiTabs)) {
    const auto clearStop = [&](const TZVTabInfo& aTab) {
      return "<w:tab w:val=\"clear\"" + attr("w:pos", twips(aTab.Position())) + "/>";
    };
    const auto normalStop = [&](const TZVTabInfo& aTab) {
      static const char* const kAligns[] = {"left", "right", "center"};
      QByteArray stop = QByteArray("<w:tab w:val=\"") + kAligns[static_cast<int>(aTab.Align()) % 3] + '"' +
                        attr("w:pos", twips(aTab.Position()));
      if (!aTab.Leader().isEmpty()) stop += QByteArray(" w:leader=\"") + kLeaderKinds[LeaderKind(aTab.Leader())] + '"';
      return stop + "/>";
    };
    QByteArray stops;
    // Without parent stops the style's own list is written, and those at or before the limit are
    // turned into clear entries.
    if (!aParentTabs) {
      for (int i = 0; i < FTabs->Count(); ++i) {
        const TZVTabInfo& tab = FTabs->Items(i);
        stops += tab.Position() <= aMinAllowedTabPos ? clearStop(tab) : normalStop(tab);
      }
    } else {
      // DOCX adds a paragraph's stops to the inherited ones, so a parent stop that is not wanted
      // must be cleared by name. With parent stops at 100 and 200, own stops at 200 and 300 and a
      // limit below 100, the merged list clears 100 and sets 200 and 300.
      TZVTabInfos merged;
      merged.Assign(*aParentTabs);
      merged.AddFrom(*FTabs);
      for (int i = 0; i < merged.Count(); ++i) {
        const TZVTabInfo& tab = merged.Items(i);
        // The position is looked up in the style's own list, because the merged one no longer
        // tells where a stop came from.
        stops += tab.Position() > aMinAllowedTabPos && FTabs->Find(tab.Position()) >= 0 ? normalStop(tab) : clearStop(tab);
      }
    }
    if (!stops.isEmpty()) out += "<w:tabs>" + stops + "</w:tabs>";
  }
  return out;
}

}  // namespace vlx::model
