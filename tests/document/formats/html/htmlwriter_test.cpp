// The document writers with and without CSS on documents built through the model.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "document/formats/html/htmlitemwriters.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/tablehtml.h"
#include "document/formats/registry.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

constexpr unsigned Bit(TZVSaveOption o) { return SaveOptionBit(o); }
constexpr unsigned kWriterXHTML = Bit(TZVSaveOption::zvsoXHTML);
constexpr unsigned kUTF8 = Bit(TZVSaveOption::zvsoUTF8);

// A document with its style sheet and the two writers as one-line calls. Style must come before
// Data, which keeps its address. Result holds the outcome of the latest save only, so check it
// before saving again.
struct Doc {
  TZVStyle Style;
  TZVRootData Data{&Style};
  // The colour state and the picture counter are new in each call, so several saves of one
  // document do not influence each other's output. The path is empty, so no picture files are
  // written.
  QByteArray Css(unsigned aOptions, const QString& aTitle = {}, const QString& aExternalCSS = {}) {
    vlx::rtl::TBytesStream out;
    TColor current = clNone;
    int no = 0;
    Result = SaveHTMLToStreamEx(Data, out, {}, aTitle, {}, {}, aExternalCSS, {}, aOptions, clNone, current, no, 0, 0, 0,
                                0, nullptr, nullptr, nullptr);
    return out.Bytes();
  }
  // The writer without CSS. The colour is the page background; clNone leaves the attribute out.
  QByteArray Plain(unsigned aOptions, TColor aColor = clNone) {
    vlx::rtl::TBytesStream out;
    int no = 0;
    Result = SaveHTMLToStream(Data, out, {}, {}, {}, aOptions, aColor, no, 0, 0, 0, 0, nullptr, nullptr);
    return out.Bytes();
  }
  QByteArray Body() { return Css(kHTMLBodyExportOptions); }
  bool Result = false;
};

TEST(HtmlBody, ParagraphsRunsAndEscapes) {
  struct Case {
    const char* Name;
    // Each row fills a fresh document, so style numbers and checkpoint numbers do not carry over
    // from one row to the next.
    std::function<void(TCustomZVData&)> Build;
    QByteArray Html;
  } cases[] = {
      {"one paragraph", [](TCustomZVData& d) { d.AddNL("Hello", 0, 0); }, "<p>Hello</p>\r\n"},
      {"two paragraphs", [](TCustomZVData& d) { d.AddNL("A", 0, 0), d.AddNL("B", 0, 0); }, "<p>A</p>\r\n<p>B</p>\r\n"},
      {"text style", [](TCustomZVData& d) { d.AddNL("Hi", 1, 0); }, "<p><span class=zvts1>Hi</span></p>\r\n"},
      {"paragraph style", [](TCustomZVData& d) { d.AddNL("Hi", 0, 1); }, "<p class=zvps1>Hi</p>\r\n"},
      {"named checkpoint",
       [](TCustomZVData& d) {
         d.AddNamedCheckpoint("intro");
         d.AddNL("Hello", 0, 0);
       },
       "<p><a name=\"intro\"></a>Hello</p>\r\n"},
      {"checkpoint name escaped",
       [](TCustomZVData& d) {
         d.AddNamedCheckpoint("a\"b<c");
         d.AddNL("x", 0, 0);
       },
       "<p><a name=\"a&quot;b&lt;c\"></a>x</p>\r\n"},
      {"spaces", [](TCustomZVData& d) { d.AddNL("a  b", 0, 0); }, "<p>a &nbsp;b</p>\r\n"},
      {"markup characters", [](TCustomZVData& d) { d.AddNL("<&>", 0, 0); }, "<p>&lt;&amp;&gt;</p>\r\n"},
      {"space before a space-led run",
       [](TCustomZVData& d) {
         d.AddNL("a ", 0, 0);
         // Paragraph number -1 continues the current paragraph instead of starting one. The space
         // ending "a " and the one starting " b" would collapse into one in a browser although a
         // tag stands between them, so both are written as &nbsp;.
         d.AddNL(" b", 1, -1);
       },
       "<p>a&nbsp;<span class=zvts1>&nbsp;b</span></p>\r\n"},
      {"empty line keeps its height", [](TCustomZVData& d) { d.AddNL("", 0, 0); }, "<p><br></p>\r\n"},
  };
  for (const Case& c : cases) {
    Doc d;
    c.Build(d.Data);
    // The whole output is compared, including the line ends, so any extra class or span shows up
    // here.
    EXPECT_EQ(d.Body(), c.Html) << c.Name;
    EXPECT_TRUE(d.Result) << c.Name;
  }
}

