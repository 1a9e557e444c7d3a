// The HTML import: a page through the viewer into a document, the edge cases of the import (case
// tables), pictures only from inside the base path, the clipboard forms and deep nesting.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "document/formats/html/htmlviewimport.h"
#include "document/formats/html/htmlwriter.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/registry.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "platform/htmlview/htmlview.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Runs HTML through the import and checks the document that results. A test builds one fixture
// whose parts refer to one another, so their declaration order matters: the data needs the style
// sheet and the target needs both. A page is parsed by the viewer first and then converted by the
// importer into the target; clipboard and file tests call the importer directly. Items carry only
// numbers into the sheet's style tables, so a check goes from item to number to style. Text is
// compared through a flattened string form of the paragraphs.
struct TImportDoc {
  TZVStyle Sheet;
  TZVRootData Data{&Sheet};
  TZVHTMLImportDocumentTarget Target{Data, Sheet};
  vlx::htmlview::THtmlViewer Viewer;
  TZVHTMLViewImporter Importer;
  // The importer works on a plain pointer to the fixture's own viewer, so a test can set it to
  // null to try the import without one.
  TImportDoc() { Importer.HTMLViewer = &Viewer; }
  // A second call on the same fixture replaces the earlier content: the link test imports one
  // item, then two, and counts two. With the default empty base path no picture file is loaded, so
  // a test that needs one passes the folder or embeds the picture as a data URL.
  void Import(const QString& aHtml, const QString& aBase = {}) {
    Viewer.LoadFromString(aHtml);
    Importer.ImportHtmlViewer(Target, aBase);
  }
  // Looks only at the top level of the document, so an item inside a table cell is not found. The
  // pointers still belong to the document, so fetch them again after another import.
  template <class T>
  std::vector<T*> Items() {
    std::vector<T*> out;
    for (int i = 0; i < Data.ItemCount(); ++i)
      if (auto* t = dynamic_cast<T*>(Data.GetItem(i))) out.push_back(t);
    return out;
  }
};

// Paragraphs of a document, each item's text joined (line breaks as "|", pictures "[pic]").
QStringList Paragraphs(TCustomZVData& aData) {
  // Cells are not entered: a table adds just "[table]", so a test that cares about cell text has
  // to read the cells itself.
  QStringList paras;
  for (int i = 0; i < aData.ItemCount(); ++i) {
    TCustomZVItemInfo* item = aData.GetItem(i);
    // An item opens a paragraph unless it continues the previous item's line or starts a new line
    // by a break. The first item opens one whatever its flags, otherwise last() below would be
    // called on an empty list.
    if (paras.isEmpty() || (!item->SameAsPrev() && !item->BR())) paras.append(QString());
    // Must come after the paragraph check. The marker is the item that starts a list paragraph,
    // and the text behind it continues the line, so skipping the marker earlier would glue "i1"
    // and "i2" together.
    if (item->StyleNo == zvsListMarker) continue;
    // The bar goes in before the item's own text, so an empty line still shows: "a<br>b<br><br>c"
    // gives "a|b||c".
    if (item->BR()) paras.last() += u'|';
    // Style numbers from zero up are text styles; the special items compared below have their own
    // constants, and their ItemText is not wanted here.
    if (item->StyleNo >= 0) paras.last() += item->ItemText;
    if (item->StyleNo == zvsPicture || item->StyleNo == zvsHotPicture) paras.last() += QStringLiteral("[pic]");
    if (item->StyleNo == zvsTable) paras.last() += QStringLiteral("[table]");
    if (item->StyleNo == zvsBreak) paras.last() += QStringLiteral("[hr]");
  }
  return paras;
}

// Encodes a plain red picture of the given size in memory, so tests can choose proportions and
// compare the stored bytes without a fixture file.
QByteArray PngBytes(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// CF_HTML around a fragment with the offsets as given (-1: computed).
QByteArray CfHtml(const QByteArray& aHtml, qint64 aStart = -1, qint64 aEnd = -1, const QByteArray& aSource = {}) {
  // The offsets are ten-digit placeholders, so filling them in later does not change the length of
  // the header, and the positions worked out from head.size() stay right.
  const QByteArray head =
      "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\nStartFragment:0000000000\r\n"
      "EndFragment:0000000000\r\n" +
      (aSource.isEmpty() ? QByteArray() : "SourceURL:" + aSource + "\r\n");
  // Offsets count bytes from the start of the whole data, header included. Without a source the
  // header is 105 bytes, so a fragment of 8 bytes runs from 105 to 113.
  const qint64 start = aStart >= 0 ? aStart : head.size();
  const qint64 end = aEnd >= 0 ? aEnd : head.size() + aHtml.size();
  QByteArray data = head + aHtml;
  auto put = [&](const char* aField, qint64 aValue) {
    // The first occurrence is the one in the header, because the header precedes the HTML. The
    // number is padded with zeros to ten digits to overwrite the placeholder exactly.
    const qsizetype at = data.indexOf(aField) + static_cast<qsizetype>(std::strlen(aField));
    data.replace(at, 10, QByteArray::number(aValue).rightJustified(10, '0'));
  };
  // The HTML pair and the fragment pair get the same range, so an offset passed in by a test is
  // wrong in both and neither can stand in for the other.
  put("StartHTML:", start);
  put("EndHTML:", end);
  put("StartFragment:", start);
  put("EndFragment:", end);
  return data;
}

}  // namespace

TEST(HtmlImport, ParagraphsLineBreaksAndRuns) {
  // Expected paragraphs are joined with ";", while "|" marks a line break within one. Bare text
  // beside a block forms a paragraph of its own, list items come without their markers, and an
  // input field leaves its value in brackets.
  const struct {
    const char* Html;
    const char* Paragraphs;
  } cases[] = {
      {"<p>a</p><p>b <b>c</b></p>", "a;b c"}, {"a<br>b<br><br>c", "a|b||c"},
      {"<div>x<p>y</p>z</div>", "x;y;z"},     {"<p>one <input value=go> two</p>", "one [go] two"},
      {"<pre>a  b\nc</pre>", "a  b|c"},       {"<ul><li>i1<li>i2</ul>", "i1;i2"},
      {"<p>x</p><hr><p>y</p>", "x;[hr];y"},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QString::fromUtf8(c.Html));
    EXPECT_EQ(Paragraphs(doc.Data).join(u';'), QString::fromUtf8(c.Paragraphs)) << c.Html;
  }
}

