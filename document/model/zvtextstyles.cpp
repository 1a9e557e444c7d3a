/*
 * Keeps the attributes of text styles, streams, compares and hashes them, and searches a list of
 * them for a variant of a given style. TCustomZVFontInfo carries the formatting, and TFontInfo
 * extends its operations with the link flag and the next-style reference. Selection, comparison
 * and change tracking share the members of TZVFontInfoProperty, so a new property has to be added
 * to the member switches, equality tests, hash, defaults and streaming table alike. The searches
 * in TFontInfos build on IsEqual with a list of members to ignore. Setters store a value and then
 * call Changed(), while bulk operations write the fields directly.
 */
#include "document/model/zvtextstyles.h"

#include <functional>

#include "document/model/zvmath.h"
#include "document/model/zvmodel.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "platform/componentstream/classbuilder.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

using namespace vlx::componentstream;
using F = TZVFontInfoProperty;

namespace {

// Mixes one value into a hash.
void Mix(std::size_t& aHash, std::uint64_t aValue) {
  // The old hash is shifted into the new one, so the order of calls matters: mixing 1 and then 2
  // generally differs from 2 and then 1.
  aHash ^= std::hash<std::uint64_t>()(aValue) + 0x9e3779b97f4a7c15ull + (aHash << 6) + (aHash >> 2);
}

// The one test of font names used by the equality and similarity checks. FullPropertyHash folds
// the case of the name so as to go with it.
bool SameFontName(const QString& a, const QString& b) { return vlx::rtl::AnsiSameText(a, b); }

// The single member zvfiDocXCode covers two option bits, so the pair counts as equal only if both
// agree.
constexpr bool DocXBitsEqual(TZVTextOptions a, TZVTextOptions b) {
  return a.Contains(TZVTextOption::zvteoDocXCode) == b.Contains(TZVTextOption::zvteoDocXCode) &&
         a.Contains(TZVTextOption::zvteoDocXInRunCode) == b.Contains(TZVTextOption::zvteoDocXInRunCode);
}

// Either bit is enough for the pair to count as changed from its default of both off.
constexpr bool HasDocXBit(TZVTextOptions a) {
  return a.Contains(TZVTextOption::zvteoDocXCode) || a.Contains(TZVTextOption::zvteoDocXInRunCode);
}

// The style bit, StyleEx bit or option bit a member names; false when it names none.
bool MemberBit(F aMember, TFontStyle& aStyle, TZVFontStyle& aStyleEx, TZVTextOption& aOption, int& aKind) {
  // aKind tells which of the three outputs was set: 0 for FStyle, 1 for FStyleEx and 2 for
  // FOptions. The other two outputs stay as the caller initialised them and must not be used.
  switch (aMember) {
    case F::zvfiBold:
      aStyle = TFontStyle::fsBold;
      aKind = 0;
      return true;
    case F::zvfiItalic:
      aStyle = TFontStyle::fsItalic;
      aKind = 0;
      return true;
    case F::zvfiUnderline:
      aStyle = TFontStyle::fsUnderline;
      aKind = 0;
      return true;
    case F::zvfiStrikeout:
      aStyle = TFontStyle::fsStrikeOut;
      aKind = 0;
      return true;
    case F::zvfiOverline:
      aStyleEx = TZVFontStyle::zvfsOverline;
      aKind = 1;
      return true;
    case F::zvfiAllCaps:
      aStyleEx = TZVFontStyle::zvfsAllCaps;
      aKind = 1;
      return true;
    case F::zvfiHTMLCode:
      aOption = TZVTextOption::zvteoHTMLCode;
      aKind = 2;
      return true;
    case F::zvfiRTFCode:
      aOption = TZVTextOption::zvteoRTFCode;
      aKind = 2;
      return true;
    case F::zvfiHidden:
      aOption = TZVTextOption::zvteoHidden;
      aKind = 2;
      return true;
    // zvfiDocXCode ends up here because it names two bits, and zvfiHoverUnderline because its bit
    // lives in FHoverEffects. Callers handle both in their own switches.
    default: return false;
  }
}

}  // namespace

// ---- TCustomZVFontInfo ----

TCustomZVFontInfo::TCustomZVFontInfo(TCustomZVInfos* aCollection) : TCustomFontOrParaZVInfo(aCollection) {
  InitStyleName(QStringLiteral("Font Style"));
}

