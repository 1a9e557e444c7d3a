// The engine's small routines: units, justification, paths, text helpers.
#include <gtest/gtest.h>

#include "pdf/pwdocutils.h"
#include "pdf/pwmonitorawareness.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

// All factors rest on 96 pixels per inch: a point is 96 / 72 = 1.3333 pixels and a twip 0.05 of
// that. The millimetre factor comes from a rounded 2.83464 points per mm, so the exact 96 / 25.4 =
// 3.7795276 would fail the 1e-9 tolerance.
TEST(DocUtilsTest, PixelsPerUnitAtTheMonitorResolution) {
  EXPECT_EQ(GetMonitorPixelsPerInch(), 96);
  EXPECT_EQ(ScreenPPI(), 96);
  EXPECT_NEAR(PixelsPerUnit(TpwUnitType::muMM), 3.77952, 1e-9);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(TpwUnitType::muInches), 96);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(TpwUnitType::muPoints), 96 / 72.0);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(TpwUnitType::muTwips), 0.05 * 96 / 72.0);
  EXPECT_DOUBLE_EQ(PixelsPerUnit(TpwUnitType::muPixels), 1);
}

TEST(DocUtilsTest, JustifyTextSpreadsTheSpacesItHasRoomFor) {
  vlx::testing::PinnedFonts();
  TFont font;
  const double space = TextExtent(QStringLiteral(" "), font);
  ASSERT_GT(space, 0);
  const QString two = QStringLiteral("ab cd");
  // The single gap takes all three spare spaces on top of its own, making four.
  EXPECT_EQ(JustifyText(two, font, TextExtent(two, font) + 3 * space), QStringLiteral("ab    cd"));
  // Only whole spaces are inserted: 2.9 is cut to 2.
  EXPECT_EQ(JustifyText(two, font, TextExtent(two, font) + 2.9 * space), QStringLiteral("ab   cd"));
  const QString three = QStringLiteral("a b c");
  // Three spare spaces over two gaps give one each, and the remainder goes to the last gap.
  EXPECT_EQ(JustifyText(three, font, TextExtent(three, font) + 3 * space), QStringLiteral("a  b   c"));
  // One word: between its characters.
  EXPECT_EQ(JustifyText(QStringLiteral("abc"), font, TextExtent(QStringLiteral("abc"), font) + 2 * space),
            QStringLiteral("a b c"));
  // Leading spaces are indentation, not a gap, so they stay at two.
  EXPECT_EQ(JustifyText(QStringLiteral("  ab cd"), font, TextExtent(QStringLiteral("  ab cd"), font) + space),
            QStringLiteral("  ab  cd"));
  // Text wider than the target comes back unchanged.
  EXPECT_EQ(JustifyText(two, font, 1), two);
  EXPECT_EQ(JustifyText(QString(), font, 100), QString());
}

TEST(DocUtilsTest, FindPathEnd) {
  struct TCase {
    const char* Text;
    int Expected;
  };
  // The result is the one-based position just after the path: four characters, then a path of 15,
  // give 20. Zero means no path was found, which includes a path whose last part has no extension.
  const TCase cases[] = {{"see c:\\dir\\file.txt now", 20},
                         {"c:\\a.b", 7},
                         {"no path here", 0},
                         {"c:\\dir\\noext", 0},
                         {"c:\\x.y|z", 7},
                         {"a.b\\c d", 0}};
  for (const TCase& c : cases) EXPECT_EQ(FindPathEnd(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
}

TEST(DocUtilsTest, TextHelpers) {
  EXPECT_EQ(TrimTrailingCRLF("ab\r\n"), QByteArray("ab"));
  // Only the full CR LF pair is removed; a lone LF stays.
  EXPECT_EQ(TrimTrailingCRLF("ab\n"), QByteArray("ab\n"));
  EXPECT_EQ(TrimTrailingCRLF("\r\n"), QByteArray(""));
  EXPECT_EQ(ReverseText(QStringLiteral("abc")), QStringLiteral("cba"));
  EXPECT_EQ(ReverseText(QString()), QString());
  EXPECT_EQ(EInvalidPageNumber(QStringLiteral("x")).ClassName(), QStringLiteral("EInvalidPageNumber"));
}

}  // namespace
}  // namespace vlx::pdf
