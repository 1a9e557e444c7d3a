// The project tree views offscreen over a project of the run's data session: the trees' keys, a
// drag of a topic onto another, file drops on the library tree, the library caption refused with
// its corrected name, and the expansion state through a save and a reopen.
#include "ui/trees/project_tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/trees/tree_controller.h"
#include "data/library/func_library_items.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_keywords.h"
#include "tests/support/run/data_session.h"

namespace {

using namespace vlx::app;
using vlx::ui::TVlxProjectTreeView;

// Every test gets its own data session, a new project in a temporary folder, one trees controller
// over that session and a shown view for each of the three trees. The views work on the controller
// and the controller on the session, so SetUp builds them in that order and TearDown drops them in
// reverse.
class TreeViews : public ::testing::Test {
 protected:
  void SetUp() override {
    FData = std::make_unique<vlx::test::TTestDataSession>();
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. It copes,
    // because clearing an empty vector and resetting null pointers do nothing.
    ASSERT_FALSE(S().VlxProjects->NewProject(File()).isEmpty());
    FTrees = std::make_unique<TVlxTreesController>(S());
    // View() uses the enum value as an index into FViews, so this list has to keep the order of
    // the enumerators. A tree inserted elsewhere would make View() return the wrong one.
    for (TVlxProjectTree t : {TVlxProjectTree::Topics, TVlxProjectTree::Keywords, TVlxProjectTree::Library}) {
      auto view = std::make_unique<TVlxProjectTreeView>(*FTrees, t);
      // The stub only records the action's name and reports success, so the key test sees which
      // action a key asks for while the project stays unchanged.
      view->RunAction = [this](const QString& anAction) {
        FActions << anAction;
        return true;
      };
      view->resize(300, 400);
      view->show();
      FViews.push_back(std::move(view));
    }
  }
  void TearDown() override {
    FViews.clear();
    FTrees.reset();
    FData.reset();
  }
  vlx::data::TVlxDataSession& S() const { return FData->Session(); }
  QString File() const { return FDir.filePath(QStringLiteral("views.vlx")); }
  TVlxProjectTreeView& View(TVlxProjectTree aTree) { return *FViews[size_t(aTree)]; }
  // Creates a captioned topic and returns its id. Without a parent it stays where CreateTopic puts
  // it; with one it is moved below that topic, so nested calls build a branch such as A > B > C.
  QString Topic(const QString& aCaption, const QString& aParent = {}) {
    const QString id = S().VlxTopics->CreateTopic();
    S().VlxTopics->SetTopicCaption(id, aCaption);
    if (!aParent.isEmpty()) S().VlxTopics->MoveTopic(id, aParent, vlx::data::vtamAddChild);
    return id;
  }
  // Drags, moves and drops aData on the viewport of aView at aPos.
  static bool Drop(TVlxProjectTreeView& aView, QMimeData* aData, const QPoint& aPos) {
    // Events go to the viewport in the order of a real drag, and a refused enter or move ends it
    // there with false. True means that the drop was sent, not that it had an effect, so callers
    // check the result themselves. aData stays the caller's.
    QDragEnterEvent enter(aPos, Qt::MoveAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aView.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(aPos, Qt::MoveAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aView.viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(aPos, Qt::MoveAction, aData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aView.viewport(), &drop);
    return true;
  }

  QTemporaryDir FDir;
  std::unique_ptr<vlx::test::TTestDataSession> FData;
  std::unique_ptr<TVlxTreesController> FTrees;
  std::vector<std::unique_ptr<TVlxProjectTreeView>> FViews;
  // Names passed to RunAction, in the order of the calls.
  QStringList FActions;
};

TEST_F(TreeViews, KeysRunTheTreesActionsAndOpenAndCloseBranches) {
  const QString a = Topic("A");
  const QString b = Topic("B", a);
  const QString c = Topic("C", b);
  struct TCase {
    TVlxProjectTree Tree;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Action;  // empty: none runs
  };
  // Some rows differ only in the modifier or the tree, to show that both count: Space alone runs
  // the association on keywords but nothing on topics, and Ctrl+Space runs nothing on keywords.
  const TCase cases[] = {
      {TVlxProjectTree::Topics, Qt::Key_Insert, Qt::ControlModifier, "actnTocAdd"},
      {TVlxProjectTree::Topics, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, "actnTocAddChild"},
      {TVlxProjectTree::Topics, Qt::Key_Delete, Qt::ControlModifier, "actnTocDelete"},
      {TVlxProjectTree::Topics, Qt::Key_Up, Qt::ControlModifier, "actnMoveUp"},
      {TVlxProjectTree::Topics, Qt::Key_Space, Qt::NoModifier, ""},
      {TVlxProjectTree::Keywords, Qt::Key_Space, Qt::NoModifier, "actnKeywordAssociation"},
      {TVlxProjectTree::Keywords, Qt::Key_Space, Qt::ControlModifier, ""},
      {TVlxProjectTree::Keywords, Qt::Key_Right, Qt::ControlModifier, "actnKeywordMoveRight"},
      {TVlxProjectTree::Library, Qt::Key_Return, Qt::ControlModifier, "actnLibraryEdit"},
      {TVlxProjectTree::Library, Qt::Key_Delete, Qt::ControlModifier, "actnLibraryDelete"},
      {TVlxProjectTree::Library, Qt::Key_Insert, Qt::ControlModifier, ""},
  };
  for (const TCase& k : cases) {
    FActions.clear();
    QTest::keyClick(&View(k.Tree), Qt::Key(k.Key), k.Modifiers);
    // An empty Action starts with the terminating zero, which selects the empty list. Whole lists
    // are compared, so an action that ran twice, or a second one beside it, fails as well.
    EXPECT_EQ(FActions, *k.Action ? QStringList{k.Action} : QStringList()) << k.Action << " " << k.Key;
  }

  // "+" with no focused node does nothing; then "*", "-", "/" on the focused node.
  TVlxProjectTreeView& toc = View(TVlxProjectTree::Topics);
  TVlxTreeModel& m = toc.TreeModel();
  const QModelIndex root = m.index(0, 0);
  // Clears the current index that the key cases may have left, so that "+" has no node to work on.
  toc.setCurrentIndex({});
  QTest::keyClicks(&toc, "+");
  EXPECT_FALSE(toc.isExpanded(root));
  toc.setCurrentIndex(root);
  QTest::keyClicks(&toc, "*");
  // B is the deepest node that can be open, since C has no children. Finding it open shows that
  // "*" reaches the whole branch and not just the root.
  EXPECT_TRUE(toc.isExpanded(m.IndexOfId(b)));
  QTest::keyClicks(&toc, "-");
  EXPECT_FALSE(toc.isExpanded(root));
  EXPECT_TRUE(toc.isExpanded(m.IndexOfId(a)));  // "-" leaves the branches below as they were
  // "+" opens the root again over A and B, which are still open from "*". The "/" then has three
  // open levels to close, and the three checks below cover each of them.
  QTest::keyClicks(&toc, "+/");
  EXPECT_FALSE(toc.isExpanded(root));
  EXPECT_FALSE(toc.isExpanded(m.IndexOfId(a)));
  EXPECT_FALSE(toc.isExpanded(m.IndexOfId(b)));

  // Incremental search finds a collapsed node and opens its branch.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search
  // The typed "c" has to match the caption "C", so case doesn't count. The "/" above closed the
  // root, A and B, so C can only become visible if the search opens its ancestors.
  QTest::keyClicks(&toc, "c");
  EXPECT_EQ(toc.CurrentId(), c);
  EXPECT_TRUE(toc.isExpanded(m.IndexOfId(b)));
}

TEST_F(TreeViews, ATopicDraggedOntoAnotherMovesThroughTheBusinessObjects) {
  const QString a = Topic("A");
  const QString b = Topic("B");
  TVlxProjectTreeView& toc = View(TVlxProjectTree::Topics);
  TVlxTreeModel& m = toc.TreeModel();
  // A node inside a closed branch has no visual rectangle, so the tree is opened before drop
  // positions are taken from A.
  toc.expandAll();
  // mimeData returns a new object that Drop doesn't take over, hence the delete after the drop.
  QMimeData* drag = m.mimeData({m.IndexOfId(b)});
  ASSERT_TRUE(Drop(toc, drag, toc.visualRect(m.IndexOfId(a)).center()));
  delete drag;
  // The parent is read from the session's topics, not from the model, which shows that the move
  // reached the project's data.
  EXPECT_EQ(S().VlxTopics->GetTopicParent(b), a);
  // Indexes taken before the model's reset are no longer valid, so B is looked up again by its id.
  EXPECT_TRUE(m.IndexOfId(b).isValid());
  EXPECT_TRUE(toc.isExpanded(m.index(0, 0)));  // the reset after the move kept the expansion

  // A node of the keyword tree is refused; files dropped on the library tree are handed on.
  TVlxProjectTreeView& keywords = View(TVlxProjectTree::Keywords);
  QMimeData* foreign = keywords.TreeModel().mimeData({keywords.TreeModel().index(0, 0)});
  EXPECT_FALSE(Drop(toc, foreign, toc.visualRect(m.IndexOfId(a)).center()));
  delete foreign;
  TVlxProjectTreeView& library = View(TVlxProjectTree::Library);
  QStringList dropped;
  library.OnFilesDropped = [&](const QStringList& aFiles) { dropped = aFiles; };
  QMimeData files;
  // One local file and one web address: only the local path may reach OnFilesDropped, so the
  // expected list has a single entry.
  files.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://example.invalid/b.png")});
  EXPECT_FALSE(Drop(toc, &files, toc.visualRect(m.IndexOfId(a)).center()));
  ASSERT_TRUE(Drop(library, &files, QPoint(5, 5)));
  EXPECT_EQ(dropped, QStringList{"/tmp/a.png"});
}

TEST_F(TreeViews, ARefusedLibraryCaptionShowsTheCorrectedNameInTheEditor) {
  // Two items are needed: the first one's caption is the taken name that the second is then
  // refused.
  const QString first = S().VlxLibraryItems->CreateItem();
  const QString second = S().VlxLibraryItems->CreateItem();
  TVlxProjectTreeView& library = View(TVlxProjectTree::Library);
  QStringList messages;
  library.ShowMessage = [&](const QString& aMessage) { messages << aMessage; };
  library.expandAll();
  ASSERT_TRUE(library.EditCaption(second));
  auto* editor = library.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  const QString taken = S().VlxLibraryItems->GetItemCaption(first);
  editor->setText(taken);
  // Return tries to store the taken caption. The refusal must give one message quoting both the
  // refused and the corrected name, leave the stored caption alone and keep this same editor open,
  // as the test goes on using its pointer.
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"" + taken + "\""));
  EXPECT_NE(editor->text(), taken);  // the corrected name, the editor still open
  EXPECT_TRUE(messages[0].contains("\"" + editor->text() + "\""));
  EXPECT_NE(S().VlxLibraryItems->GetItemCaption(second), taken);
  const QString corrected = editor->text();
  // The second Return accepts the correction as it stands: it is stored, and the message count
  // stays at one.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(S().VlxLibraryItems->GetItemCaption(second), corrected);
  EXPECT_EQ(messages.size(), 1);
}

TEST_F(TreeViews, CancellingAnEditClosesTheCaptionEditorWithoutStoringItsText) {
  const QString topic = Topic("Kept");
  const QString keyword = S().VlxKeywords->CreateKeyword();
  const QString item = S().VlxLibraryItems->CreateItem();
  // Each case pairs a tree with a node and a function that reads the stored caption from that
  // tree's own business object, so one loop serves all three.
  const struct {
    TVlxProjectTree Tree;
    QString Id;
    std::function<QString()> Caption;
  } cases[] = {
      {TVlxProjectTree::Topics, topic, [&] { return S().VlxTopics->GetTopicCaption(topic); }},
      {TVlxProjectTree::Keywords, keyword, [&] { return S().VlxKeywords->GetKeywordCaption(keyword); }},
      {TVlxProjectTree::Library, item, [&] { return S().VlxLibraryItems->GetItemCaption(item); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Tree));
    TVlxProjectTreeView& view = View(c.Tree);
    view.expandAll();
    const QString before = c.Caption();
    ASSERT_TRUE(view.EditCaption(c.Id));
    // QPointer turns null when the editor is destroyed, which lets the test check for its end
    // without touching a dead object.
    QPointer<QLineEdit> editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("never stored"));
    view.CancelEdit();
    // Deferred deletions wait for an event loop, and none runs here. Delivering just these events
    // makes the editor's destruction visible to the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(c.Caption(), before);
    view.CancelEdit();  // nothing open: nothing happens
  }
}

