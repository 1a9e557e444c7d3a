// Options of the "html" format in the format registry.
#pragma once

#include <QString>

#include "document/model/zvstyle.h"

namespace vlx::formats {

struct TZVHtmlReadOptions {
  static constexpr const char* Format = "html";
  // The bytes are clipboard HTML (with its header).
  bool Clipboard = false;
  // The folder relative links and pictures resolve against.
  QString BasePath;
  // The program's import settings (addresses in the text stay text).
  bool Program = false;
};

struct TZVHtmlWriteOptions {
  static constexpr const char* Format = "html";
  bool CSS = true;
  // The TZVSaveOption bits.
  unsigned Options = 0;
  QString Title;
  // Picture file names start with it.
  QString ImagesPrefix;
  // The picture folder; empty: pictures are not saved.
  QString Path;
};

// The style sheet alone ("css").
struct TZVCssWriteOptions {
  static constexpr const char* Format = "css";
  vlx::model::TZVSaveCSSOptions Options;
};

}  // namespace vlx::formats
