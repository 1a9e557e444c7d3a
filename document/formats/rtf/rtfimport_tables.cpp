// The RTF import's tables: rows read one by one onto shared column boundaries.
#include "document/formats/rtf/rtfimport_p.h"

#include <utility>

#include "document/formats/docoperations.h"
#include "document/model/zvborders.h"
#include "document/model/zvcolors.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitemregistry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvseq.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

// ---- tables ----

void TZVRTFImport::MoveItems(TCustomZVData& aSource, TCustomZVData& aTarget) {
  // A merged-in cell that holds one empty paragraph adds nothing.
  if (aTarget.ItemCount() > 0 && aSource.ItemCount() == 1 && aSource.GetItem(0)->StyleNo >= 0 &&
      aSource.GetItem(0)->ItemText.isEmpty()) {
    // The target has to hold something already: an empty target takes even a lone empty paragraph,
    // so a cell is not left without items.
    aSource.Clear();
    return;
  }
  aTarget.DrainFrom(&aSource);
}

// Puts the items of a scratch cell into the current document through InsertItem, as if they had
// just been read outside the table. EndTable calls it after it has restored CurrentZVData, so they
// land behind the table.
void TZVRTFImport::InsertUnfinishedRow(TCustomZVData& aContent) {
  std::vector<std::unique_ptr<TCustomZVItemInfo>> items;
  items.reserve(static_cast<std::size_t>(aContent.ItemCount()));
  while (aContent.ItemCount() > 0) items.push_back(aContent.ExtractItem(aContent.ItemCount() - 1));
  // The items were taken from the end, so walking the vector backwards restores their order: A, B,
  // C are extracted as C, B, A and inserted as A, B, C.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    std::unique_ptr<TCustomZVItemInfo>& item = *it;
    // The item gives up its checkpoint and the name goes to BookmarkName, the pending bookmark of
    // the import. The pointer is cleared before the delete so that the item never refers to freed
    // memory.
    if (TZVCPInfo* cp = item->Checkpoint) {
      item->Checkpoint = nullptr;
      BookmarkName = cp->Name;
      delete cp;
    }
    // The item keeps what it was read with.
    auto* nonText = dynamic_cast<TZVNonTextItemInfo*>(item.get());
    // InsertItem may change these flags, so they are read first and put back afterwards. The later
    // writes go through the raw pointer, because the item has been moved from by then; they count
    // on the inserted item staying alive.
    const bool hidden = nonText && nonText->Hidden, protect = nonText && nonText->DeleteProtect;
    const QString text = item->ItemText;
    InsertItem(text, std::move(item), TZVRTFPosition::rtf_ts_NewPara);
    if (nonText) {
      nonText->Hidden = hidden;
      nonText->DeleteProtect = protect;
    }
  }
}

// Cell content is collected in such free-standing cells while a row is read, because the row's
// place in the grid is settled only when its end mark brings the cell definitions to
// FinishTableRow.
std::unique_ptr<TZVSubData> TZVRTFImport::NewScratchCell() { return std::make_unique<TZVSubData>(ZVData, nullptr); }

namespace {

// The boundary index for X: equal or within 1 twip (a next boundary equal to X wins), else the first
// boundary right of X, else the count.
int FindColumnBoundary(const std::vector<int>& aList, int aX) {
  // With boundaries 0, 1000, 2000 an X of 1001 gives 1, an X of 500 also gives 1, and 2500 gives
  // 3. The index alone does not tell a match from the next boundary to the right, so callers
  // compare the distance again.
  const int n = static_cast<int>(aList.size());
  for (int i = 0; i < n; ++i) {
    const int b = aList[static_cast<std::size_t>(i)];
    if (b == aX) return i;
    // Two boundaries can lie 1 twip apart, so the near match yields to an exact one behind it:
    // with 1000 and 1001 in the list, an X of 1001 picks the second.
    if (std::abs(b - aX) <= 1) return i + 1 < n && aList[static_cast<std::size_t>(i + 1)] == aX ? i + 1 : i;
    if (aX < b) return i;
  }
  return n;
}

// A missing side and a side of type None both count as unstyled. After a true answer the caller
// may use Side() without a null check.
bool SideStyled(const TZVRTFParaBorder& aBorder, TZVRTFSide aSide) {
  const TZVRTFBorderSide* s = aBorder.Side(aSide);
  return s && s->BorderType != TZVRTFBorderType::rtf_brdr_None;
}

// Color: the left side's colour when it has a style, else the top side's; LightColor: the right's,
// else the bottom's; clNone when none.
void GetBorderColors(const TZVRTFParaBorder& aBorder, TColor& aColor, TColor& aLightColor) {
  const auto colour = [&](TZVRTFSide a, TZVRTFSide b) {
    if (SideStyled(aBorder, a)) return aBorder.Side(a)->Color;
    if (SideStyled(aBorder, b)) return aBorder.Side(b)->Color;
    return clNone;
  };
  aColor = colour(TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top);
  aLightColor = colour(TZVRTFSide::rtf_side_Right, TZVRTFSide::rtf_side_Bottom);
}

// A count of zero gives 0, so an average over borders or paddings that never occurred needs no
// check by the caller. Widths of 10, 20 and 30 give 60 / 3 = 20.
int RoundDiv(long long aSum, long long aCount) {
  return aCount > 0 ? RoundHalfEvenInt(static_cast<double>(aSum) / static_cast<double>(aCount)) : 0;
}

}  // namespace

// The spans are totals that include the main cell, not the number of cells to add. On indices
// outside the grid or a refused merge the table stays as it was and the result is false; most
// callers then carry on with the unmerged cells.
bool TZVRTFImport::MergeTableCells(TZVTableItemInfo& aTable, int aRow, int aCol, int aColSpan, int aRowSpan) {
  TZVTableRows& rows = aTable.Rows();
  if (aRow < 0 || aCol < 0 || aRow >= rows.Count() || aCol >= aTable.ColCount()) return false;
  if (!rows.CanMergeCells(aRow, aCol, aColSpan, aRowSpan, true)) return false;
  rows.MergeCells(aRow, aCol, aColSpan, aRowSpan, true, false);
  return true;
}

