/*
 * Turns a document's items into WordprocessingML, either as a whole part with its root element or
 * as bare paragraphs for a cell or another nested document. The entry function settles the range
 * to save, then a writer object walks the items, opening and closing paragraphs and hyperlinks as
 * it goes. Item writers receive a context with the same stream and saving data, so bookmark ids,
 * list numbers, link ids and pending page breaks carry on from one document to the next. The part
 * to write must already be set in the saving data, because it selects the root tag and the catalog
 * that receives the links.
 */
#include "document/formats/docx/docxwriter.h"

#include "document/formats/docx/docxdocparts.h"
#include "document/formats/docx/docxitemwriters.h"
#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/docx/styleooxml.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/rtf/markerrtf.h"
#include "document/formats/rtf/rtfbookmarks.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/zvf/zvfprimitives.h"
#include "document/formats/zvf/zvfwriter.h"
#include "document/model/zvcolors.h"
#include "document/model/zvdata.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstrings.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

namespace vlx::formats {

using namespace vlx::model;

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

bool IsHeaderPart(TZVDocXPart aPart) {
  return aPart == zvdocxpHeader || aPart == zvdocxpHeader1 || aPart == zvdocxpHeaderEven;
}
bool IsFooterPart(TZVDocXPart aPart) {
  return aPart == zvdocxpFooter || aPart == zvdocxpFooter1 || aPart == zvdocxpFooterEven;
}

// The hyperlink around the runs being written.
struct TOpenLink {
  QString Address, Bookmark, Extras;
  // Extras alone do not make a link. Both the opening and the closing tag depend on this test,
  // which keeps them paired.
  bool Shows() const { return !Address.isEmpty() || !Bookmark.isEmpty(); }
  bool operator==(const TOpenLink& o) const {
    return Address == o.Address && Bookmark == o.Bookmark && Extras == o.Extras;
  }
};

// Writes one range of one document. Between items it remembers whether a paragraph is open and
// which hyperlink surrounds the runs, so that neighbouring items can share both.
class TZVDocXWriter {
 public:
  TZVDocXWriter(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath, bool aHiddenParent,
                TZVDocXSavingData& aSavingData)
      : Data(aData),
        Stream(aStream),
        Path(aPath),
        Style(*aData.GetZVStyle()),
        SavingData(aSavingData),
        HiddenParent(aHiddenParent),
        Events(aData.RootEvents()) {
    const TZVDataRootProperties* props = aData.RootProperties();
    UseStyleTemplates = props && props->UseStyleTemplates;
    SheetStyles = SavesSheetStyles(aData);
    PercentEncoded = aData.GetOptions().Contains(TZVOption::zvoPercentEncodedURL);
  }

  // The items of aRange; a selection's edges cut its first and last text items.
  void WriteItems(const TZVFSaveRange& aRange, bool aSelection, bool aProgress);
  // Writes the closing paragraph a cell needs after a block item aLastItemNo (or when it has
  // nothing: -1).
  void EndCell(int aLastItemNo);

 private:
  void Write(const QByteArray& s) { WriteStrToStream(Stream, s); }
  QByteArray Extra(TZVDocXSaveArea aArea, const void* aObject, int aIndex1, int aIndex2) {
    return Events ? Events->GetExtraDocXCode(aArea, aObject, aIndex1, aIndex2) : QByteArray();
  }
  TZVDocXItemContext Context(int aItemNo) {
    return {.Stream = Stream, .Data = Data, .ItemNo = aItemNo, .SavingData = &SavingData, .HiddenParent = HiddenParent};
  }
  // The link ends first because w:hyperlink lies inside w:p and the tags must nest. With no
  // paragraph open this does nothing, so it can be called before any block or new paragraph.
  void CloseParagraph() {
    if (!FParaOpen) return;
    EndLink();
    Write("</w:p>");
    FParaOpen = false;
  }
  void EndLink() {
    if (FLink.Shows()) Write("</w:hyperlink>");
    FLink = {};
  }
  void UpdateLink(int aItemNo);
  QByteArray ParagraphProperties(int aItemNo, bool aFirstParagraph);
  QByteArray RunProperties(int aStyleNo, int aItemNo, bool aSymbol, const QByteArray& aExtra);
  void WriteRunProperties(int aStyleNo, int aItemNo, bool aSymbol, const QByteArray& aExtra = {}) {
    const QByteArray s = RunProperties(aStyleNo, aItemNo, aSymbol, aExtra);
    if (!s.isEmpty()) Write("<w:rPr>" + s + "</w:rPr>");
  }
  void WriteTextItem(int aItemNo, int aStyleNo);
  bool LeftOut(int aItemNo) const;
  void WriteInRunItem(int aItemNo, int aTextStyle, bool aOwnStyleRun);
  static QByteArray BreakElement(const TCustomZVItemInfo& aItem);
  // In a hidden parent the paragraph mark needs its own w:vanish, or this filler would show as an
  // empty line.
  QByteArray EmptyParagraph() const {
    return HiddenParent ? QByteArray("<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>") : QByteArray("<w:p/>");
  }

