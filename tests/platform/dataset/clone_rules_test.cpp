#include <gtest/gtest.h>

#include "platform/dataset/blobstream.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/rules.h"
#include "tests/platform/dataset/fixture.h"

using namespace vlx::dataset;
using namespace vlx::dataset::test;

TEST(MemTableClone, OwnCursorFilterAndSortOverSharedRows) {
  auto t = FiveItems();
  TMemDataTable clone(QStringLiteral("tbl_items_clone"));
  EXPECT_FALSE(clone.Active());
  EXPECT_THROW(clone.Open(), EDatabaseError);  // not bound yet
  clone.CloneCursor(*t);
  EXPECT_TRUE(clone.Active());
  EXPECT_EQ(clone.LogicalName(), "items");

  t->SetRecNo(4);
  clone.Last();
  clone.Prior();
  EXPECT_EQ(t->AsString(fId), "D");
  EXPECT_EQ(clone.AsString(fId), "D");
  clone.First();
  EXPECT_EQ(t->AsString(fId), "D");  // moving the clone never moves the source

  clone.Sort({"order"});
  clone.SetFilter(TFilter::Equal("parent", "Q"));
  clone.SetFiltered(true);
  EXPECT_EQ(Walk(clone), (QStringList{"E", "C"}));
  EXPECT_EQ(Walk(*t), (QStringList{"A", "B", "C", "D", "E"}));  // the source keeps its own view

  // A change through one table shows in the other's view at once, its cursor staying on its row.
  clone.First();  // E
  ASSERT_TRUE(t->Locate("id", {"A"}));
  t->Edit();
  t->SetValue(fParent, QStringLiteral("Q"));
  t->SetValue(fOrder, -5);
  t->Post();
  EXPECT_EQ(clone.AsString(fId), "E");
  EXPECT_EQ(clone.RecNo(), 2);
  EXPECT_EQ(Walk(clone), (QStringList{"A", "E", "C"}));
  AddItem(clone, "F", QStringLiteral("P"), 1);  // through the clone, outside its filter
  EXPECT_EQ(t->RecordCount(), 6);
  EXPECT_EQ(clone.RecordCount(), 3);
  ASSERT_TRUE(clone.Locate("id", {"C"}));
  clone.Delete();
  EXPECT_FALSE(t->Locate("id", {"C"}));
  EXPECT_EQ(t->ChangeCount(), clone.ChangeCount());  // one change log
}

TEST(MemTableClone, EditStatesAreOwnAndClosingTheSourceClosesClones) {
  auto t = FiveItems();
  TMemDataTable clone(QStringLiteral("c"));
  clone.CloneCursor(*t);
  clone.First();
  clone.Edit();
  EXPECT_EQ(clone.State(), dsEdit);
  EXPECT_EQ(t->State(), dsBrowse);
  t->Last();  // the source moves freely while the clone edits
  clone.SetValue(fCaption, QStringLiteral("edited"));
  clone.Post();
  t->First();
  EXPECT_EQ(t->AsString(fCaption), "edited");

  clone.Close();  // a clone closes alone
  EXPECT_TRUE(t->Active());
  clone.Open();
  EXPECT_EQ(clone.RecordCount(), 5);

  t->Close();
  EXPECT_FALSE(clone.Active());
  EXPECT_EQ(clone.State(), dsInactive);
  EXPECT_THROW(clone.Open(), EDatabaseError);
  t->Open();
  clone.CloneCursor(*t);
  EXPECT_TRUE(clone.Active());
  EXPECT_EQ(clone.RecordCount(), 0);
}

namespace {

// Records the hooks it sees and can refuse; the rows are read through the bound table.
struct TLogRules : TDataTableRules {
  using TDataTableRules::TDataTableRules;
  static inline QStringList Calls;
  static inline bool RefuseDelete = false;
  void BeforePost(TMemDataTable& t) override {
    Calls << t.Name() + ".BeforePost";
    if (t.IsNull(fCaption)) t.SetValue(fCaption, QStringLiteral("stamped"));
  }
  void AfterPost(TMemDataTable& t) override { Calls << t.Name() + ".AfterPost"; }
  void BeforeDelete(TMemDataTable& t) override {
    Calls << t.Name() + ".BeforeDelete";
    if (RefuseDelete) throw EDatabaseError(QStringLiteral("refused"));
  }
  void AfterDelete(TMemDataTable& t) override { Calls << t.Name() + ".AfterDelete"; }
};

}  // namespace

TEST(MemTableRules, HooksRunAroundPostAndDeleteOnEveryClone) {
  if (!IsDataTableRulesRegistered("Test.Log")) RegisterDataTableRulesClass<TLogRules>("Test.Log");
  EXPECT_THROW(RegisterDataTableRulesClass<TLogRules>("Test.Log"), EDatabaseError);
  TMemDataTable t(ItemsSchema(), QStringLiteral("src"));
  EXPECT_THROW(t.SetBusinessRulesID("Test.Unknown"), EDatabaseError);
  t.SetBusinessRulesID("Test.Log");
  t.Open();
  TMemDataTable clone(QStringLiteral("cln"));
  clone.CloneCursor(t);
  EXPECT_EQ(clone.BusinessRulesID(), "Test.Log");  // taken from the source
  ASSERT_NE(clone.Rules(), nullptr);
  EXPECT_NE(clone.Rules(), t.Rules());
  EXPECT_EQ(&clone.Rules()->DataTable(), &clone);  // bound to the clone itself

  QStringList events;
  t.SetAfterPost([&](TMemDataTable& x) { events << x.Name() + ".post"; });
  clone.SetAfterDelete([&](TMemDataTable& x) { events << x.Name() + ".delete"; });
  TLogRules::Calls.clear();
  AddItem(clone, "A", QStringLiteral("P"), 1);
  clone.First();
  EXPECT_EQ(clone.AsString(fCaption), "stamped");
  EXPECT_EQ(TLogRules::Calls, (QStringList{"cln.BeforePost", "cln.AfterPost"}));
  EXPECT_TRUE(events.isEmpty());  // events belong to each table

  TLogRules::RefuseDelete = true;
  EXPECT_THROW(clone.Delete(), EDatabaseError);
  EXPECT_EQ(clone.RecordCount(), 1);  // the refusal left the row
  TLogRules::RefuseDelete = false;
  clone.Delete();
  EXPECT_EQ(events, QStringList{"cln.delete"});
  EXPECT_EQ(TLogRules::Calls.last(), "cln.AfterDelete");

  auto* typed = TypedRules<TDataTableRules>(t);
  ASSERT_NE(typed, nullptr);
  typed->Append();  // the typed interface forwards to its table
  t.SetValue(fId, QStringLiteral("B"));
  typed->Post();
  EXPECT_EQ(events, (QStringList{"cln.delete", "src.post"}));
  EXPECT_TRUE(typed->FieldIsNull("parent"));
  EXPECT_EQ(TypedRules<TLogRules>(TMemDataTable(QStringLiteral("none"))), nullptr);
}

