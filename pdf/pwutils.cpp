/*
 * Collects low-level helpers for PDF output: geometry, a big-endian memory stream, a string list,
 * MD5, number and colour formatting, string escaping and font queries. The stream's reads go
 * through Take and its writes through Write, which share one position. A digest needs Initilize,
 * then Update calls, then Finalize, with the running bit count also telling how full the block
 * buffer is. Colours pass from ResolveSysColor through hex digits to PDF components.
 */
#include "pdf/pwutils.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "pdf/pwdocutils.h"
#include "platform/fonts/fontlibrary.h"
#include "platform/rtl/syscolors.h"

namespace vlx::pdf {

TpwRect MakePwRect(double aLeft, double aTop, double aRight, double aBottom) { return {aLeft, aTop, aRight, aBottom}; }
TpwRect ScalePwRect(const TpwRect& aRect, double aFactor) {
  return {aRect.Left * aFactor, aRect.Top * aFactor, aRect.Right * aFactor, aRect.Bottom * aFactor};
}
TpwPoint MakePwPoint(double aX, double aY) { return {aX, aY}; }

// ---- TpwExtMemStream

void TpwExtMemStream::SetPosition(qint64 aPosition) { FPosition = std::clamp<qint64>(aPosition, 0, FData.size()); }

// The one bounds check behind the Read methods. It throws before moving, so a failed read leaves
// the position as it was. The pointer leads into FData and holds only until the buffer is changed.
const char* TpwExtMemStream::Take(qint64 aCount) {
  if (aCount < 0 || FPosition + aCount > FData.size())
    throw EpwStreamReadError(QStringLiteral("Read of %1 bytes at %2 beyond the end of the stream (%3 bytes)")
                                 .arg(aCount)
                                 .arg(FPosition)
                                 .arg(FData.size()));
  const char* p = FData.constData() + FPosition;
  FPosition += aCount;
  return p;
}

std::uint8_t TpwExtMemStream::ReadByte() { return std::uint8_t(*Take(1)); }
std::uint16_t TpwExtMemStream::ReadUShort() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(Take(2));
  return std::uint16_t((p[0] << 8) | p[1]);
}
// Reinterprets the same 16 bits as signed: FF FE reads as -2.
std::int16_t TpwExtMemStream::ReadShort() { return std::int16_t(ReadUShort()); }
std::uint32_t TpwExtMemStream::ReadULong() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(Take(4));
  // The casts come before the shifts because a byte promotes to signed int, where a shift by 24
  // could reach the sign bit.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::int32_t TpwExtMemStream::ReadLong() { return std::int32_t(ReadULong()); }
QByteArray TpwExtMemStream::ReadString(qint64 aLength) { return QByteArray(Take(aLength), aLength); }

// Unlike a read, a skip past either end stops at that end instead of throwing. A negative count
// moves back, and the result is 0 however far it moved.
int TpwExtMemStream::SkipBytes(qint64 aNumBytes) {
  SetPosition(FPosition + aNumBytes);
  return 0;
}

void TpwExtMemStream::Write(const QByteArray& aBytes) {
  // Overwrites in place and grows only by the excess: 4 bytes written at position 6 of an 8-byte
  // stream make it 10 bytes long.
  if (FPosition + aBytes.size() > FData.size()) FData.resize(FPosition + aBytes.size());
  std::memcpy(FData.data() + FPosition, aBytes.constData(), std::size_t(aBytes.size()));
  FPosition += aBytes.size();
}
void TpwExtMemStream::WriteByte(std::uint8_t aByte) { Write(QByteArray(1, char(aByte))); }
void TpwExtMemStream::WriteUShort(std::uint16_t aValue) {
  const char b[2] = {char(aValue >> 8), char(aValue)};
  Write(QByteArray(b, 2));
}
void TpwExtMemStream::WriteULong(std::uint32_t aValue) {
  const char b[4] = {char(aValue >> 24), char(aValue >> 16), char(aValue >> 8), char(aValue)};
  Write(QByteArray(b, 4));
}
void TpwExtMemStream::WriteUShortArray(const std::vector<std::uint16_t>& aValues) {
  for (auto v : aValues) WriteUShort(v);
}
void TpwExtMemStream::WriteULongArray(const std::vector<std::uint32_t>& aValues) {
  for (auto v : aValues) WriteULong(v);
}
void TpwExtMemStream::PadTo4Bytes() {
  // Padding belongs after the last byte, wherever the position was before.
  FPosition = FData.size();
  // The outer modulo turns 4 into 0 for lengths already aligned: 10 bytes need 2 more, 8 need
  // none.
  FPadSize = (4 - FData.size() % 4) % 4;
  Write(QByteArray(int(FPadSize), '\0'));
}

