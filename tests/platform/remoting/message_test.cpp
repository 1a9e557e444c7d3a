/*
 * Checks that messages survive encoding and decoding unchanged, and that damaged or oversized ones
 * are refused with EMessageFormatError. Round trips start from a sample message and a table of
 * values; damaged input is built byte by byte or by cutting and altering encoded messages. Further
 * tests compare encodings of the same message made with room in front, with compression or from a
 * message given up. Tests that lower the size limit do it through a scope object, because the
 * limit is shared state that later tests rely on. The last test covers typed reads of parameters
 * and record fields.
 */
#include "platform/remoting/message.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cmath>
#include <limits>
#include <random>

#include "platform/remoting/remoting.h"
#include "tests/platform/remoting/echo_service.h"

namespace vlx::remoting {
namespace {

// The client id is fixed rather than random, so two samples of the same kind encode to identical
// bytes and can be compared directly.
TRoMessage Sample(TRoMessageKind aKind = TRoMessageKind::Request) {
  TRoMessage m;
  m.Kind = aKind;
  m.ClientId = QUuid(QStringLiteral("{0A4966D2-9C44-4355-8231-2D34C685CBD6}"));
  m.LibraryName = QStringLiteral("Lib");
  m.InterfaceName = QStringLiteral("Service");
  m.MessageName = QStringLiteral("Operation");
  return m;
}

struct TValueCase {
  const char* Name;
  TRoValue Value;
};

// The random input test takes the last entry through back() for its nested data, so a value
// appended after "nested" changes what that test works on.
std::vector<TValueCase> ValueCases() {
  TRoRecord rec{QStringLiteral("SVlxProjectInfo"), {}};
  rec.Fields.Add(QStringLiteral("FileName"), TRoValue::WideString(QStringLiteral("C:\\p\\a.vlx")));
  TRoRecord nested{QStringLiteral("Outer"), {}};
  // Mixes a record, a null and an integer in one array, since elements need not share a type.
  nested.Fields.Add(QStringLiteral("Items"),
                    TRoValue::Array({TRoValue::Record(rec), TRoValue(), TRoValue::Integer(3)}));
  nested.Fields.Add(QStringLiteral("Inner"), TRoValue::Record(rec));
  // A high surrogate with no low one after it has no valid UTF-8 form, so it survives only if wide
  // strings do not pass through UTF-8. The array has no terminator, hence the explicit length of 2
  // below.
  const QChar lone[] = {QChar(0xD800), QChar(u'x')};
  return {
      {"null", TRoValue()},
      {"empty wide string", TRoValue::WideString(QString())},
      {"wide string", TRoValue::WideString(QStringLiteral("Grüße – 日本 😀"))},
      {"lone surrogate survives", TRoValue::WideString(QString(lone, 2))},
      {"empty utf8 string", TRoValue::Utf8String(QString())},
      {"utf8 string", TRoValue::Utf8String(QStringLiteral("naïve 😀"))},
      {"utf8 keeps a leading BOM", TRoValue::Utf8String(QString(QChar(0xFEFF)) + QStringLiteral("a"))},
      {"int32 zero", TRoValue::Integer(0)},
      {"int32 min", TRoValue::Integer(std::numeric_limits<std::int32_t>::min())},
      {"int32 max", TRoValue::Integer(std::numeric_limits<std::int32_t>::max())},
      {"int32 -1", TRoValue::Integer(-1)},
      {"int64 min", TRoValue::Int64(std::numeric_limits<std::int64_t>::min())},
      {"int64 max", TRoValue::Int64(std::numeric_limits<std::int64_t>::max())},
      {"true", TRoValue::Boolean(true)},
      {"false", TRoValue::Boolean(false)},
      {"double", TRoValue::Double(3.25)},
      {"negative zero", TRoValue::Double(-0.0)},
      {"nan", TRoValue::Double(std::numeric_limits<double>::quiet_NaN())},
      {"infinity", TRoValue::Double(-std::numeric_limits<double>::infinity())},
      {"date-time", TRoValue::DateTime(45000.75)},
      {"date-time before 1899", TRoValue::DateTime(-1.25)},
      {"empty binary", TRoValue::Binary(QByteArray())},
      {"binary with zeros", TRoValue::Binary(QByteArray("\0\1\2\xff", 4))},
      {"empty array", TRoValue::Array({})},
      {"string array", TRoValue::Utf8StringArray({QStringLiteral("a"), QString(), QStringLiteral("ü")})},
      {"record", TRoValue::Record(rec)},
      {"nested", TRoValue::Record(nested)},
  };
}

TEST(RemotingMessage, EveryValueTypeRoundTripsPlainAndCompressed) {
  for (const auto& c : ValueCases()) {
    for (bool compress : {false, true}) {
      TRoMessage m = Sample();
      m.Params.Add(QStringLiteral("Value"), c.Value);
      m.Params.Add(QStringLiteral("After"), TRoValue::Integer(7));  // the reader stays in step
      // Starts as true so that decoding a plain message has to clear it.
      bool wasCompressed = true;
      TRoMessage back = DecodeMessage(EncodeMessage(m, compress), &wasCompressed);
      // The NaN case passes only because value equality treats NaN as equal to itself, unlike the
      // built-in comparison of doubles.
      EXPECT_EQ(back, m) << c.Name << (compress ? " (compressed)" : "");
      EXPECT_EQ(back.Params.Value(0).Type(), c.Value.Type()) << c.Name;
      // The other direction is not checked, because a small body stays plain even when compression
      // is asked for.
      if (!compress) {
        EXPECT_FALSE(wasCompressed) << c.Name;
      }
    }
  }
}

TEST(RemotingMessage, EveryKindRoundTripsAndExceptionsCarryClassAndMessage) {
  for (auto kind :
       {TRoMessageKind::Request, TRoMessageKind::Response, TRoMessageKind::Exception, TRoMessageKind::Event}) {
    TRoMessage m = Sample(kind);
    // The class and message texts belong to exceptions; the other kinds leave them empty.
    if (kind == TRoMessageKind::Exception) {
      m.ExceptionClass = QStringLiteral("EVlxProjectIsTooOldException");
      m.ExceptionMessage = QStringLiteral("too old: ü");
      m.Params.Add(QStringLiteral("VersionToUseToMigrate"), TRoValue::Integer(4));
    }
    EXPECT_EQ(DecodeMessage(EncodeMessage(m)), m);
    EXPECT_EQ(PeekMessageKind(EncodeMessage(m)), static_cast<std::uint8_t>(kind));
  }
  // Zero is not a valid kind, so it can stand for bytes that are not a message.
  EXPECT_EQ(PeekMessageKind(QByteArray("nonsense")), 0);
}

TEST(RemotingMessage, CompressionShrinksRepetitiveBodiesAndKeepsSmallOnesPlain) {
  TRoMessage big = Sample();
  big.Params.Add(QStringLiteral("Blob"), TRoValue::Binary(QByteArray(100000, 'a')));
  QByteArray packed = EncodeMessage(big, true);
  // The body holds more than 100000 bytes, nearly all the same, so a packed size under 2000 shows
  // that it was really compressed.
  EXPECT_LT(packed.size(), 2000);
  bool wasCompressed = false;
  EXPECT_EQ(DecodeMessage(packed, &wasCompressed), big);
  EXPECT_TRUE(wasCompressed);

  TRoMessage small = Sample();
  QByteArray plain = EncodeMessage(small, true);
  // Equal bytes mean that the header does not claim compression either.
  EXPECT_EQ(plain, EncodeMessage(small, false));
}

TEST(RemotingMessage, WriterRefusesWhatTheReaderWouldRefuse) {
  TRoMessage m = Sample();
  // A Double may be NaN, as the value table shows, but a date-time has to be finite.
  m.Params.Add(QStringLiteral("When"), TRoValue::DateTime(std::nan("")));
  EXPECT_THROW(EncodeMessage(m), EMessageFormatError);

  TRoMessage longName = Sample();
  // Names have a length limit of their own, far below the message limit; the reader refuses 2000
  // characters as well.
  longName.MessageName = QString(2000, QChar(u'x'));
  EXPECT_THROW(EncodeMessage(longName), EMessageFormatError);

  TRoParams p;
  p.Add(QStringLiteral("a"), TRoValue());
  // A duplicate name is caught when it is added, before any encoding, and so with the general
  // remoting error.
  EXPECT_THROW(p.Add(QStringLiteral("a"), TRoValue()), ERemotingError);
}

// ---- damaged input ----

// Builds raw message bytes for the cases that a well-behaved writer cannot produce.
struct TRaw {
  QByteArray Bytes;

