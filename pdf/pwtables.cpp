// Tables of text and image cells split over pages by row.
#include <cmath>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

// Creates one separate column object for each index, so widths, titles and alignments can differ
// between columns.
TpwTableItem::TpwTableItem(TpwCustomDocumentEngine* aParent, int aColumns) : Parent(aParent), ColCount(aColumns) {
  for (int i = 0; i < aColumns; ++i) Columns.push_back(std::make_shared<TpwColumn>());
}

// Returns null for an index outside the table. The pointer is borrowed; the table keeps ownership
// of the column.
TpwColumn* TpwTableItem::GetColumns(int aIndex) const {
  return aIndex >= 0 && aIndex < int(Columns.size()) ? Columns[std::size_t(aIndex)].get() : nullptr;
}

// RowCount is the index of the current row, not a count, and is negative before the first row;
// hence the inclusive loop bound. A title of 20 with rows of 30 and 40 and RowCount at 1 gives 90.
double TpwTableItem::CalculateRowHeight() const {
  double total = Settings.EnableTitle ? Settings.NativeTitleHeight() : 0;
  for (int i = 0; i <= RowCount && i < int(RowHeights.size()); ++i) total += RowHeights[std::size_t(i)];
  return total;
}

// Opens a table and takes a snapshot of the current font, pen, brush, effects and settings, so
// later changes to the engine's state do not alter these table-wide values. The returned list lets
// the caller set up the columns; it belongs to the current table and must not be kept beyond it.
// Returns null if no document has been started.
std::vector<std::shared_ptr<TpwColumn>>* TpwCustomDocumentEngine::BeginTable(double aX, double aY, int aNoColumns) {
  if (!FIsDocumentStarted) return nullptr;
  FIsTableStarted = true;
  FTableItem = std::make_shared<TpwTableItem>(this, std::max(0, aNoColumns));
  FTableItem->X = ToNativeX(aX) + FBandRect.Left;
  FTableItem->Y = ToNativeY(aY) + FBandRect.Top;
  // Assign() leaves the factor out, so the table's copy does not convert with the engine's factor.
  // Read its sizes through the Native getters, as the code below does.
  FTableItem->Settings.Assign(FTableSettings);
  FTableItem->Font = FFont;
  FTableItem->Pen = FPen;
  FTableItem->Brush = FBrush;
  FTableItem->TextEffects = FTextEffects;
  // The room up to the band's right edge. RenderTable() uses it to stop before columns that would
  // begin beyond it.
  FTableItem->MaxWidth = FBandRect.Right - FTableItem->X;
  FTableItem->MaxHeight = FBandRect.Bottom - FTableItem->Y;
  for (auto& column : FTableItem->Columns) column->SetWidth(FTableSettings.NativeColumnWidth());
  return &FTableItem->Columns;
}

// Adds a row of the given height and returns the room left under it, which goes negative once the
// rows pass the band's bottom. With the bottom at 1000, the table at 100, 200 used before and a
// row of 50, 650 pixels remain, or about 6.77 at a factor of 96. Without an open table the result
// is minus one pixel in the current unit.
double TpwCustomDocumentEngine::NewRow(double aHeight) {
  const double k = FNativeConversionFactor;
  if (!FIsTableStarted || !FTableItem) return -1 / k;
  TpwTableItem& t = *FTableItem;
  const double usable =
      FPage.NativeHeight() - (FPage.NativeBottom() + FPage.NativeFooter() + FPage.NativeTop() + FPage.NativeHeader());
  const double title = t.Settings.EnableTitle ? t.Settings.NativeTitleHeight() : 0;
  // Has to be summed before the new height is appended, because the new row is subtracted
  // separately in the result.
  const double before = t.CalculateRowHeight();
  // RowCount, RowItemsList and RowHeights advance together; TextOut() and DrawImage() index both
  // lists with RowCount.
  ++t.RowCount;
  t.RowItemsList.emplace_back();
  double native = ToNativeY(aHeight);
  // A row taller than a page less its title could not be placed anywhere, so it is cut. Rounding
  // down keeps the stored integer within the limit.
  if (k * aHeight > usable - title) native = std::floor(usable - title);
  t.RowHeights.push_back(int(std::lround(native)));
  // The room under the new row, in the measurement unit throughout.
  return (FBandRect.Bottom - t.Y - before - native) / k;
}

