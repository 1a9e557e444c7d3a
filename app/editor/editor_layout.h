// The editor view's layout: the control's document as one page of unbounded height at the text
// width, laid out a paragraph (or table) at a time and kept per paragraph. Update() compares each
// paragraph's items with what was laid out last time and lays out again only the paragraphs whose
// items changed; blocks not laid out yet stand at an estimated height until LayOutPending() or
// EnsureLaid() reaches them. Block tops are prefix sums of the heights (a Fenwick tree), so a
// height change and a look-up by y cost O(log n).
//
// Coordinates are document pixels at 96 per inch from the top-left of the text column; the view
// scales them by its zoom. The layout holds the control by reference; the control must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/layout/zvlayoutadapter.h"
#include "editing/editor/zediveru.h"
#include "platform/layout/paginator.h"

namespace vlx::app {

// Prefix sums over block heights: Set and Top in O(log n), BlockAt a descent in O(log n).
class TZVHeightTree {
 public:
  void Assign(const std::vector<double>& aHeights);
  int Count() const { return int(FHeights.size()); }
  double Height(int aIndex) const { return FHeights.at(size_t(aIndex)); }
  void Set(int aIndex, double aHeight);
  // The sum of the heights before aIndex (aIndex may be Count()).
  double Top(int aIndex) const;
  double Total() const { return Top(Count()); }
  // The block whose span holds aY: 0 above the first, the last below the end; -1 when empty.
  int BlockAt(double aY) const;

 private:
  std::vector<double> FHeights;
  std::vector<double> FTree;  // 1-based Fenwick sums
};

// One paragraph or table of the top document.
struct TZVViewBlock {
  int FirstItem = 0;  // items [FirstItem, EndItem) of the top document as it is now
  int EndItem = 0;
  std::uint64_t Signature = 0;
  bool Laid = false;
  std::shared_ptr<vlx::layout::TLayoutFlow> Flow;  // one block
  // The flow's keys (their item numbers as they were when it was laid out) and the first item then.
  std::vector<vlx::doclayout::TZVLayoutKey> Keys;
  int BuiltFirstItem = 0;
  std::unique_ptr<vlx::layout::TFormattedParagraph> Paragraph;
  // A table: laid out as a document of pages of unbounded height (a row's page break starts one).
  std::unique_ptr<vlx::layout::TLayoutDocument> Table;
  double Leading = 0;  // paragraph: from the block's top to its first line
  double Height = 0;
};

class TZVEditorLayout {
 public:
  static constexpr double DefaultTextWidth = 784;

  explicit TZVEditorLayout(vlx::editing::TCustomZediVeru& aControl);
  ~TZVEditorLayout();
  TZVEditorLayout(const TZVEditorLayout&) = delete;
  TZVEditorLayout& operator=(const TZVEditorLayout&) = delete;

  vlx::editing::TCustomZediVeru& Control() { return FControl; }
  double TextWidth() const { return FTextWidth; }
  // A new width lays every block out again (lazily, as Update leaves them).
  void SetTextWidth(double aWidth);
  // Forgets every laid-out block (a changed style sheet).
  void InvalidateAll();

  // Brings the blocks in line with the document; unchanged paragraphs keep their lines. Answers
  // how many blocks are no longer laid out.
  int Update();
  // Lays out the blocks that overlap [aTop, aBottom), as they stand now.
  void EnsureLaid(double aTop, double aBottom);
  // Lays out at most aMaxBlocks blocks still estimated, first to last; answers how much the
  // blocks above aAnchorY grew (a view keeps what it shows in place by scrolling that much).
  double LayOutPending(int aMaxBlocks, double aAnchorY, bool* aDone = nullptr);
  bool AllLaid() const { return FPending == 0; }
  // Blocks formatted since the counter was last reset (tests and the bench).
  int FormattedCount() const { return FFormatted; }
  void ResetFormattedCount() { FFormatted = 0; }

  int BlockCount() const { return int(FBlocks.size()); }
  const TZVViewBlock& Block(int aIndex) const { return *FBlocks.at(size_t(aIndex)); }
  double BlockTop(int aIndex) const { return FHeights.Top(aIndex); }
  int BlockAt(double aY) const { return FHeights.BlockAt(aY); }
  double Height() const { return FHeights.Total(); }
  // The block holding item aItemNo of the top document; -1 when none.
  int BlockOfItem(int aItemNo) const;

  // Paints the blocks that overlap aRect (document coordinates) with the column's left edge at
  // aLeft; blocks not laid out there are laid out first.
  void Paint(vlx::canvas::IZVCanvas& aCanvas, const QRectF& aRect, double aLeft = 0);

  vlx::layout::TTextMeasure& Measure() { return FMeasure; }
  // Hidden text is laid out (and marked) only while the control's options show it; else it takes
  // no room and the caret goes past it.
  bool ShowsHiddenText() const;
  // Whether item aItemNo of aData is left out of the view (hidden text not shown).
  bool LeftOut(vlx::model::TCustomZVData& aData, int aItemNo) const {
    return !ShowsHiddenText() && aData.IsHiddenItem(aItemNo);
  }
  // A paragraph of hidden items alone, not shown: no height, and the caret passes it by.
  bool BlockLeftOut(int aIndex) const;

 private:
  std::uint64_t SignatureOf(int aFirstItem, int aEndItem);
  void LayOut(int aIndex);
  double EstimatedHeight(const TZVViewBlock& aBlock) const;

  vlx::editing::TCustomZediVeru& FControl;
  double FTextWidth = DefaultTextWidth;
  vlx::layout::TTextMeasure FMeasure;
  std::vector<std::unique_ptr<TZVViewBlock>> FBlocks;
  TZVHeightTree FHeights;
  int FPending = 0;
  int FNextPending = 0;
  int FFormatted = 0;
};

}  // namespace vlx::app
