/*
 * Keeps the formatting an RTF reader has gathered so far, and the font, style and list tables it
 * looks things up in. The reader state bundles character, paragraph, section and row properties;
 * assigning one state to another copies most of them but shares the row block until one side asks
 * to write to it. Paragraph and row data are collected raw and then settled by a finalizing step,
 * which blends shading into the colour and drops a spare trailing entry. Flags and zeroed fields
 * make a second finalizing call harmless. Table lookups turn the numbers used in a document into
 * indexes, and style links can be resolved only once the whole style sheet has been added.
 */
#include "document/formats/rtf/rtfreaderstate.h"

#include "document/formats/rtf/rtfreadertables.h"
#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

using namespace vlx::model;

// Mixes the two colours channel by channel, with aShading as the pattern's weight in
// ten-thousandths: 0 gives the background, 10000 the pattern. A background channel of 255 with a
// pattern channel of 0 and a shading of 2500 gives 255 * 7500 / 10000 = 191, as the division
// truncates.
TColor ShadeColor(TColor aBackground, TColor aPattern, int aShading) {
  const auto channel = [&](int aShift) {
    const std::int64_t b = (static_cast<std::uint32_t>(aBackground) >> aShift) & 0xFF;
    const std::int64_t p = (static_cast<std::uint32_t>(aPattern) >> aShift) & 0xFF;
    const std::int64_t v = (b * (10000 - static_cast<std::int64_t>(aShading)) + p * aShading) / 10000;
    // The mask keeps a result outside 0..255, possible when aShading is out of range, from
    // spilling into the neighbouring channels.
    return static_cast<TColor>((static_cast<std::uint64_t>(v) & 0xFF) << aShift);
  };
  return channel(0) | channel(8) | channel(16);
}

// WidthTw describes a single line, so compound borders scale it to cover their lines and gaps.
// With a width of 15, Triple gives 75, ThickThinSmall gives 45 and ThinThickThinLarge gives 90.
// Hairline ignores the stored width.
int TZVRTFBorderSide::GetTotalBorderWidthTw() const {
  using B = TZVRTFBorderType;
  const int w = WidthTw;
  switch (BorderType) {
    case B::rtf_brdr_None:
    case B::rtf_brdr_DoubleWavy: return 0;
    case B::rtf_brdr_DoubleThickness:
    case B::rtf_brdr_ThickThinMed:
    case B::rtf_brdr_ThinThickMed: return 2 * w;
    case B::rtf_brdr_Double:
    case B::rtf_brdr_ThinThickThinMed: return 3 * w;
    case B::rtf_brdr_Hairline: return 1;
    case B::rtf_brdr_Triple: return 5 * w;
    case B::rtf_brdr_ThickThinSmall:
    case B::rtf_brdr_ThinThickSmall: return w + 30;
    case B::rtf_brdr_ThinThickThinSmall: return w + 60;
    case B::rtf_brdr_ThickThinLarge:
    case B::rtf_brdr_ThinThickLarge: return w + 45;
    case B::rtf_brdr_ThinThickThinLarge: return 2 * w + 60;
    default: return w;
  }
}

// The type is tested first so that a SpaceTw left on a side without a border adds nothing to the
// layout.
int TZVRTFBorderSide::GetAdditionalSpaceTw() const {
  if (BorderType == TZVRTFBorderType::rtf_brdr_None) return 0;
  return GetTotalBorderWidthTw() + SpaceTw;
}

// Creates the side on first access, so merely asking for a side fills its slot. A filled slot
// therefore doesn't mean a visible border; HasStyle looks at the border type for that reason.
TZVRTFBorderSide& TZVRTFParaBorder::Sides(TZVRTFSide aSide) {
  auto& s = FSides[static_cast<int>(aSide)];
  if (!s) s = TZVRTFBorderSide{};
  return *s;
}

