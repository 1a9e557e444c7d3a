// The tables of tags, links, builds, statuses and topics with the run session's objects over their
// clones, as the start-up loader makes them.
#pragma once

#include "data/builds/func_builds.h"
#include "data/session/data_session.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_topics.h"
#include "tests/data/func/fixture.h"

namespace vlx::data::test {

// Reads up to the terminating zero, as no length is passed. Being inline, the strings are shared
// by all sources that include this header.
inline const QString RootTopic = QString::fromUtf16(RootTopicId);
inline const QString CompleteStatus = QString::fromUtf16(DefaultStatusId);
inline const QString ReviewStatus = QStringLiteral("5AB0E0A5A2B74E8D9A1F6A33F2F0C0B1");

// Holds one set of tables and the objects working on them, fills in a small project and publishes
// the objects in the run session for the length of a test.
class TTagsStatusTest : public TFuncTest {
 protected:
  void SetUp() override {
    TFuncTest::SetUp();
    // Three builds of different kinds, so that a tag such as "pdf" can match one build by its kind
    // alone.
    Builds.Add({{"idbuilds", "BCHM"}, {"order", "0"}, {"kind", "chm"}});
    Builds.Add({{"idbuilds", "BPDF"}, {"order", "1"}, {"kind", "pdf"}});
    Builds.Add({{"idbuilds", "BHTML"}, {"order", "2"}, {"kind", "html"}});
    Topics.Add({{"idtopics", RootTopic}, {"caption", "Project"}});
    // T1 and T2 start without tags or status; a test that needs them sets them itself.
    Topics.Add({{"idtopics", "T1"}, {"idparent", RootTopic}, {"caption", "One"}});
    Topics.Add({{"idtopics", "T2"}, {"idparent", RootTopic}, {"caption", "Two"}});
    Status.Add({{"idstatus", CompleteStatus}, {"caption", "Complete"}, {"order", "0"}, {"color", "65280"}});
    Status.Add({{"idstatus", ReviewStatus}, {"caption", "Needs Review"}, {"order", "1"}, {"color", "255"}});
    // The two Ex objects are constructed with the session alone and get no table of their own, so
    // the session must know the other objects before a test uses them.
    vlx::data::RunDataSession().VlxTags = &TagsObject;
    vlx::data::RunDataSession().VlxTopicsTags = &TopicsTagsObject;
    vlx::data::RunDataSession().VlxBuildsTags = &BuildsTagsObject;
    vlx::data::RunDataSession().VlxBuildsTagsEx = &BuildsTagsExObject;
    vlx::data::RunDataSession().VlxBuilds = &BuildsObject;
    vlx::data::RunDataSession().VlxTopics = &TopicsObject;
    vlx::data::RunDataSession().VlxStatus = &StatusObject;
    vlx::data::RunDataSession().VlxBuildsStatus = &BuildsStatusObject;
    vlx::data::RunDataSession().VlxBuildsStatusEx = &BuildsStatusExObject;
  }
  // The session outlives the fixture, and each test gets a new fixture. Every pointer set in SetUp
  // is cleared here, or it would point to a destroyed member. A pointer added there needs its line
  // here.
  void TearDown() override {
    vlx::data::RunDataSession().VlxTags = nullptr;
    vlx::data::RunDataSession().VlxTopicsTags = nullptr;
    vlx::data::RunDataSession().VlxBuildsTags = nullptr;
    vlx::data::RunDataSession().VlxBuildsTagsEx = nullptr;
    vlx::data::RunDataSession().VlxBuilds = nullptr;
    vlx::data::RunDataSession().VlxTopics = nullptr;
    vlx::data::RunDataSession().VlxStatus = nullptr;
    vlx::data::RunDataSession().VlxBuildsStatus = nullptr;
    vlx::data::RunDataSession().VlxBuildsStatusEx = nullptr;
  }

  // The tables must stay declared above the objects. Members are constructed in declaration order
  // and the objects take raw pointers to the clones, which the tables own; destruction runs in
  // reverse, so the objects go first.
  TTestTable Tags{QStringLiteral("tags")};
  TTestTable TopicsTags{QStringLiteral("topics_tags")};
  TTestTable BuildsTags{QStringLiteral("builds_tags")};
  TTestTable Builds{QStringLiteral("builds")};
  TTestTable Topics{QStringLiteral("topics")};
  TTestTable Status{QStringLiteral("status")};
  TTestTable BuildsStatus{QStringLiteral("builds_status")};
  TVlxTags TagsObject{vlx::data::RunDataSession(), Tags.Clone.get()};
  TVlxTopicsTags TopicsTagsObject{vlx::data::RunDataSession(), TopicsTags.Clone.get()};
  TVlxBuildsTags BuildsTagsObject{vlx::data::RunDataSession(), BuildsTags.Clone.get()};
  TVlxBuildsTagsEx BuildsTagsExObject{vlx::data::RunDataSession()};
  TVlxBuilds BuildsObject{vlx::data::RunDataSession(), Builds.Clone.get()};
  TVlxTopics TopicsObject{vlx::data::RunDataSession(), Topics.Clone.get()};
  TVlxStatus StatusObject{vlx::data::RunDataSession(), Status.Clone.get()};
  TVlxBuildsStatus BuildsStatusObject{vlx::data::RunDataSession(), BuildsStatus.Clone.get()};
  TVlxBuildsStatusEx BuildsStatusExObject{vlx::data::RunDataSession()};
};

}  // namespace vlx::data::test
