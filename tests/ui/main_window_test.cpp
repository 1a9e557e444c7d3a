// The main window offscreen, without a project: its captions, the ribbon over the general module's
// actions and its command search, the zoom by named shortcut, the topic switch of a burst of focus
// changes, the side panels of the welcome page, the placement, dock layout and quick-access items
// saved at closing and restored, and the wait window.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <vector>

#include "app/app_session.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"
#include "editing/editor/zediveru.h"
#include "platform/settings/registry.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "shared/vlx_strings.h"
#include "ui/frames/base_frame.h"
#include "ui/topiceditor/topic_editor_frame.h"
#include "ui/kit/ui_kit_service.h"
#include "ui/editor/zediveru_edit.h"
#include "ui/ribbon/ribbon.h"
#include "ui/wait_window.h"

namespace {

using vlx::ui::TwinMain;

const QStringList PanelNames = {QStringLiteral("pnlToc"), QStringLiteral("pnlLibrary"), QStringLiteral("pnlKeywords"),
                                QStringLiteral("pnlFindResults"), QStringLiteral("pnlTopicProperties")};

QString SettingsKey(const char* aName) {
  return QString::fromLatin1(vlx::services::VlxSettingsRootKey) + u'\\' + QString::fromLatin1(aName);
}

// The event loop for aMs milliseconds: it waits between events, which is when the action rules run.
void RunEventLoop(int aMs) {
  QEventLoop loop;
  QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// The visible buttons of a ribbon group by accessible name, the disabled ones marked.
QStringList GroupCaptions(const TwinMain& aWindow, const char* aGroup) {
  QStringList captions;
  for (auto* button : aWindow.Ribbon()->FindGroup(QString::fromLatin1(aGroup))->Buttons())
    if (button->isVisible()) captions.append(button->accessibleName() + (button->isEnabled() ? "" : " (disabled)"));
  return captions;
}

// A window run's session: the general module without a data connection, so no project opens.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    vlx::settings::TRegistry reg;
    for (const char* key : {"Forms", "Docking", "Bars"}) reg.DeleteKey(SettingsKey(key));
    FSession.ProjectController = new vlx::app::TVlxProjectController(FSession);
  }
  vlx::app::TVlxAppSession FSession;
};

TEST_F(MainWindow, ShowsTheProductVersionPanelsAndZoomByTheirCaptions) {
  TwinMain window(FSession);
  window._DoFinishLoading(QString());
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vellarix ") + vlx::VlxVersionText);
  QStringList captions;
  for (const QString& name : PanelNames) captions << window.Panel(name)->accessibleName();
  EXPECT_EQ(captions, QStringList({QStringLiteral("Table of contents"), QStringLiteral("Library"), QStringLiteral("Keywords"),
                                   QStringLiteral("Find results"), QStringLiteral("Topic properties")}));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("barLblZoomLevel"))->text(), QStringLiteral("100 %"));
  // Only the find results can be closed; the welcome page is the frame.
  for (const QString& name : PanelNames)
    EXPECT_EQ(bool(window.Panel(name)->features() & QDockWidget::DockWidgetClosable), name == QLatin1String("pnlFindResults"))
        << name.toStdString();
  ASSERT_NE(window.CurrentFrame(), nullptr);
  EXPECT_EQ(window.CurrentFrame()->objectName(), QStringLiteral("frmWelcome"));
  // The welcome page hides the side panels; the topic page brings them back.
  vlx::services::ProcessPostedMessages();
  QCoreApplication::processEvents();
  for (const QString& name : PanelNames) EXPECT_TRUE(window.Panel(name)->isHidden()) << name.toStdString();
  window.FocusTopic(QStringLiteral("A1"));
  vlx::services::ProcessPostedMessages();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.CurrentFrame()->objectName(), QStringLiteral("frmTopicEditor"));
  EXPECT_FALSE(window.Panel(QStringLiteral("pnlToc"))->isHidden());
  EXPECT_TRUE(window.PanelAutoHide(QStringLiteral("pnlLibrary")));
}

