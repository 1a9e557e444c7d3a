// The INI value conventions shared by every style class.

#include <gtest/gtest.h>

#include "document/formats/ini/styleini.h"
#include "document/formats/registry.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

using namespace vlx::formats;

namespace vlx::model {
namespace {

using vlx::ini::TMemIniFile;

TEST(StyleIni, KeysFromPatterns) {
  EXPECT_EQ(IniKey(QStringLiteral("Font%s0"), QStringLiteral("Name")), QStringLiteral("FontName0"));
  EXPECT_EQ(IniKey(IniKey(QStringLiteral("Para%s0"), QStringLiteral("Border%s")), QStringLiteral("Width")),
            QStringLiteral("ParaBorderWidth0"));
  EXPECT_EQ(IniKey(QStringLiteral("Plain"), QStringLiteral("x")), QStringLiteral("Plain"));
}

TEST(StyleIni, DefaultsAreNotWrittenAndBooleansAreWords) {
  TMemIniFile ini;
  const QString s = QStringLiteral("S");
  IniWriteInteger(ini, s, QStringLiteral("Same"), 5, 5);
  IniWriteInteger(ini, s, QStringLiteral("Other"), -16777208, 5);
  IniWriteBool(ini, s, QStringLiteral("Flag"), false, true);
  IniWriteBool(ini, s, QStringLiteral("Kept"), true, true);
  IniWriteString(ini, s, QStringLiteral("Text"), QStringLiteral("abc"), QStringLiteral("abc"));
  EXPECT_EQ(ini.ReadSectionValues(s), (QStringList{"Other=-16777208", "Flag=No"}));
  EXPECT_FALSE(IniReadBool(ini, s, QStringLiteral("Flag"), true));
  EXPECT_TRUE(IniReadBool(ini, s, QStringLiteral("Missing"), true));
  ini.WriteString(s, QStringLiteral("Mixed"), QStringLiteral("yEs"));
  EXPECT_TRUE(IniReadBool(ini, s, QStringLiteral("Mixed"), false));
  // Upper case as the whole text has it: the long s is an "S", a padded "yes" is not "YES".
  ini.WriteString(s, QStringLiteral("LongS"), QString::fromUtf16(u"ye\u017F"));
  EXPECT_TRUE(IniReadBool(ini, s, QStringLiteral("LongS"), false));
  ini.WriteString(s, QStringLiteral("Longer"), QStringLiteral("yes!"));
  EXPECT_FALSE(IniReadBool(ini, s, QStringLiteral("Longer"), true));
  ini.WriteString(s, QStringLiteral("One"), QStringLiteral("1"));
  EXPECT_FALSE(IniReadBool(ini, s, QStringLiteral("One"), true));
  EXPECT_EQ(IniReadString(ini, s, QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST(StyleIni, LongStringsInPiecesOf500) {
  const QString s = QStringLiteral("S");
  for (const auto& [length, pieces] : {std::pair{0, 0}, {500, 1}, {501, 2}, {1001, 3}}) {
    TMemIniFile ini;
    QString value;
    for (int i = 0; i < length; ++i) value += QChar(u'a' + i % 26);
    IniWriteLongString(ini, s, QStringLiteral("Pic"), value);
    EXPECT_EQ(ini.ReadSection(s).size(), pieces) << length;
    EXPECT_EQ(IniReadLongString(ini, s, QStringLiteral("Pic")), value) << length;
  }
}

TEST(StyleIni, FontStyleLetters) {
  EXPECT_EQ(FontStylesToText(TFontStyles::Full()), QStringLiteral("BIUS"));
  EXPECT_EQ(FontStylesToText({}), QString());
  EXPECT_EQ(TextToFontStyles(QStringLiteral("s-b?x")), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsStrikeOut}));
}

TEST(StyleIni, StoredCountsAndOrdinals) {
  EXPECT_EQ(IniStoredCount(-3), 0);
  EXPECT_EQ(IniStoredCount(7), 7);
  // A count read from a file is held to 64 beyond the keys of its section: entries left at their
  // defaults write no keys and are kept, a count in the billions is damage.
  TMemIniFile ini;
  ini.SetText(QStringLiteral("[S]\nListCount=2000000000\nList0StyleName=a\n"));
  const QString s = QStringLiteral("S");
  EXPECT_EQ(IniStoredCount(ini.ReadInteger(s, QStringLiteral("ListCount"), 0), ini, s), 66);
  EXPECT_EQ(IniStoredCount(60, ini, s), 60);
  EXPECT_EQ(IniStoredCount(-1, ini, s), 0);
  EXPECT_EQ(IniStoredCount(9, ini, QStringLiteral("Missing")), 9);
  // Read through the registry, a count held to the limit is a warning of the read.
  TZVStyle sheet;
  vlx::rtl::TBytesStream in(QByteArray("[ZVStyle]\nFontsCount=100000\n"));
  vlx::rtl::TReadWarnings warnings;
  TZVFormatRegistry::Global().Read(in, {.Style = &sheet}, TZVIniOptions{}, warnings);
  EXPECT_EQ(warnings.ToLines(),
            QStringList{QStringLiteral("Truncated: A count of 100000 in section [ZVStyle] is held to 65")});
  EXPECT_EQ(sheet.TextStyles().Count(), 65);
  EXPECT_EQ(IniOrdinal(2, TZVAlignment::zvaDistribute, TZVAlignment::zvaLeft), TZVAlignment::zvaCenter);
  EXPECT_EQ(IniOrdinal(5, TZVAlignment::zvaDistribute, TZVAlignment::zvaLeft), TZVAlignment::zvaLeft);
  EXPECT_EQ(IniOrdinal(-1, TZVAlignment::zvaDistribute, TZVAlignment::zvaRight), TZVAlignment::zvaRight);
}

}  // namespace
}  // namespace vlx::model
