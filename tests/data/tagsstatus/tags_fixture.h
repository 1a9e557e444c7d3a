// The tables of tags, links, builds, statuses and topics with the global objects over their
// clones, as the start-up loader makes them.
#pragma once

#include "data/builds/func_builds.h"
#include "data/cli_globals.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {

inline const QString RootTopic = QString::fromUtf16(RootTopicId);
inline const QString CompleteStatus = QString::fromUtf16(DefaultStatusId);
inline const QString ReviewStatus = QStringLiteral("5AB0E0A5A2B74E8D9A1F6A33F2F0C0B1");

class TTagsStatusTest : public TFuncTest {
 protected:
  void SetUp() override {
    TFuncTest::SetUp();
    Builds.Add({{"idbuilds", "BCHM"}, {"order", "0"}, {"kind", "chm"}});
    Builds.Add({{"idbuilds", "BPDF"}, {"order", "1"}, {"kind", "pdf"}});
    Builds.Add({{"idbuilds", "BHTML"}, {"order", "2"}, {"kind", "html"}});
    Topics.Add({{"idtopics", RootTopic}, {"caption", "Project"}});
    Topics.Add({{"idtopics", "T1"}, {"idparent", RootTopic}, {"caption", "One"}});
    Topics.Add({{"idtopics", "T2"}, {"idparent", RootTopic}, {"caption", "Two"}});
    Status.Add({{"idstatus", CompleteStatus}, {"caption", "Complete"}, {"order", "0"}, {"color", "65280"}});
    Status.Add({{"idstatus", ReviewStatus}, {"caption", "Needs Review"}, {"order", "1"}, {"color", "255"}});
    VlxTags = &TagsObject;
    VlxTopicsTags = &TopicsTagsObject;
    VlxBuildsTags = &BuildsTagsObject;
    VlxBuildsTagsEx = &BuildsTagsExObject;
    VlxBuilds = &BuildsObject;
    VlxTopics = &TopicsObject;
    VlxStatus = &StatusObject;
    VlxBuildsStatus = &BuildsStatusObject;
    VlxBuildsStatusEx = &BuildsStatusExObject;
  }
  void TearDown() override {
    VlxTags = nullptr;
    VlxTopicsTags = nullptr;
    VlxBuildsTags = nullptr;
    VlxBuildsTagsEx = nullptr;
    VlxBuilds = nullptr;
    VlxTopics = nullptr;
    VlxStatus = nullptr;
    VlxBuildsStatus = nullptr;
    VlxBuildsStatusEx = nullptr;
  }

  TTestTable Tags{QStringLiteral("tags")};
  TTestTable TopicsTags{QStringLiteral("topics_tags")};
  TTestTable BuildsTags{QStringLiteral("builds_tags")};
  TTestTable Builds{QStringLiteral("builds")};
  TTestTable Topics{QStringLiteral("topics")};
  TTestTable Status{QStringLiteral("status")};
  TTestTable BuildsStatus{QStringLiteral("builds_status")};
  TVlxTags TagsObject{Tags.Clone.get()};
  TVlxTopicsTags TopicsTagsObject{TopicsTags.Clone.get()};
  TVlxBuildsTags BuildsTagsObject{BuildsTags.Clone.get()};
  TVlxBuildsTagsEx BuildsTagsExObject;
  TVlxBuilds BuildsObject{Builds.Clone.get()};
  TVlxTopics TopicsObject{Topics.Clone.get()};
  TVlxStatus StatusObject{Status.Clone.get()};
  TVlxBuildsStatus BuildsStatusObject{BuildsStatus.Clone.get()};
  TVlxBuildsStatusEx BuildsStatusExObject;
};

}  // namespace vlx::data::test
