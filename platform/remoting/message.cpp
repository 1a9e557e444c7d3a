/*
 * Turns a message into bytes and back. EncodeMessage has a TWriter append a fixed header and then
 * the body, and may swap that body for a deflated one; DecodeMessage checks the header, inflates
 * the body if it is flagged and has a TReader consume it to the last byte. Writer and reader
 * mirror each other, so a change of layout has to be made in both. Both recurse through Value and
 * Params for nested data and count the depth. A broken rule raises EMessageFormatError through
 * Fail.
 */
#include "platform/remoting/message.h"

#include <zlib.h>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/remoting/remoting.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/format.h"

namespace vlx::remoting {

using vlx::rtl::Format;

namespace {

constexpr char Mark[4] = {'V', 'X', 'R', 'M'};
constexpr std::uint8_t FormatVersion = 1;
constexpr std::uint8_t FlagCompressed = 0x01;
// Mark, version, kind, flags and client id make 23 bytes, so the flags byte is at offset 6 and the
// body starts at offset 23.
constexpr qsizetype HeaderBytes = 4 + 1 + 1 + 1 + 16;

[[noreturn]] void Fail(const QString& aText) { throw EMessageFormatError(aText); }

// Bytes of a value from which on it is worth avoiding a copy.
constexpr qsizetype LargePiece = 64 * 1024;

// ---- writing ----

class TWriter {
 public:
  // aLimits is kept by reference and must outlive the writer. The aRoom leading zero bytes are the
  // caller's and do not count towards the message size.
  explicit TWriter(const TRoLimits& aLimits, qsizetype aRoom = 0) : FLimits(aLimits), FRoom(aRoom) {
    if (aRoom > 0) FOut = QByteArray(aRoom, '\0');
  }

  QByteArray& Bytes() { return FOut; }

  void Byte(std::uint8_t aValue) {
    Reserve(1);
    FOut.append(static_cast<char>(aValue));
  }

  void Raw(const void* aData, qsizetype aCount) {
    Reserve(aCount);
    // A large piece gets room for itself and an eighth more, not the next power of two.
    const qsizetype needed = FOut.size() + aCount;
    if (aCount >= LargePiece && needed > FOut.capacity()) FOut.reserve(needed + needed / 8);
    FOut.append(static_cast<const char*>(aData), aCount);
  }

  // Writes seven bits at a time, lowest first, with the top bit set on each byte but the last: 300
  // becomes AC 02. The do loop gives zero a byte of its own, which the moving EncodeMessage relies
  // on.
  void VarUInt(std::uint64_t aValue) {
    do {
      std::uint8_t b = aValue & 0x7F;
      aValue >>= 7;
      Byte(aValue ? (b | 0x80) : b);
    } while (aValue);
  }

  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. Shifting aValue right by 63 gives all ones for a negative number, which
  // flips the other bits.
  void ZigZag(std::int64_t aValue) {
    VarUInt((static_cast<std::uint64_t>(aValue) << 1) ^ static_cast<std::uint64_t>(aValue >> 63));
  }

  void Double(double aValue) {
    quint64 bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    bits = qToLittleEndian(bits);
    Raw(&bits, sizeof bits);
  }

  // The limit applies to UTF-8 bytes, not characters: 600 two-byte letters make 1200 bytes and
  // fail the default limit of 1024.
  void Name(const QString& aName) {
    QByteArray utf8 = aName.toUtf8();
    if (utf8.size() > FLimits.MaxNameBytes)
      Fail(Format(QStringLiteral("The name \"%s\" is longer than %d bytes"), {aName.left(64), FLimits.MaxNameBytes}));
    VarUInt(static_cast<std::uint64_t>(utf8.size()));
    Raw(utf8.constData(), utf8.size());
  }

  // The count is in UTF-16 code units, so a character outside the basic plane counts as two and
  // the data takes twice the count in bytes.
  void WideText(const QString& aText) {
    VarUInt(static_cast<std::uint64_t>(aText.size()));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    Raw(aText.utf16(), aText.size() * 2);
#else
    for (QChar c : aText) {
      quint16 u = qToLittleEndian(c.unicode());
      Raw(&u, 2);
    }
#endif
  }

