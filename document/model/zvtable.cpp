// The table model: defaults, colours, cells as sub-documents, the grid's rows, heading and split
// rows, backgrounds, the life cycle in a document, styles, units and the layout seam.
#include "document/model/zvtable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>

#include "document/model/zvdata_p.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

namespace {

// Indexed by the ordinal of TZVTableColorProperty, so the names must stay in the order of that
// enumeration.
const char* const kColorNames[ZVTableColorCount] = {"Color",
                                                    "BorderColor",
                                                    "BorderLightColor",
                                                    "CellBorderColor",
                                                    "CellBorderLightColor",
                                                    "HeadingRowColor",
                                                    "LastRowColor",
                                                    "OddRowsColor",
                                                    "EvenRowsColor",
                                                    "FirstColumnColor",
                                                    "LastColumnColor",
                                                    "OddColumnsColor",
                                                    "EvenColumnsColor",
                                                    "VRuleColor",
                                                    "HRuleColor",
                                                    "CellOverrideColor"};

// A document without an editor answers with the shared null host, so comparing addresses tells
// whether an editor is attached. A null document counts as having none.
bool IsEditorDocument(TCustomZVData* aData) { return aData && &aData->EditorHost() != &NullEditorHost(); }

// The model's own layout: the table width from BestWidth, else the document width; columns from the
// cells' BestWidth (lengths first, then percentages of the rest); the columns left share what remains.
class TModelTableFormatter : public IZVTableFormatter {
 public:
  // Works in passes: table width, fixed columns, percentage columns, free columns, then positions.
  // With a width of 600, one column of 100 pixels, one of -50 and one unset, 500 remain after the
  // fixed one; the second takes 250 and the third the last 250.
  void Format(TZVTableItemInfo& aTable, TCustomZVData& aData, int aDocWidth) override {
    const TZVStyle* style = aData.GetZVStyle();
    // Without a style sheet there is nothing to convert with, and lengths are taken as pixels.
    auto px = [style](TZVStyleLength v) { return style ? style->GetAsHTMLPixels(v) : v; };
    const int cols = aTable.ColCount();
    int width = aDocWidth > 0 ? aDocWidth : 600;
    // A positive BestWidth is a length and a negative one a percentage of the document width,
    // capped at 100: -50 in 800 pixels gives 400. Zero keeps the document width.
    if (aTable.FBestWidth > 0) width = px(aTable.FBestWidth);
    else if (aTable.FBestWidth < 0) width = std::max(1, width * std::min(100, -aTable.FBestWidth) / 100);
    std::vector<int> w(static_cast<std::size_t>(cols), 0);
    std::vector<int> pct(static_cast<std::size_t>(cols), 0);
    for (int r = 0; r < aTable.RowCount(); ++r)
      for (int c = 0; c < cols; ++c) {
        const TZVTableCellData* cell = aTable.Cells(r, c);
        // Cells spanning several columns do not say how their width is shared among them, so only
        // single-column cells set column widths.
        if (!cell || cell->ColSpan != 1) continue;
        auto i = static_cast<std::size_t>(c);
        // The widest request in a column wins, kept separately for lengths and percentages.
        if (cell->BestWidth > 0) w[i] = std::max(w[i], px(cell->BestWidth));
        else if (cell->BestWidth < 0) pct[i] = std::max(pct[i], -cell->BestWidth);
      }
    int used = 0;
    for (int c = 0; c < cols; ++c) used += w[static_cast<std::size_t>(c)];
    const int rest = std::max(0, width - used);
    int usedPct = 0;
    for (int c = 0; c < cols; ++c) {
      auto i = static_cast<std::size_t>(c);
      // A fixed length beats a percentage in the same column. The result is at least 1, because 0
      // still marks a column without a width in the next pass.
      if (w[i] == 0 && pct[i] > 0) {
        w[i] = std::max(1, rest * pct[i] / 100);
        usedPct += w[i];
      }
    }
    int free = 0;
    for (int c = 0; c < cols; ++c)
      if (w[static_cast<std::size_t>(c)] == 0) ++free;
    if (free > 0) {
      // Integer division may leave a few pixels unused, and the lower bound of 1 keeps free
      // columns present when the others have used up the width.
      const int share = std::max(1, (rest - usedPct) / free);
      for (int c = 0; c < cols; ++c)
        if (w[static_cast<std::size_t>(c)] == 0) w[static_cast<std::size_t>(c)] = share;
    }
    // The old layout is emptied first, since the loop below appends to the lists.
    TZVTableItemFormattingInfo& fmt = aTable.Fmt;
    fmt.Clear();
    int x = 0;
    for (int c = 0; c < cols; ++c) {
      fmt.ColStarts.Add(x);
      fmt.ColWidths.Add(w[static_cast<std::size_t>(c)]);
      x += w[static_cast<std::size_t>(c)];
    }
    fmt.FWidth = std::max(1, x);
    for (int r = 0; r < aTable.RowCount(); ++r)
      for (int c = 0; c < cols; ++c)
        if (TZVTableCellData* cell = aTable.Cells(r, c)) {
          // A span reaching past the right edge is cut at the last column. The width runs from the
          // cell's own start to the end of that column, which covers the columns in between.
          const int last = std::min(cols, c + cell->ColSpan) - 1;
          cell->Left = fmt.ColStarts.Get(c);
          cell->Width = fmt.ColStarts.Get(last) + fmt.ColWidths.Get(last) - cell->Left;
          // Heights need the fonts' layout; each row counts 10 pixels here.
          cell->Top = r * 10;
          cell->Height = std::min(cell->RowSpan, aTable.RowCount() - r) * 10;
        }
    fmt.FHeight = std::max(1, aTable.RowCount() * 10);
  }
};

// Null means the built-in formatter. The pointer is not owned, so whoever sets it keeps the object
// alive while it is in use.
IZVTableFormatter* gFormatter = nullptr;

}  // namespace

QString TableColorPropertyName(TZVTableColorProperty aColor) {
  return QString::fromLatin1(kColorNames[static_cast<int>(aColor)]);
}

// kTable gives each colour an index into kValues. BorderColor is ordinal 1, whose entry 2 selects
// clWindowText; the heading and band colours have entry 0 and so start as clNone. The override
// colour, ordinal 15, lies beyond the table and is answered separately.
TColor GetDefaultColorValue(TZVTableColorProperty aColor) {
  static const std::uint8_t kTable[15] = {1, 2, 3, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2};
  static const TColor kValues[4] = {clNone, clWindow, clWindowText, clBtnHighlight};
  const int i = static_cast<int>(aColor);
  return i > 14 ? clNone : kValues[kTable[i]];
}

// The array is read by ordinal, so a new undo type needs its name at the matching place.
QString UndoTypeName(TZVUndoType aType) {
  static const char* const kNames[] = {"zvutTable",
                                       "zvutTableRow",
                                       "zvutTableCell",
                                       "zvutTableInsertRows",
                                       "zvutTableInsertCols",
                                       "zvutTableDeleteRows",
                                       "zvutTableDeleteCols",
                                       "zvutTableMerge",
                                       "zvutTableSplit",
                                       "zvutDelete",
                                       "zvutPara",
                                       "zvutStyleNo",
                                       "zvutStyleTemplate"};
  return QString::fromLatin1(kNames[static_cast<int>(aType)]);
}

// The built-in formatter is made on first use and serves whenever none has been set.
IZVTableFormatter& TableFormatter() {
  static TModelTableFormatter own;
  return gFormatter ? *gFormatter : own;
}

// Passing null goes back to the built-in formatter. The global is written without a lock, so it
// must not be changed while another thread lays out tables.
void SetTableFormatter(IZVTableFormatter* aFormatter) { gFormatter = aFormatter; }

// Stores a clone, so the caller keeps its own graphic. A null or empty graphic removes the stored
// one.
void TZVBackground::AssignImage(const TZVGraphic* aGraphic) {
  if (!aGraphic || aGraphic->Empty()) {
    Holder.SetGraphic(nullptr);
    return;
  }
  Holder.SetGraphic(GlobalGraphicHandler().Clone(aGraphic));
}

