// The INI, CSS, RTF and DOCX forms of text styles.
#include <gtest/gtest.h>

#include "document/formats/docx/styleooxml.h"
#include "document/formats/html/stylecss.h"
#include "document/formats/ini/stylesini.h"
#include "document/formats/rtf/rtftables.h"
#include "document/formats/rtf/stylertf.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using F = TZVFontInfoProperty;
using vlx::ini::TMemIniFile;

// Colour indexes: red 2, blue 3, anything else 1.
class TFakeRTFTables : public vlx::formats::TZVRTFTables {
 public:
  void AddColor(TColor) override {}
  int GetColorIndex(TColor aColor) const override { return aColor == clRed ? 2 : aColor == clBlue ? 3 : 1; }
};

QStringList KeysAndValues(const TMemIniFile& aIni, const QString& aSection) { return aIni.ReadSectionValues(aSection); }

QByteArray Css(const TCustomZVFontInfo& aStyle, const TCustomZVFontInfo* aBase, bool aMultiline, bool aJump = false) {
  vlx::rtl::TBytesStream stream;
  SaveCSSToStream(aStyle, stream, aBase, aMultiline, true, aJump);
  return stream.Bytes();
}

QByteArray Rtf(const TCustomZVFontInfo& aStyle, const TZVStyle& aSheet, bool aInherited = false) {
  vlx::rtl::TBytesStream stream;
  SaveRTFToStream(aStyle, stream, nullptr, TFakeRTFTables(), aSheet, aInherited);
  return stream.Bytes();
}

TEST(TextStyleIni, DefaultStyleWritesOnlyItsNameFontJumpAndUnicode) {
  TMemIniFile ini;
  TFontInfo style(nullptr);
  SaveToINI(style, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), TZVFontInfoProperties::Full());
  EXPECT_EQ(KeysAndValues(ini, QStringLiteral("S")),
            (QStringList{"FontStyleName0=Font Style", "FontName0=Arial", "FontJump0=No", "FontUnicode0=Yes"}));
}

TEST(TextStyleIni, SizesByParity) {
  const std::pair<int, QString> cases[] = {
      {21, "FontSizeDouble0=21"}, {24, "FontSize0=12"}, {-21, "FontSizeDouble0=-21"}, {-24, "FontSize0=-12"}};
  for (const auto& [size, key] : cases) {
    TMemIniFile ini;
    TFontInfo style(nullptr);
    style.SetSizeDouble(size);
    SaveToINI(style, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), {F::zvfiSize});
    EXPECT_TRUE(KeysAndValues(ini, QStringLiteral("S")).contains(key)) << size;
    TFontInfo back(nullptr);
    LoadFromINI(back, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), false, 101);
    EXPECT_EQ(back.SizeDouble(), size);
  }
}

TEST(TextStyleIni, NonAsciiNamesGetAHexCompanion) {
  TMemIniFile ini;
  TFontInfo style(nullptr);
  style.SetStyleName(QString::fromUtf8("Größe"));
  SaveToINI(style, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), {});
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("FontStyleName0_Hex"), QString()),
            QStringLiteral("0047007200F600DF0065"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("FontStyleName0"), QStringLiteral("garbled"));
  TFontInfo back(nullptr);
  LoadFromINI(back, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), false, 101);
  EXPECT_EQ(back.StyleName(), QString::fromUtf8("Größe"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("FontStyleName0_Hex"), QStringLiteral("004"));
  LoadFromINI(back, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), false, 101);
  EXPECT_EQ(back.StyleName(), QString());
}

