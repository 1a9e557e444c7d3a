/*
 * Turns item text into escaped HTML according to its font. HtmlItemTextForFont is the main entry:
 * text in an ordinary font goes to the general escaping helpers, while text in a symbol font is
 * first reduced to bytes and then mapped byte by byte to Unicode characters. For UTF-8 pages those
 * characters are written directly; otherwise the Symbol font uses a table of entities built once,
 * and the other symbol fonts use numeric references. The non-UTF-8 forms share one rule for
 * spaces, kept in a flag that any other character resets.
 */
#include "document/formats/html/htmlitemtext.h"

#include <QList>
#include <algorithm>
#include <array>
#include <iterator>

#include "document/formats/html/htmlhelpers.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

struct THtml401Name {
  char32_t CodePoint;
  const char* Name;
};

// Html401EntityName searches this table by halves, so its entries must stay in ascending order of
// code point.
constexpr THtml401Name kHtml401Names[] = {
#include "document/formats/html/html401names.inc"
};

// The symbol entity table by the rule: a byte the mapping keeps as itself stays a character,
// 127..160 and 240 are empty, every other byte takes the entity name of its Unicode character (or
// "#" and its code point); then the fixed exceptions.
std::array<QByteArray, 223> MakeSymbolEntities() {
  // There is one entry for each byte from 32 to 254, which makes 223, at index byte - 32. An
  // entry's length has a meaning: one character is written as it is, and a longer text is the
  // inside of an entity, without "&" and ";".
  std::array<QByteArray, 223> table;
  for (int b = 32; b <= 254; ++b) {
    QByteArray& entry = table[static_cast<std::size_t>(b - 32)];
    if ((b >= 127 && b <= 160) || b == 240) continue;
    const QList<uint> cps = SymbolCharToUnicode(b, TZVSymbolFontKind::sfkSymbol).toUcs4();
    const char32_t cp = cps.isEmpty() ? U'?' : cps.first();
    if (b < 127 && cp == static_cast<char32_t>(b)) {
      entry = QByteArray(1, static_cast<char>(b));
      continue;
    }
    entry = Html401EntityName(cp);
    if (entry.isEmpty()) entry = '#' + QByteArray::number(static_cast<uint>(cp));
  }
  const std::pair<int, const char*> exceptions[] = {{38, "amp"},  {45, "-"},     {60, "lt"},   {62, "gt"},
                                                    {96, "-"},    {118, "#982"}, {126, "~"},   {183, "#9679"},
                                                    {224, "loz"}, {225, "lang"}, {241, "rang"}};
  // Runs last, so that these entries replace what the loop produced. Byte 38 would otherwise
  // remain a bare "&"; with "amp" it is written as "&amp;".
  for (const auto& [b, text] : exceptions) table[static_cast<std::size_t>(b - 32)] = text;
  return table;
}

// A space byte of the code-page symbol forms: "&nbsp;" and " " in turn, starting with "&nbsp;".
void AppendAlternatingSpace(QByteArray& aOut, bool& aNbspNext) {
  aOut += aNbspNext ? QByteArrayLiteral("&nbsp;") : QByteArray(" ");
  aNbspNext = !aNbspNext;
}

// Keeps a final plain space from collapsing with a space that starts the next text: two spaces
// first give "&nbsp; " and here become "&nbsp;&nbsp;".
void FinalSpaceAsNbsp(QByteArray& aOut, bool aNextFromSpace, bool aSpaces) {
  if (aSpaces && aNextFromSpace && aOut.endsWith(' ')) {
    aOut.chop(1);
    aOut += "&nbsp;";
  }
}

QByteArray EscapeUnicodeAsUtf8(const QString& aText, bool aNextFromSpace, bool aSpaces) {
  return HtmlEscapeTextA(aText.toUtf8(), false, aNextFromSpace, aSpaces);
}

}  // namespace

QByteArray Html401EntityName(char32_t aCodePoint) {
  const auto it = std::lower_bound(std::begin(kHtml401Names), std::end(kHtml401Names), aCodePoint,
                                   [](const THtml401Name& e, char32_t cp) { return e.CodePoint < cp; });
  // The search stops at the first entry not below the code point, which may be a different one or
  // the end, so both are checked before the name is used.
  return it != std::end(kHtml401Names) && it->CodePoint == aCodePoint ? QByteArray(it->Name) : QByteArray();
}

