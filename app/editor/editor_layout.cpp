/*
 * Cuts the control's top document into blocks, each a run of items joined by SameAsPrev, and
 * formats them as they are wanted. Update must follow a change of the document: it signs the runs,
 * keeps the blocks whose signatures still match at both ends and makes the rest anew with
 * estimated heights. LayOut replaces an estimate by the real height, for the visible band through
 * EnsureLaid, which Paint runs first, and for the rest in portions through LayOutPending. The
 * height tree turns block indexes into y and back, so a new height moves what lies below.
 */
#include "app/editor/editor_layout.h"

#include <algorithm>
#include <cmath>

#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"

namespace vlx::app {

using namespace vlx::model;
using vlx::layout::TLayoutBlock;

namespace {

constexpr int kViewPixelsPerInch = 96;
// High enough that a table is not cut for want of page height.
constexpr double kUnboundedPage = 1e9;

// A running hash in which order counts. Update takes equal signatures as equal looks, so whatever
// changes a block's look has to be added here or be followed by InvalidateAll.
struct TSignature {
  std::uint64_t H = 1469598103934665603ull;
  void Add(std::uint64_t aValue) { H ^= aValue + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2); }
  void Add(const QString& aText) {
    Add(std::uint64_t(aText.size()));
    Add(std::uint64_t(qHash(aText)));
  }
};

// What decides how items [aFirst, aEnd) of aData look: the items themselves, their texts and
// styles, the sizes of objects and every cell of a table.
void AddItems(TSignature& aSig, TCustomZVData& aData, const TZVStyle& aStyle, int aFirst, int aEnd) {
  for (int i = aFirst; i < aEnd; ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // The address counts too: an equal item at another address makes a new block.
    aSig.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(item)));
    // Text and paragraph styles enter by number, not by content. The cast of ParaNo keeps a
    // negative number from spreading its sign over the upper half.
    aSig.Add(std::uint64_t(std::uint32_t(item->StyleNo)) << 32 | std::uint32_t(item->ParaNo));
    aSig.Add(std::uint64_t(item->SameAsPrev()) | std::uint64_t(item->BR()) << 1 |
             std::uint64_t(item->PageBreakBefore()) << 2 | std::uint64_t(item->ClearLeft()) << 3 |
             std::uint64_t(item->ClearRight()) << 4);
    aSig.Add(std::uint64_t(std::uint32_t(item->JumpID)));
    if (item->Checkpoint) aSig.Add(item->Checkpoint->Name);
    if (item->IsTextItem()) {
      aSig.Add(std::uint64_t(std::uint32_t(aData.GetActualStyle(item))));
      aSig.Add(item->ItemText);
      continue;
    }
    if (auto* object = dynamic_cast<TZVNonTextItemInfo*>(item))
      aSig.Add(std::uint64_t(std::uint32_t(object->GetWidth(&aStyle, kViewPixelsPerInch))) << 32 |
               std::uint32_t(object->GetHeight(&aStyle, kViewPixelsPerInch)));
    // The marker's text is signed, so a paragraph whose number changes is laid out anew though its
    // own text is the same.
    if (item->StyleNo == zvsListMarker)
      aSig.Add(MarkerAsText(static_cast<TZVMarkerItemInfo*>(item)->Marker, aStyle, false));
    if (item->StyleNo != zvsTable) continue;
    auto* table = static_cast<TZVTableItemInfo*>(item);
    aSig.Add(std::uint64_t(table->RowCount()) << 32 | std::uint32_t(table->ColCount()));
    aSig.Add(std::uint64_t(std::uint32_t(table->BestWidth())) << 32 | std::uint32_t(table->CellPadding()));
    aSig.Add(std::uint64_t(std::uint32_t(table->BorderWidth())));
    for (int r = 0; r < table->RowCount(); ++r)
      for (int c = 0; c < table->ColCount(); ++c) {
        TZVTableCellData* cell = table->Cells(r, c);
        // An empty place in the grid adds 0 before it is skipped, so the pattern of missing cells
        // is signed as well.
        aSig.Add(std::uint64_t(reinterpret_cast<std::uintptr_t>(cell)));
        if (!cell) continue;
        aSig.Add(std::uint64_t(std::uint32_t(cell->ColSpan)) << 32 | std::uint32_t(cell->BestWidth));
        aSig.Add(std::uint64_t(std::uint32_t(cell->GetCellColor())));
        // Cells go through the same function, so a change in a nested table reaches the signature
        // of the top block.
        AddItems(aSig, *cell, aStyle, 0, cell->ItemCount());
      }
  }
}

