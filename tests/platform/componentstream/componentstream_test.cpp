/*
 * Checks the binary component stream from both ends: byte strings built by hand are read into test
 * objects, and objects are written, compared byte for byte and read back. The hand-made bytes fix
 * the format independently of the writer, so a mistake made alike in reader and writer still
 * shows. Later tests feed the reader cut, oversized, too deeply nested and unknown data and
 * compare the error it raises. Objects are created by class name, so most reads are given the
 * registry of test classes.
 */
#include "platform/componentstream/componentstream.h"

#include <gtest/gtest.h>
#include <QtEndian>

#include <cmath>
#include <limits>

#include "platform/rtl/readlimits.h"
#include "testclasses.h"

using namespace vlx::componentstream;
using namespace vlx::componentstream::test;

namespace {

// Builds byte strings from the format description: short strings, little-endian numbers.
class TBytes {
 public:
  // Returns the object itself, as the other appending methods do, so a whole stream can be written
  // as one chain in the order of its bytes.
  TBytes& Raw(const QByteArray& b) {
    FBytes += b;
    return *this;
  }
  TBytes& Byte(int b) {
    FBytes += static_cast<char>(b);
    return *this;
  }
  // The length goes into a single byte, so the text must not be longer than 255 bytes.
  TBytes& Short(const char* s) {
    const QByteArray b(s);
    Byte(b.size());
    return Raw(b);
  }
  // Lowest byte first: 5 becomes 05 00 00 00, and -1 becomes four bytes of FF.
  TBytes& Int32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) Byte((v >> (8 * i)) & 0xFF);
    return *this;
  }
  const QByteArray& Bytes() const { return FBytes; }

 private:
  QByteArray FBytes;
};

// The parts of a hand-made stream of TTestShape, with and without the read-only "Legacy" entry.
QByteArray ShapeFixture(bool aWithLegacy) {
  TBytes b;
  // The signature, then the class name and the object's own name. The properties follow without a
  // count, up to an empty name.
  b.Raw("TPF0").Short("TTestShape").Short("Shape");
  // Kind 3 is a 16-bit integer, low byte first: 2C 01 is 0x012C, or 300.
  b.Short("Width").Byte(3).Byte(0x2C).Byte(0x01);
  b.Short("Color").Byte(7).Short("clNone");
  b.Short("Charset").Byte(7).Short("SYMBOL_CHARSET");
  b.Short("Cursor").Byte(7).Short("crHandPoint");
  b.Short("Style").Byte(7).Short("tsLowered");
  // A set is a run of short strings ended by an empty one, so the zero belongs to the value and
  // does not end the property list.
  b.Short("Options").Byte(11).Short("ooBold").Short("ooHidden").Byte(0);
  b.Short("Visible").Byte(8);
  // Kind 20 counts UTF-8 bytes, not characters: four characters take 5 bytes here because the last
  // one needs two.
  b.Short("Text").Byte(20).Int32(5).Raw("Caf\xC3\xA9");
  b.Short("Borders.Left").Byte(8);
  b.Short("Borders.Bottom").Byte(8);
  // In a collection each item is a property list between 1 and 0, and one more 0 ends the
  // collection. The second item below is empty and must still be created.
  b.Short("Items").Byte(14);
  b.Byte(1).Short("Caption").Byte(6).Short("one").Short("Value").Byte(2).Byte(5).Byte(0);
  b.Byte(1).Byte(0);
  b.Byte(0);
  b.Short("Data").Byte(10).Int32(3).Raw("xyz");
  if (aWithLegacy) b.Short("Legacy").Byte(2).Byte(7);
  // Ends the property list; the children follow.
  b.Byte(0);
  // The child has the same layout. After its width of 1, the first zero ends its properties and
  // the second its own, empty list of children.
  b.Short("TTestShape").Short("Child").Short("Width").Byte(2).Byte(1).Byte(0).Byte(0);
  // Ends the root's list of children.
  b.Byte(0);
  return b.Bytes();
}