TEST_F(MainWindow, TheRibbonShowsTheProjectActionsAndFollowsTheServerConnection) {
  TwinMain window(FSession);
  window._DoFinishLoading(QString());
  window.resize(1100, 720);
  window.show();
  RunEventLoop(20);
  ASSERT_NE(window.Ribbon(), nullptr);
  EXPECT_EQ(window.Ribbon()->CurrentTab(), QStringLiteral("Home"));
  EXPECT_EQ(window.Ribbon()->FindGroup(QStringLiteral("barGroupProject"))->Caption(), QStringLiteral("Project"));
  struct {
    quintptr WParam;
    QStringList Captions;
  } cases[] = {
      {0, {"New project", "Open project", "Save (disabled)", "Save as (disabled)", "Close (disabled)", "Connect to Server"}},
      {1, {"Save (disabled)", "Close (disabled)", "Disconnect (disabled)"}},
      {0, {"New project", "Open project", "Save (disabled)", "Save as (disabled)", "Close (disabled)", "Connect to Server"}},
  };
  for (const auto& c : cases) {
    vlx::services::PostMessageToAllForms(vlx::ui::CMsgServerConnectionChanged, c.WParam, 0);
    RunEventLoop(20);
    EXPECT_EQ(GroupCaptions(window, "barGroupProject"), c.Captions) << c.WParam;
  }
}

TEST_F(MainWindow, TheCommandSearchRunsAnEnabledActionOnlyAndExitClosesTheWindow) {
  auto window = std::make_unique<TwinMain>(FSession);
  window->show();
  QLineEdit* search = window->Ribbon()->CommandSearch();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->placeholderText(), QStringLiteral("Type a command to execute..."));
  struct {
    const char* Typed;
    bool Runs;
  } cases[] = {{"Close", false}, {"No such command", false}, {" exit ", true}};
  for (const auto& c : cases) {
    search->setFocus();
    search->setText(QString::fromLatin1(c.Typed));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text().isEmpty(), c.Runs) << c.Typed;
    EXPECT_EQ(window->isVisible(), !c.Runs) << c.Typed << ": Close is disabled without a project";
  }
  // The controller forgets the window that went: Exit then reaches no freed window.
  window.reset();
  EXPECT_TRUE(FSession.ProjectController->Actions().Find(QStringLiteral("actnExit"))->Execute());
}

TEST_F(MainWindow, NamedZoomShortcutsMoveTheTrackBarStoreItAndTellListeners) {
  auto settings = vlx::di::ServiceLocator<vlx::services::IVlxCliOptionsSettings>();
  auto events = vlx::di::ServiceLocator<vlx::services::IVlxCliServiceEvents>();
  TwinMain window(FSession);
  window.show();
  std::vector<int> told;
  auto subscription = events->OnZoomLevelChanged().Subscribe([&](int aPercent) { told.push_back(aPercent); });
  struct {
    int From;
    Qt::Key Key;
    int To;
  } cases[] = {{495, Qt::Key_Plus, 500}, {500, Qt::Key_Plus, 500}, {15, Qt::Key_Minus, 10}, {250, Qt::Key_0, 100}};
  for (const auto& c : cases) {
    window.SetZoomLevel(c.From);
    told.clear();
    QTest::keyClick(&window, c.Key, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(window.GetZoomLevel(), c.To) << c.From;
    EXPECT_EQ(settings->GetZoomLevel(), c.To);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("barLblZoomLevel"))->text(), QStringLiteral("%1 %").arg(c.To, 3));
    EXPECT_EQ(told, c.From == c.To ? std::vector<int>{} : std::vector<int>{c.To}) << c.From;
  }
  // The same key without the keypad is no zoom shortcut.
  window.SetZoomLevel(200);
  QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(window.GetZoomLevel(), 200);
}

TEST_F(MainWindow, TwoQuickTopicChangesSwitchThePageOnceForTheLastTopic) {
  auto events = vlx::di::ServiceLocator<vlx::services::IVlxCliServiceEvents>();
  TwinMain window(FSession);
  window._DoFinishLoading(QString());
  window.show();
  int invalidations = 0;
  auto subscription = events->OnLibraryItemCacheInvalidationNeeded().Subscribe([&](const QStringList& aIds) {
    EXPECT_EQ(aIds, QStringList{QStringLiteral("28B12790AD814335B259D5BF8DC67AD1")});
    ++invalidations;
  });
  auto* topic = window.findChild<vlx::ui::TfrmTopicEditor*>();
  int loads = 0;
  auto ready = events->OnTopicEditorReady().Subscribe([&](QObject*) { ++loads; });
  window.FocusTopic(QStringLiteral("A1"));
  window.FocusTopic(QStringLiteral("B2"));
  vlx::services::ProcessPostedMessages();
  QCoreApplication::processEvents();
  EXPECT_EQ(window.CurrentTopicId(), QStringLiteral("B2"));
  EXPECT_EQ(window.CurrentFrame(), topic);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(invalidations, 2);
}