TEST(HtmlBody, CheckpointsWithoutNamesAreNumberedWithThePrefix) {
  Doc d;
  // A checkpoint is added before the text it marks and comes out as an anchor inside the paragraph
  // that follows.
  d.Data.AddCheckpointTag("t");
  d.Data.AddNL("a", 0, 0);
  d.Data.AddCheckpointTag("u");
  d.Data.AddNL("b", 0, 0);
  // The prefix argument is left empty, so the anchors get the built-in name, with numbers counted
  // from 0 within the save.
  EXPECT_EQ(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly)),
            "<p><a name=\"ZediVeruCheckpoint0\"></a>a</p>\r\n<p><a name=\"ZediVeruCheckpoint1\"></a>b</p>\r\n");
}

TEST(HtmlBody, HeadingsClassesAndCodeStyles) {
  Doc d;
  TParaInfo& heading = d.Style.ParaStyles().Add();
  heading.SetOutlineLevel(2);
  // The index is taken from the count after adding, since the sheet already holds styles of its
  // own.
  const int h = d.Style.ParaStyles().Count() - 1;
  TFontInfo& rtf = d.Style.TextStyles().Add();
  rtf.SetOptions({TZVTextOption::zvteoRTFCode});
  const int rtfStyle = d.Style.TextStyles().Count() - 1;
  d.Data.AddNL("T", 0, h);
  d.Data.AddNL("x", 0, 0);
  // A run in an RTF code style continues the "x" paragraph. It means nothing in HTML, and the
  // expected output below has no trace of it.
  d.Data.AddNL("{\\b}", rtfStyle, -1);
  const QString hs = QString::number(h);
  // Text style 0 gets no span in an ordinary paragraph, but in a heading it is named explicitly,
  // because the browser's own heading font would otherwise apply to the text.
  EXPECT_EQ(QString::fromUtf8(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly))),
            "<h2 class=zvps" + hs + "><span class=zvts0>T</span></h2>\r\n<p>x</p>\r\n");
  EXPECT_EQ(QString::fromUtf8(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly) | kWriterXHTML)),
            "<h2 class=\"zvps" + hs + "\"><span class=\"zvts0\">T</span></h2>\r\n<p>x</p>\r\n");
  // Item 1 is "x". The clear setting belongs to that one item, not to its paragraph style, so it
  // is written as a style attribute on the element.
  d.Data.GetItem(1)->SetClearRight(true);
  EXPECT_TRUE(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly)).contains("<p style=\"clear: right;\">x</p>"));
  // Without default CSS styles, number 0 is no longer implied: the paragraph and its text must
  // name zvps0 and zvts0, and the class stands beside the inline style.
  const QByteArray noDef = d.Css(Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoNoDefCSSStyle));
  EXPECT_TRUE(noDef.contains("<p class=zvps0 style=\"clear: right;\"><span class=zvts0>x</span></p>"))
      << noDef.constData();
}

