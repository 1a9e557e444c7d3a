// Options of the "xml" format in the format registry (reading and writing alike).
#pragma once

#include <QString>

namespace vlx::formats {

struct TZVXmlOptions {
  static constexpr const char* Format = "xml";
  QString RootElement = QStringLiteral("zvxml");
  QString Encoding = QStringLiteral("UTF-8");
  bool Tabs = false;
};

}  // namespace vlx::formats
