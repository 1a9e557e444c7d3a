// The topic tree: creation, navigation in table-of-contents order, positions, moves, deletion,
// damaged parent chains, and the tree snapshot following every kind of change.
#include <QRegularExpression>

#include "platform/dataset/errors.h"
#include "tests/data/topics/topics_fixture.h"

namespace vlx::data::test {
namespace {

using dataset::TFilter;
using dataset::TValue;

// Drives the topics object through creation, navigation, moves and deletion, and compares its
// answers with the rows in the designed table. TopicsTreeTest starts with an empty table, so each
// of its tests adds its own rows, while TopicsNavigationTest starts from a fixed tree of six rows.
// Tests that run many moves rebuild that tree after each case, so that no case depends on the one
// before. Several tests edit the designed table directly, behind the topics object's back, to show
// that whatever it remembers about the rows is renewed.
QStringList Ids(const TVlxTopicsInfoArray& aList) {
  QStringList ids;
  for (const TVlxTopicsInfo& info : aList) ids << info.Id;
  return ids;
}

class TopicsTreeTest : public TTopicsTest {};

// The root is a row but not a topic of the table of contents: first, last and next find nothing,
// and it has no index, yet GetTopicCount counts it.
TEST_F(TopicsTreeTest, AProjectWithOnlyTheRoot) {
  Add(Root, RootParent, -9999);
  EXPECT_EQ(TopicsObject.GetProjectTopic(), Root);
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QString());
  EXPECT_EQ(TopicsObject.GetTopicLast(), QString());
  EXPECT_EQ(TopicsObject.GetTopicNext(Root), QString());
  EXPECT_TRUE(TopicsObject.GetTopicList(false).empty());
  EXPECT_EQ(Ids(TopicsObject.GetTopicList(true)), QStringList{Root});
  EXPECT_EQ(TopicsObject.GetTopicCount(), 1);
  EXPECT_EQ(TopicsObject.GetTopicLevel(Root), 0);
  EXPECT_EQ(TopicsObject.GetTopicIndex(Root, true), -1);
  EXPECT_TRUE(TopicsObject.GetTopicIndexHierarchy(Root, false).empty());
}

TEST_F(TopicsTreeTest, CreateTopicNumbersOrdersHelpIdsAndContexts) {
  Add(Root, RootParent, -9999);
  // The clone's cursor is put in a known place first, so that the state compared after the three
  // creations is one the test chose.
  Topics.Clone->Last();
  const QString before = CloneState();
  QStringList ids;
  for (int k = 0; k < 3; ++k) ids << TopicsObject.CreateTopic();
  EXPECT_EQ(CloneState(), before);
  // The help id comes from the caption "New topic" without its space. The first topic gets it bare
  // and the number starts at 1 with the second, while help contexts and orders count from 0.
  const QStringList helpIds{QStringLiteral("Newtopic"), QStringLiteral("Newtopic1"), QStringLiteral("Newtopic2")};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(ids[k]).hasMatch());
    EXPECT_EQ(Field(ids[k], "idparent"), Root);
    EXPECT_EQ(Field(ids[k], "order"), QString::number(k));
    EXPECT_EQ(Field(ids[k], "caption"), QStringLiteral("New topic"));
    EXPECT_EQ(Field(ids[k], "helpid"), helpIds[k]);
    EXPECT_EQ(Field(ids[k], "helpcontext"), QString::number(k));
  }
  EXPECT_EQ(Ids(TopicsObject.GetTopicList(false)), ids);
}

