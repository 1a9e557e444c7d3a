/*
 * Follows pending edits from a table to a server-side processor and back. A table keeps its edits
 * as one change per row and hands them out as a delta; a processor runs rules and then a callback
 * over the pending changes, marking each one's status; merging the delta tells the table which
 * changes to forget. The merge test sets the statuses by hand instead of running the processor.
 * Changes are checked by their position in the delta, so the order of the edits matters to the
 * expectations.
 */
#include <gtest/gtest.h>

#include "platform/dataset/errors.h"
#include "platform/dataset/memtable.h"
#include "platform/dataset/processor.h"
#include "tests/platform/dataset/fixture.h"

using namespace vlx::dataset;
using namespace vlx::dataset::test;

namespace {

// A loaded table (no pending changes) of the five fixture rows.
std::unique_ptr<TMemDataTable> LoadedItems() {
  auto t = FiveItems();
  // Reloading the table's own saved data makes its rows the baseline, whatever changes building
  // them had logged.
  const TTableData data = t->SaveData();
  t->LoadData(data);
  return t;
}

QString Describe(const TDeltaChange& c) {
  const char* kind = c.ChangeType == ctInsert ? "ins" : (c.ChangeType == ctUpdate ? "upd" : "del");
  // A deletion has no new values, so its id comes from the old row.
  const QString id = (c.NewValues.empty() ? c.OldValues : c.NewValues)[fId].Text();
  QString text = QStringLiteral("%1 %2").arg(QLatin1String(kind), id);
  // ToString quotes text where Text does not, so A's update reads: upd A 'banana'->'second'.
  if (c.ChangeType == ctUpdate)
    text += QStringLiteral(" %1->%2").arg(c.OldValues[fCaption].ToString(), c.NewValues[fCaption].ToString());
  return text;
}

QStringList Describe(const TDelta& d) {
  QStringList out;
  for (const TDeltaChange& c : d.Changes()) out << Describe(c);
  return out;
}

}  // namespace

// Edits fold into a comparison of the row as loaded with the row as it is now. A goes from banana
// to first to second and is reported as banana to second.
TEST(MemTableDelta, MixedSessionGivesOneChangePerRowWithOldAndNewValues) {
  auto t = LoadedItems();
  TMemDataTable clone(QStringLiteral("c"));
  clone.CloneCursor(*t);
  EXPECT_FALSE(t->HasChanges());

  ASSERT_TRUE(t->Locate("id", {"A"}));
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("first"));
  t->Post();
  ASSERT_TRUE(clone.Locate("id", {"A"}));  // edited again through the clone: still one change
  clone.Edit();
  clone.SetValue(fCaption, QStringLiteral("second"));
  clone.Post();
  ASSERT_TRUE(t->Locate("id", {"B"}));
  t->Delete();
  AddItem(clone, "N", QStringLiteral("P"), 9, QStringLiteral("new"));
  ASSERT_TRUE(t->Locate("id", {"N"}));
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("newer"));  // an inserted row stays an insertion
  t->Post();
  AddItem(*t, "X", QStringLiteral("P"), 1);  // inserted then deleted: nothing
  // AddItem leaves the cursor on the new row, so this deletes X without a Locate.
  t->Delete();
  ASSERT_TRUE(t->Locate("id", {"C"}));  // changed then changed back: nothing
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("tmp"));
  t->Post();
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("cherry"));
  t->Post();
  ASSERT_TRUE(t->Locate("id", {"D"}));  // changed then deleted: a deletion of the original
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("gone"));
  t->Post();
  t->Delete();

  const TDelta delta = clone.GetDelta();
  EXPECT_EQ(delta.TableName(), "items");
  // Changes stand in the order their rows were first edited, not in table order, which puts N
  // before D.
  EXPECT_EQ(Describe(delta), (QStringList{"upd A 'banana'->'second'", "del B", "ins N", "del D"}));
  const TDeltaChange& ins = delta.Changes()[2];
  EXPECT_TRUE(ins.OldValues.empty());
  EXPECT_EQ(ins.NewValues[fCaption], TValue("newer"));
  EXPECT_EQ(ins.NewValues[fKind], TValue(-1));
  const TDeltaChange& del = delta.Changes()[3];
  EXPECT_TRUE(del.NewValues.empty());
  EXPECT_TRUE(del.OldValues[fCaption].IsNull());  // D as loaded, not as edited
}

TEST(MemTableDelta, MergeForgetsResolvedChangesAndKeepsFailedOnes) {
  auto t = LoadedItems();
  ASSERT_TRUE(t->Locate("id", {"A"}));
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("x"));
  t->Post();
  AddItem(*t, "N", QStringLiteral("P"), 9);
  ASSERT_TRUE(t->Locate("id", {"C"}));
  t->Delete();
  TDelta delta = t->GetDelta();
  // The indexes below rely on this order: A's update, N's insertion, C's deletion.
  ASSERT_EQ(delta.Changes().size(), 3u);

  // The server resolves the update and the deletion and fails the insertion; meanwhile A changed again.
  delta.Changes()[0].Status = csResolved;
  delta.Changes()[1].Status = csFailed;
  delta.Changes()[1].Message = QStringLiteral("constraint failed");
  delta.Changes()[2].Status = csResolved;
  // The delta is a snapshot: its update stays banana to x, so resolving it does not cover this
  // edit.
  ASSERT_TRUE(t->Locate("id", {"A"}));
  t->Edit();
  t->SetValue(fCaption, QStringLiteral("y"));
  t->Post();
  const std::vector<TDeltaChange> failed = t->MergeDelta(delta);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].Message, "constraint failed");
  // Resolving moves A's baseline from banana to x, leaving only x to y to send.
  EXPECT_EQ(Describe(t->GetDelta()), (QStringList{"upd A 'x'->'y'", "ins N"}));

  EXPECT_THROW(t->MergeDelta(TDelta(std::make_shared<const TTableSchema>(
                   QStringLiteral("other"),
                   std::vector<TFieldDef>{{QStringLiteral("id"), datWideString, 32, true, true, {}, {}}}))),
               EDatabaseError);
  // Ids of another generation of rows are ignored.
  t->LoadData(t->SaveData());
  // The delta still carries N's failed status, so the empty result shows that failures from before
  // the reload are not reported either.
  EXPECT_TRUE(t->MergeDelta(delta).empty());
  EXPECT_FALSE(t->HasChanges());
}

