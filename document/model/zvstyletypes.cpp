/*
 * Supplies the tables that pair each streamed enumeration value of the text and paragraph styles
 * with its stored name. A name's place in its list stands for the ordinal of the enumerator with
 * the same name, so every list here runs in the order of its enumeration in the header. Each
 * function builds its map on the first call, in a function-local static that C++ initialises once
 * even under concurrent calls, and then hands out the same object. The names belong to the stored
 * form, so renaming or reordering one changes how documents are written and read.
 */
#include "document/model/zvstyletypes.h"

#include "platform/componentstream/componentstream.h"

namespace vlx::model {

using vlx::componentstream::TIdentMap;

// The unspecified mode holds place 0, so a zero ordinal names it and not a direction;
// zvbdRightToLeft is ordinal 2.
const TIdentMap& BiDiModeIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvbdUnspecified", "zvbdLeftToRight", "zvbdRightToLeft"});
  return map;
}

// These name the members of TFontStyles, where fsStrikeOut at place 3 is bit 3, value 8. Overline
// and all caps are kept apart in ZVFontStyleIdents.
const TIdentMap& FontStyleIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  return map;
}

// Thirteen names, ordinals 0 to 12. From zvutDotted on, each thick form directly follows its plain
// one (zvutDotted 3, zvutThickDotted 4), while zvutThick and zvutDouble break that pattern, so a
// thick form cannot be found by adding one throughout.
const TIdentMap& UnderlineTypeIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvutNormal", "zvutThick", "zvutDouble", "zvutDotted", "zvutThickDotted", "zvutDashed",
                           "zvutThickDashed", "zvutLongDashed", "zvutThickLongDashed", "zvutDashDotted",
                           "zvutThickDashDotted", "zvutDashDotDotted", "zvutThickDashDotDotted"});
  return map;
}

// A one-member set: zvheUnderline is bit 0, so the set's bits are either 0 or 1.
const TIdentMap& HoverEffectIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvheUnderline"});
  return map;
}

// These ordinals start again at 0 and overlap those of TFontStyle: bit 0 is zvfsOverline here but
// fsBold there, so bits of the two sets must not be mixed.
const TIdentMap& ZVFontStyleIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvfsOverline", "zvfsAllCaps"});
  return map;
}

// Thirteen names to match the size 13 of TZVProtectOptions. A new option needs its enumerator, its
// name at the same place here and a larger set size, since TZVSet::FromBits drops bits at or above
// that size.
const TIdentMap& ProtectOptionIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvprStyleProtect", "zvprStyleSplitProtect", "zvprModifyProtect", "zvprDeleteProtect",
                           "zvprConcateProtect", "zvprZVFInsertProtect", "zvprDoNotAutoSwitch", "zvprParaStartProtect",
                           "zvprSticking", "zvprSticking2", "zvprSticking3", "zvprStickToTop", "zvprStickToBottom"});
  return map;
}

// Five names for the bits of TZVTextOptions; zvteoHidden is ordinal 4, so its bit has the value
// 16.
const TIdentMap& TextOptionIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvteoHTMLCode", "zvteoRTFCode", "zvteoDocXCode", "zvteoDocXInRunCode", "zvteoHidden"});
  return map;
}

// Ordinal 0 is plain text, so a zero value means neither subscript nor superscript.
const TIdentMap& SubSuperScriptTypeIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvsssNormal", "zvsssSubscript", "zvsssSuperScript"});
  return map;
}

// Thirty-eight names, ordinals 0 (zvfiFontName) to 37 (zvfiCustom5), equal to the size of
// TZVFontInfoProperties. Inserting a name in the middle shifts the ones after it, so the
// enumeration must change at the same place and the set size must grow with it.
const TIdentMap& FontInfoPropertyIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvfiFontName",
                                                    "zvfiSize",
                                                    "zvfiCharset",
                                                    "zvfiUnicode",
                                                    "zvfiBold",
                                                    "zvfiItalic",
                                                    "zvfiUnderline",
                                                    "zvfiStrikeout",
                                                    "zvfiOverline",
                                                    "zvfiAllCaps",
                                                    "zvfiSubSuperScriptType",
                                                    "zvfiVShift",
                                                    "zvfiColor",
                                                    "zvfiBackColor",
                                                    "zvfiJump",
                                                    "zvfiHoverBackColor",
                                                    "zvfiHoverColor",
                                                    "zvfiHoverUnderline",
                                                    "zvfiJumpCursor",
                                                    "zvfiNextStyleNo",
                                                    "zvfiProtection",
                                                    "zvfiCharScale",
                                                    "zvfiBaseStyleNo",
                                                    "zvfiBiDiMode",
                                                    "zvfiCharSpacing",
                                                    "zvfiHTMLCode",
                                                    "zvfiRTFCode",
                                                    "zvfiDocXCode",
                                                    "zvfiHidden",
                                                    "zvfiUnderlineType",
                                                    "zvfiUnderlineColor",
                                                    "zvfiHoverUnderlineColor",
                                                    "zvfiEmptyWidth",
                                                    "zvfiCustom",
                                                    "zvfiCustom2",
                                                    "zvfiCustom3",
                                                    "zvfiCustom4",
                                                    "zvfiCustom5"});
  return map;
}

