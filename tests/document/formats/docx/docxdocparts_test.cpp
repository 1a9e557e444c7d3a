// The font table, settings and core-properties parts.
#include "document/formats/docx/docxdocparts.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "document/formats/rtf/rtfwriter.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Checks the exact XML that the styles, font-table, settings and core-properties savers write for
// documents built in memory. A test fills a TDoc, lets one saver write into a byte stream and
// compares the bytes, so attribute order and spacing count; the written parts are also parsed as
// XML. The option number given to TDoc matters to the last two savers: with the default 0x1E they
// leave the document parameters out, with 920 they use them. The cases that must write little or
// nothing use the same savers and look at the returned bool.
const QByteArray PartsDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Data takes a pointer to Sheet, so Sheet has to be declared first: it is then built before Data
// and destroyed after it.
struct TDoc {
  TZVStyle Sheet;
  TZVRootData Data{&Sheet};
  explicit TDoc(unsigned aOptions = 0x1E) { Data.RootProperties()->RTFOptions = RTFOptionsFromInt(aOptions); }
};

// The ASSERT leaves only this function, so a caller still runs on after a wrong declaration. The
// loop ends on malformed input too, because the reader counts an error as its end; hasError then
// tells the two endings apart.
void ExpectPartWellFormed(const QByteArray& aXml) {
  ASSERT_TRUE(aXml.startsWith(PartsDeclaration)) << aXml.constData();
  QXmlStreamReader reader(aXml);
  while (!reader.atEnd()) {
    reader.readNext();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << aXml.constData();
}

// Gives the bytes back even when the well-formedness check has failed, so a test's own comparison
// still shows the markup.
QByteArray Styles(TCustomZVData& aData) {
  vlx::rtl::TBytesStream out;
  SaveOOXMLStylesToStream(aData, out);
  ExpectPartWellFormed(out.Bytes());
  return out.Bytes();
}

// Compared byte for byte, including the space before the equals sign after w:cs, which XML
// permits. Sizes are in half-points, so 20 stands for 10 pt.
const QByteArray DocDefaults =
    "<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" "
    "w:lineRule=\"auto\"/><w:widowControl w:val=\"0\"/></w:pPr></w:pPrDefault><w:rPrDefault><w:rPr><w:rFonts "
    "w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs =\"Arial\" w:eastAsia=\"Arial\"/><w:sz "
    "w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>";

// The sheet has a template, but UseStyleTemplates is left unset, so the name "Ignored" must not
// reach the part. The whole part is compared, which also rules out any character style.
TEST(DocXDocParts, StylesWithoutTemplatesHoldOnlyNormal) {
  TDoc d;
  d.Sheet.StyleTemplates().Add().SetName(QStringLiteral("Ignored"));
  EXPECT_EQ(Styles(d.Data),
            PartsDeclaration +
                "<w:styles xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
                DocDefaults +
                "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"
                "<w:qFormat/></w:style></w:styles>");
}

// Style templates on and none in the sheet (a report's document): the sheet's own styles, each
// with what differs from the defaults, under unique names; headings take Word's heading names.
TEST(DocXDocParts, WithoutTemplatesInTheSheetItsStylesAreDefined) {
  TDoc d;
  d.Data.RootProperties()->UseStyleTemplates = true;
  // Templates are switched on but the sheet has none, which is the state that makes the saver fall
  // back to the sheet's own styles.
  d.Sheet.StyleTemplates().Clear();
  TParaInfo& heading = d.Sheet.ParaStyles().Add();  // 2
  // The model counts outline levels from 1 and the file from 0: level 1 comes out as w:outlineLvl
  // 0 and gives the name "heading 1".
  heading.SetOutlineLevel(1);
  // Paragraph style 1 already has this name, so the later style has to give way and becomes
  // "Centered 2".
  d.Sheet.ParaStyles().Add().SetStyleName(QStringLiteral("Centered"));  // 3
  // Paragraph and character styles share one set of names: the heading paragraph style takes
  // "heading 1" first, and this text style is written as "heading 1 2".
  d.Sheet.TextStyles()[5].SetStyleName(QStringLiteral("heading 1"));
  const QByteArray xml = Styles(d.Data);
  // Pairs of a label, printed on failure, and a fragment that must occur somewhere in the part.
  // The order of the styles isn't checked here.
  const std::pair<const char*, const char*> expected[] = {
      {"default paragraph style",
       "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name "
       "w:val=\"Normal\"/><w:qFormat/></w:style>"},
      {"own properties",
       "<w:style w:type=\"paragraph\" w:styleId=\"p1\"><w:name w:val=\"Centered\"/><w:pPr><w:jc "
       "w:val=\"center\"/></w:pPr></w:style>"},
      {"heading",
       "<w:style w:type=\"paragraph\" w:styleId=\"p2\"><w:name w:val=\"heading 1\"/><w:qFormat/>"
       "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr></w:style>"},
      {"a taken name", "w:styleId=\"p3\"><w:name w:val=\"Centered 2\"/>"},
      {"text style",
       "<w:style w:type=\"character\" w:styleId=\"t1\"><w:name w:val=\"Heading\"/><w:basedOn "
       "w:val=\"def\"/><w:rPr><w:b/><w:bCs/><w:color w:val=\"0000FF\"/></w:rPr></w:style>"},
      {"a name taken by a paragraph style", "w:styleId=\"t5\"><w:name w:val=\"heading 1 2\"/>"},
      {"default character style", "w:styleId=\"def\"><w:name w:val=\"Default Paragraph Font\"/>"}};
  for (const auto& [what, part] : expected) EXPECT_TRUE(xml.contains(part)) << what << "\n" << xml.constData();
  // Four paragraph styles (0 to 3), the default character style, and one style for each text style
  // of the sheet. The space at the end of the pattern keeps the root element w:styles out of the
  // count.
  EXPECT_EQ(xml.count("<w:style "), 4 + 1 + d.Sheet.TextStyles().Count());
}

// Templates get ids 0 to 4 in the order they are added, and the kind decides what each one gives.
// A zvstkParaText template gives a paragraph style with its id and a linked character style with
// "c" before the id and " Text" after the name; zvstkPara gives only the first, zvstkText only a
// character style under the plain name.
TEST(DocXDocParts, StyleTemplatesGiveParagraphAndCharacterStyles) {
  using K = TZVStyleTemplateKind;
  TDoc d;
  d.Data.RootProperties()->UseStyleTemplates = true;
  auto& c = d.Sheet.StyleTemplates();
  TZVStyleTemplate& normal = c.Add();
  normal.SetName(QStringLiteral("Normal"));
  TZVStyleTemplate& base = c.Add();
  base.SetName(QStringLiteral("Base"));
  base.SetKind(K::zvstkParaText);
  TZVStyleTemplate& pure = c.Add();
  pure.SetName(QStringLiteral("Pure"));
  pure.SetKind(K::zvstkPara);
  // A template without quick access is written without w:qFormat; Base keeps the default and has
  // the element.
  pure.SetQuickAccess(false);
  TZVStyleTemplate& heading = c.Add();
  heading.SetName(QStringLiteral("Heading"));
  heading.SetKind(K::zvstkParaText);
  // The parent shows in both forms: paragraph style 3 is based on 1, and character style c3 on c1.
  // base is read after further calls of Add, so the collection must not move its items when it
  // grows.
  heading.SetParentId(base.Id());
  heading.SetQuickAccess(false);
  TZVStyleTemplate& text = c.Add();
  text.SetName(QStringLiteral("Emphasis"));
  text.SetKind(K::zvstkText);
  text.SetQuickAccess(false);
  const QByteArray xml = Styles(d.Data);
  // Three templates have a character form, yet the default character style they rest on is defined
  // just once.
  EXPECT_EQ(xml.count("w:styleId=\"def\""), 1);
  EXPECT_TRUE(
      xml.contains("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name "
                   "w:val=\"Normal\"/><w:qFormat/>"))
      << xml.constData();
  // The default character style comes right before the first template with a character form.
  EXPECT_LT(xml.indexOf("w:styleId=\"0\""), xml.indexOf("w:styleId=\"def\""));
  // Base, id 1, is the first template with a character form; Normal, id 0, has none and so comes
  // before the default character style.
  EXPECT_LT(xml.indexOf("w:styleId=\"def\""), xml.indexOf("w:styleId=\"1\""));
  EXPECT_TRUE(
      xml.contains("<w:style w:type=\"paragraph\" w:styleId=\"3\"><w:name w:val=\"Heading\"/>"
                   "<w:basedOn w:val=\"1\"/><w:link w:val=\"c3\"/>"))
      << xml.constData();
  // The link goes both ways: 3 names c3 and c3 names 3.
  EXPECT_TRUE(
      xml.contains("<w:style w:type=\"character\" w:styleId=\"c3\"><w:name w:val=\"Heading Text\"/>"
                   "<w:basedOn w:val=\"c1\"/><w:link w:val=\"3\"/>"))
      << xml.constData();
  // Base has no parent, so its character form is based on the default character style instead of
  // on another template.
  EXPECT_TRUE(
      xml.contains("<w:style w:type=\"character\" w:styleId=\"c1\"><w:name w:val=\"Base Text\"/>"
                   "<w:qFormat/><w:basedOn w:val=\"def\"/><w:link w:val=\"1\"/>"))
      << xml.constData();
  EXPECT_TRUE(xml.contains("<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"Pure\"/>"));
  // Neither Pure nor Normal may get a character form.
  EXPECT_FALSE(xml.contains("w:styleId=\"c2\""));
  EXPECT_FALSE(xml.contains("w:styleId=\"c0\""));
  EXPECT_TRUE(
      xml.contains("<w:style w:type=\"character\" w:styleId=\"c4\"><w:name w:val=\"Emphasis\"/>"
                   "<w:basedOn w:val=\"def\"/>"))
      << xml.constData();
  // The opening quote is part of the pattern, so the existing id c4 doesn't match.
  EXPECT_FALSE(xml.contains("w:styleId=\"4\""));
}

// One font name with two charsets gives two entries: Arial appears with 00 and again with CC,
// since 204 is 12 * 16 + 12. The zero must keep both digits.
TEST(DocXDocParts, FontTableCharsetsAsTwoHexDigits) {
  TDoc d;
  d.Sheet.TextStyles()[0].SetCharset(0);
  // The ampersand shows that font names are escaped for an attribute.
  d.Sheet.TextStyles()[1].SetFontName(QStringLiteral("Courier & Co"));
  d.Sheet.TextStyles()[2].SetCharset(204);
  vlx::rtl::TBytesStream out;
  SaveOOXMLFontTableToStream(d.Data, out);
  const QByteArray xml = out.Bytes();
  ExpectPartWellFormed(xml);
  EXPECT_TRUE(
      xml.contains("<w:fonts xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                   "<w:font w:name=\"Arial\"><w:charset w:val=\"00\"/></w:font>"))
      << xml.constData();
  EXPECT_TRUE(xml.contains("<w:font w:name=\"Courier &amp; Co\">"));
  EXPECT_TRUE(xml.contains("<w:font w:name=\"Arial\"><w:charset w:val=\"CC\"/></w:font>"));
  EXPECT_TRUE(xml.endsWith("</w:fonts>"));
}

TEST(DocXDocParts, SettingsByDocumentParameters) {
  // Ends with the closing root tag, so a check with endsWith also proves that nothing follows the
  // compatibility setting.
  const QByteArray compat =
      "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
      "w:val=\"15\"/></w:compat></w:settings>";
  {
    // Without the document-parameter option: compatibility mode only, even with parameters.
    TDoc d;
    // Set on a document whose options leave parameters out; a w:zoom element in the result would
    // break the comparison below.
    d.Data.RootProperties()->DocParameters().ZoomPercent = 150;
    vlx::rtl::TBytesStream out;
    EXPECT_TRUE(SaveOOXMLDocumentSettingsToStream(d.Data, out, false));
    ExpectPartWellFormed(out.Bytes());
    EXPECT_TRUE(
        out.Bytes().endsWith("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + compat))
        << out.Bytes().constData();
  }
  // Page width is written as bestFit, and a custom zoom has a percentage but no w:val. The three
  // flags give elements in a fixed order: mirror margins, facing pages, background. Mirror and
  // Facing come from the parameters, Color from the saver's last argument.
  const struct {
    TZVZoomMode Mode;
    bool Mirror, Facing, Color;
    QByteArray Expected;
  } cases[] = {
      {TZVZoomMode::zvzmFullPage, false, false, false, "<w:zoom w:val=\"fullPage\" w:percent=\"80\"/>"},
      {TZVZoomMode::zvzmPageWidth, true, false, false,
       "<w:zoom w:val=\"bestFit\" w:percent=\"80\"/><w:mirrorMargins/>"},
      {TZVZoomMode::zvzmCustom, false, true, true,
       "<w:zoom w:percent=\"80\"/><w:evenAndOddHeaders/><w:displayBackgroundShape/>"},
  };
  for (const auto& c : cases) {
    TDoc d(920);
    TZVDocParameters& p = d.Data.RootProperties()->DocParameters();
    p.ZoomPercent = 80;
    p.ZoomMode = c.Mode;
    p.MirrorMargins = c.Mirror;
    p.FacingPages = c.Facing;
    vlx::rtl::TBytesStream out;
    EXPECT_TRUE(SaveOOXMLDocumentSettingsToStream(d.Data, out, c.Color));
    ExpectPartWellFormed(out.Bytes());
    // The leading ">" ties the expected text to the end of the root's start tag, so an element
    // written for a flag that is off would be noticed.
    EXPECT_TRUE(out.Bytes().endsWith(">" + c.Expected + compat)) << out.Bytes().constData();
  }
}

TEST(DocXDocParts, CoreProperties) {
  {
    TDoc d(920);
    vlx::rtl::TBytesStream out;
    EXPECT_FALSE(SaveOOXMLCorePropertiesToStream(d.Data, out)) << "no parameters";
    // Called only for its effect: the document now has parameters, but their texts are still
    // empty, and that isn't enough for a part.
    d.Data.RootProperties()->DocParameters();
    EXPECT_FALSE(SaveOOXMLCorePropertiesToStream(d.Data, out)) << "no author, title or comments";
    // Both refusals used this stream and left it empty, without even the XML declaration.
    EXPECT_EQ(out.Size(), 0);
  }
  {
    TDoc d;
    // A title alone is not enough when the options leave parameters out.
    d.Data.RootProperties()->DocParameters().Title = QStringLiteral("T");
    vlx::rtl::TBytesStream out;
    EXPECT_FALSE(SaveOOXMLCorePropertiesToStream(d.Data, out)) << "option off";
  }
  TDoc d(920);
  TZVDocParameters& p = d.Data.RootProperties()->DocParameters();
  p.Author = QStringLiteral("Ann <A>");
  // In these texts _x0041_ would be read back as the letter A, so its first underscore is written
  // as _x005f_ to keep the text literal. The line break stays as it is. No title is set, so no
  // title element may appear.
  p.Comments = QStringLiteral("line 1\r\nfoo_x0041_");
  vlx::rtl::TBytesStream out;
  EXPECT_TRUE(SaveOOXMLCorePropertiesToStream(d.Data, out));
  ExpectPartWellFormed(out.Bytes());
  EXPECT_EQ(out.Bytes(), PartsDeclaration +
                             "<cp:coreProperties "
                             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>Ann &lt;A&gt;</dc:creator>"
                             "<dc:description>line 1\r\nfoo_x005f_x0041_</dc:description></cp:coreProperties>");
}

}  // namespace
