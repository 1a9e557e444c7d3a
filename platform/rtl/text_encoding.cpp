#include "platform/rtl/text_encoding.h"

#include <QStringDecoder>
#include <array>

namespace vlx::rtl {

namespace {
// Code points of the bytes 0x80..0x9F in Windows-1252.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// The code point of every byte, looked up without a test for every byte.
constexpr std::array<char16_t, 256> Cp1252Table = [] {
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<std::size_t>(b)] = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b);
  return table;
}();
}  // namespace

bool IsAscii(const QByteArray& aBytes) {
  for (const char c : aBytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

QString DecodeWindows1252(const QByteArray& aBytes) {
  const qsizetype n = aBytes.size();
  QString out(n, Qt::Uninitialized);
  // Through the raw buffers: no bounds or sharing checks for every byte.
  const auto* in = reinterpret_cast<const unsigned char*>(aBytes.constData());
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < n; ++i) to[i] = Cp1252Table[in[i]];
  return out;
}

bool IsValidUtf8(const QByteArray& aBytes) {
  // Plain ASCII, the usual case, needs no decoding.
  if (IsAscii(aBytes)) return true;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(aBytes);
  return !decoder.hasError();
}

QString DecodeTextBytes(const QByteArray& aBytes) {
  if (aBytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(aBytes.mid(3));
  if (aBytes.startsWith("\xFF\xFE")) {
    QStringDecoder d(QStringDecoder::Utf16LE);
    return d.decode(aBytes.mid(2));
  }
  if (aBytes.startsWith("\xFE\xFF")) {
    QStringDecoder d(QStringDecoder::Utf16BE);
    return d.decode(aBytes.mid(2));
  }
  if (IsValidUtf8(aBytes)) return QString::fromUtf8(aBytes);
  return DecodeWindows1252(aBytes);
}

}  // namespace vlx::rtl
