/*
 * Turns a text style or a paragraph style into run or paragraph property elements for DOCX. Both
 * functions test the given property set before they write a member, so the caller decides how much
 * of the style is stated, and both return bare elements without the enclosing w:rPr or w:pPr.
 * Lengths are converted to twips by the TZVStyle and, where an attribute wants another unit,
 * scaled from there. Properties that share an XML element, such as indents, spacing and borders,
 * are collected into one element. Tab stops also depend on the parent's stops, since inherited
 * ones have to be cleared explicitly.
 */
#include "document/formats/docx/styleooxml.h"

#include <cmath>

#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/styleoutput.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;
using F = TZVFontInfoProperty;
using P = TZVParaInfoProperty;

// ---- text styles ----

QByteArray GetOOXMLStr(const TCustomZVFontInfo& s, const TZVStyle& aZVStyle, TZVFontInfoProperties aProperties) {
  // Indexed by the integer value of UnderlineType, so the order must follow that enumeration.
  static const char* const kUnderlineKinds[] = {
      "single",   "thick",         "double",  "dotted",       "dottedHeavy", "dash",           "dashedHeavy",
      "dashLong", "dashLongHeavy", "dotDash", "dashDotHeavy", "dotDotDash",  "dashDotDotHeavy"};
  const auto has = [&](F member) { return aProperties.Contains(member); };
  QByteArray out;
  if (has(F::zvfiFontName)) out += OoxmlRFonts(s.FontName());
  // Complex-script text (Arabic, Hebrew) takes its weight, slant and size from the "Cs" twins.
  if (has(F::zvfiBold)) {
    out += OoxmlBoolProp("b", s.Style().Contains(TFontStyle::fsBold));
    out += OoxmlBoolProp("bCs", s.Style().Contains(TFontStyle::fsBold));
  }
  if (has(F::zvfiItalic)) {
    out += OoxmlBoolProp("i", s.Style().Contains(TFontStyle::fsItalic));
    out += OoxmlBoolProp("iCs", s.Style().Contains(TFontStyle::fsItalic));
  }
  if (has(F::zvfiStrikeout)) out += OoxmlBoolProp("strike", s.Style().Contains(TFontStyle::fsStrikeOut));
  // Prepared before the test because both branches may need it: next to the underline kind, or
  // alone when only the colour is asked for.
  const QByteArray underlineColor = " w:color=\"" + OoxmlColorStr(s.UnderlineColor(), true) + '"';
  if (has(F::zvfiUnderline)) {
    if (s.Style().Contains(TFontStyle::fsUnderline)) {
      const int kind = static_cast<int>(s.UnderlineType());
      // A value outside the 13 known kinds falls back to a single underline, which also keeps the
      // index inside the table.
      out += QByteArray("<w:u w:val=\"") + kUnderlineKinds[kind >= 0 && kind < 13 ? kind : 0] + '"';
      if (has(F::zvfiUnderlineColor)) out += underlineColor;
      out += "/>";
    } else {
      // Stated rather than left out, so that an underline inherited from a parent style is
      // switched off.
      out += "<w:u w:val=\"none\"/>";
    }
  } else if (has(F::zvfiUnderlineColor)) {
    // Only the colour is in the set, so no w:val is written and the kind of underline is left to
    // whatever applies otherwise.
    out += "<w:u" + underlineColor + "/>";
  }
  if (has(F::zvfiAllCaps)) out += OoxmlBoolProp("caps", s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps));
  if (has(F::zvfiSubSuperScriptType)) {
    // Normal text is written as "baseline" so that it cancels an inherited subscript or
    // superscript.
    const char* value = s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSubscript     ? "subscript"
                        : s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSuperScript ? "superscript"
                                                                                            : "baseline";
    out += OoxmlValProp("vertAlign", value);
  }
  // The sz elements count half-points and SizeDouble goes in without scaling, so 24 stands for 12
  // points. A negative size loses its sign.
  if (has(F::zvfiSize))
    out += OoxmlIntProp("sz", std::abs(s.SizeDouble())) + OoxmlIntProp("szCs", std::abs(s.SizeDouble()));
  if (has(F::zvfiCharScale)) out += OoxmlIntProp("w", s.CharScale());
  if (has(F::zvfiCharSpacing)) out += OoxmlIntProp("spacing", aZVStyle.GetAsTwips(s.CharSpacing()));
  if (has(F::zvfiVShift)) {
    // VShift is a percentage of the font size, and position is in half-points like the size. With
    // SizeDouble 24 and a shift of 50 the result is 12, a rise of 6 points; a negative shift
    // lowers the text.
    const std::int32_t shift = RoundHalfEven(std::abs(static_cast<double>(s.SizeDouble())) * s.VShift() / 100.0);
    out += OoxmlIntProp("position", shift);
  }
  if (has(F::zvfiColor)) out += OoxmlColorProp("color", s.Color());
  if (has(F::zvfiBackColor))
    out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + OoxmlColorStr(s.BackColor(), true) + "\"/>";
  if (has(F::zvfiBiDiMode)) out += OoxmlBoolProp("rtl", s.BiDiMode() == TZVBiDiMode::zvbdRightToLeft);
  return out;
}