TEST(HtmlBody, HyperlinksAreEscapedForTheAttribute) {
  Doc d;
  TFontInfo& link = d.Style.TextStyles().Add();
  link.SetJump(true);
  const int s = d.Style.TextStyles().Count() - 1;
  // The tag string is the link's address. It is encoded twice over: the space becomes %20 for the
  // URL, then & becomes &amp; for the attribute.
  d.Data.AddNL("go", s, 0, "a b&c");
  // An existing %20 is kept and not encoded again, while the % of "%zz" is not followed by two hex
  // digits and so becomes %25.
  d.Data.AddNL("on", s, -1, "a%20b%zz");
  const QByteArray html = d.Css(Bit(TZVSaveOption::zvsoMiddleOnly));
  const QByteArray cls = "class=zvts" + QByteArray::number(s);
  EXPECT_TRUE(html.contains("<a " + cls + " href=\"a%20b&amp;c\">go</a>")) << html.constData();
  EXPECT_TRUE(html.contains("<a " + cls + " href=\"a%20b%25zz\">on</a>")) << html.constData();
  // The option says that addresses are already encoded, so the URL step is skipped and the space
  // stays; escaping for the attribute is still done.
  d.Data.SetOptions(d.Data.GetOptions() + TZVOptions{TZVOption::zvoPercentEncodedURL});
  EXPECT_TRUE(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly)).contains("href=\"a b&amp;c\""));
}

TEST(HtmlBody, NumberedListItems) {
  Doc d;
  // Cleared so that the list added next has number 0, which the marker calls below use.
  d.Style.ListStyles().Clear();
  TZVListInfo& list = d.Style.ListStyles().Add();
  list.AddLevel().ListType = TZVListType::zvlstDecimal;
  d.Data.AddNL("one", 0, 0);
  d.Data.AddNL("two", 0, 0);
  d.Data.AddNL("after", 0, 0);
  // List 0, level 0, starting at 3. The marker becomes an item of its own in front of "one", so
  // "two" moves from item 1 to item 2, the number used in the next call.
  d.Data.SetListMarkerInfo(0, 0, 0, 3, 0, true);
  // The last argument is false, so the start value 1 is ignored and the numbering goes on from 3
  // to 4.
  d.Data.SetListMarkerInfo(2, 0, 0, 1, 0, false);
  const QByteArray html = d.Css(Bit(TZVSaveOption::zvsoMiddleOnly));
  EXPECT_TRUE(html.startsWith("<ol")) << html.constData();
  EXPECT_TRUE(html.contains("<li value=3")) << html.constData();
  EXPECT_TRUE(html.contains("<li value=4")) << html.constData();
  // The paragraph without a marker ends the list, so both elements must be closed before it is
  // written.
  EXPECT_TRUE(html.contains("</li>\r\n</ol>")) << html.constData();
  EXPECT_TRUE(html.endsWith("<p>after</p>\r\n")) << html.constData();
  EXPECT_TRUE(d.Css(Bit(TZVSaveOption::zvsoMiddleOnly) | kWriterXHTML).contains("<li value=\"3\"")) << html.constData();
  // No part is selected here, so the save is a whole page. With markers as text its document type
  // is the strict HTML 4.01 one, where the default save below has the transitional one.
  const QByteArray text = d.Css(Bit(TZVSaveOption::zvsoMarkersAsText));
  EXPECT_FALSE(text.contains("<li")) << text.constData();
  EXPECT_TRUE(text.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"")) << text.constData();
}

