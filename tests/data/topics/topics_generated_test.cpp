// Generated topics per build: the visibility rule, the parent test, the build rules through their
// hooks, navigation and positions among generated topics, and the help-id operations.
#include "data/session/data_session.h"
#include "data/topics/func_topics_ex.h"
#include "tests/data/topics/topics_fixture.h"

namespace vlx::data::test {
namespace {

// Checks which topics count as generated in a build, and how lists, navigation and positions
// behave once the others are left out. The tests build one small tree through the designed table,
// change it through TopicsObject or the table itself, and put their questions to Ex, which works
// over the same API clone. The build id hook and the build rules live on the shared run session
// rather than in the fixture, so TearDown has to reset them.
QStringList GeneratedIds(const TVlxTopicsInfoArray& aList) {
  QStringList ids;
  for (const TVlxTopicsInfo& info : aList) ids << info.Id;
  return ids;
}

// root
//   A (visible)
//     A1 (hidden in the table of contents)
//     A2 (visible)
//   H (not generated)
//     H1 (visible)
//   B (null visibility)
class TopicsGeneratedTest : public TTopicsTest {
 protected:
  void SetUp() override {
    TTopicsTest::SetUp();
    // The root gets visibility 2, the value that keeps H out, so the tests show that the root and
    // its children are generated in spite of it.
    Add(Root, RootParent, -9999, 2);
    Add(QStringLiteral("A"), Root, 0, 0, QStringLiteral("A"));
    Add(QStringLiteral("A1"), QStringLiteral("A"), 0, 1, QStringLiteral("Intro"));
    Add(QStringLiteral("A2"), QStringLiteral("A"), 1, 0);
    Add(QStringLiteral("H"), Root, 1, 2);
    Add(QStringLiteral("H1"), QStringLiteral("H"), 0, 0);
    // With the visibility argument left out, Add stores null, which must count as visible.
    Add(QStringLiteral("B"), Root, 2);
  }
  // The rules set by a test capture its local variables by reference. Left on the session, they
  // would be called in a later test after those variables are gone.
  void TearDown() override {
    vlx::data::RunDataSession().VlxCurrentBuildIdHook = nullptr;
    vlx::data::RunDataSession().VlxTopicBuildRules = TVlxTopicBuildRules();
    TTopicsTest::TearDown();
  }
  TVlxTopicsEx Ex{vlx::data::RunDataSession(), Topics.Clone.get()};
};

// Visibility 1 drops the topic only when hidden ones are excluded. Null and 0 keep it in both
// questions, and 2, -1 and 3 drop it in both.
TEST_F(TopicsGeneratedTest, VisibilityRule) {
  struct TCase {
    int Visibility;
    bool Generated, GeneratedWithoutHidden;
  } cases[] = {{TTopicsTest::kNull, true, true},
               {0, true, true},
               {1, true, false},
               {2, false, false},
               {-1, false, false},
               {3, false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Visibility);
    if (c.Visibility == kNull) {
      // SetTopicVisibility takes a number, and -1000 means null only to the fixture's Add, so the
      // null case clears the field in the designed table.
      ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {dataset::TValue("B")}));
      Topics.Source->Edit();
      Topics.Source->FieldByName(QStringLiteral("visibility")).Clear();
      Topics.Source->Post();
    } else {
      TopicsObject.SetTopicVisibility(QStringLiteral("B"), c.Visibility);
    }
    EXPECT_EQ(Ex.GetTopicIsGenerated(QStringLiteral("B"), false, false), c.Generated);
    EXPECT_EQ(Ex.GetTopicIsGenerated(QStringLiteral("B"), true, true), c.GeneratedWithoutHidden);
  }
  // The root whatever its visibility, and ids that are no rows.
  EXPECT_TRUE(Ex.GetTopicIsGenerated(Root, true, true));
  // An id without a row counts as generated even with both exclusions asked for.
  EXPECT_TRUE(Ex.GetTopicIsGenerated(QStringLiteral("nope"), true, true));
}

