// The style sheet: default content, the whole-sheet CSS, the INI form, main sheets, the next tab and
// the bytes its dump is made of.
#include "document/formats/html/stylecss.h"
#include "document/formats/ini/stylesini.h"
#include "document/model/zvstyle.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "document/model/zvdump.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstylesettings.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"
#include "platform/settings/settings_store.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using O = TZVSaveCSSOption;
using F = TZVFontInfoProperty;
using vlx::ini::TMemIniFile;

// Collects the sheet's CSS in memory, so the tests can compare exact bytes, line ends included.
QByteArray Css(const TZVStyle& aSheet, TZVSaveCSSOptions aOptions = {}) {
  vlx::rtl::TBytesStream stream;
  SaveCSSToStream(aSheet, stream, aOptions);
  return stream.Bytes();
}

TEST(StyleSheet, NewSheetHasTheDefaultStyles) {
  TZVStyle sheet;
  ASSERT_EQ(sheet.TextStyles().Count(), 6);
  ASSERT_EQ(sheet.ParaStyles().Count(), 2);
  const TFontInfo& heading = sheet.TextStyles()[1];
  EXPECT_EQ(heading.StyleName(), QStringLiteral("Heading"));
  EXPECT_EQ(heading.Style(), (TFontStyles{TFontStyle::fsBold}));
  EXPECT_EQ(heading.Color(), clBlue);
  EXPECT_TRUE(sheet.TextStyles()[5].Jump());
  EXPECT_EQ(sheet.ParaStyles()[1].Alignment(), TZVAlignment::zvaCenter);
  // The cursor is set before the reset because the rebuilt hypertext styles take theirs from the
  // sheet at that moment; changing it later leaves existing styles alone.
  sheet.JumpCursor = -21;
  sheet.ResetTextStyles();
  EXPECT_EQ(sheet.TextStyles()[4].JumpCursor(), -21);
  // The answer is the index of the new style, the old count of 6, which is then used to delete it
  // again.
  EXPECT_EQ(sheet.AddTextStyle(), 6);
  sheet.DeleteTextStyle(6);
  EXPECT_EQ(sheet.TextStyles().Count(), 6);
}

TEST(StyleSheet, WholeSheetCssOfANewSheet) {
  TZVStyle sheet;
  // Style 0 is written in full under the body selector, and the later rules hold only what differs
  // from it. Colours come out as red, green, blue although TColor keeps red in its lowest byte:
  // the Keywords colour 128 is #800000. Hypertext styles get both an a and a span selector, and
  // lines end in CRLF.
  const QByteArray expected =
      "/* ========== Text Styles ========== */\r\n"
      "hr { color: #000000}\r\n"
      "body, table, span.zvts0 /* Normal text */\r\n"
      "{\r\n"
      " font-size: 10pt;\r\n"
      " font-family: 'Arial', 'Helvetica', sans-serif;\r\n"
      " font-style: normal;\r\n"
      " font-weight: normal;\r\n"
      " color: #000000;\r\n"
      " vertical-align: baseline;\r\n"
      " text-decoration: none;\r\n"
      "}\r\n"
      "span.zvts1 /* Heading */\r\n"
      "{\r\n"
      " font-weight: bold;\r\n"
      " color: #0000ff;\r\n"
      "}\r\n"
      "span.zvts2 /* Subheading */\r\n"
      "{\r\n"
      " font-weight: bold;\r\n"
      " color: #000080;\r\n"
      "}\r\n"
      "span.zvts3 /* Keywords */\r\n"
      "{\r\n"
      " font-style: italic;\r\n"
      " color: #800000;\r\n"
      "}\r\n"
      "a.zvts4, span.zvts4 /* Jump 1 */\r\n"
      "{\r\n"
      " color: #008000;\r\n"
      " text-decoration: underline;\r\n"
      "}\r\n"
      "a.zvts5, span.zvts5 /* Jump 2 */\r\n"
      "{\r\n"
      " color: #008000;\r\n"
      " text-decoration: underline;\r\n"
      "}\r\n"
      "/* ========== Para Styles ========== */\r\n"
      "p,ul,ol /* Paragraph Style */\r\n"
      "{\r\n"
      " text-align: left;\r\n"
      " text-indent: 0px;\r\n"
      " padding: 0px 0px 0px 0px;\r\n"
      " margin: 0px 0px 0px 0px;\r\n"
      "}\r\n"
      ".zvps1 /* Centered */\r\n"
      "{\r\n"
      " text-align: center;\r\n"
      "}\r\n";
  EXPECT_EQ(Css(sheet), expected);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sheet.css"));
  // The file must hold the same bytes as the stream. A path in a folder that doesn't exist is
  // answered with false, not with an exception.
  ASSERT_TRUE(SaveCSS(sheet, file, {}));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), expected);
  EXPECT_FALSE(SaveCSS(sheet, dir.filePath(QStringLiteral("missing/sheet.css")), {}));
}