  TCustomZVData& Data;
  vlx::rtl::TStream& Stream;
  QString Path;
  TZVStyle& Style;
  TZVDocXSavingData& SavingData;
  bool HiddenParent;
  TZVDataRootEvents* Events;
  bool UseStyleTemplates = false;
  // The styles part defines the sheet's styles (no templates to refer to).
  bool SheetStyles = false;
  bool PercentEncoded = false;

  bool FParaOpen = false;
  int FFirstParaItemNo = 0;
  TZVFSaveRange FRange;
  bool FSelection = false;
  TOpenLink FLink;
};

QByteArray TZVDocXWriter::BreakElement(const TCustomZVItemInfo& aItem) {
  // Clearing both sides gives "all", one side gives its name, and neither gives a plain line break
  // without attributes.
  const bool left = aItem.ClearLeft(), right = aItem.ItemOptions.Contains(TZVItemOption::zvioClearRight);
  const char* value = left && right ? "all" : left ? "left" : right ? "right" : nullptr;
  if (!value) return "<w:br/>";
  return QByteArray("<w:br w:type=\"textWrapping\" w:clear=\"") + value + "\"/>";
}

void TZVDocXWriter::UpdateLink(int aItemNo) {
  TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  // Link targets come from the event handler, so without one, or on an item that is no link, the
  // link in progress just ends.
  if (!item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, Style) || !Events) {
    EndLink();
    return;
  }
  QString target, extras;
  Events->WriteHyperlink(item->JumpID + Data.FirstJumpNo(), Data, aItemNo, TZVSaveFormat::zvsfDocX, target, extras);
  TOpenLink link;
  SplitURLBookmark(target, link.Address, link.Bookmark);
  link.Extras = extras;
  if (link.Address.size() >= 2 && link.Address[1] == u':') link.Address.prepend(QStringLiteral("file:///"));
  // A place in this document: the bookmark its checkpoint got.
  if (link.Address.isEmpty() && !link.Bookmark.isEmpty())
    link.Bookmark =
        SavingData.BookmarkNames.Get(PercentEncoded ? DecodeURLPercent(link.Bookmark, false) : link.Bookmark);
  // Items in a row with the same target, bookmark and extras stay inside one w:hyperlink element.
  if (link == FLink) return;
  EndLink();
  FLink = link;
  if (!link.Shows()) return;
  QByteArray s = "<w:hyperlink";
  if (!link.Address.isEmpty()) {
    QStringList& links = SavingData.CurCatalog().Hyperlinks();
    // Appended before the id is made, so the list size is the id counted from 1: the first address
    // gets "hrId1". An address that is opened again later gets a further entry and id.
    links.append(link.Address);
    s += " r:id=\"hrId" + QByteArray::number(links.size()) + '"';
  }
  if (!link.Extras.isEmpty()) s += "  " + link.Extras.toUtf8();
  if (!link.Bookmark.isEmpty()) s += " w:anchor=\"" + OoxmlUrlAttr(link.Bookmark, PercentEncoded) + '"';
  Write(s + '>');
}

