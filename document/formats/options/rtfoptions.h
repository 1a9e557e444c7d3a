// Options of the "rtf" format in the format registry.
#pragma once

#include <QString>
#include <optional>

#include "document/model/zvtypes.h"

namespace vlx::formats {

// The reader settings of an editor: set on the document's RTF reader for the read and kept there.
struct TZVRtfReaderSettings {
  // A style the sheet lacks is added; otherwise the closest one of the sheet is used.
  bool AddTextStyles = false;
  bool AddParaStyles = false;
  bool IgnoreNotes = false;
  bool BasePathLinks = true;
  bool AutoHideTableGridLines = false;
};

struct TZVRtfReadOptions {
  static constexpr const char* Format = "rtf";
  // Applied before the program's settings and the WinHelp switches.
  std::optional<TZVRtfReaderSettings> Settings;
  // The program's RTF import settings.
  bool Program = false;
  // Hidden text and notes kept, as the WinHelp importer reads.
  bool WinHelp = false;
  // The folder of linked pictures and relative links; none: the reader's own.
  std::optional<QString> BasePath;
};

struct TZVRtfWriteOptions {
  static constexpr const char* Format = "rtf";
  // The 16-bit RTF options for this write; none: the root's.
  std::optional<unsigned> RTFOptions;
  bool Selection = false;
  // The page colour; none: the window's (no background).
  std::optional<vlx::model::TColor> Background;
  // The folder (with its final separator) items written as files of their own go into, as a file's
  // save gives them; empty: none.
  QString Path;
};

}  // namespace vlx::formats