TEST(HtmlDocument, WholeSavesAndParts) {
  Doc d;
  // Options of 0 mean a complete page, and a document without items still gets its head, style
  // sheet and an empty body.
  const QByteArray empty = d.Css(0);
  EXPECT_TRUE(d.Result);
  EXPECT_TRUE(empty.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head>"));
  EXPECT_TRUE(empty.endsWith("</head>\r\n<body>\r\n</body></html>\r\n")) << empty.constData();
  EXPECT_TRUE(empty.contains("/* ========== Text Styles ========== */"));
  const QByteArray xhtml = d.Css(kWriterXHTML | kUTF8);
  EXPECT_TRUE(
      xhtml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE html PUBLIC "
                       "\"-//W3C//DTD XHTML 1.0 Transitional//EN\""));
  EXPECT_TRUE(xhtml.contains("<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
  // The three parts exclude each other. Asked for together they leave nothing to write, which
  // counts as success and not as an error.
  EXPECT_EQ(
      d.Css(Bit(TZVSaveOption::zvsoFirstOnly) | Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoLastOnly)),
      "");
  EXPECT_TRUE(d.Result);
  EXPECT_EQ(d.Css(Bit(TZVSaveOption::zvsoLastOnly)), "</body></html>\r\n");
  // The title and the style sheet's address are escaped for their places.
  const QByteArray head = d.Css(Bit(TZVSaveOption::zvsoFirstOnly), "a<b", "x\"y.css");
  EXPECT_TRUE(head.contains("<title>a&lt;b</title>"));
  EXPECT_TRUE(head.contains("href=\"x&quot;y.css\""));
  EXPECT_FALSE(head.contains("Text Styles"));

  // A document without a style sheet cannot be saved: the call returns false, and the stream must
  // stay empty instead of holding half a page.
  TZVRootData noSheet(nullptr);
  vlx::rtl::TBytesStream out;
  TColor current = clNone;
  int no = 0;
  EXPECT_FALSE(SaveHTMLToStreamEx(noSheet, out, {}, {}, {}, {}, {}, {}, 0, clNone, current, no, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr));
  EXPECT_EQ(out.Bytes(), "");
}

TEST(HtmlDocument, HeaderAndFooterAroundTheBody) {
  Doc d;
  d.Data.AddNL("body", 0, 0);
  // The footer is a local object declared after d, so it is destroyed first. The document only
  // gets its address and must let go of it before the test ends.
  TZVSubData footer(&d.Data, nullptr);
  footer.AddNL("foot", 0, 0);
  d.Data.RootProperties()->SetFooter(&footer, TZVHFType::zvhftNormal);
  const unsigned o = Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoHeaderFooter);
  // Headers and footers carry their CSS inline.
  const QByteArray html = d.Css(o);
  // The body comes first, then a break that clears floating items, then the footer.
  EXPECT_TRUE(html.startsWith("<p>body</p>\r\n<br clear=all>\r\n<p style=\"text-align: left;")) << html.constData();
  EXPECT_TRUE(html.endsWith("\">foot</span></p>\r\n")) << html.constData();
  EXPECT_TRUE(d.Plain(o).contains("</font>\r\n<br clear=all>\r\n<font")) << d.Plain(o).constData();
  // Takes the footer's address out of the document while the footer still exists.
  d.Data.RootProperties()->SetFooter(nullptr, TZVHFType::zvhftNormal);
}

TEST(HtmlPlain, LegacyMarkup) {
  Doc d;
  // Unlike the CSS writer, this one goes from the XML declaration straight to the html element,
  // without a document type.
  EXPECT_TRUE(
      d.Plain(kWriterXHTML | kUTF8).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html><head><title>"));
  EXPECT_FALSE(d.Plain(0).contains("bgcolor"));
  EXPECT_TRUE(d.Plain(0, clRed).contains("<body bgcolor=\"#ff0000\""));
  d.Data.AddNL("plain", 0, 0);
  // With this option text style 0 counts as the browser's default, so plain text needs no font
  // element. Without it, the next check finds one at the very start.
  EXPECT_FALSE(d.Plain(Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoDefault0Style)).contains("<font"));
  EXPECT_TRUE(d.Plain(Bit(TZVSaveOption::zvsoMiddleOnly)).startsWith("<font"));

  TParaInfo& rtl = d.Style.ParaStyles().Add();
  rtl.SetAlignment(TZVAlignment::zvaCenter);
  rtl.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  TParaInfo& h3 = d.Style.ParaStyles().Add();
  h3.SetOutlineLevel(3);
  // Counted after both additions, so n - 2 is the centred style and n - 1 the heading.
  const int n = d.Style.ParaStyles().Count();
  d.Data.AddNL("centred", 0, n - 2);
  d.Data.AddNL("title", 0, n - 1);
  const QByteArray html = d.Plain(Bit(TZVSaveOption::zvsoMiddleOnly));
  // Alignment and direction are attributes of the div here, as there is no CSS to hold them.
  EXPECT_TRUE(html.contains("<div align=center dir=RTL>centred</div>")) << html.constData();
  // The heading carries the font element inside itself, while the div above holds only its text.
  EXPECT_TRUE(html.contains("<h3><font size=2 color=\"#000000\" face=\"Arial\">title</font></h3>")) << html.constData();
}