// Turns a grid position into a borderless blank with one empty paragraph. A position covered by a
// merged cell has no cell of its own and is skipped, so callers may run this over whole column
// ranges.
void TZVRTFImport::ResetCell(TZVTableItemInfo& aTable, int aRow, int aCol) {
  if (aRow < 0 || aRow >= aTable.RowCount() || aCol < 0 || aCol >= aTable.ColCount()) return;
  TZVTableCellData* cell = aTable.Cells(aRow, aCol);
  if (!cell) return;
  cell->VisibleBorders().SetAll(false);
  cell->Clear();
  // The paragraph style comes first because the text style is chosen to suit it.
  const int para = GetTableParaStyleNo(TZVAlignment::zvaLeft, 0);
  cell->AddNL(QString(), GetCellTextStyleNo(para), para);
}

// Used after a column was split by a new one at aCol. Only the last row, the one being built,
// needs the new boundary; in the rows above, the new cell and its right neighbour are joined again
// so that they look as before.
void TZVRTFImport::MergeColumnWithNext(TZVTableItemInfo& aTable, int aCol) {
  // The last column is the spare one, so both aCol and its neighbour must lie before it. With 4
  // columns the highest aCol accepted is 1, which joins columns 1 and 2.
  if (aTable.RowCount() == 0 || aCol >= aTable.Rows()[0]->Count() - 2 || aCol < 0) return;
  const int last = aTable.RowCount() - 1;
  for (int r = 0; r < last; ++r)
    if (TZVTableCellData* cell = aTable.Cells(r, aCol)) cell->Clear();
  for (int r = 0; r < last; ++r) {
    TZVTableCellData* cell = aTable.Cells(r, aCol);
    TZVTableCellData* next = aTable.Cells(r, aCol + 1);
    if (!cell || !next) continue;
    cell->AssignAttributesFrom(*next, true, 1, 1);
    // The new cell takes over the neighbour's attributes and then its whole area, one column
    // wider. A neighbour spanning 2 columns and 3 rows gives a merge of 3 by 3; the rows below
    // then find no cell here and are skipped.
    MergeTableCells(aTable, r, aCol, next->ColSpan + 1, next->RowSpan);
  }
}

// Called when the table grows past one of its edges: what was counted as an outer border there now
// lies inside. The sums move over and are zeroed, so no border is counted twice in the averages of
// FinalizeTable.
void TZVRTFImport::MoveOutermostBorderToInner(TTableContext& t, int aSide) {
  t.CellBorderWidthTw += t.OutermostCellBorderWidthTw[static_cast<std::size_t>(aSide)];
  t.CellBorderCount += t.OutermostCellBorderCount[static_cast<std::size_t>(aSide)];
  t.OutermostCellBorderWidthTw[static_cast<std::size_t>(aSide)] = 0;
  t.OutermostCellBorderCount[static_cast<std::size_t>(aSide)] = 0;
}

// Sets one grid cell from its definition and adds its borders to the table's running sums. The row
// must already be in the table and both boundary indices valid in HRules, since they decide which
// sides are outer edges.
void TZVRTFImport::ApplyCellProperties(TTableContext& t, TZVTableCellData& aCell, const TZVRTFCellProperties& aProps,
                                       const TZVRTFRowProperties& aRow, int aLeftIndex, int aRightIndex) {
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  ++t.CellCount;
  aCell.Color = aProps.Color;
  if (aRow.ZediVeruSpecial) aCell.BestHeight = u(aProps.BestHeightTw);
  else if (aRow.HeightTw > 0) aCell.BestHeight = u(aRow.HeightTw);
  const int lastBoundary = static_cast<int>(t.HRules.size()) - 1;
  // The order is left, top, right, bottom. The bottom is always taken as outer because the row
  // being built is the last one so far; when another row follows, FinishTableRow moves these sums
  // to the inner borders.
  const bool outer[4] = {aLeftIndex == 0, t.Table->RowCount() == 1, aRightIndex >= lastBoundary, true};
  const TZVRTFSide sides[4] = {TZVRTFSide::rtf_side_Left, TZVRTFSide::rtf_side_Top, TZVRTFSide::rtf_side_Right,
                               TZVRTFSide::rtf_side_Bottom};
  bool visible[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (!SideStyled(aProps.Border, sides[k])) continue;
    visible[k] = true;
    const int width = aProps.Border.Side(sides[k])->WidthTw;
    if (outer[k]) {
      ++t.OutermostCellBorderCount[static_cast<std::size_t>(k)];
      t.OutermostCellBorderWidthTw[static_cast<std::size_t>(k)] += width;
    } else {
      ++t.CellBorderCount;
      t.CellBorderWidthTw += width;
    }
  }
  aCell.VisibleBorders().SetValues(visible[0], visible[1], visible[2], visible[3]);
  TColor color = clNone, light = clNone;
  GetBorderColors(aProps.Border, color, light);
  aCell.BorderColor = color;
  aCell.BorderLightColor = light;
  // One cell with two different set colours is enough to keep the whole table from flat cell
  // borders. A side without colour does not count as a difference.
  if (!(color == light || color == clNone || light == clNone)) t.CellFlatBorder = false;
  if (aRow.ZediVeruSpecial) {
    aCell.BestWidth = aProps.BestWidth > 0 ? u(aProps.BestWidth) : aProps.BestWidth;
  } else {
    // The flag stays on for the rest of the table once a cell states a width. Negative widths are
    // percentages in fiftieths, so -2500 becomes -50. Until then the width is the distance between
    // the cell's boundaries, 2000 twips for a cell from 1000 to 3000.
    if (aProps.BestWidth != 0) t.Word2000 = true;
    if (t.Word2000) aCell.BestWidth = aProps.BestWidth > 0 ? u(aProps.BestWidth) : aProps.BestWidth / 50;
    else
      aCell.BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(aRightIndex)]) -
                          t.HRules[static_cast<std::size_t>(aLeftIndex)]);
  }
  if (aProps.TextFlow == TZVRTFCellTextFlow::rtf_ctf_TopDown) aCell.Rotation = TZVDocRotation::zvrot90;
  else if (aProps.TextFlow == TZVRTFCellTextFlow::rtf_ctf_BottomUp) aCell.Rotation = TZVDocRotation::zvrot270;
  aCell.VAlign = aProps.VAlign == TZVRTFVAlign::rtf_val_Bottom   ? TZVCellVAlign::zvcBottom
                 : aProps.VAlign == TZVRTFVAlign::rtf_val_Center ? TZVCellVAlign::zvcMiddle
                                                                 : TZVCellVAlign::zvcTop;
}

