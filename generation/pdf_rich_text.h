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

// Installs the engine's RTF loader once: until the document formats can read RTF it refuses with a
// message that names what is missing.
void RegisterPdfRichText();

}  // namespace vlx::generation