TEST(StyleSheet, CssOptionsSelectorsAndHoverRules) {
  TZVStyle sheet;
  // Without the default rule there is nothing to inherit from, so each style writes its full set
  // of properties. The leading line break in the checks proves that the selector starts its line,
  // with no body or p before it.
  const QByteArray plain = Css(sheet, {O::zvcssNoDefCSSStyle});
  EXPECT_TRUE(plain.contains("\r\nspan.zvts0 /* Normal text */\r\n"));
  EXPECT_TRUE(plain.contains("span.zvts1 /* Heading */\r\n{\r\n font-size: 10pt;\r\n"));  // no base style
  EXPECT_TRUE(plain.contains("\r\n.zvps0 /* Paragraph Style */\r\n"));
  EXPECT_TRUE(plain.contains(".zvps1 /* Centered */\r\n{\r\n text-align: center;\r\n text-indent: 0px;\r\n"));

  EXPECT_FALSE(Css(sheet, {O::zvcssDefault0Style}).contains("zvts0"));

  // Based on the bold, blue style 1, the plain-weight style 3 has to write font-weight: normal to
  // undo the bold. Against style 0 that line would not be needed.
  sheet.TextStyles()[3].SetBaseStyleNo(1);
  sheet.TextStyles()[3].SetStandard(false);
  sheet.TextStyles()[3].SetStyleName(QStringLiteral("a */ b"));
  const QByteArray differences = Css(sheet, {O::zvcssOnlyDifference});
  EXPECT_TRUE(differences.contains(
      "span.zvts3\r\n{\r\n font-style: italic;\r\n font-weight: normal;\r\n color: #800000;\r\n}"));
  sheet.TextStyles()[3].SetStandard(true);
  EXPECT_TRUE(Css(sheet).contains("span.zvts3 /* a * / b */\r\n"));

  // Style 4 has no hover colour of its own and takes this one. Style 5 also asks for a hover
  // underline in another colour, so its rule turns text-decoration off and draws a blue bottom
  // border instead. Style 3 is no hypertext and gets no hover rule.
  sheet.HoverColor = clRed;
  sheet.TextStyles()[5].SetHoverEffects({TZVHoverEffect::zvheUnderline});
  sheet.TextStyles()[5].SetHoverUnderlineColor(clBlue);
  const QByteArray hover = Css(sheet);
  EXPECT_TRUE(hover.contains("}\r\na.zvts4:hover { color: #ff0000; }\r\n"));
  EXPECT_TRUE(
      hover.contains("a.zvts5:hover { color: #ff0000; text-decoration: none; border-bottom: solid 1px #0000ff; }\r\n"));
  EXPECT_FALSE(hover.contains("zvts3:hover"));
}

