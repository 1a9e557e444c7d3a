/*
 * Lays a document out as pages of one width, draws those pages with their headers and footers, and
 * describes a page as item ranges and table parts for a page save. Init builds the flow and an
 * empty layout, each FormatNextPage call then adds a page, and drawing, page lookup and
 * GetPageSave work on the pages made so far. The layout speaks of content by key, an index into
 * the adapter's key table that leads back to a document and item. Table parts and cell copies are
 * made on demand, shared between calls, and dropped by Init and Clear.
 */
#include "document/layout/zvreporthelper.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"

namespace vlx::doclayout {

using namespace vlx::model;

namespace {

// A header or footer is one page this tall.
constexpr int kWholeHeight = 2147483647;

}  // namespace

// The document takes the style sheet's pointer while the members are being initialized, so
// FOwnStyle must stay declared before FOwnData. The same order destroys the document before its
// style sheet.
TZVReportHelper::TZVReportHelper()
    : FOwnStyle(std::make_unique<TZVStyle>()), FOwnData(std::make_unique<TZVRootData>(FOwnStyle.get())) {
  FData = FOwnData.get();
}

// Both own pointers stay empty here, which is how Clear knows to leave the document's content
// alone.
TZVReportHelper::TZVReportHelper(TCustomZVData& aData) : FData(&aData) {}

TZVReportHelper::~TZVReportHelper() = default;

void TZVReportHelper::Init(vlx::canvas::IZVCanvas& aCanvas, int aPageWidth) {
  // Parts and copies are filed under page and block numbers of the old layout, so they would
  // answer wrongly for the new one.
  FParts.clear();
  FCellCopies.clear();
  FAdapter = std::make_unique<TZVLayoutAdapter>(aCanvas.PixelsPerInch());
  FLayout.reset();
  TZVStyle* style = FData->GetZVStyle();
  // With no style sheet the old layout is already gone and none replaces it: the page count is 0
  // and FormatNextPage returns false.
  if (!style) return;
  auto flow = FAdapter->BuildFlow(*FData, *style);
  // A width of 0 or less is laid out as 1 pixel. DrawDecoration clamps the same way when it
  // compares widths, so the two must change together.
  FLayout = std::make_unique<vlx::layout::TLayoutDocument>(flow, std::max(1, aPageWidth), aCanvas.PixelsPerInch(),
                                                           LayoutThreads);
}

bool TZVReportHelper::FormatNextPage(int aMaxHeight) {
  return FLayout && FLayout->FormatNextPage(std::max(1, aMaxHeight));
}

int TZVReportHelper::GetPagesCount() const { return FLayout ? FLayout->PageCount() : 0; }

// An item without a key in the flow gives -1 before the layout is asked.
int TZVReportHelper::GetPageNo(const TCustomZVData* aData, int aItemNo, int aOffsetInItem) const {
  if (!FLayout || !FAdapter) return -1;
  const int key = FAdapter->KeyOf(aData, aItemNo);
  return key < 0 ? -1 : FLayout->PageOfKey(key, aOffsetInItem);
}

void TZVReportHelper::DrawPage(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview,
                               int aHeight, int aFieldPageNo, int aFieldPageCount) {
  if (!FLayout || aPageNo < 1 || aPageNo > FLayout->PageCount()) return;
  // The fill covers the page width but only aHeight, the part being drawn, and has to come before
  // the content.
  if (!TransparentBackground) {
    aCanvas.SetBrush(0xFFFFFF, vlx::canvas::TZVBrushStyle::bsSolid);
    aCanvas.FillRect(QRectF(aLeft, aTop, FLayout->PageWidth(), aHeight));
  }
  const auto& keys = FAdapter->Keys();
  // A key outside the table, such as -1, raises no event. toAlignedRect grows the rectangle to
  // whole pixels: edges 10.4 and 20.2 become 10 and 21, so no part of the link falls outside.
  auto onLink = [&](int aKey, const QRectF& aRect) {
    if (!OnDrawHyperlink || aKey < 0 || aKey >= int(keys.size())) return;
    OnDrawHyperlink(*this, *keys[size_t(aKey)].Data, keys[size_t(aKey)].ItemNo, aRect.toAlignedRect());
  };
  auto onCheckpoint = [&](int aKey, const QString&, double aX, double aY) {
    if (!OnDrawCheckpoint || aKey < 0 || aKey >= int(keys.size())) return;
    const TZVLayoutKey& k = keys[size_t(aKey)];
    const TZVCPInfo* cp = k.Data->GetItem(k.ItemNo)->Checkpoint;
    // Only checkpoints that ask for the event.
    if (!cp || !cp->RaiseEvent) return;
    OnDrawCheckpoint(*this, *k.Data, k.ItemNo, int(std::lround(aX)), int(std::lround(aY)));
  };
  FLayout->DrawPage(aPageNo, aCanvas, aLeft, aTop, aHeight, aPreview, onLink, onCheckpoint, aFieldPageNo,
                    aFieldPageCount);
}

void TZVReportHelper::DrawPageAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, bool aPreview,
                                 int aHeight) {
  DrawPage(aLeft, aTop, aPageNo, aCanvas, aPreview, aHeight, 0, 0);
}

