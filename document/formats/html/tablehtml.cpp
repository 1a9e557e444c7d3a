/*
 * Writes a table item as an HTML table, cell documents included. SaveTableToHTML wraps the table
 * and the writer's context in TTableHTML and calls Run, which settles the CSS flags first, since
 * the other methods read them. Run then writes the table tag and goes through rows and cells,
 * saving a background picture before the tag that has to name it. A property goes out as an HTML
 * attribute, as CSS, or as both, depending on those flags. Cell contents go back to the document
 * writer on the same stream.
 */
#include "document/formats/html/tablehtml.h"

#include <cmath>
#include <cstring>

#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/stylecss.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

using C = TZVTableColorProperty;

QByteArray TableNum(int aValue) { return QByteArray::number(aValue); }

struct TTableHTML {
  TZVTableItemInfo& T;
  TZVHTMLItemContext& Ctx;
  TCustomZVData& Data;
  const TZVStyle& Style;
  // Can be true while Ctx.UseCSS is false, through zvsoForceNonTextCSS; the old attributes and a
  // style attribute are then written side by side.
  bool CSS = false;       // CSS of the table and cells
  bool CSSSizes = false;  // sizes in CSS instead of attributes
  // XHTML with CSS (the e-book pages): every presentation in style attributes, none of the HTML 4
  // table attributes (border, cellpadding, cellspacing, valign, width, height).
  bool XhtmlCSS = false;
  // The border CSS of cells without colours of their own, made once in Run instead of anew for
  // each cell.
  QByteArray DefaultCellBorder;

  int Px(TZVStyleLength v) const { return Style.GetAsHTMLPixels(v); }
  QByteArray CSSLen(TZVStyleLength v) const { return GetCSSSize(Style, v); }
  TColor Color(C c) const { return T.GetColor(c); }
  void Write(const QByteArray& s) { Ctx.Stream.WriteBytes(s); }
  void Write(const char* s) { Ctx.Stream.WriteBuffer(s, static_cast<std::int64_t>(std::strlen(s))); }

  // " name=value"; empty when the value is empty or the default.
  QByteArray Attr(const char* aName, const QByteArray& aValue, const QByteArray& aDefault = {}) const {
    if (aValue.isEmpty() || (!aDefault.isEmpty() && aValue == aDefault)) return {};
    return ' ' + QByteArray(aName) + '=' + HtmlAttrValue(aValue, Ctx.SaveOptions);
  }
  // The sign tells the unit: above zero a sheet length, below zero a percentage, so -50 is 50
  // percent; zero means no width was asked for and gives no attribute.
  QByteArray LengthValue(TZVHTMLLength v) const {
    if (v > 0) return TableNum(Px(v));
    if (v < 0) return '"' + TableNum(-v) + "%\"";
    return {};
  }
  QByteArray CSSLength(TZVHTMLLength v) const {
    if (v > 0) return CSSLen(v);
    if (v < 0) return TableNum(-v) + '%';
    return {};
  }
  QByteArray ColorAttr(const char* aName, TColor aColor) const { return Attr(aName, HtmlColorStrA(aColor, true)); }

  const TParaInfo* Para() const {
    return T.ParaNo >= 0 && T.ParaNo < Style.ParaStyles().Count() ? &Style.ParaStyles()[T.ParaNo] : nullptr;
  }

