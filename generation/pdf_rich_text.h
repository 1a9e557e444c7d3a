// The PDF engine's rich text: a model document laid out by the report helper and paginated onto
// the engine's pages, and the RTF loader the engine's ExportRichText reaches.
#pragma once

#include "document/layout/zvreporthelper.h"
#include "pdf/pwdocengine.h"

namespace vlx::generation {

class TVlxPdfRichText : public vlx::pdf::IpwRichTextDocument {
 public:
  // Over a document and style sheet of its own.
  TVlxPdfRichText() = default;
  // Over aData (not owned; it must outlive the object).
  explicit TVlxPdfRichText(vlx::model::TCustomZVData& aData) : FHelper(aData) {}
  vlx::model::TCustomZVData& Document() { return FHelper.Document(); }
  int Paginate(vlx::canvas::IZVCanvas& aCanvas, const QSizeF& aPageSize, int aPixelsPerInch) override;
  void DrawPage(int aPage, vlx::canvas::IZVCanvas& aCanvas, const QPointF& aTopLeft) override;

 private:
  vlx::doclayout::TZVReportHelper FHelper;
  int FPageHeight = 0;
};

// Installs the engine's RTF loader once: it reads the RTF with the program's settings; RTF that
// cannot be read raises EInvalidRichText "Rich text cannot be exported to PDF: the RTF could not be
// read (<result code>)".
void RegisterPdfRichText();

}  // namespace vlx::generation
