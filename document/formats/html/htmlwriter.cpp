/*
 * Writes a document as an HTML or XHTML page with CSS, and holds the list, link, checkpoint, note
 * and progress steps its writer is built from. A save runs from SaveHTMLEx or SaveHTMLToStreamEx
 * through SaveDocument and SaveDocumentParts into RunSave, which turns exceptions into a false
 * answer, and then into TDocumentWriter::Run for the head, body and closing parts. One TSaveCall
 * carries the state of the save: options, output, the open paragraph or list item, open list
 * levels, picture numbers and the current colour. Headers, footers and notes are saved by calling
 * the same entry points again as body-only documents, with the shared counters and bullet lists
 * passed on. Items must be written in order, since each paragraph start decides from that state
 * what to close before it opens its own tags.
 */
#include "document/formats/html/htmlwriter.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

#include "document/formats/html/htmlentities.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitemtext.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/html/htmlwriter_p.h"
#include "document/formats/html/markerhtml.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/registry.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstrings.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/assertion.h"

namespace vlx::formats {

using namespace vlx::model;
using namespace htmlwriter;

namespace {

// Used when the caller gives no checkpoint prefix. CheckpointName adds a running number to it.
const char* const kCheckpointPrefix = "ZediVeruCheckpoint";

TZVMarkerHTMLOptions MarkerOptions(const TSaveCall& c, int aParaNo) {
  TZVMarkerHTMLOptions o;
  o.UseCSS = c.CSS;
  o.XHTML = c.Has(TZVSaveOption::zvsoXHTML);
  o.UTF8 = c.Has(TZVSaveOption::zvsoUTF8);
  o.BiDiMode = c.Data.GetParaBiDiMode(aParaNo);
  return o;
}

// Answers a shared empty list when the save has no list classes, so OpenLevels can pass a
// reference without testing for null.
const TZVHTMLListCSSList& ListCSS(const TSaveCall& c) {
  static const TZVHTMLListCSSList empty;
  return c.ListBullets ? *c.ListBullets : empty;
}

}  // namespace

namespace htmlwriter {

// Without UTF-8 the page's character set is that of text style 0, or of charset 1 when the sheet
// has no text styles. The answer may be empty, and both users then leave the declaration out.
QByteArray HeadCharset(const TSaveCall& c) {
  if (c.Has(TZVSaveOption::zvsoUTF8)) return "UTF-8";
  const TFontInfos& fonts = c.Style.TextStyles();
  return fonts.Count() > 0 ? HtmlCharsetName(fonts[0].Charset()) : HtmlCharsetName(1);
}

void WriteXMLDeclaration(TSaveCall& c) {
  c.Write("<?xml version=\"1.0\"");
  const QByteArray charset = HeadCharset(c);
  if (!charset.isEmpty()) c.Write(" encoding=\"" + charset + '"');
  c.Line("?>");
}

QByteArray TitleText(const TSaveCall& c, const QString& aTitle) {
  return c.Has(TZVSaveOption::zvsoUTF8) ? HtmlEscapeTextUTF8(aTitle, false, false, false, false)
                                        : HtmlEscapeTextCP(aTitle, false, false, false, false);
}

// Application code is encoded but not escaped, so it may hold markup. The leading space is written
// only when there is code, which keeps the body tag clean when there is none and separates the
// attributes when there is some.
void WriteExtraCode(TSaveCall& c, TZVHTMLSaveArea aArea, bool aLeadingSpace) {
  if (!c.Events) return;
  const QString code = c.Events->GetExtraHTMLCode(aArea, c.CSS);
  if (code.isEmpty()) return;
  if (aLeadingSpace) c.Write(" ");
  c.Write(c.Encode(code));
}

// With aParaStart false, aItemNo is the item that begins the next paragraph, not one of the
// paragraph just ended. After the last paragraph it equals the item count, so a handler must not
// index the items with it unchecked.
QByteArray ParaCode(TSaveCall& c, int aItemNo, bool aParaStart) {
  if (!c.Events) return {};
  return c.Encode(c.Events->GetParaHTMLCode(c.Data, aItemNo, aParaStart, c.CSS));
}

// Leaves Header and Footer as they are unless the option is set and the document is a root one.
// With a title page only the first-page variants are looked at: when the first-page header is
// empty, the normal header does not take its place.
void ChooseHeaderFooter(TSaveCall& c) {
  if (!c.Has(TZVSaveOption::zvsoHeaderFooter) || !c.Data.GetFlags().Contains(TZVFlag::zvflRoot)) return;
  TZVDataRootProperties* root = c.Data.RootProperties();
  if (!root) return;
  const TZVDocParameters* params = c.Data.GetDocParameters(false);
  const bool titlePage = params && params->TitlePage;
  // Refuses an absent or empty document, and also the document being saved, which would otherwise
  // save itself within itself without end.
  const auto pick = [&](TZVFullHeaderFooterType aFirst, TZVFullHeaderFooterType aNormal) -> TCustomZVData* {
    TCustomZVData* d = root->GetHeaderFooter(titlePage ? aFirst : aNormal);
    return d && d->ItemCount() > 0 && d != &c.Data ? d : nullptr;
  };
  c.Header = pick(TZVFullHeaderFooterType::zvfhftFirstPageHeader, TZVFullHeaderFooterType::zvfhftNormalHeader);
  c.Footer = pick(TZVFullHeaderFooterType::zvfhftFirstPageFooter, TZVFullHeaderFooterType::zvfhftNormalFooter);
}

// The clear attribute puts what follows below any floating picture of the header or body, so
// floats do not run across the boundary.
QByteArray SeparatorLine(const TSaveCall& c) {
  return "<br clear=" + HtmlAttrValue("all", c.O) + XhtmlTagEnd(c.O) + '>';
}

// Written as an open and close pair, because an HTML parser takes a self-closed anchor as one left
// open, and the text after it would fall inside.
QByteArray AnchorTag(const TSaveCall& c, const QString& aName) {
  return "<a name=\"" + HtmlAttrText(aName, c.O, &c.Style) + "\"></a>";
}

namespace {

// The counter moves only when a name is generated. With the prefix "ZediVeruCheckpoint" and a
// counter of 4 the name is "ZediVeruCheckpoint4" and the counter becomes 5, while a checkpoint
// written under its own name uses up no number.
QString CheckpointName(TSaveCall& c, const TZVCPInfo& aCp, const QString& aPrefix) {
  if (c.Has(TZVSaveOption::zvsoUseCheckpointsNames) && !aCp.Name.isEmpty()) return aCp.Name;
  return aPrefix + QString::number(c.CPCounter++);
}

}  // namespace

void WriteCheckpoint(TSaveCall& c, int aItemNo, const QString& aPrefix) {
  if (TZVCPInfo* cp = c.Data.GetItemCheckpoint(aItemNo)) c.Write(AnchorTag(c, CheckpointName(c, *cp, aPrefix)));
}

// Handles the checkpoint that stands after the last item and so belongs to none. Body calls it
// once the items are done and the last paragraph is closed.
void WritePendingCheckpoint(TSaveCall& c, const QString& aPrefix) {
  if (TZVCPInfo* cp = c.Data.NotAddedCP()) c.Write(AnchorTag(c, CheckpointName(c, *cp, aPrefix)));
}

// An empty answer means no link: callers then write neither this tag nor the closing one. That
// happens without root events, or when the handler gives neither target nor extras. Extras alone
// still make an anchor, just without an href. The handler gets the item's JumpID plus the
// document's FirstJumpNo.
QByteArray HyperlinkTag(TSaveCall& c, int aItemNo, const QByteArray& aAttr) {
  if (!c.Events) return {};
  QString target, extras;
  c.Events->WriteHyperlink(c.Data.GetItem(aItemNo)->JumpID + c.Data.FirstJumpNo(), c.Data, aItemNo,
                           TZVSaveFormat::zvsfHTML, target, extras);
  if (target.isEmpty() && extras.isEmpty()) return {};
  const QByteArray attr = aAttr.isEmpty() ? QByteArray() : ' ' + aAttr;
  // Extras are the application's attribute markup, written as given.
  const QByteArray extra = extras.isEmpty() ? QByteArray() : ' ' + c.Encode(extras);
  if (target.isEmpty()) return "<a" + attr + extra + '>';
  // The target is escaped for an attribute first and then percent-encoded. The second step is left
  // out when the document says its URLs are encoded already, since encoding them again would
  // change the percent signs.
  QString href = EscapeXMLAttrW(target);
  if (!c.Data.GetOptions().Contains(TZVOption::zvoPercentEncodedURL)) href = EncodeURLUnsafe(href);
  return "<a" + attr + " href=\"" + c.Encode(href) + '"' + extra + '>';
}

QByteArray HintAttribute(TSaveCall& c, int aItemNo) {
  const QString& hint = c.Data.GetItem(aItemNo)->Hint;
  return hint.isEmpty() ? QByteArray() : c.Encode(MakeHintAttribute(TZVSaveFormat::zvsfHTML, hint));
}

namespace {

// True when the application's handler wrote the item (its text is then written instead).
bool SavedByApplication(TSaveCall& c, int aItemNo) {
  // When this answers true the item is finished and the caller must write nothing more for it. The
  // handler's text goes out unescaped, in UTF-8 or in the item's own code page.
  if (!c.Events) return false;
  QString text;
  if (!c.Events->SaveItemToFile(c.Path, c.Data, aItemNo, TZVSaveFormat::zvsfHTML, text)) return false;
  c.Write(c.Has(TZVSaveOption::zvsoUTF8) ? text.toUtf8() : UnicodeToAnsiCP(c.Data.GetItemCodePage(aItemNo), text));
  return true;
}

}  // namespace

void WriteItemItself(TSaveCall& c, int aItemNo) {
  if (SavedByApplication(c, aItemNo)) return;
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  // The context borrows the call's stream, bullet lists and picture counter. The counter is passed
  // by address, so the number a picture takes is seen by later items and nested documents.
  TZVHTMLItemContext context{.Stream = c.Out, .Data = c.Data, .ItemNo = aItemNo};
  context.Text = item->ItemText.toUtf8();
  context.Path = c.Path;
  context.ImagePrefix = c.ImagesPrefix;
  context.ImageSaveNo = &c.ImgSaveNo;
  context.CurrentFileColor = c.CurrentFileColor;
  context.SaveOptions = c.O;
  context.UseCSS = c.CSS;
  context.Bullets = c.Bullets;
  context.ListBullets = c.ListBullets;
  SaveItemToHTML(item->StyleNo, *item, context);
  // The colour goes in by value and is copied back, so a change made while writing the item holds
  // for the items after it.
  c.CurrentFileColor = context.CurrentFileColor;
}

void WriteTextItem(TSaveCall& c, int aItemNo, std::int32_t aTextStyle) {
  if (SavedByApplication(c, aItemNo)) return;
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  const int count = c.Data.ItemCount();
  // An empty paragraph would collapse to no height in a browser, so its only item, which has no
  // text, becomes a line break. The test needs both ends: the item starts a line, and it is the
  // last one or the next item starts a paragraph.
  if (item->ItemText.isEmpty() && c.Data.IsFromNewLine(aItemNo) &&
      (aItemNo == count - 1 || c.Data.IsParaStart(aItemNo + 1))) {
    c.Write("<br" + XhtmlTagEnd(c.O) + '>');
    return;
  }
  // The text writer is told whether the next item begins with a space, because spaces on both
  // sides of a tag boundary would be shown as one.
  const TFontInfo& font = c.Style.TextStyles()[aTextStyle];
  c.Write(HtmlItemTextForFont(item->ItemText, font.Options().Contains(TZVTextOption::zvteoHTMLCode),
                              NextItemFromSpace(c.Data, aItemNo), true, false, c.Has(TZVSaveOption::zvsoUTF8),
                              font.FontName()));
}

// Goes through footnotes, endnotes and sidenotes in that order. Each kind that has notes gets one
// dividing line and then its notes, each behind an anchor that references can point to. A kind
// without notes writes nothing.
void WriteNotesSections(TSaveCall& c) {
  // Notes belong to the root document; note contents and cells never write the sections.
  if (c.Data.GetAbsoluteRootData() != &c.Data) return;
  using TFirst = TCustomZVNoteItemInfo* (*)(TCustomZVData&, bool);
  using TNext = TCustomZVNoteItemInfo* (*)(TCustomZVData&, const TCustomZVNoteItemInfo*, bool);
  const std::pair<TFirst, TNext> kinds[] = {{FindFirstFootnote, FindNextFootnote},
                                            {FindFirstEndnote, FindNextEndnote},
                                            {FindFirstSidenote, FindNextSidenote}};
  // Notes are written as bodies only. The first-only and last-only bits must go, because Run skips
  // the body when either is set, even together with middle-only.
  const unsigned options =
      (c.O & ~(SaveOptionBit(TZVSaveOption::zvsoFirstOnly) | SaveOptionBit(TZVSaveOption::zvsoLastOnly))) |
      SaveOptionBit(TZVSaveOption::zvsoMiddleOnly);
  for (const auto& [first, next] : kinds) {
    TCustomZVNoteItemInfo* note = first(c.Data, false);
    if (!note) continue;
    const bool css = c.CSS || c.Has(TZVSaveOption::zvsoForceNonTextCSS);
    if (css && c.Has(TZVSaveOption::zvsoXHTML)) {
      // XHTML pages: the line's look in CSS alone (no noshade, width, align or size).
      const QByteArray silver = HtmlColorStrA(clSilver);
      c.Line("<hr style=\"color: " + silver + "; background-color: " + silver +
             "; border-width: 0px; width: 30%; height: 2px; margin-left: 0px; margin-right: auto\"" +
             XhtmlTagEnd(c.O) + '>');
    } else {
      const QByteArray color = css ? "style= \"color: " + HtmlColorStrA(clSilver) + "; border-width: 0px\""
                                   : "color=" + HtmlColorStrA(clSilver, true);
      c.Line("<hr " + HtmlBooleanAttr("noshade", c.O) + ' ' + color + " width=\"30%\" align=\"left\" size=\"2\" " +
             XhtmlTagEnd(c.O) + '>');
    }
    for (; note; note = next(c.Data, note, false)) {
      note->IndexInDocumentList();
      c.Write(AnchorTag(c, note->GetHTMLAnchorName()));
      if (c.CSS) {
        // The nested save resets the colour it is given to c.Color. A local variable takes that
        // change, so this call's own CurrentFileColor is untouched. The bullet lists and picture
        // counter are shared on purpose, so names and numbers go on across the notes.
        TColor current = c.Color;
        SaveHTMLToStreamEx(note->Document(), c.Out, c.Path, {}, c.ImagesPrefix, {}, {}, {}, options, c.Color, current,
                           c.ImgSaveNo, 0, 0, 0, 0, nullptr, c.Bullets, c.ListBullets);
      } else {
        SaveHTMLToStream(note->Document(), c.Out, c.Path, {}, c.ImagesPrefix, options, c.Color, c.ImgSaveNo, 0, 0, 0, 0,
                         nullptr, c.Bullets);
      }
    }
  }
}

namespace {

// Answers null for a list number outside the sheet and for a list without levels. Callers can
// therefore rely on a last level of at least 0 when they clamp.
const TZVListInfo* ListOf(const TSaveCall& c, const TZVMarker& aMarker) {
  const TZVListInfos& lists = c.Style.ListStyles();
  if (aMarker.ListNo < 0 || aMarker.ListNo >= lists.Count()) return nullptr;
  const TZVListInfo& list = lists.ListAt(aMarker.ListNo);
  return list.LevelCount() > 0 ? &list : nullptr;
}

// Closes the levels from aFrom down to aTo + 1, innermost first, where -1 stands for no list at
// all. From 2 to 0 it closes levels 2 and 1 and leaves 0 open. aMarker must belong to the list
// being closed, since its levels give the closing tags. A level deeper than the list has uses the
// deepest one.
void CloseLevels(TSaveCall& c, const TZVMarkerItemInfo& aMarker, int aFrom, int aTo) {
  const TZVListInfo* list = ListOf(c, aMarker.Marker);
  if (!list || aFrom == aTo) return;
  const int last = list->LevelCount() - 1;
  for (int i = aFrom; i > aTo; --i) {
    c.Write(HTMLCloseTag(list->Level(std::clamp(i, 0, last))));
    // When the item one level up was kept open around the nested list, it ends here, right after
    // that list. The value 2 marks an item that also has a div around it. The entry is cleared so
    // the item is not closed twice.
    if (i > 0 && i - 1 < static_cast<int>(c.ParentLI.size()) && c.ParentLI[i - 1]) {
      c.Write(c.ParentLI[i - 1] == 2 ? "</li></div>" : "</li>");
      c.ParentLI[i - 1] = 0;
    }
  }
  c.Line("");
}

// The counterpart of CloseLevels: opens aFrom + 1 up to aTo, outermost first. From -1 to 1 it
// opens levels 0 and 1, so a list that starts deep still gets its outer levels and closes evenly
// later.
void OpenLevels(TSaveCall& c, const TZVMarkerItemInfo& aMarker, int aFrom, int aTo) {
  const TZVListInfo* list = ListOf(c, aMarker.Marker);
  if (!list || aFrom == aTo) return;
  const int last = list->LevelCount() - 1;
  const TZVMarkerHTMLOptions o = MarkerOptions(c, aMarker.ParaNo);
  for (int i = aFrom + 1; i <= aTo; ++i)
    c.Write(HTMLOpenTag(*list, std::clamp(i, 0, last), o.UseCSS, o.BiDiMode, ListCSS(c), o.XHTML, c.Style));
  c.Line("");
}

}  // namespace

// Tells whether the next marker starts a deeper level of the same list while an item is still
// open. The nested list then belongs inside that item. The open level must be 0 or more because
// KeepItemAsParent uses it as an index.
bool NestsInOpenItem(const TSaveCall& c, const TZVMarkerItemInfo& aNext) {
  return c.OpenLI && c.OpenMarker && c.OpenMarker->Marker.ListNo == aNext.Marker.ListNo &&
         aNext.Marker.Level > c.OpenMarker->Marker.Level && c.OpenMarker->Marker.Level >= 0;
}

// Call only after NestsInOpenItem answered true. Clearing OpenLI stops CloseOpen from ending the
// item, and the ParentLI entry hands that duty to CloseLevels. For an item at level 0 followed by
// a marker at level 1, ParentLI[0] becomes 1, and going back to level 0 closes the inner list and
// then the item.
void KeepItemAsParent(TSaveCall& c) {
  const auto level = static_cast<std::size_t>(c.OpenMarker->Marker.Level);
  if (c.ParentLI.size() <= level) c.ParentLI.resize(level + 1, 0);
  c.ParentLI[level] = c.WrappedLI ? 2 : 1;
  c.OpenLI = c.WrappedLI = false;
}

// Changes the open list levels to those the next marker needs; nullptr ends the list. Going from
// level 2 to level 0 of the same list closes 2 and 1. Going from level 2 to level 1 of another
// list closes 2, 1 and 0, then opens 0 and 1. An open list item must be closed or kept as a parent
// first, or the tags would cross.
void MoveListTo(TSaveCall& c, TZVMarkerItemInfo* aNext) {
  TZVMarkerItemInfo* prev = c.OpenMarker;
  const bool sameList = prev && aNext && prev->Marker.ListNo == aNext->Marker.ListNo;
  int from = prev ? prev->Marker.Level : -1;
  if (prev && !sameList) {
    CloseLevels(c, *prev, from, -1);
    from = -1;
  }
  const int to = aNext ? aNext->Marker.Level : -1;
  // from is above -1 here only when both markers share a list, so prev is set. Equal levels reach
  // OpenLevels, which returns at once.
  if (to < from) CloseLevels(c, *prev, from, to);
  else if (aNext) OpenLevels(c, *aNext, from, to);
  c.OpenMarker = aNext;
  if (!aNext) c.ParentLI.clear();
}

// May be called when no list is open; it then does nothing.
void CloseList(TSaveCall& c) {
  if (c.OpenMarker) MoveListTo(c, nullptr);
}

// Progress is reported only for documents of more than 1000 items with a handler in place. The
// other progress steps test c.Progress alone, which also tells them that Events is set.
void ProgressStart(TSaveCall& c) {
  c.Progress = c.Events && c.Events->IsOnProgressAssigned() && c.Data.ItemCount() > 1000;
  c.ProgressPercent = 0;
  if (c.Progress) c.Events->DoProgress(TZVLongOperation::zvloHTMLWrite, TZVProgressStage::zvpstgStarting, 0);
}

void ProgressStep(TSaveCall& c, int aItemNo) {
  if (!c.Progress) return;
  // Reports only when the rounded percentage changes, which bounds the calls however long the
  // document is. With 2000 items, item 8 gives 0.45, rounded to 0, and is silent; item 9 gives
  // 0.5, rounded to 1, and is reported.
  const int percent = qRound((aItemNo + 1) * 100.0 / c.Data.ItemCount());
  if (percent == c.ProgressPercent) return;
  c.ProgressPercent = percent;
  c.Events->DoProgress(TZVLongOperation::zvloHTMLWrite, TZVProgressStage::zvpstgRunning, percent);
}

// Clears the flag, so the second call from Run's exception path after a normal end reports
// nothing.
void ProgressEnd(TSaveCall& c) {
  if (c.Progress) c.Events->DoProgress(TZVLongOperation::zvloHTMLWrite, TZVProgressStage::zvpstgEnding, 0);
  c.Progress = false;
}

// HTML has six heading elements, so the outline level is tested against 6. An outline level of 2
// then makes ParaElement answer "h2", and a paragraph that does not pass is a plain "p".
bool IsHeadingPara(const TSaveCall& c, int aParaNo) { return c.Style.ParaStyles()[aParaNo].IsHeading(6); }

QByteArray ParaElement(const TSaveCall& c, int aParaNo) {
  if (!IsHeadingPara(c, aParaNo)) return "p";
  return 'h' + QByteArray::number(c.Style.ParaStyles()[aParaNo].OutlineLevel());
}

// A byte stream is written directly; for another stream the parts go to a buffer that is written
// once at the end. Ordinary exceptions become false, but a failed assertion is passed on, so a
// programming error is not taken for a failed save.
bool RunSave(vlx::rtl::TStream& aStream, const std::function<void(vlx::rtl::TStream&)>& aParts) {
  auto* direct = dynamic_cast<vlx::rtl::TBytesStream*>(&aStream);
  vlx::rtl::TBytesStream buffer;
  vlx::rtl::TStream& out = direct ? static_cast<vlx::rtl::TStream&>(*direct) : buffer;
  bool ok = true;
  try {
    aParts(out);
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    ok = false;
  }
  // The buffer is written even when a part failed, so the target gets what was produced up to
  // then, just as a byte stream does. The answer stays false.
  if (!direct && buffer.Bytes().size() > 0) {
    try {
      aStream.WriteBytes(buffer.Bytes());
    } catch (const vlx::rtl::EAssertionFailed&) {
      throw;
    } catch (const std::exception&) {
      ok = false;
    }
  }
  return ok;
}

// With no part flag all three parts run; with one flag only that part runs. Two flags together
// exclude each other and nothing is written, so code that asks for a single part must clear the
// others.
void TDocumentWriter::Run() {
  const bool first = c.Has(TZVSaveOption::zvsoFirstOnly), middle = c.Has(TZVSaveOption::zvsoMiddleOnly),
             last = c.Has(TZVSaveOption::zvsoLastOnly);
  try {
    if (!middle && !last) Head();
    if (!first && !last) Body();
    if (!first && !middle) Closing();
  } catch (...) {
    // Ends the progress display before the exception goes on to RunSave, since Body's own
    // ProgressEnd is not reached then.
    ProgressEnd(c);
    throw;
  }
}

void TDocumentWriter::Body() {
  ChooseHeaderFooter(c);
  if (c.Header) {
    SubDocument(*c.Header);
    c.Line(SeparatorLine(c));
  }
  // A null list also marks the call that reports progress. OwnBullets owns the new list, while
  // c.Bullets is the plain pointer that items, notes and the footer use after this point.
  if (!c.Bullets) {  // the outermost call
    c.OwnBullets = std::make_unique<TZVHTMLBulletList>();
    c.Bullets = c.OwnBullets.get();
    ProgressStart(c);
  }
  BeforeItems();
  const int count = c.Data.ItemCount();
  for (int i = 0; i < count; ++i) {
    Item(i);
    ProgressStep(c, i);
  }
  // Open paragraphs and lists must be closed before the notes and the footer, which write block
  // elements of their own.
  AfterItems();
  WritePendingCheckpoint(c, FCPPrefix);
  WriteNotesSections(c);
  if (c.Footer) {
    c.Line(SeparatorLine(c));
    SubDocument(*c.Footer);
  }
  ProgressEnd(c);
}

void TDocumentWriter::Closing() {
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_End);
  c.Line("</body></html>");
}

// Saves under way on this thread; the outermost XHTML save resolves the named references.
thread_local int gSaveDepth = 0;

// The head, body and closing parts into aStream.
bool SaveDocumentParts(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TSaveArgs& aArgs,
                       const std::function<std::unique_ptr<TDocumentWriter>(TSaveCall&)>& aMake);

}  // namespace htmlwriter