// After four creations the contexts are 0 to 3 and the help ids Newtopic to Newtopic3. The test
// then frees values in the middle and at the end and expects the lowest free one to be handed out
// each time.
TEST_F(TopicsTreeTest, FreeNumbersFollowEveryEditOfTheTable) {
  Add(Root, RootParent, -9999);
  QStringList ids;
  for (int k = 0; k < 4; ++k) ids << TopicsObject.CreateTopic();
  // Writes through the designed table, so the topics object is not told directly. A failing ASSERT
  // inside leaves only the lambda; the test itself goes on.
  auto edit = [&](const QString& anId, const char* aField, const TValue& aValue) {
    ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue(anId)}));
    Topics.Source->Edit();
    Topics.Source->SetValue(Topics.Source->FieldIndex(QLatin1String(aField)), aValue);
    Topics.Source->Post();
  };
  // Values freed through another table, by an edit or a deletion, are found again.
  edit(ids[1], "helpcontext", TValue(50));
  // Now context 1 and help id Newtopic2 are free, from two different topics; the fifth topic takes
  // both.
  edit(ids[2], "helpid", TValue(QStringLiteral("Other")));
  const QString fifth = TopicsObject.CreateTopic();
  EXPECT_EQ(Field(fifth, "helpcontext"), QStringLiteral("1"));
  EXPECT_EQ(Field(fifth, "helpid"), QStringLiteral("Newtopic2"));
  ASSERT_TRUE(Topics.Source->Locate(QStringLiteral("idtopics"), {TValue(ids[3])}));
  // This row held context 3 and Newtopic3, which the sixth topic gets back.
  Topics.Source->Delete();
  const QString sixth = TopicsObject.CreateTopic();
  EXPECT_EQ(Field(sixth, "helpcontext"), QStringLiteral("3"));
  EXPECT_EQ(Field(sixth, "helpid"), QStringLiteral("Newtopic3"));
  // A topic may keep its own number; the next one comes after the taken ones.
  EXPECT_EQ(TopicsObject.SetTopicHelpContext(ids[0], 0), 0);
  EXPECT_EQ(TopicsObject.SetTopicHelpId(ids[0], QStringLiteral("New topic")), QStringLiteral("Newtopic"));
  // The contexts in use are 0, 1, 2, 3 and 50, so the first free one is 4; the lone 50 does not
  // push the result to 51.
  EXPECT_EQ(TopicsObject.GenerateUniqueHelpContext(0, {}), 4);
  // New topics go after the last child, also after children were moved in and out.
  ASSERT_TRUE(TopicsObject.MoveTopic(ids[1], ids[0], vtamAddChild));
  ASSERT_TRUE(TopicsObject.MoveTopic(fifth, ids[0], vtamAddChild));
  // The first topic moved in gets order 0 and the fifth gets 1. Moving the first one again under
  // the same parent puts it after the fifth, at 2.
  ASSERT_TRUE(TopicsObject.MoveTopic(ids[1], ids[0], vtamAddChild));
  EXPECT_EQ(Field(ids[1], "order"), QStringLiteral("2"));
  const QString seventh = TopicsObject.CreateTopic();
  // Two children of the root have moved away, but the sixth topic is still the last one there, so
  // the new order follows from it.
  EXPECT_EQ(Field(seventh, "order"), QString::number(TopicsObject.GetTopicOrder(sixth) + 1));
  // Every row replaced: nothing known before holds.
  dataset::TTableData empty(Topics.Source->SchemaPtr());
  // Loading an empty set of rows drops them all at once instead of one by one. Numbers remembered
  // from before would make the fresh topic start above 0 or give its help id a suffix.
  Topics.Source->LoadData(empty);
  Add(Root, RootParent, -9999);
  const QString fresh = TopicsObject.CreateTopic();
  EXPECT_EQ(Field(fresh, "helpcontext"), QStringLiteral("0"));
  EXPECT_EQ(Field(fresh, "helpid"), QStringLiteral("Newtopic"));
  EXPECT_EQ(Field(fresh, "order"), QStringLiteral("0"));
}

TEST_F(TopicsTreeTest, CreateTopicWithoutRootOrTableGivesNothing) {
  // New topics hang under the root, so without it creation returns an empty id, and the row count
  // of 0 shows that no stray row is left.
  EXPECT_EQ(TopicsObject.CreateTopic(), QString());
  EXPECT_EQ(Topics.Source->RecordCount(), 0);
  Topics.Source->Close();
  EXPECT_EQ(TopicsObject.CreateTopic(), QString());
}