TEST_F(MainWindow, EveryRibbonButtonShowsAPicture) {
  TwinMain window(FSession);
  window._DoFinishLoading(QString());
  window.show();
  QStringList without;
  for (auto* control : window.Ribbon()->findChildren<QToolButton*>())
    if (auto* button = dynamic_cast<vlx::ui::TVlxActionButton*>(control); button && button->icon().isNull())
      without << button->Action().Name();
  EXPECT_TRUE(without.isEmpty()) << qPrintable(without.join(u' '));
}

TEST_F(MainWindow, ScriptsSeeTheFrameShownAndItsEditorAndATopicMadeCurrentIsShown) {
  vlx::app::TVlxUI ui(FSession);
  FSession.VlxUI = &ui;
  {
    TwinMain window(FSession);
    window._DoFinishLoading(QString());
    window.show();
    ASSERT_NE(ui.GetCurrentFrame(), nullptr);
    EXPECT_EQ(ui.GetCurrentFrame()->objectName(), QStringLiteral("frmWelcome"));
    EXPECT_EQ(ui.GetTopicEditorObject(), nullptr);
    // The table moved to a topic: the window shows it as if its tree had focused it.
    ASSERT_TRUE(ui.ShowTopic);
    ui.ShowTopic(QStringLiteral("C3"));
    vlx::services::ProcessPostedMessages();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.CurrentTopicId(), QStringLiteral("C3"));
    auto* topic = window.findChild<vlx::ui::TfrmTopicEditor*>();
    EXPECT_EQ(ui.GetCurrentFrame(), topic);
    ASSERT_NE(topic->EditorControl(), nullptr);
    EXPECT_EQ(ui.GetTopicEditorObject(), topic->EditorControl());
  }
  EXPECT_FALSE(ui.ShowTopic) << "the window that went is not told";
  FSession.VlxUI = nullptr;
}

TEST_F(MainWindow, TheWelcomePageHidesTheSidePanelsAndRestoresThemWhenItGoes) {
  TwinMain window(FSession);
  window.show();
  window.Panel(QStringLiteral("pnlFindResults"))->show();
  for (quintptr wParam : {quintptr(0), quintptr(2)}) {
    vlx::services::TVlxMessage hide{vlx::ui::CMsgSidePanelsHideOrRestore, wParam};
    window.HandleVlxMessage(hide);
    for (const QString& name : PanelNames) {
      EXPECT_TRUE(window.Panel(name)->isHidden()) << name.toStdString() << " " << wParam;
      EXPECT_FALSE(window.PanelAutoHide(name)) << name.toStdString();
    }
  }
  vlx::services::TVlxMessage restore{vlx::ui::CMsgSidePanelsHideOrRestore, 1};
  window.HandleVlxMessage(restore);
  // The second hiding saved the hidden state; the panels that may not close come back all the same.
  EXPECT_FALSE(window.Panel(QStringLiteral("pnlToc"))->isHidden());
  EXPECT_FALSE(window.Panel(QStringLiteral("pnlLibrary"))->isHidden());
  EXPECT_TRUE(window.Panel(QStringLiteral("pnlFindResults"))->isHidden());
}

TEST_F(MainWindow, ClosingSavesPlacementDocksAndBarsWhichTheNextWindowRestores) {
  {
    TwinMain window(FSession);
    window.show();
    window.setGeometry(60, 70, 930, 640);
    window.SetPanelAutoHide(QStringLiteral("pnlToc"), true);
    window.Ribbon()->SetQuickAccessLinks({{"actnOpen", true}, {"actnExit", false}, {"actnNewProject", true}});
    EXPECT_TRUE(window.close());
  }
  vlx::settings::TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(SettingsKey("Forms")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("MainFrmWidth")), 930);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("MainFrmHeight")), 640);
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists(SettingsKey("Docking")));
  for (int run = 0; run < 2; ++run) {
    TwinMain window(FSession);
    window.show();
    // The saved size as it was: no growth from run to run.
    EXPECT_EQ(window.geometry().size(), QSize(930, 640)) << run;
    EXPECT_TRUE(window.PanelAutoHide(QStringLiteral("pnlToc")));
    EXPECT_EQ(window.Ribbon()->QuickAccessLinks(),
              std::vector<vlx::app::TVlxBarItemLink>({{"actnOpen", true}, {"actnExit", false}, {"actnNewProject", true}}))
        << run;
    // The first of them closes on the welcome page, which hides the side panels meanwhile.
    if (run == 0) {
      window._DoFinishLoading(QString());
      vlx::services::ProcessPostedMessages();
      EXPECT_TRUE(window.Panel(QStringLiteral("pnlToc"))->isHidden());
    }
    EXPECT_TRUE(window.close());
  }
}

