// The RTF import's styles: text and paragraph styles, paragraph borders, the closest styles and
// the style sheet as style templates.
#include "document/formats/rtf/rtfimport_p.h"

#include "document/formats/docoperations.h"
#include "document/model/zvborders.h"
#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

namespace {

// Besides center and left, whatever alignment the reader reports ends up as right.
TZVTabAlign ModelTabAlign(TZVRTFTabAlign a) {
  return a == TZVRTFTabAlign::rtf_tab_Center ? TZVTabAlign::zvtaCenter
         : a == TZVRTFTabAlign::rtf_tab_Left ? TZVTabAlign::zvtaLeft
                                             : TZVTabAlign::zvtaRight;
}

// The enum value is used directly as the index, so the strings must stay in the order of
// TZVRTFTabLeader and a new leader needs an entry here at its own position.
QString ModelTabLeader(TZVRTFTabLeader l) {
  static const char16_t* const leaders[] = {u"", u".", u"\u00b7", u"-", u"_", u"="};
  return QString::fromUtf16(leaders[static_cast<int>(l)]);
}

}  // namespace

// ---- styles ----

QString TZVRTFImport::RunFontName(const TZVRTFCharProperties& c, bool aLower) const {
  // A name given on the run itself wins. Without one the name comes from the font table, and when
  // the font index is not in that table, from text style 0 of the target. The lower-case form
  // exists for FindClosestTextStyle, which compares it with lowered style names; FillTextStyle
  // stores the name as it was written.
  QString name = c.FontName;
  if (name.isEmpty()) {
    if (R.FontTable().Valid(c.FontIndex)) name = R.FontTable().Get(c.FontIndex).Name;
    else if (Style && Style->TextStyles().Count() > 0) name = Style->TextStyles()[0].FontName();
  }
  return aLower ? name.toLower() : name;
}

// The charset comes from the same fallback chain as the name: the font table entry, else text
// style 0, else DEFAULT_CHARSET. Both FillTextStyle and FindClosestTextStyle call this, so a style
// added for a run and a later search for the same run agree on the value.
TFontCharset TZVRTFImport::RunCharset(const TZVRTFCharProperties& c) const {
  TFontCharset charset = DEFAULT_CHARSET;
  if (R.FontTable().Valid(c.FontIndex)) charset = R.FontTable().Get(c.FontIndex).Charset;
  else if (Style && Style->TextStyles().Count() > 0) charset = Style->TextStyles()[0].Charset();
  TZVSymbolFontKind kind{};
  // This return has to stay ahead of the CharsetForUnicode override. Moved below it, a run that
  // names a symbol font would get the forced text charset when UseCharsetForUnicode is on. Only
  // the run's own FontName is tested here, not a name found through the font table.
  if (!c.FontName.isEmpty() && GetSymbolFontKind(c.FontName, kind)) return SYMBOL_CHARSET;
  if (charset == 254 || charset == 77) charset = 0;
  if (P.UseCharsetForUnicode) charset = P.CharsetForUnicode;
  return charset;
}

// Writes the character properties of a run or of a style sheet entry into a style. The style name,
// the template ids, the jump and the standard flag are left to the caller. aParaNo is the
// paragraph style the text will stand in, or -1 when there is none, as for style sheet entries.
// Several values are cast straight between the reader's and the model's enums, so the numeric
// order of both must stay equal.
void TZVRTFImport::FillTextStyle(TCustomZVFontInfo& s, const TZVRTFCharProperties& c, int aParaNo) {
  TFontStyles styles;
  if (c.Style.Bold) styles.Include(TFontStyle::fsBold);
  if (c.Style.Italic) styles.Include(TFontStyle::fsItalic);
  if (c.Style.Underline) styles.Include(TFontStyle::fsUnderline);
  if (c.Style.StrikeOut) styles.Include(TFontStyle::fsStrikeOut);
  s.SetStyle(styles);
  // Size 0 is raised to 1 because the vertical shift below divides by it. FindClosestTextStyle
  // makes the same substitution so that its comparisons match.
  const int size = c.SizeDouble == 0 ? 1 : c.SizeDouble;
  s.SetSizeDouble(size);
  s.SetColor(c.Color);
  s.SetBackColor(c.BackColor);
  s.SetFontName(RunFontName(c, false));
  s.SetCharset(RunCharset(c));
  s.SetCharScale(c.CharScaleX);
  // With pixel units, spacing of up to 6 twips either way becomes 0; at 96 dpi a pixel is 15
  // twips, so that is under half a pixel. With other units the small value is converted and kept.
  s.SetCharSpacing(std::abs(c.CharSpacingTw) <= 6 && Style->Units == TZVStyleUnits::zvstuPixels
                       ? 0
                       : Style->TwipsToUnits(c.CharSpacingTw));
  s.SetSubSuperScriptType(static_cast<TZVSubSuperScriptType>(c.SScriptType));
  // The shift is stored relative to the font size, rounded half to even: a VShiftPt of 6 with
  // SizeDouble 24 gives 25, and 3 with the same size gives 12.5, stored as 12.
  s.SetVShift(RoundHalfEvenInt(static_cast<double>(c.VShiftPt) * 100.0 / size));
  TZVFontStyles ex;
  if (c.AllCaps) ex.Include(TZVFontStyle::zvfsAllCaps);
  s.SetStyleEx(ex);
  s.SetUnderlineType(static_cast<TZVUnderlineType>(c.UnderlineType));
  s.SetUnderlineColor(c.UnderlineColor);
  TZVTextOptions options;
  if (c.Hidden) options.Include(TZVTextOption::zvteoHidden);
  s.SetOptions(options);
  // A direction is written only when the current document uses one. If it equals the direction of
  // the paragraph style it is stored as unspecified, so that the same text in paragraphs of that
  // direction does not need a separate text style. With aParaNo -1 there is nothing to compare and
  // the mode is stored as read.
  if (CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified) {
    TZVBiDiMode mode = static_cast<TZVBiDiMode>(c.BiDiMode);
    if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count() && Style->ParaStyles()[aParaNo].BiDiMode() == mode)
      mode = TZVBiDiMode::zvbdUnspecified;
    s.SetBiDiMode(mode);
  }
  // One flag of the RTF turns into five options here. FindClosestTextStyle looks at
  // zvprModifyProtect alone to tell whether a style counts as protected, so that option must
  // remain in the set.
  TZVProtectOptions protection;
  if (c.IsProtected)
    protection = TZVProtectOptions{TZVProtectOption::zvprStyleProtect, TZVProtectOption::zvprModifyProtect,
                                   TZVProtectOption::zvprDeleteProtect, TZVProtectOption::zvprDoNotAutoSwitch,
                                   TZVProtectOption::zvprSticking};
  s.SetProtection(protection);
}