// The layout and the keys, which name items by document and number, go before the own document is
// emptied.
void TZVReportHelper::Clear() {
  FParts.clear();
  FCellCopies.clear();
  FLayout.reset();
  FAdapter.reset();
  if (FOwnData) FOwnData->Clear();
}

// The type is used directly as the index into three slots. The helper is not owned and must
// outlive its use here; nullptr takes the header away again.
void TZVReportHelper::SetHeader(TZVReportHelper* aHelper, TZVHFType aType) { FHeaders[int(aType)] = aHelper; }

void TZVReportHelper::SetFooter(TZVReportHelper* aHelper, TZVHFType aType) { FFooters[int(aType)] = aHelper; }

namespace {

// Page 1 takes the first-page helper, page 4 the even one and page 3 the normal one. A special
// helper that is not set falls back to the normal one, which may itself be nullptr, and then
// nothing is drawn.
TZVReportHelper* Pick(TZVReportHelper* const aHelpers[3], int aPageNo) {
  if (aPageNo == 1 && aHelpers[int(TZVHFType::zvhftFirstPage)]) return aHelpers[int(TZVHFType::zvhftFirstPage)];
  if (aPageNo % 2 == 0 && aHelpers[int(TZVHFType::zvhftEvenPages)]) return aHelpers[int(TZVHFType::zvhftEvenPages)];
  return aHelpers[int(TZVHFType::zvhftNormal)];
}

}  // namespace

TZVReportHelper* TZVReportHelper::HeaderFor(int aPageNo) const { return Pick(FHeaders, aPageNo); }

TZVReportHelper* TZVReportHelper::FooterFor(int aPageNo) const { return Pick(FFooters, aPageNo); }

void TZVReportHelper::DrawDecoration(TZVReportHelper* aHelper, int aLeft, int aTop, int aPageNo,
                                     vlx::canvas::IZVCanvas& aCanvas, int aWidth, int aHeight) {
  if (!aHelper) return;
  // The layout is kept from page to page and made again only for another width.
  if (!aHelper->FLayout || aHelper->FLayout->PageWidth() != std::max(1, aWidth)) {
    aHelper->Init(aCanvas, aWidth);
    // Runs the helper to its end; with the largest int as height the content fits on the page 1
    // drawn below.
    while (aHelper->FormatNextPage(kWholeHeight)) {}
  }
  // Page fields get the report's page number and its count of pages formatted so far, so the
  // report has to be formatted to its end before headers can show the final total.
  aHelper->DrawPage(aLeft, aTop, 1, aCanvas, false, aHeight, aPageNo, GetPagesCount());
}

