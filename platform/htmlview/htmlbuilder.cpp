// The block tree from gumbo's element tree: computed styles (user-agent defaults, presentational
// attributes, the page's rules, inline style) and one iterative walk.
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/htmlview/gumbo_api.h"
#include "platform/htmlview/gumbo_arena.h"
#include "platform/htmlview/htmlcss_p.h"
#include "platform/htmlview/htmlview.h"
#include "platform/rtl/readlimits.h"

namespace vlx::htmlview::detail {

namespace {

// Stands in a section's text for an image or a form control. It takes one character, and the
// object is filed under that character's offset in the section.
constexpr QChar kObjectChar = QChar(0xFFFC);
using vlx::rtl::TReadPosition;
using vlx::rtl::TReadWarningKind;

// A node that is not an element gives an empty position, so a warning can be made for it without a
// place in the page.
TReadPosition PositionOf(const GumboNode* aNode) {
  if (aNode->type != GUMBO_NODE_ELEMENT) return {};
  return TReadPosition::AtLine(static_cast<int>(aNode->v.element.start_pos.line),
                               static_cast<int>(aNode->v.element.start_pos.column));
}

enum class TDisplay { Inline, Block, None };

// What the walk keeps of an element for its content: the inherited properties (font, colour,
// alignment, indent, white-space, list style, direction) and the element's own script and
// background, which its text takes. A frame of the walk holds only this part, so entering and
// leaving an element moves no box properties.
struct TRunStyle {
  // inherited
  QString FontName = QStringLiteral("Times New Roman");
  // In pixels. FontFor turns it into points: at 96 pixels an inch, 16 becomes 12.
  double FontPx = 16;
  bool Bold = false, Italic = false, Underline = false, Strike = false;
  THtColor Color = 0;
  ThtJustify Align = ThtJustify::Left;
  bool AlignSet = false;  // the page states the alignment (else it is the direction's start side)
  QString TextIndent;
  ThtBulletStyle ListStyle = ThtBulletStyle::lbDisc;
  bool Pre = false;     // spaces and line breaks kept
  bool NoWrap = false;  // lines not wrapped
  ThtDirection Dir = ThtDirection::Unspecified;
  // not inherited
  ThtScript Script = ThtScript::NoScript;
  THtColor Background = htClNone;
};

// What an element computes to: its run style and its box (display, margins, paddings, borders,
// sizes, background picture), none of which is inherited.
struct TStyle : TRunStyle {
  TDisplay Display = TDisplay::Inline;
  // Set by "display: none". EnterElement then returns before it makes a frame, so the element goes
  // together with its content.
  bool Hidden = false;
  QString BgImage;
  PtPositionRec BgPos{};
  // IntNull marks a side that neither the defaults nor the page state. Lengths stay as text here
  // until FillBox knows the final font size; FillBox also hands the unresolved values on in
  // MargArrayO.
  std::array<TMargVariant, 4> Margin{IntNull, IntNull, IntNull, IntNull};  // top, right, bottom, left
  std::array<TMargVariant, 4> Padding{IntNull, IntNull, IntNull, IntNull};
  std::array<QString, 4> BorderWidth;
  std::array<ThtBorderStyle, 4> BorderStyle{ThtBorderStyle::bssNone, ThtBorderStyle::bssNone, ThtBorderStyle::bssNone,
                                            ThtBorderStyle::bssNone};
  std::array<THtColor, 4> BorderColor{htClNone, htClNone, htClNone, htClNone};
  QString Width, Height;
  ThtAlignmentStyle VAlign = ThtAlignmentStyle::ANone;
  ThtAlignmentStyle Float = ThtAlignmentStyle::ANone;
  bool KeepIntact = false;
  QString BorderSpacing;
  // Set when a padding property is applied. StartTable gives a cell the table's cellpadding as
  // long as this is false.
  bool ExplicitPadding = false;

