/*
 * Escapes text for RTF one byte or one UTF-16 unit at a time. RtfEscapeStr takes 8-bit text and
 * WriteRtfUnicodeText takes Unicode text, and both pass single bytes through AppendRtfEscaped, so
 * they share its rules for braces, quotes and hex escapes. The functions that return the RTF of a
 * QString run WriteRtfUnicodeText on a memory stream with their own choice of flags.
 */
#include "document/formats/rtf/rtfescape.h"

#include "document/formats/zvf/zvfencoding.h"
#include "document/model/zvmemorystream.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

// The unsigned type keeps both digit indexes within 0 to 15, also for bytes above 0x7F: 0xE9 gives
// \'e9.
void AppendHexEscape(QByteArray& aOut, unsigned char b) {
  static const char kDigits[] = "0123456789abcdef";
  aOut += "\\'";
  aOut += kDigits[b >> 4];
  aOut += kDigits[b & 15];
}

// One byte as RtfEscapeStr writes it, without a string of its own.
void AppendRtfEscaped(QByteArray& aOut, char c, bool aRaw, bool aNbspAsTilde, bool aHexBraces, bool aEscapeQuotes) {
  const unsigned char b = static_cast<unsigned char>(c);
  const bool brace = c == '\\' || c == '{' || c == '}';
  if (!aRaw && !aHexBraces) {
    if (brace) {
      aOut += '\\';
      aOut += c;
      return;
    }
    if (c == '"' && aEscapeQuotes) {
      aOut += "\\\\\"";
      return;
    }
  }
  if (b >= 0x20 && b <= 0x7F) {
    if (aHexBraces && brace) AppendHexEscape(aOut, b);
    else aOut += c;
  } else if (b == 0xA0 && aNbspAsTilde) {
    aOut += "\\~";
  } else {
    AppendHexEscape(aOut, b);
  }
}

// The control word of a special character; nullptr for others.
const char* SpecialCharacter(char16_t u) {
  switch (u) {
    case 0x00A0: return "\\~";
    case 0x00AD: return "\\-";
    case 0x2002: return "{\\enspace }";
    case 0x2003: return "{\\emspace }";
    case 0x2005: return "{\\qmspace }";
    case 0x200C: return "\\zwnj";
    case 0x200D: return "\\zwj";
    case 0x2013: return "\\endash ";
    case 0x2014: return "\\emdash ";
    case 0x2018: return "\\lquote ";
    case 0x2019: return "\\rquote ";
    case 0x201C: return "\\ldblquote ";
    case 0x201D: return "\\rdblquote ";
    case 0x2022: return "\\bullet ";
    default: return nullptr;
  }
}

}  // namespace

QByteArray RtfEscapeStr(const QByteArray& s, bool aRaw, bool aNbspAsTilde, bool aHexBraces, bool aEscapeQuotes) {
  QByteArray result;
  result.reserve(s.size());
  for (char c : s) AppendRtfEscaped(result, c, aRaw, aNbspAsTilde, aHexBraces, aEscapeQuotes);
  return result;
}

void WriteRtfUnicodeText(vlx::rtl::TStream& aStream, const QString& s, TZVCodePage aCodePage, bool aDuplicateUnicode,
                         bool aForceDuplicate, bool aRaw, bool aDoubleBackslashes, bool aHexBraces,
                         bool aEscapeQuotes) {
  const int startUc = aDuplicateUnicode ? 1 : 0;
  const bool duplicates = aDuplicateUnicode || aForceDuplicate;
  int currentUc = startUc;
  QByteArray out;
  for (QChar ch : s) {
    const char16_t u = ch.unicode();
    if (u >= 1 && u <= 0x7F) {
      // One backslash becomes four: the RTF reader halves them, and the field instruction, which
      // has its own backslash escapes, halves them again.
      if (!aRaw && u == u'\\' && aDoubleBackslashes) out += "\\\\\\\\";
      else AppendRtfEscaped(out, static_cast<char>(u), aRaw, false, aHexBraces, aEscapeQuotes);
      continue;
    }
    if (!aRaw) {
      if (const char* special = SpecialCharacter(u)) {
        out += special;
        continue;
      }
    }
    QByteArray ansi;
    if (duplicates) {
      ansi = UnicodeToAnsiCP(aCodePage, QString(ch));
      if (ansi.size() != currentUc) {
        currentUc = static_cast<int>(ansi.size());
        out += "\\uc" + QByteArray::number(currentUc);
      }
    }
    out += "\\u" + QByteArray::number(static_cast<unsigned>(u)) + ' ';
    // The equivalent is escaped even in raw mode, since a byte of a multi-byte character may equal
    // a backslash or brace.
    if (duplicates)
      for (char c : ansi) AppendRtfEscaped(out, c, false, true, false, aEscapeQuotes);
  }
  if (currentUc != startUc) out += "\\uc" + QByteArray::number(startUc);
  WriteStrToStream(aStream, out);
}

QByteArray MakeRtfStrEx(const QString& s, TZVCodePage aCodePage, bool aDuplicateUnicode, bool aForceDuplicate,
                        bool aRaw, bool aHexBraces) {
  TZVMemoryStream stream;
  WriteRtfUnicodeText(stream, s, aCodePage, aDuplicateUnicode, aForceDuplicate, aRaw, false, aHexBraces, false);
  return stream.Bytes();
}

QByteArray MakeRtfStr(const QString& s, TZVCodePage aCodePage, bool aDuplicateUnicode) {
  TZVMemoryStream stream;
  WriteRtfUnicodeText(stream, s, aCodePage, aDuplicateUnicode, true, false, false, false, false);
  return stream.Bytes();
}

QByteArray MakeRtfFieldStr(const QString& s, TZVCodePage aCodePage, bool aDuplicateUnicode) {
  TZVMemoryStream stream;
  WriteRtfUnicodeText(stream, s, aCodePage, aDuplicateUnicode, true, false, true, false, true);
  return stream.Bytes();
}

QString MakeRtfBookmarkName(const QString& aName) {
  QString result = aName;
  // The test follows Unicode, so accented and non-Latin letters stay in the name.
  for (QChar& c : result)
    if (!c.isLetterOrNumber()) c = u'_';
  return result.left(43);
}

}  // namespace vlx::formats