TEST_F(TopicsGeneratedTest, AChildOfANotGeneratedParent) {
  // H1 is visible itself; only the third argument, which also asks about the parent, makes H's
  // visibility of 2 count against it.
  EXPECT_TRUE(Ex.GetTopicIsGenerated(QStringLiteral("H1"), false, false));
  EXPECT_FALSE(Ex.GetTopicIsGenerated(QStringLiteral("H1"), false, true));
  // The first argument leaves out hidden topics and the second adds the root. H1 is missing from
  // both lists, so a list applies the parent test by itself.
  EXPECT_EQ(GeneratedIds(Ex.GetTopicListGenerated(false, true)), (QStringList{Root, "A", "A1", "A2", "B"}));
  EXPECT_EQ(GeneratedIds(Ex.GetTopicListGenerated(true, false)), (QStringList{"A", "A2", "B"}));
  // The root's row holds order -9999, yet its entry in the generated list reports 0.
  EXPECT_EQ(Ex.GetTopicListGenerated(false, true).front().Order, 0);
}

// A topic that is not generated can still be the starting point: from H the walk goes on to B and
// back to A2, as its place in the tree is known. With hidden topics excluded, the one before A2 is
// A instead of A1.
TEST_F(TopicsGeneratedTest, NavigationSkipsWhatIsNotGenerated) {
  struct TCase {
    QString Id;
    bool ExcludeHidden;
    QString Next, Previous, NextSibling, PreviousSibling;
  } cases[] = {
      {Root, false, "A", "", "", ""},   {"A", false, "A1", Root, "B", ""},  {"A1", true, "A2", "A", "A2", ""},
      {"A2", true, "B", "A", "", ""},   {"A2", false, "B", "A1", "", "A1"}, {"H", false, "B", "A2", "B", "A"},
      {"H1", false, "B", "A2", "", ""}, {"B", false, "", "A2", "", "A"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Id + (c.ExcludeHidden ? " excluding hidden" : "")));
    EXPECT_EQ(Ex.GetTopicNextGenerated(c.Id, c.ExcludeHidden), c.Next);
    EXPECT_EQ(Ex.GetTopicPreviousGenerated(c.Id, c.ExcludeHidden), c.Previous);
    EXPECT_EQ(Ex.GetTopicNextSibblingGenerated(c.Id, c.ExcludeHidden), c.NextSibling);
    EXPECT_EQ(Ex.GetTopicPreviousSibblingGenerated(c.Id, c.ExcludeHidden), c.PreviousSibling);
  }
}

TEST_F(TopicsGeneratedTest, PositionsAmongGeneratedSiblings) {
  EXPECT_EQ(GeneratedIds(Ex.GetTopicDirectChildrenListGenerated(Root, false)), (QStringList{"A", "B"}));
  EXPECT_EQ(Ex.GetTopicDirectChildrenCountGenerated(QStringLiteral("A"), true), 1);
  struct TCase {
    QString Id;
    bool ExcludeHidden;
    int Index;  // one-based
    std::vector<int> Hierarchy;
  } cases[] = {
      {Root, false, -1, {}},    {"nope", false, -1, {}}, {"B", false, 2, {2}},    {"H", false, 3, {3}},
      {"A2", false, 2, {1, 2}}, {"A2", true, 1, {1, 1}}, {"A1", true, 2, {1, 2}},  // not among the generated: their
                                                                                   // count, plus one
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Id));
    EXPECT_EQ(Ex.GetTopicIndexGenerated(c.Id, false, c.ExcludeHidden), c.Index);
    // The second argument asks for a zero-based index. The "no position" answer stays -1 and is
    // not lowered to -2.
    EXPECT_EQ(Ex.GetTopicIndexGenerated(c.Id, true, c.ExcludeHidden), c.Index < 0 ? -1 : c.Index - 1);
    EXPECT_EQ(Ex.GetTopicIndexHierarchyGenerated(c.Id, false, c.ExcludeHidden), c.Hierarchy);
  }
  // A change of the tree is seen by the next question.
  TopicsObject.SetTopicVisibility(QStringLiteral("A"), 2);
  // With A no longer generated, B moves from position 2 to 1.
  EXPECT_EQ(Ex.GetTopicIndexGenerated(QStringLiteral("B"), false, false), 1);
}

