// The RTF reader's property keywords: what each control word of kind rtf_kwd_Prop changes.
#include <algorithm>
#include <cmath>

#include "document/formats/rtf/rtfreader.h"

namespace vlx::formats {

using namespace vlx::model;
using P = TZVRTFPropId;

namespace {

// Row edges and cell boundaries are kept far beyond any page (16777216 twips is about 296 m), so
// that the table arithmetic on them cannot overflow.
constexpr int MaxRowEdgeTw = 1 << 24;
// The limit works on both sides, since an edge may be negative: 20000000 becomes 16777216 and
// -20000000 becomes -16777216.
int RowEdgeTw(int aParam) { return std::clamp(aParam, -MaxRowEdgeTw, MaxRowEdgeTw); }

// The index is 1-based and the colours hold red in the low byte, so index 2 gives 0xFF0000, which
// is blue. Index 0 and anything outside 1..16 give clNone, that is, no highlight.
TColor HighlightToColor(int aIndex) {
  static const TColor colors[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                  0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
  return aIndex >= 1 && aIndex <= 16 ? colors[aIndex - 1] : clNone;
}

// Used for fills only: an automatic colour there means that nothing is painted. Text, foreground
// and border colours are stored without this step and keep clWindowText.
TColor AutoToNone(TColor aColor) { return aColor == clWindowText ? clNone : aColor; }

// Half-points to points, halves to even.
int HalfPointsToPoints(int aParam) { return static_cast<int>(std::nearbyint(aParam / 2.0)); }

// Serves both the character keywords and the old list keywords. Every id not listed here changes
// the underline, so a caller must not pass an id that has nothing to do with font style.
void SetStyle(TZVRTFFontStyles& aStyle, P aId, bool aOn) {
  switch (aId) {
    case P::Bold:
    case P::PNBold: aStyle.Bold = aOn; break;
    case P::Italic:
    case P::PNItalic: aStyle.Italic = aOn; break;
    case P::StrikeOut:
    case P::PNStrike: aStyle.StrikeOut = aOn; break;
    default: aStyle.Underline = aOn; break;
  }
}

}  // namespace

// Routes a keyword by the current destination, because the same id means different things in
// different places: Bold changes the text in the body but the list level inside a list level. The
// handlers read the destination from FRTFState again where they need it, so it must be set before
// the keyword arrives.
TZVRTFErrorCode TZVRTFReader::ApplyProperty(TZVRTFPropId aId, int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  // The style entry gets the first chance. What it does not handle, such as Bold, reaches the
  // default branch below and changes the state's character or paragraph properties as it would in
  // normal text.
  if (st.rds == TRTFrds::rdsStyleSheetEntry) {
    bool handled = false;
    const EC ec = ApplyStyleSheetEntryProperty(aId, aParam, handled);
    if (handled || ec != EC::rtf_ec_OK) return ec;
  }
  switch (st.rds) {
    // Keywords in skipped destinations are dropped with a success code, so they neither leak into
    // the document's formatting nor stop the read.
    case TRTFrds::rdsSkip:
    case TRTFrds::rdsUpr: return EC::rtf_ec_OK;
    case TRTFrds::rdsColorTable:
      // The three components arrive as separate keywords and are merged into the last colour
      // entry. Without an entry there is nothing to merge into and the keyword is ignored.
      if ((aId == P::Red || aId == P::Green || aId == P::Blue) && FColorTable.Count() > 0) {
        const int last = FColorTable.Count() - 1;
        TColor c = FColorTable.Get(last);
        // An entry still marked as automatic has to start from zero, or the bits of clWindowText
        // would mix with the components.
        if (c == clWindowText) c = 0;
        const int shift = aId == P::Red ? 0 : aId == P::Green ? 8 : 16;
        // Red 255, green 128 and blue 0 build up as 0x0000FF, then 0x0080FF, and the blue leaves
        // that unchanged.
        c |= static_cast<TColor>(static_cast<std::uint32_t>(aParam) << shift);
        FColorTable.Put(last, c);
      }
      return EC::rtf_ec_OK;
    case TRTFrds::rdsPict: ApplyPictureProperty(aId, aParam); return EC::rtf_ec_OK;
    case TRTFrds::rdsObject: ApplyObjectProperty(aId, aParam); return EC::rtf_ec_OK;
    // Both destinations share one handler, which looks at st.rds to choose between the current
    // marker and the section's default for a level.
    case TRTFrds::rdsPN:
    case TRTFrds::rdsPNSecLvl: return ApplyOldListProperty(aId, aParam);
    case TRTFrds::rdsList: ApplyListProperty(aId, aParam); return EC::rtf_ec_OK;
    case TRTFrds::rdsListLevel:
      // The argument tells levels of the list table (false) from levels held by a list override
      // (true). With no current level the keyword is ignored.
      if (TZVRTFListLevel97* l = CurrentListLevel(false)) ApplyListLevelProperty(*l, aId, aParam);
      return EC::rtf_ec_OK;
    case TRTFrds::rdsLOListLevel:
      if (TZVRTFListLevel97* l = CurrentListLevel(true)) ApplyListLevelProperty(*l, aId, aParam);
      return EC::rtf_ec_OK;
    case TRTFrds::rdsLO: ApplyListOverrideProperty(aId, aParam); return EC::rtf_ec_OK;
    case TRTFrds::rdsLOLevel: ApplyListOverrideLevelProperty(aId, aParam); return EC::rtf_ec_OK;
    default: return ApplyGeneralProperty(aId, aParam);
  }
}

// Handles the keywords that describe the style itself. aHandled tells the caller whether to go on
// with the general handling; it is false for other keywords and while the style sheet is still
// empty.
TZVRTFErrorCode TZVRTFReader::ApplyStyleSheetEntryProperty(TZVRTFPropId aId, int aParam, bool& aHandled) {
  aHandled = true;
  if (FStyleSheet.Count() == 0) {
    aHandled = false;
    return EC::rtf_ec_OK;
  }
  TZVRTFStyleSheetEntry& e = FStyleSheet.Last();
  switch (aId) {
    case P::ParaStyle:
    case P::CharStyle:
    case P::SectStyle:
    case P::TableStyle:
      // Here the keyword defines the style's number and kind, while in ApplyGeneralProperty
      // ParaStyle and CharStyle refer to a style already in the sheet.
      e.Number = aParam;
      e.StyleType = aId == P::ParaStyle   ? TZVRTFStyleSheetType::rtf_sst_Par
                    : aId == P::CharStyle ? TZVRTFStyleSheetType::rtf_sst_Char
                    : aId == P::SectStyle ? TZVRTFStyleSheetType::rtf_sst_Sect
                                          : TZVRTFStyleSheetType::rtf_sst_Table;
      // Text collected before the style's number is dropped, so that what follows is gathered from
      // an empty string.
      FTmpString.clear();
      break;
    case P::StyleBasedOn: e.BasedOnNumber = aParam; break;
    case P::StyleLink: e.LinkNumber = aParam; break;
    case P::StyleNext: e.NextNumber = aParam; break;
    // The flags from here on are set by the mere presence of the keyword; the parameter is not
    // looked at.
    case P::StyleAdditive: e.Additive = true; break;
    case P::StyleHidden: e.Hidden = true; break;
    case P::StyleQuickAccess: e.QuickAccess = true; break;
    default: aHandled = false;
  }
  return EC::rtf_ec_OK;
}

// Finds the side chosen by the last border selection keyword. Null means that no single side is
// meant: a character border, a border that is not kept, or all paragraph sides at once. The
// pointer leads into the current state's properties, so use it at once and do not hold it across
// further keywords; CellX, for one, adds cells to the row.
TZVRTFBorderSide* TZVRTFReader::GetCurrentBorderSide() {
  TZVRTFReaderState& st = *FRTFState;
  switch (st.CurrentBorderType) {
    case TZVRTFCurrentBorderType::rtf_bt_Para: {
      TZVRTFParaProperties& p = st.ParaProps();
      // All is no real side, so ApplyBorderProperty sees null here and loops over the four sides
      // itself.
      if (p.CurBorderSide == TZVRTFSideEx::rtf_side_All) return nullptr;
      // The cast needs the single sides to have the same values in TZVRTFSideEx and TZVRTFSide.
      return &p.GetBorder().Sides(static_cast<TZVRTFSide>(p.CurBorderSide));
    }
    case TZVRTFCurrentBorderType::rtf_bt_Row: {
      TZVRTFRowProperties& r = st.RowProps();
      return &r.Border.Sides(r.CurBorderSide);
    }
    case TZVRTFCurrentBorderType::rtf_bt_Cell: {
      TZVRTFCellProperties& c = st.RowProps().LastCellProps();
      return &c.Border.Sides(c.CurBorderSide);
    }
    default: return nullptr;
  }
}

// Second half of a two-step protocol: a selection keyword first sets CurrentBorderType, and then
// style, width, colour and space go to that target. If there is no side and the type is neither
// character nor paragraph, the values are read and dropped.
void TZVRTFReader::ApplyBorderProperty(TZVRTFPropId aId, int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  TZVRTFCharProperties& c = st.CharProps();
  const bool forChar = st.CurrentBorderType == TZVRTFCurrentBorderType::rtf_bt_Char;
  const bool forPara = st.CurrentBorderType == TZVRTFCurrentBorderType::rtf_bt_Para;
  // Only meaningful for paragraph borders, as it writes to the current paragraph's border whatever
  // the selected type is.
  const auto allSides = [&](const auto& aChange) {
    TZVRTFParaBorder& b = st.ParaProps().GetBorder();
    for (int s = 0; s < 4; ++s) aChange(b.Sides(static_cast<TZVRTFSide>(s)));
  };
  TZVRTFBorderSide* side = GetCurrentBorderSide();
  switch (aId) {
    case P::BorderStyle: {
      // Clamping keeps the cast inside the enumeration's range used here: -1 becomes 0 and 40
      // becomes 27.
      const auto type = static_cast<TZVRTFBorderType>(std::clamp(aParam, 0, 27));
      const auto setStyle = [&](TZVRTFBorderSide& s) {
        s.BorderType = type;
        // A visible border without a width would have zero thickness, so it gets 10 twips, half a
        // point. A width read earlier is kept, and one read later replaces the 10.
        if (type != TZVRTFBorderType::rtf_brdr_None && s.WidthTw == 0) s.WidthTw = 10;
      };
      if (side && side->BorderType == TZVRTFBorderType::rtf_brdr_None) {
        setStyle(*side);
      } else if (forChar) {
        c.BorderType = type;
        if (type != TZVRTFBorderType::rtf_brdr_None && c.BorderWidthTw == 0) c.BorderWidthTw = 10;
      } else if (forPara) {
        allSides(setStyle);
      }
      break;
    }
    case P::BorderWidth:
      if (side) side->WidthTw = aParam;
      else if (forChar) c.BorderWidthTw = aParam;
      else if (forPara) allSides([&](TZVRTFBorderSide& s) { s.WidthTw = aParam; });
      break;
    case P::BorderColor: {
      bool valid = false;
      const TColor color = ColorEntry(aParam, valid);
      // An index that ColorEntry rejects leaves the colour as it was.
      if (!valid) break;
      if (side) side->Color = color;
      else if (forChar) c.BorderColor = color;
      else if (forPara) allSides([&](TZVRTFBorderSide& s) { s.Color = color; });
      break;
    }
    case P::BorderSpace:
      if (side) side->SpaceTw = aParam;
      else if (forChar) c.BorderSpacingTw = aParam;
      else if (forPara) allSides([&](TZVRTFBorderSide& s) { s.SpaceTw = aParam; });
      break;
    default: break;
  }
}

// Puts one group of properties back to its defaults. Only the four ids below are valid; any other
// one is reported as an error instead of being ignored.
TZVRTFErrorCode TZVRTFReader::ResetPropertyGroup(TZVRTFPropId aId) {
  TZVRTFReaderState& st = *FRTFState;
  switch (aId) {
    case P::Pard: st.ParaProps().Reset(); break;
    case P::Plain:
      // The default font's number can be read before the font table, so it is turned into an index
      // only when first needed. A negative index means not yet resolved.
      if (st.DefFontIndex < 0) st.DefFontIndex = FFontTable.GetFontIndex(st.DefFontNumber, st.DefFontNumber);
      st.CharProps().Reset(st.DefLanguage, st.DefFontIndex);
      break;
    case P::Sectd: st.SectProps().Reset(); break;
    case P::Trowd: st.RowProps().Reset(); break;
    default: return EC::rtf_ec_BadTable;
  }
  return EC::rtf_ec_OK;
}

// Handles the keywords of all destinations without a handler of their own, such as body text and
// the font table. The references st, c and p are taken once at the top; the cases that call event
// handlers and still need the state afterwards fetch it from FRTFState again.
TZVRTFErrorCode TZVRTFReader::ApplyGeneralProperty(TZVRTFPropId aId, int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  TZVRTFCharProperties& c = st.CharProps();
  TZVRTFParaProperties& p = st.ParaProps();
  const TRTFrds rds = st.rds;
  bool valid = false;
  // The last entry of Tabs is the tab still being described, because alignment and leader come
  // before the position. The list is given its first entry on demand.
  const auto pendingTab = [&]() -> TZVRTFTab& {
    if (p.Tabs.empty()) p.Tabs.emplace_back();
    return p.Tabs.back();
  };
  // Cell keywords describe the last cell of the row until CellX closes it.
  const auto cell = [&]() -> TZVRTFCellProperties& { return st.RowProps().LastCellProps(); };
  switch (aId) {
    // character formatting
    case P::Protect: c.IsProtected = aParam != 0; break;
    case P::Bold:
    case P::Italic:
    case P::StrikeOut: SetStyle(c.Style, aId, aParam != 0); break;
    case P::Underline:
      // Plain underlining also resets the type, so it replaces a dotted or double line set
      // earlier.
      c.Style.Underline = aParam != 0;
      c.UnderlineType = TZVRTFUnderlineType::rtf_zvut_Normal;
      break;
    case P::UnderlineNone:
      c.Style.Underline = false;
      c.UnderlineType = TZVRTFUnderlineType::rtf_zvut_Normal;
      break;
    case P::UnderlineTyped:
      c.Style.Underline = aParam != 0;
      // Zero switches underlining off and keeps the type. A value above 12 or below zero still
      // switches it on, but with the type that was set before.
      if (aParam > 0 && aParam <= 12) c.UnderlineType = static_cast<TZVRTFUnderlineType>(aParam);
      break;
    case P::UnderlineColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) c.UnderlineColor = color;
      break;
    }
    case P::CharBiDi: c.BiDiMode = static_cast<TZVRTFBiDiMode>(aParam); break;
    case P::CharScaleX: c.CharScaleX = aParam; break;
    case P::CharSpacing: c.CharSpacingTw = aParam; break;
    case P::SScript: c.SScriptType = static_cast<TZVRTFSScriptType>(aParam); break;
    case P::VShiftUp: c.VShiftPt = aParam; break;
    // Lowered text is a negative shift, so 6 is stored as -6. The smallest int has no positive
    // counterpart and would overflow when negated, so it becomes 0.
    case P::VShiftDown: c.VShiftPt = aParam == INT32_MIN ? 0 : -aParam; break;
    case P::AllCaps: c.AllCaps = aParam != 0; break;
    // Stored in half-points as read, so 24 stands for 12 points. List markers are different: they
    // are rounded to whole points.
    case P::FontSize: c.SizeDouble = aParam; break;
    case P::Color: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) c.Color = color;
      break;
    }
    case P::CharBackColor:
      // A highlight has priority over the character background. Once Highlight is zero or more,
      // later background keywords are ignored until the character properties are changed back.
      if (c.Highlight < 0) {
        const TColor color = ColorEntry(aParam, valid);
        if (valid) c.BackColor = AutoToNone(color);
      }
      break;
    case P::Highlight:
      // The raw index is kept in every conversion mode; even when the highlight is not turned into
      // a colour, it blocks a later CharBackColor.
      c.Highlight = aParam;
      switch (ConvertHighlight) {
        case TZVRTFHighlightConvert::rtf_hl_FixedColors: c.BackColor = HighlightToColor(aParam); break;
        case TZVRTFHighlightConvert::rtf_hl_ColorTable: {
          const TColor color = ColorEntry(aParam, valid);
          if (valid) c.BackColor = AutoToNone(color);
          break;
        }
        case TZVRTFHighlightConvert::rtf_hl_Ignore: break;
      }
      break;
    case P::Language: c.Language = static_cast<unsigned>(aParam); break;
    case P::Font:
      if (rds == TRTFrds::rdsFontTable) {
        // Inside the font table this keyword starts a new font, and the text gathered so far is
        // the name of the previous one. It must be attached before Add, as Last() then means the
        // new entry.
        if (FFontTable.Count() > 0) FFontTable.Last().Name += AnsiToUnicode(FTmpString, FCodePage);
        FFontTable.Add(aParam);
        // Without this the previous font's name would be added to the new font as well.
        FTmpString.clear();
      } else if (rds == TRTFrds::rdsNorm || rds == TRTFrds::rdsStyleSheetEntry || rds == TRTFrds::rdsBmkStart ||
                 rds == TRTFrds::rdsFldInst || rds == TRTFrds::rdsListLevelText || rds == TRTFrds::rdsLOListLevelText) {
        // Fonts are stored by their index in the table, not by the number in the text, so the font
        // table has to be read before the text that uses it.
        c.FontIndex = FFontTable.GetFontIndex(aParam, st.DefFontNumber);
        // The text of a field instruction is decoded with its own code page, which has to follow
        // the font.
        if (rds == TRTFrds::rdsFldInst && FFontTable.Count() > 0) FFieldCodePage = CodePageOfFont(c.FontIndex);
      }
      break;
    // Ignored for text; ApplyListLevelProperty uses it as a fallback for the marker's font.
    case P::AssocFont: break;
    case P::FontFamily:
      if (rds == TRTFrds::rdsFontTable && FFontTable.Count() > 0)
        FFontTable.Last().Family = static_cast<TZVRTFFontFamily>(aParam);
      break;
    case P::FontCharset:
      // Family and charset belong to the font opened last and are ignored elsewhere. A charset
      // that does not fit into 0..255, such as 256 or -1, is stored as 77.
      if (rds == TRTFrds::rdsFontTable && FFontTable.Count() > 0)
        FFontTable.Last().Charset = aParam >= 0 && aParam <= 255 ? static_cast<TFontCharset>(aParam) : 77;
      break;
    case P::SkipAnsiCount: c.SkipAnsiCount = std::max(0, aParam); break;
    case P::Hidden: SetHidden(aParam != 0); break;
    case P::Plain:
    case P::Pard:
    case P::Sectd:
    case P::Trowd: return ResetPropertyGroup(aId);
    case P::Unicode: ApplyUnicode(aParam); break;
    // paragraph formatting
    case P::Alignment: p.Alignment = static_cast<TZVRTFAlignment>(aParam); break;
    case P::ParaBiDi: p.BiDiMode = static_cast<TZVRTFBiDiMode>(aParam); break;
    case P::LeftIndent: p.LeftIndentTw = aParam; break;
    case P::RightIndent: p.RightIndentTw = aParam; break;
    case P::FirstIndent: p.FirstIndentTw = aParam; break;
    case P::SpaceBefore: p.SpaceBeforeTw = aParam; break;
    case P::SpaceAfter: p.SpaceAfterTw = aParam; break;
    case P::LineSpacing:
      p.LineSpacing = aParam;
      // A new spacing value drops the multiple mode, so the keyword that sets that mode takes
      // effect only when it comes after the value.
      p.LineSpacingMulti = false;
      break;
    case P::LineSpacingMulti: p.LineSpacingMulti = aParam != 0; break;
    case P::PageBreakBefore: p.PageBreakBefore = true; break;
    case P::KeepLines: p.KeepLinesTogether = true; break;
    case P::KeepNext: p.KeepWithNext = true; break;
    case P::WidowControl: p.WidowOrphanControl = static_cast<TZVRTFParaWidowOrphanControl>(aParam); break;
    // Levels are shifted by one: level 0 in the text is stored as 1, and -1 gives 0. The largest
    // int would overflow when increased and also gives 0.
    case P::OutlineLevel: p.OutlineLevel = aParam == INT32_MAX ? 0 : aParam + 1; break;
    case P::ParaColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) p.Color = AutoToNone(color);
      break;
    }
    case P::ParaForeColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) p.ForeColor = color;
      break;
    }
    case P::ParaShading: p.Shading = aParam; break;
    // The style number is looked up at once, so the style sheet must come before the text.
    case P::ParaStyle: p.StyleSheetIndex = FStyleSheet.GetParaEntry(aParam); break;
    case P::CharStyle: c.StyleSheetIndex = FStyleSheet.GetCharEntry(aParam); break;
    case P::InTable:
      p.InTable = true;
      // Being in a table implies at least level 1, but a deeper level that is already set, such as
      // 2, stays.
      if (p.NestingLevel == 0) p.NestingLevel = 1;
      break;
    case P::NestingLevel:
      // The level is limited to what the reader supports. A positive level also marks the
      // paragraph as being in a table, while 0 does not remove that mark.
      p.NestingLevel = std::clamp(aParam, 0, MaxNestingLevel);
      if (aParam > 0) p.InTable = true;
      break;
    case P::NoTableEvents: p.NoTableEv = true; break;
    // The paragraph keeps the index of the override, not its number, so the override table has to
    // be complete by now.
    case P::ListOverride: p.ListOverrideIndex = FListOverrideTable.IndexOfNumber(aParam); break;
    case P::ListLevel: p.ListLevel = aParam; break;
    // tabs
    case P::TabAlign: pendingTab().Align = static_cast<TZVRTFTabAlign>(aParam); break;
    case P::TabLeader: pendingTab().Leader = static_cast<TZVRTFTabLeader>(aParam); break;
    case P::TabListTab: pendingTab().IsListTab = true; break;
    case P::TabPosition:
      pendingTab().PositionTW = aParam;
      // The position completes a tab, and a blank entry is added for the next one. A right-aligned
      // tab at 1440 thus leaves two entries: the finished tab and an empty one. Once the list
      // holds MaxTabs + 1 entries it stops growing, and further tabs overwrite the last entry.
      if (static_cast<int>(p.Tabs.size()) <= MaxTabs) p.Tabs.emplace_back();
      break;
    // borders
    case P::CharBorder: st.CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Char; break;
    case P::ParaBorderSide:
      st.CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Para;
      p.CurBorderSide = static_cast<TZVRTFSideEx>(aParam);
      break;
    case P::RowBorderSide:
      st.CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Row;
      st.RowProps().CurBorderSide = static_cast<TZVRTFSide>(aParam);
      break;
    // Inside borders of a row are not kept. Choosing Other still matters, as their style and width
    // would otherwise land on the side selected before.
    case P::RowInsideBorder: st.CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Other; break;
    case P::CellBorderSide:
      st.CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Cell;
      cell().CurBorderSide = static_cast<TZVRTFSide>(aParam);
      break;
    case P::BorderStyle:
    case P::BorderWidth:
    case P::BorderColor:
    case P::BorderSpace: ApplyBorderProperty(aId, aParam); break;
    // sections
    case P::Columns: st.SectProps().ColumnCount = aParam; break;
    case P::SectionBreak: st.SectProps().SectionBreakType = static_cast<TZVRTFSectionBreakType>(aParam); break;
    case P::PageNumberX: st.SectProps().PageNumberXTw = aParam; break;
    case P::PageNumberY: st.SectProps().PageNumberYTw = aParam; break;
    case P::PageNumberFormat: st.SectProps().PageNumberFormat = static_cast<TZVRTFPageNumberFormat>(aParam); break;
    case P::HeaderY: st.SectProps().HeaderYTw = aParam; break;
    case P::FooterY: st.SectProps().FooterYTw = aParam; break;
    case P::TitlePage: st.SectProps().HasTitlePage = true; break;
    // document
    case P::PaperWidth: FDocProps.PaperWidthTw = aParam; break;
    case P::PaperHeight: FDocProps.PaperHeightTw = aParam; break;
    case P::MarginLeft: FDocProps.LeftMarginTw = aParam; break;
    case P::MarginRight: FDocProps.RightMarginTw = aParam; break;
    case P::MarginTop: FDocProps.TopMarginTw = aParam; break;
    case P::MarginBottom: FDocProps.BottomMarginTw = aParam; break;
    case P::PageNumberStart: FDocProps.PageNumberStart = aParam; break;
    case P::FacingPages: FDocProps.FacingPages = true; break;
    case P::MirrorMargins: FDocProps.MirrorMargins = true; break;
    case P::Landscape: FDocProps.Landscape = true; break;
    case P::ViewScale: FDocProps.ViewScale = aParam; break;
    // Values outside 0..2 are moved to the nearest end before the cast, so 7 becomes 2.
    case P::ZoomKind: FDocProps.ZoomKind = static_cast<TZVRTFZoomKind>(std::clamp(aParam, 0, 2)); break;
    case P::FootnoteRestart: FDocProps.FootnotePageRestart = aParam != 0; break;
    case P::DocWidowControl: FWidowOrphanControl = true; break;
    case P::SplitPageParagraph: FSpltPgPar = true; break;
    case P::AnsiCodePage: FCodePage = static_cast<TZVCodePage>(std::max(0, aParam)); break;
    case P::DefFont:
      // Only the number is kept here; ResetPropertyGroup looks up the index at the first Plain.
      if (rds == TRTFrds::rdsNorm) st.DefFontNumber = aParam;
      break;
    case P::DefLanguage: st.DefLanguage = static_cast<unsigned>(aParam); break;
    case P::PageBreak:
      if (OnRequiredPageBreak) {
        // This comes before the handler is called. On failure the handler is not called and the
        // paragraph's page break mark is left alone.
        const EC ec = AppendChar(0, true, true);
        if (ec != EC::rtf_ec_OK) return ec;
        OnRequiredPageBreak(*this);
      }
      // Taken from FRTFState and not from p, so that the line still reaches the current state if
      // the calls above changed it. The mark is set whether or not there is a handler.
      FRTFState->ParaProps().PageBreakPara = FSpltPgPar;
      break;
    case P::FootnoteChar:
      if (OnNote) {
        const EC ec = AppendChar(0, false, true);
        if (ec != EC::rtf_ec_OK) return ec;
        // The paragraph properties are finalized before the handler runs, so it sees them
        // complete.
        FRTFState->ParaProps().Finalize();
        OnNote(*this, TZVRTFNoteEventType::rtf_ne_Character, FPosition);
        // A note character stands inside a paragraph, so the text after it must not start a new
        // one.
        FPosition = TZVRTFPosition::rtf_ts_ContinuePara;
      }
      break;
    case P::FootnoteAlt:
      // The event is raised only inside a note; elsewhere the keyword has no effect.
      if (OnNote && st.InNote) OnNote(*this, TZVRTFNoteEventType::rtf_ne_EndNote, FPosition);
      break;
    // rows
    case P::RowAlignment:
      // The codes are 1 for right and 2 for centre, the reverse of LevelJc below. AlignmentDefined
      // tells an explicit left from one that was not given.
      st.RowProps().Alignment = aParam == 1   ? TZVRTFAlignment::rtf_al_Right
                                : aParam == 2 ? TZVRTFAlignment::rtf_al_Center
                                              : TZVRTFAlignment::rtf_al_Left;
      st.RowProps().AlignmentDefined = true;
      break;
    case P::RowGap: st.RowProps().GapHTw = aParam; break;
    case P::RowLeft: st.RowProps().LeftTw = RowEdgeTw(aParam); break;
    // The sign is dropped, so -300 and 300 both give 300. The smallest int cannot be made positive
    // and becomes 0.
    case P::RowHeight: st.RowProps().HeightTw = aParam == INT32_MIN ? 0 : std::abs(aParam); break;
    case P::RowHeading: st.RowProps().Heading = aParam != 0; break;
    case P::LastRow: st.RowProps().LastRow = true; break;
    case P::RowKeep: st.RowProps().KeepTogether = true; break;
    // The four-element arrays run left, top, right, bottom. Each side has a value and a unit
    // keyword, and its Use flag is true only for unit 3, which in RTF means twips.
    case P::RowPaddingL: st.RowProps().PaddingTw[0] = aParam; break;
    case P::RowUsePaddingL: st.RowProps().UsePadding[0] = aParam == 3; break;
    case P::RowSpacingL: st.RowProps().SpacingTw[0] = aParam; break;
    case P::RowUseSpacingL: st.RowProps().UseSpacing[0] = aParam == 3; break;
    case P::RowPaddingT: st.RowProps().PaddingTw[1] = aParam; break;
    case P::RowUsePaddingT: st.RowProps().UsePadding[1] = aParam == 3; break;
    case P::RowSpacingT: st.RowProps().SpacingTw[1] = aParam; break;
    case P::RowUseSpacingT: st.RowProps().UseSpacing[1] = aParam == 3; break;
    case P::RowPaddingR: st.RowProps().PaddingTw[2] = aParam; break;
    case P::RowUsePaddingR: st.RowProps().UsePadding[2] = aParam == 3; break;
    case P::RowSpacingR: st.RowProps().SpacingTw[2] = aParam; break;
    case P::RowUseSpacingR: st.RowProps().UseSpacing[2] = aParam == 3; break;
    case P::RowPaddingB: st.RowProps().PaddingTw[3] = aParam; break;
    case P::RowUsePaddingB: st.RowProps().UsePadding[3] = aParam == 3; break;
    case P::RowSpacingB: st.RowProps().SpacingTw[3] = aParam; break;
    case P::RowUseSpacingB: st.RowProps().UseSpacing[3] = aParam == 3; break;
    // BestWidth carries its unit in the sign: positive for twips, negative for a percentage, which
    // RTF gives in fiftieths of a percent. So 5000 of type 2 is kept as -5000.
    case P::RowWidth: st.RowProps().BestWidth = st.RowProps().InvertWidth ? -aParam : aParam; break;
    case P::RowWidthType: {
      TZVRTFRowProperties& r = st.RowProps();
      if (aParam == 2) {
        // Width and type may come in either order. If the width came first it is negated here; if
        // the type came first, RowWidth negates it. The InvertWidth test keeps a repeated type
        // keyword from flipping the sign back.
        if (!r.InvertWidth) r.BestWidth = -r.BestWidth;
        r.InvertWidth = true;
      } else if (aParam != 3) {
        // Types other than 2 and 3 carry no usable width, so one read earlier is dropped.
        r.BestWidth = 0;
      }
      break;
    }
    case P::ZVTableWidth:
      // Positive values are scaled by 15, so 100 gives the same width as 1500 in ZVTableWidthTw.
      // Zero and negative values are stored unscaled, as a negative width has the meaning
      // described at RowWidth.
      st.RowProps().BestWidth = aParam > 0 ? aParam * 15 : aParam;
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::ZVTableWidthTw:
      st.RowProps().BestWidth = aParam;
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::RowEnd: {
      // The cells are finalized before the event, so the row's handler finds them complete.
      st.RowProps().FinalizeCells();
      CheckTableNesting(true);
      // Text left over after the last cell belongs to no cell and must not appear in the next one.
      FText.clear();
      FTextW.clear();
      RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_RowEnd);
      break;
    }
    // cells
    case P::CellVMerge:
      // The first cell of a merged area stays the first, even if a keyword for a continued cell
      // follows in the same definition.
      if (cell().VMerge != TZVRTFCellMerge::rtf_cm_First) cell().VMerge = static_cast<TZVRTFCellMerge>(aParam);
      break;
    case P::CellHMerge:
      if (cell().HMerge != TZVRTFCellMerge::rtf_cm_First) cell().HMerge = static_cast<TZVRTFCellMerge>(aParam);
      break;
    case P::CellTextFlow: cell().TextFlow = static_cast<TZVRTFCellTextFlow>(aParam); break;
    // Uses the same sign rule as the row width, with a flag of its own for each cell.
    case P::CellWidth: cell().BestWidth = cell().InvertWidth ? -aParam : aParam; break;
    case P::CellWidthType:
      if (aParam == 2) {
        if (!cell().InvertWidth) cell().BestWidth = -cell().BestWidth;
        cell().InvertWidth = true;
      } else if (aParam != 3) {
        cell().BestWidth = 0;
      }
      break;
    case P::CellColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) cell().Color = AutoToNone(color);
      break;
    }
    case P::CellForeColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) cell().ForeColor = color;
      break;
    }
    case P::CellShading: cell().Shading = aParam; break;
    case P::CellVAlign: cell().VAlign = static_cast<TZVRTFVAlign>(aParam); break;
    // Cell keywords come before the boundary that closes the cell. This sets the boundary of the
    // last cell and adds an empty one for the keywords that follow: boundaries 2000 and 4000 leave
    // those two cells and then an empty one.
    case P::CellX: {
      TZVRTFRowProperties& r = st.RowProps();
      cell().RightBoundaryTw = RowEdgeTw(aParam);
      // At MaxRowCells no cell is added, and further boundaries overwrite that of the last cell.
      if (static_cast<int>(r.CellProps.size()) < MaxRowCells) {
        r.CellProps.emplace_back();
        r.CellProps.back().InvertWidth = false;
      }
      r.AssumedLastCell = true;
      break;
    }
    case P::ZVCellWidth:
      cell().BestWidth = aParam > 0 ? aParam * 15 : aParam;
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::ZVCellHeight:
      // The product is computed in 64 bits and then limited, as 143165577 times 15 no longer fits
      // into an int.
      cell().BestHeightTw = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{aParam} * 15, INT32_MIN, INT32_MAX));
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::ZVCellWidthTw:
      cell().BestWidth = aParam;
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::ZVCellHeightTw:
      cell().BestHeightTw = aParam;
      st.RowProps().ZediVeruSpecial = true;
      break;
    case P::CellEnd: {
      CheckTableNesting(true);
      // The flag is true only while the cell's last paragraph is being closed. It is taken back
      // before the error code is returned, so a failure cannot leave it set.
      FEndingCell = true;
      const EC ec = AppendChar(13, true, true);
      FEndingCell = false;
      // Set before the event, so that text after the cell begins a new paragraph. The event is
      // raised even if AppendChar failed, and the error is returned afterwards.
      FPosition = TZVRTFPosition::rtf_ts_NewPara;
      RaiseTableEvent(TZVRTFTableEventKind::zvf_tbl_CellEnd);
      return ec;
    }
    // This keyword opens a destination instead of changing a property, so an error from entering
    // it is passed on.
    case P::PNSecLvl: return EnterDestination(33, aParam);
    // An id without a case here is ignored and does not stop the read.
    default: break;
  }
  return EC::rtf_ec_OK;
}