double TpwCustomDocumentEngine::NewRow() {
  const double k = FNativeConversionFactor;
  if (!FIsTableStarted || !FTableItem) return -1 / k;
  TpwTableItem& t = *FTableItem;
  const double usable =
      FPage.NativeHeight() - (FPage.NativeBottom() + FPage.NativeFooter() + FPage.NativeTop() + FPage.NativeHeader());
  const double title = t.Settings.EnableTitle ? t.Settings.NativeTitleHeight() : 0;
  // The cut height is written back to the table's settings, so following rows use it too. With 900
  // usable, a title of 30 and a row height of 1000, it becomes 869; the spare pixel absorbs the
  // rounding further down.
  if (t.Settings.NativeRowHeight() > usable - title) t.Settings.SetNativeRowHeight(usable - title - 1);
  const double before = t.CalculateRowHeight();
  ++t.RowCount;
  t.RowItemsList.emplace_back();
  const double height = std::round(t.Settings.NativeRowHeight());
  t.RowHeights.push_back(int(height));
  return (FBandRect.Bottom - t.Y - before - height) / k;
}

// Adds text to a cell of the current row and makes the row, or with auto-adjust the column, large
// enough for it. NewRow() must have been called first; a column outside the table is ignored.
void TpwCustomDocumentEngine::TextOut(int aColumnNo, const QString& aText) {
  if (!TextGate() || !FIsTableStarted || !FTableItem || FTableItem->RowCount < 0) return;
  TpwTableItem& t = *FTableItem;
  if (aColumnNo < 0 || aColumnNo >= t.ColCount) return;
  FNoSorting = false;
  auto item = std::make_shared<TpwTextItem>();
  // X and Y hold the column and row index here, not a position. RenderTable() matches X with the
  // column it is drawing and works out the real coordinates itself.
  item->X = aColumnNo;
  item->Y = t.RowCount;
  item->Font = FFont;
  item->Brush = FBrush;
  item->BiDiMode = FBiDiMode;
  TpwColumn& column = *t.Columns[std::size_t(aColumnNo)];
  const TpwRect m = t.Settings.NativeMargin();
  const double available = std::round(column.Width()) - std::round(m.Left) - std::round(m.Right);
  QString text;
  ExpandVariables(aText, false, text);
  // With auto-adjust the text stays on one line and the result is the width it needs; otherwise
  // the text is wrapped and the result is just the available width.
  const int needed = WrapWideText(text, item->Lines, FFont, t.Settings.AutoAdjustColumnWidth, available, available);
  if (t.Settings.AutoAdjustColumnWidth && needed + m.Left + m.Right > column.Width())
    column.SetWidth(needed + m.Left + m.Right);
  const double lh = GetTextExtent(QStringLiteral("W"), FFont).cy;
  const int cell = int(std::lround(lh * item->Lines.size()) + std::lround(m.Top) + std::lround(m.Bottom));
  int& row = t.RowHeights[std::size_t(t.RowCount)];
  // The row grows to its tallest cell and never shrinks: three lines of 20 with margins of 2 above
  // and below raise a row of 50 to 64, and a later cell of 24 leaves it there.
  row = std::max(row, cell);
  t.RowItemsList[std::size_t(t.RowCount)].push_back(item);
  item->SetMeasuredWidth(GetTextSize(item->Lines.value(0), t.Font).cx);
}

// Places an image in a cell of the current row, under the same conditions as TextOut(): an open
// table, a row already added and a valid column.
void TpwCustomDocumentEngine::DrawImage(int aColumnNo, double aWidth, double aHeight, const TpwGraphic& aGraphic) {
  if (!FIsDocumentStarted || !HasCapability(TpwCapabilityKind::ckImage) ||
      !ItemsToRender(TpwItemsToRenderKind::irImage))
    return;
  if (!FIsTableStarted || !FTableItem || FTableItem->RowCount < 0) return;
  TpwTableItem& t = *FTableItem;
  if (aColumnNo < 0 || aColumnNo >= t.ColCount) return;
  auto item = std::make_shared<TpwImageItem>();
  item->Settings.Assign(FImageSettings);
  item->Brush = FBrush;
  if (FImageSettings.IsFrame) {
    item->Frame.Assign(FFrame);
    item->Pen = FPen;
  }
  item->IndexNo = AddImage(aGraphic, Preferences().UseImagesAsResources());
  item->X = aColumnNo;
  item->Y = t.RowCount;
  double w = ToNativeX(aWidth), h = ToNativeY(aHeight);
  if (FImageSettings.AutoSize) w = aGraphic.Width(), h = aGraphic.Height();
  const TpwRect m = t.Settings.NativeMargin();
  TpwColumn& column = *t.Columns[std::size_t(aColumnNo)];
  double cw = std::round(m.Left + m.Right + w), ch = std::round(m.Top + m.Bottom + h);
  // A fixed column caps the width and the height follows in proportion. With a column of 100,
  // margins of 5 on all sides and an image of 180 by 90, the image becomes 90 by 45 and the cell
  // 55 high. The test on w avoids a division by zero.
  if (!t.Settings.AutoAdjustColumnWidth) {
    cw = std::min(cw, std::round(column.Width()));
    if (w > 0) ch = std::round((cw - m.Left - m.Right) * h / w + m.Top + m.Bottom);
  } else if (column.Width() < cw) {
    column.SetWidth(cw);
  }
  int& row = t.RowHeights[std::size_t(t.RowCount)];
  row = std::max(row, int(ch));
  // The size has been settled above, so the stored item must not ask for the graphic's own size
  // again.
  item->Settings.AutoSize = false;
  item->Width = cw - m.Left - m.Right;
  item->Height = ch - m.Top - m.Bottom;
  // Relative to the image itself for now; RenderTable() sets page coordinates in its copy.
  item->DisplayRect = {0, 0, item->Width, item->Height};
  t.RowItemsList[std::size_t(t.RowCount)].push_back(item);
}

