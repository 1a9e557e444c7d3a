// The popup menus of the topic and keyword trees in the main window: a right click on a node makes
// it current and shows the menu with its items enabled as their actions' rules say; the menu key
// shows it at the current node; a chosen item runs its action on the project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_session.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_keywords.h"
#include "services/messages.h"
#include "tests/support/run/run_services.h"
#include "ui/main_window.h"
#include "ui/trees/project_tree_view.h"

namespace {

using vlx::app::TVlxProjectTree;
using vlx::ui::TVlxProjectTreeView;

class TWindowRunSession : public vlx::app::TVlxAppSession {};

struct TItem {
  QString Caption;
  bool Enabled;
};

class TreeMenusWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vlx::test::BuildTestContainerOnce([](vlx::di::TContainer& c) {
      c.RegisterType<TWindowRunSession, vlx::data::TVlxDataSession>(vlx::di::TLifetime::Singleton);
    });
  }
  void SetUp() override {
    FSession = &vlx::app::RunAppSession();
    FSession->CreateModules(QStringLiteral(VLX_TEST_RUN_SERVER_LIBRARY));
    FSession->CreateDataObjects();
    FUI = std::make_unique<vlx::app::TVlxUI>(*FSession);
    FSession->VlxUI = FUI.get();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (FSession->VlxProjects) FSession->VlxProjects->CloseProject();
    FSession->VlxUI = nullptr;
    FUI.reset();
    FSession->FreeDataObjects();
    FSession->FreeModules();
  }
  vlx::data::TVlxTopics& Topics() const { return *FSession->VlxTopics; }
  vlx::data::TVlxKeywords& Keywords() const { return *FSession->VlxKeywords; }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      vlx::services::ProcessPostedMessages();
      QApplication::processEvents();
    }
  }
  // The window with a new project, its tree shown.
  TVlxProjectTreeView* Open(vlx::ui::TwinMain& aWindow, const char* aTree) {
    aWindow._DoFinishLoading(QString());
    aWindow.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&aWindow));
    EXPECT_TRUE(FSession->ProjectController->NewProject(QString(), -1, {}, FDir.filePath(QStringLiteral("menus.vlx")), true));
    Settle();
    auto* view = aWindow.findChild<TVlxProjectTreeView*>(QString::fromLatin1(aTree));
    EXPECT_NE(view, nullptr) << aTree;
    return view;
  }
  // A right click on the node: the press, then the context menu event the platform sends with it.
  static QMenu* RightClick(TVlxProjectTreeView& aView, const QString& anId) {
    const QModelIndex node = aView.TreeModel().IndexOfId(anId);
    EXPECT_TRUE(node.isValid()) << anId.toStdString();
    aView.scrollTo(node);
    const QPoint at = aView.visualRect(node).center();
    QTest::mousePress(aView.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, aView.viewport()->mapToGlobal(at));
    QApplication::sendEvent(aView.viewport(), &event);
    QTest::mouseRelease(aView.viewport(), Qt::RightButton, {}, at);
    return aView.PopupMenu();
  }
  // The menu key: its context menu event goes to the focused tree.
  static QMenu* MenuKey(TVlxProjectTreeView& aView) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), aView.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&aView, &event);
    return aView.PopupMenu();
  }
  static std::vector<TItem> Items(const QMenu& aMenu) {
    std::vector<TItem> items;
    for (const QAction* a : aMenu.actions()) items.push_back({a->text(), a->isEnabled()});
    return items;
  }
  static void ExpectItems(const QMenu* aMenu, const std::vector<TItem>& anExpected, const char* aWhere) {
    ASSERT_NE(aMenu, nullptr) << aWhere;
    EXPECT_TRUE(aMenu->isVisible()) << aWhere;
    const std::vector<TItem> items = Items(*aMenu);
    ASSERT_EQ(items.size(), anExpected.size()) << aWhere;
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].Caption, anExpected[i].Caption) << aWhere << " item " << i;
      EXPECT_EQ(items[i].Enabled, anExpected[i].Enabled) << aWhere << " " << anExpected[i].Caption.toStdString();
    }
  }
  // The offscreen platform leaves no window active once a popup is gone: the main window gets
  // back the activation a desktop keeps for it.
  static void Reactivate(QWidget* aWindow) {
    Settle();
    aWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(aWindow));
    Settle();
  }
  // Clicks the item with this caption, as the user does.
  static void Choose(QMenu* aMenu, const QString& aCaption) {
    ASSERT_NE(aMenu, nullptr);
    QWidget* window = aMenu->parentWidget()->window();
    for (QAction* a : aMenu->actions())
      if (a->text() == aCaption) {
        QTest::mouseClick(aMenu, Qt::LeftButton, {}, aMenu->actionGeometry(a).center());
        Reactivate(window);
        return;
      }
    ADD_FAILURE() << "no item " << aCaption.toStdString();
  }
  static void Close(QMenu* aMenu) {
    ASSERT_NE(aMenu, nullptr);
    QWidget* window = aMenu->parentWidget()->window();
    aMenu->close();
    Reactivate(window);
  }
  static void Escape() {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), Qt::Key_Escape);
    Settle();
  }
  static void Shot(QWidget* aWidget, const QString& aName) {
    const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
    if (folder.isEmpty() || !aWidget) return;
    QDir().mkpath(folder);
    aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
  }

  QTemporaryDir FDir;
  vlx::app::TVlxAppSession* FSession = nullptr;
  std::unique_ptr<vlx::app::TVlxUI> FUI;
};