// The direction of each paragraph ("L", "R", "-" unspecified) as the page states it.
TEST(HtmlImport, DirectionFromDirAndCss) {
  // One letter stands for a paragraph, and spaces in the expectation are only for reading. A
  // direction on a block or the body reaches the paragraphs inside it, dir=auto keeps the
  // inherited one, and a direction on a span does not change the paragraph around it.
  const struct {
    const char* Html;
    const char* Directions;
  } cases[] = {
      {"<p>a</p><p dir=rtl>b</p><p dir=ltr>c</p>", "-R L"},
      {"<div dir=\"RTL\"><p>a</p>b</div><p>c</p>", "RR-"},
      {"<body dir=rtl><p>a</p><p dir=auto>b</p></body>", "RR"},
      {"<p style='direction: rtl'>a</p><p style='direction:ltr'>b</p>", "RL"},
      {"<style>.ar { direction: rtl }</style><p class=ar>a</p><p>b</p>", "R-"},
      {"<p dir=rtl>a <span dir=ltr>b</span> c</p>", "R"},
      {"<p>a <span dir=rtl>b</span></p>", "-"},
      {"<ul dir=rtl><li>a<li dir=ltr>b</ul>", "RL"},
      {"<pre dir=rtl>a\nb</pre>", "R"},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QString::fromUtf8(c.Html));
    QString got;
    for (int i = 0; i < doc.Data.ItemCount(); ++i) {
      const TCustomZVItemInfo* item = doc.Data.GetItem(i);
      if (item->SameAsPrev() || item->BR()) continue;  // a line break stays in its paragraph
      switch (doc.Sheet.ParaStyles()[item->ParaNo].BiDiMode()) {
        case TZVBiDiMode::zvbdRightToLeft: got += u'R'; break;
        case TZVBiDiMode::zvbdLeftToRight: got += u'L'; break;
        default: got += u'-';
      }
    }
    // Spaces are dropped from the expectation, so "-R L" is compared as "-RL".
    EXPECT_EQ(got, QString::fromUtf8(c.Directions).remove(u' ')) << c.Html;
  }
  // Without a stated alignment a right-to-left paragraph is aligned right, as a browser shows it.
  const struct {
    // An alignment inherited from a surrounding block counts as stated, so the centred div wins
    // over the right-to-left default, whereas "start" is resolved by the direction and gives
    // right.
    const char* Html;
    TZVAlignment Alignment;
  } aligned[] = {
      {"<p dir=rtl>a</p>", TZVAlignment::zvaRight},
      {"<p dir=rtl align=left>a</p>", TZVAlignment::zvaLeft},
      {"<p dir=rtl style='text-align: left'>a</p>", TZVAlignment::zvaLeft},
      {"<div style='text-align: center'><p dir=rtl>a</p></div>", TZVAlignment::zvaCenter},
      {"<p dir=rtl style='text-align: start'>a</p>", TZVAlignment::zvaRight},
      {"<table><tr><td dir=rtl>a</td></tr></table>", TZVAlignment::zvaRight},
      {"<p>a</p>", TZVAlignment::zvaLeft},
  };
  for (const auto& c : aligned) {
    TImportDoc doc;
    doc.Import(QString::fromUtf8(c.Html));
    const TCustomZVItemInfo* item = doc.Data.GetItem(0);
    // For the table case the paragraph of interest is inside the cell, so the first item of that
    // cell replaces the table item, whose own paragraph says nothing about the cell's text.
    if (auto* table = dynamic_cast<TZVTableItemInfo*>(doc.Data.GetItem(0))) item = table->Cells(0, 0)->GetItem(0);
    EXPECT_EQ(doc.Sheet.ParaStyles()[item->ParaNo].Alignment(), c.Alignment) << c.Html;
  }
  // In a cell, the cell's own direction.
  TImportDoc doc;
  doc.Import(QStringLiteral("<table><tr><td dir=rtl>a</td><td>b</td></tr></table>"));
  auto* table = dynamic_cast<TZVTableItemInfo*>(doc.Data.GetItem(0));
  ASSERT_TRUE(table);
  EXPECT_EQ(doc.Sheet.ParaStyles()[table->Cells(0, 0)->GetItem(0)->ParaNo].BiDiMode(), TZVBiDiMode::zvbdRightToLeft);
  // The neighbour without a dir attribute stays unspecified, which shows that a cell's direction
  // does not leak into the next cell.
  EXPECT_EQ(doc.Sheet.ParaStyles()[table->Cells(0, 1)->GetItem(0)->ParaNo].BiDiMode(), TZVBiDiMode::zvbdUnspecified);
}

// Code: "<pre>" (and white-space pre or nowrap) gives paragraphs that do not wrap, their spaces and
// line breaks kept, in the monospace font; written back, the paragraph's CSS keeps them too.
TEST(HtmlImport, PreformattedTextIsCodeThatDoesNotWrap) {
  // Keeping spaces and not wrapping are separate properties: nowrap collapses the two spaces but
  // sets the option, pre-wrap keeps them and leaves it unset. In "  x = 1;;after" the first
  // semicolon belongs to the code and the second separates the paragraphs. The table case gives 0
  // because the table item's own paragraph is looked at, not the cell's.
  const struct {
    const char* Html;
    const char* Paragraphs;
    const char* NoWrap;  // per paragraph
  } cases[] = {
      {"<pre>int  main()\n{\n    return 0;\n}</pre>", "int  main()|{|    return 0;|}", "1"},
      {"<pre><code>  x = 1;</code></pre><p>after</p>", "  x = 1;;after", "10"},
      {"<div><pre>a\n\nb</pre>tail</div>", "a||b;tail", "10"},
      {"<p style='white-space: nowrap'>one  line</p>", "one line", "1"},
      {"<p style='white-space: pre-wrap'>a  b</p>", "a  b", "0"},
      {"<p>a  b</p>", "a b", "0"},
      {"<table><tr><td><pre>c  d</pre></td></tr></table>", "[table]", "0"},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QString::fromUtf8(c.Html));
    EXPECT_EQ(Paragraphs(doc.Data).join(u';'), QString::fromUtf8(c.Paragraphs)) << c.Html;
    QString noWrap;
    for (int i = 0; i < doc.Data.ItemCount(); ++i) {
      const TCustomZVItemInfo* item = doc.Data.GetItem(i);
      // Lines of one code block are one paragraph, so only its first item adds a digit; three
      // lines in a "<pre>" give a single "1".
      if (item->SameAsPrev() || item->BR()) continue;
      noWrap += doc.Sheet.ParaStyles()[item->ParaNo].Options().Contains(TZVParaOption::zvpaoNoWrap) ? u'1' : u'0';
    }
    EXPECT_EQ(noWrap, QString::fromUtf8(c.NoWrap)) << c.Html;
  }
  // In a cell as anywhere else; in the font of code.
  TImportDoc doc;
  doc.Import(QStringLiteral("<table><tr><td><pre>c  d</pre></td></tr></table>"));
  auto* table = dynamic_cast<TZVTableItemInfo*>(doc.Data.GetItem(0));
  ASSERT_TRUE(table);
  // Here the cell's own item is checked, since the table above only saw the paragraph that holds
  // the table.
  const TCustomZVItemInfo* code = table->Cells(0, 0)->GetItem(0);
  EXPECT_EQ(code->ItemText, u"c  d");
  EXPECT_TRUE(doc.Sheet.ParaStyles()[code->ParaNo].Options().Contains(TZVParaOption::zvpaoNoWrap));
  EXPECT_EQ(doc.Sheet.TextStyles()[code->StyleNo].FontName(), u"Courier New");
}