QByteArray Write(const std::function<void(TBinaryWriter&)>& aWrite) {
  vlx::rtl::TBytesStream stream;
  TBinaryWriter writer(stream);
  aWrite(writer);
  return stream.Bytes();
}

// Runs the code and returns the message of an error of type E or derived from it. An error of
// another type passes through and fails the test, and the text returned for no error differs from
// the messages the tests expect.
template <class E>
QString MessageOf(const std::function<void()>& aRun) {
  try {
    aRun();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

// Without a handler an unknown property is raised as an error; a handler may mark it as handled
// and let the reading go on.
void ReadShape(const QByteArray& aBytes, TTestShape& aShape, const TReader::TErrorHandler& aOnError = {}) {
  vlx::rtl::TBytesStream stream(aBytes);
  TReader reader(stream, TestRegistry());
  reader.SetOnError(aOnError);
  reader.ReadRootComponent(aShape);
}

}  // namespace

TEST(ComponentStream, ReadsAHandMadeStream) {
  TTestShape shape;
  ReadShape(ShapeFixture(true), shape);
  EXPECT_EQ(shape.Name, QStringLiteral("Shape"));
  EXPECT_EQ(shape.Width, 300);
  EXPECT_EQ(shape.Color, 0x1FFFFFFF);
  EXPECT_EQ(shape.Charset, 2);
  EXPECT_EQ(shape.Cursor, -21);
  EXPECT_EQ(shape.Style, TTestStyle::tsLowered);
  // The names in the set become bits: ooBold is bit 0 and ooHidden bit 2.
  EXPECT_EQ(shape.Options, 0b101);
  EXPECT_FALSE(shape.Visible);
  EXPECT_EQ(shape.Text, QString::fromUtf16(u"Caf\u00E9"));
  ASSERT_TRUE(shape.Borders);
  EXPECT_FALSE(shape.Borders->Left);
  // The stream names just the left and bottom borders, so the right one keeps its default.
  EXPECT_TRUE(shape.Borders->Right);
  EXPECT_FALSE(shape.Borders->Bottom);
  ASSERT_EQ(shape.Items.ItemCount(), 2);
  EXPECT_EQ(shape.Items.Items[0]->Caption, QStringLiteral("one"));
  EXPECT_EQ(shape.Items.Items[0]->Value, 5);
  EXPECT_EQ(shape.Items.Items[1]->Caption, QString());
  EXPECT_EQ(shape.Data, QByteArray("xyz"));
  EXPECT_EQ(shape.Legacy, 7);
  ASSERT_EQ(shape.Children.size(), 1u);
  EXPECT_EQ(shape.Children[0]->Name, QStringLiteral("Child"));
  EXPECT_EQ(shape.Children[0]->Width, 1);
  // Each object is told once that it has been loaded, the child as well as the root.
  EXPECT_EQ(shape.LoadedCalls, 1);
  EXPECT_EQ(shape.Children[0]->LoadedCalls, 1);
  // Writing it again gives the same bytes, except the property that is only read.
  EXPECT_EQ(ComponentToBytes(shape).toHex(), ShapeFixture(false).toHex());
  // The flag leaves out the child: 11 bytes of class name, 6 of object name, 6 and 2 for the width
  // and its value, and the two closing zeros make 27.
  EXPECT_EQ(ComponentToBytes(shape, true).size(), ShapeFixture(false).size() - 27);
}

// A property that still has its default is not written, so all that is left is the signature, the
// class name, an empty object name and the two list ends.
TEST(ComponentStream, DefaultObjectWritesNoProperties) {
  TTestShape shape;
  EXPECT_EQ(ComponentToBytes(shape), TBytes().Raw("TPF0").Short("TTestShape").Byte(0).Byte(0).Byte(0).Bytes());
}

TEST(ComponentStream, WriterPicksTheSmallestKinds) {
  // The values sit on both sides of each signed limit: 127 still fits in one byte while 128 needs
  // two. The lengths are given explicitly because the bytes contain zeros, which would otherwise
  // end the literal.
  const struct {
    std::int64_t Value;
    QByteArray Bytes;
  } integers[] = {{0, QByteArray("\x02\x00", 2)},
                  {-128, QByteArray("\x02\x80", 2)},
                  {127, QByteArray("\x02\x7F", 2)},
                  {128, QByteArray("\x03\x80\x00", 3)},
                  {-32768, QByteArray("\x03\x00\x80", 3)},
                  {32768, QByteArray("\x04\x00\x80\x00\x00", 5)},
                  {-2147483648LL, QByteArray("\x04\x00\x00\x00\x80", 5)},
                  {2147483648LL, QByteArray("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)}};
  for (const auto& c : integers)
    EXPECT_EQ(Write([&](TBinaryWriter& w) { w.WriteInteger(c.Value); }).toHex(), c.Bytes.toHex()) << c.Value;

  const struct {
    QString Text;
    int Type;
    int Length;
  } strings[] = {{QString(), 6, 0},
                 {QStringLiteral("abc"), 6, 3},
                 {QString(255, u'a'), 6, 255},
                 {QString(256, u'a'), 12, 256},
                 {QString::fromUtf16(u"\u00E9"), 18, 1},
                 {QString::fromUtf16(u"a\u00E9"), 20, 3},
                 {QString::fromUtf16(u"\u65E5\u672C"), 18, 2},
                 {QString::fromUtf16(u"ab\xD800"), 18, 3}};
  for (const auto& c : strings) {
    const QByteArray bytes = Write([&](TBinaryWriter& w) { w.WriteString(c.Text); });
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[0])), c.Type) << c.Text.size();
    // Kind 6 keeps its length in one byte, the others in four bytes after the kind.
    const int length =
        c.Type == 6 ? static_cast<unsigned char>(bytes[1]) : qFromLittleEndian<std::int32_t>(bytes.constData() + 1);
    EXPECT_EQ(length, c.Length);
    vlx::rtl::TBytesStream stream(bytes);
    TBinaryReader reader(stream);
    EXPECT_EQ(reader.ReadString(), c.Text);
    EXPECT_EQ(stream.Remaining(), 0);
  }
  // A short string has one byte for its length, so 256 characters must be refused and not cut to
  // fit.
  EXPECT_THROW(Write([](TBinaryWriter& w) { w.WriteShortString(QString(256, u'x')); }), EWriteError);
}

TEST(ComponentStream, EveryValueTypeRoundTrips) {
  const QByteArray bytes = Write([](TBinaryWriter& w) {
    w.WriteListBegin();
    // These four integers need 8, 16, 32 and 64 bits, so each takes a different kind.
    w.WriteInteger(-5);
    w.WriteInteger(1000);
    w.WriteInteger(100000);
    w.WriteInteger(1LL << 40);
    w.WriteListEnd();
    w.WriteExtended(1.0 / 3);
    w.WriteString(QStringLiteral("short"));
    w.WriteIdent(QStringLiteral("clRed"));
    w.WriteBoolean(false);
    w.WriteBoolean(true);
    w.WriteBinary(QByteArray("\0\x01\x02", 3));
    w.WriteSet({QStringLiteral("a"), QStringLiteral("b")});
    w.WriteString(QString(300, u'L'));
    w.WriteValue(TValueType::vaNil);
    w.WriteValue(TValueType::vaCollection);
    // An item without properties. The first end closes the item, the second the collection.
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteSingle(0.25f);
    w.WriteCurrency(123456789);
    w.WriteDate(45000.75);
    w.WriteString(QString::fromUtf16(u"\u65E5"));
    w.WriteString(QString::fromUtf16(u"xy\u00E9"));
    w.WriteDouble(-2.5e300);
  });
  std::vector<int> types;
  vlx::rtl::TBytesStream stream(bytes);
  TBinaryReader r(stream);
  r.ReadListBegin();
  EXPECT_EQ(r.ReadInt64(), -5);
  EXPECT_EQ(r.ReadInt64(), 1000);
  EXPECT_EQ(r.ReadInteger(), 100000);
  EXPECT_EQ(r.ReadInt64(), 1LL << 40);
  r.ReadListEnd();
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 1.0 / 3);
  EXPECT_EQ(r.ReadString(), QStringLiteral("short"));
  EXPECT_EQ(r.ReadIdent(), QStringLiteral("clRed"));
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadBinary(), QByteArray("\0\x01\x02", 3));
  EXPECT_EQ(r.ReadSet(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(r.ReadString(), QString(300, u'L'));
  // The nil value has no text in the stream; it reads as an identifier with this name.
  EXPECT_EQ(r.ReadIdent(), QStringLiteral("nil"));
  r.SkipValue();  // the collection
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 0.25);
  EXPECT_EQ(r.ReadCurrency(), 123456789);
  EXPECT_DOUBLE_EQ(r.ReadDate(), 45000.75);
  EXPECT_EQ(r.ReadString(), QString::fromUtf16(u"\u65E5"));
  EXPECT_EQ(r.ReadString(), QString::fromUtf16(u"xy\u00E9"));
  EXPECT_DOUBLE_EQ(r.ReadFloat(), -2.5e300);
  EXPECT_EQ(stream.Remaining(), 0);
  // Every one of the 22 value types occurred: skipping from the start visits them all.
  stream.SetPosition(0);
  std::vector<bool> seen(22, false);
  while (stream.Remaining() > 0) {
    // Looks at the kind without consuming it, so the value can still be read or skipped whole.
    const auto type = static_cast<int>(r.NextValue());
    seen[type] = true;
    if (type == 1) {
      // The list is opened rather than skipped, because the integer kinds inside it count as well.
      r.ReadListBegin();
      while (!r.EndOfList()) {
        seen[static_cast<int>(r.NextValue())] = true;
        r.SkipValue();
      }
      // Kind 0 is the end of a list. The loop stops at it without noting it, so it is marked by
      // hand.
      seen[0] = true;
      r.ReadListEnd();
    } else {
      r.SkipValue();
    }
  }
  for (int i = 0; i < 22; ++i) EXPECT_TRUE(seen[i]) << "value type " << i;
}