// Builds the streaming table once, on first use. Values read from a stream pass through the public
// setters, so each one also calls Changed().
const TClassInfo& TCustomZVFontInfo::Info() {
  using T = TCustomZVFontInfo;
  static TClassInfo info(QStringLiteral("TCustomZVFontInfo"), &TCustomFontOrParaZVInfo::Info());
  // A static initialiser runs its lambda a single time, so the properties are not added again on
  // later calls. The info object is declared first because the lambda fills it.
  static const bool built = [] {
    TClassBuilder<T>(info)
        .Mapped(
            QStringLiteral("Charset"), CharsetIdents(), [](const T& o) { return o.Charset(); },
            [](T& o, std::int64_t v) { o.SetCharset(static_cast<TFontCharset>(v)); }, DEFAULT_CHARSET)
        .Integer(
            QStringLiteral("SizeDouble"), [](const T& o) { return o.SizeDouble(); },
            [](T& o, std::int64_t v) { o.SetSizeDouble(static_cast<std::int32_t>(v)); })
        // Odd sizes of either sign; even ones go out as "Size".
        .Stored([](const T& o) { return o.SizeDouble() % 2 != 0; })
        // Stored when it differs from the default "Arial", so that a default style streams alone
        // its Unicode flag (an empty name is kept too).
        .String(
            QStringLiteral("FontName"), [](const T& o) { return o.FontName(); },
            [](T& o, const QString& v) { o.SetFontName(v); }, QStringLiteral("Arial"))
        .Set(
            QStringLiteral("Style"), FontStyleIdents(), [](const T& o) { return o.Style().Bits(); },
            [](T& o, std::int64_t v) { o.SetStyle(TFontStyles::FromBits(static_cast<std::uint64_t>(v))); }, 0)
        .Integer(
            QStringLiteral("VShift"), [](const T& o) { return o.VShift(); },
            [](T& o, std::int64_t v) { o.SetVShift(static_cast<std::int32_t>(v)); }, 0)
        .Mapped(
            QStringLiteral("Color"), ColorIdents(), [](const T& o) { return o.Color(); },
            [](T& o, std::int64_t v) { o.SetColor(static_cast<TColor>(v)); }, clWindowText)
        .Mapped(
            QStringLiteral("BackColor"), ColorIdents(), [](const T& o) { return o.BackColor(); },
            [](T& o, std::int64_t v) { o.SetBackColor(static_cast<TColor>(v)); }, clNone)
        .Mapped(
            QStringLiteral("HoverBackColor"), ColorIdents(), [](const T& o) { return o.HoverBackColor(); },
            [](T& o, std::int64_t v) { o.SetHoverBackColor(static_cast<TColor>(v)); }, clNone)
        .Mapped(
            QStringLiteral("HoverColor"), ColorIdents(), [](const T& o) { return o.HoverColor(); },
            [](T& o, std::int64_t v) { o.SetHoverColor(static_cast<TColor>(v)); }, clNone)
        .Set(
            QStringLiteral("HoverEffects"), HoverEffectIdents(), [](const T& o) { return o.HoverEffects().Bits(); },
            [](T& o, std::int64_t v) { o.SetHoverEffects(TZVHoverEffects::FromBits(static_cast<std::uint64_t>(v))); },
            0)
        .Set(
            QStringLiteral("StyleEx"), ZVFontStyleIdents(), [](const T& o) { return o.StyleEx().Bits(); },
            [](T& o, std::int64_t v) { o.SetStyleEx(TZVFontStyles::FromBits(static_cast<std::uint64_t>(v))); }, 0)
        .Mapped(
            QStringLiteral("JumpCursor"), CursorIdents(), [](const T& o) { return o.JumpCursor(); },
            [](T& o, std::int64_t v) { o.SetJumpCursor(static_cast<TCursor>(v)); }, crJump)
        .Integer(
            QStringLiteral("CharScale"), [](const T& o) { return o.CharScale(); },
            [](T& o, std::int64_t v) { o.SetCharScale(static_cast<std::int32_t>(v)); }, 100)
        .Integer(
            QStringLiteral("CharSpacing"), [](const T& o) { return o.CharSpacing(); },
            [](T& o, std::int64_t v) { o.SetCharSpacing(static_cast<std::int32_t>(v)); }, 0)
        .Enum(
            QStringLiteral("BiDiMode"), BiDiModeIdents(), [](const T& o) { return static_cast<int>(o.BiDiMode()); },
            [](T& o, std::int64_t v) { o.SetBiDiMode(static_cast<TZVBiDiMode>(v)); }, 0)
        .Enum(
            QStringLiteral("SubSuperScriptType"), SubSuperScriptTypeIdents(),
            [](const T& o) { return static_cast<int>(o.SubSuperScriptType()); },
            [](T& o, std::int64_t v) { o.SetSubSuperScriptType(static_cast<TZVSubSuperScriptType>(v)); }, 0)
        .Set(
            QStringLiteral("Protection"), ProtectOptionIdents(), [](const T& o) { return o.Protection().Bits(); },
            [](T& o, std::int64_t v) { o.SetProtection(TZVProtectOptions::FromBits(static_cast<std::uint64_t>(v))); },
            0)
        .Set(
            QStringLiteral("Options"), TextOptionIdents(), [](const T& o) { return o.Options().Bits(); },
            [](T& o, std::int64_t v) { o.SetOptions(TZVTextOptions::FromBits(static_cast<std::uint64_t>(v))); }, 0)
        .Enum(
            QStringLiteral("UnderlineType"), UnderlineTypeIdents(),
            [](const T& o) { return static_cast<int>(o.UnderlineType()); },
            [](T& o, std::int64_t v) { o.SetUnderlineType(static_cast<TZVUnderlineType>(v)); }, 0)
        .Mapped(
            QStringLiteral("UnderlineColor"), ColorIdents(), [](const T& o) { return o.UnderlineColor(); },
            [](T& o, std::int64_t v) { o.SetUnderlineColor(static_cast<TColor>(v)); }, clNone)
        .Mapped(
            QStringLiteral("HoverUnderlineColor"), ColorIdents(), [](const T& o) { return o.HoverUnderlineColor(); },
            [](T& o, std::int64_t v) { o.SetHoverUnderlineColor(static_cast<TColor>(v)); }, clNone)
        .Integer(
            QStringLiteral("ParaStyleTemplateId"), [](const T& o) { return o.ParaStyleTemplateId(); },
            [](T& o, std::int64_t v) { o.SetParaStyleTemplateId(static_cast<std::int32_t>(v)); }, -1)
        .Integer(
            QStringLiteral("EmptyWidth"), [](const T& o) { return o.EmptyWidth(); },
            [](T& o, std::int64_t v) { o.SetEmptyWidth(static_cast<std::int32_t>(v)); }, 0);
    return true;
  }();
  (void)built;
  return info;
}

void TCustomZVFontInfo::DefineProperties(TFiler& aFiler) {
  // Has a reader but no writer and is never stored, so it is only accepted on input. The value
  // must be read from the stream even when it is false; when true, it adds two flags to the
  // present protection and removes none.
  aFiler.DefineProperty(
      QStringLiteral("SingleSymbols"),
      [this](TReader& r) {
        if (r.ReadBoolean())
          SetProtection(FProtection +
                        TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprDoNotAutoSwitch});
      },
      {}, false);
  // An even size other than the default; odd sizes stream as SizeDouble.
  aFiler.DefineProperty(
      QStringLiteral("Size"), [this](TReader& r) { SetSizeDouble(2 * r.ReadInteger()); },
      [this](TWriter& w) { w.WriteInteger(FSizeDouble / 2); }, FSizeDouble % 2 == 0 && FSizeDouble != 20);
}