TEST(TextStyleIni, EveryPropertyRoundTrips) {
  TMemIniFile ini;
  TFontInfo style(nullptr);
  style.SetFontName(QStringLiteral("Courier New"));
  style.SetSizeDouble(17);
  style.SetColor(clRed);
  style.SetBackColor(clBlue);
  style.SetHoverColor(clGreen);
  style.SetHoverBackColor(clNavy);
  style.SetHoverEffects({TZVHoverEffect::zvheUnderline});
  style.SetCharset(204);
  style.SetCharScale(80);
  style.SetCharSpacing(-2);
  style.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  style.SetStyle(TFontStyles::Full());
  style.SetStyleEx(TZVFontStyles::Full());
  style.SetProtection({TZVProtectOption::zvprModifyProtect, TZVProtectOption::zvprSticking2});
  style.SetOptions(TZVTextOptions::Full());
  style.SetVShift(-33);
  style.SetEmptyWidth(7);
  style.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
  style.SetUnderlineType(TZVUnderlineType::zvutThickDashDotDotted);
  style.SetUnderlineColor(clMaroon);
  style.SetHoverUnderlineColor(clGray);
  style.SetParaStyleTemplateId(3);
  style.SetStyleTemplateId(8);
  style.SetBaseStyleNo(2);
  style.SetStandard(false);
  style.SetNextStyleNo(4);
  style.SetJump(true);
  style.SetJumpCursor(-21);
  SaveToINI(style, ini, QStringLiteral("S"), QStringLiteral("Font%s3"), TZVFontInfoProperties::Full());
  TFontInfo back(nullptr);
  LoadFromINI(back, ini, QStringLiteral("S"), QStringLiteral("Font%s3"), false, 101);
  EXPECT_TRUE(back.IsEqual(style, {})) << ini.GetText().toStdString();
  EXPECT_FALSE(back.Standard());
  EXPECT_EQ(back.StyleTemplateId(), 8);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("FontProtection3"), 0), 4 | 0x200);
}

TEST(TextStyleIni, StickToTopIsNotSaved) {
  TMemIniFile ini;
  TFontInfo style(nullptr);
  style.SetProtection({TZVProtectOption::zvprStickToTop});
  SaveToINI(style, ini, QStringLiteral("S"), QStringLiteral("Font%s0"), TZVFontInfoProperties::Full());
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("FontProtection0")));
}

TEST(TextStyleIni, CollectionWithoutCountGivesSixStylesWithJumpKeys) {
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("S"), QStringLiteral("FontSingleSymbols2"), QStringLiteral("yes"));
  TZVStyle sheet;
  LoadFromINI(sheet.TextStyles(), ini, QStringLiteral("S"), 55);
  ASSERT_EQ(sheet.TextStyles().Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(sheet.TextStyles()[i].Jump(), i == 4 || i == 5) << i;
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("FontJump") + QString::number(i)));
  }
  EXPECT_EQ(sheet.TextStyles()[4].JumpCursor(), 55);
  EXPECT_EQ(sheet.TextStyles()[0].JumpCursor(), 55);
  EXPECT_TRUE(sheet.TextStyles()[2].Protection().Contains(TZVProtectOption::zvprDoNotAutoSwitch));

  ini.WriteString(QStringLiteral("S"), QStringLiteral("FontsCount"), QStringLiteral("-4"));
  LoadFromINI(sheet.TextStyles(), ini, QStringLiteral("S"), 101);
  EXPECT_EQ(sheet.TextStyles().Count(), 0);
}

TEST(TextStyleCss, DeclarationsWithoutBase) {
  TZVStyle sheet;
  const TFontInfo& style = sheet.TextStyles()[0];
  EXPECT_EQ(Css(style, nullptr, false),
            " font-size: 10pt; font-family: 'Arial', 'Helvetica', sans-serif; font-style: normal; font-weight: normal;"
            " color: #000000; background-color: transparent; vertical-align: baseline; text-decoration: none;");
  TFontInfo& rich = sheet.TextStyles().Add();
  rich.SetFontName(QStringLiteral("Symbol"));
  rich.SetSizeDouble(-20);
  rich.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSubscript);
  rich.SetOptions({TZVTextOption::zvteoHidden});
  rich.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  rich.SetCharSpacing(2);
  rich.SetStyleEx({TZVFontStyle::zvfsAllCaps, TZVFontStyle::zvfsOverline});
  rich.SetStyle({TFontStyle::fsUnderline, TFontStyle::fsStrikeOut});
  rich.SetUnderlineColor(clRed);
  rich.SetBackColor(clBlue);
  EXPECT_EQ(Css(rich, nullptr, true),
            " font-size: 9px;\r\n display: none;\r\n direction: rtl;\r\n"
            " font-family: Symbola, 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif;\r\n"
            " font-style: normal;\r\n font-weight: normal;\r\n color: #000000;\r\n letter-spacing: 2px;\r\n"
            " text-transform: uppercase;\r\n background-color: #0000ff;\r\n vertical-align: sub;\r\n"
            " text-decoration: line-through overline;\r\n border-bottom: solid 1px #ff0000;\r\n");
}