// Fills the picture being read; without one the keywords have no effect.
void TZVRTFReader::ApplyPictureProperty(TZVRTFPropId aId, int aParam) {
  if (!FPicture) return;
  TZVRTFPicture& pic = *FPicture;
  switch (aId) {
    case P::PicW: pic.PicW = aParam; break;
    case P::PicH: pic.PicH = aParam; break;
    case P::PicScaleX: pic.PicScaleX = aParam; break;
    case P::PicScaleY: pic.PicScaleY = aParam; break;
    case P::PicWGoal: pic.PicWGoalTw = aParam; break;
    case P::PicHGoal: pic.PicHGoalTw = aParam; break;
    case P::WBMWidthBytes: pic.WBMWidthBytes = aParam; break;
    case P::WBMBitsPixel: pic.WBMBitsPixel = aParam; break;
    case P::WBMPlanes: pic.WBMPlanes = aParam; break;
    case P::PicType:
      pic.PicType = static_cast<TZVRTFPictureType>(aParam);
      // Data shorter than 14 bytes is padded with zeros, so bytes appended to an empty picture
      // start at offset 14. The size test keeps a repeated keyword from cutting off data already
      // there.
      if (pic.PicType == TZVRTFPictureType::rtf_pict_DIB && pic.Data.size() < 14) pic.Data.resize(14, '\0');
      break;
    case P::PicWMF:
      pic.PicType = TZVRTFPictureType::rtf_pict_WMF;
      // Mapping modes 2..8 are kept and anything else becomes 1, so 0 and 9 both give 1.
      pic.MetafileMapMode = aParam >= 2 && aParam <= 8 ? aParam : 1;
      break;
    case P::PicBmp: pic.MetafileWithBitmap = true; break;
    default: break;
  }
}

