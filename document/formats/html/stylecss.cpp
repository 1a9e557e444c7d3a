/*
 * Turns a style sheet and its text and paragraph styles into CSS. SaveCSS opens a file and passes
 * it to the sheet's SaveCSSToStream, which lets SaveSheetCSS write the rules: text styles with
 * their hover rules, then paragraph styles, then the list classes. The body of a style's rule
 * comes from the SaveCSSToStream overload for that kind of style. Given a base style, an overload
 * writes what differs from it, so the result is complete only where the base's rule reaches the
 * same element.
 */
#include "document/formats/html/stylecss.h"

#include <algorithm>
#include <cmath>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/listcss.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvmath.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// "12pt", "12.5pt": a length in points with up to two decimals.
QByteArray PointText(double aPoints) { return CssNumberText(aPoints) + "pt"; }

// Lengths of a style with no sheet are pixels.
QByteArray CssLength(const TZVStyle* aZVStyle, TZVStyleLength aValue) {
  return aZVStyle ? GetCSSSize(*aZVStyle, aValue) : QByteArray::number(aValue) + "px";
}

}  // namespace

// ---- lengths and the style sheet ----

QByteArray GetCSSSize(const TZVStyle& s, TZVStyleLength aValue) {
  if (s.Units == TZVStyleUnits::zvstuPixels) return QByteArray::number(s.GetAsHTMLPixels(aValue)) + "px";
  return GetCSSSizeInPoints(s, aValue);
}

QString GetCSSSizeW(const TZVStyle& s, TZVStyleLength aValue) { return QString::fromLatin1(GetCSSSize(s, aValue)); }

QByteArray GetCSSSizeInPoints(const TZVStyle& s, TZVStyleLength aValue) {
  return CssNumberText(s.GetAsPoints(aValue)) + "pt";
}

namespace {
void SaveSheetCSS(const TZVStyle& s, vlx::rtl::TStream& aStream, TZVSaveCSSOptions aOptions);
}  // namespace

void SaveCSSToStream(const TZVStyle& s, vlx::rtl::TStream& aStream, TZVSaveCSSOptions aOptions) {
  if (!aOptions.Contains(TZVSaveCSSOption::zvcssNoDirection)) {
    SaveSheetCSS(s, aStream, aOptions);
    return;
  }
  // The sheet writes one declaration a line.
  vlx::rtl::TBytesStream sheet;
  SaveSheetCSS(s, sheet, aOptions);
  QByteArray kept;
  // Splitting at LF leaves the CR on each piece, so adding LF restores CR LF. trimmed() drops the
  // space a declaration begins with. The test relies on SaveSheetCSS asking for multi-line output;
  // in one-line form it would miss a direction that stands behind other declarations.
  for (const QByteArray& line : sheet.Bytes().split('\n'))
    if (!line.trimmed().startsWith("direction:")) kept += line + '\n';
  // Text ending in LF splits into one more, empty piece, which gained an LF as well: "a\r\n" gives
  // "a\r" and "", joined as "a\r\n\n". The chop takes that last LF away.
  kept.chop(1);
  aStream.WriteBytes(kept);
}

