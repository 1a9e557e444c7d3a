// The writer without CSS: legacy elements and attributes carry the formatting.
#include "document/formats/html/htmlfonttags.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/htmlwriter_p.h"
#include "document/formats/html/markerhtml.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvtextstyles.h"

namespace vlx::formats {

using namespace vlx::model;
using namespace htmlwriter;

namespace {

// The same prefix goes to the base class through the constructor and to WriteCheckpoint in Item,
// so checkpoint names written from either place match.
const QString kPrefix = QStringLiteral("ZediVeruCheckpoint");

// What is open in the page is kept in the shared call c and not here: ParagraphStart records a new
// element in OpenPara or OpenLI, and CloseOpen writes the matching end tags. A new element may be
// opened only after CloseOpen has run, or the record of the old one is lost.
class TPlainWriter : public TDocumentWriter {
 public:
  TPlainWriter(TSaveCall& aCall, const QString& aTitle, int aLeft, int aTop, int aRight, int aBottom,
               const TZVHTMLBackground* aBackground)
      : TDocumentWriter(aCall, kPrefix),
        FTitle(aTitle),
        FMargins{aLeft, aTop, aRight, aBottom},
        FBackground(aBackground) {}

  void Head() override;

 private:
  void SubDocument(TCustomZVData& aDoc) override;
  // Opens the tags of text style 0 around all items. Item relies on this and writes no font tags
  // for style 0; AfterItems closes them.
  void BeforeItems() override {
    if (DefaultFont()) c.Line(DefaultFontOpen());
  }
  void Item(int aItemNo) override;
  void AfterItems() override;
  // Legacy tags are ASCII apart from font names: the system code page.
  static QByteArray SystemBytes(const QString& s) { return UnicodeToAnsiCP(0, s); }
  // Opening and closing both depend on this one test, so the tags stay paired. The count check
  // also protects the access to style 0 in an empty style table.
  bool DefaultFont() const { return !c.Has(TZVSaveOption::zvsoDefault0Style) && c.Style.TextStyles().Count() > 0; }
  QByteArray DefaultFontOpen() const {
    return DefaultFont() ? SystemBytes(HtmlOpenFontTags(c.Style.TextStyles()[0], c.Style.TextStyles()[0], false, c.O))
                         : QByteArray();
  }
  // Must pass the same style and flags as DefaultFontOpen, or the end tags would not match the
  // open ones.
  QByteArray DefaultFontClose() const {
    return DefaultFont() ? SystemBytes(HtmlCloseFontTags(c.Style.TextStyles()[0], c.Style.TextStyles()[0], false, c.O))
                         : QByteArray();
  }
  QByteArray ClearAttr(int aItemNo) const;
  QByteArray PageBreakAttr(int aItemNo) const;
  // Align, dir and page-break attributes of the item's paragraph, each with a leading space.
  QByteArray ParaAttrs(int aItemNo) const;
  void CloseOpen(int aItemNo);
  void ParagraphStart(int aItemNo);

