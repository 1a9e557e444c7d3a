// Options of the "xml" format in the format registry (reading and writing alike).
#pragma once

#include <QString>

namespace vlx::formats {

struct TZVXmlOptions {
  static constexpr const char* Format = "xml";
  QString RootElement = QStringLiteral("zvxml");
  QString Encoding = QStringLiteral("UTF-8");
  bool Tabs = false;
  // The program's own settings: styles saved with their names, pictures as files beside the XML
  // (in BasePath), no background, styles replaced on loading, no tag mode.
  bool Program = false;
  // The folder (with its final separator) of the picture files; empty: none.
  QString BasePath;
  // Read as content to insert: no document parameters, the background and print settings only as
  // an insertion takes them.
  bool Insertion = false;
};

}  // namespace vlx::formats