// --- sub-documents of a list ---

TCustomZVData* TZVItemFormattedData::GetRootData() {
  TCustomZVData* p = GetParentData();
  return p ? p->GetRootData() : this;
}

TCustomZVData* TZVItemFormattedData::GetAbsoluteRootData() {
  TCustomZVData* p = GetParentData();
  return p ? p->GetAbsoluteRootData() : this;
}

// Flags cannot be set on a sub-document through this call, which always throws.
void TZVItemFormattedData::SetFlags(TZVFlags) {
  throw EZediVeruError(QStringLiteral("This method is not supported for TZVItemFormattedData"));
}

// Orders locations by row and then by column: row 1, column 5 comes before row 2, column 0. A
// location of another type compares as equal.
int TZVTableStoreSubZVData::Compare(const TZVStoreSubZVData& aStoreSub) const {
  const auto* o = dynamic_cast<const TZVTableStoreSubZVData*>(&aStoreSub);
  if (!o) return 0;
  if (Row != o->Row) return Row - o->Row;
  return Col - o->Col;
}

// --- cells ---

namespace {

// Blocks of one cell's size carved from chunks of 256, for every thread under one lock. A table
// of 100,000 cells makes and frees that many on each load, which the general heap does at several
// times the cost. A freed block serves the next cell; the chunks are kept for the program's life.
class TCellPool {
 public:
  // The cell size rounded up to the strictest fundamental alignment, so that blocks laid end to
  // end are aligned too. With an alignment of 16, a size of 100 would give 112.
  static constexpr std::size_t BlockSize = (sizeof(TZVTableCellData) + alignof(std::max_align_t) - 1) /
                                           alignof(std::max_align_t) * alignof(std::max_align_t);

