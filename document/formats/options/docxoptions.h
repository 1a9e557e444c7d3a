// Options of the "docx" format in the format registry.
#pragma once

#include <QDateTime>
#include <optional>

#include "document/model/zvtypes.h"

namespace vlx::formats {

struct TZVDocxWriteOptions {
  static constexpr const char* Format = "docx";
  // The time stamp of the package's entries; none: now.
  std::optional<QDateTime> ZipTime;
  // The 16-bit RTF options for this write (pictures and headers); none: the root's.
  std::optional<unsigned> RTFOptions;
  bool Selection = false;
  // The page colour; none: the window's (no background).
  std::optional<vlx::model::TColor> Background;
};

}  // namespace vlx::formats