void TZVReportHelper::DrawHeaderAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth,
                                   int aHeight) {
  DrawDecoration(HeaderFor(aPageNo), aLeft, aTop, aPageNo, aCanvas, aWidth, aHeight);
}

void TZVReportHelper::DrawFooterAt(int aLeft, int aTop, int aPageNo, vlx::canvas::IZVCanvas& aCanvas, int aWidth,
                                   int aHeight) {
  DrawDecoration(FooterFor(aPageNo), aLeft, aTop, aPageNo, aCanvas, aWidth, aHeight);
}

// --- pages as the ZVF page save takes them ---

namespace {

using vlx::layout::TFormattedTable;
using vlx::layout::TLayoutBlock;
using vlx::layout::TLayoutDocument;
using vlx::layout::TLayoutLine;
using vlx::layout::TPlacedBox;

// Before the character at Offs of item ItemNo (text offsets from 1; 0 before a non-text item).
struct TDocPos {
  TCustomZVData* Data = nullptr;
  int ItemNo = 0;
  int Offs = 0;
};

int FirstOffs(TCustomZVData& aData, int aItemNo) { return aData.GetItem(aItemNo)->IsTextItem() ? 1 : 0; }

// A block's key names its first item, so the block starts before that item's first character.
TDocPos BlockStart(const TLayoutBlock& aBlock, const std::vector<TZVLayoutKey>& aKeys) {
  const TZVLayoutKey& k = aKeys[size_t(aBlock.Key)];
  return {k.Data, k.ItemNo, FirstOffs(*k.Data, k.ItemNo)};
}

// Where a line starts: its first piece in logical order; a block's first line at the block.
TDocPos LineStart(const TLayoutBlock& aBlock, const TLayoutLine& aLine, bool aFirstLine,
                  const std::vector<TZVLayoutKey>& aKeys) {
  const TDocPos start = BlockStart(aBlock, aKeys);
  if (aFirstLine) return start;
  const vlx::layout::TLinePiece* first = nullptr;
  for (const auto& piece : aLine.Pieces)
    if (!first || piece.Run < first->Run || (piece.Run == first->Run && piece.Start < first->Start)) first = &piece;
  // A line without pieces, or with a run that has no key, falls back to the start of the block.
  if (!first || first->Run < 0 || first->Run >= int(aBlock.Runs.size())) return start;
  const vlx::layout::TLayoutRun& run = aBlock.Runs[size_t(first->Run)];
  if (run.Key < 0 || run.Key >= int(aKeys.size())) return start;
  const TZVLayoutKey& k = aKeys[size_t(run.Key)];
  // KeyOffset is where the run begins in its item and Start where the piece begins in the run,
  // both from 0. A run 10 characters in with a piece 5 characters further gives offset 16, as text
  // offsets count from 1.
  return {k.Data, k.ItemNo, k.Data->GetItem(k.ItemNo)->IsTextItem() ? run.KeyOffset + first->Start + 1 : 0};
}

// The range's end just before aPos: at an item's start, the end of the item before.
void EndBefore(const TDocPos& aPos, int& aItemNo, int& aOffs) {
  // A position inside an item stays as it is: item 5 at offset 7 ends there. Item 5 at its first
  // offset becomes the end of item 4. Item 0 has no item before it and keeps its position.
  if (aPos.Offs > FirstOffs(*aPos.Data, aPos.ItemNo) || aPos.ItemNo == 0) {
    aItemNo = aPos.ItemNo;
    aOffs = aPos.Offs;
    return;
  }
  aItemNo = aPos.ItemNo - 1;
  aOffs = aPos.Data->GetOffsAfterItem(aItemNo);
}

// The last item of block aBlock of aFlow, whose blocks hold the items of one document in order.
int LastItemOfBlock(const vlx::layout::TLayoutFlow& aFlow, int aBlock, const std::vector<TZVLayoutKey>& aKeys) {
  const TZVLayoutKey& k = aKeys[size_t(aFlow.Blocks[size_t(aBlock)].Key)];
  // The next block's first item less one: with blocks starting at items 0, 3 and 7, block 1 ends
  // at item 6. The last block runs to the end of the document.
  if (aBlock + 1 < int(aFlow.Blocks.size())) return aKeys[size_t(aFlow.Blocks[size_t(aBlock) + 1].Key)].ItemNo - 1;
  return k.Data->ItemCount() - 1;
}

// Heading rows repeated at the top of a page are skipped, since they would pass for the page's
// first row. A negative aBlock takes the boxes of all blocks.
std::vector<const TPlacedBox*> BodyBoxes(const vlx::layout::TLayoutPage& aPage, int aBlock = -1) {
  std::vector<const TPlacedBox*> boxes;
  for (const TPlacedBox& box : aPage.Boxes)
    if (!box.RepeatedHeading && (aBlock < 0 || box.Block == aBlock)) boxes.push_back(&box);
  return boxes;
}

// The index among the row's cells of the cell at aRow, aCol of the model (the layout lists a row's
// cells in column order); -1 when the position holds none.
int CellIndex(TZVTableItemInfo& aTable, int aRow, int aCol) {
  if (!aTable.Cells(aRow, aCol)) return -1;
  int index = 0;
  // Positions without a cell are not counted: in a row with cells in columns 0, 2 and 3, column 2
  // has index 1.
  for (int c = 0; c < aCol; ++c)
    if (aTable.Cells(aRow, c)) ++index;
  return index;
}

// A cell of a row that a page cuts: its content on each page the row is on.
class TPrintedCell : public TCellPtblZVData {
 public:
  explicit TPrintedCell(TCustomZVData& aCell) : FCell(aCell) {}
  // Entry 0 is page 1. An empty entry means the cell has no lines on that page, and nothing is
  // written for it.
  std::vector<std::optional<TZVPageSave>> Pages;
  void SavePageToStream(vlx::rtl::TStream& aStream, int aPage) override {
    if (aPage < 1 || aPage > int(Pages.size()) || !Pages[size_t(aPage) - 1]) return;
    FCell.SaveAsZVF(aStream, &*Pages[size_t(aPage) - 1]);
  }

