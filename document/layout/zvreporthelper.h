// The report helper: a document laid out in pages of one width, page after page (FormatNextPage),
// and drawn a page at a time onto any canvas, reporting the drawn pieces of links and the
// checkpoints that ask for it. It holds its own document and style sheet (its rich view) unless
// it is given a document to lay out. Headers and footers are report helpers of their own, each
// one page of height 2147483647.
#pragma once

#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "document/layout/zvlayoutadapter.h"
#include "document/model/zvroot.h"
#include "document/model/zvtable.h"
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
  // Page aPageNo (from 1) of the document's top level as the ZVF page save takes it: its items,
  // and a printed part of each table the page cuts (its rows, the cell pages its first row
  // continues, printable copies of the cells cut between pages, whose pages are the same save of
  // the cell's document). Parts and copies live until the next Init. False for a page not laid out.
  bool GetPageSave(int aPageNo, vlx::model::TZVPageSave& aPage);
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
  // The threads Init lays a long document out on (TLayoutDocument); 1: the caller's alone.
  int LayoutThreads = 1;
  std::function<void(TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int aItemNo, const QRect& aRect)>
      OnDrawHyperlink;
  std::function<void(TZVReportHelper& aSender, vlx::model::TCustomZVData& aData, int aItemNo, int aX, int aY)>
      OnDrawCheckpoint;

 private:
  // The part of the table of block aBlock on page aPageNo, made at the first question.
  const vlx::model::TZVTablePrintPart* TablePart(int aPageNo, int aBlock);
  vlx::model::TCellPtblZVData* CellCopy(int aBlock, int aRow, int aCol);
  void DrawDecoration(TZVReportHelper* aHelper, int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas,
                      int aWidth, int aHeight);
  void DrawPage(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview, int aHeight,
                int aFieldPageNo, int aFieldPageCount);

  std::unique_ptr<vlx::model::TZVStyle> FOwnStyle;
  std::unique_ptr<vlx::model::TZVRootData> FOwnData;
  vlx::model::TCustomZVData* FData = nullptr;
  std::unique_ptr<TZVLayoutAdapter> FAdapter;
  std::unique_ptr<vlx::layout::TLayoutDocument> FLayout;
  // The printed parts of tables handed out, and the printable cell copies by table block, row and
  // column.
  std::map<std::pair<int, int>, std::unique_ptr<vlx::model::TZVTablePrintPart>> FParts;
  std::map<std::tuple<int, int, int>, std::unique_ptr<vlx::model::TCellPtblZVData>> FCellCopies;
  TZVReportHelper* FHeaders[3] = {nullptr, nullptr, nullptr};
  TZVReportHelper* FFooters[3] = {nullptr, nullptr, nullptr};
};

}  // namespace vlx::doclayout