TEST_F(TopicsGeneratedTest, BuildRulesApplyOnlyWhileABuildRuns) {
  int version = 0;
  QStringList excluded{QStringLiteral("A2")};
  // The capture by reference lets the later changes to the excluded list and the version reach the
  // rules already stored on the session.
  vlx::data::RunDataSession().VlxTopicBuildRules.IsTopicIncludedByTags = [&](const QString& aTopic,
                                                                             const QString& aBuild) {
    return aBuild != QStringLiteral("B1") || !excluded.contains(aTopic);
  };
  vlx::data::RunDataSession().VlxTopicBuildRules.IsTopicIncludedByStatus = [&](const QString& aTopic, const QString&) {
    return aTopic != QStringLiteral("A1");
  };
  vlx::data::RunDataSession().VlxTopicBuildRules.Version = [&] { return std::uint64_t(version); };
  // No build is running yet, so the rules are not applied and both A1 and A2 are listed.
  EXPECT_EQ(GeneratedIds(Ex.GetTopicListGenerated(false, false)), (QStringList{"A", "A1", "A2", "B"}));
  vlx::data::RunDataSession().VlxCurrentBuildIdHook = [] { return QStringLiteral("B1"); };
  EXPECT_EQ(GeneratedIds(Ex.GetTopicListGenerated(false, false)), (QStringList{"A", "B"}));
  // With a build id passed in, the rules get that id and not the running B1: the status rule
  // refuses A1 for any build, while the tags rule refuses A2 for B1 only.
  EXPECT_FALSE(Ex.GetTopicIsGeneratedForBuild(QStringLiteral("A1"), QStringLiteral("B2"), false, false));
  EXPECT_TRUE(Ex.GetTopicIsGeneratedForBuild(QStringLiteral("A2"), QStringLiteral("B2"), false, false));
  // Answers are kept until the rules say they changed.
  excluded.clear();
  // A2 is no longer excluded, but the version is still 0, so the earlier answer stands and A2 is
  // skipped.
  EXPECT_EQ(Ex.GetTopicNextGenerated(QStringLiteral("A"), false), QStringLiteral("B"));
  ++version;
  EXPECT_EQ(Ex.GetTopicNextGenerated(QStringLiteral("A"), false), QStringLiteral("A2"));
}

TEST_F(TopicsGeneratedTest, HelpIdSearchAndSynchronization) {
  // The search ignores letter case: the stored help id is "Intro".
  EXPECT_EQ(Ex.FindTopicWithHelpId(QStringLiteral("INTRO")), QStringLiteral("A1"));
  EXPECT_EQ(Ex.FindTopicWithHelpId(QStringLiteral("nope")), QString());
  // H1 takes CaptionA before the synchronization, so A, the first row with that wish, has to move
  // on to CaptionA1. This pushes A1 to CaptionA2 and A2 to CaptionA3, while H1 keeps its own
  // CaptionA.
  TopicsObject.SetTopicCaption(QStringLiteral("H1"), QStringLiteral("Caption A"));  // help id CaptionA
  Ex.SynchronizeAllHelpIds();
  // In table order, each row sees the help ids already rewritten before it.
  const std::pair<const char*, const char*> expected[] = {{"A", "CaptionA1"}, {"A1", "CaptionA2"}, {"A2", "CaptionA3"},
                                                          {"H", "CaptionH"},  {"H1", "CaptionA"},  {"B", "CaptionB"}};
  for (const auto& [id, helpId] : expected) EXPECT_EQ(Field(id, "helpid"), QString::fromUtf8(helpId)) << id;
  // The root is rewritten too; its help id is the 7 letters of "Caption" and at most 25 characters
  // of its id, 32 at most.
  EXPECT_EQ(Field(Root, "helpid"), QStringLiteral("Caption") + Root.left(25));
}

// While the table was open the parent test refused H1; with no rows to read the answer falls back
// to generated, and lists, neighbours and indexes come back as empty or -1.
TEST_F(TopicsGeneratedTest, AClosedTableAnswersEmptyOrGenerated) {
  Topics.Source->Close();
  EXPECT_TRUE(Ex.GetTopicIsGenerated(QStringLiteral("H1"), true, true));
  EXPECT_TRUE(Ex.GetTopicListGenerated(false, true).empty());
  EXPECT_EQ(Ex.GetTopicNextGenerated(Root, false), QString());
  EXPECT_EQ(Ex.GetTopicIndexGenerated(QStringLiteral("A"), true, false), -1);
}

}  // namespace
}  // namespace vlx::data::test
