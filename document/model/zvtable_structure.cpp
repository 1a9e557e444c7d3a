// The table's structure operations: inserting, deleting, merging, unmerging and splitting rows,
// columns and cells, emptying selected cells, the multi-cell selection and the walk to neighbours.
// Each keeps the grid's invariants (every position covered once, spans >= 1, nothing beyond the grid).
#include <algorithm>

#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"

namespace vlx::model {

namespace {

// Edits a grid in which a merged cell sits at its top-left position and the other positions it
// covers hold null, so GetMainCell is how a position is traced to its cell. The TZVTableRows
// methods change spans and fill or null positions. The TZVTableItemInfo methods around them
// resolve indexes or the selection, reset the edited cell where positions may move, run the grid
// call inside a TTableOperation scope and call Changed() once that scope has closed. The selection
// is kept as an anchor plus signed offsets and turned into a rectangle on demand, which the row,
// column, merge and split commands then work on.
[[noreturn]] void InvalidIndex() { throw EZediVeruError(QStringLiteral("Invalid row or column index")); }

// The editor's undo group and item-modify bracket around one operation, closed also on failure.
class TTableOperation {
 public:
  // Recording() is sampled once here and kept, so the destructor closes exactly what was opened
  // even if the answer changes during the operation. Without recording both ends do nothing.
  TTableOperation(TZVTableItemInfo& aTable, TZVUndoType aKind) : FTable(aTable), FRecording(aTable.Recording()) {
    if (!FRecording) return;
    FItemNo = aTable.GetMyItemNo();
    aTable.Host().BeginUndoGroup(UndoTypeName(aKind));
    aTable.Host().BeginItemModify(*aTable.MainZVData(), FItemNo);
  }
  ~TTableOperation() {
    // Closes in the reverse order of opening: the item modification ends inside the undo group
    // that contains it.
    if (!FRecording) return;
    FTable.Host().EndItemModify(*FTable.MainZVData(), FItemNo);
    FTable.Host().EndUndoGroup();
  }
  TTableOperation(const TTableOperation&) = delete;
  TTableOperation& operator=(const TTableOperation&) = delete;

 private:
  TZVTableItemInfo& FTable;
  bool FRecording;
  int FItemNo = -1;
};

// The first text style and paragraph style of a cell's content.
void FirstStyles(TZVTableCellData& aCell, std::int32_t& aStyleNo, std::int32_t& aParaNo) {
  aStyleNo = 0;
  aParaNo = aCell.ItemCount() ? aCell.GetItem(0)->ParaNo : 0;
  for (int i = 0; i < aCell.ItemCount(); ++i)
    if (aCell.GetItem(i)->IsTextItem()) {
      aStyleNo = aCell.GetItem(i)->StyleNo;
      break;
    }
  // The paragraph-default marker is not an index into the text styles, so it is replaced by 0
  // before it is handed on.
  if (aStyleNo == ZVStyleNoParaDefault) aStyleNo = 0;
}

// Builds a new cell that looks like the model but holds one blank line in the model's first
// styles. The two divisors are passed on for sharing the model's size among the cells that it is
// spread over.
std::unique_ptr<TZVTableCellData> ModelCopy(TZVTableRow* aRow, TZVTableCellData& aModel, bool aIncludeSize,
                                            int aDivColSpan, int aDivRowSpan) {
  auto cell = std::make_unique<TZVTableCellData>(aRow);
  cell->AssignAttributesFrom(aModel, aIncludeSize, aDivColSpan, aDivRowSpan);
  std::int32_t s = 0, p = 0;
  FirstStyles(aModel, s, p);
  cell->EmptyToOneLine(s, p);
  return cell;
}

// Percentages win over lengths; among lengths the larger, among percentages the larger.
TZVHTMLLength CombineWidths(TZVHTMLLength a, TZVHTMLLength b) {
  if (a == 0) return b;
  if (b == 0) return a;
  if ((a < 0) != (b < 0)) return a < 0 ? a : b;
  return a < 0 ? std::min(a, b) : std::max(a, b);
}

}  // namespace

// --- grid level ---

bool TZVTableRows::NormalizeMerge(int aTopRow, int aLeftCol, int& aColSpan, int& aRowSpan) const {
  if (aTopRow < 0 || aTopRow >= Count() || aLeftCol < 0 || aLeftCol >= Get(aTopRow)->Count()) return false;
  aRowSpan = std::min(aRowSpan, Count() - aTopRow);
  aColSpan = std::min(aColSpan, Get(aTopRow)->Count() - aLeftCol);
  // Tested before the error below, so spans of 0 and 0 merely mean nothing to do, while 3 and 0
  // throw.
  if (aRowSpan <= 1 && aColSpan <= 1) return false;
  if (aRowSpan <= 0 || aColSpan <= 0)
    throw EZediVeruError(QStringLiteral("Parameters for cell merging are not correct"));
  const TZVTableCellData* cell = Get(aTopRow)->Get(aLeftCol);
  // A null here means the position is covered by another cell and cannot be the top-left corner of
  // a merge.
  if (!cell) return false;
  // False when the cell already covers the requested area, which lets callers repeat a merge
  // without effect.
  return !(cell->RowSpan >= aRowSpan && cell->ColSpan >= aColSpan);
}

// The spans are taken by value, so the clipping done here does not reach the caller; MergeCells
// therefore normalizes its own copies first.
bool TZVTableRows::CanMergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC) const {
  if (aRowSpan <= 0 || aColSpan <= 0) return false;
  if (!NormalizeMerge(aTopRow, aLeftCol, aColSpan, aRowSpan)) return false;
  const int bottom = aTopRow + aRowSpan - 1, right = aLeftCol + aColSpan - 1;
  int cells = 0;
  for (int r = aTopRow; r <= bottom; ++r)
    for (int c = aLeftCol; c <= right; ++c) {
      int mr = 0, mc = 0;
      const TZVTableCellData* cell = GetMainCell(r, c, mr, mc);
      if (!cell) return false;
      // A cell that sticks out of the rectangle on any side forbids the merge, since it would be
      // cut in two. For rows 1 to 2, a cell starting at row 2 with a row span of 2 ends at row 3
      // and is refused.
      if (mr < aTopRow || mc < aLeftCol || mr + cell->RowSpan - 1 > bottom || mc + cell->ColSpan - 1 > right)
        return false;
      // A merged cell is met at each position it covers but counted only at its own top-left, so a
      // rectangle filled by one cell gives 1 and is refused.
      if (mr == r && mc == c) ++cells;
    }
  if (cells <= 1) return false;
  if (aAllowMergeRC) return true;
  // Without aAllowMergeRC no column or row may be left with nothing but covered positions. The
  // first column is skipped because the merged cell itself starts there; each later one needs a
  // cell starting outside the merged rows.
  for (int k = aLeftCol + 1; k <= right; ++k) {
    bool found = false;
    for (int r = 0; r < Count() && !found; ++r)
      if ((r < aTopRow || r > bottom) && Get(r)->Get(k)) found = true;
    if (!found) return false;
  }
  // The same test for rows, again leaving out the first, which keeps the merged cell.
  for (int k = aTopRow + 1; k <= bottom; ++k) {
    bool found = false;
    const TZVTableRow* row = Get(k);
    for (int c = 0; c < row->Count() && !found; ++c)
      if ((c < aLeftCol || c > right) && row->Get(c)) found = true;
    if (!found) return false;
  }
  return true;
}

