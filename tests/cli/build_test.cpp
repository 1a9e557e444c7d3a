// The build command making output through the real vlx6: a project made by a script, templates in
// the user templates folder (the test template of templates/ and small ones written here), and
// what the run leaves on disk.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <iostream>

#include "vlx6_process.h"

namespace {

// Runs the vlx6 program as a separate process and judges it by exit code, printed messages and the
// files it leaves. BuildRun gives each test a temporary home; a test first has Script create the
// project there, may write a template with Template, then runs a build and compares the results.
// ProgressRun adds a project with many topics for the progress counts. Script and build are
// separate processes, so the saved project file is what carries the project from one to the other,
// and each script saves before it ends.
struct TBuildRun {
  // Stays -1 when the program did not finish in time, which matches neither the 0 nor the 1 that
  // the tests expect.
  int ExitCode = -1;
  QString Output;
  QString Errors;
};

// Runs the program to its end and collects what it printed. A program given in aProgram runs in
// place of the default one, for a copy of vlx6 or for a tool that starts it.
TBuildRun RunBuildVlx6(const QString& aHome, const QStringList& aArguments, const QString& aProgram = QString()) {
  QProcess p;
  StartVlx6(p, aHome, aArguments, QString(), aProgram);
  TBuildRun run;
  // After two minutes the run is given up and returned with its outputs empty; the QProcess
  // destructor then kills the process.
  if (!p.waitForFinished(120000)) return run;
  run.ExitCode = p.exitCode();
  run.Output = QString::fromUtf8(p.readAllStandardOutput());
  run.Errors = QString::fromUtf8(p.readAllStandardError());
  // A failing run's error output (a sanitizer report among them) goes into the test's log.
  if (run.ExitCode != 0 && !run.Errors.isEmpty()) std::cerr << run.Errors.toStdString() << std::endl;
  return run;
}

// A missing file and an empty one both give an empty array, so the tests for absence use
// QFileInfo::exists instead.
QByteArray FileBytes(const QString& aFile) {
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the missing folders first, since opening a file for writing does not create them. The
// function returns nothing because ASSERT_TRUE can only be used in a void function.
void WriteText(const QString& aFile, const QByteArray& aText) {
  QDir().mkpath(QFileInfo(aFile).absolutePath());
  QFile f(aFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << aFile.toStdString();
  f.write(aText);
}

void CopyTree(const QString& aSource, const QString& aTarget) {
  // Hidden files have to be asked for, or names with a leading dot would be left out of the copy.
  QDirIterator it(aSource, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = aTarget + u'/' + QDir(aSource).relativeFilePath(file);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(file, target);
  }
}

class BuildRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    FProject = Path("guide.vlx");
    FTemplates = Path("Documents/Vellarix/Templates");
    CopyTree(QStringLiteral(VLX_TEMPLATES_DIR), FTemplates);
  }
  QString Path(const char* aName) const { return FHome.filePath(QString::fromLatin1(aName)); }
  // A script against the project (created first when aNew); the run must succeed.
  void Script(const QString& aBody, bool aNew = false, const QString& aDeclarations = QString()) {
    // A new project is made and titled by the script itself, so its path goes into the script
    // text; an existing one is opened by giving its path as the first argument.
    const QString open = aNew ? QStringLiteral("VlxProjects.NewProject('") + FProject +
                                    QStringLiteral("'); VlxProjects.SetProjectTitle('Sea Guide'); ")
                              : QString();
    QStringList args;
    if (!aNew) args << FProject;
    // The script text is the declarations, begin, the opening calls, the body and then save and
    // close. The body may be empty, but otherwise must end with a semicolon because more
    // statements follow.
    args << QStringLiteral("--silent") << QStringLiteral("script")
         << QStringLiteral("--execute=") + aDeclarations + QStringLiteral(" begin ") + open + aBody +
                QStringLiteral(" VlxProjects.SaveProject; VlxProjects.CloseProject; end.");
    const TBuildRun run = RunBuildVlx6(FHome.path(), args);
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString() << run.Errors.toStdString();
  }
  // An html build of the given template writing to aOutput (an absolute path).
  TBuildRun Build(const QString& aTemplate, const QString& aOutput, const QStringList& aMore = {},
                  const QString& aProgram = QString()) {
    // Template and output options are addressed to one build by its name and a colon, as in Build
    // html documentation:Mini. The same name given to --only keeps the project's other builds from
    // running.
    const QString build = QStringLiteral("Build html documentation");
    QStringList args{FProject, QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build};
    // With an empty name the option is left out, so the template set in the project, if there is
    // one, applies.
    if (!aTemplate.isEmpty()) args << QStringLiteral("--template=") + build + u':' + aTemplate;
    args << QStringLiteral("--output=") + build + u':' + aOutput;
    return RunBuildVlx6(FHome.path(), args + aMore, aProgram);
  }
  void Template(const QString& aName, const QList<QPair<QString, QByteArray>>& aFiles) {
    // The folder carries the lower-case name while template.info keeps it as given. A file called
    // 1.pas.txt is run as a script, and what it prints becomes 1.txt in the output folder.
    const QString folder = FTemplates + QStringLiteral("/html/") + aName.toLower();
    WriteText(folder + QStringLiteral("/template.info"), "[config]\nname=" + aName.toUtf8() + "\nextension=html\n");
    for (const auto& [name, text] : aFiles) WriteText(folder + u'/' + name, text);
  }
  QTemporaryDir FHome;
  QString FProject;
  QString FTemplates;
};

TEST_F(BuildRun, TheTestTemplateWritesItsFilesAndNothingOutsideTheOutputFolder) {
  Script(QString(), true);
  const QByteArray before = FileBytes(FProject);
  const QString output = Path("site/index.html");
  const TBuildRun run = Build(QStringLiteral("Mini"), output);
  // The escaping name fails the build; everything else is written.
  EXPECT_EQ(run.ExitCode, 1) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[X] [GLOBAL] - Couldn't write to file: \"") + Path("site/") +
                                  QStringLiteral("a/../../escape.txt\". Make sure you have the correct rights")))
      << run.Output.toStdString();
  EXPECT_EQ(FileBytes(output), QByteArray("<h1>Sea Guide</h1>\r\n<p>1 assets</p>\r\n"));
  EXPECT_EQ(FileBytes(Path("site/.htaccess")), QByteArray("deny from all\r\n"));
  EXPECT_EQ(FileBytes(Path("site/css/site.css")), QByteArray("body { margin: 0 }\n"));
  // From the folder site, a/../../escape.txt resolves to the home folder, so that is where a stray
  // file would show. The folder a on the way is not made either.
  EXPECT_FALSE(QFileInfo::exists(Path("escape.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("site/a")));
  // The run's own list of what it wrote, for the next clean-up.
  EXPECT_EQ(FileBytes(Path("site/.vellarix-generated.lst")), QByteArray("css/site.css\nindex.html\n.htaccess\n"));
  EXPECT_EQ(FileBytes(FProject), before);  // the build command never saves
}

TEST_F(BuildRun, OutputAndTemplateFailuresOfThePipeline) {
  Script(QString(), true);
  // A path ending in a slash names a folder and no file. The build has to fail before it makes
  // that folder.
  TBuildRun run = Build(QStringLiteral("Mini"), Path("site/"));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[X] [GLOBAL] - Specified output file name is invalid.")))
      << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("Using the first generated topic as the default one")))
      << run.Output.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path("site")));

  // A program without its Templates folder and a build without a template of its own.
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const QString program = bin.filePath(QStringLiteral("vlx6"));
  // The copy stands in a folder with no Templates beside it, and the user templates are removed
  // below, so neither place offers a template. The library vlx6lsvr.so is copied along with the
  // program.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VLX6_PATH), program));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(VLX6_PATH)).absolutePath() + QStringLiteral("/vlx6lsvr.so"),
                          bin.filePath(QStringLiteral("vlx6lsvr.so"))));
  QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  QDir(FTemplates).removeRecursively();
  run = Build(QString(), Path("site/index.html"), {}, program);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(
      run.Output.contains(QStringLiteral("[X] [GLOBAL] - The template folder can't be found on this system. "
                                         "Make sure the specified template is available.")))
      << run.Output.toStdString();
  EXPECT_TRUE(
      run.Output.contains(QStringLiteral("[X] [GLOBAL] - [X] An error occurred while generating the "
                                         "documentation.")))
      << run.Output.toStdString();
}

