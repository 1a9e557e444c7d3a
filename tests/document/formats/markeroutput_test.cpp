// List markers in HTML and RTF output: the ul/ol structure, li CSS, text spans and RTF marker text.

#include <gtest/gtest.h>

#include "document/formats/html/listcss.h"
#include "document/formats/html/markerhtml.h"
#include "document/formats/rtf/markerrtf.h"
#include "document/formats/zvf/markerzvf.h"
#include "document/model/zvlistmarkers.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvstyle.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

// List 0: a disc bullet level and a decimal level; list 1: one upper-alpha level.
class MarkerOutput : public ::testing::Test {
 protected:
  // Clearing the list styles first fixes the numbers 0 and 1 that the markers in the tests refer
  // to. Googletest makes a new fixture object for each test, so tests may change levels and
  // options freely. With UseCSS off, the list tags show the marker kind in a type attribute where
  // they need one.
  void SetUp() override {
    sheet.ListStyles().Clear();
    TZVListInfo& a = sheet.ListStyles().Add();
    a.AddLevel().LeftIndent = 24;
    TZVListLevel& num = a.AddLevel();
    num.ListType = TZVListType::zvlstDecimal;
    num.FormatString = QStringLiteral("%1:s)");
    num.LeftIndent = 48;
    TZVListInfo& b = sheet.ListStyles().Add();
    b.AddLevel().ListType = TZVListType::zvlstUpperAlpha;
    options.UseCSS = false;
  }
  TZVStyle sheet;
  TZVHTMLListCSSList css;
  TZVMarkerHTMLOptions options;
};