void TZVTableRows::MergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC,
                              bool aChangeBestWidth) {
  if (!NormalizeMerge(aTopRow, aLeftCol, aColSpan, aRowSpan)) return;
  if (!CanMergeCells(aTopRow, aLeftCol, aColSpan, aRowSpan, aAllowMergeRC)) {
    if (FTable) FTable->Beep();
    return;
  }
  TZVTableCellData* topLeft = Get(aTopRow)->Get(aLeftCol);
  const int bottom = aTopRow + aRowSpan - 1, right = aLeftCol + aColSpan - 1;
  // Must run before the loop that removes the other cells, because their widths are needed. Each
  // row is summed on its own and the row sums are then combined.
  if (aChangeBestWidth) {
    TZVHTMLLength result = 0;
    for (int r = aTopRow; r <= bottom; ++r) {
      TZVHTMLLength sum = 0;
      bool negative = false;
      for (int c = aLeftCol; c <= right; ++c) {
        const TZVTableCellData* cell = Get(r)->Get(c);
        if (!cell || cell->BestWidth == 0) continue;
        if (cell->BestWidth > 0) {
          if (!negative) sum += cell->BestWidth;
        } else {
          // The first percentage in a row discards the lengths summed so far, and later lengths
          // are ignored. Widths 100, -20, 50, -10 give 100, then -20, still -20, and finally -30.
          if (!negative && sum > 0) sum = 0;
          negative = true;
          sum += cell->BestWidth;
        }
      }
      result = CombineWidths(result, sum);
    }
    topLeft->BestWidth = result;
  }
  for (int r = aTopRow; r <= bottom; ++r)
    for (int c = aLeftCol; c <= right; ++c) {
      if (r == aTopRow && c == aLeftCol) continue;
      TZVTableCellData* cell = Get(r)->Get(c);
      if (!cell) continue;
      // Content is moved over before the position is nulled, as the row gives up the cell at that
      // point. Cells without data are skipped, so they add nothing to the merged cell.
      if (cell->HasData(false)) topLeft->DrainFrom(cell);
      // Drops the remembered pointer before its cell goes away, otherwise it would dangle.
      if (FTable && FTable->FLastCellMovedAbove == cell) FTable->FLastCellMovedAbove = nullptr;
      Get(r)->Put(c, nullptr);
    }
  topLeft->ColSpan = aColSpan;
  topLeft->RowSpan = aRowSpan;
}

// Accepts aIndex equal to Count() to append, and aCopyIndex -1 for rows without a model. Cells
// that cross the insertion line are stretched over the new rows; the other columns get cells of
// their own, modelled on the copy row where there is one.
void TZVTableRows::InsertRowsAt(int aIndex, int aCount, int aCopyIndex, bool aDivideHeights) {
  if (aIndex < 0 || aIndex > Count() || aCopyIndex < -1 || aCopyIndex >= Count()) InvalidIndex();
  if (aCount <= 0) return;
  const int cols = Count() ? Get(0)->Count() : 0;
  // Remembers the columns in which a cell from above runs through the insertion line, as their
  // positions in the new rows must stay null.
  std::vector<bool> crossed(static_cast<std::size_t>(cols), false);
  if (aIndex < Count())
    for (int c = cols - 1; c >= 0; --c) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(aIndex, c, mr, mc);
      // A cell covering aIndex but starting above it is cut by the line. With aIndex 2 and two new
      // rows, a cell at row 1 with span 3 grows to 5, while a cell starting at row 2 just moves
      // down.
      if (cell && mr < aIndex) {
        cell->RowSpan += aCount;
        for (int k = mc; k < mc + cell->ColSpan && k < cols; ++k) crossed[static_cast<std::size_t>(k)] = true;
      }
      // Jumps to the cell's left column so that a cell several columns wide is stretched once, not
      // once per column.
      c = std::min(c, mc);
    }
  // The model row itself moves when rows are inserted at or above it: copying row 2 while
  // inserting 3 rows at index 2 makes the model row 5.
  if (aCopyIndex >= aIndex) aCopyIndex += aCount;
  for (int i = 0; i < aCount; ++i) Insert(aIndex + i, cols);
  if (aCopyIndex != -1)
    for (int i = 0; i < aCount; ++i) {
      Get(aIndex + i)->VAlign = Get(aCopyIndex)->VAlign;
      Get(aIndex + i)->KeepTogether = Get(aCopyIndex)->KeepTogether;
    }
  int c = 0;
  while (c < cols) {
    if (crossed[static_cast<std::size_t>(c)]) {
      for (int i = 0; i < aCount; ++i) Get(aIndex + i)->Put(c, nullptr);
      ++c;
      continue;
    }
    TZVTableCellData* model = nullptr;
    int mr = 0, mc = 0;
    if (aCopyIndex != -1) model = GetMainCell(aCopyIndex, c, mr, mc);
    // With no model, or with a model that starts further left, the cell made by Insert stays. The
    // second case arises when a crossed column has cut a copied span short and the loop resumes
    // behind it.
    if (!model || mc != c) {
      ++c;
      continue;
    }
    // Shares the model's height with the new rows: 60 with row span 1 and two new rows becomes 60
    // * 1 / 3 = 20. It has to happen before the copies are made, since they take their size from
    // the model.
    if (aDivideHeights) model->BestHeight = model->BestHeight * model->RowSpan / (model->RowSpan + aCount);
    // A crossed column to the right ends the copied span.
    int span = 1;
    while (span < model->ColSpan && c + span < cols && !crossed[static_cast<std::size_t>(c + span)]) ++span;
    for (int i = 0; i < aCount; ++i) {
      TZVTableRow* row = Get(aIndex + i);
      // The width divisor is 1 because the copy keeps the model's columns, whereas a model over
      // several rows has its height divided by its row span, as each copy occupies a single row.
      auto cell = ModelCopy(row, *model, true, 1, model->RowSpan);
      cell->ColSpan = span;
      row->Put(c, std::move(cell));
      // Positions under the copied column span must be null, or they would be covered twice.
      for (int k = c + 1; k < c + span; ++k) row->Put(k, nullptr);
    }
    c += span;
  }
}