// Replaces named character references by the character itself in UTF-8, or by decimal references
// otherwise: "&nbsp;" becomes U+00A0 or "&#160;". The five names that XML itself defines stay, and
// so do numeric references, because '#' is no letter. A name that is unknown or has no closing
// semicolon is copied unchanged.
QByteArray XhtmlResolveReferences(const QByteArray& aHtml, bool aUtf8) {
  QByteArray out;
  out.reserve(aHtml.size());
  const qsizetype n = aHtml.size();
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = aHtml[i];
    if (c != '&' || i + 1 >= n || !isAlpha(aHtml[i + 1])) {
      out += c;
      continue;
    }
    // The scan stops after 32 characters, so a stray ampersand before a long word costs little and
    // is then copied as it is.
    qsizetype end = i + 1;
    while (end < n && end - i <= 32 && (isAlpha(aHtml[end]) || (aHtml[end] >= '0' && aHtml[end] <= '9'))) ++end;
    const QByteArray name = aHtml.mid(i + 1, end - i - 1);
    QString decoded;
    if (end < n && aHtml[end] == ';' && name != "amp" && name != "lt" && name != "gt" && name != "quot" &&
        name != "apos" && DecodeCharacterReference(QString::fromLatin1(aHtml.mid(i, end - i + 1)), 0, decoded) > 0) {
      // Decimal references are made from code points, not UTF-16 units, so a character outside the
      // basic plane gives one reference and not two halves.
      if (aUtf8) out += decoded.toUtf8();
      else
        for (const char32_t u : decoded.toUcs4()) out += "&#" + QByteArray::number(static_cast<quint32>(u)) + ';';
      // Leaves i on the semicolon; the loop's increment steps past it.
      i = end;
      continue;
    }
    out += c;
  }
  return out;
}

