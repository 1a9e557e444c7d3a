/*
 * Turns text, colours, numbers, font names and image paths into the forms that HTML, CSS and OOXML
 * expect. Text has separate escapers for byte strings, for UTF-8 pages and for pages in a code
 * page; the last two share one entity choice and one rule for keeping runs of spaces visible. The
 * colour functions differ mainly in what they do with clNone and in the notation they produce.
 * Apart from the space flag that callers of HtmlEscapeCharCP pass along, no state is kept between
 * calls.
 */
#include "document/formats/html/htmlhelpers.h"

#include <cmath>

#include "document/model/zvcolors.h"
#include "document/model/zvmath.h"
#include "document/model/zvstrings.h"

namespace vlx::formats {

using namespace vlx::model;

QByteArray HtmlEscapeTextA(const QByteArray& s, bool aRaw, bool aLastSpaceNbsp, bool aSpaces) {
  // Raw text is returned as it is, with its tabs too.
  if (aRaw) return s;
  QByteArray result = s;
  // The ampersand must go first, or the ones brought in by "&gt;" and "&lt;" would be escaped
  // again.
  result.replace("&", "&amp;");
  result.replace(">", "&gt;");
  result.replace("<", "&lt;");
  if (aSpaces) {
    // Browsers collapse neighbouring spaces, so one of each pair becomes non-breaking while the
    // other still allows a line break.
    result.replace("  ", "&nbsp; ");
    if (aLastSpaceNbsp && result.endsWith(' ')) {
      result.chop(1);
      result += "&nbsp;";
    }
  }
  // Tabs come last, so that the text put in for them is not escaped.
  return ReplaceTabsA(result);
}

QString HtmlEscapeAttrW(const QString& s) { return EscapeHTMLAttrW(s); }

// An empty result means that the character needs no entity; callers test for that.
QByteArray HtmlCharEntity(QChar aChar) {
  switch (aChar.unicode()) {
    case u'"': return QByteArrayLiteral("&quot;");
    case u'&': return QByteArrayLiteral("&amp;");
    case u'\'': return QByteArrayLiteral("&apos;");
    case u'<': return QByteArrayLiteral("&lt;");
    case u'>': return QByteArrayLiteral("&gt;");
    case 0x00A0: return QByteArrayLiteral("&nbsp;");
    default: return {};
  }
}

namespace {

// The entity a character takes in the Unicode escapers (quotes only with aQuotes); empty: none.
QByteArray EscapedEntity(QChar aChar, bool aQuotes) {
  const char16_t u = aChar.unicode();
  if ((u == u'"' || u == u'\'') && !aQuotes) return {};
  return HtmlCharEntity(aChar);
}

// The space rule: a space is "&nbsp;" after a plain space (or at the start), or as the last
// character when the next item starts with a space.
bool SpaceAsNbsp(bool& aPrevPlainSpace, bool aSpaces, bool aLastAndNextFromSpace) {
  // aPrevPlainSpace is read and updated: a non-breaking space clears it, so long runs alternate.
  // Three spaces after a letter become " &nbsp; ". With aSpaces false each space stays plain.
  if (aSpaces && (aPrevPlainSpace || aLastAndNextFromSpace)) {
    aPrevPlainSpace = false;
    return true;
  }
  aPrevPlainSpace = true;
  return false;
}

}  // namespace

QByteArray HtmlEscapeTextUTF8(const QString& s, bool aHTMLCode, bool aNextFromSpace, bool aQuotes, bool aSpaces) {
  if (aHTMLCode) return s.toUtf8();
  QByteArray result;
  result.reserve(s.size() + s.size() / 8);
  // True at the start, so that a leading space, which a browser would drop, becomes "&nbsp;".
  bool prevPlainSpace = true;
  // The characters from here to the current one go unchanged; they are added as one run.
  qsizetype start = 0;
  // Adds the pending run up to anEnd, if there is one. Runs are cut only at a space or at an
  // escaped character, so a surrogate pair is never split between two toUtf8 calls.
  const auto flush = [&](qsizetype anEnd) {
    if (anEnd > start) result += QStringView(s).sliced(start, anEnd - start).toUtf8();
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u' ') {
      if (SpaceAsNbsp(prevPlainSpace, aSpaces, i == s.size() - 1 && aNextFromSpace)) {
        flush(i);
        result += "&nbsp;";
        start = i + 1;
      }
      // A plain space stays in the pending run; the flag must not be reset below.
      continue;
    }
    prevPlainSpace = false;
    const QByteArray entity = EscapedEntity(c, aQuotes);
    if (!entity.isEmpty()) {
      flush(i);
      result += entity;
      start = i + 1;
    }
  }
  flush(s.size());
  return result;
}