  // Writes the 23-byte header: four bytes of signature, then version, kind and flags in one byte
  // each, then 16 bytes of client id. The defaults make a valid header, so a case changes just
  // what it tests. Note that the version comes first in the bytes but last in the arguments.
  explicit TRaw(std::uint8_t aKind = 1, std::uint8_t aFlags = 0, std::uint8_t aVersion = 1) {
    Bytes = QByteArray("VXRM", 4);
    Bytes.append(static_cast<char>(aVersion));
    Bytes.append(static_cast<char>(aKind));
    Bytes.append(static_cast<char>(aFlags));
    Bytes.append(QByteArray(16, '\x11'));
  }
  // Writes a number in groups of seven bits, lowest group first, with the high bit set while more
  // follow. For 300 the low group is 44, written as 0xAC, and the remaining 2 is written as 0x02.
  // The loop tests at its end so that zero still takes one byte.
  TRaw& Var(std::uint64_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      Bytes.append(static_cast<char>(v ? (b | 0x80) : b));
    } while (v);
    return *this;
  }
  // The length counts bytes, not characters, and nothing is checked, so invalid UTF-8 and overlong
  // names can be written.
  TRaw& Name(const QByteArray& aName) {
    Var(static_cast<std::uint64_t>(aName.size()));
    Bytes.append(aName);
    return *this;
  }
  // Serves for value types and for one-byte contents alike; just the low eight bits are kept.
  TRaw& Byte(int b) {
    Bytes.append(static_cast<char>(b));
    return *this;
  }
  // Appends bytes without a length, for contents that are cut short or malformed on purpose.
  TRaw& Raw(const QByteArray& b) {
    Bytes.append(b);
    return *this;
  }
  // Library, interface and message names.
  TRaw& Names() { return Name("L").Name("I").Name("M"); }
  // The names and one parameter "p" whose value follows.
  TRaw& OneParam() { return Names().Var(1).Name("p"); }
};

// Returns the refusal text for comparison. Only the format error is caught, so any other exception
// escapes and fails the test; "<accepted>" matches none of the expected texts.
QString DecodeError(const QByteArray& aBytes) {
  try {
    DecodeMessage(aBytes);
  } catch (const EMessageFormatError& e) {
    return e.Message();
  }
  return QStringLiteral("<accepted>");
}

TEST(RemotingMessage, DamagedInputIsRefusedWithTheTypedError) {
  // The control case: the same builder with a null value decodes, so the refusals below come from
  // the damage and not from the builder.
  TRaw ok;
  ok.OneParam().Byte(0);
  ASSERT_NO_THROW(DecodeMessage(ok.Bytes));

  QByteArray packedBody;
  {
    TRoMessage m = Sample();
    // The body comes to a little over 1000 bytes, so its stated size takes two bytes after the
    // 23-byte header. The compressed data therefore starts at byte 25, where the cases below cut
    // with mid(25). A body of 16384 bytes or more would need a third size byte and move that
    // point.
    m.Params.Add(QStringLiteral("Blob"), TRoValue::Binary(QByteArray(1000, 'a')));
    packedBody = EncodeMessage(m, true);
  }
  QByteArray nested = TRaw().OneParam().Bytes;
  // Each pass opens one more array, giving 40 levels. The null appended afterwards completes the
  // innermost one, so the depth is all that is wrong.
  for (int i = 0; i < 40; ++i) nested.append("\x09\x01", 2);  // arrays of one array ...
  nested.append('\0');

  // Counts and lengths are checked against the bytes that remain: the wide string case states a
  // length of 50 with two bytes present and is refused as "exceeds". The two compressed cases that
  // state 5000 and 10 carry the same intact data, which unpacks to neither size.
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Expected;  // part of the message
  } cases[] = {
      {"empty", QByteArray(), "truncated in its header"},
      {"not a message", QByteArray("XXXX").append(QByteArray(30, '\0')), "not a remoting message"},
      {"unknown version", TRaw(1, 0, 2).Names().Var(0).Bytes, "version 2"},
      {"kind 0", TRaw(0).Names().Var(0).Bytes, "kind 0"},
      {"kind 5", TRaw(5).Names().Var(0).Bytes, "kind 5"},
      {"unknown flags", TRaw(1, 2).Names().Var(0).Bytes, "flags 2"},
      {"unknown value type", TRaw().OneParam().Byte(11).Bytes, "Unknown value type 11"},
      {"bytes left over", TRaw().Names().Var(0).Byte(0).Bytes, "left over"},
      {"parameter count beyond the data", TRaw().Names().Var(1000000).Bytes, "exceeds"},
      {"huge parameter count", TRaw().Names().Var(0xFFFFFFFFFFFFull).Bytes, "exceeds"},
      {"string length beyond the data", TRaw().OneParam().Byte(1).Var(50).Raw("ab").Bytes, "exceeds"},
      {"binary length beyond the data", TRaw().OneParam().Byte(8).Var(1u << 30).Bytes, "exceeds"},
      {"array count beyond the data", TRaw().OneParam().Byte(9).Var(99).Byte(0).Bytes, "exceeds"},
      {"invalid UTF-8 in a name", TRaw().Name("\xC3\x28").Name("I").Name("M").Var(0).Bytes, "Invalid UTF-8"},
      {"invalid UTF-8 in a string", TRaw().OneParam().Byte(2).Var(1).Byte(0xFF).Bytes, "Invalid UTF-8"},
      {"overlong name", TRaw().Name(QByteArray(2000, 'n')).Name("I").Name("M").Var(0).Bytes, "longer than"},
      {"boolean byte 2", TRaw().OneParam().Byte(5).Byte(2).Bytes, "Boolean byte 2"},
      {"integer beyond 32 bits", TRaw().OneParam().Byte(3).Var(1ull << 32).Bytes, "out of range"},
      {"number of eleven bytes", TRaw().OneParam().Byte(4).Raw(QByteArray(10, '\xFF')).Byte(1).Bytes, "Malformed"},
      {"non-finite date-time", TRaw().OneParam().Byte(7).Raw(QByteArray("\0\0\0\0\0\0\xF0\x7F", 8)).Bytes, "finite"},
      {"duplicate parameter", TRaw().Names().Var(2).Name("p").Byte(0).Name("p").Byte(0).Bytes, "Duplicate"},
      {"duplicate record field", TRaw().OneParam().Byte(10).Name("R").Var(2).Name("f").Byte(0).Name("f").Byte(0).Bytes,
       "Duplicate"},
      {"nesting too deep", nested, "nested deeper"},
      {"compressed body damaged", QByteArray(packedBody).replace(packedBody.size() - 8, 4, "\0\0\0\0"), "damaged"},
      {"compressed body shorter than stated", TRaw(1, 1).Var(5000).Raw(packedBody.mid(25)).Bytes, "stated"},
      {"compressed body longer than stated", TRaw(1, 1).Var(10).Raw(packedBody.mid(25)).Bytes, "stated"},
      {"compressed body beyond the limit", TRaw(1, 1).Var(1ull << 40).Raw(packedBody.mid(25)).Bytes, "larger than"},
      {"bytes after the compressed body", QByteArray(packedBody).append("x"), "left over"},
  };
  for (const auto& c : cases) {
    QString error = DecodeError(c.Bytes);
    // Comparing part of the text shows that the intended check refused the input, not an earlier
    // one.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Expected))) << c.Name << ": " << error.toStdString();
  }
}

