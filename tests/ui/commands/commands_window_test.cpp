// The project commands in the main window as a user meets them, keys only: a topic added under the
// root by the tree's key with the project's new-topic defaults and saved, Ctrl+C putting the topic clipboard's bytes on the system clipboard, Ctrl+V
// pasting copies with new ids, and a crafted payload that changes nothing; the find-results list
// over the commands' results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_session.h"
#include "app/commands/project_commands.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/project_scope.h"
#include "data/topics/func_topics.h"
#include "tests/support/run/run_services.h"
#include "tests/ui/window_session_fixture.h"
#include "ui/main_window.h"
#include "ui/ribbon/ribbon.h"

namespace {

using vlx::test::TRecordingNotification;

const QString TopicMime = QStringLiteral("application/x-cf_vlx3topic");

class CommandsWindow : public vlx::test::WindowSessionFixture {
 protected:
  void SetUp() override {
    WindowSessionFixture::SetUp();
    TRecordingNotification::Messages.clear();
  }
  static void Keys(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::ControlModifier) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeWindow(), aKey, aModifiers);
    QApplication::processEvents();
  }
};

TEST_F(CommandsWindow, KeysAddCopyAndPasteTopicsAndABadPayloadChangesNothing) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QString file = FDir.filePath(QStringLiteral("keys.vlx"));
  ASSERT_TRUE(FSession->ProjectController->NewProject(QString(), -1, {}, file, true));
  QApplication::processEvents();
  const QString root = Topics().GetProjectTopic();
  const int before = Topics().GetTopicCount();
  // The project's new-topic defaults: header position 1 is the hidden header (kind 2).
  vlx::data::TVlxProjectScope& scope = FSession->ProjectScope();
  scope.ProjectsMeta().SetItemMetaIntValue(scope.Projects().GetProjectId(), QStringLiteral("TDP_Header"), 1);
  scope.ProjectsMeta().SetItemMetaIntValue(scope.Projects().GetProjectId(), QStringLiteral("TDP_Visibility"), 1);

  // Ctrl+F2 focuses the table of contents, where Ctrl+Insert adds a topic under the root.
  Keys(Qt::Key_F2);
  QWidget* toc = window.Panel(QStringLiteral("pnlToc"))->widget();
  EXPECT_TRUE(toc->hasFocus());
  Keys(Qt::Key_Insert);
  ASSERT_EQ(Topics().GetTopicCount(), before + 1);
  // The caption typed into the tree's in-place editor, closed by Return, back to the tree.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
  Keys(Qt::Key_Return, Qt::NoModifier);
  const QString added = Topics().GetTopicLast();
  EXPECT_EQ(Topics().GetTopicParent(added), root);
  EXPECT_EQ(window.CurrentNodeId(vlx::app::TVlxProjectTree::Topics), added);
  EXPECT_TRUE(toc->hasFocus());

  // Ctrl+C: the topic's stream on the system clipboard under its MIME type.
  Keys(Qt::Key_C);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data && data->hasFormat(TopicMime));
  const QStringList lines = QString::fromUtf8(data->data(TopicMime)).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 18);
  EXPECT_EQ(lines[0], QStringLiteral("False"));
  EXPECT_EQ(lines[1], added);
  EXPECT_EQ(lines[2], root);
  EXPECT_EQ(lines[5], Topics().GetTopicCaption(added));
  EXPECT_EQ(lines[13], Topics().GetTopicHelpId(added));
  EXPECT_EQ(lines[17], QString());

  // Ctrl+V twice: two children of the current topic, each with its own id and help id.
  Keys(Qt::Key_V);
  Keys(Qt::Key_V);
  const auto children = Topics().GetTopicDirectChildrenList(added);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_NE(children[0].Id, added);
  EXPECT_NE(children[1].Id, children[0].Id);
  EXPECT_NE(children[1].HelpId, children[0].HelpId);

  // A payload another program put there, with a number that is none: nothing changes, the
  // failure is shown, the window stays.
  const int count = Topics().GetTopicCount();
  QStringList crafted = lines;
  crafted[3] = QStringLiteral("12x");
  auto* bad = new QMimeData;
  bad->setData(TopicMime, crafted.join(QStringLiteral("\r\n")).toUtf8());
  QGuiApplication::clipboard()->setMimeData(bad);
  Keys(Qt::Key_V);
  EXPECT_EQ(Topics().GetTopicCount(), count);
  ASSERT_EQ(TRecordingNotification::Messages.size(), 1);
  EXPECT_TRUE(TRecordingNotification::Messages[0].contains(QStringLiteral("The clipboard does not hold topics")));
  EXPECT_TRUE(window.isVisible());

  // Ctrl+S saves: the topics are in the file when it is opened again.
  Keys(Qt::Key_S);
  EXPECT_FALSE(FSession->VlxProjects->GetProjectModified());
  FSession->VlxProjects->CloseProject();
  ASSERT_FALSE(FSession->VlxProjects->OpenProject(file, false).isEmpty());
  EXPECT_EQ(Topics().GetTopicParent(added), root);
  EXPECT_EQ(Topics().GetTopicHeaderKind(added), 2);
  EXPECT_EQ(Topics().GetTopicVisibility(added), 1);
  EXPECT_EQ(Topics().GetTopicDirectChildrenCount(added), 2);
}

}  // namespace

namespace {

TEST_F(CommandsWindow, FindResultsShowInTheirListAndADoubleClickLocatesALine) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  ASSERT_TRUE(FSession->ProjectController->NewProject(QString(), -1, {}, FDir.filePath(QStringLiteral("find.vlx")), true));
  const QString found = Topics().CreateTopic();
  vlx::app::TVlxFindResults& results = FSession->ProjectController->Commands().FindResults();
  results.Lines = {{QStringLiteral("Search results: 1 items found..."), QString(), -1, -1},
                   {QStringLiteral("New topic: found"), found, 4, 5}};
  results.OnChanged();
  auto* list = window.findChild<QListWidget*>(QStringLiteral("lbFindResults"));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("New topic: found"));

  // The summary line locates nothing; a result line makes its topic current with the range.
  list->setCurrentRow(0);
  Q_EMIT list->itemDoubleClicked(list->item(0));
  EXPECT_NE(FUI->GetCurrentTopic(), found);
  list->setCurrentRow(1);
  Q_EMIT list->itemDoubleClicked(list->item(1));
  EXPECT_EQ(FUI->GetCurrentTopic(), found);
  EXPECT_EQ(FUI->PendingRequest().SelectionStart, 4);

  ASSERT_TRUE(FSession->ProjectController->Actions().Find(QStringLiteral("actnSearchClearResults"))->Execute());
  EXPECT_EQ(list->count(), 0);
}

}  // namespace
