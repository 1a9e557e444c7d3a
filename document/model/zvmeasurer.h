// The text-measuring seam of the model: font metrics and text widths for a TZVFont at a resolution.
// The model never measures through a platform font; it asks the installed measurer. Until the fonts
// and layout layer installs its own, a deterministic stub answers (the same on every machine).
#pragma once

#include <QString>

#include "document/model/zvstyletypes.h"

namespace vlx::model {

// Metrics of a font in pixels at one resolution (the platform's text metrics).
struct TZVTextMetrics {
  int Height = 0;
  int Ascent = 0;
  int Descent = 0;
  int InternalLeading = 0;
  // The font's typographic ascent and (negative) descent; HasTypoMetrics false when the font has none.
  bool HasTypoMetrics = false;
  int TypoAscent = 0;
  int TypoDescent = 0;
};

class IZVTextMeasurer {
 public:
  virtual ~IZVTextMeasurer() = default;
  virtual TZVTextMetrics Metrics(const TZVFont& aFont, int aPixelsPerInch) = 0;
  // The advance width of aText in pixels.
  virtual int TextWidth(const TZVFont& aFont, int aPixelsPerInch, const QString& aText) = 0;
};

// The stub. With em = the font size in pixels (MulDiv(SizeDouble, ppi, 144)): Descent = em / 4,
// InternalLeading = em / 5, Height = em + InternalLeading, Ascent = Height - Descent; typographic
// ascent = Ascent - InternalLeading and descent = -(em / 5); every UTF-16 unit advances (em + 1) / 2
// pixels. Names, styles and character sets do not change the figures.
class TZVStubTextMeasurer : public IZVTextMeasurer {
 public:
  TZVTextMetrics Metrics(const TZVFont& aFont, int aPixelsPerInch) override;
  int TextWidth(const TZVFont& aFont, int aPixelsPerInch, const QString& aText) override;
};

// The installed measurer (the stub until one is installed).
IZVTextMeasurer& TextMeasurer();
// Not owned; nullptr puts the stub back.
void SetTextMeasurer(IZVTextMeasurer* aMeasurer);

}  // namespace vlx::model