TEST_F(TreeMenusWindow, TopicMenuFollowsTheClickedNodeAndRunsItsActions) {
  vlx::ui::TwinMain window(*FSession);
  TVlxProjectTreeView* toc = Open(window, "tvToc");
  ASSERT_NE(toc, nullptr);
  const QString root = Topics().GetProjectTopic();
  const QString first = Topics().CreateTopic();
  Topics().SetTopicCaption(first, QStringLiteral("First"));
  const QString second = Topics().CreateTopic();
  Settle();
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Topics, second));
  Settle();

  // A topic below the root: everything but Paste (nothing on the clipboard).
  QMenu* menu = RightClick(*toc, first);
  EXPECT_EQ(toc->CurrentId(), first);
  EXPECT_EQ(toc->SelectedIds(), QStringList{first});
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("mnuToc"));
  ExpectItems(menu,
              {{"Add topic", true}, {"Delete", true}, {"Rename", true}, {"Cut\tCtrl+X", true}, {"Copy\tCtrl+C", true},
               {"Paste\tCtrl+V", false}},
              "on a topic");
  Shot(menu, QStringLiteral("tree_menu_topics"));
  Choose(menu, QStringLiteral("Copy\tCtrl+C"));
  EXPECT_EQ(toc->PopupMenu(), nullptr);
  ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-cf_vlx3topic")));

  // The root: no delete, cut or copy; the copied topic can be pasted.
  menu = RightClick(*toc, root);
  EXPECT_EQ(toc->CurrentId(), root);
  ExpectItems(menu,
              {{"Add topic", true}, {"Delete", false}, {"Rename", true}, {"Cut\tCtrl+X", false}, {"Copy\tCtrl+C", false},
               {"Paste\tCtrl+V", true}},
              "on the root");
  const int before = Topics().GetTopicDirectChildrenCount(root);
  Choose(menu, QStringLiteral("Paste\tCtrl+V"));
  const auto children = Topics().GetTopicDirectChildrenList(root);
  ASSERT_EQ(int(children.size()), before + 1);
  EXPECT_NE(children.back().Id, first);
  EXPECT_EQ(Topics().GetTopicCaption(children.back().Id), QStringLiteral("First"));

  // A disabled item runs nothing.
  menu = RightClick(*toc, root);
  const int count = Topics().GetTopicCount();
  Choose(menu, QStringLiteral("Delete"));
  EXPECT_EQ(Topics().GetTopicCount(), count);
  if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) Close(open);

  // The menu key shows the menu at the current node; "Add topic" adds one.
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Topics, second));
  toc->setFocus();
  Settle();
  menu = MenuKey(*toc);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(toc->CurrentId(), second);
  EXPECT_TRUE(toc->viewport()->rect().contains(toc->viewport()->mapFromGlobal(menu->pos())));
  Choose(menu, QStringLiteral("Add topic"));
  EXPECT_EQ(Topics().GetTopicCount(), count + 1);
  Escape();
}

TEST_F(TreeMenusWindow, KeywordMenuFollowsTheClickedNodeAndRunsItsActions) {
  vlx::ui::TwinMain window(*FSession);
  TVlxProjectTreeView* keywords = Open(window, "tvKeywords");
  ASSERT_NE(keywords, nullptr);
  const QString topic = Topics().CreateTopic();
  const QString rootKeyword = Keywords().GetProjectKeyword();
  const QString alpha = Keywords().CreateKeyword();
  Keywords().SetKeywordCaption(alpha, QStringLiteral("alpha"));
  Settle();
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Topics, topic));
  Settle();

  // The root keyword: only adding.
  QMenu* menu = RightClick(*keywords, rootKeyword);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), QStringLiteral("mnuKeywords"));
  ExpectItems(menu,
              {{"Add keyword", true}, {"Delete", false}, {"Rename", false}, {"Associate with topic", false},
               {"Associated topics", false}},
              "on the root keyword");
  Close(menu);

  // A keyword with a current topic: all of them; choosing the association links the two, and the
  // item then shows checked.
  menu = RightClick(*keywords, alpha);
  EXPECT_EQ(keywords->CurrentId(), alpha);
  ExpectItems(menu,
              {{"Add keyword", true}, {"Delete", true}, {"Rename", true}, {"Associate with topic", true},
               {"Associated topics", true}},
              "on a keyword");
  EXPECT_FALSE(menu->actions()[3]->isChecked());
  Choose(menu, QStringLiteral("Associate with topic"));
  EXPECT_TRUE(FSession->VlxTopicsKeywords->AreTopicAndKeywordAssociated(topic, alpha));
  menu = RightClick(*keywords, alpha);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions()[3]->isChecked());
  Shot(menu, QStringLiteral("tree_menu_keywords"));

  const size_t count = Keywords().GetKeywordList(false).size();
  Choose(menu, QStringLiteral("Add keyword"));
  EXPECT_EQ(Keywords().GetKeywordList(false).size(), count + 1);
  Escape();
}

}  // namespace
