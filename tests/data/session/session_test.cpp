/*
 * Checks how a data session makes, hands out and frees its business objects. Two tables of
 * lambdas, MadeObjects and ScopeObjects, read the session members afresh on each call, so the same
 * list serves while the objects exist and after they are gone. The tests share the process-wide
 * session from RunDataSession, either through a TTestDataSession block or by calling the create
 * and free steps themselves. Those steps nest: the connection is created before the objects and
 * freed after them. Each test has to leave the shared session without objects, because the next
 * one may start by expecting none.
 */
#include "data/session/data_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/builds/func_builds.h"
#include "data/connection/data_connection.h"
#include "data/library/func_library_items.h"
#include "data/library/func_library_items_cache.h"
#include "data/library/func_library_items_ex.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/styles/func_styles.h"
#include "data/tagsstatus/func_builds_meta.h"
#include "data/tagsstatus/func_builds_status.h"
#include "data/tagsstatus/func_status.h"
#include "data/tagsstatus/func_tags.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_content.h"
#include "data/topics/func_topics_ex.h"
#include "data/topics/func_topics_fast.h"
#include "data/topics/func_topics_keywords.h"
#include "data/topics/func_topics_meta.h"
#include "data/topics/func_topics_properties.h"
#include "tests/data/func/fixture.h"
#include "tests/support/fake_running_generator.h"
#include "tests/support/run/data_session.h"