// Resets the existing sides in place and leaves their slots filled, so references obtained from
// Sides stay valid.
void TZVRTFParaBorder::Reset() {
  for (auto& s : FSides)
    if (s) s->Reset();
}

bool TZVRTFParaBorder::HasStyle() const {
  for (const auto& s : FSides)
    if (s && s->BorderType != TZVRTFBorderType::rtf_brdr_None) return true;
  return false;
}

void TZVRTFCustomMarkerProperties::Reset() {
  ListType = TZVRTFParaListType::rtf_pn_Default;
  FontIndex = -1;
  FontStyle = {};
  Color = clWindowText;
  FontSize = 12;
  Alignment = TZVRTFAlignment::rtf_al_Left;
  IndentTw = SpaceTw = Start = 0;
  // With the set empty, every property counts as inherited, and UpdateFrom may overwrite it with
  // the text's formatting.
  DefinedProperties = {};
}

// Takes over only the values that the source marks as defined; the rest keep what this object had.
// The set itself is replaced, not merged, so a property defined here but not in the source keeps
// its value yet no longer counts as defined.
void TZVRTFCustomMarkerProperties::AssignDefinedProperties(const TZVRTFCustomMarkerProperties& s) {
  using P = TZVRTFMarkerProp;
  DefinedProperties = s.DefinedProperties;
  const auto has = [&](P p) { return DefinedProperties.Has(p); };
  if (has(P::rtfmp_ListType)) ListType = s.ListType;
  if (has(P::rtfmp_Alignment)) Alignment = s.Alignment;
  if (has(P::rtfmp_Indent)) IndentTw = s.IndentTw;
  if (has(P::rtfmp_Space)) SpaceTw = s.SpaceTw;
  if (has(P::rtfmp_Start)) Start = s.Start;
  if (has(P::rtfmp_Color)) Color = s.Color;
  if (has(P::rtfmp_FontIndex)) FontIndex = s.FontIndex;
  if (has(P::rtfmp_Size)) FontSize = s.FontSize;
  if (has(P::rtfmp_Bold)) FontStyle.Bold = s.FontStyle.Bold;
  if (has(P::rtfmp_Italic)) FontStyle.Italic = s.FontStyle.Italic;
  if (has(P::rtfmp_Underline)) FontStyle.Underline = s.FontStyle.Underline;
  if (has(P::rtfmp_StrikeOut)) FontStyle.StrikeOut = s.FontStyle.StrikeOut;
}

// Fills the properties that were not set explicitly from the character formatting. It doesn't mark
// them as defined, so a later call with other formatting can replace them again. Underline is not
// taken from the text.
void TZVRTFCustomMarkerProperties::UpdateFrom(const TZVRTFCharProperties& c) {
  using P = TZVRTFMarkerProp;
  const auto has = [&](P p) { return DefinedProperties.Has(p); };
  if (!has(P::rtfmp_Color)) Color = c.Color;
  if (!has(P::rtfmp_FontIndex)) FontIndex = c.FontIndex;
  // SizeDouble counts half units, so the default of 24 becomes a marker size of 12, the same value
  // that Reset uses.
  if (!has(P::rtfmp_Size)) FontSize = c.SizeDouble / 2;
  if (!has(P::rtfmp_Bold)) FontStyle.Bold = c.Style.Bold;
  if (!has(P::rtfmp_Italic)) FontStyle.Italic = c.Style.Italic;
  if (!has(P::rtfmp_StrikeOut)) FontStyle.StrikeOut = c.Style.StrikeOut;
}

void TZVRTFMarkerProperties::Reset() {
  TZVRTFCustomMarkerProperties::Reset();
  Level = 0;
  Hanging = false;
  TextAfter.clear();
  TextBefore.clear();
}

