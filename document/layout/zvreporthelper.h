// The report helper: a document laid out in pages of one width, page after page (FormatNextPage),
// and drawn a page at a time onto any canvas, reporting the drawn pieces of links and the
// checkpoints that ask for it. It holds its own document and style sheet (its rich view) unless
// it is given a document to lay out. Headers and footers are report helpers of their own, each
// one page of height 2147483647.
#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "document/layout/zvlayoutadapter.h"
#include "document/model/zvroot.h"
#include "platform/layout/paginator.h"

namespace vlx::doclayout {

enum class TZVHFType : std::uint8_t { zvhftNormal, zvhftFirstPage, zvhftEvenPages };

class TZVReportHelper {
 public:
  // A helper with its own style sheet and document.
  TZVReportHelper();
  // A helper over aData (not owned; it must outlive the helper) and its style sheet.
  explicit TZVReportHelper(vlx::model::TCustomZVData& aData);
  ~TZVReportHelper();
  TZVReportHelper(const TZVReportHelper&) = delete;
  TZVReportHelper& operator=(const TZVReportHelper&) = delete;

  vlx::model::TCustomZVData& Document() { return *FData; }
  // The own style sheet; nullptr for a helper over another document.
  vlx::model::TZVStyle* Style() { return FOwnStyle.get(); }

  // Lays the document out again for aCanvas's resolution at aPageWidth pixels; no page yet.
  void Init(vlx::canvas::IZVCanvas& aCanvas, int aPageWidth);
  // The next page of at most aMaxHeight pixels; false when the whole document is on pages (and
  // before Init). Every true consumes at least one line, row slice or item.
  bool FormatNextPage(int aMaxHeight);
  int GetPagesCount() const;
  // The page (from 1) that shows aItemNo of aData at aOffsetInItem; -1 when not laid out.
  int GetPageNo(const vlx::model::TCustomZVData* aData, int aItemNo, int aOffsetInItem) const;
  // Draws page aPageNo at aLeft, aTop, clipped to aHeight; fires the events. Without a
  // transparent background the page is first filled white.
  void DrawPageAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview, int aHeight);
  // Forgets the pages and empties the own document.
  void Clear();

  void SetHeader(TZVReportHelper* aHelper, TZVHFType aType);
  void SetFooter(TZVReportHelper* aHelper, TZVHFType aType);
  // The header or footer page aPageNo uses: first and even pages their own when set, else normal.
  TZVReportHelper* HeaderFor(int aPageNo) const;
  TZVReportHelper* FooterFor(int aPageNo) const;
  // Draws that header or footer (laid out at first use), its page fields counting this report's
  // pages.
  void DrawHeaderAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth, int aHeight);
  void DrawFooterAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth, int aHeight);

  bool TransparentBackground = true;
  std::function<void(TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int aItemNo, const QRect& aRect)>
      OnDrawHyperlink;
  std::function<void(TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int aItemNo, int aX, int aY)>
      OnDrawCheckpoint;

 private:
  void DrawDecoration(TZVReportHelper* aHelper, int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas,
                      int aWidth, int aHeight);
  void DrawPage(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview, int aHeight,
                int aFieldPageNo, int aFieldPageCount);

  std::unique_ptr<vlx::model::TZVStyle> FOwnStyle;
  std::unique_ptr<vlx::model::TZVRootData> FOwnData;
  vlx::model::TCustomZVData* FData = nullptr;
  std::unique_ptr<TZVLayoutAdapter> FAdapter;
  std::unique_ptr<vlx::layout::TLayoutDocument> FLayout;
  TZVReportHelper* FHeaders[3] = {nullptr, nullptr, nullptr};
  TZVReportHelper* FFooters[3] = {nullptr, nullptr, nullptr};
};

}  // namespace vlx::doclayout
