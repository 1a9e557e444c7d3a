// Value types of the style classes: small bit sets, the enumerations of text and paragraph styles,
// the property sets used to compare, copy and write styles, and the names under which enumerations
// and sets are streamed.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "document/model/zvcodepages.h"
#include "document/model/zvtypes.h"

namespace vlx::componentstream {
class TIdentMap;
}

namespace vlx::model {

// A set over an enumeration with N members (ordinals 0 .. N-1, N <= 64); bit n for ordinal n.
template <class E, unsigned N>
class TZVSet {
 public:
  using TBits = std::uint64_t;
  static constexpr unsigned Size = N;

  constexpr TZVSet() = default;
  constexpr TZVSet(std::initializer_list<E> aMembers) {
    for (E m : aMembers) Include(m);
  }
  // Bits outside the set's members are dropped.
  static constexpr TZVSet FromBits(TBits aBits) {
    TZVSet s;
    s.FBits = aBits & Mask();
    return s;
  }
  static constexpr TZVSet Full() { return FromBits(Mask()); }

  constexpr TBits Bits() const { return FBits; }
  constexpr bool Contains(E m) const { return (FBits >> Ord(m)) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool HasAny(TZVSet aOther) const { return (FBits & aOther.FBits) != 0; }
  constexpr TZVSet& Include(E m) {
    FBits |= Bit(m);
    return *this;
  }
  constexpr TZVSet& Exclude(E m) {
    FBits &= ~Bit(m);
    return *this;
  }
  constexpr TZVSet& Set(E m, bool aOn) { return aOn ? Include(m) : Exclude(m); }
  constexpr TZVSet operator+(TZVSet b) const { return FromBits(FBits | b.FBits); }
  constexpr TZVSet operator*(TZVSet b) const { return FromBits(FBits & b.FBits); }
  constexpr TZVSet operator-(TZVSet b) const { return FromBits(FBits & ~b.FBits); }
  constexpr TZVSet& operator+=(TZVSet b) { return *this = *this + b; }
  constexpr TZVSet& operator-=(TZVSet b) { return *this = *this - b; }
  constexpr bool operator==(const TZVSet&) const = default;

 private:
  static constexpr TBits Mask() { return N >= 64 ? ~TBits(0) : ((TBits(1) << N) - 1); }
  static constexpr unsigned Ord(E m) { return static_cast<unsigned>(m); }
  static constexpr TBits Bit(E m) { return TBits(1) << Ord(m); }
  TBits FBits = 0;
};

// A length in the units of the owning style sheet (pixels, twips or EMU).
using TZVStyleLength = std::int32_t;
// Above 0 a style template; -1 none.
using TZVStyleTemplateId = std::int32_t;
// Mouse cursor identifiers (the platform's cursor numbers).
using TCursor = std::int16_t;
inline constexpr TCursor crJump = 101;
inline constexpr TCursor crFlipArrow = 106;
inline constexpr TCursor crLayingIBeam = 107;

enum class TZVBiDiMode : std::uint8_t { zvbdUnspecified, zvbdLeftToRight, zvbdRightToLeft };

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TZVSet<TFontStyle, 4>;

enum class TZVUnderlineType : std::uint8_t {
  zvutNormal,
  zvutThick,
  zvutDouble,
  zvutDotted,
  zvutThickDotted,
  zvutDashed,
  zvutThickDashed,
  zvutLongDashed,
  zvutThickLongDashed,
  zvutDashDotted,
  zvutThickDashDotted,
  zvutDashDotDotted,
  zvutThickDashDotDotted
};
enum class TZVHoverEffect : std::uint8_t { zvheUnderline };
using TZVHoverEffects = TZVSet<TZVHoverEffect, 1>;
enum class TZVFontStyle : std::uint8_t { zvfsOverline, zvfsAllCaps };
using TZVFontStyles = TZVSet<TZVFontStyle, 2>;
enum class TZVProtectOption : std::uint8_t {
  zvprStyleProtect,
  zvprStyleSplitProtect,
  zvprModifyProtect,
  zvprDeleteProtect,
  zvprConcateProtect,
  zvprZVFInsertProtect,
  zvprDoNotAutoSwitch,
  zvprParaStartProtect,
  zvprSticking,
  zvprSticking2,
  zvprSticking3,
  zvprStickToTop,
  zvprStickToBottom
};
using TZVProtectOptions = TZVSet<TZVProtectOption, 13>;
enum class TZVTextOption : std::uint8_t { zvteoHTMLCode, zvteoRTFCode, zvteoDocXCode, zvteoDocXInRunCode, zvteoHidden };
using TZVTextOptions = TZVSet<TZVTextOption, 5>;
enum class TZVSubSuperScriptType : std::uint8_t { zvsssNormal, zvsssSubscript, zvsssSuperScript };

// One property of a text style; the sets name what to compare, copy, write or what differs.
enum class TZVFontInfoProperty : std::uint8_t {
  zvfiFontName,
  zvfiSize,
  zvfiCharset,
  zvfiUnicode,
  zvfiBold,
  zvfiItalic,
  zvfiUnderline,
  zvfiStrikeout,
  zvfiOverline,
  zvfiAllCaps,
  zvfiSubSuperScriptType,
  zvfiVShift,
  zvfiColor,
  zvfiBackColor,
  zvfiJump,
  zvfiHoverBackColor,
  zvfiHoverColor,
  zvfiHoverUnderline,
  zvfiJumpCursor,
  zvfiNextStyleNo,
  zvfiProtection,
  zvfiCharScale,
  zvfiBaseStyleNo,
  zvfiBiDiMode,
  zvfiCharSpacing,
  zvfiHTMLCode,
  zvfiRTFCode,
  zvfiDocXCode,
  zvfiHidden,
  zvfiUnderlineType,
  zvfiUnderlineColor,
  zvfiHoverUnderlineColor,
  zvfiEmptyWidth,
  zvfiCustom,
  zvfiCustom2,
  zvfiCustom3,
  zvfiCustom4,
  zvfiCustom5
};
using TZVFontInfoProperties = TZVSet<TZVFontInfoProperty, 38>;

enum class TZVLineSpacingType : std::uint8_t {
  zvlsPercent,
  zvlsSpaceBetween,
  zvlsLineHeightAtLeast,
  zvlsLineHeightExact
};
enum class TZVAlignment : std::uint8_t { zvaLeft, zvaRight, zvaCenter, zvaJustify, zvaDistribute };
enum class TZVLastLineAlignment : std::uint8_t { zvllaDefault, zvllaLeft, zvllaRight, zvllaCenter, zvllaJustify };
enum class TZVParaOption : std::uint8_t {
  zvpaoNoWrap,
  zvpaoReadOnly,
  zvpaoStyleProtect,
  zvpaoDoNotWantReturns,
  zvpaoKeepLinesTogether,
  zvpaoKeepWithNext,
  zvpaoWidowOrphanControl
};
using TZVParaOptions = TZVSet<TZVParaOption, 7>;
enum class TZVBorderStyle : std::uint8_t { zvbNone, zvbSingle, zvbDouble, zvbTriple, zvbThickInside, zvbThickOutside };
enum class TZVTabAlign : std::uint8_t { zvtaLeft, zvtaRight, zvtaCenter };

// One property of a paragraph style; the option members 29..35 name the bits 0..6 of Options.
enum class TZVParaInfoProperty : std::uint8_t {
  zvpiFirstIndent,
  zvpiLeftIndent,
  zvpiRightIndent,
  zvpiSpaceBefore,
  zvpiSpaceAfter,
  zvpiAlignment,
  zvpiLastLineAlignment,
  zvpiNextParaNo,
  zvpiDefStyleNo,
  zvpiLineSpacing,
  zvpiLineSpacingType,
  zvpiBackground_Color,
  zvpiBackground_Opacity,
  zvpiBackground_BO_Left,
  zvpiBackground_BO_Top,
  zvpiBackground_BO_Right,
  zvpiBackground_BO_Bottom,
  zvpiBorder_Color,
  zvpiBorder_Style,
  zvpiBorder_Width,
  zvpiBorder_InternalWidth,
  zvpiBorder_BO_Left,
  zvpiBorder_BO_Top,
  zvpiBorder_BO_Right,
  zvpiBorder_BO_Bottom,
  zvpiBorder_Vis_Left,
  zvpiBorder_Vis_Top,
  zvpiBorder_Vis_Right,
  zvpiBorder_Vis_Bottom,
  zvpiNoWrap,
  zvpiReadOnly,
  zvpiStyleProtect,
  zvpiDoNotWantReturns,
  zvpiKeepLinesTogether,
  zvpiKeepWithNext,
  zvpiWidowOrphanControl,
  zvpiTabs,
  zvpiBiDiMode,
  zvpiOutlineLevel,
  zvpiCustom,
  zvpiCustom2,
  zvpiCustom3,
  zvpiCustom4,
  zvpiCustom5
};
using TZVParaInfoProperties = TZVSet<TZVParaInfoProperty, 44>;

// The property member that names option bit aOption.
constexpr TZVParaInfoProperty ParaOptionProperty(TZVParaOption aOption) {
  return static_cast<TZVParaInfoProperty>(static_cast<int>(TZVParaInfoProperty::zvpiNoWrap) +
                                          static_cast<int>(aOption));
}

// A font in place of the platform's font object: name, size in half points, character set, style
// bits and colour. Size() is the size in whole points (truncated toward zero).
struct TZVFont {
  QString Name = QStringLiteral("Arial");
  std::int32_t SizeDouble = 20;
  TFontCharset Charset = DEFAULT_CHARSET;
  TFontStyles Style;
  TColor Color = clWindowText;