void TZVRTFCharProperties::Reset(unsigned aDefLanguage, int aDefFontIndex) {
  // SkipAnsiCount must survive a formatting reset, unlike the other fields handled here.
  const int skip = SkipAnsiCount;
  Hidden = IsProtected = false;
  BiDiMode = TZVRTFBiDiMode::rtf_bidi_Unspecified;
  Color = clWindowText;
  BackColor = UnderlineColor = BorderColor = clNone;
  SizeDouble = 24;
  FontIndex = aDefFontIndex;
  CharScaleX = 100;
  VShiftPt = CharSpacingTw = 0;
  Highlight = -1;
  SkipAnsiCount = skip;
  StyleSheetIndex = -1;
  BorderWidthTw = BorderSpacingTw = 0;
  Style = {};
  AllCaps = false;
  SScriptType = TZVRTFSScriptType::rtf_ss_Normal;
  Language = aDefLanguage;
  FontName.clear();
  UnderlineType = TZVRTFUnderlineType::rtf_zvut_Normal;
  BorderType = TZVRTFBorderType::rtf_brdr_None;
}

// Copies field by field, and the destination keeps its own FontName. Style entries and reader
// states are both copied through here, so neither passes a FontName on. A field added to the class
// needs its own line here or it will silently be left behind.
void TZVRTFCharProperties::Assign(const TZVRTFCharProperties& s) {
  const QString name = FontName;
  Hidden = s.Hidden;
  IsProtected = s.IsProtected;
  BiDiMode = s.BiDiMode;
  Color = s.Color;
  BackColor = s.BackColor;
  UnderlineColor = s.UnderlineColor;
  BorderColor = s.BorderColor;
  SizeDouble = s.SizeDouble;
  FontIndex = s.FontIndex;
  CharScaleX = s.CharScaleX;
  VShiftPt = s.VShiftPt;
  CharSpacingTw = s.CharSpacingTw;
  Highlight = s.Highlight;
  SkipAnsiCount = s.SkipAnsiCount;
  StyleSheetIndex = s.StyleSheetIndex;
  BorderWidthTw = s.BorderWidthTw;
  BorderSpacingTw = s.BorderSpacingTw;
  Style = s.Style;
  AllCaps = s.AllCaps;
  SScriptType = s.SScriptType;
  Language = s.Language;
  UnderlineType = s.UnderlineType;
  BorderType = s.BorderType;
  FontName = name;
}

// Written out by hand because Border and MarkerProps are owned through unique_ptr and need deep
// copies; afterwards, changes to one paragraph's border or marker don't show up in the other. New
// fields must be added to this list as well.
TZVRTFParaProperties& TZVRTFParaProperties::operator=(const TZVRTFParaProperties& s) {
  if (this == &s) return *this;
  LeftIndentTw = s.LeftIndentTw;
  RightIndentTw = s.RightIndentTw;
  FirstIndentTw = s.FirstIndentTw;
  MarkerTabTw = s.MarkerTabTw;
  OutlineLevel = s.OutlineLevel;
  SpaceBeforeTw = s.SpaceBeforeTw;
  SpaceAfterTw = s.SpaceAfterTw;
  Alignment = s.Alignment;
  BiDiMode = s.BiDiMode;
  Border = s.Border ? std::make_unique<TZVRTFParaBorder>(*s.Border) : nullptr;
  MarkerProps = s.MarkerProps ? std::make_unique<TZVRTFMarkerProperties>(*s.MarkerProps) : nullptr;
  CurBorderSide = s.CurBorderSide;
  LineSpacing = s.LineSpacing;
  LineSpacingMulti = s.LineSpacingMulti;
  PageBreakBefore = s.PageBreakBefore;
  Color = s.Color;
  NestingLevel = s.NestingLevel;
  InTable = s.InTable;
  Shading = s.Shading;
  ForeColor = s.ForeColor;
  ListOverrideIndex = s.ListOverrideIndex;
  ListLevel = s.ListLevel;
  StyleSheetIndex = s.StyleSheetIndex;
  KeepLinesTogether = s.KeepLinesTogether;
  KeepWithNext = s.KeepWithNext;
  NoTableEv = s.NoTableEv;
  NoResetLev = s.NoResetLev;
  WidowOrphanControl = s.WidowOrphanControl;
  PageBreakPara = s.PageBreakPara;
  Tabs = s.Tabs;
  TabsReady = s.TabsReady;
  return *this;
}