void TZVRTFReader::ApplyObjectProperty(TZVRTFPropId aId, int aParam) {
  if (!FObject) return;
  switch (aId) {
    case P::ObjType: FObject->ObjType = static_cast<TZVRTFObjectType>(aParam); break;
    case P::ObjW: FObject->WidthTw = aParam; break;
    case P::ObjH: FObject->HeightTw = aParam; break;
    default: break;
  }
}

// Handles the older list keywords, which write either to the marker of the current paragraph or to
// the section's default marker for one level. Both are of the same type, so the switch below does
// not need to know which one it changes.
TZVRTFErrorCode TZVRTFReader::ApplyOldListProperty(TZVRTFPropId aId, int aParam) {
  TZVRTFReaderState& st = *FRTFState;
  TZVRTFMarkerProperties* target = nullptr;
  if (st.rds == TRTFrds::rdsPN) {
    target = FMarkerProps.get();
  } else {
    // A level outside 1..11 is ignored (it would otherwise end the whole read).
    if (FCurPNSecLvl < 1 || FCurPNSecLvl > 11) return EC::rtf_ec_OK;
    // Levels count from 1 and the list from 0, so level 3 is element 2.
    target = &st.SectProps().DefMarkerPropsList()[static_cast<std::size_t>(FCurPNSecLvl - 1)];
  }
  if (!target) return EC::rtf_ec_OK;
  TZVRTFMarkerProperties& m = *target;
  using M = TZVRTFMarkerProp;
  bool valid = false;
  switch (aId) {
    case P::PNLevel:
      if (aParam < 1 || aParam > 11) break;  // ignored, as a level outside 1..11 has no default level
      // The section's defaults for the level are copied over the whole marker, so keywords read
      // before this one are lost and those after it refine the defaults. The address test skips
      // the copy when the marker is itself that default.
      if (st.SectProps().HasDefMarkerProps() && &m != &st.SectProps().DefMarkerPropsList()[aParam - 1])
        m = st.SectProps().DefMarkerPropsList()[static_cast<std::size_t>(aParam - 1)];
      // Must follow the copy, which overwrites Level too.
      m.Level = aParam;
      break;
    case P::PNHang: m.Hanging = true; break;
    case P::PNType: m.ListType = static_cast<TZVRTFParaListType>(aParam); break;
    case P::PNBold:
      SetStyle(m.FontStyle, aId, aParam != 0);
      // The set records that the property was given, so that bold switched off explicitly differs
      // from bold not mentioned.
      m.DefinedProperties.Add(M::rtfmp_Bold);
      break;
    case P::PNItalic:
      SetStyle(m.FontStyle, aId, aParam != 0);
      m.DefinedProperties.Add(M::rtfmp_Italic);
      break;
    case P::PNStrike:
      SetStyle(m.FontStyle, aId, aParam != 0);
      m.DefinedProperties.Add(M::rtfmp_StrikeOut);
      break;
    case P::PNUnderline:
      m.FontStyle.Underline = aParam != 0;
      m.DefinedProperties.Add(M::rtfmp_Underline);
      break;
    case P::PNColor: {
      const TColor color = ColorEntry(aParam, valid);
      if (valid) m.Color = color;
      m.DefinedProperties.Add(M::rtfmp_Color);
      break;
    }
    case P::PNFont:
      m.FontIndex = FFontTable.GetFontIndex(aParam, st.DefFontNumber);
      m.DefinedProperties.Add(M::rtfmp_FontIndex);
      break;
    case P::PNFontSize:
      // Sizes are rounded to whole points: 21 is 10.5 and gives 10, while 23 is 11.5 and gives 12.
      m.FontSize = HalfPointsToPoints(aParam);
      m.DefinedProperties.Add(M::rtfmp_Size);
      break;
    case P::PNIndent: m.IndentTw = aParam; break;
    case P::PNSpace: m.SpaceTw = aParam; break;
    case P::PNAlign:
      m.Alignment = aParam == 1   ? TZVRTFAlignment::rtf_al_Right
                    : aParam == 2 ? TZVRTFAlignment::rtf_al_Center
                                  : TZVRTFAlignment::rtf_al_Left;
      break;
    case P::PNStart:
      m.Start = aParam;
      m.DefinedProperties.Add(M::rtfmp_Start);
      break;
    default: break;
  }
  return EC::rtf_ec_OK;
}