// This and the simple setters below store the value unchecked and call Changed() even when it
// equals the old one. Code that sets many fields at once therefore writes them directly and
// reports once.
void TCustomZVFontInfo::SetBiDiMode(TZVBiDiMode aValue) {
  FBiDiMode = aValue;
  Changed();
}
void TCustomZVFontInfo::SetJumpCursor(TCursor aValue) {
  FJumpCursor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetFontName(const QString& aValue) {
  FFontName = aValue;
  Changed();
}
// The unit is half a point, so 21 means 10.5 points. Odd and negative values are allowed, and the
// streaming and CSS code treat them separately.
void TCustomZVFontInfo::SetSizeDouble(std::int32_t aValue) {
  FSizeDouble = aValue;
  Changed();
}
void TCustomZVFontInfo::SetColor(TColor aValue) {
  FColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetBackColor(TColor aValue) {
  FBackColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetHoverColor(TColor aValue) {
  FHoverColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetHoverBackColor(TColor aValue) {
  FHoverBackColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetUnderlineColor(TColor aValue) {
  FUnderlineColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetHoverUnderlineColor(TColor aValue) {
  FHoverUnderlineColor = aValue;
  Changed();
}
void TCustomZVFontInfo::SetUnderlineType(TZVUnderlineType aValue) {
  FUnderlineType = aValue;
  Changed();
}
void TCustomZVFontInfo::SetHoverEffects(TZVHoverEffects aValue) {
  FHoverEffects = aValue;
  Changed();
}
void TCustomZVFontInfo::SetStyle(TFontStyles aValue) {
  FStyle = aValue;
  Changed();
}
void TCustomZVFontInfo::SetStyleEx(TZVFontStyles aValue) {
  FStyleEx = aValue;
  Changed();
}
void TCustomZVFontInfo::SetVShift(std::int32_t aValue) {
  FVShift = aValue;
  Changed();
}
void TCustomZVFontInfo::SetCharset(TFontCharset aValue) {
  FCharset = aValue;
  Changed();
}
void TCustomZVFontInfo::SetProtection(TZVProtectOptions aValue) {
  FProtection = aValue;
  Changed();
}
void TCustomZVFontInfo::SetOptions(TZVTextOptions aValue) {
  FOptions = aValue;
  Changed();
}
void TCustomZVFontInfo::SetCharScale(std::int32_t aValue) {
  FCharScale = aValue;
  Changed();
}
// A length in the units of the owning style sheet, as is the empty width below.
// ConvertToDifferentUnits must rescale both when those units change.
void TCustomZVFontInfo::SetCharSpacing(TZVStyleLength aValue) {
  FCharSpacing = aValue;
  Changed();
}
void TCustomZVFontInfo::SetEmptyWidth(TZVStyleLength aValue) {
  FEmptyWidth = aValue;
  Changed();
}
void TCustomZVFontInfo::SetSubSuperScriptType(TZVSubSuperScriptType aValue) {
  FSubSuperScriptType = aValue;
  Changed();
}
void TCustomZVFontInfo::SetParaStyleTemplateId(TZVStyleTemplateId aValue) {
  FParaStyleTemplateId = aValue;
  Changed();
}

void TCustomZVFontInfo::Assign(const TCustomZVInfo& aSource) {
  const auto* source = dynamic_cast<const TCustomZVFontInfo*>(&aSource);
  // The code below relies on AssignError not returning, because source is null at this point.
  if (!source) AssignError(aSource);
  // Assigning a style to itself ends here, before any field or the base part is touched.
  if (source == this) return;
  FBiDiMode = source->FBiDiMode;
  FJumpCursor = source->FJumpCursor;
  FFontName = source->FFontName;
  FSizeDouble = source->FSizeDouble;
  FColor = source->FColor;
  FBackColor = source->FBackColor;
  FHoverColor = source->FHoverColor;
  FHoverBackColor = source->FHoverBackColor;
  FUnderlineColor = source->FUnderlineColor;
  FHoverUnderlineColor = source->FHoverUnderlineColor;
  FUnderlineType = source->FUnderlineType;
  FHoverEffects = source->FHoverEffects;
  FStyle = source->FStyle;
  FStyleEx = source->FStyleEx;
  FVShift = source->FVShift;
  FCharset = source->FCharset;
  FProtection = source->FProtection;
  FOptions = source->FOptions;
  FCharScale = source->FCharScale;
  FCharSpacing = source->FCharSpacing;
  FEmptyWidth = source->FEmptyWidth;
  FSubSuperScriptType = source->FSubSuperScriptType;
  FParaStyleTemplateId = source->FParaStyleTemplateId;
  // The inherited part follows once the fields of this class are in place. A field added to the
  // class needs a line above, or copies will silently keep their old value.
  TCustomFontOrParaZVInfo::Assign(aSource);
}

// Takes over only the five attributes a TZVFont has; background, spacing, protection and the rest
// keep their values. The size is doubled, so 12 becomes 24 half-points.
void TCustomZVFontInfo::AssignFont(const TZVFont& aFont) {
  FFontName = aFont.Name;
  FSizeDouble = 2 * aFont.Size();
  FColor = aFont.Color;
  FStyle = aFont.Style;
  FCharset = aFont.Charset;
  Changed();
}

// The reverse of AssignFont for the same five attributes. The size crosses as Size(), not in the
// half-points the style keeps.
void TCustomZVFontInfo::AssignTo(TZVFont& aFont) const {
  aFont.Name = FFontName;
  aFont.SetSize(Size());
  aFont.Color = FColor;
  aFont.Style = FStyle;
  aFont.Charset = FCharset;
}

// The inherited part is reset first, then both groups below. Each group can also be reset alone
// and reports its own change.
void TCustomZVFontInfo::Reset() {
  TCustomFontOrParaZVInfo::Reset();
  ResetMainProperties();
  ResetHoverProperties();
}

// These defaults appear again in the streaming table, in LoadFromINI and in
// CalculateModifiedProperties2. All four places have to agree, or a value counted as default in
// one place would come back as something else in another.
void TCustomZVFontInfo::ResetMainProperties() {
  FFontName = QStringLiteral("Arial");
  FSizeDouble = 20;
  FColor = clWindowText;
  FBackColor = clNone;
  FStyle = {};
  FStyleEx = {};
  FCharset = DEFAULT_CHARSET;
  FJumpCursor = crJump;
  FProtection = {};
  FOptions = {};
  FVShift = 0;
  FEmptyWidth = 0;
  FCharSpacing = 0;
  FCharScale = 100;
  FBiDiMode = TZVBiDiMode::zvbdUnspecified;
  FSubSuperScriptType = TZVSubSuperScriptType::zvsssNormal;
  FUnderlineType = TZVUnderlineType::zvutNormal;
  FUnderlineColor = clNone;
  Changed();
}

// clNone marks a hover colour as not set, the same value that CalculateModifiedProperties2 tests
// for.
void TCustomZVFontInfo::ResetHoverProperties() {
  FHoverColor = clNone;
  FHoverBackColor = clNone;
  FHoverUnderlineColor = clNone;
  FHoverEffects = {};
  Changed();
}

// Copies just the members in aProps. Style and option bits are copied one at a time, so selecting
// bold takes the source's bold, on or off, and leaves this style's italic alone.
void TCustomZVFontInfo::AssignSelectedProperties(const TCustomZVFontInfo& aSource, TZVFontInfoProperties aProps) {
  // Walks the ordinals of the whole enumeration, so the order in which members were put into
  // aProps has no effect.
  for (unsigned ordinal = 0; ordinal < TZVFontInfoProperties::Size; ++ordinal) {
    const F member = static_cast<F>(ordinal);
    if (!aProps.Contains(member)) continue;
    TFontStyle style{};
    TZVFontStyle styleEx{};
    TZVTextOption option{};
    int kind = 0;
    if (MemberBit(member, style, styleEx, option, kind)) {
      if (kind == 0) FStyle.Set(style, aSource.FStyle.Contains(style));
      else if (kind == 1) FStyleEx.Set(styleEx, aSource.FStyleEx.Contains(styleEx));
      else FOptions.Set(option, aSource.FOptions.Contains(option));
      // Members that stand for one bit are finished here and need no case in the switch below.
      continue;
    }
    switch (member) {
      case F::zvfiFontName: FFontName = aSource.FFontName; break;
      case F::zvfiSize: FSizeDouble = aSource.FSizeDouble; break;
      case F::zvfiCharset: FCharset = aSource.FCharset; break;
      case F::zvfiVShift: FVShift = aSource.FVShift; break;
      case F::zvfiEmptyWidth: FEmptyWidth = aSource.FEmptyWidth; break;
      case F::zvfiColor: FColor = aSource.FColor; break;
      case F::zvfiBackColor: FBackColor = aSource.FBackColor; break;
      case F::zvfiHoverBackColor: FHoverBackColor = aSource.FHoverBackColor; break;
      case F::zvfiHoverColor: FHoverColor = aSource.FHoverColor; break;
      case F::zvfiHoverUnderline:
        // Only the underline flag is copied, not the whole hover set, to match what the member
        // names.
        FHoverEffects.Set(TZVHoverEffect::zvheUnderline, aSource.FHoverEffects.Contains(TZVHoverEffect::zvheUnderline));
        break;
      case F::zvfiJumpCursor: FJumpCursor = aSource.FJumpCursor; break;
      case F::zvfiProtection: FProtection = aSource.FProtection; break;
      case F::zvfiCharScale: FCharScale = aSource.FCharScale; break;
      case F::zvfiBiDiMode: FBiDiMode = aSource.FBiDiMode; break;
      case F::zvfiCharSpacing: FCharSpacing = aSource.FCharSpacing; break;
      case F::zvfiSubSuperScriptType: FSubSuperScriptType = aSource.FSubSuperScriptType; break;
      case F::zvfiUnderlineType: FUnderlineType = aSource.FUnderlineType; break;
      case F::zvfiUnderlineColor: FUnderlineColor = aSource.FUnderlineColor; break;
      case F::zvfiHoverUnderlineColor: FHoverUnderlineColor = aSource.FHoverUnderlineColor; break;
      case F::zvfiDocXCode:
        // Both bits move together, since one member selects the pair.
        FOptions.Set(TZVTextOption::zvteoDocXCode, aSource.FOptions.Contains(TZVTextOption::zvteoDocXCode));
        FOptions.Set(TZVTextOption::zvteoDocXInRunCode, aSource.FOptions.Contains(TZVTextOption::zvteoDocXInRunCode));
        break;
      // Members that this class does not store, such as zvfiJump, are passed over.
      default: break;
    }
  }
  // One report for all the copied fields. It is made even when aProps is empty.
  Changed();
}

// Compares complete fields with no way to leave one out, and the two unnamed flags have no effect
// at this level. Base style number and paragraph template are not compared here, and the style
// name counts only while CompareStyleNames is on.
bool TCustomZVFontInfo::IsSimpleEqual(const TCustomZVInfo& aValue, bool, bool) const {
  const auto* v = dynamic_cast<const TCustomZVFontInfo*>(&aValue);
  if (!v) return false;
  return FSizeDouble == v->FSizeDouble && FCharset == v->FCharset && FStyle == v->FStyle && FStyleEx == v->FStyleEx &&
         SameFontName(FFontName, v->FFontName) && FVShift == v->FVShift && FEmptyWidth == v->FEmptyWidth &&
         FColor == v->FColor && FBackColor == v->FBackColor && FHoverColor == v->FHoverColor &&
         FHoverEffects == v->FHoverEffects && FHoverBackColor == v->FHoverBackColor &&
         FHoverUnderlineColor == v->FHoverUnderlineColor && FJumpCursor == v->FJumpCursor &&
         FProtection == v->FProtection && FOptions == v->FOptions && FCharScale == v->FCharScale &&
         FCharSpacing == v->FCharSpacing && FBiDiMode == v->FBiDiMode &&
         FSubSuperScriptType == v->FSubSuperScriptType && FUnderlineType == v->FUnderlineType &&
         FUnderlineColor == v->FUnderlineColor &&
         (!ProcessSwitches().CompareStyleNames || StyleName() == v->StyleName());
}

// The mapping is not needed here, as this class adds no style reference to the comparison.
// TFontInfo replaces this with a version that translates one.
bool TCustomZVFontInfo::IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList&) const {
  return IsSimpleEqual(aValue, true, false);
}

// A difference counts only if its member is not in aIgnoreList, so an empty list gives the
// strictest test. Bits are compared one by one, which lets a caller ignore bold and still insist
// on equal italics. Unlike IsSimpleEqual, this also compares the base style number.
bool TCustomZVFontInfo::IsEqual(const TCustomZVFontInfo& v, TZVFontInfoProperties aIgnoreList) const {
  const auto differs = [&](F member, bool aDifferent) { return aDifferent && !aIgnoreList.Contains(member); };
  // Compares the bit and not the whole set, so differences in other bits of that set are left to
  // their own members.
  const auto bitDiffers = [&](F member, auto a, auto b, auto bit) {
    return differs(member, a.Contains(bit) != b.Contains(bit));
  };
  if (differs(F::zvfiSize, FSizeDouble != v.FSizeDouble) || differs(F::zvfiCharset, FCharset != v.FCharset) ||
      bitDiffers(F::zvfiBold, FStyle, v.FStyle, TFontStyle::fsBold) ||
      bitDiffers(F::zvfiItalic, FStyle, v.FStyle, TFontStyle::fsItalic) ||
      bitDiffers(F::zvfiUnderline, FStyle, v.FStyle, TFontStyle::fsUnderline) ||
      bitDiffers(F::zvfiStrikeout, FStyle, v.FStyle, TFontStyle::fsStrikeOut) ||
      bitDiffers(F::zvfiOverline, FStyleEx, v.FStyleEx, TZVFontStyle::zvfsOverline) ||
      bitDiffers(F::zvfiAllCaps, FStyleEx, v.FStyleEx, TZVFontStyle::zvfsAllCaps) ||
      differs(F::zvfiFontName, !SameFontName(FFontName, v.FFontName)) || differs(F::zvfiVShift, FVShift != v.FVShift) ||
      differs(F::zvfiEmptyWidth, FEmptyWidth != v.FEmptyWidth) || differs(F::zvfiColor, FColor != v.FColor) ||
      differs(F::zvfiBackColor, FBackColor != v.FBackColor) ||
      differs(F::zvfiHoverColor, FHoverColor != v.FHoverColor) ||
      differs(F::zvfiHoverBackColor, FHoverBackColor != v.FHoverBackColor) ||
      bitDiffers(F::zvfiHoverUnderline, FHoverEffects, v.FHoverEffects, TZVHoverEffect::zvheUnderline) ||
      differs(F::zvfiJumpCursor, FJumpCursor != v.FJumpCursor) ||
      differs(F::zvfiProtection, FProtection != v.FProtection) ||
      bitDiffers(F::zvfiHidden, FOptions, v.FOptions, TZVTextOption::zvteoHidden) ||
      bitDiffers(F::zvfiRTFCode, FOptions, v.FOptions, TZVTextOption::zvteoRTFCode) ||
      bitDiffers(F::zvfiHTMLCode, FOptions, v.FOptions, TZVTextOption::zvteoHTMLCode) ||
      differs(F::zvfiDocXCode, !DocXBitsEqual(FOptions, v.FOptions)) ||
      differs(F::zvfiCharScale, FCharScale != v.FCharScale) ||
      differs(F::zvfiCharSpacing, FCharSpacing != v.FCharSpacing) ||
      differs(F::zvfiBiDiMode, FBiDiMode != v.FBiDiMode) ||
      differs(F::zvfiSubSuperScriptType, FSubSuperScriptType != v.FSubSuperScriptType) ||
      differs(F::zvfiUnderlineType, FUnderlineType != v.FUnderlineType) ||
      differs(F::zvfiUnderlineColor, FUnderlineColor != v.FUnderlineColor) ||
      differs(F::zvfiHoverUnderlineColor, FHoverUnderlineColor != v.FHoverUnderlineColor) ||
      differs(F::zvfiBaseStyleNo, BaseStyleNo() != v.BaseStyleNo()))
    return false;
  // The name has no member in the ignore list: it is governed by the process-wide switch alone.
  return !ProcessSwitches().CompareStyleNames || StyleName() == v.StyleName();
}

// Adds up a score in which agreement raises the total. The sizes of the weights set the
// priorities: a matching bold flag is worth 50000 and a matching font name 10000. An object of
// another class scores 0.
int TCustomZVFontInfo::SimilarityValue(const TCustomZVInfo& aValue) const {
  const auto* v = dynamic_cast<const TCustomZVFontInfo*>(&aValue);
  if (!v) return 0;
  // At least 1, so the division below cannot be by zero. The division is an integer one: a divisor
  // of 20 lowers the spacing weight from 1000 to 50.
  const int divisor = std::max(1, UnitDivisor());
  int score = ValueSimilarityWeight(FSizeDouble, v->FSizeDouble, 5000) +
              ValueSimilarityWeight(FVShift, v->FVShift, 1000) +
              ValueSimilarityWeight(FEmptyWidth, v->FEmptyWidth, 50000) +
              ValueSimilarityWeight(FCharScale, v->FCharScale, 300) +
              ValueSimilarityWeight(FCharSpacing, v->FCharSpacing, 1000 / divisor);
  // Colours go through a weight function of their own instead of an equality test. The background
  // is passed larger weights than the text colour.
  score += ColorSimilarityWeight(FColor, v->FColor, 3333, 3000) +
           ColorSimilarityWeight(FBackColor, v->FBackColor, 10000, 50000);
  if (FBiDiMode == v->FBiDiMode) score += 1000;
  if (FSubSuperScriptType == v->FSubSuperScriptType) score += 50000;
  if (SameFontName(FFontName, v->FFontName)) score += 10000;
  // A bit counts as matching when both styles have it and also when both lack it, so two plain
  // styles collect the full amount.
  for (TFontStyle bit : {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut})
    if (FStyle.Contains(bit) == v->FStyle.Contains(bit)) score += 50000;
  for (TZVFontStyle bit : {TZVFontStyle::zvfsOverline, TZVFontStyle::zvfsAllCaps})
    if (FStyleEx.Contains(bit) == v->FStyleEx.Contains(bit)) score += 50000;
  // An extra reward when both styles are plain or both have some effect, even if the effects
  // differ. Bold against italic earns it; bold against plain does not.
  if ((FStyle.Empty() && FStyleEx.Empty()) == (v->FStyle.Empty() && v->FStyleEx.Empty())) score += 50000;
  // The one deduction made directly in this method, which can push the total below zero. Callers
  // must not take 0 as the lowest score.
  if (FProtection != v->FProtection) score -= 100000;
  if (FOptions.Contains(TZVTextOption::zvteoHTMLCode) == v->FOptions.Contains(TZVTextOption::zvteoHTMLCode))
    score += 50000;
  if (FOptions.Contains(TZVTextOption::zvteoRTFCode) == v->FOptions.Contains(TZVTextOption::zvteoRTFCode))
    score += 50000;
  if (DocXBitsEqual(FOptions, v->FOptions)) score += 50000;
  if (FOptions.Contains(TZVTextOption::zvteoHidden) == v->FOptions.Contains(TZVTextOption::zvteoHidden)) score += 5000;
  // The default charset fits any other in part, so a pair in which just one side has it earns a
  // quarter of the full 50000.
  if (FCharset == v->FCharset) score += 50000;
  else if (FCharset == DEFAULT_CHARSET || v->FCharset == DEFAULT_CHARSET) score += 12500;
  return score;
}

// Returns the members of aPossibleProps in which this style differs from s. A member outside
// aPossibleProps is never reported, even if the values differ.
TZVFontInfoProperties TCustomZVFontInfo::CalculateModifiedProperties(const TCustomZVFontInfo& s,
                                                                     TZVFontInfoProperties aPossibleProps) const {
  TZVFontInfoProperties result;
  for (unsigned ordinal = 0; ordinal < TZVFontInfoProperties::Size; ++ordinal) {
    const F member = static_cast<F>(ordinal);
    if (!aPossibleProps.Contains(member)) continue;
    TFontStyle style{};
    TZVFontStyle styleEx{};
    TZVTextOption option{};
    int kind = 0;
    bool differs = false;
    // A bit counts as different when it is on in just one of the two styles, whichever one that
    // is.
    if (MemberBit(member, style, styleEx, option, kind)) {
      if (kind == 0) differs = FStyle.Contains(style) != s.FStyle.Contains(style);
      else if (kind == 1) differs = FStyleEx.Contains(styleEx) != s.FStyleEx.Contains(styleEx);
      else differs = FOptions.Contains(option) != s.FOptions.Contains(option);
    } else {
      switch (member) {
        case F::zvfiFontName: differs = !vlx::rtl::SameText(FFontName, s.FFontName); break;
        case F::zvfiSize: differs = FSizeDouble != s.FSizeDouble; break;
        case F::zvfiCharset: differs = FCharset != s.FCharset; break;
        case F::zvfiUnderlineColor: differs = FUnderlineColor != s.FUnderlineColor; break;
        case F::zvfiUnderlineType: differs = FUnderlineType != s.FUnderlineType; break;
        case F::zvfiHoverUnderlineColor: differs = FHoverUnderlineColor != s.FHoverUnderlineColor; break;
        case F::zvfiHoverUnderline: differs = FHoverEffects != s.FHoverEffects; break;
        case F::zvfiVShift: differs = FVShift != s.FVShift; break;
        case F::zvfiEmptyWidth: differs = FEmptyWidth != s.FEmptyWidth; break;
        case F::zvfiColor: differs = FColor != s.FColor; break;
        case F::zvfiBackColor: differs = FBackColor != s.FBackColor; break;
        case F::zvfiHoverColor: differs = FHoverColor != s.FHoverColor; break;
        case F::zvfiHoverBackColor: differs = FHoverBackColor != s.FHoverBackColor; break;
        case F::zvfiJumpCursor: differs = FJumpCursor != s.FJumpCursor; break;
        case F::zvfiProtection: differs = FProtection != s.FProtection; break;
        case F::zvfiCharScale: differs = FCharScale != s.FCharScale; break;
        case F::zvfiBiDiMode: differs = FBiDiMode != s.FBiDiMode; break;
        case F::zvfiCharSpacing: differs = FCharSpacing != s.FCharSpacing; break;
        case F::zvfiSubSuperScriptType: differs = FSubSuperScriptType != s.FSubSuperScriptType; break;
        // Reported as one member if either of the two bits differs.
        case F::zvfiDocXCode: differs = !DocXBitsEqual(FOptions, s.FOptions); break;
        default: break;
      }
    }
    if (differs) result.Include(member);
  }
  return result;
}

// Compares with the built-in defaults instead of another style, for use when there is nothing to
// compare with. A size of 24 is reported because the default is 20.
TZVFontInfoProperties TCustomZVFontInfo::CalculateModifiedProperties2(TZVFontInfoProperties aPossibleProps) const {
  TZVFontInfoProperties result;
  for (unsigned ordinal = 0; ordinal < TZVFontInfoProperties::Size; ++ordinal) {
    const F member = static_cast<F>(ordinal);
    if (!aPossibleProps.Contains(member)) continue;
    TFontStyle style{};
    TZVFontStyle styleEx{};
    TZVTextOption option{};
    int kind = 0;
    bool modified = false;
    if (MemberBit(member, style, styleEx, option, kind)) {
      // Every one of these bits is off by default, so a bit that is on is by itself a
      // modification.
      modified = kind == 0   ? FStyle.Contains(style)
                 : kind == 1 ? FStyleEx.Contains(styleEx)
                             : FOptions.Contains(option);
    } else {
      switch (member) {
        // The values on the right must follow ResetMainProperties and ResetHoverProperties, or a
        // freshly reset style would count as modified.
        case F::zvfiFontName: modified = !vlx::rtl::SameText(FFontName, QStringLiteral("Arial")); break;
        case F::zvfiSize: modified = FSizeDouble != 20; break;
        case F::zvfiCharset: modified = FCharset != DEFAULT_CHARSET; break;
        case F::zvfiHoverUnderline: modified = FHoverEffects.Contains(TZVHoverEffect::zvheUnderline); break;
        case F::zvfiDocXCode: modified = HasDocXBit(FOptions); break;
        case F::zvfiBackColor: modified = FBackColor != clNone; break;
        case F::zvfiHoverColor: modified = FHoverColor != clNone; break;
        case F::zvfiHoverBackColor: modified = FHoverBackColor != clNone; break;
        case F::zvfiUnderlineColor: modified = FUnderlineColor != clNone; break;
        case F::zvfiHoverUnderlineColor: modified = FHoverUnderlineColor != clNone; break;
        case F::zvfiColor: modified = FColor != clWindowText; break;
        case F::zvfiUnderlineType: modified = FUnderlineType != TZVUnderlineType::zvutNormal; break;
        case F::zvfiVShift: modified = FVShift != 0; break;
        case F::zvfiEmptyWidth: modified = FEmptyWidth != 0; break;
        case F::zvfiCharSpacing: modified = FCharSpacing != 0; break;
        case F::zvfiJumpCursor: modified = FJumpCursor != crJump; break;
        case F::zvfiProtection: modified = !FProtection.Empty(); break;
        case F::zvfiCharScale: modified = FCharScale != 100; break;
        case F::zvfiBiDiMode: modified = FBiDiMode != TZVBiDiMode::zvbdUnspecified; break;
        case F::zvfiSubSuperScriptType: modified = FSubSuperScriptType != TZVSubSuperScriptType::zvsssNormal; break;
        default: break;
      }
    }
    if (modified) result.Include(member);
  }
  return result;
}

// Only the two fields that hold style lengths are converted. The font size is in half-points and
// the vertical shift is a percentage, so neither depends on the unit. Running this twice for one
// change of units would scale the values twice.
void TCustomZVFontInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                                TZVStyleUnits aNewUnits) {
  FCharSpacing = aZVStyle.GetAsDifferentUnitsEx(FCharSpacing, aOldUnits, aNewUnits);
  FEmptyWidth = aZVStyle.GetAsDifferentUnitsEx(FEmptyWidth, aOldUnits, aNewUnits);
  Changed();
}

// Either sign is enough: the charset, or a font name that the symbol font lookup knows. The kind
// is required by that call but not used.
bool TCustomZVFontInfo::IsSymbolCharset() const {
  TZVSymbolFontKind kind;
  return FCharset == SYMBOL_CHARSET || GetSymbolFontKind(FFontName, kind);
}

// Subscript and superscript text is drawn smaller, so its size goes through TwoThirds. FSizeDouble
// itself stays unreduced, which is why saving code for INI, RTF and DOCX uses the field while CSS
// uses this value.
std::int32_t TCustomZVFontInfo::EffectiveSizeDouble() const {
  return FSubSuperScriptType == TZVSubSuperScriptType::zvsssNormal ? FSizeDouble : TwoThirds(FSizeDouble);
}

// An object of another class is never equal. The empty list means that no member is ignored.
bool TCustomZVFontInfo::IsEqualInAll(const TCustomZVInfo& aValue) const {
  const auto* v = dynamic_cast<const TCustomZVFontInfo*>(&aValue);
  return v && IsEqual(*v, {});
}

// Styles that count as equal must give the same hash. That is why the name is case-folded first
// and why a field left out of IsEqual should not be added here.
std::size_t TCustomZVFontInfo::FullPropertyHash() const {
  std::size_t h = qHash(FFontName.toCaseFolded());
  // Each value is widened to a signed 64-bit number first, so negative ones such as clNone or -1
  // are treated the same on every call. The order is part of the result. The style name is not
  // included: two styles that differ only in name share a hash, which a hash permits.
  for (std::int64_t value : {std::int64_t(FSizeDouble),
                             std::int64_t(FCharset),
                             std::int64_t(FStyle.Bits()),
                             std::int64_t(FStyleEx.Bits()),
                             std::int64_t(FVShift),
                             std::int64_t(FEmptyWidth),
                             std::int64_t(FColor),
                             std::int64_t(FBackColor),
                             std::int64_t(FHoverColor),
                             std::int64_t(FHoverBackColor),
                             std::int64_t(FHoverEffects.Bits()),
                             std::int64_t(FJumpCursor),
                             std::int64_t(FProtection.Bits()),
                             std::int64_t(FOptions.Bits()),
                             std::int64_t(FCharScale),
                             std::int64_t(FCharSpacing),
                             std::int64_t(FBiDiMode),
                             std::int64_t(FSubSuperScriptType),
                             std::int64_t(FUnderlineType),
                             std::int64_t(FUnderlineColor),
                             std::int64_t(FHoverUnderlineColor),
                             std::int64_t(BaseStyleNo())})
    Mix(h, static_cast<std::uint64_t>(value));
  return h;
}

// ---- TFontInfo ----

const TClassInfo& TFontInfo::Info() {
  // Linked to the parent's table, so the inherited properties need not be listed again.
  static TClassInfo info(QStringLiteral("TFontInfo"), &TCustomZVFontInfo::Info());
  static const bool built = [] {
    // The Unicode flag is marked as always stored, so it is written whatever its value. The other
    // two have defaults, -1 for no next style and false for no link.
    TClassBuilder<TFontInfo>(info)
        .Integer(
            QStringLiteral("NextStyleNo"), [](const TFontInfo& o) { return o.NextStyleNo(); },
            [](TFontInfo& o, std::int64_t v) { o.SetNextStyleNo(static_cast<std::int32_t>(v)); }, -1)
        .Boolean(
            QStringLiteral("Unicode"), [](const TFontInfo& o) { return o.Unicode(); },
            [](TFontInfo& o, bool v) { o.SetUnicode(v); })
        .Stored([](const TFontInfo&) { return true; })
        .Boolean(
            QStringLiteral("Jump"), [](const TFontInfo& o) { return o.Jump(); },
            [](TFontInfo& o, bool v) { o.SetJump(v); }, false);
    return true;
  }();
  (void)built;
  return info;
}

void TFontInfo::DefineProperties(TFiler& aFiler) {
  // The inherited properties are defined first, so Size and SingleSymbols remain readable for this
  // class.
  TCustomZVFontInfo::DefineProperties(aFiler);
  aFiler.DefineProperty(
      QStringLiteral("ModifiedProps"),
      [this](TReader& r) {
        // The set is streamed through the identifiers of its members, so those identifiers must
        // stay stable. The quoted text is passed along as the name of the property being read.
        SetModifiedProperties(TZVFontInfoProperties::FromBits(
            ReadPropertySet(r, FontInfoPropertyIdents(), QStringLiteral("ModifiedProps (text)"))));
      },
      [this](TWriter& w) { WritePropertySet(w, FModifiedProperties.Bits(), FontInfoPropertyIdents()); },
      !FModifiedProperties.Empty() && !IgnoringStyleTemplates());
}

void TFontInfo::SetUnicode(bool aValue) {
  FUnicode = aValue;
  Changed();
}
void TFontInfo::SetJump(bool aValue) {
  FJump = aValue;
  Changed();
}
// An index into a style list, with -1 for none. The comparison and merge code treats other
// negative values as none too.
void TFontInfo::SetNextStyleNo(std::int32_t aValue) {
  FNextStyleNo = aValue;
  Changed();
}
// Replaces the whole set; the IncludeModified methods are the ones that add to it.
void TFontInfo::SetModifiedProperties(TZVFontInfoProperties aValue) {
  FModifiedProperties = aValue;
  Changed();
}

void TFontInfo::Assign(const TCustomZVInfo& aSource) {
  // The fields of this class are copied only from another TFontInfo. Another kind of text style
  // supplies just the common part, and an object that is no text style at all leaves them
  // unchanged and reaches the error in the base method.
  if (const auto* source = dynamic_cast<const TFontInfo*>(&aSource)) {
    FNextStyleNo = source->FNextStyleNo;
    FJump = source->FJump;
    FModifiedProperties = source->FModifiedProperties;
  }
  TCustomZVFontInfo::Assign(aSource);
}

void TFontInfo::Reset() {
  TCustomZVFontInfo::Reset();
  // Index 0 is a real style, so none has to be expressed as -1.
  FNextStyleNo = -1;
  FJump = false;
  Changed();
}

bool TFontInfo::IsSimpleEqual(const TCustomZVInfo& aValue, bool aIgnoreReferences, bool aIgnoreID) const {
  if (!TCustomZVFontInfo::IsSimpleEqual(aValue, aIgnoreReferences, aIgnoreID)) return false;
  const auto* v = dynamic_cast<const TFontInfo*>(&aValue);
  // The other object may be a text style without the fields below. What the base class compared is
  // then all there is, and the styles count as equal.
  if (!v) return true;
  // The next-style number means something only within its own list. Callers comparing styles from
  // different lists set aIgnoreReferences and deal with it separately.
  return FJump == v->FJump && StyleTemplateId() == v->StyleTemplateId() &&
         ParaStyleTemplateId() == v->ParaStyleTemplateId() && (aIgnoreReferences || FNextStyleNo == v->FNextStyleNo);
}

bool TFontInfo::IsSimpleEqualEx(TCustomZVInfo& aValue, const TZVIntegerList& aMapping) const {
  // References are ignored in this first step, because the two next-style numbers belong to
  // different lists and cannot be compared as they stand.
  if (!IsSimpleEqual(aValue, true, false)) return false;
  auto* v = dynamic_cast<TFontInfo*>(&aValue);
  if (!v || v->FNextStyleNo < 0) return true;
  // aMapping translates an index of aValue's list. If aValue refers to 2 and the mapping holds 0,
  // 5, 7, the styles match only if this one refers to 7.
  if (v->FNextStyleNo < aMapping.Count()) return aMapping[v->FNextStyleNo] == FNextStyleNo;
  // An index beyond the mapping cannot be translated, so the reference is cleared and the styles
  // count as equal. This is why aValue is not const: a comparison may change it.
  v->SetNextStyleNo(-1);
  return true;
}

bool TFontInfo::IsEqual(const TCustomZVFontInfo& aValue, TZVFontInfoProperties aIgnoreList) const {
  if (!TCustomZVFontInfo::IsEqual(aValue, aIgnoreList)) return false;
  const auto* v = dynamic_cast<const TFontInfo*>(&aValue);
  if (!v) return true;
  // Link flag and next style can be ignored through their members. The two template ids have no
  // such exemption in this test and must agree.
  return (aIgnoreList.Contains(F::zvfiJump) || FJump == v->FJump) &&
         (aIgnoreList.Contains(F::zvfiNextStyleNo) || FNextStyleNo == v->FNextStyleNo) &&
         StyleTemplateId() == v->StyleTemplateId() && ParaStyleTemplateId() == v->ParaStyleTemplateId();
}

int TFontInfo::SimilarityValue(const TCustomZVInfo& aValue) const {
  int score = TCustomZVFontInfo::SimilarityValue(aValue);
  const auto* v = dynamic_cast<const TFontInfo*>(&aValue);
  // Hover look and cursor matter only for links, so they add to the score only when both styles
  // are links. Two links are not rewarded for being links as such.
  if (v && FJump && v->FJump) {
    if (HoverEffects().Contains(TZVHoverEffect::zvheUnderline) ==
        v->HoverEffects().Contains(TZVHoverEffect::zvheUnderline))
      score += 10000;
    if (JumpCursor() == v->JumpCursor()) score += 5000;
    // Hover colours use the same weights as the normal colours but count half, since they show
    // only under the mouse.
    score += ColorSimilarityWeight(HoverColor(), v->HoverColor(), 3333, 3000) / 2;
    score += ColorSimilarityWeight(HoverBackColor(), v->HoverBackColor(), 10000, 50000) / 2;
  }
  return score;
}

TZVFontInfoProperties TFontInfo::CalculateModifiedProperties(const TCustomZVFontInfo& aSource,
                                                             TZVFontInfoProperties aPossibleProps) const {
  TZVFontInfoProperties result = TCustomZVFontInfo::CalculateModifiedProperties(aSource, aPossibleProps);
  const auto* source = dynamic_cast<const TFontInfo*>(&aSource);
  // The base method has no case for zvfiJump, so the link flag is added here. It too must be among
  // the possible members.
  if (source && aPossibleProps.Contains(F::zvfiJump) && FJump != source->FJump) result.Include(F::zvfiJump);
  return result;
}

TZVFontInfoProperties TFontInfo::CalculateModifiedProperties2(TZVFontInfoProperties aPossibleProps) const {
  TZVFontInfoProperties result = TCustomZVFontInfo::CalculateModifiedProperties2(aPossibleProps);
  // The default is no link, so the flag counts as modified whenever it is on.
  if (aPossibleProps.Contains(F::zvfiJump) && FJump) result.Include(F::zvfiJump);
  return result;
}

void TFontInfo::IncludeModifiedProperties(const TCustomZVFontInfo& aSource, TZVFontInfoProperties aPossibleProps) {
  // The new members are joined to the old ones. A member already marked stays marked, even if its
  // value agrees with aSource again.
  SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties(aSource, aPossibleProps));
}

void TFontInfo::IncludeModifiedProperties2(TZVFontInfoProperties aPossibleProps) {
  // Also only adds marks, but measures against the default values instead of another style.
  SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties2(aPossibleProps));
}

// Continues the base hash with the four values that IsEqual adds at this level. A field added to
// that comparison should be added here, so that differing styles spread over different hashes.
std::size_t TFontInfo::FullPropertyHash() const {
  std::size_t h = TCustomZVFontInfo::FullPropertyHash();
  Mix(h, FJump);
  Mix(h, static_cast<std::uint64_t>(std::int64_t(FNextStyleNo)));
  Mix(h, static_cast<std::uint64_t>(std::int64_t(StyleTemplateId())));
  Mix(h, static_cast<std::uint64_t>(std::int64_t(ParaStyleTemplateId())));
  return h;
}

// Keeps links and plain text apart, since they differ in behaviour and not just in looks. An
// object of another class sets no such limit.
bool TFontInfo::SameMergeMapGroup(const TCustomZVInfo& aOther) const {
  const auto* other = dynamic_cast<const TFontInfo*>(&aOther);
  return !other || other->FJump == FJump;
}

void TFontInfo::FixUpMergedReferences(const TZVIntegerList& aMapping, const TZVIntegerList* aTextStyleMapping) {
  TCustomZVFontInfo::FixUpMergedReferences(aMapping, aTextStyleMapping);
  // After a merge the old index would point at a different style, so it is replaced through the
  // mapping. A negative value refers to nothing and is kept. This must run once per merge, because
  // a translated index would be translated again.
  if (FNextStyleNo >= 0) SetNextStyleNo(MappedReference(FNextStyleNo, aMapping));
}

// ---- TFontInfos ----

TFontInfos::TFontInfos(TZVStyle* aOwner)
    : TCustomZVInfos([](TCustomZVInfos* c) { return std::make_unique<TFontInfo>(c); }, aOwner) {}

TFontInfos::~TFontInfos() = default;

TFontInfo& TFontInfos::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) return InvalidItem();
  // The cast holds because the factory given to the constructor creates only TFontInfo objects.
  return static_cast<TFontInfo&>(InfoAt(aIndex));
}

