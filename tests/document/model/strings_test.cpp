/*
 * Exercises the string helpers of the model: searching, converting, quoting, escaping, numbering,
 * and taking apart paths and addresses. Many cases sit in small tables, and a loop prints the
 * failing input with the result. Helpers ending in A work on bytes and those ending in W on UTF-16
 * text; where a test runs both on the same row, they have to agree. The tests share no state, so
 * they can run in any order.
 */
#include "document/model/zvstrings.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

using namespace vlx::model;

namespace {
// Building from UTF-16 literals keeps characters outside ASCII exact. The text ends at the first
// zero unit, so it cannot hold one inside.
QString Utf16(const char16_t* s) { return QString::fromUtf16(s); }
}  // namespace

// Positions count from 1 and 0 means not found. The result is counted from the start of the text,
// not from the starting point: "b" in "abcb" from 3 is 4. A start below 1 and an empty search text
// find nothing.
TEST(ModelStrings, PositionsAreOneBasedWithTheFromRules) {
  const struct {
    const char* Sub;
    const char* S;
    qsizetype From;
    qsizetype Expected;
  } cases[] = {{"ab", "xxab", 3, 3}, {"ab", "xxab", 4, 0}, {"ab", "xxab", 0, 0}, {"ab", "xxab", -1, 0},
               {"b", "abcb", 3, 4},  {"", "abc", 1, 0},    {"x", "abc", 1, 0},   {"abc", "ab", 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PosExA(QByteArray(c.Sub), QByteArray(c.S), c.From), c.Expected) << c.Sub << " " << c.From;
    EXPECT_EQ(PosExW(QString::fromLatin1(c.Sub), QString::fromLatin1(c.S), c.From), c.Expected);
  }
  EXPECT_EQ(PosA(QByteArray("c"), QByteArray("abc")), 3);
  EXPECT_EQ(PosW(QStringLiteral("bc"), QStringLiteral("abc")), 2);
}

TEST(ModelStrings, ZeroTerminatedHelpers) {
  const char16_t abc[] = u"abc";
  const char16_t abd[] = u"abd";
  EXPECT_EQ(StrLCompW(abc, abd, 2), 0);
  // The result is the difference of the first unequal units, so callers may rely on its sign.
  EXPECT_EQ(StrLCompW(abc, abd, 3), u'c' - u'd');
  EXPECT_EQ(StrLCompW(u"a", u"a\0x", 5), 0);  // stops after the terminator
  EXPECT_EQ(StrScanW(abc, u'b'), abc + 1);
  // The terminator can be searched for too, which gives a pointer to the end of the text.
  EXPECT_EQ(StrScanW(abc, 0), abc + 3);
  EXPECT_EQ(StrScanW(abc, u'z'), nullptr);
  EXPECT_EQ(StrScanW(nullptr, u'a'), nullptr);
  // The limit is a count of units: 2 covers indexes 0 and 1, and "c" at index 2 is out of reach.
  EXPECT_EQ(StrLScanW(abc, u'c', 2), nullptr);
  EXPECT_EQ(StrLScanW(abc, u'c', 3), abc + 2);
  EXPECT_EQ(StrLenW(abc), 3u);
  EXPECT_EQ(StrLenW(nullptr), 0u);
  // The zero at index 1 shows that the lengths rule here and not the terminator: the search runs
  // past it and finds the match at index 2. An empty needle finds nothing.
  const char16_t hay[] = {u'x', 0, u'a', u'b', u'a', u'b', 0};
  const char16_t needle[] = {u'a', u'b'};
  EXPECT_EQ(StrPosLW(hay, needle, 6, 2), hay + 2);
  EXPECT_EQ(StrPosLW(hay, needle, 6, 0), nullptr);
  EXPECT_EQ(StrPosLW(hay, needle, 1, 2), nullptr);
}

