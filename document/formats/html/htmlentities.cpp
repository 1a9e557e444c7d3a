/*
 * Turns HTML character references into the characters they name. DecodeCharacterReference handles
 * one reference at a given position, passing "&#" forms to DecodeNumeric and looking names up in a
 * sorted table; both report the length used, or 0 with the output untouched.
 * DecodeCharacterReferences walks a whole string on top of this and copies whatever is not a
 * complete reference.
 */
#include "document/formats/html/htmlentities.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vlx::formats {

namespace {

struct TNamedReference {
  const char* name;
  const char16_t* text;
};

constexpr TNamedReference kNamedReferences[] = {
#include "document/formats/html/htmlentities.inc"
};

// Longest name of the table, with some room.
constexpr qsizetype kMaxNameLength = 40;

bool IsAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// aPos is at the ampersand. "&#x41;" has its digits from aPos + 3, gives code 65, appends "A" and
// returns 6.
qsizetype DecodeNumeric(QStringView aText, qsizetype aPos, QString& aOut) {
  qsizetype i = aPos + 2;
  const bool hex = i < aText.size() && (aText[i] == u'x' || aText[i] == u'X');
  if (hex) ++i;
  const qsizetype digitsStart = i;
  char32_t code = 0;
  for (; i < aText.size(); ++i) {
    const int digit =
        hex ? HexDigit(aText[i]) : (aText[i].isDigit() && aText[i].unicode() < 0x80 ? aText[i].unicode() - u'0' : -1);
    if (digit < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    // Tested after each digit, so the value is small enough before the next multiplication and a
    // long run of digits cannot wrap around 32 bits.
    if (code > 0x10FFFF) return 0;
  }
  if (i == digitsStart || i >= aText.size() || aText[i] != u';') return 0;
  // Zero and the surrogate range are not characters, so such references stay as written.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  aOut += QString::fromUcs4(&code, 1);
  return i + 1 - aPos;
}

}  // namespace

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

qsizetype DecodeCharacterReference(QStringView aText, qsizetype aPos, QString& aOut) {
  if (aPos + 2 >= aText.size() || aText[aPos] != u'&') return 0;
  if (aText[aPos + 1] == u'#') return DecodeNumeric(aText, aPos, aOut);
  qsizetype end = aPos + 1;
  while (end < aText.size() && end - aPos <= kMaxNameLength && IsAsciiAlnum(aText[end])) ++end;
  if (end == aPos + 1 || end >= aText.size() || aText[end] != u';') return 0;
  const QByteArray name = aText.mid(aPos + 1, end - aPos - 1).toLatin1();
  // The binary search needs the table sorted in strcmp order, where capitals come before small
  // letters; names are case-sensitive.
  const auto found = std::lower_bound(
      std::begin(kNamedReferences), std::end(kNamedReferences), name.constData(),
      [](const TNamedReference& anEntry, const char* aName) { return std::strcmp(anEntry.name, aName) < 0; });
  if (found == std::end(kNamedReferences) || std::strcmp(found->name, name.constData()) != 0) return 0;
  aOut += QString::fromUtf16(found->text);
  return end + 1 - aPos;
}

QString DecodeCharacterReferences(QStringView aText) {
  QString result;
  result.reserve(aText.size());
  // Decoded text is not scanned again: "&amp;lt;" becomes "&lt;" and not "<".
  for (qsizetype i = 0; i < aText.size();) {
    if (aText[i] == u'&') {
      const qsizetype used = DecodeCharacterReference(aText, i, result);
      if (used > 0) {
        i += used;
        continue;
      }
    }
    result += aText[i++];
  }
  return result;
}

}  // namespace vlx::formats
