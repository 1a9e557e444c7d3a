// The syntax highlighting service: the language list, the tokenizer over the language tables,
// colour files (user folder before system folder) and the HTML and RTF documents.
#include <QDir>
#include <QFile>

#include "platform/ini/inifile.h"
#include "services/options/global.h"
#include "services/options/settings.h"
#include "services/syntax/syntax_highlighter.h"
#include "services/syntax/syntax_language.h"
#include "tests/services/services_env.h"

namespace vlx::services {
namespace {

using syntax::TSyntaxLanguage;

// Fixture with the highlighter service on real settings. The user's colour files go to the test's
// temporary folder, while the system folder is the real one, so a file put there has to be removed
// again.
class SyntaxTest : public testing::ServicesTest {
 protected:
  void SetUp() override {
    // Has to come first: it points the store at the test's file, and resolving the settings below
    // loads from it.
    ServicesTest::SetUp();
    // All three are singletons, so the folder set through FSettings is the one the service looks
    // in.
    FContainer.RegisterType<TVlxCliOptionsSettings, IVlxCliOptionsSettings>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(di::TLifetime::Singleton);
    FContainer.RegisterType<TVlxCliServiceSyntaxHighlighter, IVlxCliServiceSyntaxHighlighter>(di::TLifetime::Singleton);
    FContainer.Build();
    FSettings = FContainer.Resolve<IVlxCliOptionsSettings>();
    FService = FContainer.Resolve<IVlxCliServiceSyntaxHighlighter>();
    // Ends in a slash because the tests append file names directly to the folder.
    FSettings->SetSyntaxHighlightersUserPath(FDir.path() + QStringLiteral("/user/"));
    QDir().mkpath(UserFolder());
    QDir().mkpath(SystemFolder());
  }
  void TearDown() override {
    // FSettings is null if SetUp stopped early, and SystemFolder needs it. The file lies outside
    // the temporary folder, so left behind it would colour later tests.
    if (FSettings) QFile::remove(SystemFolder() + QStringLiteral("HTML.ini"));
    FContainer.Clear();
  }
  QString UserFolder() const { return FSettings->GetSyntaxHighlightersUserPath(); }
  QString SystemFolder() const { return FSettings->GetSyntaxHighlightersSystemPath(); }
  // Creates the file but not its folder, which is why SetUp makes both folders.
  static void WriteFile(const QString& aPath, const QByteArray& aText) {
    QFile f(aPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(aText);
  }
  // Uses EXPECT because ASSERT can't be used in a function that returns a value; a refused call
  // therefore gives an empty string.
  QString Html(const QString& aCode, const QString& aLanguage) {
    vlx::rtl::TBytesStream out;
    EXPECT_TRUE(FService->HighlightCodeToHTMLStream(aCode, aLanguage, &out));
    return QString::fromUtf8(out.Bytes());
  }

  di::TContainer FContainer;
  // FDir belongs to the base class and is destroyed after this pointer, so the settings object can
  // still write its file when it goes.
  std::shared_ptr<IVlxCliOptionsSettings> FSettings;
  std::shared_ptr<IVlxCliServiceSyntaxHighlighter> FService;
};

// The attribute of the token that covers aText's first occurrence in aCode.
QString AttributeAt(const TSyntaxLanguage& aLang, const QString& aCode, const QString& aText) {
  // If the text isn't in the code this is -1, no token covers it, and the answer is "(none)".
  const qsizetype at = aCode.indexOf(aText);
  for (const auto& t : aLang.Tokenize(aCode))
    if (t.Start <= at && at < t.Start + t.Length) {
      // The token has to reach the end of the text as well. If 'it''s' were split into two
      // strings, the case would give "(cut)" and fail.
      if (t.Start + t.Length < at + aText.size()) return QStringLiteral("(cut)");
      // A token carries only an index into its language's attribute list.
      return aLang.DefaultAttributes()[t.Attribute].Name;
    }
  return QStringLiteral("(none)");
}

// Finds a language by its exact name, letter case included, and hands out a reference into the
// built-in list, not a copy.
const TSyntaxLanguage& Language(const QString& aName) {
  for (const auto& lang : syntax::BuiltInLanguages())
    if (lang.Name() == aName) return lang;
  // A misspelt name in a table of cases stops the test here instead of testing some other
  // language.
  throw std::runtime_error("no language");
}

// Checks the set of names, then the order by friendly name, then that a second call answers the
// same language objects.
TEST_F(SyntaxTest, TheLanguagesAreListedSortedAndCached) {
  const TVlxSyntaxHighlighterClassArray first = FService->GetAvailableHighlighters();
  QStringList names;
  for (const auto& h : first) {
    names << h.Name;
    // An ASSERT, because the next line goes through the pointer.
    ASSERT_NE(h.ClassType, nullptr);
    EXPECT_EQ(h.ClassType->Name(), h.Name);
  }
  QStringList expected = {"HTML",
                          "ObjectPascal",
                          "CascadingStyleSheet",
                          "JavaScript",
                          "x86Assembly",
                          "AWK",
                          "MS-DOS_Batch",
                          "COBOL",
                          "CandCPlusPlus",
                          "CSharp",
                          "BorlandForms",
                          "Eiffel",
                          "Fortran",
                          "Haskell",
                          "INI",
                          "InnoSetupScript",
                          "Java",
                          "JSON",
                          "LLVM IR",
                          "Modelica",
                          "Perl",
                          "PHP",
                          "Python",
                          "Resource",
                          "Ruby",
                          "SQL",
                          "TclTk",
                          "TeX",
                          "UNIXShellScript",
                          "Unreal",
                          "VisualBasic",
                          "Web IDL",
                          "XML"};
  // The service sorts by friendly name, not by this one, so both lists are sorted before they are
  // compared as sets.
  QStringList sortedNames = names;
  sortedNames.sort();
  expected.sort();
  EXPECT_EQ(sortedNames, expected);
  // Comparing neighbours is enough to prove the order. Equal names are allowed and letter case is
  // ignored.
  for (qsizetype i = 1; i < first.size(); ++i)
    EXPECT_LE(QString::compare(first[i - 1].FriendlyName, first[i].FriendlyName, Qt::CaseInsensitive), 0);
  const TVlxSyntaxHighlighterClassArray second = FService->GetAvailableHighlighters();
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(second.size(), first.size());
  for (qsizetype i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i].Name, first[i].Name);
    // Equal pointers, not just equal names, show that the languages weren't built again.
    EXPECT_EQ(second[i].ClassType, first[i].ClassType);
  }
}

TEST_F(SyntaxTest, RefusalsLeaveTheStreamAlone) {
  // Names are matched exactly, so "html" is as unknown as "Basic" or an empty name.
  for (const QString& code : {QStringLiteral("html"), QStringLiteral("Html"), QStringLiteral("Basic"), QString()}) {
    // Filled beforehand, so that emptying the stream before the language check would show as well
    // as writing to it.
    vlx::rtl::TBytesStream out(QByteArray("kept"));
    EXPECT_FALSE(FService->HighlightCodeToHTMLStream(QStringLiteral("<p>"), code, &out)) << code.toStdString();
    EXPECT_FALSE(FService->HighlightCodeToRTFStream(QStringLiteral("<p>"), code, &out));
    EXPECT_EQ(out.Bytes(), QByteArray("kept"));
  }
  vlx::rtl::TBytesStream out(QByteArray("kept"));
  // The language is known here; empty code alone is a reason to refuse.
  EXPECT_FALSE(FService->HighlightCodeToHTMLStream(QString(), QStringLiteral("HTML"), &out));
  EXPECT_FALSE(FService->HighlightCodeToRTFStream(QString(), QStringLiteral("HTML"), &out));
  EXPECT_EQ(out.Bytes(), QByteArray("kept"));
  EXPECT_FALSE(FService->HighlightCodeToHTMLStream(QStringLiteral("x"), QStringLiteral("HTML"), nullptr));
}

TEST_F(SyntaxTest, HtmlIsAWholeDocumentInCourierNew) {
  vlx::rtl::TBytesStream out(QByteArray(5000, 'z'));  // longer than the output: nothing of it stays
  // The sample holds <, & and quotes to be escaped, a comment that ends at a line break, and a
  // brace on a last line without one.
  ASSERT_TRUE(FService->HighlightCodeToHTMLStream(QStringLiteral("int main() { // a < b\r\n  return \"&\";\r\n}"),
                                                  QStringLiteral("CandCPlusPlus"), &out));
  const QString html = QString::fromUtf8(out.Bytes());
  // The stream is rewound, so a caller can read the document from the start.
  EXPECT_EQ(out.Position(), 0);
  EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE HTML"))) << html.toStdString();
  EXPECT_TRUE(html.endsWith(QStringLiteral("</body>\r\n</html>\r\n")));
  EXPECT_FALSE(html.contains(QStringLiteral("zz")));
  EXPECT_TRUE(html.contains(QStringLiteral("font-family: 'Courier New'")));
  EXPECT_TRUE(html.contains(QStringLiteral("font-size: 10pt")));
  // Only the keyword gets a span; the plain identifier after it stands bare.
  EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"syn-reserved-word\">int</span> main")));
  // The span closes before the line break, which is written outside it as CR LF.
  EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"syn-comment\">// a &lt; b</span>\r\n")));
  EXPECT_TRUE(html.contains(QStringLiteral("<span class=\"syn-string\">&quot;&amp;&quot;</span>")));
  // Class names are the attribute names in lower case with hyphens, so "Reserved Word" becomes
  // syn-reserved-word.
  EXPECT_TRUE(html.contains(QStringLiteral(".syn-reserved-word { color: #000080; font-weight: bold }")));
  // The title shows the friendly name, not the CandCPlusPlus used to ask for the language.
  EXPECT_TRUE(html.contains(QStringLiteral("<title>C/C++</title>")));
}

