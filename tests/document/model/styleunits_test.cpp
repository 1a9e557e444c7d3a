// Units of the style sheet: the conversion table, the never-zero rule, CSS lengths, page-setup units
// and converting a whole sheet.
#include "document/formats/html/stylecss.h"
#include "document/model/zvstyle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/model/zvparastyles.h"
#include "document/model/zvtextstyles.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using U = TZVStyleUnits;

// Each unit has its own static sheet, picked by the numeric value of the enum, so the array of
// three holds only as long as the values stay within 0 to 2. The sheets outlive a test: every call
// resets the unit and the resolution but nothing else, so a test that changes another field here
// would leave it changed for later tests.
TZVStyle& SheetIn(U aUnits) {
  static TZVStyle sheets[3];
  TZVStyle& sheet = sheets[static_cast<int>(aUnits)];
  sheet.Units = aUnits;
  sheet.UnitsPixelsPerInch = 96;
  return sheet;
}

// The numbers follow from one inch being 1440 twips, 914400 EMU and, at the sheet's resolution, 96
// pixels. A pixel is therefore 15 twips or 9525 EMU, and a twip is 635 EMU.
TEST(StyleUnits, ConversionTableByUnit) {
  struct TCase {
    // The unit of the sheet, not always that of the value: the calls ending in Ex name the unit
    // themselves, so for them the sheet mostly supplies its resolution.
    U Units;
    const char* What;
    std::function<std::int32_t(const TZVStyle&)> Run;
    std::int32_t Expected;
  };
  // Two rounding rules meet here. 10 pixels at 120 per inch are 10 * 120 / 96 = 12.5 and become
  // 13, while PixelsToUnitsEx(5, 192) is 5 * 96 / 192 = 2.5 and becomes 2. The never-zero rule
  // shows in 7 twips, which are 0.47 of a pixel and still give 1. An unknown unit yields 0.
  const TCase cases[] = {
      // GetAsPixels: MulDiv in pixels (halves away from zero), never zero with a minimum otherwise.
      {U::zvstuPixels, "px->120ppi", [](const TZVStyle& s) { return s.GetAsPixels(10, 120); }, 13},
      {U::zvstuPixels, "px MulDiv half up", [](const TZVStyle& s) { return s.GetAsPixels(1, 48); }, 1},
      {U::zvstuTwips, "twips->px", [](const TZVStyle& s) { return s.GetAsPixels(1440, 96); }, 96},
      {U::zvstuTwips, "twips tiny min 3", [](const TZVStyle& s) { return s.GetAsPixels(1, 96, 3); }, 3},
      {U::zvstuEMU, "emu->px", [](const TZVStyle& s) { return s.GetAsPixels(914400, 72); }, 72},
      {U::zvstuEMU, "emu tiny negative", [](const TZVStyle& s) { return s.GetAsPixels(-5, 96); }, -1},
      {U::zvstuTwips, "html px", [](const TZVStyle& s) { return s.GetAsHTMLPixels(720); }, 48},
      // GetAsStandardPixels: the edge cases of the never-zero rule.
      {U::zvstuTwips, "5 twips", [](const TZVStyle& s) { return s.GetAsStandardPixels(5); }, 1},
      {U::zvstuTwips, "-5 twips", [](const TZVStyle& s) { return s.GetAsStandardPixels(-5); }, -1},
      {U::zvstuTwips, "0 twips", [](const TZVStyle& s) { return s.GetAsStandardPixels(0); }, 0},
      {U::zvstuEMU, "9525 emu", [](const TZVStyle& s) { return s.GetAsStandardPixels(9525); }, 1},
      // Halves to even: 37.5 and 22.5 twips-to-pixel ratios.
      {U::zvstuPixels, "2.5 -> 2", [](const TZVStyle& s) { return s.PixelsToUnitsEx(5, 192, U::zvstuPixels); }, 2},
      {U::zvstuPixels, "3.5 -> 4", [](const TZVStyle& s) { return s.PixelsToUnitsEx(7, 192, U::zvstuPixels); }, 4},
      {U::zvstuPixels, "px->twips", [](const TZVStyle& s) { return s.GetAsTwipsEx(15, U::zvstuPixels); }, 225},
      {U::zvstuPixels, "twips->emu", [](const TZVStyle& s) { return s.GetAsEMUEx(1, U::zvstuTwips); }, 635},
      {U::zvstuPixels, "emu->twips", [](const TZVStyle& s) { return s.GetAsTwipsEx(1905, U::zvstuEMU); }, 3},
      {U::zvstuPixels, "px->emu", [](const TZVStyle& s) { return s.GetAsEMUEx(1, U::zvstuPixels); }, 9525},
      {U::zvstuPixels, "twips to px units",
       [](const TZVStyle& s) { return TZVStyle::TwipsToUnitsExEx(7, U::zvstuPixels, 96); }, 1},
      {U::zvstuPixels, "emu to twips units",
       [](const TZVStyle& s) { return TZVStyle::EMUToUnitsExEx(1270, U::zvstuTwips, 96); }, 2},
      {U::zvstuTwips, "px of 96 to twips", [](const TZVStyle& s) { return s.PixelsToUnits(96, 96); }, 1440},
      {U::zvstuEMU, "html px to emu", [](const TZVStyle& s) { return s.HTMLPixelsToUnits(1); }, 9525},
      {U::zvstuPixels, "different units px->emu",
       [](const TZVStyle& s) { return s.GetAsDifferentUnitsEx(1, U::zvstuPixels, U::zvstuEMU); }, 9525},
      {U::zvstuPixels, "emu->px through twips",
       [](const TZVStyle& s) { return s.GetAsDifferentUnitsEx(9525, U::zvstuEMU, U::zvstuPixels); }, 1},
      {U::zvstuTwips, "to different units", [](const TZVStyle& s) { return s.GetAsDifferentUnits(30, U::zvstuPixels); },
       2},
      {U::zvstuTwips, "from different units",
       [](const TZVStyle& s) { return s.DifferentUnitsToUnits(2, U::zvstuPixels); }, 30},
      {U::zvstuTwips, "bad unit", [](const TZVStyle& s) { return s.GetAsTwipsEx(10, static_cast<U>(7)); }, 0},
  };
  // The sheet is fetched again for each row, which restores its unit and resolution, and What
  // tells in a failure message which row it was.
  for (const TCase& c : cases) EXPECT_EQ(c.Run(SheetIn(c.Units)), c.Expected) << c.What;
}