  // A child's style before its own: the inherited properties of aParent, the others fresh.
  static TStyle InheritedFrom(const TRunStyle& aParent) {
    // The copy is made field by field: a property added to the inherited part of TRunStyle must be
    // added here as well, or children would start from its default.
    TStyle s;
    s.FontName = aParent.FontName;
    s.FontPx = aParent.FontPx;
    s.Bold = aParent.Bold;
    s.Italic = aParent.Italic;
    s.Underline = aParent.Underline;
    s.Strike = aParent.Strike;
    s.Color = aParent.Color;
    s.Align = aParent.Align;
    s.AlignSet = aParent.AlignSet;
    s.TextIndent = aParent.TextIndent;
    s.ListStyle = aParent.ListStyle;
    s.Pre = aParent.Pre;
    s.NoWrap = aParent.NoWrap;
    s.Dir = aParent.Dir;
    return s;
  }
};

// Most elements have no attributes: they are not looked through for each name asked about.
QString Attr(const GumboElement& aElement, const char* aName) {
  if (aElement.attributes.length == 0) return {};
  const GumboAttribute* a = GumboApi().gumbo_get_attribute(&aElement.attributes, aName);
  // A missing attribute gives a null string and one without a value an empty string. Callers that
  // must tell the two apart ask HasAttr.
  return a ? QString::fromUtf8(a->value) : QString();
}
bool HasAttr(const GumboElement& aElement, const char* aName) {
  return aElement.attributes.length > 0 && GumboApi().gumbo_get_attribute(&aElement.attributes, aName) != nullptr;
}

// aOk tells whether the word is a border style at all; "none" and "hidden" are, and give the same
// result. ApplyBorderSide relies on aOk to try the word as a width or a colour instead.
ThtBorderStyle BorderStyleOf(const QString& aValue, bool& aOk) {
  static const QHash<QString, ThtBorderStyle> styles{
      {QStringLiteral("none"), ThtBorderStyle::bssNone},     {QStringLiteral("hidden"), ThtBorderStyle::bssNone},
      {QStringLiteral("solid"), ThtBorderStyle::bssSolid},   {QStringLiteral("inset"), ThtBorderStyle::bssInset},
      {QStringLiteral("outset"), ThtBorderStyle::bssOutset}, {QStringLiteral("groove"), ThtBorderStyle::bssGroove},
      {QStringLiteral("ridge"), ThtBorderStyle::bssRidge},   {QStringLiteral("dashed"), ThtBorderStyle::bssDashed},
      {QStringLiteral("dotted"), ThtBorderStyle::bssDotted}, {QStringLiteral("double"), ThtBorderStyle::bssDouble}};
  const auto it = styles.constFind(aValue.toLower());
  aOk = it != styles.constEnd();
  return aOk ? *it : ThtBorderStyle::bssNone;
}

// Tells a width by its first character, a digit or a point, or by the three keywords. It does not
// check that the rest is a valid length.
bool IsBorderWidth(const QString& aValue) {
  const QString v = aValue.toLower();
  return v == u"thin" || v == u"medium" || v == u"thick" || (!v.isEmpty() && (v[0].isDigit() || v[0] == u'.'));
}

// The keywords have fixed widths of 1, 3 and 5 pixels. Other values are lengths measured against
// aEm, with half of it as the x-height, and a negative result counts as 0.
int BorderWidthPx(const QString& aValue, double aEm) {
  const QString v = aValue.toLower();
  if (v.isEmpty()) return 0;
  if (v == u"thin") return 1;
  if (v == u"medium") return 3;
  if (v == u"thick") return 5;
  return std::max(0, CssLength(v, false, 0, aEm, aEm / 2, 0, ScreenPixelsPerInch));
}

// Top, right, bottom, left from one to four values.
std::array<QString, 4> FourSides(const QString& aValue) {
  // Missing values are taken from the opposite side or from the first: "1px 2px" gives 1, 2, 1, 2,
  // and "1px 2px 3px" gives 1, 2, 3, 2. An empty value gives four empty strings, which the callers
  // in ApplyDecl skip, leaving the sides as they were.
  const QStringList p = aValue.simplified().split(u' ', Qt::SkipEmptyParts);
  if (p.isEmpty()) return {};
  const QString& t = p[0];
  const QString& r = p.size() > 1 ? p[1] : t;
  const QString& b = p.size() > 2 ? p[2] : t;
  const QString& l = p.size() > 3 ? p[3] : r;
  return {t, r, b, l};
}

QString UrlOf(const QString& aValue) {
  // For url("x.png") the opening is at 0 and the closing bracket at 11, so 7 characters from
  // offset 4 are taken and then lose their quotes. Without a closing bracket the rest of the value
  // is taken. Quotes are removed when both ends have the same one. No "url(" gives a null string.
  const qsizetype open = aValue.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
  if (open < 0) return {};
  const qsizetype close = aValue.indexOf(u')', open);
  QString url = aValue.mid(open + 4, close < 0 ? -1 : close - open - 4).trimmed();
  if (url.size() >= 2 && (url.startsWith(u'"') || url.startsWith(u'\'')) && url.endsWith(url[0]))
    url = url.mid(1, url.size() - 2);
  return url;
}

void ApplyBackgroundPosition(TStyle& s, const QString& aValue) {
  QStringList parts = aValue.simplified().toLower().split(u' ', Qt::SkipEmptyParts);
  if (parts.isEmpty()) return;
  // A single word leaves the other axis centred. For "top" the pair is first "top center", and the
  // swap below makes it "center top", so the word still ends up on the vertical axis.
  if (parts.size() == 1) parts.append(QStringLiteral("center"));
  // Keywords may come in either order: vertical ones go to Y.
  if (parts[0] == u"top" || parts[0] == u"bottom" || parts[1] == u"left" || parts[1] == u"right")
    parts.swapItemsAt(0, 1);
  for (int axis = 0; axis < 2; ++axis) {
    // Axis 0 is horizontal, axis 1 vertical.
    PositionRec& rec = s.BgPos[static_cast<std::size_t>(axis)];
    const QString& p = parts[axis];
    if (p == u"top") rec.PosType = ThtBackgroundPosition::bpTop;
    else if (p == u"bottom") rec.PosType = ThtBackgroundPosition::bpBottom;
    else if (p == u"left") rec.PosType = ThtBackgroundPosition::bpLeft;
    else if (p == u"right") rec.PosType = ThtBackgroundPosition::bpRight;
    else if (p == u"center") rec.PosType = ThtBackgroundPosition::bpCenter;
    else if (p.endsWith(u'%')) {
      rec.PosType = ThtBackgroundPosition::bpPercent;
      rec.Value = p.chopped(1).toInt();
    } else {
      // A length is resolved with the font size the style has at this moment, unlike margins,
      // which wait for FillBox.
      rec.PosType = ThtBackgroundPosition::bpDim;
      rec.Value = CssLength(p, false, 0, s.FontPx, s.FontPx / 2, 0, ScreenPixelsPerInch);
    }
  }
}

void ApplyBackground(TStyle& s, const QString& aValue) {
  const QString url = UrlOf(aValue);
  if (!url.isEmpty()) s.BgImage = url;
  // The address is cut out before the value is split into words, so that nothing inside it is
  // taken for a colour or a position. Without a closing bracket everything from "url(" on is
  // removed.
  QString rest = aValue;
  const qsizetype open = rest.indexOf(QLatin1String("url("), 0, Qt::CaseInsensitive);
  if (open >= 0) {
    const qsizetype close = rest.indexOf(u')', open);
    rest.remove(open, close < 0 ? rest.size() - open : close - open + 1);
  }
  // Words that are neither a keyword nor a colour are gathered and applied together at the end,
  // because a position may have two words and its order is settled by looking at both.
  QStringList position;
  for (const QString& part : rest.simplified().split(u' ', Qt::SkipEmptyParts)) {
    const QString p = part.toLower();
    THtColor c;
    // Index 0 repeats across and index 1 down, so "repeat-x" switches off the second and leaves
    // the first as it is. Properties the value does not mention also keep what they had.
    if (p == u"no-repeat") s.BgPos[0].RepeatD = s.BgPos[1].RepeatD = false;
    else if (p == u"repeat-x") s.BgPos[1].RepeatD = false;
    else if (p == u"repeat-y") s.BgPos[0].RepeatD = false;
    else if (p == u"repeat") s.BgPos[0].RepeatD = s.BgPos[1].RepeatD = true;
    else if (p == u"fixed") s.BgPos[0].Fixed = s.BgPos[1].Fixed = true;
    else if (p == u"scroll") s.BgPos[0].Fixed = s.BgPos[1].Fixed = false;
    else if (p == u"none") s.BgImage.clear();
    else if (ParseCssColor(p, c)) s.Background = c;
    else position.append(p);
  }
  if (!position.isEmpty()) ApplyBackgroundPosition(s, position.join(u' '));
}

void ApplyBorderSide(TStyle& s, int aSide, const QString& aValue) {
  // The words may come in any order: each is tried as a style, then as a width, then as a colour.
  // "1px solid red" sets all three, and a word that is none of them is passed over.
  for (const QString& part : aValue.simplified().split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const ThtBorderStyle style = BorderStyleOf(part, ok);
    THtColor c;
    if (ok) s.BorderStyle[static_cast<std::size_t>(aSide)] = style;
    else if (IsBorderWidth(part)) s.BorderWidth[static_cast<std::size_t>(aSide)] = part;
    else if (ParseCssColor(part, c)) s.BorderColor[static_cast<std::size_t>(aSide)] = c;
  }
}

// aParentPx is the size of the parent, not of the element itself, so relative sizes do not build
// on an earlier declaration for the same element. aOk is false when the size is not above zero,
// and the callers then keep the size they had.
double FontSizePx(const QString& aValue, double aParentPx, bool& aOk) {
  static const QHash<QString, double> keywords{{QStringLiteral("xx-small"), 9}, {QStringLiteral("x-small"), 10},
                                               {QStringLiteral("small"), 13},   {QStringLiteral("medium"), 16},
                                               {QStringLiteral("large"), 18},   {QStringLiteral("x-large"), 24},
                                               {QStringLiteral("xx-large"), 32}};
  const QString v = aValue.trimmed().toLower();
  aOk = true;
  if (keywords.contains(v)) return keywords.value(v);
  // The relative words move by a factor of 1.2: "larger" makes 19.2 of 16.
  if (v == u"smaller") return aParentPx / 1.2;
  if (v == u"larger") return aParentPx * 1.2;
  const int px = CssLength(v, false, aParentPx, aParentPx, aParentPx / 2, -1, ScreenPixelsPerInch);
  aOk = px > 0;
  // Capped, so that a huge length in a page cannot reach the font.
  return std::min(px, 2000);
}

QString FirstFamily(const QString& aValue) {
  // Just the first family of the list is used; the alternatives after the comma are dropped.
  // Quotes come off, and three generic names are replaced by fonts that can be asked for by name.
  // The result may be empty, which ApplyDecl checks before it takes it.
  QString family = aValue.section(u',', 0, 0).trimmed();
  if (family.size() >= 2 && (family.startsWith(u'"') || family.startsWith(u'\'')))
    family = family.mid(1, family.size() - 2);
  const QString lower = family.toLower();
  if (lower == u"serif") return QStringLiteral("Times New Roman");
  if (lower == u"sans-serif") return QStringLiteral("Arial");
  if (lower == u"monospace") return QStringLiteral("Courier New");
  return family;
}

// An unknown word leaves aStyle untouched. ApplyDecl depends on this when it feeds in the words of
// "list-style" one by one: in "square inside" the second word changes nothing.
bool BulletStyleOf(const QString& aValue, ThtBulletStyle& aStyle) {
  static const QHash<QString, ThtBulletStyle> types{{QStringLiteral("disc"), ThtBulletStyle::lbDisc},
                                                    {QStringLiteral("circle"), ThtBulletStyle::lbCircle},
                                                    {QStringLiteral("square"), ThtBulletStyle::lbSquare},
                                                    {QStringLiteral("decimal"), ThtBulletStyle::lbDecimal},
                                                    {QStringLiteral("lower-alpha"), ThtBulletStyle::lbLowerAlpha},
                                                    {QStringLiteral("lower-latin"), ThtBulletStyle::lbLowerAlpha},
                                                    {QStringLiteral("upper-alpha"), ThtBulletStyle::lbUpperAlpha},
                                                    {QStringLiteral("upper-latin"), ThtBulletStyle::lbUpperAlpha},
                                                    {QStringLiteral("lower-roman"), ThtBulletStyle::lbLowerRoman},
                                                    {QStringLiteral("upper-roman"), ThtBulletStyle::lbUpperRoman},
                                                    {QStringLiteral("none"), ThtBulletStyle::lbNone}};
  const auto it = types.constFind(aValue.trimmed().toLower());
  if (it == types.constEnd()) return false;
  aStyle = *it;
  return true;
}

// An unknown word gives aDefault. ApplyDecl passes NoJustify for it, to tell a word it does not
// know from a stated alignment.
ThtJustify JustifyOf(const QString& aValue, ThtJustify aDefault) {
  const QString v = aValue.trimmed().toLower();
  if (v == u"left") return ThtJustify::Left;
  if (v == u"center" || v == u"middle") return ThtJustify::Centered;
  if (v == u"right") return ThtJustify::Right;
  if (v == u"justify") return ThtJustify::FullJustify;
  return aDefault;
}

// Takes the words of the CSS property and of the old align and valign attributes alike. "left" and
// "right" are among them because AddImage reads an image's align attribute through here and makes
// it float for these two.
ThtAlignmentStyle VAlignOf(const QString& aValue) {
  const QString v = aValue.trimmed().toLower();
  if (v == u"top" || v == u"text-top") return ThtAlignmentStyle::ATop;
  if (v == u"middle" || v == u"center" || v == u"absmiddle") return ThtAlignmentStyle::AMiddle;
  if (v == u"bottom" || v == u"text-bottom" || v == u"absbottom") return ThtAlignmentStyle::ABottom;
  if (v == u"baseline") return ThtAlignmentStyle::ABaseline;
  if (v == u"left") return ThtAlignmentStyle::ALeft;
  if (v == u"right") return ThtAlignmentStyle::ARight;
  return ThtAlignmentStyle::ANone;
}

// Writes one declaration into s and overwrites what was there, so the order of the calls is the
// cascade. Property names are compared in lower case and must arrive that way. aParentFontPx is
// the base for relative font sizes. A property that is not known here changes nothing.
void ApplyDecl(TStyle& s, const TCssDecl& d, double aParentFontPx) {
  const QString& p = d.Property;
  const QString& v = d.Value;
  const QString lv = v.toLower();
  THtColor c;
  bool ok = false;
  // A name that does not end in top, right or bottom counts as left, so this must be called with
  // names that do carry a side.
  auto side = [](const QString& aName) {
    if (aName.endsWith(QLatin1String("-top"))) return 0;
    if (aName.endsWith(QLatin1String("-right"))) return 1;
    if (aName.endsWith(QLatin1String("-bottom"))) return 2;
    return 3;
  };
  // The length stays text because the font size may still change: with "margin: 1em; font-size:
  // 20px" FillBox later makes the margin 20 pixels.
  auto lengthValue = [](const QString& aValue) -> TMargVariant {
    const QString t = aValue.trimmed().toLower();
    if (t == u"auto") return AutoMargin;
    return t;
  };
  if (p == u"color") {
    // A colour of none is refused for text, which then keeps the inherited colour, while a
    // background accepts it.
    if (ParseCssColor(v, c) && c != htClNone) s.Color = c;
  } else if (p == u"background-color") {
    if (ParseCssColor(v, c)) s.Background = c;
  } else if (p == u"background") {
    ApplyBackground(s, v);
  } else if (p == u"background-image") {
    s.BgImage = UrlOf(v);
  } else if (p == u"background-position") {
    ApplyBackgroundPosition(s, v);
  } else if (p == u"background-repeat" || p == u"background-attachment") {
    ApplyBackground(s, v);
  } else if (p == u"font-family") {
    const QString family = FirstFamily(v);
    if (!family.isEmpty()) s.FontName = family;
  } else if (p == u"font-size") {
    const double px = FontSizePx(v, aParentFontPx, ok);
    if (ok) s.FontPx = px;
  } else if (p == u"font-weight") {
    // A word that is not a number counts as 0, so "normal" ends below 600 and switches bold off.
    s.Bold = lv == u"bold" || lv == u"bolder" || lv.toInt() >= 600;
  } else if (p == u"font-style") {
    s.Italic = lv == u"italic" || lv == u"oblique";
  } else if (p == u"font") {
    const QStringList parts = v.simplified().split(u' ', Qt::SkipEmptyParts);
    // Words are read from the left until a size ends the list. In "bold 12px/1.5 Arial, serif" the
    // first word sets bold, "12px/1.5" loses its line height and sets the size, and what follows
    // it is the family list, of which Arial is taken.
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const QString part = parts[i].toLower();
      if (part == u"bold") s.Bold = true;
      else if (part == u"italic" || part == u"oblique") s.Italic = true;
      else if (part == u"normal") continue;
      else if (part[0].isDigit() || part.contains(QLatin1String("small")) || part.contains(QLatin1String("large")) ||
               part == u"medium") {
        const double px = FontSizePx(part.section(u'/', 0, 0), aParentFontPx, ok);
        if (ok) s.FontPx = px;
        if (ok && part[0].isDigit() && part.size() == 3 && part.endsWith(QLatin1String("00")))
          s.Bold = part.toInt() >= 600;
        // A three-digit number ending in 00, such as 700, is a weight and does not end the loop.
        // It may have passed as a size just above, but the real size that follows in the value
        // replaces it.
        if (ok && !(part.size() == 3 && part.endsWith(QLatin1String("00")))) {
          const QString family = FirstFamily(parts.mid(i + 1).join(u' '));
          if (!family.isEmpty()) s.FontName = family;
          break;
        }
      }
    }
  } else if (p == u"text-decoration" || p == u"text-decoration-line") {
    // "none" is handled first so that it clears what was inherited before anything else in the
    // same value is set. A value without it adds to the inherited lines: "underline" leaves an
    // inherited strike-through in place.
    if (lv.contains(QLatin1String("none"))) s.Underline = s.Strike = false;
    if (lv.contains(QLatin1String("underline"))) s.Underline = true;
    if (lv.contains(QLatin1String("line-through"))) s.Strike = true;
  } else if (p == u"text-align") {
    // Goes back to an unstated alignment: with AlignSet false, CurrentSection starts a
    // right-to-left paragraph at the right.
    if (lv.trimmed() == u"start") {
      s.Align = ThtJustify::Left;
      s.AlignSet = false;
    } else {
      const ThtJustify align = JustifyOf(v, ThtJustify::NoJustify);
      if (align != ThtJustify::NoJustify) {
        s.Align = align;
        s.AlignSet = true;
      }
    }
  } else if (p == u"text-indent") {
    s.TextIndent = lv;
  } else if (p == u"vertical-align") {
    // "sub" and "super" change how the element's text is set and go to the run style. The other
    // words place a box or a cell and go to VAlign.
    if (lv == u"sub") s.Script = ThtScript::SubSc;
    else if (lv == u"super") s.Script = ThtScript::SupSc;
    else s.VAlign = VAlignOf(lv);
  } else if (p == u"float") {
    s.Float = lv == u"left"    ? ThtAlignmentStyle::ALeft
              : lv == u"right" ? ThtAlignmentStyle::ARight
                               : ThtAlignmentStyle::ANone;
  } else if (p == u"display") {
    if (lv == u"none") s.Hidden = true;
    else if (lv == u"block" || lv == u"list-item") s.Display = TDisplay::Block;
    else if (lv.startsWith(QLatin1String("inline"))) s.Display = TDisplay::Inline;
  } else if (p == u"visibility") {
    // hidden content still takes its place; kept.
  } else if (p == u"direction") {
    if (lv == u"rtl") s.Dir = ThtDirection::RightToLeft;
    else if (lv == u"ltr") s.Dir = ThtDirection::LeftToRight;
  } else if (p == u"white-space") {
    // The two flags are separate: "pre" sets both, "nowrap" just the second, and "pre-wrap" just
    // the first, so its spaces are kept while its lines still wrap.
    s.Pre = lv.startsWith(QLatin1String("pre"));
    s.NoWrap = lv == u"pre" || lv == u"nowrap";
  } else if (p == u"list-style-type" || p == u"list-style") {
    for (const QString& part : lv.simplified().split(u' ', Qt::SkipEmptyParts)) BulletStyleOf(part, s.ListStyle);
  } else if (p == u"margin") {
    const auto sides = FourSides(v);
    for (int i = 0; i < 4; ++i)
      if (!sides[static_cast<std::size_t>(i)].isEmpty())
        s.Margin[static_cast<std::size_t>(i)] = lengthValue(sides[static_cast<std::size_t>(i)]);
  } else if (p.startsWith(QLatin1String("margin-"))) {
    s.Margin[static_cast<std::size_t>(side(p))] = lengthValue(v);
  } else if (p == u"padding") {
    const auto sides = FourSides(v);
    for (int i = 0; i < 4; ++i)
      if (!sides[static_cast<std::size_t>(i)].isEmpty())
        s.Padding[static_cast<std::size_t>(i)] = lengthValue(sides[static_cast<std::size_t>(i)]);
    s.ExplicitPadding = true;
  } else if (p.startsWith(QLatin1String("padding-"))) {
    s.Padding[static_cast<std::size_t>(side(p))] = lengthValue(v);
    s.ExplicitPadding = true;
  } else if (p == u"border") {
    for (int i = 0; i < 4; ++i) ApplyBorderSide(s, i, v);
  } else if (p == u"border-width" || p == u"border-style" || p == u"border-color") {
    const auto sides = FourSides(v);
    for (int i = 0; i < 4; ++i) {
      const QString& part = sides[static_cast<std::size_t>(i)];
      if (part.isEmpty()) continue;
      if (p == u"border-width") s.BorderWidth[static_cast<std::size_t>(i)] = part;
      else if (p == u"border-style") s.BorderStyle[static_cast<std::size_t>(i)] = BorderStyleOf(part, ok);
      else if (ParseCssColor(part, c)) s.BorderColor[static_cast<std::size_t>(i)] = c;
    }
  } else if (p == u"border-top" || p == u"border-right" || p == u"border-bottom" || p == u"border-left") {
    ApplyBorderSide(s, side(p), v);
  } else if (p.startsWith(QLatin1String("border-")) &&
             (p.endsWith(QLatin1String("-width")) || p.endsWith(QLatin1String("-style")) ||
              p.endsWith(QLatin1String("-color")))) {
    // For "border-top-width" the part before the last dash is "border-top", which gives side 0.
    // Names with something else in front, such as "border-image-width", are left here, since the
    // side lookup would take them for the left side.
    const QString name = p.left(p.lastIndexOf(u'-'));
    if (name != u"border-top" && name != u"border-right" && name != u"border-bottom" && name != u"border-left") return;
    const int i = side(name);
    if (p.endsWith(QLatin1String("-width"))) s.BorderWidth[static_cast<std::size_t>(i)] = v;
    else if (p.endsWith(QLatin1String("-style"))) s.BorderStyle[static_cast<std::size_t>(i)] = BorderStyleOf(v, ok);
    else if (ParseCssColor(v, c)) s.BorderColor[static_cast<std::size_t>(i)] = c;
  } else if (p == u"border-spacing") {
    s.BorderSpacing = v;
  } else if (p == u"width") {
    s.Width = lv;
  } else if (p == u"height") {
    s.Height = lv;
  } else if (p == u"page-break-inside" || p == u"break-inside") {
    s.KeepIntact = lv == u"avoid";
  }
}

// Lists, list items, rules, tables and the body are not in this set; Compute adds them by their
// own flags when it chooses the display.
bool IsBlockTag(const QString& t) {
  static const QSet<QString> tags{QStringLiteral("address"),    QStringLiteral("article"), QStringLiteral("aside"),
                                  QStringLiteral("blockquote"), QStringLiteral("center"),  QStringLiteral("dd"),
                                  QStringLiteral("details"),    QStringLiteral("dialog"),  QStringLiteral("div"),
                                  QStringLiteral("dl"),         QStringLiteral("dt"),      QStringLiteral("fieldset"),
                                  QStringLiteral("figcaption"), QStringLiteral("figure"),  QStringLiteral("footer"),
                                  QStringLiteral("form"),       QStringLiteral("h1"),      QStringLiteral("h2"),
                                  QStringLiteral("h3"),         QStringLiteral("h4"),      QStringLiteral("h5"),
                                  QStringLiteral("h6"),         QStringLiteral("header"),  QStringLiteral("hgroup"),
                                  QStringLiteral("main"),       QStringLiteral("nav"),     QStringLiteral("p"),
                                  QStringLiteral("pre"),        QStringLiteral("section"), QStringLiteral("summary"),
                                  QStringLiteral("legend"),     QStringLiteral("listing"), QStringLiteral("xmp"),
                                  QStringLiteral("plaintext"),  QStringLiteral("caption"), QStringLiteral("noframes"),
                                  QStringLiteral("frameset"),   QStringLiteral("tr"),      QStringLiteral("td"),
                                  QStringLiteral("th"),         QStringLiteral("thead"),   QStringLiteral("tbody"),
                                  QStringLiteral("tfoot")};
  return tags.contains(t);
}

bool IsListTag(const QString& t) { return t == u"ul" || t == u"ol" || t == u"dir" || t == u"menu"; }

// EnterElement returns at once for these, so nothing below them is walked. Two kinds are still
// read by other ways: CollectStyleSheets goes through the tree itself and finds style elements,
// and the branch for select looks up its options directly.
bool IsSkippedTag(const QString& t) {
  static const QSet<QString> tags{
      QStringLiteral("head"),     QStringLiteral("script"), QStringLiteral("style"),  QStringLiteral("title"),
      QStringLiteral("template"), QStringLiteral("meta"),   QStringLiteral("link"),   QStringLiteral("base"),
      QStringLiteral("noscript"), QStringLiteral("object"), QStringLiteral("embed"),  QStringLiteral("applet"),
      QStringLiteral("iframe"),   QStringLiteral("map"),    QStringLiteral("area"),   QStringLiteral("param"),
      QStringLiteral("colgroup"), QStringLiteral("col"),    QStringLiteral("option"), QStringLiteral("optgroup"),
      QStringLiteral("datalist"), QStringLiteral("svg"),    QStringLiteral("math"),   QStringLiteral("audio"),
      QStringLiteral("video"),    QStringLiteral("canvas"), QStringLiteral("frame")};
  return tags.contains(t);
}

// The elements the cascade and the walk tell apart by name, in the order of kTagNames; every
// other name is Other.
// clang-format off
enum class TTag : std::uint8_t {
  // Being 0, this is also the start of the numbering: name i of kTagNames has the value i + 1. H1
  // to H6 must stay next to each other in this order, because Compute uses their distance from H1
  // as an index.
  Other,
  A, Address, B, Big, Blockquote, Body, Br, Button, Caption, Center, Cite, Code, Dd, Del, Dfn, Dir, Dl, Dt, Em,
  Figure, Font, H1, H2, H3, H4, H5, H6, Hr, Html, I, Img, Input, Ins, Kbd, Li, Listing, Menu, Ol, P, Plaintext, Pre,
  S, Samp, Select, Small, Strike, Strong, Sub, Sup, Table, Td, Textarea, Th, Tt, U, Ul, Var, Xmp
};
// The assertion below compares just the number of names with the last enumerator. A missing name
// is caught, two names in the wrong order are not.
constexpr const char16_t* kTagNames[] = {
    u"a", u"address", u"b", u"big", u"blockquote", u"body", u"br", u"button", u"caption", u"center", u"cite",
    u"code", u"dd", u"del", u"dfn", u"dir", u"dl", u"dt", u"em", u"figure", u"font", u"h1", u"h2", u"h3", u"h4",
    u"h5", u"h6", u"hr", u"html", u"i", u"img", u"input", u"ins", u"kbd", u"li", u"listing", u"menu", u"ol", u"p",
    u"plaintext", u"pre", u"s", u"samp", u"select", u"small", u"strike", u"strong", u"sub", u"sup", u"table", u"td",
    u"textarea", u"th", u"tt", u"u", u"ul", u"var", u"xmp"};
// clang-format on
static_assert(std::size(kTagNames) == static_cast<std::size_t>(TTag::Xmp));

// An element's name with what the walk asks of it, worked out once for each name.
struct TTagName {
  QString Name;
  TTag Tag = TTag::Other;
  bool Block = false;    // a block by default
  bool List = false;     // a list container
  bool Skipped = false;  // left out with its content
};

// The flags are looked up by name apart from the enumeration, so an element may be Other and still
// be a block: "div" has no enumerator and has Block set.
TTagName NamedTag(const QString& aName) {
  static const QHash<QString, TTag> tags = [] {
    QHash<QString, TTag> map;
    for (std::size_t i = 0; i < std::size(kTagNames); ++i)
      map.insert(QString::fromUtf16(kTagNames[i]), static_cast<TTag>(i + 1));
    return map;
  }();
  return {aName, tags.value(aName, TTag::Other), IsBlockTag(aName), IsListTag(aName), IsSkippedTag(aName)};
}

TTagName TagName(const GumboNode* aNode) {
  const GumboElement& e = aNode->v.element;
  // Names the parser knows are found by its tag number. Others, such as custom elements, have to
  // be read from the source text of their tag.
  if (e.tag != GUMBO_TAG_UNKNOWN && e.tag < GUMBO_TAG_LAST) {
    // Each known name is made once: an element takes a shared copy.
    static const std::vector<TTagName> known = [] {
      std::vector<TTagName> names;
      names.reserve(GUMBO_TAG_LAST);
      for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag)
        names.push_back(NamedTag(QString::fromUtf8(GumboApi().gumbo_normalized_tagname(static_cast<GumboTag>(tag)))));
      return names;
    }();
    return known[static_cast<std::size_t>(e.tag)];
  }
  // Works on a copy, as the call below narrows the piece in place from the whole tag to its name:
  // for "<My-Tag a=1>" that is "My-Tag", which is then made lower case to match style rules.
  GumboStringPiece piece = e.original_tag;
  GumboApi().gumbo_tag_from_original_text(&piece);
  return NamedTag(QString::fromUtf8(piece.data, static_cast<qsizetype>(piece.length)).toLower());
}