  void Blob(const QByteArray& aBytes) {
    VarUInt(static_cast<std::uint64_t>(aBytes.size()));
    Raw(aBytes.constData(), aBytes.size());
  }

  void Params(const TRoParams& aParams) {
    VarUInt(static_cast<std::uint64_t>(aParams.Count()));
    for (int i = 0; i < aParams.Count(); ++i) {
      Name(aParams.Name(i));
      Value(aParams.Value(i));
    }
  }

  void Value(const TRoValue& aValue) {
    Byte(static_cast<std::uint8_t>(aValue.Type()));
    switch (aValue.Type()) {
      case TRoType::Null: break;
      case TRoType::WideString: WideText(aValue.AsWideString()); break;
      case TRoType::Utf8String: Blob(aValue.AsUtf8String().toUtf8()); break;
      case TRoType::Integer: ZigZag(aValue.AsInteger()); break;
      case TRoType::Int64: ZigZag(aValue.AsInt64()); break;
      case TRoType::Boolean: Byte(aValue.AsBoolean() ? 1 : 0); break;
      case TRoType::Double: Double(aValue.AsDouble()); break;
      case TRoType::DateTime:
        // The reader refuses such a DateTime as well, so the error shows up at the sender. A plain
        // Double may be infinite or NaN.
        if (!std::isfinite(aValue.AsDateTime())) Fail(QStringLiteral("A DateTime value is not a finite number"));
        Double(aValue.AsDateTime());
        break;
      case TRoType::Binary: Blob(aValue.AsBinary()); break;
      case TRoType::Array: {
        Nest nest(*this);
        const TRoArray& items = aValue.AsArray();
        VarUInt(items.size());
        for (const TRoValue& item : items) Value(item);
        break;
      }
      case TRoType::Record: {
        Nest nest(*this);
        const TRoRecord& r = aValue.AsRecord();
        Name(r.TypeName);
        Params(r.Fields);
        break;
      }
    }
  }

 private:
  // Holds one nesting level for the length of a scope and gives it back in the destructor, so
  // siblings do not add up. With the default limit of 32, level 32 passes and level 33 fails.
  struct Nest {
    explicit Nest(TWriter& aWriter) : W(aWriter) {
      if (++W.FDepth > W.FLimits.MaxNesting)
        Fail(Format(QStringLiteral("Values are nested deeper than %d levels"), {W.FLimits.MaxNesting}));
    }
    ~Nest() { --W.FDepth; }
    TWriter& W;
  };

  // Has to run before bytes are appended, so that the buffer does not first grow past the limit.
  // With 4 bytes of room and 10 written, FOut holds 14 but 10 count.
  void Reserve(qsizetype aCount) {
    if (FOut.size() - FRoom + aCount > FLimits.MaxMessageBytes)
      Fail(Format(QStringLiteral("The message is larger than %d bytes"), {FLimits.MaxMessageBytes}));
  }

  const TRoLimits& FLimits;
  const qsizetype FRoom;
  QByteArray FOut;
  int FDepth = 0;
};

// The order must match the reads in DecodeMessage. Params has to stay last, because the moving
// EncodeMessage attaches a large final value to the end of the body.
void WriteBody(TWriter& w, const TRoMessage& m) {
  w.Name(m.LibraryName);
  w.Name(m.InterfaceName);
  w.Name(m.MessageName);
  if (m.Kind == TRoMessageKind::Exception) {
    w.Name(m.ExceptionClass);
    w.WideText(m.ExceptionMessage);
  }
  w.Params(m.Params);
}

QByteArray Deflate(const char* aBody, qsizetype aSize) {
  // compressBound gives the worst case, so the output buffer cannot be too small; compress2 then
  // sets size to the bytes really used and the rest is cut off.
  uLongf size = compressBound(static_cast<uLong>(aSize));
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(aBody),
                static_cast<uLong>(aSize), Z_DEFAULT_COMPRESSION) != Z_OK)
    Fail(QStringLiteral("The message body could not be compressed"));
  out.truncate(static_cast<qsizetype>(size));
  return out;
}

