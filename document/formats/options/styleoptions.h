// Options of the style-only formats in the format registry: the style sheet INI ("ini") and the
// style template file ("zvst").
#pragma once

#include <QString>

namespace vlx::formats {

struct TZVIniOptions {
  static constexpr const char* Format = "ini";
  // The INI section prefix the sheet is stored under.
  QString Section = QStringLiteral("ZVStyle");
};

struct TZVZvstOptions {
  static constexpr const char* Format = "zvst";
};

}  // namespace vlx::formats