TEST_F(BuildRun, AnOutputFolderThatCannotBeMadeFailsTheBuildAndSaysWhy) {
  Script(QString(), true);
  WriteText(Path("plain.txt"), "a file where a folder should be");
  // plain.txt is a file, so the folder site cannot be made below it and the system answers Not a
  // directory, which the message must pass on.
  const TBuildRun run = Build(QStringLiteral("Mini"), Path("plain.txt/site/index.html"));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[X] [GLOBAL] - Can't create the specified output directory: \"") +
                                  Path("plain.txt/site/") + QStringLiteral("\" (Not a directory).")))
      << run.Output.toStdString();
  EXPECT_FALSE(run.Output.contains(QStringLiteral("Generation successful"))) << run.Output.toStdString();
  EXPECT_FALSE(run.Output.contains(QStringLiteral("temporary output directory"))) << run.Output.toStdString();
  EXPECT_EQ(FileBytes(Path("plain.txt")), QByteArray("a file where a folder should be"));
}

TEST_F(BuildRun, TheSecondOfThreeScriptsFailingLeavesTheFirstsOutputAndRunsNotTheThird) {
  Script(QString(), true);
  Template(QStringLiteral("Three"), {{QStringLiteral("1.pas.txt"), "begin printf('one', []); end."},
                                     {QStringLiteral("2.pas.txt"), "begin printf('two', []) end end."},
                                     {QStringLiteral("3.pas.txt"), "begin printf('three', []); end."}});
  const TBuildRun run = Build(QStringLiteral("Three"), Path("out/index.html"));
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(FileBytes(Path("out/1.txt")), QByteArray("one"));
  EXPECT_FALSE(QFileInfo::exists(Path("out/2.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("out/3.txt")));
  EXPECT_TRUE(run.Output.contains(QStringLiteral("errors occurred while building the Templates")))
      << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("[X] [GLOBAL] - [Error] 2.pas.txt(1, "))) << run.Output.toStdString();
}

TEST_F(BuildRun, AVariableOverrideOfOneBuildIsGoneInTheNextAlsoWhenTheFirstFailed) {
  // A variable, a second html build, and an override of the variable for the first build only.
  Script(QStringLiteral("v := VlxLibraryItems.CreateItem; VlxLibraryItems.SetItemKind(v, 5); "
                        "VlxLibraryItems.SetItemCaption(v, 'Edition'); VlxLibraryItems.SetItemContentFromText(v, "
                        "'First'); b := VlxBuilds.CreateBuild; VlxBuilds.SetBuildKind(b, 'html'); "
                        "VlxBuilds.SetBuildName(b, 'Second'); VlxBuilds.SetBuildTemplate(b, 'Var'); "
                        "VlxBuildsMeta.SetItemMetaStringValue(VlxBuildsEx.GetBuildByName('Build html documentation'), "
                        "'VarOverride_' + v, 'Override');"),
         true, QStringLiteral("var v, b: string;"));
  // The script prints the variable before it raises, so out.txt holds the value seen even in a
  // build that fails. It raises only on Override, which makes the first build fail and the second
  // succeed with the same template.
  Template(QStringLiteral("Var"),
           {{QStringLiteral("out.pas.txt"),
             "var s: string; begin s := VlxLibraryItems.GetItemContentAsText(VlxLibraryItems.GetItemByCaption("
             "'Edition')); printf('%s', [s]); if s = 'Override' then raise Exception.Create('boom'); end."}});
  const QByteArray before = FileBytes(FProject);
  // Both builds run in one process, so a value set for the first would reach the second if it were
  // not put back. The first gets its template from the command line, the second from the project.
  const TBuildRun run =
      RunBuildVlx6(FHome.path(), {FProject, QStringLiteral("--silent"), QStringLiteral("build"),
                                  QStringLiteral("--only=Build html documentation"), QStringLiteral("--only=Second"),
                                  QStringLiteral("--template=Build html documentation:Var"),
                                  QStringLiteral("--output=Build html documentation:") + Path("one/index.html"),
                                  QStringLiteral("--output=Second:") + Path("two/index.html")});
  // One failed build makes the whole run return 1, although the second still ran and succeeded.
  EXPECT_EQ(run.ExitCode, 1) << run.Output.toStdString();
  EXPECT_EQ(FileBytes(Path("one/out.txt")), QByteArray("Override"));
  EXPECT_EQ(FileBytes(Path("two/out.txt")), QByteArray("First")) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("Generation successful: ") + Path("two/index.html")))
      << run.Output.toStdString();
  EXPECT_EQ(FileBytes(FProject), before);
}

