// The element tree: the tolerant reader's cases, the writer's lines and escapes, the depth limit
// and linear reading.
#include <gtest/gtest.h>

#include "document/formats/xml/xmltree.h"

using namespace vlx::formats::xml;

namespace {

QByteArray Saved(const TXMLTree& aTree, bool aTabs = false) { return aTree.SaveToBytes(aTabs); }

}  // namespace

TEST(XmlTree, ReaderCases) {
  struct TCase {
    const char* Input;
    // The first top-level element's name, value and child count; "" for none.
    const char* Name;
    const char* Value;
    int Children;
  };
  const TCase cases[] = {
      {"<a x=\"1>2\">v</a>", "a", "v", 0},                   // ">" inside a double-quoted value
      {"<a x='1>2'>v</a>", "", "", 0},                       // an "=" without a double-quoted value: no end
      {"<a>one<b/>two</a>", "a", "two", 1},                  // the text after the last child
      {"<a><b></c></a>", "a", "", 1},                        // end tags close whatever they carry
      {"<!DOCTYPE html><html>x</html>", "!DOCTYPE", "", 1},  // a declaration is an element
      {"<a><![cdata[<&lt;>]]></a>", "a", "<<>", 0},          // CDATA in lower case, decoded
      {"<a>x<![CDATA[never closed</a>", "a", "x", 0},        // unterminated CDATA ends reading
      {"<a><!-- c --></a>", "a", "", 0},
      {"<a>x</a></z><b/>", "a", "x", 0},        // a surplus end tag ends reading
      {"<a><>< ></a>", "a", "", 0},             // empty tags are skipped
      {"<a x=\"1\" y=\"unclosed>", "", "", 0},  // a tag without an end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Input);
    TXMLTree tree;
    tree.Parse(c.Input);
    if (!*c.Name) {
      EXPECT_EQ(tree.Items.Count(), 0);
      continue;
    }
    ASSERT_GE(tree.Items.Count(), 1);
    const TXMLTag* t = tree.Items.Get(0);
    EXPECT_EQ(t->Name, QByteArray(c.Name));
    EXPECT_EQ(t->Value, QString::fromUtf8(c.Value));
    EXPECT_EQ(t->Items.Count(), c.Children);
  }
  TXMLTree cdata;
  cdata.Parse("<a><![CDATA[x]]></a>");
  EXPECT_EQ(cdata.Items.Get(0)->ValueType, TXMLValueType::vtCDATA);
  TXMLTree surplus;
  surplus.Parse("<a>x</a></z><b/>");
  EXPECT_EQ(surplus.Items.Count(), 1);
}

TEST(XmlTree, TextDecoding) {
  struct TCase {
    const char* Raw;
    QString Expected;
  };
  const TCase cases[] = {
      {"&#65;&#x42;&#X43;&#$44;&#0x45;", QStringLiteral("ABCDE")},
      {"a&#0;b", QStringLiteral("ab")},                  // 0 gives nothing
      {"a&#xD800;b&#x110000;c", QStringLiteral("abc")},  // surrogates and beyond U+10FFFF
      {"a&#65", QStringLiteral("a")},                    // no ";": the rest is dropped
      {"&amp;#65;", QStringLiteral("&#65;")},            // "&amp;" is decoded last
      {"&amp;lt;", QStringLiteral("&lt;")},
      {"&lt;&gt;&quot;&apos;&nbsp;", QStringLiteral("<>\"'\u00A0")},
      {"a\r\nb\n\rc\td\re", QStringLiteral("a b c d e")},  // breaks and tabs to spaces
      {"&#13;&#10;&#9;", QStringLiteral("\r\n\t")},        // references keep them
      {"a&lt;b\r\nc\n&#65;", QStringLiteral("a<b c A")},     // breaks after a reference
      {"&copy;", QStringLiteral("&copy;")},                // unknown entities stay
      {"&#128512;", QString::fromUcs4(U"\U0001F600", 1)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Raw);
    EXPECT_EQ(XMLDecodeText(c.Raw, true), c.Expected);
  }
  // Without a declaration the bytes are Latin-1 even in a tree made for UTF-8.
  TXMLTree plain(QStringLiteral("UTF-8"));
  plain.Parse("<a>\xC3\xB6</a>");
  EXPECT_EQ(plain.Items.Get(0)->Value, QString::fromLatin1("\xC3\xB6"));
  TXMLTree declared(QStringLiteral("windows-1252"));
  declared.Parse("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xB6</a>");
  EXPECT_EQ(declared.Items.Get(0)->Value, QStringLiteral("\u00F6"));
  EXPECT_EQ(declared.Encoding, QStringLiteral("utf-8"));
}