  // Reuses the block freed last if there is one, otherwise cuts the next block from the current
  // chunk, and allocates a new chunk only when that one is used up.
  void* Take() {
    std::lock_guard lock(FMutex);
    if (FFree) {
      TFree* block = FFree;
      FFree = block->Next;
      return block;
    }
    if (FLeft == 0) {
      // The chunk is allocated as an array of max_align_t so that its start has the alignment the
      // blocks rely on; the byte count is rounded up to whole units.
      constexpr std::size_t units = (BlockSize * ChunkBlocks + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
      FChunks.emplace_back(new std::max_align_t[units]);
      FNext = reinterpret_cast<unsigned char*>(FChunks.back().get());
      FLeft = ChunkBlocks;
    }
    void* block = FNext;
    FNext += BlockSize;
    --FLeft;
    return block;
  }

  // The link to the next free block is written into the freed block itself, so the cell's
  // destructor must have run before and nothing may read the block afterwards.
  void Give(void* aBlock) {
    std::lock_guard lock(FMutex);
    auto* block = static_cast<TFree*>(aBlock);
    block->Next = FFree;
    FFree = block;
  }

 private:
  struct TFree {
    TFree* Next;
  };
  static constexpr std::size_t ChunkBlocks = 256;

  // Guards the fields below; Take and Give both hold it for their whole length.
  std::mutex FMutex;
  TFree* FFree = nullptr;
  // The uncut remainder of the newest chunk begins here and holds FLeft blocks.
  unsigned char* FNext = nullptr;
  std::size_t FLeft = 0;
  std::vector<std::unique_ptr<std::max_align_t[]>> FChunks;
};

// Never destroyed: cells freed while the program ends still give their blocks back.
TCellPool& CellPool() {
  static TCellPool* pool = new TCellPool;
  return *pool;
}

}  // namespace

// The pool's blocks fit exactly one cell type, so a derived class of another size goes to the
// general heap. The matching operator delete applies the same test; if the two differed, a heap
// block could end up in the pool's free list.
void* TZVTableCellData::operator new(std::size_t aSize) {
  if (!kPoolModelBlocks || aSize != sizeof(TZVTableCellData)) return ::operator new(aSize);
  return CellPool().Take();
}

// The size passed in decides which allocator the block goes back to, and must be the size that was
// given to operator new.
void TZVTableCellData::operator delete(void* aBlock, std::size_t aSize) noexcept {
  if (!aBlock) return;
  if (!kPoolModelBlocks || aSize != sizeof(TZVTableCellData)) return ::operator delete(aBlock);
  CellPool().Give(aBlock);
}

// A new cell gets one empty text line in text style 0 and paragraph style 0, so it is never
// without an item.
TZVTableCellData::TZVTableCellData(TZVTableRow* aRow) : TZVItemFormattedData(aRow) {
  AddNLW(QString(), 0, 0, {}, false);
}

// Leaves the cell without items for callers that fill it themselves; Inserting() adds the empty
// line if the cell is still empty by then.
TZVTableCellData::TZVTableCellData(TZVTableRow* aRow, TWithoutLine) : TZVItemFormattedData(aRow) {}

TZVTableCellData::~TZVTableCellData() {
  // The table remembers this cell by a bare pointer, which has to be dropped before the cell goes.
  // While the table itself is being destroyed GetTable() gives null and this step is skipped.
  if (TZVTableItemInfo* t = GetTable())
    if (t->FLastCellMovedAbove == this) t->FLastCellMovedAbove = nullptr;
  Clear();
}

// The list of a cell is its row, which the static cast relies on; the result is null while the
// cell belongs to no row.
TZVTableRow* TZVTableCellData::Row() const { return static_cast<TZVTableRow*>(FList); }

// A cell held by an undo item reports no table, even though its row is still there, so the callers
// that ask for the table treat it as detached.
TZVTableItemInfo* TZVTableCellData::GetTable() const {
  if (ContainerUndoItem || !FList) return nullptr;
  TZVTableRows* rows = Row()->Rows();
  return rows ? rows->FTable : nullptr;
}

// In the undo list the parent is the document that was passed when the table moved there, since
// the way through the row has been cut.
TCustomZVData* TZVTableCellData::GetParentData() {
  if (ContainerUndoItem) return UndoOwner;
  return TZVItemFormattedData::GetParentData();
}

// The location belongs to the cell and is replaced by the next call, so a pointer from an earlier
// call must not be kept. Without a table the result is -1 and null.
void TZVTableCellData::GetParentInfo(int& aParentItemNo, TZVStoreSubZVData*& aLocation) {
  aParentItemNo = -1;
  aLocation = nullptr;
  TZVTableItemInfo* t = GetTable();
  if (!t) return;
  aParentItemNo = t->GetMyItemNo();
  int r = -1, c = -1;
  t->GetCellPosition(this, r, c);
  // The location stays the cell's (callers only read it).
  FLocation = std::make_unique<TZVTableStoreSubZVData>(r, c);
  aLocation = FLocation.get();
}

// A cell follows the options of the root document, except for the client text width, which is
// switched off for cells.
TZVOptions TZVTableCellData::GetOptions() {
  TCustomZVData* p = GetParentData();
  TZVOptions o = p ? p->GetRootData()->GetOptions() : TZVOptions{};
  o.Exclude(TZVOption::zvoClientTextWidth);
  return o;
}

// Gives null until the table has an item number in its document, so no marker list is asked for or
// created for a detached table.
TZVMarkerList* TZVTableCellData::GetMarkers(bool aAllowCreate) {
  TZVTableItemInfo* t = GetTable();
  if (!t || t->GetMyItemNo() < 0) return nullptr;
  return TZVItemFormattedData::GetMarkers(aAllowCreate);
}

// Follows the same rule as GetMarkers(): no list while the table has no place in a document.
std::vector<TCustomZVItemInfo*>* TZVTableCellData::GetPrintFieldList(bool aAllowCreate) {
  TZVTableItemInfo* t = GetTable();
  if (!t || t->GetMyItemNo() < 0) return nullptr;
  return TZVItemFormattedData::GetPrintFieldList(aAllowCreate);
}

void TZVTableCellData::ItemAction(TZVItemAction aAction, TCustomZVItemInfo* aItem, QString& aText,
                                  TCustomZVData* aZVData) {
  // A cell in the undo list passes the action straight to the document that owns the undo item, or
  // drops it if there is none.
  if (ContainerUndoItem) {
    if (UndoOwner) UndoOwner->ItemAction(aAction, aItem, aText, aZVData);
    return;
  }
  TZVItemFormattedData::ItemAction(aAction, aItem, aText, aZVData);
}

// The colour seen behind the text: it falls back to the table's colour and then to the parent's
// background. A cell that is in no table answers with its own colour.
TColor TZVTableCellData::GetColor() const {
  TZVTableItemInfo* t = GetTable();
  if (!t) return Color;
  int r = -1, c = -1;
  if (!t->GetCellPosition(this, r, c)) return Color;
  return t->GetCellColor(r, c, true, true);
}

// Unlike GetColor(), this leaves out the table's colour and the parent's background, so clNone can
// mean that the cell has no fill of its own.
TColor TZVTableCellData::GetCellColor() const {
  TZVTableItemInfo* t = GetTable();
  if (!t) return Color;
  int r = -1, c = -1;
  if (!t->GetCellPosition(this, r, c)) return Color;
  return t->GetCellColor(r, c, false, false);
}

// Resolves the default in two steps, first from the row and then to the middle, so zvcVDefault is
// never returned.
TZVCellVAlign TZVTableCellData::GetRealVAlign() const {
  if (VAlign != TZVCellVAlign::zvcVDefault) return VAlign;
  const TZVTableRow* row = Row();
  if (!row || row->VAlign == TZVCellVAlign::zvcVDefault) return TZVCellVAlign::zvcMiddle;
  return row->VAlign;
}

bool TZVTableCellData::KeepTogether() const { return Row() && Row()->KeepTogether; }

// While the cell is being edited in place its current content is in the editor's document, which
// is returned instead. Code that changes or reads content goes through here and not through the
// cell directly.
TCustomZVData* TZVTableCellData::GetZVData() {
  if (TZVTableItemInfo* t = GetTable())
    if (TCustomZVData* main = t->MainZVData())
      if (TCustomZVData* ed = main->EditorHost().InplaceEditor(*this)) return ed;
  return this;
}

// A single empty text item counts as no data. With aCheckStyles the item must also have text style
// 0 and paragraph style 0 to count as empty, so an empty line in another style is data. A
// checkpoint or a second item is always data.
bool TZVTableCellData::HasData(bool aCheckStyles) {
  if (ItemCount() == 0) return false;
  if (ItemCount() > 1) return true;
  const TCustomZVItemInfo* item = GetItem(0);
  if (item->Checkpoint) return true;
  if (aCheckStyles) return !(item->IsTextItem() && item->StyleNo == 0 && item->ParaNo == 0 && item->ItemText.isEmpty());
  return !item->IsTextItem() || !item->ItemText.isEmpty();
}

TZVGraphic* TZVTableCellData::BackgroundImage() const {
  return FBackground && !FBackground->Holder.IsEmpty() ? FBackground->Holder.Graphic() : nullptr;
}

bool TZVTableCellData::HasBackgroundImage() const { return FBackground && !FBackground->Holder.IsEmpty(); }

void TZVTableCellData::FreeBackgroundIfEmpty() {
  if (FBackground && FBackground->IsEmpty()) FBackground.reset();
}

void TZVTableCellData::SetBackgroundImage(const TZVGraphic* aGraphic) {
  // The background object is made only when there is an image to hold, so clearing the image of a
  // plain cell allocates nothing.
  if (aGraphic && !aGraphic->Empty() && !FBackground) {
    TZVTableItemInfo* t = GetTable();
    FBackground = std::make_unique<TZVBackground>(t ? t->FBackgroundCache() : nullptr);
  }
  if (FBackground) FBackground->AssignImage(aGraphic);
  FreeBackgroundIfEmpty();
}

TZVItemBackgroundStyle TZVTableCellData::BackgroundStyle() const {
  return FBackground ? FBackground->Style : TZVItemBackgroundStyle::zvbsColor;
}

void TZVTableCellData::SetBackgroundStyle(TZVItemBackgroundStyle aStyle) {
  if (!FBackground) {
    // zvbsColor is what BackgroundStyle() answers without an object, so setting it needs none.
    if (aStyle == TZVItemBackgroundStyle::zvbsColor) return;
    TZVTableItemInfo* t = GetTable();
    FBackground = std::make_unique<TZVBackground>(t ? t->FBackgroundCache() : nullptr);
  }
  FBackground->Style = aStyle;
  FreeBackgroundIfEmpty();
}

void TZVTableCellData::SaveBackgroundImageToStream(vlx::rtl::TStream& aStream) {
  if (HasBackgroundImage()) FBackground->Holder.SaveToStream(aStream, false);
}

// Called when the table enters a document, to move the image over to that document's graphic
// cache.
void TZVTableCellData::ChangeBackgroundCache(TZVGraphicCache* aCache) {
  if (FBackground) FBackground->Holder.ChangeCache(aCache);
}

// Copies the appearance but not the content. With aIncludeSize the wanted sizes are divided by the
// given spans, so a width of 300 split over 3 columns gives 100 for each part; percentages, being
// negative, divide the same way (-50 over 2 gives -25).
void TZVTableCellData::AssignAttributesFrom(const TZVTableCellData& aCell, bool aIncludeSize, int aDivColSpan,
                                            int aDivRowSpan) {
  Color = aCell.Color;
  BorderColor = aCell.BorderColor;
  BorderLightColor = aCell.BorderLightColor;
  Opacity = aCell.Opacity;
  FVisibleBorders.Assign(aCell.FVisibleBorders);
  VAlign = aCell.VAlign;
  // The image goes first: clearing it may free the background object, and the style set next makes
  // a new one when it needs to.
  SetBackgroundImage(aCell.HasBackgroundImage() ? aCell.BackgroundImage() : nullptr);
  SetBackgroundStyle(aCell.BackgroundStyle());
  BackgroundImageFileName = aCell.BackgroundImageFileName;
  Rotation = aCell.Rotation;
  Options = aCell.Options;
  Hint = aCell.Hint;
  Tag = aCell.Tag;
  if (aIncludeSize) {
    BestWidth = aCell.BestWidth / std::max(1, aDivColSpan);
    BestHeight = aCell.BestHeight / std::max(1, aDivRowSpan);
  }
}

// Puts the attributes back to their defaults and leaves the items alone; use EmptyToOneLine() for
// the content. Opacity 100000 is the value from which IsCellTransparent() no longer counts a cell
// as see-through.
void TZVTableCellData::ResetProperties() {
  FVisibleBorders.SetAll(true);
  Color = BorderColor = BorderLightColor = clNone;
  VAlign = TZVCellVAlign::zvcVDefault;
  Opacity = 100000;
  State = TZVStates{};
  BestWidth = 0;
  BestHeight = 0;
  FBackground.reset();
  BackgroundImageFileName.clear();
  Hint.clear();
  Tag.clear();
  Rotation = TZVDocRotation::zvrotNone;
  Options = TZVTableCellOptions{};
}

// Replaces the content with one empty line. Negative style numbers are raised to 0, since they
// would not name an entry of the style lists.
void TZVTableCellData::EmptyToOneLine(std::int32_t aStyleNo, std::int32_t aParaNo) {
  Clear();
  AddNLW(QString(), std::max(0, aStyleNo), std::max(0, aParaNo), {}, false);
}

// --- rows ---

TZVTableRow::TZVTableRow(int aCols, TZVTableRows* aRows) : FRows(aRows) {
  FCells.reserve(static_cast<std::size_t>(std::max(0, aCols)));
  for (int i = 0; i < aCols; ++i) FCells.push_back(std::make_unique<TZVTableCellData>(this));
}

TZVTableRow::~TZVTableRow() = default;

TCustomZVData* TZVTableRow::GetParentZVData() const { return FRows ? FRows->FMainZVData : nullptr; }

int TZVTableRow::CheckIndex(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return aIndex;
}

// The cell is tied to this row before it is stored, because Row() and GetTable() start from that
// link. A null cell is allowed and marks a position covered by a merged cell. The previous cell is
// destroyed.
void TZVTableRow::Put(int aIndex, std::unique_ptr<TZVTableCellData> aCell) {
  if (aCell) aCell->SetList(this);
  FCells[static_cast<std::size_t>(CheckIndex(aIndex))] = std::move(aCell);
  if (FRows && FRows->FTable) FRows->FTable->GridChanged();
}

// Hands the cell to the caller and leaves an empty position behind, so the number of columns stays
// the same.
std::unique_ptr<TZVTableCellData> TZVTableRow::Take(int aIndex) {
  if (FRows && FRows->FTable) FRows->FTable->GridChanged();
  return std::move(FCells[static_cast<std::size_t>(CheckIndex(aIndex))]);
}

TZVTableCellData* TZVTableRow::Add() { return Insert(Count()); }

// Accepts 0 to Count(), where Count() appends. The returned pointer stays owned by the row.
TZVTableCellData* TZVTableRow::Insert(int aIndex) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  auto cell = std::make_unique<TZVTableCellData>(this);
  TZVTableCellData* p = cell.get();
  FCells.insert(FCells.begin() + aIndex, std::move(cell));
  if (FRows && FRows->FTable) FRows->FTable->GridChanged();
  return p;
}