// The switch is read from the document the import was started for, not from the cell, note or
// header being filled at the moment. A document without root properties counts as not using
// templates.
bool TZVRTFImport::UseStyleTemplates() const {
  const TZVDataRootProperties* root = ZVData->RootProperties();
  return root && root->UseStyleTemplates;
}

// The template step must come last: while inserting with the target's formatting it works on the
// finished style, comparing it with the RTF's templates before it applies those of the target.
void TZVRTFImport::InitNewTextStyle(TFontInfo& s, bool aInHyperlink, int aParaNo, bool aForNote) {
  s.SetStandard(false);
  s.SetJump(aInHyperlink);
  FillTextStyle(s, R.RTFState().CharProps(), aParaNo);
  // For a note mark this replaces the whole protection set, so options that FillTextStyle derived
  // from a protected run are dropped and only zvprDoNotAutoSwitch stays.
  if (aForNote) s.SetProtection(TZVProtectOptions{TZVProtectOption::zvprDoNotAutoSwitch});
  TextStyleTemplateStep(s, aInHyperlink, aParaNo);
}

int TZVRTFImport::FindOrAdd(TFontInfo& aStyle) { return Style->FindTextStyle(aStyle); }
int TZVRTFImport::FindOrAdd(TParaInfo& aStyle) { return Style->FindParaStyle(aStyle); }

// The paragraph style aParaNo has to be settled before this call. FillTextStyle reads its
// direction, TextStyleTemplateStep reads its template id, and the latter also uses the two
// paragraph template pointers that ParaStyleTemplateStep left behind.
int TZVRTFImport::GetTextStyleNo(bool aForNote, int aParaNo) {
  switch (P.TextStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.TextStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return FindClosestTextStyle(IsInsideHyperlink(), aForNote, aParaNo);
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TFontInfos probe(nullptr);
      TFontInfo& s = probe.Add();
      // Starting from a copy of style 0 gives the properties that FillTextStyle does not touch the
      // document's basic values. The name and both template ids are then cleared, because
      // otherwise the new style would carry the identity of style 0.
      if (Style->TextStyles().Count() > 0) s.Assign(Style->TextStyles()[0]);
      s.SetStyleName(QString());
      s.SetStyleTemplateId(-1);
      s.SetParaStyleTemplateId(-1);
      InitNewTextStyle(s, IsInsideHyperlink(), aParaNo, aForNote);
      return FindOrAdd(s);
    }
  }
  return 0;
}

int TZVRTFImport::OutlineLevelOf(const TZVRTFParaProperties& aProps, int aEntry) const {
  // Level 0 counts as "not given" throughout, so a paragraph cannot use it to cancel a level that
  // its style supplies.
  if (aProps.OutlineLevel != 0) return aProps.OutlineLevel;
  const TZVRTFStyleSheet& sheet = R.StyleSheet();
  // The style's own level, else "heading 1" to "heading 9" as word processors name them (in any
  // case), else the same from the style it is based on.
  for (int depth = 0; depth < 16 && sheet.Valid(aEntry); ++depth) {
    // The walk goes up the based-on chain. The limit of 16 steps ends it when entries are based on
    // each other in a circle, and the check further down catches an entry based on itself. An
    // entry that is not a paragraph style stops the search with 0.
    const TZVRTFStyleSheetEntry& e = sheet.Get(aEntry);
    if (e.StyleType != TZVRTFStyleSheetType::rtf_sst_Par) return 0;
    if (e.ParaProps.OutlineLevel != 0) return e.ParaProps.OutlineLevel;
    const QString& name = e.Name;
    // Nine characters means the prefix and exactly one more: "Heading 3" gives 3, while "heading
    // 10" does not match and the search moves on to its parent. A match whose last character is
    // outside 1 to 9 ends the search with 0.
    if (name.size() == 9 && name.startsWith(QLatin1String("heading "), Qt::CaseInsensitive)) {
      const QChar digit = name[8];
      return digit >= u'1' && digit <= u'9' ? digit.unicode() - u'0' : 0;
    }
    if (e.BasedOnIndex == aEntry) break;
    aEntry = e.BasedOnIndex;
  }
  return 0;
}