QByteArray TZVDocXWriter::ParagraphProperties(int aItemNo, bool aFirstParagraph) {
  // A selection can start in the middle of a paragraph. The list marker and the hidden state then
  // come from the paragraph's real first item, although that item itself is not written.
  const int firstItemNo = aFirstParagraph ? FFirstParaItemNo : aItemNo;
  const TCustomZVItemInfo* first = Data.GetItem(firstItemNo);
  int paraNo = Data.GetItem(aItemNo)->ParaNo;
  // A paragraph style number outside the sheet falls back to style 0, so the lookup below stays in
  // range.
  if (paraNo < 0 || paraNo >= Style.ParaStyles().Count()) paraNo = 0;
  TParaInfo& para = Style.ParaStyles()[paraNo];
  QByteArray s;
  TZVParaInfoProperties props;
  const TZVTabInfos* parentTabs = nullptr;
  if (UseStyleTemplates) {
    const TZVStyleTemplateCollection& templates = Style.StyleTemplates();
    const int index = templates.FindById(para.StyleTemplateId());
    const TZVStyleTemplate* t = index >= 0 ? &templates[index] : nullptr;
    if (t && t != templates.NormalStyleTemplate()) s += OoxmlIntProp("pStyle", index);
    if (SheetStyles && paraNo > 0) s += OoxmlValProp("pStyle", SheetParaStyleId(paraNo));
    templates.UpdateModifiedParaStyleProperties(para);
    props = para.ModifiedProperties();
    if (t) parentTabs = t->GetTabs();
  } else {
    props = para.CalculateModifiedProperties2(TZVParaInfoProperties::Full());
  }
  const TZVMarker* marker =
      first->StyleNo == zvsListMarker ? &static_cast<const TZVMarkerItemInfo*>(first)->Marker : nullptr;
  const TZVListLevel* level = marker ? marker->GetLevelInfo(Style) : nullptr;
  TZVStyleLength minTab = 0;
  if (level) {
    // The numbering definition carries the indents.
    props.Exclude(TZVParaInfoProperty::zvpiFirstIndent);
    props.Exclude(TZVParaInfoProperty::zvpiLeftIndent);
    minTab = level->FirstIndent + level->LeftIndent;
  }
  s += GetOOXMLStr(para, Style, minTab, parentTabs, props);
  if (level) {
    // The id depends on running lists kept in the saving data, which a restarting marker advances.
    // Paragraphs therefore have to pass here once each and in document order.
    const int id =
        MarkerRTFOverrideNo(*marker, Style, SavingData.ListOverrideOffsetsList1, SavingData.ListOverrideOffsetsList2);
    s += "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(marker->Level) + "\"/><w:numId w:val=\"" +
         QByteArray::number(id) + "\"/></w:numPr>";
  }
  // A one-time request: the first paragraph to be written takes the page break and clears the
  // flag, so later paragraphs do not repeat it.
  if (SavingData.SavePageBreakBeforePara) {
    s += "<w:pageBreakBefore/>";
    SavingData.SavePageBreakBeforePara = false;
  }
  // Run properties inside w:pPr format the paragraph mark, so w:vanish here hides the mark and not
  // the text.
  if (HiddenParent || Data.IsHiddenParaEnd(firstItemNo)) s += "<w:rPr><w:vanish/></w:rPr>";
  s += Extra(TZVDocXSaveArea::zv_docxs_ParaStyle, &Data, paraNo, firstItemNo);
  return s;
}