TEST_F(SyntaxTest, TheUserColourFileComesBeforeTheSystemOne) {
  const QString code = QStringLiteral("<b>x</b>");
  // Taken before either colour file exists, so these are the colours of the language table itself.
  const QString builtIn = Html(code, QStringLiteral("HTML"));
  EXPECT_TRUE(builtIn.contains(QStringLiteral(".syn-tag { color: #800000 }")));
  // Colour values keep blue in the high byte; "Style" 1 is bold.
  WriteFile(SystemFolder() + QStringLiteral("HTML.ini"), "[Tag]\r\nForeground=$00FF0000\r\nStyle=1\r\n");
  // 255 fills only the low byte, red, and gives #FF0000; $0000FFFF has red and green and gives
  // #FFFF00. Style 6 is 2 + 4, italic and underline. The section [Nothing] matches no attribute
  // and is skipped.
  WriteFile(UserFolder() + QStringLiteral("HTML.ini"),
            "[Tag]\r\nForeground=255\r\nBackground=$0000FFFF\r\nStyle=6\r\n[Nothing]\r\nStyle=1\r\n");
  // The system file's bold is missing from the rule: the user's file takes its place and the two
  // aren't merged.
  EXPECT_TRUE(Html(code, QStringLiteral("HTML"))
                  .contains(QStringLiteral(
                      ".syn-tag { color: #FF0000; background-color: #FFFF00; font-style: italic; text-decoration: "
                      "underline }")));
  // With the user's file gone, the very next call falls back to the system one, so the choice of
  // file isn't kept between calls. Its $00FF0000 has only the high byte, blue, and gives #0000FF.
  QFile::remove(UserFolder() + QStringLiteral("HTML.ini"));
  EXPECT_TRUE(
      Html(code, QStringLiteral("HTML")).contains(QStringLiteral(".syn-tag { color: #0000FF; font-weight: bold }")));
}