TEST(StyleSheet, IniOfADefaultSheetHoldsOnlyTheStyles) {
  TZVStyle sheet;
  TMemIniFile ini;
  // A leftover key from an earlier save; it must be gone afterwards, which shows that saving
  // clears the section first.
  ini.WriteString(QStringLiteral("ZVStyle"), QStringLiteral("Stale"), QStringLiteral("1"));
  SaveToINI(sheet, ini, QStringLiteral("ZVStyle"));
  // Values equal to their defaults are left out, such as the size and the black of style 0, while
  // names, the jump and Unicode flags and the counts are written regardless. Colours are decimal
  // TColor numbers: 16711680 is 0xFF0000, which is blue because blue sits in the high byte. The
  // order matters too, as the lists are compared line by line.
  const QStringList expected{"ParasCount=2",
                             "ParaStyleName0=Paragraph Style",
                             "ParaStyleName1=Centered",
                             "ParaAlignment1=2",
                             "FontsCount=6",
                             "FontStyleName0=Normal text",
                             "FontName0=Arial",
                             "FontJump0=No",
                             "FontUnicode0=Yes",
                             "FontStyleName1=Heading",
                             "FontName1=Arial",
                             "FontColor1=16711680",
                             "FontBold1=Yes",
                             "FontJump1=No",
                             "FontUnicode1=Yes",
                             "FontStyleName2=Subheading",
                             "FontName2=Arial",
                             "FontColor2=8388608",
                             "FontBold2=Yes",
                             "FontJump2=No",
                             "FontUnicode2=Yes",
                             "FontStyleName3=Keywords",
                             "FontName3=Arial",
                             "FontColor3=128",
                             "FontItalic3=Yes",
                             "FontJump3=No",
                             "FontUnicode3=Yes",
                             "FontStyleName4=Jump 1",
                             "FontName4=Arial",
                             "FontColor4=32768",
                             "FontUnderline4=Yes",
                             "FontJump4=Yes",
                             "FontUnicode4=Yes",
                             "FontStyleName5=Jump 2",
                             "FontName5=Arial",
                             "FontColor5=32768",
                             "FontUnderline5=Yes",
                             "FontJump5=Yes",
                             "FontUnicode5=Yes",
                             "ListCount=0",
                             "STItemCount=0"};
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("ZVStyle")), expected);
}

