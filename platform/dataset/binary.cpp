#include "platform/dataset/binary.h"

#include <zlib.h>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/dataset/errors.h"

namespace vlx::dataset {

namespace {

constexpr char DataMark[4] = {'V', 'X', 'D', 'T'};
constexpr char DeltaMark[4] = {'V', 'X', 'D', 'D'};
constexpr std::uint8_t FormatVersion = 1;
constexpr int HeaderSize = 4 + 1 + 4;
constexpr std::uint8_t FlagRequired = 1, FlagInPrimaryKey = 2, KnownFlags = FlagRequired | FlagInPrimaryKey;

std::uint32_t Crc32(const char* aData, qsizetype aSize) {
  // zlib's CRC-32 (the same polynomial), in pieces small enough for its length type.
  uLong crc = crc32(0L, Z_NULL, 0);
  while (aSize > 0) {
    const uInt n = uInt(std::min<qsizetype>(aSize, 1 << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(aData), n);
    aData += n;
    aSize -= n;
  }
  return std::uint32_t(crc);
}

// ---- writing ----

class TWriter {
 public:
  // A plain byte buffer: appends without the copy-on-write checks of a shared array.
  std::string Bytes;

  void U8(std::uint8_t v) { Bytes.push_back(char(v)); }
  void U32(std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = char(std::uint8_t(v >> (8 * i)));
    Bytes.append(b, 4);
  }
  void VarUInt(std::uint64_t v) {
    char b[10];
    int n = 0;
    while (v >= 0x80) {
      b[n++] = char(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    b[n++] = char(std::uint8_t(v));
    Bytes.append(b, size_t(n));
  }
  void VarInt(std::int32_t v) { VarUInt((std::uint32_t(v) << 1) ^ std::uint32_t(v >> 31)); }
  void Double(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = char(std::uint8_t(bits >> (8 * i)));
    Bytes.append(b, 8);
  }
  void Blob(const QByteArray& b) {
    VarUInt(std::uint64_t(b.size()));
    Bytes.append(b.constData(), size_t(b.size()));
  }
  void Text(const QString& s) {
    // Most texts are ASCII: their UTF-8 form is their code units, written without a copy.
    const char16_t* units = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && units[i] < 0x80) ++i;
    if (i < n) {
      Blob(s.toUtf8());
      return;
    }
    VarUInt(std::uint64_t(n));
    const size_t start = Bytes.size();
    Bytes.resize(start + size_t(n));
    for (qsizetype k = 0; k < n; ++k) Bytes[start + size_t(k)] = char(units[k]);
  }

  void Fields(const TTableSchema& s) {
    Text(s.Name());
    VarUInt(std::uint64_t(s.FieldCount()));
    for (const TFieldDef& f : s.Fields()) {
      Text(f.Name);
      U8(f.DataType);
      VarUInt(std::uint64_t(f.Size));
      U8(std::uint8_t((f.Required ? FlagRequired : 0) | (f.InPrimaryKey ? FlagInPrimaryKey : 0)));
      Text(f.DefaultValue);
      Text(f.DisplayLabel);
    }
  }

  void Row(const TTableSchema& s, const TValue* aRow) {
    const int n = s.FieldCount();
    for (int b = 0; b < (n + 7) / 8; ++b) {
      std::uint8_t bits = 0;
      for (int i = b * 8; i < std::min(n, b * 8 + 8); ++i)
        if (aRow[i].IsNull()) bits |= std::uint8_t(1u << (i - b * 8));
      U8(bits);
    }
    for (int i = 0; i < n; ++i) {
      const TValue& v = aRow[i];
      if (v.IsNull()) continue;
      switch (s.Field(i).DataType) {
        case datWideString:
        case datWideMemo: Text(v.Text()); break;
        case datInteger: VarInt(v.Int()); break;
        case datShortInt: U8(std::uint8_t(std::int8_t(v.Int()))); break;
        case datDateTime: Double(v.Float()); break;
        case datBlob: Blob(v.Bytes()); break;
        case datBoolean: U8(std::uint8_t(v.Int())); break;
      }
    }
  }
};

QByteArray Frame(const char (&aMark)[4], const std::string& aPayload) {
  if (aPayload.size() > size_t(std::numeric_limits<std::uint32_t>::max()))
    throw EDataStreamError(QStringLiteral("The message is too large to send"));
  QByteArray bytes;
  bytes.reserve(qsizetype(aPayload.size()) + HeaderSize + 4);
  bytes.append(aMark, 4);
  auto u32 = [&bytes](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.append(char(std::uint8_t(v >> (8 * i))));
  };
  bytes.append(char(FormatVersion));
  u32(std::uint32_t(aPayload.size()));
  bytes.append(aPayload.data(), qsizetype(aPayload.size()));
  u32(Crc32(aPayload.data(), qsizetype(aPayload.size())));
  return bytes;
}

// ---- reading ----

[[noreturn]] void Damaged(const QString& aWhat) {
  throw EDataStreamError(QStringLiteral("Damaged data message: ") + aWhat);
}

class TReader {
 public:
  TReader(const char* aData, qsizetype aSize) : FPos(aData), FEnd(aData + aSize) {}

  qsizetype Remaining() const { return FEnd - FPos; }
  bool AtEnd() const { return FPos == FEnd; }

  std::uint8_t U8() {
    if (FPos >= FEnd) Damaged(QStringLiteral("it ends too early"));
    return std::uint8_t(*FPos++);
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(U8()) << (8 * i);
    return v;
  }
  std::uint64_t VarUInt() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = U8();
      if (shift == 63 && (b & 0x7E)) Damaged(QStringLiteral("a number is too large"));
      v |= std::uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    Damaged(QStringLiteral("a number is too long"));
  }
  std::int32_t VarInt() {
    const std::uint64_t z = VarUInt();
    if (z > 0xFFFFFFFFull) Damaged(QStringLiteral("an integer is out of range"));
    const std::uint32_t u = std::uint32_t(z);
    return std::int32_t((u >> 1) ^ (~(u & 1) + 1));
  }
  double Double() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(U8()) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // A count of items that each take at least aMinBytes of what follows.
  qsizetype Count(qsizetype aMinBytes, const char* aWhat) {
    const std::uint64_t n = VarUInt();
    if (n > std::uint64_t(Remaining() / std::max<qsizetype>(aMinBytes, 1)))
      Damaged(QStringLiteral("%1 %2 cannot fit in %3 bytes").arg(n).arg(QLatin1String(aWhat)).arg(Remaining()));
    return qsizetype(n);
  }
  QByteArray Blob() {
    const qsizetype n = Count(1, "bytes");
    QByteArray b(FPos, n);
    FPos += n;
    return b;
  }
  QString Text() {
    const qsizetype n = Count(1, "text bytes");
    qsizetype ascii = 0;
    while (ascii < n && std::uint8_t(FPos[ascii]) < 0x80) ++ascii;
    if (ascii == n) {  // ASCII is valid UTF-8 as it stands
      QString s = QString::fromLatin1(FPos, n);
      FPos += n;
      return s;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(QByteArrayView(FPos, n));
    if (decoder.hasError()) Damaged(QStringLiteral("a text is not valid UTF-8"));
    FPos += n;
    return s;
  }

  TTableSchemaPtr Fields() {
    const QString name = Text();
    const qsizetype n = Count(5, "fields");
    if (n > MaxFieldCount) Damaged(QStringLiteral("table '%1' has %2 fields").arg(name).arg(n));
    std::vector<TFieldDef> fields;
    for (qsizetype i = 0; i < n; ++i) {
      TFieldDef f;
      f.Name = Text();
      const std::uint8_t type = U8();
      if (!IsKnownDataType(type)) Damaged(QStringLiteral("field '%1' has the unknown type %2").arg(f.Name).arg(type));
      f.DataType = TDataType(type);
      const std::uint64_t size = VarUInt();
      if (size > std::uint64_t(std::numeric_limits<int>::max()))
        Damaged(QStringLiteral("field '%1' has a bad size").arg(f.Name));
      f.Size = int(size);
      const std::uint8_t flags = U8();
      if (flags & ~KnownFlags) Damaged(QStringLiteral("field '%1' has unknown flags").arg(f.Name));
      f.Required = flags & FlagRequired;
      f.InPrimaryKey = flags & FlagInPrimaryKey;
      f.DefaultValue = Text();
      f.DisplayLabel = Text();
      fields.push_back(std::move(f));
    }
    try {
      return std::make_shared<const TTableSchema>(name, std::move(fields));
    } catch (const EDatabaseError& e) {
      Damaged(e.Message());
    }
  }

  std::vector<TValue> Row(const TTableSchema& s) {
    const int n = s.FieldCount();
    std::vector<TValue> row(static_cast<size_t>(n));
    std::uint64_t nulls = 0;
    for (int b = 0; b < (n + 7) / 8; ++b) nulls |= std::uint64_t(U8()) << (8 * b);
    if (n < 64 && (nulls >> n) != 0) Damaged(QStringLiteral("a row of '%1' has stray null bits").arg(s.Name()));
    for (int i = 0; i < n; ++i) {
      if (nulls & (std::uint64_t(1) << i)) continue;
      switch (s.Field(i).DataType) {
        case datWideString:
        case datWideMemo: row[size_t(i)] = Text(); break;
        case datInteger: row[size_t(i)] = VarInt(); break;
        case datShortInt: row[size_t(i)] = int(std::int8_t(U8())); break;
        case datDateTime: {
          const double d = Double();
          if (!std::isfinite(d)) Damaged(QStringLiteral("a date-time of '%1' is not a number").arg(s.Name()));
          row[size_t(i)] = d;
          break;
        }
        case datBlob: row[size_t(i)] = Blob(); break;
        case datBoolean: {
          const std::uint8_t b = U8();
          if (b > 1) Damaged(QStringLiteral("a Boolean of '%1' is neither 0 nor 1").arg(s.Name()));
          row[size_t(i)] = int(b);
          break;
        }
      }
    }
    return row;
  }

 private:
  const char* FPos;
  const char* FEnd;
};

TReader Unframe(const char (&aMark)[4], const QByteArray& aMessage) {
  if (aMessage.size() < HeaderSize + 4) Damaged(QStringLiteral("it is only %1 bytes long").arg(aMessage.size()));
  if (std::memcmp(aMessage.constData(), aMark, 4) != 0) Damaged(QStringLiteral("it is not of the expected kind"));
  TReader header(aMessage.constData() + 4, HeaderSize - 4);
  const std::uint8_t version = header.U8();
  if (version != FormatVersion) Damaged(QStringLiteral("format version %1 is not known").arg(version));
  const std::uint32_t length = header.U32();
  if (qsizetype(length) != aMessage.size() - HeaderSize - 4)
    Damaged(QStringLiteral("it announces %1 bytes but holds %2").arg(length).arg(aMessage.size() - HeaderSize - 4));
  const char* payload = aMessage.constData() + HeaderSize;
  TReader crc(payload + length, 4);
  if (crc.U32() != Crc32(payload, length)) Damaged(QStringLiteral("its checksum does not match"));
  return TReader(payload, length);
}

}  // namespace

QByteArray SaveDataPacket(const std::vector<TTableData>& aTables) {
  TWriter w;
  w.VarUInt(aTables.size());
  for (const TTableData& t : aTables) {
    if (!t.SchemaPtr()) throw EDataStreamError(QStringLiteral("Table data without a schema cannot be sent"));
    w.Fields(t.Schema());
    w.VarUInt(std::uint64_t(t.RowCount()));
    for (qsizetype r = 0; r < t.RowCount(); ++r) w.Row(t.Schema(), t.Row(r));
  }
  return Frame(DataMark, w.Bytes);
}

std::vector<TTableData> LoadDataPacket(const QByteArray& aMessage) {
  TReader r = Unframe(DataMark, aMessage);
  std::vector<TTableData> tables;
  const qsizetype count = r.Count(2, "tables");
  for (qsizetype t = 0; t < count; ++t) {
    TTableData data(r.Fields());
    const qsizetype rows = r.Count(std::max(1, (data.Schema().FieldCount() + 7) / 8), "rows");
    if (data.Schema().FieldCount() == 0 && rows > 0) Damaged(QStringLiteral("rows without fields"));
    for (qsizetype i = 0; i < rows; ++i) {
      try {
        data.AddRow(r.Row(data.Schema()));
      } catch (const EDatabaseError& e) {
        Damaged(e.Message());
      }
    }
    tables.push_back(std::move(data));
  }
  if (!r.AtEnd()) Damaged(QStringLiteral("%1 bytes are left over").arg(r.Remaining()));
  return tables;
}

QByteArray SaveDeltaPacket(const std::vector<TDelta>& aDeltas) {
  TWriter w;
  w.VarUInt(aDeltas.size());
  for (const TDelta& d : aDeltas) {
    if (!d.SchemaPtr()) throw EDataStreamError(QStringLiteral("A delta without a schema cannot be sent"));
    w.Fields(d.Schema());
    w.VarUInt(d.Changes().size());
    for (const TDeltaChange& c : d.Changes()) {
      const size_t n = size_t(d.Schema().FieldCount());
      if ((c.ChangeType != ctInsert && c.OldValues.size() != n) ||
          (c.ChangeType != ctDelete && c.NewValues.size() != n))
        throw EDataStreamError(QStringLiteral("Change %1 of '%2' lacks values").arg(c.RecID).arg(d.TableName()));
      w.VarUInt(c.RecID);
      w.U8(c.ChangeType);
      w.U8(c.Status);
      w.Text(c.Message);
      if (c.ChangeType != ctInsert) w.Row(d.Schema(), c.OldValues.data());
      if (c.ChangeType != ctDelete) w.Row(d.Schema(), c.NewValues.data());
    }
  }
  return Frame(DeltaMark, w.Bytes);
}

std::vector<TDelta> LoadDeltaPacket(const QByteArray& aMessage) {
  TReader r = Unframe(DeltaMark, aMessage);
  std::vector<TDelta> deltas;
  const qsizetype count = r.Count(2, "deltas");
  for (qsizetype t = 0; t < count; ++t) {
    TDelta delta(r.Fields());
    const qsizetype changes = r.Count(4, "changes");
    for (qsizetype i = 0; i < changes; ++i) {
      TDeltaChange c;
      const std::uint64_t id = r.VarUInt();
      if (id > 0xFFFFFFFFull) Damaged(QStringLiteral("a change id is out of range"));
      c.RecID = std::uint32_t(id);
      const std::uint8_t type = r.U8();
      if (type != ctInsert && type != ctUpdate && type != ctDelete)
        Damaged(QStringLiteral("unknown change type %1").arg(type));
      c.ChangeType = TChangeType(type);
      const std::uint8_t status = r.U8();
      if (status > csFailed) Damaged(QStringLiteral("unknown change status %1").arg(status));
      c.Status = TChangeStatus(status);
      c.Message = r.Text();
      if (c.ChangeType != ctInsert) c.OldValues = r.Row(delta.Schema());
      if (c.ChangeType != ctDelete) c.NewValues = r.Row(delta.Schema());
      try {
        delta.AddChange(std::move(c));
      } catch (const EDatabaseError& e) {
        Damaged(e.Message());
      }
    }
    deltas.push_back(std::move(delta));
  }
  if (!r.AtEnd()) Damaged(QStringLiteral("%1 bytes are left over").arg(r.Remaining()));
  return deltas;
}

}  // namespace vlx::dataset