TEST_F(SyntaxTest, RtfHasTheColoursFontAndEscapes) {
  // Sets the background alone, so the comment has to keep its built-in green and italic.
  WriteFile(UserFolder() + QStringLiteral("Python.ini"), "[Comment]\r\nBackground=$00C0C0C0\r\n");
  vlx::rtl::TBytesStream out;
  // Braces and backslashes are RTF syntax, é lies outside ASCII, and the line break and tab need
  // control words of their own.
  ASSERT_TRUE(FService->HighlightCodeToRTFStream(QStringLiteral("def f():  # {x} \\ \u00e9\n\treturn 1"),
                                                 QStringLiteral("Python"), &out));
  const QByteArray rtf = out.Bytes();
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.toStdString();
  EXPECT_TRUE(rtf.endsWith("}\r\n"));
  EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 Courier New;}}"));
  // RTF counts font sizes in half points, so 20 is the 10 points of the HTML document.
  EXPECT_TRUE(rtf.contains("\\f0\\fs20 "));
  // The empty entry before the first semicolon is colour 0, the default. The others are numbered
  // in order of first use: keyword 1, comment text 2, comment background 3, number 4. The grey is
  // $C0, or 192, in each part.
  EXPECT_TRUE(
      rtf.contains("{\\colortbl ;\\red0\\green0\\blue128;\\red0\\green128\\blue0;\\red192\\green192\\blue192;"
                   "\\red0\\green0\\blue255;}"));
  EXPECT_TRUE(rtf.contains("{\\cf1\\b def}"));
  EXPECT_TRUE(rtf.contains("{\\cf2\\chcbpat3\\i # \\{x\\} \\\\ \\u233?}\\par\r\n\\tab {\\cf1\\b return} {\\cf4 1}"));
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    // The character after a backslash is skipped, so the escaped braces of the sample don't count
    // as groups.
    if (rtf[i] == '\\') ++i;
    else if (rtf[i] == '{') ++depth;
    else if (rtf[i] == '}') --depth;
    // Checked at each step, because a closing brace ahead of its opening one could still add up to
    // 0 in the end.
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
}