 private:
  // The cell is read when the page is saved, so the ranges fit only while its content is
  // unchanged.
  TCustomZVData& FCell;
};

}  // namespace

// The range starts at the page's first body box and ends at its last. Either may be a table or a
// paragraph, and both ends may lie in the same table, in which case they share one cached part.
bool TZVReportHelper::GetPageSave(int aPageNo, TZVPageSave& aPage) {
  if (!FLayout || !FAdapter || aPageNo < 1 || aPageNo > FLayout->PageCount()) return false;
  const std::vector<const TPlacedBox*> boxes = BodyBoxes(FLayout->Page(aPageNo - 1));
  if (boxes.empty()) return false;
  const auto& flow = FLayout->Flow();
  const auto& keys = FAdapter->Keys();
  aPage = TZVPageSave();
  const TPlacedBox& first = *boxes.front();
  const TLayoutBlock& firstBlock = flow.Blocks[size_t(first.Block)];
  if (const TFormattedTable* table = FLayout->FormattedTable(first.Block)) {
    (void)table;
    aPage.StartItemNo = keys[size_t(firstBlock.Key)].ItemNo;
    aPage.StartOffs = 0;
    const bool whole = first.Row == 0 && std::all_of(first.CellFirst.begin(), first.CellFirst.end(),
                                                      [](int aLine) { return aLine == 0; });
    if (!whole) aPage.StartPart = TablePart(aPageNo, first.Block);
  } else {
    const auto& lines = FLayout->FormattedParagraph(first.Block)->Lines;
    const TDocPos pos = LineStart(firstBlock, lines[size_t(first.First)], first.First == 0, keys);
    aPage.StartItemNo = pos.ItemNo;
    aPage.StartOffs = pos.Offs;
  }
  const TPlacedBox& last = *boxes.back();
  const TLayoutBlock& lastBlock = flow.Blocks[size_t(last.Block)];
  if (const TFormattedTable* table = FLayout->FormattedTable(last.Block)) {
    aPage.EndItemNo = keys[size_t(lastBlock.Key)].ItemNo;
    aPage.EndOffs = 1;
    // CellLast is one past the last line shown. A cell of 8 lines with CellLast 5 goes on to the
    // next page, so the table is cut even when this is its last row.
    bool whole = last.Row == int(table->Rows.size()) - 1;
    for (size_t c = 0; whole && c < last.CellLast.size(); ++c)
      whole = last.CellLast[c] >= int(table->Rows[size_t(last.Row)][c].Lines.size());
    if (!whole) aPage.EndPart = TablePart(aPageNo, last.Block);
  } else {
    const auto& lines = FLayout->FormattedParagraph(last.Block)->Lines;
    if (last.Last >= int(lines.size())) {
      aPage.EndItemNo = LastItemOfBlock(flow, last.Block, keys);
      aPage.EndOffs = FData->GetOffsAfterItem(aPage.EndItemNo);
    } else {
      // The page ends where the first line of the next one starts.
      EndBefore(LineStart(lastBlock, lines[size_t(last.Last)], false, keys), aPage.EndItemNo, aPage.EndOffs);
    }
  }
  return true;
}

