// CHM, Qt help and Kindle builds of the fixture through the real vlx6 and the default templates:
// the real compilers where they are installed (chmcmd, qhelpgenerator) with their results read
// back (enum_chmLib, sqlite3), and stub compilers written here for the rules around them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

#include "packaging_support.h"
#include "tests/support/programs.h"

namespace vlx::generation::packaging {
namespace {

// Gives each test the home folder of the built fixture project, with no compiler set in its
// settings. A test that wants a stub writes its path there; the settings are emptied before and
// after each test, so that a stub does not reach the next one.
class CompilerBuild : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no build runs on a fixture that
  // was not made; TearDown still runs.
  void SetUp() override {
    const TRun* fixture = nullptr;
    FHome = FixtureHome(&fixture);
    ASSERT_EQ(fixture->exitCode, 0) << fixture->output.toStdString();
    // The three paths are, in this order, the CHM compiler, the Kindle tool and the Qt help
    // compiler. All empty means that none is configured.
    WriteCompilerSettings(FHome, QString(), QString(), QString());
  }
  void TearDown() override { WriteCompilerSettings(FHome, QString(), QString(), QString()); }
  // A fresh output folder for one test.
  QString Out(const char* aName) {
    // The folder is removed and not made again. The name is read as UTF-8, which the accented
    // folder of a later test relies on.
    const QString folder = FHome + QStringLiteral("/") + QString::fromUtf8(aName);
    QDir(folder).removeRecursively();
    return folder;
  }
  QString FHome;
};

// The listing of a compiled file, or empty.
QString ListChm(const QString& aFile) {
  // A missing lister and a listing without output both give an empty string, so a caller that must
  // tell them apart looks for the program first.
  const QString lister = FindProgram({QStringLiteral("enum_chmLib")});
  return lister.isEmpty() ? QString() : RunProgram(lister, {aFile}, QFileInfo(aFile).absolutePath()).output;
}

// Runs the real compiler and looks at three things in turn: the build's log, the files left in the
// output folder, and the objects inside the compiled file.
TEST_F(CompilerBuild, ChmcmdCompilesTheHelpAndTheIntermediatesGo) {
  VLX_REQUIRE_PROGRAM(chmcmd, "chmcmd", "fp-utils");
  const QString out = Out("chm");
  const TRun run = BuildFixture(QStringLiteral("Help"), out + QStringLiteral("/help.chm"));
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("(i) [GLOBAL] - Running the Microsoft HTML Help Compiler")));
  // The compiler's own words come as one information line.
  const qsizetype ran = run.output.indexOf(QStringLiteral("Running the Microsoft HTML Help Compiler"));
  // Only the log from the compiler's start onwards is searched for the error mark, so what the
  // build said earlier does not count here.
  const QString after = run.output.mid(ran);
  EXPECT_FALSE(after.contains(QStringLiteral("[X]"))) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Generation successful: ") + out + QStringLiteral("/help.chm")));
  ASSERT_TRUE(QFileInfo(out + QStringLiteral("/help.chm")).size() > 0);
  // These files were the compiler's input and must be deleted after a good build; their content
  // lives on in the compiled file, as the listing below shows.
  for (const char* gone : {"help.hhp", "vlx.contents.hhc", "vlx.index.hhk", "welcome.html", "vlx.chm.css"})
    EXPECT_FALSE(QFileInfo::exists(out + u'/' + QLatin1String(gone))) << gone;

  const QString lister = FindProgram({QStringLiteral("enum_chmLib")});
  // The skip comes this late on purpose of order: everything that needs only chmcmd has been
  // checked by now, and just the look inside the file is left out.
  if (lister.isEmpty()) GTEST_SKIP() << "enum_chmLib is not installed (Debian package libchm-bin)";
  const QString listing = ListChm(out + QStringLiteral("/help.chm"));
  // The names are paths inside the compiled file and so begin with a slash. The contents and index
  // files deleted from the folder above must be found here.
  for (const char* object : {"/welcome.html", "/getting-started.html", "/install-the-tool.html", "/hidden-notes.html",
                             "/vlx.contents.hhc", "/vlx.index.hhk", "/vlx.project.css"})
    EXPECT_TRUE(listing.contains(QLatin1String(object))) << object << "\n" << listing.toStdString();
}

