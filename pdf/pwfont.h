// The font the PDF engine draws with: a name, a size in points, a style and a character set.
#pragma once

#include <QString>
#include <cstdint>

namespace vlx::pdf {

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

struct TFont {
  QString Name = QStringLiteral("Arial");
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int Charset = 1;  // DEFAULT_CHARSET
  std::int32_t Color = 0;
  TFontPitch Pitch = TFontPitch::fpDefault;
  bool operator==(const TFont&) const = default;
};

}  // namespace vlx::pdf