// Pixels to twips and device pixels to units: the whole-number shortcut gives what the rounded
// quotient gives, halves to even and the 32-bit clamp included, at every resolution.
TEST(StyleUnits, PixelConversionsMatchTheRoundedQuotient) {
  // nearbyintl follows the current rounding mode, by default to the nearest with halves to even.
  // The clamp comes before the cast because converting a value outside the 32-bit range to an
  // integer is undefined.
  const auto reference = [](long double aValue) -> std::int32_t {
    const long double r = std::nearbyintl(aValue);
    if (r >= 2147483647.0L) return 2147483647;
    if (r <= -2147483648.0L) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
  };
  // A local sheet, because the loop below changes the resolution and the shared ones are expected
  // to stand at 96.
  TZVStyle sheet;
  sheet.Units = U::zvstuPixels;
  // The pair around 1491308 sits at the overflow limit for 1 pixel per inch: 1491308 * 1440 =
  // 2147483520 still fits in 32 bits, while -1491309 * 1440 = -2147484960 does not and has to be
  // clamped to the lowest value.
  const std::int32_t edges[] = {0, 1, -1, 5, 7, 96, -97, 1000, 123457, 1491308, -1491309, 2147483647, -2147483647 - 1};
  // 96, 72, 120 and 144 divide 1440 evenly, giving 15, 20, 12 and 10 twips per pixel. 300 gives
  // 4.8 and 7 gives no finite decimal, so these two exercise the rounded path.
  for (const int ppi : {96, 72, 120, 144, 300, 7, 1}) {
    sheet.UnitsPixelsPerInch = ppi;
    // ASSERT in the dense ranges ends the test at the first mismatch instead of printing
    // thousands; the few edge values use EXPECT, so each one is reported.
    for (std::int32_t v = -2000; v <= 2000; ++v)
      ASSERT_EQ(sheet.GetAsTwipsEx(v, U::zvstuPixels), reference((long double)v / ppi * 1440)) << v << " at " << ppi;
    for (const std::int32_t v : edges)
      EXPECT_EQ(sheet.GetAsTwipsEx(v, U::zvstuPixels), reference((long double)v / ppi * 1440)) << v << " at " << ppi;
    // Pixels of a device back to the sheet's units.
    for (const int device : {96, 72, 150, 600, 1}) {
      for (std::int32_t v = -700; v <= 700; ++v) {
        // Halves turn up here: from a 600 ppi device to a 300 ppi sheet, 1 pixel is 0.5 and gives
        // 0, and 3 pixels are 1.5 and give 2.
        ASSERT_EQ(sheet.PixelsToUnitsEx(v, device, U::zvstuPixels), reference((long double)v * ppi / device))
            << v << " at " << ppi << " from " << device;
        // With twips as the target only the device resolution counts, not that of the sheet: 1
        // pixel at 600 per inch is 2.4 twips, rounded to 2.
        ASSERT_EQ(sheet.PixelsToUnitsEx(v, device, U::zvstuTwips), reference((long double)v / device * 1440))
            << v << " at " << device;
      }
      // The extreme values leave the 32-bit range whenever the sheet is finer than the device,
      // such as 2147483647 from 96 to 120 per inch, and must come back clamped rather than
      // wrapped.
      for (const std::int32_t v : edges) {
        EXPECT_EQ(sheet.PixelsToUnitsEx(v, device, U::zvstuPixels), reference((long double)v * ppi / device)) << v;
        EXPECT_EQ(sheet.PixelsToUnitsEx(v, device, U::zvstuTwips), reference((long double)v / device * 1440)) << v;
      }
    }
  }
}