// This build leaves its intermediate files in the folder, so the project file, the index and a
// page can be read as they were handed to the compiler.
TEST_F(CompilerBuild, TheProjectFileCarriesTheWindowSettingsInTheProjectsCodePage) {
  VLX_REQUIRE_PROGRAM(chmcmd, "chmcmd", "fp-utils");
  const QString out = Out("chm-kept");
  const TRun run = BuildFixture(QStringLiteral("Kept help"), out + QStringLiteral("/kept.chm"));
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(QFileInfo(out + QStringLiteral("/kept.chm")).size() > 0);
  // Read as bytes and not as text, because the line ends and the code page are part of what is
  // checked. The project file is called help.hhp although the output is kept.chm.
  const QByteArray project = ReadBytes(out + QStringLiteral("/help.hhp"));
  EXPECT_TRUE(project.contains("Compiled file=kept.chm\r\n")) << project.toStdString();
  // The window line is compared as a whole since its fields are told apart by position alone: one
  // comma too few among the empty ones would shift all that follow.
  EXPECT_TRUE(
      project.contains("[WINDOWS]\r\nmain=\"Packaging Guide\",\"vlx.contents.hhc\",\"vlx.index.hhk\","
                       "\"welcome.html\",\"https://example.org/home\",\"\",\"\",\"\",\"\",0x61520,250,0x304E,"
                       "[10,20,800,600],,,,,,,0\r\n"))
      << project.toStdString();
  // The index in the project's code page, the pages in UTF-8.
  EXPECT_TRUE(ReadBytes(out + QStringLiteral("/vlx.index.hhk")).contains("value=\"caf\xE9\""));
  const QByteArray page = ReadBytes(out + QStringLiteral("/welcome.html"));
  EXPECT_TRUE(page.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"));
  EXPECT_TRUE(page.contains("Ten&nbsp;metres.")) << page.toStdString();  // entities stay for CHM
  EXPECT_TRUE(page.contains("href=\"https://example.org/docs\">the project site</a>")) << page.toStdString();
}

// The text of a contents or index file of the fixture (code page 1252, whose only letter there
// beyond ASCII is Latin-1's too) with its numeric character references resolved.
QString SitemapText(const QByteArray& aBytes) {
  // Latin-1 turns each byte into the one character of the same number, so byte 0xE9 becomes U+00E9
  // and no byte is lost or merged.
  const QString text = QString::fromLatin1(aBytes);
  static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
  QString out;
  qsizetype last = 0;
  // Copies the text between two matches and then the character the number stands for, so
  // "&#1056;&#1091;" becomes "Ру". Only decimal references are matched.
  for (auto it = reference.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const char32_t code = m.captured(1).toUInt();
    // The length of 1 is needed because the single code is not followed by a terminating zero. A
    // code above U+FFFF becomes a surrogate pair.
    out += text.mid(last, m.capturedStart() - last) + QString::fromUcs4(&code, 1);
    last = m.capturedEnd();
  }
  // The rest after the last reference; with no reference at all, "last" is still 0 and the whole
  // text comes back.
  return out + text.mid(last);
}

// The contents and index are read from the compiled file after unpacking it again, so the checks
// cover what the compiler stored and not just what the build wrote for it.
TEST_F(CompilerBuild, TheContentsAndIndexCarryEveryCaptionAndKeywordIntoTheCompiledHelp) {
  VLX_REQUIRE_PROGRAM(chmcmd, "chmcmd", "fp-utils");
  VLX_REQUIRE_PROGRAM(extract, "extract_chmLib", "libchm-bin");
  const QString out = Out("chm-languages");
  const TRun run = BuildFixture(QStringLiteral("Help"), out + QStringLiteral("/help.chm"));
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  // These are the words of the warning about characters that a code page lacks. None may come
  // here, since the captions and keywords can be written as references.
  EXPECT_FALSE(run.output.contains(QStringLiteral("cannot hold"))) << run.output.toStdString();
  const TRun extracted = RunProgram(extract, {out + QStringLiteral("/help.chm"), out + QStringLiteral("/x")}, out);
  ASSERT_EQ(extracted.exitCode, 0) << extracted.output.toStdString();
  const QByteArray contents = ReadBytes(out + QStringLiteral("/x/vlx.contents.hhc"));
  const QByteArray index = ReadBytes(out + QStringLiteral("/x/vlx.index.hhk"));
  // Letters of the code page as bytes, the others as references; nothing lost on the way.
  EXPECT_TRUE(index.contains("value=\"caf\xE9\"")) << index.toStdString();
  // The references spell "Рус", the start of the Russian caption: 1056, 1091 and 1089.
  EXPECT_TRUE(contents.contains("value=\"&#1056;&#1091;&#1089;")) << contents.toStdString();
  // A lossy conversion writes one "?" for each lost character, so a lost word shows as a run of
  // them. A single "?" could be real text and is not looked for.
  for (const QByteArray* file : {&contents, &index}) EXPECT_FALSE(file->contains("??")) << file->toStdString();
  struct TCase {
    const QByteArray* file;
    const char16_t* text;
  };
  // Each text spans two neighbouring parameters, so it ties a caption to its page in the contents,
  // and a keyword to its topic's title in the index. A correct caption on the wrong entry would
  // fail.
  const TCase cases[] = {
      {&contents, u"value=\"Русский раздел\"><param name=\"Local\" value=\"russian-part.html\">"},
      {&contents, u"value=\"中文部分\"><param name=\"Local\" value=\"chinese-part.html\">"},
      {&contents, u"value=\"القسم العربي\"><param name=\"Local\" value=\"arabic-part.html\">"},
      {&index, u"value=\"установка\"><param name=\"Name\" value=\"Русский раздел\">"},
      {&index, u"value=\"备份\"><param name=\"Name\" value=\"中文部分\">"},
      {&index, u"value=\"نسخ\"><param name=\"Name\" value=\"القسم العربي\">"},
  };
  // The references are resolved first, so the expected texts can be written in their own script.
  for (const TCase& c : cases)
    EXPECT_TRUE(SitemapText(*c.file).contains(QString::fromUtf16(c.text))) << QString::fromUtf16(c.text).toStdString();
  // The pages keep their text in UTF-8, pictures included.
  EXPECT_TRUE(
      ReadBytes(out + QStringLiteral("/x/chinese-part.html")).contains(QStringLiteral(u"首先备份数据。").toUtf8()));
  // The picture must come out byte for byte as it went in.
  EXPECT_EQ(ReadBytes(out + QStringLiteral("/x/lib/Diagram.png")), TinyPng());
}

// The title goes into the project file, where a lacking character is written as "?" and not as a
// reference. The build still succeeds, and the warning is the only sign of the loss.
TEST_F(CompilerBuild, ACharacterTheProjectFileCannotHoldIsNamedInAWarning) {
  VLX_REQUIRE_PROGRAM(chmcmd, "chmcmd", "fp-utils");
  const QString out = Out("chm-titled");
  const TRun run = BuildFixture(QStringLiteral("Titled help"), out + QStringLiteral("/titled.chm"));
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral(
      u"/!\\ [GLOBAL] - The project's code page 1252 cannot hold these characters of \"help.hhp\", which are written "
      u"as \"?\": \"С\" (U+0421), \"п\" (U+043F), \"р\" (U+0440), \"а\" (U+0430), \"в\" (U+0432), \"к\" (U+043A), "
      u"\"帮\" (U+5E2E), \"助\" (U+52A9).")))
      << run.output.toStdString();
  const QByteArray project = ReadBytes(out + QStringLiteral("/help.hhp"));
  // Nine question marks stand against eight characters named in the warning: a character that
  // occurs twice is replaced twice but named once.
  EXPECT_TRUE(project.contains("Title=??????? ??\r\n")) << project.toStdString();
  EXPECT_EQ(run.output.count(QStringLiteral("cannot hold")), 1) << run.output.toStdString();
}