QByteArray SymbolEntity(int aByte) {
  // Built on the first call and kept for the life of the program.
  static const std::array<QByteArray, 223> table = MakeSymbolEntities();
  if (aByte < 32 || aByte > 254) return {};
  return table[static_cast<std::size_t>(aByte - 32)];
}

QByteArray HtmlEscapeSymbolBytes(const QByteArray& aBytes, bool aUTF8, bool aNextFromSpace, bool aSpaces) {
  if (aUTF8)
    return EscapeUnicodeAsUtf8(SymbolBytesToUnicode(aBytes, TZVSymbolFontKind::sfkSymbol), aNextFromSpace, aSpaces);
  QByteArray out;
  bool nbspNext = true;
  for (const char c : aBytes) {
    const int b = static_cast<unsigned char>(c);
    const QByteArray entry = SymbolEntity(b);
    // Byte 118 has the entry "#982" and goes out as "&#982;". An empty entry, as for bytes 127 to
    // 160 or those outside 32 to 254, becomes "?" below.
    if (entry.size() > 1) {
      out += '&' + entry + ';';
    } else if (entry == " " && aSpaces) {
      AppendAlternatingSpace(out, nbspNext);
      // Skips the reset at the end of the loop, so the alternation goes on through a run of
      // spaces.
      continue;
    } else {
      out += entry.isEmpty() ? QByteArray("?") : entry;
    }
    nbspNext = true;
  }
  FinalSpaceAsNbsp(out, aNextFromSpace, aSpaces);
  return out;
}

QByteArray HtmlEscapeSymbolFontBytes(const QByteArray& aBytes, TZVSymbolFontKind aKind, bool aUTF8, bool aNextFromSpace,
                                     bool aSpaces) {
  if (aUTF8) return EscapeUnicodeAsUtf8(SymbolBytesToUnicode(aBytes, aKind), aNextFromSpace, aSpaces);
  QByteArray out;
  bool nbspNext = true;
  for (const char c : aBytes) {
    const int b = static_cast<unsigned char>(c);
    if (b == ' ' && aSpaces) {
      AppendAlternatingSpace(out, nbspNext);
      continue;
    }
    nbspNext = true;
    // A byte may map to several characters, and each is written in turn; a byte that maps to none
    // adds nothing.
    for (const uint cp : SymbolCharToUnicode(b, aKind).toUcs4()) {
      if (cp > 127) {
        out += "&#" + QByteArray::number(cp) + ';';
      } else {
        // Markup characters never go out raw.
        const QByteArray entity =
            cp == '"' || cp == '\'' ? QByteArray() : HtmlCharEntity(QChar(static_cast<char16_t>(cp)));
        // Quotes stay as they are, since this is element text and not an attribute value.
        out += entity.isEmpty() ? QByteArray(1, static_cast<char>(cp)) : entity;
      }
    }
  }
  FinalSpaceAsNbsp(out, aNextFromSpace, aSpaces);
  return out;
}

QByteArray HtmlSymbolTextToHtml(const QString& aText, bool aUTF8, bool aNextFromSpace, bool aSpaces) {
  return HtmlEscapeSymbolBytes(SymbolTextToBytes(aText), aUTF8, aNextFromSpace, aSpaces);
}

QByteArray HtmlSymbolFontTextToHtml(const QString& aText, TZVSymbolFontKind aKind, bool aUTF8, bool aNextFromSpace,
                                    bool aSpaces) {
  return HtmlEscapeSymbolFontBytes(SymbolTextToBytes(aText), aKind, aUTF8, aNextFromSpace, aSpaces);
}

// For a symbol font aHTMLCode and aQuotes have no effect: the text is always mapped and escaped.
QByteArray HtmlItemTextForFont(const QString& aText, bool aHTMLCode, bool aNextFromSpace, bool aSpaces, bool aQuotes,
                               bool aUTF8, const QString& aFontName) {
  // Left unset here, so it may be read only after GetSymbolFontKind has returned true.
  TZVSymbolFontKind kind;
  if (GetSymbolFontKind(aFontName, kind)) {
    if (kind == TZVSymbolFontKind::sfkSymbol) return HtmlSymbolTextToHtml(aText, aUTF8, aNextFromSpace, aSpaces);
    return HtmlSymbolFontTextToHtml(aText, kind, aUTF8, aNextFromSpace, aSpaces);
  }
  return aUTF8 ? HtmlEscapeTextUTF8(aText, aHTMLCode, aNextFromSpace, aQuotes, aSpaces)
               : HtmlEscapeTextCP(aText, aHTMLCode, aNextFromSpace, aQuotes, aSpaces);
}

}  // namespace vlx::formats