// Five lines give four topics, because the line of blanks is skipped, and "D " loses its trailing
// space.
TEST_F(TopicsTreeTest, CreateMultipleTopicsNestsByTabs) {
  Add(Root, RootParent, -9999);
  Add(QStringLiteral("P"), Root, 0);
  const QStringList lines{QStringLiteral("A"), QStringLiteral("\tB"), QStringLiteral("  "), QStringLiteral("\t\t\tC"),
                          QStringLiteral("D ")};
  struct TCase {
    QString Parent;
    QString TopParent;  // where A and D end up
  };
  // Passing P does not make the new topics its children: in both cases A and D become children of
  // the root, and with P given they come after it.
  for (const TCase& c : {TCase{QString(), Root}, TCase{QStringLiteral("P"), Root}}) {
    SCOPED_TRACE(qPrintable(c.Parent));
    QStringList ids;
    TopicsObject.CreateMultipleTopics(lines, c.Parent, &ids);
    ASSERT_EQ(ids.size(), 4);
    QStringList captions;
    for (const QString& id : ids) captions << Field(id, "caption");
    EXPECT_EQ(captions, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(Field(ids[0], "helpid"), QStringLiteral("A"));
    EXPECT_EQ(TopicsObject.GetTopicParent(ids[0]), c.TopParent);
    EXPECT_EQ(TopicsObject.GetTopicParent(ids[1]), ids[0]);
    EXPECT_EQ(TopicsObject.GetTopicParent(ids[2]), ids[1]);  // three TABs nest one level only
    EXPECT_EQ(TopicsObject.GetTopicParent(ids[3]), c.TopParent);
    // A before D among the root's children; under a parent topic both come after it.
    const QStringList rootChildren = Ids(TopicsObject.GetTopicDirectChildrenList(Root));
    EXPECT_LT(rootChildren.indexOf(ids[0]), rootChildren.indexOf(ids[3]));
    if (!c.Parent.isEmpty()) {
      EXPECT_LT(rootChildren.indexOf(QStringLiteral("P")), rootChildren.indexOf(ids[0]));
    }
    // Deleting A already takes B and C along, so the calls for those two find nothing, and their
    // result is ignored. The clean-up is needed because the next case expects the help id "A" to
    // be free again.
    for (const QString& id : ids) TopicsObject.DeleteTopic(id);
  }
}

// root
//   A (order 0)            natural order differs from tree order on purpose
//     A1 (0)
//       A1a (0)
//     A2 (7)
//   B (5)
class TopicsNavigationTest : public TTopicsTest {
 protected:
  void SetUp() override {
    TTopicsTest::SetUp();
    BuildTree();
  }
  // Children are added before their parents and B before A, so that an answer given in row order
  // instead of tree order fails. The natural order is B, A2, root, A1a, A, A1.
  void BuildTree() {
    Add(QStringLiteral("B"), Root, 5);
    Add(QStringLiteral("A2"), QStringLiteral("A"), 7);
    Add(Root, RootParent, -9999);
    Add(QStringLiteral("A1a"), QStringLiteral("A1"), 0);
    Add(QStringLiteral("A"), Root, 0);
    Add(QStringLiteral("A1"), QStringLiteral("A"), 0);
  }
  // Every row replaced, as when a project is opened again.
  void Reload() {
    Topics.Source->Close();
    Topics.Source->Open();
    // TopicsObject holds a pointer to this clone, so the same clone object is attached to the
    // reopened table rather than replaced by a new one.
    Topics.Clone->CloneCursor(*Topics.Source);
    BuildTree();
  }
};

// The walk goes down first, then to the next sibling, then up: after the leaf A1a, two levels
// below A, comes A2.
TEST_F(TopicsNavigationTest, TableOfContentsOrderBothWays) {
  const QStringList order{Root, "A", "A1", "A1a", "A2", "B"};
  for (qsizetype k = 0; k < order.size(); ++k) {
    SCOPED_TRACE(qPrintable(order[k]));
    EXPECT_EQ(TopicsObject.GetTopicNext(order[k]), k + 1 < order.size() ? order[k + 1] : QString());
    EXPECT_EQ(TopicsObject.GetTopicPrevious(order[k]), k > 0 ? order[k - 1] : QString());
  }
  // The root's row names this id as its parent, but walking back from it finds nothing.
  EXPECT_EQ(TopicsObject.GetTopicPrevious(RootParent), QString());
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QStringLiteral("A"));
  EXPECT_EQ(TopicsObject.GetTopicLast(), QStringLiteral("B"));
  EXPECT_EQ(Ids(TopicsObject.GetTopicList(true)), order);
  EXPECT_EQ(Ids(TopicsObject.GetTopicList(false)), order.mid(1));
  // The entry carries the stored order 7 of A2, not its position among its siblings.
  EXPECT_EQ(TopicsObject.GetTopicList(true)[4].Order, 7);
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("nope")), QString());
}

