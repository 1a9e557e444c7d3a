// The XML reader of imported material: namespaces dropped from names, a document type accepted
// without anything fetched, entity expansion and depth bounded.
#include "import/common/xml_reader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace vlx::import;

// Names are compared without namespace or prefix: the default xmlns leaves "container" bare, and
// "oor:component-data" and "oor:name" lose their "oor:". The three documents go from plain markup
// through prefixes to entities that the text itself does not declare.
TEST(ImportXml, ElementsAttributesAndTextByLocalName) {
  const TXmlDocument doc = ReadXmlDocument(
      "<?xml version=\"1.0\"?>\n<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
      "<rootfiles><rootfile full-path=\"EPUB/content.opf\" media-type=\"application/oebps-package+xml\"/>"
      "</rootfiles></container>",
      QStringLiteral("container.xml"));
  EXPECT_EQ(doc.Root.Name, u"container");
  const TXmlElement* rootfiles = doc.Root.Child(QStringLiteral("rootfiles"));
  // A fatal check, since the next lines dereference the pointer.
  ASSERT_NE(rootfiles, nullptr);
  ASSERT_EQ(rootfiles->Children.size(), 1u);
  EXPECT_EQ(rootfiles->Children[0].Attribute(QStringLiteral("full-path")), u"EPUB/content.opf");
  EXPECT_FALSE(rootfiles->Children[0].HasAttribute(QStringLiteral("id")));

  const TXmlDocument xcu = ReadXmlDocument(
      "<oor:component-data xmlns:oor=\"http://openoffice.org/2001/registry\" oor:name=\"Linguistic\">"
      "<prop oor:name=\"Format\"><value>DICT_SPELL</value></prop><n>a<b>b</b>&amp;&#x41;</n></oor:component-data>",
      QStringLiteral("dictionaries.xcu"));
  EXPECT_EQ(xcu.Root.Name, u"component-data");
  EXPECT_EQ(xcu.Root.Attribute(QStringLiteral("name")), u"Linguistic");
  EXPECT_EQ(xcu.Root.Child(QStringLiteral("prop"))->AllText(), u"DICT_SPELL");
  // AllText puts an element's own text before that of its children: "a" and "&A" come first and
  // the "b" of the inner element last, where document order would give "ab&A".
  EXPECT_EQ(xcu.Root.Child(QStringLiteral("n"))->AllText(), u"a&Ab");
  // XHTML names its entities through a document type it does not carry.
  const TXmlDocument page =
      ReadXmlDocument("<!DOCTYPE html><html><p>a&nbsp;b&bogus;c</p></html>", QStringLiteral("nav.xhtml"));
  // "&nbsp;" becomes U+00A0, while the unknown "&bogus;" vanishes without an error, so "b" and "c"
  // meet.
  EXPECT_EQ(page.Root.Child(QStringLiteral("p"))->Text, QString::fromUtf16(u"a\u00a0bc"));
}

TEST(ImportXml, ADocumentTypeIsReadWithoutFetchingAnything) {
  QTemporaryDir dir;
  // A local file an external entity points at: its text must never appear.
  const QString secret = dir.filePath(QStringLiteral("secret.txt"));
  QFile f(secret);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SECRET");
  f.close();
  // The entity names a file that exists and can be read, so a reader that did resolve it would put
  // the file's text into the label.
  const QByteArray ncx =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\" [\n"
      "<!ENTITY ext SYSTEM \"file://" +
      secret.toUtf8() +
      "\">\n]>\n"
      "<ncx><navMap><navPoint><navLabel><text>A &ext; B</text></navLabel></navPoint></navMap></ncx>";
  const TXmlDocument doc = ReadXmlDocument(ncx, QStringLiteral("toc.ncx"));
  EXPECT_TRUE(doc.HasDocumentType);
  const QString label = doc.Root.Child(QStringLiteral("navMap"))->AllText();
  EXPECT_FALSE(label.contains(u"SECRET")) << label.toStdString();
  // The text before the reference has to survive, so an unresolved entity does not cost the whole
  // label. What follows the reference is left open.
  EXPECT_TRUE(label.startsWith(u"A ")) << label.toStdString();
}

TEST(ImportXml, EntityExpansionAndDepthAreBounded) {
  // Nested internal entities that would expand to billions of characters.
  QByteArray lol = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"aaaaaaaaaa\">\n";
  char prev = 'a';
  // Each entity refers ten times to the one before it: "a" holds 10 characters, "b" 100, and "j",
  // nine steps after "a", 10 to the power of 10.
  for (char c = 'b'; c <= 'j'; ++c) {
    lol += QByteArray("<!ENTITY ") + c + " \"" + QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";" +
           QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";" +
           QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";" +
           QByteArray("&") + prev + ";" + QByteArray("&") + prev + ";\">\n";
    prev = c;
  }
  lol += "]>\n<r>&j;</r>";
  // Too much expansion is an error, whereas too much depth, below, only cuts the tree and sets
  // Truncated.
  EXPECT_THROW(ReadXmlDocument(lol, QStringLiteral("lol.xml")), EImportXmlError);

  QByteArray deep;
  for (int i = 0; i < 5000; ++i) deep += "<d>";
  deep += "x";
  for (int i = 0; i < 5000; ++i) deep += "</d>";
  const TXmlDocument doc = ReadXmlDocument(deep, QStringLiteral("deep.xml"));
  EXPECT_TRUE(doc.Truncated);
  // The root counts as level one, so the walk down the first children starts at 1 and has to end
  // exactly at MaxDepth, although 5000 levels were given.
  int depth = 1;
  for (const TXmlElement* e = &doc.Root; !e->Children.empty(); e = &e->Children[0]) ++depth;
  EXPECT_EQ(depth, TXmlReadLimits().MaxDepth);
}

TEST(ImportXml, MalformedInputNamesFileAndPlace) {
  // Caught by hand rather than with EXPECT_THROW because the message is checked too; FAIL covers
  // the case where nothing is thrown.
  try {
    ReadXmlDocument("<a><b></a>", QStringLiteral("content.opf"));
    FAIL() << "no error";
  } catch (const EImportXmlError& e) {
    EXPECT_TRUE(e.Message().startsWith(u"The XML file \"content.opf\" cannot be read: ")) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(u"(line 1, column")) << e.Message().toStdString();
  }
  // Empty input is an error as well, not a document with an empty root.
  EXPECT_THROW(ReadXmlDocument("", QStringLiteral("empty.xml")), EImportXmlError);
}

}  // namespace