TEST(HtmlRegistry, WritesThroughTheRegistryAndTheCellWriter) {
  Doc d;
  d.Data.AddNL("Hello", 0, 0);
  const TZVDocumentRef doc{.Style = &d.Style, .Data = &d.Data};
  vlx::rtl::TBytesStream out;
  // The registry takes options by name as text, so the bit mask is passed as a decimal number. The
  // typed call below gives the same mask directly and must produce the same bytes.
  TZVFormatRegistry::Global().Write("html", out, doc, {{"options", QString::number(kHTMLBodyExportOptions)}});
  EXPECT_EQ(out.Bytes(), "<p>Hello</p>\r\n");
  vlx::rtl::TBytesStream typed;
  TZVFormatRegistry::Global().Write(typed, doc, TZVHtmlWriteOptions{.Options = kHTMLBodyExportOptions});
  EXPECT_EQ(typed.Bytes(), out.Bytes());
  vlx::rtl::TBytesStream plain;
  // The cell writer is called on its own, without a table. The context refers to the stream and
  // the document, so both must outlive the call.
  TZVHTMLItemContext cell{.Stream = plain, .Data = d.Data};
  cell.UseCSS = false;
  cell.SaveOptions = Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoDefault0Style);
  HTMLCellWriter()(d.Data, plain, cell);
  EXPECT_EQ(plain.Bytes(), "<div>Hello</div>\r\n");
  vlx::rtl::TBytesStream whole;
  // Default write options save the whole page, not just the body.
  TZVFormatRegistry::Global().Write(whole, doc, TZVHtmlWriteOptions{});
  EXPECT_TRUE(whole.Bytes().startsWith("<!DOCTYPE html"));
}

}  // namespace

namespace {

TEST(HtmlDocument, FootnotesFollowTheBody) {
  Doc d;
  d.Data.AddNL("text", 0, 0);
  auto note = std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 1, false);
  // The plain pointer is taken before the note is moved into the document, which owns it from then
  // on; it is needed to fill the note's own text afterwards.
  TZVFootnoteItemInfo* footnote = note.get();
  d.Data.AddItem(QString(), std::move(note));
  footnote->Document().AddNL("the note", 0, 0);
  footnote->Document().AddNL("second line", 0, 0);
  const QByteArray html = d.Css(Bit(TZVSaveOption::zvsoMiddleOnly));
  // The notes are set off from the body by a rule. The anchor stands only before the note's first
  // paragraph; the second has none.
  EXPECT_TRUE(
      html.contains("</p>\r\n<hr noshade style= \"color: #c0c0c0; border-width: 0px\" width=\"30%\" align=\"left\" "
                    "size=\"2\" >\r\n<a name=\"_footnote0\"></a><p>the note</p>\r\n<p>second line</p>\r\n"))
      << html.constData();
  // The same structure without CSS: the rule's colour is an attribute instead of a style, and
  // paragraphs are div elements.
  const QByteArray plain = d.Plain(Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoDefault0Style));
  EXPECT_TRUE(plain.contains("<hr noshade color=\"#c0c0c0\" width=\"30%\"")) << plain.constData();
  EXPECT_TRUE(plain.contains("<a name=\"_footnote0\"></a><div>the note</div>")) << plain.constData();
}

}  // namespace