// Changes the list added last; before the first list the keywords are ignored.
void TZVRTFReader::ApplyListProperty(TZVRTFPropId aId, int aParam) {
  if (FListTable.Count() == 0) return;
  if (aId == P::ListId) FListTable.Last().Id = aParam;
  if (aId == P::ListSimple) FListTable.Last().Simple = aParam != 0;
}

// Gives the character, paragraph and level keywords their meaning inside a list level. Most cases
// also record the property as defined, in DefinedProperties or in DefinedProperties97, so a value
// that was given can be told from a default. A new property needs both steps.
void TZVRTFReader::ApplyListLevelProperty(TZVRTFListLevel97& l, TZVRTFPropId aId, int aParam) {
  using M = TZVRTFMarkerProp;
  using M97 = TZVRTFMarkerProp97;
  bool valid = false;
  TZVRTFReaderState& st = *FRTFState;
  switch (aId) {
    case P::Bold:
      SetStyle(l.FontStyle, aId, aParam != 0);
      l.DefinedProperties.Add(M::rtfmp_Bold);
      break;
    case P::Italic:
      SetStyle(l.FontStyle, aId, aParam != 0);
      l.DefinedProperties.Add(M::rtfmp_Italic);
      break;
    case P::Underline:
    case P::UnderlineNone:
      l.FontStyle.Underline = aParam != 0;
      l.DefinedProperties.Add(M::rtfmp_Underline);
      break;
    case P::StrikeOut:
      SetStyle(l.FontStyle, aId, aParam != 0);
      l.DefinedProperties.Add(M::rtfmp_StrikeOut);
      break;
    case P::FontSize:
      l.FontSize = HalfPointsToPoints(aParam);
      l.FontSizeDefined = true;
      l.DefinedProperties.Add(M::rtfmp_Size);
      break;
    case P::Color: {
      const TColor color = ColorEntry(aParam, valid);
      // An invalid index neither changes the colour nor marks it as defined.
      if (valid) {
        l.Color = color;
        l.DefinedProperties.Add(M::rtfmp_Color);
      }
      break;
    }
    case P::LeftIndent:
      l.LeftIndentTw = aParam;
      l.DefinedProperties97.Add(M97::rtfmp_LeftIndent);
      break;
    case P::FirstIndent:
      l.FirstIndentTw = aParam;
      l.DefinedProperties97.Add(M97::rtfmp_FirstIndent);
      break;
    case P::Font:
      l.FontIndex = FFontTable.GetFontIndex(aParam, st.DefFontNumber);
      l.DefinedProperties.Add(M::rtfmp_FontIndex);
      break;
    case P::AssocFont:
      // The associated font only fills a gap: it is used while no font index is set, is not marked
      // as defined, and is replaced by a later Font.
      if (l.FontIndex < 0) l.FontIndex = FFontTable.GetFontIndex(aParam, st.DefFontNumber);
      break;
    case P::TabPosition:
      l.TabPosTw = aParam;
      l.DefinedProperties97.Add(M97::rtfmp_TabPos);
      break;
    case P::LevelStartAt:
      l.Start = aParam;
      l.DefinedProperties.Add(M::rtfmp_Start);
      break;
    case P::LevelNfc: {
      using T = TZVRTFParaListType;
      // Number formats without a type of their own here are shown as decimal, so 0 and 5 both give
      // Decimal.
      l.ListType = aParam == 1    ? T::rtf_pn_UpperRoman
                   : aParam == 2  ? T::rtf_pn_LowerRoman
                   : aParam == 3  ? T::rtf_pn_UpperLetter
                   : aParam == 4  ? T::rtf_pn_LowerLetter
                   : aParam == 23 ? T::rtf_pn_Bullet
                                  : T::rtf_pn_Decimal;
      l.DefinedProperties.Add(M::rtfmp_ListType);
      break;
    }
    case P::LevelJc:
      // Here 1 is centre and 2 is right, unlike PNAlign and RowAlignment, so the mappings cannot
      // be shared.
      if (aParam == 0) l.Alignment = TZVRTFAlignment::rtf_al_Left;
      if (aParam == 1) l.Alignment = TZVRTFAlignment::rtf_al_Center;
      if (aParam == 2) l.Alignment = TZVRTFAlignment::rtf_al_Right;
      l.DefinedProperties.Add(M::rtfmp_Alignment);
      break;
    case P::LevelOld:
      l.OldStyle = aParam != 0;
      l.DefinedProperties97.Add(M97::rtfmp_OldStyle);
      break;
    case P::LevelLegal:
      l.Legal = aParam != 0;
      l.DefinedProperties97.Add(M97::rtfmp_Legal);
      break;
    case P::LevelNoRestart:
      l.NoRestart = aParam != 0;
      l.DefinedProperties97.Add(M97::rtfmp_NoRestart);
      break;
    case P::LevelIndent:
      l.IndentTw = aParam;
      l.DefinedProperties.Add(M::rtfmp_Indent);
      break;
    case P::LevelSpace:
      l.SpaceTw = aParam;
      l.DefinedProperties.Add(M::rtfmp_Space);
      break;
    case P::LevelFollow:
      // Values outside 0..2 go to the nearest end, so 5 becomes 2.
      l.Follow = static_cast<TZVRTFLevelFollow97>(std::clamp(aParam, 0, 2));
      l.DefinedProperties97.Add(M97::rtfmp_Follow);
      break;
    default: break;
  }
}