// A legacy "<font size>" to pixels.
double LegacyFontSize(const QString& aValue, double aParentPx) {
  static const double sizes[] = {10, 13, 16, 18, 24, 32, 48};
  const QString v = aValue.trimmed();
  bool ok = false;
  const int n = v.toInt(&ok);
  if (!ok) return aParentPx;
  // A signed number is a step from size 3 and not from the parent's size: "+1" gives 4, which is
  // 18 pixels, and "-2" gives 1, which is 10. An unsigned "5" gives 24, and "0" is raised to 1.
  // Text that is no number keeps the parent's size.
  const int step = std::clamp(n, -7, 7);  // "+2147483647" is as large as "+7"
  return sizes[std::clamp(v.startsWith(u'+') || v.startsWith(u'-') ? step + 3 : step, 1, 7) - 1];
}

struct TCellTask;

// One element being walked: its style and where its content goes.
struct TFrame {
  const GumboNode* Node = nullptr;
  // The next child to visit. The walk leaves the frame to work through a child's subtree and goes
  // on from here when the child's frame is gone.
  unsigned Next = 0;
  TRunStyle Style;
  // Where sections and child blocks of this content are appended. An inline element shares its
  // parent's list, which is how its text runs on in the same section.
  TSectionList* Container = nullptr;
  TBlock* Block = nullptr;
  int Depth = 0;                                      // blocks above the content
  TFontObj* Font = nullptr;                           // made when text is added under this frame
  bool ClosesSection = false;                         // a block boundary at its end
  int ListLevel = 0;                                  // enclosing list blocks
  int ListCounter = 0;                                // the counter of a list element
  // An index and not a pointer, because the stack is a vector and its frames move when it grows.
  int ListFrame = -1;                                 // index of the nearest enclosing list element
  ThtDirection BlockDir = ThtDirection::Unspecified;  // of the nearest block: its sections' direction
  bool BlockNoWrap = false;                           // and whether they wrap
  QString Url;                                        // the link this content belongs to
  // When this is set, Build takes the frame's work from the list and not from the node's children.
  // The list belongs to FCellLists.
  std::vector<TCellTask>* Cells = nullptr;            // a table's cells still to walk
  std::size_t NextCell = 0;
  bool ContentOnly = false;  // a cell's element: its children only
};

struct TCellTask {
  const GumboNode* Node;
  // Null for the caption, whose content goes to a block in the table's wrapper and not to a cell.
  TCellObj* Cell;
  TRunStyle Style;
};

// Turns one parsed tree into the blocks, sections and objects of a document. Build runs the walk
// with a stack of its own in place of recursion, so a deeply nested page does not use up the call
// stack. EnterElement decides for each element whether it makes a block, an object in the text or
// just a new style. The members hold the state of one page, so a builder serves one document.
class TBuilder {
 public:
  TBuilder(ThtDocument& aDoc, const QString& aServerRoot) : FDoc(aDoc), FServerRoot(aServerRoot) {}
  void Build(const GumboNode* aRoot);

 private:
  void CollectStyleSheets(const GumboNode* aRoot);
  TStyle Compute(const GumboNode* aNode, const TTagName& aTag, const TRunStyle& aParent, const TFrame& aParentFrame);
  void Enter(const GumboNode* aNode);
  void EnterElement(const GumboNode* aNode);
  void AddText(const QString& aText);
  // A text node's UTF-8 text.
  void AddText(const char* aUtf8);
  // Text outside preformatted content, its white space collapsed.
  void AddCollapsed(const char16_t* aText, qsizetype aSize);
  TSection* CurrentSection();
  // Ends the paragraph by forgetting it. The section itself stays in its container, and the next
  // text starts a new one.
  void CloseSection() { FSection = nullptr; }
  TFontObj* FontFor(TFrame& aFrame);
  bool IsSymbolFont(const QString& aName);
  template <class T>
  T* NewBlock(const TStyle& s, const QString& aTag, const GumboElement& e);
  void FillBlock(TBlock& aBlock, const TStyle& s, const QString& aTag, const GumboElement& e);
  // The block's box: margins, paddings, borders, background; not its name.
  void FillBox(TBlock& aBlock, const TStyle& s);
  void AddId(const GumboElement& e, TIDObject* aBlockOrNull);
  void AddAnchor(const QString& aName);
  void StartTable(const GumboNode* aNode, TFrame& aFrame, const TStyle& s);
  void AddImage(const GumboElement& e, const TStyle& s);
  void AddFormControl(const QString& aValue);
  QString WithServerRoot(const QString& aUrl) const;
  // The reference is good until the stack next grows; code that pushes a frame must not use an
  // earlier one afterwards.
  TFrame& Top() { return FStack.back(); }

  ThtDocument& FDoc;
  QString FServerRoot;
  TCssSheet FSheet;
  std::vector<TFrame> FStack;
  // Each list is allocated by itself, so the pointers held in frames stay valid when a nested
  // table adds another list.
  std::vector<std::unique_ptr<std::vector<TCellTask>>> FCellLists;
  TSection* FSection = nullptr;
  // The list that holds the open section. Text may continue the section just while the top frame
  // still writes to this same list.
  TSectionList* FSectionContainer = nullptr;
  // Gives sections their start and anchors their place, so whatever adds text or an object to a
  // section has to move it on.
  int FChPos = 0;  // characters so far in the document
  bool FBodyDone = false;
  int FMaxDepth = 256;
  // Places the page's tables may take beyond four a cell, all tables together.
  std::int64_t FSlackPlaces = 10000;
  std::int64_t FFlattened = 0;  // blocks joined to an ancestor at the nesting limit
  const GumboNode* FFirstFlattened = nullptr;
  // The last font name asked about and whether it is a symbol font: most fonts of a page share a name.
  QString FLastFontName;
  bool FLastSymbolFont = false;
  // Buffers of AddText, kept from text to text.
  QString FDecoded, FCollapsed;
};

QString TBuilder::WithServerRoot(const QString& aUrl) const {
  if (FServerRoot.isEmpty() || aUrl.isEmpty()) return aUrl;
  // The leading slash is dropped, so the root must bring its own at its end: root "R/" and
  // "/img/a.png" give "R/img/a.png". An address starting with "//" names a host and stays as it
  // is, as does a relative one.
  if (aUrl.startsWith(u'/') && !aUrl.startsWith(QLatin1String("//"))) return FServerRoot + aUrl.mid(1);
  return aUrl;
}

void TBuilder::CollectStyleSheets(const GumboNode* aRoot) {
  // An explicit stack, as a page may be nested deeply.
  std::vector<const GumboNode*> pending{aRoot};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) continue;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_STYLE) {
      QString text;
      for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
          text += QString::fromUtf8(child->v.text.text);
      }
      // The sheets are added one after another into the same rule set, before any element is
      // styled. A style element near the end of the page therefore also applies to what stands
      // before it.
      FSheet.Parse(text);
      continue;
    }
    // Pushed from last to first, so that they are popped in page order. The sheets must be parsed
    // in that order for later rules to come after earlier ones.
    for (unsigned i = children.length; i > 0; --i)
      pending.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
  }
}