TFontInfo& TFontInfos::Add() { return static_cast<TFontInfo&>(AddInfo()); }

TFontInfo& TFontInfos::InvalidItem() const {
  // Created at the first bad index and then kept, so later changes to style 0 do not reach it. The
  // list owns it, and it is not counted among the items.
  if (!FInvalidItem) {
    FInvalidItem = std::make_unique<TErrFontInfo>(Owner());
    // The colours come after this copy, as the copy would overwrite them. White on red makes text
    // with a bad style index stand out, while font and size follow the first style if there is
    // one.
    if (Count() > 0) FInvalidItem->Assign(InfoAt(0));
    FInvalidItem->SetBackColor(clRed);
    FInvalidItem->SetColor(clWhite);
  }
  return *FInvalidItem;
}

void TFontInfos::SetInvalidItem(const TFontInfo& aValue) {
  TFontInfo& item = InvalidItem();
  if (&aValue != &item) item.Assign(aValue);
}

// Appends a style and sets only the given attributes; the rest keep what a new style starts with.
// The result refers to the item inside the list, which remains its owner.
TFontInfo& TFontInfos::AddFont(const QString& aName, std::int32_t aSize, TColor aColor, TColor aBackColor,
                               TFontStyles aStyle) {
  TFontInfo& style = Add();
  style.SetFontName(aName);
  style.SetSize(aSize);
  style.SetColor(aColor);
  style.SetBackColor(aBackColor);
  style.SetStyle(aStyle);
  return style;
}

