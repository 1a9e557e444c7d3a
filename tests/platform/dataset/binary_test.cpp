/*
 * Checks the binary form of tables and deltas from both sides: what is saved must load back equal,
 * and damaged or senseless messages must raise EDataStreamError. EdgeRows and ExpectSameData serve
 * the round trips, while WriteRowByRow replays tables through TDataPacketWriter so that its bytes
 * can be compared with those of SaveDataPacket. TPayload builds messages by hand with a correct
 * length and checksum, which lets the bad-content cases get past the framing and fail on their
 * content. Some tests first load a good message, to show that the later refusals come from the
 * change made to it.
 */
#include "platform/dataset/binary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>

#include "platform/dataset/errors.h"
#include "tests/platform/dataset/fixture.h"

using namespace vlx::dataset;
using namespace vlx::dataset::test;

namespace {

// The ASSERT checks leave only this helper, not the calling test. They guard the counts that the
// loops below use as bounds for both tables.
void ExpectSameData(const TTableData& a, const TTableData& b) {
  ASSERT_EQ(a.Schema().Name(), b.Schema().Name());
  ASSERT_EQ(a.Schema().FieldCount(), b.Schema().FieldCount());
  for (int i = 0; i < a.Schema().FieldCount(); ++i) {
    const TFieldDef &x = a.Schema().Field(i), &y = b.Schema().Field(i);
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.DataType, y.DataType);
    EXPECT_EQ(x.Size, y.Size);
    EXPECT_EQ(x.Required, y.Required);
    EXPECT_EQ(x.InPrimaryKey, y.InPrimaryKey);
    EXPECT_EQ(x.DefaultValue, y.DefaultValue);
    EXPECT_EQ(x.DisplayLabel, y.DisplayLabel);
  }
  // Rows are compared only when the counts agree, since Cell is called on both tables with the
  // same index.
  ASSERT_EQ(a.RowCount(), b.RowCount());
  for (qsizetype r = 0; r < a.RowCount(); ++r)
    for (int i = 0; i < a.Schema().FieldCount(); ++i)
      EXPECT_EQ(a.Cell(r, i), b.Cell(r, i))
          << "row " << r << " field " << i << ": " << b.Cell(r, i).ToString().toStdString();
}

TTableData EdgeRows() {
  TTableData d(ItemsSchema());
  // Covers text outside ASCII, a surrogate pair and an embedded zero character, next to the
  // smallest int and -128. The blob's length is given explicitly because its first byte is zero,
  // which would end a plain C string.
  d.AddRow({QStringLiteral("ÄÖ€ \U0001F600 \u0000x"), TValue(), std::numeric_limits<int>::min(), QString(), -128, -1.25,
            QByteArray("\0\xff", 2)});
  d.AddRow(
      {QStringLiteral("B"), QStringLiteral(""), std::numeric_limits<int>::max(), TValue(), 127, 0.0, QByteArray()});
  // Everything but the id is null here, whereas the rows above mix nulls with empty texts and an
  // empty blob, which must stay distinct from null.
  d.AddRow({QStringLiteral("C"), TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
  return d;
}

// A payload written by hand, framed like the real messages (zlib gives the checksum).
struct TPayload {
  QByteArray Bytes;
  TPayload& U8(int v) {
    // Returning the payload lets calls be chained in the order in which the bytes appear in the
    // message.
    Bytes.append(char(v));
    return *this;
  }
  TPayload& Var(std::uint64_t v) {
    do {
      // Seven bits go into each byte, lowest first, and the high bit says that more follow. For
      // 300 the first byte is 0x2C with the high bit set, 0xAC, and the second is 0x02. The do
      // loop makes zero come out as one byte.
      U8(int((v & 0x7F) | (v >= 0x80 ? 0x80 : 0)));
      v >>= 7;
    } while (v);
    return *this;
  }
  TPayload& Text(const QByteArray& s) {
    // The prefix counts bytes, not characters, and no terminator follows.
    Var(std::uint64_t(s.size()));
    Bytes.append(s);
    return *this;
  }
  // One field: name, type, size, flags, default, label.
  TPayload& Field(const QByteArray& name, int type, int flags = 0) {
    // Size is 0 and both the default and the label are empty, so only name, type and flags vary
    // between the hand-made cases.
    return Text(name).U8(type).Var(0).U8(flags).Text("").Text("");
  }
  // Wraps the payload as mark, version byte, length, payload and checksum. The CRC covers the
  // payload alone, and both the length and the CRC are four bytes with the lowest first, so a
  // payload of 300 bytes has the length 2C 01 00 00. Being const, it can frame the same payload
  // with different marks or versions.
  QByteArray Frame(const char* mark = "VXDT", int version = 1) const {
    QByteArray m(mark, 4);
    m.append(char(version));
    const std::uint32_t n = std::uint32_t(Bytes.size());
    for (int i = 0; i < 4; ++i) m.append(char(n >> (8 * i)));
    m.append(Bytes);
    const std::uint32_t crc =
        std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Bytes.constData()), uInt(Bytes.size())));
    for (int i = 0; i < 4; ++i) m.append(char(crc >> (8 * i)));
    return m;
  }
};