// Each case names a piece of code and the attribute of the token that must cover it.
TEST(SyntaxTokenizer, TablesOfCases) {
  struct TCase {
    const char* Language;
    const char* Code;
    const char* Text;
    const char* Attribute;
  };
  // Several cases share a sample to set rules against each other: {$IFDEF X} is a directive but {
  // note } a comment, and a JSON name differs from a JSON string. BEGIN and From are keywords in
  // any letter case, while Int in C++ is an identifier. A comment that is never closed runs to the
  // end of the code.
  const TCase cases[] = {
      {"ObjectPascal", "BEGIN { note } x := 'it''s'; end;", "BEGIN", "Reserved Word"},
      {"ObjectPascal", "BEGIN { note } x := 'it''s'; end;", "{ note }", "Comment"},
      {"ObjectPascal", "BEGIN { note } x := 'it''s'; end;", "'it''s'", "String"},
      {"ObjectPascal", "{$IFDEF X} y", "{$IFDEF X}", "Directive"},
      {"CandCPlusPlus", "/* a\nb */ int x;", "/* a\nb */", "Comment"},
      {"CandCPlusPlus", "  #include <a>\nint", "#include <a>", "Preprocessor"},
      {"CandCPlusPlus", "Int x;", "Int", "Identifier"},
      {"CandCPlusPlus", "/* never closed\nint", "/* never closed\nint", "Comment"},
      {"SQL", "select * From t where a = 'x'", "From", "Reserved Word"},
      {"SQL", "select * From t where a = 'x'", "'x'", "String"},
      {"Python", "s = '''one\ntwo'''\nif s: pass", "'''one\ntwo'''", "String"},
      {"Python", "s = '''one\ntwo'''\nif s: pass", "if", "Reserved Word"},
      {"INI", "; c\n[Sec]\nkey=value", "[Sec]", "Section"},
      {"INI", "; c\n[Sec]\nkey=value", "key", "Key"},
      {"INI", "; c\n[Sec]\nkey=value", "value", "Value"},
      {"XML", "<?xml version=\"1.0\"?><a href=\"x\">t &amp; u</a>", "<a href=\"x\">", "Tag"},
      {"XML", "<?xml version=\"1.0\"?><a href=\"x\">t &amp; u</a>", "&amp;", "Entity"},
      {"XML", "<?xml version=\"1.0\"?><a href=\"x\">t &amp; u</a>", "<?xml version=\"1.0\"?>",
       "Processing Instruction"},
      {"UNIXShellScript", "echo \"$HOME\" # x", "# x", "Comment"},
      {"UNIXShellScript", "echo ${HOME}", "${HOME}", "Variable"},
      {"MS-DOS_Batch", "REM x\n:label\necho %PATH%", "REM x", "Comment"},
      {"MS-DOS_Batch", "REM x\n:label\necho %PATH%", "%PATH%", "Variable"},
      {"JSON", "{\"k\": [1.5, true, \"v\"]}", "\"k\"", "Attribute"},
      {"JSON", "{\"k\": [1.5, true, \"v\"]}", "\"v\"", "String"},
      {"JSON", "{\"k\": [1.5, true, \"v\"]}", "1.5", "Number"},
      {"TeX", "\\section{A} % c", "\\section", "Control Sequence"},
      {"VisualBasic", "Dim x ' note", "' note", "Comment"},
      {"Haskell", "{- a -} main = do", "{- a -}", "Comment"},
      {"LLVM IR", "define i32 @main() { ret i32 0 }", "@main", "Variable"},
      {"Fortran", "      call x\nC comment\n", "C comment", "Comment"},
      {"Fortran", "      call x\nC comment\n", "call", "Reserved Word"},
  };
  for (const TCase& c : cases) {
    // Puts language and text into the failure message, as all cases share one check.
    SCOPED_TRACE(std::string(c.Language) + ": " + c.Text);
    EXPECT_EQ(
        AttributeAt(Language(QString::fromUtf8(c.Language)), QString::fromUtf8(c.Code), QString::fromUtf8(c.Text)),
        QString::fromUtf8(c.Attribute));
  }
}