// Sets the properties away from their defaults, so that they are written at all, and expects a
// newly created copy to hold the same values.
TEST(ComponentStream, ObjectsRoundTripWithEveryPropertyKind) {
  TTestShape shape;
  shape.Name = QStringLiteral("Root");
  shape.Width = -70000;
  shape.Big = -(1LL << 50);
  shape.Color = 0x123456;  // no colour name: an integer
  shape.Charset = 204;
  shape.Cursor = 101;
  shape.Style = TTestStyle::tsRaised;
  shape.Options = 0b110;
  // The last character is a surrogate pair, which must come back as the same two units.
  shape.Text = QString::fromUtf16(u"\u65E5\u672C\xD83D\xDE00");
  shape.Ratio = std::ldexp(1.0, -1070);  // subnormal in a double, normal in an extended
  shape.Scale = std::numeric_limits<double>::infinity();
  shape.Small = -0.5;
  shape.Price = -15000;
  shape.When = 36526.5;
  shape.Borders = std::make_unique<TTestBorders>();
  shape.Borders->Top = false;
  for (const char16_t* caption : {u"first", u"\u00E9t\u00E9"}) {
    auto item = std::make_unique<TTestItem>();
    item->Caption = QString::fromUtf16(caption);
    item->Value = 1 << 20;
    shape.Items.Items.push_back(std::move(item));
  }
  shape.Data = QByteArray(1000, '\x7F');
  // One number for each integer width: -129 needs 16 bits, 40000 needs 32, 1LL << 33 needs 64 and
  // 0 fits in 8.
  shape.Numbers = {-129, 40000, 1LL << 33, 0};
  shape.Marker = true;
  auto child = std::make_unique<TTestShape>();
  child->Name = QStringLiteral("Kid");
  child->Text = QStringLiteral("child");
  shape.Children.push_back(std::move(child));

  const QByteArray bytes = ComponentToBytes(shape);
  vlx::rtl::TBytesStream stream(bytes);
  TReader reader(stream, TestRegistry());
  // The root is created from the class name in the data, so it comes back as the base type and is
  // cast before its fields can be compared.
  std::unique_ptr<TStreamable> created = reader.ReadRootComponentCreate();
  auto* copy = dynamic_cast<TTestShape*>(created.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Name, shape.Name);
  EXPECT_EQ(copy->Width, shape.Width);
  EXPECT_EQ(copy->Big, shape.Big);
  EXPECT_EQ(copy->Color, shape.Color);
  EXPECT_EQ(copy->Charset, 204);
  EXPECT_EQ(copy->Cursor, 101);
  EXPECT_EQ(copy->Style, shape.Style);
  EXPECT_EQ(copy->Options, shape.Options);
  EXPECT_EQ(copy->Text, shape.Text);
  EXPECT_EQ(copy->Ratio, shape.Ratio);
  EXPECT_EQ(copy->Scale, shape.Scale);
  EXPECT_EQ(copy->Small, shape.Small);
  EXPECT_EQ(copy->Price, shape.Price);
  EXPECT_EQ(copy->When, shape.When);
  ASSERT_TRUE(copy->Borders);
  EXPECT_FALSE(copy->Borders->Top);
  EXPECT_TRUE(copy->Borders->Left);
  ASSERT_EQ(copy->Items.ItemCount(), 2);
  EXPECT_EQ(copy->Items.Items[1]->Caption, QString::fromUtf16(u"\u00E9t\u00E9"));
  EXPECT_EQ(copy->Items.Items[1]->Value, 1 << 20);
  EXPECT_EQ(copy->Data, shape.Data);
  EXPECT_EQ(copy->Numbers, shape.Numbers);
  EXPECT_TRUE(copy->Marker);
  ASSERT_EQ(copy->Children.size(), 1u);
  EXPECT_EQ(copy->Children[0]->Text, QStringLiteral("child"));
  // Writing the copy again covers whatever is not compared above, such as the order of the
  // properties.
  EXPECT_EQ(ComponentToBytes(*copy), bytes);

  unsigned char ext[10];
  DoubleToExtended(1.0, ext);
  // An extended keeps its leading one bit in the fraction, so 1.0 has just the top bit of the
  // eight fraction bytes set, followed by the exponent 0x3FFF, all low byte first.
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(ext), 10).toHex(), QByteArray("0000000000000080ff3f"));
  // An exponent of all ones with further fraction bits set means that the value is no number.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(reinterpret_cast<const unsigned char*>("\0\0\0\0\0\0\0\xC0\xFF\x7F"))));
}

