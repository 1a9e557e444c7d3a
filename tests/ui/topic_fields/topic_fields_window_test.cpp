// The current topic's fields in the main window over a project of the server library: the counter
// on the topic statistics button after focus changes, additions and deletions, the ribbon's boxes
// following the focused topic, the trees' cancel-edit messages, the keyword association's check,
// the properties panel's toolbar, the trees' find panel and the topic tree's extended view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "app/app_session.h"
#include "app/commands/project_commands.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_keywords.h"
#include "data/topics/func_topics.h"
#include "data/topics/func_topics_properties.h"
#include "services/messages.h"
#include "tests/support/run/run_services.h"
#include "tests/ui/window_session_fixture.h"
#include "ui/main_window.h"
#include "ui/kit/find_panel.h"
#include "ui/topic_fields/topic_properties_panel.h"
#include "ui/trees/project_tree_view.h"

namespace {

using vlx::app::TVlxProjectTree;

class TopicFieldsWindow : public vlx::test::WindowSessionFixture {
 protected:
  vlx::app::TVlxAction& Action(const char* aName) const {
    vlx::app::TVlxAction* action = FSession->ProjectController->Actions().Find(QString::fromLatin1(aName));
    EXPECT_NE(action, nullptr) << aName;
    return *action;
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      vlx::services::ProcessPostedMessages();
      QApplication::processEvents();
    }
  }
};