TEST_F(TopicsNavigationTest, LevelsIndexesAndSiblings) {
  struct TCase {
    QString Id;
    int Level;
    int Index;  // one-based
    std::vector<int> Hierarchy;
    QString Next, Previous;
  };
  // Indexes are positions and not orders: A2 has order 7 but is the second child, so its index is
  // 2 and its path {1, 2}. The root has level 0 and no index, while an unknown id has level -1.
  const TCase cases[] = {
      {Root, 0, -1, {}, "", ""},        {"A", 1, 1, {1}, "B", ""},      {"A1", 2, 1, {1, 1}, "A2", ""},
      {"A1a", 3, 1, {1, 1, 1}, "", ""}, {"A2", 2, 2, {1, 2}, "", "A1"}, {"B", 1, 2, {2}, "", "A"},
      {"nope", -1, -1, {}, "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Id));
    EXPECT_EQ(TopicsObject.GetTopicLevel(c.Id), c.Level);
    EXPECT_EQ(TopicsObject.GetTopicIndex(c.Id, false), c.Index);
    EXPECT_EQ(TopicsObject.GetTopicIndex(c.Id, true), c.Index < 0 ? -1 : c.Index - 1);
    EXPECT_EQ(TopicsObject.GetTopicIndexHierarchy(c.Id, false), c.Hierarchy);
    EXPECT_EQ(TopicsObject.GetTopicNextSibbling(c.Id), c.Next);
    EXPECT_EQ(TopicsObject.GetTopicPreviousSibbling(c.Id), c.Previous);
  }
  EXPECT_EQ(TopicsObject.GetTopicDirectChildrenCount(QStringLiteral("A")), 2);
  EXPECT_EQ(Ids(TopicsObject.GetTopicDirectChildrenList(QStringLiteral("A"))), (QStringList{"A1", "A2"}));
  EXPECT_EQ(TopicsObject.GetTopicDirectChildrenList(QStringLiteral("A")).front().Order, 0);
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("A2")), 7);
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("nope")), -1);
}

// Gives the clone a sort, a filter that hides B and a cursor on record 3, so that an operation
// disturbing any of them shows up in CloneState.
TEST_F(TopicsNavigationTest, ReadsNeverMoveFilterOrSortTheApiClone) {
  Topics.Clone->Sort({QStringLiteral("caption")});
  Topics.Clone->SetFilter(TFilter::NotEqual(QStringLiteral("idtopics"), TValue("B")));
  Topics.Clone->SetFiltered(true);
  Topics.Clone->SetRecNo(3);
  const QString before = CloneState();
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("A2")), QStringLiteral("B"));  // hidden by the filter, still found
  EXPECT_EQ(TopicsObject.GetTopicCount(), 6);
  // The write reaches a row that the clone's filter hides, and must do so without lifting the
  // filter for the caller. The result is read back through the designed table.
  TopicsObject.SetTopicCaption(QStringLiteral("B"), QStringLiteral("Bee"));
  EXPECT_EQ(CloneState(), before);
  EXPECT_EQ(Field("B", "caption"), QStringLiteral("Bee"));
}

TEST_F(TopicsNavigationTest, CaptionSearch) {
  TopicsObject.SetTopicCaption(QStringLiteral("A2"), QStringLiteral("100% sure"));
  // Without this caption the last case would find nothing in any event; with it, the empty answer
  // shows that the search leaves the root out.
  TopicsObject.SetTopicCaption(Root, QStringLiteral("Caption everything"));
  // A caption of blanks finds nothing even as a partial search, where it could otherwise match
  // widely. "0% s" is found inside "100% sure", and "%" alone as a full caption matches no topic.
  struct TCase {
    QString Caption;
    bool Partial;
    QStringList Ids;
  } cases[] = {
      {"  ", true, {}},
      {"caption a1", false, {"A1"}},  // letter case ignored
      {"caption a1", true, {"A1a", "A1"}},
      {"0% s", true, {"A2"}},  // "%" is a plain character
      {"%", false, {}},
      {"Caption everything", false, {}},  // never the root
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(qPrintable(c.Caption));
    QStringList found = Ids(TopicsObject.GetTopicListWithCaption(c.Caption, c.Partial));
    // Both lists are sorted because the order of the matches is not part of what is checked here.
    found.sort();
    QStringList expected = c.Ids;
    expected.sort();
    EXPECT_EQ(found, expected);
  }
}

