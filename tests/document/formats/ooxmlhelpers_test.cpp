// OOXML helpers: XML escaping and the w: property elements.
#include "document/formats/docx/ooxmlhelpers.h"

#include <gtest/gtest.h>

#include "platform/rtl/streams.h"

namespace vlx::formats {
namespace {

using namespace vlx::model;

// Checks the XML text of the helpers against literal strings. The escape functions return their
// text directly, the property helpers build complete elements from a name and a value, and the
// text element is written to a stream. The calls share no state.
TEST(OoxmlHelpers, TextConversions) {
  // A line break in plain text becomes a question mark while a tab is kept; the multi-line form
  // below lets both parts of the line end through.
  EXPECT_EQ(OoxmlText(QString::fromUtf8("<&\"\n\t\xF0\x9F\x98\x80")), "&lt;&amp;\"?\t\xf0\x9f\x98\x80");
  EXPECT_EQ(OoxmlString(QStringLiteral("a'b")), "a'b");
  EXPECT_EQ(OoxmlMultilineText(QStringLiteral("a\r\n\x01")), "a\r\n?");
  EXPECT_EQ(OoxmlAttrText(QStringLiteral("\"'")), "&quot;&apos;");
  // Text that is already escaped is escaped again, so a caller must pass raw text.
  EXPECT_EQ(XmlEscapeTextA("&amp;", false, false), "&amp;amp;");
  EXPECT_EQ(XmlEscapeTextA("\"", true, false), "&quot;");
  EXPECT_EQ(XmlEscapeTextA("\"", false, false), "\"");
  EXPECT_EQ(XmlEscapeTextA("\x01\t", false, true), "?\t");
  EXPECT_EQ(XmlEscapeTextW(QStringLiteral("<'\x02")), QStringLiteral("&lt;&apos;?"));
}

TEST(OoxmlHelpers, PropertyElements) {
  EXPECT_EQ(OoxmlBoolProp("b", true), "<w:b/>");
  // Off is written out as 0, because leaving the element away would let a value inherited from a
  // style apply.
  EXPECT_EQ(OoxmlBoolProp("b", false), "<w:b w:val=\"0\"/>");
  EXPECT_EQ(OoxmlValProp("jc", "center"), "<w:jc w:val=\"center\"/>");
  EXPECT_EQ(OoxmlIntProp("sz", -3), "<w:sz w:val=\"-3\"/>");
  EXPECT_EQ(OoxmlColorProp("color", clRed), "<w:color w:val=\"FF0000\"/>");
  EXPECT_EQ(OoxmlColorProp("color", clNone), "<w:color w:val=\"auto\"/>");
  EXPECT_EQ(OoxmlRFonts(QStringLiteral("A<B")),
            "<w:rFonts w:ascii=\"A&lt;B\" w:hAnsi=\"A&lt;B\" w:cs =\"A&lt;B\" w:eastAsia=\"A&lt;B\"/>");
}

// XML readers may drop or merge white space in a run, so the attribute is needed for a space at
// either end, two spaces together or a tab. One space between words does without it.
TEST(OoxmlHelpers, TextElementPreservesEdgeSpaces) {
  const std::pair<QByteArray, QByteArray> cases[] = {{" a", "<w:t xml:space=\"preserve\"> a</w:t>"},
                                                     {"a ", "<w:t xml:space=\"preserve\">a </w:t>"},
                                                     {"a b", "<w:t>a b</w:t>"},
                                                     {"a  b", "<w:t xml:space=\"preserve\">a  b</w:t>"},
                                                     {"a\tb", "<w:t xml:space=\"preserve\">a\tb</w:t>"},
                                                     {"", "<w:t></w:t>"}};
  for (const auto& [text, element] : cases) {
    // A new stream for each case, since the comparison covers everything the stream holds.
    vlx::rtl::TBytesStream stream;
    OoxmlTextElement(stream, "w:t", text);
    EXPECT_EQ(stream.Bytes(), element);
  }
}

}  // namespace
}  // namespace vlx::formats