// Collects the content of w:rPr and returns it without the element, so that the caller can leave
// out an empty one. A style number outside the sheet, such as the -1 of an item without a text
// style, adds nothing from styles, and just aExtra and the hidden state remain.
QByteArray TZVDocXWriter::RunProperties(int aStyleNo, int aItemNo, bool aSymbol, const QByteArray& aExtra) {
  QByteArray s = aExtra;
  if (aStyleNo >= 0 && aStyleNo < Style.TextStyles().Count()) {
    TFontInfo& font = Style.TextStyles()[aStyleNo];
    TZVFontInfoProperties props;
    if (UseStyleTemplates) {
      const TZVStyleTemplateCollection& templates = Style.StyleTemplates();
      const int index = templates.FindById(font.StyleTemplateId());
      if (index >= 0) s += OoxmlValProp("rStyle", "c" + QByteArray::number(index));
      if (SheetStyles) s += OoxmlValProp("rStyle", SheetTextStyleId(aStyleNo));
      templates.UpdateModifiedTextStyleProperties(font);
      props = font.ModifiedProperties();
    } else {
      props = font.CalculateModifiedProperties2(TZVFontInfoProperties::Full());
    }
    // For symbol text the font is named in each w:sym element instead.
    if (aSymbol) props.Exclude(TZVFontInfoProperty::zvfiFontName);
    s += GetOOXMLStr(font, Style, props) + Extra(TZVDocXSaveArea::zv_docxs_TextStyle, &font, aStyleNo, -1);
  }
  // Hidden content stays hidden whatever its style (pictures and other items too).
  if (HiddenParent || Data.IsHiddenItem(aItemNo)) s += "<w:vanish/>";
  return s;
}

void TZVDocXWriter::WriteTextItem(int aItemNo, int aStyleNo) {
  const TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  // Text in a style that does not belong in DOCX still gets a run, but its content can then come
  // only from the event handler.
  if (!TextStyleFitsDocX(Data, aStyleNo)) {
    WriteInRunItem(aItemNo, aStyleNo, true);
    return;
  }
  const TZVTextOptions options =
      aStyleNo < Style.TextStyles().Count() ? Style.TextStyles()[aStyleNo].Options() : TZVTextOptions{};
  QString text = item->ItemText;
  // The part inside the range (offsets count from 1).
  if (aItemNo == FRange.EndItemNo) text.truncate(std::max(0, FRange.EndOffs - 1));
  if (aItemNo == FRange.StartItemNo) text.remove(0, std::max(0, FRange.StartOffs - 1));
  QString own;
  // Text from the handler replaces the item's text after the range has been applied, so it is not
  // cut. In an ordinary run it also bypasses OoxmlText, which means the handler has to deliver
  // text already escaped for XML.
  const bool supplied = Events && Events->SaveItemToFile(Path, Data, aItemNo, TZVSaveFormat::zvsfDocX, own);
  if (supplied) text = own;
  // The text of such a style is markup in its own right and goes straight into the paragraph, with
  // no run or run properties around it.
  if (options.Contains(TZVTextOption::zvteoDocXCode)) {
    Write(text.toUtf8());
    return;
  }
  const bool inRunCode = options.Contains(TZVTextOption::zvteoDocXInRunCode);
  Write("<w:r>");
  if (Data.IsSymbolCharset(aItemNo)) {
    WriteRunProperties(aStyleNo, aItemNo, true);
    if (inRunCode) {
      Write(text.toUtf8());
    } else {
      const QByteArray font = OoxmlString(Style.TextStyles()[aStyleNo].FontName());
      QByteArray s;
      for (QChar ch : item->ItemText)
        s += "<w:sym w:font=\"" + font + "\" w:char=\"" +
             QByteArray::number(ch.unicode(), 16).toUpper().rightJustified(4, '0') + "\"/>";
      Write(s);
    }
  } else {
    WriteRunProperties(aStyleNo, aItemNo, false);
    if (inRunCode) Write(text.toUtf8());
    else OoxmlTextElement(Stream, "w:t", supplied ? text.toUtf8() : OoxmlText(text));
  }
  Write("</w:r>");
}

// An item can write markup before its run, inside it and after it, in that order. Items flagged as
// before-and-after only get no w:r at all, and for the others the event handler's content takes
// the place of the item's own.
void TZVDocXWriter::WriteInRunItem(int aItemNo, int aTextStyle, bool aOwnStyleRun) {
  TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  TZVDocXItemContext c = Context(aItemNo);
  QString own;
  if (aOwnStyleRun) {
    // A text item in a style of another format: its own run, the text only from the event.
    Write("<w:r>");
    WriteRunProperties(aTextStyle, aItemNo, false);
    if (Events && Events->SaveItemToFile(Path, Data, aItemNo, TZVSaveFormat::zvsfDocX, own)) Write(own.toUtf8());
    Write("</w:r>");
    return;
  }
  SaveItemToOOXMLBeforeRun(item->StyleNo, *item, c);
  if (!item->GetBoolValue(TZVItemBoolProperty::zvbpDocXOnlyBeforeAfter)) {
    Write("<w:r>");
    WriteRunProperties(aTextStyle, aItemNo, false, ItemAdditionalOOXMLRunProperties(item->StyleNo, *item, c));
    if (Events && Events->SaveItemToFile(Path, Data, aItemNo, TZVSaveFormat::zvsfDocX, own)) Write(own.toUtf8());
    else SaveItemToOOXML(item->StyleNo, *item, c);
    Write("</w:r>");
  }
  SaveItemToOOXMLAfterRun(item->StyleNo, *item, c);
}