// LayOut and Paint both take the border's space from these two, which keeps the box drawn as high
// as the block measured.
double BorderAbove(const vlx::layout::TLayoutParaStyle& aStyle) { return aStyle.Border.Space(aStyle.Border.Top); }
double BorderBelow(const vlx::layout::TLayoutParaStyle& aStyle) {
  return aStyle.Border.Space(aStyle.Border.Bottom);
}

}  // namespace

// --- TZVHeightTree ---

void TZVHeightTree::Assign(const std::vector<double>& aHeights) {
  FHeights = aHeights;
  FTree.assign(FHeights.size() + 1, 0);
  for (size_t i = 1; i <= FHeights.size(); ++i) {
    FTree[i] += FHeights[i - 1];
    // i & (~i + 1) is the lowest set bit of i. Node i holds the sum of that many heights ending at
    // the i-th: node 6 holds the 5th and 6th and passes its sum on to node 8. One pass builds the
    // tree.
    const size_t parent = i + (i & (~i + 1));
    if (parent <= FHeights.size()) FTree[parent] += FTree[i];
  }
}

// Adds the difference to the nodes that cover the block: with 8 blocks, index 4 touches nodes 5, 6
// and 8. An index out of range throws.
void TZVHeightTree::Set(int aIndex, double aHeight) {
  const double delta = aHeight - FHeights.at(size_t(aIndex));
  FHeights[size_t(aIndex)] = aHeight;
  for (size_t i = size_t(aIndex) + 1; i < FTree.size(); i += i & (~i + 1)) FTree[i] += delta;
}

// The sum of the heights before aIndex, for 6 the nodes 6 and 4. The index is clamped, so Count()
// gives the whole height.
double TZVHeightTree::Top(int aIndex) const {
  double sum = 0;
  for (size_t i = size_t(std::clamp(aIndex, 0, Count())); i > 0; i -= i & (~i + 1)) sum += FTree[i];
  return sum;
}

// With heights 10, 20, 30, y 35 takes node 2 (sum 30), leaves 5, which is less than the third
// height, and answers 2. A y on a boundary belongs to the lower block, and blocks of no height are
// passed over.
int TZVHeightTree::BlockAt(double aY) const {
  if (FHeights.empty()) return -1;
  // The largest prefix whose sum stays at or below aY is the index of the block holding it.
  size_t pos = 0;
  size_t step = 1;
  while (step * 2 < FTree.size()) step *= 2;
  double rest = aY;
  for (; step > 0; step /= 2)
    if (pos + step < FTree.size() && FTree[pos + step] <= rest) {
      pos += step;
      rest -= FTree[pos];
    }
  // A y below the end gives the last block, a negative one the first.
  return std::min(int(pos), Count() - 1);
}

// --- TZVEditorLayout ---

TZVEditorLayout::TZVEditorLayout(vlx::editing::TCustomZediVeru& aControl)
    : FControl(aControl), FMeasure(kViewPixelsPerInch) {}

TZVEditorLayout::~TZVEditorLayout() = default;

void TZVEditorLayout::SetTextWidth(double aWidth) {
  // At least 1, as EstimatedHeight divides by the width.
  aWidth = std::max(1.0, aWidth);
  if (aWidth == FTextWidth) return;
  FTextWidth = aWidth;
  InvalidateAll();
}

void TZVEditorLayout::InvalidateAll() {
  // SignatureOf never answers 0, so no block matches and Update makes them all anew, with
  // estimated heights.
  for (auto& block : FBlocks) block->Signature = 0;
  Update();
}

bool TZVEditorLayout::ShowsHiddenText() const {
  return FControl.Options().Contains(TZVOption::zvoShowHiddenText);
}