  QString FTitle;
  // Left, top, right, bottom, in standard pixels; Head converts them to HTML pixels.
  int FMargins[4];
  // Not owned and may be null; it must stay alive until Head has run.
  const TZVHTMLBackground* FBackground;
};

void TPlainWriter::Head() {
  if (c.Has(TZVSaveOption::zvsoXHTML)) WriteXMLDeclaration(c);
  c.Line("<html><head><title>" + TitleText(c, FTitle) + "</title>");
  const QByteArray charset = HeadCharset(c);
  if (!charset.isEmpty())
    c.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + '"' + XhtmlTagEnd(c.O) + '>');
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_Head);
  c.Line("</head>");
  // The body tag stays unfinished while the colour, the background and the application's own
  // attributes are added. The margin line below ends it with '>', so nothing but attributes may be
  // written in between.
  c.Write("<body");
  if (c.Color != clNone) c.Write(" bgcolor=" + HtmlColorStrA(c.Color, true));
  if (FBackground && FBackground->Style != TZVBackgroundStyle::bsNoBitmap && FBackground->Bitmap &&
      !FBackground->Bitmap->Empty()) {
    // The bitmap is saved first because the attribute needs its location; an empty location leaves
    // the attribute out.
    const QString location =
        SaveBackgroundToHTML(c.Data, *FBackground->Bitmap, c.Color, c.Path, c.ImagesPrefix, c.ImgSaveNo, c.O);
    if (!location.isEmpty()) {
      c.Write(" background=\"" + HtmlAttrText(location, c.O, &c.Style) + '"');
      // A background attribute alone tiles and scrolls with the page, so every other bitmap style
      // is marked as fixed.
      if (FBackground->Style != TZVBackgroundStyle::bsTiledAndScrolled)
        c.Write(" bgproperties=" + HtmlAttrValue("fixed", c.O));
    }
  }
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_BodyAttribute, true);
  const auto px = [&](int aValue) { return HtmlIntAttrValue(c.Style.StandardPixelsToHTMLPixels(aValue), c.O); };
  c.Line(" leftmargin=" + px(FMargins[0]) + " topmargin=" + px(FMargins[1]) + " rightmargin=" + px(FMargins[2]) +
         " bottommargin=" + px(FMargins[3]) + '>');
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_Body);
}

// Says which floating sides the line break must pass: both flags give "all", one flag gives its
// own side, and none gives an empty result. ParagraphStart uses the empty result to skip the extra
// break.
QByteArray TPlainWriter::ClearAttr(int aItemNo) const {
  const TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  const bool left = item->ClearLeft(), right = item->ClearRight();
  if (!left && !right) return {};
  return " clear=" + HtmlAttrValue(left && right ? "all" : left ? "left" : "right", c.O);
}

// HTML attributes have no page break, so this is written as inline CSS, and only when
// zvsoForceNonTextCSS allows it.
QByteArray TPlainWriter::PageBreakAttr(int aItemNo) const {
  if (!c.Has(TZVSaveOption::zvsoForceNonTextCSS) || !c.Data.GetItem(aItemNo)->PageBreakBefore()) return {};
  return " style=\"page-break-before: always;\"";
}

// Left alignment and an unspecified direction add nothing. The result can therefore be empty, and
// ParagraphStart then writes a list item without a wrapping div.
QByteArray TPlainWriter::ParaAttrs(int aItemNo) const {
  const TParaInfo& para = c.Style.ParaStyles()[c.Data.GetItemPara(aItemNo)];
  QByteArray attrs;
  switch (para.Alignment()) {
    case TZVAlignment::zvaRight: attrs += " align=" + HtmlAttrValue("right", c.O); break;
    case TZVAlignment::zvaCenter: attrs += " align=" + HtmlAttrValue("center", c.O); break;
    case TZVAlignment::zvaJustify:
    // The align attribute has no value for distributed text, so justify stands in for it.
    case TZVAlignment::zvaDistribute: attrs += " align=" + HtmlAttrValue("justify", c.O); break;
    case TZVAlignment::zvaLeft: break;
  }
  if (para.BiDiMode() == TZVBiDiMode::zvbdLeftToRight) attrs += " dir=" + HtmlAttrValue("LTR", c.O);
  if (para.BiDiMode() == TZVBiDiMode::zvbdRightToLeft) attrs += " dir=" + HtmlAttrValue("RTL", c.O);
  return attrs + PageBreakAttr(aItemNo);
}

// Runs a nested save into the same stream, with its own record of open elements. The image counter
// is passed by reference, so image numbers continue across the documents, and the bullet list is
// shared. Only the middle part is asked for, hence the zero margins and no background.
void TPlainWriter::SubDocument(TCustomZVData& aDoc) {
  SaveHTMLToStream(aDoc, c.Out, c.Path, FTitle, c.ImagesPrefix, c.O | SaveOptionBit(TZVSaveOption::zvsoMiddleOnly),
                   c.Color, c.ImgSaveNo, 0, 0, 0, 0, nullptr, c.Bullets);
}

