/*
 * Turns list styles into CSS texts and into the ul and ol tags that use them. SaveCSSToStream
 * builds the text of each level, registers it in a TZVHTMLListCSSList and writes each new text as
 * a numbered class. HTMLOpenTag later builds the text again, looks it up and uses the index as the
 * class number, falling back to an inline style when it is not found. The classes must therefore
 * be saved with the same registry before the tags are written, and both sides must produce exactly
 * the same bytes.
 */
#include "document/formats/html/listcss.h"

#include <algorithm>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"

namespace vlx::formats {

using namespace vlx::model;

// ---- registry of list CSS texts ----

int TZVHTMLListCSSList::Find(const QByteArray& aText) const {
  // Texts are only ever appended, so an index once returned stays valid as a class number.
  const auto it = std::find(FItems.begin(), FItems.end(), aText);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// The false result for a duplicate is what keeps SaveCSSToStream from writing the same class
// twice.
bool TZVHTMLListCSSList::Add(const QByteArray& aText) {
  if (Find(aText) >= 0) return false;
  FItems.push_back(aText);
  return true;
}

// ---- marker fonts ----

QString CssForMarkerFont(const TZVMarkerFont& aFont, bool aWithFamily) {
  QStringList parts;
  // Style is a set of bits: 1 bold, 2 italic, 4 underline, 8 line-through. A value of 5 gives bold
  // and underlined text.
  if (aFont.Style & 1) parts << QStringLiteral("font-weight: bold;");
  if (aFont.Style & 2) parts << QStringLiteral("font-style: italic;");
  // A size below 1 means the font is given by its height in pixels. The sign of the height is
  // dropped, so -16 becomes 16px.
  if (aFont.Size >= 1) parts << QStringLiteral("font-size: %1pt;").arg(aFont.Size);
  else parts << QStringLiteral("font-size: %1px;").arg(std::abs(aFont.Height()));
  if (aWithFamily) {
    TZVSymbolFontKind kind;
    // A symbol font is replaced by fonts that hold the same signs as Unicode characters;
    // MarkerTextSpanHTML converts the text to match.
    const QString family = GetSymbolFontKind(aFont.Name, kind)
                               ? QStringLiteral(
                                     "Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', "
                                     "'Helvetica', sans-serif")
                               : CssFontFamilyValue(aFont.Name);
    parts << QStringLiteral("font-family: %1;").arg(family);
  }
  QString result = parts.join(u' ');
  // Both values are joined into one declaration, since a second text-decoration would override the
  // first.
  QStringList decoration;
  if (aFont.Style & 4) decoration << QStringLiteral("underline");
  if (aFont.Style & 8) decoration << QStringLiteral("line-through");
  // Both places are filled in one call, so a percent sign with a digit in the font name is not
  // taken for a place to fill.
  if (!decoration.isEmpty()) result = QStringLiteral("%1 text-decoration: %2;").arg(result, decoration.join(u' '));
  return QStringLiteral("%1 color: %2;")
      .arg(result, QString::fromLatin1(HtmlColorStrA(static_cast<TColor>(aFont.Color))));
}

// ---- list levels and styles ----

QString GetHTMLOpenTagForCSS(const TZVListLevel& s) {
  return s.HasNumbering() ? QStringLiteral("ol") : QStringLiteral("ul");
}

QByteArray HTMLCloseTag(const TZVListLevel& s) { return s.HasNumbering() ? "</ol>" : "</ul>"; }

// The leading space and the closing semicolon let callers append the result to other declarations.
// A bullet without a known shape, or a type not listed here, gives an empty text, and the
// browser's default then applies.
QString GetCSSListStyleType(const TZVListLevel& s) {
  QString type;
  switch (s.ListType) {
    case TZVListType::zvlstBullet:
    case TZVListType::zvlstUnicodeBullet:
      switch (s.BulletShape()) {
        case TZVBulletShape::Disc: type = QStringLiteral("disc"); break;
        case TZVBulletShape::Square: type = QStringLiteral("square"); break;
        case TZVBulletShape::Circle: type = QStringLiteral("circle"); break;
        case TZVBulletShape::None: break;
      }
      break;
    case TZVListType::zvlstDecimal: type = QStringLiteral("decimal"); break;
    case TZVListType::zvlstLowerAlpha: type = QStringLiteral("lower-alpha"); break;
    case TZVListType::zvlstUpperAlpha: type = QStringLiteral("upper-alpha"); break;
    case TZVListType::zvlstLowerRoman: type = QStringLiteral("lower-roman"); break;
    case TZVListType::zvlstUpperRoman: type = QStringLiteral("upper-roman"); break;
    default: break;
  }
  return type.isEmpty() ? QString() : QStringLiteral(" list-style-type: ") + type + u';';
}

QString GetMarkerTextCSS(const TZVListLevel& s, const TZVStyle& aZVStyle) {
  QString css = CssForMarkerFont(s.FontObject() ? *s.FontObject() : TZVMarkerFont(), true);
  // The distance from the marker to the start of the text. With LeftIndent 48, FirstIndent 0 and
  // MarkerIndent 24 it is 24, which becomes the minimum width of the marker box. The text-indent
  // is reset to 0 because the box would otherwise inherit the paragraph's. MarkerTextSpanHTML
  // removes "display: inline-block; " by its exact wording, so change both together.
  const TZVStyleLength v = s.LeftIndent + s.FirstIndent - s.MarkerIndent;
  if (v > 0)
    css += QStringLiteral(" display: inline-block; text-indent: %1; min-width: %2;")
               .arg(GetCSSSizeW(aZVStyle, 0), GetCSSSizeW(aZVStyle, v));
  return css;
}

QByteArray GetIndentCSSForTextVersion(const TZVListLevel& s, const TZVStyle& aZVStyle, TZVBiDiMode aBiDiMode) {
  const bool rtl = aBiDiMode == TZVBiDiMode::zvbdRightToLeft;
  const QByteArray margin = rtl ? "margin-right" : "margin-left";
  const QByteArray padding = rtl ? "padding-right" : "padding-left";
  const TZVStyleLength d = s.MarkerIndent - s.LeftIndent;
  // The marker hangs to the left of the text. With MarkerIndent 24 and LeftIndent 48, margin and
  // padding of 24 each put the text at 48, and a text-indent of -24 pulls the first line back to
  // 24. Right-to-left paragraphs use the right-hand sides.
  if (d < 0)
    return "text-indent: " + GetCSSSize(aZVStyle, d) + "; " + padding + ": " +
           GetCSSSize(aZVStyle, s.LeftIndent - s.MarkerIndent) + "; " + margin + ": " +
           GetCSSSize(aZVStyle, s.MarkerIndent) + ";";
  // The marker starts at or after the left indent: with LeftIndent 24 and MarkerIndent 36, the
  // margin is 24 and the first line moves in by 12.
  return "text-indent: " + GetCSSSize(aZVStyle, d) + "; " + margin + ": " + GetCSSSize(aZVStyle, s.LeftIndent) + ";";
}

QByteArray GetHTMLOpenCSS(const TZVListInfo& s, int aLevel, const TZVStyle& aZVStyle, TZVBiDiMode aBiDiMode) {
  const TZVListLevel& l = s.Level(aLevel);
  // Margins of nested lists add up, so a level gives only its distance from the level above. Left
  // indents of 24 and 60 give margins of 24 and 36.
  QByteArray left = GetCSSSize(aZVStyle, l.LeftIndent - (aLevel > 0 ? s.Level(aLevel - 1).LeftIndent : 0));
  QByteArray right = "0";
  if (aBiDiMode == TZVBiDiMode::zvbdRightToLeft) std::swap(left, right);
  const QByteArray type = GetCSSListStyleType(l).toLatin1();
  // A marker that does not hang left of the text is placed inside the first line, which is
  // indented to the marker's position. Otherwise the browser draws it outside, and FirstIndent
  // alone moves the first line. MarkerLICSS makes the same choice and must stay in step.
  if (l.MarkerIndent >= l.LeftIndent)
    return "text-indent: " + GetCSSSize(aZVStyle, l.MarkerIndent - l.LeftIndent) + "; padding: 0; margin: 0 " + right +
           " 0 " + left + "; list-style-position: inside;" + type;
  return "text-indent: " + GetCSSSize(aZVStyle, l.FirstIndent) + "; padding: 0; margin: 0 " + right + " 0 " + left +
         "; list-style-position: outside;" + type;
}

QByteArray HTMLOpenTag(const TZVListInfo& s, int aLevel, bool aUseCSS, TZVBiDiMode aBiDiMode,
                       const TZVHTMLListCSSList& aCSSList, bool aXHTML, const TZVStyle& aZVStyle) {
  const TZVListLevel& l = s.Level(aLevel);
  QByteArray attr;
  if (aUseCSS) {
    // Must match the text registered by SaveCSSToStream byte for byte, as Find compares it
    // exactly.
    const QByteArray css = GetHTMLOpenCSS(s, aLevel, aZVStyle, aBiDiMode);
    const int c = aCSSList.Find(css);
    if (c >= 0) {
      const QByteArray name = "list" + QByteArray::number(c);
      // XHTML requires quotes around attribute values.
      attr = "class=" + (aXHTML ? '"' + name + '"' : name);
    } else {
      attr = "style=\"" + css + '"';
    }
  } else {
    // Decimal levels get no type, since an ol counts in decimal by default.
    QByteArray type;
    switch (l.ListType) {
      case TZVListType::zvlstBullet:
      case TZVListType::zvlstUnicodeBullet:
        switch (l.BulletShape()) {
          case TZVBulletShape::Disc: type = "disc"; break;
          case TZVBulletShape::Square: type = "square"; break;
          case TZVBulletShape::Circle: type = "circle"; break;
          case TZVBulletShape::None: break;
        }
        break;
      case TZVListType::zvlstLowerAlpha: type = "a"; break;
      case TZVListType::zvlstUpperAlpha: type = "A"; break;
      case TZVListType::zvlstLowerRoman: type = "i"; break;
      case TZVListType::zvlstUpperRoman: type = "I"; break;
      default: break;
    }
    if (!type.isEmpty()) attr = "type=\"" + type + '"';
  }
  return (l.HasNumbering() ? "<ol" : "<ul") + (attr.isEmpty() ? QByteArray() : ' ' + attr) + '>';
}

void SaveCSSToStream(const TZVListInfo& s, vlx::rtl::TStream* aStream, TZVHTMLListCSSList& aCSSList,
                     TZVBiDiMode aBiDiMode, const QByteArray& aTitle, int& aCount, int aOptions) {
  const TZVStyle* sheet = s.GetZVStyle();
  const bool markersAsText = (aOptions & (1 << static_cast<int>(TZVSaveCSSOption::zvcssMarkersAsText))) != 0;
  const bool utf8 = (aOptions & (1 << static_cast<int>(TZVSaveCSSOption::zvcssUTF8))) != 0;
  // Lengths cannot be converted without a style sheet, so nothing is registered or written.
  if (!sheet) return;
  for (int j = 0; j < s.LevelCount(); ++j) {
    QByteArray css;
    if (markersAsText) {
      // A level whose marker uses no font has no marker text; MarkerTextSpanHTML skips the same
      // levels.
      if (!s.Level(j).UsesFont()) continue;
      // The registry holds encoded bytes, so the later lookup must use the same UTF-8 setting.
      css = UnicodeToUtf8OrAnsi(GetMarkerTextCSS(s.Level(j), *sheet), utf8);
    } else {
      css = GetHTMLOpenCSS(s, j, *sheet, aBiDiMode);
    }
    // Add comes first in the test so that texts are registered even when there is no stream.
    if (!aCSSList.Add(css) || !aStream) continue;
    if (aCount == 0) WriteLineToStream(*aStream, aTitle);
    // The class number is aCount, while the tags use the registry index. The two agree as long as
    // the registry starts empty and every new text is also written: three levels where the second
    // repeats the first give classes 0 and 1.
    WriteLineToStream(*aStream,
                      (markersAsText ? "span.bullet" : ".list") + QByteArray::number(aCount) + " {" + css + "}");
    ++aCount;
  }
}

void SaveCSSToStream(const TZVListInfos& s, vlx::rtl::TStream& aStream, const QByteArray& aTitle, int aOptions) {
  // The registry is dropped on return, so this form suits a caller that needs the classes but no
  // later lookup in the registry.
  TZVHTMLListCSSList cssList;
  SaveCSSToStream(s, &aStream, cssList, aTitle, aOptions);
}

void SaveCSSToStream(const TZVListInfos& s, vlx::rtl::TStream* aStream, TZVHTMLListCSSList& aCSSList,
                     const QByteArray& aTitle, int aOptions) {
  // One count runs through all lists, so class numbers do not start again with each list and the
  // title is written once at most.
  int count = 0;
  // Classes are built without a direction. A right-to-left list swaps its side margins, so its
  // text usually finds no class and goes into an inline style.
  for (int i = 0; i < s.Count(); ++i)
    SaveCSSToStream(s.ListAt(i), aStream, aCSSList, TZVBiDiMode::zvbdUnspecified, aTitle, count, aOptions);
}

}  // namespace vlx::formats
