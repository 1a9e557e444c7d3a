/*
 * Writes a table item as RTF rows, and collects beforehand the colours those rows refer to by
 * index. The registration at the end hooks both steps into the item writers by item type. Writing
 * formats the table first, since widths and cell edges come from its layout, and then goes row by
 * row: the row's properties, each cell's document through the general RTF writer one level deeper,
 * and the closing words. Nested tables put their properties after the cells, in a group of their
 * own. The stream, the saving data and the hidden flag are shared through the item context.
 */
#include "document/formats/rtf/tablertf.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

using C = TZVTableColorProperty;

QByteArray Num(int aValue) { return QByteArray::number(aValue); }
// A control word and its number, appended without a temporary for either.
void AppendWord(QByteArray& aOut, const char* aWord, int aValue) {
  // One append of the word and its digits put together here.
  char text[64];
  const std::size_t n = std::strlen(aWord);
  // An int takes at most 11 characters with its sign, so a word of up to 40 leaves room for it in
  // the 64-character buffer.
  if (n > 40) {
    aOut += aWord;
    aOut += QByteArray::number(aValue);
    return;
  }
  std::memcpy(text, aWord, n);
  const auto end = std::to_chars(text + n, text + sizeof text, aValue).ptr;
  aOut.append(text, end - text);
}
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The state of writing one table. Only the three references are given on construction; Run sets
// PPI and L once the table is formatted, and the row and border methods rely on both.
struct TTableRTF {
  TZVTableItemInfo& T;
  TZVRTFItemContext& Ctx;
  const TZVStyle& Style;
  int PPI = 96;
  int L = 0;  // the left indent of the table's paragraph, twips

  int Tw(TZVStyleLength v) const { return Style.GetAsTwips(v); }
  // An inch has 1440 twips, so 10 pixels at 96 per inch give 150.
  int ToTwips(int aPixels) const { return RoundHalfEven(aPixels * 1440.0 / PPI); }
  TColor Color(C c) const { return T.GetColor(c); }
  int ColorIndex(TColor aColor) const {
    // Index 0 also serves when the context has no colour table, so writing goes on without
    // colours.
    if (aColor == clNone || !Ctx.SavingData || !Ctx.SavingData->RTFTables) return 0;
    return Ctx.SavingData->RTFTables->GetColorIndex(aColor);
  }
  const TParaInfo* Para() const {
    // A paragraph number outside the style list gives null; the table then gets no alignment word
    // and a left indent of 0.
    return T.ParaNo >= 0 && T.ParaNo < Style.ParaStyles().Count() ? &Style.ParaStyles()[T.ParaNo] : nullptr;
  }
  bool Hidden() const { return T.Hidden || Ctx.HiddenParent; }

  QByteArray BorderText(TZVTableBorderStyle aStyle, int aWidth, TColor aColor) const {
    switch (aStyle) {
      case TZVTableBorderStyle::zvtbRaised: return "\\brdroutset\\brdrw" + Num(aWidth);
      case TZVTableBorderStyle::zvtbLowered: return "\\brdrinset\\brdrw" + Num(aWidth);
      // The two-colour styles end up here as well; their effect comes from the different colours
      // that Borders passes for opposite sides.
      default: return "\\brdrs\\brdrw" + Num(aWidth) + "\\brdrcf" + Num(ColorIndex(aColor));
    }
  }