TEST(HtmlImport, CodeWrittenBackKeepsItsLayoutAndDirectionStays) {
  TImportDoc doc;
  doc.Import(QStringLiteral("<pre>if (a)\n    b  = 1;</pre><p dir=rtl>\u0645\u0631\u062D\u0628\u0627</p>"));
  vlx::rtl::TBytesStream out;
  TColor current = clNone;
  int no = 0;
  ASSERT_TRUE(SaveHTMLToStreamEx(doc.Data, out, {}, {}, {}, {}, {}, {}, 0, clNone, current, no, 0, 0, 0, 0, nullptr,
                                 nullptr, nullptr));
  const QString html = QString::fromUtf8(out.Bytes());
  // The class names in the output are built from paragraph numbers, and the import may add styles
  // to the sheet, so the numbers are read from the document instead of being fixed in the
  // expectations.
  const int code = doc.Data.GetItem(0)->ParaNo, arabic = doc.Data.GetItem(doc.Data.ItemCount() - 1)->ParaNo;
  const qsizetype rule = html.indexOf(QStringLiteral(".zvps%1\r\n{").arg(code));
  ASSERT_GE(rule, 0) << html.toStdString();
  // The search is limited to the text up to the rule's closing brace; a "white-space" in some
  // other style's rule would otherwise satisfy it.
  EXPECT_TRUE(html.mid(rule, html.indexOf(u'}', rule) - rule).contains(QLatin1String("white-space: pre;")))
      << html.toStdString();
  EXPECT_TRUE(html.contains(QLatin1String("monospace"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("<p class=zvps%1><span class=zvts").arg(code))) << html.toStdString();
  EXPECT_TRUE(html.contains(QLatin1String("if (a)</span><br><span"))) << html.toStdString();
  // Runs of spaces alternate between plain and non-breaking ones so that a browser does not
  // collapse them: the four leading spaces become "&nbsp; &nbsp; " and the two after b become "
  // &nbsp;".
  EXPECT_TRUE(html.contains(QLatin1String("&nbsp; &nbsp; b &nbsp;= 1;"))) << html.toStdString();
  // The attributes are unquoted because the document was saved with options 0, without XHTML.
  EXPECT_TRUE(html.contains(QStringLiteral("<p class=zvps%1 dir=rtl>").arg(arabic))) << html.toStdString();
  // The e-book's style sheet leaves the direction to the dir attributes.
  for (const bool noDirection : {false, true}) {
    // The same sheet is saved twice: the option removes "direction: rtl;" and must leave the other
    // paragraph properties, here the white-space rule, in place.
    vlx::rtl::TBytesStream sheet;
    TZVSaveCSSOptions options{TZVSaveCSSOption::zvcssUTF8};
    if (noDirection) options.Include(TZVSaveCSSOption::zvcssNoDirection);
    SaveCSSToStream(doc.Sheet, sheet, options);
    EXPECT_EQ(sheet.Bytes().contains("direction: rtl;"), !noDirection);
    EXPECT_TRUE(sheet.Bytes().contains("white-space: pre;"));
  }
}

TEST(HtmlImport, BodyMarginsAndPageColour) {
  // Without a stated margin a side is 5. The CSS shorthand "20px 10px" sets top and bottom to 20,
  // left and right to 10; a single margin-left changes that side alone, while the old attributes
  // leftmargin and topmargin also set the opposite side.
  const struct {
    const char* Html;
    int Left, Right, Top, Bottom;
  } cases[] = {
      {"<body>x</body>", 5, 5, 5, 5},
      {"<body style='margin: 20px 10px'>x</body>", 10, 10, 20, 20},
      {"<body style='margin-left: 0'>x</body>", 0, 5, 5, 5},
      {"<body leftmargin=30 topmargin=2>x</body>", 30, 30, 2, 2},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QString::fromUtf8(c.Html));
    EXPECT_EQ(doc.Target.LeftMargin, c.Left) << c.Html;
    EXPECT_EQ(doc.Target.RightMargin, c.Right) << c.Html;
    EXPECT_EQ(doc.Target.TopMargin, c.Top) << c.Html;
    EXPECT_EQ(doc.Target.BottomMargin, c.Bottom) << c.Html;
  }
  TImportDoc doc;
  doc.Import(QStringLiteral("<body bgcolor=#102030>x</body>"));
  // Colours are stored with red in the lowest byte, so #102030 reads as 0x302010.
  EXPECT_EQ(doc.Sheet.Color, 0x302010);  // the target has no colour of its own
  // Once the target has a colour, the page colour goes there. A page that states none resets it to
  // the window colour, so black does not survive the import.
  doc.Target.Color = clBlack;
  doc.Import(QStringLiteral("<body>x</body>"));
  EXPECT_EQ(doc.Target.Color, clWindow);
}

