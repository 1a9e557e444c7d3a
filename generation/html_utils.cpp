/*
 * Converts text for HTML, scripts, URLs and colours, mostly by walking the input once and building
 * a new string. The encoders decide character by character, and the order of their tests matters
 * because the first match wins. FixCentralEuropeanChars is the one that looks at the session, to
 * see whether a generator run forces the output encoding. The two code-page functions share
 * VisitCodePageCharacters, which tests each character by converting it there and back, and differ
 * only in what they do with the answer.
 */
#include "generation/html_utils.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/formats/html/htmlentities.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvcolors.h"
#include "document/model/zvstrings.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/project_link.h"
#include "platform/rtl/strings.h"

namespace vlx::generation {

using vlx::formats::DecodeCharacterReference;
using vlx::formats::DecodeCharacterReferences;
using vlx::formats::HexDigit;

namespace {

// Double quote, ampersand, less-than and greater-than.
bool IsMarkupChar(QChar c) { return c == u'"' || c == u'&' || c == u'<' || c == u'>'; }

// HTML 4 names of U+00A1 to U+00FF; nullptr for the two signs left as they are.
constexpr const char* kLatin1EntityNames[] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    nullptr,  "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  nullptr,
    "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// The table is indexed by code minus 0xA1, so é (0xE9) is entry 72. A missing or surplus entry
// would shift all names after it; this stops the build then.
static_assert(std::size(kLatin1EntityNames) == 0xFF - 0xA1 + 1);

// Central European letters written as decimal references.
constexpr char16_t kNumericReferenceChars[] = {0x0105, 0x010C, 0x010D, 0x010F, 0x0118, 0x0119, 0x011A, 0x011B,
                                               0x0139, 0x013A, 0x0147, 0x0148, 0x0150, 0x0151, 0x0154, 0x0155,
                                               0x0158, 0x0159, 0x0165, 0x016E, 0x016F, 0x0170, 0x0171};

// Letters of code page 1250 and the character of the byte each stands at there.
struct TCodePage1250Char {
  char16_t letter;
  char16_t replacement;
};
// Example: U+0105 stands at byte 0xB9 in code page 1250, so it becomes U+00B9. Letters not listed
// stay as they are, such as é, whose byte there equals its code.
constexpr TCodePage1250Char kCentralEuropeanChars[] = {
    {0x0102, 0xC3}, {0x0103, 0xE3}, {0x0104, 0xA5}, {0x0105, 0xB9}, {0x0106, 0xC6},   {0x0107, 0xE6}, {0x010C, 0xC8},
    {0x010D, 0xE8}, {0x010E, 0xCF}, {0x010F, 0xEF}, {0x0111, 0xF0}, {0x0118, 0xCA},   {0x0119, 0xEA}, {0x011A, 0xCC},
    {0x011B, 0xEC}, {0x0139, 0xC5}, {0x013A, 0xE5}, {0x013D, 0xBC}, {0x013E, 0xBE},   {0x0141, 0xA3}, {0x0142, 0xB3},
    {0x0143, 0xD1}, {0x0144, 0xF1}, {0x0147, 0xD2}, {0x0148, 0xF2}, {0x0150, 0xD5},   {0x0151, 0xF5}, {0x0154, 0xC0},
    {0x0155, 0xE0}, {0x0158, 0xD8}, {0x0159, 0xF8}, {0x015E, 0xAA}, {0x015F, 0xBA},   {0x0162, 0xDE}, {0x0163, 0xFE},
    {0x0165, 0x9D}, {0x016E, 0xD9}, {0x016F, 0xF9}, {0x0170, 0xDB}, {0x0171, 0xFB},   {0x017B, 0xAF}, {0x017C, 0xBF},
    {0x02C7, 0xA1}, {0x02D8, 0xA2}, {0x02DB, 0xB2}, {0x02DD, 0xBD}, {0x00FF, 0x02D9},
};

constexpr int kCentralEuropeanCharset = 238;

// Padded to two digits, so a tab gives "09"; percent escapes and colour texts rely on that width.
QString HexOfByte(int aByte) { return vlx::rtl::IntToHex(aByte, 2); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Script API

QString HTMLEncode(const QString& AStr) {
  // No code-page fix-up first: the output writer encodes the real letters (a forced Central
  // European run writes code page 1250 bytes), so "&sup1;" never stands for U+0105.
  const QString& text = AStr;
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (IsMarkupChar(c)) {
      result += QLatin1String(vlx::formats::HtmlCharEntity(c));
      continue;
    }
    // The continue statements go on with the next character of the loop; only the default case
    // reaches the tables below.
    switch (u) {
      case 0x20AC: result += QStringLiteral("&euro;"); continue;
      case 0x2122: result += QStringLiteral("&trade;"); continue;
      default: break;
    }
    // The null entries, U+00AC and U+00B6, fail this test and are copied unchanged at the end of
    // the loop.
    if (u >= 0xA1 && u <= 0xFF && kLatin1EntityNames[u - 0xA1]) {
      result += u'&' + QLatin1String(kLatin1EntityNames[u - 0xA1]) + u';';
      continue;
    }
    // The reference carries the Unicode value in decimal: U+0105 becomes "&#261;".
    if (std::find(std::begin(kNumericReferenceChars), std::end(kNumericReferenceChars), u) !=
        std::end(kNumericReferenceChars)) {
      result += QStringLiteral("&#%1;").arg(static_cast<int>(u));
      continue;
    }
    // Everything else passes through, including both halves of a surrogate pair, which stay next
    // to each other.
    result += c;
  }
  return result;
}

QString HTMLDecode(const QString& AStr) { return DecodeCharacterReferences(AStr); }

QString HTMLEscape(const QString& S) {
  const auto escaped = [](QChar c) { return c == u'\'' || IsMarkupChar(c); };
  const auto first = std::find_if(S.cbegin(), S.cend(), escaped);
  // Most texts hold nothing to escape: the text itself, not a copy.
  if (first == S.cend()) return S;
  QString result;
  result.reserve(S.size() + 16);
  // The runs between the escaped characters are copied whole.
  auto run = S.cbegin();
  // Starts at the first hit, as the text before it is known to need nothing. For "a<b" the run "a"
  // is copied, then "&lt;" is added, and the next run starts at "b".
  for (auto it = first; it != S.cend(); ++it) {
    if (!escaped(*it)) continue;
    result.append(run, it - run);
    // The apostrophe as a numeric reference: "&apos;" is not HTML 4.
    if (*it == u'\'') result += QStringLiteral("&#39;");
    else result += QLatin1String(vlx::formats::HtmlCharEntity(*it));
    run = it + 1;
  }
  // The text after the last escaped character; empty when the text ends with one.
  result.append(run, S.cend() - run);
  return result;
}

QString JSEncode(const QString& S) {
  QString result;
  // Room for a "%XX" per character; the six-character "%uXXXX" form may make the string grow
  // further.
  result.reserve(S.size() * 3);
  for (const QChar c : S) {
    const char16_t u = c.unicode();
    // A space becomes "%20" and é "%u00E9", since everything from U+0080 up takes the long form. A
    // character outside the Basic Multilingual Plane gives two such groups, one for each UTF-16
    // unit.
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'/') result += c;
    else if (u < 0x80) result += u'%' + HexOfByte(u);
    else result += QStringLiteral("%u") + vlx::rtl::IntToHex(u, 4);
  }
  return result;
}

QString JSEscapeQuote(const QString& S) {
  QString result;
  result.reserve(S.size());
  for (const QChar c : S) {
    if (c == u'"' || c == u'\'') result += u'\\';
    result += c;
  }
  return result;
}

TColor HexToTColor(const QString& sColor) {
  const QString text = sColor.startsWith(u'#') ? sColor.mid(1) : sColor;
  // The short form "#FFF" is not expanded but gives 0. That is also the value of black, so a
  // caller cannot tell failure from "#000000". Text after the sixth digit is ignored.
  if (text.size() < 6) return 0;
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return 0;
    // Two digits make one part: "F8" is 15 * 16 + 8 = 248.
    parts[i] = high * 16 + low;
  }
  return vlx::model::RGB(parts[0], parts[1], parts[2]);
}

