// The generation window's controller over a project of the run's session: the build list and its
// commands, the run of every build and the quick run through the build job, the log's document
// and its summary, and where its links lead.
#include "app/generation/generation_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "app/generation/build_meta_tabs.h"
#include "app/generation/build_settings.h"
#include "app/generation/generation_log.h"
#include "data/builds/func_builds.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "generation/build_meta_keys.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/generator_pdf.h"
#include "generation/templates.h"
#include "platform/rtl/exception.h"
#include "shared/stringres/vlx_stringres.h"
#include "tests/generation/generation_context.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using vlx::app::TVlxGenerationController;
using vlx::app::TVlxGenerationLog;
using vlx::app::TVlxGenerationSummary;
using vlx::data::TVlxBuildInfo;
using vlx::generation::TVlxGeneratorLogType;

// Lives at namespace scope, so one instance serves the whole test program instead of one for each
// fixture.
vlx::test::TIsolatedHome IsolatedHome;

// Succeeds unless its build is named in Failing, raises for Raising; writes one warning; records
// the build id, file and template folder it ran with.
class TScriptedGenerator : public vlx::generation::TVlxGeneratorBase {
 public:
  // Keeps aSeen as a reference, because the generator is gone once its run ends while the recorded
  // runs must stay in the fixture's list. The list therefore has to outlive the generator.
  TScriptedGenerator(QString aKind, QStringList& aSeen, bool isFailing, bool isRaising)
      : TVlxGeneratorBase(vlx::generation::TestGenerationContext()),
        FKind(std::move(aKind)),
        FSeen(aSeen),
        FFailing(isFailing),
        FRaising(isRaising) {}
  QString Kind() const override { return FKind; }
  bool Compile(const QString& aFileName, const QString& aTemplatePath) override {
    // Raises before the base pipeline starts, so DoCompile isn't reached and the list gets
    // "raised" in place of an id and folder. A raising and a normal compile thus both leave
    // exactly one entry.
    if (FRaising) {
      FSeen << QStringLiteral("raised");
      throw vlx::rtl::Exception(QStringLiteral("Compile broke"));
    }
    return TVlxGeneratorBase::Compile(aFileName, aTemplatePath);
  }

 protected:
  bool DoCompile() override {
    // The entry is written here and not in Compile because the base class has settled the template
    // folder by now. A build created without a template shows up with its default folder, for
    // example "<id> .../templates/html/default/".
    FSeen << GeneratorInfo().CurrentBuildId() + u' ' + TemplatePath();
    // The warning is logged before the result is returned, so a failing build has it in the log as
    // well.
    Log(QStringLiteral("looked at the topics"), TVlxGeneratorLogType::ltWarning);
    return !FFailing;
  }

 private:
  QString FKind;
  QStringList& FSeen;
  bool FFailing, FRaising;
};

// Stands in for the window: it answers questions from a preset flag and keeps their text, so a
// test can check both the wording and the effect of a yes or a no.
class TScriptedView : public vlx::app::IVlxGenerationView {
 public:
  bool Confirm(const QString& aQuestion) override {
    Questions << aQuestion;
    return Answer;
  }
  void StateChanged() override { ++Changes; }
  // Runs the two steps of showing the window straight away and returns, with no event loop. A
  // caller that shows the window modally gets control back once Activate is done, which lets
  // QuickGenerate run to its end inside a test.
  void ShowModal() override {
    Controller->Show();
    Controller->Activate();
  }
  // Not owned. SetUp points it at the controller, which must happen before anything calls
  // ShowModal.
  TVlxGenerationController* Controller = nullptr;
  QStringList Questions;
  bool Answer = true;
  int Changes = 0;
};

// Turns every link action into one line of a word and its argument, so a test can compare the
// actions and their order with a plain string list. Nothing is opened, copied or started.
class TRecordingActions : public vlx::app::IVlxGenerationLinkActions {
 public:
  void OpenDocument(const QString& aFileOrUrl) override { Calls << QStringLiteral("open ") + aFileOrUrl; }
  void OpenFolder(const QString& aFolder) override { Calls << QStringLiteral("folder ") + aFolder; }
  void CopyText(const QString& aText) override { Calls << QStringLiteral("copy ") + aText; }
  bool StartProgram(const QString& aProgram, const QStringList& anArguments) override {
    // Keeps the program's file name without its folder, so the expected text doesn't depend on the
    // temporary directory.
    Calls << QStringLiteral("start ") + QFileInfo(aProgram).fileName() + u' ' + anArguments.join(u' ');
    return true;
  }
  void Serve(const QString& aFile) override { Calls << QStringLiteral("serve ") + aFile; }
  bool AskServe() override {
    Calls << QStringLiteral("ask");
    return ServeAnswer;
  }
  void ShowError(const QString& aMessage) override { Calls << QStringLiteral("error ") + aMessage; }
  void ScrollToItem(int anItemNo) override { Calls << QStringLiteral("scroll %1").arg(anItemNo); }
  QStringList Calls;
  bool ServeAnswer = true;
};

class GenerationWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(S().VlxProjects->NewProject(FDir.filePath(QStringLiteral("gen.vlx"))).isEmpty());
    // "default" is the folder that builds without a usable template fall back to. "plain" gives a
    // build a second valid template to name.
    for (const char* name : {"default", "plain"}) {
      const QString folder = FDir.filePath(QStringLiteral("templates/html/") + QLatin1String(name));
      QDir().mkpath(folder);
      // Local to the loop body, so the file is closed and its text flushed at the end of each
      // pass, before the template list below is created.
      QFile info(folder + QStringLiteral("/template.info"));
      ASSERT_TRUE(info.open(QIODevice::WriteOnly));
      info.write("[config]\nname=" + QByteArray(name) + "\n");
    }
    // Captured by value in the lambda below, since the template list keeps that function after
    // SetUp has returned. The trailing slash is part of the folder name handed over.
    const QString root = FDir.filePath(QStringLiteral("templates/"));
    FTemplates = std::make_unique<vlx::generation::TVlxTemplates>(
        vlx::generation::TVlxTemplateFolders{[root] { return root; }, nullptr});
    // The run's session gets a plain pointer while the fixture keeps ownership, so TearDown has to
    // clear it before the templates are destroyed.
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = FTemplates.get();
    // Tests count rows and compare whole lists, so builds that came with the new project are
    // removed first.
    for (const TVlxBuildInfo& build : S().VlxBuilds->GetBuildList()) S().VlxBuilds->DeleteBuild(build.Id);
    FWindow = std::make_unique<TVlxGenerationController>(S(), FTemplates.get());
    FView.Controller = FWindow.get();
    FWindow->View = &FView;
    // Replaces the generator factory, so runs go through the controller and the base pipeline but
    // end in the scripted DoCompile. The name lists are read whenever a generator is made, so a
    // test may fill them after SetUp.
    FWindow->MakeGenerator =
        [this](const TVlxBuildInfo& aBuild) -> std::unique_ptr<vlx::generation::TVlxGeneratorBase> {
      // The kinds as the job maps them (ignoring case); an unknown one raises as the default does.
      const vlx::generation::TVlxGeneratorClass* c = vlx::generation::GetGeneratorClassFromBuildKind(aBuild.Kind);
      if (!c) throw vlx::rtl::Exception(QStringLiteral("Invalid build kind"));
      // Passes the kind as the class table spells it, not as the build does: a build of kind
      // "HTML" gets a generator whose Kind() is "html". The summary's links depend on that
      // spelling.
      return std::make_unique<TScriptedGenerator>(c->Kind, FSeen, FFailing.contains(aBuild.Name),
                                                  FRaising.contains(aBuild.Name));
    };
    FWindow->Log().Actions = &FActions;
  }
  // The controller goes first because it holds pointers to FView and FActions. These are declared
  // after FWindow, so they would be destroyed before it if its end were left to the fixture's
  // destructor. The shared template pointer is cleared while the session still exists.
  void TearDown() override {
    FWindow.reset();
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;
    FData.reset();
  }
  vlx::data::TVlxDataSession& S() const { return FData->Session(); }
  // Creates a build with its own output file, out/<name>.out in the temporary directory. A test
  // that needs the default output must clear it afterwards.
  QString Build(const QString& aName, const QString& aKind, bool isEnabled = true, const QString& aTemplate = {}) {
    const QString id = S().VlxBuilds->CreateBuild();
    S().VlxBuilds->SetBuildName(id, aName);
    S().VlxBuilds->SetBuildKind(id, aKind);
    S().VlxBuilds->SetBuildEnabled(id, isEnabled);
    S().VlxBuilds->SetBuildTemplate(id, aTemplate);
    S().VlxBuilds->SetBuildOutput(id, FDir.filePath(QStringLiteral("out/") + aName + QStringLiteral(".out")));
    return id;
  }
  // Gives the list in row order with " (off)" after disabled builds, so one comparison checks
  // names, order and enabled state together.
  QStringList Names() const {
    QStringList names;
    for (const auto& row : FWindow->Rows()) names << row.Name + (row.Enabled ? QString() : QStringLiteral(" (off)"));
    return names;
  }
  // The dump has one line per paragraph: the style number in brackets, pictures as <img n>, links
  // as {text|target}, and "| " before a table cell. Splitting an empty dump gives a list with one
  // empty string, so emptiness has to be tested on Dump() itself.
  QStringList LogLines() const { return FWindow->Log().Dump().split(u'\n'); }

  // Declared first and so destroyed last: the project and template files stay on disk until the
  // session and the template list are gone.
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::generation::TVlxTemplates> FTemplates;
  std::unique_ptr<TVlxGenerationController> FWindow;
  TScriptedView FView;
  TRecordingActions FActions;
  QStringList FSeen, FFailing, FRaising;
};

TEST_F(GenerationWindow, EachAddCommandAddsAnEnabledBuildNamedAfterItsKindAndSelectsIt) {
  FWindow->Show();
  QStringList expected;
  for (const vlx::app::TVlxAddBuildCommand& command : vlx::app::AddBuildCommands()) {
    const QString id = FWindow->AddBuild(QString::fromLatin1(command.Kind));
    expected << QStringLiteral("Build %1 documentation").arg(QLatin1String(command.Kind));
    EXPECT_EQ(FWindow->CurrentBuild(), id);
    // A new build goes to the end of the list, so its row is the number added so far minus one: 0
    // after the first, 1 after the second.
    EXPECT_EQ(FWindow->CurrentRow(), expected.size() - 1);
  }
  EXPECT_EQ(Names(), expected);
  // Pins the order of the commands as well as the caption, as mobi has to be the sixth.
  EXPECT_EQ(expected[5], QStringLiteral("Build mobi documentation"));
  // One picture per add command, in command order; a new command needs its number here too, or the
  // row it adds goes unchecked.
  const std::vector<int> images = {136, 137, 29, 66, 165, 166, 209, 135};
  for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(FWindow->Rows()[i].ImageIndex, images[i]);
  // Looking up a picture ignores case, and an unknown kind gives 0 instead of raising.
  EXPECT_EQ(vlx::app::BuildListImageOfKind(QStringLiteral("HTML")), 137);
  EXPECT_EQ(vlx::app::BuildListImageOfKind(QStringLiteral("foo")), 0);
}