TFontInfo& TFontInfos::AddFontEx(const QString& aName, std::int32_t aSize, TColor aColor, TColor aBackColor,
                                 TFontStyles aStyle, TFontCharset aCharset) {
  // Adds the charset to the work of AddFont, so both give the same style apart from that.
  TFontInfo& style = AddFont(aName, aSize, aColor, aBackColor, aStyle);
  style.SetCharset(aCharset);
  return style;
}

namespace {
// IsEqual does not look at these members, so leaving them out of a mask changes nothing in the
// comparison. FindSuchStyle subtracts them before deciding whether a mask is complete.
const TZVFontInfoProperties kCustomFontMembers{F::zvfiCustom, F::zvfiCustom2, F::zvfiCustom3, F::zvfiCustom4,
                                               F::zvfiCustom5};
}  // namespace

int TFontInfos::FindSuchStyle(int aBaseStyle, const TFontInfo& aStyle, TZVFontInfoProperties aMask) const {
  // The mask names what must agree, while IsEqual wants what may differ, so the set is turned
  // round. A mask of bold alone lets every other member differ.
  const TZVFontInfoProperties ignore = TZVFontInfoProperties::Full() - aMask;
  // If nothing that matters is ignored, this is a search for full equality and goes to
  // FindEqualInAll.
  if ((ignore - kCustomFontMembers).Empty()) return FindEqualInAll(aBaseStyle, aStyle);
  // The starting style is tried first, so text keeps its present style number when that already
  // fits. Only then are the others searched from 0 upwards.
  if (aBaseStyle >= 0 && aBaseStyle < Count() && aStyle.IsEqual(Items(aBaseStyle), ignore)) return aBaseStyle;
  for (int i = 0; i < Count(); ++i)
    if (i != aBaseStyle && aStyle.IsEqual(Items(i), ignore)) return i;
  return -1;
}