// True when hidden text is not shown and every item of the block is hidden; an empty range is not
// left out.
bool TZVEditorLayout::BlockLeftOut(int aIndex) const {
  if (ShowsHiddenText()) return false;
  const TZVViewBlock& b = *FBlocks.at(size_t(aIndex));
  for (int i = b.FirstItem; i < b.EndItem; ++i)
    if (!FControl.RVData().IsHiddenItem(i)) return false;
  return b.EndItem > b.FirstItem;
}

std::uint64_t TZVEditorLayout::SignatureOf(int aFirstItem, int aEndItem) {
  TSignature sig;
  // The first block has no space above it.
  sig.Add(std::uint64_t(aFirstItem == 0) | std::uint64_t(ShowsHiddenText()) << 1);
  AddItems(sig, FControl.RVData(), *FControl.Style(), aFirstItem, aEndItem);
  return sig.H == 0 ? 1 : sig.H;
}

// A rough height until LayOut runs. At width 700, 250 characters make 1750 / 700 = 2.5, so 3 lines
// and 3 * 18 + 6 = 60. An object counts as one character; a table goes by its rows.
double TZVEditorLayout::EstimatedHeight(const TZVViewBlock& aBlock) const {
  TCustomZVData& data = FControl.RVData();
  int chars = 0;
  for (int i = aBlock.FirstItem; i < aBlock.EndItem; ++i) {
    TCustomZVItemInfo* item = data.GetItem(i);
    if (item->StyleNo == zvsTable) return 22.0 * std::max(1, static_cast<TZVTableItemInfo*>(item)->RowCount());
    chars += item->IsTextItem() ? int(item->ItemText.size()) : 1;
  }
  const double lines = std::max(1.0, std::ceil(chars * 7.0 / FTextWidth));
  return lines * 18 + 6;
}

// Answers the number of new blocks. Two changes far apart renew everything between them as well.
int TZVEditorLayout::Update() {
  TCustomZVData& data = FControl.RVData();
  std::vector<std::pair<int, int>> ranges;
  // Item 0 starts a block whatever its SameAsPrev says, so ranges.back() exists when it is needed.
  for (int i = 0; i < data.ItemCount(); ++i)
    if (i == 0 || !data.GetItem(i)->SameAsPrev()) ranges.emplace_back(i, i + 1);
    else ranges.back().second = i + 1;
  std::vector<std::uint64_t> sigs;
  sigs.reserve(ranges.size());
  for (const auto& [first, end] : ranges) sigs.push_back(SignatureOf(first, end));

  // Unchanged blocks at both ends are kept; the ones between are new.
  std::vector<std::unique_ptr<TZVViewBlock>> old = std::move(FBlocks);
  const size_t oldCount = old.size();
  const size_t newCount = ranges.size();
  size_t prefix = 0;
  while (prefix < oldCount && prefix < newCount && old[prefix]->Signature == sigs[prefix]) ++prefix;
  size_t suffix = 0;
  // The prefix is taken off both counts so that no block is claimed from both ends and moved
  // twice.
  while (suffix < oldCount - prefix && suffix < newCount - prefix &&
         old[oldCount - 1 - suffix]->Signature == sigs[newCount - 1 - suffix])
    ++suffix;

  FBlocks.clear();
  FBlocks.reserve(newCount);
  int fresh = 0;
  // The kept tail is counted from the end: with 5 old and 6 new blocks, new block 5 takes old[5 -
  // (6 - 5)], the old last one.
  for (size_t k = 0; k < newCount; ++k) {
    std::unique_ptr<TZVViewBlock> block;
    if (k < prefix) block = std::move(old[k]);
    else if (k >= newCount - suffix) block = std::move(old[oldCount - (newCount - k)]);
    else {
      block = std::make_unique<TZVViewBlock>();
      block->Signature = sigs[k];
      ++fresh;
    }
    // Kept blocks get new ranges too, since items inserted or removed before them shift their
    // numbers.
    block->FirstItem = ranges[k].first;
    block->EndItem = ranges[k].second;
    FBlocks.push_back(std::move(block));
  }
  std::vector<double> heights;
  heights.reserve(newCount);
  FPending = 0;
  for (auto& block : FBlocks) {
    if (!block->Laid) {
      block->Height = EstimatedHeight(*block);
      ++FPending;
    }
    heights.push_back(block->Height);
  }
  FHeights.Assign(heights);
  // New blocks may stand anywhere, so the search for pending ones starts over.
  FNextPending = 0;
  return fresh;
}