// The counterpart of InsertRowsAt for columns. Since every row must end up with the same number of
// positions, rows without a new cell of their own still receive empty positions.
void TZVTableRows::InsertColsAt(int aIndex, int aCount, int aCopyIndex, bool aDivideWidths) {
  const int cols = Count() ? Get(0)->Count() : 0;
  if (aIndex < 0 || aIndex > cols || aCopyIndex < -1 || aCopyIndex >= cols) InvalidIndex();
  if (aCount <= 0) return;
  std::vector<bool> marked(static_cast<std::size_t>(Count()), false);
  if (aIndex < cols)
    for (int r = Count() - 1; r >= 0; --r) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(r, aIndex, mr, mc);
      if (cell && mc < aIndex) {
        cell->ColSpan += aCount;
        // Marks all rows of the stretched cell, so that each of them gets null positions rather
        // than new cells.
        for (int k = mr; k < mr + cell->RowSpan && k < Count(); ++k) marked[static_cast<std::size_t>(k)] = true;
      }
      r = std::min(r, mr);
    }
  int r = 0;
  while (r < Count()) {
    TZVTableRow* row = Get(r);
    if (marked[static_cast<std::size_t>(r)]) {
      row->InsertEmpty(aIndex, aCount);
      ++r;
      continue;
    }
    TZVTableCellData* model = nullptr;
    int mr = 0, mc = 0;
    if (aCopyIndex != -1) {
      // The copy column needs no shift as in InsertRowsAt, because row r has not yet received its
      // new columns when the model is looked up.
      model = GetMainCell(r, aCopyIndex, mr, mc);
      // A model that starts above was already handled, or its copy was cut short by a marked row;
      // the row then gets plain cells.
      if (model && mr != r) model = nullptr;
    }
    // Divides the width among the model and the new columns, so 90 with column span 1 and two new
    // columns leaves 30. The sign survives, so a percentage stays a percentage.
    if (model && aDivideWidths) model->BestWidth = model->BestWidth * model->ColSpan / (model->ColSpan + aCount);
    int span = 1;
    if (model)
      while (span < model->RowSpan && r + span < Count() && !marked[static_cast<std::size_t>(r + span)]) ++span;
    for (int i = 0; i < aCount; ++i) {
      if (model) {
        auto cell = ModelCopy(row, *model, true, model->ColSpan, 1);
        // The copy covers the same rows as the model where it can, so the height is taken over
        // whole instead of being divided.
        cell->BestHeight = model->BestHeight;
        cell->RowSpan = span;
        row->InsertEmpty(aIndex + i, 1);
        row->Put(aIndex + i, std::move(cell));
      } else {
        row->Insert(aIndex + i);
      }
    }
    if (model) {
      // The rows below the copy get only null positions and are skipped, as the copy's row span
      // covers them.
      for (int k = r + 1; k < r + span; ++k) Get(k)->InsertEmpty(aIndex, aCount);
      r += span;
    } else {
      ++r;
    }
  }
}

// Expects a range already inside the grid; DeleteRows checks and clips it. Both passes over
// spanning cells work with the old row numbers and therefore precede Remove.
void TZVTableRows::DeleteRowsAt(int aIndex, int aCount, bool aDecreaseHeight) {
  const int cols = Count() ? Get(0)->Count() : 0;
  const int last = aIndex + aCount - 1;
  if (last < Count() - 1)
    for (int c = cols - 1; c >= 0; --c) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(last, c, mr, mc);
      // A cell that starts in the deleted rows and reaches below them leaves its lower part behind
      // as a new cell. Deleting rows 1 to 2 with a cell at row 2 of span 3 gives newSpan 2 + 3 - 1
      // - 2 = 2, placed at row 3.
      if (cell && mr >= aIndex && mr + cell->RowSpan - 1 > last) {
        const int oldSpan = cell->RowSpan;
        const int newSpan = mr + oldSpan - 1 - last;
        TZVTableRow* row = Get(last + 1);
        auto cut = std::make_unique<TZVTableCellData>(row);
        cut->AssignAttributesFrom(*cell, true, 1, 1);
        cut->ColSpan = cell->ColSpan;
        cut->RowSpan = newSpan;
        // The remaining part gets its share of the height; for 2 of 3 rows and a height of 90 that
        // is 60. It must be computed before the next step changes the old height.
        cut->BestHeight = newSpan * cell->BestHeight / oldSpan;
        if (aDecreaseHeight) cell->BestHeight = (oldSpan - newSpan) * cell->BestHeight / oldSpan;
        cell->RowSpan -= newSpan;
        row->Put(mc, std::move(cut));
      }
      c = std::min(c, mc);
    }
  if (aIndex > 0)
    for (int c = cols - 1; c >= 0; --c) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(aIndex, c, mr, mc);
      if (cell && mr < aIndex) {
        const int oldSpan = cell->RowSpan;
        // A cell from above that runs past the range loses aCount rows; one that ends inside keeps
        // only the rows above the range. Deleting rows 1 to 2, a cell at row 0 shrinks from span 5
        // to 3, and from span 2 to 1.
        const int newSpan = mr + oldSpan - 1 > last ? oldSpan - aCount : aIndex - mr;
        if (aDecreaseHeight) cell->BestHeight = cell->BestHeight * newSpan / oldSpan;
        cell->RowSpan = newSpan;
      }
      // Moves to the left edge of the cell, so that a wide cell is not shrunk again for each
      // column it covers.
      c = std::min(c, mc);
    }
  // The remembered cell may lie in the rows about to go, so the pointer is dropped without
  // checking where it belongs.
  if (FTable && FTable->FLastCellMovedAbove) FTable->FLastCellMovedAbove = nullptr;
  Remove(aIndex, aCount);
}

// Works as DeleteRowsAt does, with columns and widths in place of rows and heights, and has the
// same need for a range inside the grid.
void TZVTableRows::DeleteColsAt(int aIndex, int aCount, bool aDecreaseWidth) {
  const int last = aIndex + aCount - 1;
  const int cols = Count() ? Get(0)->Count() : 0;
  if (last < cols - 1)
    for (int r = Count() - 1; r >= 0; --r) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(r, last, mr, mc);
      // The part right of the range becomes a cell at last + 1 in the row where the old cell
      // starts, since that is the top-left of what remains.
      if (cell && mc >= aIndex && mc + cell->ColSpan - 1 > last) {
        const int oldSpan = cell->ColSpan;
        const int newSpan = mc + oldSpan - 1 - last;
        TZVTableRow* row = Get(mr);
        auto cut = std::make_unique<TZVTableCellData>(row);
        cut->AssignAttributesFrom(*cell, true, 1, 1);
        cut->RowSpan = cell->RowSpan;
        cut->ColSpan = newSpan;
        cut->BestWidth = newSpan * cell->BestWidth / oldSpan;
        if (aDecreaseWidth) cell->BestWidth = (oldSpan - newSpan) * cell->BestWidth / oldSpan;
        cell->ColSpan -= newSpan;
        row->Put(last + 1, std::move(cut));
      }
      r = std::min(r, mr);
    }
  if (aIndex > 0)
    for (int r = Count() - 1; r >= 0; --r) {
      int mr = 0, mc = 0;
      TZVTableCellData* cell = GetMainCell(r, aIndex, mr, mc);
      if (cell && mc < aIndex) {
        const int oldSpan = cell->ColSpan;
        // Deleting columns 2 to 3, a cell at column 1 with span 4 ends at column 4 and keeps 2;
        // with span 2 it ends at column 2 and keeps 1.
        const int newSpan = mc + oldSpan - 1 > last ? oldSpan - aCount : aIndex - mc;
        if (aDecreaseWidth) cell->BestWidth = cell->BestWidth * newSpan / oldSpan;
        cell->ColSpan = newSpan;
      }
      r = std::min(r, mr);
    }
  if (FTable && FTable->FLastCellMovedAbove) FTable->FLastCellMovedAbove = nullptr;
  for (int r = 0; r < Count(); ++r) Get(r)->Remove(aIndex, aCount);
}