// The quick-access bar's Undo and Redo run the editor actions on the editor that last had the
// focus; the Write tab's font buttons act on it too, and with the focus in another text field
// none of them takes its keys.
TEST_F(MainWindow, QuickAccessUndoAndRedoRunTheEditorActionsOnTheFocusedEditor) {
  TwinMain window(FSession);
  window.show();
  vlx::model::TZVStyle style;
  vlx::editing::TCustomZediVeruEdit control(&style);
  control.UndoLimit = -1;
  auto* editor = new vlx::ui::VUvazIrovEdit(control, &window);
  auto* field = new QLineEdit(&window);
  editor->show();
  field->show();
  QApplication::setActiveWindow(&window);
  editor->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  ASSERT_TRUE(editor->TypeText(QStringLiteral("Hello")));
  QToolButton* undo = nullptr;
  QToolButton* redo = nullptr;
  for (auto* control : window.Ribbon()->findChildren<QToolButton*>()) {
    auto* button = dynamic_cast<vlx::ui::TVlxActionButton*>(control);
    if (!button) continue;
    if (button->Action().Name() == QLatin1String("actnUndo")) undo = button;
    if (button->Action().Name() == QLatin1String("actnRedo")) redo = button;
  }
  ASSERT_TRUE(undo && redo);
  EXPECT_EQ(undo->accessibleName(), QStringLiteral("Undo"));
  if (const QString shots = qEnvironmentVariable("VLX_WIDGET_SHOTS"); !shots.isEmpty()) {
    window.resize(1280, 700);
    for (const char* tab : {"Write", "Insert", "Layout"}) {
      window.Ribbon()->SetContextVisible(QStringLiteral("Table Tools"), true);
      window.Ribbon()->SetCurrentTab(QString::fromLatin1(tab));
      RunEventLoop(50);
      window.grab().save(shots + QStringLiteral("/main_window_%1.png").arg(QString::fromLatin1(tab).toLower()));
    }
  }
  RunEventLoop(50);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(control.RVData().ItemCount() == 0 || control.RVData().GetItem(0)->ItemText.isEmpty(), true);
  RunEventLoop(50);
  EXPECT_TRUE(redo->isEnabled());
  QTest::mouseClick(redo, Qt::LeftButton);
  EXPECT_EQ(control.RVData().GetItem(0)->ItemText, QStringLiteral("Hello"));

  // The focus in another text field: the editor actions wait, so its own keys stay its own.
  field->setFocus();
  QApplication::processEvents();
  RunEventLoop(50);
  EXPECT_FALSE(undo->isEnabled());
  vlx::app::TVlxAction* bold = FSession.ProjectController->Actions().Find(QStringLiteral("zvActionFontBold"));
  ASSERT_NE(bold, nullptr);
  bold->Update();
  EXPECT_FALSE(bold->Enabled());
  editor->setFocus();
  QApplication::processEvents();
  control.SelectAll();
  EXPECT_TRUE(bold->Execute());
  EXPECT_TRUE(style.TextStyles()[control.RVData().GetItem(0)->StyleNo].Style().Contains(vlx::model::TFontStyle::fsBold));
  delete editor;
  // The editor gone, the actions have none.
  bold->Update();
  EXPECT_FALSE(bold->Enabled());
}

TEST_F(MainWindow, WhileTheWaitWindowShowsTheWindowTakesNoInputAndDoesNotClose) {
  TwinMain window(FSession);
  window.show();
  auto* wait = new vlx::ui::TwinWait(&window);
  wait->ShowMessage(QStringLiteral("Importing"), QStringLiteral("A long import"));
  EXPECT_EQ(QApplication::activeModalWidget(), wait);
  EXPECT_FALSE(window.close());
  wait->ForceClose();
  EXPECT_TRUE(window.close());
}