TEST_F(GenerationWindow, MovesRenamesEnablesAndDeletesTheSelectedBuild) {
  const QString a = Build(QStringLiteral("A"), QStringLiteral("html"));
  const QString b = Build(QStringLiteral("B"), QStringLiteral("pdf"));
  const QString c = Build(QStringLiteral("C"), QStringLiteral("chm"));
  // Cleared so that the build falls back to a default output, which is the case the rename below
  // needs.
  S().VlxBuilds->SetBuildOutput(c, QString());
  FWindow->Show();
  // Showing the list selects nothing by itself; a build has to be chosen before the commands can
  // act on one.
  EXPECT_FALSE(FWindow->HasSelection());

  FWindow->SetCurrentBuild(a);
  FWindow->MoveUp();  // the first stays first
  EXPECT_EQ(Names(), (QStringList{"A", "B", "C"}));
  FWindow->MoveDown();
  EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));
  // The selection follows the build and not the row: A was in row 0 and is still selected in row
  // 1.
  EXPECT_EQ(FWindow->CurrentRow(), 1);
  FWindow->SetCurrentBuild(c);
  FWindow->MoveDown();  // the last stays last
  EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));

  // A build without an output of its own shows the new default at once.
  const QString output = FWindow->RenameBuild(QStringLiteral("Help file"));
  EXPECT_EQ(S().VlxBuilds->GetBuildName(c), QStringLiteral("Help file"));
  EXPECT_TRUE(output.contains(QStringLiteral("Help"))) << output.toStdString();
  EXPECT_EQ(FWindow->Settings().Output(), output);
  FWindow->SetCurrentBuild(a);
  // A has its own output from Build(), so renaming it leaves the output alone and there is nothing
  // new to show.
  EXPECT_TRUE(FWindow->RenameBuild(QStringLiteral("Web")).isEmpty());

  // The selected build is still the former A, now "Web" in the middle row. The inversion that
  // follows then flips all three flags.
  FWindow->EnableOnlySelected();
  EXPECT_EQ(Names(), (QStringList{"B (off)", "Web", "Help file (off)"}));
  FWindow->EnableInvert();
  EXPECT_EQ(Names(), (QStringList{"B", "Web (off)", "Help file"}));
  FWindow->EnableNone();
  EXPECT_FALSE(S().VlxBuilds->GetBuildEnabled(b));
  FWindow->EnableAll();
  EXPECT_TRUE(S().VlxBuilds->GetBuildEnabled(a) && S().VlxBuilds->GetBuildEnabled(b));

  // A refused question must leave the list untouched, so the same command is tried with "no"
  // before "yes".
  FView.Answer = false;
  EXPECT_FALSE(FWindow->DeleteBuild());
  EXPECT_EQ(FWindow->Rows().size(), 3u);
  FView.Answer = true;
  EXPECT_TRUE(FWindow->DeleteBuild());
  EXPECT_EQ(FView.Questions.last(), QStringLiteral("Delete this build ? This action can't be undone."));
  EXPECT_EQ(Names(), (QStringList{"B", "Help file"}));
  // Deletion clears the selection and doesn't move it to a neighbour, so a second delete can't hit
  // another build unasked.
  EXPECT_TRUE(FWindow->CurrentBuild().isEmpty());
}

TEST_F(GenerationWindow, AnEmptyListWritesOnlyTheSummaryHeading) {
  FWindow->Show();
  // The same button starts a run on the list page and goes back on the output page. The caption
  // tells which of the two the next click does.
  FWindow->GenerateClicked(QString());
  EXPECT_TRUE(FWindow->OutputPageShown());
  EXPECT_EQ(FWindow->GenerateCaption(), QStringLiteral("Back"));
  EXPECT_EQ(LogLines(), QStringList{QStringLiteral("[1] **Summary**")});
  // "Back" returns to the list with an empty log.
  FWindow->GenerateClicked(QString());
  EXPECT_FALSE(FWindow->OutputPageShown());
  EXPECT_EQ(FWindow->GenerateCaption(), QStringLiteral("Generate"));
  EXPECT_TRUE(FWindow->Log().Dump().isEmpty());
}

