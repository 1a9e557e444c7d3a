// The build job without a window or a command line: the selection, the overrides seen by the
// generators and put back afterwards, the lines and progress a view gets, failure and cancel.
#include "app/build_job.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/builds/func_builds.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "generation/generation_session.h"
#include "generation/generator_base.h"
#include "generation/generator_info.h"
#include "generation/templates.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"
#include "tests/generation/generation_context.h"

namespace {

using vlx::app::TVlxBuildJob;
using vlx::data::TVlxBuildInfo;
using vlx::generation::TVlxGeneratorLogType;

// Lives at namespace scope, so one instance is built before the first test runs and serves the
// whole test program, not a single fixture.
vlx::test::TIsolatedHome IsolatedHome;

// What a generator saw of the project while it ran.
struct TSeen {
  // DoCompile fills this struct by position, so the order of the fields matters. Swapping two
  // QString fields here would still compile and would silently mix up, say, the template and the
  // product.
  QString Build, FileName, Template, Product, Edition;
  QStringList Statuses, Tags;
};

// Records what the project holds for its build, reports two progress counts and one warning,
// and fails for the builds named in Failing.
class TRecordingGenerator : public vlx::generation::TVlxGeneratorBase {
 public:
  // Keeps a reference to the caller's vector, which must outlive the generator, but its own copy
  // of the failing names. Several generators of one run can so append to the same record.
  TRecordingGenerator(std::vector<TSeen>& aSeen, const QStringList& aFailing)
      : TVlxGeneratorBase(vlx::generation::TestGenerationContext()), FSeen(aSeen), FFailing(aFailing) {}
  // Matches the kind that Build() gives the builds and the html folder that SetUp makes for the
  // templates.
  QString Kind() const override { return QStringLiteral("html"); }

 protected:
  // Reads the values through the scope while the job is running, so the record shows the
  // overridden values and not those before or after the run. The returned bool is what makes the
  // build a success or a failure.
  bool DoCompile() override {
    vlx::data::TVlxProjectScope& s = Scope();
    const QString id = GeneratorInfo().CurrentBuildId();
    TSeen seen{s.Builds().GetBuildName(id),
               FileName(),
               s.Builds().GetBuildTemplate(id),
               Variable(QStringLiteral("Product")),
               Variable(QStringLiteral("Edition")),
               s.BuildsStatus().GetStatusAssociatedWithBuild(id),
               s.BuildsTags().GetTagsAssociatedWithBuild(id)};
    // The two counts reach the view as "progress Topics 1/2" and "progress Topics 2/2", which the
    // first test looks for in that order.
    Progress(QStringLiteral("Topics"), 1, 2);
    Progress(QStringLiteral("Topics"), 2, 2);
    // Logged before the result is decided, so a failing build also carries its "checked" warning.
    // The test relies on that for Manual.
    Log(QStringLiteral("checked ") + seen.Build, TVlxGeneratorLogType::ltWarning);
    // Pushed before the return so that a failed build is counted too: with Manual failing, FSeen
    // still holds two entries.
    FSeen.push_back(seen);
    return !FFailing.contains(seen.Build);
  }