  std::int32_t Size() const { return SizeDouble / 2; }
  void SetSize(std::int32_t aPoints) { SizeDouble = 2 * aPoints; }
  bool operator==(const TZVFont&) const = default;
};

// Names of the streamed enumerations and sets (the value names are part of the stored form).
const vlx::componentstream::TIdentMap& BiDiModeIdents();
const vlx::componentstream::TIdentMap& FontStyleIdents();
const vlx::componentstream::TIdentMap& UnderlineTypeIdents();
const vlx::componentstream::TIdentMap& HoverEffectIdents();
const vlx::componentstream::TIdentMap& ZVFontStyleIdents();
const vlx::componentstream::TIdentMap& ProtectOptionIdents();
const vlx::componentstream::TIdentMap& TextOptionIdents();
const vlx::componentstream::TIdentMap& SubSuperScriptTypeIdents();
const vlx::componentstream::TIdentMap& FontInfoPropertyIdents();
const vlx::componentstream::TIdentMap& LineSpacingTypeIdents();
const vlx::componentstream::TIdentMap& AlignmentIdents();
const vlx::componentstream::TIdentMap& LastLineAlignmentIdents();
const vlx::componentstream::TIdentMap& ParaOptionIdents();
const vlx::componentstream::TIdentMap& BorderStyleIdents();
const vlx::componentstream::TIdentMap& TabAlignIdents();
const vlx::componentstream::TIdentMap& ParaInfoPropertyIdents();

// An enumeration from a stored ordinal; values outside 0 .. aLast give aDefault.
template <class E>
E OrdinalOrDefault(int aValue, E aLast, E aDefault) {
  return aValue >= 0 && aValue <= static_cast<int>(aLast) ? static_cast<E>(aValue) : aDefault;
}

}  // namespace vlx::model

namespace vlx::model {

// Tells an owner of every change of a value object, so that the owner (and its owner, up to the
// style collection) knows its cached lookups are stale.
class TZVChangeNotifier {
 public:
  virtual ~TZVChangeNotifier() = default;
  void SetChangeOwner(TZVChangeNotifier* aOwner) { FChangeOwner = aOwner; }
  virtual void Changed() {
    if (FChangeOwner) FChangeOwner->Changed();
  }

 private:
  TZVChangeNotifier* FChangeOwner = nullptr;
};

}  // namespace vlx::model
