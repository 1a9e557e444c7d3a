// HTML and CSS helpers: escaping in the three text encodings and the colour, font and size values.
#include "document/formats/html/htmlhelpers.h"

#include <gtest/gtest.h>

namespace vlx::formats {
namespace {

using namespace vlx::model;

// Pins the exact strings the helpers return, with one call for each rule, so a changed flag or
// rounding shows up as a single failed line. The calls are independent and share no state. The
// escape functions differ mainly in their target: one takes 8-bit text, one writes UTF-8, one
// turns characters outside ASCII into numeric entities and one works on attribute values. In all
// of them a control character such as 0x01, or a tab where it is not allowed, becomes a question
// mark.
TEST(HtmlHelpers, EscapeEightBitText) {
  EXPECT_EQ(HtmlEscapeTextA("a<b&c>\t\x01", false, false, false), "a&lt;b&amp;c&gt;\t?");
  EXPECT_EQ(HtmlEscapeTextA("a<b", true, false, false), "a<b");
  // In the run of four spaces the first and third become non-breaking, which leaves a plain space
  // after each for line breaks. The space at the end is converted too, because the second flag is
  // set; the next call clears it and the space stays.
  EXPECT_EQ(HtmlEscapeTextA("a    b ", false, true, true), "a&nbsp; &nbsp; b&nbsp;");
  EXPECT_EQ(HtmlEscapeTextA("a ", false, false, true), "a ");
}

TEST(HtmlHelpers, EscapeUnicodeTextWithTheSpaceRule) {
  // Here the first space of a run stays plain and the second becomes non-breaking, the reverse of
  // the 8-bit form. A space at the very start is converted as well, since a browser would drop it.
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("a  b"), false, false, false, true), "a &nbsp;b");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral(" a"), false, false, false, true), "&nbsp;a");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("a "), false, true, false, true), "a&nbsp;");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("a "), false, false, false, true), "a ");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral(" a  b"), false, false, false, false), " a  b");
  // The four bytes are U+1F600, a surrogate pair in the QString that must come out as one UTF-8
  // sequence. The third flag is what turns the quote into an entity.
  EXPECT_EQ(HtmlEscapeTextUTF8(QString::fromUtf8("\"é\xF0\x9F\x98\x80<"), false, false, true, false),
            "&quot;\xc3\xa9\xf0\x9f\x98\x80&lt;");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("'<"), false, false, false, false), "'&lt;");
  // Plain runs between entities and kept spaces, at either end and between neighbours.
  EXPECT_EQ(HtmlEscapeTextUTF8(QString::fromUtf8("<a b&>\u00a0c  d é>"), false, false, false, true),
            "&lt;a b&amp;&gt;&nbsp;c &nbsp;d \xc3\xa9&gt;");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("  "), false, true, false, true), "&nbsp;&nbsp;");
  EXPECT_EQ(HtmlEscapeTextUTF8(QString(), false, false, false, true), "");
  EXPECT_EQ(HtmlEscapeTextUTF8(QStringLiteral("<b>"), true, false, false, false), "<b>");
  EXPECT_EQ(HtmlEscapeTextCP(QString::fromUtf8("é\xF0\x9F\x98\x80\t\u00a0&"), false, false, false, true),
            "&#233;&#128512;?&nbsp;&amp;");
  // A low surrogate with no partner is dropped and the text after it is kept.
  EXPECT_EQ(HtmlEscapeTextCP(QString(QChar(0xDC00)) + u'x', false, false, false, false), "x");
  EXPECT_EQ(HtmlEscapeAttrW(QStringLiteral("a  \"'<\x01")), QStringLiteral("a&nbsp; &quot;&apos;&lt;?"));
  EXPECT_EQ(HtmlCharEntity(QChar(u'x')), "");
}

TEST(HtmlHelpers, Colours) {
  EXPECT_EQ(HtmlColorStrA(clRed), "#ff0000");
  EXPECT_EQ(HtmlColorStrA(clWindowText), "#000000");
  EXPECT_EQ(HtmlColorStrA(clNone), "");
  // A TColor holds red in its lowest byte, so 0x563412 reads as red 12, green 34, blue 56. The
  // second argument adds the quotes.
  EXPECT_EQ(HtmlColorStrA(0x563412, true), "\"#123456\"");
  EXPECT_EQ(HtmlColorStrW(clBlue), QStringLiteral("#0000ff"));
  EXPECT_EQ(CssColorOrTransparent(clNone), "transparent");
  // Opacity runs to 100000 for fully opaque, so 50000 gives 0.5; at the full value the plain hex
  // form is used.
  EXPECT_EQ(CssColorWithOpacity(clRed, 50000), "rgba(255,0,0,0.5)");
  EXPECT_EQ(CssColorWithOpacity(clRed, 100000), "#ff0000");
  EXPECT_EQ(CssColorWithOpacity(clNone, 100000), "transparent");
  // Without a colour, partial opacity gives an empty string, while full opacity gives
  // "transparent".
  EXPECT_EQ(CssColorWithOpacity(clNone, 5), "");
  EXPECT_EQ(CssColorWithOpacity(clWindowText, 25000), "rgba(0,0,0,0.25)");
  EXPECT_EQ(OoxmlColorStr(clBlue, false), "0000FF");
  EXPECT_EQ(OoxmlColorStr(clNone, true), "auto");
  EXPECT_EQ(OoxmlColorStr(clWindowText, true), "auto");
  EXPECT_EQ(OoxmlColorStr(clWindowText, false), "000000");
}

TEST(HtmlHelpers, NumbersWithUpToTwoDecimals) {
  // Trailing zeros and a bare decimal point are dropped, so 0.99999 rounds to 1.00 and is written
  // as "1".
  const std::pair<double, const char*> cases[] = {{0.5, "0.5"},   {0.25, "0.25"}, {0.05, "0.05"},   {1, "1"},
                                                  {10.5, "10.5"}, {0.99999, "1"}, {-1.25, "-1.25"}, {-0.5, "-0.5"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(CssNumberText(value), text) << value;
  EXPECT_EQ(CssAlphaText(0.75), "0.75");
}

TEST(HtmlHelpers, FontsSizesCharsetsAndDirection) {
  // A known font gets its usual spelling and fallback families; an unknown one is just quoted.
  EXPECT_EQ(CssFontFamilyValue(QStringLiteral("arial")), QStringLiteral("'Arial', 'Helvetica', sans-serif"));
  EXPECT_EQ(CssFontFamilyValue(QStringLiteral("Courier New")), QStringLiteral("'Courier New', 'Courier', monospace"));
  EXPECT_EQ(CssFontFamilyValue(QStringLiteral("My Font")), QStringLiteral("'My Font'"));
  const std::pair<int, int> sizes[] = {{8, 1}, {10, 2}, {12, 3}, {14, 4}, {18, 5}, {24, 6}, {36, 7}};
  for (const auto& [points, size] : sizes) EXPECT_EQ(HtmlFontSizeFromPoints(points), size) << points;
  EXPECT_EQ(HtmlCharsetName(204), "Windows-1251");
  EXPECT_EQ(HtmlCharsetName(3), "");
  EXPECT_EQ(CssDirectionValue(TZVBiDiMode::zvbdRightToLeft), "rtl");
  EXPECT_EQ(CssDirectionValue(TZVBiDiMode::zvbdUnspecified), "inherit");
}

}  // namespace
}  // namespace vlx::formats