TEST(HtmlImport, ParagraphAndTextStyles) {
  TImportDoc doc;
  doc.Import(
      QStringLiteral("<h2>Head</h2><p style='margin-left:20px;background-color:yellow;border:1px solid red'>"
                     "<b>bold</b> <sup>up</sup></p><p align=center>mid</p>"));
  const TParaInfos& paras = doc.Sheet.ParaStyles();
  const TFontInfos& texts = doc.Sheet.TextStyles();
  // Guards the fixed item numbers below: item 0 is the heading and item 1 the start of the boxed
  // paragraph.
  ASSERT_GE(doc.Data.ItemCount(), 4);
  const TParaInfo& head = paras[doc.Data.GetItem(0)->ParaNo];
  EXPECT_EQ(head.OutlineLevel(), 2);
  EXPECT_TRUE(texts[doc.Data.GetItem(0)->StyleNo].Style().Contains(TFontStyle::fsBold));
  // Sizes are held in half points: 1.5 times 12 is 18 points, stored as 36. Those 18 points are 24
  // pixels, and 0.83 times 24 is 19.92, which the next check expects rounded to 20.
  EXPECT_EQ(texts[doc.Data.GetItem(0)->StyleNo].SizeDouble(), 36);  // 1.5 em of 12 points
  EXPECT_EQ(head.SpaceBefore(), 20);                                // 0.83 em of 24 pixels
  const TParaInfo& boxed = paras[doc.Data.GetItem(1)->ParaNo];
  // Yellow and red appear in blue-green-red order, hence 0x00FFFF here and 0x0000FF for the
  // border.
  EXPECT_EQ(boxed.Background().Color(), 0x00FFFF);
  EXPECT_EQ(boxed.Border().Style(), TZVBorderStyle::zvbSingle);
  EXPECT_EQ(boxed.Border().Color(), 0x0000FF);
  EXPECT_EQ(boxed.LeftIndent(), 21);  // the margin and the border
  // The one-pixel border is added to the space above, just as it is added to the 20 pixels of the
  // left margin.
  EXPECT_EQ(boxed.SpaceBefore(), 7 + 1);
  // Without this flag the loop would pass silently if the import had lost the superscript text.
  bool sawSup = false;
  for (int i = 0; i < doc.Data.ItemCount(); ++i)
    if (doc.Data.GetItem(i)->ItemText == u"up") {
      const TFontInfo& up = texts[doc.Data.GetItem(i)->StyleNo];
      EXPECT_EQ(up.SubSuperScriptType(), TZVSubSuperScriptType::zvsssSuperScript);
      // In half points again: 12 points times 2/3 is 8, times 3/2 is 12, stored as 24. The text
      // keeps the full size, and the superscript type does the shrinking when it is shown.
      EXPECT_EQ(up.SizeDouble(), 24);  // 2/3 in the viewer, 3/2 again here
      sawSup = true;
    }
  EXPECT_TRUE(sawSup);
  EXPECT_EQ(paras[doc.Data.GetItem(doc.Data.ItemCount() - 1)->ParaNo].Alignment(), TZVAlignment::zvaCenter);
  EXPECT_GT(doc.Target.StylesAdded, 0);
}

TEST(HtmlImport, ListsShareOneStyleAndComplete) {
  TImportDoc doc;
  doc.Import(
      QStringLiteral("<ul><li>a<ul><li>b<ul><li>c</li></ul></li></ul></li><li>d</li></ul>"
                     "<ul><li style='list-style-type:square'>e</li></ul><ol><li>x<li value=5>five</ol>"
                     "<ol start=5><li>first five</ol>"));
  const TZVListInfos& lists = doc.Sheet.ListStyles();
  const auto markers = doc.Items<TZVMarkerItemInfo>();
  // Markers come in document order: a, b, c, d, then e of the second bullet list, then x and five,
  // then first five. The indexes below rely on this.
  ASSERT_EQ(markers.size(), 8u);
  // The nested list and its outer item share a style; every new style is completed to 9 levels.
  EXPECT_EQ(markers[0]->Marker.ListNo, markers[1]->Marker.ListNo);
  EXPECT_EQ(markers[1]->Marker.ListNo, markers[2]->Marker.ListNo);
  // Levels count from 0, so the third nesting depth is level 2.
  EXPECT_EQ(markers[2]->Marker.Level, 2);
  EXPECT_EQ(markers[3]->Marker.ListNo, markers[0]->Marker.ListNo);
  // The square bullet differs from the one the first style already has at level 0, so that style
  // cannot be reused and a new one is made.
  EXPECT_NE(markers[4]->Marker.ListNo, markers[0]->Marker.ListNo);  // another bullet at a used level
  for (int i = 0; i < lists.Count(); ++i) EXPECT_EQ(lists.ListAt(i).LevelCount(), 9) << i;
  const TZVListInfo& first = lists.ListAt(markers[0]->Marker.ListNo);
  EXPECT_EQ(first.Level(0).FormatString, QString(QChar(0x00B7)));
  EXPECT_EQ(first.Level(1).FormatString, QStringLiteral("o"));
  EXPECT_EQ(first.Level(1).LeftIndent - first.Level(0).LeftIndent, 40);
  EXPECT_EQ(first.Level(0).MarkerIndent, 16);
  EXPECT_EQ(lists.ListAt(markers[4]->Marker.ListNo).Level(0).FormatString, QString(QChar(0x00A7)));
  // Numbers: an item numbered 5 in the middle, and a list starting at 5.
  EXPECT_FALSE(markers[5]->Marker.Reset);
  // A number that does not follow from the previous item is stored as a reset with its start
  // value; x takes the natural number 1 and needs none.
  EXPECT_TRUE(markers[6]->Marker.Reset);
  EXPECT_EQ(markers[6]->Marker.StartFrom, 5);
  EXPECT_TRUE(markers[7]->Marker.Reset);
  EXPECT_EQ(markers[7]->Marker.StartFrom, 5);
  // Each list its own style: numbering starts again.
  EXPECT_NE(markers[5]->Marker.ListNo, markers[7]->Marker.ListNo);
  // The counters are the numbers actually shown, so the jump from 1 to 5 inside one list and the
  // start at 5 in the next both have to appear here.
  EXPECT_EQ(markers[5]->Marker.Counter, 1);
  EXPECT_EQ(markers[6]->Marker.Counter, 5);
  EXPECT_EQ(markers[7]->Marker.Counter, 5);
  const TZVListInfo& numbered = lists.ListAt(markers[7]->Marker.ListNo);
  EXPECT_EQ(numbered.Level(0).ListType, TZVListType::zvlstDecimal);
  EXPECT_EQ(numbered.Level(8).ListType, TZVListType::zvlstDecimal);
  // The index in the format string is the level's own number counted from 0, so level 3 shows its
  // own counter followed by a dot.
  EXPECT_EQ(numbered.Level(3).FormatString, QStringLiteral("%3:s."));
}