TEST_F(BuildRun, EachTopicGetsItsVariablesAndALibraryItemLeftWarnsOnce) {
  // Two topics each referring to a variable and to a snippet whose stored body is no document.
  Script(QStringLiteral(
             "v := VlxLibraryItems.CreateItem; VlxLibraryItems.SetItemKind(v, 5); VlxLibraryItems.SetItemSource(v, "
             "1); VlxLibraryItems.SetItemCaption(v, 'Edition'); VlxLibraryItems.SetItemContentFromText(v, 'Winter'); "
             "n := VlxLibraryItems.CreateItem; VlxLibraryItems.SetItemKind(n, 7); VlxLibraryItems.SetItemSource(n, "
             "1); VlxLibraryItems.SetItemCaption(n, 'Broken'); VlxLibraryItems.SetItemExtension(n, 'zvf'); "
             "VlxLibraryItems.SetItemContentFromText(n, 'not a document'); e := VlxEditor.CreateTemporaryEditor; "
             "s := TMemoryStream.Create; for i := 1 to 2 do begin a := VlxTopics.CreateTopic; "
             "VlxTopics.SetTopicCaption(a, 'Topic ' + IntToStr(i)); VlxTopics.SetTopicHelpId(a, 't' + IntToStr(i)); "
             "s.Clear; t := '0 1 0 0 0'#13#10'Edition:'#13#10; s.Write(t, Length(t)); s.Position := 0; "
             "VlxEditor.SetContent(e, s); VlxEditor.InsertLibraryItem(e, v, False); VlxEditor.InsertLibraryItem(e, "
             "n, False); VlxEditor.SetAsTopicContent(e, a); end; s.Free; VlxEditor.DestroyTemporaryEditor(e);"),
         true, QStringLiteral("var a, v, n, t: string; e: TObject; s: TMemoryStream; i: Integer;"));
  // Setting CurrentFile before printf sends the text to that page, so one script writes a page per
  // topic: the help ids t1 and t2 give t1.html and t2.html.
  Template(QStringLiteral("Bodies"),
           {{QStringLiteral("index.pas.html"),
             "var l: TVlxTopicsInfoArray; i: Integer; begin l := VlxTopicsEx.GetTopicListGenerated(False, False); "
             "for i := 0 to Length(l) - 1 do begin VlxGeneratorInfo.CurrentFile := l[i].HelpId + '.html'; "
             "printf('%s', [VlxTopics.GetTopicContentAsHtml(l[i].Id)]); end; end."}});
  const TBuildRun run = Build(QStringLiteral("Bodies"), Path("site/index.html"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  const QString warning = QStringLiteral(
      "/!\\ [GLOBAL] - Some library items couldn't be replaced. Make sure associated files are available and "
      "handled by Vellarix.");
  // Both topics hold the broken item, yet the warning comes once for the run and not once for each
  // topic.
  EXPECT_EQ(run.Output.count(warning), 1) << run.Output.toStdString();
  const QString replacing = QStringLiteral("(i) [GLOBAL] - Replacing library items");
  EXPECT_EQ(run.Output.count(replacing), 1) << run.Output.toStdString();
  // The replacing step must fall between preparing and extracting, because the HTML has to be made
  // from bodies that already hold the variable's text.
  EXPECT_LT(run.Output.indexOf(QStringLiteral("Preparing topics...")), run.Output.indexOf(replacing));
  EXPECT_LT(run.Output.indexOf(replacing), run.Output.indexOf(QStringLiteral("Extracting HTML content...")));
  for (const char* page : {"site/t1.html", "site/t2.html"}) {
    const QByteArray html = FileBytes(Path(page));
    EXPECT_TRUE(html.contains("Winter")) << page << ": " << html.toStdString();
    // The typed text is Edition followed by a colon; Edition right before a closing tag would be
    // the variable's caption left in place of Winter.
    EXPECT_FALSE(html.contains("Edition</")) << page << ": " << html.toStdString();
  }
}

}  // namespace

namespace {

TEST_F(BuildRun, ScriptsReadEachGeneratedTopicsPieceAndTheStyleSheet) {
  // Two topics, the second inside the first, each with a body.
  Script(QStringLiteral(
             "a := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(a, 'Intro'); VlxTopics.SetTopicHelpId(a, "
             "'intro'); b := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(b, 'Deep'); VlxTopics.SetTopicHelpId(b, "
             "'deep-one'); VlxTopics.MoveTopic(b, a, vtamAddChild); e := VlxEditor.CreateTemporaryEditor; s := "
             "TMemoryStream.Create; t := '0 1 0 0 0'#13#10'Hello & welcome'#13#10; s.Write(t, Length(t)); s.Position "
             ":= 0; VlxEditor.SetContent(e, s); VlxEditor.SetAsTopicContent(e, a); s.Clear; t := '0 1 0 0 "
             "0'#13#10'Down here'#13#10; s.Write(t, Length(t)); s.Position := 0; VlxEditor.SetContent(e, s); "
             "VlxEditor.SetAsTopicContent(e, b); s.Free; VlxEditor.DestroyTemporaryEditor(e);"),
         true, QStringLiteral("var a, b, t: string; e: TObject; s: TMemoryStream;"));
  // The list covers nested topics too, and the help id alone makes the file name, so the child's
  // page stands beside its parent's. The last part prints the project's style sheet into
  // style.css.
  Template(QStringLiteral("Pages"),
           {{QStringLiteral("index.pas.html"),
             "var l: TVlxTopicsInfoArray; i: Integer; begin l := VlxTopicsEx.GetTopicListGenerated(False, False); "
             "for i := 0 to Length(l) - 1 do begin VlxGeneratorInfo.CurrentFile := l[i].HelpId + '.html'; "
             "printf('%s', [VlxTopics.GetTopicContentAsHtml(l[i].Id)]); end; VlxGeneratorInfo.CurrentFile := "
             "'style.css'; printf('%s', [VlxProjects.GetProjectCssContent]); end."}});
  const TBuildRun run = Build(QStringLiteral("Pages"), Path("site/index.html"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("Generation successful: ") + Path("site/index.html")))
      << run.Output.toStdString();
  EXPECT_EQ(FileBytes(Path("site/intro.html")), QByteArray("<p>Hello &amp; welcome</p>\r\n"));
  EXPECT_EQ(FileBytes(Path("site/deep-one.html")), QByteArray("<p>Down here</p>\r\n"));
  EXPECT_TRUE(FileBytes(Path("site/style.css")).startsWith("/* ========== Text Styles ========== */"))
      << FileBytes(Path("site/style.css")).left(200).toStdString();
}

}  // namespace

namespace {

TEST_F(BuildRun, SelectionNamesThatNameNoBuildAreNamedWithTheProjectsBuilds) {
  Script(QString(), true);
  const QString builds = QStringLiteral(
      "/!\\ [GLOBAL] - The project's builds: \"Build chm documentation\", \"Build html documentation\", \"Build word "
      "documentation\", \"Build pdf documentation\", \"Build epub documentation\", \"Build mobi documentation\", "
      "\"Build qthelp documentation\"\n");
  struct TCase {
    QStringList Options;
    QStringList Unknown;  // the warnings' names and options, in order
    bool NothingLeft;
  };
  // A kind such as html, or the beginning of a name, does not select a build: a whole name does,
  // in any letter case. In the second case the unknown --only name is listed before the --except
  // one, although it comes later on the command line.
  const std::vector<TCase> cases = {
      {{QStringLiteral("--only=Bild pdf documentation")},
       {QStringLiteral("\"Bild pdf documentation\" (option only)")},
       true},
      {{QStringLiteral("--only=build HTML documentation"), QStringLiteral("--except=Build pdf"),
        QStringLiteral("--only=html")},
       {QStringLiteral("\"html\" (option only)"), QStringLiteral("\"Build pdf\" (option except)")},
       false},
      // Known names in any letter case: no warning.
      {{QStringLiteral("--only=BUILD HTML DOCUMENTATION"), QStringLiteral("--except=build chm documentation")},
       {},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options.join(u' ').toStdString());
    const TBuildRun run = RunBuildVlx6(
        FHome.path(), QStringList{FProject, QStringLiteral("--silent"), QStringLiteral("build"),
                                  QStringLiteral("--output=Build html documentation:") + Path("site/index.html")} +
                          c.Options);
    QStringList unknown;
    // Cuts the fixed start and the closing full stop off each warning, so what is left is the
    // quoted name and its option, as the cases list them.
    for (const QString& line : run.Output.split(u'\n'))
      if (line.startsWith(QStringLiteral("/!\\ [GLOBAL] - The project has no build named ")))
        unknown << line.mid(QStringLiteral("/!\\ [GLOBAL] - The project has no build named ").size()).chopped(1);
    EXPECT_EQ(unknown, c.Unknown) << run.Output.toStdString();
    // The list of the project's builds comes once however many names were unknown, and not at all
    // when there were none.
    EXPECT_EQ(run.Output.count(builds), c.Unknown.isEmpty() ? 0 : 1) << run.Output.toStdString();
    EXPECT_EQ(run.Output.contains(QStringLiteral("No valid build to generate.")), c.NothingLeft);
    EXPECT_EQ(run.ExitCode, c.NothingLeft ? 1 : 0) << run.Output.toStdString();
    if (!c.NothingLeft) EXPECT_TRUE(run.Output.contains(QStringLiteral("[Generating \"Build html documentation\"]")));
  }
}

TEST_F(BuildRun, ATemplateThatNamesNoTemplateIsAWarningAndTheDefaultBuilds) {
  Script(QString(), true);
  TBuildRun run = Build(QStringLiteral("Minni"), Path("site/index.html"));
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(
      QStringLiteral("/!\\ [GLOBAL] - No html template is named \"Minni\": the default html template is used.\n")))
      << run.Output.toStdString();
  EXPECT_TRUE(QFileInfo::exists(Path("site/index.html")));
  // A template of that name, in another letter case, is no warning.
  run = Build(QStringLiteral("mini"), Path("other/index.html"));
  EXPECT_FALSE(run.Output.contains(QStringLiteral("template is named"))) << run.Output.toStdString();
  // This is the content the Mini template writes, which shows that the lower-case name found it
  // and did not fall back to the default.
  EXPECT_EQ(FileBytes(Path("other/index.html")), QByteArray("<h1>Sea Guide</h1>\r\n<p>1 assets</p>\r\n"));
}

}  // namespace