TEST(ComponentStream, RefusesTruncatedData) {
  const QByteArray fixture = ShapeFixture(true);
  // Each shorter prefix must fail, including the empty one and the one that lacks just the final
  // zero, so a cut stream is not taken for a complete object.
  for (qsizetype n = 0; n < fixture.size(); ++n) {
    TTestShape shape;
    EXPECT_THROW(ReadShape(fixture.left(n), shape), vlx::rtl::EStreamError) << n;
  }
}

TEST(ComponentStream, RefusesOversizedAndDeepData) {
  // Wraps one property in an otherwise empty object, so the error can only come from that name or
  // value.
  auto withProperty = [](const char* aName, const QByteArray& aValue) {
    return TBytes().Raw("TPF0").Short("TTestShape").Byte(0).Short(aName).Raw(aValue).Byte(0).Byte(0).Bytes();
  };
  const struct {
    const char* Name;
    QByteArray Value;
    const char* Message;
  } cases[] = {
      {"Text", TBytes().Byte(12).Int32(0x7FFFFFFF).Raw("abc").Bytes(), "Stream read error"},
      {"Text", TBytes().Byte(18).Int32(0x40000000).Bytes(), "Stream read error"},
      {"Text", TBytes().Byte(20).Int32(-1).Bytes(), "Stream read error"},
      {"Data", TBytes().Byte(10).Int32(0x7FFFFFF0).Bytes(), "Stream read error"},
      {"Width", TBytes().Byte(19).Raw(QByteArray(8, '\0')).Bytes(), "Invalid property value"},
      {"Style", TBytes().Byte(7).Short("tsMissing").Bytes(), "Invalid property value"},
      {"Style", TBytes().Byte(2).Byte(9).Bytes(), "Invalid property value"},
      {"Options", TBytes().Byte(11).Short("ooBogus").Byte(0).Bytes(), "Invalid property value"},
      {"Visible", TBytes().Byte(2).Byte(1).Bytes(), "Invalid property value"},
      {"Width", TBytes().Byte(22).Bytes(), "Invalid stream format"},
      {"Bogus", TBytes().Raw(QByteArray(5000, '\x01')).Raw(QByteArray(5000, '\0')).Bytes(), "Data nested too deeply"},
      {"Bogus", TBytes().Byte(12).Int32(0x10000000).Bytes(), "Stream read error"},
  };
  // The lengths are checked against the bytes that are left; 0x40000000 units of two bytes would
  // also overflow a signed 32-bit byte count. A 64-bit kind is refused for Width even though its
  // value is 0. For the unknown "Bogus" the value is skipped before the name is reported, so the
  // nesting or length error comes first.
  for (const auto& c : cases) {
    TTestShape shape;
    EXPECT_EQ(MessageOf<vlx::rtl::EStreamError>([&] { ReadShape(withProperty(c.Name, c.Value), shape); }),
              QLatin1String(c.Message))
        << c.Name << " " << c.Value.toHex().left(20).constData();
  }
  // Children nested beyond the limit.
  TBytes deep;
  deep.Raw("TPF0").Short("TTestShape").Byte(0).Byte(0);
  // Each round opens a child inside the previous one and none is closed. The depth limit must
  // therefore be reached before the data ends, or the message would be a read error.
  for (int i = 0; i < 200; ++i) deep.Short("TTestShape").Byte(0).Byte(0);
  TTestShape shape;
  EXPECT_EQ(MessageOf<vlx::rtl::EStreamError>([&] { ReadShape(deep.Bytes(), shape); }),
            QStringLiteral("Data nested too deeply"));
  EXPECT_EQ(MessageOf<vlx::rtl::EStreamError>([&] { ReadShape(QByteArray("TPF1xxxx"), shape); }),
            QStringLiteral("Invalid stream format"));
}

