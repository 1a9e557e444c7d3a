// The drawing element of pictures and the run properties of list-level fonts.
#include <gtest/gtest.h>

#include "document/formats/docx/ooxmlhelpers.h"
#include "document/model/zvliststyles.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

// Serialises the drawing into an in-memory stream and hands back the raw bytes, so the tests below
// compare the exact markup, spaces and attribute order included.
QByteArray Drawing(const TZVOoxmlDrawing& d) {
  vlx::rtl::TBytesStream out;
  OoxmlDrawingXml(out, d);
  return out.Bytes();
}

TEST(OoxmlDrawing, InlineWithEveryField) {
  TZVOoxmlDrawing d;
  d.PicName = "img1.png";
  d.RelId = "prId1";
  // The quote and the less-than sign must come out as &quot; and &lt;, since both texts land
  // inside quoted XML attributes.
  d.Name = QStringLiteral("Pic \"1\"");
  d.Title = QStringLiteral("a<b");
  d.Width = 95250;
  d.Height = 190500;
  d.VAlign = TZVVAlign::zvvaMiddle;
  // Vertical spacing feeds distT and distB, horizontal spacing distL and distR; the two values
  // differ so that a swap would show. Lengths are in EMU, 914400 to the inch, so 9525 is one pixel
  // at 96 dpi.
  d.VSpacing = 9525;
  d.HSpacing = 19050;
  d.DocPrId = 7;
  d.EffectExtent = 12700;
  // Width and height must appear twice with the same values, in wp:extent and again in a:ext. Name
  // goes to wp:docPr, while PicName goes to pic:cNvPr.
  EXPECT_EQ(
      Drawing(d),
      "<w:drawing><wp:inline distT=\"9525\" distB=\"9525\" distL=\"19050\" distR=\"19050\"><wp:extent cx=\"95250\" "
      "cy=\"190500\"/><wp:effectExtent l=\"12700\" t=\"12700\" r=\"12700\" b=\"12700\"/><wp:docPr id=\"7\" "
      "name=\"Pic &quot;1&quot;\"  title=\"a&lt;b\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"0\" "
      "name=\"img1.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"prId1\" cstate=\"print\"/>"
      "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
      "cx=\"95250\" cy=\"190500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing>");
}

TEST(OoxmlDrawing, FloatingSidesFillAndOutline) {
  TZVOoxmlDrawing d;
  d.RelId = "prId2";
  // A side alignment switches the output from wp:inline to wp:anchor, and text wraps on the
  // opposite side: a picture aligned right has wrapText left.
  d.VAlign = TZVVAlign::zvvaRight;
  const QByteArray right = Drawing(d);
  EXPECT_TRUE(
      right.contains("<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\" locked=\"0\" "
                     "simplePos=\"0\" layoutInCell=\"1\" allowOverlap=\"0\" relativeHeight=\"1\"><wp:simplePos "
                     "x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align>"))
      << right.constData();
  // An empty Name still gives an empty name attribute, but an empty Title is left out, which
  // leaves the space before the closing slash.
  EXPECT_TRUE(right.contains("<wp:wrapSquare wrapText=\"left\"/><wp:docPr id=\"0\" name=\"\" />"));
  // Unlike wp:docPr, pic:cNvPr drops its name attribute when PicName is empty.
  EXPECT_TRUE(right.contains("<pic:cNvPr id=\"0\"/>"));
  EXPECT_TRUE(right.endsWith("</wp:anchor></w:drawing>"));
  d.VAlign = TZVVAlign::zvvaLeft;
  EXPECT_TRUE(Drawing(d).contains("<wp:align>left</wp:align>"));
  EXPECT_TRUE(Drawing(d).contains("<wp:wrapSquare wrapText=\"right\"/>"));

  // The outline needs a colour and a width; the fill a colour.
  d.FillColor = 0x0000FF;  // red
  // Colours keep red in the lowest byte while the markup wants RRGGBB, so 0xFF0000 is written as
  // 0000FF. With no width set yet, pic:spPr closes right after the fill.
  d.BorderColor = 0xFF0000;
  EXPECT_TRUE(Drawing(d).contains("</a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></pic:spPr>"));
  d.BorderWidth = 12700;
  EXPECT_TRUE(
      Drawing(d).contains("<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
                          "<a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></pic:spPr>"));
  // The width is still 12700 here, so clNone alone must suppress the outline.
  d.BorderColor = clNone;
  EXPECT_FALSE(Drawing(d).contains("<a:ln"));
}

TEST(OoxmlMarkerFont, OnlyDifferencesUnlessFull) {
  TZVMarkerFont font;
  // Arial at size 10 without styles counts as the default, so the short form is empty. The full
  // form spells everything out, with the size in half-points: 10 becomes 20.
  font.Size = 10;
  EXPECT_EQ(OoxmlMarkerFontProps(font, false), QByteArray());
  EXPECT_EQ(
      OoxmlMarkerFontProps(font, true),
      "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs =\"Arial\" w:eastAsia=\"Arial\"/><w:b w:val=\"0\"/>"
      "<w:i w:val=\"0\"/><w:strike w:val=\"0\"/><w:sz w:val=\"20\"/><w:color w:val=\"auto\"/><w:u w:val=\"none\"/>");
  // Font names compare without regard to case: ARIAL yields no w:rFonts in the short form.
  font.Name = QStringLiteral("ARIAL");
  font.Style = 1 | 2 | 4 | 8;
  font.Size = 8;
  // Green reads the same in either byte order, so this value does not exercise the red and blue
  // swap.
  font.Color = 0x00FF00;
  EXPECT_EQ(OoxmlMarkerFontProps(font, false),
            "<w:b/><w:i/><w:strike/><w:u w:val=\"single\"/><w:sz w:val=\"16\"/><w:color w:val=\"00FF00\"/>");
  font.Name = QStringLiteral("Symbol");
  EXPECT_TRUE(OoxmlMarkerFontProps(font, false).startsWith("<w:rFonts w:ascii=\"Symbol\""));
}

}  // namespace
