/*
 * Checks the string helpers against fixed texts: trimming, comparing with and without Unicode case
 * rules, one-based searching and cutting, number conversion in both directions, Roman numerals and
 * the decoding of bytes. Tables hold the conversions, where limits and signs matter, and short
 * direct checks hold the rest. Together they pin down what callers get at the edges, such as
 * positions outside the text, numbers that do not fit and bytes that are not UTF-8.
 */
#include "platform/rtl/strings.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_encoding.h"

using namespace vlx::rtl;

TEST(Strings, TrimDropsBlanksAndControlCharacters) {
  // Control characters such as 0x01 go together with the blanks, but only at the ends; the space
  // between a and b stays.
  EXPECT_EQ(Trim(QStringLiteral(" \t\r\n a b \x01")), QStringLiteral("a b"));
  EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(TrimRight(QStringLiteral("  a ")), QStringLiteral("  a"));
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
  // A non-breaking space is not a blank for Trim.
  EXPECT_EQ(Trim(QString::fromUtf16(u"\u00A0x")), QString::fromUtf16(u"\u00A0x"));
}

TEST(Strings, AsciiAndUnicodeCaseRulesDiffer) {
  EXPECT_TRUE(SameText(QStringLiteral("Build"), QStringLiteral("bUILD")));
  // SameText folds the ASCII letters alone, so É and é differ here, while AnsiSameText on the next
  // line treats them as equal. The same split holds for the two upper-case functions.
  EXPECT_FALSE(SameText(QString::fromUtf16(u"\u00C9t\u00E9"), QString::fromUtf16(u"\u00E9T\u00C9")));
  EXPECT_TRUE(AnsiSameText(QString::fromUtf16(u"\u00C9t\u00E9"), QString::fromUtf16(u"\u00E9T\u00C9")));
  EXPECT_EQ(UpperCase(QString::fromUtf16(u"ab\u00E9")), QString::fromUtf16(u"AB\u00E9"));
  EXPECT_EQ(AnsiUpperCase(QString::fromUtf16(u"ab\u00E9")), QString::fromUtf16(u"AB\u00C9"));
  EXPECT_LT(CompareText(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
  EXPECT_GT(CompareText(QStringLiteral("abcd"), QStringLiteral("ABC")), 0);
  // ASCII compare orders by upper-case code: '_' (0x5F) sorts after 'A'..'Z'.
  EXPECT_GT(CompareText(QStringLiteral("_"), QStringLiteral("a")), 0);
  EXPECT_TRUE(StartsText(QStringLiteral("tvlx"), QStringLiteral("TVlxService")));
}

TEST(Strings, PosAndCopyAreOneBasedAndClamped) {
  EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
  // The search starts at 3 and so passes over the b at 2, but the result still counts from the
  // start of the text.
  EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
  EXPECT_EQ(Pos(QStringLiteral("z"), QStringLiteral("abc")), 0);
  // An empty search text is never found; it does not match at position 1.
  EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
  // A start of 0 is read as 1 without shortening the count, so two characters come back.
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 0, 2), QStringLiteral("ab"));
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 5, 100), QStringLiteral("ef"));
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 7, 1), QString());
  EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, -1), QString());
  QString s = QStringLiteral("abcdef");
  Delete(s, 2, 2);
  EXPECT_EQ(s, QStringLiteral("adef"));
  // A place behind the end means the end, so the text is appended.
  Insert(QStringLiteral("XY"), s, 100);
  EXPECT_EQ(s, QStringLiteral("adefXY"));
}