TEST(RemotingMessage, EveryTruncationIsRefused) {
  for (bool compress : {false, true}) {
    // An exception has the most text fields, so cuts fall inside the class and message texts as
    // well as the parameters.
    TRoMessage m = Sample(TRoMessageKind::Exception);
    m.ExceptionClass = QStringLiteral("E");
    m.ExceptionMessage = QStringLiteral("message");
    m.Params.Add(QStringLiteral("A"),
                 TRoValue::Array({TRoValue::Utf8String(QStringLiteral("x")), TRoValue::Int64(-5)}));
    // Long and repetitive enough that the compressed pass works on a body that shrinks.
    m.Params.Add(QStringLiteral("B"), TRoValue::Binary(QByteArray(300, 'q')));
    QByteArray bytes = EncodeMessage(m, compress);
    // Runs from the empty prefix to one byte short of the whole message. A reader that stopped
    // early or took missing bytes as zeros would accept one of these.
    for (qsizetype n = 0; n < bytes.size(); ++n)
      EXPECT_THROW(DecodeMessage(bytes.left(n)), EMessageFormatError)
          << "prefix " << n << (compress ? " compressed" : "");
  }
}

// Room asked before a message holds zeros and leaves the message's bytes, plain or compressed,
// and its limit, exactly as without it.
TEST(RemotingMessage, RoomBeforeTheMessageChangesNothingAfterIt) {
  TRoMessage m = Sample(TRoMessageKind::Response);
  m.Params.Add(QStringLiteral("Small"), TRoValue::Integer(5));
  m.Params.Add(QStringLiteral("Large"), TRoValue::Binary(QByteArray(300000, 'b')));  // compresses
  m.Params.Add(QStringLiteral("After"), TRoValue::WideString(QStringLiteral("tail")));
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    // Four bytes is also the width of the size prefix that server library blocks carry.
    const QByteArray framed = EncodeMessage(m, compress, 4);
    // The comparison with a separate encoding relies on the same message giving the same bytes
    // each time.
    EXPECT_EQ(framed, QByteArray(4, '\0') + EncodeMessage(m, compress));
    bool wasCompressed = !compress;
    EXPECT_EQ(DecodeMessage(framed.mid(4), &wasCompressed), m);
    EXPECT_EQ(wasCompressed, compress);
  }
  // With the limit set to exactly this size the message still fits. The framed result is four
  // bytes longer than the limit and must be accepted all the same.
  const qsizetype plainSize = EncodeMessage(m).size();
  test::TLimitsScope limits(plainSize);
  EXPECT_EQ(EncodeMessage(m, false, 4).size(), plainSize + 4);  // the room is not the message's
}