// One change object is corrected step by step, so each refusal has a single cause. The 7 slots
// match the columns of the item schema, and an insertion may hold no old values.
TEST(MemTableDelta, RefusesChangesThatDoNotMatchTheirType) {
  TDelta d(ItemsSchema());
  TDeltaChange c;
  c.ChangeType = ctInsert;
  c.OldValues.resize(7);
  c.NewValues.resize(7);
  EXPECT_THROW(d.AddChange(c), EDatabaseError);
  c.OldValues.clear();
  c.NewValues[fOrder] = QStringLiteral("text");
  EXPECT_THROW(d.AddChange(c), EDatabaseError);
  c.NewValues[fOrder] = 4;
  c.NewValues[fKind] = 200;  // beyond a small integer
  EXPECT_THROW(d.AddChange(c), EDatabaseError);
  c.NewValues[fKind] = TValue(-3.0);  // whole numbers convert
  c.NewValues[fStamp] = 2;
  d.AddChange(c);
  // The refused calls added nothing. Stored values take the column's type: -3.0 becomes -3 and 2
  // becomes 2.0.
  ASSERT_EQ(d.Changes().size(), 1u);
  EXPECT_EQ(d.Changes()[0].NewValues[fKind], TValue(-3));
  EXPECT_EQ(d.Changes()[0].NewValues[fStamp], TValue(2.0));
}

namespace {

struct TStampRules : TBusinessProcessorRules {
  using TBusinessProcessorRules::TBusinessProcessorRules;
  // Clearing aProcess does not leave the method, so the later calls also run for KEEP, a deletion
  // without new values. The boom check precedes both SetNewValue calls, so N2 fails before it is
  // stamped.
  void BeforeProcessChange(TBusinessProcessor&, TChangeType aType, TDeltaChange&, bool& aProcess) override {
    if (aType == ctDelete && OldValue("id").Text() == "KEEP") aProcess = false;
    if (NewValue("caption").Text() == "boom") throw EDatabaseError(QStringLiteral("rule failed"));
    SetNewValue("parent", QStringLiteral("stamped"));
    SetNewValue("caption", QStringLiteral("ok"));
  }
};

}  // namespace

TEST(BusinessProcessor, RulesRewriteSkipAndFailChangeByChange) {
  // The guard keeps a repeated run in the same process from registering the name twice.
  if (!IsBusinessProcessorRulesRegistered("Test.Stamp")) RegisterBusinessProcessorRulesClass<TStampRules>("Test.Stamp");
  TBusinessProcessor p(QStringLiteral("items"));
  EXPECT_THROW(p.SetBusinessRulesID("Test.None"), EDatabaseError);
  p.SetBusinessRulesID("Test.Stamp");

  auto row = [](const QString& id, const TValue& caption) {
    return std::vector<TValue>{id, TValue(), 1, caption, -1, TValue(), TValue()};
  };
  TDelta delta(ItemsSchema());
  // Old values come before new ones in the braces: an insertion fills only the last, a deletion
  // only the one before it.
  delta.AddChange({1, ctInsert, csPending, {}, {}, row("N1", TValue())});
  delta.AddChange({2, ctInsert, csPending, {}, {}, row("N2", "boom")});
  delta.AddChange({3, ctInsert, csPending, {}, {}, row("N3", TValue())});
  delta.AddChange({4, ctUpdate, csPending, {}, row("A", "banana"), row("A", "banana")});
  delta.AddChange({5, ctDelete, csPending, {}, row("KEEP", TValue()), {}});
  delta.AddChange({6, ctDelete, csResolved, {}, row("DONE", TValue()), {}});  // not pending: left alone

  QStringList executed;
  // An exception from a rule (N2) or from this callback (N3) fails that change alone; the loop
  // goes on to A, and the result is the count of failures, 2.
  const int failures = p.ProcessDelta(delta, [&](const TDelta&, const TDeltaChange& c) {
    // No deletion should get here; one that did would add an entry and break the comparison below.
    if (c.ChangeType == ctDelete) {
      executed << "del " + c.OldValues[fId].Text();
      return;
    }
    if (c.NewValues[fId].Text() == "N3") throw EDatabaseError(QStringLiteral("UNIQUE constraint failed"));
    executed << c.NewValues[fId].Text() + " " + c.NewValues[fParent].Text() + " " + c.NewValues[fCaption].Text();
  });
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(executed, (QStringList{"N1 stamped ok", "A stamped ok"}));  // KEEP's deletion skipped
  const auto& ch = delta.Changes();
  EXPECT_EQ(ch[1].Status, csFailed);
  EXPECT_EQ(ch[1].Message, "rule failed");
  EXPECT_EQ(ch[2].Status, csFailed);
  EXPECT_EQ(ch[2].Message, "UNIQUE constraint failed");
  EXPECT_EQ(ch[3].OldValues[fCaption], TValue("banana"));  // old values stay as they were
  EXPECT_EQ(ch[4].Status, csResolved);                     // the skipped deletion counts as done
  EXPECT_EQ(p.CurrentChange(), nullptr);
}