TEST_F(TopicFieldsWindow, CounterRibbonBoxesCancelEditsAndChecksFollowTheProject) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(FSession->ProjectController->NewProject(QString(), -1, {}, FDir.filePath(QStringLiteral("f.vlx")), true));
  Settle();
  vlx::app::TVlxProjectCommands& commands = FSession->ProjectController->Commands();
  vlx::ui::TVlxProjectTreeView* toc = window.TreeView(TVlxProjectTree::Topics);
  ASSERT_NE(toc, nullptr);
  const QString root = Topics().GetProjectTopic();
  const int start = Topics().GetTopicCount() - 1;

  // The counter: the focused topic's place in the whole tree and the count, also after an
  // addition and a deletion; "Topics : %d" on the root.
  const QString added = commands.AddTopic(vlx::app::TVlxTopicAddMode::Add);
  ASSERT_FALSE(added.isEmpty());
  if (QWidget* editor = QApplication::focusWidget(); editor && qobject_cast<QLineEdit*>(editor))
    QTest::keyClick(editor, Qt::Key_Escape);
  Settle();
  EXPECT_EQ(window.CurrentTopicId(), added);
  EXPECT_EQ(Action("actnTopicStats").Caption(), QStringLiteral("Topic : %1 of %1").arg(start + 1));
  const QString extra = Topics().CreateTopic();
  Settle();
  EXPECT_EQ(Action("actnTopicStats").Caption(), QStringLiteral("Topic : %1 of %2").arg(start + 1).arg(start + 2));
  Topics().DeleteTopic(extra);
  Settle();
  EXPECT_EQ(Action("actnTopicStats").Caption(), QStringLiteral("Topic : %1 of %1").arg(start + 1));
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Topics, root));
  Settle();
  EXPECT_EQ(Action("actnTopicStats").Caption(), QStringLiteral("Topics : %1").arg(start + 1));

  // The ribbon's help id box shows the focused topic's, and a value stored elsewhere arrives.
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Topics, added));
  Settle();
  auto* helpId = window.findChild<QLineEdit*>(QStringLiteral("edBarTopicId"));
  ASSERT_NE(helpId, nullptr);
  EXPECT_EQ(helpId->text(), Topics().GetTopicHelpId(added));
  Topics().SetTopicHelpId(added, QStringLiteral("from_elsewhere"));
  Settle();
  EXPECT_EQ(helpId->text(), Topics().GetTopicHelpId(added));

  // The window as the user sees it, its ribbon showing the fields, into $VLX_WIDGET_SHOTS.
  if (const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS"); !shots.isEmpty()) {
    QDir().mkpath(shots);
    window.grab().save(QDir(shots).filePath(QStringLiteral("main_window_topic_fields.png")));
    const QSize size = window.size();
    window.resize(1900, 500);
    QApplication::processEvents();
    window.grab().save(QDir(shots).filePath(QStringLiteral("main_window_topic_fields_wide.png")));
    window.resize(size);
    QApplication::processEvents();
  }

  // 0x8043 closes the topic tree's caption editor without storing what was typed.
  const QString caption = Topics().GetTopicCaption(added);
  window.EditCurrentCaption(TVlxProjectTree::Topics);
  QPointer<QLineEdit> editor = toc->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("never stored"));
  vlx::services::SendMessageToAllForms(vlx::app::CMsgCancelEditToc, 0, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());
  EXPECT_EQ(Topics().GetTopicCaption(added), caption);

  // The association action is checked while the focused keyword is linked to the current topic.
  vlx::data::TVlxKeywords& keywords = *FSession->VlxKeywords;
  const QString keyword = commands.AddKeyword(QStringLiteral("alpha"), false);
  vlx::ui::TVlxProjectTreeView* index = window.TreeView(TVlxProjectTree::Keywords);
  ASSERT_NE(index, nullptr);
  if (QWidget* open = index->viewport()->findChild<QLineEdit*>()) QTest::keyClick(open, Qt::Key_Escape);
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Keywords, keyword)) << keywords.GetKeywordCaption(keyword).toStdString();
  Settle();
  // A keyword added is linked to the current topic.
  EXPECT_TRUE(Action("actnKeywordAssociation").Checked());
  Action("actnKeywordAssociation").Execute();
  Settle();
  EXPECT_FALSE(Action("actnKeywordAssociation").Checked());
  Action("actnKeywordAssociation").Execute();
  Settle();
  EXPECT_TRUE(Action("actnKeywordAssociation").Checked());
  ASSERT_TRUE(window.SelectNode(TVlxProjectTree::Keywords, keywords.GetProjectKeyword()));
  Settle();
  EXPECT_FALSE(Action("actnKeywordAssociation").Checked());

  // The properties panel's toolbar deletes the focused custom property, once confirmed.
  FSession->VlxTopicsProperties->SetTopicCustomPropertyValue(added, QStringLiteral("Owner"), QStringLiteral("Ann"));
  Settle();
  auto* panel = window.findChild<vlx::ui::TVlxTopicPropertiesPanel*>();
  ASSERT_NE(panel, nullptr);
  const QModelIndex owner = panel->Model().index(0, 0, panel->Model().index(1, 0));
  ASSERT_EQ(owner.data().toString(), QStringLiteral("Owner"));
  panel->Grid()->setCurrentIndex(owner);
  if (const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS"); !shots.isEmpty()) {
    window.SetPanelAutoHide(QStringLiteral("pnlTopicProperties"), false);
    window.Panel(QStringLiteral("pnlTopicProperties"))->show();
    QApplication::processEvents();
    panel->grab().save(QDir(shots).filePath(QStringLiteral("topic_properties_toolbar.png")));
  }
  auto* remove = panel->Toolbar()->findChild<QToolButton*>(QStringLiteral("barBtnTopicCustomPropertyDelete"));
  ASSERT_NE(remove, nullptr);
  Action("actnTopicCustomPropertyDelete").Update();
  EXPECT_TRUE(remove->isEnabled());
  vlx::test::TRecordingNotification::Answer = [](const QString&) { return 6; };
  QTest::mouseClick(remove, Qt::LeftButton);
  vlx::test::TRecordingNotification::Answer = nullptr;
  EXPECT_FALSE(FSession->VlxTopicsProperties->GetTopicCustomPropertyExists(added, QStringLiteral("Owner")));
  Settle();
  EXPECT_EQ(panel->Model().rowCount(panel->Model().index(1, 0)), 0);
  Action("actnTopicCustomPropertyDelete").Update();
  EXPECT_FALSE(remove->isEnabled());

  // Ctrl+F in a project tree opens its find panel; the text typed hides the rows without it.
  toc->setFocus();
  QTest::keyClick(toc, Qt::Key_F, Qt::ControlModifier);
  vlx::ui::TVlxFindPanel* find = vlx::ui::TVlxFindPanel::Of(*toc);
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->IsPanelVisible());
  find->FindBox()->setText(QStringLiteral("no such caption"));
  find->ApplyFilter();
  EXPECT_TRUE(toc->isRowHidden(toc->TreeModel().IndexOfId(added).row(), toc->TreeModel().IndexOfId(added).parent()));
  find->FindBox()->clear();
  find->ApplyFilter();
  EXPECT_FALSE(toc->isRowHidden(toc->TreeModel().IndexOfId(added).row(), toc->TreeModel().IndexOfId(added).parent()));
  find->SetPanelVisible(false);

  // The extended view: the headers and extra columns, the action checked while it is on.
  EXPECT_FALSE(toc->ExtendedMode());
  Action("actnTocExtendedView").Execute();
  EXPECT_TRUE(toc->ExtendedMode());
  EXPECT_TRUE(Action("actnTocExtendedView").Checked());
  Action("actnTocExtendedView").Execute();
  EXPECT_FALSE(toc->ExtendedMode());
  EXPECT_FALSE(Action("actnTocExtendedView").Checked());
}

}  // namespace