// ---- reading ----

class TReader {
 public:
  // Reads in place without copying, so the bytes and the limits must outlive the reader. FData and
  // FLeft move together, in Skip.
  TReader(const char* aData, qsizetype aSize, const TRoLimits& aLimits)
      : FData(aData), FLeft(aSize), FLimits(aLimits) {}

  qsizetype Left() const { return FLeft; }
  const char* Here() const { return FData; }

  std::uint8_t Byte(const char* aWhat) {
    Need(1, aWhat);
    std::uint8_t b = static_cast<std::uint8_t>(*FData);
    Skip(1);
    return b;
  }

  std::uint64_t VarUInt(const char* aWhat) {
    std::uint64_t result = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = Byte(aWhat);
      // The tenth byte, at shift 63, has room for a single bit. Anything above 1 would overflow 64
      // bits or announce an eleventh byte, so it goes to the failure below.
      if (shift == 63 && b > 1) break;
      result |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return result;
    }
    Fail(Format(QStringLiteral("Malformed number in %s"), {QString::fromLatin1(aWhat)}));
  }

  std::int64_t ZigZag(const char* aWhat) {
    std::uint64_t u = VarUInt(aWhat);
    // The low bit selects a mask of all zeros or all ones: 3 gives 1 ^ -1, which is -2.
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
  }

  // A count of entries of at least aMinBytes each, checked against the bytes that remain.
  qsizetype Count(const char* aWhat, qsizetype aMinBytes) {
    std::uint64_t n = VarUInt(aWhat);
    // Dividing the remaining bytes avoids the overflow that n * aMinBytes could bring. With 7
    // bytes left and 2 per entry, 3 passes and 4 fails. Callers may then allocate for n entries
    // before reading them.
    if (n > static_cast<std::uint64_t>(FLeft / aMinBytes))
      Fail(Format(QStringLiteral("The count %u of %s exceeds the %d bytes that remain"),
                  {static_cast<unsigned long long>(n), QString::fromLatin1(aWhat), static_cast<long long>(FLeft)}));
    return static_cast<qsizetype>(n);
  }

  QByteArray Block(qsizetype aCount, const char* aWhat) {
    Need(aCount, aWhat);
    QByteArray b(FData, aCount);
    Skip(aCount);
    return b;
  }

  QString Utf8(qsizetype aCount, const char* aWhat) {
    Need(aCount, aWhat);
    // Stateless makes a sequence cut off at the end an error. ConvertInitialBom keeps a leading
    // byte order mark as a character, so that the text comes back as it was sent.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion happens on assignment to the QString, so hasError may be asked only after
    // this line.
    QString s = decoder.decode(QByteArrayView(FData, aCount));
    if (decoder.hasError()) Fail(Format(QStringLiteral("Invalid UTF-8 in %s"), {QString::fromLatin1(aWhat)}));
    Skip(aCount);
    return s;
  }

  QString Name(const char* aWhat) {
    qsizetype n = Count(aWhat, 1);
    if (n > FLimits.MaxNameBytes)
      Fail(
          Format(QStringLiteral("The %s is longer than %d bytes"), {QString::fromLatin1(aWhat), FLimits.MaxNameBytes}));
    return Utf8(n, aWhat);
  }

  QString WideText(const char* aWhat) {
    qsizetype units = Count(aWhat, 2);
    QString s(units, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Count has already shown that units * 2 bytes remain, so Need is not called. memcpy also
    // copes with an odd source address.
    std::memcpy(s.data(), FData, static_cast<std::size_t>(units) * 2);
#else
    for (qsizetype i = 0; i < units; ++i) s[i] = QChar(qFromLittleEndian<quint16>(FData + 2 * i));
#endif
    Skip(units * 2);
    return s;
  }

  double Double(const char* aWhat) {
    Need(8, aWhat);
    quint64 bits = qFromLittleEndian<quint64>(FData);
    Skip(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  TRoParams Params(const char* aWhat) {
    TRoParams params;
    qsizetype n = Count(aWhat, 2);  // a name's length and a type byte at least
    for (qsizetype i = 0; i < n; ++i) {
      QString name = Name("parameter name");
      // Names must be unique within one list; a nested record has a list of its own and may use
      // the same name again.
      if (params.Find(name))
        Fail(Format(QStringLiteral("Duplicate name \"%s\" in %s"), {name, QString::fromLatin1(aWhat)}));
      params.Add(name, Value());
    }
    return params;
  }

  TRoValue Value() {
    std::uint8_t tag = Byte("value type");
    // Checked before the cast to the enum; a number within the range but without a case would
    // reach the Fail after the switch.
    if (tag > RoTypeMax) Fail(Format(QStringLiteral("Unknown value type %d"), {static_cast<int>(tag)}));
    switch (static_cast<TRoType>(tag)) {
      case TRoType::Null: return {};
      case TRoType::WideString: return TRoValue::WideString(WideText("WideString"));
      case TRoType::Utf8String: return TRoValue::Utf8String(Utf8(Count("Utf8String", 1), "Utf8String"));
      case TRoType::Integer: {
        std::int64_t v = ZigZag("Integer");
        // Integer and Int64 share one wire form, so the range has to be checked here: 2147483648
        // sent as Integer fails instead of wrapping round.
        if (v < INT32_MIN || v > INT32_MAX) Fail(QStringLiteral("An Integer value is out of range"));
        return TRoValue::Integer(static_cast<std::int32_t>(v));
      }
      case TRoType::Int64: return TRoValue::Int64(ZigZag("Int64"));
      case TRoType::Boolean: {
        std::uint8_t b = Byte("Boolean");
        if (b > 1) Fail(Format(QStringLiteral("Invalid Boolean byte %d"), {static_cast<int>(b)}));
        return TRoValue::Boolean(b == 1);
      }
      case TRoType::Double: return TRoValue::Double(Double("Double"));
      case TRoType::DateTime: {
        double d = Double("DateTime");
        if (!std::isfinite(d)) Fail(QStringLiteral("A DateTime value is not a finite number"));
        return TRoValue::DateTime(d);
      }
      case TRoType::Binary: {
        qsizetype n = Count("Binary", 1);
        return TRoValue::Binary(Block(n, "Binary"));
      }
      case TRoType::Array: {
        // The level is taken before any element is read, so input nested too deeply is refused
        // before the recursion uses more stack.
        Nest nest(*this);
        qsizetype n = Count("Array", 1);
        TRoArray items;
        items.reserve(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i) items.push_back(Value());
        return TRoValue::Array(std::move(items));
      }
      case TRoType::Record: {
        Nest nest(*this);
        TRoRecord r;
        r.TypeName = Name("record type name");
        r.Fields = Params("record fields");
        return TRoValue::Record(std::move(r));
      }
    }
    Fail(QStringLiteral("Unknown value type"));
  }

 private:
  struct Nest {
    explicit Nest(TReader& aReader) : R(aReader) {
      if (++R.FDepth > R.FLimits.MaxNesting)
        Fail(Format(QStringLiteral("Values are nested deeper than %d levels"), {R.FLimits.MaxNesting}));
    }
    ~Nest() { --R.FDepth; }
    TReader& R;
  };

  // Call this before reading at FData, unless Count has already covered the bytes; Skip itself
  // checks nothing.
  void Need(qsizetype aCount, const char* aWhat) const {
    if (aCount < 0 || aCount > FLeft)
      Fail(Format(QStringLiteral("The message is truncated in %s"), {QString::fromLatin1(aWhat)}));
  }
  void Skip(qsizetype aCount) {
    FData += aCount;
    FLeft -= aCount;
  }

  const char* FData;
  qsizetype FLeft;
  const TRoLimits& FLimits;
  int FDepth = 0;
};

// Accepts one zlib stream that ends at the last input byte and yields exactly aExpected bytes.
// Failures inside the loop are kept in rc and raised after inflateEnd, so that zlib's state is
// freed first. The caller must bound aExpected, as it is cast to a signed size.
QByteArray Inflate(const char* aData, qsizetype aSize, std::uint64_t aExpected) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) Fail(QStringLiteral("The compressed body could not be read"));
  QByteArray out;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aData));
  zs.avail_in = static_cast<uInt>(aSize);
  int rc = Z_OK;
  constexpr qsizetype Chunk = 64 * 1024;
  while (rc != Z_STREAM_END) {
    // Grow only as data really comes out; never beyond the stated size plus one probe byte.
    qsizetype room = std::min<qsizetype>(Chunk, static_cast<qsizetype>(aExpected) - out.size() + 1);
    qsizetype old = out.size();
    out.resize(old + room);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + old);
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(old + room - static_cast<qsizetype>(zs.avail_out));
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    if (static_cast<std::uint64_t>(out.size()) > aExpected) {
      rc = Z_DATA_ERROR;
      break;
    }
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_BUF_ERROR;  // input ended before the stream did
      break;
    }
  }
  qsizetype unread = static_cast<qsizetype>(zs.avail_in);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) Fail(QStringLiteral("The compressed body is damaged or larger than stated"));
  if (unread != 0) Fail(QStringLiteral("Bytes are left over after the compressed body"));
  if (static_cast<std::uint64_t>(out.size()) != aExpected)
    Fail(QStringLiteral("The compressed body is not of its stated size"));
  return out;
}

}  // namespace