namespace {

TEST(HtmlBody, MarkersAsText) {
  Doc d;
  d.Style.ListStyles().Clear();
  TZVListInfo& list = d.Style.ListStyles().Add();
  TZVListLevel& level = list.AddLevel();
  level.ListType = TZVListType::zvlstDecimal;
  // The placeholder takes the number of level 0, so the first item's marker reads "1.".
  level.FormatString = QStringLiteral("%0:s.");
  d.Data.AddNL("one", 0, 0);
  d.Data.SetListMarkerInfo(0, 0, 0, 1, 0, false);
  const unsigned o = Bit(TZVSaveOption::zvsoMiddleOnly) | Bit(TZVSaveOption::zvsoMarkersAsText);
  const QByteArray css = d.Css(o);
  EXPECT_TRUE(css.startsWith("<p style=\"")) << css.constData();
  // The marker is ordinary text in a span of its own, directly before the item's text in the same
  // paragraph.
  EXPECT_TRUE(css.contains(">1.</span>one</p>")) << css.constData();
  const QByteArray plain = d.Plain(o | Bit(TZVSaveOption::zvsoDefault0Style));
  // Text style 0 needs no font element with these options, but the marker has its own font and
  // keeps one.
  EXPECT_TRUE(plain.contains("<div><font size=1>1.</font>\r\none</div>")) << plain.constData();
}

}  // namespace