TEST(ModelStrings, ConversionsAndCase) {
  EXPECT_EQ(IntToHexA(255, 4), QByteArray("00FF"));
  EXPECT_EQ(IntToStrW(-12), QStringLiteral("-12"));
  // The dollar sign marks hexadecimal, so $1F is 16 + 15 = 31.
  EXPECT_EQ(StrToIntA(QByteArray("$1F")), 31);
  EXPECT_THROW(StrToIntW(QStringLiteral("1x")), vlx::rtl::EConvertError);
  EXPECT_DOUBLE_EQ(StrToFloatA(QByteArray(" -1.5e2 ")), -150.0);
  EXPECT_DOUBLE_EQ(StrToFloatW(QStringLiteral(".5")), 0.5);
  // The decimal separator is a point whatever the locale, so "1,5" fails like the incomplete
  // forms.
  for (const char* bad : {"", "1,5", "e5", "1e", "--1", "1.2.3"}) {
    // The exception is caught by hand because its message, which quotes the input, is checked as
    // well. ADD_FAILURE reports a missing exception and lets the loop go on.
    try {
      StrToFloatA(QByteArray(bad));
      ADD_FAILURE() << bad;
    } catch (const vlx::rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(bad)));
    }
  }
  // The high byte is dropped: U+0141 becomes 0x41, the letter "A". The conversion therefore loses
  // information outside Latin-1.
  EXPECT_EQ(UnicodeToLowBytesA(Utf16(u"A\u0141")), QByteArray("A\x41"));
  EXPECT_EQ(LowBytesToUnicodeA(QByteArray("\xE9")), Utf16(u"\u00E9"));
  EXPECT_EQ(UpperCaseW(Utf16(u"a\u00E9\u03B1")), Utf16(u"A\u00C9\u0391"));
  EXPECT_EQ(UpperCaseA(QByteArray("a\xE9\xB5")), QByteArray("A\xC9\xB5"));  // micro sign has no 1252 capital
  EXPECT_EQ(LowerCaseA(QByteArray("A\xC9")), QByteArray("a\xE9"));
  EXPECT_EQ(TrimA(QByteArray("\t a b \r\n")), QByteArray("a b"));
  EXPECT_EQ(FormatA(QByteArray("%d-%s"), {7, QStringLiteral("x")}), QByteArray("7-x"));
}