// Returns the index of the new boundary, or -1 - k when X was snapped to the existing boundary k:
// a result of -4 means boundary 3. The list must not be empty. Only the list changes here; the
// caller adds the matching grid column when the result is not negative.
int TZVRTFImport::InsertBoundary(TTableContext& t, int aX) {
  // Past the size budget a new boundary snaps to the nearest one, so that the grid stays bounded.
  const long long cells = static_cast<long long>(t.HRules.size()) * std::max(1, t.Table->RowCount());
  if (static_cast<int>(t.HRules.size()) > std::min(MaxTableColumns, t.WidestRow + MaxAddedColumns) ||
      cells > MaxTableCells) {
    // The exchange lets the warning out once per table, however many boundaries are snapped.
    if (!std::exchange(t.ColumnsCut, true))
      R.Warn(vlx::rtl::TReadWarningKind::Truncated,
             QStringLiteral("A table has more cell boundaries than its grid may hold; the further ones join the "
                            "nearest one"));
    int best = 0;
    for (int i = 1; i < static_cast<int>(t.HRules.size()); ++i)
      if (std::abs(t.HRules[static_cast<std::size_t>(i)] - aX) <
          std::abs(t.HRules[static_cast<std::size_t>(best)] - aX))
        best = i;
    return -1 - best;
  }
  // Inserting at the lower bound keeps the list sorted, which FindColumnBoundary relies on.
  // Boundaries at or after this index move up by one, so indices held by a caller may need
  // adjusting.
  const auto at = std::lower_bound(t.HRules.begin(), t.HRules.end(), aX);
  const int index = static_cast<int>(at - t.HRules.begin());
  t.HRules.insert(at, aX);
  return index;
}

