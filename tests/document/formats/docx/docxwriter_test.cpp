// The DOCX package writer over documents built through the model: the entries and their order,
// the document body, bookmarks and links with the package's bookmark map, numbering, image-list
// images shared by parts, headers, footers and notes, and failed saves.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "document/formats/docx/docxsavingdata.h"
#include "document/formats/docx/docxwriter.h"
#include "document/formats/rtf/rtfwriter.h"
#include "document/formats/zip/zippacker.h"
#include "document/model/zvcodepages.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvitems.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvnote.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtable.h"
#include "document/model/zvtextstyles.h"
#include "tests/document/formats/docx/docxtestpackage.h"
#include "tests/document/formats/selection_doc.h"

using namespace vlx::model;
using namespace vlx::formats;
using vlx::formats::testing::SaveDocXPackage;
using vlx::formats::testing::TDocXPackage;

namespace {

// Builds documents through the model, saves them as complete packages and checks the entries,
// their order and the markup inside. Most tests follow one path: fill a TWriterDoc, call
// SaveDocXPackage, parse each XML part and then search the body or another part for fragments.
// Table-driven cases cover body markup and selections; separate tests cover what spans several
// parts, such as numbering, shared images, bookmark ids, headers and notes. The saves use a fixed
// clock, so whole packages can be compared. Failed saves are checked for leaving the target as it
// was.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Sheet comes before Data because Data points to it. The default options write no headers or
// footers; the tests that need them add 0x400.
struct TWriterDoc {
  TZVStyle Sheet;
  TZVRootData Data{&Sheet};
  explicit TWriterDoc(unsigned aOptions = 0x1E) { Data.RootProperties()->RTFOptions = RTFOptionsFromInt(aOptions); }
};

// The body of word/document.xml, between <w:body> and </w:body>.
QByteArray Body(const TDocXPackage& p) {
  const QByteArray doc = p.Part("word/document.xml");
  const qsizetype start = doc.indexOf("<w:body>");
  const qsizetype end = doc.lastIndexOf("</w:body>");
  // 8 is the length of "<w:body>". A document without a body gives a marker text, so that it can't
  // pass for one whose body is empty.
  return start < 0 || end < 0 ? QByteArray("<no body>") : doc.mid(start + 8, end - start - 8);
}

// Media entries are skipped, as only .xml and .rels entries hold XML.
void ExpectWellFormedParts(const TDocXPackage& p) {
  for (const QByteArray& name : p.Names) {
    if (!name.endsWith(".xml") && !name.endsWith(".rels")) continue;
    const QByteArray xml = p.Part(name);
    EXPECT_TRUE(xml.startsWith(kDeclaration)) << name.constData();
    // The single line break is the one in the declaration, so no text of the document may bring in
    // another.
    EXPECT_EQ(xml.count("\n"), 1) << name.constData();
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << name.constData() << ": " << reader.errorString().toStdString() << "\n"
                                    << xml.constData();
  }
}

std::unique_ptr<TZVGraphic> Png(int aWidth, int aHeight, Qt::GlobalColor aColor) {
  return vlx::formats::testing::DocXTestPicture(aWidth, aHeight, aColor);
}

// Five pictures of 4 x 4, where number 3 is blue and the others are red. A count of 5 makes index
// 9 an index outside the list, which one of the tests uses.
class TImages : public IZVImageList {
 public:
  int Tag() const override { return 1; }
  int Count() const override { return 5; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  QImage Image(int aIndex) const override {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(aIndex == 3 ? Qt::blue : Qt::red);
    return image;
  }
};

TEST(DocXWriter, HelloGivesTheSevenEntriesInOrder) {
  TWriterDoc d;
  d.Data.AddNL(QStringLiteral("Hello"), 0, 0);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  // ZIP's local file header signature, followed by the version, flags and method fields; method 8
  // means that the entry is deflated.
  EXPECT_EQ(p.Bytes.left(10).toHex(' '), "50 4b 03 04 14 00 00 00 08 00");
  // Settings come first, then the document; the relationship parts and the content types, which
  // list the other parts, come last.
  EXPECT_EQ(p.Names,
            (QList<QByteArray>{"word/settings.xml", "word/document.xml", "word/fontTable.xml", "word/styles.xml",
                               "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
  ExpectWellFormedParts(p);
  // Text style 0 and paragraph style 0 don't differ from the defaults, so neither the run nor the
  // paragraph has properties.
  EXPECT_EQ(Body(p), "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
  EXPECT_TRUE(p.Part("word/styles.xml")
                  .endsWith("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"
                            "<w:qFormat/></w:style></w:styles>"));
  // The body follows the root's start tag directly, which also shows that no background was
  // written.
  EXPECT_TRUE(p.Part("word/document.xml").contains(" mc:Ignorable=\"wp14\"><w:body>"));
  // The same document and clock give the same bytes.
  EXPECT_EQ(SaveDocXPackage(d.Data).Bytes, p.Bytes);
}

TEST(DocXWriter, EmptyDocumentAndBackground) {
  TWriterDoc d;
  TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  // No items means no content at all, not even an empty paragraph or section properties.
  EXPECT_EQ(Body(p), QByteArray());
  EXPECT_FALSE(p.Part("word/settings.xml").contains("displayBackgroundShape"));
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  // A background needs both parts: the document holds the colour, and settings hold the switch
  // that makes it show.
  p = SaveDocXPackage(d.Data, clRed);
  EXPECT_TRUE(p.Part("word/document.xml").contains("<w:background w:color=\"FF0000\"/><w:body>"));
  EXPECT_TRUE(p.Part("word/settings.xml").contains("<w:displayBackgroundShape/>"));
  ExpectWellFormedParts(p);
}

// One document and what its body must and must not contain. Build fills a fresh document; Lacks
// may be omitted. Name becomes part of the test's name, so it has to be unique and consist of
// letters and digits.
struct TBodyCase {
  const char* Name;
  std::function<void(TWriterDoc&)> Build;
  QList<QByteArray> Contains;
  QList<QByteArray> Lacks{};
};

// In these cases AddNL takes the text, a text style, a paragraph style and sometimes a link
// target. A paragraph style of -1 continues the current paragraph.
const TBodyCase kBodyCases[] = {
    {"PageBreakBeforeALaterParagraphOnly",
     [](TWriterDoc& d) {
       d.Data.AddNL(QStringLiteral("one"), 0, 0);
       d.Data.AddNL(QStringLiteral("two"), 0, 0);
       // Both items ask for a page break, but the one before the very first paragraph is dropped.
       // The other becomes a paragraph of its own, placed before "two".
       d.Data.SetPageBreaksBeforeItems(0, true);
       d.Data.SetPageBreaksBeforeItems(1, true);
     },
     {"<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p><w:r><w:t>two"},
     {"</w:r></w:p><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p><w:r><w:t>one"}},
    {"SpacesTabAndLineFeedInText",
     [](TWriterDoc& d) {
       d.Data.AddNL(QStringLiteral("x"), 0, 0);
       // The tab is kept and the line feed becomes a question mark. The spaces at both ends call
       // for xml:space, because a reader may otherwise drop them.
       d.Data.SetItemTextW(0, QStringLiteral(" a\tb\nc "));
     },
     {"<w:t xml:space=\"preserve\"> a\tb?c </w:t>"}},
    {"OneHyperlinkOverThreeRuns",
     [](TWriterDoc& d) {
       // Neighbouring items with the same target share one hyperlink element and one relationship,
       // however many runs they need.
       d.Data.AddNL(QStringLiteral("a"), 4, 0, QStringLiteral("http://x.org/"));
       d.Data.AddNL(QStringLiteral("b"), 4, -1, QStringLiteral("http://x.org/"));
       d.Data.AddNL(QStringLiteral("c"), 4, -1, QStringLiteral("http://x.org/"));
     },
     {"<w:p><w:hyperlink r:id=\"hrId1\"><w:r>"},
     {"hrId2", "</w:hyperlink><w:hyperlink"}},
    {"TwoBookmarksOfOneAddressTwoLinks",
     [](TWriterDoc& d) {
       // The address is the same but the bookmark differs. The anchor belongs to the hyperlink
       // element, so the two can't be joined and each gets its own relationship.
       d.Data.AddNL(QStringLiteral("a"), 4, 0, QStringLiteral("http://x.org/#p1"));
       d.Data.AddNL(QStringLiteral("b"), 4, -1, QStringLiteral("http://x.org/#p2"));
     },
     {"<w:hyperlink r:id=\"hrId1\" w:anchor=\"p1\">", "</w:hyperlink><w:hyperlink r:id=\"hrId2\" w:anchor=\"p2\">"}},
    {"LinkAnchorIsTheCheckpointsBookmark",
     [](TWriterDoc& d) {
       // Bookmark names can't keep the hyphen, so "a-b" is written as a_b. That takes the name of
       // the second checkpoint, whose bookmark becomes a_b1.
       d.Data.AddNamedCheckpoint(QStringLiteral("a-b"));
       d.Data.AddNL(QStringLiteral("target"), 0, 0);
       d.Data.AddNamedCheckpoint(QStringLiteral("a_b"));
       d.Data.AddNL(QStringLiteral("other"), 0, 0);
       // The links are resolved through the same renaming: "#a-b" leads to a_b and "#a_b" to a_b1.
       // If the target's text were used as it stands, the second link would jump to the first
       // bookmark. Links inside the document need no relationship.
       d.Data.AddNL(QStringLiteral("to a-b"), 4, 0, QStringLiteral("#a-b"));
       d.Data.AddNL(QStringLiteral("to a_b"), 4, 0, QStringLiteral("#a_b"));
     },
     {"<w:bookmarkStart w:id=\"0\" w:name=\"a_b\"/><w:bookmarkEnd w:id=\"0\"/>",
      "<w:bookmarkStart w:id=\"1\" w:name=\"a_b1\"/><w:bookmarkEnd w:id=\"1\"/>", "<w:hyperlink w:anchor=\"a_b\">",
      "<w:hyperlink w:anchor=\"a_b1\">"},
     {"w:anchor=\"a-b\"", "r:id=\"hrId"}},
    {"UnnamedCheckpointWritesNothing",
     [](TWriterDoc& d) {
       // A checkpoint with a tag but no name gives no bookmark and uses up no id, so the named one
       // still gets 0.
       d.Data.AddCheckpointTag(QStringLiteral("tag only"));
       d.Data.AddNL(QStringLiteral("x"), 0, 0);
       d.Data.AddNamedCheckpoint(QStringLiteral("named"));
       d.Data.AddNL(QStringLiteral("y"), 0, 0);
     },
     {"<w:bookmarkStart w:id=\"0\" w:name=\"named\"/>"},
     {"w:id=\"1\""}},
    {"DrivePathGetsFileScheme",
     [](TWriterDoc& d) { d.Data.AddNL(QStringLiteral("doc"), 4, 0, QStringLiteral("C:\\docs\\f.doc")); },
     {"<w:hyperlink r:id=\"hrId1\">"}},
    {"BothClearOptionsAtAParagraphStart",
     [](TWriterDoc& d) {
       d.Data.AddNL(QStringLiteral("x"), 0, 0);
       // Left and right together give one break with clear="all", not two. Its run has size 1,
       // half a point, so the break adds hardly any height.
       d.Data.SetClearLeft(0, true);
       d.Data.SetClearRight(0, true);
     },
     {"<w:p><w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr><w:br w:type=\"textWrapping\" w:clear=\"all\"/></w:r><w:r>"}},
    {"SymbolCharsetOneSymPerUnit",
     [](TWriterDoc& d) {
       // Text in a symbol charset is written as one w:sym per character with its code in four hex
       // digits: "a" is 0061. The font goes into each w:sym, so the run's properties don't name it
       // and there is no w:t.
       d.Sheet.TextStyles()[1].SetFontName(QStringLiteral("Symbol"));
       d.Sheet.TextStyles()[1].SetCharset(SYMBOL_CHARSET);
       d.Data.AddNL(QStringLiteral("ab"), 1, 0);
     },
     {"<w:sym w:font=\"Symbol\" w:char=\"0061\"/><w:sym w:font=\"Symbol\" w:char=\"0062\"/></w:r>"},
     {"w:ascii=\"Symbol\"", "<w:t>"}},
    {"DocXCodeIsWrittenRaw",
     [](TWriterDoc& d) {
       // Text with this option goes into the paragraph unescaped and without a run around it, so
       // it must be complete markup that may stand there.
       d.Sheet.TextStyles()[1].SetOptions(TZVTextOptions{TZVTextOption::zvteoDocXCode});
       d.Data.AddNL(QStringLiteral("<w:r><w:t>raw</w:t></w:r>"), 1, 0);
     },
     {"<w:p><w:r><w:t>raw</w:t></w:r></w:p>"},
     {"&lt;"}},
    {"HTMLCodeGivesAnEmptyRun",
     [](TWriterDoc& d) {
       // HTML has no meaning in this format: the text is dropped and only its run remains.
       d.Sheet.TextStyles()[1].SetOptions(TZVTextOptions{TZVTextOption::zvteoHTMLCode});
       d.Data.AddNL(QStringLiteral("<b>html</b>"), 1, 0);
     },
     {"<w:p><w:r>"},
     {"html"}},
    {"NestedTableInACellEndsWithAParagraph",
     [](TWriterDoc& d) {
       auto outer = std::make_unique<TZVTableItemInfo>(1, 1, &d.Data);
       // cell belongs to outer and stays valid after outer is moved into the document, as the move
       // passes on ownership and not the object.
       TCustomZVData* cell = outer->Cells(0, 0)->GetZVData();
       auto inner = std::make_unique<TZVTableItemInfo>(1, 1, cell);
       inner->Cells(0, 0)->GetZVData()->AddNL(QStringLiteral("in"), 0, 0);
       // A table cell must end with a paragraph. The inner table is the last item here, so an
       // empty paragraph has to follow it.
       cell->AddItem(QString(), std::move(inner));
       d.Data.AddItem(QString(), std::move(outer));
     },
     {"<w:t>in</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc>"}},
    {"TwoTablesInARowStayTwo",
     [](TWriterDoc& d) {
       // Two tables with nothing between them would be read as one, so an empty paragraph
       // separates them.
       for (int t = 0; t < 2; ++t) {
         auto table = std::make_unique<TZVTableItemInfo>(1, 1, &d.Data);
         table->Cells(0, 0)->GetZVData()->AddNL(QStringLiteral("t%1").arg(t), 0, 0);
         d.Data.AddItem(QString(), std::move(table));
       }
       // Paragraph style -1 can't continue a table, so the text starts a new paragraph. That
       // paragraph already follows the second table, and no empty one is added.
       d.Data.AddNL(QStringLiteral("after"), 0, -1);
     },
     {"</w:tbl><w:p/><w:tbl>", "</w:tbl><w:p><w:r><w:t>after</w:t>"}},
    {"CodeParagraphKeepsSpacesAndLines",
     [](TWriterDoc& d) {
       TParaInfo& code = d.Sheet.ParaStyles().Add();
       // This becomes paragraph style 2, used by both lines below. The option must not show up as
       // wordWrap in the markup.
       code.SetOptions({TZVParaOption::zvpaoNoWrap});
       d.Sheet.TextStyles()[1].SetFontName(QStringLiteral("Courier New"));
       d.Data.AddNL(QStringLiteral("int main() {"), 1, 2);
       d.Data.AddNL(QStringLiteral("    return  0;"), 1, 2);
       // Makes the second item a new line of the same paragraph: it is written as w:br, not as a
       // second w:p. Its leading spaces then need xml:space to survive.
       d.Data.GetItem(1)->SetBR(true);
     },
     {"<w:t>int main() {</w:t></w:r><w:r><w:br/></w:r><w:r>", "w:ascii=\"Courier New\"",
      "<w:t xml:space=\"preserve\">    return  0;</w:t>"},
     {"wordWrap", "<w:p><w:r><w:t xml:space"}},
    {"SheetStylesWhenTheSheetHasNoTemplates",
     [](TWriterDoc& d) {
       // The same fallback as in the styles part: without templates, items refer to the sheet's
       // styles as t0, t1 and p1. The run and paragraph repeat the formatting of the style as
       // well. Paragraph style 0 is the default and isn't named.
       d.Data.RootProperties()->UseStyleTemplates = true;
       d.Sheet.StyleTemplates().Clear();
       d.Data.AddNL(QStringLiteral("plain"), 0, 0);
       d.Data.AddNL(QStringLiteral("centred"), 1, 1);
     },
     {"<w:p><w:r><w:rPr><w:rStyle w:val=\"t0\"/></w:rPr><w:t>plain</w:t>",
      "<w:p><w:pPr><w:pStyle w:val=\"p1\"/><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:rStyle "
      "w:val=\"t1\"/><w:b/><w:bCs/><w:color w:val=\"0000FF\"/></w:rPr><w:t>centred</w:t>"},
     {"w:pStyle w:val=\"0\""}},
    {"RightToLeftParagraph",
     [](TWriterDoc& d) {
       // In a right-to-left paragraph left and right in w:jc change places, so the default
       // alignment is written as right. The paragraph after it shows that the direction doesn't
       // carry over.
       d.Sheet.ParaStyles().Add().SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
       d.Data.AddNL(QString::fromUtf8("مرحبا"), 0, 2);
       d.Data.AddNL(QStringLiteral("left"), 0, 0);
     },
     {"<w:p><w:pPr><w:jc w:val=\"right\"/><w:bidi/></w:pPr><w:r><w:t>" + QString::fromUtf8("مرحبا").toUtf8() + "</w:t>",
      "<w:p><w:r><w:t>left</w:t>"}},
    // The page's right is a right-to-left paragraph's start.
    {"RightToLeftParagraphAtTheRight",
     [](TWriterDoc& d) {
       TParaInfo& rtl = d.Sheet.ParaStyles().Add();
       rtl.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
       rtl.SetAlignment(TZVAlignment::zvaRight);
       d.Data.AddNL(QString::fromUtf8("مرحبا"), 0, 2);
     },
     {"<w:p><w:pPr><w:jc w:val=\"left\"/><w:bidi/></w:pPr>"}},
};

// googletest prints a parameter through this function; without it a failure would show the raw
// bytes of the structure.
void PrintTo(const TBodyCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class DocXBody : public ::testing::TestWithParam<TBodyCase> {};

// Runs once for each entry of the table. If the save fails, the ASSERT stops the case before the
// fragments are searched for.
TEST_P(DocXBody, WritesTheExpectedMarkup) {
  TWriterDoc d;
  GetParam().Build(d);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  const QByteArray body = Body(p);
  for (const QByteArray& s : GetParam().Contains)
    EXPECT_TRUE(body.contains(s)) << s.constData() << "\n" << body.constData();
  for (const QByteArray& s : GetParam().Lacks)
    EXPECT_FALSE(body.contains(s)) << s.constData() << "\n" << body.constData();
}

// Names each test after its case, where googletest would otherwise use the index.
INSTANTIATE_TEST_SUITE_P(Cases, DocXBody, ::testing::ValuesIn(kBodyCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

// The part behind "#" is left to the anchor in the body, so both relationships have the same
// target and differ only in id.
TEST(DocXWriter, HyperlinkRelationships) {
  TWriterDoc d;
  d.Data.AddNL(QStringLiteral("a"), 4, 0, QStringLiteral("http://x.org/#p1"));
  d.Data.AddNL(QStringLiteral("b"), 4, -1, QStringLiteral("http://x.org/#p2"));
  d.Data.AddNL(QStringLiteral("doc"), 4, 0, QStringLiteral("C:\\docs\\my f.doc"));
  const QByteArray rels = SaveDocXPackage(d.Data).Part("word/_rels/document.xml.rels");
  const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  EXPECT_TRUE(rels.contains("<Relationship Id=\"hrId1\" Type=\"" + type +
                            "\" Target=\"http://x.org/\" TargetMode=\"External\"/><Relationship Id=\"hrId2\" Type=\"" +
                            type + "\" Target=\"http://x.org/\" TargetMode=\"External\"/>"))
      << rels.constData();
  EXPECT_TRUE(rels.contains("Target=\"file:///C:\\docs\\my%20f.doc\" TargetMode=\"External\"/>")) << rels.constData();
}

// A sheet with two list styles: list 0 decimal ("%0:s." gives "%1."), list 1 a bullet.
struct TWriterListDoc : TWriterDoc {
  TWriterListDoc() {
    TZVListLevel& decimal = Sheet.ListStyles().Add().AddLevel();
    decimal.ListType = TZVListType::zvlstDecimal;
    decimal.FormatString = QStringLiteral("%0:s.");
    // A new level is a bullet unless its type is set, so list 1 needs nothing more.
    Sheet.ListStyles().Add().AddLevel();
  }
  // Adds a paragraph and gives it a marker of level 0 in list aList. The marker goes to the last
  // item, so the text must be added first. The numbering test shows that aStartFrom takes effect
  // only together with aReset.
  void AddItem(const QString& aText, int aList, bool aReset, int aStartFrom = 1) {
    Data.AddNL(aText, 0, 0);
    Data.SetListMarkerInfo(Data.ItemCount() - 1, aList, 0, aStartFrom, 0, aReset);
  }
};

// Collects the numbering ids in the order of the paragraphs, repeated ones included. 16 is the
// length of the searched text, so the number runs from there to the next quote.
QList<int> NumIds(const QByteArray& aBody) {
  QList<int> ids;
  for (qsizetype at = aBody.indexOf("<w:numId w:val=\""); at >= 0; at = aBody.indexOf("<w:numId w:val=\"", at + 1))
    ids.append(aBody.mid(at + 16, aBody.indexOf('"', at + 16) - at - 16).toInt());
  return ids;
}

// "a" uses instance 1 of list 0. "b" restarts at 5 and gets instance 2, "c" doesn't restart and
// goes back to 1, "d" restarts at 3 and gets 3. The bullet belongs to list 1 and gets 4, with its
// restart ignored.
TEST(DocXNumbering, RestartingMarkersGetTheirOwnInstances) {
  TWriterListDoc d;
  d.AddItem(QStringLiteral("a"), 0, false);
  d.AddItem(QStringLiteral("b"), 0, true, 5);
  d.AddItem(QStringLiteral("c"), 0, false);
  d.AddItem(QStringLiteral("d"), 0, true, 3);
  d.AddItem(QStringLiteral("bullet"), 1, true, 7);  // a bullet level restarts nothing
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  EXPECT_EQ(NumIds(Body(p)), (QList<int>{1, 2, 1, 3, 4}));
  const QByteArray numbering = p.Part("word/numbering.xml");
  // Only the restarted instances 2 and 3 carry an override with their start value. Instances 1, 2
  // and 3 share definition 0; the bullet's instance 4 refers to definition 1.
  EXPECT_TRUE(numbering.endsWith(
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/>"
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num><w:num w:numId=\"3\">"
      "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"3\"/></w:lvlOverride></w:num>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"1\"/></w:num></w:numbering>"))
      << numbering.constData();
  // The model's "%0:s" counts levels from 0 and the file's "%1" from 1. A list with one level is
  // marked singleLevel.
  EXPECT_TRUE(
      numbering.contains("<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"
                         "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"));
  // The indents are the definition's, not the paragraph's.
  EXPECT_TRUE(Body(p).contains("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains("Id=\"rIdNm\""));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("<Override PartName=\"/word/numbering.xml\""));
  // Without picture bullets the numbering part refers to nothing and gets no relationship part.
  EXPECT_FALSE(p.Has("word/_rels/numbering.xml.rels"));
  EXPECT_LT(p.Names.indexOf("word/numbering.xml"), p.Names.indexOf("word/document.xml"));
}

// The part depends on the sheet's list styles, not on their use: this document has no marker, yet
// the part and its relationship are written.
TEST(DocXNumbering, ListStylesWithoutParagraphsStillGiveThePart) {
  TWriterListDoc d;
  d.Data.AddNL(QStringLiteral("plain"), 0, 0);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  EXPECT_TRUE(p.Has("word/numbering.xml"));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains("Id=\"rIdNm\""));
}

// Three levels of different types are given, and the definition must still have nine, numbered 0
// to 8.
TEST(DocXNumbering, LevelsAndLevelTexts) {
  TWriterDoc d;
  TZVListInfo& list = d.Sheet.ListStyles().Add();
  const TZVListType types[] = {TZVListType::zvlstDecimal, TZVListType::zvlstLowerRoman, TZVListType::zvlstBullet};
  for (int i = 0; i < 3; ++i) {
    TZVListLevel& level = list.AddLevel();
    level.ListType = types[i];
    // Level 0 shows its own number, level 1 both numbers, which become "%1.%2", and level 2 a
    // bullet whose character needs escaping.
    level.FormatString = i == 1 ? QStringLiteral("%0:s.%1:s") : i == 2 ? QStringLiteral("<") : QStringLiteral("%0:s.");
    // The levels get 10, 20 and 30. At 1440 / 96 = 15 twips per pixel the third has 30 * 15 = 450
    // on the left, and the hanging part is (30 - 5) * 15 = 375.
    level.LeftIndent = 10 * (i + 1);
    level.MarkerIndent = 5;
  }
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const QByteArray n = SaveDocXPackage(d.Data).Part("word/numbering.xml");
  EXPECT_EQ(n.count("<w:lvl "), 9);
  EXPECT_TRUE(n.contains("<w:multiLevelType w:val=\"hybridMultilevel\"/>"));
  EXPECT_TRUE(n.contains("<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.%2\"/>"));
  EXPECT_TRUE(n.contains("<w:lvl w:ilvl=\"2\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"&lt;\"/>"));
  // Levels 3 to 8 repeat the last level with their own number.
  EXPECT_TRUE(n.contains("<w:lvl w:ilvl=\"8\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"&lt;\"/>"));
  EXPECT_FALSE(n.contains("w:ilvl=\"9\""));
  // 30 units with 96 pixels per inch: 450 twips, hanging 25 units.
  EXPECT_TRUE(n.contains("<w:ind w:left=\"450\" w:hanging=\"375\"/><w:tab w:val=\"num\" w:pos=\"600\"/>"))
      << n.constData();
  // A level whose start was never set begins at 1.
  EXPECT_TRUE(n.contains("<w:start w:val=\"1\"/>"));
}

// A definition has room for nine levels, so the tenth picture of the first list must be neither
// defined nor stored. The second list has fewer levels than that, and its last one fills the rest.
TEST(DocXNumbering, PictureBulletsOnlyForTheLevelsDefinitionsUse) {
  TWriterDoc d;
  TZVListInfo& many = d.Sheet.ListStyles().Add();
  for (int i = 0; i < 10; ++i) {
    TZVListLevel& level = many.AddLevel();
    level.ListType = TZVListType::zvlstPicture;
    // The temporary owner deletes the picture at the end of this statement, so the pointer is good
    // only for the call itself.
    level.SetPicture(Png(3, 3, Qt::red).get());
  }
  TZVListInfo& two = d.Sheet.ListStyles().Add();
  for (int i = 0; i < 2; ++i) {
    TZVListLevel& level = two.AddLevel();
    level.ListType = TZVListType::zvlstPicture;
    // A different size from the first list's pictures, so that the markup shows which list a
    // picture came from.
    level.SetPicture(Png(5, 5, Qt::green).get());
  }
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  const QByteArray n = p.Part("word/numbering.xml");
  // Nine of the first list, two of the second.
  EXPECT_EQ(n.count("<w:numPicBullet "), 11);
  // Picture bullets count from 0 and image files from 1. The first list takes bullets 0 to 8, so
  // the second begins with bullet 9 and relationship prId10, and its 5 x 5 picture gives the size
  // in the style.
  EXPECT_TRUE(
      n.contains("<w:numPicBullet w:numPicBulletId=\"9\"><w:pict><v:shape id=\"numpic9\" "
                 "style=\"width:5px;height:5px\" o:bullet=\"t\"><v:imagedata r:id=\"prId10\""))
      << n.constData();
  const qsizetype second = n.indexOf("<w:abstractNum w:abstractNumId=\"1\">");
  ASSERT_GT(second, 0);
  // Cut down to the second definition, because the first has levels with the same numbers.
  const QByteArray definition = n.mid(second);
  EXPECT_TRUE(definition.contains("<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"9\"/>"));
  // The repeated levels refer to the picture of the level they repeat.
  EXPECT_TRUE(definition.contains("<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"10\"/>"));
  EXPECT_TRUE(definition.contains("<w:lvl w:ilvl=\"8\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"10\"/>"));
  EXPECT_TRUE(p.Has("word/_rels/numbering.xml.rels"));
  // Nine and two make eleven files. A twelfth would mean that the unused tenth level had been
  // saved.
  EXPECT_TRUE(p.Has("word/media/img11.png"));
  EXPECT_FALSE(p.Has("word/media/img12.png"));
  EXPECT_TRUE(p.Part("word/_rels/numbering.xml.rels").contains("Id=\"prId11\" "));
  // The pictures are stored ahead of the part that refers to them.
  EXPECT_LT(p.Names.indexOf("word/media/img1.png"), p.Names.indexOf("word/numbering.xml"));
}

// A header and the main document both show image 3 of the same list. The file is stored once, but
// each part needs its own relationship, since an id is looked up among the relationships of the
// part that uses it.
TEST(DocXWriter, ImageListImageStoredOnceForTwoParts) {
  TImages images;
  TWriterDoc d(0x1E | 0x400);
  TZVRootData header(&d.Sheet);
  // The header is a separate document with its own options, so it is given those of the main one.
  header.RootProperties()->RTFOptions = d.Data.RootProperties()->RTFOptions;
  header.AddBullet(QStringLiteral("h"), 3, &images, 0, TZVVAlign::zvvaBaseline);
  d.Data.RootProperties()->SetHeader(&header, TZVHFType::zvhftNormal);
  d.Data.AddBullet(QStringLiteral("m"), 3, &images, 0, TZVVAlign::zvvaBaseline);
  // Index 9 is beyond the list's five images. The item stays in the paragraph as an empty text,
  // and no file or relationship is made for it.
  d.Data.AddBullet(QStringLiteral("n"), 9, &images, -1, TZVVAlign::zvvaBaseline);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  EXPECT_EQ(p.Names.count("word/media/bullet0_3.png"), 1);
  // The header is written before the main document, so the shared image has to be there before the
  // header.
  EXPECT_LT(p.Names.indexOf("word/media/bullet0_3.png"), p.Names.indexOf("word/header.xml"));
  const QByteArray rel =
      "<Relationship Id=\"prId0_3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/bullet0_3.png\"/>";
  EXPECT_TRUE(p.Part("word/_rels/header.xml.rels").contains(rel));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains(rel));
  EXPECT_TRUE(Body(p).contains("<a:blip r:embed=\"prId0_3\" cstate=\"print\"/>"));
  // An index outside the list: no picture.
  EXPECT_TRUE(Body(p).contains("<w:t/>"));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("<Default Extension=\"png\" ContentType=\"image/png\"/>"));
  // The normal header is number 0, which appears in its relationship id.
  EXPECT_TRUE(Body(p).contains("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHF0\"/></w:sectPr>"));
}

TEST(DocXWriter, PicturesBeforeThePartThatUsesThem) {
  TWriterDoc d;
  // Alignment to the right makes a floating picture, written as wp:anchor; the second picture,
  // aligned to the middle of the line, stays in the text as wp:inline. An inch is 914400 EMU, so
  // at 96 pixels per inch a pixel is 9525.
  d.Data.AddPicture(QStringLiteral("pic"), Png(10, 20, Qt::red), 0, TZVVAlign::zvvaRight);
  d.Data.AddPicture(QStringLiteral("pic2"), Png(10, 20, Qt::blue), -1, TZVVAlign::zvvaMiddle);
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  // Both pictures are stored between settings and the document that shows them.
  EXPECT_EQ(p.Names.mid(0, 4), (QList<QByteArray>{"word/settings.xml", "word/media/img1.png", "word/media/img2.png",
                                                  "word/document.xml"}));
  const QByteArray body = Body(p);
  EXPECT_TRUE(body.contains("<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\""))
      << body.constData();
  EXPECT_TRUE(body.contains("<wp:align>right</wp:align>"));
  // The picture stands at the right, so the text has room only on its left.
  EXPECT_TRUE(body.contains("<wp:wrapSquare wrapText=\"left\"/>"));
  // 10 x 20 standard pixels: 95250 x 190500 EMU.
  EXPECT_TRUE(
      body.contains("<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"95250\" "
                    "cy=\"190500\"/>"));
  // The picture's number, counted from 1, appears in this id and name, in the file name and in the
  // relationship id. The inner pic:cNvPr id is 0 even for the second picture.
  EXPECT_TRUE(body.contains("<wp:docPr id=\"2\" name=\"Pic 2\" />"));
  EXPECT_TRUE(body.contains("<pic:cNvPr id=\"0\" name=\"img2.png\"/>"));
  EXPECT_TRUE(body.contains("<a:blip r:embed=\"prId2\" cstate=\"print\"/>"));
  EXPECT_TRUE(p.Part("word/_rels/document.xml.rels").contains("Id=\"prId2\" "));
}

// Bookmark ids are counted through the whole package and not per part. The header is written first
// and its bookmark gets 0, so the one in the body gets 1.
TEST(DocXWriter, HeadersFootersAndBookmarkIdsAcrossParts) {
  TWriterDoc d(0x1E | 0x400);
  TZVRootData header(&d.Sheet), footer(&d.Sheet);
  // Both share the main document's sheet and get its options, so all three are saved under the
  // same settings.
  for (TZVRootData* doc : {&header, &footer}) doc->RootProperties()->RTFOptions = d.Data.RootProperties()->RTFOptions;
  header.AddNamedCheckpoint(QStringLiteral("top"));
  header.AddNL(QStringLiteral("Head"), 0, 0);
  footer.AddNL(QStringLiteral("Foot"), 0, 0);
  d.Data.RootProperties()->SetHeader(&header, TZVHFType::zvhftFirstPage);
  d.Data.RootProperties()->SetFooter(&footer, TZVHFType::zvhftNormal);
  d.Data.AddNamedCheckpoint(QStringLiteral("body"));
  d.Data.AddNL(QStringLiteral("Body"), 0, 0);
  TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  // The normal footer is number 1 and the first-page header number 2, and they are written in that
  // order, whatever the order in which they were set. Both come before the main document.
  EXPECT_EQ(p.Names, (QList<QByteArray>{"word/settings.xml", "word/footer.xml", "word/headerFirstPage.xml",
                                        "word/document.xml", "word/fontTable.xml", "word/styles.xml",
                                        "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
  EXPECT_TRUE(p.Part("word/headerFirstPage.xml").contains("<w:hdr "));
  EXPECT_TRUE(p.Part("word/headerFirstPage.xml").contains("<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>"));
  EXPECT_TRUE(p.Part("word/footer.xml").contains("<w:ftr "));
  EXPECT_TRUE(Body(p).contains("<w:bookmarkStart w:id=\"1\" w:name=\"body\"/>"));
  // The section's references follow the same order and close the body.
  EXPECT_TRUE(
      Body(p).endsWith("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdHF1\"/>"
                       "<w:headerReference w:type=\"first\" r:id=\"rIdHF2\"/></w:sectPr>"));
  const QByteArray rels = p.Part("word/_rels/document.xml.rels");
  EXPECT_TRUE(
      rels.contains("<Relationship Id=\"rIdHF1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/footer\" Target=\"footer.xml\"/>"));
  EXPECT_TRUE(p.Part("[Content_Types].xml").contains("<Override PartName=\"/word/headerFirstPage.xml\""));
  // A selection, or the option off, saves no header or footer.
  for (const TDocXPackage& q : {SaveDocXPackage(d.Data, clWindow, true), [&] {
                                  // The elements of a braced list are evaluated from left to
                                  // right, so the selection was saved while the option was still
                                  // on. That save lacks headers because of the selection, this one
                                  // because of the option.
                                  d.Data.RootProperties()->RTFOptions = RTFOptionsFromInt(0x1E);
                                  return SaveDocXPackage(d.Data);
                                }()}) {
    EXPECT_FALSE(q.Has("word/footer.xml"));
    EXPECT_FALSE(q.Part("word/_rels/document.xml.rels").contains("rIdHF"));
    // Without headers and footers the body must have no reference to them either.
    EXPECT_FALSE(Body(q).contains("Reference"));
  }
}

TEST(DocXWriter, FootnotesAndEndnotesParts) {
  TWriterDoc d;
  d.Data.AddNL(QStringLiteral("Text"), 0, 0);
  auto foot = std::make_unique<TZVFootnoteItemInfo>(&d.Data, 0, 0, false);
  // The note has a document of its own, filled before the item is moved into the main document.
  foot->Document().AddNL(QStringLiteral("The note."), 0, 0);
  d.Data.AddItem(QString(), std::move(foot));
  auto end = std::make_unique<TZVEndnoteItemInfo>(&d.Data, 0, 0, false);
  end->Document().AddNL(QStringLiteral("An endnote."), 0, 0);
  d.Data.AddItem(QString(), std::move(end));
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  // Ids -1 and 0 belong to the two separator notes, so the first real note is number 1. Endnotes
  // are counted separately and begin with 1 as well.
  EXPECT_TRUE(Body(p).contains("<w:footnoteReference w:id=\"1\"/>"));
  const QByteArray notes = p.Part("word/footnotes.xml");
  EXPECT_TRUE(
      notes.contains("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" "
                     "w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>"
                     "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\">"));
  // The user's notes follow the separators and end the part.
  EXPECT_TRUE(
      notes.endsWith("<w:footnote w:id=\"1\"><w:p><w:r><w:t>The note.</w:t></w:r></w:p></w:footnote>"
                     "</w:footnotes>"))
      << notes.constData();
  EXPECT_TRUE(p.Part("word/endnotes.xml").contains("<w:endnote w:id=\"1\"><w:p><w:r><w:t>An endnote.</w:t>"));
  const QByteArray rels = p.Part("word/_rels/document.xml.rels");
  // Footnotes come before endnotes in the relationships although the two share no other link here.
  EXPECT_LT(rels.indexOf("Id=\"rIdFn\""), rels.indexOf("Id=\"rIdEn\""));
  const QByteArray types = p.Part("[Content_Types].xml");
  EXPECT_LT(types.indexOf("/word/footnotes.xml"), types.indexOf("/word/styles.xml"));
  EXPECT_TRUE(types.contains("/word/endnotes.xml"));
}

TEST(DocXWriter, FailuresMakeTheSaveFalseAndWriteNothing) {
  // A refused media name fails the picture and the archive.
  {
    vlx::rtl::TBytesStream out;
    TZVZipPacker zip;
    // The saving data writes through this packer, so an error in one picture also decides how the
    // archive ends.
    ASSERT_TRUE(zip.CreateZipInStream(&out));
    TZVDocXSavingData saving(&zip);
    const auto png = Png(2, 2, Qt::red);
    try {
      // The name leads out of the media folder and is refused. The error arrives as an exception,
      // so the line after this call is reached only when the refusal doesn't happen.
      saving.AddGraphic(*png, QStringLiteral("../e.png"));
      ADD_FAILURE() << "no error";
    } catch (const EZediVeruError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Error while saving image to DocX"));
    }
    // One refused entry makes Close fail, and the stream has received nothing, not even the start
    // of an archive.
    EXPECT_FALSE(zip.Close());
    EXPECT_EQ(out.Size(), 0);
  }
  // A header whose use of style templates differs from the main document's.
  TWriterDoc d(0x1E | 0x400);
  TZVStyle otherSheet;
  TZVRootData header(&otherSheet);
  // The main document leaves this flag off. Style references in the header would then follow a
  // different scheme from the styles part, and the save is given up as a whole.
  header.RootProperties()->UseStyleTemplates = true;
  header.AddNL(QStringLiteral("h"), 0, 0);
  d.Data.RootProperties()->SetHeader(&header, TZVHFType::zvhftNormal);
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  vlx::rtl::TBytesStream out;
  // Bytes already in the stream show that a failed save neither clears it nor adds to it.
  out.WriteBytes("kept");
  EXPECT_FALSE(SaveDocXToStream(d.Data, out, false, clWindow));
  EXPECT_EQ(out.Bytes(), "kept");
}

}  // namespace

namespace {

TEST(DocXWriter, ExtraCodeOfTheDocumentsHandler) {
  TWriterDoc d;
  d.Data.RootProperties()->UseStyleTemplates = true;
  d.Sheet.StyleTemplates().Add().SetName(QStringLiteral("Normal"));
  // The handler answers with an XML comment made of the area's number and the two indexes. A
  // comment may stand between any elements, so the parts stay well-formed and each place shows
  // what the writer passed. An index that doesn't apply is -1.
  d.Data.RootEvents()->OnSaveDocXExtra = [](TZVDocXSaveArea aArea, const void*, int aIndex1, int aIndex2,
                                            QString& aCode) {
    aCode = QStringLiteral("<!--%1:%2:%3-->").arg(static_cast<int>(aArea)).arg(aIndex1).arg(aIndex2);
  };
  d.Data.AddNL(QStringLiteral("x"), 0, 0);
  auto table = std::make_unique<TZVTableItemInfo>(1, 1, &d.Data);
  table->Cells(0, 0)->GetZVData()->AddNL(QStringLiteral("cell"), 0, 0);
  d.Data.AddItem(QString(), std::move(table));
  const TDocXPackage p = SaveDocXPackage(d.Data);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  // The table, its row (column -1, row 0) and its cell (column 0, row 0).
  EXPECT_TRUE(Body(p).contains("<!--8:-1:-1--></w:tblPr>")) << Body(p).constData();
  EXPECT_TRUE(Body(p).contains("<w:tr><w:trPr><!--7:-1:0--></w:trPr>"));
  EXPECT_TRUE(Body(p).contains("<!--6:0:0--></w:tcPr>"));
  // Text style 0, paragraph style 0 at item 0, the section.
  EXPECT_TRUE(Body(p).contains("<w:pPr><!--1:0:0--></w:pPr><w:r><w:rPr><!--0:0:-1--></w:rPr>")) << Body(p).constData();
  EXPECT_TRUE(Body(p).endsWith("<w:sectPr><!--9:-1:-1--></w:sectPr>"));
  // In settings the extra code goes before the compatibility setting.
  EXPECT_TRUE(p.Part("word/settings.xml").contains("<!--10:-1:-1--><w:compat>"));
  // Core properties with the handler's markup only.
  EXPECT_EQ(p.Part("docProps/core.xml"),
            kDeclaration +
                "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><!--11:-1:-1-->"
                "</cp:coreProperties>");
  // The document has no author, title or comments, and its options leave parameters out, so this
  // part exists only because of the handler. It is written ahead of settings.
  EXPECT_EQ(p.Names.first(), "docProps/core.xml");
  EXPECT_TRUE(p.Part("_rels/.rels").contains("Id=\"rId2\""));
  const QByteArray styles = p.Part("word/styles.xml");
  // A template calls the handler three times: area 3 for the style itself, 5 inside the paragraph
  // properties and 4 inside the run properties. The first index is the template's, here 0.
  EXPECT_TRUE(styles.contains(
      "<w:name w:val=\"Normal\"/><w:qFormat/><!--3:0:-1--><w:pPr><!--5:0:-1--></w:pPr><w:rPr><!--4:0:-1-->"))
      << styles.constData();
}

}  // namespace

namespace {

TEST(DocXWriter, SaveDocXWritesTheFileOnlyWhenTheSaveWorks) {
  TWriterDoc d;
  d.Data.AddNL(QStringLiteral("file"), 0, 0);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("out.docx"));
  // The fixed clock is needed for the comparison with the package saved in memory below.
  ASSERT_TRUE(SaveDocX(d.Data, name, false, clWindow, vlx::formats::testing::FixedDocXClock));
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), SaveDocXPackage(d.Data).Bytes);
  // The folder doesn't exist, so the file can't be made. The save reports this by its result and
  // creates nothing.
  EXPECT_FALSE(SaveDocX(d.Data, dir.filePath(QStringLiteral("missing/out.docx")), false, clWindow));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/out.docx"))));
}

}  // namespace

namespace {

using vlx::formats::testing::TSelectionDoc;

// A selection in the shared document and what the body must then contain and lack. Positions count
// from 1 and lie before a character: in "Hello world" 3 to 6 gives "llo", and a start at 7 gives
// "world". An end position of 1 takes nothing of its item.
struct TDocXSelectionCase {
  const char* Name;
  std::function<void(TSelectionDoc&)> Select;
  QList<QByteArray> Contains;
  QList<QByteArray> Lacks;
};

// The selection's edges cut the text; a range that starts in a list item keeps its numbering; a
// range into a table writes the cells' selected text (an empty paragraph for a cell with none).
const TDocXSelectionCase kDocXSelectionCases[] = {
    {"MiddleToMiddle",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 7, d.Item(u"Second line"_qs), 7); },
     {"<w:p><w:r><w:t>world</w:t></w:r></w:p><w:p><w:r><w:t>Second</w:t></w:r></w:p>"},
     {"Hello", "line", "<w:numPr>", "<w:tbl>"}},
    {"InsideOneItem",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 3, d.Item(u"Hello world"_qs), 6); },
     {"<w:p><w:r><w:t>llo</w:t></w:r></w:p>"},
     {"Hello", "Second"}},
    {"StartsInsideAListItem",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"First bullet"_qs), 7, d.Item(u"Second bullet"_qs), 7); },
     {"<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>bullet</w:t>",
      "<w:t>Second</w:t>"},
     {"First"}},
    {"EndsAtAParagraphsStart",
     [](TSelectionDoc& d) { d.Select(d.Data, d.Item(u"Hello world"_qs), 1, d.Item(u"Second line"_qs), 1); },
     {"<w:p><w:r><w:t>Hello world</w:t></w:r></w:p>"},
     {"Second"}},
    {"IntoACell",
     [](TSelectionDoc& d) {
       // The item without text is the table. Its end position 1 lies behind it, so the table is
       // part of the range, while the ranges set in its cells decide which text is written.
       d.Select(d.Data, d.Item(u"Second line"_qs), 8, d.Item(QString()), 1);
       d.Select(d.Cell(0), 0, 1, 0, 5);
       // The cell is still written, with an empty paragraph, so the table keeps its shape.
       d.SelectNothing(d.Cell(1));
     },
     {"<w:p><w:r><w:t>line</w:t>", "<w:t>First bullet</w:t>", "<w:t>left</w:t></w:r></w:p></w:tc>", "<w:p/></w:tc>"},
     {"Second line", "right cell", "The end"}},
    {"InsideTheEditedCell",
     [](TSelectionDoc& d) {
       // The table is selected as a whole, but ChosenData names the cell being edited. The cell's
       // own range then counts: its text is written as a plain paragraph, without the table around
       // it. Positions 7 to 11 of "right cell" give "cell".
       d.Select(d.Data, d.Item(QString()), 0, d.Item(QString()), 1);
       d.Ranges[&d.Data].ChosenData = &d.Cell(1);
       d.Select(d.Cell(1), 0, 7, 0, 11);
     },
     {"<w:p><w:r><w:t>cell</w:t></w:r></w:p>"},
     {"<w:tbl>", "left", "right", "Hello"}},
    {"NothingSelected", [](TSelectionDoc& d) { d.SelectNothing(d.Data); }, {}, {"<w:p"}},
};