TEST(ComponentStream, CreatesOnlyRegisteredClasses) {
  const QByteArray evilChild =
      TBytes().Raw("TPF0").Short("TTestShape").Byte(0).Byte(0).Short("TEvil").Byte(0).Byte(0).Byte(0).Byte(0).Bytes();
  TTestShape shape;
  EXPECT_EQ(MessageOf<EClassNotFound>([&] { ReadShape(evilChild, shape); }), QStringLiteral("Class TEvil not found"));
  // The global registry does not know the test classes: nothing is created from the data.
  vlx::rtl::TBytesStream stream(ComponentToBytes(TTestShape()));
  // With no registry given, the reader falls back to the global one.
  TReader reader(stream);
  EXPECT_THROW(reader.ReadRootComponentCreate(), EClassNotFound);
  TTestBorders borders;  // a class without a factory cannot be created even when registered
  TClassRegistry registry;
  registry.Register(TTestBorders::Info());
  // Registering the same class twice must be harmless.
  registry.Register(TTestBorders::Info());
  vlx::rtl::TBytesStream bordersStream(ComponentToBytes(borders));
  TReader bordersReader(bordersStream, registry);
  EXPECT_THROW(bordersReader.ReadRootComponentCreate(), EClassNotFound);
}

TEST(ComponentStream, UnknownPropertiesGoToTheErrorHandler) {
  const QByteArray bytes = TBytes()
                               .Raw("TPF0")
                               .Short("TTestShape")
                               .Byte(0)
                               .Short("Bogus")
                               .Byte(1)
                               .Byte(2)
                               .Byte(1)
                               .Byte(6)
                               .Short("x")
                               .Byte(0)
                               .Short("Borders.Nowhere")
                               .Byte(9)
                               .Short("Width")
                               .Byte(2)
                               .Byte(9)
                               .Byte(0)
                               .Byte(0)
                               .Bytes();
  // With no handler the first unknown name ends the read, so the second one is not reported.
  TTestShape strict;
  EXPECT_EQ(MessageOf<vlx::rtl::EStreamError>([&] { ReadShape(bytes, strict); }),
            QStringLiteral("Property Bogus does not exist"));
  QStringList messages;
  TTestShape lenient;
  // Marking the error as handled makes the reader skip the value, here a list with an integer and
  // a string, and go on. Had it skipped too little or too much, Width after it would not read as
  // 9.
  ReadShape(bytes, lenient, [&](TReader&, const QString& aMessage, bool& aHandled) {
    messages << aMessage;
    aHandled = true;
  });
  // For a dotted name the message gives just the part that was not found, since Borders itself
  // exists.
  EXPECT_EQ(messages, (QStringList{QStringLiteral("Property Bogus does not exist"),
                                   QStringLiteral("Property Nowhere does not exist")}));
  EXPECT_EQ(lenient.Width, 9);
}