// ---- TWideStrings

int TWideStrings::Add(const QString& aString) {
  FStrings.append(aString);
  return Count() - 1;
}
// An index equal to Count() appends; one outside that range is ignored silently.
void TWideStrings::Insert(int aIndex, const QString& aString) {
  if (aIndex >= 0 && aIndex <= Count()) FStrings.insert(aIndex, aString);
}
void TWideStrings::Delete(int aIndex) {
  if (aIndex >= 0 && aIndex < Count()) FStrings.removeAt(aIndex);
}
// An index out of range gives a null string, not an error.
QString TWideStrings::Strings(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? FStrings.at(aIndex) : QString();
}
// Writing at index Count() appends, so a list can be filled by ascending index.
void TWideStrings::SetStrings(int aIndex, const QString& aString) {
  if (aIndex >= 0 && aIndex < Count()) FStrings[aIndex] = aString;
  else if (aIndex == Count()) FStrings.append(aString);
}
int TWideStrings::IndexOf(const QString& aString) const { return int(FStrings.indexOf(aString)); }
// Folds only A to Z, so "Ä" and "ä" stay different. Returns the first match, or -1.
int TWideStrings::IndexOfIgnoreCase(const QString& aString) const {
  auto asciiLower = [](const QString& s) {
    QString r = s;
    for (QChar& c : r)
      if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
  };
  const QString wanted = asciiLower(aString);
  for (int i = 0; i < Count(); ++i)
    if (asciiLower(FStrings.at(i)) == wanted) return i;
  return -1;
}
// Replaces the list with the lines of aValue. CR, LF and CR LF each end a line, and a final break
// adds no empty entry: "a\r\n\r\nb\n" becomes "a", "" and "b".
void TWideStrings::SetTextStr(const QString& aValue) {
  Clear();
  QString text = aValue;
  // The text ends at its first NUL character; whatever follows is dropped.
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    FStrings.append(text.mid(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) FStrings.append(text.mid(start));
}
// Reads the bytes as little-endian UTF-16 whatever the host's byte order. An odd last byte is
// ignored: 5 bytes give 2 units.
void TWideStrings::LoadFromBytes(const QByteArray& aBytes) {
  const qsizetype n = aBytes.size() / 2;
  QString text(n, Qt::Uninitialized);
  for (qsizetype i = 0; i < n; ++i)
    text[i] = QChar(char16_t(std::uint8_t(aBytes.at(2 * i)) | (std::uint8_t(aBytes.at(2 * i + 1)) << 8)));
  SetTextStr(text);
}
// When the file cannot be opened the list keeps its old contents.
bool TWideStrings::LoadFromFile(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  LoadFromBytes(file.readAll());
  return true;
}

// ---- TpwMD5

namespace {
constexpr std::uint32_t kMD5T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kMD5S[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                           14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                           4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
// c must lie between 1 and 31, as a shift by 32 is undefined; the values in kMD5S run from 4 to
// 23.
inline std::uint32_t RotL(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }
}  // namespace

void TpwMD5::Initilize() {
  FState[0] = 0x67452301;
  FState[1] = 0xefcdab89;
  FState[2] = 0x98badcfe;
  FState[3] = 0x10325476;
  // Counts bits, not bytes, because the padding ends with the length in bits.
  FCount = 0;
  std::memset(FBuffer, 0, sizeof FBuffer);
}

// Mixes one 64-byte block into FState. The bytes are assembled into little-endian words by hand,
// so the host's byte order and the block's alignment do not matter.
void TpwMD5::Transform(const std::uint8_t* aBlock) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = std::uint32_t(aBlock[4 * i]) | (std::uint32_t(aBlock[4 * i + 1]) << 8) |
           (std::uint32_t(aBlock[4 * i + 2]) << 16) | (std::uint32_t(aBlock[4 * i + 3]) << 24);
  std::uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    // Each group of 16 steps has its own mixing function and its own order of message words: step
    // 17 takes word (5 * 17 + 1) % 16 = 6.
    if (i < 16) f = (b & c) | (~b & d), g = i;
    else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
    else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else f = c ^ (b | ~d), g = (7 * i) % 16;
    // f was computed from the old values, so the registers can now rotate; b still holds its old
    // value when the sum is added to it.
    const std::uint32_t t = d;
    d = c;
    c = b;
    b = b + RotL(a + f + kMD5T[i] + m[g], kMD5S[i]);
    a = t;
  }
  // Adds to the earlier state instead of replacing it, which chains the blocks together.
  FState[0] += a;
  FState[1] += b;
  FState[2] += c;
  FState[3] += d;
}