const TZVTablePrintPart* TZVReportHelper::TablePart(int aPageNo, int aBlock) {
  // References into a map stay valid as it grows, and an empty part is stored too, so a repeated
  // question gets the same pointer.
  auto& slot = FParts[{aPageNo, aBlock}];
  if (slot) return slot.get();
  const TLayoutBlock& block = FLayout->Flow().Blocks[size_t(aBlock)];
  const TZVLayoutKey& key = FAdapter->Keys()[size_t(block.Key)];
  auto* table = dynamic_cast<TZVTableItemInfo*>(key.Data->GetItem(key.ItemNo));
  const TFormattedTable* formatted = FLayout->FormattedTable(aBlock);
  const std::vector<const TPlacedBox*> rows = BodyBoxes(FLayout->Page(aPageNo - 1), aBlock);
  auto part = std::make_unique<TZVTablePrintPart>();
  if (!table || !formatted || rows.empty()) return (slot = std::move(part)).get();
  part->FirstRow = rows.front()->Row;
  part->RowCount = rows.back()->Row - part->FirstRow + 1;
  const TPlacedBox& top = *rows.front();
  // The pages the first row was on before this one give the cell pages it continues.
  int before = 0;
  // A first row that was already on two earlier pages gives 2, so its cut cells continue at cell
  // page 3. That number matches the order in which CellCopy fills Pages.
  for (int p = 1; p < aPageNo; ++p)
    for (const TPlacedBox* box : BodyBoxes(FLayout->Page(p - 1), aBlock))
      if (box->Row == top.Row) ++before;
  if (std::any_of(top.CellFirst.begin(), top.CellFirst.end(), [](int aLine) { return aLine > 0; })) {
    // Columns whose cell starts on this page, or that hold no cell, keep 1.
    part->TopCutLine.assign(size_t(table->ColCount()), 1);
    for (int c = 0; c < table->ColCount(); ++c) {
      const int index = CellIndex(*table, top.Row, c);
      if (index >= 0 && index < int(top.CellFirst.size()) && top.CellFirst[size_t(index)] > 0)
        part->TopCutLine[size_t(c)] = before + 1;
    }
  }
  part->CellCopy = [this, aBlock](int aRow, int aCol) { return CellCopy(aBlock, aRow, aCol); };
  const std::vector<double>& x = formatted->ColumnX;
  // Each width is rounded by itself: edges 0, 100.4 and 200.8 give 100 and 100, while the table
  // width is rounded once, from the last edge plus the border.
  for (size_t c = 0; c + 1 < x.size(); ++c) part->ColWidths.push_back(int(std::lround(x[c + 1] - x[c])));
  part->TableWidth = x.empty() ? 0 : int(std::lround(x.back() + formatted->BorderWidth));
  return (slot = std::move(part)).get();
}