namespace {

TEST(HtmlXhtml, NamedReferencesAreResolved) {
  const struct {
    // The five names that XML itself defines stay as they are in both forms, and so do numeric
    // references. Unknown names, a lone & and a reference without its semicolon pass through
    // unchanged. The literals with A0 are split before b because b is a hex digit and would be
    // read as part of the escape.
    QByteArray In, Numeric, Utf8;
  } cases[] = {
      {"a &nbsp;b", "a &#160;b", "a \xC2\xA0" "b"},
      {"&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;"},
      {"&lrm;&rlm;&alpha;", "&#8206;&#8207;&#945;", "\xE2\x80\x8E\xE2\x80\x8F\xCE\xB1"},
      {"&#160;&#xA0;", "&#160;&#xA0;", "&#160;&#xA0;"},
      {"&nosuchname; & &nbsp", "&nosuchname; & &nbsp", "&nosuchname; & &nbsp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XhtmlResolveReferences(c.In, false), c.Numeric) << c.In.constData();
    EXPECT_EQ(XhtmlResolveReferences(c.In, true), c.Utf8) << c.In.constData();
  }
}

// The e-book pages: presentation of tables and cells in style attributes only, references numeric.
TEST(HtmlXhtml, TablesCarryNoHtml4Attributes) {
  Doc d;
  auto table = std::make_unique<TZVTableItemInfo>(2, 2, &d.Data);
  // A negative width is a percentage: -50 is written as 50%, and the cell's -30 further down as
  // 30%.
  table->FBestWidth = -50;
  table->FBorderWidth = 2;
  table->FBorderStyle = TZVTableBorderStyle::zvtbRaised;
  table->Rows().Get(0)->VAlign = TZVCellVAlign::zvcTop;
  table->Cells(1, 0)->VAlign = TZVCellVAlign::zvcBottom;
  table->Cells(1, 1)->BestWidth = -30;
  table->Cells(1, 1)->BestHeight = 40;
  // The double space in each cell gives the text a non-breaking space, which the checks on
  // references below need.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) table->Cells(r, c)->AddNL(QStringLiteral("a  b"), 0, 0);
  // The table is complete before it is moved; afterwards the local pointer is empty and the
  // document owns the table.
  d.Data.AddItem(QString(), std::move(table));
  const QByteArray html = d.Css(kHTMLBodyExportOptions | kWriterXHTML);
  // The leading space and the equals sign make these match attributes only, not CSS properties
  // such as "width: 50%".
  for (const char* attribute : {" valign=", " cellpadding=", " cellspacing=", " width=", " height=", " border="})
    EXPECT_FALSE(html.contains(attribute)) << attribute << '\n' << html.constData();
  // What the attributes would have said must still be there as CSS: the raised border, for
  // example, becomes "outset" with a width of 2px.
  for (const char* css : {"<tr style=\"vertical-align: top;\">", "vertical-align: bottom;", "width: 50%;",
                          "width: 30%;", "border-style: outset; border-width: 2px;", "border-spacing: ", "padding: ",
                          "a \xC2\xA0" "b"})
    EXPECT_TRUE(html.contains(css)) << css << '\n' << html.constData();
  EXPECT_FALSE(html.contains("&nbsp;"));
  // Without XHTML the page stays as it was.
  const QByteArray legacy = d.Css(kHTMLBodyExportOptions);
  // The same table keeps its HTML 4 attributes and named references here, so the XHTML rules must
  // not leak into the ordinary save.
  for (const char* attribute : {" valign=top", " cellpadding=", " cellspacing=", " width=\"50%\"", "&nbsp;"})
    EXPECT_TRUE(legacy.contains(attribute)) << attribute << '\n' << legacy.constData();
}

}  // namespace

namespace {

// A right-to-left paragraph style gives its elements dir="rtl" besides the CSS direction.
TEST(HtmlBody, RightToLeftParagraphsSayItInTheMarkup) {
  const struct {
    const char* Name;
    TZVBiDiMode Mode;
    int Level;  // outline level, 0 none
    bool List;
    unsigned Options;
    const char* Opening;
  } cases[] = {
      {"paragraph", TZVBiDiMode::zvbdRightToLeft, 0, false, kHTMLBodyExportOptions, "<p class=zvps1 dir=rtl>"},
      {"xhtml", TZVBiDiMode::zvbdRightToLeft, 0, false, kHTMLBodyExportOptions | kWriterXHTML,
       "<p class=\"zvps1\" dir=\"rtl\">"},
      {"heading", TZVBiDiMode::zvbdRightToLeft, 2, false, kHTMLBodyExportOptions, "<h2 class=zvps1 dir=rtl>"},
      {"left to right", TZVBiDiMode::zvbdLeftToRight, 0, false, kHTMLBodyExportOptions, "<p class=zvps1>"},
      {"list item", TZVBiDiMode::zvbdRightToLeft, 0, true, kHTMLBodyExportOptions, "class=zvps1 dir=rtl>"},
      {"xhtml list item", TZVBiDiMode::zvbdRightToLeft, 0, true, kHTMLBodyExportOptions | kWriterXHTML,
       "class=\"zvps1\" dir=\"rtl\">"},
      {"inline css", TZVBiDiMode::zvbdRightToLeft, 0, false, kHTMLBodyExportOptions | Bit(TZVSaveOption::zvsoInlineCSS),
       " direction: rtl;"},
      {"xhtml inline css", TZVBiDiMode::zvbdRightToLeft, 0, false,
       kHTMLBodyExportOptions | kWriterXHTML | Bit(TZVSaveOption::zvsoInlineCSS), "dir=\"rtl\">"},
  };
  for (const auto& c : cases) {
    Doc d;
    // The sheet is rebuilt with exactly two paragraph styles, so the one under test has number 1
    // and its class is zvps1. Style 0 would not get a class by default.
    d.Style.ParaStyles().Clear();
    d.Style.ParaStyles().Add();
    TParaInfo& para = d.Style.ParaStyles().Add();
    para.SetBiDiMode(c.Mode);
    if (c.Level) para.SetOutlineLevel(c.Level);
    d.Data.AddNL(QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"), 0, 1);
    if (c.List) {
      d.Style.ListStyles().Clear();
      d.Style.ListStyles().Add().AddLevel();
      // The fifth argument gives the marker paragraph style 1 too. The marker now begins the
      // paragraph, and its list item is the element that shows the class and the direction.
      d.Data.SetListMarkerInfo(0, 0, 0, 1, 1, false);
    }
    const QByteArray html = d.Css(c.Options);
    EXPECT_TRUE(html.contains(c.Opening)) << c.Name << '\n' << html.constData();
    if (c.Mode != TZVBiDiMode::zvbdRightToLeft) EXPECT_FALSE(html.contains("dir=")) << c.Name;
    // The expected text of the list rows starts at the class, so the element itself is checked
    // separately.
    if (c.List) EXPECT_TRUE(html.contains("<li ")) << c.Name << '\n' << html.constData();
    // E-book pages may not hold the CSS direction: the attribute alone says it.
    if (c.Options & kWriterXHTML) EXPECT_FALSE(html.contains("direction")) << c.Name << '\n' << html.constData();
  }
}

// In a right-to-left document every paragraph's markup says its direction, its own or the
// document's (a left-to-right paragraph there would otherwise read as the page does).
TEST(HtmlBody, ParagraphsOfARightToLeftDocumentSayTheirDirection) {
  using B = TZVBiDiMode;
  const unsigned xhtml = kHTMLBodyExportOptions | kWriterXHTML;
  // The paragraph's own direction wins, and an unspecified one takes the document's. The attribute
  // is written if either of the two is right-to-left: left-to-right in a right-to-left document
  // gives "ltr", but in a left-to-right or unspecified document it gives nothing.
  const struct {
    const char* Name;
    B Document, Paragraph;
    unsigned Options;
    const char* Opening;  // nullptr: no dir attribute at all
  } cases[] = {
      {"ltr in rtl, xhtml", B::zvbdRightToLeft, B::zvbdLeftToRight, xhtml, "<p class=\"zvps1\" dir=\"ltr\">"},
      {"ltr in rtl, html", B::zvbdRightToLeft, B::zvbdLeftToRight, kHTMLBodyExportOptions, "<p class=zvps1 dir=ltr>"},
      {"none in rtl", B::zvbdRightToLeft, B::zvbdUnspecified, xhtml, "<p class=\"zvps1\" dir=\"rtl\">"},
      {"rtl in rtl", B::zvbdRightToLeft, B::zvbdRightToLeft, xhtml, "<p class=\"zvps1\" dir=\"rtl\">"},
      {"rtl in ltr", B::zvbdLeftToRight, B::zvbdRightToLeft, xhtml, "<p class=\"zvps1\" dir=\"rtl\">"},
      {"ltr in ltr", B::zvbdLeftToRight, B::zvbdLeftToRight, xhtml, nullptr},
      {"ltr in unspecified", B::zvbdUnspecified, B::zvbdLeftToRight, xhtml, nullptr},
  };
  for (const auto& c : cases) {
    Doc d;
    d.Data.BiDiMode = c.Document;
    d.Style.ParaStyles().Clear();
    d.Style.ParaStyles().Add();
    // The second style added, so it has number 1, the paragraph number used for the text below.
    d.Style.ParaStyles().Add().SetBiDiMode(c.Paragraph);
    d.Data.AddNL(QStringLiteral("abc"), 0, 1);
    const QByteArray html = d.Css(c.Options);
    // A row without an expected opening asks for the opposite: no dir attribute anywhere in the
    // output.
    if (c.Opening)
      EXPECT_TRUE(html.contains(c.Opening)) << c.Name << '\n' << html.constData();
    else
      EXPECT_FALSE(html.contains("dir=")) << c.Name << '\n' << html.constData();
  }
}

}  // namespace