void TZVRTFParaProperties::Reset() {
  LeftIndentTw = RightIndentTw = FirstIndentTw = 0;
  // Stays at this value unless Finalize finds a list tab and stores its position.
  MarkerTabTw = -1000;
  OutlineLevel = 0;
  SpaceBeforeTw = SpaceAfterTw = 0;
  Alignment = TZVRTFAlignment::rtf_al_Left;
  BiDiMode = TZVRTFBiDiMode::rtf_bidi_Unspecified;
  Border.reset();
  MarkerProps.reset();
  CurBorderSide = TZVRTFSideEx::rtf_side_Left;
  LineSpacing = 240;
  LineSpacingMulti = true;
  PageBreakBefore = false;
  Color = clNone;
  // NoResetLev spares the table nesting for one reset only. It is cleared just below, so the next
  // Reset goes back to level 1 outside a table unless the flag is set again.
  if (!NoResetLev) {
    NestingLevel = 1;
    InTable = false;
  }
  NoTableEv = NoResetLev = false;
  Shading = 0;
  ForeColor = 0;
  ListOverrideIndex = -1;
  ListLevel = 0;
  StyleSheetIndex = -1;
  KeepLinesTogether = KeepWithNext = false;
  WidowOrphanControl = TZVRTFParaWidowOrphanControl::rtf_woc_Default;
  PageBreakPara = false;
  Tabs.clear();
  TabsReady = false;
}

// Turns the collected values into their final form. Shading is zeroed once blended and TabsReady
// is set once the tabs are trimmed, so calling it again neither darkens the colour twice nor drops
// another tab.
void TZVRTFParaProperties::Finalize() {
  if (Shading != 0) {
    // The blend needs a real background colour, so an unset one is treated as white.
    if (Color == clNone) Color = clWhite;
    Color = ShadeColor(ColorToRGB(Color), ColorToRGB(ForeColor), Shading);
    Shading = 0;
  }
  if (!Tabs.empty() && !TabsReady) {
    // The last entry is a spare, not a finished tab, so whoever fills Tabs must leave one such
    // entry at the end.
    Tabs.pop_back();
    // Walking backwards keeps the indexes still to be visited correct after an erase. If several
    // list tabs exist, the one with the lowest index is handled last and wins: list tabs at index
    // 1 (position 360) and index 3 (position 720) leave MarkerTabTw at 360.
    for (int i = static_cast<int>(Tabs.size()) - 1; i >= 0; --i)
      if (Tabs[static_cast<std::size_t>(i)].IsListTab) {
        MarkerTabTw = Tabs[static_cast<std::size_t>(i)].PositionTW;
        Tabs.erase(Tabs.begin() + i);
      }
    TabsReady = true;
  }
}

// Allocates on first use, so a null Border means none has been requested since the last Reset.
// Test the pointer itself when only checking, to avoid creating an empty border.
TZVRTFParaBorder& TZVRTFParaProperties::GetBorder() {
  if (!Border) Border = std::make_unique<TZVRTFParaBorder>();
  return *Border;
}

TZVRTFMarkerProperties& TZVRTFParaProperties::GetMarkerProps() {
  if (!MarkerProps) MarkerProps = std::make_unique<TZVRTFMarkerProperties>();
  return *MarkerProps;
}

void TZVRTFCellProperties::Reset() {
  // InvertWidth is carried across because the assignment of a default object would wipe it.
  const bool invert = InvertWidth;
  *this = TZVRTFCellProperties{};
  InvertWidth = invert;
}