// Splits only in the requested directions and returns without a change if the position is covered
// or the cell has no span there. The original object stays at the top left; the new cells take
// over its attributes.
void TZVTableRows::UnmergeCell(int aRow, int aCol, bool aUnmergeRows, bool aUnmergeCols) {
  TZVTableCellData* cell = Get(aRow)->Get(aCol);
  if (!cell) return;
  const int r = cell->RowSpan, c = cell->ColSpan;
  if (!((aUnmergeCols && c != 1) || (aUnmergeRows && r != 1))) return;
  TZVHTMLLength w = cell->BestWidth;
  if (aUnmergeCols) {
    w = cell->BestWidth / c;
    // Integer division may yield 0, which would read as no preference, so the smallest value of
    // the same sign is used: -3 over 4 columns gives -1.
    if (w == 0 && cell->BestWidth != 0) w = cell->BestWidth > 0 ? 1 : -1;
  }
  // Fills the covered positions to the right of aFirst in one row. It uses the span c read at the
  // start, because the cells' own ColSpan is being reset to 1 here.
  auto splitRow = [&](int aRowIndex, TZVTableCellData* aFirst, int aRowSpan) {
    TZVTableRow* row = Get(aRowIndex);
    for (int k = aCol + 1; k < aCol + c; ++k) {
      auto fresh = std::make_unique<TZVTableCellData>(row);
      fresh->AssignAttributesFrom(*aFirst, false, 1, 1);
      fresh->BestWidth = w;
      fresh->RowSpan = aRowSpan;
      row->Put(k, std::move(fresh));
    }
    aFirst->ColSpan = 1;
    aFirst->BestWidth = w;
  };
  if (aUnmergeRows && r > 1) {
    const TZVStyleLength h = cell->BestHeight / r;
    std::vector<TZVTableCellData*> firsts{cell};
    for (int k = aRow + 1; k < aRow + r; ++k) {
      TZVTableRow* row = Get(k);
      auto fresh = std::make_unique<TZVTableCellData>(row);
      // The original still holds its full height here, so r is passed as the divisor. Its own
      // height is reduced only after the loop; doing so earlier would divide the height twice.
      fresh->AssignAttributesFrom(*cell, true, 1, r);
      // Each row's new cell first keeps the full column span, so the grid stays covered if columns
      // are not to be split; splitRow reduces it otherwise.
      fresh->ColSpan = c;
      firsts.push_back(fresh.get());
      row->Put(aCol, std::move(fresh));
    }
    cell->RowSpan = 1;
    cell->BestHeight = h;
    if (aUnmergeCols && c > 1)
      for (int k = 0; k < r; ++k) splitRow(aRow + k, firsts[static_cast<std::size_t>(k)], 1);
  } else if (aUnmergeCols && c > 1) {
    // Only columns are split, so each new cell keeps all r rows.
    splitRow(aRow, cell, r);
  }
}

// --- table level ---

void TZVTableItemInfo::InsertRows(int aIndex, int aCount, int aCopyIndex, bool aSelect) {
  // Checked before the operation starts, so a bad index leaves neither an undo group nor a reset
  // edited cell.
  if (aIndex < 0 || aIndex > RowCount() || aCopyIndex < -1 || aCopyIndex >= RowCount()) InvalidIndex();
  EditedRow = EditedCol = -1;
  {
    TTableOperation op(*this, TZVUndoType::zvutTableInsertRows);
    FRows->InsertRowsAt(aIndex, aCount, aCopyIndex, false);
  }
  Changed();
  if (aSelect && aCount > 0) SelectRows(aIndex, aCount);
}

void TZVTableItemInfo::InsertCols(int aIndex, int aCount, int aCopyIndex, bool aSelect) {
  if (aIndex < 0 || aIndex > ColCount() || aCopyIndex < -1 || aCopyIndex >= ColCount()) InvalidIndex();
  EditedRow = EditedCol = -1;
  {
    TTableOperation op(*this, TZVUndoType::zvutTableInsertCols);
    FRows->InsertColsAt(aIndex, aCount, aCopyIndex, false);
  }
  Changed();
  if (aSelect && aCount > 0) SelectCols(aIndex, aCount);
}

void TZVTableItemInfo::InsertRowsAbove(int aCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  // With true the edited cell stands in when there is no selection. Note the argument order in
  // these calls: column span before row span.
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  InsertRows(top, aCount, top, false);
}

void TZVTableItemInfo::InsertRowsBelow(int aCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  // Inserts behind the last selected row and copies that row: top 1 with span 2 inserts at 3 and
  // copies row 2.
  InsertRows(top + rs, aCount, top + rs - 1, false);
}

void TZVTableItemInfo::InsertColsLeft(int aCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  InsertCols(left, aCount, left, false);
}

void TZVTableItemInfo::InsertColsRight(int aCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  InsertCols(left + cs, aCount, left + cs - 1, false);
}

void TZVTableItemInfo::DeleteRows(int aIndex, int aCount, bool aDecreaseHeight, bool aEditCellAfter) {
  if (FRows->Empty()) return;
  // A count that is too large is an error only when starting at row 0; from a later row it is
  // clipped to the rows that exist.
  if (aIndex < 0 || aIndex >= RowCount() || aCount <= 0 || (aIndex == 0 && aCount > RowCount())) InvalidIndex();
  aCount = std::min(aCount, RowCount() - aIndex);
  int edited = EditedRow;
  // Works out where the edited row will be afterwards. Deleting rows 2 to 3, an edited row 5
  // becomes 3 and an edited row 3 becomes 2.
  if (edited >= aIndex + aCount) edited -= aCount;
  else if (edited > aIndex) edited = aIndex;
  const int editedCol = EditedCol;
  EditedRow = EditedCol = -1;
  // The selection refers to the old row numbers and has to go first. Deselect also clears the
  // edited cell, hence the copies taken above.
  Deselect();
  {
    TTableOperation op(*this, TZVUndoType::zvutTableDeleteRows);
    FRows->DeleteRowsAt(aIndex, aCount, aDecreaseHeight);
  }
  Changed();
  if (RowCount() > 0 && ColCount() > 0 && aEditCellAfter && FState.Contains(TZVTableState::zvtsEditMode) &&
      FOptions.Contains(TZVTableOption::zvtoEditing)) {
    int r = edited >= 0 ? edited : aIndex, c = edited >= 0 ? std::max(0, editedCol) : 0;
    r = std::min(r, RowCount() - 1);
    // The target position may now be covered by a merged cell, so GetMainCell writes the covering
    // cell's position straight into EditedRow and EditedCol.
    FRows->GetMainCell(r, std::min(c, ColCount() - 1), EditedRow, EditedCol);
  }
}