namespace {

void SaveSheetCSS(const TZVStyle& s, vlx::rtl::TStream& aStream, TZVSaveCSSOptions aOptions) {
  using O = TZVSaveCSSOption;
  const auto line = [&](const QByteArray& aText) { WriteLineToStream(aStream, aText); };
  const auto comment = [&](const TCustomZVInfo& aStyle) -> QByteArray {
    if (!aStyle.Standard()) return {};
    QString name = aStyle.StyleName();
    name.replace(QStringLiteral("*/"), QStringLiteral("* /"));  // a name never ends the comment early
    return " /* " + (aOptions.Contains(O::zvcssUTF8) ? name.toUtf8() : UnicodeToAnsiCP(s.DefCodePage, name)) + " */";
  };
  const bool noDef = aOptions.Contains(O::zvcssNoDefCSSStyle);
  const TFontInfos& texts = s.TextStyles();
  const TParaInfos& paras = s.ParaStyles();

  line("/* ========== Text Styles ========== */");
  line("hr { color: " + HtmlColorStrA(texts[0].Color()) + "}");
  // Style 0 can stand for the whole page only when it is plain text without a background: under
  // the body selector a background would colour the page itself. When it qualifies, later text
  // styles without a chosen base are written as differences from it.
  const bool style0IsDefault = texts.Count() > 0 && !texts[0].Jump() && texts[0].BackColor() == clNone && !noDef;
  for (int i = aOptions.Contains(O::zvcssDefault0Style) ? 1 : 0; i < texts.Count(); ++i) {
    const TFontInfo& style = texts[i];
    const QByteArray number = QByteArray::number(i);
    if (i == 0 && style0IsDefault) line("body, table, span.zvts0" + comment(style));
    else if (style.Jump()) line("a.zvts" + number + ", span.zvts" + number + comment(style));
    else line("span.zvts" + number + comment(style));
    // A valid BaseStyleNo comes first, and only with zvcssOnlyDifference; next style 0 when its
    // rule covers the body; else -1, which makes the style go out in full. A base number outside
    // the list is passed over.
    int baseIndex = -1;
    if (aOptions.Contains(O::zvcssOnlyDifference) && style.BaseStyleNo() >= 0 && style.BaseStyleNo() < texts.Count())
      baseIndex = style.BaseStyleNo();
    else if (i >= 1 && style0IsDefault) baseIndex = 0;
    const TFontInfo* base = baseIndex >= 0 ? &texts[baseIndex] : nullptr;
    line("{");
    SaveCSSToStream(style, aStream, base, true, aOptions.Contains(O::zvcssUTF8), style.Jump());
    line("}");
    const TColor hoverColor = s.GetHoverColor(i);
    const bool hoverUnderline = style.HoverEffects().Contains(TZVHoverEffect::zvheUnderline);
    if (style.Jump() && (hoverColor != clNone || style.HoverBackColor() != clNone || !style.HoverEffects().Empty())) {
      // A base that is not hypertext has no :hover rule to build on, so only a hypertext base can
      // suppress a declaration. If both turn red under the mouse, the color is left out.
      const bool baseJump = base && base->Jump();
      const TColor baseHoverColor = base ? s.GetHoverColor(baseIndex) : clNone;
      QByteArray rule = "a.zvts" + number + ":hover {";
      if (hoverColor != clNone && (!baseJump || hoverColor != baseHoverColor))
        rule += " color: " + HtmlColorStrA(hoverColor) + ';';
      if (style.HoverBackColor() != clNone && (!baseJump || style.HoverBackColor() != base->HoverBackColor()))
        rule += " background-color: " + HtmlColorStrA(style.HoverBackColor()) + ';';
      if ((hoverUnderline && !baseJump) ||
          (baseJump && hoverUnderline != base->HoverEffects().Contains(TZVHoverEffect::zvheUnderline)))
        rule += " text-decoration: " + HoverTextDecorationValue(style) + ';';
      // A hover underline colour makes HoverTextDecorationValue leave out the word underline, so
      // this border is what draws the line. The whole border-bottom is given again because its
      // shorthand carries width, style and colour together.
      if ((hoverUnderline || style.Style().Contains(TFontStyle::fsUnderline)) && style.HoverUnderlineColor() != clNone)
        rule += ' ' + UnderlineBorderDeclaration(style, style.HoverUnderlineColor()) + ';';
      line(rule + " }");
    }
  }

  line("/* ========== Para Styles ========== */");
  for (int i = 0; i < paras.Count(); ++i) {
    const TParaInfo& style = paras[i];
    // Paragraph style 0 is the default for p, ul and ol elements; with zvcssNoDefCSSStyle it
    // becomes the plain class .zvps0 and stops being the automatic base of the others.
    if (i >= 1 || noDef) line(".zvps" + QByteArray::number(i) + comment(style));
    else line("p,ul,ol" + comment(style));
    const TParaInfo* base = nullptr;
    if (aOptions.Contains(O::zvcssOnlyDifference) && style.BaseStyleNo() >= 0 && style.BaseStyleNo() < paras.Count())
      base = &paras[style.BaseStyleNo()];
    else if (i >= 1 && !noDef) base = &paras[0];
    // A heading is written in full. The p,ul,ol rule that holds style 0 does not match h1 to h6,
    // and browsers give those their own size and margins, so a value left out would come out
    // wrong.
    if (style.IsHeading(6)) base = nullptr;
    line("{");
    SaveCSSToStream(style, aStream, base, true, aOptions.Contains(O::zvcssIgnoreLeftAlignment), false,
                    TZVBiDiMode::zvbdUnspecified);
    line("}");
  }

  SaveCSSToStream(s.ListStyles(), aStream, "/* ========== Lists ========== */", static_cast<int>(aOptions.Bits()));
}

}  // namespace

