// The project trees' models and controller over a project of the run's data session: the models
// follow the business objects' posts row by row, wait while the controls are off, show the
// pictures and styles of their roles, edit and move through the business objects only, and the
// expansion state is written and read as the project meta keeps it.
#include <gtest/gtest.h>

#include <algorithm>

#include <QMimeData>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "app/trees/tree_controller.h"
#include "app/trees/tree_state.h"
#include "data/connection/data_connection.h"
#include "data/fixed_ids.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/tagsstatus/func_status.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "tests/support/isolated_home.h"
#include "tests/support/run/data_session.h"

namespace {

using namespace vlx::app;
using vlx::data::TVlxDataSession;

vlx::test::TIsolatedHome TreesHome;

// The shown tree as text: "caption(child,child(...))", from the model's roots.
QString Dump(const QAbstractItemModel& aModel, const QModelIndex& aParent = {}) {
  QStringList parts;
  for (int r = 0; r < aModel.rowCount(aParent); ++r) {
    const QModelIndex i = aModel.index(r, 0, aParent);
    EXPECT_EQ(aModel.parent(i), aParent);
    const QString children = aModel.rowCount(i) ? "(" + Dump(aModel, i) + ")" : QString();
    parts << i.data().toString() + children;
  }
  return parts.join(',');
}

class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    ASSERT_FALSE(S().VlxProjects->NewProject(FDir.filePath(QStringLiteral("trees.vlx"))).isEmpty());
    FTrees = std::make_unique<TVlxTreesController>(S());
  }
  void TearDown() override {
    FTrees.reset();
    FData.reset();
  }
  TVlxDataSession& S() const { return FData->Session(); }
  QString Topic(const QString& aCaption, const QString& aParent = {}) {
    const QString id = S().VlxTopics->CreateTopic();
    S().VlxTopics->SetTopicCaption(id, aCaption);
    if (!aParent.isEmpty()) EXPECT_TRUE(S().VlxTopics->MoveTopic(id, aParent, vlx::data::vtamAddChild));
    return id;
  }
  QString Keyword(const QString& aCaption) {
    const QString id = S().VlxKeywords->CreateKeyword();
    S().VlxKeywords->SetKeywordCaption(id, aCaption);
    return id;
  }
  QString Item(const QString& aCaption, int aKind, int aSource) {
    const QString id = S().VlxLibraryItems->CreateItem();
    S().VlxLibraryItems->SetItemKind(id, aKind);
    S().VlxLibraryItems->SetItemSource(id, aSource);
    S().VlxLibraryItems->SetItemCaption(id, aCaption);
    return id;
  }
  QString RootTitle() const { return S().VlxTopics->GetTopicCaption(QString::fromUtf16(vlx::data::RootTopicId)); }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<TVlxTreesController> FTrees;
};

TEST_F(Trees, ModelsFollowTheBusinessObjectsRowByRow) {
  TVlxTopicTreeModel& m = FTrees->Topics();
  int resets = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  const QString a = Topic("A");
  const QString b = Topic("B");
  const QString c = Topic("C", a);
  Topic("D", c);
  const QString root = RootTitle();
  EXPECT_EQ(Dump(m), root + "(A(C(D)),B)");
  QPersistentModelIndex kept = m.IndexOfId(c);
  ASSERT_TRUE(S().VlxTopics->MoveTopic(c, a, vlx::data::vtamInsert));  // C before A: a move, not a reset
  EXPECT_EQ(Dump(m), root + "(C(D),A,B)");
  EXPECT_EQ(m.IdOf(kept), c);
  ASSERT_TRUE(S().VlxTopics->MoveTopicDown(c));
  EXPECT_EQ(Dump(m), root + "(A,C(D),B)");
  S().VlxTopics->SetTopicCaption(b, "B2");
  EXPECT_EQ(Dump(m), root + "(A,C(D),B2)");
  ASSERT_TRUE(S().VlxTopics->DeleteTopic(c));
  EXPECT_EQ(Dump(m), root + "(A,B2)");
  EXPECT_FALSE(kept.isValid());
  EXPECT_EQ(resets, 0);

  // Keywords and library items are ordered by caption, letter case first ignored.
  Keyword("pear");
  const QString apple = Keyword("Apple");
  Keyword("banana");
  EXPECT_EQ(Dump(FTrees->Keywords()), "Project keywords(Apple,banana,pear)");
  S().VlxKeywords->SetKeywordCaption(apple, "zucchini");
  EXPECT_EQ(Dump(FTrees->Keywords()), "Project keywords(banana,pear,zucchini)");
  EXPECT_EQ(FTrees->Keywords().index(0, 0).data().toString(), "Project keywords");
  EXPECT_EQ(FTrees->Library().index(0, 0).data().toString(), "Library items");

  // Closing the project empties the models; opening fills them.
  S().VlxProjects->SaveProject();
  S().VlxProjects->CloseProject();
  EXPECT_EQ(m.rowCount(), 0);
  ASSERT_FALSE(S().VlxProjects->OpenProject(FDir.filePath("trees.vlx"), false).isEmpty());
  EXPECT_EQ(Dump(m), root + "(A,B2)");
}

