/*
 * Paginates a model document for the PDF engine and loads RTF into such documents. Pagination lays
 * the pages out in the report helper and keeps the page height, which drawing passes back to it,
 * so Paginate must run before DrawPage. The loader returns a rich text that has its own document.
 */
#include "generation/pdf_rich_text.h"

#include <cmath>

#include "document/formats/registry.h"
#include "document/model/zvroot.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::generation {

int TVlxPdfRichText::Paginate(vlx::canvas::IZVCanvas& aCanvas, const QSizeF& aPageSize, int) {
  // Rounded down so the layout never exceeds the page: a width of 595.9 gives 595.
  FHelper.Init(aCanvas, int(std::floor(aPageSize.width())));
  FPageHeight = int(std::floor(aPageSize.height()));
  // The call does the work: it is repeated until it reports no further page.
  while (FHelper.FormatNextPage(FPageHeight)) {}
  return FHelper.GetPagesCount();
}

void TVlxPdfRichText::DrawPage(int aPage, vlx::canvas::IZVCanvas& aCanvas, const QPointF& aTopLeft) {
  FHelper.DrawPageAt(int(std::lround(aTopLeft.x())), int(std::lround(aTopLeft.y())), aPage, aCanvas, false,
                     FPageHeight);
}

namespace {
class TRtfLoader : public vlx::pdf::IpwRichTextLoader {
 public:
  // The RTF read with the program's settings into the document of a new rich text.
  std::unique_ptr<vlx::pdf::IpwRichTextDocument> LoadRtf(const QByteArray& aRtf) override {
    auto text = std::make_unique<TVlxPdfRichText>();
    // A reference into text, so reading fills the document that is returned.
    vlx::model::TCustomZVData& data = text->Document();
    vlx::rtl::TBytesStream in(aRtf);
    vlx::rtl::TReadWarnings warnings;
    try {
      vlx::formats::TZVFormatRegistry::Global().Read(in, {.Style = data.GetZVStyle(), .Data = &data},
                                                    vlx::formats::TZVRtfReadOptions{.Program = true}, warnings);
    } catch (const vlx::rtl::EAssertionFailed&) {
      // Caught first, so that a failed assertion is not reported as unreadable RTF.
      throw;
    } catch (const vlx::rtl::Exception& e) {
      throw vlx::pdf::EInvalidRichText(
          QStringLiteral("Rich text cannot be exported to PDF: the RTF could not be read (%1)").arg(e.Message()));
    }
    return text;
  }
};
}  // namespace

void RegisterPdfRichText() {
  // Static because the engine is handed its address, which must stay valid after this returns.
  static TRtfLoader loader;
  vlx::pdf::SetRichTextLoader(&loader);
}

}  // namespace vlx::generation
