/*
 * Converts the document model into the flows, blocks and runs that the layout engine breaks into
 * lines and pages. BuildFlow walks the items in order, opens a block at each paragraph start and
 * appends runs to the last block; tables, their cells and footnotes come back into it recursively.
 * Items met on the way get a key, an index into one list shared by the nested flows, which leads
 * from laid-out runs back to the model. Page fields and inline objects are not copied: their
 * callbacks hold plain pointers to the items, and for objects to the style and data too, so these
 * must outlive the flow.
 */
#include "document/layout/zvlayoutadapter.h"

#include <algorithm>

#include "document/model/zvcolors.h"
#include "document/model/zvitems.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvpagefield.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvsymbolfonts.h"
#include "document/model/zvtable.h"

namespace vlx::doclayout {

using namespace vlx::model;
using vlx::layout::TLayoutBlock;
using vlx::layout::TLayoutRun;
using vlx::layout::TLayoutRunKind;

namespace {

std::int32_t LayoutColor(TColor aColor) {
  // -1 stands for no color and cannot clash with a real one, because real colors are masked to 24
  // bits.
  if (aColor == clNone) return -1;
  return std::int32_t(ColorToRGB(aColor) & 0xFFFFFF);
}

}  // namespace

vlx::canvas::TZVCanvasFont TZVLayoutAdapter::CanvasFont(const TFontInfo& aFont) {
  vlx::canvas::TZVCanvasFont font;
  font.Name = aFont.FontName();
  font.Size = aFont.SizeDouble() / 2.0;
  const TFontStyles style = aFont.Style();
  font.Style = (style.Contains(TFontStyle::fsBold) ? vlx::canvas::fsBold : 0u) |
               (style.Contains(TFontStyle::fsItalic) ? vlx::canvas::fsItalic : 0u) |
               (style.Contains(TFontStyle::fsUnderline) ? vlx::canvas::fsUnderline : 0u) |
               (style.Contains(TFontStyle::fsStrikeOut) ? vlx::canvas::fsStrikeOut : 0u);
  const std::int32_t color = LayoutColor(aFont.Color());
  // Text needs some color to be drawn in, so no color becomes 0, which is black.
  font.Color = color < 0 ? 0 : color;
  return font;
}

int TZVLayoutAdapter::AddKey(TCustomZVData* aData, int aItemNo) {
  // The key is the entry's position, so removing or reordering entries would break the keys
  // already stored in runs and blocks.
  FKeys.push_back({aData, aItemNo});
  return int(FKeys.size()) - 1;
}

int TZVLayoutAdapter::KeyOf(const TCustomZVData* aData, int aItemNo) const {
  // A linear search that answers the first match: an item converted twice by the same adapter has
  // two keys, and the earlier one is found. An item that was never converted gives -1.
  for (int k = 0; k < int(FKeys.size()); ++k)
    if (FKeys[size_t(k)].Data == aData && FKeys[size_t(k)].ItemNo == aItemNo) return k;
  return -1;
}

vlx::layout::TLayoutParaStyle TZVLayoutAdapter::ParaStyle(const TZVStyle& aStyle, int aParaNo) const {
  vlx::layout::TLayoutParaStyle s;
  // A paragraph number outside the style list gets the layout's default style instead of failing.
  if (aParaNo < 0 || aParaNo >= aStyle.ParaStyles().Count()) return s;
  const TParaInfo& p = aStyle.ParaStyles()[aParaNo];
  auto px = [&](TZVStyleLength aValue) { return double(aStyle.GetAsPixels(aValue, FPixelsPerInch, 0)); };
  s.LeftIndent = px(p.LeftIndent());
  s.RightIndent = px(p.RightIndent());
  s.FirstIndent = px(p.FirstIndent());
  s.SpaceBefore = px(p.SpaceBefore());
  s.SpaceAfter = px(p.SpaceAfter());
  switch (p.Alignment()) {
    case TZVAlignment::zvaRight: s.Align = vlx::layout::TLayoutAlign::laRight; break;
    case TZVAlignment::zvaCenter: s.Align = vlx::layout::TLayoutAlign::laCenter; break;
    // Distributed paragraphs are laid out as justified ones; alignments not named here keep the
    // layout's default.
    case TZVAlignment::zvaJustify:
    case TZVAlignment::zvaDistribute: s.Align = vlx::layout::TLayoutAlign::laJustify; break;
    default: break;
  }
  const TZVParaOptions options = p.Options();
  s.NoWrap = options.Contains(TZVParaOption::zvpaoNoWrap);
  s.KeepLinesTogether = options.Contains(TZVParaOption::zvpaoKeepLinesTogether);
  s.KeepWithNext = options.Contains(TZVParaOption::zvpaoKeepWithNext);
  s.WidowControl = options.Contains(TZVParaOption::zvpaoWidowOrphanControl);
  s.RightToLeft = p.BiDiMode() == TZVBiDiMode::zvbdRightToLeft;
  for (int t = 0; t < p.Tabs().Count(); ++t) {
    const TZVTabInfo& tab = p.Tabs().Items(t);
    vlx::layout::TLayoutTab stop;
    stop.Position = px(tab.Position());
    stop.Align = tab.Align() == TZVTabAlign::zvtaRight    ? vlx::layout::TLayoutTabAlign::ltaRight
                 : tab.Align() == TZVTabAlign::zvtaCenter ? vlx::layout::TLayoutTabAlign::ltaCenter
                                                          : vlx::layout::TLayoutTabAlign::ltaLeft;
    stop.Leader = tab.Leader();
    s.Tabs.push_back(stop);
  }
  // When the style sets no positive default tab width, 48 style units are used, converted to
  // pixels like the other lengths.
  s.DefaultTabWidth = px(aStyle.DefTabWidth > 0 ? aStyle.DefTabWidth : 48);
  // A border with no visible side draws nothing and takes no room.
  const TZVBorder& border = p.Border();
  const TZVBooleanRect& sides = border.VisibleBorders();
  if (border.Width() > 0 && (border.SideShown(sides.Left()) || border.SideShown(sides.Top()) ||
                             border.SideShown(sides.Right()) || border.SideShown(sides.Bottom()))) {
    // A thin border may convert to 0 pixels, so it is held at 1 or more to stay visible. In the
    // same way a border without a color gets 0 rather than -1.
    s.Border.Width = std::max(1.0, px(border.Width()));
    s.Border.Color = std::max(0, LayoutColor(border.Color()));
    s.Border.Padding = 2;
    s.Border.Left = sides.Left();
    s.Border.Top = sides.Top();
    s.Border.Right = sides.Right();
    s.Border.Bottom = sides.Bottom();
  }
  // Here -1 is kept, unlike for the border, since a paragraph may have no background.
  s.Background = LayoutColor(p.Background().Color());
  return s;
}

std::shared_ptr<vlx::layout::TLayoutFlow> TZVLayoutAdapter::BuildFlow(TCustomZVData& aData, const TZVStyle& aStyle) {
  return BuildFlow(aData, aStyle, 0, aData.ItemCount());
}

std::shared_ptr<vlx::layout::TLayoutFlow> TZVLayoutAdapter::BuildFlow(TCustomZVData& aData, const TZVStyle& aStyle,
                                                                      int aFirstItem, int aEndItem) {
  auto flow = std::make_shared<vlx::layout::TLayoutFlow>();
  const int ppi = FPixelsPerInch;
  // The range is half-open and is cut to the existing items; an empty or reversed one gives a flow
  // without blocks.
  aFirstItem = std::max(0, aFirstItem);
  aEndItem = std::min(aEndItem, aData.ItemCount());
  for (int i = aFirstItem; i < aEndItem; ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // The key is added before anything can skip the item, so KeyOf also finds hidden items and
    // items that leave no run.
    const int key = AddKey(&aData, i);
    // The first item of the range opens a block even when it continues a paragraph, because a
    // range may start in the middle of one and the code below needs a last block.
    if (flow->Blocks.empty() || !item->SameAsPrev()) {
      TLayoutBlock block;
      block.Key = key;
      block.Style = ParaStyle(aStyle, item->ParaNo);
      // A line break inside a paragraph also starts a block, but it must not repeat the
      // paragraph's space before. Item 0 has nothing before it and keeps its space.
      if (item->BR() && i > 0) block.Style.SpaceBefore = 0;
      block.Style.PageBreakBefore = item->PageBreakBefore();
      block.Style.ClearLeft = item->ClearLeft();
      block.Style.ClearRight = item->ClearRight();
      flow->Blocks.push_back(std::move(block));
    }
    // Fetched again for each item, since adding a block can move the vector's contents and leave
    // an older pointer dangling.
    TLayoutBlock* block = &flow->Blocks.back();
    // Recorded before the hidden test, so a checkpoint on left-out text can still be reached.
    if (item->Checkpoint) block->Checkpoints.push_back({item->Checkpoint->Name, key});
    const bool hidden = FHidden != TZVHiddenText::htPlain && aData.IsHiddenItem(i);
    // Skipping happens after the block was opened, so a paragraph whose items are all hidden still
    // leaves an empty block.
    if (hidden && FHidden == TZVHiddenText::htLeftOut) continue;

    if (item->IsTextItem()) {
      const int styleNo = aData.GetActualStyle(item);
      // Text whose style number is outside the list is dropped, as there is no font to lay it out
      // with.
      if (styleNo < 0 || styleNo >= aStyle.TextStyles().Count()) continue;
      const TFontInfo& fi = aStyle.TextStyles()[styleNo];
      TLayoutRun run;
      run.Key = key;
      run.Font = CanvasFont(fi);
      run.Text = item->ItemText;
      TZVSymbolFontKind kind;
      // The codes of a symbol font mean their signs only in that font. The text is therefore
      // mapped to Unicode and the font replaced along with it; changing only one of the two would
      // show wrong characters.
      if (GetSymbolFontKind(fi.FontName(), kind)) {
        run.Text = SymbolFontTextToUnicode(run.Text, kind);
        run.Font.Name = QStringLiteral("DejaVu Sans");
      }
      run.BackColor = LayoutColor(fi.BackColor());
      run.Link = fi.Jump() || item->JumpID > 0;
      run.Hidden = hidden;
      // An empty text item adds no run, so an empty paragraph is a block with its style and no
      // runs.
      if (!run.Text.isEmpty()) block->Runs.push_back(std::move(run));
      continue;
    }

    const int styleNo = item->StyleNo;
    if (styleNo == zvsTab) {
      TLayoutRun run;
      run.Kind = TLayoutRunKind::rkTab;
      run.Key = key;
      const int ts = static_cast<TZVTabItemInfo*>(item)->TextStyleNo;
      // Without a valid text style the tab keeps the run's default font.
      if (ts >= 0 && ts < aStyle.TextStyles().Count()) run.Font = CanvasFont(aStyle.TextStyles()[ts]);
      block->Runs.push_back(std::move(run));
      continue;
    }
    if (styleNo == zvsListMarker) {
      auto* marker = static_cast<TZVMarkerItemInfo*>(item);
      TLayoutRun run;
      run.Key = key;
      run.Text = MarkerAsText(marker->Marker, aStyle, false);
      if (const TZVListLevel* level = marker->Marker.GetLevelInfo(aStyle)) {
        if (!level->FontName().isEmpty()) run.Font.Name = level->FontName();
        // The marker hangs at its indent; the text starts at the level's left indent.
        const double left = aStyle.GetAsPixels(level->LeftIndent, ppi, 0);
        const double markerAt = aStyle.GetAsPixels(level->MarkerIndent, ppi, 0);
        // The list level replaces the paragraph's own indents. With a left indent of 48 and a
        // marker indent of 24 pixels, the first line starts at 24 (first indent -24) and a tab
        // stop at 48 brings the text in line with the following lines.
        block->Style.LeftIndent = left;
        block->Style.FirstIndent = markerAt - left;
        if (markerAt < left) {
          vlx::layout::TLayoutTab toText;
          toText.Position = left;
          block->Style.Tabs.insert(block->Style.Tabs.begin(), toText);
        }
      }
      // A marker without text adds no run and no tab, but the level's indents set above still
      // apply.
      if (run.Text.isEmpty()) continue;
      block->Runs.push_back(std::move(run));
      // The tab that leads from the marker to the text is added only for a hanging first line.
      // This tests the block's style, so a marker without level information follows the
      // paragraph's own first indent.
      if (block->Style.FirstIndent < 0) {
        TLayoutRun tab;
        tab.Kind = TLayoutRunKind::rkTab;
        tab.Key = key;
        block->Runs.push_back(std::move(tab));
      }
      continue;
    }
    if (styleNo == zvsPageNumber || styleNo == zvsPageCount) {
      auto* field = static_cast<TCustomZVPageNumberItemInfo*>(item);
      TLayoutRun run;
      run.Kind = TLayoutRunKind::rkField;
      run.Key = key;
      const int ts = item->AssociatedTextStyleNo();
      if (ts >= 0 && ts < aStyle.TextStyles().Count()) run.Font = CanvasFont(aStyle.TextStyles()[ts]);
      // No page is known while the flow is built, so the text is formatted for 1; FieldText
      // formats the real page number or page count from the drawing context.
      run.Text = field->FormatPageNumber(1);
      const bool count = styleNo == zvsPageCount;
      run.FieldText = [field, count](const vlx::layout::TLayoutDrawContext& c) {
        return field->FormatPageNumber(count ? c.PageCount : c.PageNo);
      };
      block->Runs.push_back(std::move(run));
      continue;
    }
    if (styleNo == zvsTable) {
      // The paragraph's block itself becomes the table and keeps the key, style and checkpoints it
      // already has.
      block->Kind = TLayoutBlock::bkTable;
      block->Table = Table(*static_cast<TZVTableItemInfo*>(item), aStyle);
      continue;
    }
    // Such an item takes no room in the line; a name it carries was added to the block above.
    if (styleNo == zvsCheckpoint) continue;
    // Every other item is an inline object measured and painted by its own virtuals.
    auto* object = dynamic_cast<TZVNonTextItemInfo*>(item);
    if (!object) continue;
    const TZVStyle* style = &aStyle;
    TCustomZVData* data = &aData;
    const bool fullLine = dynamic_cast<TZVFullLineItemInfo*>(item) != nullptr;
    TLayoutRun run;
    run.Kind = TLayoutRunKind::rkObject;
    run.Key = key;
    // As formatting does: a note's reference shows its note's number, and labels are measured.
    auto* label = dynamic_cast<TZVLabelItemInfo*>(item);
    // The reference's text decides its width, so it is refreshed before anything measures it.
    if (auto* reference = dynamic_cast<TZVNoteReferenceItemInfo*>(item)) reference->RefreshText();
    // Measured through GetMinWidth, as formatting does: the program's page-number items take the
    // current page's text there.
    if (label) {
      label->GetMinWidth(nullptr, nullptr, &aData);
      label->UpdateMe();
    }
    // A footnote's text goes to the foot of the page its reference is on.
    if (auto* note = dynamic_cast<TZVFootnoteItemInfo*>(item)) run.Note = BuildFlow(note->Document(), aStyle);
    // The captures are copies of pointers and numbers, because the callback is called after this
    // loop's locals are gone.
    run.Measure = [object, label, style, ppi, fullLine] {
      const double w = object->GetWidth(style, ppi);
      double h = object->GetHeight(style, ppi);
      // A full-line item without a height of its own gets 6 pixels at 96 ppi and 12 at 192. The
      // division is between integers, so 144 ppi still gives 6.
      if (fullLine && h <= 0) h = std::max(1, ppi / 96) * 6.0;
      // A label's text stands on the line's base line; other objects stand on it.
      const double descent = label && label->Height > 0 ? h * label->Descend / label->Height : 0;
      // The third value is the part above the base line. A label 20 high with a descent of 4,
      // measured as 30, has 30 * 4 / 20 = 6 below the line and 24 above.
      return vlx::layout::TLayoutObjectSize{w, h, h - descent};
    };
    const int itemNo = i;
    run.Paint = [object, style, ppi, fullLine, data, itemNo](vlx::canvas::IZVCanvas& aCanvas, double aX, double aY,
                                                             const vlx::layout::TLayoutDrawContext& aContext) {
      TZVDrawLineInfo dli;
      dli.ItemNo = itemNo;
      dli.Left = int(aX);
      dli.Top = int(aY);
      dli.Width = object->GetWidth(style, ppi);
      // Uses the same substitute height as Measure, so the item is painted in the room the line
      // kept for it.
      dli.Height = std::max(object->GetHeight(style, ppi), fullLine ? std::max(1, ppi / 96) * 6 : 0);
      TZVItemDrawStates state{TZVItemDrawState::zvidsPrint, TZVItemDrawState::zvidsDrawPage};
      if (aContext.Preview) state.Include(TZVItemDrawState::zvidsPreview);
      if (fullLine) object->PaintFullWidth(int(aX), int(aX) + 10000, int(aY), aCanvas, state, data, dli);
      else object->Paint(int(aX), int(aY), aCanvas, state, dli, data);
    };
    block->Runs.push_back(std::move(run));
  }
  return flow;
}

std::shared_ptr<vlx::layout::TLayoutTable> TZVLayoutAdapter::Table(TZVTableItemInfo& aTable, const TZVStyle& aStyle) {
  auto table = std::make_shared<vlx::layout::TLayoutTable>();
  const int rows = aTable.RowCount();
  const int cols = aTable.ColCount();
  // 0 means that no width is set yet. The loop below takes the first nonzero best width found in a
  // column, from the top row down, and ignores cells that span columns: after a 200 in the first
  // row, a 150 further down changes nothing.
  table->ColumnWidths.assign(size_t(cols), 0);
  table->CellPadding = aStyle.GetAsPixels(aTable.CellPadding(), FPixelsPerInch, 0);
  // The table's own width (positive in style units, negative a percentage) and border.
  if (aTable.BestWidth() > 0) table->Width = aStyle.GetAsPixels(aTable.BestWidth(), FPixelsPerInch, 0);
  else if (aTable.BestWidth() < 0) table->Width = std::max(-100, aTable.BestWidth());
  table->TableBorderWidth = aStyle.GetAsPixels(aTable.BorderWidth(), FPixelsPerInch, 0);
  // Heading rows repeat only when no cell reaches below them; rows split only when the table allows
  // it and the row is not kept together.
  const int headings = aTable.GetRealHeadingRowCount();
  const bool split = aTable.FPrintOptions.Contains(TZVTablePrintOption::zvtoRowsSplit);
  for (int r = 0; r < rows; ++r) {
    vlx::layout::TLayoutRow row;
    row.Heading = r < headings;
    row.AllowSplit = split && !aTable.Rows().Get(r)->KeepTogether;
    row.PageBreakBefore = aTable.Rows().Get(r)->PageBreakBefore;
    for (int c = 0; c < cols; ++c) {
      TZVTableCellData* cell = aTable.Cells(r, c);
      // Positions without a cell are left out, so a cell's index in the row can be smaller than
      // its column. TZVLayoutTableFormatter::Format skips them in the same way to match cells with
      // their laid-out places.
      if (!cell) continue;
      // A cell's best width: positive in style units, negative a percentage.
      if (cell->ColSpan == 1 && cell->BestWidth != 0 && table->ColumnWidths[size_t(c)] == 0)
        table->ColumnWidths[size_t(c)] = cell->BestWidth > 0
                                             ? double(aStyle.GetAsPixels(cell->BestWidth, FPixelsPerInch, 0))
                                             : double(cell->BestWidth);
      vlx::layout::TLayoutCell layoutCell;
      layoutCell.ColSpan = cell->ColSpan;
      layoutCell.Color = LayoutColor(cell->GetCellColor());
      // A cell is itself item data, so its items are keyed with the cell as their owner, and a
      // table inside it comes back here through BuildFlow.
      layoutCell.Flow = BuildFlow(*cell, aStyle);
      row.Cells.push_back(std::move(layoutCell));
    }
    table->Rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace vlx::doclayout