TEST(HtmlImport, TablesMergeSpansAndTakeTheirAttributes) {
  TImportDoc doc;
  doc.Import(
      QStringLiteral("<table border=1 cellpadding=3 width='80%' bgcolor=#00ff00>"
                     "<tr><td colspan=2>wide</td><td rowspan=2 valign=top width=50>tall</td></tr>"
                     "<tr><td>a</td><td bgcolor=red>b</td></tr></table>"));
  const auto tables = doc.Items<TZVTableItemInfo>();
  ASSERT_EQ(tables.size(), 1u);
  TZVTableItemInfo& t = *tables[0];
  ASSERT_EQ(t.RowCount(), 2);
  // The grid is 2 by 3: "wide" covers columns 0 and 1 of the first row, and "tall" covers column 2
  // of both rows.
  ASSERT_EQ(t.ColCount(), 3);
  ASSERT_TRUE(t.Cells(0, 0));
  EXPECT_EQ(t.Cells(0, 0)->ColSpan, 2);
  // A place covered by another cell's span holds null, as (1, 2) does below, so code that walks
  // the grid has to test each place before using it.
  EXPECT_EQ(t.Cells(0, 1), nullptr);
  EXPECT_EQ(t.Cells(0, 2)->RowSpan, 2);
  EXPECT_EQ(t.Cells(1, 2), nullptr);
  EXPECT_EQ(t.Cells(0, 2)->VAlign, TZVCellVAlign::zvcTop);
  EXPECT_EQ(t.Cells(0, 2)->BestWidth, 50);
  EXPECT_EQ(t.Cells(1, 1)->Color, 0x0000FF);
  EXPECT_EQ(t.Cells(0, 0)->GetItemTextW(0), QStringLiteral("wide"));
  EXPECT_EQ(t.Cells(1, 0)->GetItemTextW(0), QStringLiteral("a"));
  // A percentage is stored as a negative width and pixels as a positive one: 80% gives -80,
  // whereas the cell's width=50 gives 50.
  EXPECT_EQ(t.BestWidth(), -80);
  EXPECT_EQ(t.GetColor(TZVTableColorProperty::zvtcColor), 0x00FF00);
  EXPECT_EQ(t.FBorderWidth, 1);
  EXPECT_EQ(t.FCellBorderWidth, 1);
  EXPECT_EQ(t.FCellHPadding, 3);
  EXPECT_EQ(t.FBorderStyle, TZVTableBorderStyle::zvtbRaised);  // outset
  EXPECT_EQ(t.FCellBorderStyle, TZVTableBorderStyle::zvtbLowered);
}

// A span reaching past the table's places is cut to what the viewer placed: the cells beside it
// keep their places and their texts, and a span over the whole width takes one cell.
TEST(HtmlImport, WideSpansKeepTheCellsBesideThem) {
  // The span is the largest signed 32-bit number, so it cannot be added to a column or used as a
  // size as it stands. A single row keeps a span cut to 10000 columns, and rows beside narrower
  // ones fall back to the real number of cells.
  const struct {
    const char* Name;
    QString Html;
    int Rows, Cols;
    QStringList Texts;  // of the places with a cell, row by row
  } cases[] = {
      // Two such rows take more places than the spans may: the spans are left out.
      {"spans left out", QStringLiteral("<table><tr><td colspan=2147483647>x<td>y<tr><td colspan=2147483647>z<td>w</table>"),
       2, 2, {"x", "y", "z", "w"}},
      {"one span over the width", QStringLiteral("<table><tr><td colspan=2147483647>x</table>"), 1, 10000, {"x"}},
      // Every row is as wide as the widest: a wide span over rows of one cell would fill them all.
      {"a wide span above narrow rows", QStringLiteral("<table><tr><td colspan=2147483647>x<tr><td>y<tr><td>z</table>"),
       3, 1, {"x", "y", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TImportDoc doc;
    doc.Import(c.Html);
    const auto tables = doc.Items<TZVTableItemInfo>();
    ASSERT_EQ(tables.size(), 1u);
    TZVTableItemInfo& t = *tables[0];
    ASSERT_EQ(t.RowCount(), c.Rows);
    ASSERT_EQ(t.ColCount(), c.Cols);
    QStringList texts;
    for (int r = 0; r < t.RowCount(); ++r)
      for (int col = 0; col < t.ColCount(); ++col)
        if (TZVTableCellData* cell = t.Cells(r, col)) texts << cell->GetItemTextW(0);
    EXPECT_EQ(texts, c.Texts);
  }
}

TEST(HtmlImport, LinksByAutoHyperlinksOrTheReadEvent) {
  TImportDoc doc;
  doc.Import(QStringLiteral("<p><a href='page.html#x'>go</a></p>"));
  ASSERT_EQ(doc.Data.ItemCount(), 1);
  EXPECT_EQ(doc.Data.GetItem(0)->Tag, QStringLiteral("page.html#x"));
  EXPECT_TRUE(doc.Sheet.TextStyles()[doc.Data.GetItem(0)->StyleNo].Jump());
  // From here on links go through the read event instead of being taken over directly as tags,
  // which is why the same kind of link now gets a "topic:" tag.
  SetProgramHTMLImportSettings(doc.Importer);
  QStringList seen;
  // The handler can rewrite the style number, tag and name through its references. What it puts
  // into the tag is what the item ends up with, for a text link and a linked picture alike.
  doc.Data.RootEvents()->OnReadHyperlink = [&](TCustomZVData&, const QString& aTarget, const QString& aExtras,
                                               TZVLoadFormat aFormat, std::int32_t& aStyleNo, QString& aTag,
                                               QString& aName) {
    seen << aTarget + u'|' + aExtras + u'|' + QString::number(static_cast<int>(aFormat));
    aTag = QStringLiteral("topic:") + aTarget;
    if (aStyleNo == zvsHotPicture) aName = QStringLiteral("named");
  };
  // Embedding the picture keeps the test independent of the base path, since only the link
  // handling matters here.
  const QString picture = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(PngBytes(2, 2).toBase64());
  doc.Import(QStringLiteral("<p><a href='#a'>in</a><a href='http://e.org/'><img src='%1' alt=A title=T></a></p>")
                 .arg(picture));
  // The event comes once per link, in document order, with the address as written in the page and
  // empty extras.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("#a||1"), QStringLiteral("http://e.org/||1")}));
  ASSERT_EQ(doc.Data.ItemCount(), 2);
  EXPECT_EQ(doc.Data.GetItem(0)->Tag, QStringLiteral("topic:#a"));
  auto* pic = dynamic_cast<TZVHotGraphicItemInfo*>(doc.Data.GetItem(1));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Tag, QStringLiteral("topic:http://e.org/"));
  EXPECT_EQ(pic->Alt, QStringLiteral("A"));
  EXPECT_EQ(pic->Hint, QStringLiteral("T"));
}

TEST(HtmlImport, PicturesOnlyFromInsideTheBasePath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkdir(QStringLiteral("page"));
  const QString page = dir.filePath(QStringLiteral("page"));
  // Both files are written with the same valid picture, so a picture that does not load from
  // outside was refused and not merely missing or unreadable.
  for (const QString& path : {page + QStringLiteral("/pic.png"), dir.filePath(QStringLiteral("outside.png"))}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PngBytes(8, 4));
  }
  // A picture that may not be loaded still becomes an item, holding the style's invalid picture.
  // Comparing with these bytes is how the cases tell a refusal from a load.
  const QByteArray invalid = TZVStyle().InvalidPicture()->Data();
  const QString outsideUrl = QStringLiteral("file://") + dir.filePath(QStringLiteral("outside.png"));
  const QString insideUrl = QStringLiteral("file://") + page + QStringLiteral("/pic.png");
  // Relative names, file URLs and percent-encoded names are resolved before the check against the
  // base, so "pic%2Epng" loads. Climbing out with "..", an absolute path elsewhere, a web address
  // and an empty base are all refused.
  const struct {
    QString Src;
    QString Base;
    bool Loads;
  } cases[] = {
      {QStringLiteral("pic.png"), page, true},         {insideUrl, page, true},
      {QStringLiteral("pic%2Epng"), page, true},       {outsideUrl, page, false},
      {QStringLiteral("../outside.png"), page, false}, {dir.filePath(QStringLiteral("outside.png")), page, false},
      {QStringLiteral("pic.png"), QString(), false},   {QStringLiteral("http://127.0.0.1:9/pic.png"), page, false},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QStringLiteral("<img src='%1' width=16>").arg(c.Src), c.Base);
    const auto pics = doc.Items<TZVGraphicItemInfo>();
    ASSERT_EQ(pics.size(), 1u) << c.Src.toStdString();
    TZVGraphic* g = pics[0]->Image();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Data() != invalid, c.Loads) << c.Src.toStdString();
    if (c.Loads) {
      EXPECT_EQ(pics[0]->ImageWidth, 16);
      // Only the width is stated: 16 for a picture of 8 by 4 gives a height of 16 * 4 / 8 = 8.
      EXPECT_EQ(pics[0]->ImageHeight, 8);  // the proportions kept
    }
  }
}