 private:
  QString Variable(const QString& aName) {
    for (const auto& info : Scope().LibraryItems().GetItemList({vlx::data::likVariable}))
      if (info.Caption == aName) return Scope().LibraryItems().GetItemContentAsText(info.Id);
    return QStringLiteral("<none>");
  }
  std::vector<TSeen>& FSeen;
  QStringList FFailing;
};

// Gives each log type the word that starts its line in the recording view. Types without a case of
// their own become "other" and so cannot pass for one of the three expected words.
QString TypeName(TVlxGeneratorLogType aType) {
  switch (aType) {
    case TVlxGeneratorLogType::ltInfo: return QStringLiteral("info");
    case TVlxGeneratorLogType::ltWarning: return QStringLiteral("warning");
    case TVlxGeneratorLogType::ltError: return QStringLiteral("error");
    default: return QStringLiteral("other");
  }
}

// Turns progress, build starts and log lines into text in one shared list, so that a test can
// check the order between the different callbacks and not only within one of them.
class TRecordingView : public vlx::app::IVlxBuildJobView {
 public:
  void Progress(const QString& aPhase, int aDone, int aTotal) override {
    Lines << QStringLiteral("progress %1 %2/%3").arg(aPhase).arg(aDone).arg(aTotal);
  }
  // A negative CancelAfter never cancels. With 0 the answer is true before any build has started,
  // and with 1 it turns true as soon as the first build is announced, while that build is still to
  // run.
  bool CancelRequested() const override { return CancelAfter >= 0 && Started >= CancelAfter; }
  void BuildStarting(const TVlxBuildInfo& aBuild) override {
    // Counts the announced builds, not the finished ones; CancelRequested compares against this
    // number.
    ++Started;
    Lines << QStringLiteral("start ") + aBuild.Name;
  }
  void Log(const QString& aText, TVlxGeneratorLogType aType) override {
    Lines << TypeName(aType) + u' ' + aText;
  }
  QStringList Lines;
  int Started = 0;
  int CancelAfter = -1;
};

class BuildJob : public ::testing::Test {
 protected:
  // Builds a project with two html templates and three builds. The values are chosen so that an
  // override always differs from what the project holds, which makes both the override and its
  // undoing visible.
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(S().VlxProjects->NewProject(FDir.filePath(QStringLiteral("job.vlx"))).isEmpty());
    // Each template is a folder with a template.info file. There is a "default" and a "plain" one,
    // but none called "Missing", which the first test uses to provoke the fallback.
    for (const char* name : {"default", "plain"}) {
      const QString folder = FDir.filePath(QStringLiteral("templates/html/") + QLatin1String(name));
      QDir().mkpath(folder);
      QFile info(folder + QStringLiteral("/template.info"));
      ASSERT_TRUE(info.open(QIODevice::WriteOnly));
      info.write("[config]\nname=" + QByteArray(name) + "\n");
    }
    const QString root = FDir.filePath(QStringLiteral("templates/"));
    // The lambda keeps its own copy of the root path, so it stays valid after SetUp returns.
    FTemplates = std::make_unique<vlx::generation::TVlxTemplates>(
        vlx::generation::TVlxTemplateFolders{[root] { return root; }, nullptr});
    // The session's generation part gets a plain pointer while the fixture keeps the ownership.
    // TearDown has to clear it again before the templates go.
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = FTemplates.get();
    // Removes whatever builds the new project came with, so that the expected counts and the list
    // of build names depend only on the three builds made below.
    for (const TVlxBuildInfo& build : S().VlxBuilds->GetBuildList()) S().VlxBuilds->DeleteBuild(build.Id);
    // The order of creation is relied on: the tests expect Web to run before Manual, and the
    // warning lists "Web", "Manual", "Draft".
    FWeb = Build(QStringLiteral("Web"), QStringLiteral("plain"));
    FManual = Build(QStringLiteral("Manual"), QString());
    Build(QStringLiteral("Draft"), QString());
    vlx::data::TVlxLibraryItems& items = *S().VlxLibraryItems;
    // Product exists with the content "Old", while no Edition variable is made. An override of the
    // first must change and restore a value; one of the second must add a variable and take it
    // away again.
    const QString product = items.CreateItem();
    items.SetItemKind(product, vlx::data::likVariable);
    items.SetItemCaption(product, QStringLiteral("Product"));
    items.SetItemContentFromText(product, QStringLiteral("Old"));
    FReviewed = S().VlxStatus->CreateStatus();
    FFinal = S().VlxStatus->CreateStatus();
    // Manual starts with FReviewed, so an override with FFinal shows whether the status is
    // replaced or merely added.
    S().VlxBuildsStatus->AssociateBuildWithStatus(FManual, FReviewed);
    S().VlxTags->CreateTag(QStringLiteral("internal"));
    S().VlxTags->CreateTag(QStringLiteral("public"));
    // Web starts with the tag "internal"; the override later asks for "public" alone.
    S().VlxBuildsTags->AssociateBuildWithTag(FWeb, QStringLiteral("internal"));
  }
  // Clears the pointer before the session is reset. FTemplates itself is a member and is destroyed
  // only after this method, so the pointer never refers to a dead object.
  void TearDown() override {
    vlx::generation::GenerationPartOf(vlx::data::RunDataSession()).VlxTemplates = nullptr;
    FData.reset();
  }
  vlx::data::TVlxDataSession& S() const { return FData->Session(); }
  QString Out(const QString& aName) const { return FDir.filePath(QStringLiteral("out/") + aName); }
  // Makes an html build whose output comes from its name in lower case: "Web" gets
  // out/web/index.html. An empty template name leaves the choice to the job.
  QString Build(const QString& aName, const QString& aTemplate) {
    const QString id = S().VlxBuilds->CreateBuild();
    S().VlxBuilds->SetBuildName(id, aName);
    S().VlxBuilds->SetBuildKind(id, QStringLiteral("html"));
    S().VlxBuilds->SetBuildTemplate(id, aTemplate);
    S().VlxBuilds->SetBuildOutput(id, Out(aName.toLower() + QStringLiteral("/index.html")));
    return id;
  }
  // The factory captures the fixture and writes to its FSeen, so a job must not outlive the test.
  // The failing names are copied into the lambda.
  std::unique_ptr<TVlxBuildJob> Job(const QStringList& aFailing = {}) {
    auto job = std::make_unique<TVlxBuildJob>(S(), FTemplates.get());
    job->MakeGenerator = [this, aFailing](const TVlxBuildInfo&) {
      return std::make_unique<TRecordingGenerator>(FSeen, aFailing);
    };
    return job;
  }
  // The project's values the overrides reach, to compare before and after a run.
  QStringList Values() const {
    // Four entries for each of Web and Manual, then one for each variable. An Edition variable
    // left behind by a run would make the list longer, so comparing two lists catches additions as
    // well as changed values. Draft is not covered.
    QStringList values;
    for (const QString& id : {FWeb, FManual})
      values << S().VlxBuilds->GetBuildOutput(id) << S().VlxBuilds->GetBuildTemplate(id)
             << S().VlxBuildsStatus->GetStatusAssociatedWithBuild(id).join(u',')
             << S().VlxBuildsTags->GetTagsAssociatedWithBuild(id).join(u',');
    for (const auto& info : S().VlxLibraryItems->GetItemList({vlx::data::likVariable}))
      values << info.Caption + u'=' + S().VlxLibraryItems->GetItemContentAsText(info.Id);
    return values;
  }