// Splits the finished rows over pages. The same table object is added to each page it covers, and
// RowsOnPage tells RenderTable() which rows belong where: first page number, then the row count of
// each page, then a closing 0.
void TpwCustomDocumentEngine::EndTable() {
  if (!FIsDocumentStarted || !FIsTableStarted || !FTableItem) return;
  const int t = ++FTablenumber;
  RowsOnPage.resize(std::size_t(t + 1));
  TableOnLastpage.resize(std::size_t(t + 1), false);
  RowsOnPage[std::size_t(t)] = {FCurrentPage};
  auto table = FTableItem;
  double y = table->Y + (table->Settings.EnableTitle ? table->Settings.NativeTitleHeight() : 0);
  // Looked up again for each row, because the current page changes inside the loop and the new
  // page may have other dimensions.
  auto settings = [&]() -> const TpwPageSettings& {
    TpwPageItem* page = GetPageItem(FCurrentPage - 1);
    return page ? page->Settings : FPage;
  };
  int count = 0;
  for (std::size_t r = 0; r < table->RowHeights.size(); ++r) {
    const TpwPageSettings& s = settings();
    const double usable = s.NativeHeight() - (s.NativeTop() + s.NativeHeader() + s.NativeBottom() + s.NativeFooter());
    const double bodyBottom = s.NativeHeight() - (s.NativeBottom() + s.NativeFooter());
    int& height = table->RowHeights[r];
    if (height > usable) height = int(std::floor(usable));
    y += height;
    // The first row of the table is accepted even if it does not fit, so no page is closed with
    // zero rows; a 0 in the list would read as its end.
    if (y <= bodyBottom || count == 0) {
      ++count;
      continue;
    }
    RowsOnPage[std::size_t(t)].push_back(count);
    AddItem(table);
    FIsTableStarted = false;
    if (FIsAutoPaginate) NewPage();
    FIsTableStarted = true;
    const TpwPageSettings& next = settings();
    // The row that did not fit opens the next page. With a body bottom of 1000 and y at 940, a row
    // of 80 reaches 1020, so the page is closed without it and y restarts at the new body top plus
    // 80.
    y = next.NativeTop() + next.NativeHeader() + height;
    count = 1;
  }
  RowsOnPage[std::size_t(t)].push_back(count);
  RowsOnPage[std::size_t(t)].push_back(0);
  TableOnLastpage[std::size_t(t)] = false;
  AddItem(table);
  FIsTableStarted = false;
  FTableItem.reset();
}

