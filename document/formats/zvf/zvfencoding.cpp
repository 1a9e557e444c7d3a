#include "document/formats/zvf/zvfencoding.h"

#include <cstdint>

#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendHexByte(QByteArray& aTarget, unsigned char b) {
  aTarget += kHexDigits[b >> 4];
  aTarget += kHexDigits[b & 15];
}

}  // namespace

void WriteStrToStream(vlx::rtl::TStream& aStream, const QByteArray& s) {
  if (!s.isEmpty()) aStream.WriteBuffer(s.constData(), s.size());
}

void WriteWideStrToStream(vlx::rtl::TStream& aStream, const QString& s) {
  QByteArray bytes;
  bytes.reserve(s.size() * 2);
  for (QChar c : s) {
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
  const unsigned char header[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                   static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  aDest.WriteBuffer(header, 4);
  aSource.SetPosition(0);
  if (size > 0) aDest.CopyFrom(aSource, size);
}

QByteArray StrToHexStr(const QByteArray& s) {
  QByteArray result;
  result.reserve(s.size() * 2);
  for (char c : s) AppendHexByte(result, static_cast<unsigned char>(c));
  return result;
}

QByteArray StreamToHexStr(vlx::rtl::TStream& aStream) {
  const std::int64_t position = aStream.Position();
  aStream.SetPosition(0);
  const QByteArray bytes = aStream.ReadRest();
  aStream.SetPosition(position);
  return StrToHexStr(bytes);
}

bool HexStrToStream(const QByteArray& s, vlx::rtl::TStream& aStream) {
  if (s.size() % 2 != 0) return false;
  const std::int64_t position = aStream.Position();
  aStream.SetSize(s.size() / 2);
  bool ok = true;
  QByteArray decoded;
  decoded.reserve(s.size() / 2);
  for (qsizetype i = 0; i < s.size(); i += 2) {
    const int high = HexValue(static_cast<unsigned char>(s[i]));
    const int low = HexValue(static_cast<unsigned char>(s[i + 1]));
    if (high < 0 || low < 0) {
      ok = false;
      break;
    }
    decoded += static_cast<char>(high * 16 + low);
  }
  aStream.SetPosition(0);
  WriteStrToStream(aStream, decoded);
  aStream.SetPosition(position);
  return ok;
}

void HexStrToBytes(const QByteArray& s, QByteArray& aBytes) {
  aBytes.clear();
  if (s.size() % 2 != 0) return;
  aBytes = QByteArray(s.size() / 2, '\0');
  for (qsizetype i = 0; i < s.size(); i += 2) {
    const int high = HexValue(static_cast<unsigned char>(s[i]));
    const int low = HexValue(static_cast<unsigned char>(s[i + 1]));
    if (high < 0 || low < 0) return;
    aBytes[i / 2] = static_cast<char>(high * 16 + low);
  }
}

std::unique_ptr<vlx::model::TZVMemoryStream> BytesToMemoryStream(const QByteArray& aBytes) {
  auto stream = std::make_unique<vlx::model::TZVMemoryStream>(aBytes);
  stream->SetPosition(0);
  return stream;
}

QByteArray WideStrToHexA(const QString& s) {
  QByteArray result;
  result.reserve(s.size() * 4);
  for (QChar c : s) {
    const char16_t u = c.unicode();
    AppendHexByte(result, static_cast<unsigned char>(u >> 8));
    AppendHexByte(result, static_cast<unsigned char>(u & 0xFF));
  }
  return result;
}

QString WideStrToHexW(const QString& s) { return QString::fromLatin1(WideStrToHexA(s)); }

void HexToWideStr(const QString& s, QString& aResult) {
  aResult.clear();
  if (s.size() % 4 != 0) return;
  aResult = QString(s.size() / 4, QChar(0));
  for (qsizetype i = 0; i < s.size(); i += 4) {
    int unit = 0;
    for (qsizetype j = 0; j < 4; ++j) {
      const int digit = HexValue(s[i + j].unicode() < 128 ? s[i + j].unicode() : -1);
      if (digit < 0) return;
      unit = unit * 16 + digit;
    }
    aResult[i / 4] = QChar(static_cast<char16_t>(unit));
  }
}

bool IsWideHexStr(const QString& s) {
  if (s.size() % 4 != 0) return false;
  for (QChar c : s)
    if (c.unicode() >= 128 || HexValue(c.unicode()) < 0) return false;
  return true;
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

template <class C>
bool ParseIntAt(const C*& p, int& aValue) {
  if (!p) return false;
  const C* q = p;
  if (!(*q == C('-') || (*q >= C('0') && *q <= C('9')))) return false;
  const bool negative = *q == C('-');
  if (negative) ++q;
  std::uint32_t value = 0;  // wraps like the stored form's 32-bit arithmetic, without overflow faults
  while (*q != C(0) && *q != C(' ')) {
    if (*q < C('0') || *q > C('9')) {
      p = q;
      return false;
    }
    value = value * 10u + static_cast<std::uint32_t>(*q - C('0'));
    ++q;
  }
  if (*q == C(' ')) ++q;
  p = q;
  aValue = static_cast<int>(negative ? 0u - value : value);
  return true;
}

}  // namespace

bool ParseZvfInt(const char*& p, int& aValue) { return ParseIntAt(p, aValue); }
bool ParseWideInt(const char16_t*& p, int& aValue) { return ParseIntAt(p, aValue); }

bool ParseZvfWord(const char*& p, QByteArray& aWord) {
  aWord.clear();
  if (!p) return false;
  const char* start = p;
  while (*p != 0 && *p != ' ') ++p;
  aWord = QByteArray(start, p - start);
  if (*p == ' ') ++p;
  return !aWord.isEmpty();
}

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
  if (!quoted && converted == QStringLiteral("0")) return true;
  aValue = converted;
  return true;
}

}  // namespace vlx::formats