// A message given up encodes to the same bytes as one kept, whatever its last value, the room
// before its bytes (a data packet's), their sharing, the kind, the frame and compression; a
// message beyond the limit is refused alike.
TEST(RemotingMessage, GivenUpMessageEncodesToTheSameBytes) {
  QByteArray roomy(300256, Qt::Uninitialized);
  // The pattern repeats after 256 bytes instead of being constant, so bytes copied to a slightly
  // wrong place show up in the comparison.
  for (qsizetype i = 0; i < roomy.size(); ++i) roomy[i] = char(i * 7);
  roomy.remove(0, 256);  // Qt keeps the room before the bytes
  const QByteArray large(200000, 'x');
  // Refers to the same buffer as large through Qt's implicit sharing, so an encoder that reuses a
  // value's memory has to detach or copy here.
  const QByteArray shared = large;
  struct TCase {
    const char* Name;
    TRoMessageKind Kind;
    std::vector<std::pair<const char*, TRoValue>> Params;
  };
  // The cases vary what an encoder that reuses the last value's memory depends on: the value's
  // size, its position, and whether free room lies before it.
  const std::vector<TCase> cases = {
      {"large binary last, room before it",
       TRoMessageKind::Response,
       {{"Small", TRoValue::Integer(5)}, {"Result", TRoValue::Binary(roomy)}}},
      {"large binary last, no room", TRoMessageKind::Response, {{"Result", TRoValue::Binary(large)}}},
      {"large binary last, shared", TRoMessageKind::Response, {{"Result", TRoValue::Binary(shared)}}},
      {"exception with large binary last", TRoMessageKind::Exception, {{"Data", TRoValue::Binary(large)}}},
      {"small binary last", TRoMessageKind::Response, {{"Result", TRoValue::Binary(QByteArray(100, 'y'))}}},
      {"large binary not last",
       TRoMessageKind::Response,
       {{"Result", TRoValue::Binary(large)}, {"After", TRoValue::WideString(QStringLiteral("tail"))}}},
      {"no parameters", TRoMessageKind::Response, {}},
  };
  for (const TCase& c : cases) {
    TRoMessage m = Sample(c.Kind);
    if (c.Kind == TRoMessageKind::Exception) {
      m.ExceptionClass = QStringLiteral("EVlxError");
      m.ExceptionMessage = QStringLiteral("failed");
    }
    for (const auto& [name, value] : c.Params) m.Params.Add(QLatin1String(name), value);
    for (bool compress : {false, true})
      for (qsizetype room : {qsizetype(0), qsizetype(4)}) {
        SCOPED_TRACE(std::string(c.Name) + (compress ? ", compressed" : "") + ", room " + std::to_string(room));
        // Copying the message shares the buffers of its values, so encoding the copy must leave m
        // intact. The checks below compare against m.
        TRoMessage copy = m;
        const QByteArray kept = EncodeMessage(m, compress, room);
        EXPECT_EQ(EncodeMessage(std::move(copy), compress, room), kept);
        // Equal bytes alone could be equally wrong, so the result is also decoded, after skipping
        // the room.
        EXPECT_EQ(DecodeMessage(kept.mid(room)), m);
      }
  }
  EXPECT_EQ(roomy.size(), 300000);  // the values given up were copies
  EXPECT_EQ(shared, large);

  TRoMessage m = Sample(TRoMessageKind::Response);
  m.Params.Add(QStringLiteral("Result"), TRoValue::Binary(large));
  const qsizetype size = EncodeMessage(m).size();
  {
    // The limit is inclusive: a message of exactly this size is encoded. The enclosing block
    // restores the old limit before the next scope saves it.
    test::TLimitsScope limits(size);
    TRoMessage copy = m;
    EXPECT_EQ(EncodeMessage(std::move(copy), false, 4).size(), size + 4);
  }
  // One byte less than needed, the smallest excess that has to be refused.
  test::TLimitsScope limits(size - 1);
  TRoMessage copy = m;
  try {
    EncodeMessage(std::move(copy));
    ADD_FAILURE() << "a message beyond the limit was encoded";
  } catch (const EMessageFormatError& e) {
    // The text names the limit, not the size of the message.
    EXPECT_EQ(e.Message(), QStringLiteral("The message is larger than %1 bytes").arg(size - 1));
  }
}