namespace vlx::data::test {
namespace {

// Each business object of a session with the client table its clone belongs to.
struct TMadeObject {
  // Printed with a failed check, since the lambda itself cannot tell which member it read.
  const char* Member;
  // Returns the member as a pointer to the common base, which is what lets objects of different
  // classes sit in one list and be asked for their session and table.
  std::function<const TVlxFuncBase*(const TVlxDataSession&)> Object;
  // Name passed to GetAPITable; several objects may give the same one, as VlxTopics and
  // VlxTopicsContent both give "tbl_topics".
  const char* Table;
};

// The list is built on the first call and shared afterwards. It holds no object pointers, just the
// lambdas that fetch them, so it stays valid when the session frees its objects. A new business
// object with a table needs a row here to be covered by the test below.
const std::vector<TMadeObject>& MadeObjects() {
  static const std::vector<TMadeObject> objects = {
      {"VlxMeta", [](const TVlxDataSession& s) { return s.VlxMeta; }, "tbl_vlxmeta"},
      {"VlxProjects", [](const TVlxDataSession& s) { return s.VlxProjects; }, "tbl_projects"},
      {"VlxProjectsEx", [](const TVlxDataSession& s) { return s.VlxProjectsEx; }, "tbl_projects"},
      {"VlxProjectsMeta", [](const TVlxDataSession& s) { return s.VlxProjectsMeta; }, "tbl_projectsmeta"},
      {"VlxProjectsMetaEx", [](const TVlxDataSession& s) { return s.VlxProjectsMetaEx; }, "tbl_projectsmeta"},
      {"VlxBuilds", [](const TVlxDataSession& s) { return s.VlxBuilds; }, "tbl_builds"},
      {"VlxBuildsEx", [](const TVlxDataSession& s) { return s.VlxBuildsEx; }, "tbl_builds"},
      {"VlxBuildsMeta", [](const TVlxDataSession& s) { return s.VlxBuildsMeta; }, "tbl_buildsmeta"},
      {"VlxBuildsMetaEx", [](const TVlxDataSession& s) { return s.VlxBuildsMetaEx; }, "tbl_buildsmeta"},
      {"VlxBuildsStatus", [](const TVlxDataSession& s) { return s.VlxBuildsStatus; }, "tbl_builds_status"},
      {"VlxBuildsTags", [](const TVlxDataSession& s) { return s.VlxBuildsTags; }, "tbl_builds_tags"},
      {"VlxTopics", [](const TVlxDataSession& s) { return s.VlxTopics; }, "tbl_topics"},
      {"VlxTopicsEx", [](const TVlxDataSession& s) { return s.VlxTopicsEx; }, "tbl_topics"},
      {"VlxTopicsContent", [](const TVlxDataSession& s) { return s.VlxTopicsContent; }, "tbl_topics"},
      {"VlxTopics_Fast", [](const TVlxDataSession& s) { return s.VlxTopics_Fast; }, "tbl_topics"},
      {"VlxTopicsMeta", [](const TVlxDataSession& s) { return s.VlxTopicsMeta; }, "tbl_topicsmeta"},
      {"VlxTopicsProperties", [](const TVlxDataSession& s) { return s.VlxTopicsProperties; }, "tbl_topicsproperties"},
      {"VlxTopicsTags", [](const TVlxDataSession& s) { return s.VlxTopicsTags; }, "tbl_topics_tags"},
      {"VlxKeywords", [](const TVlxDataSession& s) { return s.VlxKeywords; }, "tbl_keywords"},
      {"VlxTopicsKeywords", [](const TVlxDataSession& s) { return s.VlxTopicsKeywords; }, "tbl_topics_keywords"},
      {"VlxLibraryItems", [](const TVlxDataSession& s) { return s.VlxLibraryItems; }, "tbl_libraryitems"},
      {"VlxLibraryItemsEx", [](const TVlxDataSession& s) { return s.VlxLibraryItemsEx; }, "tbl_libraryitems"},
      {"VlxLibraryItemsCache", [](const TVlxDataSession& s) { return s.VlxLibraryItemsCache; }, "tbl_libraryitems"},
      {"VlxLibraryItemsMeta", [](const TVlxDataSession& s) { return s.VlxLibraryItemsMeta; }, "tbl_libraryitemsmeta"},
      {"VlxStatus", [](const TVlxDataSession& s) { return s.VlxStatus; }, "tbl_status"},
      {"VlxTags", [](const TVlxDataSession& s) { return s.VlxTags; }, "tbl_tags"},
  };
  return objects;
}

// The objects without a table of their own.
std::vector<const void*> TablelessObjects(const TVlxDataSession& s) {
  // Copies the pointers as they are at this moment, so it must be called again after the objects
  // are freed. They become const void* because the callers just compare them with null.
  return {s.VlxStyles, s.VlxBuildsStatusEx, s.VlxBuildsTagsEx, s.VlxStatusCache};
}

TEST(DataSession, MakesEveryObjectOverItsOwnApiCloneAndFreesThemAll) {
  // Declared outside the block so that the session can still be examined once run has been
  // destroyed.
  TVlxDataSession* session = nullptr;
  {
    vlx::test::TTestDataSession run;
    session = &run.Session();
    EXPECT_EQ(session, &RunDataSession());
    ASSERT_NE(session->modDataConnection, nullptr);
    for (const TMadeObject& made : MadeObjects()) {
      const TVlxFuncBase* object = made.Object(*session);
      // An assertion that ends the test, since the next two checks dereference the object.
      ASSERT_NE(object, nullptr) << made.Member;
      EXPECT_EQ(&object->Session(), session) << made.Member;
      // Compares addresses: the object must work on the very table the connection returns for that
      // name, not on another table with equal content.
      EXPECT_EQ(object->DataTable(), session->modDataConnection->GetAPITable(QString::fromLatin1(made.Table)))
          << made.Member;
    }
    for (const void* object : TablelessObjects(*session)) EXPECT_NE(object, nullptr);
    EXPECT_TRUE(session->VlxTopicBuildRules.Version);
  }
  // The session outlives the run's objects; every reference is null again.
  EXPECT_EQ(session->modDataConnection, nullptr);
  // The same lambdas now read the members after the run has ended, so a reference that was freed
  // but not set to null shows up here by its name.
  for (const TMadeObject& made : MadeObjects()) EXPECT_EQ(made.Object(*session), nullptr) << made.Member;
  for (const void* object : TablelessObjects(*session)) EXPECT_EQ(object, nullptr);
}

// The callback given to CreateDataObjects runs after the build objects are made and before the
// topic objects. In FreeDataObjects it runs after the build objects are gone and while the topic
// objects still exist, so freeing does not simply reverse the order of making.
TEST(DataSession, TheObjectsBetweenTheBuildsAndTheTopicsAreMadeAndFreedAtTheirPlace) {
  TVlxDataSession& session = RunDataSession();
  session.CreateDataConnection(QStringLiteral(VLX_TEST_SERVER_LIBRARY));
  // Both flags start at the opposite of what is expected, so a callback that is never called fails
  // the checks as well.
  bool builds = false, topics = true;
  session.CreateDataObjects([&] {
    builds = session.VlxBuildsTagsEx != nullptr;
    topics = session.VlxTopics != nullptr;
  });
  EXPECT_TRUE(builds);
  EXPECT_FALSE(topics);
  // The flags still hold true and false from the first callback, and the values expected now are
  // again the opposite, so this callback too must really run.
  session.FreeDataObjects([&] {
    builds = session.VlxBuilds != nullptr;
    topics = session.VlxTopics != nullptr;
  });
  EXPECT_FALSE(builds);
  EXPECT_TRUE(topics);
  // The connection goes last, because the objects work on tables that belong to it.
  session.FreeDataConnection();
  EXPECT_EQ(session.VlxTopics, nullptr);
}

// What a project scope hands out, beside the session member it is.
struct TScopeObject {
  // Names the pair in a failure message.
  const char* Name;
  // The scope gives out references, so each lambda takes the address and returns it as const
  // void*. That puts objects of unrelated types, the connection among them, into one list where a
  // pair is compared by address.
  std::function<const void*(const TVlxProjectScope&)> FromScope;
  std::function<const void*(const TVlxDataSession&)> FromSession;
};

// Pairs each accessor of the scope with the session member it must return. The names differ mostly
// by the Vlx prefix, but not throughout: Connection stands for modDataConnection and TopicsFast
// for VlxTopics_Fast.
const std::vector<TScopeObject>& ScopeObjects() {
  static const std::vector<TScopeObject> objects = {
      {"Connection", [](const TVlxProjectScope& p) -> const void* { return &p.Connection(); },
       [](const TVlxDataSession& s) -> const void* { return s.modDataConnection; }},
      {"Meta", [](const TVlxProjectScope& p) -> const void* { return &p.Meta(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxMeta; }},
      {"Projects", [](const TVlxProjectScope& p) -> const void* { return &p.Projects(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxProjects; }},
      {"ProjectsEx", [](const TVlxProjectScope& p) -> const void* { return &p.ProjectsEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxProjectsEx; }},
      {"ProjectsMeta", [](const TVlxProjectScope& p) -> const void* { return &p.ProjectsMeta(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxProjectsMeta; }},
      {"ProjectsMetaEx", [](const TVlxProjectScope& p) -> const void* { return &p.ProjectsMetaEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxProjectsMetaEx; }},
      {"Topics", [](const TVlxProjectScope& p) -> const void* { return &p.Topics(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopics; }},
      {"TopicsEx", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsEx; }},
      {"TopicsContent", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsContent(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsContent; }},
      {"TopicsFast", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsFast(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopics_Fast; }},
      {"TopicsMeta", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsMeta(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsMeta; }},
      {"TopicsProperties", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsProperties(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsProperties; }},
      {"TopicsTags", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsTags(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsTags; }},
      {"Keywords", [](const TVlxProjectScope& p) -> const void* { return &p.Keywords(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxKeywords; }},
      {"TopicsKeywords", [](const TVlxProjectScope& p) -> const void* { return &p.TopicsKeywords(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTopicsKeywords; }},
      {"LibraryItems", [](const TVlxProjectScope& p) -> const void* { return &p.LibraryItems(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxLibraryItems; }},
      {"LibraryItemsEx", [](const TVlxProjectScope& p) -> const void* { return &p.LibraryItemsEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxLibraryItemsEx; }},
      {"LibraryItemsCache", [](const TVlxProjectScope& p) -> const void* { return &p.LibraryItemsCache(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxLibraryItemsCache; }},
      {"LibraryItemsMeta", [](const TVlxProjectScope& p) -> const void* { return &p.LibraryItemsMeta(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxLibraryItemsMeta; }},
      {"Builds", [](const TVlxProjectScope& p) -> const void* { return &p.Builds(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuilds; }},
      {"BuildsEx", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsEx; }},
      {"BuildsMeta", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsMeta(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsMeta; }},
      {"BuildsMetaEx", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsMetaEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsMetaEx; }},
      {"BuildsStatus", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsStatus(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsStatus; }},
      {"BuildsStatusEx", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsStatusEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsStatusEx; }},
      {"BuildsTags", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsTags(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsTags; }},
      {"BuildsTagsEx", [](const TVlxProjectScope& p) -> const void* { return &p.BuildsTagsEx(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxBuildsTagsEx; }},
      {"Status", [](const TVlxProjectScope& p) -> const void* { return &p.Status(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxStatus; }},
      {"StatusCache", [](const TVlxProjectScope& p) -> const void* { return &p.StatusCache(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxStatusCache; }},
      {"Tags", [](const TVlxProjectScope& p) -> const void* { return &p.Tags(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxTags; }},
      {"Styles", [](const TVlxProjectScope& p) -> const void* { return &p.Styles(); },
       [](const TVlxDataSession& s) -> const void* { return s.VlxStyles; }},
  };
  return objects;
}

// Walks the shared session through its states: no objects, a full run, no objects again, then the
// moments in the middle of making and freeing.
TEST(DataSession, TheProjectScopeIsThereExactlyWhileTheObjectsAre) {
  TVlxDataSession& session = RunDataSession();
  // Checks both ways of asking for a scope without a project: FindProjectScope answers null, while
  // ProjectScope throws. ADD_FAILURE is reached when nothing is thrown, and an exception of
  // another type leaves the lambda and fails the test.
  const auto refused = [&session] {
    EXPECT_EQ(session.FindProjectScope(), nullptr);
    try {
      session.ProjectScope();
      ADD_FAILURE() << "no refusal without a project";
    } catch (const EVlxNoProjectError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("No project is open"));
    }
  };
  refused();
  {
    vlx::test::TTestDataSession run;
    // The reference is used inside this block alone, since the scope goes away with the run's
    // objects.
    TVlxProjectScope& scope = session.ProjectScope();
    EXPECT_EQ(session.FindProjectScope(), &scope);
    EXPECT_EQ(&scope.Session(), &session);
    for (const TScopeObject& object : ScopeObjects()) {
      // Tested before the scope is asked, so that the comparison below has a real object to match
      // and the accessor is not called for a missing one.
      ASSERT_NE(object.FromSession(session), nullptr) << object.Name;
      EXPECT_EQ(object.FromScope(scope), object.FromSession(session)) << object.Name;
    }
  }
  refused();

  // Not there while the objects are being made or freed.
  session.CreateDataConnection(QStringLiteral(VLX_TEST_SERVER_LIBRARY));
  // Starts as true, so the first check passes only if the callback ran and found no scope. The
  // scope therefore appears after all the objects are made, not with the first of them.
  bool between = true;
  session.CreateDataObjects([&] { between = session.FindProjectScope() != nullptr; });
  EXPECT_FALSE(between);
  session.FreeDataObjects([&] { between = session.FindProjectScope() != nullptr; });
  EXPECT_FALSE(between);
  session.FreeDataConnection();
  refused();
}

// An object works through the session it was made for, never through the run's.
class DataSessionObjects : public TFuncTest {
 protected:
  // The test points this member at a local object. The run session outlives the test, so the
  // pointer is cleared here, which happens even when an assertion has failed.
  void TearDown() override { RunDataSession().VlxTags = nullptr; }
  TTestTable Tags{QStringLiteral("tags")};
};

TEST_F(DataSessionObjects, ReachOnlyTheirOwnSession) {
  // A tags object over the fixture's own table, set on the run session by hand in place of one
  // made by CreateDataObjects.
  TVlxTags runTags(RunDataSession(), Tags.Clone.get());
  runTags.CreateTag(QStringLiteral("Beta"));
  RunDataSession().VlxTags = &runTags;
  // A second session that is given no tags object, so it has no way of its own to reach "Beta".
  TVlxDataSession other;
  QStringList own, others;
  // The same call is made through both sessions; the session passed to the constructor is the one
  // difference between them.
  TVlxBuildsTagsEx(RunDataSession()).ConditionReset(&own);
  TVlxBuildsTagsEx(other).ConditionReset(&others);
  EXPECT_TRUE(own.contains(QStringLiteral("Beta"), Qt::CaseInsensitive));
  EXPECT_FALSE(others.contains(QStringLiteral("Beta"), Qt::CaseInsensitive));
  // Equality with the system tags says more than the missing "Beta": the other session still
  // yields its full basic list and nothing from the run's table.
  EXPECT_EQ(others, TagList(SystemTags()));
}

// Uses a session of its own next to the run's, to show that the topic callback and the running
// generator are kept per session and not per process.
TEST(DataSession, CurrentTopicProjectIdAndRunningGeneratorAreTheSessions) {
  TVlxDataSession session;
  EXPECT_EQ(session.CurrentProjectId(), QString());
  EXPECT_EQ(session.GetUICurrentTopic(), QString());
  // Without this callback the current topic is empty; once set, it supplies the answer for this
  // session alone, as the check on the run session shows.
  session.VlxUIGetCurrentTopic = [] { return QStringLiteral("T7"); };
  EXPECT_EQ(session.GetUICurrentTopic(), QStringLiteral("T7"));
  EXPECT_EQ(RunDataSession().GetUICurrentTopic(), QString());

  vlx::test::TFakeRunningGenerator outer, inner;
  {
    // The scopes nest like a stack: each one puts its generator in place and its destructor brings
    // back the previous one. The answers therefore go inner, outer, null, and a scope has to end
    // before the one around it.
    TVlxRunningGeneratorScope first(session, &outer);
    {
      TVlxRunningGeneratorScope second(session, &inner);
      EXPECT_EQ(session.RunningGenerator(), &inner);
    }
    EXPECT_EQ(session.RunningGenerator(), &outer);
    EXPECT_EQ(RunDataSession().RunningGenerator(), nullptr);
  }
  EXPECT_EQ(session.RunningGenerator(), nullptr);
}

}  // namespace
}  // namespace vlx::data::test