bool SaveCSS(const TZVStyle& s, const QString& aFileName, TZVSaveCSSOptions aOptions) {
  try {
    vlx::rtl::TFileStream stream(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
    SaveCSSToStream(s, stream, aOptions);
    return true;
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion is a programming error, not a file problem, so it passes through instead
    // of ending as false.
    throw;
  } catch (...) {
    return false;
  }
}

// ---- text styles ----

namespace {

// A positive size counts half points: an effective size of 24 gives "12pt". Otherwise the size is
// a negative number of 1/144 inch units and is scaled to 96 per inch: -24 gives MulDiv(-24, 96,
// 144) = -16, written as "16px".
QByteArray FontSizeValue(const TCustomZVFontInfo& s) {
  if (s.SizeDouble() > 0) return PointText(s.EffectiveSizeDouble() / 2.0);
  return QByteArray::number(-MulDiv(s.EffectiveSizeDouble(), 96, 144)) + "px";
}

// CSS gets only the direction of a shift, not its amount: without a script type, a VShift of 5 and
// one of 40 both give "super".
QByteArray VerticalAlignValue(const TCustomZVFontInfo& s) {
  if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSubscript || s.VShift() < 0) return "sub";
  if (s.SubSuperScriptType() == TZVSubSuperScriptType::zvsssSuperScript || s.VShift() > 0) return "super";
  return "baseline";
}

// Underline drawn as a bottom border: a kind or a colour of its own.
bool UnderlineAsBorder(const TCustomZVFontInfo& s) {
  // A hover colour alone is enough: its hover rule draws a bottom border, and with a
  // text-decoration underline in the normal state both lines would show.
  return s.UnderlineType() != TZVUnderlineType::zvutNormal || s.UnderlineColor() != clNone ||
         s.HoverUnderlineColor() != clNone;
}

// The words are joined by spaces, as in "underline line-through". With no word the value is
// "none", so that a declaration can still cancel the decoration of a base rule.
QByteArray DecorationWords(bool aUnderline, bool aStrikeOut, bool aOverline) {
  QByteArray words;
  const auto add = [&](const char* aWord) {
    if (!words.isEmpty()) words += ' ';
    words += aWord;
  };
  if (aUnderline) add("underline");
  if (aStrikeOut) add("line-through");
  if (aOverline) add("overline");
  return words.isEmpty() ? QByteArrayLiteral("none") : words;
}

QByteArray TextDecorationValue(const TCustomZVFontInfo& s) {
  return DecorationWords(s.Style().Contains(TFontStyle::fsUnderline) && !UnderlineAsBorder(s),
                         s.Style().Contains(TFontStyle::fsStrikeOut), s.StyleEx().Contains(TZVFontStyle::zvfsOverline));
}

// CSS borders have no dash-dot patterns, so those kinds become dashed. A thick kind doubles the
// width: at w = 1, zvutThickDotted gives "dotted 2px". The double line names no width and takes
// the CSS default, as 1px could not show two lines.
QByteArray UnderlineLine(const TCustomZVFontInfo& s) {
  const int w = LineThicknessForFontSize(s.Size());
  const QByteArray px = QByteArray::number(w) + "px";
  const QByteArray thickPx = QByteArray::number(2 * w) + "px";
  using U = TZVUnderlineType;
  switch (s.UnderlineType()) {
    case U::zvutThick: return "solid " + thickPx;
    case U::zvutDouble: return "double";
    case U::zvutDotted: return "dotted " + px;
    case U::zvutThickDotted: return "dotted " + thickPx;
    case U::zvutDashed:
    case U::zvutLongDashed:
    case U::zvutDashDotted:
    case U::zvutDashDotDotted: return "dashed " + px;
    case U::zvutThickDashed:
    case U::zvutThickLongDashed:
    case U::zvutThickDashDotted:
    case U::zvutThickDashDotDotted: return "dashed " + thickPx;
    default: return "solid " + px;
  }
}

}  // namespace