TEST_F(TreeViews, TheExpansionStateSurvivesASaveAndAReopen) {
  const QString a = Topic("A");
  const QString b = Topic("B", a);
  // C and E are there only to give B and D a child, as a node without children has no open state
  // to keep.
  Topic("C", b);
  const QString d = Topic("D");
  Topic("E", d);
  TVlxProjectTreeView& toc = View(TVlxProjectTree::Topics);
  TVlxTreeModel& m = toc.TreeModel();
  toc.expandAll();
  // With D closed and the rest open, the restored state must tell the two apart; simply opening
  // everything would fail the last check.
  toc.collapse(m.IndexOfId(d));
  // The state is handed over before SaveProject so that it is part of what the save writes, and
  // the reopened project can give it back.
  FTrees->SaveTreeState(TVlxProjectTree::Topics, toc.SaveState());
  S().VlxProjects->SaveProject();
  S().VlxProjects->CloseProject();
  ASSERT_FALSE(S().VlxProjects->OpenProject(File(), false).isEmpty());
  // Closes everything first, so that any branch found open below was opened by RestoreState.
  toc.collapseAll();
  toc.RestoreState(FTrees->LoadTreeState(TVlxProjectTree::Topics));
  EXPECT_TRUE(toc.isExpanded(m.index(0, 0)));
  EXPECT_TRUE(toc.isExpanded(m.IndexOfId(a)));
  EXPECT_TRUE(toc.isExpanded(m.IndexOfId(b)));
  EXPECT_FALSE(toc.isExpanded(m.IndexOfId(d)));
}

}  // namespace