void TZVTableItemInfo::DeleteCols(int aIndex, int aCount, bool aDecreaseWidth, bool aEditCellAfter) {
  if (FRows->Empty()) return;
  if (aIndex < 0 || aIndex >= ColCount() || aCount <= 0 || (aIndex == 0 && aCount > ColCount())) InvalidIndex();
  aCount = std::min(aCount, ColCount() - aIndex);
  int edited = EditedCol;
  // The same mapping as for rows: behind the range the edited column moves left by aCount, inside
  // it lands on the first column after the gap.
  if (edited >= aIndex + aCount) edited -= aCount;
  else if (edited > aIndex) edited = aIndex;
  const int editedRow = EditedRow;
  EditedRow = EditedCol = -1;
  Deselect();
  {
    TTableOperation op(*this, TZVUndoType::zvutTableDeleteCols);
    FRows->DeleteColsAt(aIndex, aCount, aDecreaseWidth);
  }
  Changed();
  if (RowCount() > 0 && ColCount() > 0 && aEditCellAfter && FState.Contains(TZVTableState::zvtsEditMode) &&
      FOptions.Contains(TZVTableOption::zvtoEditing)) {
    const int r = edited >= 0 ? std::max(0, editedRow) : 0;
    const int c = std::min(edited >= 0 ? edited : aIndex, ColCount() - 1);
    FRows->GetMainCell(std::min(r, RowCount() - 1), c, EditedRow, EditedCol);
  }
}

void TZVTableItemInfo::DeleteSelectedRows() {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  DeleteRows(top, rs, true, true);
}

void TZVTableItemInfo::DeleteSelectedCols() {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return Beep();
  DeleteCols(left, cs, true, true);
}

// A row counts as empty when it is fully covered by cells from above, not when its cells lack
// content. Going from the bottom up keeps the numbers of unchecked rows valid while DeleteRows
// shortens the covering spans.
void TZVTableItemInfo::DeleteEmptyRows() {
  for (int r = RowCount() - 1; r >= 0; --r) {
    const TZVTableRow* row = FRows->Get(r);
    bool empty = true;
    for (int c = 0; c < row->Count() && empty; ++c) empty = row->Get(c) == nullptr;
    if (empty && RowCount() > 0) DeleteRows(r, 1, false, true);
  }
}

void TZVTableItemInfo::DeleteEmptyCols() {
  for (int c = ColCount() - 1; c >= 0; --c) {
    bool empty = true;
    for (int r = 0; r < RowCount() && empty; ++r) empty = Cells(r, c) == nullptr;
    if (empty && ColCount() > 0) DeleteCols(c, 1, false, true);
  }
}

bool TZVTableItemInfo::CanMergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC) const {
  return FRows->CanMergeCells(aTopRow, aLeftCol, aColSpan, aRowSpan, aAllowMergeRC);
}

void TZVTableItemInfo::MergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aAllowMergeRC) {
  EditedRow = EditedCol = -1;
  {
    TTableOperation op(*this, TZVUndoType::zvutTableMerge);
    FRows->MergeCells(aTopRow, aLeftCol, aColSpan, aRowSpan, aAllowMergeRC, true);
  }
  Changed();
}

bool TZVTableItemInfo::CanMergeSelectedCells(bool aAllowMergeRC) const {
  int top = 0, left = 0, cs = 0, rs = 0;
  // Merging needs a real selection; an edited cell alone does not qualify, hence false for the
  // edited cell here.
  if (!FState.Contains(TZVTableState::zvtsSelExists) || !GetNormalizedSelectionBounds(false, top, left, cs, rs))
    return false;
  return CanMergeCells(top, left, cs, rs, aAllowMergeRC);
}

void TZVTableItemInfo::MergeSelectedCells(bool aAllowMergeRC) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!FState.Contains(TZVTableState::zvtsSelExists) || !GetNormalizedSelectionBounds(false, top, left, cs, rs)) return;
  MergeCells(top, left, cs, rs, aAllowMergeRC);
  // Offsets of 0 are enough to select the merged cell whole, because the bounds are widened by its
  // spans.
  Select(top, left, 0, 0);
}

void TZVTableItemInfo::UnmergeCells(int aTopRow, int aLeftCol, int aColSpan, int aRowSpan, bool aUnmergeRows,
                                    bool aUnmergeCols) {
  {
    TTableOperation op(*this, TZVUndoType::zvutTableSplit);
    const int bottom = std::min(RowCount(), aTopRow + aRowSpan) - 1;
    const int right = std::min(ColCount(), aLeftCol + aColSpan) - 1;
    // Runs from the bottom right, so the cells that UnmergeCell creates to the right and below
    // fall on positions already visited.
    for (int r = bottom; r >= std::max(0, aTopRow); --r)
      for (int c = right; c >= std::max(0, aLeftCol); --c)
        if (Cells(r, c)) FRows->UnmergeCell(r, c, aUnmergeRows, aUnmergeCols);
  }
  Changed();
}

void TZVTableItemInfo::UnmergeSelectedCells(bool aUnmergeRows, bool aUnmergeCols) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
  UnmergeCells(top, left, cs, rs, aUnmergeRows, aUnmergeCols);
}