namespace {

// The counts "<done>/<total>" of a phase's progress lines, in order.
QStringList ProgressCounts(const QString& aOutput, const QString& aPhase) {
  QStringList counts;
  // The phase name is escaped because it becomes part of a pattern. Digits must follow it, so a
  // plain "Preparing topics..." is passed over, while "Preparing topics 4/40" gives 4/40.
  const QRegularExpression line(QStringLiteral("\\(i\\) \\[GLOBAL\\] - ") + QRegularExpression::escape(aPhase) +
                                QStringLiteral(" (\\d+/\\d+)"));
  for (auto it = line.globalMatch(aOutput); it.hasNext();) counts << it.next().captured(1);
  return counts;
}

// Puts the argument in single quotes for a POSIX shell. A quote inside has to close the string,
// add an escaped quote and open it again: it's becomes 'it'\''s'.
QString ShellQuoted(const QString& anArgument) {
  return u'\'' + QString(anArgument).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

class ProgressRun : public BuildRun {
 protected:
  // A multiple of ten, so that each tenth is a whole number of topics, as the expected counts in
  // the pipe test need.
  static constexpr int kTopics = 40;
  void MakeTopics() {
    Script(QStringLiteral("for i := 1 to %1 do begin a := VlxTopics.CreateTopic; VlxTopics.SetTopicCaption(a, "
                          "'Topic ' + IntToStr(i)); end;")
               .arg(kTopics),
           true, QStringLiteral("var a: string; i: Integer;"));
  }
  struct TKind {
    QString Build, Output, Phase;
  };
  std::vector<TKind> Kinds() const {
    return {{QStringLiteral("Build html documentation"), Path("site/index.html"),
             QStringLiteral("Extracting HTML content")},
            {QStringLiteral("Build pdf documentation"), Path("guide.pdf"), QStringLiteral("Preparing topics")}};
  }
  QStringList Arguments(const TKind& aKind) const {
    return {FProject, QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + aKind.Build,
            QStringLiteral("--output=") + aKind.Build + u':' + aKind.Output};
  }
};

TEST_F(ProgressRun, InAPipeALongPhaseCountsInTenthsUpToItsTotal) {
  MakeTopics();
  for (const TKind& kind : Kinds()) {
    SCOPED_TRACE(kind.Build.toStdString());
    const TBuildRun run = RunBuildVlx6(FHome.path(), Arguments(kind));
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    QStringList tenths;
    // With 40 topics these are 4/40, 8/40 and so on up to 40/40: ten lines, where a terminal gets
    // forty updates.
    for (int i = 1; i <= 10; ++i) tenths << QStringLiteral("%1/%2").arg(i * kTopics / 10).arg(kTopics);
    EXPECT_EQ(ProgressCounts(run.Output, kind.Phase), tenths) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(u'\r'));
    if (kind.Build.contains(QStringLiteral("pdf"))) {
      // The pages, counted up to their total, at most a line per tenth.
      const QStringList pages = ProgressCounts(run.Output, QStringLiteral("Creating PDF pages"));
      ASSERT_FALSE(pages.isEmpty()) << run.Output.toStdString();
      // The number of pages is not fixed by the test, so it checks the limit of ten lines and that
      // the last count has reached its total.
      EXPECT_LE(pages.size(), 10);
      EXPECT_EQ(pages.last().section(u'/', 0, 0), pages.last().section(u'/', 1, 1));
    }
  }
}

TEST_F(ProgressRun, OnATerminalTheCountMovesOnOneLine) {
  // script(1) runs a command on a pseudo-terminal, so vlx6 sees a terminal though the test reads
  // the output through a pipe. Systems without it skip the test.
  const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
  if (script.isEmpty()) GTEST_SKIP() << "no script(1) to give vlx6 a terminal";
  MakeTopics();
  for (const TKind& kind : Kinds()) {
    SCOPED_TRACE(kind.Build.toStdString());
    // script takes the command as one string and hands it to a shell, so the program path and each
    // argument are quoted; the build names contain spaces.
    QStringList command{ShellQuoted(QStringLiteral(VLX6_PATH))};
    for (const QString& argument : Arguments(kind)) command << ShellQuoted(argument);
    // Here script is the program started: q silences its own messages, e makes it return the exit
    // code of vlx6 and c gives the command. The record it keeps of the session goes to /dev/null.
    const TBuildRun run =
        RunBuildVlx6(FHome.path(), {QStringLiteral("-qec"), command.join(u' '), QStringLiteral("/dev/null")}, script);
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    QStringList all;
    for (int i = 1; i <= kTopics; ++i) all << QStringLiteral("%1/%2").arg(i).arg(kTopics);
    EXPECT_EQ(ProgressCounts(run.Output, kind.Phase), all) << run.Output.toStdString();
    // Each count starts over the one before; only the total ends the line.
    EXPECT_EQ(run.Output.count(QStringLiteral("\r(i) [GLOBAL] - ") + kind.Phase + u' '), kTopics);
    // The escape sequence clears the rest of the line, so nothing of a longer former text remains
    // behind the count. Both places of %1 are filled with 40, giving 40/40.
    EXPECT_TRUE(run.Output.contains(QStringLiteral(" - ") + kind.Phase + QStringLiteral(" %1/%1\x1b[K").arg(kTopics)));
    // Counted over the whole output: each of the 40 counts ends in the clearing sequence, and no
    // other phase may show a total of 40.
    EXPECT_EQ(run.Output.count(QStringLiteral("/%1\x1b[K").arg(kTopics)), kTopics);
  }
}

}  // namespace

