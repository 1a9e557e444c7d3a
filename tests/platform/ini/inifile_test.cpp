/*
 * Exercises an in-memory INI store through its reads and writes, its text form and its files.
 * Values enter by WriteString and the typed writers, by SetText or from a file named at
 * construction, and are read back by section and key with a caller-supplied default. Changes stay
 * in memory until UpdateFile writes them out, so the file tests compare the object with what a
 * second one reads from disk.
 */
#include "platform/ini/inifile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vlx::ini;

TEST(IniFile, SectionsAndKeysAreCaseInsensitiveAndKeepTheirOrder) {
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("Styles"), QStringLiteral("Zeta"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("Styles"), QStringLiteral("alpha"), QStringLiteral("2"));
  // Writing under a different spelling changes the existing key's value. The checks below expect
  // the first spelling, "Styles" and "Zeta", and the original positions to remain.
  ini.WriteString(QStringLiteral("STYLES"), QStringLiteral("ZETA"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("Other"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Styles"), QStringLiteral("Other")}));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("styles")), (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha")}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("styles"), QStringLiteral("zeta"), QString()), QStringLiteral("3"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Styles"), QStringLiteral("missing"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Nowhere"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
  // Unicode case rules apply to names as well.
  ini.WriteString(QString::fromUtf16(u"\u00C9t\u00E9"), QStringLiteral("k"), QStringLiteral("x"));
  // Folding must cover letters outside ASCII too, here in the section's name, with the key found
  // by its other case as well.
  EXPECT_TRUE(ini.ValueExists(QString::fromUtf16(u"\u00E9T\u00C9"), QStringLiteral("K")));
  // A name that folds to plain letters finds them: the Kelvin sign folds to "k".
  EXPECT_EQ(ini.ReadString(QStringLiteral("OTHER"), QString::fromUtf16(u"\u212A"), QString()), QStringLiteral("v"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("K"), QString()), QStringLiteral("v"));
  ini.DeleteKey(QStringLiteral("Styles"), QStringLiteral("ZETA"));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Styles")), QStringList{QStringLiteral("alpha")});
  // The remaining key has moved up after the deletion and must still be found by name.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Styles"), QStringLiteral("ALPHA"), QString()), QStringLiteral("2"));
  ini.EraseSection(QStringLiteral("STYLES"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Styles")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Other")), QStringList{QStringLiteral("k=v")});
}

TEST(IniFile, KeysMatchOnlyWhenTheirFoldedFormsAreEqual) {
  // '@' and '`', like '[' and '{', differ by the same single bit (0x20) as the two cases of an
  // ASCII letter, so comparing with that bit ignored would wrongly match them. The pairs where one
  // name begins the other guard against stopping at the shorter length.
  const struct {
    const char16_t* Written;
    const char16_t* Asked;
    bool Found;
  } cases[] = {
      {u"FontName", u"FONTNAME", true},
      {u"Font", u"FontName", false},
      {u"FontName", u"Font", false},
      {u"a@", u"a`", false},
      {u"a[", u"a{", false},
      {u"Z", u"z", true},
      {u"x\u00C9", u"X\u00E9", true},
      {u"ab", u"ab\u00E9", false},
      {u"ab\u00E9", u"ab", false},
      {u"\u00E9a", u"\u00C9A", true},
      {u"k\u00E9", u"\u212A\u00C9", true},
  };
  for (const auto& c : cases) {
    // A new store for each pair, so a key from an earlier case cannot satisfy the lookup.
    TMemIniFile ini;
    ini.WriteString(QStringLiteral("S"), QString::fromUtf16(c.Written), QStringLiteral("v"));
    EXPECT_EQ(ini.ValueExists(QStringLiteral("S"), QString::fromUtf16(c.Asked)), c.Found)
        << QString::fromUtf16(c.Written).toStdString() << " / " << QString::fromUtf16(c.Asked).toStdString();
  }
}