TEST(ModelStrings, ReplacingQuotingAndJoining) {
  // Replaced text is not searched again, otherwise putting "aa" for "a" would never end.
  EXPECT_EQ(ReplaceAllW(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaaaaa"));
  EXPECT_EQ(ReplaceAllA(QByteArray("abab"), QByteArray("ab"), QByteArray("b")), QByteArray("bb"));
  // An empty search text leaves the input unchanged, as it would match everywhere.
  EXPECT_EQ(ReplaceAllW(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
  EXPECT_EQ(ReplaceCharA(QByteArray("a,b,"), ',', QByteArray("<,>")), QByteArray("a<,>b<,>"));
  EXPECT_EQ(QuoteA(QByteArray("it's"), '\''), QByteArray("'it''s'"));
  EXPECT_EQ(QuoteW(QStringLiteral("a\"b"), u'"'), QStringLiteral("\"a\"\"b\""));
  // The position is passed by reference and moves past the closing quote: the quoted part with its
  // doubled quote takes 7 characters, so parsing can go on from there.
  qsizetype at = 0;
  const QByteArray quoted("'it''s' rest");
  EXPECT_EQ(ExtractQuotedA(quoted, at, '\''), QByteArray("it's"));
  EXPECT_EQ(at, 7);
  at = 0;
  EXPECT_EQ(ExtractQuotedA(QByteArray("'open"), at, '\''), QByteArray("open"));
  // Without a closing quote the rest of the text is taken and the position stops at its end.
  EXPECT_EQ(at, 5);
  at = 1;
  EXPECT_EQ(ExtractQuotedA(quoted, at, '\''), QByteArray());
  // With no quote at the position nothing is consumed, so a caller can tell this from an empty
  // quoted text, which would move it.
  EXPECT_EQ(at, 1);
  // CR LF is one break, but LF CR is two, which is why an empty line appears before "e".
  EXPECT_EQ(AdjustLineBreaksCRLF(QStringLiteral("a\nb\rc\r\nd\n\re")), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne"));
  QString joined;
  AppendWithSpaceW(joined, QStringLiteral("a"));
  // Appending an empty text adds no separator, and neither does appending to an empty one, so no
  // stray blanks arise.
  AppendWithSpaceW(joined, QString());
  AppendWithSeparatorW(joined, QStringLiteral("b"), QStringLiteral(", "));
  EXPECT_EQ(joined, QStringLiteral("a, b"));
  EXPECT_TRUE(IsHorizontalFontName(QStringLiteral("Arial")));
  // Windows marks the vertical variant of a font with a leading @.
  EXPECT_FALSE(IsHorizontalFontName(QStringLiteral("@MS Mincho")));
  EXPECT_FALSE(IsHorizontalFontName(QString()));
  EXPECT_LT(CompareStrLocale(QStringLiteral("a"), QStringLiteral("B")), 0);  // locale order, not code order
  EXPECT_NE(CompareStrLocale(QStringLiteral("a"), QStringLiteral("A")), 0);  // case-sensitive
  EXPECT_EQ(CompareStrLocale(QStringLiteral("x"), QStringLiteral("x")), 0);
}

TEST(ModelStrings, ControlCharactersAndXml) {
  EXPECT_EQ(ReplaceTabsW(QStringLiteral("a\tb"), 2), QStringLiteral("a  b"));
  EXPECT_EQ(ReplaceTabsW(QStringLiteral("a\tb"), 0), QStringLiteral("ab"));
  // Without a width the tab stays, while CR, LF and the control character each become a question
  // mark.
  EXPECT_EQ(ReplaceTabsA(QByteArray("a\tb\r\n\x01")), QByteArray("a\tb???"));
  // In an attribute the line feed is replaced, whereas element text below keeps both LF and CR.
  // Characters that XML does not allow become "?" in both.
  EXPECT_EQ(SanitizeXMLAttrW(Utf16(u"a\tb\nc\uFFFE")), Utf16(u"a\tb?c?"));
  EXPECT_EQ(SanitizeXMLTextW(Utf16(u"a\tb\nc\rd\x0B\uFFFF")), Utf16(u"a\tb\nc\rd??"));
  EXPECT_EQ(EscapeXMLAttrW(QStringLiteral("<a & 'b'>\"")), QStringLiteral("&lt;a &amp; &apos;b&apos;&gt;&quot;"));
  QString s = QStringLiteral("a-b_c\u00E9");
  ReplaceCharsInSet(s, u' ', MakeAnsiCharSet("-_\xE9"));
  EXPECT_EQ(s, QStringLiteral("a b c\u00E9"));  // only units below 128 are tested
  EXPECT_TRUE(WideCharInAnsiSet(u'-', MakeAnsiCharSet("-")));
  // The low byte of 0x12D is 0x2D, the minus sign. The test must look at the whole unit, or this
  // character would match by mistake.
  EXPECT_FALSE(WideCharInAnsiSet(0x12D, MakeAnsiCharSet("-")));
}

TEST(ModelStrings, HintsPerFormat) {
  const QString hint = QStringLiteral("say \"hi\" & <go>");
  EXPECT_EQ(MakeHintAttribute(TZVSaveFormat::zvsfHTML, hint),
            QStringLiteral("title=\"say &quot;hi&quot; &amp; &lt;go&gt;\""));
  // Double quotes delimit the RTF field argument, so those inside the hint turn into single ones.
  EXPECT_EQ(MakeHintAttribute(TZVSaveFormat::zvsfRTF, hint), QStringLiteral("\\o \"say 'hi' & <go>\""));
  EXPECT_EQ(MakeHintAttribute(TZVSaveFormat::zvsfDocX, hint),
            QStringLiteral("w:tooltip=\"say &quot;hi&quot; &amp; &lt;go&gt;\""));
  EXPECT_EQ(MakeHintAttribute(TZVSaveFormat::zvsfText, hint), hint);
  // An empty hint gives no attribute at all rather than an empty title.
  EXPECT_EQ(MakeHintAttribute(TZVSaveFormat::zvsfHTML, QString()), QString());
  // HTML collapses runs of spaces, so in a pair the first becomes a hard space: three blanks give
  // one hard space and two plain ones.
  EXPECT_EQ(EscapeHTMLAttrW(QStringLiteral("a   b\x01")), QStringLiteral("a&nbsp;  b?"));
}

// The letter form has no zero digit: 1994 = 2 * 676 + 24 * 26 + 18, which reads B, X, R. Values
// below 1 give "?" in both forms, and 100001 is past the Roman limit and comes out as digits.
TEST(ModelStrings, RomanAndAlphabeticNumbers) {
  const struct {
    int N;
    const char* Roman;
    const char* Alpha;
  } cases[] = {{1, "I", "A"},          {4, "IV", "D"},           {26, "XXVI", "Z"},     {27, "XXVII", "AA"},
               {28, "XXVIII", "AB"},   {52, "LII", "AZ"},        {53, "LIII", "BA"},    {702, "DCCII", "ZZ"},
               {703, "DCCIII", "AAA"}, {1994, "MCMXCIV", "BXR"}, {4000, "MMMM", "EWV"}, {100001, "100001", "EQXE"},
               {0, "?", "?"},
               {-3, "?", "?"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RomanNumber(c.N), QLatin1String(c.Roman)) << c.N;
    EXPECT_EQ(AlphaNumber(c.N), QLatin1String(c.Alpha)) << c.N;
  }
}

// The directory keeps its closing separator, so directory and name joined give the path again. The
// drive of a network path is server and share. A dot counts as an extension only in the last part,
// so "/home/u.d/readme" has none.
TEST(ModelStrings, FileNamesOfBothPathStyles) {
  const struct {
    const char* Path;
    const char* Dir;
    const char* Name;
    const char* Drive;
    const char* Ext;
  } cases[] = {{"c:\\dir\\a.png", "c:\\dir\\", "a.png", "c:", ".png"},
               {"\\\\srv\\share\\x\\b.tar.gz", "\\\\srv\\share\\x\\", "b.tar.gz", "\\\\srv\\share", ".gz"},
               {"/home/u/a.png", "/home/u/", "a.png", "", ".png"},
               {"/home/u.d/readme", "/home/u.d/", "readme", "", ""},
               {"dir\\x.", "dir\\", "x.", "", "."},
               {"noext", "", "noext", "", ""}};
  for (const auto& c : cases) {
    const QString path = QString::fromLatin1(c.Path);
    EXPECT_EQ(ExtractFilePathW(path), QLatin1String(c.Dir)) << c.Path;
    EXPECT_EQ(ExtractFileNameW(path), QLatin1String(c.Name)) << c.Path;
    EXPECT_EQ(ExtractFileDriveW(path), QLatin1String(c.Drive)) << c.Path;
    EXPECT_EQ(ExtractFileExtW(path), QLatin1String(c.Ext)) << c.Path;
  }
  EXPECT_EQ(LastDelimiterW(QStringLiteral("a.b/c"), QStringLiteral("./")), 4);
  EXPECT_EQ(LastDelimiterW(QStringLiteral("abc"), QStringLiteral("./")), 0);
  for (const char* absolute : {"\\\\srv\\x", "c:", "/x", "d:\\a"}) EXPECT_TRUE(IsAbsolutePath(QLatin1String(absolute)));
  // A single leading backslash names no drive and counts as relative, unlike a leading slash.
  for (const char* relative : {"a\\b", "x", "", "\\a"}) EXPECT_FALSE(IsAbsolutePath(QLatin1String(relative)));
  EXPECT_EQ(PathToURLSlashes(QStringLiteral("img\\a.png")), QStringLiteral("img/a.png"));
  // Paths with a drive are left alone; turning the slashes is for relative links.
  EXPECT_EQ(PathToURLSlashes(QStringLiteral("c:\\img\\a.png")), QStringLiteral("c:\\img\\a.png"));
}

TEST(ModelStrings, UrlHelpers) {
  // The directory starts where the root ends and stops after the last separator, so file name and
  // query are cut off. Backslashes separate too.
  const struct {
    const char* Url;
    const char* Root;
    const char* Dir;
  } roots[] = {{"s://h/a/b?x", "s://h", "/a/"},       {"h?x", "", ""},
               {"http://h\\x/y", "http://h", "\\x/"}, {"a\\b", "", "a\\"},
               {"c:\\d\\p.htm", "c:", "\\d\\"},       {"s://h", "s://h", ""}};
  for (const auto& c : roots) {
    EXPECT_EQ(ExtractURLRootOrDrive(QLatin1String(c.Url)), QLatin1String(c.Root)) << c.Url;
    EXPECT_EQ(ExtractURLDir(QLatin1String(c.Url)), QLatin1String(c.Dir)) << c.Url;
  }
  // Without a root this helper returns its whole input, where ExtractURLRootOrDrive gives an empty
  // text.
  EXPECT_EQ(ExtractURLRoot(QStringLiteral("a\\b")), QStringLiteral("a\\b"));

  // The base's file name does not count. From /a/b/ to /a/c/ the shared part is /a/, leaving one
  // folder to climb, hence "../c/x.html". Another host or a query in the target keeps the address
  // absolute, and local paths come out with forward slashes.
  const struct {
    const char* Base;
    const char* Target;
    const char* Expected;
  } relative[] = {{"s://h/a/b/p.html", "s://h/a/c/x.html", "../c/x.html"},
                  {"s://h/a/b/c/p.html", "s://h/a/x.html", "../../x.html"},
                  {"s://h/a/p.html", "s://h/a/x.html", "x.html"},
                  {"s://h/a/p.html", "s://h/a/b/x.html", "b/x.html"},
                  {"s://h/a/p.html", "s://h/a/x.html?q=1", "s://h/a/x.html?q=1"},
                  {"s://h/a/p.html", "s://g/a/x.html", "s://g/a/x.html"},
                  {"c:\\doc\\p.htm", "c:\\doc\\img\\a.png", "img/a.png"},
                  {"/srv/doc/p.htm", "/srv/img/a.png", "../img/a.png"}};
  for (const auto& c : relative)
    EXPECT_EQ(MakeRelativeURL(QLatin1String(c.Base), QLatin1String(c.Target)), QLatin1String(c.Expected)) << c.Target;

  for (const char* url : {"WWW.x", "http://a", "mailto:b", "ftp.x", "news:x"})
    EXPECT_TRUE(LooksLikeURL(QLatin1String(url))) << url;
  // A bare prefix is not enough, and the prefix has to stand at the very start.
  for (const char* url : {"http://", "www.", "xhttp://a", "htp://a"})
    EXPECT_FALSE(LooksLikeURL(QLatin1String(url))) << url;
  // The rule is loose: a dot has to follow the @ somewhere, so "a.b@c" fails although it has both
  // signs.
  EXPECT_TRUE(LooksLikeEmail(QStringLiteral("a@b.c")));
  EXPECT_TRUE(LooksLikeEmail(QStringLiteral("a@.c")));
  EXPECT_FALSE(LooksLikeEmail(QStringLiteral("a.b@c")));
  EXPECT_FALSE(LooksLikeEmail(QStringLiteral("ab")));

  // Escapes are joined as UTF-8, so %C3%A9 is one character. Line breaks stay escaped unless Keep
  // is set, broken escapes stay as text, and a plus becomes a blank except at the very start.
  const struct {
    const char* In;
    bool Keep;
    const char16_t* Out;
  } decoded[] = {{"%C3%A9x", false, u"\u00E9x"},
                 {"a%0Db", false, u"a%0Db"},
                 {"a%0Db", true, u"a\rb"},
                 {"a+b+", false, u"a b "},
                 {"%4", false, u"%4"},
                 {"%zz%41", false, u"%zzA"},
                 {"%E2%82%AC%0A%41", false, u"\u20AC%0AA"},
                 {"+a", false, u"+a"}};
  for (const auto& c : decoded)
    EXPECT_EQ(DecodeURLPercent(QLatin1String(c.In), c.Keep), QString::fromUtf16(c.Out)) << c.In;
  EXPECT_EQ(EncodeURLUnsafe(QStringLiteral("a b\"%+\n")), QStringLiteral("a%20b%22%25%2B%0A"));
  // This form leaves the percent sign alone, so an address that is already escaped is not escaped
  // twice.
  EXPECT_EQ(EncodeURLSpaces(QStringLiteral("a b%\r")), QStringLiteral("a%20b%%0D"));

  // The scheme matches in any case. A drive path loses its leading slashes and gets backslashes,
  // while a host name is kept as the first folder of a rooted path. Other texts, even ones shorter
  // than the scheme, come back unchanged.
  const struct {
    const char* Url;
    const char* Path;
  } files[] = {{"FILE:///c:/dir/a.png", "c:\\dir\\a.png"},
               {"file:///home/u/a.png", "/home/u/a.png"},
               {"file://localhost-less/x", "/localhost-less/x"},
               {"file:rel/a.png", "rel/a.png"},
               {"http://x/a.png", "http://x/a.png"},
               {"fil", "fil"}};
  for (const auto& c : files) EXPECT_EQ(FileURLToPath(QLatin1String(c.Url)), QLatin1String(c.Path)) << c.Url;
}