namespace htmlwriter {

bool SaveDocument(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TSaveArgs& aArgs,
                  const std::function<std::unique_ptr<TDocumentWriter>(TSaveCall&)>& aMake) {
  // Runs before the style test, so the document's preparation happens even when the save then
  // fails for want of a style sheet.
  aData.DoBeforeSaving();
  if (!aData.GetZVStyle()) return false;
  // Only the outermost XHTML save takes the buffered way below. Nested saves of headers, notes and
  // the like write straight into the outer page, whose references are resolved once as a whole.
  if (!(aArgs.Options & SaveOptionBit(TZVSaveOption::zvsoXHTML)) || gSaveDepth > 0)
    return SaveDocumentParts(aData, aStream, aArgs, aMake);
  // An e-book page has no document type that declares the HTML names ("&nbsp;").
  vlx::rtl::TBytesStream page;
  const bool ok = SaveDocumentParts(aData, page, aArgs, aMake);
  // The page is written even if a part failed, and ok still carries that failure to the caller. A
  // failure of this write answers false by itself.
  try {
    aStream.WriteBytes(
        XhtmlResolveReferences(page.Bytes(), (aArgs.Options & SaveOptionBit(TZVSaveOption::zvsoUTF8)) != 0));
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
  return ok;
}

bool SaveDocumentParts(TCustomZVData& aData, vlx::rtl::TStream& aStream, const TSaveArgs& aArgs,
                       const std::function<std::unique_ptr<TDocumentWriter>(TSaveCall&)>& aMake) {
  TZVStyle* style = aData.GetZVStyle();
  ++gSaveDepth;
  // Lowers the depth on every way out, exceptions included. If the count stayed up, later XHTML
  // saves on this thread would be taken as nested and keep their named references.
  struct TDepth {
    ~TDepth() { --gSaveDepth; }
  } depth;
  return RunSave(aStream, [&](vlx::rtl::TStream& aOut) {
    TSaveCall call{.Data = aData,
                   .Out = aOut,
                   .Style = *style,
                   .Events = aData.RootEvents(),
                   .CSS = aArgs.CSS,
                   .O = aArgs.Options,
                   .Path = aArgs.Path,
                   .ImagesPrefix = aArgs.ImagesPrefix,
                   .Color = aArgs.Color,
                   .CurrentFileColor = aArgs.CurrentFileColor,
                   .ImgSaveNo = aArgs.ImgSaveNo,
                   .Bullets = aArgs.Bullets,
                   .ListBullets = aArgs.ListBullets};
    // The writer lives only for this statement and works on the call above it, so nothing may keep
    // a pointer to either after the save.
    aMake(call)->Run();
  });
}

// The folder given to aSave is the absolute folder of the file, where pictures are saved. The file
// is created before aSave runs, so a false answer can still leave a file behind.
bool SaveDocumentFile(const QString& aFileName,
                      const std::function<bool(vlx::rtl::TStream& aStream, const QString& aFolder)>& aSave) {
  try {
    vlx::rtl::TFileStream file(aFileName, vlx::rtl::TFileStream::TMode::fmCreate);
    return aSave(file, QFileInfo(aFileName).absolutePath());
  } catch (const vlx::rtl::EAssertionFailed&) {
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace htmlwriter

bool NextItemFromSpace(TCustomZVData& aData, int aItemNo) {
  if (aItemNo + 1 >= aData.ItemCount()) return false;
  const TCustomZVItemInfo* next = aData.GetItem(aItemNo + 1);
  // The next item must go on in the same line: a paragraph start or line break between the two
  // means the spaces do not meet. For the last item the answer is false.
  return next->SameAsPrev() && !next->BR() && next->IsTextItem() && next->ItemText.startsWith(u' ');
}

// A style may carry text meant as raw code for some output format. Such text belongs in the page
// only if HTML is its single code option: HTML and RTF code together do not fit. Item leaves out
// text that does not fit, along with its tags. aStyleNo must be a valid text style.
bool TextStyleFitsHTML(TCustomZVData& aData, std::int32_t aStyleNo) {
  const TZVStyle* style = aData.GetZVStyle();
  if (!style) return true;
  const TZVTextOptions code{TZVTextOption::zvteoHTMLCode, TZVTextOption::zvteoRTFCode, TZVTextOption::zvteoDocXCode,
                            TZVTextOption::zvteoDocXInRunCode};
  const TZVTextOptions own = style->TextStyles()[aStyleNo].Options() * code;
  return own.Empty() || own == TZVTextOptions{TZVTextOption::zvteoHTMLCode};
}

// The item number -1 says that the picture belongs to the document and not to an item. When the
// application handles it, its location is returned unchanged and may be empty, which BodyCSS takes
// as no picture.
QString SaveBackgroundToHTML(TCustomZVData& aData, const TZVGraphic& aBitmap, TColor aColor, const QString& aPath,
                             const QString& aImagesPrefix, int& aImgSaveNo, unsigned aSaveOptions) {
  QString location;
  bool doDefault = true;
  if (TZVDataRootEvents* ev = aData.RootEvents()) ev->HTMLSaveImage(aData, -1, aPath, aColor, location, doDefault);
  if (!doDefault) return location;
  return PathToURLSlashes(aData.DoSavePicture(TZVSaveFormat::zvsfHTML, &aData, -1, aImagesPrefix, aPath, aImgSaveNo,
                                              HasSaveOption(aSaveOptions, TZVSaveOption::zvsoOverrideImages), aColor,
                                              aBitmap));
}

// --- the writer with CSS ---

namespace {

// The save of one document with CSS: head, body and closing parts.
class TCSSWriter : public TDocumentWriter {
 public:
  TCSSWriter(TSaveCall& aCall, const QString& aTitle, const QString& aExtraStyles, const QString& aExternalCSS,
             const QString& aCPPrefix, int aLeft, int aTop, int aRight, int aBottom,
             const TZVHTMLBackground* aBackground)
      : TDocumentWriter(aCall, aCPPrefix.isEmpty() ? QString::fromLatin1(kCheckpointPrefix) : aCPPrefix),
        FTitle(aTitle),
        FExtraStyles(aExtraStyles),
        FExternalCSS(aExternalCSS),
        FMargins{aTop, aRight, aBottom, aLeft},
        FBackground(aBackground) {
    // A style 0 that is a link or has a background colour is not plain, and neither is one on a
    // page that avoids default CSS rules.
    const TFontInfos& fonts = c.Style.TextStyles();
    FPlain0 = fonts.Count() > 0 && !fonts[0].Jump() && fonts[0].BackColor() == clNone &&
              !c.Has(TZVSaveOption::zvsoNoDefCSSStyle);
  }

  void Head() override;

 private:
  void SubDocument(TCustomZVData& aDoc) override;
  void Item(int aItemNo) override;
  void AfterItems() override;
  QByteArray BodyCSS(const QByteArray& aSeparator, char aQuote);
  QByteArray TextStyleAttr(std::int32_t aStyleNo);
  QByteArray PageCSS(const QByteArray& aCss) const;
  QByteArray ParaInlineCSS(int aItemNo, bool aIgnoreStartIndents);
  QByteArray ExtraCSS(int aItemNo);
  QByteArray ParaAttr(int aItemNo);
  QByteArray DirAttr(int aParaNo) const;
  QByteArray ListItemAttr(int aItemNo);
  void ParagraphStart(int aItemNo);
  void CloseOpen(int aItemNo);
  void DirectionMarks(int aItemNo, std::int32_t aTextStyle);

  QString FTitle, FExtraStyles, FExternalCSS;
  // Kept in the order of the CSS margin shorthand: top, right, bottom, left. The constructor
  // receives them as left, top, right, bottom. The values are standard pixels and are converted
  // when written.
  int FMargins[4];
  // Not owned and may be nullptr; it must live as long as the save.
  const TZVHTMLBackground* FBackground;
  // True when text of style 0 may stand without a span of its own. Pages with inline CSS write the
  // span all the same.
  bool FPlain0 = false;
};

// Used both for the body rule of the style sheet and for the style attribute of the body tag. The
// attribute is enclosed in double quotes, so it passes a single quote for the picture's URL; a
// double quote there would end the attribute early.
QByteArray TCSSWriter::BodyCSS(const QByteArray& aSeparator, char aQuote) {
  QByteArray css = "margin:";
  for (int m : FMargins) css += ' ' + QByteArray::number(c.Style.StandardPixelsToHTMLPixels(m)) + "px";
  css += ';';
  const QByteArray color = HtmlColorStrA(c.Color);
  if (!color.isEmpty()) css += aSeparator + "background-color: " + color + ';';
  if (FBackground && FBackground->Style != TZVBackgroundStyle::bsNoBitmap && FBackground->Bitmap &&
      !FBackground->Bitmap->Empty()) {
    const QString location =
        SaveBackgroundToHTML(c.Data, *FBackground->Bitmap, c.Color, c.Path, c.ImagesPrefix, c.ImgSaveNo, c.O);
    if (!location.isEmpty()) {
      using S = TZVBackgroundStyle;
      // Both tiled styles repeat the picture, and only the tiled and scrolled one moves with the
      // page. The others show it once and fixed.
      const S s = FBackground->Style;
      const char* repeat = s == S::bsTiled || s == S::bsTiledAndScrolled ? "repeat" : "no-repeat";
      const char* attachment = s == S::bsTiledAndScrolled ? "scroll" : "fixed";
      // Relies on CssUrl answering a form like url("a.png"): five characters come off the front
      // and two off the end, leaving the escaped name, which is then put in the quotes this place
      // needs.
      css += aSeparator + "background-image: url(" + aQuote + CssUrl(location).mid(5).chopped(2) + aQuote + ");";
      css += aSeparator + "background-repeat: " + repeat + ';';
      css += aSeparator + "background-attachment: " + attachment + ';';
      if (s == S::bsStretched) css += aSeparator + "background-size: 100% 100%;";
      const char* vertical = nullptr;
      const char* horizontal = nullptr;
      // Styles without a place of their own leave both words null, and then no position is
      // written.
      switch (s) {
        case S::bsCentered: vertical = horizontal = "center"; break;
        case S::bsTopLeft: vertical = "top", horizontal = "left"; break;
        case S::bsTopRight: vertical = "top", horizontal = "right"; break;
        case S::bsBottomLeft: vertical = "bottom", horizontal = "left"; break;
        case S::bsBottomRight: vertical = "bottom", horizontal = "right"; break;
        default: break;
      }
      if (vertical) css += aSeparator + "background-position: " + vertical + ' ' + horizontal + ';';
    }
  }
  const TZVBiDiMode bidi = c.Data.GetBiDiMode();
  if (bidi != TZVBiDiMode::zvbdUnspecified) css += aSeparator + "direction: " + CssDirectionValue(bidi) + ';';
  return css;
}

void TCSSWriter::Head() {
  // The strict document type goes with markers written as text. Real list items carry a value
  // attribute, which only the transitional types allow.
  const bool xhtml = c.Has(TZVSaveOption::zvsoXHTML), strict = c.Has(TZVSaveOption::zvsoMarkersAsText);
  if (xhtml) {
    WriteXMLDeclaration(c);
    c.Line(strict ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
                  : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
    c.Line("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  } else {
    c.Line(strict ? "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
                  : "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    c.Write("<html>");
  }
  c.Line("<head><title>" + TitleText(c, FTitle) + "</title>");
  const QByteArray charset = HeadCharset(c);
  const QByteArray end = XhtmlTagEnd(c.O);
  if (!charset.isEmpty())
    c.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + '"' + end + '>');
  c.Line("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + end + '>');
  const bool inlineCSS = c.Has(TZVSaveOption::zvsoInlineCSS);
  // With inline CSS the style element is needed only for the caller's extra styles.
  if (!inlineCSS || !FExtraStyles.isEmpty()) {
    c.Write("<style type=\"text/css\">");
    // The HTML comment hides the rules from browsers that know no style element. XHTML leaves it
    // out, since an XML parser may drop the comment and all the rules in it.
    c.Line(xhtml ? "" : "<!--");
    if (!inlineCSS) {
      c.Line("body {");
      c.Line("  " + BodyCSS("\r\n  ", '"'));
      c.Line("}");
      // With an external sheet only the body rule and the extra styles are written here; the
      // styles of text and paragraphs are expected from the linked sheet.
      if (FExternalCSS.isEmpty()) {
        TZVSaveCSSOptions css;
        if (c.Has(TZVSaveOption::zvsoDefault0Style)) css.Include(TZVSaveCSSOption::zvcssDefault0Style);
        if (c.Has(TZVSaveOption::zvsoMarkersAsText)) css.Include(TZVSaveCSSOption::zvcssMarkersAsText);
        if (c.Has(TZVSaveOption::zvsoNoDefCSSStyle)) css.Include(TZVSaveCSSOption::zvcssNoDefCSSStyle);
        if (c.Has(TZVSaveOption::zvsoUTF8)) css.Include(TZVSaveCSSOption::zvcssUTF8);
        // A list given by the caller is used as it is. Otherwise this call owns a new one, which
        // must be in place before the items, because OpenLevels gives it to the opening tags of
        // lists.
        if (!c.ListBullets) {
          c.OwnListBullets = std::make_unique<TZVHTMLListCSSList>();
          c.ListBullets = c.OwnListBullets.get();
          const int options = static_cast<int>(css.Bits());
          SaveCSSToStream(c.Style.ListStyles(), nullptr, *c.ListBullets, {}, options);
          for (TCustomZVData* d : {c.Header, c.Footer})
            if (d && d->GetZVStyle())
              SaveCSSToStream(d->GetZVStyle()->ListStyles(), nullptr, *c.ListBullets, {}, options);
        }
        SaveCSSToStream(c.Style, c.Out, css);
      }
    }
    if (!FExtraStyles.isEmpty()) c.Line(c.Encode(FExtraStyles));
    if (xhtml) {
      c.Line("</style>");
    } else {
      c.Write("-->");
      c.Line("</style>");
    }
  }
  // The link follows the style element, so where selectors weigh the same the external rules win
  // over those written above.
  if (!FExternalCSS.isEmpty() && !inlineCSS)
    c.Line("<link type=\"text/css\" href=\"" + HtmlAttrText(FExternalCSS, c.O, &c.Style) + "\" rel=\"stylesheet\"" +
           end + '>');
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_Head);
  c.Line("</head>");
  c.Write("<body");
  if (inlineCSS) c.Write(" style=\"" + BodyCSS(" ", '\'') + '"');
  // Must come before the closing bracket of the body tag, as this code is attributes; the body
  // code after the bracket is content.
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_BodyAttribute, true);
  c.Line(">");
  WriteExtraCode(c, TZVHTMLSaveArea::zv_thms_Body);
}

// XHTML (e-book) pages may not hold the CSS direction; their dir attributes carry it.
QByteArray TCSSWriter::PageCSS(const QByteArray& aCss) const {
  if (!c.Has(TZVSaveOption::zvsoXHTML)) return aCss;
  QByteArray css = aCss;
  // Takes out each whole direction declaration with the spaces before it. "color: red; direction:
  // rtl; margin: 0px;" becomes "color: red; margin: 0px;". A declaration without a closing
  // semicolon is removed up to the end.
  for (qsizetype at = css.indexOf("direction:"); at >= 0; at = css.indexOf("direction:", at)) {
    // A longer property name that ends in the same word, such as "flex-direction:", is stepped
    // over. The 10 is the length of "direction:"; without the step the search would find the same
    // place again.
    if (at > 0 && css[at - 1] != ' ' && css[at - 1] != ';') {
      at += 10;
      continue;
    }
    const qsizetype end = css.indexOf(';', at);
    qsizetype from = at;
    while (from > 0 && css[from - 1] == ' ') --from;
    css.remove(from, (end < 0 ? css.size() : end + 1) - from);
    at = from;
  }
  return css.trimmed();
}

// Gives a whole attribute: a class such as zvts3 for style 3, or with inline CSS the style's rules
// themselves. The number is the index in the style sheet, so it must be a valid one.
QByteArray TCSSWriter::TextStyleAttr(std::int32_t aStyleNo) {
  if (!c.Has(TZVSaveOption::zvsoInlineCSS)) return "class=" + HtmlAttrValue("zvts" + QByteArray::number(aStyleNo), c.O);
  const TFontInfo& font = c.Style.TextStyles()[aStyleNo];
  vlx::rtl::TBytesStream css;
  SaveCSSToStream(font, css, nullptr, false, c.Has(TZVSaveOption::zvsoUTF8), font.Jump());
  return "style=\"" + PageCSS(css.Bytes().trimmed()) + '"';
}

// Page breaks and clearing belong to the single item and not to its paragraph style, so they
// cannot come from the class. The answer is empty when the item has none.
QByteArray TCSSWriter::ExtraCSS(int aItemNo) {
  const TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  QByteArray css;
  if (item->PageBreakBefore()) css = "page-break-before: always;";
  const bool left = item->ClearLeft(), right = item->ClearRight();
  if (left || right) AppendWithSpaceA(css, left && right ? "clear: both;" : left ? "clear: left;" : "clear: right;");
  return css;
}

// Joins the paragraph style's rules and the item's own extras. List items and text markers ask for
// the start indents to be left out, because they write indents worked out from the list level.
QByteArray TCSSWriter::ParaInlineCSS(int aItemNo, bool aIgnoreStartIndents) {
  const int para = c.Data.GetItemPara(aItemNo);
  vlx::rtl::TBytesStream css;
  SaveCSSToStream(c.Style.ParaStyles()[para], css, nullptr, false, false, aIgnoreStartIndents, c.Data.GetBiDiMode());
  QByteArray s = PageCSS(css.Bytes().trimmed());
  AppendWithSpaceA(s, ExtraCSS(aItemNo));
  return s;
}

// A right-to-left paragraph says so in the markup too, for readers that do not apply the CSS (XHTML
// writes no CSS direction); so does a left-to-right one in a right-to-left document.
QByteArray TCSSWriter::DirAttr(int aParaNo) const {
  const TZVBiDiMode own = c.Style.ParaStyles()[aParaNo].BiDiMode();
  const bool rtlDocument = c.Data.GetBiDiMode() == TZVBiDiMode::zvbdRightToLeft;
  // A paragraph without a direction of its own counts as right-to-left in a right-to-left
  // document. A left-to-right paragraph is marked only there, as elsewhere that is the browser's
  // default.
  if (own == TZVBiDiMode::zvbdRightToLeft || (own == TZVBiDiMode::zvbdUnspecified && rtlDocument))
    return "dir=" + HtmlAttrValue("rtl", c.O);
  if (own == TZVBiDiMode::zvbdLeftToRight && rtlDocument) return "dir=" + HtmlAttrValue("ltr", c.O);
  return {};
}

QByteArray TCSSWriter::ParaAttr(int aItemNo) {
  const int para = c.Data.GetItemPara(aItemNo);
  QByteArray attr;
  if (c.Has(TZVSaveOption::zvsoInlineCSS)) {
    attr = "style=\"" + ParaInlineCSS(aItemNo, false) + '"';
  } else {
    const QByteArray extra = ExtraCSS(aItemNo);
    const QByteArray style = extra.isEmpty() ? QByteArray() : "style=\"" + extra + '"';
    // Paragraph style 0 gets no class unless default rules are avoided, so the attributes of an
    // ordinary paragraph may be empty.
    if (para > 0 || c.Has(TZVSaveOption::zvsoNoDefCSSStyle)) {
      attr = "class=" + HtmlAttrValue("zvps" + QByteArray::number(para), c.O);
      if (!style.isEmpty()) attr += ' ' + style;
    } else {
      attr = style;
    }
  }
  AppendWithSpaceA(attr, DirAttr(para));
  return attr;
}

// The item must be a list marker, as the cast is not checked. Builds the style from the marker's
// own rules, its picture if it has one, and the paragraph's rules without the start indents.
QByteArray TCSSWriter::ListItemAttr(int aItemNo) {
  auto* marker = static_cast<TZVMarkerItemInfo*>(c.Data.GetItem(aItemNo));
  const TParaInfo& para = c.Style.ParaStyles()[marker->ParaNo];
  QString image;
  if (const TZVListLevel* level = marker->Marker.GetLevelInfo(c.Style)) {
    // The index -1 means that no image list is used, and the level's own picture is taken if there
    // is one. From 0 on it selects from the level's image list, and an index past the end gives no
    // picture.
    const int index = MarkerImageIndex(marker->Marker, c.Style);
    const TZVGraphic* graphic = index == -1 && level->HasPicture() ? level->Picture() : nullptr;
    const IZVImageList* images = index >= 0 ? level->ImageList : nullptr;
    if (graphic || (images && index < images->Count())) {
      QString location;
      bool doDefault = true;
      // The application may supply the picture's location. Otherwise the file name comes through
      // the shared bullet list and picture counter.
      if (c.Events) c.Events->HTMLSaveImage(c.Data, aItemNo, c.Path, c.CurrentFileColor, location, doDefault);
      image = doDefault ? GetHtmlBulletImageFileName(images, index, graphic, c.Bullets, c.O, c.CurrentFileColor,
                                                     c.ImgSaveNo, c.ImagesPrefix, c.Path, aItemNo, c.Data)
                        : location;
    }
  }
  QByteArray css = c.Encode(
      MarkerLICSS(marker->Marker, c.Style, para.LeftIndent(), para.FirstIndent(), c.Data.IsHiddenItem(aItemNo), image));
  const QByteArray paraCSS = ParaInlineCSS(aItemNo, true);
  if (!paraCSS.isEmpty()) css = css.isEmpty() ? paraCSS : css + "; " + paraCSS;
  QByteArray attr = css.isEmpty() ? QByteArray() : "style=\"" + css + '"';
  if (!c.Has(TZVSaveOption::zvsoInlineCSS) && (marker->ParaNo > 0 || c.Has(TZVSaveOption::zvsoNoDefCSSStyle))) {
    if (!attr.isEmpty()) attr += ' ';
    attr += "class=" + HtmlAttrValue("zvps" + QByteArray::number(marker->ParaNo), c.O);
  }
  AppendWithSpaceA(attr, DirAttr(marker->ParaNo));
  return attr;
}

// Writes a header or footer as a body with its styles inline. It may have a style sheet of its
// own, and a class number from it could name a different style in this page's sheet. Adding the
// middle-only bit is enough, because Body runs only when the first-only and last-only bits are
// clear.
void TCSSWriter::SubDocument(TCustomZVData& aDoc) {
  TColor current = c.CurrentFileColor;
  SaveHTMLToStreamEx(aDoc, c.Out, c.Path, FTitle, c.ImagesPrefix, {}, {}, FCPPrefix,
                     c.O | SaveOptionBit(TZVSaveOption::zvsoMiddleOnly) | SaveOptionBit(TZVSaveOption::zvsoInlineCSS),
                     c.Color, current, c.ImgSaveNo, 0, 0, 0, 0, nullptr, c.Bullets, c.ListBullets);
  c.CurrentFileColor = current;
}

// At most one of a list item and a paragraph is open, so one branch is enough. Only the item is
// closed here; its list stays open, and MoveListTo or CloseList decides about the levels.
void TCSSWriter::CloseOpen(int aItemNo) {
  if (c.OpenLI) {
    c.Line("</li>");
    c.Write(ParaCode(c, aItemNo, false));
    c.OpenLI = false;
  } else if (c.OpenPara >= 0) {
    c.Line(c.OpenDiv ? QByteArray("</div>") : "</" + c.OpenElement + '>');
    c.Write(ParaCode(c, aItemNo, false));
    c.OpenPara = -1;
    c.OpenDiv = false;
  }
}

void TCSSWriter::ParagraphStart(int aItemNo) {
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  if (aItemNo > 0 && c.OpenPara < 0 && !c.OpenLI) c.Line("");
  // A line break stays inside the open paragraph or list item, so nothing is closed and no state
  // changes.
  if (item->BR()) {
    const QByteArray extra = item->ClearLeft() || item->ClearRight() ? " style=\"" + ExtraCSS(aItemNo) + '"' : "";
    c.Write("<br" + extra + XhtmlTagEnd(c.O) + '>');
    return;
  }
  // Must be tested before CloseOpen, which would end the item and clear OpenLI, the very flag the
  // test needs. The nested list would then stand beside its parent item instead of inside it.
  if (item->StyleNo == zvsListMarker && !c.Has(TZVSaveOption::zvsoMarkersAsText) &&
      NestsInOpenItem(c, *static_cast<TZVMarkerItemInfo*>(item))) {
    c.Line("");
    KeepItemAsParent(c);
  }
  CloseOpen(aItemNo);
  const int para = item->ParaNo;
  // Pictures that follow are written against the paragraph's background, or the page colour when
  // the paragraph has none.
  const TColor paraColor = c.Style.ParaStyles()[para].Background().Color();
  c.CurrentFileColor = paraColor == clNone ? c.Color : paraColor;
  const QByteArray element = ParaElement(c, para);
  const auto openPara = [&](bool aDiv) {
    c.OpenPara = para;
    c.OpenDiv = aDiv;
    c.OpenElement = element;
  };
  const auto tagWithAttr = [](const QByteArray& aName, const QByteArray& aAttr) {
    return '<' + aName + (aAttr.isEmpty() ? QByteArray() : ' ' + aAttr) + '>';
  };
  if (item->StyleNo == zvsListMarker) {
    auto* marker = static_cast<TZVMarkerItemInfo*>(item);
    const TZVListLevel* level = marker->Marker.GetLevelInfo(c.Style);
    if (level && c.Has(TZVSaveOption::zvsoMarkersAsText)) {
      c.Write(ParaCode(c, aItemNo, true));
      const QByteArray indent = GetIndentCSSForTextVersion(*level, c.Style, c.Data.GetParaBiDiMode(para));
      if ((para == 0 && !c.Has(TZVSaveOption::zvsoNoDefCSSStyle)) || c.Has(TZVSaveOption::zvsoInlineCSS))
        c.Write('<' + element + " style=\"" + ParaInlineCSS(aItemNo, true) + ' ' + indent + "\">");
      else c.Write('<' + element + ' ' + ParaAttr(aItemNo) + " style=\"" + indent + "\">");
      openPara(false);
    } else if (level) {
      // The levels are opened or closed before the item's tag, so that the item lands in its own
      // list.
      MoveListTo(c, marker);
      c.Write(ParaCode(c, aItemNo, true));
      // The number is written out because a paragraph between two items closes the list, and the
      // list opened after it would count from 1 again. An item with a counter of 4 keeps its 4.
      c.Write(level->HasNumbering() ? "<li value=" + HtmlIntAttrValue(marker->Marker.Counter, c.O) : "<li");
      const QByteArray attr = ListItemAttr(aItemNo);
      if (!attr.isEmpty()) c.Write(' ' + attr);
      c.Write(">");
      c.OpenLI = true;
    } else {
      // A marker whose list level cannot be found is written as an ordinary paragraph outside any
      // list.
      CloseList(c);
      c.Write(ParaCode(c, aItemNo, true));
      c.Write(tagWithAttr(element, ParaAttr(aItemNo)));
      openPara(false);
    }
    return;
  }
  CloseList(c);
  // A break item stands for itself and needs no paragraph around it. OpenPara stays -1, so nothing
  // is closed after it.
  if (item->StyleNo == zvsBreak) return;
  c.Write(ParaCode(c, aItemNo, true));
  // Content that may not stand in a p element, as tables may not, goes in a div; a browser would
  // otherwise end the paragraph at that content. OpenDiv makes CloseOpen write the matching end
  // tag.
  const bool div = item->GetBoolValue(TZVItemBoolProperty::zvbpNoHTML_P);
  c.Write(tagWithAttr(div ? QByteArray("div") : element, ParaAttr(aItemNo)));
  openPara(div);
}

// Writes an invisible mark after an item whose direction goes against its paragraph, so that
// spaces and punctuation at the boundary are not drawn into the item's run. Right-to-left text
// inside a left-to-right paragraph, followed by left-to-right text, gets "&lrm;"; the reverse case
// gets "&rlm;". In XHTML these names are resolved later.
void TCSSWriter::DirectionMarks(int aItemNo, std::int32_t aTextStyle) {
  if (aItemNo + 1 >= c.Data.ItemCount() || !c.Data.GetItem(aItemNo + 1)->SameAsPrev() ||
      c.Data.GetItem(aItemNo + 1)->BR())
    return;
  const TZVBiDiMode own = c.Style.TextStyles()[aTextStyle].BiDiMode();
  if (own == TZVBiDiMode::zvbdUnspecified) return;
  const TZVBiDiMode para = c.Data.GetParaBiDiMode(c.Data.GetItemPara(aItemNo));
  const bool rtl = own == TZVBiDiMode::zvbdRightToLeft;
  if (rtl == (para == TZVBiDiMode::zvbdRightToLeft)) return;
  TZVBiDiMode start, end, nextStart, nextEnd;
  c.Data.GetItemBiDiModeEx(aItemNo, start, end);
  c.Data.GetItemBiDiModeEx(aItemNo + 1, nextStart, nextEnd);
  const TZVBiDiMode next = c.Data.GetItemBiDiMode(aItemNo + 1);
  // The mark is needed only where the direction really turns: the next item has another one, this
  // item ends in its own, and the next begins in its own.
  if (next == own || end != own || nextStart != next) return;
  c.Write(rtl ? "&lrm;" : "&rlm;");
}

void TCSSWriter::Item(int aItemNo) {
  TCustomZVItemInfo* item = c.Data.GetItem(aItemNo);
  // The paragraph must be open before the checkpoint's anchor is written, so that the anchor falls
  // inside it.
  if (!item->SameAsPrev()) ParagraphStart(aItemNo);
  WriteCheckpoint(c, aItemNo, FCPPrefix);
  const bool heading = IsHeadingPara(c, item->ParaNo);
  // An item without any text style, such as a picture, is written without a style span, and its
  // link carries no style attribute.
  if (item->StyleNo < 0 && item->AssociatedTextStyleNo() < 0) {
    const QByteArray link =
        item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, c.Style) ? HyperlinkTag(c, aItemNo, {}) : QByteArray();
    c.Write(link);
    WriteItemItself(c, aItemNo);
    if (!link.isEmpty()) c.Write("</a>");
    return;
  }
  // Browsers give headings a large bold font of their own. The outer span puts text style 0 back,
  // which matters most for text of that style, as it may have no span itself.
  if (heading) c.Write("<span " + TextStyleAttr(0) + '>');
  // A style that is still negative after the fallback leads to no text output and no direction
  // marks.
  std::int32_t style = c.Data.GetActualTextStyle(item);
  if (style < 0) style = item->StyleNo;
  if (style >= 0 && TextStyleFitsHTML(c.Data, style)) {
    const QByteArray attr = TextStyleAttr(style);
    const QByteArray link =
        item->GetBoolValueEx(TZVItemBoolPropertyEx::zvbpJump, c.Style) ? HyperlinkTag(c, aItemNo, attr) : QByteArray();
    bool styleSpan = false;
    // A link carries the style attribute itself, so it takes the place of the span. A link item
    // for which HyperlinkTag answers nothing gets the span like other text.
    if (!link.isEmpty()) {
      c.Write(link);
    } else if (style != 0 || !FPlain0 || c.Has(TZVSaveOption::zvsoInlineCSS)) {
      c.Write("<span " + attr + '>');
      styleSpan = true;
    }
    // The hint gets a span of its own only when no link was written.
    const QByteArray hint = link.isEmpty() ? HintAttribute(c, aItemNo) : QByteArray();
    if (!hint.isEmpty()) c.Write("<span " + hint + '>');
    if (item->StyleNo < 0) WriteItemItself(c, aItemNo);
    else WriteTextItem(c, aItemNo, style);
    if (!hint.isEmpty()) c.Write("</span>");
    if (!link.isEmpty()) c.Write("</a>");
    else if (styleSpan) c.Write("</span>");
  }
  if (heading) c.Write("</span>");
  // Comes after all of the item's tags are closed, so that the mark lies outside the item's own
  // direction.
  if (style >= 0) DirectionMarks(aItemNo, style);
}

// The item count stands in for the next item's number in the end-of-paragraph code. The open item
// is closed before its list, and the last CloseList does nothing when the list has ended already.
void TCSSWriter::AfterItems() {
  const int count = c.Data.ItemCount();
  if (c.OpenLI) {
    c.Line("</li>");
    c.Write(ParaCode(c, count, false));
    c.OpenLI = false;
    CloseList(c);
  } else if (c.OpenPara >= 0) {
    CloseOpen(count);
  }
  CloseList(c);
}

}  // namespace

bool SaveHTMLToStreamEx(TCustomZVData& aData, vlx::rtl::TStream& aStream, const QString& aPath, const QString& aTitle,
                        const QString& aImagesPrefix, const QString& aExtraStyles, const QString& aExternalCSS,
                        const QString& aCPPrefix, unsigned aOptions, TColor aColor, TColor& aCurrentFileColor,
                        int& aImgSaveNo, int aLeftMargin, int aTopMargin, int aRightMargin, int aBottomMargin,
                        const TZVHTMLBackground* aBackground, TZVHTMLBulletList* aBullets,
                        TZVHTMLListCSSList* aListBullets) {
  // Tested here so that the caller's colour is left alone when nothing can be written.
  if (!aData.GetZVStyle()) return false;
  // Each save starts from the page colour, whatever value the caller's variable held.
  aCurrentFileColor = aColor;
  const TSaveArgs args{true,       aOptions, aPath,       aImagesPrefix, aColor, aCurrentFileColor,
                       aImgSaveNo, aBullets, aListBullets};
  // The lambda holds references to this function's parameters, which is sound because SaveDocument
  // creates and runs the writer before it returns.
  return SaveDocument(aData, aStream, args, [&](TSaveCall& aCall) {
    return std::make_unique<TCSSWriter>(aCall, aTitle, aExtraStyles, aExternalCSS, aCPPrefix, aLeftMargin, aTopMargin,
                                        aRightMargin, aBottomMargin, aBackground);
  });
}

bool SaveHTMLEx(TCustomZVData& aData, const QString& aFileName, const QString& aTitle, const QString& aImagesPrefix,
                const QString& aExtraStyles, const QString& aExternalCSS, const QString& aCPPrefix, unsigned aOptions,
                TColor aColor, TColor& aCurrentFileColor, int& aImgSaveNo, int aLeftMargin, int aTopMargin,
                int aRightMargin, int aBottomMargin, const TZVHTMLBackground* aBackground) {
  // Both bullet lists are null, so the save creates its own bullet list and counts as an outermost
  // call.
  return SaveDocumentFile(aFileName, [&](vlx::rtl::TStream& aStream, const QString& aFolder) {
    return SaveHTMLToStreamEx(aData, aStream, aFolder, aTitle, aImagesPrefix, aExtraStyles, aExternalCSS, aCPPrefix,
                              aOptions, aColor, aCurrentFileColor, aImgSaveNo, aLeftMargin, aTopMargin, aRightMargin,
                              aBottomMargin, aBackground, nullptr, nullptr);
  });
}

}  // namespace vlx::formats