TEST(UiKitBars, ABarRoundTripsItsItemsAndAShorterBarLeavesNoStaleLinks) {
  vlx::ui::TVlxCliServiceUiKit kit;
  QMainWindow window;
  auto* bar = new QToolBar(&window);
  bar->setObjectName(QStringLiteral("barTest"));
  QList<QAction*> items;
  for (const char* name : {"actnOne", "actnTwo", "actnThree", "actnFour"}) {
    items << new QAction(QString::fromLatin1(name), &window);
    items.back()->setObjectName(QString::fromLatin1(name));
  }
  auto names = [&] {
    QStringList result;
    for (QAction* a : bar->actions()) result << a->objectName();
    return result;
  };
  bar->addActions({items[2], items[0], items[1]});
  kit.SaveToRegistry_BarItems(bar, QStringLiteral("BarsTest"));
  bar->clear();
  bar->addAction(items[3]);
  kit.LoadFromRegistry_BarItems(bar, QStringLiteral("BarsTest"));
  EXPECT_EQ(names(), QStringList({"actnThree", "actnOne", "actnTwo"}));
  // Saving two items after three: the third link is gone too.
  bar->clear();
  bar->addActions({items[1], items[3]});
  kit.SaveToRegistry_BarItems(bar, QStringLiteral("BarsTest"));
  bar->clear();
  kit.LoadFromRegistry_BarItems(bar, QStringLiteral("BarsTest"));
  EXPECT_EQ(names(), QStringList({"actnTwo", "actnFour"}));
  // An item renamed meanwhile is dropped; nothing saved leaves the bar alone.
  items[3]->setObjectName(QStringLiteral("actnRenamed"));
  kit.LoadFromRegistry_BarItems(bar, QStringLiteral("BarsTest"));
  EXPECT_EQ(names(), QStringList({"actnTwo"}));
  kit.LoadFromRegistry_BarItems(bar, QStringLiteral("NothingSaved"));
  EXPECT_EQ(names(), QStringList({"actnTwo"}));
}

class TCountingFrame : public vlx::ui::TfrmBase {
 public:
  int FirstTimes = 0, Shows = 0, Hides = 0;

 protected:
  void OnFirstTimeShown() override { ++FirstTimes; }
  void OnShow() override { ++Shows; }
  void OnHide() override { ++Hides; }
};

TEST(BaseFrame, ShownHiddenAndShownRunsTheFirstShowingOnce) {
  QWidget host;
  auto* frame = new TCountingFrame;
  frame->setParent(&host);
  host.show();
  frame->show();
  frame->hide();
  frame->show();
  EXPECT_EQ(frame->FirstTimes, 1);
  EXPECT_EQ(frame->Shows, 2);
  EXPECT_EQ(frame->Hides, 1);
  EXPECT_TRUE(vlx::services::RegisteredFrames().contains(frame));
  delete frame;
  EXPECT_FALSE(vlx::services::RegisteredFrames().contains(static_cast<vlx::services::IVlxMessageReceiver*>(frame)));
}

TEST(WaitWindow, ShowsProgressOrARunningBarAndClosesOnlyWhenForced) {
  vlx::ui::TwinWait wait;
  wait.ShowMessage(QStringLiteral("Migrating project"), QStringLiteral("This can take some time."));
  auto* bar = wait.findChild<QProgressBar*>();
  auto* status = wait.findChild<QLabel*>(QStringLiteral("lblStatus"));
  struct {
    const char* Text;
    int Pos, Max;
    int Minimum, Maximum;
    const char* Shown;
  } cases[] = {
      {"Topic 2 of 4", 2, 4, 0, 4, "Topic 2 of 4"},
      {"Reading", 5, 3, 0, 0, "Reading"},
      {"Reading", -1, 3, 0, 0, "Reading"},
      {"", 1, 3, 0, 3, "Please wait..."},
  };
  for (const auto& c : cases) {
    wait.SetLog(QString::fromLatin1(c.Text), c.Pos, c.Max);
    EXPECT_EQ(bar->minimum(), c.Minimum) << c.Text << c.Pos;
    EXPECT_EQ(bar->maximum(), c.Maximum) << c.Text << c.Pos;
    EXPECT_EQ(status->accessibleName(), QString::fromLatin1(c.Shown));
  }
  EXPECT_FALSE(wait.close());
  QTest::keyClick(&wait, Qt::Key_Escape);
  EXPECT_TRUE(wait.isVisible());
  wait.ForceClose();
  EXPECT_FALSE(wait.isVisible());
}

}  // namespace
