/*
 * Checks the numeric and text helpers of the model against tables of inputs and expected results:
 * rounding, similarity weights, resolution and unit conversion, colour modes, HLS conversion and
 * symbol-font text. The helpers are called directly and mostly depend on their arguments alone.
 * The exception is the document resolution override, which stays in force between calls, so the
 * test that sets it also clears it.
 */
#include "document/model/zvcolors.h"

#include <gtest/gtest.h>

#include "document/model/zvmath.h"
#include "document/model/zvsymbolfonts.h"

using namespace vlx::model;

// RoundHalfEven sends ties to the even neighbour: 2.5 gives 2, 3.5 gives 4. RoundNeverZero agrees
// with it except that a non-zero input which would round to 0 gives 1 with the input's sign, so
// 0.33 gives 1 and -0.33 gives -1, while an exact 0.0 stays 0.
TEST(ModelMath, RoundingRules) {
  const struct {
    double In;
    int Even;
    int NeverZero;
  } cases[] = {{2.5, 2, 2},    {3.5, 4, 4}, {-2.5, -2, -2},    {0.33, 0, 1},
               {-0.33, 0, -1}, {0.0, 0, 0}, {127.5, 128, 128}, {12.5, 12, 12}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.In), c.Even) << c.In;
    EXPECT_EQ(RoundNeverZero(c.In), c.NeverZero) << c.In;
  }
  // The second argument replaces 1 as the result for a value that would round to 0.
  EXPECT_EQ(RoundNeverZero(0.2, 3), 3);
  // A value beyond the int range saturates at the largest int.
  EXPECT_EQ(RoundHalfEven(1e20), 2147483647);
  // Ties round away from zero here, unlike RoundHalfEven: 5*1/2 is 2.5 and gives 3. A zero divisor
  // or a quotient too large for int gives -1. The product itself may exceed int, as 2147483647*2/2
  // shows.
  const struct {
    int A, B, C, Expected;
  } muldiv[] = {{5, 1, 2, 3},     {-5, 1, 2, -3}, {5, -1, 2, -3},         {3, 1, 2, 2},
                {10, 96, 72, 13}, {7, 3, 0, -1},  {2147483647, 2, 1, -1}, {2147483647, 2, 2, 2147483647},
                {1, 1, 3, 0}};
  for (const auto& c : muldiv) EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST(ModelColors, SimilarityWeights) {
  // These cases agree with weight * (1 - 2*|a-b| / |a+b|): 10 and 20 with 300 give 300 * (1 -
  // 20/30) = 100, and 1 and -3 with 100 give 100 * (1 - 8/2) = -300. With a sum of zero, equal
  // values give the full weight and 2 against -2 gives 0.
  EXPECT_EQ(ValueSimilarityWeight(0, 0, 5000), 5000);
  EXPECT_EQ(ValueSimilarityWeight(2, -2, 5000), 0);
  EXPECT_EQ(ValueSimilarityWeight(10, 20, 300), 100);
  EXPECT_EQ(ValueSimilarityWeight(1, -3, 100), -300);
  EXPECT_EQ(ValueSimilarityWeight(7, 7, 40), 40);
  EXPECT_EQ(ColorSimilarityWeight(clBlack, clBlack, 3333, 3000), 3000);
  EXPECT_EQ(ColorSimilarityWeight(clBlack, clWhite, 3333, 3000), -9999);
  // Two clNone values score 12999, above the 3000 of two equal ordinary colours; clNone against a
  // real colour scores 0.
  EXPECT_EQ(ColorSimilarityWeight(clNone, clNone, 3333, 3000), 3 * 3333 + 3000);
  EXPECT_EQ(ColorSimilarityWeight(clNone, clRed, 3333, 3000), 0);
  // A system colour is compared by its fixed value: window text is black.
  EXPECT_EQ(ColorSimilarityWeight(clWindowText, clBlack, 3333, 3000), 3000);
  // An inch is 914400 EMU, and 914400 / 96 is 9525. A value outside the enumeration gives 0.
  EXPECT_EQ(UnitsPerPixel(TZVStyleUnits::zvstuEMU), 9525);
  EXPECT_EQ(UnitsPerPixel(static_cast<TZVStyleUnits>(7)), 0);
}