// A new last place is one above the highest order among the siblings: under A these are 0 and 7,
// so B gets 8, and beside A they are 0 and 5, so A1a gets 6. Inserting before A2 takes over its
// order 7. Refused are moves beside the root, moves of the root, and moves that would put a topic
// inside its own subtree, such as A before A1a, whose parent A1 lies under A.
TEST_F(TopicsNavigationTest, MovesByAttachMode) {
  struct TCase {
    const char* Name;
    QString Topic, Reference;
    TVlxTopicsAttachMode Mode;
    bool Placed;
    QString Parent;
    int Order;
  } cases[] = {
      {"last child", "B", "A", vtamAddChild, true, "A", 8},
      {"first child", "B", "A", vtamAddChildFirst, true, "A", 0},
      {"first child of a leaf", "B", "A1a", vtamAddChildFirst, true, "A1a", 0},
      {"last sibling", "A1a", "A", vtamAdd, true, Root, 6},
      {"first sibling", "B", "A2", vtamAddFirst, true, "A", 0},
      {"insert before", "B", "A2", vtamInsert, true, "A", 7},
      {"sibling of the root", "B", Root, vtamAdd, false, Root, 5},
      {"insert before the root", "B", Root, vtamInsert, false, Root, 5},
      {"unknown topic", "nope", "A", vtamAddChild, false, "", -1},
      {"unknown reference", "B", "nope", vtamAddChild, false, Root, 5},
      {"the root itself", Root, "B", vtamAddChild, false, RootParent, -9999},
      {"under itself", "A", "A", vtamAddChild, false, Root, 0},
      {"under its grandchild", "A", "A1a", vtamAddChild, false, Root, 0},
      {"before its grandchild", "A", "A1a", vtamInsert, false, Root, 0},
      {"first child of its child", "A", "A1", vtamAddChildFirst, false, Root, 0},
      {"unknown mode", "B", "A", TVlxTopicsAttachMode(9), false, Root, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList before = Shape();
    EXPECT_EQ(TopicsObject.MoveTopic(c.Topic, c.Reference, c.Mode), c.Placed);
    EXPECT_EQ(TopicsObject.GetTopicParent(c.Topic), c.Parent);
    EXPECT_EQ(TopicsObject.GetTopicOrder(c.Topic), c.Order);
    if (!c.Placed) {
      // A refused move must not leave raised orders or a half-changed row behind, so every row is
      // compared and not just the moved one.
      EXPECT_EQ(Shape(), before);
    }
    Reload();
  }
}

TEST_F(TopicsNavigationTest, InsertingRaisesTheReferenceAndLaterSiblings) {
  Add(QStringLiteral("A3"), QStringLiteral("A"), 3);
  // The orders under A are 0, 3 and 7. B takes 3 from A3, and the siblings from there on go up by
  // one, to 4 and 8, which keeps the gap between them; A1 comes before the place and stays at 0.
  ASSERT_TRUE(TopicsObject.MoveTopic(QStringLiteral("B"), QStringLiteral("A3"), vtamInsert));
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("B")), 3);
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("A3")), 4);
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("A2")), 8);
  EXPECT_EQ(TopicsObject.GetTopicOrder(QStringLiteral("A1")), 0);
  EXPECT_EQ(Ids(TopicsObject.GetTopicDirectChildrenList(QStringLiteral("A"))), (QStringList{"A1", "B", "A3", "A2"}));
}