TStyle TBuilder::Compute(const GumboNode* aNode, const TTagName& t, const TRunStyle& aParent,
                         const TFrame& aParentFrame) {
  const GumboElement& e = aNode->v.element;
  // Builds the style in layers, each overwriting the one before: inherited values, the tag's
  // defaults, presentational attributes, the page's rules and the inline style. Steps must not be
  // moved across one another without changing which of them wins.
  TStyle s = TStyle::InheritedFrom(aParent);
  const double parentPx = aParent.FontPx;
  // User-agent defaults.
  if (t.Block || t.List || t.Tag == TTag::Li || t.Tag == TTag::Hr || t.Tag == TTag::Table || t.Tag == TTag::Body)
    s.Display = TDisplay::Block;
  // Factors of the parent's size: in 16-pixel text the first level is 32 pixels. The margins are
  // in ems of the heading itself, so its 0.67em comes to about 21 pixels once FillBox resolves it.
  static const double headingEm[] = {2, 1.5, 1.17, 1, 0.83, 0.67};
  static const char* const headingMargin[] = {"0.67em", "0.83em", "1em", "1.33em", "1.67em", "2.33em"};
  if (t.Tag >= TTag::H1 && t.Tag <= TTag::H6) {
    const int level = static_cast<int>(t.Tag) - static_cast<int>(TTag::H1);
    s.FontPx = parentPx * headingEm[level];
    s.Bold = true;
    s.Margin[0] = s.Margin[2] = QString::fromLatin1(headingMargin[level]);
  } else if (t.Tag == TTag::P || t.Tag == TTag::Dl || t.Tag == TTag::Pre || t.Tag == TTag::Xmp ||
             t.Tag == TTag::Listing) {
    s.Margin[0] = s.Margin[2] = AutoParagraphMargin;
  } else if (t.Tag == TTag::Blockquote || t.Tag == TTag::Figure) {
    s.Margin[0] = s.Margin[2] = AutoParagraphMargin;
    s.Margin[1] = s.Margin[3] = QStringLiteral("40px");
  } else if (t.Tag == TTag::Dd) {
    s.Margin[3] = QStringLiteral("40px");
  } else if (t.List) {
    // A list inside a list has no space above and below. The level is the parent's and does not
    // yet count this list.
    if (aParentFrame.ListLevel == 0) s.Margin[0] = s.Margin[2] = AutoParagraphMargin;
    s.Padding[3] = QStringLiteral("40px");
    // Ordered lists start with numbers at any depth. The others change by depth: a disc outside, a
    // circle in the second level and a square below that.
    if (t.Tag == TTag::Ol) s.ListStyle = ThtBulletStyle::lbDecimal;
    else
      s.ListStyle = aParentFrame.ListLevel == 0   ? ThtBulletStyle::lbDisc
                    : aParentFrame.ListLevel == 1 ? ThtBulletStyle::lbCircle
                                                  : ThtBulletStyle::lbSquare;
  } else if (t.Tag == TTag::Hr) {
    s.Margin[0] = s.Margin[2] = QStringLiteral("0.5em");
  } else if (t.Tag == TTag::Body) {
    s.Margin = {AutoMargin, AutoMargin, AutoMargin, AutoMargin};
  }
  if (t.Tag == TTag::Pre || t.Tag == TTag::Xmp || t.Tag == TTag::Listing || t.Tag == TTag::Plaintext ||
      t.Tag == TTag::Textarea)
    s.Pre = true;
  // Textarea is missing here on purpose of its flags: it keeps its spaces but its lines may wrap.
  if (t.Tag == TTag::Pre || t.Tag == TTag::Xmp || t.Tag == TTag::Listing || t.Tag == TTag::Plaintext) s.NoWrap = true;
  if (t.Tag == TTag::Pre || t.Tag == TTag::Code || t.Tag == TTag::Tt || t.Tag == TTag::Kbd || t.Tag == TTag::Samp ||
      t.Tag == TTag::Xmp || t.Tag == TTag::Listing)
    s.FontName = QStringLiteral("Courier New");
  if (t.Tag == TTag::B || t.Tag == TTag::Strong || t.Tag == TTag::Th || t.Tag == TTag::Dt) s.Bold = true;
  if (t.Tag == TTag::I || t.Tag == TTag::Em || t.Tag == TTag::Cite || t.Tag == TTag::Var || t.Tag == TTag::Dfn ||
      t.Tag == TTag::Address)
    s.Italic = true;
  if (t.Tag == TTag::U || t.Tag == TTag::Ins) s.Underline = true;
  if (t.Tag == TTag::S || t.Tag == TTag::Strike || t.Tag == TTag::Del) s.Strike = true;
  if (t.Tag == TTag::Big) s.FontPx = parentPx * 1.2;
  if (t.Tag == TTag::Small) s.FontPx = parentPx / 1.2;
  if (t.Tag == TTag::Sub || t.Tag == TTag::Sup) {
    s.Script = t.Tag == TTag::Sub ? ThtScript::SubSc : ThtScript::SupSc;
    // Two thirds of the parent's size, so 16 becomes about 10.7. Nested ones shrink again, as each
    // starts from its parent.
    s.FontPx = parentPx * 2 / 3;
  }
  if (t.Tag == TTag::Center || t.Tag == TTag::Th || t.Tag == TTag::Caption) {
    s.Align = ThtJustify::Centered;
    s.AlignSet = true;
  }
  // An anchor without an address is a mere target and looks like the text around it.
  if (t.Tag == TTag::A && HasAttr(e, "href")) {
    // Colours hold blue in the high byte and red in the low one, the reverse of the page's
    // notation.
    s.Color = 0xEE0000;  // #0000EE
    s.Underline = true;
  }
  if (t.Tag == TTag::Td) {
    s.Align = ThtJustify::Left;
    s.AlignSet = false;
  }
  // Presentational attributes.
  THtColor c;
  // Sends an attribute through the same code as the CSS property, so both accept the same values.
  // An empty value is dropped and leaves the default standing.
  auto attrDecl = [&](const char* aProperty, const QString& aValue) {
    if (!aValue.isEmpty()) ApplyDecl(s, {QString::fromLatin1(aProperty), aValue}, parentPx);
  };
  if (HasAttr(e, "bgcolor") && ParseCssColor(Attr(e, "bgcolor"), c)) s.Background = c;
  if (HasAttr(e, "background")) s.BgImage = Attr(e, "background");
  if (t.Tag == TTag::Font) {
    if (ParseCssColor(Attr(e, "color"), c) && c != htClNone) s.Color = c;
    if (HasAttr(e, "face")) s.FontName = FirstFamily(Attr(e, "face"));
    if (HasAttr(e, "size")) s.FontPx = LegacyFontSize(Attr(e, "size"), parentPx);
  }
  if (t.Tag == TTag::Body) {
    if (ParseCssColor(Attr(e, "text"), c) && c != htClNone) s.Color = c;
    // Each name sets both sides. When a page gives both, the second name in the list wins, because
    // it is applied later.
    for (const char* name : {"leftmargin", "marginwidth"})
      if (HasAttr(e, name)) s.Margin[1] = s.Margin[3] = Attr(e, name).toInt();
    for (const char* name : {"topmargin", "marginheight"})
      if (HasAttr(e, name)) s.Margin[0] = s.Margin[2] = Attr(e, name).toInt();
  }
  // On images, tables and rules the attribute places the box and not the text inside it. AddImage
  // and StartTable read it themselves.
  if (HasAttr(e, "align") && t.Tag != TTag::Img && t.Tag != TTag::Table && t.Tag != TTag::Hr)
    attrDecl("text-align", Attr(e, "align"));
  if (HasAttr(e, "dir")) attrDecl("direction", Attr(e, "dir").trimmed().toLower());
  if (HasAttr(e, "valign")) s.VAlign = VAlignOf(Attr(e, "valign"));
  if (t.Tag == TTag::Img || t.Tag == TTag::Td || t.Tag == TTag::Th || t.Tag == TTag::Table || t.Tag == TTag::Hr) {
    attrDecl("width", Attr(e, "width"));
    attrDecl("height", Attr(e, "height"));
  }
  // The single letters differ by case, "a" against "A", so they are compared as written. Anything
  // else is tried as a CSS name.
  if ((t.Tag == TTag::Ul || t.Tag == TTag::Ol || t.Tag == TTag::Li) && HasAttr(e, "type")) {
    const QString type = Attr(e, "type");
    if (type == u"1") s.ListStyle = ThtBulletStyle::lbDecimal;
    else if (type == u"a") s.ListStyle = ThtBulletStyle::lbLowerAlpha;
    else if (type == u"A") s.ListStyle = ThtBulletStyle::lbUpperAlpha;
    else if (type == u"i") s.ListStyle = ThtBulletStyle::lbLowerRoman;
    else if (type == u"I") s.ListStyle = ThtBulletStyle::lbUpperRoman;
    else BulletStyleOf(type, s.ListStyle);
  }
  // The page's rules, then the inline style.
  if (!FSheet.IsEmpty()) {
    // The class attribute may name several classes, separated by any white space. Each matching
    // rule overwrites what earlier ones set, so the order in which they are returned decides
    // between them.
    const QStringList classes = Attr(e, "class").simplified().split(u' ', Qt::SkipEmptyParts);
    for (const TCssRule* rule : FSheet.Matching(t.Name, classes, Attr(e, "id")))
      for (const TCssDecl& d : rule->Decls) ApplyDecl(s, d, parentPx);
  }
  if (HasAttr(e, "style"))
    for (const TCssDecl& d : ParseCssDeclarations(Attr(e, "style"))) ApplyDecl(s, d, parentPx);
  // A border without a colour takes the text colour. This has to come after the last layer, since
  // any of them may still change the text colour.
  for (auto& color : s.BorderColor)
    if (color == htClNone) color = s.Color;
  // Repeated after the page's rules, so that a display property cannot make these two inline.
  if (t.Tag == TTag::Body || t.Tag == TTag::Html) s.Display = TDisplay::Block;
  return s;
}

bool TBuilder::IsSymbolFont(const QString& aName) {
  // The answer for the last name is kept, which saves the lower-casing while one font goes on.
  // Both members must be changed together.
  if (aName != FLastFontName) {
    const QString lower = aName.toLower();
    FLastSymbolFont = lower == u"symbol" || lower.startsWith(QLatin1String("wingdings")) || lower == u"webdings";
    FLastFontName = aName;
  }
  return FLastSymbolFont;
}

// Makes the frame's font at its first use and returns the same one afterwards. Sections compare
// font pointers to see whether a new font run begins, so one frame must not get two. The document
// owns the font; the frame keeps a plain pointer.
TFontObj* TBuilder::FontFor(TFrame& aFrame) {
  if (aFrame.Font) return aFrame.Font;
  const TRunStyle& s = aFrame.Style;
  auto font = std::make_unique<TFontObj>();
  font->TheFont.Name = s.FontName;
  // Pixels to points, at the screen's resolution.
  font->TheFont.Size = s.FontPx * 72.0 / ScreenPixelsPerInch;
  font->TheFont.Style = (s.Bold ? fsBold : 0u) | (s.Italic ? fsItalic : 0u) | (s.Underline ? fsUnderline : 0u) |
                        (s.Strike ? fsStrikeOut : 0u);
  font->TheFont.Color = s.Color;
  // An inline element's own background is its text's background.
  font->TheFont.BGColor = aFrame.ClosesSection ? htClNone : s.Background;
  if (IsSymbolFont(s.FontName)) font->TheFont.Charset = 2;
  for (TFontInfo& info : font->FIArray) info = {font->TheFont.Color, font->TheFont.BGColor, s.Underline};
  font->SScript = s.Script;
  font->UrlTarget.URL = aFrame.Url;
  aFrame.Font = font.get();
  FDoc.FontObjs.push_back(std::move(font));
  return aFrame.Font;
}

TSection* TBuilder::CurrentSection() {
  TFrame& f = Top();
  // The open section is continued just when the top frame writes to the list it is in. Otherwise a
  // new one is appended, with its alignment, direction and wrapping taken from the frame as it is
  // now; later frames that add to it do not change them.
  if (FSection && FSectionContainer == f.Container) return FSection;
  auto section = std::make_unique<TSection>();
  section->OwnerBlock = f.Block;
  section->StartCurs = FChPos;
  // Without a stated alignment a right-to-left paragraph starts at the right.
  section->Justify = f.BlockDir == ThtDirection::RightToLeft && !f.Style.AlignSet ? ThtJustify::Right : f.Style.Align;
  section->Direction = f.BlockDir;
  section->NoWrap = f.BlockNoWrap;
  // The first line of a block is indented.
  if (!f.Style.TextIndent.isEmpty() && f.Container->empty())
    section->FirstLineIndent =
        CssLength(f.Style.TextIndent, false, 0, f.Style.FontPx, f.Style.FontPx / 2, 0, ScreenPixelsPerInch);
  FSection = section.get();
  // Set together with FSection, as the test above needs both to belong to one section.
  FSectionContainer = f.Container;
  f.Container->push_back(std::move(section));
  return FSection;
}

// Adds text to the top frame's content. Preformatted text becomes one section a line, with its
// spaces kept. Other text goes to AddCollapsed. An empty string in preformatted content has a
// meaning of its own: it asks for a blank line.
void TBuilder::AddText(const QString& aText) {
  TFrame& f = Top();
  QString text = aText;
  if (f.Style.Pre) {
    // The pair is replaced first, or it would count as two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    // "a\n\nb" makes three sections. The first break closes "a". At the second no section is open,
    // so a blank one is made and closed, and then "b" starts its own. A single break at the very
    // end closes the line and adds nothing.
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        // A line break of preformatted text: an empty line keeps its place.
        if (!FSection || FSection->FBuff.isEmpty()) AddText(QString());
        CloseSection();
      }
      if (lines[i].isEmpty()) continue;
      TSection* section = CurrentSection();
      TFontObj* font = FontFor(f);
      // Fonts lists where each font begins. Text in the same font as the last entry adds no entry,
      // so adjoining pieces form one font run.
      if (section->Fonts.empty() || section->Fonts.back().second != font)
        section->Fonts.emplace_back(static_cast<int>(section->FBuff.size()), font);
      section->FBuff += lines[i];
      FChPos += static_cast<int>(lines[i].size());
    }
    if (aText.isEmpty()) {
      TSection* section = CurrentSection();
      if (section->FBuff.isEmpty()) {
        section->Fonts.emplace_back(0, FontFor(f));
        // A blank line holds this one character, so that later tests for an empty section do not
        // take it for unused.
        section->FBuff = QString(QChar(8));
      }
    }
    return;
  }
  AddCollapsed(reinterpret_cast<const char16_t*>(text.constData()), text.size());
}