TEST_F(CompilerBuild, WithoutACompilerTheChmBuildFails) {
  const QString out = Out("chm-none");
  // Nothing on PATH, nothing in the settings.
  const TRun run = BuildFixture(QStringLiteral("Help"), out + QStringLiteral("/help.chm"),
                                {QStringLiteral("PATH=") + FHome + QStringLiteral("/no-such-folder")});
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(
      QStringLiteral("[X] [GLOBAL] - The required Microsoft HTML HelpWorkshop CHM compiler hasn't been found on this "
                     "system. Download and install it or set its path in the options dialog.")))
      << run.output.toStdString();
  // The failed build leaves no project file behind.
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/help.hhp")));
}

// Each stub stands in for chmcmd and must make the build fail. The third is the hard one: it exits
// with 0 and its file starts with the right four letters, so neither the exit code nor the header
// alone is enough to accept a result.
TEST_F(CompilerBuild, AChmcmdThatLeavesNoWholeFileFailsTheBuild) {
  struct TCase {
    const char* stub;
    bool leavesFile;
  };
  // Exits 0 without writing; crashes half way (exit 217) leaving a partial file.
  const TCase cases[] = {
      {"echo compiled nothing; exit 0\n", false},
      {"printf 'ITSF' > help.chm; echo Access violation; exit 217\n", true},
      {"printf 'ITSF partial' > help.chm; exit 0\n", true},
  };
  for (const TCase& c : cases) {
    const QString out = Out("chm-stub");
    const QString stub = FHome + QStringLiteral("/stubs/chmcmd");
    WriteScript(stub, c.stub);
    WriteCompilerSettings(FHome, stub, QString(), QString());
    const TRun run = BuildFixture(QStringLiteral("Help"), out + QStringLiteral("/help.chm"));
    EXPECT_EQ(run.exitCode, 1) << c.stub << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[X] [GLOBAL] - "))) << run.output.toStdString();
    // The partial file must be deleted along with the project file, so that nobody takes it for a
    // finished help file.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/help.chm"))) << c.stub;
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/help.hhp"))) << c.stub;
  }
}