  // The border procedure; aMainRow < 0 for the table's own border.
  QByteArray Borders(TZVTableBorderStyle aStyle, TZVStyleLength aWidth, TColor aColor, TColor aLight,
                     const char* aPrefix, const TZVBooleanRect* aVisible, int aMainRow, int aMainCol,
                     const TZVTableCellData* aCell) const {
    if (aWidth <= 0) return {};
    const int w = Tw(aWidth);
    // The first colour goes to the left and top, the second to the right and bottom. A raised look
    // lights the first pair, a lowered look the second.
    TColor first = aColor, second = aColor;
    if (aStyle == TZVTableBorderStyle::zvtbRaisedColor) first = aLight;
    else if (aStyle == TZVTableBorderStyle::zvtbLoweredColor) second = aLight;
    QByteArray s;
    const bool cell = aMainRow >= 0;
    if (cell) {
      if (T.FCellHSpacing > 0) s += "\\trbrdrh" + BorderText(aStyle, w, first);
      if (T.FBorderVSpacing > 0) s += "\\trbrdrv" + BorderText(aStyle, w, first);
    }
    // A cell's side depends on its visibility flag alone. A side of the table's own border also
    // needs spacing in that direction; without it the outer cells draw the border, as below. A
    // null aVisible means that all sides show.
    auto shown = [&](bool aTableRule, bool aFlag) { return (cell || aTableRule) && (!aVisible || aFlag); };
    const bool collapsedH = T.FCellHSpacing <= 0 && T.FBorderWidth > 0;
    const bool collapsedV = T.FBorderVSpacing <= 0 && T.FBorderWidth > 0;
    const QByteArray prefix(aPrefix);
    if (shown(T.FCellHSpacing > 0, aVisible ? aVisible->Left() : true)) {
      // With no cell spacing, a cell in the first column carries the table border too: a table
      // border of 15 twips, a cell border of 15 and a border spacing of 30 give one line of 60.
      const int lw = cell && aMainCol == 0 && collapsedH ? Tw(T.FBorderWidth) + w + Tw(T.FBorderHSpacing) : w;
      s += "\\" + prefix + "brdrl" + BorderText(aStyle, lw, first);
    }
    if (shown(T.FBorderVSpacing > 0, aVisible ? aVisible->Top() : true)) {
      const int tw = cell && aMainRow == 0 && collapsedV ? Tw(T.FBorderWidth) + w + Tw(T.FBorderVSpacing) : w;
      s += "\\" + prefix + "brdrt" + BorderText(aStyle, tw, first);
    }
    if (shown(T.FCellHSpacing > 0, aVisible ? aVisible->Right() : true)) {
      // The span decides whether the cell touches the edge: in 4 columns, a cell at column 2
      // spanning 2 does, since 2 + 2 >= 4.
      const bool last = cell && aCell && aMainCol + aCell->ColSpan >= T.ColCount();
      const int rw = last && collapsedH ? Tw(T.FBorderWidth) + w + Tw(T.FBorderHSpacing) : w;
      s += "\\" + prefix + "brdrr" + BorderText(aStyle, rw, second);
    }
    if (shown(T.FBorderVSpacing > 0, aVisible ? aVisible->Bottom() : true)) {
      const bool last = cell && aCell && aMainRow + aCell->RowSpan >= T.RowCount();
      const int bw = last && collapsedV ? Tw(T.FBorderWidth) + w + Tw(T.FBorderVSpacing) : w;
      s += "\\" + prefix + "brdrb" + BorderText(aStyle, bw, second);
    }
    return s;
  }

  // Neighbouring cells each add their share to a gap, so each side gets half: 30 twips become 15.
  // Zero and negative spacing give 0.
  QByteArray Spacing(TZVStyleLength s) const { return Num(s <= 0 ? 0 : RoundHalfEven(Tw(s) / 2.0)); }

