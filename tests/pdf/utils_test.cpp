// The engine's shared routines: stream, wide strings, MD5, PDF numbers and strings.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>

#include "pdf/pwutils.h"

namespace vlx::pdf {
namespace {

TEST(PdfUtilsTest, ExtMemStreamIsBigEndianAndRefusesReadsPastTheEnd) {
  TpwExtMemStream out;
  // The number is 0x01020304, so big-endian order shows directly in the bytes.
  out.WriteULong(16909060);
  EXPECT_EQ(out.Data().toHex(), QByteArray("01020304"));
  TpwExtMemStream in(QByteArray::fromHex("FFFEFFFE"));
  // The same two bytes, FFFE, are read once as signed, 65534 - 65536 = -2, and once as unsigned.
  // That uses up the stream, so the next read throws.
  EXPECT_EQ(in.ReadShort(), -2);
  EXPECT_EQ(in.ReadUShort(), 65534);
  EXPECT_THROW(in.ReadByte(), EpwStreamReadError);
  TpwExtMemStream partial(QByteArray::fromHex("0102"));
  partial.ReadByte();
  // One byte is left and four are needed. A refused read leaves the position where it was, at 1.
  EXPECT_THROW(partial.ReadULong(), EpwStreamReadError);
  EXPECT_EQ(partial.Position(), 1);
  EXPECT_THROW(partial.ReadString(5), EpwStreamReadError);

  struct {
    int Size;
    int Pad;
  } pads[] = {{13, 3}, {12, 0}, {1, 3}, {0, 0}};
  // Padding fills up to the next multiple of four: 13 becomes 16, while 12 and 0 already are
  // multiples and get nothing.
  for (const auto& c : pads) {
    TpwExtMemStream s(QByteArray(c.Size, 'x'));
    s.PadTo4Bytes();
    EXPECT_EQ(s.PadSize(), c.Pad) << c.Size;
    EXPECT_EQ(s.Size(), c.Size + c.Pad);
  }
  TpwExtMemStream hundred(QByteArray(100, 'x'));
  hundred.SetPosition(10);
  // Skipping stops at the ends of the stream: 10 - 100 gives 0, and 0 + 1000 gives the size, 100.
  hundred.SkipBytes(-100);
  EXPECT_EQ(hundred.Position(), 0);
  hundred.SkipBytes(1000);
  EXPECT_EQ(hundred.Position(), 100);
}

TEST(PdfUtilsTest, WideStringsSplitLinesAndKeepIndexRules) {
  TWideStrings list;
  // The last line break ends "b" and does not begin an empty third line.
  list.SetTextStr(QStringLiteral("a\r\nb\n"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), QStringLiteral("a"));
  EXPECT_EQ(list.Strings(1), QStringLiteral("b"));
  // A lone carriage return also breaks a line, and a zero character ends the text, so the "z" is
  // lost.
  list.SetTextStr(QStringLiteral("x\ry") + QChar(0) + QStringLiteral("z"));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(1), QStringLiteral("y"));
  // An index past the end is ignored, but one equal to the count appends. Of these three calls
  // only the second changes the list.
  list.Insert(5, QStringLiteral("no"));
  list.Insert(2, QStringLiteral("End"));
  list.SetStrings(7, QStringLiteral("no"));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(9), QString());
  EXPECT_EQ(list.IndexOf(QStringLiteral("end")), -1);
  EXPECT_EQ(list.IndexOfIgnoreCase(QStringLiteral("end")), 2);
  // UTF-16 bytes with the low byte first. The length is given because the literal contains zero
  // bytes.
  list.LoadFromBytes(QByteArray("h\0i\0\n\0", 6));
  EXPECT_EQ(list.Strings(0), QStringLiteral("hi"));
}