// Ends the open list item or paragraph, if there is one, and clears its record so a second call
// writes nothing. aItemNo is the item about to start, or the item count at the end of the
// document. The list levels stay open; CloseList or MoveListTo deals with them.
void TPlainWriter::CloseOpen(int aItemNo) {
  if (c.OpenLI) {
    c.Line(c.WrappedLI ? "</li></div>" : "</li>");
    c.Write(ParaCode(c, aItemNo, false));
    c.OpenLI = c.WrappedLI = false;
  } else if (c.OpenPara >= 0) {
    // A heading has its own copy of the style 0 font tags, opened in ParagraphStart, so they must
    // close before the heading does.
    if (IsHeadingPara(c, c.OpenPara))
      c.Line(DefaultFontClose() + "</h" + QByteArray::number(c.Style.ParaStyles()[c.OpenPara].OutlineLevel()) + '>');
    else c.Line("</div>");
    c.Write(ParaCode(c, aItemNo, false));
    c.OpenPara = -1;
  }
}

void TPlainWriter::ParagraphStart(int aItemNo) {
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  // A line break stays within the open paragraph or list item, so nothing is closed and the
  // records remain as they are.
  if (item->BR()) {
    c.Write("<br" + ClearAttr(aItemNo) + XhtmlTagEnd(c.O) + '>');
    return;
  }
  // This must come before CloseOpen. Otherwise the open li would be ended first, and the deeper
  // list would land beside it instead of inside it.
  if (item->StyleNo == zvsListMarker && !c.Has(TZVSaveOption::zvsoMarkersAsText) &&
      NestsInOpenItem(c, *static_cast<TZVMarkerItemInfo*>(item))) {
    c.Line("");
    KeepItemAsParent(c);
  }
  CloseOpen(aItemNo);
  if (item->StyleNo == zvsListMarker && !c.Has(TZVSaveOption::zvsoMarkersAsText)) {
    auto* marker = static_cast<TZVMarkerItemInfo*>(item);
    // A marker without a valid level falls through and is written as an ordinary paragraph.
    if (const TZVListLevel* level = marker->Marker.GetLevelInfo(c.Style)) {
      // The previous li has been closed by now, so list tags can be written between items.
      MoveListTo(c, marker);
      c.Write(ParaCode(c, aItemNo, true));
      const QByteArray attrs = ParaAttrs(aItemNo);
      // The paragraph attributes go on a div around the li. WrappedLI tells CloseOpen to end that
      // div after the li.
      if (!attrs.isEmpty()) {
        c.Write("<div" + attrs + '>');
        c.WrappedLI = true;
      }
      // A numbered item states its counter, so a marker with counter 5 shows 5 even when the HTML
      // list was just opened.
      c.Write(level->HasNumbering()
                  ? "<li value=" + HtmlIntAttrValue(marker->Marker.Counter, c.O) + PageBreakAttr(aItemNo) + '>'
                  : "<li" + PageBreakAttr(aItemNo) + '>');
      c.OpenLI = true;
      return;
    }
  }
  // A paragraph that is not a list item ends all open list levels before its own tag.
  CloseList(c);
  // A break gets no paragraph element, so OpenPara stays at -1 and the next CloseOpen has nothing
  // to end.
  if (item->StyleNo == zvsBreak) return;
  c.Write(ParaCode(c, aItemNo, true));
  const int para = item->ParaNo;
  const bool heading = IsHeadingPara(c, para);
  const QByteArray element = heading ? ParaElement(c, para) : QByteArray("div");
  QByteArray tag = '<' + element + ParaAttrs(aItemNo) + '>';
  const QByteArray clear = ClearAttr(aItemNo);
  // The clearing break comes before the paragraph element; the smallest font size keeps the line
  // it adds low.
  if (!clear.isEmpty()) tag = "<font size=1><br" + clear + XhtmlTagEnd(c.O) + "></font>" + tag;
  // Browsers give headings a font of their own, so the tags of style 0 are opened again inside the
  // heading.
  if (heading) tag += DefaultFontOpen();
  c.Write(tag);
  c.OpenPara = para;
}