void TpwMD5::Update(const void* aInput, std::size_t aLength) { Update(aInput, aLength, true); }

void TpwMD5::Update(const void* aInput, std::size_t aLength, bool aFlag) {
  const auto* in = static_cast<const std::uint8_t*>(aInput);
  // The buffer's fill level comes from FCount, so it must be read before the new length is added.
  std::size_t used = std::size_t((FCount / 8) % 64);
  FCount += std::uint64_t(aLength) * 8;
  std::size_t i = 0;
  // Completes the buffered block first, then hashes full blocks straight from the input. With 10
  // bytes waiting and 60 arriving, 54 fill the block and the last 6 start the next one.
  if (used + aLength >= 64) {
    i = 64 - used;
    std::memcpy(FBuffer + used, in, i);
    Transform(FBuffer);
    for (; i + 64 <= aLength; i += 64) Transform(in + i);
    used = 0;
  }
  if (aFlag) std::memcpy(FBuffer + used, in + i, aLength - i);
}

// Pads the message, writes the digest and resets the state, so the object can take a new message
// at once.
void TpwMD5::Finalize(MD5Digest& aDigest) {
  std::uint8_t bits[8];
  // The length must be saved before padding, because the Update calls below raise FCount.
  for (int i = 0; i < 8; ++i) bits[i] = std::uint8_t(FCount >> (8 * i));
  const std::size_t used = std::size_t((FCount / 8) % 64);
  // Brings the fill to 56 modulo 64, leaving 8 bytes for the length. With 3 bytes used the padding
  // is 53; with 60 it is 60 and runs into a second block. The maximum, at 56 used, is 64, the size
  // of the array.
  const std::size_t pad = used < 56 ? 56 - used : 120 - used;
  std::uint8_t padding[64] = {0x80};
  Update(padding, pad);
  Update(bits, 8);
  // Writes each state word lowest byte first.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) aDigest[std::size_t(4 * i + k)] = std::uint8_t(FState[i] >> (8 * k));
  Initilize();
}

// Starts afresh, so a digest in progress on this object is lost.
void TpwMD5::GetHash(const void* aInput, std::size_t aLength, MD5Digest& aDigest) {
  Initilize();
  Update(aInput, aLength);
  Finalize(aDigest);
}