// Lets googletest print the case's name instead of its bytes.
void PrintTo(const TDocXSelectionCase& aCase, std::ostream* aOut) { *aOut << aCase.Name; }

class DocXSelection : public ::testing::TestWithParam<TDocXSelectionCase> {};

TEST_P(DocXSelection, WritesOnlyTheSelection) {
  TSelectionDoc d(920);
  GetParam().Select(d);
  // The last argument asks for the selection only; the ranges set by the case have no effect
  // without it.
  const TDocXPackage p = SaveDocXPackage(d.Data, 0xFF000005, true);
  ASSERT_TRUE(p.Ok);
  ExpectWellFormedParts(p);
  const QByteArray body = Body(p);
  for (const QByteArray& s : GetParam().Contains)
    EXPECT_TRUE(body.contains(s)) << s.constData() << "\n" << body.constData();
  for (const QByteArray& s : GetParam().Lacks)
    EXPECT_FALSE(body.contains(s)) << s.constData() << "\n" << body.constData();
  // The whole document again without the flag.
  const QByteArray whole = Body(SaveDocXPackage(d.Data));
  // The ranges are still set at this point, so finding these texts proves that the flag and not
  // the selection limits the output, and that saving a selection left the document whole.
  for (const char* text : {"Hello world", "Second line", "right cell", "The end"}) EXPECT_TRUE(whole.contains(text));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocXSelection, ::testing::ValuesIn(kDocXSelectionCases),
                         [](const auto& aInfo) { return std::string(aInfo.param.Name); });

}  // namespace
