/*
 * Converts bytes, stream contents and UTF-16 text to hexadecimal digits and back. The encoders
 * share one helper that emits two digits per byte, and the decoders share one digit parser that
 * answers -1 for a bad character, leaving each decoder to settle what its output then holds. No
 * state is kept between calls.
 */
#include "document/model/zvhex.h"

#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Either letter case is accepted, so 'f' and 'F' both give 15. Digit values lie in 0..15, so -1 is
// unambiguous, but it must be tested before two digits are combined.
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
  // The size is set before any digit is checked, so "4A4BZZ" leaves a three-byte stream with two
  // bytes written and a false result. Empty text empties the stream and succeeds.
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
  if (!decoded.isEmpty()) aStream.WriteBuffer(decoded.constData(), decoded.size());
  aStream.SetPosition(position);
  return ok;
}

void HexStrToBytes(const QByteArray& s, QByteArray& aBytes) {
  aBytes.clear();
  if (s.size() % 2 != 0) return;
  // Filling with zeros first lets the loop return at a bad pair: "41ZZ42" gives 41 00 00.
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
    // Shifting, rather than copying memory, fixes the digit order on every host: U+0041 gives
    // "0041".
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
      // "20AC" runs through 2, 32, 522 and 8364, which is U+20AC. Four digits cannot exceed 65535.
      unit = unit * 16 + digit;
    }
    aResult[i / 4] = QChar(static_cast<char16_t>(unit));
  }
}

// Empty text passes, as zero groups decode completely.
bool IsWideHexStr(const QString& s) {
  if (s.size() % 4 != 0) return false;
  for (QChar c : s)
    if (c.unicode() >= 128 || HexValue(c.unicode()) < 0) return false;
  return true;
}

}  // namespace vlx::model
