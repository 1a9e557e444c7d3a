#include "platform/dataset/binary.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/dataset/crc32.h"
#include "platform/dataset/errors.h"
#include "platform/rtl/assertion.h"

namespace vlx::dataset {

namespace {

constexpr char DataMark[4] = {'V', 'X', 'D', 'T'};
constexpr char DeltaMark[4] = {'V', 'X', 'D', 'D'};
constexpr std::uint8_t FormatVersion = 1;
constexpr int HeaderSize = 4 + 1 + 4;
constexpr std::uint8_t FlagRequired = 1, FlagInPrimaryKey = 2, KnownFlags = FlagRequired | FlagInPrimaryKey;

// ---- writing ----

// The message is built in place: room for the header first, then the payload; Finish writes the
// header and the checksum and hands out the very bytes, cut to their size, without a copy, with
// room left before them. The bytes grow by half each time; a large message grows in place (the C
// library remaps its pages).
class TWriter {
 public:
  TWriter() { Grow(4096); }
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;

  void U8(std::uint8_t v) { *Room(1) = char(v); }
  void U32(std::uint32_t v) {
    char* b = Room(4);
    for (int i = 0; i < 4; ++i) b[i] = char(std::uint8_t(v >> (8 * i)));
  }
  void VarUInt(std::uint64_t v) {
    char b[10];
    const int n = EncodeVarUInt(v, b);
    std::memcpy(Room(size_t(n)), b, size_t(n));
  }
  void VarInt(std::int32_t v) { VarUInt((std::uint32_t(v) << 1) ^ std::uint32_t(v >> 31)); }
  void Double(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char* b = Room(8);
    for (int i = 0; i < 8; ++i) b[i] = char(std::uint8_t(bits >> (8 * i)));
  }
  void Blob(const char* aData, qsizetype aSize) {
    VarUInt(std::uint64_t(aSize));
    if (aSize > 0) std::memcpy(Room(size_t(aSize)), aData, size_t(aSize));
  }
  void Blob(const QByteArray& b) { Blob(b.constData(), b.size()); }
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
    char* b = Room(size_t(n));
    for (qsizetype k = 0; k < n; ++k) b[k] = char(units[k]);
  }
  // A text given as UTF-8: bytes that are valid UTF-8 as they are, anything else as Qt decodes it
  // (which also drops a leading byte-order mark).
  void Utf8Text(const char* aData, qsizetype aSize) {
    const QByteArrayView bytes(aData, aSize);
    if (!bytes.startsWith("\xEF\xBB\xBF") && bytes.isValidUtf8()) Blob(aData, aSize);
    else Text(QString::fromUtf8(bytes));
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

  void NullBits(int aFieldCount, std::uint64_t aNulls) {
    char* b = Room(size_t((aFieldCount + 7) / 8));
    for (int i = 0; i < (aFieldCount + 7) / 8; ++i) b[i] = char(std::uint8_t(aNulls >> (8 * i)));
  }
  void Value(TDataType aType, const TValue& v) {
    switch (aType) {
      case datWideString:
      case datWideMemo: Text(v.Text()); break;
      case datInteger: VarInt(v.Int()); break;
      case datShortInt: U8(std::uint8_t(std::int8_t(v.Int()))); break;
      case datDateTime: Double(v.Float()); break;
      case datBlob: Blob(v.Bytes()); break;
      case datBoolean: U8(std::uint8_t(v.Int())); break;
    }
  }
  void Row(const TTableSchema& s, const TValue* aRow) {
    const int n = s.FieldCount();
    std::uint64_t nulls = 0;
    for (int i = 0; i < n; ++i)
      if (aRow[i].IsNull()) nulls |= std::uint64_t(1) << i;
    NullBits(n, nulls);
    for (int i = 0; i < n; ++i)
      if (!aRow[i].IsNull()) Value(s.Field(i).DataType, aRow[i]);
  }

  // A count written where it was left room for (CountRoom) once the items after it are known.
  size_t CountRoom() {
    const size_t at = FSize;
    Room(10);
    return at;
  }
  void FillCount(size_t aAt, std::uint64_t aCount) {
    char b[10];
    const int n = EncodeVarUInt(aCount, b);
    char* at = FData + aAt;
    std::memmove(at + n, at + 10, FSize - aAt - 10);
    std::memcpy(at, b, size_t(n));
    FSize -= size_t(10 - n);
  }

  QByteArray Finish(const char (&aMark)[4]) {
    const size_t payload = FSize - FrontRoom - HeaderSize;
    if (payload > size_t(std::numeric_limits<std::uint32_t>::max()))
      throw EDataStreamError(QStringLiteral("The message is too large to send"));
    char* header = FData + FrontRoom;
    const std::uint32_t crc = Crc32(header + HeaderSize, qsizetype(payload));
    U32(crc);
    std::memcpy(header, aMark, 4);
    header[4] = char(FormatVersion);
    for (int i = 0; i < 4; ++i) header[5 + i] = char(std::uint8_t(std::uint32_t(payload) >> (8 * i)));
    FBytes.resize(qsizetype(FSize));
    // The room stays before the bytes (Qt moves the start of the bytes instead of them).
    FBytes.remove(0, FrontRoom);
    FData = nullptr;
    FCapacity = 0;
    return std::exchange(FBytes, QByteArray());
  }

 private:
  static int EncodeVarUInt(std::uint64_t v, char* b) {
    int n = 0;
    while (v >= 0x80) {
      b[n++] = char(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    b[n++] = char(std::uint8_t(v));
    return n;
  }
  char* Room(size_t aCount) {
    if (FSize + aCount > FCapacity) Grow(aCount);
    char* p = FData + FSize;
    FSize += aCount;
    return p;
  }
  void Grow(size_t aCount) {
    const size_t limit = size_t(std::numeric_limits<qsizetype>::max() / 2);
    if (aCount > limit - FSize) throw EDataStreamError(QStringLiteral("The message is too large to send"));
    // Half as much again: a large message stays near its size.
    size_t capacity = std::max(
        FSize + aCount, std::min(limit, std::max<size_t>(FCapacity + FCapacity / 2, FrontRoom + HeaderSize + 4096)));
    // Past 128 KiB the bytes take 2 MiB at once, in place of copies that each take their pages anew;
    // pages not written to cost nothing.
    constexpr size_t LargeStep = size_t(2) << 20;
    if (capacity > LargeStep / 16) capacity = std::min(limit, std::max(capacity, LargeStep));
    FBytes.reserve(qsizetype(capacity));
    FBytes.resize(qsizetype(capacity));
    FData = FBytes.data();
    FCapacity = capacity;
  }

  // Room before the message for the header of a remoting message that carries it, which then
  // needs no copy of the message (EncodeMessage of a message given up).
  static constexpr size_t FrontRoom = 256;
  QByteArray FBytes;  // FCapacity bytes, of which the first FSize are written
  char* FData = nullptr;
  size_t FSize = FrontRoom + HeaderSize;
  size_t FCapacity = 0;
};

// ---- reading ----

// Whether no byte has its high bit set, eight bytes at a time.
bool IsAscii(const char* aData, qsizetype aSize) {
  constexpr std::uint64_t HighBits = 0x8080808080808080ull;
  qsizetype i = 0;
  for (; i + 8 <= aSize; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, aData + i, 8);
    if (word & HighBits) return false;
  }
  for (; i < aSize; ++i)
    if (std::uint8_t(aData[i]) >= 0x80) return false;
  return true;
}

// Whether aText is the aSize ASCII bytes at aBytes; most often it differs early.
bool SameAsAscii(const QString& aText, const char* aBytes, qsizetype aSize) {
  if (aText.size() != aSize) return false;
  const QChar* units = aText.constData();
  for (qsizetype i = 0; i < aSize; ++i)
    if (units[i].unicode() != char16_t(aBytes[i])) return false;
  return true;
}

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
  // The same text as aLast (a value read before in the same column) is shared with it instead of
  // made again: ids of the project and of parents repeat row after row.
  QString Text(const QString* aLast = nullptr) {
    const qsizetype n = Count(1, "text bytes");
    if (IsAscii(FPos, n)) {  // ASCII is valid UTF-8 as it stands
      if (aLast && n > 0 && SameAsAscii(*aLast, FPos, n)) {
        FPos += n;
        return *aLast;
      }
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
    std::vector<TValue> row(static_cast<size_t>(s.FieldCount()));
    RowInto(s, row.data());
    return row;
  }
  // Reads one row into aRow, FieldCount values that are null on entry; aLast, when given, holds
  // FieldCount texts last read per column (see Text) and is kept up to date.
  void RowInto(const TTableSchema& s, TValue* row, std::vector<QString>* aLast = nullptr) {
    const int n = s.FieldCount();
    std::uint64_t nulls = 0;
    for (int b = 0; b < (n + 7) / 8; ++b) nulls |= std::uint64_t(U8()) << (8 * b);
    if (n < 64 && (nulls >> n) != 0) Damaged(QStringLiteral("a row of '%1' has stray null bits").arg(s.Name()));
    for (int i = 0; i < n; ++i) {
      if (nulls & (std::uint64_t(1) << i)) continue;
      switch (s.Field(i).DataType) {
        case datWideString:
        case datWideMemo:
          if (aLast) {
            QString& last = (*aLast)[size_t(i)];
            last = Text(&last);
            row[size_t(i)] = last;
          } else {
            row[size_t(i)] = Text();
          }
          break;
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
  return w.Finish(DataMark);
}

std::vector<TTableData> LoadDataPacket(const QByteArray& aMessage) {
  TReader r = Unframe(DataMark, aMessage);
  std::vector<TTableData> tables;
  const qsizetype count = r.Count(2, "tables");
  for (qsizetype t = 0; t < count; ++t) {
    TTableData data(r.Fields());
    const int fields = data.Schema().FieldCount();
    const qsizetype rows = r.Count(std::max(1, (fields + 7) / 8), "rows");
    if (fields == 0 && rows > 0) Damaged(QStringLiteral("rows without fields"));
    // Each cell is decoded in place, as its field stores it: RowInto reads every type of field
    // into its stored kind and refuses what does not fit (a Boolean beyond 1, a date that is no
    // number), so no cell needs a check of its own.
    std::vector<QString> last(static_cast<size_t>(fields));
    TValue* cells = data.AppendNullRows(rows);
    for (qsizetype i = 0; i < rows; ++i) r.RowInto(data.Schema(), cells + i * fields, &last);
    tables.push_back(std::move(data));
  }
  if (!r.AtEnd()) Damaged(QStringLiteral("%1 bytes are left over").arg(r.Remaining()));
  return tables;
}

// ---- the row-by-row data writer ----

struct TDataPacketWriter::TImpl {
  TWriter W;
  qsizetype TablesLeft = 0;
  const TTableSchema* Schema = nullptr;  // the table being written
  size_t CountAt = 0;
  std::uint64_t Rows = 0;
  int Field = 0;  // the next field of the row
  std::uint64_t Nulls = 0;

  // The next field that is not null, which must be of one of the types of aTypes (a bit per type).
  TDataType Next(unsigned aTypes) {
    VLX_ASSERT(Schema);
    while (Field < Schema->FieldCount() && (Nulls >> Field & 1)) ++Field;
    VLX_ASSERT(Field < Schema->FieldCount());
    const TDataType type = Schema->Field(Field++).DataType;
    VLX_ASSERT(aTypes >> type & 1);
    Q_UNUSED(aTypes);
    return type;
  }
  static constexpr unsigned Types(std::initializer_list<TDataType> aTypes) {
    unsigned bits = 0;
    for (TDataType t : aTypes) bits |= 1u << t;
    return bits;
  }
  void CheckRowDone() const {
    if (!Schema || Rows == 0) return;
    int f = Field;
    while (f < Schema->FieldCount() && (Nulls >> f & 1)) ++f;
    VLX_ASSERT(f == Schema->FieldCount());
    Q_UNUSED(f);
  }
};

TDataPacketWriter::TDataPacketWriter(qsizetype aTables) : FImpl(std::make_unique<TImpl>()) {
  FImpl->TablesLeft = aTables;
  FImpl->W.VarUInt(std::uint64_t(aTables));
}

TDataPacketWriter::~TDataPacketWriter() = default;

void TDataPacketWriter::BeginTable(const TTableSchema& aSchema) {
  VLX_ASSERT(!FImpl->Schema && FImpl->TablesLeft > 0);
  FImpl->W.Fields(aSchema);
  FImpl->Schema = &aSchema;
  FImpl->CountAt = FImpl->W.CountRoom();
  FImpl->Rows = 0;
  FImpl->Field = aSchema.FieldCount();
  FImpl->Nulls = 0;
}

void TDataPacketWriter::BeginRow(std::uint64_t aNullFields) {
  VLX_ASSERT(FImpl->Schema && FImpl->Schema->FieldCount() > 0);
  FImpl->CheckRowDone();
  const int n = FImpl->Schema->FieldCount();
  if (n < 64) aNullFields &= (std::uint64_t(1) << n) - 1;
  FImpl->W.NullBits(n, aNullFields);
  FImpl->Nulls = aNullFields;
  FImpl->Field = 0;
  ++FImpl->Rows;
}

void TDataPacketWriter::Integer(std::int32_t aValue) {
  switch (FImpl->Next(TImpl::Types({datInteger, datShortInt, datBoolean}))) {
    case datShortInt: FImpl->W.U8(std::uint8_t(std::int8_t(aValue))); break;
    case datBoolean: FImpl->W.U8(aValue != 0 ? 1 : 0); break;
    default: FImpl->W.VarInt(aValue); break;
  }
}

void TDataPacketWriter::DateTime(double aValue) {
  FImpl->Next(TImpl::Types({datDateTime}));
  FImpl->W.Double(aValue);
}

void TDataPacketWriter::Text(const QString& aValue) {
  FImpl->Next(TImpl::Types({datWideString, datWideMemo}));
  FImpl->W.Text(aValue);
}

void TDataPacketWriter::Utf8Text(const char* aData, qsizetype aSize) {
  FImpl->Next(TImpl::Types({datWideString, datWideMemo}));
  FImpl->W.Utf8Text(aData, aSize);
}

void TDataPacketWriter::Blob(const char* aData, qsizetype aSize) {
  FImpl->Next(TImpl::Types({datBlob}));
  FImpl->W.Blob(aData, aSize);
}

void TDataPacketWriter::EndTable() {
  VLX_ASSERT(FImpl->Schema);
  FImpl->CheckRowDone();
  FImpl->W.FillCount(FImpl->CountAt, FImpl->Rows);
  FImpl->Schema = nullptr;
  --FImpl->TablesLeft;
}

QByteArray TDataPacketWriter::Finish() {
  VLX_ASSERT(!FImpl->Schema && FImpl->TablesLeft == 0);
  return FImpl->W.Finish(DataMark);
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
  return w.Finish(DeltaMark);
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