bool TRoMessage::operator==(const TRoMessage& aOther) const {
  return Kind == aOther.Kind && ClientId == aOther.ClientId && LibraryName == aOther.LibraryName &&
         InterfaceName == aOther.InterfaceName && MessageName == aOther.MessageName &&
         ExceptionClass == aOther.ExceptionClass && ExceptionMessage == aOther.ExceptionMessage &&
         Params == aOther.Params;
}

QByteArray EncodeMessage(const TRoMessage& aMessage, bool aCompress, qsizetype aRoom) {
  const TRoLimits limits = RoLimits();
  // The header, then the body written straight after it in the same bytes; a compressed body
  // takes the place of the plain one when it is smaller.
  TWriter out(limits, aRoom);
  out.Raw(Mark, 4);
  out.Byte(FormatVersion);
  out.Byte(static_cast<std::uint8_t>(aMessage.Kind));
  out.Byte(0);
  QByteArray id = aMessage.ClientId.toRfc4122();
  out.Raw(id.constData(), id.size());
  WriteBody(out, aMessage);

  if (aCompress) {
    QByteArray& bytes = out.Bytes();
    const qsizetype header = aRoom + HeaderBytes;
    const qsizetype bodySize = bytes.size() - header;
    QByteArray packed = Deflate(bytes.constData() + header, bodySize);
    TWriter sized(limits);
    sized.VarUInt(static_cast<std::uint64_t>(bodySize));
    // The size prefix counts too: for a body of 1000 bytes it takes 2, so the deflated data must
    // be under 998 bytes. On a tie the plain body stays and the flags byte remains 0.
    if (sized.Bytes().size() + packed.size() < bodySize) {
      bytes.truncate(header);
      bytes.append(sized.Bytes()).append(packed);
      bytes[aRoom + 6] = char(FlagCompressed);
    }
  }
  return std::move(out.Bytes());
}