TEST(ModelColors, ResolutionAndUnits) {
  // The screen resolution is left at its default, which the results show to be 96: 10 * 600 / 96 =
  // 62.5. Device resolution differs between X and Y, so a mix-up of the axes would show.
  TZVScreenAndDevice sad;
  sad.ppixDevice = 600;
  sad.ppiyDevice = 300;
  sad.ppiDocument = 120;
  EXPECT_EQ(ScreenToDeviceX(10, sad), 63);  // 62.5 rounds away from zero
  EXPECT_EQ(ScreenToDeviceY(10, sad), 31);  // 31.25
  EXPECT_EQ(DocumentToDeviceX(12, sad), 60);
  EXPECT_EQ(DeviceToScreenX(63, sad), 10);
  EXPECT_EQ(DeviceToScreenRect({600, 300, 1200, 600}, sad), (TRect{96, 96, 192, 192}));
  EXPECT_EQ(DocumentPixelsPerInch(), 96);
  EXPECT_EQ(DocumentPixelsPerInch(144), 144);
  // The override wins over the argument, and 0 removes it. Without the reset, later calls in the
  // same process would still see 120.
  SetDocumentResolutionOverride(120);
  EXPECT_EQ(DocumentPixelsPerInch(144), 120);
  SetDocumentResolutionOverride(0);
  EXPECT_EQ(ScaleByPPI(10, 144), 15);
  EXPECT_EQ(ScaleForControl(10), 10);
  EXPECT_DOUBLE_EQ(UnitsPerInch(TZVUnits::zvuPixels, 120), 120);
  EXPECT_DOUBLE_EQ(UnitsPerInch(static_cast<TZVUnits>(42), 120), 1);
  // 2.54 cm is one inch, or 1440 twips; the next lines use 72 points and 25.4 mm to the inch in
  // the same way.
  EXPECT_EQ(UnitsToTwips(TZVUnits::zvuCentimeters, 96, 2.54), 1440);
  EXPECT_DOUBLE_EQ(TwipsToUnits(720, TZVUnits::zvuPoints, 96), 36);
  EXPECT_DOUBLE_EQ(ConvertUnits(TZVUnits::zvuInches, TZVUnits::zvuMillimeters, 96, 2), 50.8);
  EXPECT_EQ(UnitsToPixels(TZVUnits::zvuPoints, 96, 9, 96), 12);
  // TwoThirds rounds to the nearest integer: 5 gives 3.33, so 3. ScaleByThreeHalves sends halves
  // upwards, not away from zero: 1.5 becomes 2, but -1.5 becomes -1 and -4.5 becomes -4.
  const struct {
    int N, TwoThirds, ThreeHalves;
  } scale[] = {{4, 3, 6},    {-4, -3, -6}, {5, 3, 8}, {1, 1, 2}, {3, 2, 5},
               {-1, -1, -1}, {-3, -2, -4}, {0, 0, 0}, {2, 1, 3}};
  for (const auto& c : scale) {
    EXPECT_EQ(TwoThirds(c.N), c.TwoThirds) << c.N;
    EXPECT_EQ(ScaleByThreeHalves(c.N), c.ThreeHalves) << c.N;
  }
  EXPECT_EQ(LineThicknessForFontSize(22), 1);
  EXPECT_EQ(LineThicknessForFontSize(-23), 2);
  EXPECT_EQ(LineThicknessForFontSize(38), 3);
  EXPECT_EQ(NonNegative(-4), 0);
}