// For a compiler called hhc the exit code counts the other way round: 1 is success and 0 is
// failure. The second row is the exception, where the output contains HHC5003 and the build
// succeeds in spite of the 0. No stub here writes a help file, so the verdict rests on the exit
// code and the output.
TEST_F(CompilerBuild, ACompilerNamedHhcIsJudgedByItsExitCodeAndOutput) {
  struct TCase {
    const char* stub;
    int buildExit;
    const char* line;
  };
  const TCase cases[] = {
      {"echo Compiled with warnings; exit 1\n", 0, "(i) [GLOBAL] - Compiled with warnings"},
      {"echo 'HHC5003: Error: Compilation failed while compiling welcome.html.'; echo Done; exit 0\n", 0,
       "(i) [GLOBAL] - Done"},
      {"echo Compiled nothing; exit 0\n", 1, "[X] [GLOBAL] - Compiled nothing"},
  };
  const QString stub = FHome + QStringLiteral("/stubs/hhc");
  for (const TCase& c : cases) {
    // An accented output folder is reported and compiled all the same.
    const QString out = Out("chm-\xC3\xA9t\xC3\xA9");
    // The stub first checks how it was called: its first argument must be an existing file and its
    // working folder the one it lies in. Otherwise it prints "wrong call" and exits with 9, and
    // the expected line is then missing from the log.
    WriteScript(stub, QByteArray("test -f \"$1\" && test \"$(pwd)\" = '") + QFileInfo(stub).absolutePath().toUtf8() +
                          "' || { echo wrong call; exit 9; }\n" + c.stub);
    WriteCompilerSettings(FHome, stub, QString(), QString());
    const TRun run = BuildFixture(QStringLiteral("Help"), out + QStringLiteral("/help.chm"));
    EXPECT_EQ(run.exitCode, c.buildExit) << c.stub << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.line))) << c.stub << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("/!\\ [GLOBAL] - The Microsoft HTML help compiler has known problems with non ASCII paths.")))
        << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/help.hhp")));
  }
}