// Clearing Shading marks the blend as done. A white cell with a black ForeColor and a shading of
// 5000 ends up with channels of 127, and a second call returns at once.
void TZVRTFCellProperties::ApplyShading() {
  if (Shading <= 0) return;
  if (Color == clNone) Color = clWhite;
  Color = ShadeColor(ColorToRGB(Color), ColorToRGB(ForeColor), Shading);
  Shading = 0;
}

void TZVRTFRowProperties::Reset() {
  GapHTw = LeftTw = HeightTw = BestWidth = 0;
  LastRow = false;
  PaddingTw = {};
  SpacingTw = {};
  UsePadding = {};
  UseSpacing = {};
  CurBorderSide = TZVRTFSide::rtf_side_Left;
  Border.Reset();
  CellProps.clear();
  // A row starts with one blank cell entry ready to be filled in. AssumedLastCell records that
  // this trailing entry is only provisional, and FinalizeCells removes it if the flag is still
  // set.
  CellProps.emplace_back();
  NewCellProps = AssumedLastCell = true;
  Heading = ZediVeruSpecial = InvertWidth = AlignmentDefined = KeepTogether = false;
  Alignment = TZVRTFAlignment::rtf_al_Left;
}

// Copies everything except Heading, which stays as it was in the destination.
void TZVRTFRowProperties::Assign(const TZVRTFRowProperties& s) {
  const bool heading = Heading;
  *this = s;
  Heading = heading;
}

// The provisional cell goes first so that only real cells are shaded: three entries with
// AssumedLastCell set leave two. Each flag is cleared after its step, so repeated calls change
// nothing until the flags are raised again.
void TZVRTFRowProperties::FinalizeCells() {
  if (AssumedLastCell) {
    if (!CellProps.empty()) CellProps.pop_back();
    AssumedLastCell = false;
  }
  if (NewCellProps) {
    for (auto& c : CellProps) c.ApplyShading();
    NewCellProps = false;
  }
}

void TZVRTFSectionProperties::Reset() {
  ColumnCount = 1;
  SectionBreakType = TZVRTFSectionBreakType::rtf_sbk_Page;
  PageNumberXTw = PageNumberYTw = 720;
  PageNumberFormat = TZVRTFPageNumberFormat::rtf_pg_Decimal;
  HeaderYTw = FooterYTw = 720;
  FDefMarkerPropsList.clear();
  HasTitlePage = false;
}

void TZVRTFSectionProperties::Assign(const TZVRTFSectionProperties& s) {
  ColumnCount = s.ColumnCount;
  PageNumberXTw = s.PageNumberXTw;
  PageNumberYTw = s.PageNumberYTw;
  PageNumberFormat = s.PageNumberFormat;
  SectionBreakType = s.SectionBreakType;
  HasTitlePage = s.HasTitlePage;
  FDefMarkerPropsList = s.FDefMarkerPropsList;
}

// Creates the 11 default entries on first use, so valid indexes are 0 to 10. Reset empties the
// list, and the next call builds fresh defaults.
std::vector<TZVRTFMarkerProperties>& TZVRTFSectionProperties::DefMarkerPropsList() {
  if (FDefMarkerPropsList.empty()) FDefMarkerPropsList.resize(11);
  return FDefMarkerPropsList;
}

TZVRTFReaderState::TZVRTFReaderState() : FCharProps(std::make_unique<TZVRTFCharProperties>()) {}
TZVRTFReaderState::~TZVRTFReaderState() = default;

// Gives write access with copy-on-write: if another state shares the row block, this state first
// gets its own copy. Don't keep the reference across an Assign to another state, since writes
// through it would then reach both. For reading, RowPropsView avoids the copy.
TZVRTFRowProperties& TZVRTFReaderState::RowProps() {
  if (!FRowProps) FRowProps = std::make_shared<TZVRTFRowProperties>();
  else if (FRowProps.use_count() > 1) FRowProps = std::make_shared<TZVRTFRowProperties>(*FRowProps);
  return *FRowProps;
}