TEST_F(MarkerOutput, HtmlListStructureBetweenMarkers) {
  // The first two arguments are the list and the level, so m01 and m02 stand on the same level of
  // the same list.
  const TZVMarker m00(0, 0, 1, false), m01(0, 1, 1, false), m02(0, 1, 1, false), m10(1, 0, 1, false);
  // Prev is the marker before this one, or null where a list begins; Tags is what must be written
  // between the two.
  struct Case {
    const TZVMarker* Prev;
    const TZVMarker* Marker;
    QByteArray Tags;
  };
  // The tags lead from the nesting of Prev to that of Marker. From level 0 to level 1 one list is
  // opened inside the other, and the way back closes just that one, so the outer list goes on.
  const Case cases[] = {
      {nullptr, &m00, "<ul type=\"disc\">\r\n"},
      {&m00, &m01, "<ol>\r\n"},
      {&m01, &m02, ""},  // same level: nothing, no line end
      {&m02, &m00, "</ol>\r\n"},
      {&m01, &m10, "</ol></ul>\r\n<ol type=\"A\">\r\n"},  // another list: close all, open the new one
      {&m00, &m00, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkerSaveHTMLSpecial(*c.Marker, c.Prev, sheet, css, options), c.Tags);
  // Levels beyond the list style use its last level; a marker of no list writes nothing.
  EXPECT_EQ(MarkerHTMLOpenOrCloseTags(m01, 1, 3, sheet, css, options), QByteArray("<ol><ol>\r\n"));
  EXPECT_EQ(MarkerSaveHTMLSpecial(TZVMarker(7, 0, 1, false), nullptr, sheet, css, options), QByteArray());
}

TEST_F(MarkerOutput, LiCss) {
  TZVListLevel& l0 = sheet.ListStyles().ListAt(0).Level(0);
  l0.ListType = TZVListType::zvlstPicture;
  const TZVMarker m(0, 0, 1, false);
  // FirstIndent 10 (MarkerIndent 0 < LeftIndent 24).
  EXPECT_EQ(MarkerLICSS(m, sheet, 0, 10, false, QString()), QString());
  // The 24 passed here equals the level's LeftIndent and the margin comes out as 0px, while the
  // calls that pass 0 write no margin. The text indent of 10 is written because it differs from
  // the 0 passed; the call before passes 10 and gets none.
  EXPECT_EQ(MarkerLICSS(m, sheet, 24, 0, true, QStringLiteral("img/b1.png")),
            QStringLiteral("list-style-image: url('img/b1.png'); margin-left: 0px; text-indent: 10px; display : none"));
  l0.MarkerIndent = 30;  // marker right of the text start: its distance
  // The marker stands at 30 and the text at 24, which leaves 30 - 24 = 6. With an empty picture
  // name there is no image part.
  EXPECT_EQ(MarkerLICSS(m, sheet, 0, 0, false, QString()), QStringLiteral("text-indent: 6px"));
  // List 9 does not exist, so there are no indents to write, but hiding the item still works.
  EXPECT_EQ(MarkerLICSS(TZVMarker(9, 0, 1, false), sheet, 0, 0, true, QString()), QStringLiteral("display : none"));
}

TEST_F(MarkerOutput, TextSpans) {
  TZVMarker m(0, 1, 1, false);
  m.DisplayString = QStringLiteral("2)<");
  // The width of 58 is the distance from the marker to the first line of text: LeftIndent 48 plus
  // FirstIndent 10, less MarkerIndent 0.
  const QByteArray style =
      "font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; color: #000000; "
      "display: inline-block; text-indent: 0px; min-width: 58px;";
  // A hidden span cannot keep its inline-block display, so the second call drops that part and
  // ends with display: none.
  EXPECT_EQ(MarkerTextSpanHTML(m, sheet, css, false, options), "<span style=\"" + style + "\">2)&lt;</span>");
  EXPECT_EQ(MarkerTextSpanHTML(m, sheet, css, true, options),
            QByteArray("<span style=\"font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; color: #000000; "
                       "text-indent: 0px; min-width: 58px; display: none;\">2)&lt;</span>"));
  // The entry before it puts the style at index 1, and that index becomes the class name bullet1.
  // The text must match the generated style exactly to be found; what remains inline is the
  // hiding.
  css.Add("other");
  css.Add(style);
  options.XHTML = true;
  EXPECT_EQ(MarkerTextSpanHTML(m, sheet, css, true, options),
            QByteArray("<span class=\"bullet1\" style=\"display: none;\">2)&lt;</span>"));
  // Symbol fonts are written as Unicode.
  TZVListLevel& l0 = sheet.ListStyles().ListAt(0).Level(0);
  l0.Font().Name = QStringLiteral("Wingdings");
  TZVMarker bullet(0, 0, 1, false);
  // The letter l is the round bullet in Wingdings, so the span must end in U+25CF.
  bullet.DisplayString = QStringLiteral("l");
  EXPECT_TRUE(
      MarkerTextSpanHTML(bullet, sheet, css, false, options).endsWith(QString(QChar(0x25CF)).toUtf8() + "</span>"));
  // A picture level has no marker text, so no span is written at all.
  l0.ListType = TZVListType::zvlstPicture;
  EXPECT_EQ(MarkerTextSpanHTML(bullet, sheet, css, false, options), QByteArray());
}

TEST_F(MarkerOutput, ZvfExtraLines) {
  TZVMarker m(0, 0, 1, false);
  EXPECT_TRUE(ZvfMarkerExtraLines(m).isEmpty());
  m.NoHTMLImageSize = true;
  ASSERT_EQ(ZvfMarkerExtraLines(m), QList<QByteArray>{"nohtmlsize=1"});
  TZVMarker r;
  // An unknown key returns false, which lets a caller tell that the line was not used.
  EXPECT_FALSE(ReadZvfMarkerExtraLine("width=3", r));
  EXPECT_TRUE(ReadZvfMarkerExtraLine(ZvfMarkerExtraLines(m).front(), r));
  EXPECT_TRUE(r.NoHTMLImageSize);
  // The value counts and not just the key: 0 clears the flag that the line before had set.
  EXPECT_TRUE(ReadZvfMarkerExtraLine("nohtmlsize=0", r));
  EXPECT_FALSE(r.NoHTMLImageSize);
}

TEST_F(MarkerOutput, PictureMarkers) {
  TZVListLevel& l0 = sheet.ListStyles().ListAt(0).Level(0);
  l0.ListType = TZVListType::zvlstPicture;
  TZVMarker m(0, 0, 1, false);
  m.Counter = 3;
  options.UseCSS = true;
  // A single picture has no place in an image list and gives -1; a level of text markers gives -2
  // further down.
  EXPECT_EQ(MarkerImageIndex(m, sheet), -1);
  // The extra attributes are inserted as they stand and bring their own spaces, whereas the file
  // name is escaped.
  EXPECT_EQ(MarkerPictureHTML(m, sheet, QStringLiteral("b&1.png"), " id=\"i1\"", " border=0 ", true, options),
            QByteArray("<img id=\"i1\" border=0 src=\"b&amp;1.png\" style = \"display : none;\">\r\n"));
  EXPECT_EQ(MarkerPictureHTML(m, sheet, QString(), "", " ", false, options), QByteArray());
  l0.ListType = TZVListType::zvlstImageListCounter;
  l0.ImageIndex = 4;
  // The image follows the counter, and counter 1 stands for ImageIndex itself: 4 + 3 - 1 = 6.
  EXPECT_EQ(MarkerImageIndex(m, sheet), 6);
  // The marker stands left of the text start: no span.
  options.XHTML = true;
  EXPECT_EQ(MarkerPictureHTML(m, sheet, QStringLiteral("b.png"), "", " ", false, options),
            QByteArray("<img src=\"b.png\" />\r\n"));
  // With the marker at 24, level with LeftIndent, the first line starts 10 further right, and the
  // span takes up that width.
  l0.MarkerIndent = 24;
  EXPECT_EQ(MarkerPictureHTML(m, sheet, QStringLiteral("b.png"), "", " ", true, options),
            QByteArray("<span style=\"width : 10px; display : none;\"><img src=\"b.png\" style=\" display : none;\" "
                       "/></span>\r\n"));
  l0.ListType = TZVListType::zvlstDecimal;
  EXPECT_EQ(MarkerImageIndex(m, sheet), -2);
  EXPECT_EQ(MarkerPictureHTML(m, sheet, QStringLiteral("b.png"), "", " ", false, options), QByteArray());
}

TEST_F(MarkerOutput, RtfOverridesAndText) {
  const TZVMarker plain(0, 1, 1, false), restart(0, 1, 3, true), bulletRestart(0, 0, 1, true), other(1, 0, 1, true);
  // One count for each of the two lists, starting at 0.
  TZVIntegerList counts = TZVIntegerList::CreateEx(2, 0);
  for (const TZVMarker* m : {&plain, &restart, &bulletRestart, &restart, &other})
    MarkerFillRTFTables(*m, sheet, counts);
  EXPECT_EQ(counts.Values(), (std::vector<std::int32_t>{2, 1}));  // bullets and plain markers make no override

  // Entry 0 is for list 0 and starts at 4, entry 1 is for list 1 and starts at 9. A plain marker
  // keeps 4, each restart moves on in its own list to 5 and then 6, and list 1 goes from 9 to 10.
  // The calls therefore depend on their order.
  TZVIntegerList running = TZVIntegerList::CreateEx(1, 4), base = TZVIntegerList::CreateEx(1, 4);
  running.Add(9);
  base.Add(9);
  EXPECT_EQ(MarkerRTFOverrideNo(plain, sheet, running, base), 4);
  EXPECT_EQ(MarkerRTFOverrideNo(restart, sheet, running, base), 5);
  EXPECT_EQ(MarkerRTFOverrideNo(restart, sheet, running, base), 6);
  EXPECT_EQ(MarkerRTFOverrideNo(other, sheet, running, base), 10);

  TZVMarker m(0, 1, 1, false);
  m.DisplayString = QStringLiteral("1){x}");
  // Braces group text in RTF and have to be escaped. The first flag adds the listtext group and
  // the list reference, here list 4 and level 1; without it the marker is plain text.
  EXPECT_EQ(MarkerRTFText(m, sheet, true, "\\f1\\fs16", 4, false),
            QByteArray("{\\listtext\\pard\\plain\\f1\\fs16 1)\\{x\\}\\tab}\\ls4\\ilvl1 "));
  EXPECT_EQ(MarkerRTFText(m, sheet, false, "\\f1", 4, false), QByteArray("{\\pard\\plain\\f1 1)\\{x\\}\\tab}"));
  TZVListLevel& l0 = sheet.ListStyles().ListAt(0).Level(0);
  l0.ListType = TZVListType::zvlstUnicodeBullet;
  l0.FormatStringW = QString(QChar(0x25A0));
  // RTF writes a Unicode character as a decimal number, and 0x25A0 is 9632.
  EXPECT_EQ(MarkerRTFText(TZVMarker(0, 0, 1, false), sheet, false, "", 0, false),
            QByteArray("{\\pard\\plain \\u9632 \\tab}"));
  l0.ListType = TZVListType::zvlstPicture;
  EXPECT_EQ(MarkerRTFText(TZVMarker(0, 0, 1, false), sheet, true, "", 0, false), QByteArray());
  EXPECT_EQ(MarkerRTFText(TZVMarker(5, 0, 1, false), sheet, true, "", 0, false), QByteArray());
}

}  // namespace
}  // namespace vlx::model