TEST(ModelColors, ColourModes) {
  EXPECT_EQ(ColorForMode(clWindowText, TZVColorMode::zvcmPrinterColor), 0x000000);
  EXPECT_EQ(BackColorForMode(clBtnFace, TZVColorMode::zvcmGrayScale), 0xC0C0C0);
  // clNone is no real colour and passes through the conversion unchanged.
  EXPECT_EQ(ColorForMode(clNone, TZVColorMode::zvcmBlackAndWhite), clNone);
  EXPECT_EQ(ColorForMode(0xFFFFFF, TZVColorMode::zvcmBlackOnWhite), 0xFFFFFF);
  // In this mode a foreground that is not exactly white turns black, while the background on the
  // next line turns white.
  EXPECT_EQ(ColorForMode(0x00FFFE, TZVColorMode::zvcmBlackAndWhite), 0x000000);
  EXPECT_EQ(BackColorForMode(0x123456, TZVColorMode::zvcmBlackAndWhite), 0xFFFFFF);
  EXPECT_EQ(ColorForMode(clHighlight, TZVColorMode::zvcmVCLThemeColor), clHighlight);
  EXPECT_EQ(PrinterColor(clBtnShadow), 0x808080);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  // 76 and 28 fit channel weights of 0.30 for red and 0.11 for blue: 255 * 0.30 = 76.5 comes out
  // as 76, and 255 * 0.11 = 28.05 as 28.
  EXPECT_EQ(ColorLuminance(RGB(255, 0, 0)), 76);
  EXPECT_EQ(ColorToGray(RGB(0, 0, 255)), RGB(28, 28, 28));
  // Opacity runs from 0 to 100000 and alpha from 0 to 255: 50000 gives 127.5, rounded to 128, and
  // 200 gives 0.51, rounded to 1. Negative input is clamped to 0.
  EXPECT_EQ(OpacityToAlpha(50000), 128);
  EXPECT_EQ(OpacityToAlpha(100000), 255);
  EXPECT_EQ(OpacityToAlpha(-1), 0);
  EXPECT_EQ(OpacityToAlpha(200), 1);
}

TEST(ModelColors, HueLightnessSaturation) {
  // The three components use a scale of 240, with green at a third of the hue circle, 80, and blue
  // at 160. Greys have saturation 0 and carry the fixed hue 160.
  const struct {
    TColor Color;
    int H, L, S;
  } cases[] = {{RGB(255, 0, 0), 0, 120, 240},     {RGB(0, 255, 0), 80, 120, 240},    {RGB(0, 0, 255), 160, 120, 240},
               {RGB(128, 128, 128), 160, 120, 0}, {RGB(255, 255, 255), 160, 240, 0}, {RGB(0, 0, 0), 160, 0, 0}};
  for (const auto& c : cases) {
    const TZVHLS hls = ColorRGBToHLS(c.Color);
    EXPECT_EQ(hls.Hue, c.H) << std::hex << c.Color;
    EXPECT_EQ(hls.Luminance, c.L) << std::hex << c.Color;
    EXPECT_EQ(hls.Saturation, c.S) << std::hex << c.Color;
    EXPECT_EQ(ColorHLSToRGB(hls), c.Color) << std::hex << c.Color;
  }
  // Half of luminance 120 is 60, which converts back to a red channel of 127.5, rounded to 128.
  EXPECT_EQ(ScaleColorLightness(RGB(255, 0, 0), 0.5), RGB(128, 0, 0));
  EXPECT_EQ(ScaleColorLightness(RGB(100, 100, 100), 10), RGB(255, 255, 255));  // clamped
}