// Makes aRowCount cells from each selected cell, measured against its current row span: too few
// rows means inserting some, too many means grouping them, and an equal number is settled by
// unmerging alone.
void TZVTableItemInfo::SplitSelectedCellsHorizontally(int aRowCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs) || aRowCount <= 1) return;
  const int before = RowCount();
  EditedRow = EditedCol = -1;
  {
    TTableOperation op(*this, TZVUndoType::zvutTableSplit);
    // Working upwards keeps the numbers of the rows still to do, as new rows appear only below
    // them. Two neighbours split in 2 add one row in total: the first inserts it and stretches the
    // second to span 2, which then only needs unmerging.
    for (int r = top + rs - 1; r >= top; --r)
      for (int c = left; c < left + cs; ++c) {
        TZVTableCellData* cell = Cells(r, c);
        if (!cell) continue;
        const int span = cell->RowSpan;
        if (span > 1) FRows->UnmergeCell(r, c, true, false);
        if (span < aRowCount) {
          int toMake = aRowCount;
          for (int i = span - 1; i >= 0; --i) {
            const int row = r + i;
            // Spreads the pieces over the existing rows from the bottom. For span 2 and 5 pieces,
            // the lower row gets 5 / 2 = 2 and the upper one the remaining 3.
            const int k = toMake / (i + 1);
            if (k > 1) {
              FRows->InsertRowsAt(row + 1, k - 1, row, true);
              const int width = Cells(row, c)->ColSpan;
              for (int oc = ColCount() - 1; oc >= 0; --oc) {
                // The columns of the split cell keep their new cells; all others are merged again
                // so that they look undivided.
                if (oc >= c && oc < c + width) continue;
                int mr = 0, mc = 0;
                TZVTableCellData* other = FRows->GetMainCell(row, oc, mr, mc);
                // Stretches the neighbour from its own top row down to the last new row. With row
                // 4, k 3 and a neighbour starting at row 3 the span is 4. One already stretched by
                // InsertRowsAt covers that area, so the merge does nothing.
                if (other) FRows->MergeCells(mr, mc, other->ColSpan, row + k - 1 - mr + 1, true, true);
                oc = std::min(oc, mc);
              }
            }
            toMake -= k;
          }
        } else if (span > aRowCount) {
          int toTreat = span, left2 = aRowCount, bottom = r + span;
          while (left2 > 0 && toTreat > 0) {
            // Groups rows from the bottom: 5 rows into 2 pieces gives g = 2 for the lower pair and
            // then 3 for the rest. Dividing by the pieces still left uses up all rows exactly.
            const int g = toTreat / left2;
            bottom -= g;
            if (g > 1) FRows->MergeCells(bottom, c, Cells(bottom, c)->ColSpan, g, true, true);
            toTreat -= g;
            --left2;
          }
        }
      }
  }
  Changed();
  // Extends the selection by the rows added: 2 selected rows and 1 new one give offset 2, which is
  // 3 rows.
  if (FState.Contains(TZVTableState::zvtsSelExists)) Select(top, left, rs - 1 + RowCount() - before, cs - 1);
}

// Splits along columns in the same three cases as SplitSelectedCellsHorizontally, and here goes
// from right to left because new columns appear to the right of the one being split.
void TZVTableItemInfo::SplitSelectedCellsVertically(int aColCount) {
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(true, top, left, cs, rs) || aColCount <= 1) return;
  const int before = ColCount();
  EditedRow = EditedCol = -1;
  {
    TTableOperation op(*this, TZVUndoType::zvutTableSplit);
    for (int c = left + cs - 1; c >= left; --c)
      for (int r = top; r < top + rs; ++r) {
        TZVTableCellData* cell = Cells(r, c);
        if (!cell) continue;
        const int span = cell->ColSpan;
        if (span > 1) FRows->UnmergeCell(r, c, false, true);
        if (span < aColCount) {
          int toMake = aColCount;
          for (int i = span - 1; i >= 0; --i) {
            const int col = c + i;
            // For one column and 3 pieces this is k = 3, so two columns are inserted behind it and
            // share its width.
            const int k = toMake / (i + 1);
            if (k > 1) {
              FRows->InsertColsAt(col + 1, k - 1, col, true);
              const int height = Cells(r, col)->RowSpan;
              for (int orow = RowCount() - 1; orow >= 0; --orow) {
                if (orow >= r && orow < r + height) continue;
                int mr = 0, mc = 0;
                TZVTableCellData* other = FRows->GetMainCell(orow, col, mr, mc);
                // The neighbours above and below are joined over the new columns. With col 2, k 3
                // and a neighbour starting at column 1, the column span is 4.
                if (other) FRows->MergeCells(mr, mc, col + k - 1 - mc + 1, other->RowSpan, true, true);
                orow = std::min(orow, mr);
              }
            }
            toMake -= k;
          }
        } else if (span > aColCount) {
          int toTreat = span, left2 = aColCount, right = c + span;
          while (left2 > 0 && toTreat > 0) {
            const int g = toTreat / left2;
            // Takes the groups from the right edge, so the columns further left are still single
            // cells when their turn comes.
            right -= g;
            if (g > 1) FRows->MergeCells(r, right, g, Cells(r, right)->RowSpan, true, true);
            toTreat -= g;
            --left2;
          }
        }
      }
  }
  Changed();
  if (FState.Contains(TZVTableState::zvtsSelExists)) Select(top, left, rs - 1, cs - 1 + ColCount() - before);
}

// --- emptying selected cells ---

bool TZVTableItemInfo::CanDeletePartiallySelected() const {
  if (!FOptions.Contains(TZVTableOption::zvtoEditing) || !FState.Contains(TZVTableState::zvtsSelExists)) return false;
  TCustomZVData* d = MainZVData();
  if (!d || &d->EditorHost() == &NullEditorHost()) return false;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TZVTableCellData* cell = Cells(r, c);
      if (!cell || !IsCellSelected(r, c)) continue;
      const TZVStyle* style = cell->GetZVStyle();
      for (int i = 0; i < cell->ItemCount(); ++i) {
        const TCustomZVItemInfo* item = cell->GetItem(i);
        if (item->IsTextItem()) {
          const int s = item->StyleNo == ZVStyleNoParaDefault ? 0 : item->StyleNo;
          // A style number beyond the list is skipped rather than looked up, so it does not count
          // as protected.
          if (style && s < style->TextStyles().Count() &&
              style->TextStyles()[s].Protection().Contains(TZVProtectOption::zvprDeleteProtect))
            return false;
        } else if (auto* nt = dynamic_cast<const TZVNonTextItemInfo*>(item); nt && nt->DeleteProtect) {
          return false;
        }
      }
    }
  return true;
}

// Replaces each selected cell by a blank one of equal shape instead of clearing it. The grid
// structure does not change, so no rows or columns are moved.
void TZVTableItemInfo::DeletePartiallySelected() {
  if (!FState.Contains(TZVTableState::zvtsSelExists)) return Beep();
  {
    TTableOperation op(*this, TZVUndoType::zvutDelete);
    for (int r = 0; r < RowCount(); ++r)
      for (int c = 0; c < ColCount(); ++c) {
        TZVTableCellData* cell = Cells(r, c);
        if (!cell || !IsCellSelected(r, c)) continue;
        TZVTableRow* row = FRows->Get(r);
        auto fresh = std::make_unique<TZVTableCellData>(row);
        fresh->AssignAttributesFrom(*cell, true, 1, 1);
        // IsCellSelected derives the selection from the spans on each call. Were they left at 1,
        // the bounds could shrink during the loop and later cells would be missed, besides leaving
        // grid positions uncovered.
        fresh->RowSpan = cell->RowSpan;
        fresh->ColSpan = cell->ColSpan;
        fresh->Left = cell->Left;
        fresh->Top = cell->Top;
        fresh->Width = cell->Width;
        fresh->Height = cell->Height;
        fresh->Selected = cell->Selected;
        std::int32_t s = 0, p = 0;
        // The styles have to be read while the old cell exists, since Put below replaces it.
        FirstStyles(*cell, s, p);
        fresh->EmptyToOneLine(s, p);
        if (FLastCellMovedAbove == cell) FLastCellMovedAbove = nullptr;
        row->Put(c, std::move(fresh));
      }
  }
  Changed();
}