// Right makes the topic the last child of the sibling before it, so A2 lands behind A1a. Left
// places it directly after its former parent, so A1a stands between A1 and A2. A first child
// cannot go up or right, a last child cannot go down, and children of the root cannot go left, as
// nothing may stand beside the root.
TEST_F(TopicsNavigationTest, DirectionalMoves) {
  struct TCase {
    const char* Name;
    bool (TVlxTopics::*Move)(const QString&);
    QString Topic;
    bool Placed;
    QString Parent;
    QStringList SiblingsAfter;  // the children of Parent afterwards
  } cases[] = {
      {"up", &TVlxTopics::MoveTopicUp, "A2", true, "A", {"A2", "A1"}},
      {"up of a first child", &TVlxTopics::MoveTopicUp, "A1", false, "A", {"A1", "A2"}},
      {"down to the end", &TVlxTopics::MoveTopicDown, "A1", true, "A", {"A2", "A1"}},
      {"down of a last child", &TVlxTopics::MoveTopicDown, "A2", false, "A", {"A1", "A2"}},
      {"right", &TVlxTopics::MoveTopicRight, "A2", true, "A1", {"A1a", "A2"}},
      {"right of a first child", &TVlxTopics::MoveTopicRight, "A1", false, "A", {"A1", "A2"}},
      {"left", &TVlxTopics::MoveTopicLeft, "A1a", true, "A", {"A1", "A1a", "A2"}},
      {"left of a child of the root", &TVlxTopics::MoveTopicLeft, "B", false, Root, {"A", "B"}},
      {"left of the root", &TVlxTopics::MoveTopicLeft, Root, false, RootParent, {Root}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QStringList before = Shape();
    // The parentheses around the member selection are needed, since the call would otherwise bind
    // more tightly than the ".*" operator.
    EXPECT_EQ((TopicsObject.*c.Move)(c.Topic), c.Placed);
    EXPECT_EQ(TopicsObject.GetTopicParent(c.Topic), c.Parent);
    EXPECT_EQ(Ids(TopicsObject.GetTopicDirectChildrenList(c.Parent)), c.SiblingsAfter);
    if (!c.Placed) {
      EXPECT_EQ(Shape(), before);
    }
    Reload();
  }
}

// Deleting A removes A1, A1a and A2 with it, which takes the six rows down to two. The root can be
// deleted neither by its id nor by DeleteAllTopics.
TEST_F(TopicsNavigationTest, DeleteTakesTheSubtree) {
  EXPECT_FALSE(TopicsObject.DeleteTopic(Root));
  EXPECT_FALSE(TopicsObject.DeleteTopic(QStringLiteral("nope")));
  EXPECT_EQ(TopicsObject.GetTopicCount(), 6);
  EXPECT_TRUE(TopicsObject.DeleteTopic(QStringLiteral("A")));
  EXPECT_EQ(Shape(), (QStringList{"B>root@5", Root + ">" + RootParent + "@-9999"}));
  EXPECT_EQ(Ids(TopicsObject.GetTopicList(true)), (QStringList{Root, "B"}));
  TopicsObject.DeleteAllTopics();
  EXPECT_EQ(Shape(), (QStringList{Root + ">" + RootParent + "@-9999"}));
}

// The failure is logged under the method and topic id and still reaches the caller as an
// exception.
TEST_F(TopicsNavigationTest, ARefusedDeletionIsLoggedAndRaised) {
  Topics.Source->SetBusinessRulesID(RefusingRulesId);
  Topics.Clone->SetBusinessRulesID(RefusingRulesId);
  RefuseChanges = true;
  EXPECT_THROW(TopicsObject.DeleteTopic(QStringLiteral("A1")), dataset::EDatabaseError);
  EXPECT_EQ(LoggedTitles(), QStringList{QStringLiteral("TVlxTopics.DeleteTopic(\"A1\")")});
  RefuseChanges = false;
  // A1 has the child A1a, so a deletion that stopped halfway would show as fewer than six rows.
  EXPECT_EQ(TopicsObject.GetTopicCount(), 6);
}

TEST_F(TopicsTreeTest, ADamagedParentChainEndsEveryWalk) {
  // X and Y are each other's parent; Z hangs under a missing topic.
  Add(Root, RootParent, -9999);
  Add(QStringLiteral("X"), QStringLiteral("Y"), 0);
  Add(QStringLiteral("Y"), QStringLiteral("X"), 0);
  Add(QStringLiteral("Z"), QStringLiteral("missing"), 0);
  for (const QString& id : {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}) {
    SCOPED_TRACE(qPrintable(id));
    // No exact level is expected for rows outside the tree, only an answer of at least 1. What
    // matters is that the walk up ends although X and Y lead to each other.
    EXPECT_GE(TopicsObject.GetTopicLevel(id), 1);
    // The results of these two calls are not checked; the test is that they return at all instead
    // of circling.
    TopicsObject.GetTopicNext(id);
    TopicsObject.GetTopicPrevious(id);
    EXPECT_LE(TopicsObject.GetTopicIndexHierarchy(id, false).size(), 5u);
  }
  // An id that is no row still leads to the rows under it.
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("missing")), QStringLiteral("Z"));
  // Y already lies under X through the loop, so this move is refused like any move into the
  // topic's own subtree, while Z can be brought back under the root.
  EXPECT_FALSE(TopicsObject.MoveTopic(QStringLiteral("X"), QStringLiteral("Y"), vtamAddChild));
  EXPECT_TRUE(TopicsObject.MoveTopic(QStringLiteral("Z"), Root, vtamAddChild));
  // The list keeps its size; the rows outside the tree stay empty entries.
  const TVlxTopicsInfoArray list = TopicsObject.GetTopicList(false);
  // Three rows besides the root give three entries, but the walk from the root reaches only Z.
  // Code that goes through such a list has to expect entries with an empty id.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Id, QStringLiteral("Z"));
  EXPECT_EQ(list[1].Id, QString());
  // Y counts as a child of X and goes with it, which leaves the root and Z; the loop must not make
  // the deletion run on.
  EXPECT_TRUE(TopicsObject.DeleteTopic(QStringLiteral("X")));
  EXPECT_EQ(TopicsObject.GetTopicCount(), 2);
}