int TFontInfos::FindSuchStyleEx(int aBaseStyle, const TFontInfo& aStyle, TZVFontInfoProperties aMask) {
  const int found = FindSuchStyle(aBaseStyle, aStyle, aMask);
  // The list grows only if no match was found, so a valid index is expected in either case.
  // FindSuchStyle, by contrast, leaves the list alone and reports -1.
  return found >= 0 ? found : AppendNonStandardCopy(aStyle);
}

// Shared by the searches below: finds a style that has the wanted value and otherwise looks like
// style aIndex. aHasValue tests the value, and aIgnore must name the members that hold it, or the
// old value would keep every candidate from matching.
int TFontInfos::FindVariant(int aIndex, TZVFontInfoProperties aIgnore,
                            const std::function<bool(const TFontInfo&)>& aHasValue) const {
  const TFontInfo& given = Items(aIndex);
  if (aIndex >= 0 && aIndex < Count() && aHasValue(given)) return aIndex;
  for (int i = 0; i < Count(); ++i)
    if (i != aIndex && aHasValue(Items(i)) && given.IsEqual(Items(i), aIgnore)) return i;
  // Tells the caller that no such style exists; nothing is added to the list.
  return -1;
}

int TFontInfos::FindStyleWithFont(int aIndex, const TZVFont& aFont) const {
  return FindVariant(aIndex,
                     {F::zvfiFontName, F::zvfiSize, F::zvfiCharset, F::zvfiBold, F::zvfiItalic, F::zvfiUnderline,
                      F::zvfiStrikeout, F::zvfiColor},
                     [&](const TFontInfo& s) {
                       // Size() does not show a half-point, so the even check keeps a style of 21
                       // half-points from passing for a whole size. All the other attributes of
                       // the font must match as well.
                       return s.Size() == aFont.Size() && s.SizeDouble() % 2 == 0 && s.Style() == aFont.Style &&
                              s.FontName() == aFont.Name && s.Charset() == aFont.Charset && s.Color() == aFont.Color;
                     });
}