void TZVTableRow::InsertEmpty(int aIndex, int aCount) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  // Empty positions at the end, turned into place.
  const std::size_t old = FCells.size();
  FCells.resize(old + static_cast<std::size_t>(std::max(0, aCount)));
  // Rotating moves the new empty positions from the end to aIndex and keeps the order of the
  // cells. Two positions put into A B C at 1 first give A B C _ _ and then A _ _ B C.
  std::rotate(FCells.begin() + aIndex, FCells.begin() + static_cast<std::ptrdiff_t>(old), FCells.end());
  if (FRows && FRows->FTable) FRows->FTable->GridChanged();
}

// The range must lie within the row, as erase requires. Its cells are destroyed, so those still
// needed have to be taken out first.
void TZVTableRow::Remove(int aIndex, int aCount) {
  FCells.erase(FCells.begin() + aIndex, FCells.begin() + aIndex + aCount);
  if (FRows && FRows->FTable) FRows->FTable->GridChanged();
}

// The largest wanted height in the row. Cells spanning several rows are left out, since their
// height belongs to more than this row.
TZVStyleLength TZVTableRow::GetBestHeight() const {
  TZVStyleLength h = 0;
  for (const auto& c : FCells)
    if (c && c->RowSpan <= 1) h = std::max(h, c->BestHeight);
  return h;
}

int TZVTableRow::GetHeight() const {
  int h = 0;
  for (const auto& c : FCells)
    if (c && c->RowSpan <= 1) h = std::max(h, c->Height);
  // A row without a measured cell counts 10 pixels, the same as the model's own layout gives each
  // row.
  return h == 0 ? 10 : h;
}

// --- the grid ---

TZVTableRows::TZVTableRows(int aRows, int aCols, TCustomZVData* aMainZVData, TZVTableItemInfo* aTable)
    : FMainZVData(aMainZVData), FTable(aTable) {
  Reset(aRows, aCols);
}

TZVTableRows::~TZVTableRows() = default;

TZVTableRow* TZVTableRows::Get(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) RaiseListIndexError(aIndex);
  return FRows[static_cast<std::size_t>(aIndex)].get();
}

void TZVTableRows::Put(int aIndex, std::unique_ptr<TZVTableRow> aRow) {
  // Called only for its range check, which raises for a bad index before anything changes.
  Get(aIndex);
  if (aRow) aRow->SetRows(this);
  FRows[static_cast<std::size_t>(aIndex)] = std::move(aRow);
  if (FTable) FTable->GridChanged();
}

// Throws away the old rows with their cells and builds a new grid, so pointers to old cells are
// invalid afterwards.
void TZVTableRows::Reset(int aRows, int aCols) {
  FRows.clear();
  FRows.reserve(static_cast<std::size_t>(std::max(0, aRows)));
  for (int i = 0; i < aRows; ++i) FRows.push_back(std::make_unique<TZVTableRow>(aCols, this));
  if (FTable) FTable->GridChanged();
}

TZVTableRow* TZVTableRows::Add(int aCols) { return Insert(Count(), aCols); }

TZVTableRow* TZVTableRows::Insert(int aIndex, int aCols) {
  if (aIndex < 0 || aIndex > Count()) RaiseListIndexError(aIndex);
  auto row = std::make_unique<TZVTableRow>(aCols, this);
  TZVTableRow* p = row.get();
  FRows.insert(FRows.begin() + aIndex, std::move(row));
  if (FTable) FTable->GridChanged();
  return p;
}

// The position stays in the list as null until a Put() or Remove() fills or drops it, and Get()
// returns null for it meanwhile.
std::unique_ptr<TZVTableRow> TZVTableRows::Take(int aIndex) {
  Get(aIndex);
  if (FTable) FTable->GridChanged();
  return std::move(FRows[static_cast<std::size_t>(aIndex)]);
}

// The range must lie within the grid; the rows in it are destroyed together with their cells.
void TZVTableRows::Remove(int aIndex, int aCount) {
  FRows.erase(FRows.begin() + aIndex, FRows.begin() + aIndex + aCount);
  if (FTable) FTable->GridChanged();
}

// Finds the cell that covers a position. A stored cell covers its own place; otherwise the search
// goes left and then up. With a 2 by 2 cell at (1,1), asking for (2,2) finds nothing in row 2 that
// reaches it, and in row 1 meets (1,1), where both distances of 1 are below the spans of 2.
// Without a covering cell both indices become -1.
TZVTableCellData* TZVTableRows::GetMainCell(int aRow, int aCol, int& aMRow, int& aMCol) const {
  if (TZVTableCellData* c = Get(aRow)->Get(aCol)) {
    aMRow = aRow;
    aMCol = aCol;
    return c;
  }
  for (int r = aRow; r >= 0; --r) {
    const TZVTableRow* row = Get(r);
    for (int c = aCol; c >= 0; --c) {
      TZVTableCellData* cell = row->Get(c);
      if (!cell) continue;
      if (aCol - c < cell->ColSpan && aRow - r < cell->RowSpan) {
        aMRow = r;
        aMCol = c;
        return cell;
      }
      // The nearest cell to the left in this row does not reach the position, and a cell further
      // left would have to overlap it to do so, so the search moves up a row.
      break;
    }
  }
  aMRow = aMCol = -1;
  return nullptr;
}

void TZVTableItemFormattingInfo::Assign(const TZVTableItemFormattingInfo& aSource) {
  ColWidths.Assign(aSource.ColWidths);
  RowHeights.Assign(aSource.RowHeights);
  ColStarts.Assign(aSource.ColStarts);
  RowStarts.Assign(aSource.RowStarts);
  FWidth = aSource.FWidth;
  FHeight = aSource.FHeight;
}

// Empties the lists but leaves FWidth and FHeight as they are; code that wants a new layout must
// set the width to 0 itself, as Hiding() does.
void TZVTableItemFormattingInfo::Clear() {
  ColWidths.Clear();
  RowHeights.Clear();
  ColStarts.Clear();
  RowStarts.Clear();
}

// --- the table ---

TZVTableItemInfo::TZVTableItemInfo(TCustomZVData* aZVData) : TZVTableItemInfo(1, 1, aZVData) {}

TZVTableItemInfo::TZVTableItemInfo(int aRows, int aCols, TCustomZVData* aMainZVData)
    : TZVFullLineItemInfo(aMainZVData) {
  // The defaults come before the grid, so the table's own fields are set when the first cells are
  // made.
  InitDefaults();
  FRows = std::make_unique<TZVTableRows>(aRows, aCols, aMainZVData, this);
}

TZVTableItemInfo::~TZVTableItemInfo() {
  FLastCellMovedAbove = nullptr;
  // The cells no longer reach the table or its document while they go.
  FRows->FTable = nullptr;
  FRows->FMainZVData = nullptr;
  FRows.reset();
}