  // Declared first and therefore destroyed last, after the session that keeps its project file in
  // this folder.
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<vlx::generation::TVlxTemplates> FTemplates;
  std::vector<TSeen> FSeen;
  QString FWeb, FManual, FReviewed, FFinal;
};

TEST_F(BuildJob, TwoBuildsRunWithTheOverridesOfTheRunAndTheProjectGetsItsValuesBack) {
  const QStringList before = Values();
  std::unique_ptr<TVlxBuildJob> job = Job({QStringLiteral("Manual")});
  // The lower-case "draft" must still exclude the build "Draft". "Nope" matches nothing and must
  // lead to a warning, not stop the run.
  job->Except = {QStringLiteral("draft"), QStringLiteral("Nope")};
  // The key "web" reaches the build "Web" although the case differs. The unknown "Nope" here adds
  // nothing to the exact list of warnings checked below.
  job->Overrides.Outputs = {{QStringLiteral("web"), Out(QStringLiteral("elsewhere/web.html"))},
                            {QStringLiteral("Nope"), Out(QStringLiteral("x.html"))}};
  job->Overrides.Templates = {{QStringLiteral("Manual"), QStringLiteral("Missing")}};
  job->Overrides.Variables = {{QStringLiteral("Product"), QStringLiteral("New")},
                              {QStringLiteral("Edition"), QStringLiteral("Pro")}};
  job->Overrides.Statuses = {{QStringLiteral("Manual"), {FFinal}}};
  job->Overrides.Tags = {{QStringLiteral("Web"), {QStringLiteral("public")}}};
  TRecordingView view;

  // One failed build is enough to make the run false, but it does not undo the success recorded
  // for the other.
  EXPECT_FALSE(job->Run(view));

  // An ASSERT, because the references below index the vector and would be invalid with fewer
  // entries.
  ASSERT_EQ(FSeen.size(), 2u) << view.Lines.join(u'\n').toStdString();
  const TSeen& web = FSeen[0];
  const TSeen& manual = FSeen[1];
  EXPECT_EQ(web.Build, QStringLiteral("Web"));
  EXPECT_EQ(web.FileName, Out(QStringLiteral("elsewhere/web.html")));
  EXPECT_EQ(web.Tags, QStringList{QStringLiteral("public")});
  EXPECT_EQ(manual.Build, QStringLiteral("Manual"));
  // The project reports the overriding name even though no such template exists; the fallback
  // shows in the warnings instead.
  EXPECT_EQ(manual.Template, QStringLiteral("Missing"));
  EXPECT_EQ(manual.Statuses, QStringList{FFinal});
  for (const TSeen& seen : FSeen) {
    EXPECT_EQ(seen.Product, QStringLiteral("New"));
    EXPECT_EQ(seen.Edition, QStringLiteral("Pro"));
  }
  // Holds although Manual failed, so the values are put back after a failure too.
  EXPECT_EQ(Values(), before);

  const QString missing = QStringLiteral("No html template is named \"Missing\": the default html template is used.");
  const QString failed = QStringLiteral("[X] An error occurred while generating the documentation.");
  ASSERT_EQ(job->Results().size(), 2u);
  EXPECT_TRUE(job->Results()[0].Succeeded);
  EXPECT_EQ(job->Results()[0].FileName, web.FileName);
  // The pipeline's own warnings come with the generator's.
  EXPECT_TRUE(job->Results()[0].Warnings.contains(QStringLiteral("checked Web")));
  EXPECT_FALSE(job->Results()[0].Warnings.contains(missing));
  EXPECT_TRUE(job->Results()[0].Errors.isEmpty());
  EXPECT_FALSE(job->Results()[1].Succeeded);
  // Checked as the first warning: the template is looked up before the generator gets to log its
  // own "checked Manual".
  EXPECT_EQ(job->Results()[1].Warnings.first(), missing);
  EXPECT_TRUE(job->Results()[1].Warnings.contains(QStringLiteral("checked Manual")));
  EXPECT_EQ(job->Results()[1].Errors, QStringList{failed});
  // The whole list is compared, so an extra warning for the run would fail here. Warnings about a
  // single build belong to its result and not to this list.
  EXPECT_EQ(job->Warnings(), (QStringList{QStringLiteral("The project has no build named \"Nope\" (option except)."),
                                          QStringLiteral("The project's builds: \"Web\", \"Manual\", \"Draft\"")}));
  EXPECT_FALSE(job->Cancelled());

  const QStringList webLines = {QStringLiteral("start Web"),
                                QStringLiteral("info [Generating \"Web\"]"),
                                QStringLiteral("progress Topics 1/2"),
                                QStringLiteral("progress Topics 2/2"),
                                QStringLiteral("warning checked Web"),
                                QStringLiteral("info Generation successful: ") + web.FileName};
  const qsizetype start = view.Lines.indexOf(QStringLiteral("start Web"));
  ASSERT_GE(start, 0) << view.Lines.join(u'\n').toStdString();
  // The generator's own lines (the pipeline's) may come between; the job's keep their order.
  QStringList ours;
  // Other "start" lines are kept on purpose. If Manual started before Web had finished, its line
  // would land among the first six and break the comparison.
  for (const QString& line : view.Lines.mid(start))
    if (webLines.contains(line) || line.startsWith(QStringLiteral("start "))) ours << line;
  EXPECT_EQ(ours.mid(0, webLines.size()), webLines);
  EXPECT_TRUE(view.Lines.contains(QStringLiteral("error ") + failed));
}