// Converts paragraph properties for a paragraph being read and also for a style sheet entry.
// Lengths arrive in twips and are stored in the units of the target style sheet. The border is
// worked out before the indents and spacing are stored, since it can enlarge them.
void TZVRTFImport::FillParaStyle(TCustomZVParaInfo& s, const TZVRTFParaProperties& p) {
  s.SetAlignment(ModelAlignment(p.Alignment));
  s.SetLastLineAlignment(p.Alignment == TZVRTFAlignment::rtf_al_Distribute ? TZVLastLineAlignment::zvllaJustify
                                                                           : TZVLastLineAlignment::zvllaDefault);
  // The extra space of the top and bottom border sides is added while the values are still twips,
  // so it is rounded once together with the spacing. FindClosestParaStyle forms the same sums
  // before it compares.
  int before = p.SpaceBeforeTw, after = p.SpaceAfterTw;
  if (p.HasBorder()) {
    if (const TZVRTFBorderSide* top = p.Border->Side(TZVRTFSide::rtf_side_Top)) before += top->GetAdditionalSpaceTw();
    if (const TZVRTFBorderSide* b = p.Border->Side(TZVRTFSide::rtf_side_Bottom)) after += b->GetAdditionalSpaceTw();
  }
  // While a list marker waits for completion, the first indent comes from the marker and the
  // paragraph's own value is ignored.
  s.SetFirstIndent(MarkerPending() ? LastMarkerFirstIndent : Style->TwipsToUnits(p.FirstIndentTw));
  TZVStyleLength left = Style->TwipsToUnits(p.LeftIndentTw), right = Style->TwipsToUnits(p.RightIndentTw);
  TZVStyleLength spaceBefore = Style->TwipsToUnits(before), spaceAfter = Style->TwipsToUnits(after);
  const TBorderParams border = GetParaBorderParams(p);
  if (border.HasRect) {
    // The indents and spacing make room for the border.
    const TZVStyleLength w = border.Width, iw = border.InternalWidth;
    // Thickness counts the lines and gaps across the border: with Width 2 and InternalWidth 1 a
    // double border takes 2 * 2 + 1 = 5. In the two thick styles the heavy line counts as two
    // widths, which gives 3 * Width plus one gap.
    TZVStyleLength thickness = 0;
    switch (border.Style) {
      case TZVBorderStyle::zvbSingle: thickness = w; break;
      case TZVBorderStyle::zvbDouble: thickness = 2 * w + iw; break;
      case TZVBorderStyle::zvbTriple: thickness = 3 * w + 2 * iw; break;
      case TZVBorderStyle::zvbThickInside:
      case TZVBorderStyle::zvbThickOutside: thickness = 3 * w + iw; break;
      case TZVBorderStyle::zvbNone: break;
    }
    const TZVStyleLength t = thickness - 1;
    // The larger value wins; border and indent are not added up. With a thickness of 5 and a left
    // border space of 3 the indent becomes at least 3 + 4 = 7, so an indent of 10 stays 10 and one
    // of 2 grows to 7.
    left = std::max(left, border.Rect[0] + t);
    spaceBefore = std::max(spaceBefore, border.Rect[1] + t);
    right = std::max(right, border.Rect[2] + t);
    spaceAfter = std::max(spaceAfter, border.Rect[3] + t);
  }
  s.SetLeftIndent(left);
  s.SetRightIndent(right);
  s.SetSpaceBefore(spaceBefore);
  s.SetSpaceAfter(spaceAfter);
  s.SetOutlineLevel(OutlineLevelOf(p, p.StyleSheetIndex));
  if (CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified) s.SetBiDiMode(static_cast<TZVBiDiMode>(p.BiDiMode));
  // The sign and the flag of LineSpacing choose the type. As a multiple it is in 240ths of a line,
  // so 360 becomes 150 percent, and 275 becomes 114 because the division truncates.
  if (p.LineSpacingMulti) {
    s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
    s.SetLineSpacing(p.LineSpacing * 100 / 240);
  } else if (p.LineSpacing <= 0) {
    // Zero and negative values mean an exact height, stored without the sign. INT32_MIN has no
    // positive counterpart in 32 bits, so INT32_MAX stands in for its negation. A height of 3
    // standard pixels or less, including the 0 of a paragraph without line spacing, falls back to
    // 100 percent.
    const TZVStyleLength v = Style->TwipsToUnits(p.LineSpacing == INT32_MIN ? INT32_MAX : -p.LineSpacing);
    if (Style->GetAsStandardPixels(v) > 3) {
      s.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightExact);
      s.SetLineSpacing(v);
    } else {
      s.SetLineSpacingType(TZVLineSpacingType::zvlsPercent);
      s.SetLineSpacing(100);
    }
  } else {
    s.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightAtLeast);
    s.SetLineSpacing(Style->TwipsToUnits(p.LineSpacing));
  }
  s.Background().SetColor(p.Color);
  TZVParaOptions options;
  if (p.KeepLinesTogether) options.Include(TZVParaOption::zvpaoKeepLinesTogether);
  if (p.KeepWithNext) options.Include(TZVParaOption::zvpaoKeepWithNext);
  if (R.GetWidowOrphanControl(p)) options.Include(TZVParaOption::zvpaoWidowOrphanControl);
  s.SetOptions(options);
  // The style may be a copy of paragraph style 0, so inherited tabs must go before the paragraph's
  // own are added.
  s.Tabs().Clear();
  for (const TZVRTFTab& t : p.Tabs) {
    TZVTabInfo& tab = s.Tabs().Add();
    tab.SetPosition(Style->TwipsToUnits(t.PositionTW));
    tab.SetLeader(ModelTabLeader(t.Leader));
    tab.SetAlign(ModelTabAlign(t.Align));
  }
  if (border.HasRect) {
    TZVBorder& b = s.Border();
    b.SetStyle(border.Style);
    b.SetWidth(border.Width);
    b.SetInternalWidth(border.InternalWidth);
    b.SetColor(border.Color);
    // Visibility follows the type of the individual side, although style, width and color are
    // shared. A side without a line stays hidden, yet its space still counts in the offsets below.
    const auto styled = [&](TZVRTFSide aSide) {
      const TZVRTFBorderSide* side = p.Border->Side(aSide);
      return side && side->BorderType != TZVRTFBorderType::rtf_brdr_None;
    };
    b.VisibleBorders().SetValues(styled(TZVRTFSide::rtf_side_Left), styled(TZVRTFSide::rtf_side_Top),
                                 styled(TZVRTFSide::rtf_side_Right), styled(TZVRTFSide::rtf_side_Bottom));
    // Border and background get the same offsets so that the fill reaches as far as the frame.
    // FindClosestParaStyle scores both rectangles for this reason.
    for (TZVRect* r : {&b.BorderOffsets(), &s.Background().BorderOffsets()}) {
      r->SetLeft(border.Rect[0]);
      r->SetTop(border.Rect[1]);
      r->SetRight(border.Rect[2]);
      r->SetBottom(border.Rect[3]);
    }
  }
}

// The template step needs the filled style and therefore follows FillParaStyle. It also records
// the paragraph's templates in the two members that TextStyleTemplateStep reads for the runs of
// this paragraph.
void TZVRTFImport::InitNewParaStyle(TParaInfo& s) {
  s.SetStandard(false);
  FillParaStyle(s, R.RTFState().ParaProps());
  ParaStyleTemplateStep(s);
}

// Only the zvrsAddIfNeeded branch goes through the template step. The other two modes return an
// existing style number and leave the paragraph template pointers as they were.
int TZVRTFImport::GetParaStyleNo() {
  switch (P.ParaStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.ParaStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return FindClosestParaStyle();
    case TZVReaderStyleMode::zvrsAddIfNeeded: {
      TParaInfos probe(nullptr);
      TParaInfo& s = probe.Add();
      if (Style->ParaStyles().Count() > 0) s.Assign(Style->ParaStyles()[0]);
      s.SetStyleName(QString());
      // ParaStyleTemplateStep falls back to the Normal template when the id is not positive.
      // Without this reset, an id copied from style 0 would look like a template already chosen
      // for the paragraph.
      s.SetStyleTemplateId(-1);
      InitNewParaStyle(s);
      return FindOrAdd(s);
    }
  }
  return 0;
}

// ---- paragraph borders ----