// Tells whether an edge item is merely touched by the range: the range starts at or behind the end
// of its first item, or ends at or before the beginning of its last. A range within one item is
// never dropped, and empty text items are kept so that blank lines survive.
bool TZVDocXWriter::LeftOut(int aItemNo) const {
  const TCustomZVItemInfo* item = Data.GetItem(aItemNo);
  if (FRange.StartItemNo == FRange.EndItemNo) return false;
  if (item->IsTextItem() && item->ItemText.isEmpty()) return false;
  if (aItemNo == FRange.StartItemNo) return FRange.StartOffs >= Data.GetOffsAfterItem(aItemNo);
  if (aItemNo == FRange.EndItemNo) return FRange.EndOffs <= Data.GetOffsBeforeItem(aItemNo);
  return false;
}

void TZVDocXWriter::WriteItems(const TZVFSaveRange& aRange, bool aSelection, bool aProgress) {
  FRange = aRange;
  FSelection = aSelection;
  const int aFirst = aRange.StartItemNo, aLast = aRange.EndItemNo;
  int progress = 0;
  const int max = aLast - aFirst;
  // The former flag is kept by the "or", so a nested document, which asks for no progress itself,
  // does not switch it off for the outer save.
  SavingData.CallProgress =
      (aProgress && SaveProgressInit(Data, progress, max, TZVLongOperation::zvloDocXWrite)) || SavingData.CallProgress;
  const bool reporting = aProgress && SavingData.CallProgress;
  const bool root = Data.GetFlags().Contains(TZVFlag::zvflRoot);
  FFirstParaItemNo = Data.GetFirstParaItem(aFirst);
  bool afterBlock = false;
  bool written = false;
  for (int i = aFirst; i <= aLast; ++i) {
    TCustomZVItemInfo* item = Data.GetItem(i);
    if (LeftOut(i)) continue;
    const bool firstWritten = !written;
    written = true;
    // No break is written before the root document's very first item or before the first written
    // item of a selection, where it would only produce a blank page. The break gets a paragraph of
    // its own, so any open paragraph has to be closed first.
    if (item->PageBreakBefore() && (!root || i != 0) && !(firstWritten && FSelection)) {
      CloseParagraph();
      afterBlock = false;
      Write("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
      if (item->BR()) {
        Write("<w:p>");
        FParaOpen = true;
      }
    }
    // Block items such as tables stand beside paragraphs and not inside them, so the open
    // paragraph is closed first. afterBlock remembers this for a block that follows directly.
    if (!item->GetBoolValue(TZVItemBoolProperty::zvbpDocXInRun)) {
      CloseParagraph();
      // Two tables in a row would join into one.
      if (afterBlock) Write(EmptyParagraph());
      TZVDocXItemContext c = Context(i);
      SaveItemToOOXML(item->StyleNo, *item, c);
      afterBlock = true;
    } else {
      afterBlock = false;
      // The first item written and the first one after a block need a new paragraph even when they
      // continue the previous item or follow a line break, because no w:p is open for them.
      if (firstWritten || !FParaOpen || (!item->SameAsPrev() && !item->BR())) {
        CloseParagraph();
        Write("<w:p>");
        FParaOpen = true;
        const QByteArray props = ParagraphProperties(i, firstWritten);
        if (!props.isEmpty()) Write("<w:pPr>" + props + "</w:pPr>");
        // The clearing break needs a run of its own at the start of the paragraph. Its size of 1
        // is half a point, which keeps the extra line as low as possible.
        if (item->ClearLeft() || item->ItemOptions.Contains(TZVItemOption::zvioClearRight))
          Write("<w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr>" + BreakElement(*item) + "</w:r>");
      }
      // Done once the paragraph is open, as w:hyperlink has to lie within it, and before the
      // break, bookmark and run of this item, which then fall inside the new link.
      UpdateLink(i);
      // When a selection begins inside a paragraph, the break before its first item is dropped;
      // otherwise the saved text would start with an empty line.
      if (item->BR() && !(firstWritten && FSelection && FFirstParaItemNo < i))
        Write("<w:r>" + BreakElement(*item) + "</w:r>");
      if (item->Checkpoint) Write(GetOOXMLCheckpointStr(item->Checkpoint, SavingData));
      if (item->IsTextItem()) {
        WriteTextItem(i, Data.GetActualTextStyle(item));
      } else {
        // -1 stands for an item without a text style, and such an item is always written. One
        // whose text style does not fit DOCX is passed over, together with its before and after
        // markup.
        int textStyle = -1;
        if (item->StyleNo == zvsListMarker || item->AssociatedTextStyleNo() >= 0)
          textStyle = Data.GetActualTextStyle(item);
        if (textStyle < 0 || TextStyleFitsDocX(Data, textStyle)) WriteInRunItem(i, textStyle, false);
      }
    }
    if (reporting) SaveProgressRun(Data, progress, i - aFirst, max, TZVLongOperation::zvloDocXWrite);
  }
  CloseParagraph();
}

// WordprocessingML requires a table cell to end with a paragraph. After an in-run item WriteItems
// has just closed one, so the filler is needed only after a block or in a cell without content.
void TZVDocXWriter::EndCell(int aLastItemNo) {
  if (aLastItemNo >= 0 && Data.GetItem(aLastItemNo)->GetBoolValue(TZVItemBoolProperty::zvbpDocXInRun)) return;
  Write(EmptyParagraph());
}

}  // namespace