  QByteArray RowProperties(int aRow) const {
    const TZVTableRow* row = T.Rows().Get(aRow);
    const int cols = T.ColCount();
    // \trgaph is half the distance between the contents of neighbouring cells. With a padding of
    // 75 twips, a border of 15 and a spacing of 30 it is (2 * 90 + 30) / 2 = 105. Negative spacing
    // could push the sum below 0, hence the clamp.
    const int gap = RoundHalfEven(Tw(std::max(0, 2 * (T.FCellHPadding + T.FCellBorderWidth) + T.FCellHSpacing)) / 2.0);
    QByteArray align;
    if (const TParaInfo* p = Para()) {
      if (p->Alignment() == TZVAlignment::zvaRight) align = "\\trqr";
      else if (p->Alignment() == TZVAlignment::zvaCenter) align = "\\trqc";
    }
    QByteArray s = "\\trowd\\trgaph" + Num(gap) + align + "\\trleft" + Num(L);
    // A row's words take about this much for each cell.
    s.reserve(256 + 64 * cols);
    if (aRow < T.HeadingRowCount()) s += "\\trhdr";
    if (const int h = Tw(row->GetBestHeight()); h > 0) s += "\\trrh" + Num(h);
    // The unit words with the value 3 mark the paddings as twips.
    s += "\\trpaddl" + Num(Tw(T.FCellHPadding)) + "\\trpaddt" + Num(Tw(T.FCellVPadding)) + "\\trpaddr" +
         Num(Tw(T.FCellHPadding)) + "\\trpaddb" + Num(Tw(T.FCellVPadding)) +
         "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3";
    if (T.FCellHSpacing > 0 || T.FCellVSpacing > 0 || T.FBorderVSpacing >= 0) {
      const QByteArray h = Spacing(T.FCellHSpacing);
      s += "\\trspdl" + h + "\\trspdfl3\\trspdr" + h + "\\trspdfr3";
      // The top of the first row and the bottom of the last face the table border and take its
      // spacing; the sides between rows take the cell spacing.
      s += "\\trspdt" + Spacing(aRow == 0 ? T.FBorderVSpacing : T.FCellVSpacing) + "\\trspdft3";
      s += "\\trspdb" + Spacing(aRow == T.RowCount() - 1 ? T.FBorderVSpacing : T.FCellVSpacing) + "\\trspdfb3";
    }
    const int hs = Tw(T.FCellHSpacing) * (cols + 1);
    // Only negative spacing counts here, and subtracting it widens the row: -15 twips in 3 columns
    // give n = -15 * 4 = -60, so 60 twips are added.
    const int n = hs <= 0 ? hs : 0;
    if (T.FBestWidth > 0) {
      s += "\\trwWidth" + Num(std::max(1, Tw(T.FBestWidth + 2 * T.FBorderWidth) - n)) + "\\trftsWidth3";
    } else if (T.FBestWidth < 0) {
      // A negative best width is a percentage, and unit 2 counts fiftieths of a percent: -50 is
      // written as 2500.
      s += "\\trwWidth" + Num(-T.FBestWidth * 50) + "\\trftsWidth2";
    } else if (T.FOptions.Contains(TZVTableOption::zvtoRTFAllowAutofit)) {
      s += "\\trftsWidth1\\trautofit1";
    } else {
      // With no best width and no autofit the width comes from the layout, in pixels, so the table
      // must be formatted by now.
      s += "\\trwWidth" + Num(ToTwips(T.GetWidth()) - 2 * Tw(T.FCellBorderWidth) - n) + "\\trftsWidth3";
    }
    // When rows may not split at all, every row is kept whole; otherwise each row's own flag
    // decides.
    if (!T.FPrintOptions.Contains(TZVTablePrintOption::zvtoRowsSplit)) s += "\\trkeep\\trkeepfollow";
    else if (row->KeepTogether) s += "\\trkeep";
    if (aRow == T.RowCount() - 1 && Ctx.Level == 0) s += "\\lastrow";
    if (Style.Units == TZVStyleUnits::zvstuPixels) s += "\\zediverutbw" + Num(T.FBestWidth);
    else s += "\\zediverutbwtw" + Num(Tw(T.FBestWidth));
    s += Borders(T.FBorderStyle, T.FBorderWidth, Color(C::zvtcBorderColor), Color(C::zvtcBorderLightColor), "tr",
                 &T.VisibleBorders(), -1, -1, nullptr);
    if (Color(C::zvtcColor) != clNone) s += "\\trcbpat" + Num(ColorIndex(Color(C::zvtcColor)));
    for (int c = 0; c < cols; ++c) {
      int mr = 0, mc = 0;
      const TZVTableCellData* m = T.Rows().GetMainCell(aRow, c, mr, mc);
      // A column covered by a cell that starts further left has no definition of its own. A cell
      // at column 1 spanning 2 is defined at column 1 and skipped at column 2.
      if (!m || mc < c) continue;
      // Only the position where a merged cell starts holds a cell. The rows below still need a
      // definition, marked \clvmrg, to continue the merge.
      const bool starts = T.Cells(aRow, c) != nullptr;
      if (!starts && aRow > mr) s += "\\clvmrg";
      if (starts && m->RowSpan > 1) s += "\\clvmgf";
      if (starts) {
        // With this option the stored best width is written, enlarged by padding and borders;
        // without it, the width the layout gave the cell. In both, only negative spacing changes
        // the result.
        if (m->BestWidth > 0 && T.FOptions.Contains(TZVTableOption::zvtoRTFSaveCellPixelBestWidth))
          s += "\\clwWidth" +
               Num(Tw(2 * (T.FCellHPadding + T.FCellBorderWidth) + m->BestWidth + std::min(0, T.FCellHSpacing))) +
               "\\clftsWidth3";
        else if (m->BestWidth > 0)
          s += "\\clwWidth" + Num(ToTwips(m->Width) + Tw(2 * T.FCellBorderWidth + std::min(0, T.FCellHSpacing))) +
               "\\clftsWidth3";
        else if (m->BestWidth < 0) s += "\\clwWidth" + Num(-m->BestWidth * 50) + "\\clftsWidth2";
        else s += "\\clftsWidth1";
        if (Style.Units == TZVStyleUnits::zvstuPixels) {
          AppendWord(s, "\\zediverucbw", m->BestWidth);
          AppendWord(s, "\\zediverucbh", m->BestHeight);
        } else {
          AppendWord(s, "\\zediverucbwtw", Tw(m->BestWidth));
          AppendWord(s, "\\zediverucbhtw", Tw(m->BestHeight));
        }
      }
      const TZVDocRotation rot = const_cast<TZVTableCellData*>(m)->GetRealRotation(true);
      if (rot == TZVDocRotation::zvrot90) s += "\\cltxtbrl";
      else if (rot == TZVDocRotation::zvrot270) s += "\\cltxbtlr";
      // A cell colour of clNone means the table's colour is used.
      const TColor bc = m->BorderColor == clNone ? Color(C::zvtcCellBorderColor) : m->BorderColor;
      const TColor bl = m->BorderLightColor == clNone ? Color(C::zvtcCellBorderLightColor) : m->BorderLightColor;
      // The main cell's row and column are passed, not the current row, so each row of a vertical
      // merge repeats the same border words.
      s += Borders(T.FCellBorderStyle, T.FCellBorderWidth, bc, bl, "cl", &m->VisibleBorders(), mr, mc, m);
      if (const TColor k = T.GetCellColor(mr, mc, false, false); k != clNone) AppendWord(s, "\\clcbpat", ColorIndex(k));
      const TZVCellVAlign va = m->GetRealVAlign();
      if (va == TZVCellVAlign::zvcMiddle) s += "\\clvertalc";
      else if (va == TZVCellVAlign::zvcBottom) s += "\\clvertalb";
      const int last = mc + m->ColSpan - 1;
      // The distance in pixels from the start of the first column to the end of the cell's last
      // one: starts of 10 and 110 with a last width of 50 give 150.
      const int e = T.Fmt.ColStarts.Get(last) - T.Fmt.ColStarts.Get(0) + T.Fmt.ColWidths.Get(last);
      int x = Tw(Style.PixelsToUnits(e, PPI) + 2 * (T.FCellHPadding + T.FCellBorderWidth) + T.FCellHSpacing);
      // An inner edge lies in the middle of the gap and gets half of the spacing more; the last
      // column gets all of it.
      if (T.FCellHSpacing > 0) x += last == cols - 1 ? Tw(T.FCellHSpacing) : Tw(T.FCellHSpacing) / 2;
      // \cellx is the cell's right edge, not its width, and is not measured from the row's start,
      // so the table's indent is added.
      AppendWord(s, "\\cellx", x + L);
    }
    return s;
  }