TEST(ModelSymbolFonts, KindsTablesAndPlainText) {
  TZVSymbolFontKind kind = TZVSymbolFontKind::sfkSymbol;
  EXPECT_TRUE(GetSymbolFontKind(QStringLiteral("WINGDINGS 2"), kind));
  EXPECT_EQ(kind, TZVSymbolFontKind::sfkWingdings2);
  EXPECT_FALSE(GetSymbolFontKind(QStringLiteral("Arial"), kind));
  const struct {
    TZVSymbolFontKind Kind;
    int Byte;
    const char16_t* Expected;
  } cases[] = {{TZVSymbolFontKind::sfkSymbol, 0x41, u"\u0391"},
               {TZVSymbolFontKind::sfkSymbol, 0x61, u"\u03B1"},
               {TZVSymbolFontKind::sfkSymbol, 0x60, u"\uF8E5"},
               {TZVSymbolFontKind::sfkSymbol, 0x7F, u"?"},
               {TZVSymbolFontKind::sfkSymbol, 0xA0, u"?"},
               {TZVSymbolFontKind::sfkSymbol, 0xF0, u"?"},
               {TZVSymbolFontKind::sfkWingdings, 0x4A, u"\u263A"},
               {TZVSymbolFontKind::sfkWingdings, 0xFC, u"\u2713"},
               {TZVSymbolFontKind::sfkWingdings, 0x21, u"\xD83D\xDD89"},
               {TZVSymbolFontKind::sfkWingdings, 0x81, u"\u2780"},
               {TZVSymbolFontKind::sfkWingdings, 0x8A, u"\u2789"},
               {TZVSymbolFontKind::sfkWingdings2, 0x7F, u"?"},
               {TZVSymbolFontKind::sfkWingdings2, 0xFA, u"?"},
               {TZVSymbolFontKind::sfkWingdings3, 0xF1, u"?"},
               {TZVSymbolFontKind::sfkWebdings, 0xFF, u"\xD83D\xDD4A"},
               {TZVSymbolFontKind::sfkWebdings, 0x20, u" "},
               {TZVSymbolFontKind::sfkWebdings, 31, u"?"},
               {TZVSymbolFontKind::sfkWebdings, 256, u"?"}};
  for (const auto& c : cases)
    EXPECT_EQ(SymbolCharToUnicode(c.Byte, c.Kind), QString::fromUtf16(c.Expected))
        << static_cast<int>(c.Kind) << " " << c.Byte;

  EXPECT_EQ(SymbolFontTextToUnicode(QString::fromUtf16(u"\uF061"), TZVSymbolFontKind::sfkSymbol),
            QString::fromUtf16(u"\u03B1"));
  EXPECT_EQ(SymbolFontTextToUnicode(QString::fromUtf16(u"\uF04A"), TZVSymbolFontKind::sfkWingdings),
            QString::fromUtf16(u"\u263A"));
  // A private-use unit above U+F0FF is dropped; an ordinary character goes through the ANSI page.
  EXPECT_EQ(SymbolTextToBytes(QString::fromUtf16(u"\uF141a\u00B7")), QByteArray("a\xB7"));
  // A byte maps to U+F000 plus its value: 0x61 becomes U+F061.
  EXPECT_EQ(SymbolTextToPUA(QStringLiteral("a")), QString::fromUtf16(u"\uF061"));
  // Characters with no plain equivalent, such as 0x41 here, give a question mark.
  EXPECT_EQ(SymbolTextToPlainText(QString::fromUtf16(u"\uF0AB\uF0DE\uF041")), QStringLiteral("<->=>?"));
  EXPECT_EQ(WingdingsTextToPlainText(QString::fromUtf16(u"\uF04A\uF080\uF094\uF08A\uF0FE\uF0A0\uF021")),
            QStringLiteral(":)(0)(9)(10)[v]*?"));
  const QString webdings = QString::fromUtf16(u"\uF021");
  // The flag asks for plain text. Webdings text and text of a font that is no symbol font come
  // back unchanged; for Symbol the flag chooses between "->" and the Unicode arrow.
  EXPECT_EQ(ConvertSymbolFontText(webdings, true, QStringLiteral("Webdings")), webdings);
  EXPECT_EQ(ConvertSymbolFontText(webdings, false, QStringLiteral("Arial")), webdings);
  EXPECT_EQ(ConvertSymbolFontText(QString::fromUtf16(u"\uF0AE"), true, QStringLiteral("symbol")), QStringLiteral("->"));
  EXPECT_EQ(ConvertSymbolFontText(QString::fromUtf16(u"\uF0AE"), false, QStringLiteral("symbol")),
            QString::fromUtf16(u"\u2192"));
}
