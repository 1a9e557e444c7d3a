/*
 * Writes and reads component streams in binary form: a typed value is one type byte followed by
 * its data, with numbers in little-endian order. The writer chooses the shortest fitting form for
 * integers and a compact one for strings; the reader accepts the different forms and converts them
 * back. Reading methods throw EReadError on a wrong type or a count larger than the rest of the
 * stream, and counts are checked before memory is taken for them. Names and set members are short
 * strings without a type byte, so a caller must read in the order in which the stream was written.
 */
#include "platform/componentstream/componentstream.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/readlimits.h"
#include "platform/rtl/text_encoding.h"

namespace vlx::componentstream {

namespace {

[[noreturn]] void InvalidValue() { throw EReadError(QStringLiteral("Invalid property value")); }

// UTF-8 cannot hold half of a surrogate pair, and converting would replace it. WriteString asks
// here first and stores such text as UTF-16 units.
bool HasUnpairedSurrogate(const QString& s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.isHighSurrogate()) {
      if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        ++i;
        continue;
      }
      return true;
    }
    if (c.isLowSurrogate()) return true;
  }
  return false;
}

// Names may be in either encoding. Bytes that are valid UTF-8 are taken as such, anything else as
// Windows-1252, so a lone byte E9 becomes "é".
QString DecodeEightBit(const QByteArray& aBytes) {
  return vlx::rtl::IsValidUtf8(aBytes) ? QString::fromUtf8(aBytes) : vlx::rtl::DecodeWindows1252(aBytes);
}

}  // namespace

// Builds the 10-byte extended number from the bits of a double: a 64-bit mantissa, then sign and
// 15-bit exponent. The exponent changes its bias from 1023 to 16383, and the leading 1, implied in
// a double, is stored as bit 63. For 1.0 the exponent is 0x3FFF and the mantissa
// 0x8000000000000000. No precision is lost, as 52 fraction bits fit into 63.
void DoubleToExtended(double aValue, unsigned char aBytes[10]) {
  std::uint64_t bits;
  std::memcpy(&bits, &aValue, 8);
  const bool negative = bits >> 63;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((1ull << 52) - 1);
  std::uint64_t mantissa = 0;
  int extExponent = 0;
  if (exponent == 0x7FF) {
    extExponent = 0x7FFF;
    // Infinity and NaN keep the highest exponent; the fraction is carried over, so a NaN stays a
    // NaN.
    mantissa = (1ull << 63) | (fraction << 11);
  } else if (exponent != 0) {
    extExponent = exponent - 1023 + 16383;
    mantissa = (1ull << 63) | (fraction << 11);
  } else if (fraction != 0) {
    // A subnormal double is a normal extended value.
    int shift = 0;
    std::uint64_t f = fraction;
    // Moves the highest set bit up to the place of the implied 1 and lowers the exponent by as
    // many steps. The smallest double has fraction 1: 52 shifts give the exponent 1 - 1023 - 52 +
    // 16383 = 15309.
    while (!(f & (1ull << 52))) {
      f <<= 1;
      ++shift;
    }
    extExponent = 1 - 1023 - shift + 16383;
    mantissa = f << 11;
  }
  qToLittleEndian<std::uint64_t>(mantissa, aBytes);
  // The sign is added separately, so negative zero keeps it although mantissa and exponent are
  // both 0.
  qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(extExponent | (negative ? 0x8000 : 0)), aBytes + 8);
}