QString TColorToHex(TColor Color) {
  // The parts are taken out one by one, rather than printing the number, so that red comes first
  // whatever its place inside a TColor.
  const TColor rgb = vlx::model::ColorToRGB(Color);
  return HexOfByte(vlx::model::GetRValue(rgb)) + HexOfByte(vlx::model::GetGValue(rgb)) +
         HexOfByte(vlx::model::GetBValue(rgb));
}

QString TColorToHex(const QString& Color) { return TColorToHex(vlx::rtl::StrToIntDef(Color, 0)); }

// ---------------------------------------------------------------------------------------------
// Helpers of the HTML export

QString HTMLEscapeDoubleQuotes(const QString& S) {
  QString result = S;
  return result.replace(u'"', QStringLiteral("&#34;"));
}

QString URLDecode(const QString& S) { return vlx::model::DecodeURLPercent(S, true); }

QString URLEncode(const QString& S) {
  // "%" is in the list, so text that is already encoded gets encoded again: "%20" becomes "%2520".
  // Separators such as "/", "?", "&" and "#" are not, so a whole URL keeps its structure.
  static constexpr char kEscaped[] = "\"%<>\\^`{|}";
  QString result;
  // Works on UTF-8 bytes, not characters: é becomes "%C3%A9".
  for (const char ch : S.toUtf8()) {
    // Plain char may be signed. The cast makes byte 0xC3 count as 195, not -61, which the
    // comparisons and HexOfByte need.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 32 || byte >= 127 || std::strchr(kEscaped, ch)) result += u'%' + HexOfByte(byte);
    else result += QChar(byte);
  }
  return result;
}