// A "data:" picture is decoded; one that is not Base64 is left out with a warning (the page itself
// held it, so no invalid-picture image stands for it); a missing file still gets that image.
TEST(HtmlImport, DataUrlsDecodeOrAreLeftOutWithAWarning) {
  const QByteArray png = PngBytes(6, 2);
  const QString good = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  QString spaced = good;
  // The prefix is 22 characters long, so position 40 falls inside the Base64 text; white space
  // there must be ignored.
  spaced.insert(40, QStringLiteral(" \n\t"));
  // Failing takes several forms: a character outside the Base64 alphabet, a missing comma, and
  // valid Base64 that is not a picture. The scheme is matched without regard to case.
  const struct {
    QString Src;
    bool Decodes;
  } cases[] = {{good, true},
               {spaced, true},
               {good + u'*', false},
               {QStringLiteral("data:image/png;base64"), false},
               {QStringLiteral("data:image/png;base64,AAAA"), false},
               {QStringLiteral("DATA:image/png;base64,") + QString::fromLatin1(png.toBase64()), true}};
  for (const auto& c : cases) {
    TImportDoc doc;
    doc.Import(QStringLiteral("<p>a<img src=\"%1\">b</p>").arg(c.Src));
    const auto pics = doc.Items<TZVGraphicItemInfo>();
    // A picture that is left out leaves no gap: the text on both sides stays in one paragraph as
    // "ab".
    EXPECT_EQ(Paragraphs(doc.Data).join(u';'), c.Decodes ? QStringLiteral("a[pic]b") : QStringLiteral("ab"))
        << c.Src.left(60).toStdString();
    if (c.Decodes) {
      ASSERT_EQ(pics.size(), 1u);
      // The stored bytes equal the ones embedded in the page, so the picture is kept as it came
      // and not encoded again.
      EXPECT_EQ(pics[0]->Image()->Data(), png);
      EXPECT_TRUE(doc.Importer.Warnings.IsEmpty());
    } else {
      EXPECT_TRUE(pics.empty()) << c.Src.left(60).toStdString();
      EXPECT_TRUE(doc.Importer.Warnings.ToLines().join(u'\n').contains(QLatin1String("could not be read")))
          << c.Src.left(60).toStdString();
    }
  }
  const QByteArray invalid = TZVStyle().InvalidPicture()->Data();
  TImportDoc missing;
  missing.Import(QStringLiteral("<img src=\"nowhere.png\">"));
  const auto pics = missing.Items<TZVGraphicItemInfo>();
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0]->Image()->Data(), invalid);
}