namespace {

TEST_F(BuildRun, AnOutputFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
  Script(QString(), true);
  // A folder standing at the output file's name.
  for (const auto& [kind, extension] : {std::pair{"pdf", "pdf"}, {"word", "docx"}, {"epub", "epub"}}) {
    SCOPED_TRACE(kind);
    const QString build = QStringLiteral("Build %1 documentation").arg(QLatin1String(kind));
    const QString output = Path("taken/guide.") + QLatin1String(extension);
    // Makes a folder with the very name of the output file, guide.pdf in the first case, so
    // opening it for writing fails with Is a directory.
    ASSERT_TRUE(QDir().mkpath(output));
    const TBuildRun run = RunBuildVlx6(
        FHome.path(), {FProject, QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build,
                       QStringLiteral("--output=") + build + u':' + output});
    EXPECT_EQ(run.ExitCode, 1);
    QString reason;
    for (const QString& line : run.Output.split(u'\n'))
      if (line.contains(QStringLiteral("Is a directory"))) reason = line;
    EXPECT_TRUE(reason.contains(output)) << run.Output.toStdString();
    EXPECT_FALSE(run.Output.contains(QStringLiteral("in use by some other application"))) << run.Output.toStdString();
    EXPECT_TRUE(QFileInfo(output).isDir());
  }
}

}  // namespace