TZVRTFImport::TBorderParams TZVRTFImport::ConvertBorderType(TZVRTFBorderType aType, int aWidthTw,
                                                            bool aRightOrBottom) const {
  using B = TZVRTFBorderType;
  using S = TZVBorderStyle;
  // Computed widths are first rounded to whole twips, halves to even, and only then converted to
  // the style sheet's units.
  const auto u = [this](double aTw) { return Style->TwipsToUnits(RoundHalfEvenInt(aTw)); };
  TBorderParams r;
  // This gap of one standard pixel stays in the result for the types that do not set one of their
  // own, such as the single lines.
  r.InternalWidth = Style->StandardPixelsToUnits(1);
  // The model's names depend on the side, so the pair is swapped for right and bottom:
  // rtf_brdr_ThickThinSmall becomes zvbThickOutside on a top side and zvbThickInside on a bottom
  // side.
  const S thickInside = aRightOrBottom ? S::zvbThickInside : S::zvbThickOutside;
  const S thickOutside = aRightOrBottom ? S::zvbThickOutside : S::zvbThickInside;
  const int w = aWidthTw;
  switch (aType) {
    case B::rtf_brdr_None: r.Style = S::zvbNone; break;
    case B::rtf_brdr_DoubleThickness:
      r.Style = S::zvbSingle;
      r.Width = u(2.0 * w);
      break;
    case B::rtf_brdr_Hairline:
      r.Style = S::zvbSingle;
      // A hairline ignores the given width. The 1 is already in the units of the style sheet, so
      // it is not converted.
      r.Width = 1;
      break;
    case B::rtf_brdr_Double:
    case B::rtf_brdr_DoubleWavy:
      r.Style = S::zvbDouble;
      r.Width = r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_Triple:
      r.Style = S::zvbTriple;
      r.Width = r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThickThinSmall:
    case B::rtf_brdr_ThinThickSmall:
      r.Style = aType == B::rtf_brdr_ThickThinSmall ? thickInside : thickOutside;
      // In the small variants the gap is fixed at 15 twips and the line width grows with w: for w
      // = 45 it is (45 + 15) / 3 = 20 twips. The triple form below adds 30 instead, so w = 60
      // gives 30.
      r.Width = u(RoundHalfEvenInt((w + 15) / 3.0));
      r.InternalWidth = u(15);
      break;
    case B::rtf_brdr_ThinThickThinSmall:
      r.Style = S::zvbTriple;
      r.Width = u(RoundHalfEvenInt((w + 30) / 3.0));
      r.InternalWidth = u(15);
      break;
    case B::rtf_brdr_ThickThinMed:
    case B::rtf_brdr_ThinThickMed:
      r.Style = aType == B::rtf_brdr_ThickThinMed ? thickInside : thickOutside;
      // The medium variants split w evenly between line and gap: w = 30 gives 15 twips for both.
      // The triple form differs, with lines of two thirds of w, here 20 twips, and a gap of the
      // full 30.
      r.Width = r.InternalWidth = u(RoundHalfEvenInt(w / 2.0));
      break;
    case B::rtf_brdr_ThinThickThinMed:
      r.Style = S::zvbTriple;
      r.Width = u(RoundHalfEvenInt(2.0 * w / 3.0));
      r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThickThinLarge:
    case B::rtf_brdr_ThinThickLarge:
      r.Style = aType == B::rtf_brdr_ThickThinLarge ? thickInside : thickOutside;
      // In the large variants the roles are reversed: lines stay at 15 twips and the gap takes the
      // whole width.
      r.Width = u(15);
      r.InternalWidth = u(w);
      break;
    case B::rtf_brdr_ThinThickThinLarge:
      r.Style = S::zvbTriple;
      r.Width = u(15);
      r.InternalWidth = u(w);
      break;
    default:
      // Types without a case of their own are reduced to a plain single line of the given width.
      r.Style = S::zvbSingle;
      r.Width = u(w);
      break;
  }
  return r;
}

// A paragraph border of the model has one style, width and color, while RTF describes four sides.
// The offsets are taken from the four sides, but the look comes from the first side that has a
// line, in the order top, left, bottom, right. With no line on top, a double left and a single
// bottom side, the result is double.
TZVRTFImport::TBorderParams TZVRTFImport::GetParaBorderParams(const TZVRTFParaProperties& p) const {
  TBorderParams r;
  if (!p.HasBorder()) return r;
  // HasRect says that the paragraph has border data, not that a line is visible. With four sides
  // of type none the style stays zvbNone, but the offsets are still applied.
  r.HasRect = true;
  const auto space = [&](TZVRTFSide aSide) {
    const TZVRTFBorderSide* s = p.Border->Side(aSide);
    return s ? Style->TwipsToUnits(s->SpaceTw) : 0;
  };
  r.Rect = {space(TZVRTFSide::rtf_side_Left), space(TZVRTFSide::rtf_side_Top), space(TZVRTFSide::rtf_side_Right),
            space(TZVRTFSide::rtf_side_Bottom)};
  for (TZVRTFSide side :
       {TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Bottom, TZVRTFSide::rtf_side_Right}) {
    const TZVRTFBorderSide* s = p.Border->Side(side);
    if (!s || s->BorderType == TZVRTFBorderType::rtf_brdr_None) continue;
    const bool rightOrBottom = side == TZVRTFSide::rtf_side_Right || side == TZVRTFSide::rtf_side_Bottom;
    const TBorderParams c = ConvertBorderType(s->BorderType, s->WidthTw, rightOrBottom);
    r.Style = c.Style;
    r.Width = c.Width;
    r.InternalWidth = c.InternalWidth;
    r.Color = s->Color;
    break;
  }
  return r;
}

// ---- the closest styles ----

bool TZVRTFImport::AllowUseStyle(int aStyleNo, bool aTextStyle) const {
  // Without a hook every style is allowed. Both searches ask before they score a candidate, so a
  // refused style cannot win on points.
  bool allow = true;
  if (P.OnAllowUseStyle) P.OnAllowUseStyle(aStyleNo, aTextStyle, allow);
  return allow;
}

