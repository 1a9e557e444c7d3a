/*
 * Runs the utility service against fixed inputs and compares the results with literal expectations
 * or with Qt's own Base64. Base64 is checked through its raw buffer, string and stream overloads,
 * which must agree on the encoding but differ in what a failed decode leaves behind. The other
 * tests cover list labels, unit and path conversions, variant conversions with defaults, and the
 * filter for browser links. Each test gets a new fixture and so a new service object, which means
 * no test depends on another.
 */
#include "services/utils.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/rtl/streams.h"
#include "services_env.h"

namespace vlx::services {
namespace {

class UtilsServiceTest : public ::testing::Test {
 protected:
  TVlxCliServiceUtils FUtils;
};

TEST_F(UtilsServiceTest, Base64FollowsRfc4648) {
  struct TCase {
    const char* Plain;
    const char* Encoded;
  };
  const TCase cases[] = {{"", ""},
                         {"f", "Zg=="},
                         {"fo", "Zm8="},
                         {"foo", "Zm9v"},
                         {"foob", "Zm9vYg=="},
                         {"fooba", "Zm9vYmE="},
                         {"foobar", "Zm9vYmFy"},
                         {"\xff\xfe", "//4="}};
  for (const TCase& c : cases) {
    const QByteArray plain(c.Plain);
    // The raw overload writes into a buffer the caller has sized: four characters for each started
    // group of three bytes. "foob" has 4 bytes, so (4 + 2) / 3 = 2 groups and 8 characters; empty
    // input needs none.
    QByteArray encoded(((plain.size() + 2) / 3) * 4, '\0');
    EXPECT_EQ(FUtils.Base64Encode(reinterpret_cast<const unsigned char*>(plain.constData()), encoded.data(),
                                  int(plain.size())),
              encoded.size());
    EXPECT_EQ(encoded, QByteArray(c.Encoded));
    // Room for the largest possible result. Padding makes the real one shorter: "Zg==" gets 3
    // bytes of room but decodes to 1, so only the first size bytes are compared.
    QByteArray decoded(encoded.size() / 4 * 3, '\0');
    int size = -1;
    ASSERT_TRUE(FUtils.Base64Decode(encoded.constData(), reinterpret_cast<unsigned char*>(decoded.data()),
                                    int(encoded.size()), size));
    EXPECT_EQ(decoded.left(size), plain);
  }
}

TEST_F(UtilsServiceTest, Base64RefusesBadInputWithoutRaising) {
  // Covers wrong length, white space, a character outside the alphabet, and padding that is too
  // long, too early or followed by more data. The last entry is four characters once read as
  // UTF-8, a valid length, so it must be refused for its "ä".
  for (const char* bad : {"Zg=", "Zm9v\n", "Zm 9v", "Zm9v!A==", "Z===", "=Zm9", "Zg==Zg==", "Zm=v", "\xc3\xa4xyz"}) {
    QString decoded = QStringLiteral("untouched");
    EXPECT_FALSE(FUtils.Base64Decode(QString::fromUtf8(bad), decoded)) << bad;
    // A failed decode must leave the caller's string alone, while the overload that returns the
    // text answers with an empty string.
    EXPECT_EQ(decoded, QStringLiteral("untouched"));
    EXPECT_EQ(FUtils.Base64Decode(QString::fromUtf8(bad)), QString());
  }
}

TEST_F(UtilsServiceTest, Base64TextsAreUtf8SoNothingIsLost) {
  // Mixes characters of one to four UTF-8 bytes; the emoji is also a surrogate pair in the
  // QString.
  const QString text = QStringLiteral(u"Größe € 日本 😀");
  const QString encoded = FUtils.Base64Encode(text);
  EXPECT_EQ(encoded, QString::fromLatin1(text.toUtf8().toBase64()));
  EXPECT_EQ(FUtils.Base64Decode(encoded), text);
  // Bytes that are no UTF-8 are read as Windows-1252.
  EXPECT_EQ(FUtils.Base64Decode(QStringLiteral("gOk=")), QStringLiteral(u"€é"));
}

TEST_F(UtilsServiceTest, Base64StreamsWorkInBlocksAcrossTheirBoundaries) {
  // Sizes around 52488, a multiple of 3, so that many bytes encode to 69984 characters without
  // padding. One byte less or more ends in one or two "=", and the last size ends two bytes into a
  // third block.
  for (int size : {0, 1, 52487, 52488, 52489, 2 * 52488 + 2}) {
    QByteArray data(size, '\0');
    // The quotient shifts the pattern by one every 256 bytes (index 0 gives 0, index 256 gives 1),
    // so a block that is repeated or swapped shows up in the comparison.
    for (int i = 0; i < size; ++i) data[i] = char(i * 7 + i / 256);
    rtl::TBytesStream source(data);
    rtl::TBytesStream encoded;
    FUtils.Base64Encode(source, encoded);
    EXPECT_EQ(encoded.Bytes(), data.toBase64()) << size;
    // Reading starts at the current position, so the stream must be rewound after it was written.
    encoded.SetPosition(0);
    rtl::TBytesStream decoded;
    ASSERT_TRUE(FUtils.Base64Decode(encoded, decoded)) << size;
    EXPECT_EQ(decoded.Bytes(), data) << size;
  }
  // A bad second block fails after the first block was written.
  QByteArray text = QByteArray(69984, 'A') + "A!AA";
  rtl::TBytesStream source(text);
  rtl::TBytesStream decoded;
  EXPECT_FALSE(FUtils.Base64Decode(source, decoded));
  // Unlike the string overload, the stream one keeps what it wrote before the error: 69984 / 4 * 3
  // = 52488 bytes.
  EXPECT_EQ(decoded.Bytes().size(), 69984 / 4 * 3);
  // The remaining content of a stream, from its position.
  rtl::TBytesStream partial(QByteArray("xxfoo"));
  partial.SetPosition(2);
  EXPECT_EQ(FUtils.Base64Encode(partial), QStringLiteral("Zm9v"));
}

TEST_F(UtilsServiceTest, NumberLabels) {
  // Past Z the letter is repeated instead of counting on in base 26: 53 is the first letter of the
  // third round, hence AAA and not BA.
  EXPECT_EQ(FUtils.DecToAlpha(1, true), QStringLiteral("A"));
  EXPECT_EQ(FUtils.DecToAlpha(26, true), QStringLiteral("Z"));
  EXPECT_EQ(FUtils.DecToAlpha(27, false), QStringLiteral("aa"));
  EXPECT_EQ(FUtils.DecToAlpha(52, true), QStringLiteral("ZZ"));
  EXPECT_EQ(FUtils.DecToAlpha(53, true), QStringLiteral("AAA"));
  EXPECT_EQ(FUtils.DecToRoman(1994, true), QStringLiteral("MCMXCIV"));
  // Roman numbers have no upper limit at 3999; a further M is added.
  EXPECT_EQ(FUtils.DecToRoman(4000, true), QStringLiteral("MMMM"));
  EXPECT_EQ(FUtils.DecToRoman(49, false), QStringLiteral("xlix"));
  for (int v : {0, -3}) {
    EXPECT_EQ(FUtils.DecToAlpha(v, true), QString());
    EXPECT_EQ(FUtils.DecToRoman(v, true), QString());
  }
  struct TCase {
    const char* Format;
    TVlxIntegerArray Numbers;
    const char* Label;
  };
  // Placeholders n, a, A, r and R each take a number, and a backslash followed by t becomes a tab;
  // other characters are copied. With fewer numbers than placeholders the first ones stay empty
  // ("n.n" with 5 gives ".5"), and with more numbers the last ones are used ("n)" with 1, 2, 3
  // gives "3)").
  const TCase cases[] = {
      {"n.n.n", {1, 2, 3}, "1.2.3"},
      {"n.n", {5}, ".5"},
      {"(a)", {3}, "(c)"},
      {"R\\tn", {2, 4}, "II\t4"},
      {"", {1}, ""},
      {"n", {0}, ""},
      {"n.", {}, "."},
      {"tn", {7}, "t7"},
      {"A-r", {28, 9}, "BB-ix"},
      {"\\n", {3}, "\\3"},
      {"n)", {1, 2, 3}, "3)"},
      {"a.b", {2}, "b.b"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FUtils.FormatListNumbers(QString::fromLatin1(c.Format), c.Numbers), QString::fromLatin1(c.Label))
        << c.Format;
}

TEST_F(UtilsServiceTest, ConversionsAndPaths) {
  EXPECT_DOUBLE_EQ(FUtils.TwipsToInches(1440), 1.0);
  EXPECT_NEAR(FUtils.TwipsToCm(1440), 2.54, 1e-5);
  // Escapes are decoded as UTF-8, so %C3%A9 becomes one "é", and backslashes turn into slashes. A
  // relative path is resolved against the current directory with ".." folded away.
  EXPECT_EQ(FUtils.FixHttpPath(QStringLiteral("/a%20b/c%C3%A9\\d.htm")), QStringLiteral(u"/a b/cé/d.htm"));
  EXPECT_EQ(FUtils.FixHttpPath(QStringLiteral("x/../y.htm")), QDir::currentPath() + QStringLiteral("/y.htm"));

  // The two empty variants differ: one holding nullptr stands for Null and selects the default,
  // while an invalid one converts to False or an empty string and ignores the default.
  const QVariant null = QVariant::fromValue(nullptr);
  const QVariant unassigned;
  EXPECT_TRUE(FUtils.VarToBoolDef(null, true));
  EXPECT_FALSE(FUtils.VarToBoolDef(unassigned, true));
  EXPECT_TRUE(FUtils.VarToBoolDef(QVariant(QStringLiteral("True")), false));
  EXPECT_TRUE(FUtils.VarToBoolDef(QVariant(QStringLiteral("-1")), false));
  EXPECT_FALSE(FUtils.VarToBoolDef(QVariant(0), true));
  // Text that is no boolean raises instead of falling back to the default.
  EXPECT_THROW(FUtils.VarToBoolDef(QVariant(QStringLiteral("abc")), false), EVariantTypeCastError);
  EXPECT_DOUBLE_EQ(FUtils.VarToFloatDef(QVariant(2.5), 1), 2.5);
  // Only a floating-point variant is taken; an integer or numeric text gives the default.
  // VarToIntDef below does accept numeric text, but not 3.5.
  EXPECT_DOUBLE_EQ(FUtils.VarToFloatDef(QVariant(3), 1), 1);
  EXPECT_DOUBLE_EQ(FUtils.VarToFloatDef(QVariant(QStringLiteral("2.5")), 1), 1);
  EXPECT_EQ(FUtils.VarToIntDef(QVariant(QStringLiteral("12")), -1), 12);
  EXPECT_EQ(FUtils.VarToIntDef(QVariant(QStringLiteral("12a")), -1), -1);
  EXPECT_EQ(FUtils.VarToIntDef(QVariant(3.5), -1), -1);
  EXPECT_EQ(FUtils.VarToIntDef(QVariant(7), -1), 7);
  EXPECT_EQ(FUtils.VarToIntDef(null, -1), -1);
  EXPECT_EQ(FUtils.VarToStrDef(null, QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(FUtils.VarToStrDef(unassigned, QStringLiteral("d")), QString());
  EXPECT_EQ(FUtils.VarToStrDef(QVariant(true), QString()), QStringLiteral("True"));
  EXPECT_EQ(FUtils.VarToStrDef(QVariant(0.5), QString()), QStringLiteral("0.5"));
}

TEST_F(UtilsServiceTest, OnlyLinksABrowserShouldOpenAreHandedOver) {
  struct TCase {
    const char* Text;
    const char* Url;
  };
  const TCase cases[] = {
      {"https://www.example.com/a?b=c", "https://www.example.com/a?b=c"},
      {" www.example.com ", "http://www.example.com"},
      {"FTP://files.example.com/x", "ftp://files.example.com/x"},
      {"mailto:joe@example.com", "mailto:joe@example.com"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"/usr/bin/xterm", ""},
      {"--help", ""},
      {"http://", ""},
      {"", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TVlxCliServiceUtils::BrowserUrlFor(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Url)) << c.Text;
}

}  // namespace
}  // namespace vlx::services