TEST_F(Trees, ModelsWaitWhileTheControlsAreOffAndResetOnceAfter) {
  TVlxTopicTreeModel& m = FTrees->Topics();
  int resets = 0, inserts = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  vlx::data::TmodDataConnection& connection = *S().modDataConnection;
  connection.BeginUpdateDataControls(vlx::data::dcgAll);
  EXPECT_TRUE(m.Waiting());
  connection.BeginUpdateDataControls(vlx::data::dcgAll);
  const QString a = Topic("A");
  Topic("B", a);
  connection.EndUpdateDataControls(vlx::data::dcgAll);
  EXPECT_EQ(Dump(m), RootTitle());  // nothing shown while waiting
  EXPECT_EQ(resets, 0);
  connection.EndUpdateDataControls(vlx::data::dcgAll);
  EXPECT_FALSE(m.Waiting());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(inserts, 0);
  EXPECT_EQ(Dump(m), RootTitle() + "(A(B))");
}

// Rows posted straight through the API clone, in any order: children before their parent, a
// parent deleted and posted again, a move to another parent, a parent cycle of damaged rows.
TEST_F(Trees, ModelsFollowRowsInAnyOrder) {
  TVlxTopicTreeModel& m = FTrees->Topics();
  vlx::dataset::TMemDataTable& api = *S().modDataConnection->GetAPITable("tbl_topics");
  const QString root = QString::fromUtf16(vlx::data::RootTopicId);
  const auto post = [&](const QString& anId, const QString& aParent, int anOrder) {
    const bool found = api.Locate("idtopics", {vlx::dataset::TValue(anId)});
    if (found) api.Edit();
    else api.Append();
    api.SetValue(api.FieldIndex("idtopics"), anId);
    api.SetValue(api.FieldIndex("idparent"), aParent);
    api.SetValue(api.FieldIndex("order"), anOrder);
    api.SetValue(api.FieldIndex("caption"), anId);
    api.Post();
  };
  const auto drop = [&](const QString& anId) {
    ASSERT_TRUE(api.Locate("idtopics", {vlx::dataset::TValue(anId)}));
    api.Delete();
  };
  int resets = 0, inserted = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  const QString title = RootTitle();
  post("C2", "P", 2);
  post("C1", "P", 1);
  EXPECT_EQ(Dump(m), title);
  EXPECT_FALSE(m.IndexOfId("C1").isValid());
  post("P", root, 5);
  EXPECT_EQ(Dump(m), title + "(P(C1,C2))");
  QPersistentModelIndex c2 = m.IndexOfId("C2");
  EXPECT_EQ(m.parent(c2), m.IndexOfId("P"));
  drop("P");
  EXPECT_EQ(Dump(m), title);
  EXPECT_FALSE(c2.isValid());
  post("P", root, 5);
  post("A", root, 1);
  EXPECT_EQ(Dump(m), title + "(A,P(C1,C2))");
  post("C2", "A", 1);  // a move: the node keeps its index
  EXPECT_EQ(Dump(m), title + "(A(C2),P(C1))");
  drop("C1");
  EXPECT_EQ(Dump(m), title + "(A(C2),P)");
  post("C3", "P", 3);
  post("G", "C3", 1);
  EXPECT_EQ(Dump(m), title + "(A(C2),P(C3(G)))");
  post("P", "C3", 5);  // under its own child: the branch is no longer reached
  EXPECT_EQ(Dump(m), title + "(A(C2))");
  post("P", "A", 0);
  EXPECT_EQ(Dump(m), title + "(A(P(C3(G)),C2))");
  post("Y", "X", 1);  // a parent cycle is never shown
  post("X", "Y", 1);
  EXPECT_EQ(Dump(m), title + "(A(P(C3(G)),C2))");
  EXPECT_FALSE(m.IndexOfId("X").isValid());
  EXPECT_EQ(resets, 1);  // only the move under its own child, which the views cannot take
  EXPECT_GT(inserted, 0);

  // A new status lookup repaints every shown sibling group whole, once each.
  QStringList repainted;
  QObject::connect(&m, &QAbstractItemModel::dataChanged, [&](const QModelIndex& aFirst, const QModelIndex& aLast) {
    EXPECT_EQ(aFirst.parent(), aLast.parent());
    EXPECT_EQ(aFirst.row(), 0);
    EXPECT_EQ(aLast.row(), m.rowCount(aFirst.parent()) - 1);
    EXPECT_EQ(aLast.column(), m.columnCount() - 1);
    repainted << (aFirst.parent().isValid() ? m.IdOf(aFirst.parent()) : QString("top"));
  });
  m.SetStatusIndexOf([](const QString&) { return -1; });
  repainted.sort();
  EXPECT_EQ(repainted, (QStringList{root, "A", "C3", "P", "top"}));  // the root id is hex upper case
}

