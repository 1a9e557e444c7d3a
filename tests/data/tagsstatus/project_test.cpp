// Tags, statuses and build meta in a new project made by the real server library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/builds/func_builds.h"
#include "data/cli_globals.h"
#include "data/connection/data_connection.h"
#include "data/projects/func_projects.h"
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

vlx::test::TIsolatedHome IsolatedHome;

class ProjectTagsStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_EQ(VlxProjects->NewProject(FDir.filePath(QStringLiteral("tags.vlx"))).size(), 32);
  }
  void TearDown() override { FSession.reset(); }
  static dataset::TMemDataTable* Api(const char* aName) {
    return modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
};

TEST_F(ProjectTagsStatusTest, FirstBuildWindowFlagsAndName) {
  const QString first = VlxBuilds->GetBuildFirst();
  EXPECT_EQ(VlxBuildsMetaEx->GetChmButtonVisibilityHex(first), "0x304E");
  EXPECT_EQ(VlxBuildsMetaEx->GetChmNavigationPaneStyleHex(first), "0x61520");
  EXPECT_EQ(VlxBuilds->GetBuildName(first), "Build chm documentation");
}

TEST_F(ProjectTagsStatusTest, TagsAndInclusionByTags) {
  EXPECT_EQ(VlxTags->GetTagCount(true), 8);
  EXPECT_EQ(VlxTags->CreateTag("  Beta  "), "Beta");
  EXPECT_EQ(VlxTags->CreateTag("HTML"), "");
  EXPECT_EQ(VlxTags->CreateTag("Gamma"), "Gamma");
  EXPECT_EQ(VlxTags->GetTagCount(true), 10);
  EXPECT_EQ(VlxTags->GetTagCount(false), 2);

  const QString topic = VlxTopics->CreateTopic();
  ASSERT_FALSE(topic.isEmpty());
  ASSERT_TRUE(VlxTopicsTags->AssociateTopicWithTag(topic, "pdf"));
  const QString chm = VlxBuilds->GetBuildFirstOfKind("chm");
  ASSERT_TRUE(VlxBuildsTags->AssociateBuildWithTag(chm, "PDF"));
  int included = 0;
  for (const TVlxBuildInfo& build : VlxBuilds->GetBuildList()) {
    const bool expected = build.Kind == "pdf" || build.Id == chm;
    EXPECT_EQ(VlxBuildsTagsEx->IsTopicIncludedInBuild(topic, build.Id), expected) << qPrintable(build.Kind);
    included += expected;
  }
  EXPECT_GE(included, 2);
}

TEST_F(ProjectTagsStatusTest, DefaultStatusesAndInclusionByStatus) {
  QStringList captions;
  for (const TVlxStatusInfo& s : VlxStatus->GetStatusList()) captions << s.Caption;
  EXPECT_EQ(captions.size(), 4);
  EXPECT_TRUE(captions.contains("Complete"));
  EXPECT_EQ(VlxStatus->GetStatusByCaption("complete"), QString::fromUtf16(DefaultStatusId));
  const QString review = VlxStatus->GetStatusByCaption("Needs Review");
  ASSERT_FALSE(review.isEmpty());

  const QString plain = VlxTopics->CreateTopic();
  const QString reviewed = VlxTopics->CreateTopic();
  VlxTopics->SetTopicStatusId(reviewed, review);
  const QString build = VlxBuilds->GetBuildFirst();
  EXPECT_TRUE(VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  ASSERT_TRUE(VlxBuildsStatus->AssociateBuildWithStatus(build, review));
  EXPECT_FALSE(VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  EXPECT_TRUE(VlxBuildsStatusEx->IsTopicIncludedInBuild(reviewed, build));

  // The default status is refused by the client rule and stays; deleting another removes links.
  EXPECT_FALSE(VlxStatus->DeleteStatus(QString::fromUtf16(DefaultStatusId)));
  EXPECT_TRUE(VlxStatus->DeleteStatus(review));
  EXPECT_TRUE(VlxBuildsStatus->GetStatusAssociatedWithBuild(build).isEmpty());
  EXPECT_TRUE(VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  VlxStatus->DeleteAllStatus();
  EXPECT_EQ(VlxStatus->GetStatusCount(), 1);
}

TEST_F(ProjectTagsStatusTest, OverridesOverTheProjectSettingsSurviveASave) {
  VlxProjects->SetProjectAuthor("Ann Writer");
  VlxProjects->SetProjectTitle("The Guide");
  const QString build = VlxBuilds->GetBuildFirst();
  TVlxProjectSettings overrides;
  overrides.Language = -1;
  overrides.Charset = -1;
  overrides.Author = "Bob Editor";
  VlxBuildsMetaEx->SetProjectSettingsOverrides(build, overrides);
  VlxTags->CreateTag("Beta");
  VlxProjects->SaveProject();
  const QString file = VlxProjects->GetProjectName();
  VlxProjects->CloseProject();
  ASSERT_FALSE(VlxProjects->OpenProject(file, false).isEmpty());

  const TVlxProjectSettings used = VlxBuildsMetaEx->GetProjectSettingsOverrides(build, true);
  EXPECT_EQ(used.Author, "Bob Editor");
  EXPECT_EQ(used.Title, "The Guide");
  EXPECT_EQ(used.Language, VlxProjectsEx->GetProjectSettings().Language);
  EXPECT_EQ(VlxTags->GetTagListCustom(), QStringList{"Beta"});
}

}  // namespace