TCellPtblZVData* TZVReportHelper::CellCopy(int aBlock, int aRow, int aCol) {
  const auto id = std::make_tuple(aBlock, aRow, aCol);
  if (const auto found = FCellCopies.find(id); found != FCellCopies.end()) return found->second.get();
  // The slot exists before the checks, so a nullptr answer is remembered as well and the pages are
  // not searched again.
  std::unique_ptr<TCellPtblZVData>& slot = FCellCopies[id];
  const TLayoutBlock& block = FLayout->Flow().Blocks[size_t(aBlock)];
  const TZVLayoutKey& key = FAdapter->Keys()[size_t(block.Key)];
  auto* table = dynamic_cast<TZVTableItemInfo*>(key.Data->GetItem(key.ItemNo));
  const TFormattedTable* formatted = FLayout->FormattedTable(aBlock);
  const int index = table ? CellIndex(*table, aRow, aCol) : -1;
  if (index < 0 || !formatted || !block.Table || aRow >= int(formatted->Rows.size()) ||
      index >= int(formatted->Rows[size_t(aRow)].size()))
    return nullptr;
  // Only a row that pages cut has copies; a whole row saves its cells whole.
  std::vector<const TPlacedBox*> pieces;
  // Looks only at pages formatted so far and the answer is kept, so all pages should be formatted
  // before the first save.
  for (int p = 1; p <= FLayout->PageCount(); ++p)
    for (const TPlacedBox* box : BodyBoxes(FLayout->Page(p - 1), aBlock))
      if (box->Row == aRow) pieces.push_back(box);
  if (pieces.size() < 2) return nullptr;
  TCustomZVData* cell = table->Cells(aRow, aCol);
  const auto& lines = formatted->Rows[size_t(aRow)][size_t(index)];
  const auto& cellFlow = block.Table->Rows[size_t(aRow)].Cells[size_t(index)].Flow;
  if (!cell || !cellFlow || cell->ItemCount() == 0) return nullptr;
  const auto& keys = FAdapter->Keys();
  auto position = [&](int aLine) {
    const TLayoutBlock& b = cellFlow->Blocks[size_t(lines.LineBlock[size_t(aLine)])];
    const bool firstOfBlock = aLine == 0 || lines.LineBlock[size_t(aLine) - 1] != lines.LineBlock[size_t(aLine)];
    if (lines.LineTable[size_t(aLine)]) return BlockStart(b, keys);
    return LineStart(b, *lines.Lines[size_t(aLine)], firstOfBlock, keys);
  };
  auto copy = std::make_unique<TPrintedCell>(*cell);
  const int count = int(lines.Lines.size());
  for (const TPlacedBox* box : pieces) {
    const int from = box->CellFirst[size_t(index)], to = box->CellLast[size_t(index)];
    // The empty entry keeps Pages in step with the pages the row is on.
    if (from >= to || from >= count) {
      copy->Pages.emplace_back();
      continue;
    }
    TZVPageSave page;
    const TDocPos start = position(from);
    page.StartItemNo = start.ItemNo;
    page.StartOffs = start.Offs;
    if (to >= count) {
      page.EndItemNo = cell->ItemCount() - 1;
      page.EndOffs = cell->GetOffsAfterItem(page.EndItemNo);
    } else {
      EndBefore(position(to), page.EndItemNo, page.EndOffs);
    }
    copy->Pages.push_back(page);
  }
  slot = std::move(copy);
  return slot.get();
}

}  // namespace vlx::doclayout