void TpwCustomDocumentEngine::RenderTable(TpwTableItem& aItem) {
  // Tables are matched by order: the first one whose last page has not been drawn is taken as the
  // current one. Drawing must therefore follow the order in which EndTable() was called.
  int t = 0;
  while (t < int(TableOnLastpage.size()) && TableOnLastpage[std::size_t(t)]) ++t;
  if (t >= int(RowsOnPage.size())) return;
  const std::vector<int>& pages = RowsOnPage[std::size_t(t)];
  // Which of the table's pages this is.
  const int pageIndex = std::clamp(FCurrentPage - pages[0], 0, int(pages.size()) - 2);
  int firstRow = 0;
  for (int i = 1; i <= pageIndex; ++i) firstRow += pages[std::size_t(i)];
  const int rows = pages[std::size_t(pageIndex + 1)];
  if (pageIndex + 2 >= int(pages.size()) || pages[std::size_t(pageIndex + 2)] == 0)
    TableOnLastpage[std::size_t(t)] = true;
  const TpwRect m = aItem.Settings.NativeMargin();
  double top = aItem.Y;
  // A continuation starts right under the page header instead of at the table's own Y.
  if (pageIndex > 0) {
    TpwPageItem* page = GetPageItem(FCurrentPage - 1);
    const TpwPageSettings& s = page ? page->Settings : FPage;
    top = s.NativeTop() + s.NativeHeader();
  }
  const double lh = GetTextExtent(QStringLiteral("W"), aItem.Font).cy;
  // Draws one row; row -1 stands for the title row, whose texts come from the columns instead of
  // the cell items.
  auto drawRow = [&](int aRow, double aY, double aHeight) {
    double x = aItem.X;
    for (int c = 0; c < aItem.ColCount; ++c) {
      TpwColumn& column = *aItem.Columns[std::size_t(c)];
      // A column that begins inside the permitted width is drawn in full, even if it ends beyond
      // it.
      if (x - aItem.X >= aItem.MaxWidth) break;
      // Fresh copies for each cell, so what the callback changes affects this cell and not the
      // next one.
      TPen pen = aItem.Pen;
      TBrush brush = aItem.Brush;
      TFont font = aItem.Font;
      TpwFrame frame;
      TpwHAlignment align = column.Alignment;
      if (OnCellDraw) OnCellDraw(*this, aRow, c, pen, brush, font, frame, align);
      const double w = column.Width();
      // The background is filled without an outline, because the four sides are drawn one by one
      // according to the frame.
      TPen clear = pen;
      clear.Style = TZVPenStyle::psClear;
      RenderRectangle(clear, &brush, {x, aY}, {x + w, aY + aHeight});
      if (frame.IsLeft) RenderLine(pen, {x, aY}, {x, aY + aHeight});
      if (frame.IsTop) RenderLine(pen, {x, aY}, {x + w, aY});
      if (frame.IsRight) RenderLine(pen, {x + w, aY}, {x + w, aY + aHeight});
      if (frame.IsBottom) RenderLine(pen, {x, aY + aHeight}, {x + w, aY + aHeight});
      // If the margins use up the cell, its background and lines are still drawn but its content
      // is left out.
      if (m.Left + m.Right < w && m.Top + m.Bottom < aHeight) {
        if (aRow < 0) {
          TpwTextItem title;
          QString text;
          ExpandVariables(column.Title, true, text);
          WrapWideText(text, title.Lines, font, aItem.Settings.AutoAdjustColumnWidth, w - m.Left - m.Right,
                       w - m.Left - m.Right);
          title.X = x;
          title.Y = aY;
          title.Font = font;
          title.Brush = brush;
          RenderTextInBox(title, align, m, aHeight, w, TpwVAlignment::vaTop);
        } else if (aRow < int(aItem.RowItemsList.size())) {
          for (const auto& cell : aItem.RowItemsList[std::size_t(aRow)]) {
            if (auto* text = dynamic_cast<TpwTextItem*>(cell.get()); text && int(text->X) == c) {
              // Works on a copy: the stored item keeps its column index and its unexpanded text,
              // which are needed whenever the table is drawn again.
              TpwTextItem copy;
              copy.Lines = text->Lines;
              if (!copy.Lines.isEmpty()) ExpandVariables(copy.Lines[0], true, copy.Lines[0]);
              copy.X = x;
              copy.Y = aY;
              copy.Font = font;
              copy.Brush = brush;
              copy.BiDiMode = text->BiDiMode;
              RenderTextInBox(copy, align, m, aHeight, w, TpwVAlignment::vaTop);
              break;
            }
            if (auto* image = dynamic_cast<TpwImageItem*>(cell.get()); image && int(image->X) == c) {
              TpwImageItem copy;
              copy.Settings.Assign(image->Settings);
              copy.IndexNo = image->IndexNo;
              copy.Pen = pen;
              copy.Brush = brush;
              copy.X = x + m.Left;
              copy.Y = aY + m.Top;
              copy.Width = std::min(image->Width, w - m.Left - m.Right);
              copy.Height = std::min(image->Height, aHeight - m.Top - m.Bottom);
              copy.DisplayRect = {copy.X, copy.Y, copy.X + copy.Width, copy.Y + copy.Height};
              RenderImage(copy);
              break;
            }
          }
        }
      }
      x += w;
    }
  };
  double y = top;
  if (pageIndex == 0 && aItem.Settings.EnableTitle) {
    // The configured height is a minimum; the title row grows to the tallest wrapped column title.
    double titleHeight = aItem.Settings.NativeTitleHeight();
    for (const auto& column : aItem.Columns) {
      QStringList lines;
      WrapWideText(column->Title, lines, aItem.Font, aItem.Settings.AutoAdjustColumnWidth,
                   column->Width() - m.Left - m.Right, column->Width() - m.Left - m.Right);
      // With auto-adjust an empty title comes back as one empty line, which would otherwise count
      // as a line of height.
      if (!lines.isEmpty() && lines.first().isEmpty()) lines.removeFirst();
      titleHeight = std::max(titleHeight, lh * lines.size() + m.Top + m.Bottom);
    }
    drawRow(-1, y, titleHeight);
    y += titleHeight;
  }
  for (int r = firstRow; r < firstRow + rows && r < int(aItem.RowHeights.size()); ++r) {
    drawRow(r, y, aItem.RowHeights[std::size_t(r)]);
    y += aItem.RowHeights[std::size_t(r)];
  }
}

}  // namespace vlx::pdf