// For a character below 128 or 0x00A0 only: the rest would be cut to one byte. aPrevPlainSpace
// must be true before the first character and be passed on from call to call.
QByteArray HtmlEscapeCharCP(QChar aChar, bool& aPrevPlainSpace, bool aHTMLCode, bool aQuotes, bool aSpaces,
                            bool aLastAndNextFromSpace) {
  if (aHTMLCode) {
    aPrevPlainSpace = aChar == u' ';
    return aChar.unicode() == 0x00A0 ? QByteArray("\xA0") : QByteArray(1, static_cast<char>(aChar.unicode()));
  }
  if (aChar == u' ')
    return SpaceAsNbsp(aPrevPlainSpace, aSpaces, aLastAndNextFromSpace) ? QByteArrayLiteral("&nbsp;") : QByteArray(" ");
  aPrevPlainSpace = false;
  const QByteArray entity = EscapedEntity(aChar, aQuotes);
  return entity.isEmpty() ? QByteArray(1, static_cast<char>(aChar.unicode())) : entity;
}

QByteArray HtmlEscapeTextCP(const QString& s, bool aHTMLCode, bool aNextFromSpace, bool aQuotes, bool aSpaces) {
  QByteArray result;
  bool prevPlainSpace = true;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    // Control characters, tabs and line breaks among them, are replaced by a question mark.
    if (u < 32) {
      result += '?';
      prevPlainSpace = false;
    } else if (u < 128 || u == 0x00A0) {
      // The space before the next item matters only for the last character of the string.
      result +=
          HtmlEscapeCharCP(s[i], prevPlainSpace, aHTMLCode, aQuotes, aSpaces, i == s.size() - 1 && aNextFromSpace);
    } else if (IsHighSurrogate(u) && i + 1 < s.size()) {
      // A pair becomes one reference to its code point: D83D DE00 is written as "&#128512;". The
      // second half is then skipped.
      result += "&#" + QByteArray::number(SurrogatesToCodePoint(u, s[i + 1].unicode())) + ';';
      ++i;
      prevPlainSpace = false;
    } else if (IsLowSurrogate(u)) {
      // an unpaired low surrogate is dropped
    } else {
      // Other characters are written by number, also with aHTMLCode, so the result does not depend
      // on the page's code page.
      result += "&#" + QByteArray::number(static_cast<int>(u)) + ';';
      prevPlainSpace = false;
    }
  }
  return result;
}

namespace {

// Pads to two digits, so 10 gives "0a"; without this a colour could lose digits.
QByteArray LowerHexByte(int b) { return QByteArray::number(b & 0xFF, 16).rightJustified(2, '0'); }

}  // namespace

// Red 255, green 128 and blue 0 give "#ff8000". clNone gives an empty result even with aQuoted,
// and clWindowText is always black, whatever the system colours are.
QByteArray HtmlColorStrA(TColor aColor, bool aQuoted) {
  if (aColor == clNone) return {};
  const TColor rgb = aColor == clWindowText ? clBlack : ColorToRGB(aColor);
  const QByteArray value =
      '#' + LowerHexByte(GetRValue(rgb)) + LowerHexByte(GetGValue(rgb)) + LowerHexByte(GetBValue(rgb));
  return aQuoted ? '"' + value + '"' : value;
}

QString HtmlColorStrW(TColor aColor, bool aQuoted) { return QString::fromLatin1(HtmlColorStrA(aColor, aQuoted)); }

QByteArray CssColorOrTransparent(TColor aColor) {
  return aColor == clNone ? QByteArrayLiteral("transparent") : HtmlColorStrA(aColor);
}

// Opacity is in thousandths of a percent. Full opacity keeps the shorter "#rrggbb" form; 50000
// gives an rgba value with alpha 0.5.
QByteArray CssColorWithOpacity(TColor aColor, std::int32_t aOpacity) {
  return aOpacity == 100000 ? CssColorOrTransparent(aColor) : CssRgbaColor(aColor, aOpacity);
}

// clNone gives an empty result here and not "transparent", also when called through
// CssColorWithOpacity.
QByteArray CssRgbaColor(TColor aColor, std::int32_t aOpacity) {
  if (aColor == clNone) return {};
  const TColor rgb = aColor == clWindowText ? clBlack : ColorToRGB(aColor);
  return "rgba(" + QByteArray::number(GetRValue(rgb)) + ',' + QByteArray::number(GetGValue(rgb)) + ',' +
         QByteArray::number(GetBValue(rgb)) + ',' + CssAlphaText(aOpacity / 100000.0) + ')';
}

// Writes at most two decimals without trailing zeros: 12.5 becomes 1250, then "12" and "50", and
// ends as "12.5"; 0.05 keeps its zero through the padding. The value times 100 must fit in 32
// bits.
QByteArray CssNumberText(double aValue) {
  const std::int32_t total = RoundHalfEven(aValue * 100);
  const std::int32_t magnitude = total < 0 ? -total : total;
  // The sign is written apart, because -0.25 has a whole part of 0 that would lose it. A value
  // that rounds to zero gets no minus.
  QByteArray result = total < 0 ? QByteArrayLiteral("-") : QByteArray();
  result += QByteArray::number(magnitude / 100);
  if (magnitude % 100 != 0) {
    QByteArray digits = QByteArray::number(magnitude % 100).rightJustified(2, '0');
    if (digits.endsWith('0')) digits.chop(1);
    result += '.' + digits;
  }
  return result;
}

