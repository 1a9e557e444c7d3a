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

vlx::test::TIsolatedHome IsolatedHome;

class ProjectTagsStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSession = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_EQ(vlx::data::RunDataSession().VlxProjects->NewProject(FDir.filePath(QStringLiteral("tags.vlx"))).size(),
              32);
  }
  void TearDown() override { FSession.reset(); }
  static dataset::TMemDataTable* Api(const char* aName) {
    return vlx::data::RunDataSession().modDataConnection->GetAPITable(QStringLiteral("tbl_") + QLatin1String(aName));
  }
  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FSession;
};

TEST_F(ProjectTagsStatusTest, FirstBuildWindowFlagsAndName) {
  const QString first = vlx::data::RunDataSession().VlxBuilds->GetBuildFirst();
  EXPECT_EQ(vlx::data::RunDataSession().VlxBuildsMetaEx->GetChmButtonVisibilityHex(first), "0x304E");
  EXPECT_EQ(vlx::data::RunDataSession().VlxBuildsMetaEx->GetChmNavigationPaneStyleHex(first), "0x61520");
  EXPECT_EQ(vlx::data::RunDataSession().VlxBuilds->GetBuildName(first), "Build chm documentation");
}

TEST_F(ProjectTagsStatusTest, TagsAndInclusionByTags) {
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->GetTagCount(true), 8);
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->CreateTag("  Beta  "), "Beta");
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->CreateTag("HTML"), "");
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->CreateTag("Gamma"), "Gamma");
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->GetTagCount(true), 10);
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->GetTagCount(false), 2);

  const QString topic = vlx::data::RunDataSession().VlxTopics->CreateTopic();
  ASSERT_FALSE(topic.isEmpty());
  ASSERT_TRUE(vlx::data::RunDataSession().VlxTopicsTags->AssociateTopicWithTag(topic, "pdf"));
  const QString chm = vlx::data::RunDataSession().VlxBuilds->GetBuildFirstOfKind("chm");
  ASSERT_TRUE(vlx::data::RunDataSession().VlxBuildsTags->AssociateBuildWithTag(chm, "PDF"));
  int included = 0;
  for (const TVlxBuildInfo& build : vlx::data::RunDataSession().VlxBuilds->GetBuildList()) {
    const bool expected = build.Kind == "pdf" || build.Id == chm;
    EXPECT_EQ(vlx::data::RunDataSession().VlxBuildsTagsEx->IsTopicIncludedInBuild(topic, build.Id), expected)
        << qPrintable(build.Kind);
    included += expected;
  }
  EXPECT_GE(included, 2);
}

TEST_F(ProjectTagsStatusTest, DefaultStatusesAndInclusionByStatus) {
  QStringList captions;
  for (const TVlxStatusInfo& s : vlx::data::RunDataSession().VlxStatus->GetStatusList()) captions << s.Caption;
  EXPECT_EQ(captions.size(), 4);
  EXPECT_TRUE(captions.contains("Complete"));
  EXPECT_EQ(vlx::data::RunDataSession().VlxStatus->GetStatusByCaption("complete"), QString::fromUtf16(DefaultStatusId));
  const QString review = vlx::data::RunDataSession().VlxStatus->GetStatusByCaption("Needs Review");
  ASSERT_FALSE(review.isEmpty());

  const QString plain = vlx::data::RunDataSession().VlxTopics->CreateTopic();
  const QString reviewed = vlx::data::RunDataSession().VlxTopics->CreateTopic();
  vlx::data::RunDataSession().VlxTopics->SetTopicStatusId(reviewed, review);
  const QString build = vlx::data::RunDataSession().VlxBuilds->GetBuildFirst();
  EXPECT_TRUE(vlx::data::RunDataSession().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  ASSERT_TRUE(vlx::data::RunDataSession().VlxBuildsStatus->AssociateBuildWithStatus(build, review));
  EXPECT_FALSE(vlx::data::RunDataSession().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  EXPECT_TRUE(vlx::data::RunDataSession().VlxBuildsStatusEx->IsTopicIncludedInBuild(reviewed, build));

  // The default status is refused by the client rule and stays; deleting another removes links.
  EXPECT_FALSE(vlx::data::RunDataSession().VlxStatus->DeleteStatus(QString::fromUtf16(DefaultStatusId)));
  EXPECT_TRUE(vlx::data::RunDataSession().VlxStatus->DeleteStatus(review));
  EXPECT_TRUE(vlx::data::RunDataSession().VlxBuildsStatus->GetStatusAssociatedWithBuild(build).isEmpty());
  EXPECT_TRUE(vlx::data::RunDataSession().VlxBuildsStatusEx->IsTopicIncludedInBuild(plain, build));
  vlx::data::RunDataSession().VlxStatus->DeleteAllStatus();
  EXPECT_EQ(vlx::data::RunDataSession().VlxStatus->GetStatusCount(), 1);
}

TEST_F(ProjectTagsStatusTest, OverridesOverTheProjectSettingsSurviveASave) {
  vlx::data::RunDataSession().VlxProjects->SetProjectAuthor("Ann Writer");
  vlx::data::RunDataSession().VlxProjects->SetProjectTitle("The Guide");
  const QString build = vlx::data::RunDataSession().VlxBuilds->GetBuildFirst();
  TVlxProjectSettings overrides;
  overrides.Language = -1;
  overrides.Charset = -1;
  overrides.Author = "Bob Editor";
  vlx::data::RunDataSession().VlxBuildsMetaEx->SetProjectSettingsOverrides(build, overrides);
  vlx::data::RunDataSession().VlxTags->CreateTag("Beta");
  vlx::data::RunDataSession().VlxProjects->SaveProject();
  const QString file = vlx::data::RunDataSession().VlxProjects->GetProjectName();
  vlx::data::RunDataSession().VlxProjects->CloseProject();
  ASSERT_FALSE(vlx::data::RunDataSession().VlxProjects->OpenProject(file, false).isEmpty());

  const TVlxProjectSettings used =
      vlx::data::RunDataSession().VlxBuildsMetaEx->GetProjectSettingsOverrides(build, true);
  EXPECT_EQ(used.Author, "Bob Editor");
  EXPECT_EQ(used.Title, "The Guide");
  EXPECT_EQ(used.Language, vlx::data::RunDataSession().VlxProjectsEx->GetProjectSettings().Language);
  EXPECT_EQ(vlx::data::RunDataSession().VlxTags->GetTagListCustom(), QStringList{"Beta"});
}

}  // namespace
