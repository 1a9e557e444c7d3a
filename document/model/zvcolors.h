// Colour, resolution, unit and similarity helpers of the document model.
//
// System colours resolve through a fixed table (the same on every machine); "HLS" is the
// hue-lightness-saturation form with 240 steps per component.
#pragma once

#include <cstdint>

#include "document/model/zvtypes.h"

namespace vlx::model {

// System colours resolved through the fixed table; RGB colours (and clNone) unchanged.
TColor ColorToRGB(TColor aColor);
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// 0..240 each.
struct TZVHLS {
  int Hue = 0;
  int Luminance = 0;
  int Saturation = 0;
};
TZVHLS ColorRGBToHLS(TColor aRGB);
TColor ColorHLSToRGB(const TZVHLS& aHLS);

struct TZVScreenAndDevice {
  std::int32_t ppixScreen = 96;
  std::int32_t ppiyScreen = 96;
  std::int32_t ppixDevice = 96;
  std::int32_t ppiyDevice = 96;
  std::int32_t ppiDocument = 96;
};

// An integer rectangle in pixels (the platform's rectangle).
struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
};

enum class TZVUnits { zvuInches, zvuCentimeters, zvuMillimeters, zvuPicas, zvuPixels, zvuPoints };
enum class TZVStyleUnits { zvstuPixels, zvstuTwips, zvstuEMU };
enum class TZVColorMode {
  zvcmColor,
  zvcmVCLThemeColor,
  zvcmPrinterColor,
  zvcmGrayScale,
  zvcmBlackAndWhite,
  zvcmBlackOnWhite
};

int ValueSimilarityWeight(std::int64_t a, std::int64_t b, int aWeight);
int ColorSimilarityWeight(TColor c1, TColor c2, int aWeight, int aBonus);
int UnitsPerPixel(TZVStyleUnits aUnits);

std::int32_t ScreenToDeviceX(std::int32_t x, const TZVScreenAndDevice& sad);
std::int32_t ScreenToDeviceY(std::int32_t y, const TZVScreenAndDevice& sad);
std::int32_t DocumentToDeviceX(std::int32_t x, const TZVScreenAndDevice& sad);
std::int32_t DocumentToDeviceY(std::int32_t y, const TZVScreenAndDevice& sad);
std::int32_t DeviceToScreenX(std::int32_t x, const TZVScreenAndDevice& sad);
std::int32_t DeviceToScreenY(std::int32_t y, const TZVScreenAndDevice& sad);
TRect DeviceToScreenRect(const TRect& aRect, const TZVScreenAndDevice& sad);

// The screen resolution of this build (fixed, so that layout is the same everywhere).
inline constexpr int ScreenPixelsPerInch = 96;
// The process-wide document resolution override (0: none).
int DocumentResolutionOverride();
void SetDocumentResolutionOverride(int aPPI);
// The override when above 0, else the control's resolution (aControlPPI above 0), else the screen's.
int DocumentPixelsPerInch(int aControlPPI = 0);
int ControlPixelsPerInch(int aControlPPI = 0);
std::int32_t ScaleForControl(std::int32_t n, int aControlPPI = 0);
std::int32_t ScaleByPPI(std::int32_t n, int aPPI);

double UnitsPerInch(TZVUnits aUnits, int aPPI);
std::int32_t UnitsToTwips(TZVUnits aUnits, int aPPI, double aValue);
double TwipsToUnits(double aTwips, TZVUnits aUnits, int aPPI);
double ConvertUnits(TZVUnits aFrom, TZVUnits aTo, int aPPI, double aValue);
std::int32_t UnitsToPixels(TZVUnits aUnits, int aUnitsPPI, double aValue, int aPPI);
std::int32_t TwoThirds(std::int32_t n);
std::int32_t ScaleByThreeHalves(std::int32_t n);
std::int32_t LineThicknessForFontSize(std::int32_t aSize);
constexpr std::int32_t NonNegative(std::int32_t n) { return n < 0 ? 0 : n; }

int ColorLuminance(TColor aColor);
TColor ColorToGray(TColor aColor);
TColor ScaleColorLightness(TColor aColor, double aFactor);
TColor ThemeColor(TColor aColor);
TColor PrinterColor(TColor aColor);
TColor ColorForMode(TColor aColor, TZVColorMode aMode);
TColor BackColorForMode(TColor aColor, TZVColorMode aMode);
// Opacity in thousandths of a percent (100000 = opaque) to 0..255.
int OpacityToAlpha(std::int32_t aOpacity);

}  // namespace vlx::model