// Returns a shared default row when there is none, so callers need no null check and reading never
// allocates.
const TZVRTFRowProperties& TZVRTFReaderState::RowPropsView() const {
  static const TZVRTFRowProperties none;
  return FRowProps ? *FRowProps : none;
}

void TZVRTFReaderState::Assign(const TZVRTFReaderState& s) {
  FParaProps = s.FParaProps;
  FCharProps->Assign(*s.FCharProps);
  FSectProps.Assign(s.FSectProps);
  DefLanguage = s.DefLanguage;
  if (s.FRowProps) {
    // Shared, unless the heading flag (which a group does not restore) differs.
    if (FRowProps != s.FRowProps) {
      // The old flag has to be read before the pointer is replaced, since the old row block may be
      // destroyed at that point.
      const bool had = FRowProps != nullptr;
      const bool heading = had && FRowProps->Heading;
      FRowProps = s.FRowProps;
      // Going through RowProps detaches the block before writing. If this state had Heading true
      // and the source has false, this state gets its own copy with true, and the source's row
      // stays false.
      if (had && FRowProps->Heading != heading) RowProps().Heading = heading;
    }
  } else {
    FRowProps.reset();
  }
  rds = s.rds;
  ris = s.ris;
  CurrentBorderType = s.CurrentBorderType;
  HFType = s.HFType;
  FFieldCode = s.FFieldCode;
  FieldInserted = s.FieldInserted;
  InNote = s.InNote;
}

void TZVRTFReaderState::Reset() {
  DefLanguage = 0;
  FCharProps->Reset(0, 0);
  FParaProps.Reset();
  FSectProps.Reset();
  FRowProps.reset();
  FFieldCode.clear();
  BmkStartName.clear();
  FieldPictureIncluded = false;
  CurrentBorderType = TZVRTFCurrentBorderType::rtf_bt_Para;
  DefFontNumber = 0;
  DefFontIndex = -1;
  HFType = TZVRTFHeaderFooterType::rtf_hf_MainText;
  InvalidFieldPicture.reset();
  FieldInserted = InNote = false;
}

// ---- tables ----

TZVRTFFont& TZVRTFFontList::Add(int aNumber) {
  FFonts.push_back(TZVRTFFont{});
  FFonts.back().Number = aNumber;
  return FFonts.back();
}

// Falls back in steps: the requested number, then the default number, then index 0. With fonts
// numbered 0, 2 and 5, asking for 5 gives 2, asking for 7 with default 2 gives 1, and asking for 7
// with default 9 gives 0. An empty list also gives 0, so check Count before using the result.
int TZVRTFFontList::GetFontIndex(int aNumber, int aDefault) const {
  for (int i = 0; i < Count(); ++i)
    if (FFonts[static_cast<std::size_t>(i)].Number == aNumber) return i;
  // The first loop has already failed to find this number, so a second search would be pointless.
  if (aNumber == aDefault) return 0;
  for (int i = 0; i < Count(); ++i)
    if (FFonts[static_cast<std::size_t>(i)].Number == aDefault) return i;
  return 0;
}

// Strips a script name from the end of a font name when it agrees with the font's charset: "Arial
// Cyr" with charset 204 becomes "Arial", but keeps its name under another charset. The comparison
// lowercases the font name, so table entries must be lowercase.
void TZVRTFFontList::RemoveCharsetSuffixes() {
  static const struct {
    int Charset;
    const char* Suffix;
  } suffixes[] = {{161, "greek"},    {162, "tur"},    {163, "(vietnamese)"}, {177, "(hebrew)"},
                  {178, "(arabic)"}, {186, "baltic"}, {204, "cyr"},          {238, "ce"}};
  for (TZVRTFFont& f : FFonts)
    for (const auto& s : suffixes) {
      if (f.Charset != s.Charset) continue;
      const QString suffix = QLatin1Char(' ') + QLatin1String(s.Suffix);
      // The length test keeps a font whose whole name is the suffix word from being considered.
      if (f.Name.size() > suffix.size() - 1 && f.Name.size() > static_cast<qsizetype>(qstrlen(s.Suffix)) &&
          f.Name.right(suffix.size()).toLower() == suffix)
        f.Name.chop(suffix.size());
    }
}

