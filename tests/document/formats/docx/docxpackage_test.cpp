// The package layout parts: namespace declarations, relationship parts and content types.
#include "document/formats/docx/docxpackage.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

using namespace vlx::formats;

namespace {

// Checks the functions that build the package's layout parts as byte strings. They need no
// document: a test hands them a catalog of links and images, the main part's relations or a set of
// flags, and gets the XML back. An empty result means that the part is not wanted. Simple inputs
// are compared with the whole output, fuller ones by the order of their pieces.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Ends with a slash so that the kind of relationship can be added directly.
const QByteArray Rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Stricter than plain well-formedness: after the declaration, which has the one line break, the
// rest must be a single line.
void ExpectWellFormed(const QByteArray& aXml) {
  ASSERT_TRUE(aXml.startsWith(Declaration)) << aXml.constData();
  EXPECT_FALSE(aXml.mid(Declaration.size()).contains('\n'));
  QXmlStreamReader reader(aXml);
  while (!reader.atEnd()) {
    reader.readNext();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << aXml.constData();
}

// Prefixes come out in the order asked for, with one space between them.
TEST(DocXPackage, NamespaceDeclarations) {
  EXPECT_EQ(OoxmlNamespaceDecls({"r", "w"}),
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");
  // Unknown prefixes are left out without a trace, so the known one in the middle has no space
  // before or after it.
  EXPECT_EQ(OoxmlNamespaceDecls({"nope", "ve", "xx"}),
            "xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"");
  EXPECT_EQ(OoxmlNamespaceDecls({"cp", "dc"}),
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");
  EXPECT_EQ(OoxmlNamespaceDecls({}), "");
}

// Two kinds of escaping meet here: a space becomes %20 for the address, while quotes and
// ampersands become entities for the attribute. An existing %20 is kept and doesn't turn into
// %2520.
TEST(DocXPackage, UrlAttributes) {
  EXPECT_EQ(OoxmlUrlAttr("http://x.org/a b?q=\"1\"&r", false), "http://x.org/a%20b?q=&quot;1&quot;&amp;r");
  EXPECT_EQ(OoxmlUrlAttr("a b%20", true), "a%20b%20");
}

TEST(DocXPackage, MainRelationshipsNameTheFixedParts) {
  // With nothing in the catalog the main part still refers to the font table, styles and settings,
  // and the ids are fixed names, not numbers.
  const TZVDocXRelationCatalog empty;
  const QByteArray xml = DocXRelationshipsXml(zvdocxpMain, empty, {}, {}, false);
  ExpectWellFormed(xml);
  EXPECT_EQ(xml, Declaration +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rIdFT\" Type=\"" +
                     Rel +
                     "fontTable\" Target=\"fontTable.xml\"/>"
                     "<Relationship Id=\"rIdSt\" Type=\"" +
                     Rel +
                     "styles\" Target=\"styles.xml\"/>"
                     "<Relationship Id=\"rIdSet\" Type=\"" +
                     Rel +
                     "settings\" Target=\"settings.xml\"/>"
                     "</Relationships>");

  TZVDocXRelationCatalog catalog;
  // The same address twice gives two relationships, hrId1 and hrId2: entries are numbered by
  // position and not merged.
  catalog.Hyperlinks() << "http://a.org/x y"
                       << "http://a.org/x y";
  catalog.Images() << "img1.png";
  TZVDocXMainRelations main;
  // Each number selects a file and becomes part of its id: 0 is header.xml with rIdHF0, 3 is
  // footerFirstPage.xml with rIdHF3.
  main.HeadersFooters = {0, 3};
  main.Footnotes = main.Numbering = true;
  const QByteArray full = DocXRelationshipsXml(zvdocxpMain, catalog, main, {}, false);
  ExpectWellFormed(full);
  // Footnotes, numbering and the headers go between styles and settings; links and images follow
  // all of these. A piece is only as long as needed to identify its entry or to check its target.
  const QList<QByteArray> order = {"rIdFT",
                                   "rIdSt",
                                   "\"rIdHF0\" Type=\"" + Rel + "header\" Target=\"header.xml\"",
                                   "\"rIdHF3\" Type=\"" + Rel + "footer\" Target=\"footerFirstPage.xml\"",
                                   "rIdFn",
                                   "rIdNm",
                                   "rIdSet",
                                   "\"hrId1\" Type=\"" + Rel +
                                       "hyperlink\" Target=\"http://a.org/x%20y\" "
                                       "TargetMode=\"External\"",
                                   "hrId2",
                                   "\"prId1\" Type=\"" + Rel + "image\" Target=\"media/img1.png\""};
  // Each search starts at the last hit, so a piece in the wrong place isn't found. A missing piece
  // gives -1, and std::max then keeps the old position so that the remaining pieces are still
  // checked from there.
  qsizetype at = 0;
  for (const QByteArray& piece : order) {
    const qsizetype next = full.indexOf(piece, at);
    EXPECT_GT(next, at) << piece.constData();
    at = std::max(at, next);
  }
  // Endnotes were not asked for, and the flag for footnotes must not bring them in.
  EXPECT_FALSE(full.contains("rIdEn"));
}

TEST(DocXPackage, ImageListImagesAreListedInEachPartThatUsesThem) {
  // List 0 and image 3 with extension png give the id prId0_3 and the file bullet0_3.png. Parts
  // holds the package parts that show the image, and only those refer to it.
  TZVDocXImageListRelation bullet{0, 3, "png", {}};
  bullet.Parts.Include(zvdocxpMain);
  bullet.Parts.Include(zvdocxpHeader);
  const TZVDocXRelationCatalog empty;
  const QByteArray entry = "<Relationship Id=\"prId0_3\" Type=\"" + Rel + "image\" Target=\"media/bullet0_3.png\"/>";
  EXPECT_TRUE(DocXRelationshipsXml(zvdocxpMain, empty, {}, {bullet}, false).contains(entry));
  const QByteArray header = DocXRelationshipsXml(zvdocxpHeader, empty, {}, {bullet}, false);
  ExpectWellFormed(header);
  EXPECT_TRUE(header.contains(entry));
  // Styles and the other fixed parts belong to the main part alone.
  EXPECT_FALSE(header.contains("rIdSt"));
  // A part without relationships gets no relationship part.
  EXPECT_TRUE(DocXRelationshipsXml(zvdocxpFooter, empty, {}, {bullet}, false).isEmpty());
  // Numbering needs a relationship part only when it has images.
  EXPECT_TRUE(DocXRelationshipsXml(zvdocxpNumbering, empty, {}, {}, false).isEmpty());
}

// The package always points to the main document with rId1; rId2 exists only when core properties
// are saved.
TEST(DocXPackage, PackageRelationships) {
  const QByteArray plain = DocXPackageRelationshipsXml(false);
  ExpectWellFormed(plain);
  EXPECT_TRUE(
      plain.contains("<Relationship Id=\"rId1\" Type=\"" + Rel + "officeDocument\" Target=\"word/document.xml\"/>"));
  EXPECT_FALSE(plain.contains("rId2"));
  const QByteArray core = DocXPackageRelationshipsXml(true);
  ExpectWellFormed(core);
  EXPECT_TRUE(
      core.contains("<Relationship Id=\"rId2\" "
                    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                    "core-properties\" Target=\"docProps/core.xml\"/>"));
}

TEST(DocXPackage, ContentTypes) {
  const QByteArray plain = DocXContentTypesXml({});
  ExpectWellFormed(plain);
  // Ends with a dot, ready for the name of the part's type.
  const QByteArray W = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  EXPECT_EQ(plain, Declaration +
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                       W +
                       "document.main+xml\"/>"
                       "<Override PartName=\"/word/styles.xml\" ContentType=\"" +
                       W +
                       "styles+xml\"/>"
                       "<Override PartName=\"/word/fontTable.xml\" ContentType=\"" +
                       W +
                       "fontTable+xml\"/>"
                       "<Override PartName=\"/word/settings.xml\" ContentType=\"" +
                       W +
                       "settings+xml\"/>"
                       "</Types>");

  TZVDocXContentTypes types;
  // An extension is listed once whatever its case: img2.png and img1.PNG share one entry, spelled
  // as in the first of them, while EMF keeps its capitals. The image-list extensions below join
  // the same list, sorted without regard to case: bmp, EMF, ico, png, wmf.
  types.ImageNames = {"img2.png", "pic.EMF", "img1.PNG", "chart.wmf"};
  types.ImageListExtensions = {"ico", "bmp"};
  types.Parts.HeadersFooters = {0, 1};
  types.Parts.Endnotes = types.Parts.Numbering = true;
  types.CoreProperties = true;
  const QByteArray full = DocXContentTypesXml(types);
  ExpectWellFormed(full);
  // One joined string, so the check covers the order and also that nothing stands between the
  // entries.
  const QByteArray defaults =
      "<Default Extension=\"bmp\" ContentType=\"image/bmp\"/>"
      "<Default Extension=\"EMF\" ContentType=\"image/x-emf\"/>"
      "<Default Extension=\"ico\" ContentType=\"image/x-icon\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>";
  EXPECT_TRUE(full.contains(defaults)) << full.constData();
  // The next entry's start is included to pin the place: endnotes come directly before styles.
  EXPECT_TRUE(full.contains("/word/endnotes.xml\" ContentType=\"" + W +
                            "endnotes+xml\"/>"
                            "<Override PartName=\"/word/styles.xml\""));
  // Numbering, header and footer form one run that ends at settings.
  EXPECT_TRUE(full.contains("/word/numbering.xml\" ContentType=\"" + W +
                            "numbering+xml\"/>"
                            "<Override PartName=\"/word/header.xml\" ContentType=\"" +
                            W +
                            "header+xml\"/>"
                            "<Override PartName=\"/word/footer.xml\" ContentType=\"" +
                            W +
                            "footer+xml\"/>"
                            "<Override PartName=\"/word/settings.xml\""));
  // Core properties close the list.
  EXPECT_TRUE(
      full.endsWith("<Override PartName=\"/docProps/core.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>"));
}

}  // namespace