// Places the scratch cells of the finished row in the grid. Columns lie between neighbouring
// boundaries in HRules, with at least one spare column at the right end; a row that brings a new
// boundary splits or adds a column, and the rows above are merged to keep their look.
void TZVRTFImport::FinishTableRow(TTableContext& t) {
  const TZVRTFRowProperties& rp = R.RTFState().RowPropsView();
  TZVTableItemInfo& table = *t.Table;
  TZVTableRows& rows = table.Rows();
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  using S = TZVRTFSide;
  constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3;
  const S sides[4] = {S::rtf_side_Left, S::rtf_side_Top, S::rtf_side_Right, S::rtf_side_Bottom};
  // Taken before the insertion, so it is the index of the new row and also the number of rows
  // above it. Below, a merge that starts in row 0 and spans this many rows covers just the rows
  // above.
  const int row = table.RowCount();
  const bool first = row == 0;
  rows.InsertRowsAt(row, 1, -1, false);
  // Cells with a definition; content of further scratch cells joins the last defined one.
  const int defined = static_cast<int>(rp.CellProps.size());
  // With 5 scratch cells and 3 definitions n is 3, and cells 3 and 4 join cell 2. Definitions
  // beyond the scratch cells are left unused, and a row without definitions becomes one cell with
  // the fallback properties.
  const int n = std::max(1, std::min(static_cast<int>(t.LastRow.size()), std::max(defined, 1)));
  for (int c = n; c < static_cast<int>(t.LastRow.size()); ++c)
    MoveItems(*t.LastRow[static_cast<std::size_t>(c)], *t.LastRow[static_cast<std::size_t>(n - 1)]);
  t.WidestRow = std::max(t.WidestRow, n);
  const TZVRTFCellProperties fallback;
  const auto props = [&](int c) -> const TZVRTFCellProperties& {
    return c < defined ? rp.CellProps[static_cast<std::size_t>(c)] : fallback;
  };
  // Columns for the cells, and one spare.
  const int cols = table.ColCount();
  if (cols < n) {
    // For a first row of 3 cells this makes 4 columns. When a later row needs more columns, the
    // part above it becomes one blank: with 4 columns and 6 cells in row 3, cell (0, 4) spans 3
    // columns and 3 rows.
    rows.InsertColsAt(cols, n - cols + 1, -1, false);
    if (row >= 2 && MergeTableCells(table, 0, cols, n - cols + 1, row)) ResetCell(table, 0, cols);
  }
  // The row's alignment, spacing, padding, border and width.
  if (rp.Heading) table.SetHeadingRowCount(table.RowCount());
  if (first) {
    t.Alignment = rp.Alignment;
    t.AlignmentDefined = t.AlignmentEqual = rp.AlignmentDefined;
  } else {
    // This has to come before the cells of this row are filled, since they add their own bottom
    // borders to the sums being emptied here.
    MoveOutermostBorderToInner(t, kBottom);
    if (!(rp.AlignmentDefined && t.AlignmentDefined && rp.Alignment == t.Alignment)) t.AlignmentEqual = false;
  }
  const auto used = [&](int k) {
    return rp.UseSpacing[static_cast<std::size_t>(k)] && rp.SpacingTw[static_cast<std::size_t>(k)] >= 0;
  };
  const auto spacing = [&](int k) { return static_cast<long long>(rp.SpacingTw[static_cast<std::size_t>(k)]); };
  // Top spacing in the first row is the distance from the table's border to its cells; in later
  // rows it is part of the gap between rows.
  if (used(kTop)) {
    if (first) {
      t.VBorderSpacing1Tw = spacing(kTop);
      t.UseBorderVSpacing = true;
      table.VisibleBorders().SetLeft(SideStyled(rp.Border, S::rtf_side_Left));
      table.VisibleBorders().SetTop(SideStyled(rp.Border, S::rtf_side_Top));
      table.VisibleBorders().SetRight(SideStyled(rp.Border, S::rtf_side_Right));
    } else {
      t.VSpacingTw += spacing(kTop);
    }
  }
  table.VisibleBorders().SetBottom(SideStyled(rp.Border, S::rtf_side_Bottom));
  // Here VBorderSpacing2Tw still holds the bottom spacing of an earlier row, which belongs to the
  // gap above this one: 15 below and 15 above add up to 30. It must be added before the new value
  // replaces it, and UsePrevBottomSpacing is likewise read before it is set.
  t.VSpacingTw += t.VBorderSpacing2Tw;
  if (used(kLeft) || used(kRight)) t.UseHSpacing = true;
  if (!first && (used(kTop) || t.UsePrevBottomSpacing)) t.UseCellVSpacing = true;
  t.UsePrevBottomSpacing = used(kBottom);
  if (used(kBottom)) t.VBorderSpacing2Tw = spacing(kBottom);
  for (int k : {kLeft, kRight}) {
    // Without stated spacing the row's gap stands in, less the padding that already fills part of
    // it: a gap of 108 with a padding of 108 leaves 0. Left and right both add to the sum, which
    // FinalizeTable divides by the number of rows.
    if (used(k)) t.HSpacingTw += spacing(k);
    else
      t.HSpacingTw +=
          rp.GapHTw - (rp.UsePadding[static_cast<std::size_t>(k)] ? rp.PaddingTw[static_cast<std::size_t>(k)] : 0);
  }
  for (int k = 0; k < 4; ++k) {
    if (SideStyled(rp.Border, sides[k])) {
      t.BorderWidthTw += rp.Border.Side(sides[k])->WidthTw;
      ++t.BorderCount;
    }
    const long long padding =
        rp.UsePadding[static_cast<std::size_t>(k)] ? rp.PaddingTw[static_cast<std::size_t>(k)] : 0;
    // A side without padding still raises the count, so that it enters the average as 0.
    if (k == kLeft || k == kRight) {
      t.CellHPaddingTw += padding;
      ++t.CellHPaddingCount;
    } else {
      t.CellVPaddingTw += padding;
      ++t.CellVPaddingCount;
    }
  }
  if (rp.ZediVeruSpecial) {
    t.BestWidth = rp.BestWidth;
    t.ZediVeruSpecial = true;
  } else if ((t.BestWidth <= 0 && rp.BestWidth < t.BestWidth) || (t.BestWidth >= 0 && rp.BestWidth > t.BestWidth)) {
    // The width farthest from zero wins, and the sign of the first nonzero width is kept: after
    // 5000 a row with 6000 replaces it, while one with -2500 does not.
    t.BestWidth = rp.BestWidth;
  }
  TColor color = clNone, light = clNone;
  GetBorderColors(rp.Border, color, light);
  // The two colours go in the opposite way to those of the cells, because StartTable gives the
  // table a raised border and the cells a lowered one. A row without colours leaves those set
  // before.
  if (color != clNone) table.SetColor(TZVTableColorProperty::zvtcBorderLightColor, color);
  if (light != clNone) table.SetColor(TZVTableColorProperty::zvtcBorderColor, light);
  int leftEdge = rp.LeftTw;
  // A first cell that would end left of the row's start moves the start 10 twips left of that end:
  // a start of 0 and an end at -100 give -110.
  if (defined > 0 && rp.CellProps[0].RightBoundaryTw < leftEdge - 1) leftEdge = rp.CellProps[0].RightBoundaryTw - 10;
  // The first row sets the boundaries.
  if (first) {
    t.HRules.clear();
    t.HRules.push_back(leftEdge);
    // Each boundary lies at least 1 twip right of the one before, so the list rises strictly even
    // when the definitions do not. Ends at 1000 and 900 after an edge of 0 give 0, 1000, 1001.
    for (int c = 0; c < n; ++c) t.HRules.push_back(std::max(t.HRules.back() + 1, props(c).RightBoundaryTw));
  }
  TZVTableRow* tableRow = rows[row];
  tableRow->KeepTogether = rp.KeepTogether;
  tableRow->PageBreakBefore = t.PageBreakBefore;
  // Moves scratch cell aScratch into the column aCol of this row. All merges for the position must
  // be done before, because a missing grid cell is the sign that the content belongs to a merged
  // main cell.
  const auto fill = [&](int aCol, int aRight, int aScratch) {
    TZVTableCellData* cell = table.Cells(row, aCol);
    TZVSubData& scratch = *t.LastRow[static_cast<std::size_t>(aScratch)];
    if (!cell) {
      // A cell merged into another: its content, if any, joins the main cell.
      int mr = 0, mc = 0;
      if (TZVTableCellData* main = rows.GetMainCell(row, aCol, mr, mc)) MoveItems(scratch, *main);
      return;
    }
    ApplyCellProperties(t, *cell, props(aScratch), rp, aCol, aRight);
    // Emptying the cell first makes MoveItems take the content over even when it is a lone empty
    // paragraph.
    cell->Clear();
    MoveItems(scratch, *cell);
  };
  if (first) {
    for (int c = 0; c < n; ++c) {
      // The main cell of the column before is widened up to this one. In a run of three merged
      // cells from column 0 the span becomes 2 at c = 1 and 3 at c = 2.
      if (props(c).HMerge == TZVRTFCellMerge::rtf_cm_Merged && c > 0) {
        int mr = 0, mc = 0;
        if (rows.GetMainCell(0, c - 1, mr, mc)) MergeTableCells(table, mr, mc, c - mc + 1, 1);
      }
      fill(c, c + 1, c);
    }
    for (int c = n; c < table.ColCount(); ++c) ResetCell(table, row, c);
    return;
  }
  // Where a later row starts.
  int col = 0;
  // Three cases follow: the row starts left of the table, right of it, or within it. Each one
  // leaves in col the boundary at which the first cell begins.
  int i = FindColumnBoundary(t.HRules, leftEdge);
  if (i == 0 && std::abs(leftEdge - t.HRules[0]) > 1) {
    const int at = InsertBoundary(t, leftEdge);
    // Only a real insertion at the front adds a column. If the boundary was snapped instead, col
    // stays 0 and the row starts at the table's old left edge.
    if (at == 0) {
      MoveOutermostBorderToInner(t, kLeft);
      rows.InsertColsAt(0, 1, -1, false);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        if (TZVTableCellData* next = table.Cells(row, 1)) {
          cell->Clear();
          cell->AssignAttributesFrom(*next, true, 1, 1);
        }
      // Above this row the new left column holds nothing, so its cells become one blank; in row 3
      // it spans rows 0 to 2.
      if (row >= 2) MergeTableCells(table, 0, 0, 1, row);
      ResetCell(table, 0, 0);
    }
  } else if (i == static_cast<int>(t.HRules.size())) {
    const int at = InsertBoundary(t, leftEdge);
    if (at == i) {
      MoveOutermostBorderToInner(t, kRight);
      // The new columns go in before the spare one. The area above the row stays blank, and the
      // gap to the left of the row becomes one cell: with boundaries 0, 1000, 2000 and a start at
      // 3000, i is 3 and columns 0 to 2 are merged.
      rows.InsertColsAt(i - 1, 2, -1, false);
      if (row >= 2) MergeTableCells(table, 0, i, 1, row);
      ResetCell(table, 0, i);
      MergeColumnWithNext(table, i - 1);
      MergeTableCells(table, row, 0, i, 1);
      ResetCell(table, row, 0);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        cell->BestWidth =
            u(static_cast<long long>(t.HRules[static_cast<std::size_t>(i)]) - t.HRules[0] - 2LL * rp.GapHTw);
      col = i;
    } else {
      col = -1 - at;
    }
  } else {
    if (std::abs(leftEdge - t.HRules[static_cast<std::size_t>(i)]) > 1) {
      const int at = InsertBoundary(t, leftEdge);
      if (at >= 0) {
        i = at;
        // The start falls inside column i - 1, which is split there. With boundaries 0, 1000, 2000
        // and a start at 500 the list becomes 0, 500, 1000, 2000, and the rows above join columns
        // 0 and 1 again.
        rows.InsertColsAt(i - 1, 1, -1, false);
        ResetCell(table, row, i - 1);
        MergeColumnWithNext(table, i - 1);
      } else {
        i = -1 - at;
      }
    }
    // The columns left of the row's start become one blank cell. With i at 0 the row starts at the
    // table's edge and needs none.
    if (i > 0) {
      MergeTableCells(table, row, 0, i, 1);
      if (TZVTableCellData* cell = table.Cells(row, 0))
        cell->BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(i)]) - t.HRules[0]);
      ResetCell(table, row, 0);
    }
    col = i;
  }
  // Its cells on the boundaries.
  TZVTableCellData* lastFilled = nullptr;
  for (int c = 0; c < n; ++c) {
    const int boundaries = static_cast<int>(t.HRules.size());
    const TZVRTFCellProperties& cp = props(c);
    int r = cp.RightBoundaryTw;
    // The first cell of a merged run looks at the end of its successor but goes no further than
    // the next grid boundary; the merged cells behind it widen it. With boundaries 0, 1000, 2000
    // and a successor ending at 2000, the first cell ends at 1000.
    if (cp.HMerge == TZVRTFCellMerge::rtf_cm_First && c + 1 < n) {
      r = props(c + 1).RightBoundaryTw;
      if (col + 1 < boundaries) r = std::min(r, t.HRules[static_cast<std::size_t>(col + 1)]);
    }
    // Two twips is the least width that FindColumnBoundary, with its tolerance of 1, cannot take
    // for the cell's own left boundary.
    r = std::max(r, t.HRules[static_cast<std::size_t>(col)] + 2);
    int j = FindColumnBoundary(t.HRules, r);
    if (j == boundaries) {
      const int at = InsertBoundary(t, r);
      if (at >= 0) {
        // The row reaches past the table, so a column is added before the spare one. Its cells in
        // the rows above are merged into one blank as wide as the added part.
        rows.InsertColsAt(j - 1, 1, -1, false);
        if (row >= 1) MergeTableCells(table, 0, j - 1, 1, row);
        if (TZVTableCellData* cell = table.Cells(0, j - 1))
          cell->BestWidth = u(static_cast<long long>(t.HRules[static_cast<std::size_t>(j)]) -
                              t.HRules[static_cast<std::size_t>(j - 1)]);
        ResetCell(table, 0, j - 1);
      } else {
        j = std::max(col + 1, -1 - at);
      }
    } else if (std::abs(r - t.HRules[static_cast<std::size_t>(j)]) > 1) {
      // The cell ends inside a column, which is split there for this row only; MergeColumnWithNext
      // closes the split in the rows above.
      const int at = InsertBoundary(t, r);
      if (at >= 0) {
        j = at;
        if (j - 1 < table.ColCount()) {
          rows.InsertColsAt(j - 1, 1, -1, false);
          MergeColumnWithNext(table, j - 1);
        }
      } else {
        j = -1 - at;
      }
    }
    if (col + 1 > static_cast<int>(t.HRules.size()) - 1) {
      // No column may be added for this cell: its content joins the cell before it.
      int mr2 = 0, mc2 = 0;
      const int lastCol = static_cast<int>(t.HRules.size()) - 2;
      // A row whose start was snapped to the last boundary has no filled cell yet. The cell that
      // covers the last real column takes the content then.
      if (!lastFilled && lastCol >= 0) lastFilled = rows.GetMainCell(row, lastCol, mr2, mc2);
      if (lastFilled) MoveItems(*t.LastRow[static_cast<std::size_t>(c)], *lastFilled);
      continue;
    }
    // The cell gets at least one column and ends at the last boundary at most. The check above has
    // made sure that the lower limit does not exceed the upper one, as std::clamp requires.
    j = std::clamp(j, col + 1, static_cast<int>(t.HRules.size()) - 1);
    if (j - col > 1) MergeTableCells(table, row, col, j - col, 1);
    int mr = 0, mc = 0;
    if (cp.HMerge == TZVRTFCellMerge::rtf_cm_Merged && c > 0 && col > 0 && rows.GetMainCell(row, col - 1, mr, mc)) {
      // The row span reaches from the main cell's row to this one, so that a main cell which
      // already spans rows above keeps them. With the main cell in column 0 and j at 3 it becomes
      // 3 columns wide.
      MergeTableCells(table, mr, mc, j - mc, row - mr + 1);
    } else if (cp.VMerge == TZVRTFCellMerge::rtf_cm_Merged && rows.GetMainCell(row - 1, col, mr, mc)) {
      TZVTableCellData* main = rows.GetMainCell(row - 1, col, mr, mc);
      const int span = std::max(j - mc, main->ColSpan);
      // The main cell is stretched down to this row: from row 1 to row 3 it spans 3 rows. If the
      // merge is refused, the grid cell remains and is filled as an ordinary one.
      if (MergeTableCells(table, mr, mc, span, row - mr + 1)) {
        if (!rp.ZediVeruSpecial && rp.HeightTw > 0) main->BestHeight += u(rp.HeightTw);
        // Once merged, fill finds no cell here and skips ApplyCellProperties. The height and the
        // bottom border of this row are therefore added to the main cell and the sums by hand.
        if (SideStyled(cp.Border, S::rtf_side_Bottom)) {
          ++t.OutermostCellBorderCount[kBottom];
          t.OutermostCellBorderWidthTw[kBottom] += cp.Border.Side(S::rtf_side_Bottom)->WidthTw;
        }
        main->VisibleBorders().SetBottom(SideStyled(cp.Border, S::rtf_side_Bottom));
      }
    }
    fill(col, j, c);
    int mr2 = 0, mc2 = 0;
    // The position may be covered by a merge, so the main cell is kept as the place for content of
    // later cells that get no column.
    lastFilled = rows.GetMainCell(row, col, mr2, mc2);
    col = j;
  }
  // The rest of the row.
  for (int c = col; c < table.ColCount(); ++c) ResetCell(table, row, c);
}

