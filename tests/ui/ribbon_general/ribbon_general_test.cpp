// The ribbon over the general module as a user meets it: the Project group's buttons follow the
// project once the event loop is idle, Open on a file that needs a migration answered Yes reopens it
// once from the message queue, and Exit closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>

#include "app/project_controller.h"
#include "data/projects/func_projects.h"
#include "tests/server/server_test_support.h"
#include "tests/support/run/data_session.h"
#include "tests/support/run/run_services.h"
#include "ui/ribbon/action_idle.h"
#include "ui/ribbon/ribbon.h"

namespace {

using vlx::test::TRecordingNotification;

// The window's side: the migration message is posted to the event loop, as the main window does.
class TQueuedWindow : public vlx::app::IVlxMainWindowOps {
 public:
  explicit TQueuedWindow(QWidget& aWidget) : FWidget(aWidget) {}
  bool IsShown() const override { return FWidget.isVisible(); }
  void FocusFirstTopic(bool) override {}
  void SaveCurrentFrameToDB() override {}
  void PostOpenWithMigration(const QString& aFileName) override {
    // The zero timer runs the call from the event loop, after the click that asked for it has
    // returned. FWidget is its context, so the call is dropped if the widget is destroyed first.
    // The file name is captured by copy because the reference may not last until then.
    QTimer::singleShot(0, &FWidget, [this, aFileName] {
      ++Reopened;
      Controller->OpenProjectWithMigrations(aFileName);
    });
  }
  void CloseWindow() override { FWidget.close(); }
  // Set by the test before the first click, since the posted call uses it without a check. The
  // window does not own it.
  vlx::app::TVlxProjectController* Controller = nullptr;
  int Reopened = 0;

 private:
  QWidget& FWidget;
};

// The event loop for aMs milliseconds: it waits between events, which is when the rules run.
void RunEventLoop(int aMs) {
  QEventLoop loop;
  QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Answers the controller's dialogs without showing one: opening returns the path the test has put
// in File, and the other dialogs return fixed values or do nothing.
class TPickedFile : public vlx::app::IVlxGeneralDialogs {
 public:
  QString ChooseOpenFile(const vlx::app::TVlxFileDialogRequest&) override { return File; }
  QString ChooseSaveFile(const vlx::app::TVlxFileDialogRequest&) override { return QString(); }
  int ShowNewProject(vlx::app::TVlxNewProjectEditor&) override { return 5; }  // an empty project
  void ShowServerConnection(vlx::app::TVlxServerConnection&) override {}
  void ShowWebServer() override {}
  void ShowHighlighterStyles() override {}
  void ShowOptions(vlx::app::TVlxOptionsEditor&) override {}
  std::optional<quint32> ChooseColor(quint32, QStringList&) override { return std::nullopt; }
  QString File;
};

TEST(RibbonGeneral, ProjectButtonsOpenAMigratedProjectOnceAndExit) {
  vlx::test::TTestDataSession data;
  vlx::app::TVlxProjectController controller(data.Session());
  QWidget host;
  TQueuedWindow window(host);
  window.Controller = &controller;
  TPickedFile dialogs;
  controller.SetMainWindow(&window);
  controller.SetDialogs(&dialogs);
  vlx::app::TVlxActionIdleUpdater updater;
  updater.Attach(controller.Actions());
  vlx::ui::TVlxRibbon* ribbon = vlx::ui::BuildRibbon(host, controller.Actions());
  // From here on the rules run by themselves when the event loop is idle, so this test never calls
  // Idle() and runs the loop instead.
  vlx::ui::RunActionRulesWhenIdle(updater, host);
  host.resize(1000, 160);
  host.show();
  // The buttons' states are right only after the rules have run once, so the loop runs before they
  // are read.
  RunEventLoop(20);

  QStringList captions;
  // Hidden buttons are skipped and disabled ones are marked, so one list checks order, visibility
  // and state together.
  for (auto* button : ribbon->FindGroup("barGroupProject")->Buttons())
    if (button->isVisible()) captions.append(button->accessibleName() + (button->isEnabled() ? "" : " (disabled)"));
  EXPECT_EQ(captions, QStringList({"New project", "Open project", "Save (disabled)", "Save as (disabled)",
                                   "Close (disabled)", "Connect to Server"}))
      << "Disconnect shows only while connected";

  QTemporaryDir dir;
  dialogs.File = dir.filePath("v5.vlx");
  {
    // The project file is made from the V5 tables and fixture. The block ends the database
    // object's life before the controller opens the same file.
    auto db = vlx::server::test::OpenDb(dialogs.File);
    vlx::server::test::Exec(*db, QString::fromUtf8(vlx::server::test::V5Tables));
    vlx::server::test::Exec(*db, QString::fromUtf8(vlx::server::test::V5Fixture));
  }
  TRecordingNotification::Messages.clear();
  TRecordingNotification::Answer = [](const QString&) { return 6; };  // Yes
  QToolButton* open = nullptr;
  for (auto* button : ribbon->FindGroup("barGroupProject")->Buttons())
    if (button->accessibleName() == "Open project") open = button;
  ASSERT_NE(open, nullptr);
  QTest::mouseClick(open, Qt::LeftButton);
  // The click has only posted the reopening, so the project must still be closed at this point.
  EXPECT_FALSE(data.Session().VlxProjects->GetProjectIsOpen()) << "reopened only from the message queue";
  // This gives the posted call time to reopen the project, and then lets the rules run on the open
  // project.
  RunEventLoop(50);
  // The answer is static and would otherwise stay in force for later tests.
  TRecordingNotification::Answer = nullptr;
  EXPECT_EQ(window.Reopened, 1);
  EXPECT_TRUE(data.Session().VlxProjects->GetProjectIsOpen());
  // One message in all means that the reopening did not ask again.
  EXPECT_EQ(TRecordingNotification::Messages.size(), 1) << TRecordingNotification::Messages.join('\n').toStdString();
  QToolButton* close = nullptr;
  for (auto* button : ribbon->FindGroup("barGroupProject")->Buttons())
    if (button->accessibleName() == "Close") close = button;
  // The same button was listed as "Close (disabled)" before the project was open.
  EXPECT_TRUE(close->isEnabled()) << "the rules ran when the loop was idle";

  ribbon->SetBackstageOpen(true);
  // The loop runs so that the backstage's buttons are laid out before one of them is clicked.
  RunEventLoop(10);
  QToolButton* exit = nullptr;
  // The whole host is searched, so the visibility check makes sure that the button found is one a
  // user could click.
  for (auto* button : host.findChildren<QToolButton*>())
    if (button->accessibleName() == "Exit" && button->isVisible()) exit = button;
  ASSERT_NE(exit, nullptr);
  QTest::mouseClick(exit, Qt::LeftButton);
  EXPECT_FALSE(host.isVisible());
  // CloseWindow() here closes just the widget, so the project is closed explicitly while its
  // temporary folder still exists.
  data.Session().VlxProjects->CloseProject();
}

}  // namespace