int TFontInfos::FindStyleWithFontSize(int aIndex, std::int32_t aSize) const {
  // As with the whole font, a half-point size does not count as a match for aSize.
  return FindVariant(aIndex, {F::zvfiSize},
                     [&](const TFontInfo& s) { return s.Size() == aSize && s.SizeDouble() % 2 == 0; });
}

int TFontInfos::FindStyleWithColor(int aIndex, TColor aColor, TColor aBackColor) const {
  // Both colours are part of the wanted value, so both are ignored in the comparison with the
  // starting style.
  return FindVariant(aIndex, {F::zvfiColor, F::zvfiBackColor},
                     [&](const TFontInfo& s) { return s.Color() == aColor && s.BackColor() == aBackColor; });
}

int TFontInfos::FindStyleWithFontName(int aIndex, const QString& aFontName) const {
  // The wanted name is compared exactly, including case: a search for "arial" does not accept a
  // style named "Arial".
  return FindVariant(aIndex, {F::zvfiFontName}, [&](const TFontInfo& s) { return s.FontName() == aFontName; });
}

int TFontInfos::FindStyleWithCharset(int aIndex, TFontCharset aCharset) const {
  return FindVariant(aIndex, {F::zvfiCharset}, [&](const TFontInfo& s) { return s.Charset() == aCharset; });
}