// The just-created state makes Inserted() announce the items in the cells once the table has its
// place in a document.
void TZVTableItemInfo::InitDefaults() {
  StyleNo = zvsTable;
  for (int i = 0; i < ZVTableColorCount; ++i) FColors[i] = GetDefaultColorValue(static_cast<TZVTableColorProperty>(i));
  FOptions = DefaultOptions();
  FPrintOptions = DefaultPrintOptions();
  FTextRowSeparator = FTextColSeparator = QStringLiteral("\r\n");
  FState.Include(TZVTableState::zvtsJustCreated).Include(TZVTableState::zvtsModified);
}

TZVTableOptions TZVTableItemInfo::DefaultOptions() {
  return {TZVTableOption::zvtoEditing, TZVTableOption::zvtoRowSizing, TZVTableOption::zvtoColSizing,
          TZVTableOption::zvtoRowSelect, TZVTableOption::zvtoColSelect};
}

TZVTablePrintOptions TZVTableItemInfo::DefaultPrintOptions() {
  return {TZVTablePrintOption::zvtoHalftoneBorders, TZVTablePrintOption::zvtoRowsSplit};
}

std::unique_ptr<TCustomZVItemInfo> TZVTableItemInfo::NewInstance(TCustomZVData* aZVData) const {
  return std::make_unique<TZVTableItemInfo>(aZVData);
}

void TZVTableItemInfo::SetCells(int aRow, int aCol, const TZVTableCellData& aCell) {
  TZVTableCellData* cell = Cells(aRow, aCol);
  // Does nothing for a covered position. Copying a cell onto itself is refused, because Clear()
  // below would wipe the source.
  if (!cell || cell == &aCell) return;
  cell->AssignAttributesFrom(aCell, true, 1, 1);
  cell->Clear();
  cell->AppendFrom(const_cast<TZVTableCellData&>(aCell));
}

bool TZVTableItemInfo::GetCellPosition(const TZVTableCellData* aCell, int& aRow, int& aCol) const {
  auto* cell = const_cast<TZVTableCellData*>(aCell);
  // The cached place is only a hint: it is used when it lies within the grid and the cell is
  // really found there, so stale values after inserting or removing rows do no harm.
  if (cell->CachedRow >= 0 && cell->CachedRow < RowCount() && cell->CachedCol >= 0 &&
      cell->CachedCol < FRows->Get(cell->CachedRow)->Count() && Cells(cell->CachedRow, cell->CachedCol) == aCell) {
    aRow = cell->CachedRow;
    aCol = cell->CachedCol;
    return true;
  }
  // Every cell passed learns its place, so that asking for each cell in turn stays linear.
  for (int r = 0; r < RowCount(); ++r) {
    const TZVTableRow* row = FRows->Get(r);
    for (int c = 0; c < row->Count(); ++c) {
      TZVTableCellData* other = row->Get(c);
      if (!other) continue;
      other->CachedRow = r;
      other->CachedCol = c;
      if (other == aCell) {
        aRow = r;
        aCol = c;
        return true;
      }
    }
  }
  // The cell is not in this grid; both indices are -1 and the result is false.
  aRow = aCol = -1;
  return false;
}

int TZVTableItemInfo::GetMyItemNo() const {
  TCustomZVData* d = MainZVData();
  if (!d) return -1;
  // As with cell positions, the remembered number counts only if the table is still the item at
  // that number; otherwise the document is searched and the result kept.
  if (CachedItemNo >= 0 && CachedItemNo < d->ItemCount() && d->GetItem(CachedItemNo) == this) return CachedItemNo;
  const int n = d->GetItemNo(this);
  const_cast<TZVTableItemInfo*>(this)->CachedItemNo = n;
  return n;
}

// The cells row by row from left to right, without covered positions. This order gives the
// sub-document indices of SubZVData() and is used for the walks over cells below. The list holds
// bare pointers and is rebuilt when FCellsValid is off, so the grid must not be changed during a
// walk.
const std::vector<TZVTableCellData*>& TZVTableItemInfo::CellList() const {
  if (!FCellsValid) {
    FCellList.clear();
    for (int r = 0; r < RowCount(); ++r) {
      const TZVTableRow* row = FRows->Get(r);
      for (int c = 0; c < row->Count(); ++c)
        if (TZVTableCellData* cell = row->Get(c)) {
          cell->CachedRow = r;
          cell->CachedCol = c;
          FCellList.push_back(cell);
        }
    }
    FCellsValid = true;
  }
  return FCellList;
}

int TZVTableItemInfo::SubZVDataCount() const { return static_cast<int>(CellList().size()); }

// An index outside the list gives null instead of raising.
TCustomZVData* TZVTableItemInfo::SubZVData(int aIndex) const {
  const auto& list = CellList();
  return aIndex >= 0 && aIndex < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(aIndex)] : nullptr;
}

TZVStyleLength TZVTableItemInfo::CellPadding() const {
  // In the default rounding mode nearbyint rounds halves to the even number: paddings 3 and 4
  // average 3.5 and give 4, while 2 and 3 average 2.5 and give 2.
  return static_cast<TZVStyleLength>(std::nearbyint((double(FCellHPadding) + FCellVPadding) / 2.0));
}

// --- colours ---

TColor TZVTableItemInfo::GetCellColor(int aRow, int aCol, bool aUseTableColor, bool aUseParentBackground) const {
  const TColor override = GetColor(TZVTableColorProperty::zvtcCellOverrideColor);
  if (override != clNone) return override;
  if (const TZVTableCellData* cell = Cells(aRow, aCol))
    if (cell->Color != clNone) return cell->Color;
  auto color = [this](TZVTableColorProperty p) { return GetColor(p); };
  int h = HeadingRowCount();
  if (color(TZVTableColorProperty::zvtcHeadingRowColor) != clNone) {
    // Setting a heading colour makes the first row a heading even if the heading count is 0. The
    // raised count is also used for the row bands below, which begin under the heading.
    h = std::max(h, 1);
    if (aRow < h) return color(TZVTableColorProperty::zvtcHeadingRowColor);
  }
  if (color(TZVTableColorProperty::zvtcLastRowColor) != clNone && aRow == RowCount() - 1)
    return color(TZVTableColorProperty::zvtcLastRowColor);
  if (color(TZVTableColorProperty::zvtcFirstColumnColor) != clNone && aCol == 0)
    return color(TZVTableColorProperty::zvtcFirstColumnColor);
  if (color(TZVTableColorProperty::zvtcLastColumnColor) != clNone && aCol == ColCount() - 1)
    return color(TZVTableColorProperty::zvtcLastColumnColor);
  const TColor odd = color(TZVTableColorProperty::zvtcOddColumnsColor);
  const TColor even = color(TZVTableColorProperty::zvtcEvenColumnsColor);
  if ((odd != clNone || even != clNone) && ColBandSize() > 0) {
    int c = aCol;
    // A coloured first column is not part of the bands, so they start at the second one: with a
    // band size of 1, column 1 becomes 0 and takes the odd colour.
    if (color(TZVTableColorProperty::zvtcFirstColumnColor) != clNone) --c;
    const TColor k =
        (((c % (2 * ColBandSize())) + 2 * ColBandSize()) % (2 * ColBandSize())) < ColBandSize() ? odd : even;
    if (k != clNone) return k;
  }
  const TColor oddRows = color(TZVTableColorProperty::zvtcOddRowsColor);
  const TColor evenRows = color(TZVTableColorProperty::zvtcEvenRowsColor);
  if ((oddRows != clNone || evenRows != clNone) && RowBandSize() > 0) {
    // Bands count from the first row below the heading. With one heading row and a band size of 2,
    // rows 1 and 2 give 0 and 1 and take the odd colour, rows 3 and 4 give 2 and 3 and take the
    // even one.
    const int r = std::abs((aRow - h) % (2 * RowBandSize()));
    const TColor k = r < RowBandSize() ? oddRows : evenRows;
    // A band whose colour is clNone lets the later fallbacks decide.
    if (k != clNone) return k;
  }
  TColor result = aUseTableColor ? color(TZVTableColorProperty::zvtcColor) : clNone;
  if (result == clNone && aUseParentBackground)
    if (TCustomZVData* d = MainZVData()) {
      const TZVStyle* style = d->GetZVStyle();
      // The background of the table's own paragraph style lies between the table and the document,
      // so it is asked before the document's colour. The number is checked because it may not name
      // an existing style.
      if (style && ParaNo >= 0 && ParaNo < style->ParaStyles().Count())
        result = style->ParaStyles()[ParaNo].Background().Color();
      if (result == clNone) result = d->GetColor();
    }
  return result;
}