TEST(XmlTree, WriterLinesAndEscapes) {
  TXMLTree tree;
  TXMLTag* root = tree.Items.AddTag("root");
  TXMLTag* a = root->AddChild("a");
  a->SetAttr("q", QStringLiteral("\"'<&>\u00A0\r\n\t"));
  a->Value = QStringLiteral("\"'<&>\u00A0 \u00F6\x01");
  root->AddChild("empty");
  EXPECT_EQ(
      Saved(tree, true),
      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n"
                 "\t<a q=\"&quot;&apos;&lt;&amp;&gt;&nbsp;&#13;&#10;&#9;\">\"'&lt;&amp;&gt;&nbsp; \xC3\xB6&#1;</a>\r\n"
                 "\t<empty />\r\n</root>"));
  // ASCII mode: references for everything beyond ASCII, one for a surrogate pair, none for halves.
  TXMLTree ascii(QStringLiteral("windows-1252"));
  ascii.Items.AddTag("r")->Value = QStringLiteral("\u00F6\t") + QString::fromUcs4(U"\U0001F600", 1) + QChar(0xD800);
  EXPECT_EQ(Saved(ascii),
            QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>&#246;&#9;&#128512;</r>"));
  // Only the first top-level element is written.
  tree.Items.AddTag("second");
  EXPECT_FALSE(Saved(tree).contains("second"));
}

TEST(XmlTree, ValuesRoundTripInBothModes) {
  const QString value = QStringLiteral("a\r\nb\tc\u00A0d & <e> \"f\" \u00F6") + QString::fromUcs4(U"\U0001F600", 1);
  for (const char* encoding : {"UTF-8", "ISO-8859-1"}) {
    SCOPED_TRACE(encoding);
    TXMLTree tree{QString::fromLatin1(encoding)};
    TXMLTag* r = tree.Items.AddTag("r");
    r->SetAttr("v", value);
    r->Value = value;
    TXMLTree back;
    back.Parse(Saved(tree));
    ASSERT_EQ(back.Items.Count(), 1);
    EXPECT_EQ(back.Items.Get(0)->Value, value);
    EXPECT_EQ(back.Items.Get(0)->FindAttr("V")->Value, value);
  }
}

TEST(XmlTree, NestingStopsAt256AndReadingStaysLinear) {
  QByteArray deep;
  for (int i = 0; i < 1000; ++i) deep += "<e>";
  TXMLTree tree;
  tree.Parse(deep);
  int depth = 0;
  for (const TXMLTag* t = tree.Items.Count() ? tree.Items.Get(0) : nullptr; t;
       t = t->Items.Count() ? t->Items.Get(0) : nullptr)
    ++depth;
  EXPECT_EQ(depth, MaxXMLDepth);
  // A long run of tags with values: each search resumes where the last ended.
  QByteArray wide = "<r>";
  for (int i = 0; i < 20000; ++i) wide += "<a b=\"c>\" d=\"e\"/>";
  wide += "</r>";
  TXMLTree flat;
  flat.Parse(wide);
  ASSERT_EQ(flat.Items.Count(), 1);
  EXPECT_EQ(flat.Items.Get(0)->Items.Count(), 20000);
}

TEST(XmlTree, FindIgnoresCaseAndLeadingTextKeepsTheFirstText) {
  TXMLTree tree;
  tree.Parse("<Root A=\"1\">head\r\n\t<Child/>tail</Root>");
  TXMLTag* root = tree.Items.FindTagOfName("root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->FindAttr("a")->Value, QStringLiteral("1"));
  EXPECT_TRUE(root->FindChild("CHILD"));
  EXPECT_EQ(root->Value, QStringLiteral("tail"));
  EXPECT_EQ(root->LeadingText, QStringLiteral("head"));
  EXPECT_EQ(root->Items.Get(0)->NextSibling(), nullptr);
}