// aMask says which of the four effects are to change and aValue what they become. With bold and
// italic in the mask and only bold in the value, the result is bold and not italic, and its
// underline matches the starting style.
int TFontInfos::FindStyleWithFontStyle(int aIndex, TFontStyles aValue, TFontStyles aMask) const {
  TZVFontInfoProperties ignore;
  const struct {
    TFontStyle Bit;
    F Member;
  } kBits[] = {{TFontStyle::fsBold, F::zvfiBold},
               {TFontStyle::fsItalic, F::zvfiItalic},
               {TFontStyle::fsUnderline, F::zvfiUnderline},
               {TFontStyle::fsStrikeOut, F::zvfiStrikeout}};
  // Only masked effects may differ from the starting style. An effect outside the mask has to
  // agree, whatever aValue says about it.
  for (const auto& bit : kBits)
    if (aMask.Contains(bit.Bit)) ignore.Include(bit.Member);
  return FindVariant(aIndex, ignore, [&](const TFontInfo& s) {
    // With an empty mask no effect is tested, so a valid aIndex is returned at once.
    for (const auto& bit : kBits)
      if (aMask.Contains(bit.Bit) && s.Style().Contains(bit.Bit) != aValue.Contains(bit.Bit)) return false;
    return true;
  });
}

int TFontInfos::FindDuplicate(int aIndex) const {
  if (Count() == 0) return -1;
  const TFontInfo& style = Items(aIndex);
  // Gives the lowest other index with an equal style. Between two equal styles each finds the
  // other, so a caller that removes duplicates has to pick which one stays.
  for (int i = 0; i < Count(); ++i)
    if (i != aIndex && style.IsEqual(Items(i), {})) return i;
  return -1;
}

}  // namespace vlx::model