QByteArray UnderlineBorderDeclaration(const TCustomZVFontInfo& aStyle, TColor aColor) {
  QByteArray text = "border-bottom: " + UnderlineLine(aStyle);
  if (aColor != clNone) text += ' ' + HtmlColorStrA(aColor);
  return text;
}

// Strike-out and overline are repeated because a hover rule's text-decoration replaces the whole
// value; without them these lines would vanish under the mouse.
QByteArray HoverTextDecorationValue(const TCustomZVFontInfo& aStyle) {
  return DecorationWords(aStyle.HoverEffects().Contains(TZVHoverEffect::zvheUnderline) && !UnderlineAsBorder(aStyle),
                         aStyle.Style().Contains(TFontStyle::fsStrikeOut),
                         aStyle.StyleEx().Contains(TZVFontStyle::zvfsOverline));
}

// In general a property is written when there is no base or when it differs from the base. Where
// the unset state is what CSS does by itself, as with direction and letter spacing, the form
// without a base stays silent too.
void SaveCSSToStream(const TCustomZVFontInfo& s, vlx::rtl::TStream& aStream, const TCustomZVFontInfo* aBaseStyle,
                     bool aMultiline, bool aUTF8, bool aJump) {
  const TCustomZVFontInfo* b = aBaseStyle;
  const TZVStyle* sheet = s.GetZVStyle();
  const auto put = [&](const QByteArray& aDeclaration) {
    WriteStrToStream(aStream, aDeclaration);
    if (aMultiline) WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
  };
  if (!b || s.EffectiveSizeDouble() != b->EffectiveSizeDouble()) put(" font-size: " + FontSizeValue(s) + ';');
  if (s.Options().Contains(TZVTextOption::zvteoHidden) && (!b || !b->Options().Contains(TZVTextOption::zvteoHidden)))
    put(" display: none;");
  if ((!b && s.BiDiMode() != TZVBiDiMode::zvbdUnspecified) || (b && s.BiDiMode() != b->BiDiMode()))
    put(" direction: " + CssDirectionValue(s.BiDiMode()) + ';');
  if (!b || !vlx::rtl::AnsiSameText(s.FontName(), b->FontName())) {
    TZVSymbolFontKind kind;
    const QString family =
        GetSymbolFontKind(s.FontName(), kind)
            ? QStringLiteral("Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif")
            : CssFontFamilyValue(s.FontName());
    put(" font-family: " + (aUTF8 ? family.toUtf8() : UnicodeToAnsiCP(0, family)) + ';');
  }
  const bool italic = s.Style().Contains(TFontStyle::fsItalic);
  if (!b || italic != b->Style().Contains(TFontStyle::fsItalic))
    put(QByteArrayLiteral(" font-style: ") + (italic ? "italic" : "normal") + ';');
  const bool bold = s.Style().Contains(TFontStyle::fsBold);
  if (!b || bold != b->Style().Contains(TFontStyle::fsBold))
    put(QByteArrayLiteral(" font-weight: ") + (bold ? "bold" : "normal") + ';');
  if (!b || s.Color() != b->Color()) put(" color: " + HtmlColorStrA(s.Color()) + ';');
  if ((!b && s.CharSpacing() != 0) || (b && s.CharSpacing() != b->CharSpacing()))
    put(" letter-spacing: " + CssLength(sheet, s.CharSpacing()) + ';');
  const bool caps = s.StyleEx().Contains(TZVFontStyle::zvfsAllCaps);
  const bool baseCaps = b && b->StyleEx().Contains(TZVFontStyle::zvfsAllCaps);
  if (caps && !baseCaps) put(" text-transform: uppercase;");
  if (!caps && baseCaps) put(" text-transform: none;");
  if ((!b && (s.BackColor() != clNone || !aMultiline)) || (b && s.BackColor() != b->BackColor()))
    put(" background-color: " + CssColorOrTransparent(s.BackColor()) + ';');
  // The CSS values are compared, not the fields behind them: shifts of 2 and 5 both mean "super",
  // so the second on a base of the first writes nothing.
  const QByteArray verticalAlign = VerticalAlignValue(s);
  if (!b || verticalAlign != VerticalAlignValue(*b)) put(" vertical-align: " + verticalAlign + ';');
  const QByteArray decoration = TextDecorationValue(s);
  // Browsers underline links on their own, so a hypertext style states "none" even when its base
  // has the same value.
  if (!b || decoration != TextDecorationValue(*b) || (aJump && decoration == "none"))
    put(" text-decoration: " + decoration + ';');
  const QByteArray border = s.Style().Contains(TFontStyle::fsUnderline) && UnderlineAsBorder(s)
                                ? UnderlineBorderDeclaration(s, s.UnderlineColor())
                                : QByteArray();
  if (!border.isEmpty()) {
    const QByteArray baseBorder = b && b->Style().Contains(TFontStyle::fsUnderline) && UnderlineAsBorder(*b)
                                      ? UnderlineBorderDeclaration(*b, b->UnderlineColor())
                                      : QByteArray();
    if (!b || border != baseBorder) put(' ' + border + ';');
  }
}