QByteArray EncodeMessage(TRoMessage&& aMessage, bool aCompress, qsizetype aRoom) {
  // The shortcut needs the Binary value to be the last top-level parameter, since only then do its
  // bytes end the message. Compression rules it out because the body would have to be rewritten.
  const int last = aMessage.Params.Count() - 1;
  if (aCompress || last < 0) return EncodeMessage(std::as_const(aMessage), aCompress, aRoom);
  TRoValue& value = aMessage.Params.MutableValue(last);
  if (value.Type() != TRoType::Binary || value.AsBinary().size() < LargePiece)
    return EncodeMessage(std::as_const(aMessage), aCompress, aRoom);
  // Everything before the bytes: the message with the value empty, whose last byte is its length 0.
  QByteArray bytes = value.TakeBinary();
  QByteArray head = EncodeMessage(std::as_const(aMessage), false, aRoom);
  VLX_ASSERT(!head.isEmpty() && head.back() == '\0');
  head.chop(1);
  const TRoLimits limits = RoLimits();
  TWriter length(limits);
  // The real length takes the place of the 0 just removed: 100000 becomes A0 8D 06.
  length.VarUInt(static_cast<std::uint64_t>(bytes.size()));
  head.append(length.Bytes());
  // The inner call measured the message without these bytes, so the total has to be checked again,
  // leaving out the room as before.
  if (head.size() - aRoom + bytes.size() > limits.MaxMessageBytes)
    Fail(Format(QStringLiteral("The message is larger than %d bytes"), {limits.MaxMessageBytes}));
  bytes.prepend(head);
  return bytes;
}

