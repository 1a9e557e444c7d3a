/*
 * Answers the model's text measuring and table formatting with the layout engine. Text goes
 * through a measurer built for each call. A table is turned into a layout block, laid out alone at
 * 96 ppi, and the result is copied back as whole pixels into its formatting record and cells. The
 * seams object registers pointers to its own two members, so it has to stay alive while the model
 * measures or formats.
 */
#include "document/layout/zvfontmeasurer.h"

#include <cmath>

#include "document/layout/zvlayoutadapter.h"
#include "document/model/zvtextstyles.h"
#include "platform/fonts/fontlibrary.h"
#include "platform/layout/paginator.h"
#include "platform/rtl/assertion.h"

namespace vlx::doclayout {

using namespace vlx::model;

namespace {

vlx::canvas::TZVCanvasFont FontOf(const TZVFont& aFont) {
  vlx::canvas::TZVCanvasFont font;
  font.Name = aFont.Name;
  // SizeDouble holds twice the size, so 21 gives 10.5.
  font.Size = aFont.SizeDouble / 2.0;
  // Underline and strikeout are left out, as they do not change the width of the glyphs.
  font.Style = (aFont.Style.Contains(TFontStyle::fsBold) ? vlx::canvas::fsBold : 0u) |
               (aFont.Style.Contains(TFontStyle::fsItalic) ? vlx::canvas::fsItalic : 0u);
  return font;
}

}  // namespace

TZVTextMetrics TZVFontTextMeasurer::Metrics(const TZVFont& aFont, int aPixelsPerInch) {
  vlx::layout::TTextMeasure measure(aPixelsPerInch);
  const vlx::fonts::TFontMetrics m = measure.Metrics(FontOf(aFont));
  TZVTextMetrics r;
  r.Ascent = int(std::lround(m.Ascent));
  r.Descent = int(std::lround(m.Descent));
  // Summed after rounding so that the parts add up to the height: 10.5 and 3.5 give 11 + 4 = 15,
  // not 14.
  r.Height = r.Ascent + r.Descent;
  r.InternalLeading = std::max(0, r.Height - int(std::lround(m.Em)));
  r.HasTypoMetrics = true;
  r.TypoAscent = int(std::lround(m.TypoAscent));
  r.TypoDescent = int(std::lround(m.TypoDescent));
  return r;
}

int TZVFontTextMeasurer::TextWidth(const TZVFont& aFont, int aPixelsPerInch, const QString& aText) {
  vlx::layout::TTextMeasure measure(aPixelsPerInch);
  return int(std::lround(measure.Width(FontOf(aFont), aText)));
}

void TZVLayoutTableFormatter::Format(TZVTableItemInfo& aTable, TCustomZVData& aData, int aDocWidth) {
  TZVStyle* style = aData.GetZVStyle();
  if (!style) return;
  // The table alone in a flow, formatted as pages format it.
  TZVLayoutAdapter adapter(96);
  vlx::layout::TLayoutBlock block;
  block.Kind = vlx::layout::TLayoutBlock::bkTable;
  block.Table = adapter.Table(aTable, *style);
  auto flow = std::make_shared<vlx::layout::TLayoutFlow>();
  flow->Blocks.push_back(std::move(block));
  vlx::layout::TLayoutDocument doc(flow, std::max(1, aDocWidth), 96);
  const vlx::layout::TFormattedTable* t = doc.FormattedTable(0);
  if (!t) return;
  // The table's own formatting record, which the writers read column and row sizes from.
  TZVTableItemFormattingInfo& fmt = aTable.Fmt;
  // Cleared only once a layout exists; the early returns above leave the previous record in place.
  fmt.Clear();
  const int cols = aTable.ColCount();
  VLX_ASSERT(int(t->ColumnX.size()) == cols + 1);
  auto at = [&](int aColumn) {
    return t->ColumnX.empty() ? 0 : int(std::lround(t->ColumnX[size_t(std::min(aColumn, int(t->ColumnX.size()) - 1))]));
  };
  for (int c = 0; c < cols; ++c) {
    fmt.ColStarts.Add(at(c));
    // Differences of rounded edges leave no gap between columns: edges 0, 33.3, 66.7 and 100 give
    // widths 33, 34 and 33.
    fmt.ColWidths.Add(std::max(1, at(c + 1) - at(c)));
  }
  fmt.FWidth = std::max(1, at(cols) - at(0));
  double y = 0;
  int rowStart = 0;
  for (int r = 0; r < aTable.RowCount() && r < int(t->Rows.size()); ++r) {
    // Counts the row's real cells, since the adapter skips null ones: with cells only at columns 0
    // and 2, column 2 reads entry 1.
    int placed = 0;
    for (int c = 0; c < aTable.ColCount(); ++c) {
      TZVTableCellData* cell = aTable.Cells(r, c);
      if (!cell || placed >= int(t->Rows[size_t(r)].size())) continue;
      const auto& lines = t->Rows[size_t(r)][size_t(placed++)];
      cell->Left = int(std::lround(t->ColumnX[size_t(lines.Column)]));
      cell->Width = int(std::lround(t->ColumnX[size_t(lines.Column + lines.Span)] - t->ColumnX[size_t(lines.Column)]));
      cell->Top = int(std::lround(y));
      cell->Height = int(std::lround(t->RowHeight[size_t(r)]));
    }
    const int h = int(std::lround(t->RowHeight[size_t(r)]));
    fmt.RowStarts.Add(rowStart);
    fmt.RowHeights.Add(h);
    rowStart += h;
    y += t->RowHeight[size_t(r)];
  }
  // Rows the layout left out (none expected) keep a height of their own.
  for (int r = fmt.RowHeights.Count(); r < aTable.RowCount(); ++r) {
    fmt.RowStarts.Add(rowStart);
    fmt.RowHeights.Add(1);
    ++rowStart;
  }
  fmt.FHeight = std::max(1, rowStart);
}

TZVLayoutSeams::TZVLayoutSeams() {
  SetTextMeasurer(&FMeasurer);
  SetTableFormatter(&FFormatter);
}

TZVLayoutSeams::~TZVLayoutSeams() {
  // Clears both seams instead of putting back earlier ones, so a nested object of this type would
  // also end the outer one's service.
  SetTextMeasurer(nullptr);
  SetTableFormatter(nullptr);
}

}  // namespace vlx::doclayout