TEST(Strings, IntegerConversions) {
  // A "$" or "0x" marks hex digits, which may fill all 32 bits, so $FFFFFFFF is -1, while the
  // decimal 2147483648 is one too many and fails. A blank in front is accepted but one behind is
  // not, and a "$" without digits is no number.
  struct {
    const char* Text;
    bool Ok;
    int Value;
  } cases[] = {
      {"12", true, 12},
      {"-12", true, -12},
      {"+7", true, 7},
      {"$1F", true, 31},
      {"0x1f", true, 31},
      {"$FFFFFFFF", true, -1},
      {" 5", true, 5},
      {"5 ", false, 0},
      {"", false, 0},
      {"12a", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"$", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
    // The value is compared after a success only; what a failed call leaves in v is not fixed
    // here.
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
    EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.Text), -99), c.Ok ? c.Value : -99) << c.Text;
  }
  try {
    StrToInt(QStringLiteral("x1"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid integer value"));
  }
  EXPECT_EQ(IntToStr(-5), QStringLiteral("-5"));
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
  // Digits is a minimum: 0x1A2B keeps its four digits when two are asked for, 5 is padded to
  // twenty, and -3 adds nothing. Negative values are written as 64-bit two's complement, so -1
  // gives sixteen F digits whatever the minimum.
  const struct {
    std::int64_t Value;
    int Digits;
    const char* Text;
  } hex[] = {{0, 0, "0"},
             {0, 3, "000"},
             {0x1A2B, 2, "1A2B"},
             {7, -3, "7"},
             {5, 20, "00000000000000000005"},
             {-1, 4, "FFFFFFFFFFFFFFFF"},
             {-256, 2, "FFFFFFFFFFFFFF00"},
             {INT64_MIN, 0, "8000000000000000"},
             {0, 2, "00"},
             {0xA, 2, "0A"},
             {0xFF, 2, "FF"},
             {0x100, 2, "100"},
             {-1, 2, "FFFFFFFFFFFFFFFF"}};
  for (const auto& c : hex) EXPECT_EQ(IntToHex(c.Value, c.Digits), QString::fromLatin1(c.Text)) << c.Value;
  // A result changed by its caller leaves the next call's result alone.
  QString changed = IntToHex(0xAB, 2);
  changed[0] = u'x';
  changed += u'y';
  EXPECT_EQ(IntToHex(0xAB, 2), QStringLiteral("AB"));
  // The quote inside is doubled, so the text can be told from its closing quote.
  EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
}

TEST(Strings, RomanNumeralsHaveNoUpperLimit) {
  // 1994 is built as M, CM, XC, IV. Above 3999 the M is simply repeated, and zero and negative
  // numbers, which have no numeral, give empty text.
  const struct {
    std::int64_t Value;
    bool Upper;
    const char* Text;
  } cases[] = {{1, true, "I"},      {4, true, "IV"},         {9, false, "ix"},          {14, true, "XIV"},
               {49, false, "xlix"}, {1994, true, "MCMXCIV"}, {3999, true, "MMMCMXCIX"}, {4000, true, "MMMM"},
               {0, true, ""},       {-7, false, ""}};
  for (const auto& c : cases) EXPECT_EQ(RomanNumeral(c.Value, c.Upper), QLatin1String(c.Text)) << c.Value;
}

// Plain ASCII is valid UTF-8 without decoding; any byte above 0x7F still goes through the decoder.
TEST(Strings, Utf8ValidityWithAndWithoutHighBytes) {
  // The row with a NUL passes its length, because QByteArray would otherwise stop at the NUL. The
  // three invalid rows are a lead byte with nothing after it, a continuation byte without a lead,
  // and the euro sign without its third byte.
  const struct {
    QByteArray Bytes;
    bool Ascii, Utf8;
  } cases[] = {
      {QByteArray(), true, true},
      {QByteArray("Data\x7F", 5), true, true},
      {QByteArray("a\0b", 3), true, true},
      {QByteArray("caf\xC3\xA9"), false, true},
      {QByteArray("\xE2\x82\xAC 1"), false, true},
      {QByteArray("caf\xE9"), false, false},
      {QByteArray("\x80"), false, false},
      {QByteArray("\xE2\x82"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAscii(c.Bytes), c.Ascii) << c.Bytes.toHex().constData();
    EXPECT_EQ(IsValidUtf8(c.Bytes), c.Utf8) << c.Bytes.toHex().constData();
  }
  // A final 0xE9 cannot be UTF-8, so the result is the Windows-1252 reading, é, and not a
  // replacement character.
  EXPECT_EQ(DecodeTextBytes("caf\xE9"), QString::fromUtf16(u"caf\u00E9"));
  // Windows-1252: the bytes 0x80..0x9F are its own characters (five of them are not assigned and
  // stay as they are), every other byte is the code point of its value.
  const struct {
    unsigned char Byte;
    char16_t Char;
  } bytes[] = {{0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
               {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  // Each byte is decoded alone: 0x80 becomes the euro sign, U+20AC, while the unassigned 0x81
  // stays U+0081.
  for (const auto& b : bytes)
    EXPECT_EQ(DecodeWindows1252(QByteArray(1, static_cast<char>(b.Byte))), QString(QChar(b.Char))) << int(b.Byte);
}
