// Text in a font as HTML (symbol fonts and the entity table) and the legacy font tags.
#include <gtest/gtest.h>

#include "document/formats/html/htmlfonttags.h"
#include "document/formats/html/htmlitems.h"
#include "document/formats/html/htmlitemtext.h"
#include "document/model/zvliststyles.h"
#include "document/model/zvtextstyles.h"

using namespace vlx::formats;
using namespace vlx::model;

namespace {

constexpr unsigned kXHTML = SaveOptionBit(TZVSaveOption::zvsoXHTML);

// Takes integers so that values above 127 can be listed plainly; the cast turns 255 into the
// single byte 0xFF whether char is signed or not.
QByteArray Bytes(std::initializer_list<int> aBytes) {
  QByteArray s;
  for (int b : aBytes) s += static_cast<char>(b);
  return s;
}

TEST(SymbolEntityTable, FollowsTheMappingWithItsExceptions) {
  // An entry is what stands between & and ; (a name such as "alpha", or # and a number), a plain
  // character to be written as it is, or empty where the byte has no symbol.
  const std::pair<int, const char*> cases[] = {
      {32, " "},      {33, "!"},      {34, "forall"}, {38, "amp"},   {45, "-"},  {60, "lt"},    {62, "gt"},
      {65, "Alpha"},  {96, "-"},      {97, "alpha"},  {118, "#982"}, {126, "~"}, {127, ""},     {160, ""},
      {161, "upsih"}, {183, "#9679"}, {224, "loz"},   {225, "lang"}, {240, ""},  {241, "rang"}, {254, "#63742"}};
  for (const auto& [b, entry] : cases) EXPECT_EQ(SymbolEntity(b), QByteArray(entry)) << b;
  // Counts over the whole range to catch entries lost outside the samples above: 32 to 254 is 223
  // bytes, of which 35 must be empty, leaving 188.
  int filled = 0;
  for (int b = 32; b <= 254; ++b) filled += SymbolEntity(b).isEmpty() ? 0 : 1;
  EXPECT_EQ(filled, 223 - 35);
  EXPECT_EQ(Html401EntityName(0x3B1), "alpha");
  EXPECT_EQ(Html401EntityName(0x263A), "");
}

TEST(SymbolText, CodePageAndUtf8Forms) {
  struct Case {
    QByteArray In;
    // With Spaces set, a run of spaces alternates, starting with a non-breaking one: three give
    // "&nbsp; &nbsp;" and a single one gives "&nbsp;". With it clear, a final space stays plain
    // unless NextFromSpace says that the following text starts with a space. Bytes without a
    // symbol become question marks.
    bool UTF8, NextFromSpace, Spaces;
    QByteArray Out;
  } cases[] = {
      {Bytes({97}), false, false, false, "&alpha;"},
      {Bytes({38}), false, false, false, "&amp;"},
      {Bytes({130, 5, 255}), false, false, false, "???"},
      {Bytes({118}), false, false, false, "&#982;"},
      {Bytes({32, 32, 32, 97, 32}), false, false, true, "&nbsp; &nbsp;&alpha;&nbsp;"},
      {Bytes({97, 32}), false, true, true, "&alpha;&nbsp;"},
      {Bytes({97, 32}), false, false, false, "&alpha; "},
      {Bytes({97, 60}), true, false, false, "\xCE\xB1&lt;"},
      {Bytes({97, 32, 32}), true, false, true, "\xCE\xB1&nbsp; "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HtmlEscapeSymbolBytes(c.In, c.UTF8, c.NextFromSpace, c.Spaces), c.Out) << c.In.toHex().constData();
}

TEST(SymbolText, OtherSymbolFontsUseNumericReferences) {
  // Wingdings "J" is the smiling face U+263A.
  EXPECT_EQ(HtmlEscapeSymbolFontBytes("J J", TZVSymbolFontKind::sfkWingdings, false, false, true),
            "&#9786;&nbsp;&#9786;");
  // The same character as UTF-8 bytes instead of a reference: 9786 is 0x263A, encoded as E2 98 BA.
  EXPECT_EQ(HtmlEscapeSymbolFontBytes("J", TZVSymbolFontKind::sfkWingdings, true, false, false), "\xE2\x98\xBA");
}

TEST(HtmlItemTextForFont, ChoosesTheEscaperByFontAndEncoding) {
  // 0xF061 is 0xF000 plus 0x61, and 0x61 is 97.
  const QString pua = QString(QChar(0xF061));  // "Symbol" byte 97 stored as a private-use unit
  struct Case {
    QString Text, Font;
    // HTMLCode lets "<b>" through unescaped in an ordinary font, but text in the symbol font is
    // still converted with it set. The font name is matched without regard to case, as the
    // "symbol" row shows.
    bool HTMLCode, UTF8;
    QByteArray Out;
  } cases[] = {
      {"a  b", "Arial", false, true, "a &nbsp;b"}, {"<&>", "Arial", false, true, "&lt;&amp;&gt;"},
      {"<b>", "Arial", true, true, "<b>"},         {QString::fromUtf16(u"\u00e9"), "Arial", false, false, "&#233;"},
      {pua, "symbol", false, false, "&alpha;"},    {pua, "Symbol", true, true, "\xCE\xB1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HtmlItemTextForFont(c.Text, c.HTMLCode, false, true, false, c.UTF8, c.Font), c.Out)
        << c.Text.toStdString();
}

// Style starts as a copy of Base, so each property a test then sets is the only difference the tag
// functions can find.
struct Styles {
  TFontInfo Base{nullptr}, Style{nullptr};
  Styles() {
    Base.SetFontName(QStringLiteral("Arial"));
    Base.SetSize(10);
    Base.SetColor(clBlack);
    Base.SetStyle({TFontStyle::fsBold});
    Style.Assign(Base);
  }
};

TEST(FontTags, AllPropertiesOrOnlyTheDifferences) {
  Styles s;
  s.Style.SetSize(14);
  s.Style.SetStyle({TFontStyle::fsItalic});
  s.Style.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
  // Only differences are written: size 14 becomes 4, while colour and face are equal and left out.
  // The surrounding text is bold and this run is not, so the run first closes the outer b element.
  EXPECT_EQ(HtmlOpenFontTags(s.Style, s.Base, true, 0), "<font size=4></b><i><sup>");
  // The exact mirror of the opening tags in reverse order, which also opens b again for the text
  // that follows.
  EXPECT_EQ(HtmlCloseFontTags(s.Style, s.Base, true, 0), "</sup></i><b></font>");
  // With the flag false, every property is written even though both fonts are equal; size 10
  // becomes 2.
  EXPECT_EQ(HtmlOpenFontTags(s.Base, s.Base, false, kXHTML), "<font size=\"2\" color=\"#000000\" face=\"Arial\"><b>");
  EXPECT_EQ(HtmlCloseFontTags(s.Base, s.Base, false, kXHTML), "</b></font>");
  EXPECT_EQ(HtmlOpenFontTags(s.Base, s.Base, true, 0), "");
  // Drops the size, italic and superscript set above, so only the shift and the name differ. A
  // negative shift is written as sub.
  s.Style.Assign(s.Base);
  s.Style.SetVShift(-30);
  s.Style.SetFontName(QStringLiteral("a\"b"));
  EXPECT_EQ(HtmlOpenFontTags(s.Style, s.Base, true, 0), "<font face=\"a&quot;b\"><sub>");
}

TEST(FontTags, MarkerFontAgainstTheParagraphStyle) {
  Styles s;
  TZVMarkerFont font;
  font.Name = QStringLiteral("Symbol");
  font.Size = 10;
  font.Color = static_cast<quint32>(clBlack);
  font.Style = 4;  // underline
  // Size and colour match the paragraph's font and the face is not asked for, so no font element
  // remains. The marker's style lacks bold and has underline, hence the closed b and the opened u.
  EXPECT_EQ(HtmlOpenMarkerFontTags(font, s.Base, false, 0), "</b><u>");
  EXPECT_EQ(HtmlCloseMarkerFontTags(font, s.Base, false, 0), "</u><b>");
  EXPECT_EQ(HtmlOpenMarkerFontTags(font, s.Base, true, 0), "<font face=\"Symbol\"></b><u>");
  EXPECT_EQ(HtmlCloseMarkerFontTags(font, s.Base, true, 0), "</u><b></font>");
}

}  // namespace