// Turns the sums collected over the rows into the table's own measures, mostly as averages. It
// runs once, from EndTable, while the boundaries and the spare columns are still there.
void TZVRTFImport::FinalizeTable(TTableContext& t, int aDefStyleNo, int aDefParaNo) {
  TZVTableItemInfo& table = *t.Table;
  const auto u = [this](long long aTw) { return Style->TwipsToUnits(static_cast<TZVStyleLength>(aTw)); };
  const int rowCount = table.RowCount();
  if (t.CellFlatBorder) table.FCellBorderStyle = TZVTableBorderStyle::zvtbColor;
  if (table.GetColor(TZVTableColorProperty::zvtcBorderColor) ==
      table.GetColor(TZVTableColorProperty::zvtcBorderLightColor))
    table.FBorderStyle = TZVTableBorderStyle::zvtbColor;
  if (P.UseSingleCellPadding) {
    const TZVStyleLength padding =
        u(RoundDiv(t.CellHPaddingTw + t.CellVPaddingTw, t.CellHPaddingCount + t.CellVPaddingCount));
    table.FCellHPadding = table.FCellVPadding = padding;
  } else {
    table.FCellHPadding = u(RoundDiv(t.CellHPaddingTw, t.CellHPaddingCount));
    table.FCellVPadding = u(RoundDiv(t.CellVPaddingTw, t.CellVPaddingCount));
  }
  if (t.ZediVeruSpecial) table.FBestWidth = t.BestWidth > 0 ? u(t.BestWidth) : t.BestWidth;
  else if (t.BestWidth > 0) table.FBestWidth = u(t.BestWidth);
  else if (t.BestWidth < 0) table.FBestWidth = t.BestWidth / 50;
  else if (P.ExplicitTableWidth && !t.HRules.empty())
    table.FBestWidth = u(static_cast<long long>(t.HRules.back()) - t.HRules.front());
  const auto average = [&](long long aSum, int aCount) {
    const int tw = RoundDiv(aSum, aCount);
    TZVStyleLength v = u(tw);
    // In pixels a thin border could round to nothing; from 5 twips on it is kept as 1.
    if (v == 0 && Style->Units == TZVStyleUnits::zvstuPixels && tw >= 5) v = 1;
    return v;
  };
  if (t.CellBorderCount > 0) table.FCellBorderWidth = average(t.CellBorderWidthTw, t.CellBorderCount);
  if (t.BorderCount > 0) table.FBorderWidth = average(t.BorderWidthTw, t.BorderCount);
  t.UseBorderVSpacing = t.UseBorderVSpacing || t.UsePrevBottomSpacing;
  // There is one gap fewer than rows: a sum of 60 over 3 rows gives 30. Without spacing the value
  // is minus the border width, so that the borders of neighbouring cells lie on each other.
  table.FCellVSpacing =
      t.UseCellVSpacing && rowCount > 1 ? u(RoundDiv(t.VSpacingTw, rowCount - 1)) : -table.FCellBorderWidth;
  int f = 0;
  long long d = 0;
  const auto& oc = t.OutermostCellBorderCount;
  const auto& ow = t.OutermostCellBorderWidthTw;
  if (t.UseBorderVSpacing) {
    table.FBorderVSpacing = u(t.VBorderSpacing1Tw + t.VBorderSpacing2Tw);
  } else {
    table.FBorderWidth = 0;
    table.FBorderVSpacing = 0;
    // Without spacing to a table border, the outer cell borders serve as one. Indices 1 and 3 are
    // top and bottom, 0 and 2 left and right; the table's border gets only the width beyond that
    // of the cells.
    f = oc[1] + oc[3];
    if (f > 0) {
      d = ow[1] + ow[3];
      table.FBorderWidth = u(RoundDiv(d, f)) - table.FCellBorderWidth;
    }
  }
  if (t.UseHSpacing) {
    table.FCellHSpacing = u(RoundDiv(t.HSpacingTw, std::max(1, rowCount)));
    table.FBorderHSpacing = table.FCellHSpacing;
  } else {
    table.FCellHSpacing = -table.FCellBorderWidth;
    table.FBorderHSpacing = 0;
    table.FBorderVSpacing = 0;
    // The count and sum of top and bottom carry over from the branch above, so all four sides may
    // share one average. They are 0 when that branch was not taken.
    f += oc[0] + oc[2];
    if (f > 0) table.FBorderWidth = u(RoundDiv(ow[0] + ow[2] + d, f)) - table.FCellBorderWidth;
  }
  if (f > 0) {
    const int columns = static_cast<int>(t.HRules.size()) - 1;
    // A full outline has 2 * (rows + columns) borders, 14 for 3 rows and 4 columns. With inner
    // borders or a full outline the table shows each side that is thicker than the cell borders;
    // otherwise the width goes to the cells and the table has no border.
    if (table.FCellBorderWidth != 0 || oc[0] + oc[1] + oc[2] + oc[3] >= 2 * (rowCount + columns)) {
      const auto on = [&](int k) {
        return oc[static_cast<std::size_t>(k)] > 0 &&
               u(RoundDiv(ow[static_cast<std::size_t>(k)], oc[static_cast<std::size_t>(k)])) > table.FCellBorderWidth;
      };
      table.VisibleBorders().SetValues(on(0), on(1), on(2), on(3));
    } else {
      table.FCellBorderWidth = table.FBorderWidth;
      table.FBorderWidth = 0;
    }
  }
  // Cell widths were measured from boundary to boundary, so padding and borders are taken off.
  // With a padding of 5 and a border of 1 that is 12, or 11 when neighbours share a border.
  TZVStyleLength pw = 2 * (table.FCellHPadding + table.FCellBorderWidth);
  if (table.FCellHSpacing < 0) pw -= table.FCellBorderWidth;
  if (!t.Word2000 && table.FCellHSpacing > 0) pw += table.FCellHSpacing;
  TZVStyleLength qw = pw;
  // Cells at the left or right edge also give up spacing towards the table's border: half of it
  // when there are several columns, all of it when there is one.
  if (!t.Word2000 && table.FCellHSpacing > 0) qw += t.HRules.size() > 2 ? table.FCellHSpacing / 2 : table.FCellHSpacing;
  const int cols = table.ColCount();
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < cols; ++c) {
      TZVTableCellData* cell = table.Cells(r, c);
      if (!cell) continue;
      if (!t.ZediVeruSpecial && cell->BestWidth > 0) {
        // HRules.size() - 1 is the number of real columns. ColCount cannot be used here because
        // the spare columns are removed only later.
        const bool edge = c == 0 || c + cell->ColSpan >= static_cast<int>(t.HRules.size()) - 1;
        cell->BestWidth = std::max<TZVHTMLLength>(1, cell->BestWidth - (edge ? qw : pw));
      }
      if (cell->ItemCount() == 0) cell->AddNL(QString(), aDefStyleNo, aDefParaNo);
    }
  // Widths stated by the rows are widened by the outer borders and reduced for overlapping ones. A
  // width of 300 with a border of 1, a spacing of -1 and 3 boundaries gives 302 - 3 = 299.
  if (table.FBestWidth > 0 && t.BestWidth > 0 && !t.ZediVeruSpecial) {
    TZVHTMLLength w = table.FBestWidth + 2 * table.FCellBorderWidth;
    if (table.FCellHSpacing < 0) w += static_cast<TZVHTMLLength>(t.HRules.size()) * table.FCellHSpacing;
    table.FBestWidth = std::max<TZVHTMLLength>(1, w);
  }
  if (P.AutoHideTableGridLines) table.FOptions.Include(TZVTableOption::zvtoHideGridLines);
}