// The tokens must join up without gap or overlap from 0 to the end of the code, even for broken
// input; otherwise text would be missing from a document or appear twice.
TEST(SyntaxTokenizer, TokensCoverAnyCodeInEveryLanguage) {
  // Mixed punctuation that means something different in each language, quotes left open, a
  // character of two UTF-16 units, and lines with nothing but blanks.
  const QString samples[] = {QStringLiteral("a = \"b\\\" {c} /* d */ 'e' -- f # g ; h <i> &j; 1.5e3 $k %l% @m\n\tn"),
                             QStringLiteral("\"unterminated\n'also"), QStringLiteral("\U0001F600 x \u00e9"),
                             QStringLiteral("\n\n  \n")};
  for (const auto& lang : syntax::BuiltInLanguages())
    for (const QString& code : samples) {
      SCOPED_TRACE(lang.Name().toStdString());
      int next = 0;
      for (const auto& t : lang.Tokenize(code)) {
        // next is where the previous token ended: a larger Start would be a gap, a smaller one an
        // overlap.
        ASSERT_EQ(t.Start, next);
        // An empty token would cover nothing and could be repeated without end.
        ASSERT_GT(t.Length, 0);
        // The attribute is used as an index into this list without a further check, as in
        // AttributeAt.
        ASSERT_LT(t.Attribute, lang.DefaultAttributes().size());
        next = t.Start + t.Length;
      }
      // Start and Length count UTF-16 units, as size() does, so the emoji counts as two.
      EXPECT_EQ(next, code.size());
    }
}

TEST(SyntaxTokenizer, BadTablesAreRefusedWithTheLine) {
  struct TCase {
    const char* Table;
    const char* Message;
  };
  // The first message stops after the line number, since what follows it describes the broken
  // pattern. A table without a name is reported as "?".
  const TCase cases[] = {
      {"name X\nrule Comment: (unclosed", "Syntax table X, line 2: "},
      {"name X\n\nsomething else", "Syntax table X, line 3: unknown entry \"something\""},
      {"name X\nrule Comment (x)", "Syntax table X, line 2: no attribute name before \": \""},
      {"name X\ncase maybe", "Syntax table X, line 2: case is sensitive or insensitive"},
      {"title Y", "Syntax table ?, line 1: no name"},
  };
  for (const TCase& c : cases) {
    try {
      TSyntaxLanguage::Parse(QString::fromUtf8(c.Table));
      // Reached only if the bad table was accepted. Unlike FAIL, it lets the remaining cases run.
      ADD_FAILURE() << c.Table;
    } catch (const syntax::ESyntaxTableError& e) {
      // Compares only the beginning, so a message may go on with further detail.
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Message))) << e.Message().toStdString();
    }
  }
}

}  // namespace
}  // namespace vlx::services