QByteArray CssAlphaText(double aValue) { return CssNumberText(aValue); }

// OOXML takes six capital digits without "#". With aAllowAuto the text colour and clNone leave the
// choice to the reading program.
QByteArray OoxmlColorStr(TColor aColor, bool aAllowAuto) {
  if (aAllowAuto && (aColor == clWindowText || aColor == clNone)) return QByteArrayLiteral("auto");
  const TColor rgb = aColor == clWindowText ? clBlack : ColorToRGB(aColor);
  return (LowerHexByte(GetRValue(rgb)) + LowerHexByte(GetGValue(rgb)) + LowerHexByte(GetBValue(rgb))).toUpper();
}

QString CssFontFamilyValue(const QString& aFontName) {
  struct TFontFamily {
    const char16_t* N1;
    const char16_t* N2;
  };
  static const TFontFamily kFamilies[] = {
      {u"Arial", u"'Arial', 'Helvetica', sans-serif"},
      {u"Trebuchet MS", u"'Trebuchet MS', 'Helvetica', sans-serif"},
      {u"Times New Roman", u"'Times New Roman', 'Times', serif"},
      {u"Verdana", u"'Verdana', 'Geneva', sans-serif"},
      {u"Tahoma", u"'Tahoma', 'Geneva', sans-serif"},
      {u"MS Sans Serif", u"'MS Sans Serif', 'Geneva', sans-serif"},
      {u"Arial Black", u"'Arial Black', 'Gadget', sans-serif"},
      {u"MS Serif", u"'MS Serif', 'New York', serif"},
      {u"Book Antiqua", u"'Book Antiqua', 'Palatino', serif"},
      {u"Palatino Linotype", u"'Palatino Linotype', 'Palatino', serif"},
      {u"Georgia", u"'Georgia', serif"},
      {u"Lucida Console", u"'Lucida Console', 'Monaco', monospace"},
      {u"Courier New", u"'Courier New', 'Courier', monospace"},
      {u"Comic Sans MS", u"'Comic Sans MS', cursive"},
      {u"Impact", u"'Impact', 'Charcoal', fantasy"},
      {u"Arial Unicode MS", u"'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
  };
  // Compares whole names without regard to case, so "Arial Black" does not match "Arial" and the
  // order of the table is free.
  for (const TFontFamily& family : kFamilies)
    if (QString::compare(aFontName, QString::fromUtf16(family.N1), Qt::CaseInsensitive) == 0)
      return QString::fromUtf16(family.N2);
  return u'\'' + aFontName + u'\'';
}

// Maps points to the seven HTML sizes by upper bounds: 11 gives 3, anything above 24 gives 7, and
// zero or less gives 1.
int HtmlFontSizeFromPoints(int aPoints) {
  if (aPoints <= 8) return 1;
  if (aPoints <= 10) return 2;
  if (aPoints <= 12) return 3;
  if (aPoints <= 14) return 4;
  if (aPoints <= 18) return 5;
  if (aPoints <= 24) return 6;
  return 7;
}

// Maps a Windows font charset number to the name for the page; a number without an entry gives an
// empty name, which the caller must expect.
QByteArray HtmlCharsetName(int aCharset) {
  switch (aCharset) {
    case 0: return "Windows-1252";
    case 128: return "shift_jis";
    case 129: return "EUC-KR";
    case 130: return "CP1361";
    case 134: return "gb2312";
    case 136: return "big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 163: return "Windows-1258";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 222: return "Windows-874";
    case 238: return "Windows-1250";
    case 255: return "ascii";
    default: return {};
  }
}

QByteArray CssDirectionValue(TZVBiDiMode aBiDiMode) {
  switch (aBiDiMode) {
    case TZVBiDiMode::zvbdLeftToRight: return "ltr";
    case TZVBiDiMode::zvbdRightToLeft: return "rtl";
    default: return "inherit";
  }
}

QString ItemImageURL(const QString& aFolder, const QString& aFileName) {
  const bool absolute = !vlx::model::ExtractURLRootOrDrive(aFileName).isEmpty() || aFileName.startsWith(u'/') ||
                        aFileName.startsWith(u'\\');
  // Only an absolute name with a known folder is made relative; a relative name is returned
  // unchanged.
  if (!absolute || aFolder.isEmpty()) return aFileName;
  QString folder = aFolder;
  // The closing slash marks the last part as a folder and not as a file name.
  if (!folder.endsWith(u'/') && !folder.endsWith(u'\\')) folder += u'/';
  return vlx::model::MakeRelativeURL(folder, aFileName);
}

}  // namespace vlx::formats