// One table "t" with one field of the given type and one row whose value bytes follow.
TPayload OneValue(int type, const QByteArray& valueBytes, int nullBits = 0) {
  TPayload p;
  // The order is table count, table name, field count, field, row count and then the row's null
  // bits. One byte of null bits is enough for a single field, and the value bytes are appended
  // without any check so that they may be wrong.
  p.Var(1).Text("t").Var(1).Field("f", type).Var(1).U8(nullBits);
  p.Bytes.append(valueBytes);
  return p;
}

}  // namespace

TEST(BinaryForm, TableDataRoundTripsEveryTypeAndNull) {
  // The first field sets every attribute that ExpectSameData compares to a non-default value, so
  // an attribute lost on the way would show.
  auto other = std::make_shared<const TTableSchema>(
      QStringLiteral("other"),
      std::vector<TFieldDef>{
          {QStringLiteral("k"), datWideString, 255, true, true, QStringLiteral("x"), QStringLiteral("label")},
          {QStringLiteral("memo"), datWideMemo, 0, false, false, {}, {}},
          {QStringLiteral("n"), datInteger, 0, false, false, QStringLiteral("1033"), {}},
          {QStringLiteral("b"), datBoolean, 0, false, false, {}, {}}});
  TTableData second(other);
  second.AddRow({QStringLiteral("key"), QString(100000, QChar(u'm')), -5, 1});
  second.AddRow({QStringLiteral("k2"), TValue(), TValue(), 0});
  // A table without rows must still bring its schema back.
  TTableData empty(ItemsSchema());
  const std::vector<TTableData> tables = LoadDataPacket(SaveDataPacket({EdgeRows(), second, empty}));
  // An assertion, because the lines below index the three tables.
  ASSERT_EQ(tables.size(), 3u);
  ExpectSameData(EdgeRows(), tables[0]);
  ExpectSameData(second, tables[1]);
  ExpectSameData(empty, tables[2]);
  EXPECT_EQ(tables[0].Cell(1, fCaption).Kind(), TValue::vkNull);
  EXPECT_EQ(tables[0].Cell(1, fParent), TValue(QString()));  // empty text is not null
  // A packet with no tables at all is valid too.
  EXPECT_TRUE(LoadDataPacket(SaveDataPacket({})).empty());
}

