/*
 * Builds the opening and closing tags that carry font formatting without CSS. Each opening
 * function has a closing twin that works out the same differences again instead of keeping state,
 * so both must get the same fonts and flags or the tags will not match. A font element holds size,
 * colour and face, effects become b, i, u and s, and text styles may add sub or sup innermost.
 * Marker fonts go through the same helpers, but are compared with the text style around them.
 */
#include "document/formats/html/htmlfonttags.h"

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// Bold, italic, underline, strike-out as bits 1, 2, 4, 8 (the marker font's form).
int EffectBits(TFontStyles aStyles) {
  return (aStyles.Contains(TFontStyle::fsBold) ? 1 : 0) | (aStyles.Contains(TFontStyle::fsItalic) ? 2 : 0) |
         (aStyles.Contains(TFontStyle::fsUnderline) ? 4 : 0) | (aStyles.Contains(TFontStyle::fsStrikeOut) ? 8 : 0);
}

// "</s></u></i></b>" for the effects of aClose, then "<b><i><u><s>" for those of aOpen.
QString EffectTags(int aClose, int aOpen) {
  // The index is the bit number of EffectBits, so both arrays must keep its order. Closing runs
  // from bit 3 down and opening from bit 0 up: a mask of 5 opens as "<b><u>" and closes as
  // "</u></b>".
  static const char16_t* const kOpen[] = {u"<b>", u"<i>", u"<u>", u"<s>"};
  static const char16_t* const kClose[] = {u"</b>", u"</i>", u"</u>", u"</s>"};
  QString s;
  for (int i = 3; i >= 0; --i)
    if (aClose & (1 << i)) s += QString::fromUtf16(kClose[i]);
  for (int i = 0; i < 4; ++i)
    if (aOpen & (1 << i)) s += QString::fromUtf16(kOpen[i]);
  return s;
}

// Tells which attributes the font element gets; with none set there is no element, and the closing
// functions use Any() to know whether one was opened.
struct TFontAttrs {
  bool Size, Color, Face;
  bool Any() const { return Size || Color || Face; }
};

QString FontElement(const TFontAttrs& aWhich, int aPoints, TColor aColor, const QString& aName, unsigned aSaveOptions) {
  if (!aWhich.Any()) return {};
  QString s = QStringLiteral("<font");
  if (aWhich.Size) s += QStringLiteral(" size=") + HtmlIntAttrValueW(HtmlFontSizeFromPoints(aPoints), aSaveOptions);
  if (aWhich.Color) s += QStringLiteral(" color=") + HtmlColorStrW(aColor, true);
  if (aWhich.Face) s += QStringLiteral(" face=\"") + HtmlEscapeAttrW(aName) + u'"';
  return s + u'>';
}

// Without aOnlyDifferences all three are set, whatever the base. Sizes are compared as fractions,
// so 10 and 10.5 points count as different.
TFontAttrs StyleDifferences(const TCustomZVFontInfo& a, const TCustomZVFontInfo& b, bool aOnlyDifferences) {
  return {!aOnlyDifferences || a.SizeDouble() != b.SizeDouble(), !aOnlyDifferences || a.Color() != b.Color(),
          !aOnlyDifferences || QString::compare(a.FontName(), b.FontName(), Qt::CaseInsensitive) != 0};
}

// 1 subscript, 2 superscript, 0 neither: the script type, else the sign of the vertical shift.
int ScriptKind(const TCustomZVFontInfo& a) {
  // An explicit script type wins; the shift counts only when there is none, with a negative shift
  // taken as subscript.
  switch (a.SubSuperScriptType()) {
    case TZVSubSuperScriptType::zvsssSubscript: return 1;
    case TZVSubSuperScriptType::zvsssSuperScript: return 2;
    default: return a.VShift() < 0 ? 1 : a.VShift() > 0 ? 2 : 0;
  }
}

// Face differences are left out unless aCompareFace is set, so a marker whose name alone differs
// then gets no font element.
TFontAttrs MarkerDifferences(const TZVMarkerFont& m, const TCustomZVFontInfo& t, bool aCompareFace) {
  return {m.Size != t.Size(), static_cast<TColor>(m.Color) != t.Color(),
          aCompareFace && QString::compare(m.Name, t.FontName(), Qt::CaseInsensitive) != 0};
}

}  // namespace

QString HtmlOpenFontTags(const TCustomZVFontInfo& aStyle, const TCustomZVFontInfo& aBase, bool aOnlyDifferences,
                         unsigned aSaveOptions) {
  QString s = FontElement(StyleDifferences(aStyle, aBase, aOnlyDifferences), aStyle.Size(), aStyle.Color(),
                          aStyle.FontName(), aSaveOptions);
  const int a = EffectBits(aStyle.Style()), b = EffectBits(aBase.Style());
  // With a bold base and an italic style, a is 2 and b is 1: this gives "</b><i>", and the closing
  // function gives "</i><b>" to restore the base. Without aOnlyDifferences the base's effects are
  // ignored.
  s += aOnlyDifferences ? EffectTags(b & ~a, a & ~b) : EffectTags(0, a);
  const int script = ScriptKind(aStyle);
  if (script == 1) s += QStringLiteral("<sub>");
  if (script == 2) s += QStringLiteral("<sup>");
  return s;
}

QString HtmlCloseFontTags(const TCustomZVFontInfo& aStyle, const TCustomZVFontInfo& aBase, bool aOnlyDifferences,
                          unsigned aSaveOptions) {
  Q_UNUSED(aSaveOptions);
  QString s;
  // Goes backwards through HtmlOpenFontTags: script first, then effects, then the font element.
  const int script = ScriptKind(aStyle);
  if (script == 1) s += QStringLiteral("</sub>");
  if (script == 2) s += QStringLiteral("</sup>");
  const int a = EffectBits(aStyle.Style()), b = EffectBits(aBase.Style());
  s += aOnlyDifferences ? EffectTags(a & ~b, b & ~a) : EffectTags(a, 0);
  if (StyleDifferences(aStyle, aBase, aOnlyDifferences).Any()) s += QStringLiteral("</font>");
  return s;
}

QString HtmlOpenMarkerFontTags(const TZVMarkerFont& aFont, const TCustomZVFontInfo& aTextStyle, bool aCompareFace,
                               unsigned aSaveOptions) {
  // Only the four effect bits of EffectBits take part; higher bits of the marker's style are
  // masked off.
  const int m = aFont.Style & 15, t = EffectBits(aTextStyle.Style());
  return FontElement(MarkerDifferences(aFont, aTextStyle, aCompareFace), aFont.Size, static_cast<TColor>(aFont.Color),
                     aFont.Name, aSaveOptions) +
         EffectTags(t & ~m, m & ~t);
}

QString HtmlCloseMarkerFontTags(const TZVMarkerFont& aFont, const TCustomZVFontInfo& aTextStyle, bool aCompareFace,
                                unsigned aSaveOptions) {
  Q_UNUSED(aSaveOptions);
  const int m = aFont.Style & 15, t = EffectBits(aTextStyle.Style());
  // The masks of the opening call swapped: effects the marker added are closed, and those it had
  // turned off are opened again for the text.
  QString s = EffectTags(m & ~t, t & ~m);
  if (MarkerDifferences(aFont, aTextStyle, aCompareFace).Any()) s += QStringLiteral("</font>");
  return s;
}

}  // namespace vlx::formats
