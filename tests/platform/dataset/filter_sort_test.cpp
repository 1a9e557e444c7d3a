#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/dataset/errors.h"
#include "platform/dataset/memtable.h"
#include "tests/platform/dataset/fixture.h"

using namespace vlx::dataset;
using namespace vlx::dataset::test;

namespace {

QStringList Filtered(TMemDataTable& t, const TFilter& f) {
  t.SetFilter(f);
  t.SetFiltered(true);
  return Walk(t);
}

}  // namespace

TEST(MemTableFilter, PredicatesWithNullsAndCase) {
  auto t = FiveItems();  // A P 3 banana | B P null Apple | C Q 1 cherry | D P 2 null | E Q 0 apple
  struct TCase {
    TFilter Filter;
    QStringList Ids;
  } cases[] = {
      {TFilter::Equal("parent", "P"), {"A", "B", "D"}},
      {TFilter::Equal("parent", "p"), {}},
      {TFilter::Equal("parent", "p", foCaseInsensitive), {"A", "B", "D"}},
      {TFilter::Equal("parent", "P") && TFilter::Less("order", 3), {"B", "D"}},  // null is below numbers
      {TFilter::Equal("parent", "P") && TFilter::Greater("order", 2), {"A"}},
      {TFilter::GreaterOrEqual("order", 1), {"A", "C", "D"}},
      {TFilter::LessOrEqual("order", 0), {"B", "E"}},
      {TFilter::NotEqual("caption", "apple"), {"A", "B", "C", "D"}},  // a null caption is not 'apple'
      {TFilter::Equal("caption", TValue()), {"D"}},
      {TFilter::IsNull("order"), {"B"}},
      {!TFilter::IsNull("order"), {"A", "C", "D", "E"}},
      {TFilter::StartsWith("caption", "app", foCaseInsensitive), {"B", "E"}},
      {TFilter::Contains("caption", "an"), {"A"}},
      {TFilter::EndsWith("caption", "RY", foCaseInsensitive), {"C"}},
      {TFilter::Contains("caption", "%"), {}},  // no wildcards: a value is one whole value
      {TFilter::Equal("order", 1) || TFilter::Equal("order", 3), {"A", "C"}},
      {TFilter::Equal("id", "C' OR '1'='1"), {}},
      {TFilter(), {"A", "B", "C", "D", "E"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Filtered(*t, c.Filter), c.Ids) << c.Filter.Text().toStdString();

  t->SetFilter(TFilter::Equal("parent", "Q"));
  t->SetFiltered(false);
  EXPECT_EQ(t->RecordCount(), 5);  // a filter applies only while Filtered
  t->SetFiltered(true);
  EXPECT_EQ(t->RecordCount(), 2);
}

TEST(MemTableFilter, RefusesWhatCannotBeCompared) {
  auto t = FiveItems();
  t->SetFiltered(true);
  EXPECT_THROW(t->SetFilter(TFilter::Equal("nope", 1)), EDatabaseError);
  EXPECT_THROW(t->SetFilter(TFilter::Contains("order", "1")), EDatabaseError);
  EXPECT_THROW(t->SetFilter(TFilter::Equal("order", "one")), EDatabaseError);
  EXPECT_THROW(t->SetFilter(TFilter::Equal("data", QByteArray("x"))), EDatabaseError);
  EXPECT_EQ(t->RecordCount(), 5);  // the refused filters were not applied
}

TEST(MemTableFilter, FilteredViewFollowsPostsAndMovesToTheNextRow) {
  auto t = FiveItems();
  Filtered(*t, TFilter::Equal("parent", "P"));  // A B D
  t->First();
  t->Edit();
  t->SetValue(fParent, QStringLiteral("Q"));
  t->Post();  // A leaves the view: B becomes current
  EXPECT_EQ(t->AsString(fId), "B");
  EXPECT_EQ(t->RecordCount(), 2);
  // The loop pattern "change the filtered field of every row" ends having changed all.
  t->First();
  while (!t->Eof()) {
    t->Edit();
    t->SetValue(fParent, QStringLiteral("R"));
    t->Post();
  }
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_EQ(Filtered(*t, TFilter::Equal("parent", "R")), (QStringList{"B", "D"}));
  // An appended row that passes the filter shows up and becomes current.
  AddItem(*t, "F", QStringLiteral("R"), 9);
  EXPECT_EQ(t->AsString(fId), "F");
  EXPECT_EQ(Walk(*t), (QStringList{"B", "D", "F"}));
}

TEST(MemTableSort, NullsFirstDirectionsTiesAndCase) {
  auto t = FiveItems();
  t->Sort({"order"});
  EXPECT_EQ(Walk(*t), (QStringList{"B", "E", "C", "D", "A"}));  // null order first
  t->Sort({"order"}, {sdDescending});
  EXPECT_EQ(Walk(*t), (QStringList{"A", "D", "C", "E", "B"}));
  t->Sort({"parent", "order"}, {sdAscending, sdDescending});
  EXPECT_EQ(Walk(*t), (QStringList{"A", "D", "B", "C", "E"}));
  t->Sort({"caption"});  // null, then without case, ties by case
  EXPECT_EQ(Walk(*t), (QStringList{"D", "B", "E", "A", "C"}));
  t->Sort({"kind"});  // all equal: natural order
  EXPECT_EQ(Walk(*t), (QStringList{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(t->SortFieldNames(), QStringList{"kind"});
  t->Sort({});
  EXPECT_EQ(Walk(*t), (QStringList{"A", "B", "C", "D", "E"}));
  EXPECT_THROW(t->Sort({"nope"}), EDatabaseError);
  EXPECT_THROW(t->Sort({"order"}, {sdAscending, sdAscending}), EDatabaseError);
}

TEST(MemTableSort, PostedRowsMoveToTheirPlaceAndTheCursorFollows) {
  auto t = FiveItems();
  t->Sort({"order"});
  ASSERT_TRUE(t->Locate("id", {"B"}));  // the null order, first
  t->Edit();
  t->SetValue(fOrder, 10);
  t->Post();
  EXPECT_EQ(t->AsString(fId), "B");
  EXPECT_EQ(t->RecNo(), 5);
  // The next free order under P is one above the highest, the new row's null order sorting first.
  t->Append();
  t->SetValue(fId, QStringLiteral("N"));
  t->SetValue(fParent, QStringLiteral("P"));
  t->Post();
  EXPECT_EQ(t->RecNo(), 1);
  t->SetFilter(TFilter::Equal("parent", "P"));
  t->SetFiltered(true);
  t->Last();
  EXPECT_EQ(t->AsInteger(fOrder) + 1, 11);
  EXPECT_EQ(Walk(*t), (QStringList{"N", "D", "A", "B"}));
  // Insert (before the current row) in a sorted view lands by its order.
  t->SetRecNo(2);
  t->Insert();
  t->SetValue(fId, QStringLiteral("I"));
  t->SetValue(fParent, QStringLiteral("P"));
  t->SetValue(fOrder, 2);
  t->Post();
  EXPECT_EQ(Walk(*t), (QStringList{"N", "I", "D", "A", "B"}));  // ties by natural order: I stands before D
  t->Sort({});
  EXPECT_EQ(Walk(*t), (QStringList{"A", "B", "I", "D", "N"}));
}

TEST(MemTableLocate, OptionsKeysAndViews) {
  auto t = FiveItems();
  EXPECT_TRUE(t->Locate("id", {"C"}));
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_FALSE(t->Locate("id", {"c"}));
  EXPECT_EQ(t->RecNo(), 3);  // unchanged after a miss
  EXPECT_TRUE(t->Locate("id", {"c"}, loCaseInsensitive));
  EXPECT_TRUE(t->Locate("caption", {"APP"}, loCaseInsensitive | loPartialKey));
  EXPECT_EQ(t->AsString(fId), "B");  // the first in view order
  EXPECT_TRUE(t->Locate("parent;order", {"P", 2}));
  EXPECT_EQ(t->AsString(fId), "D");
  EXPECT_TRUE(t->Locate("order", {TValue()}));  // a null key finds a null field
  EXPECT_EQ(t->AsString(fId), "B");
  EXPECT_THROW(t->Locate("id;order", {"A"}), EDatabaseError);
  EXPECT_THROW(t->Locate("nope", {"A"}), EDatabaseError);

  t->Sort({"order"}, {sdDescending});
  EXPECT_TRUE(t->Locate("parent", {"Q"}));
  EXPECT_EQ(t->AsString(fId), "C");  // first Q in this order
  t->SetFilter(TFilter::Equal("parent", "Q"));
  t->SetFiltered(true);
  EXPECT_FALSE(t->Locate("id", {"A"}));  // outside the filter

  EXPECT_EQ(t->Lookup("id", {"E"}, "caption;order"), (QList<TValue>{"apple", 0}));
  EXPECT_TRUE(t->Lookup("id", {"A"}, "caption").isEmpty());
  EXPECT_EQ(t->AsString(fId), "C");  // Lookup does not move

  // Indexes follow edits: the old value is gone, the new one found.
  t->SetFiltered(false);
  ASSERT_TRUE(t->Locate("id", {"A"}));
  t->Edit();
  t->SetValue(fId, QStringLiteral("A2"));
  t->Post();
  EXPECT_FALSE(t->Locate("id", {"A"}));
  EXPECT_TRUE(t->Locate("id", {"a2"}, loCaseInsensitive));
  t->Delete();
  EXPECT_FALSE(t->Locate("id", {"A2"}));
}

// Keys compared without regard to case are folded quickly for ASCII; the result must be Unicode's.
TEST(MemTableLocate, QuickCaseFoldingAgreesWithUnicodeFolding) {
  for (const QString& text : {QString(), QStringLiteral("apple"), QStringLiteral("Topic12"), QStringLiteral("NEW_Topic ~[@]"),
                              QStringLiteral("\u00C4pfel"), QStringLiteral("Stra\u00DFe"), QStringLiteral("\u03A3\u038A\u03A3"),
                              QStringLiteral("\u212A"), QStringLiteral("ab\u0130")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(FoldedCase(text), text.toCaseFolded());
  }
}

// The index-backed paths (equality filters, locates) must agree with plain scans whatever the
// mix of edits; compare against a brute-force model over random sessions.
TEST(MemTableLocate, IndexedPathsAgreeWithScansOverRandomEdits) {
  QRandomGenerator rng(7);
  TMemDataTable t(ItemsSchema(), QStringLiteral("tbl_items"));
  t.Open();
  TMemDataTable clone(QStringLiteral("clone"));
  clone.CloneCursor(t);
  clone.Sort({"order", "id"});
  clone.SetFilter(TFilter::Equal("parent", "p1", foCaseInsensitive));
  clone.SetFiltered(true);
  int next = 0;
  auto parentOf = [&](int k) { return QStringLiteral("%1%2").arg(k % 2 ? "P" : "p").arg(k % 3); };
  for (int step = 0; step < 600; ++step) {
    const int op = int(rng.bounded(4));
    if (op <= 1 || t.RecordCount() == 0) {
      AddItem(t, QStringLiteral("I%1").arg(next), parentOf(int(rng.bounded(6))), int(rng.bounded(5)));
      ++next;
    } else if (op == 2) {
      t.SetRecNo(int(rng.bounded(t.RecordCount())) + 1);
      t.Edit();
      t.SetValue(fParent, parentOf(int(rng.bounded(6))));
      t.SetValue(fOrder, int(rng.bounded(5)));
      t.Post();
    } else {
      t.SetRecNo(int(rng.bounded(t.RecordCount())) + 1);
      t.Delete();
    }
    if (step % 50 != 0) continue;
    // Model: scan the store's rows in natural order.
    QList<std::tuple<int, QString>> expect;
    for (t.First(); !t.Eof(); t.Next())
      if (t.AsString(fParent).compare("p1", Qt::CaseInsensitive) == 0)
        expect.append({t.AsInteger(fOrder), t.AsString(fId)});
    std::sort(expect.begin(), expect.end());
    QStringList ids;
    for (const auto& e : expect) ids << std::get<1>(e);
    ASSERT_EQ(Walk(clone), ids) << "step " << step;
    const QString probe = QStringLiteral("I%1").arg(rng.bounded(next));
    bool exists = false;
    for (t.First(); !t.Eof(); t.Next()) exists = exists || t.AsString(fId) == probe;
    ASSERT_EQ(t.Locate("id", {probe}), exists) << probe.toStdString();
    if (exists) {
      ASSERT_EQ(t.AsString(fId), probe);
    }
  }
}
