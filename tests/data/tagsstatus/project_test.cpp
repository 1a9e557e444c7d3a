// Tags, statuses and build meta in a new project made by the real server library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/builds/func_builds.h"
#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "platform/di/container.h"
#include "services/events.h"
#include "services/user_notification.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

using namespace vlx;
using namespace vlx::data;

namespace {

// Global, so it is in place before the first SetUp opens a session and stays for all the tests.
vlx::test::TIsolatedHome IsolatedHome;

class ProjectTagsStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    // NewProject returns a text of 32 characters on success; any other length stops SetUp, and the
    // test body is then not run.
    ASSERT_EQ(Session().VlxProjects->NewProject(FDir.filePath(QStringLiteral("tags.vlx"))).size(), 32);
  }
  void TearDown() override { FSession.reset(); }
  dataset::TMemDataTable* Api(const char* aName) {
    return Session().modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }
  // Declared before the session and therefore removed after it, when the project file is no longer
  // in use.
  QTemporaryDir FDir;
  // The session the fixture's data client lives in.
  data::TVlxDataSession& Session() const { return FSession->Session(); }
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
};

TEST_F(ProjectTagsStatusTest, FirstBuildWindowFlagsAndName) {
  const QString first = Session().VlxBuilds->GetBuildFirst();
  // The first build of a new project gives the same two values as a build without window keys in
  // BuildsMetaTest.
  EXPECT_EQ(Session().VlxBuildsMetaEx->GetChmButtonVisibilityHex(first), "0x304E");
  EXPECT_EQ(Session().VlxBuildsMetaEx->GetChmNavigationPaneStyleHex(first), "0x61520");
  EXPECT_EQ(Session().VlxBuilds->GetBuildName(first), "Build chm documentation");
}

TEST_F(ProjectTagsStatusTest, TagsAndInclusionByTags) {
  EXPECT_EQ(Session().VlxTags->GetTagCount(true), 8);
  // The name is trimmed before it is stored, and the stored form is returned.
  EXPECT_EQ(Session().VlxTags->CreateTag("  Beta  "), "Beta");
  // An empty result means that no tag was made: of the three calls two succeed, so the full count
  // goes from 8 to 10 and the count without system tags is 2.
  EXPECT_EQ(Session().VlxTags->CreateTag("HTML"), "");
  EXPECT_EQ(Session().VlxTags->CreateTag("Gamma"), "Gamma");
  EXPECT_EQ(Session().VlxTags->GetTagCount(true), 10);
  EXPECT_EQ(Session().VlxTags->GetTagCount(false), 2);

  const QString topic = Session().VlxTopics->CreateTopic();
  ASSERT_FALSE(topic.isEmpty());
  // Linked here as "pdf" and to the build below as "PDF"; the topic must still be included, so the
  // case of a tag does not matter.
  ASSERT_TRUE(Session().VlxTopicsTags->AssociateTopicWithTag(topic, "pdf"));
  const QString chm = Session().VlxBuilds->GetBuildFirstOfKind("chm");
  ASSERT_TRUE(Session().VlxBuildsTags->AssociateBuildWithTag(chm, "PDF"));
  int included = 0;
  for (const TVlxBuildInfo& build : Session().VlxBuilds->GetBuildList()) {
    // A build of kind pdf takes the topic without being linked to the tag, while the chm build
    // takes it because of the link just made. The other builds must leave it out.
    const bool expected = build.Kind == "pdf" || build.Id == chm;
    EXPECT_EQ(Session().VlxBuildsTagsEx->IsTopicIncludedInBuild(topic, build.Id), expected) << qPrintable(build.Kind);
    included += expected;
  }
  // Guards the loop: with an empty build list it would pass without checking anything. The pdf
  // build and the linked chm build make two.
  EXPECT_GE(included, 2);
}

TEST_F(ProjectTagsStatusTest, DefaultStatusesAndInclusionByStatus) {
  QStringList captions;
  for (const TVlxStatusInfo& s : Session().VlxStatus->GetStatusList()) captions << s.Caption;
  EXPECT_EQ(captions.size(), 4);
  EXPECT_TRUE(captions.contains("Complete"));
  // The caption is looked up in lower case, so the search ignores case.
  EXPECT_EQ(Session().VlxStatus->GetStatusByCaption("complete"), QString::fromUtf16(DefaultStatusId));
  const QString review = Session().VlxStatus->GetStatusByCaption("Needs Review");
  ASSERT_FALSE(review.isEmpty());

  const QString plain = Session().VlxTopics->CreateTopic();
  const QString reviewed = Session().VlxTopics->CreateTopic();
  Session().VlxTopics->SetTopicStatusId(reviewed, review);
  const QString build = Session().VlxBuilds->GetBuildFirst();
  // A build linked to no status takes topics of any status. Once it is linked to one, it takes the
  // topics with that status alone, so plain drops out and reviewed stays.
  EXPECT_TRUE(Session().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  ASSERT_TRUE(Session().VlxBuildsStatus->AssociateBuildWithStatus(build, review));
  EXPECT_FALSE(Session().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  EXPECT_TRUE(Session().VlxBuildsStatusEx->IsTopicIncludedInBuild(reviewed, build));

  // The default status is refused by the client rule and stays; deleting another removes links.
  EXPECT_FALSE(Session().VlxStatus->DeleteStatus(QString::fromUtf16(DefaultStatusId)));
  EXPECT_TRUE(Session().VlxStatus->DeleteStatus(review));
  EXPECT_TRUE(Session().VlxBuildsStatus->GetStatusAssociatedWithBuild(build).isEmpty());
  // With the link gone the build has no status left, so it is open to plain again.
  EXPECT_TRUE(Session().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  Session().VlxStatus->DeleteAllStatus();
  // The default status survives this call as well, which leaves one.
  EXPECT_EQ(Session().VlxStatus->GetStatusCount(), 1);
}

TEST_F(ProjectTagsStatusTest, OverridesOverTheProjectSettingsSurviveASave) {
  Session().VlxProjects->SetProjectAuthor("Ann Writer");
  Session().VlxProjects->SetProjectTitle("The Guide");
  const QString build = Session().VlxBuilds->GetBuildFirst();
  TVlxProjectSettings overrides;
  // Set to -1 so that neither number counts as an override and both come from the project.
  overrides.Language = -1;
  overrides.Charset = -1;
  overrides.Author = "Bob Editor";
  Session().VlxBuildsMetaEx->SetProjectSettingsOverrides(build, overrides);
  Session().VlxTags->CreateTag("Beta");
  Session().VlxProjects->SaveProject();
  // Read before CloseProject, because the path is needed to open the same file again.
  const QString file = Session().VlxProjects->GetProjectName();
  Session().VlxProjects->CloseProject();
  ASSERT_FALSE(Session().VlxProjects->OpenProject(file, false).isEmpty());

  // With true the project's settings fill what the build does not override: the author is the
  // build's, while the title, left empty in the override, is the project's.
  const TVlxProjectSettings used = Session().VlxBuildsMetaEx->GetProjectSettingsOverrides(build, true);
  EXPECT_EQ(used.Author, "Bob Editor");
  EXPECT_EQ(used.Title, "The Guide");
  EXPECT_EQ(used.Language, Session().VlxProjectsEx->GetProjectSettings().Language);
  // The list of custom tags leaves out the system tags, so the one made before saving stands
  // alone.
  EXPECT_EQ(Session().VlxTags->GetTagListCustom(), QStringList{"Beta"});
}

}  // namespace