TEST(ComponentStream, ObjectsEmbeddedInDefinedValues) {
  // A list of embedded objects, as a table writes its cells inside a defined property.
  TTestShape first, second;
  first.Width = 3;
  second.Text = QStringLiteral("two");
  vlx::rtl::TBytesStream stream;
  TWriter writer(stream);
  writer.WriteListBegin();
  writer.WriteComponent(first);
  writer.WriteComponent(second);
  writer.WriteListEnd();
  stream.SetPosition(0);
  TReader reader(stream, TestRegistry());
  reader.ReadListBegin();
  TTestShape into;
  // Fills an object that is already there, while the second component is created from its class
  // name. Both must stop exactly at their own end, or the list end would not be found.
  reader.ReadComponent(into);
  EXPECT_EQ(into.Width, 3);
  EXPECT_EQ(into.LoadedCalls, 1);
  std::unique_ptr<TStreamable> created = reader.ReadComponentCreate();
  ASSERT_TRUE(dynamic_cast<TTestShape*>(created.get()));
  EXPECT_EQ(static_cast<TTestShape*>(created.get())->Text, QStringLiteral("two"));
  reader.ReadListEnd();
  EXPECT_EQ(stream.Remaining(), 0);
}

namespace {

// A property list inside a collection may hold names of any length: the end-of-list test looks
// at the length byte without taking it for a value type.
TEST(ComponentStream, CollectionsWithLongPropertyNamesAreSkipped) {
  using namespace vlx::componentstream;
  vlx::rtl::TBytesStream stream;
  TBinaryWriter w(stream);
  // Written by hand as a collection with one item, which holds a single property.
  w.WriteValue(TValueType::vaCollection);
  w.WriteListBegin();
  w.WriteShortString(QStringLiteral("Border.VisibleBorders.Bottom"));  // 28 bytes: above every value type
  w.WriteBoolean(true);
  w.WriteListEnd();
  w.WriteListEnd();
  w.WriteInteger(7);
  stream.SetPosition(0);
  TBinaryReader r(stream);
  EXPECT_NO_THROW(r.SkipValue());
  // The number after the collection reads correctly only if the skip stopped exactly at its end.
  EXPECT_EQ(r.ReadInteger(), 7);
}

}  // namespace
