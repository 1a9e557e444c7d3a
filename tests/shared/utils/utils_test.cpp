/*
 * Most of these tests are tables of inputs and expected results for small helpers: versions, text
 * filters, links, locale and charset lookups, ids, scaling, paths and file masks. The helpers are
 * called directly, without fixtures or shared state, so a new case is normally just one more row.
 * Edge cases such as empty input, unknown keys and differing case carry much of the meaning,
 * because callers see a fallback value there. The failing row is usually named in the message.
 */
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"
#include "shared/utils/vlx_links.h"
#include "shared/utils/vlx_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "shared/utils/vlx_paths.h"
#include "shared/utils/vlx_windows_locales.h"

namespace vlx {
namespace {

TEST(UtilsTest, CompareVersions) {
  struct TCase {
    const char* A;
    const char* B;
    int Result;
  };
  // Parts are compared as numbers, so 10 is above 2 in "1.2" and "1.10". Missing parts count as 0,
  // which makes "6.2" equal to "6.2.0", and so does a part that is not a number, as in "1.a".
  const TCase cases[] = {{"1.2", "1.10", -1}, {"6.10", "6.9", 1}, {"6.2", "6.2.0", 0},        {"1.a", "1.0", 0},
                         {"2", "1.9.9", 1},   {"", "0", 0},       {"1.0.0.2", "1.0.0.10", -1}};
  for (const TCase& c : cases)
    EXPECT_EQ(CompareVersions(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Result) << c.A << " " << c.B;
}

TEST(UtilsTest, GetTrailingNumber) {
  EXPECT_EQ(GetTrailingNumber(QStringLiteral("Topic 12")), 12);
  // No digits at the very end gives -1, which keeps this case apart from a real trailing 0.
  EXPECT_EQ(GetTrailingNumber(QStringLiteral("Topic")), -1);
  EXPECT_EQ(GetTrailingNumber(QStringLiteral("12 Topic")), -1);
  // Only the last nine digits are read: of 1234567890123 that leaves 567890123, which fits a
  // 32-bit int.
  EXPECT_EQ(GetTrailingNumber(QStringLiteral("x1234567890123")), 567890123);
  EXPECT_EQ(GetTrailingNumber(QStringLiteral("v007")), 7);
}

TEST(UtilsTest, CleanLineBreaksAndFilters) {
  EXPECT_EQ(CleanLineBreaks(QStringLiteral("\nabc\n")), QStringLiteral("abc"));
  EXPECT_EQ(CleanLineBreaks(QStringLiteral("abc\r\n\r\n\r\n")), QStringLiteral("abc"));
  // Repeated breaks collapse to one of the same kind: a bare carriage return stays bare here,
  // while the pair below stays a pair.
  EXPECT_EQ(CleanLineBreaks(QStringLiteral("a\r\r\rb")), QStringLiteral("a\rb"));
  EXPECT_EQ(CleanLineBreaks(QStringLiteral("a\r\n\r\n\r\n\r\nb")), QStringLiteral("a\r\nb"));
  EXPECT_EQ(CleanLineBreaks(QString()), QString());
  // Tab, line feed, form feed and carriage return vanish without leaving a space, but the no-break
  // space becomes an ordinary one.
  EXPECT_EQ(FilterCaption(QStringLiteral(u"a\tb\nc\fd\re\u00A0f")), QStringLiteral("abcde f"));
  // Mixes characters that XML 1.0 forbids (0, 1 and 1F) with ones it allows (tab, line feed,
  // carriage return and 7F).
  const QString controls = QStringLiteral("a") + QChar(0) + QStringLiteral("\x01\tb\n\r\x1F\x7F");
  EXPECT_TRUE(HasXmlForbiddenControl(controls));
  EXPECT_EQ(RemoveXmlForbiddenControls(controls), QStringLiteral("a\tb\n\r\x7F"));
  EXPECT_FALSE(HasXmlForbiddenControl(QStringLiteral(u"\t\n\r \u00A0\u2028")));
  // Besides é the control character 1 goes too, while line breaks and 7F stay.
  EXPECT_EQ(FilterNonAscii(QStringLiteral(u"a\u00E9b\r\n\x01\x7F")), QStringLiteral("ab\r\n\x7F"));
  QStringList list = {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("A"),
                      QStringLiteral("c")};
  RemoveDuplicateStrings(list);
  // Duplicates are found without regard to case, and the list comes back sorted: b and B leave one
  // entry, as do a and A.
  EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST(UtilsTest, LinksAndImageExtensions) {
  struct TCase {
    const char* Text;
    bool Url;
  };
  const TCase cases[] = {
      {"www.a", true},
      {"http://a", false},
      {"http://www.a.com", true},
      {"http://ab.c", true},
      {"https://x.y.z", true},
      {"https://a.b", false},
      {"https://www.x.org", true},
      {"ftp://a.b.c.d", true},
      {"news:abc", true},
      {"news:", false},
      {"mailto:joe@example.com", true},
      {"mailto:joe@example", false},
      {"www.a b.com", false},
      {"www.example.", false},
      {"www..example", false},
      {"abc", false},
      {" www.example.com ", true},
      {"WWW.EXAMPLE.COM", true},
      {"www.ex\xc3\xa4mple.com", false},
  };
  // Read as UTF-8 because the last row spells ä as its two bytes.
  for (const TCase& c : cases) EXPECT_EQ(IsUrl(QString::fromUtf8(c.Text)), c.Url) << c.Text;
  EXPECT_FALSE(IsMailtoUrl(QStringLiteral("MAILTO:joe@example.com")));
  // The extension may come bare, with a dot or as a mask, in either case.
  for (const char* ext : {"png", ".PNG", "*.png", "jpeg", "tiff"})
    EXPECT_TRUE(IsImageFileExtension(QString::fromLatin1(ext))) << ext;
  for (const char* ext : {"svg", "", ".", "*.p"}) EXPECT_FALSE(IsImageFileExtension(QString::fromLatin1(ext))) << ext;
  // The filter alternates descriptions and masks. Only the first pair counts, so txt from the
  // second pair is not found.
  EXPECT_FALSE(IsExtensionInFirstFilter(QStringLiteral("txt"), QStringLiteral("Pictures|*.png|Text|*.txt")));
  // A mask without a description before it does not count as a filter.
  EXPECT_FALSE(IsExtensionInFirstFilter(QStringLiteral("png"), QStringLiteral("*.png")));
}

TEST(UtilsTest, LocaleAndCharsetTables) {
  EXPECT_EQ(VlxLocales().size(), 161);
  EXPECT_EQ(VlxCharsets().size(), 13);
  struct TCase {
    const char* Tag;
    const char* Name;
    quint32 Lcid;
    int CodePage;
  };
  // Tags match without regard to case. A bare language may lead to a regional entry ("pt" gives
  // pt-pt, not pt-br), and a regional tag to a bare one ("ru-RU" gives ru). Tags that find
  // nothing, such as "en" and "zh", give an empty name and zeros.
  const TCase cases[] = {
      {"de", "de-de", 0x0407, 1252},
      {"DE-CH", "de-ch", 0x0807, 1252},
      {"ja", "ja", 0x0411, 0},
      {"en", "", 0, 0},
      {"zh", "", 0, 0},
      {"pt-br", "pt-br", 0x0416, 1252},
      {"pt", "pt-pt", 0x0816, 1252},
      {"fr", "fr-fr", 0x040C, 1252},
      {"ru-RU", "ru", 0x0419, 1251},
      {"sr-sp", "sr-sp", 0x081A, 1250},
      {"", "", 0, 0},
  };
  for (const TCase& c : cases) {
    const TVlxLocaleInfo info = GetLocaleInfoFromTag(QString::fromLatin1(c.Tag));
    EXPECT_EQ(info.Name, QString::fromLatin1(c.Name)) << c.Tag;
    EXPECT_EQ(info.Lcid, c.Lcid) << c.Tag;
    EXPECT_EQ(info.CodePageId, c.CodePage) << c.Tag;
  }
}

TEST(UtilsTest, ProjectCharsetTableRowByRow) {
  const struct {
    const char* Name;
    const char* Display;
    int Charset;
    int CodePage;
    const char* Html;
  } rows[] = {{"ANSI_CHARSET", "Western European", 0, 1252, "windows-1252"},
              {"SHIFTJIS_CHARSET", "Japanese", 128, 932, "shift-jis"},
              {"HANGUL_CHARSET", "Korean", 129, 949, "euc-kr"},
              {"GB2312_CHARSET", "Chinese Simplified", 134, 936, "gb2312"},
              {"CHINESEBIG5_CHARSET", "Chinese Traditional", 136, 950, "big5"},
              {"GREEK_CHARSET", "Greek", 161, 1253, "windows-1253"},
              {"TURKISH_CHARSET", "Turkish", 162, 1254, "windows-1254"},
              {"HEBREW_CHARSET", "Hebrew", 177, 1255, "windows-1255"},
              {"ARABIC_CHARSET", "Arabic", 178, 1256, "windows-1256"},
              {"BALTIC_CHARSET", "Baltic", 186, 1257, "windows-1257"},
              {"RUSSIAN_CHARSET", "Cyrillic", 204, 1251, "windows-1251"},
              {"THAI_CHARSET", "Thai", 222, 874, "windows-874"},
              {"EE_CHARSET", "Central European", 238, 1250, "windows-1250"}};
  const QList<TVlxCharsetEntry>& table = VlxCharsets();
  // Must stop the test on a mismatch, since the loop indexes both tables with the same i.
  // Comparing by position also fixes the order of the entries.
  ASSERT_EQ(table.size(), qsizetype(std::size(rows)));
  for (qsizetype i = 0; i < table.size(); ++i) {
    const auto& row = rows[i];
    EXPECT_EQ(table[i].CharsetName, QLatin1String(row.Name)) << i;
    EXPECT_EQ(table[i].DisplayName, QLatin1String(row.Display)) << i;
    EXPECT_EQ(table[i].Charset, row.Charset) << i;
    EXPECT_EQ(table[i].CodePage, row.CodePage) << i;
    EXPECT_EQ(table[i].HtmlCharset, QLatin1String(row.Html)) << i;
    // The lookup by charset number has to agree with the table row it belongs to.
    EXPECT_EQ(CharsetToCodePage(row.Charset), row.CodePage) << row.Charset;
  }
  // The charsets where the font table of the document model differs: not project charsets.
  for (const int charset : {1, 2, 77, 130, 163}) EXPECT_EQ(CharsetToCodePage(charset), 1252) << charset;
}

TEST(UtilsTest, WindowsLocaleNames) {
  EXPECT_EQ(LocaleEnglishName(0x0407), QStringLiteral("German (Germany)"));
  // An id with only the language part, 7 instead of 0407, gives the name without a country.
  EXPECT_EQ(LocaleEnglishName(7), QStringLiteral("German"));
  // The extra text goes inside the brackets, directly after the country.
  EXPECT_EQ(LocaleEnglishName(0x0C0A, QStringLiteral(", International Sort")),
            QStringLiteral("Spanish (Spain, International Sort)"));
  // An unknown id gives an empty string.
  EXPECT_EQ(LocaleEnglishName(0x7777), QString());
}

TEST(UtilsTest, IdsNumbersAndPaths) {
  const QString id = CreateNewId(32);
  EXPECT_EQ(id.size(), 32);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(id).hasMatch());
  // Two calls in a row must differ; a fixed or merely well-formed value would pass the checks
  // above.
  EXPECT_NE(id, CreateNewId(32));
  EXPECT_EQ(CreateNewId(8).size(), 8);
  // Sizes are relative to 96 per inch: 10 * 144 / 96 = 15.
  EXPECT_EQ(ScaleToPPI(10, 144), 15);
  EXPECT_EQ(ScaleToPPI(3, 120), 4);  // 3.75 rounds up
  // -3.75 goes to -4, so halves and more round away from zero on both sides.
  EXPECT_EQ(ScaleToPPI(-3, 120), -4);
  // A resolution of 0 leaves the value unscaled.
  EXPECT_EQ(ScaleToPPI(10, 0), 10);

  const QString cwd = IncludeTrailingPathDelimiter(QDir::currentPath());
  EXPECT_EQ(ExpandFileName(QStringLiteral("a/./b/../c")), cwd + QStringLiteral("a/c"));
  // Doubled separators inside the path collapse, but the one at the end stays.
  EXPECT_EQ(ExpandFileName(QStringLiteral("/x//y/")), QStringLiteral("/x/y/"));
  // Going up from the root stays at the root.
  EXPECT_EQ(ExpandFileName(QStringLiteral("/../..")), QStringLiteral("/"));
  // Two slashes at the very start are kept, as they mark a network share.
  EXPECT_EQ(ExpandFileName(QStringLiteral("//server/share")), QStringLiteral("//server/share"));
  EXPECT_EQ(ExpandFileName(QString()), QString());
  // The root keeps its only slash; without it the path would be empty.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
  // An empty path stays empty, since adding a slash would turn it into the root.
  EXPECT_EQ(AddTrailingBackslash(QString()), QString());
  EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));

  struct TMask {
    const char* Name;
    const char* Mask;
    bool Match;
  };
  // A mask must cover the whole name, hence "*.htm" refuses "index.html". In "abcabd" the star has
  // to give up its first try at "ab" and go on to the second. "*.*" needs a real dot, so "readme"
  // does not match.
  const TMask masks[] = {{"index.HTM", "*.htm", true},
                         {"index.html", "*.htm", false},
                         {"a.pas", "?.pas", true},
                         {"ab.pas", "?.pas", false},
                         {"x", "*", true},
                         {"", "*", true},
                         {"abcabd", "*abd", true},
                         {"read.me", "*.*", true},
                         {"readme", "*.*", false}};
  for (const TMask& m : masks)
    EXPECT_EQ(MatchesMask(QString::fromLatin1(m.Name), QString::fromLatin1(m.Mask)), m.Match)
        << m.Name << " " << m.Mask;
}

}  // namespace
}  // namespace vlx