void TPlainWriter::Item(int aItemNo) {
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  if (!item->SameAsPrev()) ParagraphStart(aItemNo);
  WriteCheckpoint(c, aItemNo, kPrefix);
  // An empty tag means there is no link, and the end of this method then writes no closing tag.
  const QByteArray link =
      item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, c.Style) ? HyperlinkTag(c, aItemNo, {}) : QByteArray();
  c.Write(link);
  // Items with no text style of their own or associated with them are written without font tags.
  if (item->StyleNo < 0 && item->AssociatedTextStyleNo() < 0) {
    WriteItemItself(c, aItemNo);
    if (item->StyleNo == zvsBreak) c.Line("");
  } else {
    std::int32_t style = c.Data.GetActualTextStyle(item);
    if (style < 0) style = item->StyleNo;
    if (style >= 0 && TextStyleFitsHTML(c.Data, style)) {
      // The hint gets a span of its own only when no link tag surrounds the item.
      const QByteArray hint = link.isEmpty() ? HintAttribute(c, aItemNo) : QByteArray();
      if (!hint.isEmpty()) c.Write("<span " + hint + '>');
      const TFontInfos& fonts = c.Style.TextStyles();
      // Style 0 is passed as the base because its tags already surround the item. The closing call
      // below needs the same arguments to stay paired.
      if (style != 0) c.Write(SystemBytes(HtmlOpenFontTags(fonts[style], fonts[0], true, c.O)));
      if (item->StyleNo < 0) WriteItemItself(c, aItemNo);
      else WriteTextItem(c, aItemNo, style);
      if (style != 0) c.Write(SystemBytes(HtmlCloseFontTags(fonts[style], fonts[0], true, c.O)));
      if (!hint.isEmpty()) c.Write("</span>");
    }
  }
  if (!link.isEmpty()) c.Write("</a>");
}

// Closes from the inside out: the last li or paragraph, then the list levels, then the style 0
// font that BeforeItems opened first. There is no next item, so CloseOpen gets the item count.
void TPlainWriter::AfterItems() {
  const bool li = c.OpenLI;
  CloseOpen(c.Data.ItemCount());
  if (li) CloseList(c);
  CloseList(c);
  if (DefaultFont()) c.Line(DefaultFontClose());
}

}  // namespace

bool SaveHTMLToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath, const QString& aTitle,
                      const QString& aImagesPrefix, unsigned aOptions, TColor aColor, int& aImgSaveNo, int aLeftMargin,
                      int aTopMargin, int aRightMargin, int aBottomMargin, const TZVHTMLBackground* aBackground,
                      TZVHTMLBulletList* aBullets) {
  // The arguments hold a reference to this colour, so it must live until SaveDocument returns.
  TColor currentFileColor = aColor;
  const TSaveArgs args{false, aOptions, aPath, aImagesPrefix, aColor, currentFileColor, aImgSaveNo, aBullets, nullptr};
  return SaveDocument(aData, aStream, args, [&](TSaveCall& aCall) {
    return std::make_unique<TPlainWriter>(aCall, aTitle, aLeftMargin, aTopMargin, aRightMargin, aBottomMargin,
                                          aBackground);
  });
}

// Image files are saved relative to the folder of aFileName, which SaveDocumentFile passes to the
// callback as the path.
bool SaveHTML(TCustomZVData& aData, const QString& aFileName, const QString& aTitle, const QString& aImagesPrefix,
              unsigned aOptions, TColor aColor, int& aImgSaveNo, int aLeftMargin, int aTopMargin, int aRightMargin,
              int aBottomMargin, const TZVHTMLBackground* aBackground) {
  return SaveDocumentFile(aFileName, [&](vlx::rtl::TStream& aStream, const QString& aFolder) {
    return SaveHTMLToStream(aData, aStream, aFolder, aTitle, aImagesPrefix, aOptions, aColor, aImgSaveNo, aLeftMargin,
                            aTopMargin, aRightMargin, aBottomMargin, aBackground, nullptr);
  });
}

}  // namespace vlx::formats
