// The forms of the program's items in the output formats. What an item does not write itself is
// the label's (or the picture's) entry of the same table; markers and conditionals write nothing.
// HTML and OOXML texts are UTF-8, RTF texts use \u escapes.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/library/func_library_items.h"
#include "document/formats/docx/docxitemwriters.h"
#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/ooxmlhelpers.h"
#include "document/formats/html/htmlhelpers.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/rtf/rtfescape.h"
#include "document/formats/rtf/rtfitemwriters.h"
#include "document/formats/rtf/rtfsavingdata.h"
#include "document/formats/text/textitemwriters.h"
#include "document/formats/zvf/zvfitemrecords.h"
#include "document/model/zvdata.h"
#include "editing/items/vlx_item_html.h"
#include "editing/items/vlx_zvitems.h"
#include "editing/items/vlx_zvutils.h"
#include "platform/rtl/streams.h"

namespace vlx::editing {

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Gives a copy of the table's entry, or a default-constructed one when the number has none.
// Callers keep or capture that copy, so a later Register under the same number does not change
// what they hold.
template <class TEntry>
TEntry EntryOf(const TZVItemWriterTable<TEntry>& aTable, int aStyleNo) {
  const TEntry* entry = aTable.Find(aStyleNo);
  return entry ? *entry : TEntry{};
}

// Escapes the text for RTF with the document's default code page. The const_cast is needed because
// the writers receive the document as const.
QByteArray RtfText(const QString& aText, const TCustomZVData& aData) {
  return MakeRtfStrEx(aText, const_cast<TCustomZVData&>(aData).GetDefaultCodePage(), false, false, false, false);
}

// The cast is unchecked, so this may be called only for items with one of the three page field
// numbers: vlxsTocNumber, vlxsPageNumber or vlxsTotalPagesNumber. It refreshes the item's text
// first, which changes the item although the writers see it as const.
TVlxZVPageFieldBase& Field(const TCustomZVItemInfo& aItem) {
  auto& field = const_cast<TVlxZVPageFieldBase&>(static_cast<const TVlxZVPageFieldBase&>(aItem));
  field.UpdateText();
  return field;
}

// An OOXML complex field is a sequence of runs: begin, instruction, separate, result, end. The
// result run is written between the separate and end runs, so the order of these helpers matters.
QByteArray FieldBeginRun() { return QByteArrayLiteral("<w:r><w:fldChar w:fldCharType=\"begin\" /></w:r>"); }
QByteArray FieldSeparateRun() { return QByteArrayLiteral("<w:r><w:fldChar w:fldCharType=\"separate\" /></w:r>"); }
QByteArray FieldEndRun() { return QByteArrayLiteral("<w:r><w:fldChar w:fldCharType=\"end\" /></w:r>"); }
// The instruction goes in as it is, so the caller escapes any text in it. xml:space keeps its
// double and trailing spaces.
QByteArray InstrRun(const QByteArray& anInstruction) {
  return "<w:r><w:instrText xml:space=\"preserve\">" + anInstruction + "</w:instrText></w:r>";
}

// The text each field shows in its result, and its OOXML instruction.
QString FieldResult(const TCustomZVItemInfo& aItem) {
  TVlxZVPageFieldBase& field = Field(aItem);
  // The field for a TOC number shows the page number of its target, not the item's own text.
  return aItem.StyleNo == vlxsTocNumber ? field.PageNumber : field.Text();
}

// The bookmark of a topic's anchor as the save names it (the checkpoint goes through the same map).
QString TopicBookmark(const TCustomZVItemInfo& aItem, TZVBookmarkNameMap* aNames) {
  // A TopicHelpId of "intro" gives "_topic_intro", which the map may turn into another name.
  // Without a map the unmapped name is used.
  const QString name = QStringLiteral("_topic_") + Field(aItem).TopicHelpId;
  return aNames ? aNames->Get(name) : name;
}

QByteArray FieldInstruction(const TCustomZVItemInfo& aItem, TZVBookmarkNameMap* aNames) {
  switch (aItem.StyleNo) {
    // For the bookmark _topic_intro this gives "PAGEREF _topic_intro \h  \* MERGEFORMAT ", where
    // \h makes the number a link to the bookmark.
    case vlxsTocNumber: return "PAGEREF " + OoxmlText(TopicBookmark(aItem, aNames)) + " \\h  \\* MERGEFORMAT ";
    case vlxsPageNumber: return QByteArrayLiteral("PAGE  \\* Arabic  \\* MERGEFORMAT");
    // Of the numbers registered with this function, only vlxsTotalPagesNumber comes here.
    default: return QByteArrayLiteral("NUMPAGES  \\* Arabic  \\* MERGEFORMAT");
  }
}

// Writes the whole field, instruction and result, in one RTF group. That is why RTF needs a single
// callback where OOXML needs three.
void SaveFieldRtf(const TCustomZVItemInfo& aItem, TZVRTFItemContext& c) {
  TVlxZVPageFieldBase& field = Field(aItem);
  QByteArray s;
  switch (aItem.StyleNo) {
    case vlxsTocNumber:
      // The four backslashes in the source after the bookmark put two into the file, and RTF reads
      // those as one literal backslash. The field instruction therefore ends in the switch \h.
      s = "{\\field{\\*\\fldinst PAGEREF " +
          RtfText(TopicBookmark(aItem, c.SavingData ? c.SavingData->BookmarkNames : nullptr), c.Data) +
          " \\\\h }{\\fldrslt " + RtfText(field.PageNumber, c.Data) + "}}";
      break;
    case vlxsPageNumber: s = "{\\field{\\*\\fldinst PAGE}{\\fldrslt " + RtfText(field.Text(), c.Data) + "}}"; break;
    default: s = "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt " + RtfText(field.Text(), c.Data) + "}}"; break;
  }
  c.Stream.WriteBytes(s);
}

// Writes nothing to the output. The unchecked cast limits it to vlxsTopicBeginner items.
void FollowTopicStart(const TCustomZVItemInfo& aItem) {
  static_cast<const TVlxZVItemInvisibleTopicBeginner&>(aItem).FollowCurrentTopic();
}

// The label and picture entries must be in the table before this runs. They are copied at the top
// because the label's own number is registered anew at the end.
void RegisterHtml() {
  TZVHTMLItemWriters& table = HTMLItemWriters();
  const TZVHTMLItemWriter label = EntryOf(table, zvsLabel);
  const TZVHTMLItemWriter picture = EntryOf(table, zvsPicture);
  for (int no : {vlxsLibVariable, vlxsLibDocument, vlxsLibSnippet, vlxsLegacyV2Anchor}) table.Register(no, label);
  for (int no : {vlxsLibMovie, vlxsLibMovieOld}) table.Register(no, {.SaveToHTML = SaveMovieHtml});
  table.Register(vlxsLibHtmlCode, {.SaveToHTML = SaveHtmlCodeHtml});
  // An empty entry makes these items write nothing in HTML, the TOC number included.
  for (int no : {vlxsInvisible, vlxsTopicBeginner, vlxsTopicSeparator, vlxsConditional, vlxsTocNumber})
    table.Register(no, {});
  // No markup is written for the page fields here. Field() is called only because it refreshes the
  // item's text.
  for (int no : {vlxsPageNumber, vlxsTotalPagesNumber})
    table.Register(no, {.SaveToHTML = [](const TCustomZVItemInfo& aItem, TZVHTMLItemContext&) { Field(aItem); }});
  // The image map writer receives the picture's own HTML writer, captured here by value.
  table.Register(vlxsImageMap, {.SaveToHTML = [picture](const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
                   SaveImageMapHtml(aItem, c, picture.SaveToHTML);
                 }});
  table.Register(vlxsBarCode, picture);
  // The separator keeps the label's number: the label's entry tells it apart.
  table.Register(zvsLabel, {.SaveToHTML = [label](const TCustomZVItemInfo& aItem, TZVHTMLItemContext& c) {
                   // The call goes to the captured earlier entry. Looking zvsLabel up in the table
                   // at this point would find this same lambda and recurse without end.
                   if (dynamic_cast<const TVlxZVItemHtmlSepar*>(&aItem)) SaveHtmlSeparHtml(aItem, c);
                   else if (label.SaveToHTML) label.SaveToHTML(aItem, c);
                 }});
}

// Library items, movies and HTML code included, take the label's RTF form, while image maps and
// bar codes take the picture's.
void RegisterRtf() {
  TZVRTFItemWriters& table = RTFItemWriters();
  const TZVRTFItemWriter label = EntryOf(table, zvsLabel);
  for (int no : {vlxsLibVariable, vlxsLibMovie, vlxsLibMovieOld, vlxsLibDocument, vlxsLibHtmlCode, vlxsLibSnippet,
                 vlxsLegacyV2Anchor})
    table.Register(no, label);
  for (int no : {vlxsInvisible, vlxsTopicSeparator, vlxsConditional}) table.Register(no, {});
  // A topic beginner writes no RTF, but passing it during the save makes it follow the current
  // topic, so it cannot have an empty entry like the other markers.
  table.Register(vlxsTopicBeginner,
                 {.SaveRTF = [](const TCustomZVItemInfo& aItem, TZVRTFItemContext&) { FollowTopicStart(aItem); }});
  for (int no : {vlxsTocNumber, vlxsPageNumber, vlxsTotalPagesNumber}) table.Register(no, {.SaveRTF = SaveFieldRtf});
  for (int no : {vlxsImageMap, vlxsBarCode}) table.Register(no, EntryOf(table, zvsPicture));
}

// Follows the same grouping as the RTF table. The difference lies in the page fields, which are
// spread over three callbacks.
void RegisterDocX() {
  TZVDocXItemWriters& table = DocXItemWriters();
  const TZVDocXItemWriter label = EntryOf(table, zvsLabel);
  for (int no : {vlxsLibVariable, vlxsLibMovie, vlxsLibMovieOld, vlxsLibDocument, vlxsLibHtmlCode, vlxsLibSnippet,
                 vlxsLegacyV2Anchor})
    table.Register(no, label);
  for (int no : {vlxsInvisible, vlxsTopicSeparator, vlxsConditional}) table.Register(no, {});
  table.Register(vlxsTopicBeginner,
                 {.SaveOOXML = [](const TCustomZVItemInfo& aItem, TZVDocXItemContext&) { FollowTopicStart(aItem); }});
  // The field's begin, instruction and separate runs come before the item's run, its text goes
  // inside that run, and the end run follows. Leaving out one of the three callbacks would leave
  // the field unclosed or without a result.
  for (int no : {vlxsTocNumber, vlxsPageNumber, vlxsTotalPagesNumber})
    table.Register(no, {.SaveOOXML =
                            [](const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
                              c.Stream.WriteBytes("<w:t>" + OoxmlText(FieldResult(aItem)) + "</w:t>");
                            },
                        .SaveOOXMLBeforeRun =
                            [](const TCustomZVItemInfo& aItem, TZVDocXItemContext& c) {
                              // The bookmark name goes through the name map of this save, so that
                              // the reference and the topic's checkpoint agree. Without saving
                              // data the unmapped name is used.
                              c.Stream.WriteBytes(FieldBeginRun() +
                                                  InstrRun(FieldInstruction(
                                                      aItem, c.SavingData ? &c.SavingData->BookmarkNames : nullptr)) +
                                                  FieldSeparateRun());
                            },
                        .SaveOOXMLAfterRun = [](const TCustomZVItemInfo&,
                                                TZVDocXItemContext& c) { c.Stream.WriteBytes(FieldEndRun()); }});
  for (int no : {vlxsImageMap, vlxsBarCode}) table.Register(no, EntryOf(table, zvsPicture));
}

// Here the topic beginner has an empty entry like the other markers and does not follow the
// current topic.
void RegisterText() {
  TZVTextItemWriters& table = TextItemWriters();
  const TZVTextItemWriter label = EntryOf(table, zvsLabel);
  for (int no : {vlxsLibVariable, vlxsLibMovie, vlxsLibMovieOld, vlxsLibDocument, vlxsLibHtmlCode, vlxsLibSnippet,
                 vlxsLegacyV2Anchor})
    table.Register(no, label);
  for (int no : {vlxsInvisible, vlxsTopicBeginner, vlxsTopicSeparator, vlxsConditional}) table.Register(no, {});
  for (int no : {vlxsTocNumber, vlxsPageNumber, vlxsTotalPagesNumber})
    table.Register(no,
                   {.AsText = [](const TCustomZVItemInfo& aItem, TZVTextItemContext&) { return Field(aItem).Text(); }});
  for (int no : {vlxsImageMap, vlxsBarCode}) table.Register(no, EntryOf(table, zvsPicture));
}

// The stored format must keep every item, so markers, conditionals and page fields get the label's
// record here instead of an empty entry.
void RegisterZvf() {
  TZVFItemRecords& table = ZVFItemRecords();
  const TZVFItemRecord label = EntryOf(table, zvsLabel);
  for (int no : {vlxsLibVariable, vlxsLibMovie, vlxsLibMovieOld, vlxsLibDocument, vlxsLibHtmlCode, vlxsLibSnippet,
                 vlxsInvisible, vlxsTopicBeginner, vlxsTopicSeparator, vlxsConditional, vlxsTocNumber, vlxsPageNumber,
                 vlxsTotalPagesNumber, vlxsLegacyV2Anchor})
    table.Register(no, label);
  for (int no : {vlxsImageMap, vlxsBarCode}) table.Register(no, EntryOf(table, zvsPicture));
}

}  // namespace

// Must run after the tables have their label and picture entries, since EntryOf would otherwise
// hand out empty ones and the program's items would write nothing. It works once: a second pass
// would take the wrapped label entry in the HTML table for the original and wrap it again.
void RegisterVlxItemWriters() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHtml();
  RegisterRtf();
  RegisterDocX();
  RegisterText();
  RegisterZvf();
}

}  // namespace vlx::editing
