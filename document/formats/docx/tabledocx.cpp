/*
 * Writes a table item as a w:tbl element, with its properties, column grid, rows and cells,
 * straight to the context's stream. SaveTableToOOXML picks the style and starts TTableDocX::Run,
 * which formats the table, writes the table-wide properties and then walks the rows and columns.
 * Cell contents are handed to the writer returned by DocXCellWriter with a context of their own.
 * Borders are decided in two steps: the table-wide call of Borders comes first and records whether
 * inside borders were written, and CellBorders later uses that to leave out what a cell would only
 * repeat.
 */
#include "document/formats/docx/tabledocx.h"

#include <cmath>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/docxwriter.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

using C = TZVTableColorProperty;

QByteArray Num(int aValue) { return QByteArray::number(aValue); }
// With the default rounding mode, exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
// 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }
// From twips to the eighths of a point that w:sz counts: 15 twips give 15 * 8 / 20 = 6.
int Sz(int aTwips) { return RoundHalfEven(aTwips * 8 / 20.0); }
// The two styles that are drawn with a light and a dark colour of the table's own choosing.
bool ThreeD(TZVTableBorderStyle s) {
  return s == TZVTableBorderStyle::zvtbRaisedColor || s == TZVTableBorderStyle::zvtbLoweredColor;
}

// The state of one table's save. PPI and Spaced are set at the start of Run and Inside by the
// table-wide call of Borders, so the helpers that read them give right results only in that order.
// The item, context and style are held by reference and must outlive the object.
struct TTableDocX {
  TZVTableItemInfo& T;
  TZVDocXItemContext& Ctx;
  const TZVStyle& Style;
  int PPI = 96;
  // Whether the cells stand apart; it decides how the outer border's width is worked out.
  bool Spaced = false;
  bool Inside = false;  // the table wrote inside borders

  int Tw(TZVStyleLength v) const { return Style.GetAsTwips(v); }
  // At 96 pixels per inch, 96 pixels give 1440 twips, one inch.
  int ToTwips(int aPixels) const { return RoundHalfEven(aPixels * 1440.0 / PPI); }
  TColor Color(C c) const { return T.GetColor(c); }
  // Null when the item's paragraph number is outside the style list, in which case alignment and
  // indent are left out.
  const TParaInfo* Para() const {
    return T.ParaNo >= 0 && T.ParaNo < Style.ParaStyles().Count() ? &Style.ParaStyles()[T.ParaNo] : nullptr;
  }
  bool Hidden() const { return T.Hidden || Ctx.HiddenParent; }
  void Write(const QByteArray& s) { Ctx.Stream.WriteBytes(s); }
  // The document handler's markup for the table (column and row -1), a row (column -1) or a cell.
  QByteArray Extra(TZVDocXSaveArea aArea, int aCol, int aRow) const {
    TZVDataRootEvents* events = const_cast<TCustomZVData&>(Ctx.Data).RootEvents();
    // Without a handler the result is empty, so callers can append it unconditionally.
    return events ? events->GetExtraDocXCode(aArea, &T, aCol, aRow) : QByteArray();
  }

  static QByteArray Shading(TColor aColor) {
    return "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + OoxmlColorStr(aColor, true) + "\"/>";
  }
  QByteArray Side(const char* aName, TZVTableBorderStyle aStyle, int aSize, TColor aColor) const {
    const QByteArray n(aName);
    switch (aStyle) {
      // The "outset" and "inset" borders get no colour from the style, unlike the single line
      // below.
      case TZVTableBorderStyle::zvtbRaised: return "<w:" + n + " w:val=\"outset\" w:sz=\"" + Num(aSize) + "\"/>";
      case TZVTableBorderStyle::zvtbLowered: return "<w:" + n + " w:val=\"inset\" w:sz=\"" + Num(aSize) + "\"/>";
      default:
        return "<w:" + n + " w:val=\"single\" w:sz=\"" + Num(aSize) + "\" w:color=\"" + OoxmlColorStr(aColor, true) +
               "\"/>";
    }
  }