// The start and end elements follow each other directly, so the bookmark marks a position and
// encloses no text. Both carry the same id from a counter shared by the whole save: the first pair
// gets 0, the next 1. A checkpoint without a name returns early and uses up no id.
QByteArray GetOOXMLCheckpointStr(const TZVCPInfo* aCheckpoint, TZVDocXSavingData& aSavingData) {
  if (!aCheckpoint || aCheckpoint->Name.isEmpty()) return {};
  const QString name = aSavingData.BookmarkNames.Get(aCheckpoint->Name);
  if (name.isEmpty()) return {};
  const QByteArray id = QByteArray::number(aSavingData.BookmarkIndex++);
  return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" + OoxmlText(name) + "\"/><w:bookmarkEnd w:id=\"" + id +
         "\"/>";
}

QByteArray SaveOOXMLSectionProperties(const TZVDocParameters& p) {
  // Page measures are written in twips, 1440 to the inch, so a one-inch margin comes out as 1440.
  const auto twips = [&](TZVLength aValue) { return QByteArray::number(p.ToTwips(aValue)); };
  QByteArray s = "<w:pgSz w:w=\"" + twips(p.PageWidth) + "\" w:h=\"" + twips(p.PageHeight) + '"' +
                 (p.Orientation == TZVPrinterOrientation::poLandscape ? " w:orient=\"landscape\"" : "") +
                 "/><w:pgMar w:top=\"" + twips(p.TopMargin) + "\" w:right=\"" + twips(p.RightMargin) +
                 "\" w:bottom=\"" + twips(p.BottomMargin) + "\" w:left=\"" + twips(p.LeftMargin) + "\" w:header=\"" +
                 twips(p.HeaderY) + "\" w:footer=\"" + twips(p.FooterY) + "\" w:gutter=\"0\"/>";
  if (p.TitlePage) s += "<w:titlePg/>";
  return s;
}

