// Hexadecimal text, ZVF line encodings and the header-field parsers.
#include "document/formats/zvf/zvfencoding.h"

#include <gtest/gtest.h>

#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {
namespace {

// Checks each conversion and parser against literal bytes, because these functions define the
// exact form of a ZVF line. The parsers take a pointer by reference and advance it, so successive
// fields are read by calling again with the same pointer. Expected values that hold zero bytes
// carry an explicit length, since a plain literal would end at the first zero.
TEST(ZvfEncoding, HexTextOfBytes) {
  vlx::rtl::TBytesStream stream;
  EXPECT_FALSE(HexStrToStream("ABC", stream));  // odd length: untouched
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_FALSE(HexStrToStream("0g", stream));
  EXPECT_TRUE(HexStrToStream("0aFF", stream));
  EXPECT_EQ(stream.Bytes(), QByteArray("\x0a\xff", 2));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(StreamToHexStr(stream), "0AFF");
  EXPECT_EQ(StrToHexStr(QByteArray("\x00\x7f", 2)), "007F");

  QByteArray bytes;
  // Decoding stops at the first bad pair but keeps the full size: 41 gives A, zz gives 0, and the
  // valid 43 after it stays 0 too. An odd length empties the result instead.
  HexStrToBytes("41zz43", bytes);
  EXPECT_EQ(bytes, QByteArray("A\0\0", 3));
  HexStrToBytes("414", bytes);
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_EQ(BytesToMemoryStream("xy")->Bytes(), "xy");
}

TEST(ZvfEncoding, HexTextOfUtf16) {
  // The last character lies above U+FFFF, so it takes two UTF-16 units, D83D and DE00. Each unit
  // is written high byte first, which makes 16 digits for three characters.
  const QString text = QString::fromUtf8("Aé\xF0\x9F\x98\x80");
  EXPECT_EQ(WideStrToHexA(text), "004100E9D83DDE00");
  EXPECT_EQ(WideStrToHexW(text), QStringLiteral("004100E9D83DDE00"));
  QString back;
  HexToWideStr(QStringLiteral("004100e9D83DDE00"), back);
  EXPECT_EQ(back, text);
  HexToWideStr(QStringLiteral("00410"), back);
  EXPECT_TRUE(back.isEmpty());
  HexToWideStr(QStringLiteral("0041zz420043"), back);
  EXPECT_EQ(back, QString(QChar(u'A')) + QChar(0) + QChar(0));
  EXPECT_FALSE(IsWideHexStr(QStringLiteral("0041zz42")));
  EXPECT_TRUE(IsWideHexStr(QStringLiteral("0041abcd")));
}

TEST(ZvfEncoding, StringForms) {
  // A bare 0 stands for the empty string, so the text 0 itself has to be quoted to stay distinct.
  EXPECT_EQ(ZvfQuotedUtf8Str(QString()), "0");
  EXPECT_EQ(ZvfQuotedUtf8Str(QStringLiteral("0")), "\"0\"");
  // Quotes are doubled, and CR and LF become bytes 1 and 2, which keeps the value on one header
  // line.
  EXPECT_EQ(ZvfQuotedUtf8Str(QStringLiteral("a\"b\r\n")), "\"a\"\"b\x01\x02\"");
  EXPECT_EQ(ZvfUtf8Str(QString::fromUtf8("ä")), "\xc3\xa4");
  EXPECT_EQ(ZvfStrToWide("x\x01\x02", true, 0), QStringLiteral("x\r\n"));
  EXPECT_EQ(ZvfStrToWide("\xe4", false, 1252), QString::fromUtf8("ä"));

  for (const auto& [line, expected] : {std::pair{QByteArray("0 next"), QString()},
                                       {QByteArray("\"0\" next"), QStringLiteral("0")},
                                       {QByteArray("\"a\"\"b\x01\x02\""), QStringLiteral("a\"b\r\n")}}) {
    const char* p = line.constData();
    QString value;
    ASSERT_TRUE(ParseZvfString(p, true, true, 0, value));
    EXPECT_EQ(value, expected) << line.constData();
  }
  const QByteArray empty;
  const char* p = empty.constData();
  QString value;
  // An empty line is a failure, unlike a bare 0, which succeeds with an empty value.
  EXPECT_FALSE(ParseZvfString(p, true, true, 0, value));
}

TEST(ZvfEncoding, ParseIntegers) {
  struct TCase {
    const char* Line;
    bool Ok;
    int Value;
    const char* Rest;
  };
  // Success consumes one following space; failure leaves the pointer at the character that could
  // not be taken. For 2147483648 the parser has 214748364 and stops at the 8 that would overflow;
  // eleven nines stop after nine, leaving two.
  const TCase cases[] = {{"007 x", true, 7, "x"},
                         {"-", true, 0, ""},
                         {"-12", true, -12, ""},
                         {"12a", false, 0, "a"},
                         {"x1", false, 0, "x1"},
                         {"", false, 0, ""},
                         {"2147483647 x", true, 2147483647, "x"},
                         {"-2147483648", true, -2147483647 - 1, ""},
                         {"2147483648", false, 0, "8"},
                         {"-2147483649", false, 0, "9"},
                         {"99999999999 1", false, 0, "99 1"}};
  for (const TCase& c : cases) {
    const char* p = c.Line;
    int value = 0;
    EXPECT_EQ(ParseZvfInt(p, value), c.Ok) << c.Line;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Line;
    }
    EXPECT_STREQ(p, c.Rest) << c.Line;
  }
  const QString wide = QStringLiteral("-35 9");
  const char16_t* w = reinterpret_cast<const char16_t*>(wide.utf16());
  int value = 0;
  ASSERT_TRUE(ParseWideInt(w, value));
  EXPECT_EQ(value, -35);
  ASSERT_TRUE(ParseWideInt(w, value));
  EXPECT_EQ(value, 9);