void TBuilder::AddText(const char* aUtf8) {
  // Preformatted text has to be split into lines, which the other version does on a string.
  if (Top().Style.Pre) {
    AddText(QString::fromUtf8(aUtf8));
    return;
  }
  // Decoded into a buffer kept from text to text: a text node costs no string of its own.
  static const QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
  QStringDecoder decoder(QStringDecoder::Utf8, flags);
  const QByteArrayView bytes(aUtf8);
  const qsizetype need = decoder.requiredSpace(bytes.size());
  // Grows by at least double and is not cut back, so the number of reallocations stays small over
  // many texts. What follows the decoded characters is left from earlier texts; the size computed
  // below marks the end.
  if (FDecoded.size() < need) FDecoded.resize(std::max(need, 2 * FDecoded.size()));
  QChar* const start = FDecoded.data();
  const qsizetype size = decoder.appendToBuffer(start, bytes) - start;
  AddCollapsed(reinterpret_cast<const char16_t*>(start), size);
}

void TBuilder::AddCollapsed(const char16_t* aText, qsizetype aSize) {
  TFrame& f = Top();
  // Written through the raw buffers: the text is neither copied nor checked for every character.
  if (FCollapsed.size() < aSize) FCollapsed.resize(std::max(aSize, 2 * FCollapsed.size()));
  char16_t* to = reinterpret_cast<char16_t*>(FCollapsed.data());
  qsizetype length = 0;
  // Starts as if a space had just been written when the section is new, empty or ends in one.
  // Leading spaces are dropped that way, and "a " followed by " b" in another element still gives
  // one space between them.
  bool space = FSection && FSectionContainer == f.Container
                   ? (FSection->FBuff.isEmpty() || FSection->FBuff.endsWith(u' '))
                   : true;
  for (qsizetype i = 0; i < aSize; ++i) {
    const char16_t ch = aText[i];
    // The first comparison rules out most characters quickly. A no-break space lies above it and
    // is kept like a letter.
    if (ch <= u' ' && (ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f')) {
      if (!space) to[length++] = u' ';
      space = true;
    } else {
      // The result is never longer than the input, so the buffer sized above is large enough.
      to[length++] = ch;
      space = false;
    }
  }
  // Must come before CurrentSection, which would otherwise start a paragraph for the white space
  // between two blocks.
  if (length == 0) return;
  TSection* section = CurrentSection();
  TFontObj* font = FontFor(f);
  if (section->Fonts.empty() || section->Fonts.back().second != font)
    section->Fonts.emplace_back(static_cast<int>(section->FBuff.size()), font);
  section->FBuff.append(FCollapsed.constData(), length);
  FChPos += static_cast<int>(length);
}

void TBuilder::AddAnchor(const QString& aName) {
  if (aName.isEmpty()) return;
  auto anchor = std::make_unique<TChPosObj>();
  // The anchor stands at the number of characters added so far, that is, before whatever text
  // comes next. The name list holds a plain pointer, and the document's other list owns the
  // object.
  anchor->FChPos = FChPos;
  FDoc.IDNameList.emplace_back(aName, anchor.get());
  FDoc.ChPosObjs.push_back(std::move(anchor));
  CurrentSection()->AnchorName = true;
}

void TBuilder::AddId(const GumboElement& e, TIDObject* aBlockOrNull) {
  const QString id = Attr(e, "id");
  if (id.isEmpty()) return;
  // An id on a block leads to the block itself. Without a block it becomes an anchor at the
  // current place in the text.
  if (aBlockOrNull) FDoc.IDNameList.emplace_back(id, aBlockOrNull);
  else AddAnchor(id);
}

void TBuilder::FillBlock(TBlock& b, const TStyle& s, const QString& aTag, const GumboElement& e) {
  // Put together in one buffer.
  const QString classes = Attr(e, "class").simplified(), id = Attr(e, "id");
  QString tagClass;
  tagClass.reserve(aTag.size() + classes.size() + id.size() + 2);
  // Both separators are written even when there is nothing to separate: a div with class "note"
  // and no id gives "div.note#", one with neither gives "div.#".
  tagClass.append(aTag).append(u'.').append(classes).append(u'#').append(id);
  b.TagClass = std::move(tagClass);
  FillBox(b, s);
}

// Resolves the style's box into the block's number arrays. Lengths are measured against the final
// font size, rounded to whole pixels and at least 1. StartTable uses this part alone on a
// temporary block to work out a cell's box.
void TBuilder::FillBox(TBlock& b, const TStyle& s) {
  b.FEmSize = std::max(1, static_cast<int>(std::lround(s.FontPx)));
  b.FExSize = std::max(1, b.FEmSize / 2);
  b.KeepIntact = s.KeepIntact;
  b.BGImage = WithServerRoot(s.BgImage);
  b.PRec = s.BgPos;
  b.MargArray[BackgroundColor] = s.Background;
  // A number passes as it is, the auto marker included, but one below -10000000 means nothing was
  // stated and counts as 0. Text is resolved as a length.
  auto px = [&](const TMargVariant& v) {
    if (const int* i = std::get_if<int>(&v)) return *i == AutoMargin ? AutoMargin : (*i < -10000000 ? 0 : *i);
    return CssLength(std::get<QString>(v), false, 0, b.FEmSize, b.FExSize, 0, ScreenPixelsPerInch);
  };
  static const ThtPropIndices margins[] = {MarginTop, MarginRight, MarginBottom, MarginLeft};
  static const ThtPropIndices paddings[] = {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft};
  static const ThtPropIndices widths[] = {BorderTopWidth, BorderRightWidth, BorderBottomWidth, BorderLeftWidth};
  static const ThtPropIndices colors[] = {BorderTopColor, BorderRightColor, BorderBottomColor, BorderLeftColor};
  static const ThtPropIndices styles[] = {BorderTopStyle, BorderRightStyle, BorderBottomStyle, BorderLeftStyle};
  for (std::size_t i = 0; i < 4; ++i) {
    // MargArrayO keeps the margin and padding as stated, next to the pixel values in MargArray.
    // Border values are the same in both.
    b.MargArrayO[margins[i]] = s.Margin[i];
    b.MargArrayO[paddings[i]] = s.Padding[i];
    b.MargArray[margins[i]] = px(s.Margin[i]);
    // Padding has no auto and cannot be negative, so both become 0.
    b.MargArray[paddings[i]] = std::max(0, px(s.Padding[i]) == AutoMargin ? 0 : px(s.Padding[i]));
    const bool visible = s.BorderStyle[i] != ThtBorderStyle::bssNone;
    // A border without a style has no width, whatever width the page gives. One with a style but
    // no width gets 3 pixels.
    b.MargArray[widths[i]] =
        visible ? (s.BorderWidth[i].isEmpty() ? 3 : BorderWidthPx(s.BorderWidth[i], b.FEmSize)) : 0;
    b.MargArray[colors[i]] = s.BorderColor[i];
    b.MargArray[styles[i]] = static_cast<int>(s.BorderStyle[i]);
    b.MargArrayO[widths[i]] = b.MargArray[widths[i]];
    b.MargArrayO[colors[i]] = b.MargArray[colors[i]];
    b.MargArrayO[styles[i]] = b.MargArray[styles[i]];
    b.HasBorderStyle = b.HasBorderStyle || visible;
  }
  b.MargArrayO[BackgroundColor] = b.MargArray[BackgroundColor];
  if (!s.BorderSpacing.isEmpty()) {
    // One value serves both directions; of two, the first is horizontal.
    const auto parts = s.BorderSpacing.simplified().split(u' ');
    b.MargArray[BorderSpacingHorz] = CssLength(parts[0], false, 0, b.FEmSize, b.FExSize, 0, ScreenPixelsPerInch);
    b.MargArray[BorderSpacingVert] =
        CssLength(parts.size() > 1 ? parts[1] : parts[0], false, 0, b.FEmSize, b.FExSize, 0, ScreenPixelsPerInch);
  }
}

// Appends a new block to the list the top frame writes to, so it is called while that frame still
// stands for the surrounding content. The list owns the block, and the returned pointer is for
// filling it further. The open section is closed, so text after the block does not join the
// paragraph before it.
template <class T>
T* TBuilder::NewBlock(const TStyle& s, const QString& aTag, const GumboElement& e) {
  TFrame& parent = Top();
  auto block = std::make_unique<T>();
  block->OwnerBlock = parent.Block;
  FillBlock(*block, s, aTag, e);
  T* raw = block.get();
  parent.Container->push_back(std::move(block));
  CloseSection();
  return raw;
}

void TBuilder::AddImage(const GumboElement& e, const TStyle& s) {
  auto image = std::make_unique<TImageObj>();
  image->FSource = WithServerRoot(Attr(e, "src").trimmed());
  image->FAlt = Attr(e, "alt");
  // A title attribute counts even when it is empty; without one the alternative text is used.
  image->Title = HasAttr(e, "title") ? Attr(e, "title") : image->FAlt;
  const double em = s.FontPx;
  // A percentage or "auto" leaves the size unset, as there is no width here to measure it against.
  if (!s.Width.isEmpty() && s.Width != u"auto" && !s.Width.endsWith(u'%'))
    image->SpecWidth = std::max(0, CssLength(s.Width, false, 0, em, em / 2, -1, ScreenPixelsPerInch));
  if (!s.Height.isEmpty() && s.Height != u"auto" && !s.Height.endsWith(u'%'))
    image->SpecHeight = std::max(0, CssLength(s.Height, false, 0, em, em / 2, -1, ScreenPixelsPerInch));
  const ThtAlignmentStyle align = HasAttr(e, "align") ? VAlignOf(Attr(e, "align")) : ThtAlignmentStyle::ANone;
  // The style wins over the align attribute, for the vertical place here and for floating below.
  // The attribute floats the image just for "left" and "right".
  image->VertAlign = s.VAlign != ThtAlignmentStyle::ANone ? s.VAlign : align;
  image->FFloating = s.Float != ThtAlignmentStyle::ANone ? s.Float
                     : (align == ThtAlignmentStyle::ALeft || align == ThtAlignmentStyle::ARight)
                         ? align
                         : ThtAlignmentStyle::ANone;
  // A floating image does not sit on a line, so a vertical alignment such as top or middle is
  // dropped.
  if (image->FFloating != ThtAlignmentStyle::ANone && image->VertAlign != ThtAlignmentStyle::ALeft &&
      image->VertAlign != ThtAlignmentStyle::ARight)
    image->VertAlign = ThtAlignmentStyle::ANone;
  image->HSpaceL = image->HSpaceR = std::max(0, Attr(e, "hspace").toInt());
  image->VSpaceT = image->VSpaceB = std::max(0, Attr(e, "vspace").toInt());
  image->OwnerBlock = Top().Block;
  TSection* section = CurrentSection();
  TFrame& f = Top();
  TFontObj* font = FontFor(f);
  if (section->Fonts.empty() || section->Fonts.back().second != font)
    section->Fonts.emplace_back(static_cast<int>(section->FBuff.size()), font);
  // The key is the text length before the placeholder is added, which is the placeholder's own
  // offset. The two lines must stay in this order. The section has a plain pointer; the document
  // owns the image.
  section->Images[static_cast<int>(section->FBuff.size())] = image.get();
  section->FBuff += kObjectChar;
  ++FChPos;
  FDoc.ImageObjs.push_back(std::move(image));
}

void TBuilder::AddFormControl(const QString& aValue) {
  auto control = std::make_unique<TFormControlObj>();
  control->FValue = aValue;
  TSection* section = CurrentSection();
  TFontObj* font = FontFor(Top());
  if (section->Fonts.empty() || section->Fonts.back().second != font)
    section->Fonts.emplace_back(static_cast<int>(section->FBuff.size()), font);
  // Filed under the offset of its placeholder character, in the same way as an image.
  section->FormControls[static_cast<int>(section->FBuff.size())] = control.get();
  section->FBuff += kObjectChar;
  ++FChPos;
  FDoc.FormControlObjs.push_back(std::move(control));
}

QString TextContent(const GumboNode* aNode) {
  QString text;
  std::vector<const GumboNode*> pending{aNode};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      text += QString::fromUtf8(node->v.text.text);
    } else if (node->type == GUMBO_NODE_ELEMENT) {
      const GumboVector& c = node->v.element.children;
      // Pushed from last to first, so that the pieces of text come out in page order.
      for (unsigned i = c.length; i > 0; --i) pending.push_back(static_cast<const GumboNode*>(c.data[i - 1]));
    }
  }
  return text;
}

