// The report template model: geometry, colours, INI values and part files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>

#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "generation/css_color.h"
#include "generation/report_template.h"
#include "platform/ini/inifile.h"

namespace vlx::generation {
namespace {

using vlx::model::clNone;

TEST(CssColor, ReadsTheCssForms) {
  struct TCase {
    const char* Text;
    // No value means that the text must be refused.
    std::optional<vlx::model::TColor> Expected;
  };
  // Expected values keep red in the lowest byte, so "#1A2b3C" becomes 0x3C2B1A. Short forms double
  // each digit: "#f80" is FF 88 00, which gives 0x0088FF. Outer blanks and the case of names don't
  // matter, and the alpha of rgba is dropped. "transparent", a wrong digit count and an unclosed
  // bracket are refused.
  const TCase cases[] = {
      {"#000", 0x000000},
      {"#f80", 0x0088FF},
      {"#1A2b3C", 0x3C2B1A},
      {" #FFFFFF ", 0xFFFFFF},
      {"red", 0x0000FF},
      {"CornflowerBlue", 0xED9564},
      {"rgb(255, 0, 128)", 0x8000FF},
      {"rgb(100%, 0%, 0%)", 0x0000FF},
      {"rgba(0,255,0,0.5)", 0x00FF00},
      {"hsl(120, 100%, 50%)", 0x00FF00},
      {"hsl(0 100% 50%)", 0x0000FF},
      {"#12", std::nullopt},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"123456", std::nullopt},
      {"nosuchcolour", std::nullopt},
      {"transparent", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseCssColor(QString::fromLatin1(c.Text)), c.Expected) << c.Text;
  EXPECT_EQ(ColorToCssHex(0x3C2B1A), QStringLiteral("#1A2B3C"));
  // No colour turns into an empty string, the same form that an INI file uses for clNone.
  EXPECT_EQ(ColorToCssHex(clNone), QString());
}

TEST(ReportTemplatePage, A4PortraitDefaultsAndDerivedValues) {
  TVlxReportTemplatePageInfo page;
  // The width is 8.2677 inches at 96 units an inch, and the height 11.6929 inches.
  EXPECT_NEAR(page.CalculatedWidth(), 793.6992, 1e-9);
  EXPECT_NEAR(page.CalculatedHeight(), 1122.5184, 1e-9);
  EXPECT_EQ(page.CalculatedDocLeftRounded(), 80);
  EXPECT_EQ(page.CalculatedDocTopRounded(), 80);
  EXPECT_EQ(page.CalculatedDocWidthRounded(), 634);
  // 1122.5184 less two margins of 80 is 962.5184, which rounds to 963.
  EXPECT_EQ(page.CalculatedDocHeightRounded(), 963);
  EXPECT_EQ(page.CalculatedHeaderRectRounded(), (TVlxIntRect{80, 40, 714, 80}));
  // The top lies 40 above the page's lower edge: 1122.5184 - 40 = 1082.5184, rounded to 1083.
  EXPECT_EQ(page.CalculatedFooterRectRounded(), (TVlxIntRect{80, 1083, 714, 1123}));

  page.SetLandscape(true);
  EXPECT_NEAR(page.CalculatedWidth(), 1122.5184, 1e-9);
  EXPECT_EQ(page.CalculatedDocWidthRounded(), 963);
  // Every write recomputes, the footer distance too.
  page.SetFooterFromBottom(10);
  // In landscape the page is 793.6992 high, so a distance of 10 puts the top at 783.6992, rounded
  // to 784.
  EXPECT_EQ(page.CalculatedFooterRectRounded().Top, 784);
  // Landscape is still on, so the longer side, 17 inches, becomes the width.
  page.SetPaperSize(QStringLiteral("ps11x17"));
  EXPECT_NEAR(page.CalculatedWidth(), 17 * 96.0, 1e-9);
  EXPECT_NEAR(page.CalculatedHeight(), 11 * 96.0, 1e-9);
  page.SetPaperSize(QStringLiteral("Custom"));
  // The custom size has no width here, and the margins are still taken off: 0 - 80 - 80. The
  // result isn't clamped, so a caller can get a negative width.
  EXPECT_EQ(page.CalculatedDocWidthRounded(), -160);
  EXPECT_EQ(VlxPaperSizeFromName(QStringLiteral("Ledger")), 30);
  EXPECT_EQ(VlxPaperSizeFromName(QStringLiteral("A6")), -1);
}

// Each test gets a temporary folder of its own, removed with the fixture. The part files lie in it
// beside template.info, where loading and saving look for them.
class ReportTemplateFiles : public ::testing::Test {
 protected:
  QString Info() const { return FDir.path() + QStringLiteral("/template.info"); }
  // Returns void because ASSERT_TRUE needs that. The file closes on return, so a load that follows
  // sees the whole text.
  void WriteInfo(const QByteArray& aText) {
    QFile f(Info());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aText);
  }
  QTemporaryDir FDir;
};

TEST_F(ReportTemplateFiles, ReadsKeysColoursAndParts) {
  // An empty colour and an unreadable one are different cases: the empty BackgroundColor means
  // clNone, while the bogus BorderColor falls back to its default. Sections and keys left out keep
  // their defaults too.
  WriteInfo(
      "[general]\r\nname=x\r\n"
      "[config]\r\nPageSize=letter\r\nMarginLeft=50.5\r\nLandscape=1\r\nMarginTop=abc\r\n"
      "[level1]\r\nAlign=center\r\nBold=1\r\nColor=navy\r\nBorderColor=bogus\r\nBackgroundColor=\r\nSize=24\r\n"
      "[level2]\r\nAlign=Center\r\nColor=\r\n"
      "[HeadersAndFooters]\r\nfooter-FirstAsDefault=0\r\n");
  QFile cover(FDir.path() + QStringLiteral("/cover.vxc"));
  ASSERT_TRUE(cover.open(QIODevice::WriteOnly));
  cover.write("COVER");
  // Closed before loading, as the bytes may otherwise still sit in the write buffer.
  cover.close();

  TVlxReportTemplate t;
  t.LoadFromIniFile(Info());
  EXPECT_EQ(t.Cover.CoverZVF, QByteArray("COVER"));
  // Letter is 8.5 by 11 inches; Landscape=1 makes the 11 inch side the width.
  EXPECT_NEAR(t.PageInfo.CalculatedWidth(), 11 * 96.0, 1e-9);
  EXPECT_EQ(t.PageInfo.MarginLeft(), 50.5);
  EXPECT_EQ(t.PageInfo.MarginTop(), 80);  // not a number: the default
  TVlxReportTemplateFontInfo& l1 = t.FontForLevels.GetFontInfoForItem(0);
  EXPECT_EQ(l1.Align, TVlxHorizontalAlignment::vhaCenter);
  EXPECT_TRUE(l1.Bold);
  // Navy is #000080, and blue sits in the highest byte of the three.
  EXPECT_EQ(l1.Color, 0x800000);
  EXPECT_EQ(l1.BorderColor, 0x000000);  // rejected: the key's default
  EXPECT_EQ(l1.BackgroundColor, clNone);
  EXPECT_EQ(l1.Size, 24);
  TVlxReportTemplateFontInfo& l2 = t.FontForLevels.GetFontInfoForItem(1);
  EXPECT_EQ(l2.Align, TVlxHorizontalAlignment::vhaLeft);  // exact comparison
  EXPECT_EQ(l2.Color, clNone);
  // Positions outside the list go to its nearest end: 40 gives the ninth entry and -3 the first.
  EXPECT_EQ(t.FontForLevels.GetFontInfoForItem(40).ItemName, QStringLiteral("level9"));
  EXPECT_EQ(t.FontForTocLevels.GetFontInfoForItem(-3).ItemName, QStringLiteral("toclevel1"));
  EXPECT_TRUE(t.HeadersInfo.FirstPageSameAsDefault);
  EXPECT_FALSE(t.FootersInfo.FirstPageSameAsDefault);
  EXPECT_TRUE(t.FootersInfo.EvenPagesSameAsDefault);
}

TEST_F(ReportTemplateFiles, SavesAndReadsBackUnderACommaLocale) {
  // Nothing is written for a missing template.info, not even the parts.
  TVlxReportTemplate t;
  t.SaveToIniFile(Info());
  EXPECT_FALSE(QFile::exists(FDir.path() + QStringLiteral("/cover.vxc")));

  // Saving needs an existing template.info, so a small one comes first. Its name key isn't touched
  // by the test's changes and must survive the save.
  WriteInfo("[general]\r\nname=kept\r\n");
  const char* former = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = former ? former : "C";
  // German number formatting would write 12.25 with a comma; the INI value must keep the dot.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  t.PageInfo.SetMarginLeft(12.25);
  t.FontForLevels[0].BackgroundColor = clNone;
  t.FontForLevels[0].Color = 0x3C2B1A;
  t.FootersInfo.EvenPagesSameAsDefault = false;
  t.FootersInfo.DefaultZVF = "footer";
  t.SaveToIniFile(Info());
  // The locale belongs to the whole process, so it is put back before other checks and tests run.
  std::setlocale(LC_NUMERIC, saved.c_str());

  const ini::TMemIniFile ini(Info());
  EXPECT_EQ(ini.ReadString(QStringLiteral("general"), QStringLiteral("name"), {}), QStringLiteral("kept"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("config"), QStringLiteral("MarginLeft"), {}), QStringLiteral("12.25"));
  // The default "x" tells a key stored with an empty value from a key that is absent.
  EXPECT_EQ(ini.ReadString(QStringLiteral("level1"), QStringLiteral("BackgroundColor"), QStringLiteral("x")),
            QString());
  EXPECT_EQ(ini.ReadSection(QStringLiteral("level1")).first(), QStringLiteral("Align"));
  // Counts the keys saved for one level, so it must change when a saved field is added or removed.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("level1")).size(), 26);
  for (const char* part : {"header-default", "header-even", "header-first", "footer-even", "footer-first"})
    EXPECT_EQ(QFileInfo(FDir.path() + u'/' + QLatin1String(part) + QStringLiteral(".vxc")).size(), 0) << part;

  // A second object, so that the values can only come from the files and not from memory.
  TVlxReportTemplate back;
  back.LoadFromIniFile(Info());
  EXPECT_EQ(back.PageInfo.MarginLeft(), 12.25);
  EXPECT_EQ(back.FontForLevels[0].BackgroundColor, clNone);
  EXPECT_EQ(back.FontForLevels[0].Color, 0x3C2B1A);
  EXPECT_FALSE(back.FootersInfo.EvenPagesSameAsDefault);
  EXPECT_EQ(back.FootersInfo.DefaultZVF, QByteArray("footer"));
  EXPECT_TRUE(back.HeadersInfo.DefaultZVF.isEmpty());
}

TEST(ReportTemplateFont, AppliesToStylesWithoutRemovingStyles) {
  vlx::model::TZVStyle style;
  vlx::model::TFontInfo& text = style.TextStyles().Add();
  vlx::model::TParaInfo& para = style.ParaStyles().Add();
  // Set beforehand to show that applying the template adds bold to the styles already there
  // instead of replacing them.
  text.SetStyle({vlx::model::TFontStyle::fsStrikeOut});
  TVlxReportTemplateFontInfo f(QStringLiteral("level2"));
  f.Bold = true;
  f.Font = QStringLiteral("Times New Roman");
  f.Size = 18;
  f.Align = TVlxHorizontalAlignment::vhaJustify;
  f.BorderTop = true;
  f.IndentLeft = 30;
  // Besides changing both styles, the call notes their indexes in TextStyleNo and ParaStyleNo. The
  // 2 becomes the outline level and true the text style's Jump.
  f.ApplyToTextAndParaStyle(&text, &para, 2, true);
  EXPECT_EQ(f.TextStyleNo, text.Index());
  EXPECT_EQ(f.ParaStyleNo, para.Index());
  EXPECT_TRUE(text.Style().Contains(vlx::model::TFontStyle::fsBold));
  EXPECT_TRUE(text.Style().Contains(vlx::model::TFontStyle::fsStrikeOut));
  EXPECT_TRUE(text.Jump());
  EXPECT_EQ(text.FontName(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(para.OutlineLevel(), 2);
  EXPECT_EQ(para.Alignment(), vlx::model::TZVAlignment::zvaJustify);
  EXPECT_TRUE(para.Border().VisibleBorders().Top());
  EXPECT_FALSE(para.Border().VisibleBorders().Left());
  EXPECT_EQ(para.LeftIndent(), 30);
  // A negative outline argument leaves the level alone.
  f.ApplyToTextAndParaStyle(nullptr, &para, -101, false);
  EXPECT_EQ(para.OutlineLevel(), 2);
  TVlxReportTemplateFontInfoList empty;
  // Going to the nearest entry needs at least one entry; an empty list throws instead.
  EXPECT_THROW(empty.GetFontInfoForItem(0), EVlxReportTemplateError);
}

}  // namespace
}  // namespace vlx::generation
