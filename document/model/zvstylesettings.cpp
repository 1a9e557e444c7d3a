/*
 * Builds the table through which the sheet's settings are read and written as plain integers.
 * Three helpers each turn a key, a pointer to a TZVStyle member and a default into one row with a
 * getter and a setter, and StyleSheetSettings lists the rows in the stored order. The rows hold no
 * sheet of their own: callers pass the sheet to Get or Set, so one table serves all sheets.
 */
#include "document/model/zvstylesettings.h"

#include "document/model/zvstyle.h"

namespace vlx::model {

namespace {

// aLast is the highest valid enumerator and bounds what Set accepts. With SelectionMode it is
// zvsmParagraph (2), so a stored 7 gives the default zvsmWord. An enumerator added at the end of
// an enumeration needs aLast raised in its row.
template <class E>
TZVStyleSetting EnumSetting(const char16_t* aKey, E TZVStyle::*aField, E aDefault, E aLast) {
  return {aKey, [aField](const TZVStyle& s) { return static_cast<int>(s.*aField); },
          [aField, aDefault, aLast](TZVStyle& s, int v) { s.*aField = OrdinalOrDefault(v, aLast, aDefault); },
          static_cast<int>(aDefault), false};
}

// T is deduced from both the member and the default, so the two types must agree exactly; that is
// why DefCodePage passes 0u. The value passes through int unchecked in both directions.
template <class T>
TZVStyleSetting IntSetting(const char16_t* aKey, T TZVStyle::*aField, T aDefault) {
  return {aKey, [aField](const TZVStyle& s) { return static_cast<int>(s.*aField); },
          [aField](TZVStyle& s, int v) { s.*aField = static_cast<T>(v); }, static_cast<int>(aDefault), false};
}

// Any non-zero value reads as true, while Get answers just 0 or 1. The last field marks the row as
// Boolean.
TZVStyleSetting BoolSetting(const char16_t* aKey, bool TZVStyle::*aField, bool aDefault) {
  return {aKey, [aField](const TZVStyle& s) { return s.*aField ? 1 : 0; },
          [aField](TZVStyle& s, int v) { s.*aField = v != 0; }, aDefault ? 1 : 0, true};
}

}  // namespace

const std::vector<TZVStyleSetting>& StyleSheetSettings() {
  using S = TZVStyle;
  // Built on the first call and shared afterwards. The defaults repeat the member initialisers of
  // TZVStyle, so change both together. Several keys differ from their members (CurItemColor,
  // ISelColor, FloatLineColor), and renaming one breaks the match with stored data. Setting Units
  // through its row converts no lengths.
  static const std::vector<TZVStyleSetting> settings = {
      IntSetting(u"SpacesInTab", &S::SpacesInTab, 0),
      IntSetting(u"DefTabWidth", &S::DefTabWidth, 48),
      IntSetting(u"JumpCursor", &S::JumpCursor, crJump),
      IntSetting(u"LineSelectCursor", &S::LineSelectCursor, crFlipArrow),
      BoolSetting(u"UseSound", &S::UseSound, true),
      IntSetting(u"Color", &S::Color, clWindow),
      IntSetting(u"HoverColor", &S::HoverColor, clNone),
      IntSetting(u"CurItemColor", &S::CurrentItemColor, clNone),
      IntSetting(u"SelColor", &S::SelColor, clHighlight),
      IntSetting(u"SelTextColor", &S::SelTextColor, clHighlightText),
      IntSetting(u"ISelColor", &S::InactiveSelColor, clHighlight),
      IntSetting(u"ISelTextColor", &S::InactiveSelTextColor, clHighlightText),
      IntSetting(u"CheckpointColor", &S::CheckpointColor, clGreen),
      IntSetting(u"CheckpointEvColor", &S::CheckpointEvColor, 0x00FF00),
      IntSetting(u"PageBreakColor", &S::PageBreakColor, clBtnShadow),
      IntSetting(u"SoftPageBreakColor", &S::SoftPageBreakColor, clBtnFace),
      IntSetting(u"LiveSpellingColor", &S::LiveSpellingColor, clRed),
      IntSetting(u"FloatLineColor", &S::FloatingLineColor, 0x00BDA28A),
      IntSetting(u"SpecCharColor", &S::SpecialCharactersColor, clNone),
      EnumSetting(u"SelectionMode", &S::SelectionMode, TZVSelectionMode::zvsmWord, TZVSelectionMode::zvsmParagraph),
      EnumSetting(u"SelectionStyle", &S::SelectionStyle, TZVSelectionStyle::zvssItems, TZVSelectionStyle::zvssLines),
      IntSetting(u"FieldHighlightColor", &S::FieldHighlightColor, clBtnFace),
      EnumSetting(u"FieldHighlightType", &S::FieldHighlightType, TZVFieldHighlightType::zvfhCurrent,
                  TZVFieldHighlightType::zvfhAlways),
      IntSetting(u"DisabledFontColor", &S::DisabledFontColor, clNone),
      EnumSetting(u"FootnoteNumbering", &S::FootnoteNumbering, TZVSeqType::zvseqDecimal, TZVSeqType::zvseqUpperRoman),
      EnumSetting(u"EndnoteNumbering", &S::EndnoteNumbering, TZVSeqType::zvseqLowerRoman, TZVSeqType::zvseqUpperRoman),
      EnumSetting(u"SidenoteNumbering", &S::SidenoteNumbering, TZVSeqType::zvseqLowerAlpha,
                  TZVSeqType::zvseqUpperRoman),
      BoolSetting(u"FootnotePageReset", &S::FootnotePageReset, true),
      EnumSetting(u"LineWrapMode", &S::LineWrapMode, TZVLineWrapMode::zvWrapNormal, TZVLineWrapMode::zvWrapNormal),
      IntSetting(u"DefUnicodeStyle", &S::DefUnicodeStyle, -1),
      IntSetting(u"DefCodePage", &S::DefCodePage, 0u),
      EnumSetting(u"Units", &S::Units, TZVStyleUnits::zvstuPixels, TZVStyleUnits::zvstuEMU),
      EnumSetting(u"SelectionHandles", &S::SelectionHandleKind, TZVSelectionHandleKind::zvshkWedge,
                  TZVSelectionHandleKind::zvshkCircle),
  };
  return settings;
}

}  // namespace vlx::model