TEST(StyleSheet, IniSettingsRoundTrip) {
  TZVStyle sheet;
  sheet.UseSound = false;
  sheet.FootnotePageReset = false;
  sheet.Units = TZVStyleUnits::zvstuTwips;
  sheet.DefTabWidth = 720;
  sheet.Color = clRed;
  sheet.SelectionMode = TZVSelectionMode::zvsmChar;
  sheet.SidenoteNumbering = TZVSeqType::zvseqUpperRoman;
  sheet.DefCodePage = 1251;
  // The styles already exist and keep their own cursor, so the value loaded for style 4 further
  // down is 101 and not 99.
  sheet.JumpCursor = 99;
  sheet.ParaStyles()[1].SetSpaceBefore(300);
  TMemIniFile ini;
  SaveToINI(sheet, ini, QStringLiteral("S"));
  // Flags are stored as words and enumerations as their number, so twips appear as 1.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("UseSound"), QString()), QStringLiteral("No"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Units"), QString()), QStringLiteral("1"));

  // A new sheet holds the defaults, so the changed values checked below can only come from the INI
  // data.
  TZVStyle back;
  LoadFromINI(back, ini, QStringLiteral("S"));
  EXPECT_FALSE(back.UseSound);
  EXPECT_FALSE(back.FootnotePageReset);
  EXPECT_EQ(back.Units, TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(back.DefTabWidth, 720);
  EXPECT_EQ(back.Color, clRed);
  EXPECT_EQ(back.SelectionMode, TZVSelectionMode::zvsmChar);
  EXPECT_EQ(back.SidenoteNumbering, TZVSeqType::zvseqUpperRoman);
  EXPECT_EQ(back.DefCodePage, 1251u);
  EXPECT_EQ(back.ParaStyles()[1].SpaceBefore(), 300);
  EXPECT_EQ(back.TextStyles()[4].JumpCursor(), 101);  // stored with the style

  // The target still has UseSound off from the first load. Getting true back shows that a missing
  // key resets the setting to its default and doesn't leave the old value. The selection mode 9 is
  // outside the enumeration and falls back to zvsmWord.
  ini.DeleteKey(QStringLiteral("S"), QStringLiteral("UseSound"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("SelectionMode"), QStringLiteral("9"));
  LoadFromINI(back, ini, QStringLiteral("S"));
  EXPECT_TRUE(back.UseSound);
  EXPECT_EQ(back.SelectionMode, TZVSelectionMode::zvsmWord);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sheet.ini"));
  SaveINI(sheet, file, QStringLiteral("ZVStyle"));
  TZVStyle fromFile;
  LoadINI(fromFile, file, QStringLiteral("ZVStyle"));
  EXPECT_EQ(fromFile.DefTabWidth, 720);
}

TEST(StyleSheet, RegistryForm) {
  QTemporaryDir dir;
  // The store works on a file in the temporary directory and is passed to both calls, so the saved
  // key is the one read back.
  vlx::settings::TVlxSettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
  TZVStyle sheet;
  sheet.DefTabWidth = 99;
  sheet.TextStyles()[0].SetSize(14);
  const QString key = QStringLiteral("Software\\Maker\\Styles");
  SaveReg(sheet, key, &store);
  // The styles go into a ZVStyle subkey below the given key, and LoadReg is given the same parent
  // key, not the subkey.
  EXPECT_TRUE(store.KeyExists(key + QStringLiteral("\\ZVStyle")));
  TZVStyle back;
  LoadReg(back, key, &store);
  EXPECT_EQ(back.DefTabWidth, 99);
  EXPECT_EQ(back.TextStyles()[0].Size(), 14);
  // Still 6: the loaded styles replace the default ones of the new sheet and are not added to
  // them.
  EXPECT_EQ(back.TextStyles().Count(), 6);
}

TEST(StyleSheet, MainSheetLendsItsTemplates) {
  // Held by pointer so that it can be destroyed below while the sheet that refers to it lives on.
  auto main = std::make_unique<TZVStyle>();
  TZVStyle sheet;
  sheet.SetMainZVStyle(main.get());
  // Comparing addresses proves that the templates are borrowed from the main sheet and not copied.
  EXPECT_EQ(&sheet.StyleTemplates(), &main->StyleTemplates());
  try {
    // Borrowed templates can't be replaced through the borrowing sheet. FAIL is reached only if
    // nothing is thrown, and an exception of another type would fail the test as well.
    sheet.SetStyleTemplates(TZVStyleTemplateCollection());
    FAIL();
  } catch (const EZediVeruError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign StyleTemplate property because MainZVStyle is assigned"));
  }
  main->SetMainZVStyle(&sheet);  // a loop is refused
  EXPECT_EQ(main->MainZVStyle(), nullptr);
  // Destroying the main sheet must clear the link in the sheets that use it, or a dangling pointer
  // would remain.
  main.reset();
  EXPECT_EQ(sheet.MainZVStyle(), nullptr);
  // A sheet as its own main sheet is the shortest loop and is ignored without an exception. The
  // link stays null, so assigning templates works again.
  sheet.SetMainZVStyle(&sheet);
  EXPECT_EQ(sheet.MainZVStyle(), nullptr);
  sheet.SetStyleTemplates(TZVStyleTemplateCollection());
}

TEST(StyleSheet, ModifiedPropertiesWithoutTemplatesAreTheNonDefaultOnes) {
  TZVStyle sheet;
  sheet.UpdateModifiedProperties();
  // Heading differs from a default style in weight and colour; its name is not counted as a
  // modified property.
  EXPECT_EQ(sheet.TextStyles()[1].ModifiedProperties(), (TZVFontInfoProperties{F::zvfiBold, F::zvfiColor}));
  EXPECT_EQ(sheet.TextStyles()[4].ModifiedProperties(),
            (TZVFontInfoProperties{F::zvfiUnderline, F::zvfiColor, F::zvfiJump}));
  EXPECT_EQ(sheet.ParaStyles()[1].ModifiedProperties(), (TZVParaInfoProperties{TZVParaInfoProperty::zvpiAlignment}));
}

TEST(StyleSheet, HoverAndSelectionColours) {
  TZVStyle sheet;
  EXPECT_FALSE(sheet.StyleHoverSensitive(4));
  sheet.HoverColor = clRed;
  // Style 4 has no hover colour yet, so the sheet's red is answered. Once the style has its own,
  // that one wins.
  EXPECT_EQ(sheet.GetHoverColor(4), clRed);
  sheet.TextStyles()[4].SetHoverColor(clBlue);
  EXPECT_EQ(sheet.GetHoverColor(4), clBlue);
  EXPECT_TRUE(sheet.StyleHoverSensitive(4));
  // The two calls flip both arguments together: true, true gives the highlight fill and false,
  // false the text colour that goes on it.
  EXPECT_EQ(sheet.GetSelectionColor(true, true), clHighlight);
  EXPECT_EQ(sheet.GetSelectionColor(false, false), clHighlightText);
}

TEST(StyleSheet, NextTabStop) {
  TZVStyle sheet;
  // With a default device the positions come back unscaled, so the expected values are the numbers
  // set here.
  const TZVScreenAndDevice sad;
  TParaInfo& para = sheet.ParaStyles()[0];
  TZVTabInfo& right = para.Tabs().Add();
  right.SetPosition(50);
  right.SetAlign(TZVTabAlign::zvtaRight);
  right.SetLeader(QStringLiteral("."));
  para.Tabs().Add().SetPosition(100);
  struct TCase {
    int X, Limit, Position;
    TZVTabAlign Align;
  };
  // From 10 and 60 the next own tab is taken. From 120 no own tab is left, so the limit of 500 is
  // the stop. From 600, beyond the limit, default stops of 48 take over: 600 / 48 = 12.5, so the
  // 13th, 624. In the last case the tab at 100 lies past the limit of 80, so 80 is the answer.
  const TCase cases[] = {{10, 500, 50, TZVTabAlign::zvtaRight},
                         {60, 500, 100, TZVTabAlign::zvtaLeft},
                         {120, 500, 500, TZVTabAlign::zvtaLeft},
                         {600, 500, 624, TZVTabAlign::zvtaLeft},
                         {60, 80, 80, TZVTabAlign::zvtaLeft}};
  for (const TCase& c : cases) {
    const TZVNextTab tab = sheet.GetNextTab(0, c.X, c.Limit, sad);
    EXPECT_EQ(tab.Position, c.Position) << c.X;
    EXPECT_EQ(tab.Align, c.Align) << c.X;
  }
  EXPECT_EQ(sheet.GetNextTab(0, 10, 500, sad).Leader, QStringLiteral("."));
  // Style 1 has no tabs of its own and uses multiples of 48 even below the limit. The stop lies
  // strictly after x, so 48 gives 96. Negative positions need rounding down: -49 / 48 goes to -2,
  // and one step on is -48. Rounding toward zero would give 0 there and 48 for -5.
  for (const auto& [x, position] : {std::pair{10, 48}, {48, 96}, {-5, 0}, {-49, -48}})
    EXPECT_EQ(sheet.GetNextTab(1, x, 500, sad).Position, position) << x;
}

TEST(StyleSheet, InvalidPicture) {
  TZVStyle sheet;
  // There is a picture even though none was set, and asking twice gives the same object. Setting
  // null brings back a picture and doesn't leave the sheet without one.
  const TZVGraphic* picture = sheet.InvalidPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(sheet.InvalidPicture(), picture);
  sheet.SetInvalidPicture(nullptr);
  EXPECT_NE(sheet.InvalidPicture(), nullptr);
}

}  // namespace
}  // namespace vlx::model