// A point is 1/72 inch, hence 20 twips or 12700 EMU: 96 pixels at 96 per inch are 72 points, and
// 250 twips are 12.5.
TEST(StyleUnits, PointsAndCssLengths) {
  EXPECT_DOUBLE_EQ(SheetIn(U::zvstuPixels).GetAsPoints(96), 72);
  EXPECT_DOUBLE_EQ(SheetIn(U::zvstuTwips).GetAsPoints(250), 12.5);
  EXPECT_DOUBLE_EQ(SheetIn(U::zvstuEMU).GetAsPoints(12700), 1);
  // A pixel sheet writes its lengths as px, the other two units as pt. Fractions are kept, -25
  // twips being -1.25pt, and whole numbers carry no decimal part.
  EXPECT_EQ(GetCSSSize(SheetIn(U::zvstuPixels), 20), "20px");
  EXPECT_EQ(GetCSSSize(SheetIn(U::zvstuTwips), 240), "12pt");
  EXPECT_EQ(GetCSSSize(SheetIn(U::zvstuTwips), 250), "12.5pt");
  EXPECT_EQ(GetCSSSize(SheetIn(U::zvstuTwips), -25), "-1.25pt");
  EXPECT_EQ(GetCSSSize(SheetIn(U::zvstuEMU), 127000), "10pt");
  // This variant writes points even for a pixel sheet: 16 * 72 / 96 = 12.
  EXPECT_EQ(GetCSSSizeInPoints(SheetIn(U::zvstuPixels), 16), "12pt");
  EXPECT_EQ(GetCSSSizeW(SheetIn(U::zvstuTwips), 30), QStringLiteral("1.5pt"));
}

TEST(StyleUnits, DevicePixelsUseTheDeviceResolution) {
  // Different resolutions for the two axes, so that mixing them up would show: 96 sheet pixels are
  // one inch, which is 600 device pixels across but 300 down.
  TZVScreenAndDevice sad;
  sad.ppixDevice = 600;
  sad.ppiyDevice = 300;
  EXPECT_EQ(SheetIn(U::zvstuPixels).GetAsDevicePixelsX(96, sad), 600);
  EXPECT_EQ(SheetIn(U::zvstuPixels).GetAsDevicePixelsY(96, sad), 300);
  // Pixels have no never-zero rule; twips do.
  EXPECT_EQ(SheetIn(U::zvstuPixels).GetAsDevicePixelsX(0, sad), 0);
  // 1 twip at 300 per inch is 0.21 of a pixel and would round to 0; the last argument raises the
  // result to 2.
  EXPECT_EQ(SheetIn(U::zvstuTwips).GetAsDevicePixelsY(1, sad, 2), 2);
  // A null device is allowed when a resolution is passed along: 10 twips at 144 per inch are
  // exactly 1 pixel.
  EXPECT_EQ(SheetIn(U::zvstuTwips).GetAsDevicePixelsX(10, nullptr, 1, 144), 1);
}