  // Whether a cell along the table's edge shows the side (the cells of the first column for the
  // left side, of the first row for the top, along the last column and row for right and bottom).
  bool EdgeCellShows(int aSide) const {
    const int rows = T.RowCount(), cols = T.ColCount();
    // Sides are numbered 0 left, 1 top, 2 right and 3 bottom, as in Borders. The left and right
    // edges are walked row by row, the other two column by column.
    const int n = aSide == 0 || aSide == 2 ? rows : cols;
    for (int i = 0; i < n; ++i) {
      int r = 0, c = 0;
      switch (aSide) {
        case 0:
          r = i;
          c = 0;
          break;
        case 1:
          r = 0;
          c = i;
          break;
        case 2:
          r = i;
          c = cols - 1;
          break;
        default:
          r = rows - 1;
          c = i;
          break;
      }
      int mr = 0, mc = 0;
      // A position covered by a merged cell is answered by the cell that covers it, so a merged
      // cell counts at every place where it touches the edge.
      const TZVTableCellData* cell = T.Rows().GetMainCell(r, c, mr, mc);
      if (!cell) continue;
      const TZVBooleanRect& vb = cell->VisibleBorders();
      const bool set = aSide == 0 ? vb.Left() : aSide == 1 ? vb.Top() : aSide == 2 ? vb.Right() : vb.Bottom();
      if (set) return true;
    }
    return false;
  }

  QByteArray Borders(TZVStyleLength aWidth, TZVTableBorderStyle aStyle, TColor aColor, TColor aLight,
                     const TZVBooleanRect* aVisible, bool aTable) {
    // A table without a border simply states nothing, while a cell states "nil" on all sides so
    // that no table-wide border shows in it.
    if (aWidth <= 0) {
      if (aTable) return {};
      return "<w:tcBorders><w:left w:val=\"nil\"/><w:top w:val=\"nil\"/><w:right w:val=\"nil\"/>"
             "<w:bottom w:val=\"nil\"/></w:tcBorders>";
    }
    const int c = Sz(Tw(aWidth));
    int tb = c, lr = c;
    if (aTable) {
      if (Spaced) {
        // Separated cells draw their own borders, so the table's outer line has just its own
        // width.
        tb = lr = Sz(Tw(T.FBorderWidth));
      } else {
        // Without cell spacing there is one line at the edge, which has to stand for the cell
        // border, the table border and the gap between them. With 15, 15 and 30 twips that makes
        // 60 twips, or a size of 24.
        if (T.FBorderWidth > 0 && (!aVisible || aVisible->Top() || aVisible->Bottom()))
          tb = Sz(Tw(T.FCellBorderWidth) + Tw(T.FBorderWidth) + Tw(T.FBorderVSpacing));
        if (T.FBorderWidth > 0 && (!aVisible || aVisible->Left() || aVisible->Right()))
          lr = Sz(Tw(T.FCellBorderWidth) + Tw(T.FBorderWidth) + Tw(T.FBorderHSpacing));
      }
      // A negative spacing can pull the sum below zero, which isn't a valid size.
      tb = std::max(tb, 0);
      lr = std::max(lr, 0);
    }
    // Light falls from the top left: a raised border has its light colour on the left and top, a
    // lowered one on the right and bottom.
    TColor first = aColor, second = aColor;
    if (aStyle == TZVTableBorderStyle::zvtbRaisedColor) first = aLight;
    else if (aStyle == TZVTableBorderStyle::zvtbLoweredColor) second = aLight;
    QByteArray s;
    const char* names[4] = {"left", "top", "right", "bottom"};
    for (int side = 0; side < 4; ++side) {
      bool visible = true;
      if (aVisible)
        visible = side == 0   ? aVisible->Left()
                  : side == 1 ? aVisible->Top()
                  : side == 2 ? aVisible->Right()
                              : aVisible->Bottom();
      // When cells aren't spaced, the table's edge is also the edge of the outer cells, so a side
      // hidden for the table is still drawn if one of those cells shows it.
      if (aTable && !visible && !Spaced && T.FCellBorderWidth > 0 && EdgeCellShows(side)) visible = true;
      // For a cell a hidden side must be written as "nil" to override the table's inside borders;
      // for the table it's enough to leave it out.
      if (!visible) {
        if (!aTable) s += "<w:" + QByteArray(names[side]) + " w:val=\"nil\"/>";
        continue;
      }
      // Odd sides are top and bottom and take the vertical measure; the first two, left and top,
      // take the first colour.
      s += Side(names[side], aStyle, side % 2 ? tb : lr, side < 2 ? first : second);
    }
    // Inside borders have a single colour, so they are written only when the cell borders are flat
    // or when their light and dark colours are the same.
    if (aTable && T.FCellBorderWidth > 0 && Color(C::zvtcCellBorderColor) != clNone &&
        (T.FCellBorderStyle == TZVTableBorderStyle::zvtbColor ||
         (ThreeD(T.FCellBorderStyle) && Color(C::zvtcCellBorderColor) == Color(C::zvtcCellBorderLightColor)))) {
      const int isz = Sz(Tw(T.FCellBorderWidth));
      s += Side("insideH", TZVTableBorderStyle::zvtbColor, isz, Color(C::zvtcCellBorderColor));
      s += Side("insideV", TZVTableBorderStyle::zvtbColor, isz, Color(C::zvtcCellBorderColor));
      Inside = true;
    }
    if (s.isEmpty()) return {};
    return aTable ? "<w:tblBorders>" + s + "</w:tblBorders>" : "<w:tcBorders>" + s + "</w:tcBorders>";
  }