void TZVRTFReader::ApplyListOverrideProperty(TZVRTFPropId aId, int aParam) {
  if (FListOverrideTable.Count() == 0) return;
  TZVRTFListOverride97& o = FListOverrideTable.Last();
  // An override names its list by id, which is turned into an index at once, so the list table
  // must be read first. Number is what paragraphs later use to find this override.
  if (aId == P::ListId) o.ListIndex = FListTable.IndexOfId(aParam);
  if (aId == P::ListOverrideCount) o.OverrideCount = aParam;
  if (aId == P::ListOverride) o.Number = aParam;
}

void TZVRTFReader::ApplyListOverrideLevelProperty(TZVRTFPropId aId, int aParam) {
  if (FListOverrideTable.Count() == 0) return;
  // The keywords apply to the level added last to the newest override, and are ignored if it has
  // none.
  TZVRTFListOverrideLevel97* l = FListOverrideTable.Last().GetLastLevel();
  if (!l) return;
  if (aId == P::LevelStartAt) l->Start = aParam;
  // Start and its use are separate: the number arrives with LevelStartAt, and this keyword says
  // that it counts. Its own parameter is not read.
  if (aId == P::ListOverrideStartAt) l->UseStart = true;
  if (aId == P::ListOverrideFormat) l->OverrideFormat = true;
}

