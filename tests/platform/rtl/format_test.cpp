/*
 * Runs printf-like format strings with lists of typed arguments through Format and compares the
 * text, then checks that bad formats, missing arguments and arguments of the wrong kind raise
 * EConvertError. The table of cases feeds one parameterized test, so a new format needs just a new
 * row. FloatToStr is checked on its own for its digit limit and its change to exponent form.
 */
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

using namespace vlx::rtl;

namespace {

struct TFormatCase {
  const char* Fmt;
  TVarRecList Args;
  const char* Expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the format as the name of the
// case, instead of dumping the bytes of the struct.
void PrintTo(const TFormatCase& aCase, std::ostream* aStream) { *aStream << aCase.Fmt; }

class FormatCases : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(FormatCases, GivesTheRunTimeText) {
  const TFormatCase& c = GetParam();
  EXPECT_EQ(Format(QString::fromUtf8(c.Fmt), c.Args), QString::fromUtf8(c.Expected)) << c.Fmt;
}

// A star takes its number from the arguments, so {6, 3, 5} is width 6, precision 3 and value 5. An
// index moves the place of the next argument: after %0:s a plain %s takes argument 1, which gives
// "b a b". A 32-bit -1 prints as 4294967295 or FFFFFFFF. Halves round away from zero (0.125 to
// 0.13, -2.25 to -2.3), and a result of zero loses its minus sign. For %e the precision counts the
// digits before the point too, so .3 gives 1.23.
INSTANTIATE_TEST_SUITE_P(
    Delphi, FormatCases,
    ::testing::Values(
        TFormatCase{"plain", {}, "plain"}, TFormatCase{"100%%", {}, "100%"},
        TFormatCase{"%s v%s", {"Vellarix", "6.0.0.1"}, "Vellarix v6.0.0.1"}, TFormatCase{"%d", {42}, "42"},
        TFormatCase{"%d", {-42}, "-42"}, TFormatCase{"%.3d", {7}, "007"}, TFormatCase{"%.3d", {-7}, "-007"},
        TFormatCase{"%5d|%-5d|", {12, 12}, "   12|12   |"}, TFormatCase{"%*d", {4, 3}, "   3"},
        TFormatCase{"%-*.*d|", {6, 3, 5}, "005   |"}, TFormatCase{"%d", {qint64(1) << 40}, "1099511627776"},
        TFormatCase{"%u", {-1}, "4294967295"}, TFormatCase{"%x", {255}, "FF"}, TFormatCase{"%X", {255}, "FF"},
        TFormatCase{"%.4x", {255}, "00FF"}, TFormatCase{"%x", {-1}, "FFFFFFFF"},
        TFormatCase{"%1:s %0:s %s", {"a", "b", "c"}, "b a b"}, TFormatCase{"%0:s-%0:s", {"x"}, "x-x"},
        TFormatCase{"%.2s", {"abcdef"}, "ab"}, TFormatCase{"%6s|%-6s|", {"ab", "ab"}, "    ab|ab    |"},
        TFormatCase{"%s", {QChar(u'z')}, "z"}, TFormatCase{"%f", {1234.5}, "1234.50"}, TFormatCase{"%.0f", {2.5}, "3"},
        TFormatCase{"%.2f", {0.125}, "0.13"}, TFormatCase{"%.2f", {-0.001}, "0.00"},
        TFormatCase{"%.1f", {-2.25}, "-2.3"}, TFormatCase{"%n", {1234567.891}, "1,234,567.89"},
        TFormatCase{"%.0n", {999.5}, "1,000"}, TFormatCase{"%m", {1234.5}, "$1,234.50"},
        TFormatCase{"%m", {-3.0}, "($3.00)"}, TFormatCase{"%e", {1234.5}, "1.23450000000000E+003"},
        TFormatCase{"%.3e", {-0.000123456}, "-1.23E-004"}, TFormatCase{"%g", {1234.5}, "1234.5"},
        TFormatCase{"%g", {0.1}, "0.1"}, TFormatCase{"%g", {1e20}, "1E20"}, TFormatCase{"%g", {0.000001}, "1E-6"},
        TFormatCase{"%g", {0.0}, "0"}, TFormatCase{"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
        TFormatCase{"%d%%", {50}, "50%"}));

TEST(Format, BadFormatsRaiseConvertError) {
  // All but %q end before a type letter is reached. One argument is passed, so the error comes
  // from the format and not from an empty list.
  const char* bad[] = {"%", "%q", "%5", "%.", "%-"};
  for (const char* f : bad) {
    try {
      Format(QString::fromLatin1(f), {1});
      ADD_FAILURE() << "no error for " << f;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Format '%1' invalid or incompatible with argument").arg(QString::fromLatin1(f)));
      EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
    }
  }
}

TEST(Format, ArgumentOfTheWrongKindRaises) {
  EXPECT_THROW(Format(QStringLiteral("%d"), {"text"}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%s"), {12}), EConvertError);
  // An integer is not widened for %f; a caller has to pass a floating-point value.
  EXPECT_THROW(Format(QStringLiteral("%f"), {12}), EConvertError);
  EXPECT_THROW(Format(QStringLiteral("%d"), {true}), EConvertError);
  // The star needs an integer for the width, so the text fails before the 1 is formatted.
  EXPECT_THROW(Format(QStringLiteral("%*d"), {"w", 1}), EConvertError);
}

TEST(Format, MissingArgumentRaises) {
  try {
    Format(QStringLiteral("%s and %s"), {"one"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("No argument for format '%s and %s'"));
  }
  // Indexes start at 0, so 3 asks for a fourth argument while one is given.
  EXPECT_THROW(Format(QStringLiteral("%3:s"), {"a"}), EConvertError);
}

TEST(Format, SettingsChangeSeparators) {
  TFormatSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'.';
  EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}, s), QStringLiteral("1.234,50"));
}

TEST(FloatToStr, GeneralFormat) {
  EXPECT_EQ(FloatToStr(3.0), QStringLiteral("3"));
  EXPECT_EQ(FloatToStr(-1.5), QStringLiteral("-1.5"));
  // The sum is 0.30000000000000004 as a double; cutting it to 15 significant digits gives 0.3, and
  // the next line shows the same limit on a large number.
  EXPECT_EQ(FloatToStr(0.1 + 0.2), QStringLiteral("0.3"));
  EXPECT_EQ(FloatToStr(123456789012345678.0), QStringLiteral("1.23456789012346E17"));
  EXPECT_EQ(FloatToStr(0.00001), QStringLiteral("0.00001"));
  // Exponent form starts between 0.00001, still written out, and this value.
  EXPECT_EQ(FloatToStr(0.000001), QStringLiteral("1E-6"));
  EXPECT_EQ(FloatToStr(0.0001), QStringLiteral("0.0001"));
}

}  // namespace