// A text with one character beyond ASCII anywhere in its bytes (in the first eight, in a later
// eight or in the tail, of a length that is or is not a multiple of eight) is read as UTF-8, and
// pure ASCII of every such length as it is, a repeated one too and one that differs from the text
// before it in its last or first byte only.
TEST(BinaryForm, TextsReadAsUtf8WhereverTheirFirstNonAsciiByteIs) {
  TTableData d(ItemsSchema());
  // The lengths lie below, on and just above multiples of eight.
  for (int length : {1, 7, 8, 9, 15, 16, 17, 24, 31}) {
    const QString ascii(length, QChar(u'a'));
    // The same text again (shared with the one before), then texts of its length that differ last or first.
    QString last = ascii, first = ascii;
    last[length - 1] = QChar(u'b');
    first[0] = QChar(u'b');
    // The second ascii repeats its predecessor, the next two differ from it at one end, and the
    // final one follows a text that differs in its first character only.
    for (const QString& text : {ascii, ascii, last, first, ascii})
      d.AddRow({text, TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
    for (int at = 0; at < length; ++at) {
      QString text = ascii;
      // The euro sign takes three bytes in UTF-8 and é two, so the byte length differs from the
      // character count by two or one. With length 8 and the last position, é gives a text of nine
      // bytes.
      text[at] = at % 2 ? QChar(0x00E9) : QChar(0x20AC);
      d.AddRow({text, TValue(), TValue(), TValue(), TValue(), TValue(), TValue()});
    }
  }
  const std::vector<TTableData> tables = LoadDataPacket(SaveDataPacket({d}));
  ASSERT_EQ(tables.size(), 1u);
  ExpectSameData(d, tables[0]);
}

// Writes aTables through the row writer, the way the server does from its statements.
QByteArray WriteRowByRow(const std::vector<TTableData>& aTables) {
  // The number of tables is given before any is written, so it has to match the BeginTable and
  // EndTable pairs that follow.
  TDataPacketWriter w(qsizetype(aTables.size()));
  for (const TTableData& t : aTables) {
    w.BeginTable(t.Schema());
    for (qsizetype r = 0; r < t.RowCount(); ++r) {
      std::uint64_t nulls = 0;
      // Bit i stands for field i. A row with nulls in fields 1 and 3 gives the mask 0b1010, which
      // is 10.
      for (int i = 0; i < t.Schema().FieldCount(); ++i)
        if (t.Cell(r, i).IsNull()) nulls |= std::uint64_t(1) << i;
      // The null mask goes first. After it, only the fields that are not null are written, in
      // schema order, and the mask is what tells a reader which ones were skipped.
      w.BeginRow(nulls);
      for (int i = 0; i < t.Schema().FieldCount(); ++i) {
        const TValue& v = t.Cell(r, i);
        if (v.IsNull()) continue;
        switch (t.Schema().Field(i).DataType) {
          case datWideString:
          case datWideMemo: w.Text(v.Text()); break;
          case datBlob: w.Blob(v.Bytes().constData(), v.Bytes().size()); break;
          case datDateTime: w.DateTime(v.Float()); break;
          // The remaining field types, Booleans among them, are written from the cell's integer
          // value.
          default: w.Integer(v.Int()); break;
        }
      }
    }
    w.EndTable();
  }
  return w.Finish();
}

TEST(BinaryForm, TheRowWriterWritesTheBytesOfTheTableWriter) {
  auto flags = std::make_shared<const TTableSchema>(
      QStringLiteral("flags"), std::vector<TFieldDef>{{QStringLiteral("k"), datWideString, 0, true, true, {}, {}},
                                                      {QStringLiteral("b"), datBoolean, 0, false, false, {}, {}}});
  // Row counts of one, two and three varint bytes.
  TTableData many(flags), more(ItemsSchema());
  // As a varint, 300 needs two bytes because it is above 127, and 17000 needs three because it is
  // above 16383. The flags table without rows and the short EdgeRows table cover the one-byte
  // count.
  for (int i = 0; i < 300; ++i) many.AddRow({QStringLiteral("k%1").arg(i), i % 3 == 0 ? TValue() : TValue(i % 2)});
  for (int i = 0; i < 17000; ++i)
    more.AddRow(
        {QStringLiteral("id%1").arg(i), TValue(), i, QStringLiteral("\u00E9%1").arg(i), TValue(), 1.5, TValue()});
  const std::vector<TTableData> tables = {EdgeRows(), TTableData(flags), many, more};
  // Whole messages are compared, so any difference in framing, null bits or value encoding between
  // the two writers fails here.
  EXPECT_EQ(WriteRowByRow(tables), SaveDataPacket(tables));
  EXPECT_EQ(WriteRowByRow({}), SaveDataPacket({}));

  // Text as UTF-8 bytes: what is valid travels as it is, the rest as Qt decodes it.
  const QByteArray texts[] = {"",
                              "plain",
                              "Gr\xC3\xB6\xC3\x9F"
                              "e",
                              "\xEF\xBB\xBF"
                              "bom",
                              "\xF0\x9F\x98\x80",
                              "bad \xFF byte",
                              "cut \xE2\x82",
                              "\xED\xA0\x80",
                              "\xC0\xAF",
                              "\xF4\x90\x80\x80",
                              QByteArray("nul\0in", 6),
                              "\xEF\xBF\xBE"};
  auto one = std::make_shared<const TTableSchema>(
      QStringLiteral("one"), std::vector<TFieldDef>{{QStringLiteral("t"), datWideMemo, 0, false, false, {}, {}}});
  for (const QByteArray& bytes : texts) {
    TDataPacketWriter w(1);
    w.BeginTable(*one);
    // A mask of 0 marks the field as present, even for the empty text, which must be written as a
    // text and not as null.
    w.BeginRow(0);
    // The length is passed along, so the text with a zero byte inside is written whole.
    w.Utf8Text(bytes.constData(), bytes.size());
    w.EndTable();
    TTableData expected(one);
    // The expected text is what QString::fromUtf8 makes of the bytes, so malformed input has to
    // produce the same replacement characters as Qt.
    expected.AddRow({QString::fromUtf8(bytes)});
    EXPECT_EQ(w.Finish(), SaveDataPacket({expected})) << bytes.toHex().toStdString();
  }
}

// Messages and tables of several megabytes live in blocks mapped on their own: the bytes and
// cells must come through whole as they grow past the heap's sizes, move and are given back.
TEST(BinaryForm, MegabytesOfRowsComeThroughAndTheTableGoesOnGrowing) {
  TTableData big(ItemsSchema());
  const int rows = 60000;  // about 13 MB of cells and 4 MB of message
  // The moduli mix the shapes of the cells: captions of 0 to 19 characters, small numbers from -50
  // to 49, a null parent in every seventh row and blobs of up to 295 bytes in every fifth.
  for (int i = 0; i < rows; ++i)
    big.AddRow({QStringLiteral("id%1").arg(i), i % 7 == 0 ? TValue() : TValue(QStringLiteral("p%1").arg(i / 100)), i,
                QString(i % 20, QChar(u'a' + i % 26)), i % 100 - 50, i * 0.5,
                i % 5 == 0 ? TValue(QByteArray(i % 300, char(i))) : TValue()});
  const QByteArray packet = SaveDataPacket({big});
  // Makes sure that the message really exceeds 3 MiB, without which the test would say nothing
  // about large blocks.
  ASSERT_GT(packet.size(), qsizetype(3) << 20);
  EXPECT_EQ(WriteRowByRow({big}), packet);
  std::vector<TTableData> loaded = LoadDataPacket(packet);
  ASSERT_EQ(loaded.size(), 1u);
  ExpectSameData(big, loaded[0]);

  TMemDataTable table(ItemsSchema(), QStringLiteral("tbl_items"));
  // The rows are moved into the table, so loaded[0] must not be used after this. The comparison
  // with big therefore comes first.
  table.LoadData(std::move(loaded[0]));
  ASSERT_EQ(table.RecordCount(), rows);
  // Appends move the cells to a larger block; deletions and edits work on them in place.
  for (int i = rows; i < rows + 40000; ++i) AddItem(table, QStringLiteral("id%1").arg(i), TValue(), i);
  // Delete and Edit act on the current record, so a failed Locate must stop the test before it
  // changes the wrong row.
  ASSERT_TRUE(table.Locate(QStringLiteral("id"), {QStringLiteral("id123")}));
  table.Delete();
  ASSERT_TRUE(table.Locate(QStringLiteral("id"), {QStringLiteral("id99999")}));
  table.Edit();
  table.SetValue(fCaption, QStringLiteral("last"));
  table.Post();
  const TTableData saved = table.SaveData();
  // 60000 loaded rows plus 40000 appended, less the deleted one, make 99999. The row indexes below
  // rely on this.
  ASSERT_EQ(saved.RowCount(), rows + 40000 - 1);
  EXPECT_EQ(saved.Cell(122, fId), big.Cell(122, fId));
  // Row 123 was deleted, so rows from there on have moved up by one: saved row 123 is row 124 of
  // big, and saved row 59998 is row 59999. Row 0 lies before the gap and keeps its index.
  for (qsizetype r : {qsizetype(0), qsizetype(123), qsizetype(rows - 2)})
    for (int f = 0; f < ItemsSchema()->FieldCount(); ++f)
      EXPECT_EQ(saved.Cell(r, f), big.Cell(r + (r >= 123 ? 1 : 0), f)) << "row " << r << " field " << f;
  EXPECT_EQ(saved.Cell(saved.RowCount() - 1, fCaption), TValue(QStringLiteral("last")));
  // The row before the last was appended with the order value 99998, which shows that the appended
  // rows kept their sequence.
  EXPECT_EQ(saved.Cell(saved.RowCount() - 2, fOrder), TValue(rows + 40000 - 2));
}

TEST(BinaryForm, DeltasRoundTripWithStatusAndMessages) {
  auto t = FiveItems();
  // Loading the table's own rows back makes them the starting state, so that the delta holds just
  // the edit, the deletion and the insertion made below.
  t->LoadData(t->SaveData());
  t->First();
  t->Edit();
  t->SetValue(fData, QByteArray("blob"));
  t->Post();
  t->Next();
  t->Delete();
  AddItem(*t, "N", QStringLiteral("Q"), 4, QStringLiteral("new"));
  TDelta delta = t->GetDelta();
  // The status, a message with characters outside ASCII and the largest 32-bit record number are
  // set by hand, so that the round trip covers them as well.
  delta.Changes()[1].Status = csFailed;
  delta.Changes()[1].Message = QStringLiteral("no such row «B»");
  delta.Changes()[2].RecID = 0xFFFFFFFFu;
  // An empty delta travels along to show that it keeps its place in the list.
  const std::vector<TDelta> back = LoadDeltaPacket(SaveDeltaPacket({delta, TDelta(ItemsSchema())}));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back[1].IsEmpty());
  // Must hold before the loop, which indexes both lists up to 2.
  ASSERT_EQ(back[0].Changes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const TDeltaChange &a = delta.Changes()[i], &b = back[0].Changes()[i];
    EXPECT_EQ(a.RecID, b.RecID);
    EXPECT_EQ(a.ChangeType, b.ChangeType);
    EXPECT_EQ(a.Status, b.Status);
    EXPECT_EQ(a.Message, b.Message);
    EXPECT_EQ(a.OldValues, b.OldValues);
    EXPECT_EQ(a.NewValues, b.NewValues);
  }
}

TEST(BinaryForm, EveryTruncationAndEveryFlippedBitIsRefused) {
  const QByteArray good = SaveDataPacket({EdgeRows()});
  ASSERT_NO_THROW(LoadDataPacket(good));
  // Covers each proper prefix, from the empty message to the one that lacks only its last byte.
  for (qsizetype n = 0; n < good.size(); ++n) EXPECT_THROW(LoadDataPacket(good.left(n)), EDataStreamError) << n;
  // A surplus byte at the end is refused too, so the stated length has to match the message
  // exactly.
  EXPECT_THROW(LoadDataPacket(good + '\0'), EDataStreamError);
  // Flips bits 0, 3 and 6 of each byte, one at a time and on a fresh copy, so that two changes
  // cannot cancel out. The loop passes over the mark, version, length, payload and checksum alike.
  for (qsizetype i = 0; i < good.size(); ++i)
    for (int bit = 0; bit < 8; bit += 3) {
      QByteArray bad = good;
      bad[i] = char(bad[i] ^ (1 << bit));
      EXPECT_THROW(LoadDataPacket(bad), EDataStreamError) << "byte " << i << " bit " << bit;
    }
}

TEST(BinaryForm, WellFramedButMeaninglessContentIsRefused) {
  // The hand-made message loads as it stands, so the refusals below are due to what each case
  // changes.
  EXPECT_NO_THROW(LoadDataPacket(OneValue(datInteger, QByteArray("\x03", 1)).Frame()));
  // The first byte is the length, 2. C3 opens a two-byte sequence, but 28 is not a continuation
  // byte.
  const QByteArray badUtf8("\x02\xC3\x28", 3);
  // Some cases hinge on numbers. The five integer bytes decode to 0x20 shifted left by 28, which
  // is 2 to the power 33. Eleven bytes with the high bit set exceed the ten that a 64-bit varint
  // can need. The text claims 127 bytes where three follow before the checksum. Null bits 0x03
  // mark a second field that does not exist. The fields "f" and "F" count as repeated, so names
  // are compared without regard to case.
  struct TCase {
    const char* What;
    QByteArray Message;
  } cases[] = {
      {"delta mark for data", OneValue(datInteger, "\x03").Frame("VXDD")},
      {"unknown mark", OneValue(datInteger, "\x03").Frame("ABCD")},
      {"unknown version", OneValue(datInteger, "\x03").Frame("VXDT", 2)},
      {"unknown field type", OneValue(8, "\x03").Frame()},
      {"unknown field type 0", OneValue(0, "\x03").Frame()},
      {"unknown flags", TPayload().Var(1).Text("t").Var(1).Field("f", datInteger, 4).Var(0).Frame()},
      {"repeated field",
       TPayload().Var(1).Text("t").Var(2).Field("f", datInteger).Field("F", datInteger).Var(0).Frame()},
      {"integer beyond 32 bits", OneValue(datInteger, QByteArray("\x80\x80\x80\x80\x20", 5)).Frame()},
      {"overlong number", OneValue(datInteger, QByteArray(11, '\x80')).Frame()},
      {"text longer than the message", OneValue(datWideString,
                                                "\x7F"
                                                "abc")
                                           .Frame()},
      {"invalid UTF-8", OneValue(datWideString, badUtf8).Frame()},
      {"Boolean neither 0 nor 1", OneValue(datBoolean, "\x02").Frame()},
      {"date-time not a number", OneValue(datDateTime, QByteArray("\0\0\0\0\0\0\xF8\x7F", 8)).Frame()},
      {"stray null bits", OneValue(datInteger, "", 0x03).Frame()},
      {"more rows than bytes", TPayload().Var(1).Text("t").Var(1).Field("f", datInteger).Var(1000000).U8(1).Frame()},
      {"more tables than bytes", TPayload().Var(1u << 30).Frame()},
      {"too many fields", TPayload().Var(1).Text("t").Var(65).Frame()},
      {"bytes left over", OneValue(datInteger, QByteArray("\x03\x00", 2)).Frame()},
      {"value missing", OneValue(datInteger, "").Frame()},
  };
  for (const TCase& c : cases) EXPECT_THROW(LoadDataPacket(c.Message), EDataStreamError) << c.What;

  // Builds a delta with a single change: after the schema come the change count, record number 7,
  // type, status and an empty message, then the values.
  auto change = [](int type, int status) {
    TPayload p;
    p.Var(1).Text("t").Var(1).Field("f", datInteger).Var(1).Var(7).U8(type).U8(status).Text("");
    p.U8(0).U8(2);  // one row of values: not null, 1
    // An update carries two sets of values, old and new. The other types have one, so the row is
    // added again only here.
    if (type == ctUpdate) p.U8(0).U8(2);
    return p.Frame("VXDD");
  };
  // Both layouts load when well formed, so the four refusals of changed messages below are due to
  // the bad type, the bad status or the extra byte.
  EXPECT_NO_THROW(LoadDeltaPacket(change(ctInsert, csPending)));
  EXPECT_NO_THROW(LoadDeltaPacket(change(ctUpdate, csFailed)));
  EXPECT_THROW(LoadDeltaPacket(change(0, csPending)), EDataStreamError);
  EXPECT_THROW(LoadDeltaPacket(change(4, csPending)), EDataStreamError);
  EXPECT_THROW(LoadDeltaPacket(change(ctInsert, 3)), EDataStreamError);
  EXPECT_THROW(LoadDeltaPacket(change(ctDelete, csPending) + QByteArray("x")), EDataStreamError);
  // A valid data message is still refused here, because the two loaders expect different marks.
  EXPECT_THROW(LoadDeltaPacket(SaveDataPacket({EdgeRows()})), EDataStreamError);
}