// Rows of one query through the sqlite3 program, one a line.
QString Query(const QString& aSqlite, const QString& aDatabase, const QString& aSql) {
  // With -readonly the query cannot change the file it inspects. The program separates the columns
  // of a row with "|".
  return RunProgram(aSqlite, {QStringLiteral("-readonly"), aDatabase, aSql}, QFileInfo(aDatabase).absolutePath())
      .output;
}

TEST_F(CompilerBuild, QhelpgeneratorMakesTheCollectionAndKeepsTheIcons) {
  // The folder of Qt's own helper programs is tried first, then the plain name, since
  // qhelpgenerator often lies outside PATH.
  const QString generator =
      FindProgram({QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/qhelpgenerator"),
                   QStringLiteral("qhelpgenerator")});
  if (generator.isEmpty()) GTEST_SKIP() << "qhelpgenerator is not installed (Debian package qt6-documentation-tools)";
  VLX_REQUIRE_PROGRAM(sqlite3, "sqlite3", "sqlite3");
  const QString out = Out("qt");
  // An icon of an earlier build stays as it is.
  const QByteArray earlier = TinyPng() + QByteArray("earlier");
  // The old icon is the picture with extra bytes at its end, so it differs from the library's
  // picture and an overwrite would show in the comparison after the build.
  WriteBytes(out + QStringLiteral("/lib/Cover art.png"), earlier);
  const TRun run = BuildFixture(QStringLiteral("Qt help"), out + QStringLiteral("/guide.qhc"));
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("(i) [GLOBAL] - Running the QtHelp Compiler")));
  EXPECT_EQ(ReadBytes(out + QStringLiteral("/lib/Cover art.png")), earlier);
  for (const char* gone : {"help.qhcp", "vlx.help.qhp", "welcome.html"})
    EXPECT_FALSE(QFileInfo::exists(out + u'/' + QLatin1String(gone))) << gone;

  const QString namespaces =
      Query(sqlite3, out + QStringLiteral("/guide.qhc"), QStringLiteral("SELECT Name, FilePath FROM NamespaceTable;"));
  // The "|" after the name is the column separator, so the match also proves that the name ends
  // there.
  EXPECT_TRUE(namespaces.contains(QStringLiteral("org.vellarix.packaging.guide|"))) << namespaces.toStdString();
  EXPECT_TRUE(namespaces.contains(QStringLiteral("guide.qch"))) << namespaces.toStdString();
  const QString qch = out + QStringLiteral("/guide.qch");
  const QString files = Query(sqlite3, qch, QStringLiteral("SELECT Name FROM FileNameTable ORDER BY Name;"));
  // Every file a page uses: pages, sheets, the asset and the picture of a topic.
  for (const char* page : {"welcome.html", "install-the-tool.html", "hidden-notes.html", "vlx.project.css",
                           "vlx.qthelp.css", "lib/Diagram.png"})
    EXPECT_TRUE(files.contains(QLatin1String(page))) << page << "\n" << files.toStdString();
  const QString keywords = Query(sqlite3, qch, QStringLiteral("SELECT Name FROM IndexTable ORDER BY Name;"));
  // The whole list is compared, so an extra, missing or doubled keyword fails. SQLite sorts the
  // names by their bytes, which puts the Latin ones first, then Cyrillic, Arabic and Chinese.
  EXPECT_EQ(keywords,
            QStringLiteral(u"caf\u00E9\ninstallation\nwelcome page\n\u0443\u0441\u0442\u0430\u043D\u043E\u0432"
                           u"\u043A\u0430\n\u0646\u0633\u062E\n\u5907\u4EFD\n"));

  // A fresh folder gets the library's picture.
  const QString fresh = Out("qt-fresh");
  const TRun second = BuildFixture(QStringLiteral("Qt help"), fresh + QStringLiteral("/guide.qhc"));
  ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_EQ(ReadBytes(fresh + QStringLiteral("/lib/Cover art.png")), TinyPng());
}