  void Write(const QByteArray& s) { Ctx.Stream.WriteBytes(s); }

  void Run() {
    // An empty table writes nothing and also leaves the document's state flag below untouched.
    if (T.RowCount() == 0 || T.ColCount() == 0) return;
    // This must come before the resolution, widths, row heights and column positions are read, as
    // they are results of formatting.
    T.EnsureFormatted(const_cast<TCustomZVData&>(Ctx.Data));
    PPI = T.TablePPI();
    if (const TParaInfo* p = Para()) L = Tw(p->LeftIndent());
    const std::int64_t start = Ctx.Stream.Position();
    for (int r = 0; r < T.RowCount(); ++r) {
      // The other rows take about what the first took: room for them at once, not by growing.
      if (r == 1) Ctx.Stream.Reserve((Ctx.Stream.Position() - start) * (T.RowCount() - 1) * 9 / 8);
      // The group around each row keeps its settings, such as \v, from reaching what follows.
      Write("{");
      if (Hidden()) Write("\\v");
      Write("\\pard\\intbl");
      // \itap gives the nesting depth counted from 1, so a table inside a cell of the outermost
      // one, at level 1, writes 2.
      if (Ctx.Level > 0) Write("\\itap" + Num(Ctx.Level + 1));
      const QByteArray props = RowProperties(r);
      if (Ctx.Level == 0) Write(props);
      for (int c = 0; c < T.ColCount(); ++c) {
        int mr = 0, mc = 0;
        T.Rows().GetMainCell(r, c, mr, mc);
        // These are the columns RowProperties skips for a span. The lower rows of a vertical merge
        // still write an empty cell here, matching their \cellx.
        if (mc < c) continue;
        Write("{");
        if (TZVTableCellData* cell = T.Cells(r, c)) {
          // Asked for once per row, in its first column. The first row after the headings is
          // passed over: with one heading row, row 2 is the first that can break.
          const bool pageBreak = c == 0 && r > T.HeadingRowCount() && T.Rows().Get(r)->PageBreakBefore;
          // The request travels to the cell's paragraphs through the saving data. It is cleared
          // after the cell on success and on failure alike, so it cannot reach the next cell.
          if (pageBreak && Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = true;
          TZVRTFSavingData local;
          TZVRTFSavingData& saving = Ctx.SavingData ? *Ctx.SavingData : local;
          try {
            // A failed cell ends the whole save with an exception, since the row is already partly
            // in the stream.
            if (!SaveRTFToStream(*cell->GetZVData(), Ctx.Stream, false, Ctx.Level + 1, clNone, saving, Ctx.DocType,
                                 false, Hidden()))
              throw EZediVeruError(QStringLiteral("The document could not be written as RTF"));
          } catch (...) {
            if (Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = false;
            throw;
          }
          if (Ctx.SavingData) Ctx.SavingData->SavePageBreakBeforePara = false;
        }
        Write(Ctx.Level > 0 ? "\\nestcell}" : "\\cell}");
      }
      // A nested row's properties follow its cells in an ignorable group; an outermost row repeats
      // after its cells the properties written before them.
      if (Ctx.Level > 0) Write("{\\*\\nesttableprops" + props + "\\nestrow}");
      else Write(props + "\\row");
      Write("}");
    }
    const_cast<TCustomZVData&>(Ctx.Data).State.Include(TZVState::zvstRTFSkipPar);
  }
};

}  // namespace

void FillTableRTFTables(const TZVTableItemInfo& aTable, TCustomZVRTFTables* aTables,
                        TZVIntegerList* aListOverrideCounts) {
  // Without a table to fill, nothing is collected, neither here nor from the cells.
  if (aTables) {
    auto add = [&](TColor c) {
      if (c != clNone) aTables->AddColor(c);
    };
    add(aTable.GetColor(C::zvtcColor));
    auto style = [&](TZVTableBorderStyle s, C k, C l) {
      if (s == TZVTableBorderStyle::zvtbRaised || s == TZVTableBorderStyle::zvtbLowered) {
        add(clBtnHighlight);
        add(clBtnShadow);
        add(clBtnFace);
      } else if (s == TZVTableBorderStyle::zvtbColor) {
        add(aTable.GetColor(k));
      } else {
        // The two-colour styles need the light colour as well, because Borders looks up the index
        // of both.
        add(aTable.GetColor(k));
        add(aTable.GetColor(l));
      }
    };
    style(aTable.FBorderStyle, C::zvtcBorderColor, C::zvtcBorderLightColor);
    style(aTable.FCellBorderStyle, C::zvtcCellBorderColor, C::zvtcCellBorderLightColor);
    if (aTable.FVRuleWidth > 0) add(aTable.GetColor(C::zvtcVRuleColor));
    if (aTable.FHRuleWidth > 0) add(aTable.GetColor(C::zvtcHRuleColor));
    // Runs over the enumeration from the heading row colour to the even columns colour, so a value
    // added between them is collected without a change here.
    for (int i = static_cast<int>(C::zvtcHeadingRowColor); i <= static_cast<int>(C::zvtcEvenColumnsColor); ++i)
      add(aTable.GetColor(static_cast<C>(i)));
  }
  for (int r = 0; r < aTable.RowCount(); ++r)
    for (int c = 0; c < aTable.ColCount(); ++c)
      if (TZVTableCellData* cell = aTable.Cells(r, c)) {
        if (aTables) {
          for (TColor k : {cell->Color, cell->BorderColor, cell->BorderLightColor})
            if (k != clNone) aTables->AddColor(k);
        }
        // The cell's own document adds its entries too, and passes the list counts on.
        if (aTables) FillRTFTables(*cell->GetZVData(), *aTables, aListOverrideCounts);
      }
}

void SaveTableToRTF(const TZVTableItemInfo& aTable, TZVRTFItemContext& aContext) {
  // Serves when the document has no style. The writer keeps only a reference to it, so it must
  // live until Run returns.
  TZVStyle fallback;
  const TZVStyle* style = const_cast<TCustomZVData&>(aContext.Data).GetZVStyle();
  // The table is const for the caller, but Run may format it, so constness is cast away.
  TTableRTF w{const_cast<TZVTableItemInfo&>(aTable), aContext, style ? *style : fallback};
  w.Run();
}

void RegisterRTFTableWriter(TZVRTFItemWriters& aTable) {
  // The casts below rely on the writers being called only for items of the type registered here.
  aTable.Register(zvsTable, {.SaveRTF =
                                 [](const TCustomZVItemInfo& aItem, TZVRTFItemContext& aContext) {
                                   SaveTableToRTF(static_cast<const TZVTableItemInfo&>(aItem), aContext);
                                 },
                             .FillRTFTables =
                                 [](const TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables,
                                    TZVIntegerList* aListOverrideCounts, const TCustomZVData&) {
                                   FillTableRTFTables(static_cast<const TZVTableItemInfo&>(aItem), &aTables,
                                                      aListOverrideCounts);
                                 }});
}

}  // namespace vlx::formats