  const QByteArray words = "one  two";
  const char* q = words.constData();
  QByteArray word;
  EXPECT_TRUE(ParseZvfWord(q, word));
  EXPECT_EQ(word, "one");
  // The first call consumed only one of the two spaces, so this one meets a space at once and
  // finds no word.
  EXPECT_FALSE(ParseZvfWord(q, word));
}

TEST(ZvfEncoding, StreamWriters) {
  vlx::rtl::TBytesStream stream;
  WriteLineToStream(stream, "ab");
  WriteLineToStream(stream, "");
  WriteWideStrToStream(stream, QStringLiteral("Z"));
  EXPECT_EQ(stream.Bytes(), QByteArray("ab\r\n\r\nZ\0", 8));

  const QByteArray text("a\0\0\0b\0", 6);  // UTF-16 a, U+0000, b
  vlx::rtl::TBytesStream both, unicode, plain;
  WriteRawTextLine(both, text, true, true);
  EXPECT_EQ(both.Bytes(), "61003F006200\r\n");
  WriteRawTextLine(unicode, text, true, false);
  // The zero character becomes a question mark in every form. The raw Unicode form ends with
  // U+2029, low byte first, where the other two end with CR LF.
  EXPECT_EQ(unicode.Bytes(), QByteArray("a\0?\0b\0\x29\x20", 8));
  WriteRawTextLine(plain, QByteArray("x\0y", 3), false, false);
  EXPECT_EQ(plain.Bytes(), "x?y\r\n");

  vlx::rtl::TBytesStream source(QByteArray("data")), sized;
  // The position is moved to show that it doesn't matter: all four bytes are copied, after a
  // four-byte length with the low byte first.
  source.SetPosition(2);
  WriteSizedStream(source, sized);
  EXPECT_EQ(sized.Bytes(), QByteArray("\x04\0\0\0data", 8));
}

}  // namespace
}  // namespace vlx::formats