// Two rows with one id: the first row answers for the id, the children of the id stay one group
// in their order, and the walk reaches both rows' places.
TEST_F(TopicsTreeTest, RowsSharingAnIdAnswerAsTheFirstOne) {
  Add(Root, RootParent, -9999);
  Add(QStringLiteral("D"), Root, 2);
  Add(QStringLiteral("C2"), QStringLiteral("D"), 1);
  Add(QStringLiteral("D"), Root, 1);
  Add(QStringLiteral("C1"), QStringLiteral("D"), 0);
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QStringLiteral("D"));
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("D")), QStringLiteral("C1"));
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("C1")), QStringLiteral("C2"));
  EXPECT_EQ(TopicsObject.GetTopicLevel(QStringLiteral("C2")), 2);
  // The first row with the id has order 2 and stands after the second one, which has order 1, so
  // its zero-based index is 1.
  EXPECT_EQ(TopicsObject.GetTopicIndex(QStringLiteral("D"), true), 1);
}

TEST_F(TopicsNavigationTest, TheTreeFollowsEveryKindOfChange) {
  // Asks once before any edit, so that a tree is already built and a stale one would give wrong
  // answers below.
  ASSERT_EQ(TopicsObject.GetTopicNext(QStringLiteral("A2")), QStringLiteral("B"));
  dataset::TMemDataTable& ui = *Topics.Source;  // the table the user interface edits
  auto edit = [&](const char* anId, const char* aField, const TValue& aValue, bool aPost) {
    ASSERT_TRUE(ui.Locate(QStringLiteral("idtopics"), {TValue(anId)}));
    ui.Edit();
    ui.FieldByName(QString::fromUtf8(aField)).SetValue(aValue);
    if (aPost) ui.Post();
  };
  edit("B", "order", TValue(-1), true);  // B before A
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QStringLiteral("B"));
  // The new parent is only in the edit buffer here. Readers must keep seeing the posted rows, so B
  // is still the first topic until Post.
  edit("B", "idparent", TValue("A2"), false);  // read while the edit is not posted yet
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QStringLiteral("B"));
  ui.Post();
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("A2")), QStringLiteral("B"));
  // B now hangs under A2, which is under A: root 0, A 1, A2 2, B 3.
  EXPECT_EQ(TopicsObject.GetTopicLevel(QStringLiteral("B")), 3);
  ASSERT_TRUE(ui.Locate(QStringLiteral("idtopics"), {TValue("A1")}));
  // Deleting in the table itself does not take the subtree along as DeleteTopic does, so the walk
  // from A must pass over the orphan A1a to A2.
  ui.Delete();  // A1 and its row only: A1a is left without a parent row
  EXPECT_EQ(TopicsObject.GetTopicNext(QStringLiteral("A")), QStringLiteral("A2"));
  // Every row replaced by the same number of rows in another shape, as a project is loaded.
  const dataset::TTableData before = ui.SaveData();
  dataset::TTableData data(ui.SchemaPtr());
  const int idField = ui.FieldIndex(QStringLiteral("idtopics")),
            parentField = ui.FieldIndex(QStringLiteral("idparent"));
  const int orderField = ui.FieldIndex(QStringLiteral("order"));
  // The number of rows stays at five, so a tree that only compared row counts would miss the
  // change. The root's row is copied as it is; the others become its children, named and ordered
  // by their row number.
  for (qsizetype r = 0; r < before.RowCount(); ++r) {
    std::vector<TValue> row(before.Row(r), before.Row(r) + ui.FieldCount());
    if (row[size_t(idField)].Text() != Root) {
      row[size_t(idField)] = TValue(QStringLiteral("N%1").arg(r));
      row[size_t(parentField)] = TValue(Root);
      row[size_t(orderField)] = TValue(int(r));
    }
    data.AddRow(std::move(row));
  }
  ui.LoadData(data);
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QStringLiteral("N0"));
  // The old ids must be gone with the old rows: A is now unknown, although it was found before the
  // load.
  EXPECT_EQ(TopicsObject.GetTopicLevel(QStringLiteral("A")), -1);
  ui.Close();
  EXPECT_EQ(TopicsObject.GetTopicFirst(), QString());
  EXPECT_EQ(TopicsObject.GetTopicCount(), 0);
}