  QByteArray CellBorders(const TZVTableCellData& m) {
    if (T.FCellBorderWidth == 0) return {};
    const TColor k = Color(C::zvtcCellBorderColor), l = Color(C::zvtcCellBorderLightColor);
    // A cell needs its own borders when the inside borders weren't written or can't express it: a
    // hidden side, a raised or lowered look, two different colours, or a colour of its own that
    // differs from the table's. Otherwise the result is empty and the table-wide borders apply.
    const bool own = !Inside || !m.VisibleBorders().IsAllEqual(true) ||
                     T.FCellBorderStyle == TZVTableBorderStyle::zvtbRaised ||
                     T.FCellBorderStyle == TZVTableBorderStyle::zvtbLowered || (ThreeD(T.FCellBorderStyle) && k != l) ||
                     (m.BorderColor != clNone && m.BorderColor != k) ||
                     (ThreeD(T.FCellBorderStyle) && m.BorderLightColor != clNone && m.BorderLightColor != l);
    if (!own) return {};
    return Borders(T.FCellBorderWidth, T.FCellBorderStyle, m.BorderColor == clNone ? k : m.BorderColor,
                   m.BorderLightColor == clNone ? l : m.BorderLightColor, &m.VisibleBorders(), false);
  }

  void Run() {
    // A w:tbl needs rows and cells, so an empty table writes nothing at all.
    if (T.RowCount() == 0 || T.ColCount() == 0) return;
    // Column and cell widths are read from the formatted table further down, so this has to come
    // first.
    T.EnsureFormatted(const_cast<TCustomZVData&>(Ctx.Data));
    PPI = T.TablePPI();
    const int cols = T.ColCount();
    // The cell spacing in the file is half the mean of the two spacings: 30 and 30 twips give 60 /
    // 4 = 15. A sum of 2 twips rounds to 0 and counts as not spaced.
    Spaced = RoundHalfEven(Tw(T.FCellHSpacing + T.FCellVSpacing) / 4.0) > 0;
    QByteArray pr = "<w:tblPr>";
    const int hs = Tw(T.FCellHSpacing) * (cols + 1);
    // Only a negative spacing is kept, and subtracting it below widens the table: -15 twips with 3
    // columns give -60, so 60 twips are added.
    const int n = hs <= 0 ? hs : 0;
    // A best width of 0 means the formatted width, a negative one a percentage in fiftieths (-100
    // becomes 5000), and a positive one a length to which both outer borders are added, at least 1
    // twip.
    if (T.FBestWidth == 0) pr += "<w:tblW w:w=\"" + Num(ToTwips(T.GetWidth())) + "\" w:type=\"dxa\"/>";
    else if (T.FBestWidth < 0) pr += "<w:tblW w:w=\"" + Num(-T.FBestWidth * 50) + "\" w:type=\"pct\"/>";
    else pr += "<w:tblW w:w=\"" + Num(std::max(1, Tw(T.FBestWidth + 2 * T.FBorderWidth) - n)) + "\" w:type=\"dxa\"/>";
    if (const TParaInfo* p = Para()) {
      if (p->Alignment() == TZVAlignment::zvaRight) pr += "<w:jc w:val=\"right\"/>";
      else if (p->Alignment() == TZVAlignment::zvaCenter) pr += "<w:jc w:val=\"center\"/>";
    }
    if (!T.FOptions.Contains(TZVTableOption::zvtoRTFAllowAutofit)) pr += "<w:tblLayout w:type=\"fixed\"/>";
    // Must run before the first cell is written, because it sets Inside, which CellBorders reads.
    pr += Borders(T.FBorderWidth, T.FBorderStyle, Color(C::zvtcBorderColor), Color(C::zvtcBorderLightColor),
                  &T.VisibleBorders(), true);
    pr += "<w:tblCellMar><w:top w:w=\"" + Num(Tw(T.FCellVPadding)) + "\" w:type=\"dxa\"/><w:left w:w=\"" +
          Num(Tw(T.FCellHPadding)) + "\" w:type=\"dxa\"/><w:bottom w:w=\"" + Num(Tw(T.FCellVPadding)) +
          "\" w:type=\"dxa\"/><w:right w:w=\"" + Num(Tw(T.FCellHPadding)) + "\" w:type=\"dxa\"/></w:tblCellMar>";
    if (Spaced)
      pr += "<w:tblCellSpacing w:w=\"" + Num(RoundHalfEven(Tw(T.FCellHSpacing + T.FCellVSpacing) / 4.0)) +
            "\" w:type=\"dxa\"/>";
    if (const TParaInfo* p = Para(); p && p->LeftIndent() != 0)
      pr += "<w:tblInd w:w=\"" + Num(Tw(p->LeftIndent())) + "\" w:type=\"dxa\"/>";
    if (Color(C::zvtcColor) != clNone) pr += Shading(Color(C::zvtcColor));
    Write("<w:tbl>" + pr + Extra(TZVDocXSaveArea::zv_docxs_TableProps, -1, -1) + "</w:tblPr><w:tblGrid>");
    for (int i = 0; i < cols; ++i) {
      // A grid column spans the content width plus padding and border on both sides and one cell
      // spacing.
      int w = Tw(Style.PixelsToUnits(T.Fmt.ColWidths.Get(i), PPI) + 2 * T.FCellHPadding + 2 * T.FCellBorderWidth +
                 T.FCellHSpacing);
      if (T.FCellHSpacing > 0) {
        // There is one gap more than there are columns. Its width goes to a lone column in full,
        // or half each to the first and last: with 3 columns and 40 twips, both outer columns gain
        // 20 and the grid holds 160, four gaps.
        if (cols == 1) w += Tw(T.FCellHSpacing);
        else if (i == 0 || i == cols - 1) w += Tw(T.FCellHSpacing) / 2;
      }
      Write("<w:gridCol w:w=\"" + Num(w) + "\"/>");
    }
    Write("</w:tblGrid>");
    for (int r = 0; r < T.RowCount(); ++r) {
      const TZVTableRow* row = T.Rows().Get(r);
      Write("<w:tr>");
      QByteArray trPr;
      if (r < T.HeadingRowCount()) trPr += "<w:tblHeader/>";
      // As in RTF: a table whose rows may not split keeps every row whole.
      if (row->KeepTogether || !T.FPrintOptions.Contains(TZVTablePrintOption::zvtoRowsSplit))
        trPr += "<w:cantSplit/>";
      // The height is a minimum, so taller content still fits; a best height of 0 or less is left
      // to the content.
      if (const int h = Tw(row->GetBestHeight()); h > 0)
        trPr += "<w:trHeight w:val=\"" + Num(h) + "\" w:hRule=\"atLeast\"/>";
      if (Hidden()) trPr += "<w:hidden/>";
      trPr += Extra(TZVDocXSaveArea::zv_docxs_RowProps, -1, r);
      if (!trPr.isEmpty()) Write("<w:trPr>" + trPr + "</w:trPr>");
      for (int c = 0; c < cols; ++c) {
        int mr = 0, mc = 0;
        TZVTableCellData* m = T.Rows().GetMainCell(r, c, mr, mc);
        // Columns covered by a cell further left are skipped, as its gridSpan accounts for them.
        // Rows covered from above aren't: a cell merged over 2 rows and 2 columns is written once
        // in each row, first with "restart" and then as a continuation, both with a gridSpan of 2.
        if (!m || mc != c) continue;
        QByteArray tc;
        if (r != mr) tc += "<w:vMerge/>";
        else if (m->RowSpan > 1) tc += "<w:vMerge w:val=\"restart\"/>";
        if (m->BestWidth > 0) {
          int w = T.FOptions.Contains(TZVTableOption::zvtoRTFSaveCellPixelBestWidth)
                      ? Tw(2 * (T.FCellHPadding + T.FCellBorderWidth) + m->BestWidth)
                      : ToTwips(m->Width) + 2 * Tw(T.FCellBorderWidth);
          // Overlapping cells: adding the negative spacing makes the cell narrower.
          if (T.FCellHSpacing < 0) w += Tw(T.FCellHSpacing);
          tc += "<w:tcW w:w=\"" + Num(w) + "\" w:type=\"dxa\"/>";
        } else if (m->BestWidth < 0) {
          // Percentages are in fiftieths here too, so -25 becomes 1250.
          tc += "<w:tcW w:w=\"" + Num(-m->BestWidth * 50) + "\" w:type=\"pct\"/>";
        }
        if (m->ColSpan > 1) tc += "<w:gridSpan w:val=\"" + Num(m->ColSpan) + "\"/>";
        tc += CellBorders(*m);
        // Alignment, rotation, shading and the handler's markup go only to the top cell of a
        // vertical merge, the one that holds the content.
        if (r == mr) {
          const TZVCellVAlign va = m->VAlign != TZVCellVAlign::zvcVDefault ? m->VAlign : row->VAlign;
          if (va == TZVCellVAlign::zvcMiddle) tc += "<w:vAlign w:val=\"center\"/>";
          else if (va == TZVCellVAlign::zvcBottom) tc += "<w:vAlign w:val=\"bottom\"/>";
          if (m->Rotation == TZVDocRotation::zvrot90) tc += "<w:textDirection w:val=\"tbRl\"/>";
          else if (m->Rotation == TZVDocRotation::zvrot270) tc += "<w:textDirection w:val=\"btLr\"/>";
          // A cell without a colour of its own takes the table's; if that is clNone too, no
          // shading is written.
          TColor k = T.GetCellColor(r, c, false, false);
          if (k == clNone) k = Color(C::zvtcColor);
          if (k != clNone) tc += Shading(k);
          tc += Extra(TZVDocXSaveArea::zv_docxs_CellProps, c, r);
        }
        Write("<w:tc>");
        if (!tc.isEmpty()) Write("<w:tcPr>" + tc + "</w:tcPr>");
        if (r == mr) {
          // The break is asked for through the first cell's content, and not for heading rows or
          // the first row after them.
          const bool pageBreak = c == 0 && r > T.HeadingRowCount() && row->PageBreakBefore;
          if (pageBreak && Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = true;
          // The inner context has the cell's own data but shares the stream and the saving data.
          // Passing the hidden state on makes a table nested in a hidden one hidden as well.
          TZVDocXItemContext inner{.Stream = Ctx.Stream, .Data = *m->GetZVData()};
          inner.SavingData = Ctx.SavingData;
          inner.HiddenParent = Hidden();
          try {
            DocXCellWriter()(*m->GetZVData(), Ctx.Stream, inner);
          } catch (...) {
            // The flag belongs to this cell alone, so it is lowered on failure as well as after
            // success; left up, it would carry over to later content.
            if (Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = false;
            throw;
          }
          if (Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = false;
        } else {
          // A w:tc must hold at least one paragraph, even when it only continues a merge.
          Write("<w:p/>");
        }
        Write("</w:tc>");
      }
      // The bookmark goes through the save's name map, as the links to it do.
      if (r == 0 && T.Checkpoint && Ctx.SavingData) Write(GetOOXMLCheckpointStr(T.Checkpoint, *Ctx.SavingData));
      Write("</w:tr>");
    }
    Write("</w:tbl>");
  }
};

}  // namespace

void SaveTableToOOXML(const TZVTableItemInfo& aTable, TZVDocXItemContext& aContext) {
  // Used when the data has no style. It's declared before the writer because the writer keeps a
  // reference to the style throughout Run.
  TZVStyle fallback;
  const TZVStyle* style = const_cast<TCustomZVData&>(aContext.Data).GetZVStyle();
  // Constness is cast away because Run may format the table before reading its widths.
  TTableDocX w{const_cast<TZVTableItemInfo&>(aTable), aContext, style ? *style : fallback};
  w.Run();
}

void RegisterDocXTableWriter(TZVDocXItemWriters& aTable) {
  // The cast relies on items of kind zvsTable being TZVTableItemInfo objects.
  aTable.Register(zvsTable, {.SaveOOXML = [](const TCustomZVItemInfo& aItem, TZVDocXItemContext& aContext) {
                    SaveTableToOOXML(static_cast<const TZVTableItemInfo&>(aItem), aContext);
                  }});
}

}  // namespace vlx::formats