// Asks without the fallbacks: a cell filled only by the table's colour counts as transparent, and
// so does a coloured cell whose opacity is below 100000.
bool TZVTableItemInfo::IsCellTransparent(int aRow, int aCol) const {
  const TZVTableCellData* cell = Cells(aRow, aCol);
  return GetCellColor(aRow, aCol, false, false) == clNone || (cell && cell->Opacity < 100000);
}

// The heading can be used only if no cell reaches from it into the rows below. With two heading
// rows, a cell starting in row 1 with a RowSpan of 2 ends at 1 + 2 - 1 = 2, beyond the last
// heading row 1, and the answer is false.
bool TZVTableItemInfo::CanUseHeadingRowCount() const {
  const int h = std::min(HeadingRowCount(), RowCount());
  if (h <= 0) return false;
  for (int c = ColCount() - 1; c >= 0; --c) {
    int mr = 0, mc = 0;
    const TZVTableCellData* cell = FRows->GetMainCell(h - 1, c, mr, mc);
    if (cell && mr + cell->RowSpan - 1 > h - 1) return false;
    // Jumps to the first column of the cell just tested, so a wide cell is not tested once for
    // each column.
    c = std::min(c, mc);
  }
  return true;
}

// All or nothing: if a cell crosses the lower edge of the heading, the count is 0 and not a
// smaller heading.
int TZVTableItemInfo::GetRealHeadingRowCount() const {
  return CanUseHeadingRowCount() ? std::min(HeadingRowCount(), RowCount()) : 0;
}

// Moves down to the first row after which the table can be divided without cutting a cell. Each
// step may meet another long cell, so the test repeats until nothing crosses. From row 0, a cell
// spanning rows 0 and 1 leads to row 1, and one starting there with a RowSpan of 3 leads to row 3.
int TZVTableItemInfo::GetSplitRowBelow(int aRow) const {
  bool moved = true;
  while (moved && aRow < RowCount() - 1) {
    moved = false;
    for (int c = ColCount() - 1; c >= 0; --c) {
      int mr = 0, mc = 0;
      const TZVTableCellData* cell = FRows->GetMainCell(aRow, c, mr, mc);
      if (cell && mr + cell->RowSpan - 1 > aRow) {
        aRow = mr + cell->RowSpan - 1;
        moved = true;
        break;
      }
      c = std::min(c, mc);
    }
  }
  return aRow;
}

// The counterpart going up: it finds the row above which no cell is cut. If row 3 is covered by a
// cell from row 2, and row 2 by one from row 0, the result is 0.
int TZVTableItemInfo::GetSplitRowAbove(int aRow) const {
  bool moved = true;
  while (moved && aRow > 0) {
    moved = false;
    for (int c = ColCount() - 1; c >= 0; --c) {
      int mr = 0, mc = 0;
      const TZVTableCellData* cell = FRows->GetMainCell(aRow, c, mr, mc);
      if (cell && mr < aRow) {
        aRow = mr;
        moved = true;
        break;
      }
      c = std::min(c, mc);
    }
  }
  return aRow;
}

// --- background ---

TZVGraphicCache* TZVTableItemInfo::RootCache() const {
  TCustomZVData* d = MainZVData();
  if (!d) return nullptr;
  TZVDataRootProperties* p = d->RootProperties();
  return p ? &p->GraphicCache() : nullptr;
}

TZVGraphicCache* TZVTableItemInfo::FBackgroundCache() const { return RootCache(); }

TZVGraphic* TZVTableItemInfo::BackgroundImage() const {
  return FBackground && !FBackground->Holder.IsEmpty() ? FBackground->Holder.Graphic() : nullptr;
}

bool TZVTableItemInfo::HasBackgroundImage() const { return FBackground && !FBackground->Holder.IsEmpty(); }

TZVItemBackgroundStyle TZVTableItemInfo::BackgroundStyle() const {
  return FBackground ? FBackground->Style : TZVItemBackgroundStyle::zvbsColor;
}

void TZVTableItemInfo::FreeBackgroundIfEmpty() {
  if (FBackground && FBackground->IsEmpty()) FBackground.reset();
}

void TZVTableItemInfo::SaveBackgroundImageToStream(vlx::rtl::TStream& aStream) {
  if (HasBackgroundImage()) FBackground->Holder.SaveToStream(aStream, false);
}

// --- item questions ---

bool TZVTableItemInfo::GetBoolValue(TZVItemBoolProperty aProp) const {
  switch (aProp) {
    case TZVItemBoolProperty::zvbpDrawingChangesFont:
    case TZVItemBoolProperty::zvbpAlwaysInText:
    case TZVItemBoolProperty::zvbpHasSubZVData:
    case TZVItemBoolProperty::zvbpNoHTML_P: return true;
    case TZVItemBoolProperty::zvbpDocXInRun: return false;
    default: return TZVFullLineItemInfo::GetBoolValue(aProp);
  }
}

bool TZVTableItemInfo::GetBoolValueEx(TZVItemBoolPropertyEx aProp, const TZVStyle& aZVStyle) const {
  if (aProp == TZVItemBoolPropertyEx::zvbpPrintToBMP) return false;
  return TZVFullLineItemInfo::GetBoolValueEx(aProp, aZVStyle);
}

// The background image's file name is stored under the general image file name property, so the
// table needs no property of its own for it.
bool TZVTableItemInfo::GetExtraStrProperty(TZVExtraItemStrProperty aProp, QString& aValue) const {
  if (aProp == TZVExtraItemStrProperty::zvespImageFileName) {
    aValue = FBackgroundImageFileName;
    return true;
  }
  return TZVFullLineItemInfo::GetExtraStrProperty(aProp, aValue);
}

bool TZVTableItemInfo::SetExtraStrProperty(TZVExtraItemStrProperty aProp, const QString& aValue) {
  if (aProp == TZVExtraItemStrProperty::zvespImageFileName) {
    FBackgroundImageFileName = aValue;
    return true;
  }
  return TZVFullLineItemInfo::SetExtraStrProperty(aProp, aValue);
}

// Reads a list of numbers separated by spaces: first the device resolution, then the table width,
// then the columns. The text 96 600 200 400 gives 96, 600 and two columns of 200 and 400. Reading
// stops at the first part that is not a number, and what came before is kept.
bool TZVTableItemInfo::SetExtraCustomProperty(const QByteArray& aPropName, const QString& aValue) {
  if (aPropName != "colwidths") return false;
  auto widths = std::make_unique<TZVTableStoredColWidths>();
  const QStringList parts = aValue.split(u' ', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    bool ok = false;
    const int v = parts[i].toInt(&ok);
    if (!ok) break;
    if (i == 0) widths->ppxDevice = v;
    else if (i == 1) widths->TableWidth = v;
    else widths->ColWidths.Add(v);
  }
  FStoredColWidths = std::move(widths);
  return true;
}

// --- life cycle ---

void TZVTableItemInfo::Inserting(TCustomZVData* aZVData, QString& aText, bool aSafe) {
  // The document has to be set before RootCache() is asked, because the cache is looked up through
  // it.
  FRows->FMainZVData = aZVData;
  GridChanged();
  if (aZVData) {
    FState.Include(TZVTableState::zvtsInserted);
    TZVGraphicCache* cache = RootCache();
    if (FBackground) FBackground->Holder.ChangeCache(cache);
    // Images of the cells follow the table into the new document's cache, just as the table's own
    // image does.
    for (TZVTableCellData* cell : CellList()) cell->ChangeBackgroundCache(cache);
  } else {
    FState.Exclude(TZVTableState::zvtsInserted);
  }
  FState.Set(TZVTableState::zvtsEditMode, aZVData && IsEditorDocument(aZVData));
  for (int r = 0; r < RowCount(); ++r) {
    TZVTableRow* row = FRows->Get(r);
    for (int c = 0; c < row->Count(); ++c)
      if (TZVTableCellData* cell = row->Get(c)) {
        cell->SetList(row);
        // Cells made without a line get their empty line here, since a cell in a document must
        // hold at least one item.
        if (cell->ItemCount() == 0) cell->AddNLW(QString(), 0, 0, {}, false);
      }
  }
  TZVFullLineItemInfo::Inserting(aZVData, aText, aSafe);
}