TEST_F(GenerationWindow, ARunGivesEveryBuildItsHeadingSkipsDisabledOnesAndGoesOnAfterAnUnknownKind) {
  const QString web = Build(QStringLiteral("Web"), QStringLiteral("HTML"));
  Build(QStringLiteral("Draft"), QStringLiteral("pdf"), false);
  // No generator class has this kind, so the factory raises. The run has to log that message as an
  // error and continue with Manual.
  Build(QStringLiteral("Odd"), QStringLiteral("foo"));
  // Names a template that doesn't exist, so this build shows the fallback with its warning as well
  // as a failing compile.
  const QString manual = Build(QStringLiteral("Manual"), QStringLiteral("html"), true, QStringLiteral("Gone"));
  FFailing << QStringLiteral("Manual");
  FWindow->Show();
  FWindow->SetCurrentBuild(web);
  // The argument is the text of the output field. It belongs to the selected build, so it replaces
  // the output stored for Web before that build is compiled.
  FWindow->GenerateClicked(FDir.filePath(QStringLiteral("typed/web.html")));

  // The output field's text counts before the run.
  EXPECT_EQ(S().VlxBuilds->GetBuildOutput(web), FDir.filePath(QStringLiteral("typed/web.html")));
  // The pipeline gives a build without a template its kind's default.
  const QString defaultTemplate = FDir.filePath(QStringLiteral("templates/html/default/"));
  // Two entries for four builds: Draft is disabled, and Odd fails before it has a generator.
  // Manual shows the default folder in place of the missing "Gone".
  EXPECT_EQ(FSeen, (QStringList{web + u' ' + defaultTemplate, manual + u' ' + defaultTemplate}));
  // Progress counts every build in the list, the skipped and the unknown one too, so it reaches
  // its maximum of 4 although two were compiled.
  EXPECT_EQ(FWindow->ProgressMax(), 4);
  EXPECT_EQ(FWindow->ProgressPosition(), 4);
  EXPECT_FALSE(FWindow->Running());
  const QString webFile = FDir.filePath(QStringLiteral("typed/web.html"));
  const QStringList expected = {
      QStringLiteral("[1] **Generating: Web**"),
      QStringLiteral("[0] <img 9>looked at the topics"),
      QStringLiteral("[0] <img 11>Generation successful: {%1|%1}").arg(webFile),
      QStringLiteral("[1] **Generating: Draft**"),
      QStringLiteral("[0] <img 8>Skipping build \"Draft\""),
      QStringLiteral("[1] **Generating: Odd**"),
      QStringLiteral("[0] <img 10>Invalid build kind"),
      QStringLiteral("[1] **Generating: Manual**"),
      QStringLiteral("[0] <img 9>Template \"Gone\" couldn't be found on this system. Using default template instead."),
      QStringLiteral("[0] <img 9>looked at the topics"),
      QStringLiteral("[1] **Summary**"),
  };
  const QStringList lines = LogLines();
  ASSERT_GE(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
  // The pipeline may add lines of its own between; ours keep their order.
  QStringList ours;
  // Keeps the lines that match an expected one exactly, in log order. Extra lines drop out, but a
  // missing, repeated or misplaced expected line still makes the comparison fail.
  for (const QString& line : lines)
    if (expected.contains(line)) ours << line;
  EXPECT_EQ(ours, expected) << lines.join(u'\n').toStdString();
  // Cuts the log at the summary heading, so that the counts below can't pick up text from the
  // build sections. Draft, for instance, does appear above it.
  const QString summary = lines.mid(lines.indexOf(QStringLiteral("[1] **Summary**"))).join(u'\n');
  // Three rows: Web (html kind as the generator says), Odd failed, Manual failed; Draft none.
  EXPECT_EQ(summary.count(QStringLiteral("<table>")), 3) << summary.toStdString();
  EXPECT_FALSE(summary.contains(QStringLiteral("Draft")));
  // Picture 6 is the one for html. Odd has picture 0 because its kind is unknown.
  EXPECT_TRUE(summary.contains(QStringLiteral("| [5] <img 6> Web:"))) << summary.toStdString();
  EXPECT_TRUE(summary.contains(QStringLiteral("| [5] <img 0> Odd:"))) << summary.toStdString();
  // A successful build of kind "html" gets the warnhttp link, which may ask about the web server
  // first, and a serve link of its own.
  EXPECT_TRUE(summary.contains(QStringLiteral("{Open file|warnhttp://%1}").arg(webFile)));
  EXPECT_TRUE(summary.contains(QStringLiteral("{Launch web server...|serve://%1}").arg(webFile)));
  EXPECT_EQ(summary.count(QStringLiteral("{See build logs above for details.|anchor://")), 2);
  // Anchors count builds from 0 and a skipped one takes a number too: Web 0, Draft 1, Odd 2,
  // Manual 3. The two failures are therefore 2 and 3.
  EXPECT_TRUE(summary.contains(QStringLiteral("{See build logs above for details.|anchor://2}")));
  EXPECT_TRUE(summary.contains(QStringLiteral("{See build logs above for details.|anchor://3}")));
}

TEST_F(GenerationWindow, CancelDuringARunStopsAfterTheRunningBuildAndStillWritesTheSummary) {
  const QString first = Build(QStringLiteral("First"), QStringLiteral("html"));
  Build(QStringLiteral("Second"), QStringLiteral("html"));
  FWindow->Show();
  // Keeps the fixture's factory so that the wrapper can cancel first and then still hand out a
  // scripted generator.
  auto make = FWindow->MakeGenerator;
  FWindow->MakeGenerator = [this, make](const TVlxBuildInfo& aBuild) {
    // The factory is called in the middle of a run, which makes it the place to look at the
    // running state. These checks must be EXPECT and not ASSERT, because ASSERT returns without a
    // value and the lambda has to return a generator.
    EXPECT_TRUE(FWindow->Running());
    EXPECT_FALSE(FWindow->CanClose());
    EXPECT_EQ(FWindow->CloseCaption(), QStringLiteral("Cancel"));
    // The first build has already begun, so the cancel lets it finish and takes effect before the
    // second one.
    FWindow->CancelRun();
    return make(aBuild);
  };
  FWindow->GenerateClicked(QString());
  ASSERT_EQ(FSeen.size(), 1);
  EXPECT_TRUE(FSeen[0].startsWith(first));
  EXPECT_TRUE(FWindow->CanClose());
  EXPECT_EQ(FWindow->CloseCaption(), QStringLiteral("Close"));
  const QStringList lines = LogLines();
  EXPECT_FALSE(lines.contains(QStringLiteral("[1] **Generating: Second**")));
  EXPECT_TRUE(lines.contains(QStringLiteral("[0] <img 9>Generation cancelled.")));
  // The summary has one table, for the build that ran; the one that wasn't reached gets none.
  EXPECT_EQ(FWindow->Log().Dump().count(QStringLiteral("<table>")), 1);
}

TEST_F(GenerationWindow, AQuickRunWithoutABuildOfItsKindLeavesNoBuildAlsoWhenCompileRaises) {
  for (bool raising : {false, true}) {
    SCOPED_TRACE(raising);
    // Both passes share one fixture, so the first pass's entry has to go or the size check below
    // would see two.
    FSeen.clear();
    // The temporary build is named like one made by an add command, and that is the name the
    // factory looks up in FRaising.
    FRaising = raising ? QStringList{QStringLiteral("Build html documentation")} : QStringList();
    bool result = false;
    // An exception from the compile leaves QuickGenerate, so the checks after it show that
    // cleaning up also happens on that path: no build left, no temporary id, not running.
    if (raising) EXPECT_THROW(FWindow->QuickGenerate(QStringLiteral("html"), QString()), vlx::rtl::Exception);
    else result = FWindow->QuickGenerate(QStringLiteral("html"), QString());
    EXPECT_TRUE(S().VlxBuilds->GetBuildList().empty());
    EXPECT_TRUE(FWindow->TempBuild().isEmpty());
    EXPECT_EQ(FSeen.size(), 1u);
    EXPECT_FALSE(FWindow->Running());
    // The log and the result are checked for the successful pass alone.
    if (raising) continue;
    EXPECT_TRUE(result);
    const QStringList lines = LogLines();
    // Part one's warning stays through the show.
    ASSERT_GE(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral(
                  "[0] <img 9>No build found in this project for this documentation format: using default settings."));
    EXPECT_EQ(lines[1], QStringLiteral("[1] **Generating: html**"));
    EXPECT_EQ(lines[2],
              QStringLiteral("[0] <img 9>No build of this kind in the build list. Using a temporary default build."));
    // The quick run's summary carries the counts.
    const QString summary = lines.mid(lines.indexOf(QStringLiteral("[1] **Summary**"))).join(u'\n');
    EXPECT_TRUE(summary.contains(QStringLiteral("| [5] <img 6> html:"))) << summary.toStdString();
    // Two warnings are counted although this run produces three: the lines at 0 and 2 and the
    // generator's own. Not every warning in the log enters the build's count. The number links to
    // anchor 0, the run's one heading.
    EXPECT_TRUE(summary.contains(QStringLiteral("| [6] <img 9> {2 |anchor://0}"))) << summary.toStdString();
  }
}

TEST_F(GenerationWindow, AQuickRunUsesTheFirstBuildOfItsKindIgnoringCaseAndKeepsAnExplicitTemplatePath) {
  Build(QStringLiteral("Site"), QStringLiteral("pdf"));
  // Both disabled and spelled in capitals, yet it is the one to be used: a quick run takes the
  // first build of its kind whatever its enabled flag or case.
  const QString off = Build(QStringLiteral("Code off"), QStringLiteral("CODE"), false, QStringLiteral("plain"));
  Build(QStringLiteral("Code two"), QStringLiteral("code"));
  // A code template's folder, named by the caller: not the build's "plain".
  const QString folder = FDir.filePath(QStringLiteral("templates/html/default"));
  EXPECT_TRUE(FWindow->QuickGenerate(QStringLiteral("code"), folder));
  ASSERT_EQ(FSeen.size(), 1);
  // Compares the beginning only, as the folder may have a slash added at its end. The
  // "html/default" folder shows that the caller's path wins over the build's "plain".
  EXPECT_TRUE(FSeen[0].startsWith(off + u' ' + folder)) << FSeen[0].toStdString();
  // A matching build was found, so no temporary one was added and none of the three was removed.
  EXPECT_EQ(S().VlxBuilds->GetBuildList().size(), 3u);
  EXPECT_TRUE(LogLines().contains(QStringLiteral("[0] <img 8>Using first build of kind \"code\" named \"Code off\".")))
      << FWindow->Log().Dump().toStdString();
}

TEST_F(GenerationWindow, LogLinesVolatileLinesAndSeveralLines) {
  TVlxGenerationLog& log = FWindow->Log();
  struct TCase {
    const char* Name;
    std::vector<std::pair<QString, TVlxGeneratorLogType>> Lines;
    QStringList Dump;
  };
  // A volatile line is overwritten by the next volatile one, but an ordinary line goes below it
  // and leaves it in place. Pictures mark the type: 7 debug, 8 information, 9 warning, 10 error,
  // and none for text. With several lines in one message, the picture goes on the first.
  const TCase cases[] = {
      {"three volatile lines leave the last",
       {{"1 %", TVlxGeneratorLogType::ltVolatile},
        {"2 %", TVlxGeneratorLogType::ltVolatile},
        {"3 %", TVlxGeneratorLogType::ltVolatile}},
       {"[0] 3 %"}},
      {"a volatile line then an information line keeps both",
       {{"1 %", TVlxGeneratorLogType::ltVolatile}, {"done", TVlxGeneratorLogType::ltInfo}},
       {"[0] 1 %", "[0] <img 8>done"}},
      {"a warning of two lines",
       {{"first\nsecond", TVlxGeneratorLogType::ltWarning}, {"plain", TVlxGeneratorLogType::ltText}},
       {"[0] <img 9>first", "[0] second", "[0] plain"}},
      {"debug and error pictures",
       {{"d", TVlxGeneratorLogType::ltDebug}, {"e", TVlxGeneratorLogType::ltError}},
       {"[0] <img 7>d", "[0] <img 10>e"}},
      {"the missing CHM compiler gets its link",
       {{"The required Microsoft HTML HelpWorkshop CHM compiler hasn't been found on this system. Download and "
         "install it or set its path in the options dialog.",
         TVlxGeneratorLogType::ltError}},
       {"[0] <img 10>The required Microsoft HTML HelpWorkshop CHM compiler hasn't been found on this system. Download "
        "and install it or set its path in the options dialog.",
        "[0] {Download Microsoft's HTML Help Workshop|HTMLHELPWS}"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Empties the log, so that a volatile line left by one case can't be overwritten by the first
    // line of the next.
    log.Clear();
    for (const auto& [text, type] : c.Lines) log.AddLogLine(text, type);
    EXPECT_EQ(log.Dump().split(u'\n'), c.Dump);
  }
}

TEST_F(GenerationWindow, SummaryBlocksByOutcomeAndKind) {
  TVlxGenerationLog& log = FWindow->Log();
  // Each record holds the name, the anchor number, the success flag, the file, the kind, and the
  // numbers of warnings and errors. The four cover no messages, a failure, warnings alone, and a
  // kind whose file needs a viewer.
  const std::vector<TVlxGenerationSummary> records = {
      {QStringLiteral("Quiet"), 0, true, QStringLiteral("/o/a.pdf"), QStringLiteral("pdf"), 0, 0},
      {QStringLiteral("Broken"), 1, false, QStringLiteral("/o/b.doc"), QStringLiteral("word"), 0, 2},
      {QStringLiteral("Upper"), 2, true, QStringLiteral("/o/c/index.html"), QStringLiteral("HTML"), 3, 0},
      {QStringLiteral("Help"), 3, true, QStringLiteral("/o/h.qhc"), QStringLiteral("qthelp"), 0, 0},
  };
  log.WriteGenerationSummary(records);
  // Four lines per build: table start, name with its kind's picture, counts, and result. Zero
  // counts leave the third line empty. The folder link is the file's path up to its last slash.
  // "HTML" in capitals gets the html picture 6 but the plain file link, while "qthelp" gets a
  // prefixed one.
  const QStringList expected = {
      "[1] **Summary**",
      "[2] <table>",
      "| [5] <img 3> Quiet:",
      "| [6] ",
      "[3] <img 1> {Copy path|copy:///o/a.pdf}     <img 14> {Open location|folder:///o/}     <img 11> {Open "
      "file|/o/a.pdf}",
      "[2] <table>",
      "| [5] <img 2> Broken:",
      "| [6] <img 10> {2 |anchor://1}",
      "[3] <img 10> An error occurred while generating the documentation. {See build logs above for "
      "details.|anchor://1}",
      "[2] <table>",
      "| [5] <img 6> Upper:",
      "| [6] <img 9> {3 |anchor://2}",
      "[3] <img 1> {Copy path|copy:///o/c/index.html}     <img 14> {Open location|folder:///o/c/}     <img 11> {Open "
      "file|/o/c/index.html}",
      "[2] <table>",
      "| [5] <img 15> Help:",
      "| [6] ",
      "[3] <img 1> {Copy path|copy:///o/h.qhc}     <img 14> {Open location|folder:///o/}     <img 11> {Open "
      "file|qthelp:///o/h.qhc}",
  };
  EXPECT_EQ(log.Dump().split(u'\n'), expected);
}

TEST_F(GenerationWindow, LinksLeadWhereTheirTagsSay) {
  TVlxGenerationLog& log = FWindow->Log();
  // A plain path is opened only if the file exists, so this one is really created; being empty
  // doesn't matter.
  const QString existing = FDir.filePath(QStringLiteral("out.pdf"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString bin = FDir.filePath(QStringLiteral("qtbin"));
  QDir().mkpath(bin);
  QFile viewer(bin + QStringLiteral("/assistant"));
  ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
  viewer.close();
  viewer.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  log.AddCheckpoint(QStringLiteral("First"));
  log.AddBuildHeading(QStringLiteral("First"));
  log.AddCheckpoint(QStringLiteral("Second"));
  log.AddBuildHeading(QStringLiteral("Second"));
  bool warn = true;
  // Reads the local flag by reference, so a case further down can turn the warning off without
  // setting the function again.
  log.ShowServerWarning = [&warn] { return warn; };
  const QString missingViewer = QStringLiteral(
      "QtHelp's assistant.exe program can't be found on this system. Make sure that the QtHelp "
      "generator path is correctly setup in the options dialog.");
  struct TCase {
    QString Tag;
    QStringList Calls;
    // Runs before its case, and what it changes stays for the cases after it, so the order of the
    // table matters.
    std::function<void()> Before;
  };
  // Prefixes are matched without regard to case, and an anchor that isn't a number leads to 0. For
  // warnhttp a yes serves the file and a no opens it directly; with the warning off it opens
  // without asking. The qthelp case without a viewer must stand before the one that sets the
  // viewer's folder.
  const std::vector<TCase> cases = {
      {QStringLiteral("anchor://1"), {QStringLiteral("scroll 1")}, {}},
      {QStringLiteral("ANCHOR://x"), {QStringLiteral("scroll 0")}, {}},
      {QStringLiteral("copy:///o/a.pdf"), {QStringLiteral("copy /o/a.pdf")}, {}},
      {QStringLiteral("folder:///o/"), {QStringLiteral("folder /o/")}, {}},
      {QStringLiteral("serve:///o/i.html"), {QStringLiteral("serve /o/i.html")}, {}},
      {QStringLiteral("warnhttp:///o/i.html"), {QStringLiteral("ask"), QStringLiteral("serve /o/i.html")}, {}},
      {QStringLiteral("warnhttp:///o/i.html"),
       {QStringLiteral("ask"), QStringLiteral("open /o/i.html")},
       [this] { FActions.ServeAnswer = false; }},
      {QStringLiteral("warnhttp:///o/i.html"), {QStringLiteral("open /o/i.html")}, [&warn] { warn = false; }},
      {existing, {QStringLiteral("open ") + existing}, {}},
      {QStringLiteral("/no/such.pdf"), {QStringLiteral("error File \"/no/such.pdf\" doesn't exist")}, {}},
      {QStringLiteral("qthelp:///o/h.qhc"), {QStringLiteral("error ") + missingViewer}, {}},
      {QStringLiteral("qthelp:///o/h.qhc"),
       {QStringLiteral("start assistant -collectionFile /o/h.qhc")},
       [&] { log.HelpViewerPlaces.QtBinariesFolder = bin; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag.toStdString());
    if (c.Before) c.Before();
    // Cleared after Before and ahead of the link, so the list holds the calls of this one link.
    FActions.Calls.clear();
    log.FollowLink(c.Tag);
    EXPECT_EQ(FActions.Calls, c.Calls);
  }
  FActions.Calls.clear();
  log.FollowLink(QStringLiteral("HTMLHELPWS"));
  ASSERT_EQ(FActions.Calls.size(), 1);
  // Checks the scheme alone, so the test doesn't depend on the exact address.
  EXPECT_TRUE(FActions.Calls[0].startsWith(QStringLiteral("open https://")));
}

TEST_F(GenerationWindow, ShowingABuildsTabsWritesNothingAndEachEditStoresItsKey) {
  const QString pdf = Build(QStringLiteral("Manual"), QStringLiteral("pdf"));
  FWindow->Show();
  FWindow->SetCurrentBuild(pdf);
  vlx::app::TVlxBuildMetaTabs& tabs = FWindow->Settings().MetaTabs();
  vlx::data::TVlxBuildsMeta& meta = *S().VlxBuildsMeta;
  // Selecting the build has filled the tabs by now. If loading wrote the defaults back, each build
  // merely looked at would get fixed values, and a later change of a default would no longer reach
  // it.
  for (const vlx::generation::TVlxBuildMetaKey& key : vlx::generation::BuildMetaKeys())
    EXPECT_FALSE(meta.HasItemMetaKey(pdf, QLatin1String(key.Key))) << key.Key;
  // Defaults as the table says.
  EXPECT_EQ(tabs.Int(QStringLiteral("PdfPageLayout")), 1);
  // Index 2 is the choice shown while none of the permission keys is stored. Each of these two
  // lists stands for a pair of stored booleans, as the first two cases below show for index 1.
  EXPECT_EQ(tabs.PrintingIndex(), 2);
  EXPECT_EQ(tabs.CopyingIndex(), 2);
  EXPECT_EQ(tabs.List(QStringLiteral("PdfFontEmbedExclude")),
            vlx::generation::TVlxGeneratorPdf::GetDefaultFontExclusionList());

  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    std::vector<std::pair<const char*, QString>> Stored;
  };
  // The cases share one build and run in order, so their stored values add up. A reset writes the
  // defaults as values and doesn't remove the keys, so the keys must exist after it.
  const TCase cases[] = {
      {"printing at low resolution",
       [&] { tabs.SetPrintingIndex(1); },
       {{"PdfPermPrint", "True"}, {"PdfPermHighResPrint", "False"}}},
      {"copying for screen readers only",
       [&] { tabs.SetCopyingIndex(1); },
       {{"PdfPermAccessibility", "True"}, {"PdfPermCopy", "False"}}},
      {"reset viewer settings",
       [&] {
         // Moves the settings away from their defaults first: 3 has to return to 1, and the fit
         // flag to False. Otherwise the reset could do nothing and still pass.
         tabs.SetInt(QStringLiteral("PdfPageLayout"), 3);
         tabs.SetBool(QStringLiteral("PdfFitWindow"), true);
         tabs.ResetPdfViewer();
       },
       {{"PdfPageLayout", "1"}, {"PdfPageMode", "0"}, {"PdfFitWindow", "False"}}},
      {"reset tab settings",
       [&] { tabs.ResetChmTabs(); },
       {{"WinTabNavWidth", "200"}, {"WinTabFontName", "Arial"}, {"WinTabFontSize", "8"}, {"WinTabNavVisible", "True"}}},
      {"reset size and position", [&] { tabs.ResetChmPosition(); }, {{"WinPosLeft", "-1"}, {"WinPosSave", "True"}}},
      {"reset buttons",
       [&] {
         tabs.SetText(QStringLiteral("WinHomeUrl"), QStringLiteral("http://x"));
         tabs.ResetChmButtons();
       },
       {{"WinHomeUrl", ""},
        {"WinBtnLocateVisible", "False"},
        {"WinBtnHomeVisible", "True"},
        {"WinBtnCaptionVisible", "True"}}},
      {"an empty exclusion list stays empty",
       [&] { tabs.SetList(QStringLiteral("PdfFontEmbedExclude"), {}); },
       {{"PdfFontEmbedExclude", ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Edit();
    for (const auto& [key, value] : c.Stored) {
      EXPECT_TRUE(meta.HasItemMetaKey(pdf, QLatin1String(key))) << key;
      // An empty text reads as the default given.
      const QString stored =
          meta.GetItemMetaStringValue(pdf, QLatin1String(key), value.isEmpty() ? QString() : QStringLiteral("<none>"));
      // Booleans as the data layer writes them.
      if (value == QStringLiteral("True") || value == QStringLiteral("False"))
        EXPECT_EQ(meta.GetItemMetaBoolValue(pdf, QLatin1String(key), value != QStringLiteral("True")),
                  value == QStringLiteral("True"))
            << key;
      else EXPECT_EQ(stored, value) << key;
    }
  }
  // A stored empty list is a choice of its own and must not fall back to the default exclusions,
  // which a build without the key gets. The generator has to read it the same way as the tab.
  EXPECT_TRUE(tabs.List(QStringLiteral("PdfFontEmbedExclude")).isEmpty());
  EXPECT_TRUE(vlx::generation::TVlxGeneratorPdf::FontEmbedExclusionList(&meta, pdf).isEmpty());
  // An unknown key raises, so a mistyped name can't quietly store a setting.
  EXPECT_THROW(tabs.SetBool(QStringLiteral("PdfNoSuchKey"), true), vlx::rtl::Exception);
}

TEST_F(GenerationWindow, OptionAndVariableOverridesStoreTheirValuesAndDefaultsAsNoOverride) {
  // The language list is shared by the whole program, so it is built only if nothing has filled it
  // yet.
  if (vlx::VlxLanguageList().isEmpty()) vlx::BuildLanguageList();
  const QString web = Build(QStringLiteral("Web"), QStringLiteral("html"));
  vlx::data::TVlxLibraryItems& items = *S().VlxLibraryItems;
  // Variables come from the library. This one item is what gives the tab its single override row
  // further down.
  const QString product = items.CreateItem();
  items.SetItemKind(product, vlx::data::likVariable);
  items.SetItemCaption(product, QStringLiteral("Product"));
  FWindow->Show();
  FWindow->SetCurrentBuild(web);
  vlx::app::TVlxBuildMetaTabs& tabs = FWindow->Settings().MetaTabs();
  vlx::data::TVlxBuildsMeta& meta = *S().VlxBuildsMeta;
  const QString language = QStringLiteral("ProjectSettingsOverride_language");

  ASSERT_GT(tabs.LanguageChoices().size(), 2u);
  EXPECT_EQ(tabs.LanguageChoices()[0].Caption, QStringLiteral("<use default value>"));
  EXPECT_EQ(tabs.CharsetChoices().size(), 14u);
  // Index 0 is the "use default value" entry, so a build without overrides shows it.
  EXPECT_EQ(tabs.Overrides().Language, 0);
  tabs.SetLanguage(1);
  EXPECT_EQ(meta.GetItemMetaIntValue(web, language, 0), tabs.LanguageChoices()[1].Value.toInt());
  tabs.SetLanguage(0);
  // Going back to the default stores -1 and keeps the key. Reading with 0 as the default tells a
  // stored -1 from a missing value.
  EXPECT_EQ(meta.GetItemMetaIntValue(web, language, 0), -1);
  tabs.SetCharset(static_cast<int>(tabs.CharsetChoices().size()) - 1);
  tabs.SetOverrideText(QStringLiteral("caption"), QStringLiteral("Web edition"));
  // An empty override is stored as an empty text under an existing key.
  tabs.SetOverrideText(QStringLiteral("comment"), QString());
  EXPECT_EQ(meta.GetItemMetaStringValue(web, QStringLiteral("ProjectSettingsOverride_caption"), {}),
            QStringLiteral("Web edition"));
  EXPECT_TRUE(meta.HasItemMetaKey(web, QStringLiteral("ProjectSettingsOverride_comment")));
  EXPECT_TRUE(meta.GetItemMetaStringValue(web, QStringLiteral("ProjectSettingsOverride_comment"), {}).isEmpty());
  // Reads the build again from its stored values, so the checks below prove the way to the store
  // and back and not just what the tabs still held in memory.
  tabs.Load(web);
  EXPECT_EQ(tabs.Overrides().Title, QStringLiteral("Web edition"));
  EXPECT_EQ(tabs.Overrides().Charset, static_cast<int>(tabs.CharsetChoices().size()) - 1);
  tabs.ResetOverrides();
  EXPECT_TRUE(tabs.Overrides().Title.isEmpty());
  EXPECT_EQ(tabs.Overrides().Charset, 0);

  // The date and time formats through the dialog in override mode.
  tabs.EditDateTimeFormats = [](QStringList& aFormats) {
    EXPECT_EQ(aFormats.size(), 11);
    aFormats[10] = QStringLiteral("yyyy!");
    return true;
  };
  EXPECT_TRUE(tabs.CustomizeDateTimeFormats());
  EXPECT_EQ(meta.GetItemMetaStringValue(web, QStringLiteral("DateTimeOverride_YearLong"), {}), QStringLiteral("yyyy!"));

  ASSERT_EQ(tabs.VariableRows().size(), 1u);
  EXPECT_EQ(tabs.VariableRows()[0].Shown(), QStringLiteral("<use default value>"));
  EXPECT_TRUE(tabs.VariableRows()[0].Grey());
  tabs.SetVariableOverride(0, QStringLiteral("Pro"));
  // The key is built from the variable's item id and not its caption, so renaming the variable
  // keeps the override.
  EXPECT_EQ(meta.GetItemMetaStringValue(web, QStringLiteral("VarOverride_") + product, {}), QStringLiteral("Pro"));
  EXPECT_FALSE(tabs.VariableRows()[0].Grey());
  // An empty text means no override for a variable, so the row shows the default wording again and
  // an empty value can't be forced this way.
  tabs.SetVariableOverride(0, QString());
  EXPECT_TRUE(meta.GetItemMetaStringValue(web, QStringLiteral("VarOverride_") + product, {}).isEmpty());
  EXPECT_EQ(tabs.VariableRows()[0].Shown(), QStringLiteral("<use default value>"));
}

TEST_F(GenerationWindow, TemplateSettingsRowsByKindAndLanguage) {
  const QString folder = FDir.filePath(QStringLiteral("templates/html/styled"));
  QDir().mkpath(folder);
  QFile info(folder + QStringLiteral("/template.info"));
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  // One variable per kind, plus an unknown kind at the end. A setting's id is what follows "var_",
  // such as "aatitle" for the first.
  info.write(
      "[config]\nname=Styled\n"
      "[var_aatitle]\nname=Title\nname.de=Titel\nkind=string\ndefault=Hello\ndescription=The title\n"
      "[var_abwide]\nname=Wide\nkind=BOOL\ndefault=1\ndescription=Full width\n"
      "[var_accolor]\nname=Colour\nkind=color\ndefault=#FF0000\n"
      "[var_adsorted]\nname=Sorted\nkind=enum\nvalues=b|a|c\ndefault=b\n"
      "[var_aeasis]\nname=As is\nkind=enum\nvalues=b|a|c\nextra=notsorted\ndefault=b\n"
      "[var_aflogo]\nname=Logo\nkind=libpicture\n"
      "[var_agodd]\nname=Odd\nkind=slider\n");
  // Closed first so that the text is on disk when the template list is read again; the list was
  // created in SetUp, before this folder existed.
  info.close();
  FTemplates->UpdateTemplateList();
  const QString web = Build(QStringLiteral("Web"), QStringLiteral("html"), true, QStringLiteral("Styled"));
  vlx::data::TVlxLibraryItems& items = *S().VlxLibraryItems;
  const QString logo = items.CreateItem();
  items.SetItemKind(logo, vlx::data::likPicture);
  items.SetItemCaption(logo, QStringLiteral("Logo picture"));
  FWindow->Show();
  vlx::app::TVlxBuildMetaTabs& tabs = FWindow->Settings().MetaTabs();
  // Set before the build is selected, because selecting it fills the rows with their captions.
  // With this language the title's "name.de" text, "Titel", is used instead of "Title".
  tabs.LanguageId = 7;
  FWindow->SetCurrentBuild(web);
  EXPECT_TRUE(FWindow->Settings().TabVisible(vlx::app::stTemplateSettings));
  std::map<QString, vlx::app::TVlxTemplateSettingRow> rows;
  for (const auto& row : tabs.TemplateRows()) rows[row.Id] = row;
  // A variable of an unknown kind gets no row and doesn't disturb the others.
  EXPECT_EQ(rows.count(QStringLiteral("agodd")), 0u);
  EXPECT_EQ(rows[QStringLiteral("aatitle")].Caption, QStringLiteral("Titel"));
  EXPECT_EQ(rows[QStringLiteral("aatitle")].Value, QStringLiteral("Hello"));
  EXPECT_EQ(rows[QStringLiteral("aatitle")].Description, QStringLiteral("The title (default: Hello)"));
  // The default "1" is shown as "True" in the value and as "checked" in the description, and the
  // kind "BOOL" is recognised in capitals.
  EXPECT_EQ(rows[QStringLiteral("abwide")].Value, QStringLiteral("True"));
  EXPECT_EQ(rows[QStringLiteral("abwide")].Description, QStringLiteral("Full width (default: checked)"));
  // The colour's bytes change order: #FF0000 has red first, while the value keeps red in the
  // lowest byte, 0x0000FF, so the row holds the text "255".
  EXPECT_EQ(rows[QStringLiteral("accolor")].Value, QString::number(0x0000FF));
  // Enum values are sorted, b|a|c becoming a, b, c, unless the variable says "notsorted", as the
  // next one does.
  EXPECT_EQ(rows[QStringLiteral("adsorted")].Items, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(rows[QStringLiteral("aeasis")].Items, (QStringList{"b", "a", "c"}));
  // The list of pictures starts with an empty entry, which allows choosing none.
  EXPECT_EQ(rows[QStringLiteral("aflogo")].Items, (QStringList{"", "Logo picture"}));
  // Nothing stored by showing them; a picture stored by its id, shown by its caption.
  EXPECT_FALSE(S().VlxBuildsMeta->HasItemMetaKey(web, QStringLiteral("aatitle")));
  // SetTemplateSetting takes a row number, so the logo's row is looked up by its id and the test
  // doesn't rely on the order of the rows.
  int logoRow = -1;
  for (size_t i = 0; i < tabs.TemplateRows().size(); ++i)
    if (tabs.TemplateRows()[i].Id == QStringLiteral("aflogo")) logoRow = static_cast<int>(i);
  tabs.SetTemplateSetting(logoRow, QStringLiteral("Logo picture"));
  EXPECT_EQ(S().VlxBuildsMeta->GetItemMetaStringValue(web, QStringLiteral("aflogo"), {}), logo);
  // Loading again turns the stored id back into the caption, which proves the translation in both
  // directions.
  tabs.Load(web);
  EXPECT_EQ(tabs.TemplateRows()[logoRow].Value, QStringLiteral("Logo picture"));
}

}  // namespace