TEST(HtmlImport, ClipboardFormsOffsetsAndTheSingleCellWrapper) {
  const QByteArray fragment = "<html><body><table><tr><td><b>inside</b> text</td></tr></table></body></html>";
  {
    TImportDoc doc;
    doc.Importer.ImportClipboardData(CfHtml(fragment), doc.Target, nullptr);
    // A fragment that is just a table of one cell is taken as the cell's content, so pasting it
    // does not produce a table.
    EXPECT_EQ(Paragraphs(doc.Data), QStringList{QStringLiteral("inside text")});
    EXPECT_TRUE(doc.Items<TZVTableItemInfo>().empty());
  }
  {
    // Plain HTML, UTF-16 with a byte-order mark, read whole.
    TImportDoc doc;
    const QString text = QStringLiteral("<p>caf\u00e9</p>");
    // The mark FF FE announces little-endian units, and the text is appended in the byte order of
    // the machine. The length is given in bytes, two per unit, without the terminating null.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    doc.Importer.ImportClipboardData(utf16, doc.Target, nullptr);
    EXPECT_EQ(Paragraphs(doc.Data), QStringList{QStringLiteral("caf\u00e9")});
  }
  const QByteArray good = CfHtml(fragment);
  // The offsets come from outside and must be checked before they are used to cut the data: an end
  // one byte past the data, a start behind the end and a missing field are each refused.
  const struct {
    const char* Name;
    QByteArray Data;
  } refused[] = {
      {"end beyond the data", CfHtml(fragment, -1, good.size() + 1)},
      {"start after end", CfHtml(fragment, 200, 100)},
      {"no EndHTML", QByteArray("Version:0.9\r\nStartHTML:10\r\n<p>x</p>")},
  };
  for (const auto& c : refused) {
    TImportDoc doc;
    doc.Import(QStringLiteral("<p>kept</p>"));
    EXPECT_THROW(doc.Importer.ImportClipboardData(c.Data, doc.Target, nullptr), vlx::rtl::EAbort) << c.Name;
    // The refusal has to come before the document is cleared, so the earlier content is still
    // there after the exception.
    EXPECT_EQ(Paragraphs(doc.Data), QStringList{QStringLiteral("kept")}) << c.Name;
  }
  // Negative offsets fall back to the fragment pair.
  TImportDoc doc;
  QByteArray negative = CfHtml(fragment);
  negative.replace("StartHTML:0000000000", "StartHTML:-000000001").replace("EndHTML:0000000000", "EndHTML:-000000001");
  const qsizetype start = negative.indexOf("<html>");
  negative.replace(negative.indexOf("StartFragment:") + 14, 10, QByteArray::number(start).rightJustified(10, '0'));
  negative.replace(negative.indexOf("EndFragment:") + 12, 10,
                   QByteArray::number(start + fragment.size()).rightJustified(10, '0'));
  doc.Importer.ImportClipboardData(negative, doc.Target, nullptr);
  EXPECT_EQ(Paragraphs(doc.Data), QStringList{QStringLiteral("inside text")});
}

TEST(HtmlImport, ClipboardSourceUrlIsTheBasePathAndTheServerRootIsStripped) {
  QTemporaryDir dir;
  {
    QFile f(dir.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PngBytes(3, 3));
  }
  const QByteArray invalid = TZVStyle().InvalidPicture()->Data();
  // The source names a page, and its folder becomes the base. A leading slash means the server's
  // root, which a local folder does not have, so it is stripped and both forms find the file
  // beside the page.
  for (const QByteArray& src : {QByteArray("pic.png"), QByteArray("/pic.png")}) {
    TImportDoc doc;
    const QByteArray source = "file://" + dir.filePath(QStringLiteral("page.html")).toUtf8();
    doc.Importer.ImportClipboardData(CfHtml("<img src='" + src + "'>", -1, -1, source), doc.Target, nullptr);
    const auto pics = doc.Items<TZVGraphicItemInfo>();
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_NE(pics[0]->Image()->Data(), invalid) << src.constData();
  }
  // Without a source every file is refused.
  TImportDoc doc;
  doc.Importer.ImportClipboardData(CfHtml("<img src='" + dir.filePath(QStringLiteral("pic.png")).toUtf8() + "'>"),
                                   doc.Target, nullptr);
  ASSERT_EQ(doc.Items<TZVGraphicItemInfo>().size(), 1u);
  EXPECT_EQ(doc.Items<TZVGraphicItemInfo>()[0]->Image()->Data(), invalid);
}

TEST(HtmlImport, FullFileNames) {
  TZVHTMLViewImporter importer;
  // Outside an import the base path is empty.
  EXPECT_EQ(importer.GetFullFileName(QStringLiteral("a.png")), QStringLiteral("a.png"));
  // A base with or without a trailing slash gives one slash between the parts, and backslashes in
  // a name are turned round. Anchors, web addresses, drive paths and data URLs pass unchanged. A
  // name from the root is joined to the host without the base's folder, and a file URL with a
  // drive letter loses the slash before it.
  const struct {
    const char* Base;
    const char* Name;
    const char* Expected;
  } cases[] = {
      {"/home/u/docs", "a.png", "/home/u/docs/a.png"},
      {"/home/u/docs/", "sub\\a.png", "/home/u/docs/sub/a.png"},
      {"/home/u/docs", "#top", "#top"},
      {"/home/u/docs", "http://x.org/a.png", "http://x.org/a.png"},
      {"/home/u/docs", "c:\\a.png", "c:\\a.png"},
      {"/home/u/docs", "DATA:image/png;base64,AA", "DATA:image/png;base64,AA"},
      {"http://host.org/dir/", "/root.png", "http://host.org/root.png"},
      {"file:///home/u/docs", "a.png", "/home/u/docs/a.png"},
      {"file:///c:/docs", "a.png", "c:/docs/a.png"},
  };
  for (const auto& c : cases) {
    TImportDoc doc;
    QString seen;
    // The event receives the resolved name before anything is loaded, which lets the test observe
    // the result without real files. Returning no graphic means the handler supplies none.
    doc.Data.RootEvents()->OnImportPicture = [&](const QString& aLocation, int, int, bool&) {
      seen = aLocation;
      return std::unique_ptr<TZVGraphic>();
    };
    doc.Import(QStringLiteral("<img src='%1'>").arg(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Base));
    EXPECT_EQ(seen, QString::fromUtf8(c.Expected)) << c.Base << " " << c.Name;
  }
}