// Lookups by id: the first few pass over the rows (remembering the row found), the later ones
// go through the id index. Asked past that point and around edits, deletions and a reload, the
// same questions get the answers of the rows as they are.
TEST_F(TopicsNavigationTest, LookupsByIdAnswerAlikeBeforeAndAfterTheIdIndexAndAfterEdits) {
  dataset::TMemDataTable& ui = *Topics.Source;
  auto parentOf = [&](const char* anId) { return TopicsObject.GetTopicParent(QString::fromUtf8(anId)); };
  EXPECT_EQ(parentOf("A2"), QStringLiteral("A"));
  ASSERT_TRUE(ui.Locate(QStringLiteral("idtopics"), {TValue("A2")}));
  ui.Edit();
  ui.FieldByName(QStringLiteral("idparent")).SetValue(TValue("B"));
  ui.Post();
  // A2 was looked up just before the edit, so an answer kept from then would still say A.
  EXPECT_EQ(parentOf("A2"), QStringLiteral("B"));
  EXPECT_EQ(parentOf("B"), Root);
  ASSERT_TRUE(ui.Locate(QStringLiteral("idtopics"), {TValue("B")}));
  ui.Delete();
  // B was also found a moment ago; its row is gone now, and the remembered place must not answer
  // for it.
  EXPECT_EQ(parentOf("B"), QString());
  EXPECT_EQ(parentOf("A1a"), QStringLiteral("A1"));

  // A2 still names B as its parent although that row was deleted: the field is given back as
  // stored, without a check that the parent exists.
  const struct {
    const char* Id;
    QString Parent;
  } parents[] = {{"A1a", QStringLiteral("A1")},
                 {"missing", QString()},
                 {"A2", QStringLiteral("B")},
                 {"A", Root},
                 {"B", QString()}};
  // Three rounds of six questions make sure that the lookups go past the switch to the index, and
  // that missing ids stay missing there too.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(TopicsObject.GetProjectTopic(), Root) << round;
    for (const auto& p : parents) EXPECT_EQ(parentOf(p.Id), p.Parent) << p.Id << " round " << round;
  }
  // The rebuilt rows bring B back and put A2 under A again, so neither the index nor a remembered
  // row from before the reload may be used.
  Reload();
  EXPECT_EQ(parentOf("B"), Root);
  EXPECT_EQ(parentOf("A2"), QStringLiteral("A"));
  EXPECT_EQ(TopicsObject.GetProjectTopic(), Root);
}

}  // namespace
}  // namespace vlx::data::test