// Gives 32 lowercase digits, unlike the uppercase hex made by the helpers below.
QString DigestToHex(const MD5Digest& aDigest) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(aDigest.data()), 16).toHex());
}

// ---- free functions

double PixelsToPoints(double aX) { return aX / ScreenPPI() * 72; }
double PointsToPixels(double aX) { return aX * PixelsPerPoint(); }

// A top byte of 0xFF marks a system colour whose index is in the low 24 bits: 0xFF000005 looks up
// entry 5. Other values stay unchanged.
void ResolveSysColor(std::int32_t& aColor) {
  if ((std::uint32_t(aColor) >> 24) == 0xFF) aColor = vlx::rtl::SystemColorValue(std::uint32_t(aColor) & 0xFFFFFF);
}

// Red sits in the lowest byte, so the bytes come out in reverse: 0x00FF8000 gives "0080FF". The
// colour is resolved on a local copy.
QString ColorToHexRGB(std::int32_t aColor) {
  ResolveSysColor(aColor);
  const auto c = std::uint32_t(aColor);
  return QStringLiteral("%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Maps 00 to FF onto 0 to 1 with four decimals: "80" is 128 / 255 and gives "0.5020". Text that is
// not hex counts as 0.
QString FormatColorComponent(const QString& aHexByte) {
  bool ok = false;
  const int n = aHexByte.toInt(&ok, 16);
  // Qt's number formatting ignores the user's locale: always ".".
  return QString::number(ok ? n / 255.0 : 0.0, 'f', 4);
}

QString ColorToPdfRgb(std::int32_t aColor) {
  const QString hex = ColorToHexRGB(aColor);
  return FormatColorComponent(hex.mid(0, 2)) + QLatin1Char(' ') + FormatColorComponent(hex.mid(2, 2)) +
         QLatin1Char(' ') + FormatColorComponent(hex.mid(4, 2));
}

// Keeps up to 15 significant digits. Very small or large values come out with an exponent and are
// formatted again: 0.00001 first gives "1e-05", then "0.00001".
QString FloatToPdfStr(double aX) {
  QString s = QString::number(aX, 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    // PDF numbers have no exponent.
    s = QString::number(aX, 'f', 15);
    // Strips zeros only after a decimal point; those of a whole number are part of its value.
    if (s.contains(QLatin1Char('.'))) {
      while (s.endsWith(QLatin1Char('0'))) s.chop(1);
      if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative value can lose all its digits above and leave only the sign.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
  }
  return s;
}

// Keeps trailing zeros, and treats a negative digit count as 0.
QString FloatToPdfStrF(double aX, int aDigits) { return QString::number(aX, 'f', std::max(0, aDigits)); }

QString AnsiToHex(const QByteArray& aText) { return QString::fromLatin1(aText.toHex().toUpper()); }

// Writes four digits per UTF-16 unit, high byte first: "A" gives "0041", and a character outside
// the BMP gives eight digits.
QString WideToHex(const QString& aText) {
  QString result;
  result.reserve(aText.size() * 4);
  for (QChar c : aText) result += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
  return result;
}

// Empty text passes too, so HexToByte turns it into 0 and reports success.
bool IsHexText(const QString& aText) {
  return std::all_of(aText.begin(), aText.end(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  });
}

// Returns 0 on success and -1 on a non-hex character, with aValue then 0. Only the last two digits
// count: "1FF" is 511 and gives 255. Longer text may wrap the unsigned value, which does not
// disturb its low byte.
int HexToByte(const QString& aText, int& aValue) {
  aValue = 0;
  if (!IsHexText(aText)) return -1;
  unsigned value = 0;
  for (QChar c : aText) value = value * 16 + unsigned(QString(c).toInt(nullptr, 16));
  aValue = int(value % 256);
  return 0;
}

QString EscapePdfString(const QString& aText) {
  QString result;
  result.reserve(aText.size() + 8);
  // Counts the columns left to the next tab stop, eight apart. A tab becomes that many spaces:
  // after "ab" it is 6. An escape such as "\\(" uses two characters of output but one column.
  int column = 8;
  for (QChar c : aText) {
    switch (c.unicode()) {
      case 8: result += QStringLiteral("\\b"); break;
      case 9:
        result += QString(column, QLatin1Char(' '));
        column = 0;
        break;
      case 10: result += QStringLiteral("\\n"), --column; break;
      case 12: result += QStringLiteral("\\f"); break;
      case 13: result += QStringLiteral("\\r"), --column; break;
      case '(': result += QStringLiteral("\\("), --column; break;
      case ')': result += QStringLiteral("\\)"), --column; break;
      case '\\': result += QStringLiteral("\\\\"), --column; break;
      default: result += c, --column; break;
    }
    // Reached after a tab or an eighth column; a new stop begins.
    if (column == 0) column = 8;
  }
  return result;
}

QString RightWideStr(const QString& aText, int aCount) { return aCount <= 0 ? QString() : aText.right(aCount); }
// aIndex is 1-based. An index below 1 means the start and does not shorten the count: index 0 with
// count 2 on "abc" gives "ab".
QString MidWideStr(const QString& aText, int aIndex, int aCount) {
  if (aCount <= 0) return {};
  return aText.mid(std::max(0, aIndex - 1), aCount);
}
// Positions are 1-based and 0 means not found, which the + 1 makes out of indexOf's -1. Searching
// "b" in "abab" from 3 gives 4.
int PosFrom(const QString& aSubStr, const QString& aText, int aOffset) {
  if (aSubStr.isEmpty() || aOffset < 1) return 0;
  return int(aText.indexOf(aSubStr, aOffset - 1)) + 1;
}

// Matches without regard to case, while the text between matches keeps its own.
QString ReplaceAllStr(const QString& aText, const QString& aOldPattern, const QString& aNewPattern) {
  if (aOldPattern.isEmpty()) return aText;
  const QString upperText = aText.toUpper();
  const QString upperPattern = aOldPattern.toUpper();
  // Upper-casing may change lengths (ß); then fall back to a case-insensitive search on the text itself.
  const bool sameLength = upperText.size() == aText.size() && upperPattern.size() == aOldPattern.size();
  QString result;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at =
        sameLength ? upperText.indexOf(upperPattern, from) : aText.indexOf(aOldPattern, from, Qt::CaseInsensitive);
    if (at < 0) break;
    result += aText.mid(from, at - from);
    result += aNewPattern;
    // Continues behind the match in the source, so inserted text is not searched again: replacing
    // "a" by "aa" in "aba" ends with "aabaa".
    from = at + aOldPattern.size();
  }
  result += aText.mid(from);
  return result;
}

TpwSize GetTextExtent(const QString& aText, const TFont& aFont) {
  auto face = vlx::fonts::TFontLibrary::Default().Face(aFont.Name, aFont.Bold, aFont.Italic);
  // Doubling before rounding keeps half sizes: 10.5 becomes 21.
  const int em = vlx::fonts::PixelEm(int(std::lround(aFont.Size * 2)), ScreenPPI());
  const auto m = face->Metrics(em);
  return {face->SimpleTextWidth(aText, em), double(std::lround(m.Ascent + m.Descent))};
}

// Adds to aList without clearing it, skipping charsets already there and those not in kListed.
void GetFontCharsets(const QString& aFaceName, std::vector<int>& aList) {
  static const int kListed[] = {0, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255};
  std::vector<int> found;
  vlx::fonts::TFontLibrary::Default().GetFontCharsets(aFaceName.left(31), found);
  for (int c : found)
    if (std::find(std::begin(kListed), std::end(kListed), c) != std::end(kListed) &&
        std::find(aList.begin(), aList.end(), c) == aList.end())
      aList.push_back(c);
}

}  // namespace vlx::pdf