TEST(RemotingMessage, LimitsBoundTheWholeMessage) {
  TRoMessage m = Sample();
  m.Params.Add(QStringLiteral("B"), TRoValue::Binary(QByteArray(2000, 'a')));
  QByteArray packed = EncodeMessage(m, true);
  // The packed message must itself be below the limit of 1000. Otherwise the refusal on decoding
  // could come from its size on the wire instead of its unpacked size.
  ASSERT_LT(packed.size(), 1000);
  {
    test::TLimitsScope limits(1000);
    EXPECT_THROW(EncodeMessage(m), EMessageFormatError);
    EXPECT_THROW(EncodeMessage(m, true), EMessageFormatError);  // the body counts before compression
    EXPECT_THROW(DecodeMessage(packed), EMessageFormatError);   // small on the wire, too large inflated
  }
  // The same bytes decode once the old limit is back, so the refusal above was due to the limit
  // alone.
  EXPECT_EQ(DecodeMessage(packed), m);
}

TEST(RemotingMessage, RandomInputIsEitherReadOrRefused) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  TRoMessage base = Sample(TRoMessageKind::Exception);
  base.ExceptionClass = QStringLiteral("E");
  base.Params.Add(QStringLiteral("r"), ValueCases().back().Value);
  base.Params.Add(QStringLiteral("s"), TRoValue::Utf8StringArray({QStringLiteral("one"), QStringLiteral("two")}));
  const QByteArray plain = EncodeMessage(base);
  TRoMessage bulky = base;
  // Adds 500 equal bytes to make the body worth compressing, so that changed bytes can also fall
  // inside compressed data.
  bulky.Params.Add(QStringLiteral("b"), TRoValue::Binary(QByteArray(500, 'b')));
  const QByteArray packed = EncodeMessage(bulky, true);
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    QByteArray bytes;
    switch (i % 3) {
      case 0: {  // a valid header followed by noise
        // The first 23 bytes are the whole header. Keeping them intact lets the noise reach the
        // code that reads the body.
        bytes = plain.left(23);
        int n = static_cast<int>(random() % 64);
        for (int k = 0; k < n; ++k) bytes.append(static_cast<char>(random()));
        break;
      }
      case 1:
      case 2: {  // a valid message with a few bytes changed
        // Of the 3000 rounds, 1000 alter the plain message and 1000 the compressed one.
        bytes = (i % 3 == 1) ? plain : packed;
        // One to four changes. They may hit the same place or write the value already there, so a
        // message can come through unchanged.
        int flips = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < flips; ++k)
          bytes[static_cast<qsizetype>(random() % bytes.size())] = static_cast<char>(random());
        break;
      }
    }
    try {
      // Either outcome is fine here. What fails the test is an exception of another type, which
      // the catch lets through, or a crash.
      DecodeMessage(bytes);
      ++accepted;
    } catch (const EMessageFormatError&) {}
  }
  // Asks for at least one refusal, so a reader that accepts everything does not pass.
  EXPECT_LT(accepted, 3000);
}