namespace {

TEST_F(BuildRun, APdfBuildReportsAndListsTheFileItWrote) {
  Script(QString(), true);
  struct TCase {
    const char* Given;
    const char* Written;
  };
  // A pdf extension in any letter case becomes .pdf; another one, or none, has .pdf added behind
  // it, so guide.txt turns into guide.txt.pdf.
  for (const TCase& c : {TCase{"pdf/guide", "guide.pdf"}, TCase{"pdf/guide.txt", "guide.txt.pdf"},
                         TCase{"pdf/guide.PDF", "guide.pdf"}}) {
    SCOPED_TRACE(c.Given);
    const QString build = QStringLiteral("Build pdf documentation");
    const TBuildRun run = RunBuildVlx6(
        FHome.path(), {FProject, QStringLiteral("--silent"), QStringLiteral("build"), QStringLiteral("--only=") + build,
                       QStringLiteral("--output=") + build + u':' + Path(c.Given)});
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    const QString written = Path("pdf/") + QLatin1String(c.Written);
    EXPECT_TRUE(run.Output.contains(QStringLiteral("Generation successful: ") + written + u'\n'))
        << run.Output.toStdString();
    EXPECT_TRUE(FileBytes(written).startsWith("%PDF-"));
    // The three runs share one folder, yet the list names a single file: it is written anew by
    // each run.
    EXPECT_EQ(FileBytes(Path("pdf/.vellarix-generated.lst")), QByteArray(c.Written) + '\n');
    for (const QString& left : QDir(Path("pdf")).entryList(QDir::Files | QDir::Hidden))
      EXPECT_FALSE(left.contains(QStringLiteral("partial"))) << left.toStdString();
  }
}

}  // namespace