// The ordinal tells how the spacing number is to be read, beginning with a percentage at 0 and
// ending with an exact line height at 3.
const TIdentMap& LineSpacingTypeIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvlsPercent", "zvlsSpaceBetween", "zvlsLineHeightAtLeast", "zvlsLineHeightExact"});
  return map;
}

// Five names, ordinals 0 to 4; the last-line list uses different ordinals for the same directions.
const TIdentMap& AlignmentIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvaLeft", "zvaRight", "zvaCenter", "zvaJustify", "zvaDistribute"});
  return map;
}

// zvllaDefault takes place 0, which moves the rest up by one against AlignmentIdents: left is 0
// there and 1 here. A plain cast between the two enumerations would therefore turn left into
// default.
const TIdentMap& LastLineAlignmentIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvllaDefault", "zvllaLeft", "zvllaRight", "zvllaCenter", "zvllaJustify"});
  return map;
}

// The seven names follow the same order as zvpiNoWrap to zvpiWidowOrphanControl in
// ParaInfoPropertyIdents, because ParaOptionProperty only adds the option's ordinal to that of
// zvpiNoWrap. For example zvpaoKeepWithNext is 5, and 29 + 5 = 34 is zvpiKeepWithNext.
const TIdentMap& ParaOptionIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvpaoNoWrap", "zvpaoReadOnly", "zvpaoStyleProtect", "zvpaoDoNotWantReturns",
                           "zvpaoKeepLinesTogether", "zvpaoKeepWithNext", "zvpaoWidowOrphanControl"});
  return map;
}

// Six names with zvbNone at 0, so a zero ordinal means that no border is drawn.
const TIdentMap& BorderStyleIdents() {
  static const TIdentMap map =
      TIdentMap::Ordinals({"zvbNone", "zvbSingle", "zvbDouble", "zvbTriple", "zvbThickInside", "zvbThickOutside"});
  return map;
}

// Left, right and center have the same ordinals 0 to 2 as in AlignmentIdents, but there are no
// justified tabs.
const TIdentMap& TabAlignIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvtaLeft", "zvtaRight", "zvtaCenter"});
  return map;
}

// Forty-four names, ordinals 0 to 43, equal to the size of TZVParaInfoProperties. Places 29 to 35
// mirror the paragraph options and have to stay together and in that order, or ParaOptionProperty
// would name the wrong property.
const TIdentMap& ParaInfoPropertyIdents() {
  static const TIdentMap map = TIdentMap::Ordinals({"zvpiFirstIndent",
                                                    "zvpiLeftIndent",
                                                    "zvpiRightIndent",
                                                    "zvpiSpaceBefore",
                                                    "zvpiSpaceAfter",
                                                    "zvpiAlignment",
                                                    "zvpiLastLineAlignment",
                                                    "zvpiNextParaNo",
                                                    "zvpiDefStyleNo",
                                                    "zvpiLineSpacing",
                                                    "zvpiLineSpacingType",
                                                    "zvpiBackground_Color",
                                                    "zvpiBackground_Opacity",
                                                    "zvpiBackground_BO_Left",
                                                    "zvpiBackground_BO_Top",
                                                    "zvpiBackground_BO_Right",
                                                    "zvpiBackground_BO_Bottom",
                                                    "zvpiBorder_Color",
                                                    "zvpiBorder_Style",
                                                    "zvpiBorder_Width",
                                                    "zvpiBorder_InternalWidth",
                                                    "zvpiBorder_BO_Left",
                                                    "zvpiBorder_BO_Top",
                                                    "zvpiBorder_BO_Right",
                                                    "zvpiBorder_BO_Bottom",
                                                    "zvpiBorder_Vis_Left",
                                                    "zvpiBorder_Vis_Top",
                                                    "zvpiBorder_Vis_Right",
                                                    "zvpiBorder_Vis_Bottom",
                                                    "zvpiNoWrap",
                                                    "zvpiReadOnly",
                                                    "zvpiStyleProtect",
                                                    "zvpiDoNotWantReturns",
                                                    "zvpiKeepLinesTogether",
                                                    "zvpiKeepWithNext",
                                                    "zvpiWidowOrphanControl",
                                                    "zvpiTabs",
                                                    "zvpiBiDiMode",
                                                    "zvpiOutlineLevel",
                                                    "zvpiCustom",
                                                    "zvpiCustom2",
                                                    "zvpiCustom3",
                                                    "zvpiCustom4",
                                                    "zvpiCustom5"});
  return map;
}

}  // namespace vlx::model