// ---- paragraph styles ----

namespace {

bool BorderDrawn(const TZVBorder& aBorder) {
  return aBorder.Style() != TZVBorderStyle::zvbNone && aBorder.Color() != clNone;
}

// The border's width that margins give way to: the total width of a border with a colour.
TZVStyleLength MarginBorderWidth(const TZVBorder& aBorder) {
  return aBorder.Color() != clNone ? aBorder.GetTotalWidth() : 0;
}

// The model's indents reach to the text, while a CSS margin ends at the border, so padding and
// border width are taken off. An indent of 20 with padding 5 and border 1 leaves a margin of 14;
// an indent of 4 would give -2 and is held at 0.
TRect Margins(const TCustomZVParaInfo& s, const TRect& aPadding) {
  const TZVStyleLength bw = MarginBorderWidth(s.Border());
  return {std::max(0, s.LeftIndent() - aPadding.Left - bw), std::max(0, s.SpaceBefore() - aPadding.Top - bw),
          std::max(0, s.RightIndent() - aPadding.Right - bw), std::max(0, s.SpaceAfter() - aPadding.Bottom - bw)};
}

}  // namespace

void SaveCSSToStream(const TCustomZVParaInfo& s, vlx::rtl::TStream& aStream, const TCustomZVParaInfo* aBaseStyle,
                     bool aMultiline, bool aIgnoreLeftAlignment, bool aIgnoreStartIndents, TZVBiDiMode aMainBiDiMode) {
  // Both tables are indexed by enum values, so their entries must keep the order of the enums.
  // Distributed text shares "justify" with justified text and is told apart by text-justify.
  static const char* const kAlignments[] = {"left", "right", "center", "justify", "justify"};
  static const char* const kLastLine[] = {"auto", "left", "right", "center", "justify"};
  const TCustomZVParaInfo* b = aBaseStyle;
  const TZVStyle* sheet = s.GetZVStyle();
  const auto len = [&](TZVStyleLength v) { return CssLength(sheet, v); };
  const auto put = [&](const QByteArray& aDeclaration) {
    WriteStrToStream(aStream, aDeclaration);
    if (aMultiline) WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
  };
  const bool justified = s.Alignment() == TZVAlignment::zvaJustify || s.Alignment() == TZVAlignment::zvaDistribute;
  if ((!b && (!aIgnoreLeftAlignment || s.Alignment() != TZVAlignment::zvaLeft)) ||
      (b && s.Alignment() != b->Alignment())) {
    put(QByteArrayLiteral(" text-align: ") + kAlignments[static_cast<int>(s.Alignment()) % 5] + ';');
    if (s.Alignment() == TZVAlignment::zvaJustify && b) put(" text-justify: inter-word;");
    if (s.Alignment() == TZVAlignment::zvaDistribute) put(" text-justify: distribute;");
  }
  if (justified && (!b || s.Alignment() != b->Alignment() || s.LastLineAlignment() != b->LastLineAlignment()))
    put(QByteArrayLiteral(" text-align-last: ") + kLastLine[static_cast<int>(s.LastLineAlignment()) % 5] + ';');
  if ((!b && s.BiDiMode() != TZVBiDiMode::zvbdUnspecified) || (b && s.BiDiMode() != b->BiDiMode()))
    put(" direction: " + CssDirectionValue(s.BiDiMode()) + ';');
  if (!aIgnoreStartIndents && (!b || s.FirstIndent() != b->FirstIndent()))
    put(" text-indent: " + len(s.FirstIndent()) + ';');
  const bool spacingDiffers = b && (b->LineSpacingType() != s.LineSpacingType() || b->LineSpacing() != s.LineSpacing());
  switch (s.LineSpacingType()) {
    case TZVLineSpacingType::zvlsPercent:
      // Percent becomes a number without a unit, which CSS applies to each element's own font
      // size. Whole part and remainder are split: 150 gives 1 and 50, "1.50"; 105 gives 1 and 5,
      // padded to "1.05", where an unpadded 5 would read as 1.5.
      if ((!b && s.LineSpacing() != 100) || spacingDiffers)
        put(" line-height: " + QByteArray::number(s.LineSpacing() / 100) + '.' +
            QByteArray::number(std::abs(s.LineSpacing() % 100)).rightJustified(2, '0') + ';');
      break;
    case TZVLineSpacingType::zvlsLineHeightAtLeast:
    case TZVLineSpacingType::zvlsLineHeightExact:
      if (!b || spacingDiffers) put(" line-height: " + len(s.LineSpacing()) + ';');
      break;
    case TZVLineSpacingType::zvlsSpaceBetween: break;
  }
  const auto option = [&](TZVParaOption aOption, std::initializer_list<const char*> aOn,
                          std::initializer_list<const char*> aOff) {
    if (s.Options().Contains(aOption)) {
      for (const char* d : aOn) put(d);
    } else if (b && b->Options().Contains(aOption)) {
      for (const char* d : aOff) put(d);
    }
  };
  // A paragraph that does not wrap is code: its spaces and line breaks stay as the model has them.
  option(TZVParaOption::zvpaoNoWrap, {" white-space: pre;"}, {" white-space: normal;"});
  option(TZVParaOption::zvpaoKeepLinesTogether, {" page-break-inside: avoid;"}, {" page-break-inside: auto;"});
  option(TZVParaOption::zvpaoKeepWithNext, {" page-break-after: avoid;"}, {" page-break-after: auto;"});
  option(TZVParaOption::zvpaoWidowOrphanControl, {" widows: 2;", " orphans: 2;"}, {" widows: 1;", " orphans: 1;"});

  TRect padding;
  if (BorderDrawn(s.Border())) {
    put(" border-color: " + HtmlColorStrA(s.Border().Color()) + ';');
    put(QByteArrayLiteral(" border-style: ") + (s.Border().Style() == TZVBorderStyle::zvbSingle ? "solid" : "double") +
        ';');
    put(" border-width: " + len(s.Border().GetTotalWidth()) + ';');
    const TZVBooleanRect& visible = s.Border().VisibleBorders();
    // These must follow the border-style declaration above: a later declaration wins, and in the
    // other order the hidden sides would come back.
    if (!visible.Top()) put(" border-top: none;");
    if (!visible.Right()) put(" border-right: none;");
    if (!visible.Bottom()) put(" border-bottom: none;");
    if (!visible.Left()) put(" border-left: none;");
    s.Border().BorderOffsets().AssignToRect(padding);
  } else if (b && BorderDrawn(b->Border())) {
    put(" border: none;");
  }
  const TColor background = s.Background().Color();
  if ((!b && background != clNone) || (b && background != b->Background().Color()))
    put(" background: " + CssColorOrTransparent(background) + ';');
  // The plain colour, where written before, stays as a fallback for a browser that does not know
  // colours with opacity; one that does takes this later declaration. 100000 stands for full
  // opacity.
  if (background != clNone &&
      ((!b && s.Background().Opacity() != 100000) || (b && s.Background().Opacity() != b->Background().Opacity())))
    put(" background-color: " + CssColorWithOpacity(background, s.Background().Opacity()) + ';');
  if (background != clNone) s.Background().BorderOffsets().AssignToRectIfGreater(padding);
  TRect basePadding;
  if (b && BorderDrawn(b->Border())) b->Border().BorderOffsets().AssignToRect(basePadding);
  // Without a base, zero padding is written as well; for ul and ol that removes the indent
  // browsers give lists. CSS wants top, right, bottom, left, while TRect starts at the left.
  if (!b || !(padding == basePadding))
    put(" padding: " + len(padding.Top) + ' ' + len(padding.Right) + ' ' + len(padding.Bottom) + ' ' +
        len(padding.Left) + ';');
  const TRect margins = Margins(s, padding);
  // Margins come last because of this early return; a declaration added after it would be lost
  // whenever the margins match the base.
  if (b && margins == Margins(*b, basePadding)) return;
  // The sides are written one by one because the margin shorthand would also set the start side,
  // which is to be left alone: the right one for right-to-left text, the left one otherwise. A
  // paragraph without its own direction follows aMainBiDiMode.
  if (aIgnoreStartIndents) {
    const TZVBiDiMode order = s.BiDiMode() == TZVBiDiMode::zvbdUnspecified ? aMainBiDiMode : s.BiDiMode();
    if (order == TZVBiDiMode::zvbdRightToLeft) {
      put(" margin-left: " + len(margins.Left) + ';');
      put(" margin-top: " + len(margins.Top) + ';');
      put(" margin-bottom: " + len(margins.Bottom) + ';');
    } else {
      put(" margin-top: " + len(margins.Top) + ';');
      put(" margin-right: " + len(margins.Right) + ';');
      put(" margin-bottom: " + len(margins.Bottom) + ';');
    }
  } else {
    put(" margin: " + len(margins.Top) + ' ' + len(margins.Right) + ' ' + len(margins.Bottom) + ' ' +
        len(margins.Left) + ';');
  }
}

}  // namespace vlx::formats