// Picks the text style for the empty paragraph of a blank cell. Only when styles may be added and
// style templates are in use is a style looked for that belongs to the paragraph's template;
// otherwise style 0 serves unless one is specified.
int TZVRTFImport::GetCellTextStyleNo(int aParaNo) {
  switch (P.TextStyleMode) {
    case TZVReaderStyleMode::zvrsUseSpecified: return P.TextStyleNo();
    case TZVReaderStyleMode::zvrsUseClosest: return 0;
    case TZVReaderStyleMode::zvrsAddIfNeeded: break;
  }
  if (!UseStyleTemplates() || Style->TextStyles().Count() == 0 || aParaNo < 0 || aParaNo >= Style->ParaStyles().Count())
    return 0;
  const TZVStyleTemplateId id = Style->ParaStyles()[aParaNo].StyleTemplateId();
  if (Style->TextStyles()[0].ParaStyleTemplateId() == id) return 0;
  // The wanted style is built in a collection of its own, so the document's styles change only if
  // FindOrAdd finds no match.
  TFontInfos probe(nullptr);
  TFontInfo& s = probe.Add();
  s.Assign(Style->TextStyles()[0]);
  s.SetStandard(false);
  s.SetParaStyleTemplateId(id);
  return FindOrAdd(s);
}