// Formats one block whether or not it was laid before, and leaves it with a Table, a Paragraph or,
// for an empty flow, neither.
void TZVEditorLayout::LayOut(int aIndex) {
  TZVViewBlock& b = *FBlocks[size_t(aIndex)];
  TCustomZVData& data = FControl.RVData();
  const TZVStyle& style = *FControl.Style();
  vlx::doclayout::TZVLayoutAdapter adapter(kViewPixelsPerInch, ShowsHiddenText()
                                                                   ? vlx::doclayout::TZVHiddenText::htMarked
                                                                   : vlx::doclayout::TZVHiddenText::htLeftOut);
  b.Flow = adapter.BuildFlow(data, style, b.FirstItem, b.EndItem);
  b.Keys = adapter.Keys();
  // Update may move FirstItem later without a new layout; this keeps the number the flow was built
  // with.
  b.BuiltFirstItem = b.FirstItem;
  b.Paragraph.reset();
  b.Table.reset();
  b.Leading = 0;
  double height = 0;
  if (b.Flow->Blocks.empty()) {
    height = 0;
  } else if (const TLayoutBlock& lb = b.Flow->Blocks.front(); lb.Kind == TLayoutBlock::bkTable && lb.Table) {
    b.Table = std::make_unique<vlx::layout::TLayoutDocument>(b.Flow, FTextWidth, kViewPixelsPerInch);
    // Formats to the end; the pages are then stacked into one height, as Paint stacks them.
    while (b.Table->FormatNextPage(kUnboundedPage)) {
    }
    for (int p = 0; p < b.Table->PageCount(); ++p) height += b.Table->Page(p).Height;
  } else {
    // An empty paragraph is as high as its text style's font.
    vlx::canvas::TZVCanvasFont font;
    TCustomZVItemInfo* first = data.GetItem(b.FirstItem);
    if (first->IsTextItem()) {
      const int styleNo = data.GetActualStyle(first);
      // A style number out of range leaves the default font.
      if (styleNo >= 0 && styleNo < style.TextStyles().Count())
        font = vlx::doclayout::TZVLayoutAdapter::CanvasFont(style.TextStyles()[styleNo]);
    }
    b.Paragraph = std::make_unique<vlx::layout::TFormattedParagraph>(
        vlx::layout::FormatParagraph(lb, FTextWidth, FMeasure, font));
    // Whether the block is the first decides the space above, which is why SignatureOf includes
    // it.
    b.Leading = (b.FirstItem > 0 ? lb.Style.SpaceBefore : 0) + BorderAbove(lb.Style);
    height = b.Leading + BorderBelow(lb.Style) + lb.Style.SpaceAfter;
    for (const auto& line : b.Paragraph->Lines) height += line.Height;
    if (BlockLeftOut(aIndex)) {
      // Its one empty line stays for the geometry, of no height.
      for (auto& line : b.Paragraph->Lines) line.Ascent = line.Descent = line.Height = 0;
      b.Leading = height = 0;
    }
  }
  b.Height = height;
  // Laying a block again must not count it off twice.
  if (!b.Laid) --FPending;
  b.Laid = true;
  ++FFormatted;
  FHeights.Set(aIndex, height);
}

void TZVEditorLayout::EnsureLaid(double aTop, double aBottom) {
  // BlockTop is read anew each time: a block estimated at 80 that comes out at 20 pulls later ones
  // into the band.
  for (int b = std::max(0, BlockAt(aTop)); b < BlockCount() && BlockTop(b) < aBottom; ++b)
    if (!FBlocks[size_t(b)]->Laid) LayOut(b);
}