TEST(TextStyleCss, DeclarationsRelativeToABase) {
  TFontInfo base(nullptr), derived(nullptr);
  // A hypertext style without decoration still says "none".
  EXPECT_EQ(Css(derived, &base, false, true), " text-decoration: none;");
  EXPECT_EQ(Css(derived, &base, false, false), "");
  base.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
  base.SetStyleEx({TZVFontStyle::zvfsAllCaps});
  EXPECT_EQ(Css(derived, &base, false), " font-size: 10pt; text-transform: none; vertical-align: baseline;");
  derived.SetSizeDouble(21);
  derived.SetVShift(5);
  EXPECT_EQ(Css(derived, &base, false), " font-size: 10.5pt; text-transform: none;");
}

TEST(TextStyleRtf, ControlWordsInOrder) {
  TZVStyle sheet;
  TFontInfo style(nullptr);
  EXPECT_EQ(Rtf(style, sheet), "\\fs20");
  EXPECT_EQ(Rtf(style, sheet, true), "");
  style.SetSizeDouble(22);
  EXPECT_EQ(Rtf(style, sheet, true), "\\fs22");

  style.SetStyle(TFontStyles::Full());
  style.SetUnderlineType(TZVUnderlineType::zvutDotted);
  style.SetUnderlineColor(clRed);
  style.SetSubSuperScriptType(TZVSubSuperScriptType::zvsssSuperScript);
  style.SetSizeDouble(24);
  style.SetVShift(-30);
  style.SetCharScale(90);
  style.SetCharSpacing(2);
  style.SetStyleEx({TZVFontStyle::zvfsAllCaps});
  style.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  style.SetCharset(204);
  style.SetOptions({TZVTextOption::zvteoHidden});
  style.SetProtection({TZVProtectOption::zvprModifyProtect, TZVProtectOption::zvprDeleteProtect});
  style.SetBackColor(clBlue);
  style.SetColor(clRed);
  EXPECT_EQ(Rtf(style, sheet),
            "\\b\\i\\uld\\ulc2\\strike\\super\\dn7\\charscalex90\\expndtw30\\caps\\rtlch\\lang1049\\v\\protect\\fs24"
            "\\chcbpat3\\cf2");
}

TEST(TextStyleDocx, RunProperties) {
  TZVStyle sheet;
  TFontInfo style(nullptr);
  style.SetFontName(QStringLiteral("A&B"));
  style.SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  style.SetUnderlineType(TZVUnderlineType::zvutDashDotDotted);
  style.SetUnderlineColor(clRed);
  style.SetSizeDouble(24);
  style.SetVShift(-30);
  style.SetCharSpacing(1);
  style.SetBackColor(clBlue);
  style.SetBiDiMode(TZVBiDiMode::zvbdRightToLeft);
  EXPECT_EQ(
      GetOOXMLStr(style, sheet, TZVFontInfoProperties::Full()),
      "<w:rFonts w:ascii=\"A&amp;B\" w:hAnsi=\"A&amp;B\" w:cs =\"A&amp;B\" w:eastAsia=\"A&amp;B\"/><w:b/><w:bCs/><w:i "
      "w:val=\"0\"/><w:iCs w:val=\"0\"/>"
      "<w:strike w:val=\"0\"/><w:u w:val=\"dotDotDash\" w:color=\"FF0000\"/><w:caps w:val=\"0\"/>"
      "<w:vertAlign w:val=\"baseline\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:w w:val=\"100\"/><w:spacing "
      "w:val=\"15\"/>"
      "<w:position w:val=\"-7\"/><w:color w:val=\"auto\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"0000FF\"/>"
      "<w:rtl/>");
  EXPECT_EQ(GetOOXMLStr(style, sheet, {F::zvfiUnderlineColor}), "<w:u w:color=\"FF0000\"/>");
  style.SetStyle({});
  EXPECT_EQ(GetOOXMLStr(style, sheet, {F::zvfiUnderline, F::zvfiUnderlineColor}), "<w:u w:val=\"none\"/>");
}

}  // namespace
}  // namespace vlx::model
