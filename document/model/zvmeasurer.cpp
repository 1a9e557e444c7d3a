/*
 * Answers font metrics and text widths by arithmetic on the font size alone, and hands out one
 * process-wide measurer: the installed pointer or, while that is null, a static stub.
 */
#include "document/model/zvmeasurer.h"

#include <algorithm>

#include "document/model/zvmath.h"

namespace vlx::model {

namespace {

int EmPixels(const TZVFont& aFont, int aPixelsPerInch) {
  // Clamped at 0, so a negative size gives no negative metrics. SizeDouble 24 at 96 ppi gives an
  // em of 16, hence 8 pixels per UTF-16 unit in TextWidth.
  return std::max(0, MulDiv(aFont.SizeDouble, aPixelsPerInch, 144));
}

IZVTextMeasurer* gMeasurer = nullptr;

}  // namespace

TZVTextMetrics TZVStubTextMeasurer::Metrics(const TZVFont& aFont, int aPixelsPerInch) {
  const int em = EmPixels(aFont, aPixelsPerInch);
  TZVTextMetrics m;
  m.Descent = em / 4;
  m.InternalLeading = em / 5;
  m.Height = em + m.InternalLeading;
  m.Ascent = m.Height - m.Descent;
  m.HasTypoMetrics = true;
  m.TypoAscent = m.Ascent - m.InternalLeading;
  m.TypoDescent = -(em / 5);
  return m;
}

int TZVStubTextMeasurer::TextWidth(const TZVFont& aFont, int aPixelsPerInch, const QString& aText) {
  return static_cast<int>(aText.size()) * ((EmPixels(aFont, aPixelsPerInch) + 1) / 2);
}

IZVTextMeasurer& TextMeasurer() {
  static TZVStubTextMeasurer stub;
  return gMeasurer ? *gMeasurer : stub;
}

void SetTextMeasurer(IZVTextMeasurer* aMeasurer) { gMeasurer = aMeasurer; }

}  // namespace vlx::model