// Page-setup lengths are floating point, so results in inches, centimeters or points are compared
// with a tolerance, while those converted back to style units are whole numbers and must match
// exactly.
TEST(StyleUnits, PageSetupUnits) {
  const TZVStyle& px = SheetIn(U::zvstuPixels);
  EXPECT_EQ(static_cast<double>(px.GetAsZVUnitsEx(96, U::zvstuPixels, TZVUnits::zvuPixels)), 96);
  EXPECT_NEAR(static_cast<double>(px.GetAsZVUnitsEx(96, U::zvstuPixels, TZVUnits::zvuInches)), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(px.GetAsZVUnitsEx(914400, U::zvstuEMU, TZVUnits::zvuCentimeters)), 2.54, 1e-12);
  EXPECT_EQ(px.ZVUnitsToUnitsEx(2.54L, TZVUnits::zvuCentimeters, U::zvstuTwips), 1440);
  EXPECT_EQ(px.ZVUnitsToUnitsEx(1, TZVUnits::zvuInches, U::zvstuEMU), 914400);
  EXPECT_EQ(px.ZVUnitsToStandardPixels(0.5L, TZVUnits::zvuInches), 48);
  // The never-zero rule does not reach this direction: 0.001 mm is about 0.004 of a pixel and
  // gives 0.
  EXPECT_EQ(px.ZVUnitsToStandardPixels(0.001L, TZVUnits::zvuMillimeters), 0);
  EXPECT_NEAR(static_cast<double>(px.StandardPixelsToZVUnits(48, TZVUnits::zvuPoints)), 36, 1e-12);
  // Without a named target the result is in the unit of the sheet: 12.7 mm is half an inch, or 48
  // pixels.
  EXPECT_EQ(px.ZVUnitsToUnits(12.7L, TZVUnits::zvuMillimeters), 48);
}

TEST(StyleUnits, ConvertToDifferentUnitsConvertsEveryLength) {
  TZVStyle sheet;
  sheet.ConvertToDifferentUnits(U::zvstuPixels);  // nothing happens on a pixel sheet
  EXPECT_EQ(sheet.DefTabWidth, 48);
  // The reference is kept through all the conversions below, which works because they change the
  // styles in place.
  TParaInfo& para = sheet.ParaStyles()[0];
  para.SetLeftIndent(24);
  para.SetSpaceBefore(10);
  // With an exact line height the spacing is a length and has to be converted. Paragraph style 1
  // keeps its default type, for which 150 is a percentage.
  para.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightExact);
  para.SetLineSpacing(20);
  para.Tabs().Add().SetPosition(48);
  para.Border().SetWidth(2);
  para.Background().BorderOffsets().SetAll(1);
  sheet.ParaStyles()[1].SetLineSpacing(150);
  sheet.TextStyles()[0].SetCharSpacing(3);
  // The invalid item stands apart from the numbered styles, so a conversion that only looped over
  // those would miss it.
  sheet.TextStyles().InvalidItem().SetEmptyWidth(4);

  // From pixels to twips each length grows by 15: the indent 24 becomes 360, the border width 2
  // becomes 30 and the empty width 4 becomes 60.
  sheet.ConvertToTwips();
  EXPECT_EQ(sheet.Units, U::zvstuTwips);
  EXPECT_EQ(sheet.DefTabWidth, 720);
  EXPECT_EQ(para.LeftIndent(), 360);
  EXPECT_EQ(para.SpaceBefore(), 150);
  EXPECT_EQ(para.LineSpacing(), 300);
  EXPECT_EQ(sheet.ParaStyles()[1].LineSpacing(), 150);  // a percentage is unit-free
  EXPECT_EQ(para.Tabs().Items(0).Position(), 720);
  EXPECT_EQ(para.Border().Width(), 30);
  EXPECT_EQ(para.Background().BorderOffsets().Left(), 15);
  EXPECT_EQ(sheet.TextStyles()[0].CharSpacing(), 45);
  EXPECT_EQ(sheet.TextStyles().InvalidItem().EmptyWidth(), 60);

  // Going through all three units must lose nothing: 48 pixels are 720 twips, then 457200 EMU,
  // then 48 pixels again.
  sheet.ConvertToEMU();
  EXPECT_EQ(sheet.DefTabWidth, 720 * 635);
  sheet.ConvertToPixels();
  EXPECT_EQ(sheet.DefTabWidth, 48);
  EXPECT_EQ(para.SpaceBefore(), 10);
}

}  // namespace
}  // namespace vlx::model