// Makes the table's blocks, its grid and its cells, but not their content: that is queued as
// tasks, which Build works through after this returns. The table's own frame must already be on
// top of the stack, and aFrame is that frame. Nothing here pushes another one, so the reference
// holds to the end.
void TBuilder::StartTable(const GumboNode* aNode, TFrame& aFrame, const TStyle& s) {
  const GumboElement& e = aNode->v.element;
  // The caption, the rows and their cells, in order.
  const GumboNode* caption = nullptr;
  std::vector<const GumboNode*> rows;
  // The list grows while it is read: it starts with the table and takes in the head, body and foot
  // groups met there. Rows directly under the table come first, then those of the groups, in page
  // order.
  std::vector<const GumboNode*> groups{aNode};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const GumboVector& children = groups[g]->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type != GUMBO_NODE_ELEMENT) continue;
      const GumboTag tag = child->v.element.tag;
      // The first caption counts and later ones are ignored.
      if (tag == GUMBO_TAG_CAPTION && !caption) caption = child;
      else if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT) groups.push_back(child);
      else if (tag == GUMBO_TAG_TR) rows.push_back(child);
    }
  }
  TBlock* outer = nullptr;
  if (caption) {
    auto* wrapper = NewBlock<TTableAndCaptionBlock>(s, QStringLiteral("tablecaption"), e);
    // The wrapper takes the table's margins; the table block inside has none.
    wrapper->Justify = HasAttr(e, "align") ? JustifyOf(Attr(e, "align"), ThtJustify::NoJustify) : ThtJustify::NoJustify;
    outer = wrapper;
  }
  TFrame& frame = Top();
  TSectionList* container = outer ? &outer->DrawList : frame.Container;
  auto tableBlock = std::make_unique<TTableBlock>();
  tableBlock->OwnerBlock = outer ? outer : frame.Block;
  TStyle blockStyle = s;
  // The attribute without a value means a border of 1, and a negative number means none.
  const int border =
      HasAttr(e, "border") ? std::max(0, Attr(e, "border").isEmpty() ? 1 : Attr(e, "border").toInt()) : 0;
  if (border > 0) {
    for (std::size_t i = 0; i < 4; ++i)
      if (blockStyle.BorderStyle[i] == ThtBorderStyle::bssNone && blockStyle.BorderWidth[i].isEmpty()) {
        blockStyle.BorderStyle[i] = ThtBorderStyle::bssOutset;
        blockStyle.BorderWidth[i] = QString::number(border) + QStringLiteral("px");
        blockStyle.BorderColor[i] = 0x808080;
      }
  }
  FillBlock(*tableBlock, blockStyle, QStringLiteral("table"), e);
  if (outer)
    for (auto i : {MarginTop, MarginRight, MarginBottom, MarginLeft}) {
      tableBlock->MargArray[i] = 0;
      tableBlock->MargArrayO[i] = IntNull;
    }
  tableBlock->Justify =
      HasAttr(e, "align") ? JustifyOf(Attr(e, "align"), ThtJustify::NoJustify) : ThtJustify::NoJustify;
  // Auto margins on both sides centre the table, and as this comes later it wins over the align
  // attribute.
  if (std::holds_alternative<int>(s.Margin[1]) && std::get<int>(s.Margin[1]) == AutoMargin &&
      std::holds_alternative<int>(s.Margin[3]) && std::get<int>(s.Margin[3]) == AutoMargin)
    tableBlock->Justify = ThtJustify::Centered;
  if (!s.Width.isEmpty() && s.Width != u"auto") {
    if (s.Width.endsWith(u'%')) {
      tableBlock->AsPercent = true;
      // Percentages are held in tenths: "50%" becomes 500.
      tableBlock->WidthAttr = std::clamp(s.Width.chopped(1).toDouble(), 0.0, 100.0) * 10;
    } else {
      tableBlock->WidthAttr = std::max(0, CssLength(s.Width, false, 0, s.FontPx, s.FontPx / 2, 0, ScreenPixelsPerInch));
    }
  }
  tableBlock->BkColor = s.Background;
  tableBlock->BkGnd = s.Background != htClNone;
  TTableBlock* tb = tableBlock.get();
  container->push_back(std::move(tableBlock));
  CloseSection();
  // With a caption the id leads to the wrapper, so that a jump shows the caption too.
  AddId(e, outer ? static_cast<TIDObject*>(outer) : tb);

  auto table = std::make_unique<THtmlTable>();
  table->OwnerBlock = tb;
  table->BorderWidth = border;
  if (HasAttr(e, "cellpadding")) table->FCellPadding = std::max(0, Attr(e, "cellpadding").toInt());
  if (HasAttr(e, "cellspacing"))
    table->FCellSpacingHorz = table->FCellSpacingVert = std::max(0, Attr(e, "cellspacing").toInt());
  // The CSS property wins over cellspacing. The pixel values were worked out when the block was
  // filled.
  if (!s.BorderSpacing.isEmpty()) {
    table->FCellSpacingHorz = tb->MargArray[BorderSpacingHorz];
    table->FCellSpacingVert = tb->MargArray[BorderSpacingVert];
  }
  table->FBkColor = s.Background;
  table->FBkGnd = s.Background != htClNone;
  THtmlTable* t = table.get();
  tb->DrawList.push_back(std::move(table));

  // The grid: spans clamped to the rows that exist, and its area kept linear in the cells.
  struct TSrcCell {
    const GumboNode* Node;
    int Row, ColSpan, RowSpan;
  };
  std::vector<TSrcCell> cells;
  const int maxColumns = std::max(1, vlx::rtl::ReadLimits().MaxGridColumns);
  const int maxRows = std::max(1, vlx::rtl::ReadLimits().MaxGridRows);
  std::int64_t cutSpans = 0;
  const GumboNode* firstCut = nullptr;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const GumboVector& children = rows[r]->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type != GUMBO_NODE_ELEMENT ||
          (child->v.element.tag != GUMBO_TAG_TD && child->v.element.tag != GUMBO_TAG_TH))
        continue;
      // A span is at most the widest table the stored form reads.
      bool ok = false;
      // Read as a wide number, so that large values can be cut and counted. Text that is no
      // number, zero and negative values give 1. Just a number above the limit is reported.
      const qlonglong asked = Attr(child->v.element, "colspan").toLongLong(&ok);
      const int colSpan = static_cast<int>(std::clamp<qlonglong>(ok ? asked : 1, 1, maxColumns));
      if (ok && asked > maxColumns) {
        ++cutSpans;
        if (!firstCut) firstCut = child;
      }
      int rowSpan =
          static_cast<int>(std::clamp<qlonglong>(Attr(child->v.element, "rowspan").toLongLong(), -1, maxRows));
      // The rows from this one to the end. A span is cut to them: in the third of 5 rows a span of
      // 10 becomes 3, and an attribute of 0 means down to the last row.
      const int rest = static_cast<int>(rows.size() - r);
      rowSpan =
          rowSpan <= 0 ? (HasAttr(child->v.element, "rowspan") && rowSpan == 0 ? rest : 1) : std::min(rowSpan, rest);
      // Rows past the limit: their cells follow in the last row kept.
      const int row = static_cast<int>(std::min<std::size_t>(r, static_cast<std::size_t>(maxRows) - 1));
      // The second cut keeps row plus span within the rows that are kept. The placing below uses
      // that sum as an index without another check.
      cells.push_back({child, row, colSpan, std::min(rowSpan, maxRows - row)});
    }
  }
  if (rows.size() > static_cast<std::size_t>(maxRows)) {
    FDoc.Warnings.Add(
        TReadWarningKind::Truncated, PositionOf(aNode),
        QStringLiteral("A table of %1 rows was cut to %2; the cells of the later rows follow in the last row")
            .arg(rows.size())
            .arg(maxRows));
    // Done after the warning, which needs the full number. From here on rows and grid have the
    // same length.
    rows.resize(static_cast<std::size_t>(maxRows));
  }
  if (cutSpans > 0)
    FDoc.Warnings.Add(
        TReadWarningKind::Truncated, PositionOf(firstCut),
        QStringLiteral("%1 cells spanning more than %2 columns were cut to %2").arg(cutSpans).arg(maxColumns));
  // The table's places: at most the columns and places the limits allow.
  const int maxWidth = static_cast<int>(std::clamp<std::int64_t>(
      vlx::rtl::ReadLimits().MaxGridCells / std::max<std::int64_t>(1, static_cast<std::int64_t>(rows.size())), 1,
      maxColumns));
  // Four places a cell, and what is left of the page's slack.
  const std::int64_t linear = 4 * static_cast<std::int64_t>(cells.size());
  const std::int64_t budget = linear + FSlackPlaces;
  // The spans each cell was placed with (columns, rows).
  std::vector<std::pair<int, int>> placed;
  // Lays the cells out and returns false when they take more than the budget. In the grid a number
  // from 0 up is the cell that starts there, -1 is a free place, and -2 - k is a place covered by
  // cell k. Cell 3 with two columns is written as 3, -5. Each call starts afresh, so a failed try
  // leaves nothing behind.
  auto place = [&](bool aSpans, int aMaxWidth, std::vector<std::vector<int>>& aGrid) {
    aGrid.assign(rows.size(), {});
    placed.assign(cells.size(), {1, 1});
    // The first place of each row that may be free: every place before it is taken.
    std::vector<int> firstFree(rows.size(), 0);
    std::int64_t area = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const TSrcCell& c = cells[k];
      auto& row = aGrid[static_cast<std::size_t>(c.Row)];
      // Starts the search where the last one in this row ended, so a long row is not read again
      // from its beginning for each cell.
      int col = firstFree[static_cast<std::size_t>(c.Row)];
      while (col < static_cast<int>(row.size()) && row[static_cast<std::size_t>(col)] != -1) ++col;
      firstFree[static_cast<std::size_t>(c.Row)] = col;
      if (col >= aMaxWidth) continue;  // beyond the width: its content goes to the row's last cell
      // Cut at the width, so that a cell starting inside it does not reach beyond.
      const int colSpan = aSpans ? std::min(c.ColSpan, aMaxWidth - col) : 1;
      const int rowSpan = aSpans ? c.RowSpan : 1;
      placed[k] = {colSpan, rowSpan};
      for (int dr = 0; dr < rowSpan; ++dr) {
        auto& target = aGrid[static_cast<std::size_t>(c.Row + dr)];
        const std::size_t need = static_cast<std::size_t>(col + colSpan);
        if (target.size() < need) {
          area += static_cast<std::int64_t>(need - target.size());
          target.resize(need, -1);
        }
        for (int dc = 0; dc < colSpan; ++dc) {
          int& slot = target[static_cast<std::size_t>(col + dc)];
          // A place already taken keeps its first owner when spans overlap.
          if (slot == -1) slot = dr == 0 && dc == 0 ? static_cast<int>(k) : -2 - static_cast<int>(k);
        }
      }
      // Tested after each cell, so a bad table stops early and not after the whole grid is built.
      if (area > budget) return false;
    }
    // The table is as wide as its widest row: every row has that many places.
    std::size_t widest = 0;
    for (const auto& row : aGrid) widest = std::max(widest, row.size());
    // Short rows count at full width too: the table is a rectangle, even if most of its rows are
    // short.
    return static_cast<std::int64_t>(widest) * static_cast<std::int64_t>(rows.size()) <= budget;
  };
  std::vector<std::vector<int>> grid;
  // Up to three tries: with spans, without them, and at last with the width cut to the budget
  // shared among the rows. The last one's result is not looked at, as its width was chosen to fit.
  if (!place(true, maxWidth, grid)) {
    FDoc.Warnings.Add(TReadWarningKind::Truncated, PositionOf(aNode),
                      QStringLiteral("The spans of a table of %1 cells would take too many places; they were left out")
                          .arg(cells.size()));
    if (!place(false, maxWidth, grid)) {
      const int width = static_cast<int>(std::max<std::int64_t>(1, budget / std::max<std::size_t>(1, rows.size())));
      place(false, std::min(width, maxWidth), grid);
    }
  }
  std::size_t tableWidth = 0;
  for (const auto& row : grid) tableWidth = std::max(tableWidth, row.size());
  const std::int64_t places = static_cast<std::int64_t>(tableWidth) * static_cast<std::int64_t>(grid.size());
  // Places beyond four a cell are taken from the slack that the page's tables share: 10 cells in
  // 100 places use 60, and 10000 becomes 9940. A page of many sparse tables runs out of it.
  FSlackPlaces = std::max<std::int64_t>(0, FSlackPlaces - std::max<std::int64_t>(0, places - linear));
  auto* tasks = new std::vector<TCellTask>();
  // Given its owner right after it is made. The pointer stays in use here and in the frame.
  FCellLists.emplace_back(tasks);
  // Indexed by cell number. An entry still null after the loop is a cell that found no place.
  std::vector<TCellObj*> made(cells.size(), nullptr);
  for (std::size_t r = 0; r < grid.size(); ++r) {
    TCellObjRow row;
    row.reserve(grid[r].size());
    static const TTagName tr = NamedTag(QStringLiteral("tr"));
    TStyle rowStyle = Compute(rows[r], tr, s, frame);
    for (int slot : grid[r]) {
      // A place a span covers stays empty; one a short row leaves is an empty cell.
      if (slot <= -2) {
        row.emplace_back();
        continue;
      }
      TCellObj* cell = row.emplace_back(std::make_unique<TCellObj>()).get();
      // A place no cell claimed keeps the fresh cell without a style or a task.
      if (slot == -1) continue;
      const TSrcCell& src = cells[static_cast<std::size_t>(slot)];
      static const TTagName th = NamedTag(QStringLiteral("th")), td = NamedTag(QStringLiteral("td"));
      const TTagName& tag = src.Node->v.element.tag == GUMBO_TAG_TH ? th : td;
      TStyle cs = Compute(src.Node, tag, rowStyle, frame);
      // Background and vertical alignment are not inherited, so the row's are handed to the cell
      // here when it has none.
      if (cs.Background == htClNone) cs.Background = rowStyle.Background;
      if (cs.VAlign == ThtAlignmentStyle::ANone) cs.VAlign = rowStyle.VAlign;
      if (border > 0)
        for (std::size_t i = 0; i < 4; ++i)
          if (cs.BorderStyle[i] == ThtBorderStyle::bssNone && cs.BorderWidth[i].isEmpty()) {
            cs.BorderStyle[i] = ThtBorderStyle::bssInset;
            cs.BorderWidth[i] = QStringLiteral("1px");
            cs.BorderColor[i] = 0x808080;
          }
      // A throwaway block, so that cells get their box from the same code as blocks; the results
      // are copied over.
      TBlock tmp;
      FillBox(tmp, cs);
      cell->MargArray = tmp.MargArray;
      // The table's cellpadding stands in for all four sides as long as the page's styles state no
      // padding for the cell.
      if (!cs.ExplicitPadding)
        for (auto i : {PaddingTop, PaddingRight, PaddingBottom, PaddingLeft}) cell->MargArray[i] = t->FCellPadding;
      cell->ExplicitPadding = cs.ExplicitPadding;
      cell->FColSpan = placed[static_cast<std::size_t>(slot)].first;
      cell->FRowSpan = placed[static_cast<std::size_t>(slot)].second;
      cell->BGImage = tmp.BGImage;
      cell->FPRec = tmp.PRec;
      cell->FCell.BkColor = cs.Background;
      cell->FCell.BkGnd = cs.Background != htClNone;
      cell->FVAlign = cs.VAlign == ThtAlignmentStyle::ANone ? ThtAlignmentStyle::AMiddle : cs.VAlign;
      // A percentage is stored in tenths, a length in pixels. An empty, automatic or negative
      // value leaves the cell's default.
      auto spec = [&](const QString& aValue, TSpecWidth& aSpec) {
        if (aValue.isEmpty() || aValue == u"auto") return;
        if (aValue.endsWith(u'%')) {
          aSpec = {std::clamp(aValue.chopped(1).toDouble(), 0.0, 100.0) * 10, TWidthType::wtPercent};
        } else {
          const int px = CssLength(aValue, false, 0, cs.FontPx, cs.FontPx / 2, -1, ScreenPixelsPerInch);
          if (px >= 0) aSpec = {static_cast<double>(px), TWidthType::wtAbsolute};
        }
      };
      spec(cs.Width, cell->FSpecWd);
      spec(cs.Height, cell->FSpecHt);
      made[static_cast<std::size_t>(slot)] = cell;
      // The task keeps just the part of the style that the content needs. The style is moved from,
      // so this has to be the last use of it.
      tasks->push_back({src.Node, cell, std::move(cs)});
    }
    t->Rows.push_back(std::move(row));
  }
  // Cells left out of a too wide row: their content follows, in their order, in the last cell
  // placed before them in their row.
  std::int64_t joined = 0;
  QHash<const TCellObj*, std::vector<std::size_t>> joinedTo;
  std::vector<TCellObj*> lastInRow(grid.size(), nullptr);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    // The cells of a row come in page order, so this holds the nearest placed cell before the one
    // looked at.
    TCellObj*& last = lastInRow[static_cast<std::size_t>(cells[k].Row)];
    if (made[k]) {
      last = made[k];
      continue;
    }
    ++joined;
    if (last) joinedTo[last].push_back(k);
  }
  if (!joinedTo.isEmpty()) {
    std::vector<TCellTask> ordered;
    ordered.reserve(tasks->size() + static_cast<std::size_t>(joined));
    // Rebuilds the list so that each joined cell follows the cell it goes to. The added tasks
    // point to the same target, and so the walk appends their content to what is already there.
    for (TCellTask& task : *tasks) {
      ordered.push_back(std::move(task));
      const auto extra = joinedTo.constFind(ordered.back().Cell);
      if (extra == joinedTo.constEnd()) continue;
      TCellObj* cell = ordered.back().Cell;
      static const TTagName td = NamedTag(QStringLiteral("td"));
      for (const std::size_t k : *extra)
        ordered.push_back(TCellTask{cells[k].Node, cell, Compute(cells[k].Node, td, s, frame)});
      joinedTo.remove(cell);
    }
    *tasks = std::move(ordered);
  }
  if (joined > 0)
    FDoc.Warnings.Add(TReadWarningKind::Truncated, PositionOf(aNode),
                      QStringLiteral("%1 cells past the table's width of %2 columns were joined to the last cell of "
                                     "their row")
                          .arg(joined)
                          .arg(maxWidth));
  if (caption) {
    // The caption comes first, in the wrapper, before the table block.
    static const TTagName captionTag = NamedTag(QStringLiteral("caption"));
    TStyle captionStyle = Compute(caption, captionTag, s, frame);
    auto block = std::make_unique<TBlock>();
    block->OwnerBlock = outer;
    FillBlock(*block, captionStyle, QStringLiteral("caption"), caption->v.element);
    // Put first and with no cell, which tells Build to look for the caption's block. Build expects
    // that block at the front of the wrapper, where the next line puts it.
    tasks->insert(tasks->begin(), TCellTask{caption, nullptr, captionStyle});
    outer->DrawList.insert(outer->DrawList.begin(), std::move(block));
  }
  // From here on Build takes this frame's work from the tasks and does not walk the table's
  // children. The block is set as well, since the caption's wrapper is reached through its owner.
  aFrame.Cells = tasks;
  aFrame.NextCell = 0;
  aFrame.Block = tb;
}