  // The location of a background picture, or empty.
  QString PictureReference(TZVGraphicHolder* aHolder, TCustomZVData& aDoc, int aItemNo, const QString& aFileName,
                           TColor aBackColor) {
    if (!aHolder || aHolder->IsEmpty()) return {};
    if (aBackColor == clNone) aBackColor = Ctx.CurrentFileColor;
    QString location;
    bool doDefault = true;
    // The document's event handler comes first; it can set location itself and clear doDefault,
    // and then nothing is saved here.
    if (TZVDataRootEvents* ev = aDoc.RootEvents())
      ev->HTMLSaveImage(aDoc, aItemNo, Ctx.Path, aBackColor, location, doDefault);
    if (doDefault) {
      if (!aFileName.isEmpty() && HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoUseItemImageFileNames)) {
        location = ItemImageURL(Ctx.Path, aFileName);
      } else {
        bool wasActive = false;
        TZVGraphic* g = aHolder->GetGraphicTemporary(wasActive);
        int local = 0;
        // The writer's counter numbers pictures across tables and cells; without one a local
        // counter starts at 0 for this picture alone.
        int& counter = Ctx.ImageSaveNo ? *Ctx.ImageSaveNo : local;
        // GetGraphicTemporary has to be matched by its Finalize call with the same wasActive, so
        // the failing path makes that call too before passing the error on.
        try {
          if (g)
            location =
                Data.DoSavePicture(TZVSaveFormat::zvsfHTML, &aDoc, aItemNo, Ctx.ImagePrefix, Ctx.Path, counter,
                                   HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoOverrideImages), aBackColor, *g);
        } catch (...) {
          aHolder->FinalizeGetGraphicTemporary(wasActive);
          throw;
        }
        aHolder->FinalizeGetGraphicTemporary(wasActive);
      }
    }
    return location.isEmpty() ? QString() : PathToURLSlashes(location);
  }
  QByteArray BackgroundAttr(const QString& aLocation) const {
    if (aLocation.isEmpty()) return {};
    return " background=\"" + HtmlAttrText(aLocation, Ctx.SaveOptions, &Style) + '"';
  }

  // The order of the parts carries meaning: where two set the same property, the later one wins.
  // The opaque colour precedes the one with opacity, and the hidden sides follow the border style.
  QByteArray TableCSS(const QString& aPicture) const {
    if (!CSS) return {};
    QList<QByteArray> parts;
    if (T.FBorderWidth <= 0) {
      parts << "border-width: 0px;";
    } else {
      const QByteArray k = HtmlColorStrA(Color(C::zvtcBorderColor)), l = HtmlColorStrA(Color(C::zvtcBorderLightColor));
      switch (T.FBorderStyle) {
        case TZVTableBorderStyle::zvtbLowered: parts << "border-style: inset;"; break;
        case TZVTableBorderStyle::zvtbColor:
          if (Ctx.UseCSS) parts << "border-color: " + k + "; border-style: solid;";
          break;
        case TZVTableBorderStyle::zvtbRaisedColor:
          // CSS takes the four colours as top, right, bottom, left, so light on the top and left
          // edges makes the table look raised; the lowered case swaps the two.
          parts << "border-color: " + l + ' ' + k + ' ' + k + ' ' + l + "; border-style: solid;";
          break;
        case TZVTableBorderStyle::zvtbLoweredColor:
          parts << "border-color: " + k + ' ' + l + ' ' + l + ' ' + k + "; border-style: solid;";
          break;
        case TZVTableBorderStyle::zvtbRaised:
          // Browsers already draw a table with a border attribute as outset; the XHTML form has no
          // such attribute and must ask for it.
          if (XhtmlCSS) parts << "border-style: outset;";
          break;
      }
      // The border attribute holds whole pixels, so CSS adds the width when that loses something:
      // 20 twips are 1.33 pixels, which no whole pixel number gives back, and "border-width: 1pt;"
      // is written.
      if (XhtmlCSS || Style.PixelsToUnits(Px(T.FBorderWidth), 96) != T.FBorderWidth)
        parts << "border-width: " + CSSLen(T.FBorderWidth) + ';';
    }
    if (T.BackgroundStyle() == TZVItemBackgroundStyle::zvbsStretched)
      parts << "background-size: 100% 100%; background-repeat: no-repeat;";
    else if (T.BackgroundStyle() == TZVItemBackgroundStyle::zvbsCentered)
      parts << "background-position: center center; background-repeat: no-repeat;";
    if (Ctx.UseCSS && !aPicture.isEmpty()) parts << "background-image: " + CssUrl(aPicture) + ';';
    const QByteArray bg = HtmlColorStrA(Color(C::zvtcColor));
    if (!bg.isEmpty()) {
      parts << "background-color: " + bg + ';';
      if (T.FOpacity != 100000) parts << "background-color: " + CssRgbaColor(Color(C::zvtcColor), T.FOpacity) + ';';
    }
    // A negative average spacing means collapsed borders. nearbyint rounds halves to even by
    // default: -1 and -1 give -1 and collapse, while -1 and 0 give -0.5, which becomes 0 and keeps
    // the borders apart.
    const int g = static_cast<int>(std::nearbyint((T.FCellVSpacing + T.FCellHSpacing) / 2.0));
    if (g < 0) {
      parts << "border-collapse: collapse;";
    } else {
      const int h = std::max(T.FCellHSpacing, 0), v = std::max(T.FCellVSpacing, 0);
      // border-spacing names the horizontal value first, the padding shorthand below the vertical
      // one; hence the opposite order of arguments.
      parts << (h == v ? "border-spacing: " + CSSLen(h) + ';' : "border-spacing: " + CSSLen(h) + ' ' + CSSLen(v) + ';');
      if (h < T.FBorderHSpacing || v < T.FBorderVSpacing) {
        // CSS also puts border-spacing between the table's border and the outer cells. Padding
        // supplies what the model wants beyond that: border spacing 10 with cell spacing 4 leaves
        // 6.
        const int ph = std::max(T.FBorderHSpacing - T.FCellHSpacing, 0);
        const int pv = std::max(T.FBorderVSpacing - T.FCellVSpacing, 0);
        if (ph + pv > 0)
          parts << (ph == pv ? "padding: " + CSSLen(ph) + ';' : "padding: " + CSSLen(pv) + ' ' + CSSLen(ph) + ';');
      }
    }
    if (T.FBorderWidth > 0) {
      const TZVBooleanRect& vb = T.VisibleBorders();
      if (!vb.Top()) parts << "border-top: none;";
      if (!vb.Right()) parts << "border-right: none;";
      if (!vb.Bottom()) parts << "border-bottom: none;";
      if (!vb.Left()) parts << "border-left: none;";
    }
    if (XhtmlCSS) {
      const QByteArray w = CSSLength(T.FBestWidth);
      if (!w.isEmpty()) parts << "width: " + w + ';';
    }
    if (const TParaInfo* p = Para()) {
      // An automatic margin takes up the free width: on the left alone it pushes the table right,
      // on both sides it centres it. Other alignments keep the browser's default.
      if (p->Alignment() == TZVAlignment::zvaRight) parts << "margin: 0px 0px 0px auto;";
      else if (p->Alignment() == TZVAlignment::zvaCenter) parts << "margin: 0px auto;";
    }
    return parts.join(' ');
  }

  QByteArray CellBorderCSS(TColor aColor, TColor aLight) const {
    QList<QByteArray> parts;
    const int bw = T.FBorderWidth, cbw = T.FCellBorderWidth;
    // The width is left out when the border attribute already gives it: browsers then draw cell
    // borders 1 pixel wide, or none when the attribute is 0. The last test makes sure the whole
    // pixel value converts back to the exact width.
    const bool skipWidth =
        !XhtmlCSS && ((bw == cbw && Px(bw) <= 1) || (Px(cbw) == 1 && Px(bw) > 1)) && Style.PixelsToUnits(Px(cbw), 96) == cbw;
    if (!skipWidth) parts << "border-width : " + CSSLen(cbw) + ';';
    if (cbw > 0) {
      const QByteArray k = HtmlColorStrA(aColor), l = HtmlColorStrA(aLight);
      switch (T.FCellBorderStyle) {
        case TZVTableBorderStyle::zvtbRaised: parts << "border-style: outset;"; break;
        case TZVTableBorderStyle::zvtbLowered: parts << "border-style: inset;"; break;
        case TZVTableBorderStyle::zvtbColor: parts << "border-color: " + k + "; border-style: solid;"; break;
        case TZVTableBorderStyle::zvtbRaisedColor:
          parts << "border-color : " + l + ' ' + k + ' ' + k + ' ' + l + "; border-style: solid;";
          break;
        case TZVTableBorderStyle::zvtbLoweredColor:
          parts << "border-color : " + k + ' ' + l + ' ' + l + ' ' + k + "; border-style: solid;";
          break;
      }
    }
    if (T.FCellVPadding == T.FCellHPadding) parts << "padding: " + CSSLen(T.FCellVPadding) + ';';
    else parts << "padding: " + CSSLen(T.FCellVPadding) + ' ' + CSSLen(T.FCellHPadding) + ';';
    return parts.join(' ');
  }

  // Joins the non-empty parts with single spaces, as they come.
  struct TCSSParts {
    QByteArray Text;
    TCSSParts& operator<<(const QByteArray& aPart) {
      if (aPart.isEmpty()) return *this;
      if (!Text.isEmpty()) Text += ' ';
      Text += aPart;
      return *this;
    }
  };

  QByteArray CellCSS(const TZVTableCellData& aCell, int aRow, int aCol, const QString& aPicture) const {
    if (!CSS) return {};
    TCSSParts parts;
    if (aCell.BorderColor == clNone && aCell.BorderLightColor == clNone) {
      parts << DefaultCellBorder;
    } else {
      const TColor k = aCell.BorderColor == clNone ? Color(C::zvtcCellBorderColor) : aCell.BorderColor;
      const TColor l = aCell.BorderLightColor == clNone ? Color(C::zvtcCellBorderLightColor) : aCell.BorderLightColor;
      parts << CellBorderCSS(k, l);
    }
    // The table adds no layer of its own; the cell's picture follows.
    QList<QByteArray> images, positions, repeats;
    if (aCell.HasBackgroundImage()) {
      switch (aCell.BackgroundStyle()) {
        case TZVItemBackgroundStyle::zvbsCentered:
          positions << "center center";
          repeats << "no-repeat";
          break;
        case TZVItemBackgroundStyle::zvbsStretched:
          positions << "100%";
          repeats << "no-repeat";
          break;
        default: positions << "left top"; repeats << "repeat";
      }
      // Only the image depends on Ctx.UseCSS. Position and repeat are written without it too and
      // then govern the picture named by the background attribute.
      if (Ctx.UseCSS && !aPicture.isEmpty()) images << CssUrl(aPicture);
    }
    if (!images.isEmpty()) parts << "background-image: " + images.join(", ") + ';';
    if (!positions.isEmpty()) parts << "background-position: " + positions.join(", ") + ';';
    if (!repeats.isEmpty()) parts << "background-repeat: " + repeats.join(", ") + ';';
    if (T.FCellBorderWidth > 0) {
      const TZVBooleanRect& vb = aCell.VisibleBorders();
      if (!vb.Top()) parts << "border-top: none;";
      if (!vb.Right()) parts << "border-right: none;";
      if (!vb.Bottom()) parts << "border-bottom: none;";
      if (!vb.Left()) parts << "border-left: none;";
    }
    const TColor k = T.GetCellColor(aRow, aCol, false, false);
    // The table's colour shows through a cell that paints nothing, so an equal colour is left out
    // as long as both are opaque. Once either has opacity, the cell states its colour.
    if (k != Color(C::zvtcColor) || T.FOpacity != 100000 || aCell.Opacity != 100000) {
      const QByteArray text = HtmlColorStrA(k);
      if (!text.isEmpty()) parts << "background-color: " + text + ';';
      if (k != clNone && aCell.Opacity != 100000) parts << "background-color: " + CssRgbaColor(k, aCell.Opacity) + ';';
    }
    if (CSSSizes) {
      const QByteArray w = CSSLength(aCell.BestWidth);
      if (!w.isEmpty()) parts << "width: " + w + ';';
      // Vertical padding is added above and below: a BestHeight of 30 with padding 2 gives 34. The
      // height attribute in Run uses the same sum, so both must change together.
      if (aCell.BestHeight > 0) parts << "height: " + CSSLen(std::max(1, aCell.BestHeight + 2 * T.FCellVPadding)) + ';';
    }
    if (XhtmlCSS) {
      const QByteArray v = VAlignValue(aCell.VAlign);
      if (!v.isEmpty()) parts << "vertical-align: " + v + ';';
    }
    return parts.Text;
  }

  static QByteArray VAlignValue(TZVCellVAlign aVAlign) {
    switch (aVAlign) {
      case TZVCellVAlign::zvcTop: return "top";
      case TZVCellVAlign::zvcMiddle: return "middle";
      case TZVCellVAlign::zvcBottom: return "bottom";
      case TZVCellVAlign::zvcVDefault: return {};
    }
    return {};
  }

  void WriteCellContent(TZVTableCellData& aCell, int aRow, int aCol) {
    // An empty cell still gets a line break, so it keeps the height of a line.
    if (!aCell.HasData(false)) {
      Write(HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoXHTML) ? "<br />\r\n" : "<br>\r\n");
      return;
    }
    // The cell gets a fresh context on the same stream. ImageSaveNo is a pointer, so picture
    // numbers go on across cells and nested tables instead of starting again.
    TZVHTMLItemContext cell{.Stream = Ctx.Stream, .Data = *aCell.GetZVData()};
    cell.Path = Ctx.Path;
    cell.ImagePrefix = Ctx.ImagePrefix;
    cell.ImageSaveNo = Ctx.ImageSaveNo;
    // The cell is a piece inside a page: middle-only is set and first-only and last-only are
    // cleared, whatever the table itself was saved with.
    cell.SaveOptions = (Ctx.SaveOptions | SaveOptionBit(TZVSaveOption::zvsoMiddleOnly)) &
                       ~(SaveOptionBit(TZVSaveOption::zvsoFirstOnly) | SaveOptionBit(TZVSaveOption::zvsoLastOnly));
    cell.UseCSS = Ctx.UseCSS;
    cell.CurrentFileColor = T.GetCellColor(aRow, aCol, true, true);
    cell.Bullets = Ctx.Bullets;
    cell.ListBullets = Ctx.ListBullets;
    HTMLCellWriter()(*aCell.GetZVData(), Ctx.Stream, cell);
    if (Ctx.UseCSS) Ctx.CurrentFileColor = cell.CurrentFileColor;
  }

  void Run() {
    // The flags come before DefaultCellBorder, because CellBorderCSS reads XhtmlCSS. Made earlier,
    // the shared border text could leave out a width the XHTML form needs.
    CSS = Ctx.UseCSS || HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoForceNonTextCSS);
    XhtmlCSS = Ctx.UseCSS && HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoXHTML);
    CSSSizes = Ctx.UseCSS && (HasSaveOption(Ctx.SaveOptions, TZVSaveOption::zvsoMarkersAsText) || XhtmlCSS);
    DefaultCellBorder = CellBorderCSS(Color(C::zvtcCellBorderColor), Color(C::zvtcCellBorderLightColor));
    const int g = static_cast<int>(std::nearbyint((T.FCellVSpacing + T.FCellHSpacing) / 2.0));
    const int itemNo = Ctx.ItemNo;
    const QString picture = T.HasBackgroundImage() ? PictureReference(&T.Background()->Holder, Data, itemNo,
                                                                      T.FBackgroundImageFileName, Color(C::zvtcColor))
                                                   : QString();
    QByteArray head = "<table";
    if (!XhtmlCSS) {
      head += Attr("width", LengthValue(T.FBestWidth));
      // A border of 0 would take the cells' lines away too, so a borderless table with bordered
      // cells says 1, and the "border-width: 0px" from TableCSS hides the table's own frame.
      if (CSS && T.FBorderWidth <= 0 && T.FCellBorderWidth != 0) head += Attr("border", "1");
      else head += Attr("border", TableNum(Px(T.FBorderWidth)));
    }
    if (!(Ctx.UseCSS && CSSSizes))
      head += Attr("cellpadding", TableNum(Px(T.CellPadding()))) + Attr("cellspacing", TableNum(Px(g)));
    if (!Ctx.UseCSS) {
      switch (T.FBorderStyle) {
        case TZVTableBorderStyle::zvtbColor: head += ColorAttr("bordercolor", Color(C::zvtcBorderColor)); break;
        case TZVTableBorderStyle::zvtbRaisedColor:
          head += ColorAttr("bordercolorlight", Color(C::zvtcBorderLightColor)) +
                  ColorAttr("bordercolordark", Color(C::zvtcBorderColor));
          break;
        case TZVTableBorderStyle::zvtbLoweredColor:
          head += ColorAttr("bordercolorlight", Color(C::zvtcBorderColor)) +
                  ColorAttr("bordercolordark", Color(C::zvtcBorderLightColor));
          break;
        default: break;
      }
      head += ColorAttr("bgcolor", Color(C::zvtcColor)) + BackgroundAttr(picture);
    }
    const QByteArray css = TableCSS(picture);
    if (!css.isEmpty()) head += " style=\"" + css + '"';
    Write(head + ">\r\n");
    const QByteArray tableBg = HtmlColorStrA(Color(C::zvtcColor), true);
    // Where the rows begin; the size of the first row is measured from here. With a first row of
    // 800 bytes in a table of 5 rows, 800 * 4 * 9 / 8 = 3600 bytes are reserved, an eighth more
    // than the plain estimate.
    const std::int64_t start = Ctx.Stream.Position();
    for (int r = 0; r < T.RowCount(); ++r) {
      // The other rows take about what the first took: room for them at once, not by growing.
      if (r == 1) Ctx.Stream.Reserve((Ctx.Stream.Position() - start) * (T.RowCount() - 1) * 9 / 8);
      const TZVTableRow* row = T.Rows().Get(r);
      const QByteArray rowVAlign = VAlignValue(row->VAlign);
      if (XhtmlCSS) Write(rowVAlign.isEmpty() ? "<tr>\r\n" : "<tr style=\"vertical-align: " + rowVAlign + ";\">\r\n");
      else Write("<tr" + Attr("valign", rowVAlign) + ">\r\n");
      for (int c = 0; c < T.ColCount(); ++c) {
        TZVTableCellData* cell = T.Cells(r, c);
        // A null place gets no td: HTML leaves it to the cell whose colspan or rowspan reaches
        // over it, and an extra td would push the row's later cells to the right.
        if (!cell) continue;
        const QString cellPicture =
            cell->HasBackgroundImage()
                ? PictureReference(cell->BackgroundImageGraphicHolder(), *cell, -1, cell->BackgroundImageFileName,
                                   T.GetCellColor(r, c, true, true))
                : QString();
        // Written piece by piece; a span of 1 is the default and is left out.
        Write("<td");
        if (cell->ColSpan != 1) Write(Attr("colspan", TableNum(cell->ColSpan), "1"));
        if (cell->RowSpan != 1) Write(Attr("rowspan", TableNum(cell->RowSpan), "1"));
        if (!(Ctx.UseCSS && CSSSizes)) {
          if (cell->BestWidth != 0) Write(Attr("width", LengthValue(cell->BestWidth)));
          if (cell->BestHeight > 0)
            Write(Attr("height", TableNum(Px(std::max(1, cell->BestHeight + 2 * T.FCellVPadding)))));
        }
        if (!XhtmlCSS) Write(Attr("valign", VAlignValue(cell->VAlign)));
        if (!Ctx.UseCSS) {
          const QByteArray bg = HtmlColorStrA(T.GetCellColor(r, c, false, false), true);
          if (bg != tableBg) Write(Attr("bgcolor", bg));
          Write(BackgroundAttr(cellPicture));
        }
        const QByteArray cellCss = CellCSS(*cell, r, c, cellPicture);
        if (!cellCss.isEmpty()) {
          Write(" style=\"");
          Write(cellCss);
          Write("\"");
        }
        Write(">");
        WriteCellContent(*cell, r, c);
        Write("</td>\r\n");
      }
      Write("</tr>\r\n");
    }
    Write("</table>\r\n");
  }
};

}  // namespace

void SaveTableToHTML(const TZVTableItemInfo& aTable, TZVHTMLItemContext& aContext) {
  auto& table = const_cast<TZVTableItemInfo&>(aTable);
  auto& data = const_cast<TCustomZVData&>(aContext.Data);
  // Used when the document has no style sheet. It must outlive w, which holds the sheet by
  // reference.
  TZVStyle fallback;
  const TZVStyle* style = data.GetZVStyle();
  TTableHTML w{table, aContext, data, style ? *style : fallback, false, false, false, {}};
  w.Run();
}

void RegisterHTMLTableWriter(TZVHTMLItemWriters& aTable) {
  // The static_cast is valid because the writer is registered under zvsTable; registered for
  // another item kind it would treat a wrong object as a table.
  aTable.Register(zvsTable, {.SaveToHTML = [](const TCustomZVItemInfo& aItem, TZVHTMLItemContext& aContext) {
                    SaveTableToHTML(static_cast<const TZVTableItemInfo&>(aItem), aContext);
                  }});
}

}  // namespace vlx::formats