void TZVTableItemInfo::Inserted(TCustomZVData* aZVData, int aItemNo) {
  TZVFullLineItemInfo::Inserted(aZVData, aItemNo);
  CachedItemNo = aItemNo;
  // Loaded tables have this state off and are announced by AfterLoadingEx() instead, so their
  // items are not reported twice.
  if (!FState.Contains(TZVTableState::zvtsJustCreated)) return;
  if (aZVData && !aZVData->GetFlags().Contains(TZVFlag::zvflRoot)) {
    int parentNo = -1;
    TZVStoreSubZVData* loc = nullptr;
    aZVData->GetParentInfo(parentNo, loc);
    // The surrounding sub-document has no place in its parent yet. The state stays on, so a later
    // call, once the outer item is inserted, does the work.
    if (parentNo < 0 && aZVData->GetParentData()) return;
  }
  for (TZVTableCellData* cell : CellList())
    for (int i = 0; i < cell->ItemCount(); ++i) {
      cell->DoOnAddSpecialItem(i);
      // Passes the call on to nested tables, which run through this method in turn.
      cell->GetItem(i)->Inserted(cell, i);
    }
  FState.Exclude(TZVTableState::zvtsJustCreated);
}

void TZVTableItemInfo::MovingToUndoList(int aItemNo, TCustomZVData* aZVData) {
  EditedRow = EditedCol = -1;
  for (TZVTableCellData* cell : CellList()) {
    if (FLastCellMovedAbove == cell) FLastCellMovedAbove = nullptr;
    // The items are told while the cell can still reach its table and document; the two fields set
    // next cut that link.
    for (int i = 0; i < cell->ItemCount(); ++i) cell->GetItem(i)->MovingToUndoList(i, cell);
    cell->UndoOwner = aZVData;
    cell->ContainerUndoItem = this;
  }
  FRows->FMainZVData = nullptr;
  TZVFullLineItemInfo::MovingToUndoList(aItemNo, aZVData);
}

void TZVTableItemInfo::MovingFromUndoList(int aItemNo, TCustomZVData* aZVData) {
  // Being just created again makes the following Inserted() announce the cells' items as for a new
  // table.
  FState.Include(TZVTableState::zvtsJustCreated);
  FRows->FMainZVData = aZVData;
  for (int r = 0; r < RowCount(); ++r) {
    TZVTableRow* row = FRows->Get(r);
    for (int c = 0; c < row->Count(); ++c)
      if (TZVTableCellData* cell = row->Get(c)) {
        // The undo link is cleared before the items are told, so that they find their document
        // through the table again.
        cell->ContainerUndoItem = nullptr;
        cell->UndoOwner = nullptr;
        cell->SetList(row);
        for (int i = 0; i < cell->ItemCount(); ++i) cell->GetItem(i)->MovingFromUndoList(i, cell);
      }
  }
  TZVFullLineItemInfo::MovingFromUndoList(aItemNo, aZVData);
}

void TZVTableItemInfo::Hiding(TCustomZVData* aZVData) {
  for (TZVTableCellData* cell : CellList())
    for (int i = 0; i < cell->ItemCount(); ++i) cell->GetItem(i)->Hiding(cell);
  EditedRow = EditedCol = -1;
  Fmt.Clear();
  // A width of 0 makes EnsureFormatted() build a new layout when the table is shown again.
  Fmt.FWidth = Fmt.FHeight = 0;
}

// While loading in these formats the items are reported by AfterLoadingEx(), so Inserted() must
// not do it as well.
void TZVTableItemInfo::BeforeLoading(TZVLoadFormat aFileFormat) {
  if (aFileFormat == TZVLoadFormat::zvlfRTF || aFileFormat == TZVLoadFormat::zvlfZVF ||
      aFileFormat == TZVLoadFormat::zvlfOther)
    FState.Exclude(TZVTableState::zvtsJustCreated);
}

void TZVTableItemInfo::AfterLoadingEx(TZVLoadFormat aFileFormat, int aFirstRow, int aCount) {
  // The range is clipped to the existing rows, so a count that is too large is harmless. It lets a
  // loader finish a table in portions.
  const int last = std::min(RowCount(), aFirstRow + aCount);
  for (int r = std::max(0, aFirstRow); r < last; ++r) {
    TZVTableRow* row = FRows->Get(r);
    for (int c = 0; c < row->Count(); ++c)
      if (TZVTableCellData* cell = row->Get(c))
        for (int i = 0; i < cell->ItemCount(); ++i) {
          cell->DoOnAddSpecialItem(i);
          cell->GetItem(i)->AfterLoading(aFileFormat);
        }
  }
}

// --- styles and units (marking and renumbering reach the cells through the container's walk) ---

void TZVTableItemInfo::ChangeParagraphStyles(const TZVIntegerList* aParaMapList, const TZVIntegerList* aNewIndices,
                                             TZVIntegerList* aOldIndices, int& aIndex) {
  TZVFullLineItemInfo::ChangeParagraphStyles(aParaMapList, aNewIndices, aOldIndices, aIndex);
  // aIndex is one running position shared by the table and its cells, so the order of the walk
  // must be the same when the old numbers are put back. GetZVData() reaches the open editor's
  // document for a cell being edited.
  for (TZVTableCellData* cell : CellList())
    cell->GetZVData()->ChangeParagraphStyles(aParaMapList, aNewIndices, aOldIndices, aIndex);
}

void TZVTableItemInfo::ChangeTextStyles(const TZVIntegerList* aTextMapList, const TZVIntegerList* aNewIndices,
                                        TZVIntegerList* aOldIndices, int& aIndex) {
  TZVFullLineItemInfo::ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
  // Works as in ChangeParagraphStyles(), with the same running index through the cells.
  for (TZVTableCellData* cell : CellList())
    cell->GetZVData()->ChangeTextStyles(aTextMapList, aNewIndices, aOldIndices, aIndex);
}

void TZVTableItemInfo::ConvertToDifferentUnits(const TZVStyle& aZVStyle, TZVStyleUnits aOldUnits,
                                               TZVStyleUnits aNewUnits, bool aRecursive) {
  TZVFullLineItemInfo::ConvertToDifferentUnits(aZVStyle, aOldUnits, aNewUnits, aRecursive);
  auto conv = [&](TZVStyleLength v) { return aZVStyle.GetAsDifferentUnitsEx(v, aOldUnits, aNewUnits); };
  for (TZVTableCellData* cell : CellList()) {
    cell->ConvertToDifferentUnits(aOldUnits, aNewUnits, aRecursive);
    cell->BestHeight = conv(cell->BestHeight);
    // Only positive widths are lengths; a negative one is a percentage and has no unit.
    if (cell->BestWidth > 0) cell->BestWidth = conv(cell->BestWidth);
  }
  const bool inserted = FState.Contains(TZVTableState::zvtsInserted);
  // With this state off, Recording() answers false, so the unit change is not recorded; the
  // earlier value is put back at the end.
  FState.Exclude(TZVTableState::zvtsInserted);
  for (TZVStyleLength* v : {&FBorderWidth, &FBorderVSpacing, &FBorderHSpacing, &FCellBorderWidth, &FCellHPadding,
                            &FCellVPadding, &FVRuleWidth, &FHRuleWidth, &FCellVSpacing, &FCellHSpacing})
    *v = conv(*v);
  if (FBestWidth > 0) FBestWidth = conv(FBestWidth);
  FState.Set(TZVTableState::zvtsInserted, inserted);
}

// --- sub-document navigation ---