// Either finishes the element and returns, as for images, line breaks and form controls, or pushes
// a frame whose children Build visits next. Containers get a block of their own, inline elements
// go on in the parent's. The reference to the parent's frame must not be used after the push.
void TBuilder::EnterElement(const GumboNode* aNode) {
  const GumboElement& e = aNode->v.element;
  const TTagName tag = TagName(aNode);
  if (tag.Skipped) return;
  TFrame& parent = Top();
  const TStyle style = Compute(aNode, tag, parent.Style, parent);
  if (style.Hidden) return;
  TFrame frame{.Node = aNode, .Style = style};
  frame.Container = parent.Container;
  frame.Block = parent.Block;
  frame.Depth = parent.Depth;
  frame.Font = parent.Font;
  frame.ListLevel = parent.ListLevel;
  frame.ListFrame = parent.ListFrame;
  frame.Url = parent.Url;
  frame.BlockDir = parent.BlockDir;
  frame.BlockNoWrap = parent.BlockNoWrap;
  // At the limit no further block is made. The element's content goes to the block above, still
  // separated into paragraphs, and the element is counted for the warning at the end of Build.
  const bool canNest = parent.Depth < FMaxDepth;
  if (!canNest && (style.Display == TDisplay::Block || tag.Tag == TTag::Table || tag.Tag == TTag::Li || tag.List)) {
    if (!FFirstFlattened) FFirstFlattened = aNode;
    ++FFlattened;
  }
  // Sends the frame's content into the new block. The font is dropped, so that the block's text
  // gets one made from its own style, and direction and wrapping are taken from the element for
  // the sections to come.
  auto enterBlock = [&](TBlock* aBlock) {
    frame.Container = &aBlock->DrawList;
    frame.Block = aBlock;
    frame.Depth = parent.Depth + 1;
    frame.Font = nullptr;
    frame.BlockDir = frame.Style.Dir;
    frame.BlockNoWrap = frame.Style.NoWrap;
    AddId(e, aBlock);
  };
  if (tag.Tag == TTag::Body || tag.Tag == TTag::Html) {
    // The first body makes the block that holds the page, and its background becomes the
    // document's. The html element and any further body pass through with a plain frame.
    if (tag.Tag == TTag::Body && !FBodyDone) {
      // Text met before this is ignored by Build.
      FBodyDone = true;
      auto body = std::make_unique<TBodyBlock>();
      FillBlock(*body, style, tag.Name, e);
      FDoc.BackGround = style.Background;
      FDoc.BackgroundImageName = body->BGImage;
      FDoc.BackgroundImagePosition = style.BgPos;
      TBodyBlock* raw = body.get();
      FDoc.Sections.push_back(std::move(body));
      frame.ClosesSection = true;
      enterBlock(raw);
      frame.Depth = 1;
    }
  } else if (tag.Tag == TTag::Br) {
    // A break right after text just ends the line. At the start of a line it makes a blank one:
    // "a<br><br>b" gives "a", a blank section and "b".
    if (!FSection || FSectionContainer != parent.Container || FSection->FBuff.isEmpty()) {
      TSection* section = CurrentSection();
      section->Fonts.emplace_back(0, FontFor(parent));
      section->FBuff = QString(QChar(8));
    }
    CloseSection();
    return;
  } else if (tag.Tag == TTag::Img) {
    AddImage(e, style);
    return;
  } else if (tag.Tag == TTag::Input) {
    const QString type = Attr(e, "type").toLower();
    // Any other type is shown by its value, and a hidden one leaves no trace in the text.
    if (type != u"hidden") AddFormControl(Attr(e, "value"));
    return;
  } else if (tag.Tag == TTag::Textarea || tag.Tag == TTag::Button) {
    // The content becomes the control's value on one line. No frame is pushed, so it is not added
    // to the page as text a second time.
    AddFormControl(TextContent(aNode).simplified());
    return;
  } else if (tag.Tag == TTag::Select) {
    QString value;
    std::vector<const GumboNode*> pending{aNode};
    // The list grows while it is read, which also reaches options inside groups. It is indexed
    // anew each time, because adding to it may move its elements.
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const GumboVector& c = pending[i]->v.element.children;
      for (unsigned j = 0; j < c.length; ++j) {
        const auto* child = static_cast<const GumboNode*>(c.data[j]);
        if (child->type != GUMBO_NODE_ELEMENT) continue;
        if (child->v.element.tag == GUMBO_TAG_OPTION) {
          // The first option stands until one marked as selected is found; of several marked ones
          // the last wins.
          if (value.isNull() || HasAttr(child->v.element, "selected")) value = TextContent(child).simplified();
        } else {
          pending.push_back(child);
        }
      }
    }
    AddFormControl(value.isNull() ? QStringLiteral("") : value);
    return;
  } else if (tag.Tag == TTag::Hr) {
    if (canNest) {
      auto* block = NewBlock<THRBlock>(style, tag.Name, e);
      auto line = std::make_unique<THorzLine>();
      line->OwnerBlock = block;
      line->VSize = HasAttr(e, "size") ? std::clamp(Attr(e, "size").toInt(), 1, 100) : 2;
      THtColor c;
      // The colour attribute comes first, then the background from the style. Without either the
      // line keeps its own default.
      if (ParseCssColor(Attr(e, "color"), c)) line->Color = c;
      else if (style.Background != htClNone) line->Color = style.Background;
      line->NoShade = HasAttr(e, "noshade");
      block->DrawList.push_back(std::move(line));
      AddId(e, block);
    }
    CloseSection();
    return;
  } else if (tag.Tag == TTag::Table && canNest) {
    frame.ClosesSection = true;
    frame.Depth = parent.Depth + 1;
    // Pushed before the call, because StartTable works on the top frame and the cells' frames are
    // to lie above it. At the nesting limit a table does not come here; it is treated as a plain
    // block further down.
    FStack.push_back(std::move(frame));
    StartTable(aNode, Top(), style);
    return;
  } else if (tag.List) {
    frame.ClosesSection = true;
    frame.BlockDir = frame.Style.Dir;
    frame.BlockNoWrap = frame.Style.NoWrap;
    frame.ListLevel = parent.ListLevel + 1;
    // One less than the first number, because an item adds one before it is numbered: "start=5"
    // stores 4 and the first item gets 5. The limits leave room for counting on.
    frame.ListCounter = std::max(-1000000, std::min(1000000, Attr(e, "start").toInt())) - 1;
    if (!HasAttr(e, "start")) frame.ListCounter = 0;
    if (canNest) {
      auto* block = NewBlock<TListBlock>(style, tag.Name, e);
      // The list's own left margin and padding become its indent.
      block->FIndent = std::max(0, block->MargArray[MarginLeft] == AutoMargin ? 0 : block->MargArray[MarginLeft]) +
                       block->MargArray[PaddingLeft];
      // Cleared once they are summed into the indent, so the same space is not given twice.
      block->MargArray[MarginLeft] = block->MargArray[PaddingLeft] = 0;
      block->MargArrayO[MarginLeft] = block->MargArrayO[PaddingLeft] = IntNull;
      enterBlock(block);
    }
    CloseSection();
    FStack.push_back(std::move(frame));
    // Known just after the push. Items below copy this index and find the counter of their nearest
    // list through it.
    Top().ListFrame = static_cast<int>(FStack.size()) - 1;
    return;
  } else if (tag.Tag == TTag::Li || style.Display == TDisplay::Block) {
    frame.ClosesSection = true;
    frame.BlockDir = frame.Style.Dir;
    frame.BlockNoWrap = frame.Style.NoWrap;
    CloseSection();
    if (canNest) {
      TBlock* block;
      // An item outside any list has no counter and becomes a plain block.
      if (tag.Tag == TTag::Li && parent.ListFrame >= 0) {
        auto* li = NewBlock<TBlockLI>(style, tag.Name, e);
        TFrame& list = FStack[static_cast<std::size_t>(parent.ListFrame)];
        // A stated value also moves the list's counter: after an item with 10 the next one gets
        // 11.
        if (HasAttr(e, "value")) list.ListCounter = std::clamp(Attr(e, "value").toInt(), -1000000, 1000000);
        else ++list.ListCounter;
        li->FListNumb = list.ListCounter;
        li->FListStyleType = frame.Style.ListStyle;
        // The marker takes its font from the item's own style, before any text of the item is
        // read.
        li->FListFont = FontFor(frame)->TheFont;
        frame.Font = nullptr;
        block = li;
      } else {
        block = NewBlock<TBlock>(style, tag.Name, e);
      }
      enterBlock(block);
    } else {
      // Without a block of its own the id marks the place in the text.
      AddId(e, nullptr);
    }
  } else {
    // Inline content.
    frame.Font = nullptr;
    if (tag.Tag == TTag::A) {
      // Frames below copy the address, so the text of nested elements belongs to the link as well.
      // An anchor may have an address and a name at once.
      if (HasAttr(e, "href")) frame.Url = WithServerRoot(Attr(e, "href").trimmed());
      if (HasAttr(e, "name")) AddAnchor(Attr(e, "name"));
    }
    AddId(e, nullptr);
  }
  FStack.push_back(std::move(frame));
}

