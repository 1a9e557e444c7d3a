/*
 * Checks the functions that turn text into HTML, JavaScript, URL and colour notation and back, and
 * those that edit links or reduce markup to plain text. Most tests run a table of inputs with
 * their exact outputs through a loop whose failure message names the input, so a new rule usually
 * needs just a new row. The conversions are plain calls in which a row does not depend on the one
 * before. The exception is the Central European test, which installs a project link and an active
 * generator that the whole process sees, and must take both away again.
 */
#include "generation/html_utils.h"

#include <gtest/gtest.h>

#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/project_link.h"
#include "tests/generation/generation_context.h"

namespace vlx::generation {
namespace {

// One table row: the text handed to the function under test and the exact text it must return. An
// input that must pass unchanged is written out in both fields.
struct TTextCase {
  QString input;
  QString expected;
};

// The encoder goes by a table and not by a range. U+0105 and U+0171 become decimal references
// (0x105 is 261, 0x171 is 369), yet U+0160 and U+0110 stay as letters; the euro and trade mark
// signs get names while the en dash stays. The apostrophe stays too, unlike in HTMLEscape.
TEST(HtmlUtilsTest, HTMLEncodeWritesTheTableAndLeavesTheRest) {
  const TTextCase cases[] = {
      {QStringLiteral("a\"b&c<d>e"), QStringLiteral("a&quot;b&amp;c&lt;d&gt;e")},
      {QStringLiteral("'"), QStringLiteral("'")},
      // no-break space, not sign and pilcrow stay; soft hyphen has its name
      {QString(QChar(0xA0)) + QChar(0xAC) + QChar(0xB6) + QChar(0xAD),
       QString(QChar(0xA0)) + QChar(0xAC) + QChar(0xB6) + "&shy;"},
      {QString(QChar(0xA1)) + QChar(0xE9) + QChar(0xFF), QStringLiteral("&iexcl;&eacute;&yuml;")},
      {QString(QChar(0x0105)) + QChar(0x0171), QStringLiteral("&#261;&#369;")},
      {QString(QChar(0x0160)) + QChar(0x0110), QString(QChar(0x0160)) + QChar(0x0110)},
      {QString(QChar(0x20AC)) + QChar(0x2122) + QChar(0x2013), QStringLiteral("&euro;&trade;") + QChar(0x2013)},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(HTMLEncode(c.input), c.expected) << c.input.toStdString();
}

// Sitemaps of compiled help are read in one code page: what it lacks goes as a reference.
TEST(HtmlUtilsTest, CharactersACodePageLacksBecomeReferences) {
  // "lacking" lists the characters the page does not hold, in order of first appearance and each
  // once; "referenced" is the whole text with every occurrence of them replaced.
  struct TCase {
    int codePage;
    QString text;
    QString lacking;
    QString referenced;
  };
  // Four scripts in one string, so that each code page below lacks a different part of it and code
  // page 65001 (UTF-8) lacks none.
  const QString mixed = QStringLiteral(u"Café über Жж 备份 ع");
  const TCase cases[] = {
      {1252, mixed, QStringLiteral(u"Жж备份ع"), QStringLiteral(u"Café über &#1046;&#1078; &#22791;&#20221; &#1593;")},
      {1251, mixed, QStringLiteral(u"éü备份ع"), QStringLiteral(u"Caf&#233; &#252;ber Жж &#22791;&#20221; &#1593;")},
      // A double-byte page holds the Han characters, Cyrillic and the pinyin letters, not Arabic.
      {936, mixed, QStringLiteral(u"\u0639"), QStringLiteral(u"Caf\u00E9 \u00FCber \u0416\u0436 \u5907\u4EFD &#1593;")},
      {1256, mixed, QStringLiteral(u"\u0416\u0436\u5907\u4EFD"),
       QStringLiteral(u"Caf\u00E9 \u00FCber &#1046;&#1078; &#22791;&#20221; \u0639")},
      {65001, mixed, QString(), mixed},
      // Outside the Basic Multilingual Plane: one reference; repeated characters named once.
      {1252, QStringLiteral(u"𝄞 a 𝄞 Ж"), QStringLiteral(u"𝄞Ж"), QStringLiteral(u"&#119070; a &#119070; &#1046;")},
      // "?" and markup are held.
      {1252, QStringLiteral("<a href=\"?\">&amp;</a>"), QString(), QStringLiteral("<a href=\"?\">&amp;</a>")},
  };
  for (const TCase& c : cases) {
    // Both functions are checked on the same row, so the characters reported as lacking and those
    // written as references cannot drift apart. With page 1252, "Ж" is reported and also written
    // as 0x416, which is 1046.
    EXPECT_EQ(CharactersNotInCodePage(c.text, c.codePage), c.lacking) << c.codePage << " " << c.text.toStdString();
    EXPECT_EQ(ReferencesForCharactersNotInCodePage(c.text, c.codePage), c.referenced)
        << c.codePage << " " << c.text.toStdString();
  }
}

// The fix-up needs three things at once: an active generator, its ForceOutputEncoding flag and a
// project charset of 238. The test adds them one at a time, expecting unchanged text until all
// hold, then takes the charset away again.
TEST(HtmlUtilsTest, CentralEuropeanFixUpOnlyInAForcedCentralEuropeanRunAndNeverInHTMLEncode) {
  const TTestProjectObjects project;
  const QString text = QString(QChar(0x0105)) + QChar(0x0160) + QChar(0x00FF);
  int charset = 238;
  // The callback captures the local variable by reference, so a later assignment to charset
  // changes the project's answer without setting the link again.
  SetGenerationProjectLink({{}, {}, [&charset] { return charset; }});
  // No generator runs: nothing changes.
  EXPECT_EQ(FixCentralEuropeanChars(vlx::data::RunDataSession(), text), text);
  EXPECT_EQ(HTMLEncode(text).left(6), QStringLiteral("&#261;"));
  {
    // The inner block ends the generator's life while the session still names it as active, which
    // is what the check after the block is about.
    TVlxGeneratorBase generator(TestGenerationContext());
    SetActiveGenerator(vlx::data::RunDataSession(), &generator);
    EXPECT_EQ(FixCentralEuropeanChars(vlx::data::RunDataSession(), text), text) << "output encoding not forced";
    generator.GeneratorInfo().ForceOutputEncoding = true;
    // Each letter is replaced by the character whose Latin-1 code equals its windows-1250 byte, or
    // the reverse: U+0105 is byte 0xB9 there and becomes U+00B9, while U+00FF stands for byte
    // 0xFF, which that page reads as U+02D9. U+0160 stays.
    EXPECT_EQ(FixCentralEuropeanChars(vlx::data::RunDataSession(), text),
              QString(QChar(0xB9)) + QChar(0x0160) + QChar(0x02D9));
    // The encoder writes the letter's own reference, never the 1250 byte's Latin-1 name ("&sup1;").
    EXPECT_EQ(HTMLEncode(text), QStringLiteral("&#261;") + QChar(0x0160) + QStringLiteral("&yuml;"));
    charset = 0;
    EXPECT_EQ(FixCentralEuropeanChars(vlx::data::RunDataSession(), text), text) << "not a Central European project";
  }
  EXPECT_EQ(ActiveGenerator(vlx::data::RunDataSession()), nullptr) << "the destroyed generator is no longer active";
  // The link's callback refers to a local of this test, so it must go before the test returns. The
  // checks above are all EXPECT, so a failed one still reaches this line.
  SetGenerationProjectLink({});
}

// Decoding is a single pass: "&amp;amp;" gives "&amp;" and not "&". A reference that has no
// semicolon, no valid digits, an unknown name, or a number that is zero, a surrogate or above
// 0x10FFFF stays as written.
TEST(HtmlUtilsTest, HTMLDecodeDecodesCompleteReferencesOnly) {
  const TTextCase cases[] = {
      {QStringLiteral("&lt;b&gt; &amp;amp; &quot;"), QStringLiteral("<b> &amp; \"")},
      {QStringLiteral("&eacute;&#233;&#xE9;&#XE9;"), QString(4, QChar(0xE9))},
      {QStringLiteral("&euro;&nbsp;&Afr;"), QString(QChar(0x20AC)) + QChar(0xA0) + QString::fromUcs4(U"\U0001D504")},
      {QStringLiteral("&unknown; &amp &#; &#xZZ; &#0; &#xD800; &#99999999; & x"),
       QStringLiteral("&unknown; &amp &#; &#xZZ; &#0; &#xD800; &#99999999; & x")},
      {QStringLiteral("<i>kept</i>"), QStringLiteral("<i>kept</i>")},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(HTMLDecode(c.input), c.expected) << c.input.toStdString();
  // The round trip mixes the encoder's named references (&eacute;, &euro;) with a numeric one
  // (&#261;), so the decoder has to read both kinds back.
  const QString encoded = HTMLEncode(QStringLiteral("\"&<>") + QChar(0xE9) + QChar(0x0105) + QChar(0x20AC));
  EXPECT_EQ(HTMLDecode(encoded), QStringLiteral("\"&<>") + QChar(0xE9) + QChar(0x0105) + QChar(0x20AC));
}

TEST(HtmlUtilsTest, EscapingHelpers) {
  const TTextCase escapes[] = {
      {QStringLiteral("\"&'<>") + QChar(0xE9), QStringLiteral("&quot;&amp;&#39;&lt;&gt;") + QChar(0xE9)},
      {QStringLiteral("plain caption"), QStringLiteral("plain caption")},
      {QString(), QString()},
      {QStringLiteral("<a>"), QStringLiteral("&lt;a&gt;")},
      {QStringLiteral("Tom & Jerry's \"show\""), QStringLiteral("Tom &amp; Jerry&#39;s &quot;show&quot;")},
  };
  for (const TTextCase& c : escapes) EXPECT_EQ(HTMLEscape(c.input), c.expected) << c.input.toStdString();
  // Only the double quote is replaced here; the apostrophe and "<" pass through.
  EXPECT_EQ(HTMLEscapeDoubleQuotes(QStringLiteral("a\"b'<")), QStringLiteral("a&#34;b'<"));
  // The input holds a backslash followed by the letter n, and that backslash is not doubled: just
  // the quotes get one.
  EXPECT_EQ(JSEscapeQuote(QStringLiteral("it's \"x\" \\n")), QStringLiteral("it\\'s \\\"x\\\" \\n"));
}

// Letters, digits and "/" stay, other ASCII characters here become %XX, and the rest becomes
// %uXXXX for each UTF-16 unit. U+1D504 therefore gives two escapes, its surrogates D835 and DD04.
TEST(HtmlUtilsTest, JSEncodeLikeJavaScriptEscape) {
  EXPECT_EQ(JSEncode(QStringLiteral("a b/") + QChar(0xE9)), QStringLiteral("a%20b/%u00E9"));
  EXPECT_EQ(JSEncode(QStringLiteral("AZaz09-_.~\n")), QStringLiteral("AZaz09%2D%5F%2E%7E%0A"));
  EXPECT_EQ(JSEncode(QString(QChar(0x20AC)) + QString::fromUcs4(U"\U0001D504")), QStringLiteral("%u20AC%uD835%uDD04"));
}

TEST(HtmlUtilsTest, ColoursBetweenHexAndTColor) {
  struct TCase {
    QString text;
    TColor color;
  };
  // A TColor keeps red in its lowest byte, so "FF0000" is 255. One leading "#" is allowed and
  // digits after the sixth are ignored: "123456789" is read as 12, 34, 56 and gives 0x563412. Text
  // that is too short or not hexadecimal gives 0.
  const TCase hexCases[] = {
      {QStringLiteral("FF0000"), 255},
      {QStringLiteral("#FF0000"), 255},
      {QStringLiteral("00ff00"), 0xFF00},
      {QStringLiteral("#0000FF"), 0xFF0000},
      {QStringLiteral("123456789"), 0x563412},
      {QStringLiteral("red"), 0},
      {QStringLiteral("#FFF"), 0},
      {QStringLiteral("GG0000"), 0},
      {QString(), 0},
      {QStringLiteral("##FF0000"), 0},
  };
  for (const TCase& c : hexCases) EXPECT_EQ(HexToTColor(c.text), c.color) << c.text.toStdString();

  EXPECT_EQ(TColorToHex(255), QStringLiteral("FF0000"));
  EXPECT_EQ(TColorToHex(0x563412), QStringLiteral("123456"));
  EXPECT_EQ(TColorToHex(QStringLiteral("255")), QStringLiteral("FF0000"));
  EXPECT_EQ(TColorToHex(QStringLiteral("not a number")), QStringLiteral("000000"));
  // System colours give their current RGB value, not their code: window background and active caption.
  EXPECT_EQ(TColorToHex(static_cast<TColor>(0xFF000005)), QStringLiteral("FFFFFF"));
  EXPECT_EQ(TColorToHex(static_cast<TColor>(0xFF000002)), QStringLiteral("99B4D1"));
  // -16777211 is 0xFF000005 read as a signed 32-bit number, the same system colour as above in its
  // text form.
  EXPECT_EQ(TColorToHex(QStringLiteral("-16777211")), QStringLiteral("FFFFFF"));
  EXPECT_EQ(HexToTColor(TColorToHex(0x00ABCDEF)), 0x00ABCDEF);
}

TEST(HtmlUtilsTest, UrlEncodingAndDecoding) {
  // "~", "/", "?" and "#" stay, so the parts of an address keep their separators. The letter
  // U+00E9 is written as its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(URLEncode(QStringLiteral("a b\"%<>\\^`{|}~/?#") + QChar(0xE9)),
            QStringLiteral("a%20b%22%25%3C%3E%5C%5E%60%7B%7C%7D~/?#%C3%A9"));
  const TTextCase decodeCases[] = {
      {QStringLiteral("a%20b+c"), QStringLiteral("a b c")},
      {QStringLiteral("%C3%A9t%c3%a9"), QString(QChar(0xE9)) + "t" + QChar(0xE9)},
      {QStringLiteral("100% sure %2"), QStringLiteral("100% sure %2")},
  };
  for (const TTextCase& c : decodeCases) {
    EXPECT_EQ(URLDecode(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(URLPercentDecode(c.input), c.expected) << c.input.toStdString();
  }
  EXPECT_EQ(URLDecode(QStringLiteral("a%0D%0Ab")), QStringLiteral("a\r\nb"));
  // Unlike URLDecode, this one leaves encoded line breaks as they are, letter case included, while
  // the %20 between them is decoded.
  EXPECT_EQ(URLPercentDecode(QStringLiteral("a%0D%0Ab%20%0a")), QStringLiteral("a%0D%0Ab %0a"));
  // The second part needs three passes: %25252F, %252F, %2F, then "/".
  EXPECT_EQ(URLDecodeRepeated(QStringLiteral("a%2520b%25252F")), QStringLiteral("a b/"));
  EXPECT_EQ(URLDecode(URLEncode(QStringLiteral("x y/") + QChar(0x20AC))), QStringLiteral("x y/") + QChar(0x20AC));
}

TEST(HtmlUtilsTest, LinkHelpers) {
  EXPECT_EQ(URLRemoveAnchor(QStringLiteral("page.html#a#b")), QStringLiteral("page.html"));
  EXPECT_EQ(URLRemoveAnchor(QStringLiteral("page.html")), QStringLiteral("page.html"));
  // The two sides of the "#" go opposite ways: spaces in the file name become %20, and %20 in the
  // anchor becomes a space.
  EXPECT_EQ(FixChmLinkSpaces(QStringLiteral("my page.html#my%20anchor%20x")),
            QStringLiteral("my%20page.html#my anchor x"));
  EXPECT_EQ(FixChmLinkSpaces(QStringLiteral("my page.html")), QStringLiteral("my%20page.html"));

  // The value is replaced where "href=" is directly followed by a quote that is closed later. The
  // match does not look at what stands before it, so "hhref" is changed too; a space after "=" or
  // a missing quote leaves the tag alone.
  const TTextCase hrefCases[] = {
      {QStringLiteral("<a href=\"old.html\" class=\"x\">"), QStringLiteral("<a href=\"NEW\" class=\"x\">")},
      {QStringLiteral("<a class='c' href='old'>"), QStringLiteral("<a class='c' href='NEW'>")},
      {QStringLiteral("<a hhref=\"old\">"), QStringLiteral("<a hhref=\"NEW\">")},
      {QStringLiteral("<a href=old>"), QStringLiteral("<a href=old>")},
      {QStringLiteral("<a href=\"old>"), QStringLiteral("<a href=\"old>")},
      {QStringLiteral("<a title=\"x\">"), QStringLiteral("<a title=\"x\">")},
      {QStringLiteral("<a href= \"old\">"), QStringLiteral("<a href= \"old\">")},
  };
  for (const TTextCase& c : hrefCases)
    EXPECT_EQ(ReplaceHrefValue(c.input, QStringLiteral("NEW")), c.expected) << c.input.toStdString();
}

TEST(HtmlUtilsTest, HTMLToTextSeparatesBlocksAndLines) {
  // Blocks are parted by one empty line and <br> gives one line break, but breaks do not add up:
  // two <br> still give one, and those before the first text vanish. Table cells join without a
  // space, and pre keeps its spaces and bare line feeds. A "<" that opens no complete tag is text.
  const TTextCase cases[] = {
      {QString(), QString()},
      {QStringLiteral("<p>One</p><p>Two</p>"), QStringLiteral("One\r\n\r\nTwo")},
      {QStringLiteral("one<br>two"), QStringLiteral("one\r\ntwo")},
      {QStringLiteral("<div><p><br>Start</p></div>"), QStringLiteral("Start")},
      {QStringLiteral("  a   <b>bold</b>\n\n text  "), QStringLiteral("a bold text")},
      {QStringLiteral("a<b> </b>c"), QStringLiteral("a c")},
      {QStringLiteral("a<!-- note -->b"), QStringLiteral("ab")},
      {QStringLiteral("x &lt;tag&gt; &amp; &eacute;"), QStringLiteral("x <tag> & ") + QChar(0xE9)},
      {QStringLiteral("<h1>Title</h1>Body<hr>End"), QStringLiteral("Title\r\n\r\nBody\r\n\r\nEnd")},
      {QStringLiteral("a<br><br>b"), QStringLiteral("a\r\nb")},
      {QStringLiteral("text<pre>  two\n  lines</pre>after"), QStringLiteral("text\r\n\r\n  two\n  lines\r\n\r\nafter")},
      {QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
       QStringLiteral("ab\r\n\r\nc")},
      {QStringLiteral("a<script>var x = '<p>';</script>b<style>p{}</style>c"), QStringLiteral("abc")},
      {QStringLiteral("1 < 2 and 3 > 2"), QStringLiteral("1 < 2 and 3 > 2")},
      {QStringLiteral("<p title=\"a > b\">quoted</p>"), QStringLiteral("quoted")},
      {QStringLiteral("unclosed <b"), QStringLiteral("unclosed <b")},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(HTMLToText(c.input), c.expected) << c.input.toStdString();
}

}  // namespace
}  // namespace vlx::generation