// Candidates collect points per property and the highest total wins. The comparison is strict, so
// the earlier of two equal styles is kept, and 0 is returned when no candidate scores above 0. The
// direction, size and shift are prepared as in FillTextStyle so that like is compared with like.
// The weights only have meaning relative to each other.
int TZVRTFImport::FindClosestTextStyle(bool aInHyperlink, bool aForNote, int aParaNo) {
  const TZVRTFCharProperties& c = R.RTFState().CharProps();
  const QString fontName = RunFontName(c, true);
  const TFontCharset charset = RunCharset(c);
  const int size = c.SizeDouble == 0 ? 1 : c.SizeDouble;
  const int vshift = RoundHalfEvenInt(static_cast<double>(c.VShiftPt) * 100.0 / size);
  const bool bidiDoc = CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified;
  TZVBiDiMode bidi = TZVBiDiMode::zvbdUnspecified;
  if (bidiDoc) {
    bidi = static_cast<TZVBiDiMode>(c.BiDiMode);
    if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count() && Style->ParaStyles()[aParaNo].BiDiMode() == bidi)
      bidi = TZVBiDiMode::zvbdUnspecified;
  }
  TZVProtectOptions wanted;
  if (aForNote) wanted.Include(TZVProtectOption::zvprDoNotAutoSwitch);
  const auto sign = [](long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  const bool runStyles[4] = {c.Style.Bold, c.Style.Italic, c.Style.Underline, c.Style.StrikeOut};
  const TFontStyle fontStyles[4] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                    TFontStyle::fsStrikeOut};
  const bool runStyleEmpty = !(c.Style.Bold || c.Style.Italic || c.Style.Underline || c.Style.StrikeOut);
  int best = 0;
  long long bestScore = 0;
  const TFontInfos& styles = Style->TextStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    const TFontInfo& s = styles[i];
    // Text in a hyperlink considers jump styles only. Other text skips them unless
    // UseHypertextStyles is set.
    if (aInHyperlink ? !s.Jump() : (s.Jump() && !P.UseHypertextStyles)) continue;
    if (!AllowUseStyle(i, true)) continue;
    long long score = 0;
    if (s.FontName().toLower() == fontName) score += 10000;
    // An equal charset earns 50000. If they differ but one of the two is DEFAULT_CHARSET, the
    // candidate still gets a quarter of that, 12500.
    if (s.Charset() == charset) score += 50000;
    else if (s.Charset() == DEFAULT_CHARSET || charset == DEFAULT_CHARSET) score += 12500;
    if (bidiDoc && s.BiDiMode() == bidi) score += 1000;
    if (s.Protection().Contains(TZVProtectOption::zvprModifyProtect) == c.IsProtected) score += 90000;
    score += ValueSimilarityWeight(s.SizeDouble(), size, 5000);
    score += ColorSimilarityWeight(s.Color(), c.Color, 3333, 3000);
    score += ColorSimilarityWeight(s.BackColor(), c.BackColor, 10000, 50000);
    score += ColorSimilarityWeight(s.UnderlineColor(), c.UnderlineColor, 10000, 50000);
    if (s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps) == c.AllCaps) score += 50000;
    for (int k = 0; k < 4; ++k)
      if (s.Style().Contains(fontStyles[k]) == runStyles[k]) score += 50000;
    // Both are underlined here, so the loop above has already given 50000 for it. A different kind
    // of underline takes half of that back.
    if (s.Style().Contains(TFontStyle::fsUnderline) && c.Style.Underline &&
        s.UnderlineType() != static_cast<TZVUnderlineType>(c.UnderlineType))
      score -= 25000;
    if (s.Style().Empty() == runStyleEmpty) score += 50000;
    // Equal scaling earns 300 and a difference of 20 earns 240. A difference above 100 turns
    // negative: 250 against 100 costs 150.
    score += RoundHalfEvenInt((1.0 - std::abs(s.CharScale() - c.CharScaleX) / 100.0) * 300);
    score += ValueSimilarityWeight(c.CharSpacingTw, Style->GetAsTwips(s.CharSpacing()), 10000);
    if (s.Options().Contains(TZVTextOption::zvteoHidden) == c.Hidden) score += 5000;
    if (static_cast<int>(s.SubSuperScriptType()) == static_cast<int>(c.SScriptType)) score += 50000;
    // Raised, lowered and unshifted text are treated as three classes. Amounts are compared only
    // within one class; a different class costs 50000 however small the shift is.
    if (sign(s.VShift()) == sign(c.VShiftPt)) score += ValueSimilarityWeight(s.VShift(), vshift, 50000);
    else score -= 50000;
    // A style with extended font styles keeps only a quarter of the points so far. The protection
    // bonus is added after the division and counts in full, so moving it up would change which
    // style wins.
    if (!s.StyleEx().Empty()) score /= 4;
    if (s.Protection() == wanted) score += 100000;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// Works like the text search, with the same tie rule and the same fallback to 0. Lengths of the
