// Options of the style-only formats in the format registry: the style sheet INI ("ini") and the
// style template file ("zvst").
#pragma once

#include <QString>
#include <optional>

#include "document/model/zvcolors.h"

namespace vlx::formats {

struct TZVIniOptions {
  static constexpr const char* Format = "ini";
  // The INI section prefix the sheet is stored under.
  QString Section = QStringLiteral("ZVStyle");
  // Only the sheet's style templates, in Section itself; a read replaces them and resolves their
  // references.
  bool Templates = false;
};

struct TZVZvstOptions {
  static constexpr const char* Format = "zvst";
  // The units of the templates' sizes (read: converted to; written: stored in); none: the sheet's.
  std::optional<vlx::model::TZVStyleUnits> Units;
};

}  // namespace vlx::formats