void TZVRTFStyleSheetEntry::Assign(const TZVRTFReaderState& aState) {
  ParaProps = aState.ParaProps();
  CharProps.Assign(aState.CharProps());
}

TZVRTFStyleSheetEntry& TZVRTFStyleSheet::Add() {
  FEntries.push_back(std::make_unique<TZVRTFStyleSheetEntry>());
  return *FEntries.back();
}

void TZVRTFStyleSheet::Clear() {
  FEntries.clear();
  // The remembered indexes refer to the removed entries and must go with them.
  FLastParaIndex = FLastCharIndex = -1;
}

// Searches in order, so the first of several entries with the same number wins. Negative numbers
// mean no style and give -1, as does a number that isn't found.
int TZVRTFStyleSheet::GetEntry(int aNumber) const {
  if (aNumber < 0) return -1;
  for (int i = 0; i < Count(); ++i)
    if (FEntries[static_cast<std::size_t>(i)]->Number == aNumber) return i;
  return -1;
}

// Remembers the last result, so a run of paragraphs in the same style skips the linear search. The
// number is compared again before the remembered index is trusted.
int TZVRTFStyleSheet::GetParaEntry(int aNumber) {
  if (Valid(FLastParaIndex) && Get(FLastParaIndex).Number == aNumber) return FLastParaIndex;
  FLastParaIndex = GetEntry(aNumber);
  return FLastParaIndex;
}

// Has its own remembered index, so alternating paragraph and character lookups don't push each
// other out.
int TZVRTFStyleSheet::GetCharEntry(int aNumber) {
  if (Valid(FLastCharIndex) && Get(FLastCharIndex).Number == aNumber) return FLastCharIndex;
  FLastCharIndex = GetEntry(aNumber);
  return FLastCharIndex;
}

// Run this after all styles are added, because a style may refer to one that comes later.
// References that can't be resolved become -1.
void TZVRTFStyleSheet::CalculateLinks() {
  for (auto& e : FEntries) {
    e->Name = e->Name.trimmed();
    e->LinkIndex = GetEntry(e->LinkNumber);
    e->BasedOnIndex = GetEntry(e->BasedOnNumber);
    e->NextIndex = GetEntry(e->NextNumber);
  }
}

void TZVRTFListLevel97::Reset() {
  TZVRTFCustomMarkerProperties::Reset();
  OldStyle = Legal = NoRestart = false;
  Text.clear();
  Numbers.clear();
  Follow = TZVRTFLevelFollow97::rtf_lf_Tab;
  FontSizeDefined = IndentsUpdated = false;
  TabPosTw = -1000;
  DefinedProperties97 = {};
}

// Uses two separate sets: the base call handles the shared marker properties, and
// DefinedProperties97 covers those added here. IndentsUpdated has no entry in either set and is
// copied unconditionally.
void TZVRTFListLevel97::AssignDefinedProperties(const TZVRTFListLevel97& s) {
  using P = TZVRTFMarkerProp97;
  TZVRTFCustomMarkerProperties::AssignDefinedProperties(s);
  DefinedProperties97 = s.DefinedProperties97;
  const auto has = [&](P p) { return DefinedProperties97.Has(p); };
  if (has(P::rtfmp_OldStyle)) OldStyle = s.OldStyle;
  if (has(P::rtfmp_Legal)) Legal = s.Legal;
  if (has(P::rtfmp_NoRestart)) NoRestart = s.NoRestart;
  if (has(P::rtfmp_Text)) Text = s.Text;
  if (has(P::rtfmp_Numbers)) Numbers = s.Numbers;
  if (has(P::rtfmp_Follow)) Follow = s.Follow;
  if (has(P::rtfmp_TabPos)) TabPosTw = s.TabPosTw;
  if (has(P::rtfmp_FirstIndent)) FirstIndentTw = s.FirstIndentTw;
  if (has(P::rtfmp_LeftIndent)) LeftIndentTw = s.LeftIndentTw;
  IndentsUpdated = s.IndentsUpdated;
}