void SaveOOXMLDocumentToStream(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath,
                               bool aSelectionOnly, bool aRootDocument, bool aInCell, bool aHiddenParent, TColor aColor,
                               TZVDocXSavingData& aSavingData) {
  // The writer holds the style sheet as a reference, so a missing one has to stop the save before
  // any output.
  if (!aData.GetZVStyle()) throw EZediVeruError(QStringLiteral("The document has no style sheet"));
  // Documents nested in a selection save write what the editor selected of them, else all.
  const bool selection = aSelectionOnly || aSavingData.SelectionOnly;
  TZVFSaveRange range = GetSaveRange(aData, GetZVFSaveScope(aData, selection));
  // The cell being edited holds the selection: its document's selection is the content.
  TCustomZVData* content = &aData;
  // When the selection lies in a nested document, that document supplies the items. Its range is
  // computed anew, because item numbers of the outer document mean nothing in it.
  if (selection && range.ChosenData && range.ChosenData != &aData) {
    content = range.ChosenData;
    range = GetSaveRange(*content, TZVFSaveScope::zvfss_Selection);
  }
  // An end of -1 makes the range empty. The items are then skipped, while the root element and a
  // cell's closing paragraph are still written.
  if (range.SelectionOwner || range.StartItemNo < 0 || range.EndItemNo >= content->ItemCount()) range.EndItemNo = -1;
  // Puts the former flag back on every way out, exceptions included. Nested documents saved while
  // the items are written read the flag, so it has to hold this call's value just that long.
  struct TSelectionFlag {
    TZVDocXSavingData& Data;
    bool Former;
    ~TSelectionFlag() { Data.SelectionOnly = Former; }
  } selectionFlag{aSavingData, aSavingData.SelectionOnly};
  aSavingData.SelectionOnly = selection;
  const TZVDocXPart part = aSavingData.CurPart;
  const bool main = part == zvdocxpMain;
  const QByteArray rootTag = IsHeaderPart(part) ? "hdr" : IsFooterPart(part) ? "ftr" : "document";
  TZVDataRootEvents* events = aData.RootEvents();
  if (aRootDocument) {
    // The wp14 prefix has to be among the declared ones, because mc:Ignorable refers to it by
    // name.
    WriteStrToStream(
        aStream, kDeclaration + "<w:" + rootTag + ' ' +
                     OoxmlNamespaceDecls({"o", "r", "m", "v", "wp", "w10", "w", "wp14", "w14", "wne", "wps", "mc"}) +
                     " mc:Ignorable=\"wp14\">");
    if (main) {
      if (aColor != clNone && aColor != clWindow)
        WriteStrToStream(aStream, "<w:background w:color=\"" + OoxmlColorStr(aColor, true) + "\"/>");
      WriteStrToStream(aStream, "<w:body>");
    }
  }
  TZVDocXWriter w(*content, aStream, aPath, aHiddenParent, aSavingData);
  const bool items = range.StartItemNo >= 0 && range.EndItemNo >= range.StartItemNo;
  if (items) w.WriteItems(range, selection, aRootDocument && main);
  if (aInCell) w.EndCell(items ? range.EndItemNo : -1);
  // A nested document ends here, since the root element and section properties belong to the part
  // that surrounds it.
  if (!aRootDocument) return;
  if (main) {
    const QByteArray extra =
        events ? events->GetExtraDocXCode(TZVDocXSaveArea::zv_docxs_SectProps, nullptr, -1, -1) : QByteArray();
    const TZVDocParameters* params = HasRTFOption(RTFOptionsOf(aData), TZVRTFOption::zvrtfSaveDocParameters)
                                         ? aData.GetDocParameters(false)
                                         : nullptr;
    // The section element is left out when nothing would fill it. It comes last in w:body, as the
    // format demands, with the header and footer references ahead of the page size. Those
    // references must therefore be in SectProps before the main part is saved.
    if (params || !aSavingData.SectProps.isEmpty() || !extra.isEmpty())
      WriteStrToStream(aStream, "<w:sectPr>" + aSavingData.SectProps +
                                    (params ? SaveOOXMLSectionProperties(*params) : QByteArray()) + extra +
                                    "</w:sectPr>");
    WriteStrToStream(aStream, "</w:body>");
  }
  WriteStrToStream(aStream, "</w:" + rootTag + '>');
}

}  // namespace vlx::formats
