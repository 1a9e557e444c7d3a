#include "generation/pdf_rich_text.h"

#include <cmath>

namespace vlx::generation {

int TVlxPdfRichText::Paginate(vlx::canvas::IZVCanvas& aCanvas, const QSizeF& aPageSize, int) {
  FHelper.Init(aCanvas, int(std::floor(aPageSize.width())));
  FPageHeight = int(std::floor(aPageSize.height()));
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
  std::unique_ptr<vlx::pdf::IpwRichTextDocument> LoadRtf(const QByteArray&) override {
    throw vlx::pdf::EInvalidRichText(
        QStringLiteral("Rich text cannot be exported to PDF: the RTF reader of the document formats is not available"));
  }
};
}  // namespace

void RegisterPdfRichText() {
  static TRtfLoader loader;
  vlx::pdf::SetRichTextLoader(&loader);
}

}  // namespace vlx::generation