QString URLPercentDecode(const QString& S) { return vlx::model::DecodeURLPercent(S, false); }

// Undoes several layers of encoding: "%2520" becomes "%20", then a space. The last pass, which
// changes nothing, ends the loop.
QString URLDecodeRepeated(const QString& S) {
  QString current = S;
  for (;;) {
    QString next = URLPercentDecode(current);
    if (next == current) return current;
    current = std::move(next);
  }
}

QString URLRemoveAnchor(const QString& S) {
  const qsizetype hash = S.indexOf(u'#');
  return hash < 0 ? S : S.left(hash);
}

QString FixChmLinkSpaces(const QString& S) {
  const qsizetype hash = S.indexOf(u'#');
  if (hash < 0) return QString(S).replace(u' ', QStringLiteral("%20"));
  // The "#" goes with the left part. Example: "my page.htm#a%20b" becomes "my%20page.htm#a b".
  return S.left(hash + 1).replace(u' ', QStringLiteral("%20")) +
         S.mid(hash + 1).replace(QStringLiteral("%20"), QStringLiteral(" "), Qt::CaseInsensitive);
}

QString ReplaceHrefValue(const QString& aTagCode, const QString& aNewValue) {
  static const QString kToken = QStringLiteral("href=");
  // Counts how many characters of the token the text just before position i matches. The
  // comparison is exact, so the name has to be in lower case.
  qsizetype matched = 0;
  for (qsizetype i = 0; i < aTagCode.size(); ++i) {
    const QChar c = aTagCode[i];
    // The quote must follow the "=" at once; a space between them resets the count. The value ends
    // at the next quote of the same kind, so the other kind may occur inside it.
    if (matched == kToken.size() && (c == u'"' || c == u'\'')) {
      const qsizetype closing = aTagCode.indexOf(c, i + 1);
      if (closing < 0) return aTagCode;
      // Both quotes stay and the new value goes between them as given, so the caller must already
      // have escaped it for an attribute.
      return aTagCode.left(i + 1) + aNewValue + aTagCode.mid(closing);
    }
    // A mismatch may itself begin the token: in "hhref=" the second "h" fails against "r" but
    // counts as a new start. As "h" occurs only once in the token, no longer partial match can be
    // lost.
    if (matched < kToken.size() && c == kToken[matched]) ++matched;
    else matched = c == kToken[0] ? 1 : 0;
  }
  return aTagCode;
}