// Tests only the length and the mark. The version is not looked at and the kind byte is returned
// as it stands, even outside 1 to 4; DecodeMessage makes those checks.
std::uint8_t PeekMessageKind(const QByteArray& aBytes) {
  if (aBytes.size() < HeaderBytes || std::memcmp(aBytes.constData(), Mark, 4) != 0) return 0;
  return static_cast<std::uint8_t>(aBytes[5]);
}

TRoMessage DecodeMessage(const QByteArray& aBytes, bool* aWasCompressed) {
  const TRoLimits limits = RoLimits();
  if (aBytes.size() > limits.MaxMessageBytes)
    Fail(Format(QStringLiteral("The message is larger than %d bytes"), {limits.MaxMessageBytes}));
  if (aBytes.size() < HeaderBytes) Fail(QStringLiteral("The message is truncated in its header"));
  if (std::memcmp(aBytes.constData(), Mark, 4) != 0) Fail(QStringLiteral("The data is not a remoting message"));

  TReader header(aBytes.constData() + 4, aBytes.size() - 4, limits);
  std::uint8_t version = header.Byte("version");
  if (version != FormatVersion)
    Fail(Format(QStringLiteral("Unknown message format version %d"), {static_cast<int>(version)}));
  std::uint8_t kind = header.Byte("kind");
  if (kind < 1 || kind > 4) Fail(Format(QStringLiteral("Unknown message kind %d"), {static_cast<int>(kind)}));
  std::uint8_t flags = header.Byte("flags");
  if (flags & ~FlagCompressed) Fail(Format(QStringLiteral("Unknown message flags %d"), {static_cast<int>(flags)}));

  TRoMessage m;
  m.Kind = static_cast<TRoMessageKind>(kind);
  m.ClientId = QUuid::fromRfc4122(QByteArrayView(header.Block(16, "client id")));

  // Declared outside the branch because bodyData may point into it until the body has been read.
  QByteArray inflated;
  const char* bodyData = header.Here();
  qsizetype bodySize = header.Left();
  if (flags & FlagCompressed) {
    std::uint64_t expected = header.VarUInt("body size");
    // Refuses an excessive stated size before any inflating, and keeps the value within what
    // Inflate can cast.
    if (expected > static_cast<std::uint64_t>(limits.MaxMessageBytes))
      Fail(Format(QStringLiteral("The message is larger than %d bytes"), {limits.MaxMessageBytes}));
    inflated = Inflate(header.Here(), header.Left(), expected);
    bodyData = inflated.constData();
    bodySize = inflated.size();
  }
  // Set before the body is parsed, so it is filled in even if parsing then fails; a failure in the
  // header or in inflating leaves it untouched.
  if (aWasCompressed) *aWasCompressed = (flags & FlagCompressed) != 0;

  TReader body(bodyData, bodySize, limits);
  m.LibraryName = body.Name("library name");
  m.InterfaceName = body.Name("interface name");
  m.MessageName = body.Name("message name");
  if (m.Kind == TRoMessageKind::Exception) {
    m.ExceptionClass = body.Name("exception class name");
    m.ExceptionMessage = body.WideText("exception message");
  }
  m.Params = body.Params("parameters");
  if (body.Left() != 0)
    Fail(Format(QStringLiteral("%d bytes are left over after the message"), {static_cast<long long>(body.Left())}));
  return m;
}

}  // namespace vlx::remoting