// Gives each override that changes level formats a list of its own: a copy of its list with the
// changed levels merged in. The original stays as it is for other overrides that share it. Run it
// when both tables are complete, before list indexes are taken from the overrides.
void TZVRTFReader::CreateListsFromOverrides() {
  for (int i = 0; i < FListOverrideTable.Count(); ++i) {
    TZVRTFListOverride97& o = FListOverrideTable.Get(i);
    // Overrides without format changes keep pointing to the shared list, and those whose list was
    // not found are left alone.
    if (!o.HasFormatOverride() || !FListTable.Valid(o.ListIndex)) continue;
    // This reference is used after Add below, so the table must not move its existing lists when
    // it grows.
    TZVRTFList97& source = FListTable.Get(o.ListIndex);
    TZVRTFList97& list = FListTable.Add();
    // Levels are copied by value, so the merge below does not reach the source list.
    for (int l = 0; l < source.Count(); ++l) list.AddLevel() = *source.Get(l);
    // An override may have fewer or more levels than the list; only those present in both are
    // merged.
    for (int l = 0; l < std::min(o.Count(), list.Count()); ++l)
      if (o.Get(l).OverrideFormat) list.Get(l)->AssignDefinedProperties(o.Get(l).ListLevel());
    // Copies go to the end, so existing indexes stay valid. With three lists, the first copy gets
    // index 3 and the override is pointed there, while paragraphs still find it under the same
    // number.
    o.ListIndex = FListTable.Count() - 1;
  }
}

}  // namespace vlx::formats