// Three ways to end early: a selection that matches nothing, a cancel during the first build, and
// a cancel before it.
TEST_F(BuildJob, NoSelectionAndACancelRunNoFurtherBuildAndPutTheValuesBack) {
  struct TCase {
    QStringList Only;
    int CancelAfter;
    int Ran;
    const char* Warning;
  };
  // In the second case Web's start raises the count to 1, so a cancel is requested while Web runs.
  // Web still finishes and is counted, and Manual never starts: Ran is 1. In the third case 0 >= 0
  // holds at once, so nothing runs.
  const TCase cases[] = {
      {{QStringLiteral("Nope")}, -1, 0, "No valid build to generate."},
      {{}, 1, 1, nullptr},
      {{}, 0, 0, nullptr},
  };
  for (const TCase& c : cases) {
    FSeen.clear();
    // The cases share one project, so each takes its own baseline. A value not restored by one
    // case shows in that case and not in the next.
    const QStringList before = Values();
    std::unique_ptr<TVlxBuildJob> job = Job();
    job->Only = c.Only;
    job->Overrides.Outputs = {{QStringLiteral("Web"), Out(QStringLiteral("other.html"))}};
    job->Overrides.Variables = {{QStringLiteral("Edition"), QStringLiteral("Pro")}};
    TRecordingView view;
    view.CancelAfter = c.CancelAfter;
    EXPECT_FALSE(job->Run(view));
    EXPECT_EQ(int(job->Results().size()), c.Ran);
    EXPECT_EQ(int(FSeen.size()), c.Ran);
    // An empty selection is a failure but not a cancel, so only the last two cases report one.
    EXPECT_EQ(job->Cancelled(), c.CancelAfter >= 0);
    if (c.Warning) EXPECT_TRUE(job->Warnings().contains(QString::fromLatin1(c.Warning)));
    EXPECT_EQ(Values(), before);
  }
}

// Manual has an empty template name, which selects a template without any warning, unlike the name
// "Missing" in the first test.
TEST_F(BuildJob, EveryBuildSucceedingIsASuccess) {
  std::unique_ptr<TVlxBuildJob> job = Job();
  job->Only = {QStringLiteral("Web"), QStringLiteral("Manual")};
  TRecordingView view;
  EXPECT_TRUE(job->Run(view)) << view.Lines.join(u'\n').toStdString();
  ASSERT_EQ(job->Results().size(), 2u);
  EXPECT_TRUE(job->Warnings().isEmpty());
}

}  // namespace