TEST(PdfUtilsTest, Md5OfKnownTexts) {
  TpwMD5 md5;
  MD5Digest digest;
  md5.GetHash(QByteArray("abc"), digest);
  EXPECT_EQ(DigestToHex(digest), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  // The same object is used again: GetHash has to start from a fresh state each time.
  md5.GetHash(QByteArray("abc"), digest);
  EXPECT_EQ(DigestToHex(digest), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  md5.GetHash(QByteArray(), digest);
  EXPECT_EQ(DigestToHex(digest), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
  // Fed in pieces across block boundaries.
  const QByteArray text =
      QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890");
  md5.Initilize();
  md5.Update(text.constData(), 3);
  // After this piece 73 bytes are in, so one 64-byte block is full and 9 bytes wait for the last
  // piece.
  md5.Update(text.constData() + 3, 70);
  md5.Update(text.constData() + 73, std::size_t(text.size() - 73));
  md5.Finalize(digest);
  EXPECT_EQ(DigestToHex(digest), QStringLiteral("57edf4a22be3c955ac49da2e2107b67a"));
}

TEST(PdfUtilsTest, NumbersAndColoursUseAPointWhateverTheLocale) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the text the pointer refers to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // 0x80 is 128, and 128 / 255 rounds to 0.5020.
  EXPECT_EQ(ColorToPdfRgb(0x808080), QStringLiteral("0.5020 0.5020 0.5020"));
  EXPECT_EQ(ColorToPdfRgb(0x0000FF), QStringLiteral("1.0000 0.0000 0.0000"));
  EXPECT_EQ(FloatToPdfStr(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(FloatToPdfStr(0.00001), QStringLiteral("0.00001"));
  EXPECT_EQ(FloatToPdfStrF(2.5, 2), QStringLiteral("2.50"));
  // Both locales hold for the whole process, so they are put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  QLocale::setDefault(previous);
  EXPECT_EQ(ColorToHexRGB(0x0000FF), QStringLiteral("FF0000"));
  std::int32_t window = std::int32_t(0xFF000005);
  // Replaces a system colour by its real value in the variable itself.
  ResolveSysColor(window);
  EXPECT_EQ(window, 0xFFFFFF);
}

TEST(PdfUtilsTest, StringHelpers) {
  EXPECT_EQ(EscapePdfString(QStringLiteral("a(b)c")), QStringLiteral("a\\(b\\)c"));
  // The tab becomes six spaces, which puts "c" after eight characters.
  EXPECT_EQ(EscapePdfString(QStringLiteral("ab\tc")), QStringLiteral("ab      c"));
  EXPECT_EQ(EscapePdfString(QStringLiteral("\\\r\n")), QStringLiteral("\\\\\\r\\n"));
  EXPECT_FALSE(IsHexText(QStringLiteral("1G")));
  EXPECT_TRUE(IsHexText(QString()));
  int value = -1;
  // 1FF is 511, more than a byte holds, and is still accepted as 255. Text that is not hexadecimal
  // returns -1 and sets the value to 0.
  EXPECT_EQ(HexToByte(QStringLiteral("1FF"), value), 0);
  EXPECT_EQ(value, 255);
  EXPECT_EQ(HexToByte(QStringLiteral("x"), value), -1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(
      ReplaceAllStr(QStringLiteral("Title: <%title%> and <%TITLE%>"), QStringLiteral("<%Title%>"), QStringLiteral("T")),
      QStringLiteral("Title: T and T"));
  // Inserted text is not searched again, otherwise this replacement would never end.
  EXPECT_EQ(ReplaceAllStr(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaaaa"));
  EXPECT_EQ(AnsiToHex(QByteArray("\x01\xAB")), QStringLiteral("01AB"));
  EXPECT_EQ(WideToHex(QStringLiteral("A\u20AC")), QStringLiteral("004120AC"));
  // Positions count from one: from the third character on, the next "b" is the fourth.
  EXPECT_EQ(PosFrom(QStringLiteral("b"), QStringLiteral("abab"), 3), 4);
  EXPECT_EQ(MidWideStr(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
  EXPECT_EQ(RightWideStr(QStringLiteral("abcdef"), 2), QStringLiteral("ef"));
}

}  // namespace
}  // namespace vlx::pdf