namespace vlx::model {
namespace {

// The sheet's bytes follow its dump: equal sheets give equal bytes, and each kind of change (a
// setting, a style's property, a style added, a template) changes both.
TEST(StyleSheet, BytesChangeWithEverythingTheDumpShows) {
  const TZVStyle base;
  const QByteArray baseBytes = StyleSheetBytes(base);
  // A second new sheet must give the same bytes, so nothing tied to one object, such as an
  // address, may enter them.
  EXPECT_EQ(StyleSheetBytes(TZVStyle()), baseBytes);
  struct TCase {
    const char* what;
    std::function<void(TZVStyle&)> change;
  };
  const TCase cases[] = {
      {"a setting", [](TZVStyle& s) { StyleSheetSettings().front().Set(s, StyleSheetSettings().front().Get(s) + 1); }},
      {"a text style's size", [](TZVStyle& s) { s.TextStyles()[0].SetSize(s.TextStyles()[0].Size() + 1); }},
      {"a text style's colour", [](TZVStyle& s) { s.TextStyles()[1].SetColor(clRed); }},
      {"a text style added", [](TZVStyle& s) { s.TextStyles().Add(); }},
      {"a paragraph style", [](TZVStyle& s) { s.ParaStyles()[0].SetAlignment(TZVAlignment::zvaCenter); }},
      {"a style template", [](TZVStyle& s) { s.StyleTemplates().Add().SetName(QStringLiteral("Quote")); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new sheet, so one change can't hide behind an earlier one.
    TZVStyle changed;
    c.change(changed);
    // Both are checked, so a property that is missing from the dump shows up here as well as one
    // that is missing from the bytes.
    EXPECT_NE(ModelDumpText(changed), ModelDumpText(base));
    EXPECT_NE(StyleSheetBytes(changed), baseBytes);
  }
}

}  // namespace
}  // namespace vlx::model