TEST(RemotingValues, StrictReadsNameTheParameterAndTheTypes) {
  TRoParams p;
  p.Add(QStringLiteral("aName"), TRoValue::Integer(1));
  p.Add(QStringLiteral("aBlob"), TRoValue());
  try {
    // The value is present but of another type; it is not converted, and the error names both
    // types.
    p.Get(QStringLiteral("aName"), TRoType::WideString);
    FAIL();
  } catch (const EMessageFormatError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Parameter \"aName\" should be WideString but is Integer"));
  }
  // A missing parameter is an error, not a default value.
  EXPECT_THROW(p.Get(QStringLiteral("missing"), TRoType::Integer), EMessageFormatError);
  EXPECT_TRUE(p.Get(QStringLiteral("aBlob"), TRoType::Binary).AsBinary().isEmpty());  // nil reads as empty
  // The two string types are kept apart, even where the text would be the same.
  EXPECT_THROW(TRoValue::Utf8String(QStringLiteral("x")).AsWideString(), EMessageFormatError);
  // A null passes as an empty binary above, but not as a record.
  EXPECT_THROW(TRoValue().AsRecord(), EMessageFormatError);

  TRoRecord r{QStringLiteral("SVlxProjectInfo"), {}};
  try {
    // The error names the record type as well as the field, so that a fault in nested data can be
    // located.
    r.Get(QStringLiteral("FileName"), TRoType::WideString);
    FAIL();
  } catch (const EMessageFormatError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot read field \"FileName\" of record SVlxProjectInfo")));
  }
  // The record's own type name is checked before its fields are handed out, so SVlxProjectInfo
  // cannot pass as UserInfo.
  EXPECT_THROW(TRoValue::Record(r).AsRecordOf(QStringLiteral("UserInfo")), EMessageFormatError);
}

}  // namespace
}  // namespace vlx::remoting