// styles are converted to twips first, so the weights do not depend on the units of the style
// sheet.
int TZVRTFImport::FindClosestParaStyle() {
  const TZVRTFParaProperties& p = R.RTFState().ParaProps();
  const bool bidiDoc = CurrentZVData->GetBiDiMode() != TZVBiDiMode::zvbdUnspecified;
  // ls is a percentage when the spacing is a multiple, and otherwise twips whose sign tells an
  // exact height from a minimum. The scoring by line spacing type below relies on both readings.
  const int ls = p.LineSpacingMulti ? p.LineSpacing * 100 / 240 : p.LineSpacing;
  int before = p.SpaceBeforeTw, after = p.SpaceAfterTw;
  if (p.HasBorder()) {
    if (const TZVRTFBorderSide* top = p.Border->Side(TZVRTFSide::rtf_side_Top)) before += top->GetAdditionalSpaceTw();
    if (const TZVRTFBorderSide* b = p.Border->Side(TZVRTFSide::rtf_side_Bottom)) after += b->GetAdditionalSpaceTw();
  }
  const bool keepLines = p.KeepLinesTogether, keepNext = p.KeepWithNext, widow = R.GetWidowOrphanControl(p);
  const TZVParaOptions forbidden{TZVParaOption::zvpaoNoWrap, TZVParaOption::zvpaoReadOnly,
                                 TZVParaOption::zvpaoStyleProtect, TZVParaOption::zvpaoDoNotWantReturns};
  const auto tw = [this](TZVStyleLength v) { return static_cast<long long>(Style->GetAsTwips(v)); };
  const auto u = [this](TZVStyleLength v) { return Style->TwipsToUnits(v); };
  const TZVAlignment alignment = ModelAlignment(p.Alignment);
  int best = 0;
  long long bestScore = 0;
  const TParaInfos& styles = Style->ParaStyles();
  for (int i = 0; i < styles.Count(); ++i) {
    if (!AllowUseStyle(i, false)) continue;
    const TParaInfo& s = styles[i];
    long long score = 0;
    if (s.Alignment() == alignment) {
      // These two pairs are the ones FillParaStyle writes for justified and distributed text. A
      // style with the matching last line handling gets 66666 in place of 50000.
      const bool wide =
          (alignment == TZVAlignment::zvaJustify && s.LastLineAlignment() == TZVLastLineAlignment::zvllaDefault) ||
          (alignment == TZVAlignment::zvaDistribute && s.LastLineAlignment() == TZVLastLineAlignment::zvllaJustify);
      score += wide ? 66666 : 50000;
    }
    if (bidiDoc && s.BiDiMode() == static_cast<TZVBiDiMode>(p.BiDiMode)) score += 10000;
    // The penalty is taken once, however many of the four options a style has.
    if (!(s.Options() * forbidden).Empty()) score -= 100000;
    score += ValueSimilarityWeight(p.LeftIndentTw, tw(s.LeftIndent()), 66);
    score += ValueSimilarityWeight(p.RightIndentTw, tw(s.RightIndent()), 66);
    score += ValueSimilarityWeight(p.FirstIndentTw, tw(s.FirstIndent()), 66);
    score += ValueSimilarityWeight(before, tw(s.SpaceBefore()), 66);
    score += ValueSimilarityWeight(after, tw(s.SpaceAfter()), 66);
    if (s.OutlineLevel() == OutlineLevelOf(p, p.StyleSheetIndex)) score += 50000;
    score += ColorSimilarityWeight(s.Background().Color(), p.Color, 10000, 50000);
    if (s.Options().Contains(TZVParaOption::zvpaoKeepLinesTogether) == keepLines) score += 500;
    if (s.Options().Contains(TZVParaOption::zvpaoKeepWithNext) == keepNext) score += 500;
    if (s.Options().Contains(TZVParaOption::zvpaoWidowOrphanControl) == widow) score += 500;
    // A percentage set against a height costs 20000. A minimum set against an exact height costs
    // 15000, as the two are at least both heights. Only matching kinds have their amounts
    // compared.
    switch (s.LineSpacingType()) {
      case TZVLineSpacingType::zvlsPercent:
        score += p.LineSpacingMulti ? ValueSimilarityWeight(ls, s.LineSpacing(), 5000) : -20000;
        break;
      case TZVLineSpacingType::zvlsLineHeightAtLeast:
        score += p.LineSpacingMulti ? -20000 : ls < 0 ? -15000 : ValueSimilarityWeight(ls, tw(s.LineSpacing()), 333);
        break;
      case TZVLineSpacingType::zvlsLineHeightExact:
        score += p.LineSpacingMulti ? -20000 : ls > 0 ? -15000 : ValueSimilarityWeight(-ls, tw(s.LineSpacing()), 333);
        break;
      default: score -= 20000; break;
    }
    const TZVBorder& border = s.Border();
    if (p.HasBorder()) {
      const TZVRTFSide sides[4] = {TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Right,
                                   TZVRTFSide::rtf_side_Bottom};
      const TZVRect& offsets = border.BorderOffsets();
      const TZVRect& backOffsets = s.Background().BorderOffsets();
      const TZVStyleLength off[4] = {offsets.Left(), offsets.Top(), offsets.Right(), offsets.Bottom()};
      const TZVStyleLength backOff[4] = {backOffsets.Left(), backOffsets.Top(), backOffsets.Right(),
                                         backOffsets.Bottom()};
      const bool visible[4] = {border.VisibleBorders().Left(), border.VisibleBorders().Top(),
                               border.VisibleBorders().Right(), border.VisibleBorders().Bottom()};
      for (int k = 0; k < 4; ++k) {
        const TZVRTFBorderSide* side = p.Border->Side(sides[k]);
        // The trip from twips to units and back rounds the RTF's space the way a stored style
        // would be rounded. A style made from the same value can then match exactly.
        const long long spacing = tw(u(side ? side->SpaceTw : 0));
        score += ValueSimilarityWeight(spacing, tw(off[k]), 66);
        score += ValueSimilarityWeight(spacing, tw(backOff[k]), 66);
        const bool styled = side && side->BorderType != TZVRTFBorderType::rtf_brdr_None;
        const bool shown = border.Style() != TZVBorderStyle::zvbNone && visible[k];
        // A side without a line earns 20000 when the style shows none there either. A line on one
        // side of the comparison only earns nothing.
        if (!styled) {
          if (!shown) score += 20000;
        } else if (shown) {
          // The sides array is ordered left, top, right, bottom, so k >= 2 marks the right and
          // bottom sides for which ConvertBorderType swaps the thick styles.
          const TBorderParams c = ConvertBorderType(side->BorderType, side->WidthTw, k >= 2);
          score += 5000 + ValueSimilarityWeight(u(c.Width), u(border.Width()), 66) +
                   ValueSimilarityWeight(u(c.InternalWidth), u(border.InternalWidth()), 1000) +
                   ColorSimilarityWeight(border.Color(), side->Color, 3333, 3000);
          if (c.Style == border.Style()) score += 1000;
        }
      }
      // Tab stops are compared only when SpacesInTab is not positive. They are paired by position
      // in the two lists, not by nearest distance.
      if (Style->SpacesInTab <= 0) {
        const int styleTabs = s.Tabs().Count(), rtfTabs = static_cast<int>(p.Tabs.size());
        const int n = std::min(styleTabs, rtfTabs);
        for (int k = 0; k < n; ++k) {
          const TZVTabInfo& t = s.Tabs().Items(k);
          const TZVRTFTab& rt = p.Tabs[static_cast<std::size_t>(k)];
          score += ValueSimilarityWeight(rt.PositionTW, tw(t.Position()), 13);
          if (ModelTabAlign(rt.Align) == t.Align()) score += 100;
          if (ModelTabLeader(rt.Leader) == t.Leader()) score += 50;
        }
        // As n is the smaller count, this comes to -400 for each tab that has no partner: 3
        // against 1 gives 800 - 1200 - 400 = -800, and equal counts give 0.
        score += 800LL * n - 400LL * styleTabs - 400LL * rtfTabs;
      }
    } else if (border.Style() == TZVBorderStyle::zvbNone) {
      score += 20000;
    }
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

// ---- style sheet to style templates ----

int TZVRTFImport::MappedTemplate(int aEntryIndex, bool aCharStyle) const {
  // An index of the wrong kind gives -1, so a paragraph style number cannot be applied to a run or
  // the reverse. A character entry linked to a paragraph style still passes as a character style
  // and yields the template of that paragraph style.
  if (!MapsStyleTemplates || aEntryIndex < 0 || aEntryIndex >= static_cast<int>(StyleTemplateMap.size()) ||
      !R.StyleSheet().Valid(aEntryIndex))
    return -1;
  const TZVRTFStyleSheetType type = R.StyleSheet().Get(aEntryIndex).StyleType;
  if (type != (aCharStyle ? TZVRTFStyleSheetType::rtf_sst_Char : TZVRTFStyleSheetType::rtf_sst_Par)) return -1;
  return StyleTemplateMap[static_cast<std::size_t>(aEntryIndex)];
}

// Three passes are needed. The first creates the templates, because an entry may refer to one that
// comes later in the sheet. The second resolves links, parents and next styles through the
// finished map. The third decides which properties a template defines, which requires the parents
// to be in place. Entries without a template keep -1 in aMap.
void TZVRTFImport::BuildStyleTemplates(TZVStyleTemplateCollection& aCollection, std::vector<int>& aMap) {
  using K = TZVStyleTemplateKind;
  using T = TZVRTFStyleSheetType;
  const TZVRTFStyleSheet& sheet = R.StyleSheet();
  aCollection.Clear();
  aMap.assign(static_cast<std::size_t>(sheet.Count()), -1);
  const auto templateOf = [&](int aEntry) -> TZVStyleTemplate* {
    if (aEntry < 0 || aEntry >= sheet.Count()) return nullptr;
    const int t = aMap[static_cast<std::size_t>(aEntry)];
    return t >= 0 ? &aCollection[t] : nullptr;
  };
  for (int i = 0; i < sheet.Count(); ++i) {
    const TZVRTFStyleSheetEntry& e = sheet.Get(i);
    const bool para = e.StyleType == T::rtf_sst_Par;
    // A linked character entry gets no template of its own, since the second pass points it at its
    // paragraph style. The default character style is left out as well, so runs that refer to it
    // count as having no character template.
    const bool text = e.StyleType == T::rtf_sst_Char && e.LinkIndex < 0 && e.Name != u"Default Paragraph Font";
    if (!para && !text) continue;
    TZVStyleTemplate& t = aCollection.Add();
    aMap[static_cast<std::size_t>(i)] = aCollection.Count() - 1;
    t.SetName(e.Name);
    t.SetQuickAccess(e.QuickAccess);
    const bool linked = para && sheet.Valid(e.LinkIndex) && sheet.Get(e.LinkIndex).StyleType == T::rtf_sst_Char;
    t.SetKind(text ? K::zvstkText : linked ? K::zvstkParaText : K::zvstkPara);
    FillTextStyle(t.TextStyle(), e.CharProps, -1);
    FillParaStyle(t.ParaStyle(), e.ParaProps);
    // FillParaStyle derived the level from the style sheet index inside the properties. The entry
    // itself is the right starting point here, so the level is set again from i, which also lets
    // its name count.
    t.ParaStyle().SetOutlineLevel(OutlineLevelOf(e.ParaProps, i));
  }
  for (int i = 0; i < sheet.Count(); ++i) {
    const TZVRTFStyleSheetEntry& e = sheet.Get(i);
    if (e.StyleType == T::rtf_sst_Char && sheet.Valid(e.LinkIndex) &&
        sheet.Get(e.LinkIndex).StyleType == T::rtf_sst_Par) {
      // The first pass has already filled the paragraph entry's slot, so this works whether that
      // entry stands before or after the character entry.
      aMap[static_cast<std::size_t>(i)] = aMap[static_cast<std::size_t>(e.LinkIndex)];
      continue;
    }
    TZVStyleTemplate* t = templateOf(i);
    if (!t) continue;
    if (TZVStyleTemplate* parent = templateOf(e.BasedOnIndex); parent && parent != t) {
      // The kind is widened before the parent is set, because a text template may not accept a
      // paragraph template as its parent.
      if (t->Kind() == K::zvstkText && parent->Kind() != K::zvstkText) t->SetKind(K::zvstkParaText);
      try {
        t->SetParentId(parent->Id());
      } catch (const EZediVeruError&) {
        // a parent of the wrong kind or a cycle: the template keeps none
      }
    }
    if (TZVStyleTemplate* next = templateOf(e.NextIndex); next && next != t) t->SetNextId(next->Id());
  }
  for (int i = 0; i < aCollection.Count(); ++i) {
    TZVStyleTemplate& t = aCollection[i];
    // With a parent, only the properties that differ from it are marked as defined, so later
    // changes to the parent reach the rest. Text templates define no paragraph properties in
    // either branch.
    if (const TZVStyleTemplate* parent = t.Parent()) {
      t.SetValidParaProperties(t.Kind() == K::zvstkText ? TZVParaInfoProperties{}
                                                        : t.ParaStyle().CalculateModifiedProperties(
                                                              parent->ParaStyle(), TZVParaInfoProperties::Full()));
      t.SetValidTextProperties(
          t.TextStyle().CalculateModifiedProperties(parent->TextStyle(), TZVFontInfoProperties::Full()));
    } else {
      t.SetValidParaProperties(t.Kind() == K::zvstkText
                                   ? TZVParaInfoProperties{}
                                   : t.ParaStyle().CalculateModifiedProperties2(TZVParaInfoProperties::Full()));
      TZVFontInfoProperties valid = t.TextStyle().CalculateModifiedProperties2(TZVFontInfoProperties::Full());
      if (t.Kind() == K::zvstkText) {
        // 24 half-points and Times New Roman are what RTF assumes when nothing is specified. For a
        // character style without a parent they are not treated as chosen values, so the style
        // does not force them on text that has another size or font.
        if (t.TextStyle().SizeDouble() == 24) valid.Exclude(TZVFontInfoProperty::zvfiSize);
        if (t.TextStyle().FontName().compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
          valid.Exclude(TZVFontInfoProperty::zvfiFontName);
      }
      t.SetValidTextProperties(valid);
    }
  }
}

void TZVRTFImport::ReaderStyleSheet() {
  // Both pointers may refer to templates that are about to be cleared or replaced, so they are
  // dropped first.
  RTFParaStyleTemplate = nullptr;
  ParaStyleTemplate = nullptr;
  // While inserting, the target keeps its own templates. Those of the RTF are built in a separate
  // collection and merged in, and the merge records where each one went. A second sheet would
  // replace that collection and its maps, so it is refused with an exception.
  if (P.InsertFlag) {
    if (StyleSheetSeen) throw EZediVeruError(QStringLiteral("RTF must have a single style sheet"));
    StyleSheetSeen = true;
    RTFStyleTemplates = std::make_unique<TZVStyleTemplateCollection>(Style);
    StyleTemplateToTemplateMap.clear();
    BuildStyleTemplates(*RTFStyleTemplates, StyleTemplateMap);
    Style->StyleTemplates().MergeWith(*RTFStyleTemplates, &StyleTemplateToTemplateMap);
    return;
  }
  StyleSheetSeen = true;
  TZVStyleTemplateCollection& templates = Style->StyleTemplates();
  // When loading, the target's own collection is filled, so the indices in StyleTemplateMap refer
  // to it directly. Text and paragraph styles are then cut down to number 0, which means that
  // higher style numbers obtained earlier are no longer valid.
  BuildStyleTemplates(templates, StyleTemplateMap);
  const auto resetToOne = [](TZVStyle& aSheet) {
    aSheet.TextStyles().Clear();
    aSheet.TextStyles().Add();
    aSheet.ParaStyles().Clear();
    aSheet.ParaStyles().Add();
  };
  resetToOne(*Style);
  if (const TZVStyleTemplate* normal = templates.NormalStyleTemplate()) {
    TZVStyleTemplate::ApplyToParaStyle(normal, Style->ParaStyles()[0]);
    TZVStyleTemplate::ApplyToTextStyle(nullptr, Style->TextStyles()[0], normal);
    Style->TextStyles()[0].SetParaStyleTemplateId(normal->Id());
  }
  // Headers and footers with a sheet of their own start from copies of the target's style 0.
  if (TZVDataRootProperties* root = ZVData->RootProperties())
    for (int k = 0; k < 6; ++k) {
      TCustomZVData* doc = root->GetHeaderFooter(static_cast<TZVFullHeaderFooterType>(k));
      TZVStyle* sheet = doc ? doc->GetZVStyle() : nullptr;
      // A header or footer that shares the main style sheet has just been reset with it; only
      // separate sheets are handled here.
      if (!sheet || sheet == Style) continue;
      resetToOne(*sheet);
      sheet->TextStyles()[0].Assign(Style->TextStyles()[0]);
      sheet->ParaStyles()[0].Assign(Style->ParaStyles()[0]);
    }
}

// The result is nullptr when the index is outside the merge map or the merge gave no usable
// target. Callers test for it or hand it on to the template functions.
TZVStyleTemplate* TZVRTFImport::MergedTemplate(int aRTFTemplate) const {
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  const int merged = aRTFTemplate >= 0 && aRTFTemplate < static_cast<int>(StyleTemplateToTemplateMap.size())
                         ? StyleTemplateToTemplateMap[static_cast<std::size_t>(aRTFTemplate)]
                         : -1;
  return merged >= 0 && merged < target.Count() ? &target[merged] : nullptr;
}

// Chooses the paragraph's template and remembers it for the runs that follow. There are three
// situations: no map, where the document's Normal template is used if templates are on; loading,
// where the map gives an index in the target; and inserting, where the RTF's template leads to the
// one it was merged into.
void TZVRTFImport::ParaStyleTemplateStep(TParaInfo& s) {
  RTFParaStyleTemplate = nullptr;
  ParaStyleTemplate = nullptr;
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  if (!MapsStyleTemplates) {
    if (UseStyleTemplates())
      if (TZVStyleTemplate* normal = target.NormalStyleTemplate()) {
        ParaStyleTemplate = normal;
        s.SetStyleTemplateId(normal->Id());
      }
    return;
  }
  // Root properties are used without a test, so MapsStyleTemplates may be set only for a document
  // that has them.
  const TZVStyleTemplateInsertMode mode = ZVData->RootProperties()->StyleTemplateInsertMode;
  const bool targetFormatting = mode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
  const int t = MappedTemplate(R.RTFState().ParaProps().StyleSheetIndex, false);
  if (t >= 0) {
    if (RTFStyleTemplates) {
      RTFParaStyleTemplate = &(*RTFStyleTemplates)[t];
      ParaStyleTemplate = MergedTemplate(t);
      if (!targetFormatting) {
        if (ParaStyleTemplate) s.SetStyleTemplateId(ParaStyleTemplate->Id());
      } else {
        // The order matters: the style is first compared with the template it had in the RTF, to
        // find what was changed by hand, and only then is the target's template applied. The other
        // way round, the target's values would take part in the comparison.
        TZVStyleTemplate::UpdateModifiedParaStyleProperties(RTFParaStyleTemplate, s);
        TZVStyleTemplate::ApplyToParaStyle(ParaStyleTemplate, s);
      }
    } else if (t < target.Count()) {
      s.SetStyleTemplateId(target[t].Id());
    }
  }
  // An id that is still not positive means that no template was found, for instance because the
  // entry has none or the merge gave none. The paragraph is then treated as one in the Normal
  // style, by the same rules as above.
  if (s.StyleTemplateId() <= 0) {
    RTFParaStyleTemplate = RTFStyleTemplates ? RTFStyleTemplates->NormalStyleTemplate() : nullptr;
    ParaStyleTemplate = target.NormalStyleTemplate();
    if (RTFStyleTemplates && targetFormatting) {
      TZVStyleTemplate::UpdateModifiedParaStyleProperties(RTFParaStyleTemplate, s);
      TZVStyleTemplate::ApplyToParaStyle(ParaStyleTemplate, s);
    } else if (ParaStyleTemplate) {
      s.SetStyleTemplateId(ParaStyleTemplate->Id());
    }
  }
}

// Must run after ParaStyleTemplateStep for the same paragraph, because the target formatting
// branches read both paragraph template pointers.
void TZVRTFImport::TextStyleTemplateStep(TFontInfo& s, bool aInHyperlink, int aParaNo) {
  TZVStyleTemplateCollection& target = Style->StyleTemplates();
  if (MapsStyleTemplates) {
    const bool targetFormatting =
        ZVData->RootProperties()->StyleTemplateInsertMode == TZVStyleTemplateInsertMode::zvstimUseTargetFormatting;
    const int t = MappedTemplate(R.RTFState().CharProps().StyleSheetIndex, true);
    if (t >= 0) {
      if (RTFStyleTemplates) {
        TZVStyleTemplate* mergedTemplate = MergedTemplate(t);
        if (!targetFormatting) {
          if (mergedTemplate) s.SetStyleTemplateId(mergedTemplate->Id());
        } else {
          TZVStyleTemplate::UpdateModifiedTextStyleProperties(&(*RTFStyleTemplates)[t], s, RTFParaStyleTemplate);
          TZVStyleTemplate::ApplyToTextStyle(mergedTemplate, s, ParaStyleTemplate);
        }
      } else if (t < target.Count()) {
        s.SetStyleTemplateId(target[t].Id());
      }
    } else if (RTFStyleTemplates && targetFormatting) {
      TZVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, s, RTFParaStyleTemplate);
      TZVStyleTemplate::ApplyToTextStyle(nullptr, s, ParaStyleTemplate);
    }
  } else {
    // When the document does not use templates, the style leaves here with both template ids
    // unchanged.
    if (!UseStyleTemplates()) return;
    if (aInHyperlink)
      if (const TZVStyleTemplate* link = target.FindItemByName(QStringLiteral("Hyperlink")))
        s.SetStyleTemplateId(link->Id());
  }
  // The text style records its paragraph's template, so otherwise equal text under different
  // paragraph templates is kept apart by this id.
  if (aParaNo >= 0 && aParaNo < Style->ParaStyles().Count())
    s.SetParaStyleTemplateId(Style->ParaStyles()[aParaNo].StyleTemplateId());
}

// Gives the style of the paragraph that holds a table, built from the table's alignment and left
// indent instead of the reader's current properties. In zvrsUseClosest mode it is simply style 0,
// without a search.
int TZVRTFImport::GetTableParaStyleNo(TZVAlignment aAlignment, int aLeftIndentTw) {
  if (P.ParaStyleMode == TZVReaderStyleMode::zvrsUseSpecified) return P.ParaStyleNo();
  if (P.ParaStyleMode == TZVReaderStyleMode::zvrsUseClosest || Style->ParaStyles().Count() == 0) return 0;
  const TParaInfo& zero = Style->ParaStyles()[0];
  // Style 0 is reused when it already has this alignment and indent and no right or first indent,
  // so an ordinary table adds no style.
  if (Style->GetAsTwips(zero.LeftIndent()) == aLeftIndentTw && zero.RightIndent() == 0 && zero.FirstIndent() == 0 &&
      zero.Alignment() == aAlignment)
    return 0;
  TParaInfos probe(nullptr);
  TParaInfo& s = probe.Add();
  s.Assign(zero);
  s.SetStandard(false);
  s.SetLeftIndent(Style->TwipsToUnits(aLeftIndentTw));
  s.SetRightIndent(0);
  s.SetFirstIndent(0);
  s.SetAlignment(aAlignment);
  // The copy carries the template id of style 0. With templates in use it is moved to the Normal
  // template when there is one.
  if (UseStyleTemplates())
    if (const TZVStyleTemplate* normal = Style->StyleTemplates().NormalStyleTemplate())
      s.SetStyleTemplateId(normal->Id());
  return FindOrAdd(s);
}

}  // namespace vlx::formats