// May add levels: a missing index below 9 is filled with copies of the last existing level, each
// indented 720 further. With three levels, the last at 1000, Get(4) adds levels at 1720 and 2440.
// Returns null for a negative index, for a missing one from 9 up, and for a list with no levels to
// copy from.
TZVRTFListLevel97* TZVRTFList97::Get(int aIndex) {
  if (aIndex < 0) return nullptr;
  if (aIndex < Count()) return FLevels[static_cast<std::size_t>(aIndex)].get();
  if (aIndex >= 9 || FLevels.empty()) return nullptr;
  const int last = Count() - 1;
  while (Count() <= aIndex) {
    // Copies always come from the original last level, not from the one just added, which is why
    // the indent is multiplied by the distance from it.
    auto level = std::make_unique<TZVRTFListLevel97>(*FLevels[static_cast<std::size_t>(last)]);
    level->LeftIndentTw += 720 * (Count() - last);
    level->IndentsUpdated = false;
    FLevels.push_back(std::move(level));
  }
  return FLevels[static_cast<std::size_t>(aIndex)].get();
}

TZVRTFListLevel97& TZVRTFList97::AddLevel() {
  FLevels.push_back(std::make_unique<TZVRTFListLevel97>());
  return *FLevels.back();
}

TZVRTFList97& TZVRTFListTable97::Add() {
  FLists.push_back(std::make_unique<TZVRTFList97>());
  return *FLists.back();
}

// Indexes lists lazily and leaves out the last one, whose Id may still be changing; that one is
// compared directly. With three lists, 0 and 1 go into the map and 2 is checked by hand. An Id
// must therefore be final before another list is added. For duplicate Ids, emplace keeps the
// first.
int TZVRTFListTable97::IndexOfId(int aId) const {
  for (; FIndexed < Count() - 1; ++FIndexed) FIds.emplace(FLists[static_cast<std::size_t>(FIndexed)]->Id, FIndexed);
  if (const auto it = FIds.find(aId); it != FIds.end()) return it->second;
  return Count() > 0 && FLists.back()->Id == aId ? Count() - 1 : -1;
}

TZVRTFListOverrideLevel97& TZVRTFListOverride97::AddNew() {
  FLevels.push_back(std::make_unique<TZVRTFListOverrideLevel97>());
  return *FLevels.back();
}

// One level with a format override is enough; an override without levels gives false.
bool TZVRTFListOverride97::HasFormatOverride() const {
  for (const auto& l : FLevels)
    if (l->OverrideFormat) return true;
  return false;
}

TZVRTFListOverride97& TZVRTFListOverrideTable97::Add() {
  FOverrides.push_back(std::make_unique<TZVRTFListOverride97>());
  return *FOverrides.back();
}

int TZVRTFListOverrideTable97::IndexOfNumber(int aNumber) const {
  // Only the last override's number may still change.
  for (; FIndexed < Count() - 1; ++FIndexed)
    FNumbers.emplace(FOverrides[static_cast<std::size_t>(FIndexed)]->Number, FIndexed);
  if (const auto it = FNumbers.find(aNumber); it != FNumbers.end()) return it->second;
  // The last entry is checked after the map, so an earlier override with the same number takes
  // precedence. An empty table gives -1.
  return Count() > 0 && FOverrides.back()->Number == aNumber ? Count() - 1 : -1;
}

}  // namespace vlx::formats