TCustomZVData* TZVTableItemInfo::GetSubZVData(bool aStoreState, TZVSubZVDataPos aPosition, TCustomZVData* aCurZVData,
                                              std::unique_ptr<TZVTableStoreSubZVData>& aLocation) {
  if (RowCount() == 0 || ColCount() == 0) {
    aLocation.reset();
    return nullptr;
  }
  auto at = [&](int r, int c) -> TCustomZVData* {
    aLocation = std::make_unique<TZVTableStoreSubZVData>(r, c);
    return Cells(r, c)->GetZVData();
  };
  switch (aPosition) {
    // The top left position is never covered by another cell, because a merged cell is stored at
    // its own top left.
    case TZVSubZVDataPos::zvdFirst: return at(0, 0);
    case TZVSubZVDataPos::zvdLast: {
      const int r = RowCount() - 1, c = ColCount() - 1;
      // The last position may be covered, in which case the search goes back to the nearest cell
      // before it.
      if (Cells(r, c)) return at(r, c);
      int nr = 0, nc = 0;
      if (GetCellTo(r, c, TZVCellDirection::zvcdPrev, nr, nc, true, false)) return at(nr, nc);
      aLocation.reset();
      return nullptr;
    }
    case TZVSubZVDataPos::zvdChosenUp:
    case TZVSubZVDataPos::zvdChosenDown: {
      aLocation.reset();
      int top = 0, left = 0, cs = 0, rs = 0;
      if (GetNormalizedSelectionBounds(true, top, left, cs, rs)) {
        // Going up starts at the bottom right of the selection, going down at its top left. The
        // position is then mapped to its main cell, since a covered one holds no document.
        int r = aPosition == TZVSubZVDataPos::zvdChosenUp ? top + rs - 1 : top;
        int c = aPosition == TZVSubZVDataPos::zvdChosenUp ? left + cs - 1 : left;
        int mr = 0, mc = 0;
        FRows->GetMainCell(r, c, mr, mc);
        return at(mr, mc);
      }
      if (ChosenCellRow >= 0 && ChosenCellCol >= 0 && Cells(ChosenCellRow, ChosenCellCol))
        return at(ChosenCellRow, ChosenCellCol);
      return nullptr;
    }
    case TZVSubZVDataPos::zvdNext:
    case TZVSubZVDataPos::zvdPrev: {
      if (!aLocation) return nullptr;
      int r = aLocation->Row, c = aLocation->Col;
      // The document passed in overrides the stored location, because its cell may have moved
      // since the location was made. A document that is not a cell of this table ends the walk.
      if (aCurZVData) {
        auto* cell = dynamic_cast<TZVTableCellData*>(aCurZVData);
        if (!cell || cell->GetTable() != this || !GetCellPosition(cell, r, c)) return nullptr;
      }
      int nr = 0, nc = 0;
      const auto dir = aPosition == TZVSubZVDataPos::zvdNext ? TZVCellDirection::zvcdNext : TZVCellDirection::zvcdPrev;
      if (!GetCellTo(r, c, dir, nr, nc, true, false)) {
        aLocation.reset();
        return nullptr;
      }
      return at(nr, nc);
    }
  }
  return nullptr;
}

void TZVTableItemInfo::ChooseSubZVData(const TZVTableStoreSubZVData& aLocation) {
  if (ChosenCellRow == aLocation.Row && ChosenCellCol == aLocation.Col) return;
  ChosenCellRow = aLocation.Row;
  ChosenCellCol = aLocation.Col;
}

// Forgets both the chosen and the edited cell; -1 means none.
void TZVTableItemInfo::CleanUpChosen() {
  ChosenCellRow = ChosenCellCol = -1;
  EditedRow = EditedCol = -1;
}

// Returns the cell under the point, or with aReturnClosest the nearest one. A cell with Left 10
// and Width 20 covers 10 to 29, so x = 35 lies 35 - 29 = 6 away. At equal distances the first in
// row order wins.
TCustomZVData* TZVTableItemInfo::GetSubZVDataAt(int aX, int aY, bool aReturnClosest) {
  TZVTableCellData* best = nullptr;
  long long bestDistance = -1;
  for (TZVTableCellData* cell : CellList()) {
    const int dx = aX < cell->Left                  ? cell->Left - aX
                   : aX >= cell->Left + cell->Width ? aX - (cell->Left + cell->Width - 1)
                                                    : 0;
    const int dy = aY < cell->Top                   ? cell->Top - aY
                   : aY >= cell->Top + cell->Height ? aY - (cell->Top + cell->Height - 1)
                                                    : 0;
    // Squared distances are enough for comparing. The 64-bit type is needed because 50000 squared
    // already exceeds a 32-bit int.
    const long long distance = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
    if (distance == 0 && cell->Width > 0 && cell->Height > 0) return cell->GetZVData();
    if (bestDistance < 0 || distance < bestDistance) {
      best = cell;
      bestDistance = distance;
    }
  }
  return aReturnClosest && best ? best->GetZVData() : nullptr;
}

// Searches the documents returned by GetZVData(), so a control inside an open editor is found too.
// If it is found nowhere the three results are -1.
bool TZVTableItemInfo::GetCellWhichOwnsControl(const TZVControlData* aControl, int& aRow, int& aCol,
                                               int& aItemNo) const {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TZVTableCellData* cell = Cells(r, c)) {
        const int i = cell->GetZVData()->FindControlItemNo(aControl);
        if (i >= 0) {
          aRow = r;
          aCol = c;
          aItemNo = i;
          return true;
        }
      }
  aRow = aCol = aItemNo = -1;
  return false;
}

// Returns the next free number for the caller to go on with. Starting at 5, two jumps in the first
// cell get 5 and 6, and the second cell starts at 7. Nested tables take their numbers at their
// place in the sequence.
int TZVTableItemInfo::BuildJumps(int aStartJumpNo) {
  // Cells number their own jumps from the running number; each takes the document's first number.
  int no = aStartJumpNo;
  for (TZVTableCellData* cell : CellList()) {
    TCustomZVData* d = cell->GetZVData();
    d->SetFirstJumpNo(no);
    for (int i = 0; i < d->ItemCount(); ++i) {
      TCustomZVItemInfo* item = d->GetItem(i);
      if (auto* t = dynamic_cast<TZVTableItemInfo*>(item)) {
        no = t->BuildJumps(no);
      } else if (item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, *d->GetZVStyle())) {
        item->JumpID = no++;
      }
    }
  }
  return no;
}

// --- layout and recording ---

int TZVTableItemInfo::TablePPI() const {
  TCustomZVData* d = MainZVData();
  return d ? d->GetDocumentPixelsPerInch() : 96;
}

void TZVTableItemInfo::EnsureFormatted(TCustomZVData& aData, int aDocWidth) {
  // A layout is kept as long as it has a width and its column count matches the grid. A change of
  // the document width alone does not cause a new one.
  if (Fmt.FWidth != 0 && Fmt.ColWidths.Count() == ColCount()) return;
  TableFormatter().Format(*this, aData, aDocWidth > 0 ? aDocWidth : 600);
}

// Never null: without a document the shared null host answers.
IZVEditorHost& TZVTableItemInfo::Host() const {
  TCustomZVData* d = MainZVData();
  return d ? d->EditorHost() : NullEditorHost();
}

// Null if the host does not offer the table interface, so callers have to test it.
IZVTableEditorHost* TZVTableItemInfo::TableHost() const { return dynamic_cast<IZVTableEditorHost*>(&Host()); }

// Changes are recorded only for a table inserted in a document with an editor whose host has not
// disabled undo. A host without the table interface does not prevent recording.
bool TZVTableItemInfo::Recording() const {
  if (!FState.Contains(TZVTableState::zvtsInserted) || !IsEditorDocument(MainZVData())) return false;
  IZVTableEditorHost* th = TableHost();
  return !(th && th->UndoDisabled());
}

// Pairs the stored class name with the function that makes an empty table, so a loader can create
// one from the name. The name is part of the stored form.
const TZVItemClass& TableItemClass() {
  static const TZVItemClass c{QStringLiteral("TZVTableItemInfo"),
                              [](TCustomZVData* d) { return std::make_unique<TZVTableItemInfo>(d); }};
  return c;
}

}  // namespace vlx::model