// Answers how much the blocks above the anchor grew (negative when they shrank), so a caller can
// shift its scroll position by it. Blocks already laid do not count towards aMaxBlocks.
double TZVEditorLayout::LayOutPending(int aMaxBlocks, double aAnchorY, bool* aDone) {
  double grown = 0;
  int laid = 0;
  // The block at the anchor stays the anchor while the blocks before it change height.
  const int anchor = BlockAt(aAnchorY);
  while (FPending > 0 && laid < aMaxBlocks && FNextPending < BlockCount()) {
    const int b = FNextPending++;
    if (FBlocks[size_t(b)]->Laid) continue;
    const bool above = b < anchor;
    const double before = FBlocks[size_t(b)]->Height;
    LayOut(b);
    if (above) grown += FBlocks[size_t(b)]->Height - before;
    ++laid;
  }
  if (FNextPending >= BlockCount()) FNextPending = 0;
  if (aDone) *aDone = FPending == 0;
  return grown;
}

int TZVEditorLayout::BlockOfItem(int aItemNo) const {
  // Finds the first block starting after the item; the one before it is the candidate. With blocks
  // starting at 0, 3 and 5, item 4 gives index 1. Numbers before the first or past the last item
  // give -1.
  auto it = std::upper_bound(FBlocks.begin(), FBlocks.end(), aItemNo,
                             [](int aItem, const std::unique_ptr<TZVViewBlock>& aBlock) {
                               return aItem < aBlock->FirstItem;
                             });
  if (it == FBlocks.begin()) return -1;
  const int index = int(it - FBlocks.begin()) - 1;
  return aItemNo < FBlocks[size_t(index)]->EndItem ? index : -1;
}

void TZVEditorLayout::Paint(vlx::canvas::IZVCanvas& aCanvas, const QRectF& aRect, double aLeft) {
  EnsureLaid(aRect.top(), aRect.bottom());
  const vlx::layout::TLayoutDrawContext context{1, 1, false};
  for (int b = std::max(0, BlockAt(aRect.top())); b < BlockCount(); ++b) {
    const double top = BlockTop(b);
    if (top >= aRect.bottom()) break;
    const TZVViewBlock& block = *FBlocks[size_t(b)];
    if (!block.Laid || block.Flow->Blocks.empty() || (block.Paragraph && block.Height <= 0)) continue;
    const TLayoutBlock& lb = block.Flow->Blocks.front();
    if (block.Table) {
      double y = top;
      for (int p = 0; p < block.Table->PageCount(); ++p) {
        const double h = block.Table->Page(p).Height;
        // Page counts from 0, DrawPage from 1.
        if (y + h > aRect.top() && y < aRect.bottom()) block.Table->DrawPage(p + 1, aCanvas, aLeft, y, h, false);
        y += h;
      }
      continue;
    }
    if (!block.Paragraph) continue;
    // Only the exposed lines; the box starts at the first of them.
    const auto& lines = block.Paragraph->Lines;
    vlx::layout::TPlacedBox box;
    box.Block = 0;
    double y = top + block.Leading;
    int first = 0;
    // Stops at the last line at the latest, so a band that shows just the space below the text
    // still gets a line and the box's end.
    while (first + 1 < int(lines.size()) && y + lines[size_t(first)].Height <= aRect.top())
      y += lines[size_t(first++)].Height;
    int last = first;
    double h = 0;
    while (last < int(lines.size()) && y + h < aRect.bottom()) h += lines[size_t(last++)].Height;
    // With top 0, leading 10, five lines of 20 and a band from 35 to 60, the first line ends at 30
    // and is skipped: First 1, Last 3, Y 30, Height 40. Leading and the space below count only
    // with the first and the last line.
    box.First = first;
    box.Last = last;
    box.Leading = first == 0 ? block.Leading : 0;
    box.Y = first == 0 ? 0 : y - top;
    box.Height = box.Leading + h + (last == int(lines.size()) ? BorderBelow(lb.Style) + lb.Style.SpaceAfter : 0);
    vlx::layout::DrawParagraphBox(lb, *block.Paragraph, box, aCanvas, aLeft, top, FTextWidth, FMeasure, context);
  }
}

}  // namespace vlx::app