TEST_F(CompilerBuild, AQtHelpCompilerThatFailsOrIsKilledLeavesThePreviousFiles) {
  const QString stub = FHome + QStringLiteral("/stubs/qhelpgenerator");
  const QString calls = FHome + QStringLiteral("/stubs/calls.txt");
  WriteCompilerSettings(FHome, QString(), QString(), stub);
  // The folder is made once for all rows and not once for each, so a row starts with the files the
  // row before it left.
  const QString out = Out("qt-stub");
  WriteBytes(out + QStringLiteral("/guide.qch"), "old qch");
  WriteBytes(out + QStringLiteral("/guide.qhc"), "old qhc");
  // The stub writes into its output (the third argument) and then fails, dies or succeeds: first
  // for the help file (a .qhp), then for the collection.
  struct TCase {
    const char* help;
    const char* collection;
    int buildExit;
    const char* qch;
    const char* qhc;
  };
  // The order of the rows matters. The first two fail on the help file, so the collection step is
  // empty and both old files stay. The third replaces the help file before the collection fails,
  // leaving "new qch" beside "old qhc", and the fourth replaces both.
  const TCase cases[] = {
      {"printf half > \"$3\"; exit 1", "", 1, "old qch", "old qhc"},
      {"printf half > \"$3\"; kill -9 $$", "", 1, "old qch", "old qhc"},
      {"printf 'new qch' > \"$3\"", "printf half > \"$3\"; kill -9 $$", 1, "new qch", "old qhc"},
      {"printf 'newer qch' > \"$3\"", "printf 'new qhc' > \"$3\"", 0, "newer qch", "new qhc"},
  };
  for (const TCase& c : cases) {
    // Cleared for each row, so after the loop the file holds just the two calls of the last one.
    QFile::remove(calls);
    // The script notes its arguments and then picks its action by the first one: a name ending in
    // .qhp is the help file, anything else the collection. The third argument is the output, since
    // the second is -o.
    WriteScript(stub, "echo \"$@\" >> '" + calls.toUtf8() + "'\ncase \"$1\" in\n*.qhp) " + c.help + ";;\n*) " +
                          c.collection + ";;\nesac\n");
    const TRun run = BuildFixture(QStringLiteral("Qt help"), out + QStringLiteral("/guide.qhc"));
    EXPECT_EQ(run.exitCode, c.buildExit) << c.help << "\n" << run.output.toStdString();
    EXPECT_EQ(ReadBytes(out + QStringLiteral("/guide.qch")), QByteArray(c.qch)) << c.help;
    EXPECT_EQ(ReadBytes(out + QStringLiteral("/guide.qhc")), QByteArray(c.qhc)) << c.help;
    // The temporary names begin with a dot, so without QDir::Hidden the list would be empty
    // whatever was left.
    const QStringList left = QDir(out).entryList({QStringLiteral("*partial*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << c.help << "\n" << left.join(u' ').toStdString();
  }
  // Each output under its temporary name beside it; the collection from a project that only registers.
  EXPECT_EQ(QString::fromUtf8(ReadBytes(calls)),
            out + QStringLiteral("/vlx.help.qhp -o ") + out + QStringLiteral("/.guide.partial.qch\n") + out +
                QStringLiteral("/.help.partial.qhcp -o ") + out + QStringLiteral("/.guide.partial.qhc\n"));
}

TEST_F(CompilerBuild, TheKindleToolGetsItsArgumentsAndExitCodeOneSucceeds) {
  const QString stub = FHome + QStringLiteral("/stubs/kindlegen");
  const QString args = FHome + QStringLiteral("/stubs/args.txt");
  struct TCase {
    int exitCode;
    int buildExit;
  };
  // Exit code 1 means that the book was made with warnings and the build succeeds; 2 fails it.
  for (const TCase& c : {TCase{1, 0}, TCase{2, 1}}) {
    const QString out = Out("kindle");
    QFile::remove(args);
    // The working folder goes on the first line and each argument on a line of its own, so "guide
    // book.mobi" on one line proves that the space did not split the name.
    WriteScript(stub, "pwd > '" + args.toUtf8() + "'; for a in \"$@\"; do echo \"$a\" >> '" + args.toUtf8() +
                          "'; done; echo made with warnings; exit " + QByteArray::number(c.exitCode) + "\n");
    WriteCompilerSettings(FHome, QString(), stub, QString());
    const TRun run = BuildFixture(QStringLiteral("Kindle"), out + QStringLiteral("/guide book.mobi"));
    EXPECT_EQ(run.exitCode, c.buildExit) << run.output.toStdString();
    // The tool runs in its own folder and gets the content file with its full path, but the output
    // as a bare file name.
    EXPECT_EQ(ReadBytes(args), (FHome + QStringLiteral("/stubs\n") + out +
                                QStringLiteral("/content.opf\n-o\nguide book.mobi\n-c2\n-locale\nen\n"))
                                   .toUtf8());
    // The tool's words are the same in both rows; the exit code decides whether they are reported
    // as information or as an error.
    const QString line = (c.exitCode == 1 ? QStringLiteral("(i)") : QStringLiteral("[X]")) +
                         QStringLiteral(" [GLOBAL] - made with warnings");
    EXPECT_TRUE(run.output.contains(line)) << run.output.toStdString();
    // The content went to the tool and is gone now.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/content.opf")));
    // The pages are removed after the failed run as well as after the good one.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/welcome.xhtml")));
  }
}

TEST_F(CompilerBuild, AFrenchInterfaceGivesTheFrenchLocale) {
  const QString stub = FHome + QStringLiteral("/stubs/kindlegen");
  // This stub prints its arguments, which the build passes on to its log, so no file is needed to
  // read them back.
  WriteScript(stub, "echo \"$@\"; exit 0\n");
  WriteCompilerSettings(FHome, QString(), stub, QString());
  // A French catalogue (a valid, empty one) in the user's language folder and a French system.
  const QString catalogue = FHome + QStringLiteral("/Documents/Vellarix/Languages/vlx6.fr.qm");
  WriteBytes(catalogue, QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd"));
  const QString out = Out("kindle-fr");
  // LC_ALL, LC_MESSAGES and LANGUAGE are emptied because they would take precedence over LANG. The
  // documents folder is redirected to where the catalogue was written.
  const TRun run = BuildFixture(
      QStringLiteral("Kindle"), out + QStringLiteral("/guide.mobi"),
      {QStringLiteral("LANG=fr_FR.UTF-8"), QStringLiteral("LC_ALL="), QStringLiteral("LC_MESSAGES="),
       QStringLiteral("LANGUAGE="), QStringLiteral("XDG_DOCUMENTS_DIR=") + FHome + QStringLiteral("/Documents")});
  // Removed before the checks, so that a failure does not leave a French catalogue in the home
  // folder.
  QFile::remove(catalogue);
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(out + QStringLiteral("/content.opf -o guide.mobi -c2 -locale fr")))
      << run.output.toStdString();
}

TEST_F(CompilerBuild, AMissingKindleToolFailsTheBuild) {
  const QString out = Out("kindle-none");
  // Here the path is set but names a file that does not exist, which must give the same kind of
  // error as having no tool at all.
  WriteCompilerSettings(FHome, QString(), FHome + QStringLiteral("/stubs/no-kindlegen"), QString());
  const TRun run = BuildFixture(QStringLiteral("Kindle"), out + QStringLiteral("/guide.mobi"));
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(
      QStringLiteral("[X] [GLOBAL] - The required Amazon Kindle Generator hasn't been found on this system. Download "
                     "and install it or set its path in the options dialog.")))
      << run.output.toStdString();
  // The build leaves no content file in the output folder when the tool is missing.
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/content.opf")));
}

}  // namespace
}  // namespace vlx::generation::packaging