// ---- paragraph styles ----

QByteArray GetOOXMLStr(const TCustomZVParaInfo& s, const TZVStyle& aZVStyle, TZVStyleLength aMinAllowedTabPos,
                       const TZVTabInfos* aParentTabs, TZVParaInfoProperties aProperties) {
  // Indexed by the integer value of the alignment, with left at 0 and right at 1; the swap for
  // right-to-left paragraphs relies on these two places.
  static const char* const kJustification[] = {"left", "right", "center", "both", "distribute"};
  static const char* const kLeaderKinds[] = {"hyphen", "heavy", "underscore", "middleDot", "dot"};
  const auto has = [&](P member) { return aProperties.Contains(member); };
  const auto attr = [](const char* aName, std::int64_t aValue) {
    return QByteArray(" ") + aName + "=\"" + QByteArray::number(aValue) + '"';
  };
  const auto twips = [&](TZVStyleLength v) { return aZVStyle.GetAsTwips(v); };
  QByteArray out;
  // A bidi paragraph's "left" and "right" are its start and end; the style's alignment is the
  // side on the page, so a right-to-left paragraph swaps them (and states its side always).
  const bool rtl = s.BiDiMode() == TZVBiDiMode::zvbdRightToLeft;
  if (has(P::zvpiAlignment) || (rtl && has(P::zvpiBiDiMode))) {
    int jc = static_cast<int>(s.Alignment()) % 5;
    // Only left and right change places: right (1) becomes 1 - 1 = 0, written as "left", while
    // centred and justified text stays as it is.
    if (rtl && jc <= 1) jc = 1 - jc;
    out += OoxmlValProp("jc", kJustification[jc]);
  }
  // Outline levels count from 0 in the file and from 1 in the style, so level 1 is written as 0. A
  // paragraph that isn't a heading gets no element.
  if (has(P::zvpiOutlineLevel) && s.IsHeading(9)) out += OoxmlIntProp("outlineLvl", s.OutlineLevel() - 1);
  if (has(P::zvpiKeepLinesTogether))
    out += OoxmlBoolProp("keepLines", s.Options().Contains(TZVParaOption::zvpaoKeepLinesTogether));
  if (has(P::zvpiKeepWithNext))
    out += OoxmlBoolProp("keepNext", s.Options().Contains(TZVParaOption::zvpaoKeepWithNext));
  if (has(P::zvpiWidowOrphanControl))
    out += OoxmlBoolProp("widowControl", s.Options().Contains(TZVParaOption::zvpaoWidowOrphanControl));
  // WordprocessingML has no unwrapped paragraph: wordWrap off would break Latin words anywhere, the
  // opposite of a no-wrap paragraph (code), so that paragraph keeps the default word breaking.
  if (has(P::zvpiNoWrap) && !s.Options().Contains(TZVParaOption::zvpaoNoWrap)) out += OoxmlBoolProp("wordWrap", true);
  if (has(P::zvpiLeftIndent) || has(P::zvpiRightIndent) || has(P::zvpiFirstIndent)) {
    out += "<w:ind";
    if (has(P::zvpiLeftIndent)) out += attr("w:left", twips(s.LeftIndent()));
    if (has(P::zvpiRightIndent)) out += attr("w:right", twips(s.RightIndent()));
    if (has(P::zvpiFirstIndent)) {
      // A negative first indent is a hanging one. The file has a separate attribute for it that
      // takes the positive distance, so -360 twips becomes w:hanging 360.
      if (s.FirstIndent() < 0) out += attr("w:hanging", twips(-s.FirstIndent()));
      else out += attr("w:firstLine", twips(s.FirstIndent()));
    }
    out += "/>";
  }
  if (has(P::zvpiBiDiMode)) out += OoxmlBoolProp("bidi", s.BiDiMode() == TZVBiDiMode::zvbdRightToLeft);
  const bool lineSpacing = has(P::zvpiLineSpacing) || has(P::zvpiLineSpacingType);
  if (has(P::zvpiSpaceBefore) || has(P::zvpiSpaceAfter) || lineSpacing) {
    out += "<w:spacing";
    if (has(P::zvpiSpaceBefore)) out += attr("w:before", ReducedSpaceTwips(s, aZVStyle, true));
    if (has(P::zvpiSpaceAfter)) out += attr("w:after", ReducedSpaceTwips(s, aZVStyle, false));
    if (lineSpacing) {
      switch (s.LineSpacingType()) {
        case TZVLineSpacingType::zvlsPercent:
          // With the "auto" rule, w:line counts 240ths of a single line, so 150 percent gives 150
          // * 240 / 100 = 360.
          out += " w:lineRule=\"auto\"" + attr("w:line", s.LineSpacing() * 240 / 100);
          break;
        case TZVLineSpacingType::zvlsLineHeightAtLeast:
          out += " w:lineRule=\"atLeast\"" + attr("w:line", twips(s.LineSpacing()));
          break;
        case TZVLineSpacingType::zvlsLineHeightExact:
          out += " w:lineRule=\"exact\"" + attr("w:line", twips(s.LineSpacing()));
          break;
        // No line rule is written for this type, so w:spacing carries at most the space before and
        // after.
        case TZVLineSpacingType::zvlsSpaceBetween: break;
      }
    }
    out += "/>";
  }
  if (has(P::zvpiBackground_Color))
    out += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + OoxmlColorStr(s.Background().Color(), true) + "\"/>";

  const TZVBorder& border = s.Border();
  struct TSide {
    const char* Name;
    P Offset;
    P Visible;
    bool Shown;
    TZVStyleLength OffsetValue;
    bool Outer;  // bottom and right take the second kind of the thick borders
  };
  // The sides are listed in the order the schema sets for w:pBdr: top, left, bottom, right.
  const TSide sides[] = {{"top", P::zvpiBorder_BO_Top, P::zvpiBorder_Vis_Top, border.VisibleBorders().Top(),
                          border.BorderOffsets().Top(), false},
                         {"left", P::zvpiBorder_BO_Left, P::zvpiBorder_Vis_Left, border.VisibleBorders().Left(),
                          border.BorderOffsets().Left(), false},
                         {"bottom", P::zvpiBorder_BO_Bottom, P::zvpiBorder_Vis_Bottom, border.VisibleBorders().Bottom(),
                          border.BorderOffsets().Bottom(), true},
                         {"right", P::zvpiBorder_BO_Right, P::zvpiBorder_Vis_Right, border.VisibleBorders().Right(),
                          border.BorderOffsets().Right(), true}};
  QByteArray sideElements;
  for (const TSide& side : sides) {
    // Style, width and colour are shared by the four sides, so one of them in the set brings out
    // all sides; an offset brings out just its own side.
    if (!has(P::zvpiBorder_Style) && !has(P::zvpiBorder_Width) && !has(P::zvpiBorder_Color) && !has(side.Offset))
      continue;
    QByteArray value;
    // A side that isn't shown is written as "none" instead of being skipped, which cancels a
    // border inherited from a parent style.
    if (!side.Shown || border.Style() == TZVBorderStyle::zvbNone) {
      value = "none";
    } else {
      switch (border.Style()) {
        case TZVBorderStyle::zvbDouble: value = "double"; break;
        case TZVBorderStyle::zvbTriple: value = "triple"; break;
        // The two thin and thick names change places on the bottom and right, so that opposite
        // sides mirror each other and the heavy line stays inside (or outside) all round.
        case TZVBorderStyle::zvbThickInside: value = side.Outer ? "thinThickMediumGap" : "thickThinMediumGap"; break;
        case TZVBorderStyle::zvbThickOutside: value = side.Outer ? "thickThinMediumGap" : "thinThickMediumGap"; break;
        default: value = "single"; break;
      }
    }
    QByteArray element = QByteArray("<w:") + side.Name + " w:val=\"" + value + '"';
    // The w:sz attribute counts eighths of a point and a point is 20 twips, so a width of 20 twips
    // gives 8. Borders that ThickBorder accepts count double: 40 twips, written as 16.
    if (has(P::zvpiBorder_Width))
      element +=
          attr("w:sz", RoundHalfEven(twips(ThickBorder(border) ? 2 * border.Width() : border.Width()) * 8 / 20.0));
    // The distance is in whole points, rounded down: 30 twips give 1. Negative offsets become 0.
    if (has(side.Offset)) element += attr("w:space", std::max(0, twips(side.OffsetValue) / 20));
    if (has(P::zvpiBorder_Color)) element += " w:color=\"" + OoxmlColorStr(border.Color(), true) + '"';
    sideElements += element + "/>";
  }
  if (!sideElements.isEmpty()) out += "<w:pBdr>" + sideElements + "</w:pBdr>";

  if (has(P::zvpiTabs)) {
    const auto clearStop = [&](const TZVTabInfo& aTab) {
      return "<w:tab w:val=\"clear\"" + attr("w:pos", twips(aTab.Position())) + "/>";
    };
    const auto normalStop = [&](const TZVTabInfo& aTab) {
      static const char* const kAligns[] = {"left", "right", "center"};
      QByteArray stop = QByteArray("<w:tab w:val=\"") + kAligns[static_cast<int>(aTab.Align()) % 3] + '"' +
                        attr("w:pos", twips(aTab.Position()));
      // LeaderKind answers an index into kLeaderKinds, so the two must keep the same order.
      if (!aTab.Leader().isEmpty()) stop += QByteArray(" w:leader=\"") + kLeaderKinds[LeaderKind(aTab.Leader())] + '"';
      return stop + "/>";
    };
    QByteArray stops;
    // Without inherited stops only the style's own are listed; those at or before the lowest
    // allowed position are written as cleared.
    if (!aParentTabs) {
      for (int i = 0; i < s.Tabs().Count(); ++i) {
        const TZVTabInfo& tab = s.Tabs().Items(i);
        stops += tab.Position() <= aMinAllowedTabPos ? clearStop(tab) : normalStop(tab);
      }
    } else {
      TZVTabInfos merged;
      merged.Assign(*aParentTabs);
      merged.AddFrom(s.Tabs());
      for (int i = 0; i < merged.Count(); ++i) {
        const TZVTabInfo& tab = merged.Items(i);
        // A stop survives only if the style itself has it and it lies past the lowest allowed
        // position. If the parent has a stop at 720 and the style one at 1440, the first is
        // written as "clear" and the second as a normal stop; without the clear, the parent's stop
        // would still apply.
        stops +=
            tab.Position() > aMinAllowedTabPos && s.Tabs().Find(tab.Position()) >= 0 ? normalStop(tab) : clearStop(tab);
      }
    }
    if (!stops.isEmpty()) out += "<w:tabs>" + stops + "</w:tabs>";
  }
  return out;
}

}  // namespace vlx::formats