TEST(IniFile, NumbersReadLenientlyWithTheirDefaults) {
  TMemIniFile ini;
  ini.SetText(QStringLiteral("[S]\nA= 42 \nB=0x1F\nC=$10\nD=12abc\nE=\nF=-16777208\nG=1.5e3\nH=1,5\nI=99999999999\n"));
  const struct {
    const char* Key;
    int Expected;
  } ints[] = {{"A", 42}, {"B", 31}, {"C", 16}, {"D", -7}, {"E", -7}, {"F", -16777208}, {"I", -7}, {"Missing", -7}};
  // The default of -7 equals none of the stored numbers, so getting it proves the text was
  // rejected. Blanks around a number are ignored and 0x and $ both mean hexadecimal, but trailing
  // letters, an empty value or one too large for an int yield the default.
  for (const auto& c : ints)
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QLatin1String(c.Key), -7), c.Expected) << c.Key;
  EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("G"), 0), 1500);
  // A comma is not a decimal point: "1,5" is unreadable and gives the default, not 1 or 1.5.
  EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("H"), 2.5), 2.5);
  // Any readable number other than zero would serve as true, here 42; "12abc" below is unreadable
  // and takes the default.
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("A"), false));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), true));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("D"), false));
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("Flag"), true);
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("N"), -5);
  ini.WriteFloat(QStringLiteral("S"), QStringLiteral("X"), 0.25);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Flag"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("N"), QString()), QStringLiteral("-5"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("X"), QString()), QStringLiteral("0.25"));
}

TEST(IniFile, TextFormParsing) {
  TMemIniFile ini;
  // Covers the lines that are dropped: a key before the first section, a comment, a line without
  // '=' and one without a name. [a] reopens [A] and adds to it.
  ini.SetText(
      QStringLiteral("orphan=1\r\n; comment\r\n[A]\r\nk = v = w \r\nnoequals\r\n=novalue\r\nk=second\r\n"
                     "[B]\r\n[a]\r\nextra=1\r\n"));
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  // The split is at the first '=', so the value may contain more of them, and blanks around key
  // and value are trimmed. Of two equal keys in the text the first counts, unlike WriteString,
  // where a later write replaces the value.
  EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("v = w"));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("A")), (QStringList{QStringLiteral("k"), QStringLiteral("extra")}));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("B")));
  // Writing normalises the text: no blanks around '=', and an empty line after each section, with
  // the empty section kept.
  EXPECT_EQ(ini.GetText(), QStringLiteral("[A]\r\nk=v = w\r\nextra=1\r\n\r\n[B]\r\n\r\n"));
}

TEST(IniFile, FilesAreUtf8AndWrittenOnlyOnUpdate) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("template.info"));
  {
    // The inner scope closes the file, so its bytes are on disk before the store opens the same
    // path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF[Info]\nName=Caf\xC3\xA9\n");
  }
  TMemIniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("info"), QStringLiteral("name"), QString()),
            QString::fromUtf16(u"Caf\u00E9"));
  ini.WriteString(QStringLiteral("Info"), QStringLiteral("Title"), QString::fromUtf16(u"\u65E5\u672C"));
  // A second object reads the disk afresh; it must not see the title while the first holds it only
  // in memory.
  TMemIniFile before(path);
  EXPECT_FALSE(before.ValueExists(QStringLiteral("Info"), QStringLiteral("Title")));
  ini.UpdateFile();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The mark at the start is not written back, the single line feeds have become CR LF, and the
  // new key follows the existing one.
  EXPECT_EQ(file.readAll(), QByteArray("[Info]\r\nName=Caf\xC3\xA9\r\nTitle=\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n"));
  // A file that does not exist reads as an empty store, not as an error.
  TMemIniFile missing(dir.filePath(QStringLiteral("none.ini")));
  EXPECT_TRUE(missing.ReadSections().isEmpty());
  // Neither construction nor writing touches the missing folder, so the failure surfaces first in
  // UpdateFile, which reports it by throwing.
  TMemIniFile unwritable(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
  unwritable.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_THROW(unwritable.UpdateFile(), EIniFileException);
}