TEST(HtmlImport, DeepNestingImportsEveryText) {
  QString html;
  const int depth = 10000;
  // The digits cycle from 0 to 9, so text that is lost, repeated or out of order changes the
  // joined string.
  for (int i = 0; i < depth; ++i) html += QStringLiteral("<div>%1").arg(i % 10);
  for (int i = 0; i < depth; ++i) html += QStringLiteral("</div>");
  TImportDoc doc;
  doc.Import(html);
  // Blocks below the limit become lines of their last allowed ancestor; every text stays, in order.
  QString expected;
  for (int i = 0; i < depth; ++i) expected += QString::number(i % 10);
  // Only the texts and their order are compared. Where the paragraphs end depends on the nesting
  // limit, so paragraphs are joined with nothing between them and the line breaks removed.
  EXPECT_EQ(Paragraphs(doc.Data).join(QString()).remove(u'|'), expected);
  // Tables nested as deep stay within the depth the stored form reads back.
  QString tables;
  for (int i = 0; i < 100; ++i) tables += QStringLiteral("<table><tr><td>%1").arg(i % 10);
  TImportDoc nested;
  nested.Import(tables);
  // Counts the cells entered on the way down: each round looks for the first table in the current
  // data and moves into its top left cell, ending at a cell without a table.
  int levels = 0;
  TCustomZVData* data = &nested.Data;
  while (data) {
    TCustomZVData* next = nullptr;
    for (int i = 0; i < data->ItemCount() && !next; ++i)
      if (auto* t = dynamic_cast<TZVTableItemInfo*>(data->GetItem(i))) next = t->Cells(0, 0);
    data = next;
    if (data) ++levels;
  }
  // The lower bound shows that tables are still nested and not flattened altogether; the upper one
  // keeps the document within what a later read accepts.
  EXPECT_GT(levels, 10);
  EXPECT_LT(levels, vlx::rtl::ReadLimits().MaxDocumentNesting);
  // Both cuts are warnings of the import.
  EXPECT_TRUE(doc.Importer.Warnings.ToLines().join(u'\n').contains(QLatin1String("were left out")))
      << doc.Importer.Warnings.ToLines().join(u'\n').toStdString();
  EXPECT_TRUE(nested.Importer.Warnings.ToLines().join(u'\n').contains(QLatin1String("Tables nested deeper than")))
      << nested.Importer.Warnings.ToLines().join(u'\n').toStdString();
  // A small ordinary page gives no warnings, so the ones above do come from the cuts.
  TImportDoc plain;
  plain.Import(QStringLiteral("<p>a</p><table><tr><td>b</td></tr></table>"));
  EXPECT_TRUE(plain.Importer.Warnings.IsEmpty());
}

TEST(HtmlImport, TheRegistryReadsHtml) {
  TZVStyle sheet;
  TZVRootData data(&sheet);
  vlx::rtl::TBytesStream in(QByteArray("<h1>T</h1><p>para</p>"));
  vlx::rtl::TReadWarnings warnings;
  TZVFormatRegistry::Global().Read(in, {&sheet, &data, &data}, TZVHtmlReadOptions{}, warnings);
  EXPECT_EQ(Paragraphs(data), (QStringList{QStringLiteral("T"), QStringLiteral("para")}));
  EXPECT_TRUE(warnings.IsEmpty());
  // The import's cuts are the read's warnings.
  QByteArray tables;
  for (int i = 0; i < 100; ++i) tables += "<table><tr><td>x";
  vlx::rtl::TBytesStream deep(tables);
  // The same warnings object is passed again; it was checked to be empty just before, so the
  // message found next comes from this read.
  TZVFormatRegistry::Global().Read(deep, {&sheet, &data, &data}, TZVHtmlReadOptions{}, warnings);
  EXPECT_TRUE(warnings.ToLines().join(u'\n').contains(QLatin1String("Tables nested deeper than")))
      << warnings.ToLines().join(u'\n').toStdString();
  // The start is computed as the header's 105 bytes while the end is set to 10, so the start lies
  // behind the end and the data is refused. The exception has to pass through the registry
  // unchanged.
  vlx::rtl::TBytesStream clip(CfHtml("<p>c</p>", -1, 10));
  EXPECT_THROW(TZVFormatRegistry::Global().Read(QStringLiteral("html"), clip, {&sheet, &data, &data}, warnings,
                                                {{QStringLiteral("clipboard"), QStringLiteral("1")}}),
               vlx::rtl::EAbort);
}

TEST(HtmlImport, ImportWithoutViewerAndTheClipboardWithoutOne) {
  TImportDoc doc;
  doc.Importer.HTMLViewer = nullptr;
  // Importing from a missing viewer is a wrong call and throws, while loading a file that cannot
  // be read just returns false, with or without a viewer.
  EXPECT_THROW(doc.Importer.ImportHtmlViewer(doc.Target, QString()), vlx::rtl::Exception);
  EXPECT_FALSE(doc.Importer.LoadFromFile(QStringLiteral("/nonexistent.html"), doc.Target));
  doc.Importer.HTMLViewer = &doc.Viewer;
  bool useSelection = true;
  EXPECT_FALSE(doc.Importer.LoadFromClipboard(doc.Target, useSelection));  // headless: no clipboard
  EXPECT_FALSE(doc.Importer.LoadFromFile(QStringLiteral("/nonexistent.html"), doc.Target));
}

TEST(HtmlImport, AppendKeepsTheContentAndTheFileTakesItsFolder) {
  TImportDoc doc;
  doc.Import(QStringLiteral("<body style='margin:9px'><p>first</p></body>"));
  // The viewer is loaded by hand because the fixture's Import would replace the first page instead
  // of adding to it.
  doc.Viewer.LoadFromString(QStringLiteral("<body style='margin:1px' bgcolor=red><p>second</p></body>"));
  doc.Importer.AppendHtmlViewer(nullptr, doc.Target, QString());
  EXPECT_EQ(Paragraphs(doc.Data), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_EQ(doc.Target.LeftMargin, 9);  // the page set-up stays the first page's
  EXPECT_NE(doc.Sheet.Color, 0x0000FF);
  QTemporaryDir dir;
  {
    // The inner block matters: both files are closed when it ends, so their content is on disk
    // before the page is loaded below.
    QFile png(dir.filePath(QStringLiteral("p.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(PngBytes(2, 2));
    QFile page(dir.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>file <img src=p.png></p>");
  }
  // The page names its picture relative to itself, and no base is passed, so it loads only because
  // the page's own folder is taken as the base.
  EXPECT_TRUE(doc.Importer.LoadFromFile(dir.filePath(QStringLiteral("page.html")), doc.Target));
  const auto pics = doc.Items<TZVGraphicItemInfo>();
  ASSERT_EQ(pics.size(), 1u);
  EXPECT_EQ(pics[0]->Image()->Width(), 2);
  // The base path lasts only as long as the import, so a name asked for afterwards comes back as
  // given and is not resolved against the last page's folder.
  EXPECT_EQ(doc.Importer.GetFullFileName(QStringLiteral("x.png")), QStringLiteral("x.png"));  // cleared after
}
