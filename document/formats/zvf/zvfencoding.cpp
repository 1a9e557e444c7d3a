/*
 * Holds the low-level writing and parsing shared by ZVF code. The writers send bytes, text lines
 * and length-prefixed blocks to a stream. The parsers walk a zero-terminated line through a
 * pointer they advance, each taking one field and the single space after it, so calls must follow
 * the order of the fields. Line breaks inside strings travel as bytes 1 and 2, which keeps a
 * string on one line.
 */
#include "document/formats/zvf/zvfencoding.h"

#include <cstdint>

#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

void WriteStrToStream(vlx::rtl::TStream& aStream, const QByteArray& s) {
  if (!s.isEmpty()) aStream.WriteBuffer(s.constData(), s.size());
}

void WriteWideStrToStream(vlx::rtl::TStream& aStream, const QString& s) {
  QByteArray bytes;
  bytes.reserve(s.size() * 2);
  for (QChar c : s) {
    // The low byte goes first whatever the host's byte order: "A" becomes 41 00.
    bytes += static_cast<char>(c.unicode() & 0xFF);
    bytes += static_cast<char>(c.unicode() >> 8);
  }
  WriteStrToStream(aStream, bytes);
}

void WriteLineToStream(vlx::rtl::TStream& aStream, const QByteArray& s) {
  WriteStrToStream(aStream, s);
  WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
}

void WriteRawTextLine(vlx::rtl::TStream& aStream, const QByteArray& s, bool aUnicode, bool aHex) {
  QByteArray copy = s;
  if (aUnicode) {
    // Steps by whole two-byte units, so the zero high byte of 41 00 is left alone. Only 00 00 is
    // replaced, becoming 3F 00, a "?" with its low byte first.
    for (qsizetype i = 0; i + 1 < copy.size(); i += 2)
      if (copy[i] == 0 && copy[i + 1] == 0) copy[i] = '?';
  } else {
    copy.replace('\0', '?');
  }
  WriteStrToStream(aStream, aUnicode && aHex ? StrToHexStr(copy) : copy);
  if (aUnicode && !aHex) WriteStrToStream(aStream, QByteArrayLiteral("\x29\x20"));
  else WriteStrToStream(aStream, QByteArrayLiteral("\r\n"));
}

void WriteSizedStream(vlx::rtl::TStream& aSource, vlx::rtl::TStream& aDest) {
  const std::int64_t size = aSource.Size();
  const std::uint32_t length = static_cast<std::uint32_t>(size);
  // The length is stored low byte first: 0x1234 gives 34 12 00 00.
  const unsigned char header[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                   static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  aDest.WriteBuffer(header, 4);
  // The header announces the full size, so copying has to start at the beginning wherever the
  // source stood.
  aSource.SetPosition(0);
  if (size > 0) aDest.CopyFrom(aSource, size);
}

namespace {
QByteArray SwapBytes(const QByteArray& s, char aFrom1, char aTo1, char aFrom2, char aTo2) {
  QByteArray result = s;
  for (char& c : result) {
    if (c == aFrom1) c = aTo1;
    else if (c == aFrom2) c = aTo2;
  }
  return result;
}
}  // namespace

QByteArray EncodeZvfLineBreaks(const QByteArray& s) { return SwapBytes(s, 13, 1, 10, 2); }
QByteArray DecodeZvfLineBreaks(const QByteArray& s) { return SwapBytes(s, 1, 13, 2, 10); }

QByteArray ZvfUtf8Str(const QString& s) { return s.isEmpty() ? QByteArray() : EncodeZvfLineBreaks(s.toUtf8()); }

QByteArray ZvfQuotedUtf8Str(const QString& s) {
  // An unquoted 0 stands for the empty string. The text "0" itself is written in quotes, so
  // ParseZvfString can tell them apart.
  if (s.isEmpty()) return QByteArrayLiteral("0");
  QString quoted = s;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return ZvfUtf8Str(u'"' + quoted + u'"');
}

QString ZvfStrToWide(const QByteArray& s, bool aUTF8, TZVCodePage aCodePage) {
  const QByteArray decoded = DecodeZvfLineBreaks(s);
  if (aUTF8) return QString::fromUtf8(decoded);
  return vlx::model::AnsiToUnicodeCP(aCodePage, decoded);
}

namespace {

// Assigns aValue only on success, when p moves past the number and one space. With "12x" it fails
// and leaves p at the "x"; if the first character cannot begin a number, p does not move.
template <class C>
bool ParseIntAt(const C*& p, int& aValue) {
  if (!p) return false;
  const C* q = p;
  if (!(*q == C('-') || (*q >= C('0') && *q <= C('9')))) return false;
  const bool negative = *q == C('-');
  if (negative) ++q;
  // A number outside the 32-bit range fails the field instead of wrapping.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  while (*q != C(0) && *q != C(' ')) {
    if (*q < C('0') || *q > C('9')) {
      p = q;
      return false;
    }
    value = value * 10u + static_cast<std::uint64_t>(*q - C('0'));
    // Checking after each digit also keeps the 64-bit accumulator from overflowing on long digit
    // runs.
    if (value > limit) {
      p = q;
      return false;
    }
    ++q;
  }
  if (*q == C(' ')) ++q;
  p = q;
  // Negated in 64 bits because 2147483648, the magnitude of the lowest int, does not fit an int.
  aValue = negative ? static_cast<int>(-static_cast<std::int64_t>(value)) : static_cast<int>(value);
  return true;
}

}  // namespace

bool ParseZvfInt(const char*& p, int& aValue) { return ParseIntAt(p, aValue); }
bool ParseWideInt(const char16_t*& p, int& aValue) { return ParseIntAt(p, aValue); }

// Two spaces in a row give an empty word and false, but p still moves past one of them.
bool ParseZvfWord(const char*& p, QByteArray& aWord) {
  aWord.clear();
  if (!p) return false;
  const char* start = p;
  while (*p != 0 && *p != ' ') ++p;
  aWord = QByteArray(start, p - start);
  if (*p == ' ') ++p;
  return !aWord.isEmpty();
}

// Leaves p alone when no quote stands there. From "a""b" x it takes a"b and stops at the x;
// without a closing quote it takes the rest of the line.
void ParseZvfQuotedStr(const char*& p, QByteArray& aValue) {
  aValue.clear();
  if (!p || *p != '"') return;
  ++p;
  while (*p != 0) {
    if (*p == '"') {
      if (p[1] == '"') {
        aValue += '"';
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    aValue += *p++;
  }
  if (*p == ' ') ++p;
}

bool ParseZvfString(const char*& p, bool aQuotingAllowed, bool aUTF8, TZVCodePage aCodePage, QString& aValue) {
  aValue.clear();
  if (!p) return false;
  const bool quoted = aQuotingAllowed && *p == '"';
  QByteArray raw;
  if (quoted) ParseZvfQuotedStr(p, raw);
  else if (!ParseZvfWord(p, raw)) return false;
  const QString converted = ZvfStrToWide(raw, aUTF8, aCodePage);
  // aValue was cleared at the start, so an unquoted 0 comes back as an empty string and counts as
  // success.
  if (!quoted && converted == QStringLiteral("0")) return true;
  aValue = converted;
  return true;
}

}  // namespace vlx::formats