// --- selection ---

void TZVTableItemInfo::Select(int aStartRow, int aStartCol, int aRowOffs, int aColOffs) {
  TCustomZVData* d = MainZVData();
  if (!FState.Contains(TZVTableState::zvtsInserted) || !d || !d->GetOptions().Contains(TZVOption::zvoAllowSelection))
    return;
  if (aStartRow < 0 || aStartRow >= RowCount() || aStartCol < 0 || aStartCol >= ColCount()) return;
  EditedRow = EditedCol = -1;
  FSelStartRow = aStartRow;
  FSelStartCol = aStartCol;
  // Keeps the far corner inside the grid: with 5 rows and start 3, an offset of 4 becomes 1 and
  // one of -5 becomes -3.
  FSelRowOffs = std::clamp(aRowOffs, -aStartRow, RowCount() - 1 - aStartRow);
  FSelColOffs = std::clamp(aColOffs, -aStartCol, ColCount() - 1 - aStartCol);
  FState.Include(TZVTableState::zvtsSelExists);
  UpdateCellMarks();
}

void TZVTableItemInfo::Deselect() {
  EditedRow = EditedCol = -1;
  FState.Exclude(TZVTableState::zvtsSelExists);
  FSelStartRow = FSelStartCol = -1;
  FSelRowOffs = FSelColOffs = 0;
  // Comes after the state has been cleared, so that IsCellSelected answers false and the marks are
  // removed.
  UpdateCellMarks();
  ChosenCellRow = ChosenCellCol = -1;
}

// Copies the computed selection into each cell's Selected flag. The flags do not follow by
// themselves, so a change to the selection fields has to be followed by this call.
void TZVTableItemInfo::UpdateCellMarks() {
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TZVTableCellData* cell = Cells(r, c)) cell->Selected = IsCellSelected(r, c);
}

// Returns the raw anchor and signed offsets, not ordered and not widened by spans. They are filled
// in even when the result is false.
bool TZVTableItemInfo::GetSelectionBounds(int& aStartRow, int& aStartCol, int& aRowOffs, int& aColOffs) const {
  aStartRow = FSelStartRow;
  aStartCol = FSelStartCol;
  aRowOffs = FSelRowOffs;
  aColOffs = FSelColOffs;
  return FState.Contains(TZVTableState::zvtsSelExists);
}

// Orders the two corners and extends them by the spans of the cells there. Start (3,2) with
// offsets -2 and -1 over plain cells gives top 1, left 1, row span 3 and column span 2. On false
// the outputs must not be used.
bool TZVTableItemInfo::GetNormalizedSelectionBounds(bool aIncludeEditedCell, int& aTopRow, int& aLeftCol, int& aColSpan,
                                                    int& aRowSpan) const {
  auto valid = [this](int r, int c) { return r >= 0 && r < RowCount() && c >= 0 && c < ColCount(); };
  auto* self = const_cast<TZVTableItemInfo*>(this);
  if (FState.Contains(TZVTableState::zvtsSelExists) &&
      !(valid(FSelStartRow, FSelStartCol) && valid(FSelStartRow + FSelRowOffs, FSelStartCol + FSelColOffs))) {
    // A selection that no longer fits the grid is dropped here, which is why a const method casts
    // its constness away. The cells' Selected flags are not touched by this.
    self->FState.Exclude(TZVTableState::zvtsSelExists);
    self->ChosenCellRow = self->ChosenCellCol = -1;
  }
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (FState.Contains(TZVTableState::zvtsSelExists)) {
    const TZVTableCellData* a = FRows->GetMainCell(FSelStartRow, FSelStartCol, r1, c1);
    const TZVTableCellData* b = FRows->GetMainCell(FSelStartRow + FSelRowOffs, FSelStartCol + FSelColOffs, r2, c2);
    if (!a || !b) return false;
    aTopRow = std::min(r1, r2);
    aLeftCol = std::min(c1, c2);
    // The far edge is the larger of both ends, as the upper corner's cell may reach further down
    // than the lower one's.
    aRowSpan = std::max(r1 + a->RowSpan, r2 + b->RowSpan) - aTopRow;
    aColSpan = std::max(c1 + a->ColSpan, c2 + b->ColSpan) - aLeftCol;
    return true;
  }
  if (aIncludeEditedCell && valid(EditedRow, EditedCol))
    if (const TZVTableCellData* e = Cells(EditedRow, EditedCol)) {
      aTopRow = EditedRow;
      aLeftCol = EditedCol;
      aRowSpan = e->RowSpan;
      aColSpan = e->ColSpan;
      return true;
    }
  return false;
}

// Grows the rectangle until no cell sticks out of it. Only the border needs checking, since a cell
// that sticks out must cover a border position. The rectangle only grows and the grid is finite,
// so the loop ends.
bool TZVTableItemInfo::GetWidenedSelectionBounds(int& aTopRow, int& aLeftCol, int& aColSpan, int& aRowSpan) const {
  if (!GetNormalizedSelectionBounds(false, aTopRow, aLeftCol, aColSpan, aRowSpan)) return false;
  bool grown = true;
  while (grown) {
    grown = false;
    int top = aTopRow, left = aLeftCol, bottom = aTopRow + aRowSpan - 1, right = aLeftCol + aColSpan - 1;
    auto take = [&](int r, int c) {
      int mr = 0, mc = 0;
      const TZVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
      if (!cell) return;
      top = std::min(top, mr);
      left = std::min(left, mc);
      bottom = std::max(bottom, mr + cell->RowSpan - 1);
      right = std::max(right, mc + cell->ColSpan - 1);
    };
    for (int c = aLeftCol; c <= aLeftCol + aColSpan - 1; ++c) {
      take(aTopRow, c);
      take(aTopRow + aRowSpan - 1, c);
    }
    for (int r = aTopRow; r <= aTopRow + aRowSpan - 1; ++r) {
      take(r, aLeftCol);
      take(r, aLeftCol + aColSpan - 1);
    }
    if (top != aTopRow || left != aLeftCol || bottom != aTopRow + aRowSpan - 1 || right != aLeftCol + aColSpan - 1) {
      // A larger rectangle has a new border that may cut other cells. A selection of rows 0 to 1
      // that takes in a cell over rows 1 to 3 must be checked again along row 3.
      grown = true;
      aTopRow = top;
      aLeftCol = left;
      aRowSpan = bottom - top + 1;
      aColSpan = right - left + 1;
    }
  }
  return true;
}