TEST_F(Trees, RolesGiveThePicturesAndStyles) {
  TVlxTopicTreeModel& m = FTrees->Topics();
  const QString book = Topic("Book");
  const QString page = Topic("Page", book);
  const QString own = Topic("Own");
  const QString hiddenToc = Topic("HiddenToc");
  const QString hidden = Topic("Hidden");
  S().VlxTopics->SetTopicIconIndex(own, 17);
  S().VlxTopics->SetTopicVisibility(hiddenToc, 1);
  S().VlxTopics->SetTopicVisibility(hidden, 2);
  const QModelIndex root = m.index(0, 0);
  const auto role = [&](const QString& anId, int aRole) { return m.IndexOfId(anId).data(aRole).toInt(); };
  EXPECT_EQ(root.data(vtrImage).toInt(), 42);
  EXPECT_EQ(role(book, vtrImage), 0);
  EXPECT_EQ(role(book, vtrExpandedImage), 1);
  EXPECT_EQ(role(page, vtrImage), 8);
  EXPECT_EQ(role(own, vtrImage), 17);
  EXPECT_EQ(role(page, vtrHiddenStyle), 0);
  EXPECT_EQ(role(hiddenToc, vtrHiddenStyle), 1);
  EXPECT_EQ(role(hidden, vtrHiddenStyle), 2);
  EXPECT_EQ(root.siblingAtColumn(1).data().toString(), "");  // the root's help id and context
  EXPECT_EQ(root.siblingAtColumn(2).data().toString(), "");
  EXPECT_EQ(m.IndexOfId(page, 1).data().toString(), S().VlxTopics->GetTopicHelpId(page));
  EXPECT_FALSE(m.flags(root.siblingAtColumn(1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(m.flags(root) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(root) & Qt::ItemIsDragEnabled);

  // The status image is the status's place in the list; the default status shows none.
  S().VlxStatus->CreateStatus();
  const vlx::data::TVlxStatusInfoArray& statuses = S().VlxStatusCache->StatusList();
  int other = -1;
  for (size_t i = 0; i < statuses.size(); ++i)
    if (statuses[i].Id != QString::fromUtf16(vlx::data::DefaultStatusId)) other = int(i);
  ASSERT_GE(other, 0);
  S().VlxTopics->SetTopicStatusId(page, statuses[size_t(other)].Id.toLower());
  S().VlxTopics->SetTopicStatusId(book, QString::fromUtf16(vlx::data::DefaultStatusId));
  EXPECT_EQ(role(page, vtrStateImage), other);
  EXPECT_EQ(role(book, vtrStateImage), -1);

  // Keywords: the root 0, others 1, linked to the current topic 2.
  const QString k = Keyword("k");
  const QString l = Keyword("l");
  FTrees->ToggleKeywordAssociation(page, k);
  EXPECT_EQ(FTrees->Keywords().index(0, 0).data(vtrImage).toInt(), 0);
  EXPECT_EQ(FTrees->Keywords().IndexOfId(k).data(vtrImage).toInt(), 2);
  EXPECT_EQ(FTrees->Keywords().IndexOfId(l).data(vtrImage).toInt(), 1);
  FTrees->ToggleKeywordAssociation(page, k);  // twice unlinks
  EXPECT_EQ(FTrees->Keywords().IndexOfId(k).data(vtrImage).toInt(), 1);
  FTrees->ToggleKeywordAssociation(QString(), l);  // no current topic: nothing
  EXPECT_EQ(FTrees->Keywords().IndexOfId(l).data(vtrImage).toInt(), 1);

  // Library: the kind's image, overlays only for pictures, movies, documents and HTML code.
  struct TOverlayCase {
    int Kind, Source, Overlay;
  };
  const TOverlayCase cases[] = {{1, 1, -1}, {1, 2, 11}, {2, 3, 12}, {3, 2, 11}, {6, 3, 12}, {5, 2, -1}, {7, 3, -1}};
  int n = 0;
  for (const TOverlayCase& c : cases) {
    const QString id = Item(QStringLiteral("item%1").arg(n++), c.Kind, c.Source);
    const QModelIndex i = FTrees->Library().IndexOfId(id);
    EXPECT_EQ(i.data(vtrImage).toInt(), c.Kind);
    EXPECT_EQ(i.data(vtrOverlay).toInt(), c.Overlay) << c.Kind << " " << c.Source;
  }
  const QString variable = Item("var", 4, 1);
  EXPECT_FALSE(FTrees->Library().flags(FTrees->Library().IndexOfId(variable)) & Qt::ItemIsEditable);
  EXPECT_FALSE(FTrees->Library().flags(FTrees->Library().index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(FTrees->Keywords().flags(FTrees->Keywords().index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Trees, EditsGoThroughTheBusinessObjectsAndShowWhatWasStored) {
  TVlxTopicTreeModel& m = FTrees->Topics();
  const QString a = Topic("A");
  const QString b = Topic("B");
  QStringList stored;
  FTrees->OnTopicValueStored = [&](const QString& anId, const QString& aRow, const QString& aValue) {
    stored << (anId == b ? "b:" : "?:") + aRow + "=" + aValue;
  };
  ASSERT_TRUE(m.setData(m.IndexOfId(b), "Renamed"));
  EXPECT_EQ(S().VlxTopics->GetTopicCaption(b), "Renamed");
  EXPECT_EQ(m.IndexOfId(b).data().toString(), "Renamed");
  // A help id that another topic holds is made unique; the tree and the grid show the stored one.
  ASSERT_TRUE(m.setData(m.IndexOfId(b, 1), S().VlxTopics->GetTopicHelpId(a)));
  const QString helpId = S().VlxTopics->GetTopicHelpId(b);
  EXPECT_NE(helpId, S().VlxTopics->GetTopicHelpId(a));
  EXPECT_EQ(m.IndexOfId(b, 1).data().toString(), helpId);
  ASSERT_TRUE(m.setData(m.IndexOfId(b, 2), "no number"));  // 0, which the rule makes unique
  const QString context = QString::number(S().VlxTopics->GetTopicHelpContext(b));
  EXPECT_EQ(m.IndexOfId(b, 2).data().toString(), context);
  ASSERT_TRUE(m.setData(m.IndexOfId(b, 2), "77"));
  EXPECT_EQ(m.IndexOfId(b, 2).data().toString(), "77");
  EXPECT_EQ(stored, (QStringList{"b:vlx_sys_h31p1d_vlx=" + helpId, "b:vlx_sys_h31pctx_vlx=" + context,
                                 "b:vlx_sys_h31pctx_vlx=77"}));

  const QString k1 = Keyword("same");
  const QString k2 = Keyword("other");
  ASSERT_TRUE(FTrees->Keywords().setData(FTrees->Keywords().IndexOfId(k2), "same"));
  EXPECT_NE(S().VlxKeywords->GetKeywordCaption(k2), "same");  // unique among siblings
  EXPECT_EQ(FTrees->Keywords().IndexOfId(k2).data().toString(), S().VlxKeywords->GetKeywordCaption(k2));
  EXPECT_EQ(S().VlxKeywords->GetKeywordCaption(k1), "same");

  // A library caption of a sibling is refused with the corrected name.
  Item("Logo", 1, 1);
  const QString second = Item("Banner", 1, 1);
  QString message;
  const QString corrected = FTrees->CheckLibraryCaption(second, "Logo", message);
  EXPECT_NE(corrected, "Logo");
  EXPECT_EQ(message, "Invalid name. The library item name entered was invalid or already used and has been "
                     "corrected from \"Logo\" to \"" + corrected + "\". Please check the library item name.");
  EXPECT_EQ(FTrees->CheckLibraryCaption(second, "Banner", message), "Banner");
  EXPECT_TRUE(message.isEmpty());
  EXPECT_FALSE(FTrees->Library().setData(FTrees->Library().IndexOfId(second), "Logo"));
  EXPECT_EQ(S().VlxLibraryItems->GetItemCaption(second), "Banner");
  ASSERT_TRUE(FTrees->Library().setData(FTrees->Library().IndexOfId(second), corrected));
  EXPECT_EQ(S().VlxLibraryItems->GetItemCaption(second), corrected);
}

TEST(TreeDrops, PlacesMapOntoAttachModes) {
  struct TCase {
    TVlxDropPlace Place;
    const char* Next;
    TVlxDropMove Move;
  };
  const TCase cases[] = {
      {TVlxDropPlace::vdpOn, "N", {"T", 2}},     // on a node: its last child
      {TVlxDropPlace::vdpAbove, "N", {"T", 4}},  // above: just before it
      {TVlxDropPlace::vdpBelow, "N", {"N", 4}},  // below: before its next sibling
      {TVlxDropPlace::vdpBelow, "", {"T", 0}},   // below the last sibling: the last sibling
  };
  for (const TCase& c : cases) EXPECT_EQ(DropMoveFor(c.Place, "T", c.Next), c.Move) << int(c.Place) << c.Next;
}

TEST_F(Trees, DropsMoveThroughTheBusinessObjects) {
  const QString a = Topic("A");
  const QString b = Topic("B");
  const QString c = Topic("C");
  TVlxTopicTreeModel& m = FTrees->Topics();
  QStringList cancelled;
  FTrees->OnCancelEdit = [&](TVlxProjectTree aTree) { cancelled << FTrees->StateKey(aTree); };
  int resets = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  // Two topics dropped on A: only the first moves, as its last child.
  std::unique_ptr<QMimeData> drag(m.mimeData({m.IndexOfId(b), m.IndexOfId(c)}));
  ASSERT_TRUE(m.canDropMimeData(drag.get(), Qt::MoveAction, -1, 0, m.IndexOfId(a)));
  EXPECT_FALSE(m.dropMimeData(drag.get(), Qt::MoveAction, -1, 0, m.IndexOfId(a)));  // never moved by the view
  EXPECT_EQ(Dump(m), RootTitle() + "(A(B),C)");
  EXPECT_EQ(resets, 1);  // the controls were off around the move
  // Below the last row of a group: after it.
  drag.reset(m.mimeData({m.IndexOfId(a)}));
  m.dropMimeData(drag.get(), Qt::MoveAction, 2, 0, m.index(0, 0));
  EXPECT_EQ(Dump(m), RootTitle() + "(C,A(B))");
  EXPECT_EQ(cancelled, (QStringList{"StatusToc", "StatusToc"}));

  // Nodes of another tree are refused.
  const QString k1 = Keyword("k1");
  std::unique_ptr<QMimeData> foreign(FTrees->Keywords().mimeData({FTrees->Keywords().IndexOfId(k1)}));
  EXPECT_FALSE(m.canDropMimeData(foreign.get(), Qt::MoveAction, -1, 0, m.IndexOfId(a)));
  EXPECT_FALSE(m.canDropMimeData(nullptr, Qt::MoveAction, -1, 0, m.IndexOfId(a)));

  // Three keywords dropped on a keyword become its children, one after the other.
  const QString k2 = Keyword("k2");
  const QString k3 = Keyword("k3");
  const QString target = Keyword("target");
  TVlxKeywordTreeModel& k = FTrees->Keywords();
  std::unique_ptr<QMimeData> three(k.mimeData({k.IndexOfId(k1), k.IndexOfId(k2), k.IndexOfId(k3)}));
  k.dropMimeData(three.get(), Qt::MoveAction, -1, 0, k.IndexOfId(target));
  EXPECT_EQ(Dump(k), "Project keywords(target(k1,k2,k3))");
  // A move that fails leaves the controls on.
  EXPECT_FALSE(FTrees->MoveNodes(TVlxProjectTree::Library, {"unknown"}, {"nothing", 2}));
  EXPECT_EQ(S().modDataConnection->ControlsDisabledCount("tbl_libraryitems"), 0);
}

TEST_F(Trees, ExpansionStateLinesAndTheirRestore) {
  const QString a = Topic("A");
  const QString b = Topic("B", a);
  const QString c = Topic("C");
  const QString d = Topic("D", c);
  TVlxTopicTreeModel& m = FTrees->Topics();
  const auto idOf = [&](const QModelIndex& i) { return m.IdOf(i); };
  const QString root = QString::fromUtf16(vlx::data::RootTopicId);
  // Only A is expanded besides the root; C is the top visible node (absolute index 3).
  const QStringList lines = SaveTreeState(
      m, [&](const QModelIndex& i) { return m.IdOf(i) == root || m.IdOf(i) == a; }, m.IndexOfId(c, 1), idOf);
  EXPECT_EQ(lines, (QStringList{"topnode=3", b + "=0", c + "=0", d + "=0"}));
  EXPECT_EQ(SaveTreeState(m, [](const QModelIndex&) { return true; }, {}, idOf), QStringList());

  FTrees->SaveTreeState(TVlxProjectTree::Topics, lines);
  S().VlxProjects->SaveProject();
  S().VlxProjects->CloseProject();
  ASSERT_FALSE(S().VlxProjects->OpenProject(FDir.filePath("trees.vlx"), false).isEmpty());
  EXPECT_EQ(FTrees->LoadTreeState(TVlxProjectTree::Topics), lines);
  EXPECT_TRUE(FTrees->LoadTreeState(TVlxProjectTree::Keywords).isEmpty());

  struct TCase {
    QStringList Lines;
    QStringList Expanded;  // captions
    QString Top;
  };
  const TCase cases[] = {
      {lines, {RootTitle(), "A"}, "C"},
      {{"topnode=0", c.toLower() + "=0"}, {RootTitle(), "A", "B", "D"}, ""},   // ids ignore case; 0 leaves the scroll
      {{"topnode=5", c + "=1", c + "=0"}, {RootTitle(), "A", "B", "C", "D"}, ""},  // the first line counts; beyond
      {{}, {RootTitle(), "A", "B", "C", "D"}, ""},
  };
  for (const TCase& t : cases) {
    const TVlxTreeStateRestore r = RestoreTreeState(m, t.Lines, idOf);
    QStringList expanded;
    for (const QModelIndex& i : r.Expand) expanded << i.data().toString();
    EXPECT_EQ(expanded, t.Expanded) << t.Lines.join(' ').toStdString();
    EXPECT_EQ(r.TopNode.data().toString(), t.Top);
  }
}

// Any model's ids, letter case ignored as toUpper has it, also beyond ASCII.
TEST(TreeState, RestoreMatchesIdsIgnoringCase) {
  QStandardItemModel m;
  const QStringList ids{"abc", "ÄB", "Straße", "X1", "x2"};
  for (const QString& id : ids) {
    auto* item = new QStandardItem(id);
    item->setData(id, vtrId);
    auto* leaf = new QStandardItem("leaf");
    leaf->setData(id + "-leaf", vtrId);
    item->appendRow(leaf);
    m.appendRow(item);
  }
  const auto idOf = [](const QModelIndex& i) { return i.data(vtrId).toString(); };
  struct TCase {
    QStringList Lines;
    QStringList Collapsed;  // captions of the named nodes not expanded
    int Top;                // the top node's row, -1 for none
  };
  const TCase cases[] = {
      {{"ABC=0", "äb=0", "STRASSE=0", "x1=0", "X2=1"}, {"abc", "ÄB", "Straße", "X1"}, -1},
      {{"TopNode= 4 ", "abc=", "abc=0", "äB=00", "x2= 0"}, {}, 2},  // "0" only, the first line per id
      {{"topnodes=2", "topnode=4", "X1=0"}, {"X1"}, 1},             // the first line starting so counts
      {{"topnode=x", "=0", "X1"}, {}, -1},
  };
  for (const TCase& t : cases) {
    const TVlxTreeStateRestore r = RestoreTreeState(m, t.Lines, idOf);
    QStringList collapsed;
    for (const QString& id : ids)
      if (std::find(r.Expand.begin(), r.Expand.end(), m.index(int(ids.indexOf(id)), 0)) == r.Expand.end())
        collapsed << id;
    EXPECT_EQ(collapsed, t.Collapsed) << t.Lines.join(' ').toStdString();
    EXPECT_EQ(r.Expand.size() + size_t(t.Collapsed.size()), size_t(2 * ids.size()));  // leaves are expanded
    EXPECT_EQ(r.TopNode, t.Top < 0 ? QModelIndex() : m.index(t.Top, 0)) << t.Lines.join(' ').toStdString();
  }
}

}  // namespace
