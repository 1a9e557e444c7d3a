// The "word" build: the report document paginated once on the measuring canvas at the screen
// resolution, its table-of-contents numbers filled in, then saved as DOCX, or as RTF with the
// template variable "GenerateRTFFormat", with its headers and footers.
#pragma once

#include "generation/generator_report.h"

namespace vlx::generation {

class TVlxGeneratorWord : public TVlxGeneratorBaseReport {
 public:
  using TVlxGeneratorBaseReport::TVlxGeneratorBaseReport;
  QString Kind() const override { return QStringLiteral("word"); }

 protected:
  bool DoFinishReport() override;
};

}  // namespace vlx::generation