bool TZVTableItemInfo::IsCellSelected(int aRow, int aCol) const {
  if (!FState.Contains(TZVTableState::zvtsSelExists)) return false;
  int top = 0, left = 0, cs = 0, rs = 0;
  if (!GetNormalizedSelectionBounds(false, top, left, cs, rs)) return false;
  int mr = 0, mc = 0;
  const TZVTableCellData* cell = FRows->GetMainCell(aRow, aCol, mr, mc);
  if (!cell) return false;
  // Tests overlap, so a cell only partly inside counts as selected, and a covered position answers
  // for its main cell. With top 1 and span 2, a cell at row 0 is selected with row span 2 (2 > 1)
  // but not with 1.
  return mr < top + rs && mr + cell->RowSpan > top && mc < left + cs && mc + cell->ColSpan > left;
}

bool TZVTableItemInfo::StartSelecting(int aRow, int aCol, bool aFromKeyboard) {
  TCustomZVData* d = MainZVData();
  if (!d || !d->GetOptions().Contains(TZVOption::zvoAllowSelection) ||
      FOptions.Contains(TZVTableOption::zvtoNoCellSelect))
    return false;
  FSelStartRow = aRow;
  FSelStartCol = aCol;
  FSelRowOffs = FSelColOffs = 0;
  // From the keyboard the start cell is selected at once; otherwise only the anchor is stored and
  // no selection exists yet.
  FState.Set(TZVTableState::zvtsSelExists, aFromKeyboard);
  UpdateCellMarks();
  return true;
}

// Moves the far corner while the anchor stays: 37 and 39 by one column, 38 and 40 by one row.
// These keys return true even at the table's edge, where nothing moves.
bool TZVTableItemInfo::KeyDown(int aKey, bool aShift) {
  (void)aShift;
  TCustomZVData* d = MainZVData();
  if (!FState.Contains(TZVTableState::zvtsSelExists) || !d || !d->GetOptions().Contains(TZVOption::zvoAllowSelection))
    return false;
  const int row = FSelStartRow + FSelRowOffs, col = FSelStartCol + FSelColOffs;
  switch (aKey) {
    case 37:
      if (col > 0) --FSelColOffs;
      break;
    case 38:
      if (row > 0) --FSelRowOffs;
      break;
    case 39:
      if (col < ColCount() - 1) ++FSelColOffs;
      break;
    case 40:
      if (row < RowCount() - 1) ++FSelRowOffs;
      break;
    default: return false;
  }
  // Coming back to the anchor ends the selection, but the anchor itself remains stored.
  if (FSelRowOffs == 0 && FSelColOffs == 0) FState.Exclude(TZVTableState::zvtsSelExists);
  UpdateCellMarks();
  return true;
}

void TZVTableItemInfo::DoAfterFillingRows(int aRow, int aCount) {
  if (aRow < 0 || aCount <= 0 || aRow + aCount > RowCount()) InvalidIndex();
  TTableOperation op(*this, TZVUndoType::zvutDelete);
}

// --- neighbours ---

bool TZVTableItemInfo::GetCellTo(int aRow, int aCol, TZVCellDirection aDir, int& aNewRow, int& aNewCol, bool aQuiet,
                                 bool aCanAddRow) {
  const TZVTableCellData* cell = Cells(aRow, aCol);
  // A covered position is treated as a single cell.
  const int rs = cell ? cell->RowSpan : 1, cs = cell ? cell->ColSpan : 1;
  switch (aDir) {
    case TZVCellDirection::zvcdLeft:
      if (aRow == 0 && aCol == 0) return false;
      // From the first column the walk continues in the rows above. It does so quietly and may not
      // add a row, whatever the caller asked for.
      if (aCol == 0) return GetCellTo(aRow, aCol, TZVCellDirection::zvcdPrev, aNewRow, aNewCol, true, false);
      return FRows->GetMainCell(aRow, aCol - 1, aNewRow, aNewCol) != nullptr;
    case TZVCellDirection::zvcdUp: return aRow > 0 && FRows->GetMainCell(aRow - 1, aCol, aNewRow, aNewCol) != nullptr;
    case TZVCellDirection::zvcdRight:
      if (aCol + cs >= ColCount() && aRow + rs >= RowCount()) return false;
      if (aCol + cs >= ColCount())
        return GetCellTo(aRow, aCol, TZVCellDirection::zvcdNext, aNewRow, aNewCol, true, false);
      // Steps over the cell's full span and lands on the main cell of the position found, which
      // may start in a higher row.
      return FRows->GetMainCell(aRow, aCol + cs, aNewRow, aNewCol) != nullptr;
    case TZVCellDirection::zvcdDown:
      // From a cell at row 1 with row span 2 this looks at row 3.
      return aRow + rs < RowCount() && FRows->GetMainCell(aRow + rs, aCol, aNewRow, aNewCol) != nullptr;
    case TZVCellDirection::zvcdNext: {
      // Walks in reading order over positions that hold a cell, so covered ones are passed over
      // and a merged cell is reached once, at its top-left.
      for (int c = aCol + 1; c < ColCount(); ++c)
        if (Cells(aRow, c)) {
          aNewRow = aRow;
          aNewCol = c;
          return true;
        }
      for (int r = aRow + 1; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
          if (Cells(r, c)) {
            aNewRow = r;
            aNewCol = c;
            return true;
          }
      TCustomZVData* d = MainZVData();
      if (aCanAddRow && Recording() && d && FOptions.Contains(TZVTableOption::zvtoEditing)) {
        const TZVStyle* style = d->GetZVStyle();
        // A read-only paragraph style on the table's own paragraph prevents it from growing; a
        // ParaNo outside the list does not count as protected.
        const bool paraProtected = style && ParaNo >= 0 && ParaNo < style->ParaStyles().Count() &&
                                   style->ParaStyles()[ParaNo].Options().Contains(TZVParaOption::zvpaoReadOnly);
        if (!paraProtected) {
          {
            TTableOperation op(*this, TZVUndoType::zvutTableInsertRows);
            // Calls the grid directly, because InsertRows would also reset the edited cell. At the
            // very end no span can cross the insertion line, so the new row holds cells of its
            // own.
            FRows->InsertRowsAt(RowCount(), 1, RowCount() - 1, false);
          }
          Changed();
          // Searches again now that the row exists. Passing false for aCanAddRow limits this to
          // one added row and rules out endless recursion.
          return GetCellTo(aRow, aCol, aDir, aNewRow, aNewCol, aQuiet, false);
        }
      }
      if (!aQuiet) Beep();
      return false;
    }
    case TZVCellDirection::zvcdPrev: {
      for (int c = aCol - 1; c >= 0; --c)
        if (Cells(aRow, c)) {
          aNewRow = aRow;
          aNewCol = c;
          return true;
        }
      // Earlier rows are read from right to left, the exact reverse of zvcdNext, but no row is
      // added at the start of the table.
      for (int r = aRow - 1; r >= 0; --r)
        for (int c = ColCount() - 1; c >= 0; --c)
          if (Cells(r, c)) {
            aNewRow = r;
            aNewCol = c;
            return true;
          }
      if (!aQuiet) Beep();
      return false;
    }
    case TZVCellDirection::zvcdDocTop:
    case TZVCellDirection::zvcdDocBottom: return false;
  }
  return false;
}

}  // namespace vlx::model
