// The default templates end to end: the real vlx6 makes the fixture project and builds its HTML
// and code outputs; the site is checked by python3 (every local link resolves, landmarks), then
// by headless Chromium from the disk and from the preview server (the table of contents is drawn
// and the search finds a word of a hidden page); the C header passes the C compiler.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "services/http_server.h"
#include "tests/support/run_program.h"

namespace vlx::generation {
namespace {

using TRun = TProgramRun;

// Runs a program with its output captured, HOME and the settings in aHome when given; aSeconds
// bounds it.
TRun RunProgram(const QString& aProgram, const QStringList& anArguments, const QString& aFolder,
                const QString& aHome = QString(), int aSeconds = 300) {
  // The child starts from the caller's environment, so PATH and the like stay. With aHome given,
  // an inherited XDG_DOCUMENTS_DIR is removed because it could point outside that home. Without
  // aHome nothing is changed.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!aHome.isEmpty()) {
    env.insert(QStringLiteral("HOME"), aHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), aHome + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
  }
  return RunProgramIn(aProgram, anArguments, aFolder, env, aSeconds);
}

// An unreadable file gives an empty text. A check that something is absent therefore says
// something only beside one that the file exists or holds other text.
QString ReadText(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An unreadable file gives an empty array instead of a hash.
QByteArray FileHash(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The headless browser, or empty.
QString Chromium() {
  // The names are tried in this order on the PATH, so the headless shell is preferred over a full
  // browser.
  for (const char* name : {"chromium-headless-shell", "chromium", "chromium-browser"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found;
  }
  return QString();
}

// The project is made and built once for the whole suite, because each step starts the real
// program. The results live in static members that the tests read; a test that altered the site or
// the project would change what the later ones see.
class SiteTest : public ::testing::Test {
 protected:
  // No exit code is asserted here. Each test first looks for a missing generator and then asserts
  // the run it needs, so a program without one generator skips the tests concerned and leaves the
  // others running.
  static void SetUpTestSuite() {
    // Made before anything else, since Home, Project and Site all derive their paths from it.
    FDir = new QTemporaryDir();
    ASSERT_TRUE(FDir->isValid());
    const QString home = Home();
    QDir().mkpath(home);
    // The script runs with the temporary folder as its working folder and must leave fixture.vlx
    // there, where Project looks for it. Both builds below depend on that file.
    FFixtureRun = new TRun(RunProgram(QStringLiteral(VLX6_PATH),
                                      {QStringLiteral("--silent"), QStringLiteral("script"),
                                       QStringLiteral("--file=") + QStringLiteral(VLX_SITE_DIR "/fixture.pas")},
                                      FDir->path(), home));
    // Taken after the script and before the first build, so a later comparison covers both builds.
    FProjectHash = FileHash(Project());
    // The output option repeats the build's name before the colon to say which build the path
    // belongs to. The path names the main file; the other pages are expected beside it in the same
    // folder.
    FHtmlRun = new TRun(
        RunProgram(QStringLiteral(VLX6_PATH),
                   {Project(), QStringLiteral("--silent"), QStringLiteral("build"),
                    QStringLiteral("--only=Build html documentation"),
                    QStringLiteral("--output=Build html documentation:") + Site() + QStringLiteral("/index.html")},
                   FDir->path(), home));
    FCodeRun = new TRun(
        RunProgram(QStringLiteral(VLX6_PATH),
                   {Project(), QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=Build code"),
                    QStringLiteral("--output=Build code:") + FDir->path() + QStringLiteral("/code/helpids.h")},
                   FDir->path(), home));
  }
  // If the setup stopped at its folder check, the run pointers are still null, and deleting those
  // does nothing. Deleting FDir removes the folder with all that was built in it.
  static void TearDownTestSuite() {
    delete FFixtureRun;
    delete FHtmlRun;
    delete FCodeRun;
    delete FDir;
  }

  // A vlx6 without the generator of the kind reports it and fails the build.
  static bool WithoutGenerator(const TRun& aRun) {
    // Ask this before asserting the exit code: such a run has failed too, and only its message
    // tells it from a real failure.
    return aRun.output.contains(QStringLiteral("generator is not available in this version"));
  }

  static QString Home() { return FDir->path() + QStringLiteral("/home"); }
  static QString Project() { return FDir->path() + QStringLiteral("/fixture.vlx"); }
  static QString Site() { return FDir->path() + QStringLiteral("/site"); }

  // The page's DOM after its scripts ran, as the browser dumps it.
  static TRun Dom(const QString& aChromium, const QString& anUrl) {
    // The virtual time budget lets five seconds of page time pass for scripts and timers before
    // the dump, without waiting that long. The browser keeps its profile in the temporary folder,
    // away from the user's own, and the whole run is limited to 120 seconds.
    return RunProgram(aChromium,
                      {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--user-data-dir=") + FDir->path() + QStringLiteral("/chromium"),
                       QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"), anUrl},
                      FDir->path(), Home(), 120);
  }

  // aBase must end in a slash, because file names are appended to it directly. A failed ASSERT
  // here leaves this helper only, and the calling test goes on.
  static void ExpectTocAndSearch(const QString& aChromium, const QString& aBase) {
    const TRun home = Dom(aChromium, aBase + QStringLiteral("index.html"));
    ASSERT_EQ(home.exitCode, 0) << home.output.toStdString();
    // The tree is drawn from vlx.toc.js, the default topic marked as the current page.
    EXPECT_TRUE(home.output.contains(QStringLiteral("<div class=\"vlx-toc-tree\"><ul>"))) << home.output.toStdString();
    EXPECT_TRUE(home.output.contains(QStringLiteral("<a href=\"welcome.html\" aria-current=\"page\">Welcome</a>")))
        << home.output.toStdString();
    EXPECT_TRUE(home.output.contains(QStringLiteral("href=\"install-the-tool.html\">Install the tool</a>")));
    // The topic that is a web address is drawn with its outside address and marked as external.
    EXPECT_TRUE(home.output.contains(QStringLiteral("href=\"https://example.org/docs\" rel=\"external\"")));
    // The hidden topic must be missing from the tree, although the search below has to find its
    // page.
    EXPECT_FALSE(home.output.contains(QStringLiteral("<a href=\"hidden-notes.html\">")));

    // The query is typed with a capital while the search data holds 'zanzibar', so the page has to
    // ignore letter case. "1 page" also shows that the word is found in no second topic.
    const TRun search = Dom(aChromium, aBase + QStringLiteral("vlx.search.html?q=Zanzibar"));
    ASSERT_EQ(search.exitCode, 0) << search.output.toStdString();
    EXPECT_TRUE(search.output.contains(QStringLiteral("1 page contains"))) << search.output.toStdString();
    EXPECT_TRUE(search.output.contains(QStringLiteral("<a href=\"hidden-notes.html\">Hidden notes</a>")))
        << search.output.toStdString();
    // A word without a match must give a message, not an empty result list.
    const TRun none = Dom(aChromium, aBase + QStringLiteral("vlx.search.html?q=qwertyuiop"));
    EXPECT_TRUE(none.output.contains(QStringLiteral("No page contains"))) << none.output.toStdString();
  }

  // Owned by the suite: filled in SetUpTestSuite and released in TearDownTestSuite.
  static QTemporaryDir* FDir;
  static TRun* FFixtureRun;
  static TRun* FHtmlRun;
  static TRun* FCodeRun;
  static QByteArray FProjectHash;
};

QTemporaryDir* SiteTest::FDir = nullptr;
TRun* SiteTest::FFixtureRun = nullptr;
TRun* SiteTest::FHtmlRun = nullptr;
TRun* SiteTest::FCodeRun = nullptr;
QByteArray SiteTest::FProjectHash;

TEST_F(SiteTest, BuildsAPagePerGeneratedTopicAndTheSitePages) {
  // Only this test asserts the script's own exit code, so a broken fixture project is reported
  // here with the script's output.
  ASSERT_EQ(FFixtureRun->exitCode, 0) << FFixtureRun->output.toStdString();
  if (WithoutGenerator(*FHtmlRun)) GTEST_SKIP() << "this vlx6 has no HTML generator";
  ASSERT_EQ(FHtmlRun->exitCode, 0) << FHtmlRun->output.toStdString();
  EXPECT_TRUE(
      FHtmlRun->output.contains(QStringLiteral("Generation successful: ") + Site() + QStringLiteral("/index.html")))
      << FHtmlRun->output.toStdString();
  // Topic pages and the site's own files, which carry the "vlx." prefix, lie in one folder. The
  // hidden topic is in the list because hiding does not stop its page from being written.
  for (const char* page :
       {"index.html", "welcome.html", "getting-started.html", "install-the-tool.html", "linux-notes.html",
        "hidden-notes.html", "reference.html", "command-options.html", "vlx.toc.html", "vlx.index.html",
        "vlx.search.html", "vlx.toc.js", "vlx.search.js", "vlx.site.js", "vlx.site.css", "vlx.project.css"})
    EXPECT_TRUE(QFile::exists(Site() + u'/' + QLatin1String(page))) << page;
  // A web address topic has no page: the table of contents links to the address.
  EXPECT_FALSE(QFile::exists(Site() + QStringLiteral("/project-site.html")));
  const QString toc = ReadText(Site() + QStringLiteral("/vlx.toc.js"));
  // In the contents data the topic's entry carries the web address as its link; the empty list at
  // the end means it has no children.
  EXPECT_TRUE(toc.contains(QStringLiteral("[\"Project site\",\"https://example.org/docs\",1,[]]")))
      << toc.toStdString();
  EXPECT_FALSE(toc.contains(QStringLiteral("Hidden notes")));
  // The table of contents is not copied into the pages.
  EXPECT_FALSE(ReadText(Site() + QStringLiteral("/command-options.html")).contains(QStringLiteral("Linux notes")));
  // The main file shows the default topic.
  const QString main = ReadText(Site() + QStringLiteral("/index.html"));
  EXPECT_TRUE(main.contains(QStringLiteral("Welcome to the fixture guide."))) << main.toStdString();
  // The main file stands in the place of the welcome page, so its next link leads to the second
  // topic and not to welcome.html.
  EXPECT_TRUE(main.contains(QStringLiteral("<link rel=\"next\" href=\"getting-started.html\">")));
  // The search data holds the hidden page.
  EXPECT_TRUE(ReadText(Site() + QStringLiteral("/vlx.search.js")).contains(QStringLiteral("'zanzibar',[[")));
  // Building does not change the project.
  EXPECT_EQ(FileHash(Project()), FProjectHash);
}

TEST_F(SiteTest, EveryLocalLinkResolvesAndPagesHaveTheirLandmarks) {
  if (WithoutGenerator(*FHtmlRun)) GTEST_SKIP() << "this vlx6 has no HTML generator";
  ASSERT_EQ(FHtmlRun->exitCode, 0) << FHtmlRun->output.toStdString();
  // The script gets the site folder as its only argument and reports through its exit code; what
  // it printed becomes the failure message.
  const TRun check =
      RunProgram(QStringLiteral("python3"), {QStringLiteral(VLX_SITE_DIR "/check_site.py"), Site()}, FDir->path());
  EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
  // Links between topics lead to their pages.
  const QString welcome = ReadText(Site() + QStringLiteral("/welcome.html"));
  EXPECT_TRUE(welcome.contains(QStringLiteral("href=\"getting-started.html\""))) << welcome.toStdString();
  // A topic that is a web address has no page: the link leads to the address.
  EXPECT_TRUE(welcome.contains(QStringLiteral("href=\"https://example.org/docs\">the project site</a>")))
      << welcome.toStdString();
  // This page lies two levels down, so its breadcrumb shows the whole path: both ancestors are
  // links, and the page itself is plain text marked as the current one.
  const QString linux = ReadText(Site() + QStringLiteral("/linux-notes.html"));
  EXPECT_TRUE(linux.contains(QStringLiteral("<nav class=\"vlx-breadcrumb\" aria-label=\"Breadcrumb\">")));
  EXPECT_TRUE(
      linux.contains(QStringLiteral("<li><a href=\"getting-started.html\">Getting started</a></li>"
                                    "<li><a href=\"install-the-tool.html\">Install the tool</a></li>"
                                    "<li aria-current=\"page\">Linux notes</li>")))
      << linux.toStdString();
  // The previous page is the parent from the breadcrumb: the reading order goes from a topic into
  // its children before it moves on.
  EXPECT_TRUE(linux.contains(QStringLiteral("<link rel=\"prev\" href=\"install-the-tool.html\">")));
  // A topic that is never generated has no page: the link keeps its text only.
  EXPECT_TRUE(
      linux.contains(QStringLiteral("<p>The <span class=\"zvts4\">draft notes</span>&nbsp;are not out yet.</p>")))
      << linux.toStdString();
  // The name must be missing from the whole page, so neither the text nor the previous and next
  // links may lead there.
  EXPECT_FALSE(linux.contains(QStringLiteral("draft-notes.html")));
  EXPECT_TRUE(linux.contains(QStringLiteral("<link rel=\"next\" href=\"reference.html\">")));
  // The keyword index lists the topics of each keyword.
  const QString index = ReadText(Site() + QStringLiteral("/vlx.index.html"));
  EXPECT_TRUE(
      index.contains(QStringLiteral("<span class=\"vlx-keyword\">installation</span><ul class=\"vlx-keyword-topics\">"
                                    "<li><a href=\"install-the-tool.html\">Install the tool</a></li>")))
      << index.toStdString();
}

TEST_F(SiteTest, EachPageShowsItsVariablesValueAndOnlyTheSectionsOfAWebBuild) {
  if (WithoutGenerator(*FHtmlRun)) GTEST_SKIP() << "this vlx6 has no HTML generator";
  ASSERT_EQ(FHtmlRun->exitCode, 0) << FHtmlRun->output.toStdString();
  // The next topic is not inside the section its predecessor left open.
  const QString options = ReadText(Site() + QStringLiteral("/command-options.html"));
  EXPECT_TRUE(options.contains(QStringLiteral("The options of the command line"))) << options.toStdString();
  // "Fixture Studio" is the variable's value and "Product name" its name; the page must show the
  // first and nowhere the second.
  EXPECT_TRUE(options.contains(QStringLiteral("Fixture Studio"))) << options.toStdString();
  EXPECT_FALSE(options.contains(QStringLiteral("Product name"))) << options.toStdString();
  const QString reference = ReadText(Site() + QStringLiteral("/reference.html"));
  // The positive check comes first, so the missing printed text cannot come from an empty or
  // unreadable page.
  EXPECT_TRUE(reference.contains(QStringLiteral("The web edition"))) << reference.toStdString();
  EXPECT_FALSE(reference.contains(QStringLiteral("The printed edition"))) << reference.toStdString();
  // This line shows that the replacing step ran at all; without it the missing warning below would
  // prove little.
  EXPECT_TRUE(FHtmlRun->output.contains(QStringLiteral("(i) [GLOBAL] - Replacing library items\n")))
      << FHtmlRun->output.toStdString();
  EXPECT_FALSE(FHtmlRun->output.contains(QStringLiteral("Some library items couldn't be replaced")));
  // The search data holds the value, not the variable's name.
  const QString search = ReadText(Site() + QStringLiteral("/vlx.search.js"));
  // The value "Fixture Studio" is indexed word by word in lower case. Only the first 2000
  // characters are printed on failure, as the data can be long.
  EXPECT_TRUE(search.contains(QStringLiteral("'studio',[["))) << search.left(2000).toStdString();
}

TEST_F(SiteTest, PicturesAreWrittenBesideThePagesWithTheirAlternativeText) {
  if (WithoutGenerator(*FHtmlRun)) GTEST_SKIP() << "this vlx6 has no HTML generator";
  ASSERT_EQ(FHtmlRun->exitCode, 0) << FHtmlRun->output.toStdString();
  const QString welcome = ReadText(Site() + QStringLiteral("/welcome.html"));
  EXPECT_TRUE(welcome.contains(QStringLiteral("alt=\"Fixture logo\""))) << welcome.toStdString();
  // The library picture goes into the site's "lib" folder under its caption.
  EXPECT_TRUE(welcome.contains(QStringLiteral("src=\"lib/logo.png\""))) << welcome.toStdString();
  QFile logo(Site() + QStringLiteral("/lib/logo.png"));
  // Asserted, because reading a file that did not open would only blur the failure.
  ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
  // The first bytes of a PNG file, so the content is a picture and not merely a file of that name.
  // The hex escape ends at "P", which is no hex digit.
  EXPECT_TRUE(logo.readAll().startsWith("\x89PNG"));
}

TEST_F(SiteTest, ChromiumShowsTheContentsAndFindsAWordFromTheDiskAndTheServer) {
  if (WithoutGenerator(*FHtmlRun)) GTEST_SKIP() << "this vlx6 has no HTML generator";
  ASSERT_EQ(FHtmlRun->exitCode, 0) << FHtmlRun->output.toStdString();
  const QString chromium = Chromium();
  if (chromium.isEmpty()) GTEST_SKIP() << "no headless Chromium (Debian chromium-headless-shell) is installed";
  ExpectTocAndSearch(chromium, QStringLiteral("file://") + Site() + u'/');

  // Set before the server is started: the HTTP module is looked for beside the tested program, not
  // beside this test.
  services::TVlxCliServiceHttpServer::SetModulePath(QFileInfo(QStringLiteral(VLX6_PATH)).absolutePath() +
                                                    QStringLiteral("/vlx6http.so"));
  services::TVlxCliServiceHttpServer server;
  server.SetBasePath(Site());
  // Port 0 lets the system choose a free port, so parallel runs do not collide. The real number
  // can be asked for only after Start.
  server.SetPort(0);
  server.Start();
  ExpectTocAndSearch(chromium, QStringLiteral("http://127.0.0.1:%1/").arg(server.ListeningPort()));
  // Reached even when the checks above fail, because their ASSERTs return from the helper and not
  // from this test.
  server.Stop();
}

TEST_F(SiteTest, TheCodeBuildWritesACHeaderTheCompilerAccepts) {
  if (WithoutGenerator(*FCodeRun)) GTEST_SKIP() << "this vlx6 has no code generator";
  ASSERT_EQ(FCodeRun->exitCode, 0) << FCodeRun->output.toStdString();
  const QString header = FDir->path() + QStringLiteral("/code/helpids.h");
  const QString text = ReadText(header);
  // The guard is the file name in capitals with the dot turned into an underscore: helpids.h gives
  // HELPIDS_H.
  EXPECT_TRUE(text.contains(QStringLiteral("#ifndef HELPIDS_H\n#define HELPIDS_H\n"))) << text.toStdString();
  // The space after each name makes the match end there, so a longer name with the same beginning
  // does not count. Hidden and web address topics get their constants too.
  for (const char* name : {"IDH_WELCOME ", "IDH_GETTING_STARTED ", "IDH_HIDDEN_NOTES ", "IDH_PROJECT_SITE "})
    EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
  EXPECT_TRUE(text.endsWith(QStringLiteral("#endif /* HELPIDS_H */\n")));
  const QString gcc = QStandardPaths::findExecutable(QStringLiteral("gcc"));
  if (gcc.isEmpty()) GTEST_SKIP() << "no gcc";
  // Only the syntax is checked and no object file is written. "-x c" makes gcc treat the header as
  // a C source, and -Werror turns each warning into a failure.
  const TRun compile = RunProgram(gcc,
                                  {QStringLiteral("-fsyntax-only"), QStringLiteral("-Wall"), QStringLiteral("-Werror"),
                                   QStringLiteral("-x"), QStringLiteral("c"), header},
                                  FDir->path());
  EXPECT_EQ(compile.exitCode, 0) << compile.output.toStdString();
}

}  // namespace
}  // namespace vlx::generation

int main(int argc, char** argv) {
  // Qt's processes and the server work with an application object present, so it is made before
  // the first test and lives until the last has ended.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
