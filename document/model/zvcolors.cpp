/*
 * Converts colours and lengths for the document model. Colour functions work on plain RGB values,
 * resolving system colours where needed, and lightness changes pass through hue, luminance and
 * saturation on a scale of 0 to 240. Lengths are converted by ratios of units or pixels per inch.
 * The one piece of shared state is the document resolution override, which DocumentPixelsPerInch
 * prefers to the control's own resolution.
 */
#include "document/model/zvcolors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/model/zvmath.h"
#include "platform/rtl/syscolors.h"

namespace vlx::model {

namespace {

int gDocumentResolutionOverride = 0;

constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;

int DelphiRound(double aValue) { return RoundHalfEven(aValue); }

}  // namespace

TColor ColorToRGB(TColor aColor) {
  // A negative value denotes a system colour, with its index in the low byte.
  if (aColor >= 0) return aColor;
  return vlx::rtl::SystemColorValue(static_cast<unsigned>(aColor) & 0xFF);
}

TZVHLS ColorRGBToHLS(TColor aRGB) {
  const double r = GetRValue(aRGB), g = GetGValue(aRGB), b = GetBValue(aRGB);
  const double cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  TZVHLS result;
  // Adding RGBMAX before the truncating cast rounds to nearest: white gives (510 * 240 + 255) /
  // 510 = 240.5, stored as 240.
  result.Luminance = static_cast<int>(((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX));
  if (cMax == cMin) {
    // Grey has no hue, so 160 is only a filler that ColorHLSToRGB ignores at saturation 0.
    // Returning here also keeps the divisions by cMax - cMin below from dividing by zero.
    result.Hue = HLSMAX * 2 / 3;
    result.Saturation = 0;
    return result;
  }
  double s;
  // Saturation is the channel spread relative to the largest spread possible at this lightness,
  // hence a different divisor for the dark and the light half. Neither divisor can be 0 once cMax
  // and cMin differ.
  if (result.Luminance <= HLSMAX / 2) s = ((cMax - cMin) * HLSMAX + (cMax + cMin) / 2) / (cMax + cMin);
  else s = ((cMax - cMin) * HLSMAX + (2 * RGBMAX - cMax - cMin) / 2) / (2 * RGBMAX - cMax - cMin);
  result.Saturation = static_cast<int>(s);
  // Each delta is the channel's distance from the maximum, scaled to 0..40 plus a half; the halves
  // cancel when two deltas are subtracted.
  const double rDelta = ((cMax - r) * (HLSMAX / 6.0) + (cMax - cMin) / 2) / (cMax - cMin);
  const double gDelta = ((cMax - g) * (HLSMAX / 6.0) + (cMax - cMin) / 2) / (cMax - cMin);
  const double bDelta = ((cMax - b) * (HLSMAX / 6.0) + (cMax - cMin) / 2) / (cMax - cMin);
  double h;
  // The largest channel picks the base hue: red 0, green 80, blue 160. RGB (255, 0, 128) gives
  // about 20.4 - 40.5 = -20.1, which wraps to 220.
  if (r == cMax) h = bDelta - gDelta;
  else if (g == cMax) h = HLSMAX / 3.0 + rDelta - bDelta;
  else h = 2.0 * HLSMAX / 3.0 + gDelta - rDelta;
  if (h < 0) h += HLSMAX;
  if (h > HLSMAX) h -= HLSMAX;
  result.Hue = DelphiRound(h);
  return result;
}

namespace {

// Gives one channel on the 0..240 scale. aLum and aSat receive the channel's low and high levels:
// the value climbs from low to high over hues 0 to 40, holds until 120, falls back by 160 and then
// stays low.
int HueToRGB(double aLum, double aSat, double aHue) {
  // Callers shift the hue by a third of the circle either way, so one wrap is enough for hues of
  // 0..240.
  if (aHue < 0) aHue += HLSMAX;
  if (aHue > HLSMAX) aHue -= HLSMAX;
  double result;
  if (aHue < HLSMAX / 6.0) result = aLum + ((aSat - aLum) * aHue + HLSMAX / 12.0) / (HLSMAX / 6.0);
  else if (aHue < HLSMAX / 2.0) result = aSat;
  else if (aHue < HLSMAX * 2.0 / 3.0)
    result = aLum + ((aSat - aLum) * (HLSMAX * 2.0 / 3.0 - aHue) + HLSMAX / 12.0) / (HLSMAX / 6.0);
  else result = aLum;
  return DelphiRound(result);
}

int RoundColor(double aValue) { return aValue > 255 ? 255 : std::max(0, DelphiRound(aValue)); }

}  // namespace

TColor ColorHLSToRGB(const TZVHLS& aHLS) {
  const double l = aHLS.Luminance, s = aHLS.Saturation, h = aHLS.Hue;
  double r, g, b;
  if (aHLS.Saturation == 0) {
    r = g = b = l * RGBMAX / HLSMAX;
  } else {
    double magic2;
    // magic2 is the highest channel level and magic1 the lowest, placed so that their mean is the
    // luminance. Pure red (hue 0, luminance 120, saturation 240) gives 240.5 and -0.5; red then
    // comes to 255.5, which RoundColor caps at 255.
    if (l <= HLSMAX / 2.0) magic2 = (l * (HLSMAX + s) + HLSMAX / 2.0) / HLSMAX;
    else magic2 = l + s - (l * s + HLSMAX / 2.0) / HLSMAX;
    const double magic1 = 2 * l - magic2;
    r = (HueToRGB(magic1, magic2, h + HLSMAX / 3.0) * static_cast<double>(RGBMAX) + HLSMAX / 2.0) / HLSMAX;
    g = (HueToRGB(magic1, magic2, h) * static_cast<double>(RGBMAX) + HLSMAX / 2.0) / HLSMAX;
    b = (HueToRGB(magic1, magic2, h - HLSMAX / 3.0) * static_cast<double>(RGBMAX) + HLSMAX / 2.0) / HLSMAX;
  }
  return RGB(RoundColor(r), RoundColor(g), RoundColor(b));
}

// Equal values score aWeight, and the score falls as the difference grows relative to the sum: 100
// against 50 with weight 30 gives (1 - 100 / 150) * 30 = 10. It reaches -aWeight when just one
// value is 0.
int ValueSimilarityWeight(std::int64_t a, std::int64_t b, int aWeight) {
  // A zero sum would divide by zero: two zeros count as equal, while 5 and -5 score 0.
  if (a + b == 0) return a == b ? aWeight : 0;
  const double diff = std::fabs(static_cast<double>(a - b));
  const double sum = std::fabs(static_cast<double>(a + b));
  return RoundHalfEven((1.0 - 2.0 * diff / sum) * aWeight);
}

int ColorSimilarityWeight(TColor c1, TColor c2, int aWeight, int aBonus) {
  if (c1 == clNone || c2 == clNone) return (c1 == clNone && c2 == clNone) ? 3 * aWeight + aBonus : 0;
  const TColor rgb1 = ColorToRGB(c1), rgb2 = ColorToRGB(c2);
  int score = 0, bright1 = 0, bright2 = 0;
  const int channels1[3] = {GetRValue(rgb1), GetGValue(rgb1), GetBValue(rgb1)};
  const int channels2[3] = {GetRValue(rgb2), GetGValue(rgb2), GetBValue(rgb2)};
  for (int i = 0; i < 3; ++i) {
    // Channels only subtract, at most aWeight each, so black against white scores -3 * aWeight.
    score -= static_cast<int>(static_cast<std::int64_t>(std::abs(channels1[i] - channels2[i])) * aWeight / 255);
    if (channels1[i] > 64) ++bright1;
    if (channels2[i] > 64) ++bright2;
  }
  // The bonus needs both colours to have some channel above 64, or neither; how many channels pass
  // does not matter.
  if ((bright1 == 0) == (bright2 == 0)) score += aBonus;
  return score;
}

// Based on 96 pixels per inch: 1440 / 96 = 15 twips and 914400 / 96 = 9525 EMU.
int UnitsPerPixel(TZVStyleUnits aUnits) {
  switch (aUnits) {
    case TZVStyleUnits::zvstuPixels: return 1;
    case TZVStyleUnits::zvstuTwips: return 15;
    case TZVStyleUnits::zvstuEMU: return 9525;
  }
  return 0;
}

std::int32_t ScreenToDeviceX(std::int32_t x, const TZVScreenAndDevice& sad) {
  return MulDiv(x, sad.ppixDevice, sad.ppixScreen);
}
std::int32_t ScreenToDeviceY(std::int32_t y, const TZVScreenAndDevice& sad) {
  return MulDiv(y, sad.ppiyDevice, sad.ppiyScreen);
}
// The document has one resolution for both axes, while screen and device keep separate horizontal
// and vertical ones.
std::int32_t DocumentToDeviceX(std::int32_t x, const TZVScreenAndDevice& sad) {
  return MulDiv(x, sad.ppixDevice, sad.ppiDocument);
}
std::int32_t DocumentToDeviceY(std::int32_t y, const TZVScreenAndDevice& sad) {
  return MulDiv(y, sad.ppiyDevice, sad.ppiDocument);
}
std::int32_t DeviceToScreenX(std::int32_t x, const TZVScreenAndDevice& sad) {
  return MulDiv(x, sad.ppixScreen, sad.ppixDevice);
}
std::int32_t DeviceToScreenY(std::int32_t y, const TZVScreenAndDevice& sad) {
  return MulDiv(y, sad.ppiyScreen, sad.ppiyDevice);
}

// Edges are converted one by one instead of as a size, so rectangles that share an edge still
// share it afterwards.
TRect DeviceToScreenRect(const TRect& aRect, const TZVScreenAndDevice& sad) {
  return {DeviceToScreenX(aRect.Left, sad), DeviceToScreenY(aRect.Top, sad), DeviceToScreenX(aRect.Right, sad),
          DeviceToScreenY(aRect.Bottom, sad)};
}

int DocumentResolutionOverride() { return gDocumentResolutionOverride; }
void SetDocumentResolutionOverride(int aPPI) { gDocumentResolutionOverride = aPPI; }
// An override of 0 or less counts as unset.
int DocumentPixelsPerInch(int aControlPPI) {
  return gDocumentResolutionOverride > 0 ? gDocumentResolutionOverride : ControlPixelsPerInch(aControlPPI);
}
int ControlPixelsPerInch(int aControlPPI) { return aControlPPI > 0 ? aControlPPI : ScreenPixelsPerInch; }
// n is measured at 96 pixels per inch, so 10 becomes 15 at 144. Unlike ScaleByPPI, a resolution of
// 0 or less falls back to the screen's.
std::int32_t ScaleForControl(std::int32_t n, int aControlPPI) {
  return MulDiv(n, ControlPixelsPerInch(aControlPPI), 96);
}
std::int32_t ScaleByPPI(std::int32_t n, int aPPI) { return MulDiv(n, aPPI, 96); }

// aPPI matters for pixels only; the other units have a fixed count per inch.
double UnitsPerInch(TZVUnits aUnits, int aPPI) {
  switch (aUnits) {
    case TZVUnits::zvuInches: return 1;
    case TZVUnits::zvuCentimeters: return 2.54;
    case TZVUnits::zvuMillimeters: return 25.4;
    case TZVUnits::zvuPicas: return 6;
    case TZVUnits::zvuPixels: return aPPI;
    case TZVUnits::zvuPoints: return 72;
  }
  return 1;
}

std::int32_t UnitsToTwips(TZVUnits aUnits, int aPPI, double aValue) {
  return RoundHalfEven(aValue * 1440 / UnitsPerInch(aUnits, aPPI));
}

double TwipsToUnits(double aTwips, TZVUnits aUnits, int aPPI) { return UnitsPerInch(aUnits, aPPI) * aTwips / 1440; }

double ConvertUnits(TZVUnits aFrom, TZVUnits aTo, int aPPI, double aValue) {
  return aValue * UnitsPerInch(aTo, aPPI) / UnitsPerInch(aFrom, aPPI);
}

// The two resolutions are independent: aUnitsPPI describes aValue when it is in pixels, aPPI the
// result. 48 pixels at 96 become 150 at 300.
std::int32_t UnitsToPixels(TZVUnits aUnits, int aUnitsPPI, double aValue, int aPPI) {
  return RoundHalfEven(aValue * aPPI / UnitsPerInch(aUnits, aUnitsPPI));
}

// Rounds 2n/3 to the nearest integer without floating point: 4 gives 3 (2.67), 5 gives 3 (3.33)
// and -1 gives -1. The 64-bit copy keeps the doubling from overflowing.
std::int32_t TwoThirds(std::int32_t n) {
  const std::int64_t v = n;
  if (v % 3 == 0) return static_cast<std::int32_t>(2 * v / 3);
  if ((v + 1) % 3 == 0) return static_cast<std::int32_t>(2 * ((v + 1) / 3) - 1);
  return static_cast<std::int32_t>(2 * ((v + 2) / 3) - 1);
}

std::int32_t ScaleByThreeHalves(std::int32_t n) {
  // n + n/2 with the half rounded towards positive infinity.
  const std::int64_t twice = 3 * static_cast<std::int64_t>(n) + 1;
  // Integer division truncates towards zero, so negative values need their own branch to round
  // down: 3 gives 5 (from 4.5), -3 gives -4 (from -4.5).
  return static_cast<std::int32_t>(twice >= 0 ? twice / 2 : -((-twice + 1) / 2));
}

// The sign is ignored. Sizes below 23 give 1, 23 to 37 give 2, and each further 15 adds 1.
// Widening before the absolute value keeps the smallest 32-bit integer valid.
std::int32_t LineThicknessForFontSize(std::int32_t aSize) {
  const std::int64_t size = std::llabs(static_cast<std::int64_t>(aSize));
  return size < 23 ? 1 : static_cast<std::int32_t>((size - 23) / 15 + 2);
}

int ColorLuminance(TColor aColor) {
  const TColor rgb = ColorToRGB(aColor);
  return RoundHalfEven(0.3 * GetRValue(rgb) + 0.59 * GetGValue(rgb) + 0.11 * GetBValue(rgb));
}

TColor ColorToGray(TColor aColor) {
  // clNone means no colour and must not turn into a visible grey.
  if (aColor == clNone) return aColor;
  const int l = std::min(255, ColorLuminance(aColor));
  return RGB(l, l, l);
}

TColor ScaleColorLightness(TColor aColor, double aFactor) {
  TZVHLS hls = ColorRGBToHLS(ColorToRGB(aColor));
  // The clamp keeps large factors in range: luminance 200 times 1.5 is 300, cut to 240, which is
  // white.
  hls.Luminance = std::clamp(RoundHalfEven(hls.Luminance * aFactor), 0, HLSMAX);
  return ColorHLSToRGB(hls);
}

TColor ThemeColor(TColor aColor) { return aColor; }

// Gives these system colours fixed values, so that they do not depend on the screen's scheme;
// other colours pass unchanged.
TColor PrinterColor(TColor aColor) {
  if (aColor == clScrollBar || aColor == clBtnFace) return 0xC0C0C0;
  if (aColor == clWindow || aColor == clBtnHighlight) return 0xFFFFFF;
  if (aColor == clWindowText) return 0x000000;
  if (aColor == clBtnShadow) return 0x808080;
  return aColor;
}

namespace {
TColor ModeColor(TColor aColor, TZVColorMode aMode, bool aBackground) {
  if (aColor == clNone) return aColor;
  switch (aMode) {
    case TZVColorMode::zvcmColor: return aColor;
    case TZVColorMode::zvcmVCLThemeColor: return ThemeColor(aColor);
    case TZVColorMode::zvcmPrinterColor: return PrinterColor(aColor);
    // Printer values are substituted first, so the grey comes from the printed colour, not the
    // screen's.
    case TZVColorMode::zvcmGrayScale: return ColorToGray(PrinterColor(aColor));
    case TZVColorMode::zvcmBlackAndWhite:
    case TZVColorMode::zvcmBlackOnWhite:
      // Both modes act alike here: backgrounds turn white, and a foreground turns black unless it
      // is exactly 0xFFFFFF.
      if (aBackground) return 0xFFFFFF;
      return aColor == 0xFFFFFF ? 0xFFFFFF : 0x000000;
  }
  return aColor;
}
}  // namespace

TColor ColorForMode(TColor aColor, TZVColorMode aMode) { return ModeColor(aColor, aMode, false); }
TColor BackColorForMode(TColor aColor, TZVColorMode aMode) { return ModeColor(aColor, aMode, true); }

// Opacity runs from 0 to 100000, and values outside are clamped; 50000 gives 127.5, rounded to the
// even 128.
int OpacityToAlpha(std::int32_t aOpacity) {
  if (aOpacity <= 0) return 0;
  if (aOpacity >= 100000) return 255;
  return RoundHalfEven(aOpacity * 255.0 / 100000);
}

}  // namespace vlx::model