void TZVRTFImport::StartTable() {
  auto t = std::make_unique<TTableContext>();
  t->Table = std::make_unique<TZVTableItemInfo>(0, 0, CurrentZVData);
  TZVTableItemInfo& table = *t->Table;
  // A page break waiting in this document goes to the table itself, and is cleared so that the
  // first item inside a cell does not take it.
  if (PageBreak && PageBreakZVData == CurrentZVData) {
    table.SetPageBreakBefore(true);
    PageBreak = false;
  }
  // The pending bookmark belongs to the table, not to its first cell. It is held in the context
  // until EndTable inserts the table.
  t->BookmarkName = BookmarkName;
  BookmarkName.clear();
  table.BeforeLoading(TZVLoadFormat::zvlfRTF);
  table.SetColor(TZVTableColorProperty::zvtcColor, clNone);
  table.FBorderStyle = TZVTableBorderStyle::zvtbRaisedColor;
  table.FCellBorderStyle = TZVTableBorderStyle::zvtbLoweredColor;
  for (TZVTableColorProperty c :
       {TZVTableColorProperty::zvtcCellBorderColor, TZVTableColorProperty::zvtcBorderColor,
        TZVTableColorProperty::zvtcBorderLightColor, TZVTableColorProperty::zvtcCellBorderLightColor})
    table.SetColor(c, clWindowText);
  // After a table's last row, the scratch cells already read are handed on to the next table. They
  // must not be cleared below, since they hold its first content.
  const bool kept = !LastRowForNewTable.empty();
  if (kept) t->LastRow = std::move(LastRowForNewTable);
  else t->LastRow.push_back(NewScratchCell());
  LastRowForNewTable.clear();
  // The reading position outside is saved so that EndTable can return to it; this is what lets
  // tables nest.
  t->PrevZVData = CurrentZVData;
  t->RTFParaStyleTemplate = RTFParaStyleTemplate;
  t->ParaStyleTemplate = ParaStyleTemplate;
  t->ParentRow = CurrentRow;
  t->ParentCol = CurrentCol;
  CurrentRow = CurrentCol = 0;
  CurrentZVData = t->LastRow[0].get();
  if (!kept) CurrentZVData->Clear();
  Tables.push_back(std::move(t));
}

void TZVRTFImport::EndCell() {
  if (!R.RTFState().CharProps().Hidden) Tables.back()->Hidden = false;
  if (Tables.back()->IsLastRow) {
    // The row before was the table's last: this cell starts a new table.
    Tables.back()->IsLastRow = false;
    // EndTable leaves the scratch cells in LastRowForNewTable and StartTable picks them up, so the
    // cell just read becomes part of the new table. The context is replaced on the way, which is
    // why the reference is taken only afterwards.
    if (EndTable(TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd)) StartTable();
  }
  TTableContext& t = *Tables.back();
  CurrentCol = std::clamp(CurrentCol, 0, static_cast<int>(t.LastRow.size()) - 1);
  CurrentZVData = t.LastRow[static_cast<std::size_t>(CurrentCol)].get();
  if (CurrentZVData->ItemCount() == 0) NewText(QByteArray(), TZVRTFPosition::rtf_ts_NewPara);
  // Content of cells beyond the limit goes into the last cell.
  if (static_cast<int>(t.LastRow.size()) >= MaxTableColumns && CurrentCol == static_cast<int>(t.LastRow.size()) - 1) {
    if (!std::exchange(t.CellsCut, true))
      R.Warn(vlx::rtl::TReadWarningKind::Truncated,
             QStringLiteral("A table row has more than %1 cells; the content of the further ones goes into the last "
                            "cell")
                 .arg(MaxTableColumns));
    return;
  }
  // The next cell is opened at once, since nothing announces it. If the row ends instead, EndRow
  // drops it when it is empty.
  ++CurrentCol;
  if (CurrentCol >= static_cast<int>(t.LastRow.size())) t.LastRow.push_back(NewScratchCell());
  CurrentZVData = t.LastRow[static_cast<std::size_t>(CurrentCol)].get();
  CurrentZVData->Clear();
}