// The reverse of DoubleToExtended. What that function wrote comes back exactly; a mantissa with
// more than 53 significant bits is rounded, and a value beyond a double's range becomes infinity
// or zero.
double ExtendedToDouble(const unsigned char aBytes[10]) {
  const std::uint64_t mantissa = qFromLittleEndian<std::uint64_t>(aBytes);
  const std::uint16_t top = qFromLittleEndian<std::uint16_t>(aBytes + 8);
  const bool negative = top & 0x8000;
  const int exponent = top & 0x7FFF;
  double value;
  if (exponent == 0x7FFF) {
    // The shift drops the stored leading 1, so only the fraction decides between infinity and NaN.
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  } else if (exponent == 0 && mantissa == 0) {
    value = 0;
  } else {
    // The mantissa is taken as a whole number, hence the further 63: for 1.0 it is 2^63 scaled by
    // 2^(16383 - 16383 - 63).
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

// ---- writer ----

void TBinaryWriter::WriteSignature() { Raw("TPF0", 4); }

void TBinaryWriter::WriteValue(TValueType aValue) {
  const auto byte = static_cast<std::uint8_t>(aValue);
  Raw(&byte, 1);
}

void TBinaryWriter::WriteShortString(const QString& s) { WriteShortString(s, QString()); }

// Writes head and tail as one string behind a single length byte, without joining them first when
// they are ASCII.
void TBinaryWriter::WriteShortString(const QString& aHead, const QString& aTail) {
  // ASCII, the names of properties and classes: its UTF-8 is its low bytes, no conversion needed.
  const qsizetype n = aHead.size() + aTail.size();
  if (n <= 255) {
    // One length byte and at most 255 characters. Nothing goes to the stream until all of them are
    // known to be ASCII; otherwise the buffer is dropped and the string converted below.
    char buffer[256];
    buffer[0] = static_cast<char>(n);
    bool ascii = true;
    qsizetype k = 1;
    for (const QString* part : {&aHead, &aTail})
      for (const QChar c : *part) {
        if (c.unicode() >= 0x80) ascii = false;
        buffer[k++] = static_cast<char>(c.unicode());
      }
    if (ascii) {
      Raw(buffer, n + 1);
      return;
    }
  }
  const QString s = aHead + aTail;
  const QByteArray bytes = s.toUtf8();
  // The limit is on UTF-8 bytes, not characters: 200 letters "é" make 400 bytes and are refused.
  // The test comes before the length is written, so no half string is left behind.
  if (bytes.size() > 255) throw EWriteError(QStringLiteral("Name too long for the stream: %1").arg(s.left(64)));
  const auto length = static_cast<std::uint8_t>(bytes.size());
  Raw(&length, 1);
  Raw(bytes.constData(), bytes.size());
}

// Takes the smallest type that holds the value: 127 fits vaInt8, 200 needs vaInt16 and is stored
// as C8 00. The reader has to accept any of these sizes for the same property.
void TBinaryWriter::WriteInteger(std::int64_t aValue) {
  if (aValue >= -128 && aValue <= 127) {
    WriteValue(TValueType::vaInt8);
    const auto v = static_cast<std::int8_t>(aValue);
    Raw(&v, 1);
  } else if (aValue >= -32768 && aValue <= 32767) {
    WriteValue(TValueType::vaInt16);
    const auto v = qToLittleEndian(static_cast<std::int16_t>(aValue));
    Raw(&v, 2);
  } else if (aValue >= std::numeric_limits<std::int32_t>::min() && aValue <= std::numeric_limits<std::int32_t>::max()) {
    WriteValue(TValueType::vaInt32);
    const auto v = qToLittleEndian(static_cast<std::int32_t>(aValue));
    Raw(&v, 4);
  } else {
    WriteValue(TValueType::vaInt64);
    const auto v = qToLittleEndian(aValue);
    Raw(&v, 8);
  }
}

void TBinaryWriter::WriteBoolean(bool aValue) { WriteValue(aValue ? TValueType::vaTrue : TValueType::vaFalse); }

void TBinaryWriter::WriteString(const QString& s) {
  // Half of the 32-bit range, because the UTF-8 form below may take nearly two bytes per unit and
  // its length must still fit 32 bits.
  if (s.size() > std::numeric_limits<std::int32_t>::max() / 2) throw EWriteError(QStringLiteral("String too long"));
  if (!HasUnpairedSurrogate(s)) {
    const QByteArray utf8 = s.toUtf8();
    // Every character outside ASCII takes more UTF-8 bytes than UTF-16 units, so equal sizes prove
    // plain ASCII. Such text reads the same in Windows-1252, which ReadString uses for these two
    // types.
    if (utf8.size() == s.size()) {  // ASCII only
      if (utf8.size() <= 255) {
        WriteValue(TValueType::vaString);
        const auto length = static_cast<std::uint8_t>(utf8.size());
        Raw(&length, 1);
      } else {
        WriteValue(TValueType::vaLString);
        const auto length = qToLittleEndian(static_cast<std::int32_t>(utf8.size()));
        Raw(&length, 4);
      }
      Raw(utf8.constData(), utf8.size());
      return;
    }
    // UTF-8 is used only when it is shorter than UTF-16. "café" takes 5 bytes against 8 and goes
    // here; a single "é" takes 2 against 2 and is written as vaWString.
    if (utf8.size() < 2 * s.size()) {
      WriteValue(TValueType::vaUTF8String);
      const auto length = qToLittleEndian(static_cast<std::int32_t>(utf8.size()));
      Raw(&length, 4);
      Raw(utf8.constData(), utf8.size());
      return;
    }
  }
  WriteValue(TValueType::vaWString);
  // The count is in UTF-16 units, not bytes, and a character outside the basic plane counts as
  // two.
  const auto count = qToLittleEndian(static_cast<std::int32_t>(s.size()));
  Raw(&count, 4);
  for (QChar c : s) {
    const auto unit = qToLittleEndian(static_cast<std::uint16_t>(c.unicode()));
    Raw(&unit, 2);
  }
}

void TBinaryWriter::WriteIdent(const QString& s) {
  WriteValue(TValueType::vaIdent);
  WriteShortString(s);
}

void TBinaryWriter::WriteBinary(const QByteArray& aBytes) {
  WriteValue(TValueType::vaBinary);
  const auto length = qToLittleEndian(static_cast<std::int32_t>(aBytes.size()));
  Raw(&length, 4);
  Raw(aBytes.constData(), aBytes.size());
}

// An empty short string ends the set, so no member may be empty: ReadSet would stop there and
// leave the rest unread.
void TBinaryWriter::WriteSet(const QStringList& aMembers) {
  WriteValue(TValueType::vaSet);
  for (const QString& member : aMembers) WriteShortString(member);
  WriteShortString(QString());
}

void TBinaryWriter::WriteExtended(double aValue) {
  WriteValue(TValueType::vaExtended);
  unsigned char bytes[10];
  DoubleToExtended(aValue, bytes);
  Raw(bytes, 10);
}

void TBinaryWriter::WriteDouble(double aValue) { WriteFixed(TValueType::vaDouble, aValue); }
void TBinaryWriter::WriteSingle(float aValue) { WriteFixed(TValueType::vaSingle, aValue); }
// The amount is a whole number of ten-thousandths: 12.34 is passed as 123400.
void TBinaryWriter::WriteCurrency(std::int64_t aTenThousandths) { WriteFixed(TValueType::vaCurrency, aTenThousandths); }
void TBinaryWriter::WriteDate(double aValue) { WriteFixed(TValueType::vaDate, aValue); }

// The size of T is the size of the stored data, so the argument's type has to match the value
// type: a float for the 4 bytes of vaSingle, a double or 64-bit integer for the 8 bytes of the
// others.
template <class T>
void TBinaryWriter::WriteFixed(TValueType aType, T aValue) {
  WriteValue(aType);
  const T v = qToLittleEndian(aValue);
  Raw(&v, sizeof v);
}

// ---- reader ----

void TBinaryReader::Raw(void* aData, std::int64_t aCount) {
  // Tested before reading, so a request that is too long or negative fails as a whole and takes
  // nothing from the stream.
  if (aCount < 0 || aCount > FStream.Remaining()) throw EReadError(QStringLiteral("Stream read error"));
  FStream.ReadBuffer(aData, aCount);
}

void TBinaryReader::ReadSignature() {
  char signature[4];
  if (FStream.Remaining() < 4 || FStream.Read(signature, 4) != 4 || std::memcmp(signature, "TPF0", 4) != 0)
    throw EReadError(QStringLiteral("Invalid stream format"));
}

// Bytes above vaDouble are refused, so the result can be used in a switch without a default for
// unknown types.
TValueType TBinaryReader::ReadValue() {
  std::uint8_t byte = 0;
  Raw(&byte, 1);
  if (byte > static_cast<std::uint8_t>(TValueType::vaDouble)) throw EReadError(QStringLiteral("Invalid stream format"));
  return static_cast<TValueType>(byte);
}

// Looks at the next type and steps back over it, so the method chosen by the result can read the
// type byte itself. The stream must be able to seek.
TValueType TBinaryReader::NextValue() {
  const TValueType value = ReadValue();
  FStream.Seek(-1, vlx::rtl::TSeekOrigin::soCurrent);
  return value;
}

// Looks at the raw byte instead of calling NextValue, because in a property list the next byte may
// be the length of a name, and a long name's length would be refused there as an unknown type.
bool TBinaryReader::EndOfList() {
  std::uint8_t byte = 0;
  Raw(&byte, 1);
  FStream.Seek(-1, vlx::rtl::TSeekOrigin::soCurrent);
  return byte == static_cast<std::uint8_t>(TValueType::vaNull);
}

void TBinaryReader::CheckValue(TValueType aValue) {
  if (ReadValue() != aValue) InvalidValue();
}

QString TBinaryReader::ReadShortString() {
  std::uint8_t length = 0;
  Raw(&length, 1);
  QByteArray bytes(length, Qt::Uninitialized);
  Raw(bytes.data(), length);
  return DecodeEightBit(bytes);
}

std::int32_t TBinaryReader::ReadLength() {
  std::int32_t length = 0;
  Raw(&length, 4);
  length = qFromLittleEndian(length);
  // What is left is counted after the length itself. The test keeps a damaged length from
  // reserving memory for bytes the stream does not have.
  if (length < 0 || length > FStream.Remaining()) throw EReadError(QStringLiteral("Stream read error"));
  return length;
}

QByteArray TBinaryReader::ReadCountedBytes() {
  const std::int32_t length = ReadLength();
  QByteArray bytes(length, Qt::Uninitialized);
  Raw(bytes.data(), length);
  return bytes;
}

// Accepts the three sizes up to 32 bits. A vaInt64 is an error here even when its value is small;
// ReadInt64 takes all four.
std::int32_t TBinaryReader::ReadInteger() {
  switch (ReadValue()) {
    case TValueType::vaInt8: {
      std::int8_t v;
      Raw(&v, 1);
      return v;
    }
    case TValueType::vaInt16: {
      std::int16_t v;
      Raw(&v, 2);
      return qFromLittleEndian(v);
    }
    case TValueType::vaInt32: {
      std::int32_t v;
      Raw(&v, 4);
      return qFromLittleEndian(v);
    }
    default: InvalidValue();
  }
}

std::int64_t TBinaryReader::ReadInt64() {
  // Only looks at the type, as ReadInteger has to find its type byte still in the stream.
  if (NextValue() == TValueType::vaInt64) {
    ReadValue();
    std::int64_t v;
    Raw(&v, 8);
    return qFromLittleEndian(v);
  }
  return ReadInteger();
}

bool TBinaryReader::ReadBoolean() {
  const TValueType value = ReadValue();
  if (value != TValueType::vaTrue && value != TValueType::vaFalse) InvalidValue();
  return value == TValueType::vaTrue;
}

QString TBinaryReader::ReadString() {
  switch (ReadValue()) {
    case TValueType::vaString: {
      std::uint8_t length = 0;
      Raw(&length, 1);
      QByteArray bytes(length, Qt::Uninitialized);
      Raw(bytes.data(), length);
      return vlx::rtl::DecodeWindows1252(bytes);
    }
    case TValueType::vaLString: return vlx::rtl::DecodeWindows1252(ReadCountedBytes());
    case TValueType::vaUTF8String: return QString::fromUtf8(ReadCountedBytes());
    case TValueType::vaWString: {
      std::int32_t count = 0;
      Raw(&count, 4);
      count = qFromLittleEndian(count);
      // Comparing with half of the remaining bytes avoids doubling the count first. With 7 bytes
      // left, 3 units are the most accepted.
      if (count < 0 || count > FStream.Remaining() / 2) throw EReadError(QStringLiteral("Stream read error"));
      QString result(count, Qt::Uninitialized);
      QByteArray bytes(2 * static_cast<qsizetype>(count), Qt::Uninitialized);
      Raw(bytes.data(), bytes.size());
      for (std::int32_t i = 0; i < count; ++i)
        result[i] = QChar(qFromLittleEndian<std::uint16_t>(bytes.constData() + 2 * i));
      return result;
    }
    default: InvalidValue();
  }
}

// Some identifiers are stored as a type byte alone. They come back as words, so the caller sees
// names in every case.
QString TBinaryReader::ReadIdent() {
  switch (ReadValue()) {
    case TValueType::vaIdent: return ReadShortString();
    case TValueType::vaFalse: return QStringLiteral("False");
    case TValueType::vaTrue: return QStringLiteral("True");
    case TValueType::vaNil: return QStringLiteral("nil");
    case TValueType::vaNull: return QStringLiteral("Null");
    default: InvalidValue();
  }
}

QByteArray TBinaryReader::ReadBinary() {
  CheckValue(TValueType::vaBinary);
  return ReadCountedBytes();
}

QStringList TBinaryReader::ReadSet() {
  CheckValue(TValueType::vaSet);
  QStringList members;
  for (;;) {
    const QString member = ReadShortString();
    if (member.isEmpty()) break;
    // A set has at most 256 elements, so the 257th name means damaged data. Testing before adding
    // also bounds the list.
    if (members.size() >= 256) InvalidValue();
    members << member;
  }
  return members;
}

// Integers are accepted as well, so a whole number stored in a short form still reads as a float;
// those beyond 2^53 may be rounded. Other types end in ReadInteger's error.
double TBinaryReader::ReadFloat() {
  switch (NextValue()) {
    case TValueType::vaExtended: {
      ReadValue();
      unsigned char bytes[10];
      Raw(bytes, 10);
      return ExtendedToDouble(bytes);
    }
    case TValueType::vaDouble: {
      ReadValue();
      double v;
      Raw(&v, 8);
      return qFromLittleEndian(v);
    }
    case TValueType::vaSingle: {
      ReadValue();
      float v;
      Raw(&v, 4);
      return qFromLittleEndian(v);
    }
    default: return static_cast<double>(ReadInt64());
  }
}

// Returns ten-thousandths. A stored currency is already in them, while a plain integer is
// multiplied: 5 becomes 50000.
std::int64_t TBinaryReader::ReadCurrency() {
  if (NextValue() == TValueType::vaCurrency) {
    ReadValue();
    std::int64_t v;
    Raw(&v, 8);
    return qFromLittleEndian(v);
  }
  const std::int64_t whole = ReadInt64();
  // Dividing the limits finds an overflow before the multiplication could cause it; the largest
  // whole amount is 922337203685477.
  if (whole > std::numeric_limits<std::int64_t>::max() / 10000 ||
      whole < std::numeric_limits<std::int64_t>::min() / 10000)
    InvalidValue();
  return whole * 10000;
}

// A date may also be stored as an ordinary float or integer, which ReadFloat handles.
double TBinaryReader::ReadDate() {
  if (NextValue() == TValueType::vaDate) {
    ReadValue();
    double v;
    Raw(&v, 8);
    return qFromLittleEndian(v);
  }
  return ReadFloat();
}

// Moves past one value of any type, with all that is nested in it. Lists and collections call it
// again for their contents, so the guard counts the depth in FDepth against the limit for nesting.
void TBinaryReader::SkipValue() {
  vlx::rtl::TNestingGuard guard(FDepth, vlx::rtl::ReadLimits().MaxStreamNesting);
  // Seeking alone would not show that data is missing, so the distance is compared with the rest
  // of the stream first.
  auto skip = [this](std::int64_t n) {
    if (n < 0 || n > FStream.Remaining()) throw EReadError(QStringLiteral("Stream read error"));
    FStream.Seek(n, vlx::rtl::TSeekOrigin::soCurrent);
  };
  switch (ReadValue()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: break;
    case TValueType::vaList:
      while (!EndOfList()) SkipValue();
      // EndOfList only looks at the end mark; this takes it.
      ReadValue();
      break;
    case TValueType::vaInt8: skip(1); break;
    case TValueType::vaInt16: skip(2); break;
    case TValueType::vaInt32:
    case TValueType::vaSingle: skip(4); break;
    case TValueType::vaInt64:
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaDouble: skip(8); break;
    case TValueType::vaExtended: skip(10); break;
    case TValueType::vaString:
    case TValueType::vaIdent: ReadShortString(); break;
    case TValueType::vaBinary:
    case TValueType::vaLString:
    case TValueType::vaUTF8String: skip(ReadLength()); break;
    case TValueType::vaWString: {
      std::int32_t count = 0;
      Raw(&count, 4);
      count = qFromLittleEndian(count);
      // Widened before doubling, as a count of 2000000000 units is 4000000000 bytes, beyond 32
      // bits. A negative count is passed as -1, so the helper reports it.
      skip(count < 0 ? -1 : 2 * static_cast<std::int64_t>(count));
      break;
    }
    case TValueType::vaSet:
      while (!ReadShortString().isEmpty()) {}
      break;
    case TValueType::vaCollection:
      // Each item is an optional integer, then a list of name and value pairs with its own end
      // mark. The collection's end mark comes after the last item.
      while (!EndOfList()) {
        const TValueType next = NextValue();
        // Only these three types can be the integer before an item; anything else has to be the
        // beginning of its list.
        if (next == TValueType::vaInt8 || next == TValueType::vaInt16 || next == TValueType::vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadShortString();
          // The value may itself be a list or a collection, which is where the depth grows.
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
}

}  // namespace vlx::componentstream