TEST(MemTableRules, FieldChangeHandlersAreSharedAndSeeOldAndNew) {
  auto t = FiveItems();
  TMemDataTable clone(QStringLiteral("c"));
  clone.CloneCursor(*t);
  QStringList seen;
  t->AddFieldChangeHandler(fOrder, [&](TMemDataTable& x, int f, const TValue& o, const TValue& n) {
    seen << QStringLiteral("%1:%2:%3->%4").arg(x.Name()).arg(f).arg(o.ToString(), n.ToString());
  });
  clone.First();
  clone.Edit();
  clone.SetValue(fOrder, 7);
  clone.SetValue(fOrder, 7);  // no change, no call
  clone.SetValue(fOrder, 8);
  clone.Post();
  clone.Append();
  clone.SetValue(fOrder, 1);
  clone.Cancel();
  EXPECT_EQ(seen, (QStringList{"c:2:3->7", "c:2:3->8", "c:2:null->1"}));
}

TEST(BlobStream, NotifiesOutsideBracketsOnly) {
  TBlobStream s;
  int changes = 0;
  s.SetOnChange([&] { ++changes; });
  s.WriteBytes(QByteArray("abc"));
  EXPECT_EQ(changes, 1);
  s.SetPosition(1);
  s.WriteBytes(QByteArray("XYZ"));
  EXPECT_EQ(s.Bytes(), "aXYZ");
  s.SetSize(4);  // no change
  EXPECT_EQ(changes, 2);
  s.BeginUpdate();
  s.BeginUpdate();
  s.WriteBytes(QByteArray("1"));
  s.SetSize(2);
  s.EndUpdate();
  EXPECT_EQ(changes, 2);
  s.EndUpdate();
  EXPECT_EQ(changes, 3);  // once, when the outer bracket closes
  s.Load(QByteArray("quiet"));
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.ReadRest(), "quiet");
}

// Row-change listeners hear every table of the store, beside the After events and the rules.
TEST(MemTableRowListeners, HearEveryTableOfTheStoreAndLeaveTheEventsAlone) {
  auto t = FiveItems();
  TMemDataTable clone(QStringLiteral("cln"));
  clone.CloneCursor(*t);
  QStringList posts, heard, second;
  t->SetAfterPost([&](TMemDataTable&) { posts << "post"; });
  const auto describe = [](TRowChange c, const TValue* r) {
    static const char* const names[] = {"inserted", "changed", "deleted", "all"};
    return QString::fromLatin1(names[int(c)]) + (r ? ":" + r[fId].Text() + "/" + r[fCaption].Text() : QString());
  };
  const int h1 = t->AddRowChangeListener([&](TRowChange c, const TValue* r) { heard << describe(c, r); });
  const int h2 = clone.AddRowChangeListener([&](TRowChange c, const TValue* r) { second << describe(c, r); });
  EXPECT_NE(h1, h2);

  AddItem(clone, "F", QStringLiteral("P"), 9, QStringLiteral("fig"));
  ASSERT_TRUE(clone.Locate("id", {"A"}));
  clone.Edit();
  clone.SetValue(fCaption, QStringLiteral("apricot"));
  clone.Post();
  clone.Edit();
  clone.Post();  // nothing changed: nothing heard
  clone.Delete();  // the deleted row's values as they were
  t->Post();
  EXPECT_EQ(heard, (QStringList{"inserted:F/fig", "changed:A/apricot", "deleted:A/apricot"}));
  EXPECT_EQ(second, heard);
  EXPECT_TRUE(posts.isEmpty());  // the clone's posts are not the source's After events

  t->SetAfterPost({});  // the event's slot is its own
  t->RemoveRowChangeListener(h2);
  t->RemoveRowChangeListener(12345);
  heard.clear();
  second.clear();
  t->LoadData(t->SaveData());
  t->Close();
  EXPECT_EQ(heard, (QStringList{"all", "all"}));
  EXPECT_TRUE(second.isEmpty());

  // A listener may remove itself while it is called.
  int calls = 0;
  int self = 0;
  self = t->AddRowChangeListener([&](TRowChange, const TValue*) {
    ++calls;
    t->RemoveRowChangeListener(self);
  });
  t->Open();
  AddItem(*t, "G", QStringLiteral("P"), 1);
  EXPECT_EQ(calls, 1);
  TMemDataTable unbound(QStringLiteral("u"));
  EXPECT_THROW(unbound.AddRowChangeListener({}), EDatabaseError);
}