void TZVRTFImport::EndRow() {
  TTableContext& t = *Tables.back();
  // The pending cell opened after the last cell end holds nothing of the row.
  if (t.LastRow.size() > 1 && t.LastRow.back()->ItemCount() == 0) t.LastRow.pop_back();
  // The row is placed while the scratch cells and the row's page break flag are still set; both
  // are reset below for the next row.
  FinishTableRow(t);
  if (!R.RTFState().CharProps().Hidden) t.Hidden = false;
  t.RowFinished = true;
  ++CurrentRow;
  CurrentCol = 0;
  t.LastRow.resize(1);
  t.LastRow[0]->Clear();
  // Only noted here; the next cell end acts on it, because a table end may come first.
  t.IsLastRow = R.RTFState().RowPropsView().LastRow;
  t.PageBreakBefore = false;
  CurrentZVData = t.LastRow[0].get();
  if (t.Table->RowCount() >= MaxTableRows ||
      static_cast<long long>(t.Table->RowCount()) * t.Table->ColCount() >= MaxTableCells) {
    // Later rows start a new table.
    R.Warn(vlx::rtl::TReadWarningKind::Truncated,
           QStringLiteral("A table has more than %1 rows or %2 cells; the following rows start a new table")
               .arg(MaxTableRows)
               .arg(MaxTableCells));
    // EndTable destroys the context, so t must not be used from here on.
    EndTable(TZVRTFTableEventKind::zvf_tbl_TableForcedEnd);
    StartTable();
  }
}

bool TZVRTFImport::EndTable(TZVRTFTableEventKind aKind) {
  TTableContext& t = *Tables.back();
  const bool contentAfterRow = !t.RowFinished && std::any_of(t.LastRow.begin(), t.LastRow.end(),
                                                             [](const auto& c) { return c->ItemCount() > 0; });
  // A plain table end with unplaced cell content is refused and the table stays open. Nothing has
  // been changed up to this point.
  if (aKind == TZVRTFTableEventKind::zvf_tbl_TableEnd && contentAfterRow) return false;
  const int p0 = GetTableParaStyleNo(TZVAlignment::zvaLeft, 0);
  FinalizeTable(t, GetCellTextStyleNo(p0), p0);
  for (const auto& cell : t.LastRow)
    if (PageBreak && PageBreakZVData == cell.get()) PageBreakZVData = t.PrevZVData;
  const bool savedPageBreak = PageBreak;
  TCustomZVData* const savedPageBreakData = PageBreakZVData;
  // The pending page break comes after the table. It is set aside until the table and any
  // left-over content are inserted, so that they do not take it.
  PageBreak = false;
  PageBreakZVData = nullptr;
  // The context leaves the stack and the outer position is restored before anything is inserted,
  // so the table goes into the document or cell that surrounds it.
  std::unique_ptr<TTableContext> context = std::move(Tables.back());
  Tables.pop_back();
  CurrentZVData = context->PrevZVData;
  RTFParaStyleTemplate = context->RTFParaStyleTemplate;
  ParaStyleTemplate = context->ParaStyleTemplate;
  CurrentRow = context->ParentRow;
  CurrentCol = context->ParentCol;
  std::unique_ptr<TZVTableItemInfo> table = std::move(context->Table);
  if (table->RowCount() > 0) {
    // With 4 boundaries there are 3 real columns, and everything from column 3 on is removed.
    const int spare = static_cast<int>(context->HRules.size()) - 1;
    if (spare >= 0 && spare < table->ColCount()) table->Rows().DeleteColsAt(spare, table->ColCount() - spare, false);
    table->ParaNo =
        GetTableParaStyleNo(context->AlignmentDefined ? ModelAlignment(context->Alignment) : TZVAlignment::zvaLeft,
                            context->HRules.empty() ? 0 : context->HRules.front());
  }
  // The table gets the bookmark that was pending when it started; one met since then waits and is
  // put back at the end.
  const QString bookmark = BookmarkName;
  BookmarkName = context->BookmarkName;
  if (table->RowCount() > 0 && table->ColCount() > 0) {
    table->DeleteEmptyRows();
    table->Hidden = context->Hidden;
    InsertItem(QString(), std::move(table), TZVRTFPosition::rtf_ts_NewPara);
  }
  if (aKind == TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd) {
    LastRowForNewTable = std::move(context->LastRow);
  } else if (contentAfterRow) {
    // The content after the last row mark, every cell's in turn, follows the table without list
    // markers.
    TCustomZVData& rest = *context->LastRow.front();
    for (std::size_t c = 1; c < context->LastRow.size(); ++c) MoveItems(*context->LastRow[c], rest);
    IgnoreLists = true;
    try {
      InsertUnfinishedRow(rest);
    } catch (...) {
      // The list state is reset on failure too, so that an exception does not leave lists ignored
      // for the rest of the import.
      IgnoreLists = false;
      LastMarkerIndex = LastNoteRefIndex = -1;
      throw;
    }
    IgnoreLists = false;
    LastMarkerIndex = LastNoteRefIndex = -1;
  }
  BookmarkName = bookmark;
  PageBreak = savedPageBreak;
  PageBreakZVData = savedPageBreakData;
  return true;
}

void TZVRTFImport::Table(TZVRTFTableEventKind aKind, bool& aProcessed) {
  // A note's content answers only to the tables opened inside it.
  const std::size_t outside = Notes.empty() ? 0 : Notes.back().TableCount;
  if (Tables.size() <= outside && aKind != TZVRTFTableEventKind::zvf_tbl_TableStart) return;
  switch (aKind) {
    case TZVRTFTableEventKind::zvf_tbl_TableStart: StartTable(); break;
    case TZVRTFTableEventKind::zvf_tbl_CellEnd: EndCell(); break;
    case TZVRTFTableEventKind::zvf_tbl_RowEnd: EndRow(); break;
    case TZVRTFTableEventKind::zvf_tbl_TableEnd:
    case TZVRTFTableEventKind::zvf_tbl_TableForcedEnd:
    // Only the end events report back: false tells the caller that the table is still open.
    case TZVRTFTableEventKind::zvf_tbl_TableLastRowEnd: aProcessed = EndTable(aKind); break;
  }
}

}  // namespace vlx::formats