QString FixCentralEuropeanChars(data::TVlxDataSession& aSession, const QString& S) {
  const TVlxGeneratorBase* generator = ActiveGenerator(aSession);
  // All three must hold: a generator is running, it forces the output encoding, and the project
  // charset is 238. Outside a run there is no generator and the text comes back unchanged.
  if (!generator || !generator->GeneratorInfo().ForceOutputEncoding ||
      ProjectCharset(&aSession) != kCentralEuropeanCharset)
    return S;
  QString result = S;
  for (QChar& c : result) {
    const auto found =
        std::find_if(std::begin(kCentralEuropeanChars), std::end(kCentralEuropeanChars),
                     [u = c.unicode()](const TCodePage1250Char& anEntry) { return anEntry.letter == u; });
    if (found != std::end(kCentralEuropeanChars)) c = QChar(found->replacement);
  }
  return result;
}

namespace {

// Calls aVisit with each character's text and whether the code page holds it (encoded and read
// back unchanged); ASCII counts as held.
template <typename TVisit>
void VisitCodePageCharacters(const QString& aText, int aCodePage, TVisit aVisit) {
  // Remembers the answer for each distinct character, so the two conversions run once per
  // character and not once per occurrence.
  QHash<char32_t, bool> held;
  const auto page = model::TZVCodePage(aCodePage);
  for (qsizetype i = 0; i < aText.size();) {
    // A surrogate pair is visited as one character; a surrogate without its partner is visited
    // alone.
    const qsizetype length =
        aText.at(i).isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QStringView character = QStringView(aText).mid(i, length);
    i += length;
    const char32_t code = length == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
    if (code < 0x80) {
      aVisit(character, code, true);
      continue;
    }
    auto found = held.constFind(code);
    if (found == held.cend()) {
      // A character the page lacks does not survive the round trip: U+0416 in code page 1252 does
      // not come back as itself, so it counts as not held.
      const QString text = character.toString();
      found = held.insert(code, model::AnsiToUnicodeCP(page, model::UnicodeToAnsiCP(page, text)) == text);
    }
    aVisit(character, code, found.value());
  }
}

}  // namespace

QString CharactersNotInCodePage(const QString& aText, int aCodePage) {
  QString result;
  QSet<char32_t> seen;
  // The visitor is called for every occurrence, so seen is needed to keep only the first one of
  // each character.
  VisitCodePageCharacters(aText, aCodePage, [&](QStringView aCharacter, char32_t aCode, bool aHeld) {
    if (!aHeld && !seen.contains(aCode)) {
      seen.insert(aCode);
      result += aCharacter;
    }
  });
  return result;
}

QString ReferencesForCharactersNotInCodePage(const QString& aText, int aCodePage) {
  QString result;
  result.reserve(aText.size());
  // ASCII counts as held, so tags and references already in the text pass untouched and finished
  // HTML can be given. The number is the whole code point, not a surrogate: U+1F600 becomes
  // "&#128512;".
  VisitCodePageCharacters(aText, aCodePage, [&](QStringView aCharacter, char32_t aCode, bool aHeld) {
    if (aHeld) result += aCharacter;
    else result += QStringLiteral("&#") + QString::number(aCode) + u';';
  });
  return result;
}

}  // namespace vlx::generation