void TBuilder::Build(const GumboNode* aRoot) {
  FMaxDepth = std::max(1, vlx::rtl::ReadLimits().MaxHtmlBlockNesting);
  // Comes before the walk, since Compute asks the rules for each element.
  CollectStyleSheets(aRoot);
  TFrame root;
  root.Node = aRoot;
  TSectionList stray;  // content outside the body (none with gumbo) is dropped
  root.Container = &stray;
  FStack.reserve(64);
  FStack.push_back(std::move(root));
  while (!FStack.empty()) {
    TFrame& f = Top();
    // A table's frame. Each round starts one task by pushing a frame for it, and comes back here
    // when that frame is done. With the last task gone the table's frame goes too.
    if (f.Cells) {
      if (f.NextCell >= f.Cells->size()) {
        CloseSection();
        FStack.pop_back();
        continue;
      }
      // Lives in the task list and not on the stack, so it stays valid when the push below moves
      // the frames.
      const TCellTask& task = (*f.Cells)[f.NextCell++];
      TFrame cell{.Node = task.Node, .Style = task.Style};
      cell.Depth = f.Depth + 1;
      cell.ClosesSection = true;
      cell.ContentOnly = true;
      cell.Url = f.Url;
      cell.BlockDir = task.Style.Dir;
      cell.BlockNoWrap = task.Style.NoWrap;
      if (task.Cell) {
        // Several tasks may have the same cell, and their content is then appended in turn.
        cell.Container = &task.Cell->FCell.Items;
        cell.Block = f.Block;
      } else {
        // The caption: the first block of the wrapper.
        TBlock* wrapper = f.Block->OwnerBlock;
        // The caption's block was put at the front of the wrapper by StartTable.
        auto* captionBlock = static_cast<TBlock*>(wrapper->DrawList.front().get());
        cell.Container = &captionBlock->DrawList;
        cell.Block = captionBlock;
      }
      // Keeps the text of one cell from running on in the paragraph of the one before.
      CloseSection();
      FStack.push_back(std::move(cell));
      continue;
    }
    const GumboNode* node = f.Node;
    const GumboVector* children = node->type == GUMBO_NODE_DOCUMENT  ? &node->v.document.children
                                  : node->type == GUMBO_NODE_ELEMENT ? &node->v.element.children
                                                                     : nullptr;
    if (!children || f.Next >= children->length) {
      // An inline element leaves the section open, so "a<b>b</b>c" stays one paragraph. A block
      // ends its last one here.
      if (f.ClosesSection) CloseSection();
      FStack.pop_back();
      continue;
    }
    // The index moves on before the child is entered: entering may grow the stack, and the
    // reference to this frame is then no longer good.
    const auto* child = static_cast<const GumboNode*>(children->data[f.Next++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        if (FBodyDone) AddText(child->v.text.text);
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: EnterElement(child); break;
      default: break;
    }
  }
  if (FFlattened > 0)
    FDoc.Warnings.Add(TReadWarningKind::Truncated, PositionOf(FFirstFlattened),
                      QStringLiteral("%1 blocks nested deeper than %2 levels were joined to the block above them")
                          .arg(FFlattened)
                          .arg(FMaxDepth));
}

// The elements CapNesting counts and those whose content is raw text, in alphabetical order.
constexpr std::array<std::string_view, 40> kCountedTags{
    "a",      "address", "article", "aside",  "b",    "big",      "blockquote", "center", "cite",   "code",
    "del",    "details", "div",     "dl",     "em",   "fieldset", "figure",     "font",   "footer", "form",
    "header", "i",       "ins",     "label",  "main", "nav",      "ol",         "q",      "s",      "section",
    "small",  "span",    "strike",  "strong", "sub",  "sup",      "table",      "tt",     "u",      "ul"};
// Markup inside these is text, so CapNesting copies their content without looking for tags. None
// of them is among the counted names.
constexpr std::array<std::string_view, 6> kRawTextTags{"noscript", "script", "style", "textarea", "title", "xmp"};
static_assert(std::is_sorted(kCountedTags.begin(), kCountedTags.end()) &&
              std::is_sorted(kRawTextTags.begin(), kRawTextTags.end()));

// A name of at most 16 letters as one number, its letters from the highest byte down: the numbers
// of names in alphabetical order are in order too.
using TTagKey = unsigned __int128;
constexpr std::size_t kTagKeyLetters = sizeof(TTagKey);
constexpr TTagKey TagKey(std::string_view aName) {
  // The first letter goes to the highest byte and missing letters count as 0, so "a" sorts before
  // "ab" just as the words do.
  TTagKey key = 0;
  for (std::size_t i = 0; i < kTagKeyLetters; ++i)
    key = key << 8 | (i < aName.size() ? static_cast<unsigned char>(aName[i]) : 0u);
  return key;
}
template <std::size_t N>
constexpr std::array<TTagKey, N> TagKeys(const std::array<std::string_view, N>& aTags) {
  // The names are turned into numbers at compile time. An index found among the numbers is also
  // the index of the name.
  std::array<TTagKey, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = TagKey(aTags[i]);
  return keys;
}
constexpr auto kCountedTagKeys = TagKeys(kCountedTags);
constexpr auto kRawTextTagKeys = TagKeys(kRawTextTags);
// The search halves the range each time and needs the numbers sorted, so this is checked on the
// numbers themselves and not just on the names.
static_assert(std::is_sorted(kCountedTagKeys.begin(), kCountedTagKeys.end()) &&
              std::is_sorted(kRawTextTagKeys.begin(), kRawTextTagKeys.end()));

// The number of a tag name, ignoring ASCII case; 0 for a name that is not at most 16 ASCII letters.
TTagKey TagKeyOf(const char16_t* aName, qsizetype aSize) {
  // An empty name is refused here, which also keeps the shift below the full 128 bits. Zero cannot
  // be the number of a real name.
  if (aSize == 0 || aSize > static_cast<qsizetype>(kTagKeyLetters)) return 0;
  TTagKey key = 0;
  for (qsizetype i = 0; i < aSize; ++i) {
    // A letter of either case, made lower case.
    const char16_t c = aName[i] | 0x20;
    // A digit ends it as well: names such as "h1" give 0 and are not counted.
    if (c < u'a' || c > u'z') return 0;
    key = key << 8 | c;
  }
  // Moves a short name up to the highest bytes, where TagKey puts it: "DIV" is shifted by 13 bytes
  // and equals the number of "div".
  return key << 8 * (static_cast<qsizetype>(kTagKeyLetters) - aSize);
}

// The index in aKeys of a tag name's number; -1 when it is not there. The names are compared as
// numbers, not a letter at a time.
template <std::size_t N>
int TagIndex(TTagKey aKey, const std::array<TTagKey, N>& aKeys) {
  // Names that have no number are turned away before the search.
  if (aKey == 0) return -1;
  const auto hit = std::lower_bound(aKeys.begin(), aKeys.end(), aKey);
  return hit != aKeys.end() && *hit == aKey ? static_cast<int>(hit - aKeys.begin()) : -1;
}

// Elements whose end tag the page must give: their nesting is what the parser's scope checks
// walk on every new element, so a page nested without end would take time in the square of its
// length. Start tags deeper than aMaxDepth are left out with their end tags; the content stays.
QString CapNesting(const QString& aHtml, int aMaxDepth, vlx::rtl::TReadWarnings& aWarnings) {
  const qsizetype n = aHtml.size();
  const QStringView html(aHtml);
  QString out;
  // Pieces are copied or left out and nothing is added, so the result is never longer than the
  // page.
  out.reserve(n);
  // For each counted name, how many of its start tags were left out and still wait for an end tag
  // to leave out with them.
  std::array<int, kCountedTags.size()> dropped{};
  std::int64_t left = 0;
  // Counted elements now open, of all names together.
  int depth = 0;
  qsizetype i = 0;
  auto isAlpha = [](char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; };
  // Read by index and copied in pieces through the raw buffer, without a check for every character.
  const char16_t* text = html.utf16();
  auto copy = [&](qsizetype aFrom, qsizetype aTo) {
    out.append(reinterpret_cast<const QChar*>(text + aFrom), aTo - aFrom);
  };
  // The next '"', '\'' and '>' at or after a place (n when there is none), each found by one search
  // from where the last one was: the page is read forward only, so a place found stays the next
  // one until the reading passes it. -2: not searched yet; -1: none left.
  qsizetype nextDouble = -2, nextSingle = -2, nextClose = -2;
  auto next = [&](qsizetype& aFound, char16_t aChar, qsizetype aFrom) {
    if (aFound != -1 && aFound < aFrom) aFound = html.indexOf(QChar(aChar), aFrom);
    return aFound < 0 ? n : aFound;
  };
  // The end of a tag that starts at aFrom (after its '>'), quotes respected.
  auto tagEnd = [&](qsizetype aFrom) {
    // In "<a t="x>y">" the first ">" lies behind a quote, so reading goes on after the closing
    // quote and the tag ends after the second ">". A tag or a quote that is not closed runs to the
    // end of the page.
    for (qsizetype j = aFrom;;) {
      const qsizetype close = next(nextClose, u'>', j);
      const qsizetype quote = std::min(next(nextDouble, u'"', j), next(nextSingle, u'\'', j));
      if (close < quote) return close + 1;
      if (quote >= n) return n;
      // A quoted value runs to the same quote.
      const qsizetype end =
          text[quote] == u'"' ? next(nextDouble, u'"', quote + 1) : next(nextSingle, u'\'', quote + 1);
      if (end >= n) return n;
      j = end + 1;
    }
  };
  while (i < n) {
    // Text up to the next "<" goes as it stands.
    const qsizetype lt = html.indexOf(u'<', i);
    if (lt < 0) {
      copy(i, n);
      break;
    }
    copy(i, lt);
    i = lt;
    if (i + 1 >= n) {
      copy(i, i + 1);
      ++i;
      continue;
    }
    // A comment is copied whole, so that tags written inside it are not counted. One without an
    // end takes the rest of the page.
    if (i + 3 < n && text[i + 1] == u'!' && text[i + 2] == u'-' && text[i + 3] == u'-') {
      const qsizetype end = aHtml.indexOf(QLatin1String("-->"), i + 4);
      const qsizetype stop = end < 0 ? n : end + 3;
      copy(i, stop);
      i = stop;
      continue;
    }
    const bool endTag = text[i + 1] == u'/';
    qsizetype nameStart = i + (endTag ? 2 : 1);
    // No name follows, as in "a < b" or a document type: the "<" is copied as text and reading
    // goes on right behind it.
    if (nameStart >= n || !isAlpha(text[nameStart])) {
      copy(i, i + 1);
      ++i;
      continue;
    }
    qsizetype nameEnd = nameStart;
    while (nameEnd < n && (isAlpha(text[nameEnd]) || QChar::isDigit(text[nameEnd]))) ++nameEnd;
    // The name stops at the first character that is neither a letter nor a digit. TagKeyOf ignores
    // case, so "DIV" and "div" are counted as one.
    const TTagKey name = TagKeyOf(text + nameStart, nameEnd - nameStart);
    const qsizetype end = tagEnd(nameEnd);
    const bool selfClosing = end >= 2 && text[end - 2] == u'/';
    bool keep = true;
    const int counted = selfClosing ? -1 : TagIndex(name, kCountedTagKeys);
    if (counted >= 0) {
      if (endTag) {
        // An end tag first pays off a start tag of its name that was left out. With a limit of 2,
        // three nested divs lose the third start tag; the first end tag is then left out for it,
        // and the other two close the ones that stayed.
        int& d = dropped[static_cast<std::size_t>(counted)];
        if (d > 0) {
          --d;
          keep = false;
        } else if (depth > 0) {
          --depth;
        }
      } else if (depth >= aMaxDepth) {
        ++dropped[static_cast<std::size_t>(counted)];
        ++left;
        keep = false;
      } else {
        ++depth;
      }
    }
    if (keep) copy(i, end);
    i = end;
    // A start tag of a raw text element: its content may hold "<" without meaning a tag, so it is
    // copied unread. The end tag is left for the next round, and without one the rest of the page
    // is content.
    if (const int raw = endTag ? -1 : TagIndex(name, kRawTextTagKeys); raw >= 0) {
      // Raw text runs to its end tag untouched.
      const std::string_view tag = kRawTextTags[static_cast<std::size_t>(raw)];
      const qsizetype close = aHtml.indexOf(
          QStringLiteral("</") + QLatin1String(tag.data(), static_cast<qsizetype>(tag.size())), i, Qt::CaseInsensitive);
      const qsizetype stop = close < 0 ? n : close;
      copy(i, stop);
      i = stop;
    }
  }
  if (left > 0)
    aWarnings.Add(TReadWarningKind::Truncated, {},
                  QStringLiteral("%1 elements nested deeper than %2 levels were left out; their content was kept")
                      .arg(left)
                      .arg(aMaxDepth));
  return out;
}

}  // namespace

void BuildDocument(const QString& aHtml, const QString& aServerRoot, ThtDocument& aDocument) {
  // The limit here also counts inline names such as "b" and "span" and is four times that of the
  // blocks: 256 becomes 1024. The bytes must live until the tree has been walked, because the
  // nodes' source pieces, which TagName reads, point into them.
  const QByteArray utf8 =
      CapNesting(aHtml, 4 * std::max(1, vlx::rtl::ReadLimits().MaxHtmlBlockNesting), aDocument.Warnings).toUtf8();
  // A copy, so that the shared defaults stay as they are.
  GumboOptions options = *GumboApi().kGumboDefaultOptions;
  // The parser's errors are not read; each one would keep a copy of the open elements, so a page
  // of many stray end tags deep in the tree would take memory in the product of the two.
  options.max_errors = 0;
  // The parse's tree lives in the arena and goes with it.
  TGumboArena arena;
  // Has to come before the parse, which takes its memory through these options.
  arena.Use(options);
  GumboOutput* output =
      GumboApi().gumbo_parse_with_options(&options, utf8.constData(), static_cast<std::size_t>(utf8.size()));
  TBuilder builder(aDocument, aServerRoot);
  // Copies what it needs out of the tree. The document must not keep a pointer to a node, as the
  // nodes are gone when this function returns.
  builder.Build(output->document);
}

}  // namespace vlx::htmlview::detail
