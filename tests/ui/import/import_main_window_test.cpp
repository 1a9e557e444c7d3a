// The import and dictionary commands in the main window offscreen: "Import" on the "File" backstage
// opens the import window, a folder of HTML files typed, refreshed and imported with no project
// open makes a project whose topics the contents tree shows; "Install more dictionaries..." on the
// ribbon opens the installation window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "app/app_session.h"
#include "app/project_controller.h"
#include "app/vlx_ui.h"
#include "data/projects/func_projects.h"
#include "data/topics/func_topics.h"
#include "editing/editing_session.h"
#include "editing/vlx_editor.h"
#include "generation/generation_session.h"
#include "import/import_session.h"
#include "tests/support/run/run_services.h"
#include "ui/import/import_window.h"
#include "ui/import/install_dictionaries_window.h"
#include "ui/main_window.h"
#include "ui/ribbon/ribbon.h"

namespace {

using vlx::test::TRecordingNotification;

// One object has to serve as the application, editing, generation and import session at once,
// because the main window's commands reach into these parts through the single registered session.
class TImportWindowRunSession : public vlx::app::TVlxAppSession,
                                public vlx::editing::TVlxEditingSession,
                                public vlx::generation::TVlxGenerationSession,
                                public vlx::import::TVlxImportSession {};

void RunEventLoop(int aMs) {
  QEventLoop loop;
  QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until aDone holds, for at most five seconds; whether it holds.
bool RunEventLoopUntil(const std::function<bool()>& aDone) {
  // The condition is checked between short runs of the event loop, so queued work can go on. It is
  // evaluated once more for the result, so it has to give the same answer when asked again after
  // it holds.
  QElapsedTimer clock;
  clock.start();
  while (!aDone() && clock.elapsed() < 5000) RunEventLoop(10);
  return aDone();
}

void Shot(QWidget* aWidget, const QString& aName) {
  const QString folder = qEnvironmentVariable("VLX_WIDGET_SHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  aWidget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// Hidden buttons with the same name are passed over, so a null result can also mean that the
// button exists but is not showing yet. The caller uses this to wait for the backstage.
QToolButton* VisibleButton(QWidget* aHost, const QString& aName) {
  for (QToolButton* button : aHost->findChildren<QToolButton*>())
    if (button->accessibleName() == aName && button->isVisible()) return button;
  return nullptr;
}

class ImportMainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The session is registered as a singleton and so outlives a single test. SetUp and TearDown
    // therefore create and free its contents around each one instead of creating a new session.
    vlx::test::BuildTestContainerOnce([](vlx::di::TContainer& c) {
      c.RegisterType<TImportWindowRunSession, vlx::data::TVlxDataSession>(vlx::di::TLifetime::Singleton);
    });
  }
  void SetUp() override {
    FSession = &vlx::app::RunAppSession();
    FSession->CreateModules(QStringLiteral(VLX_TEST_RUN_SERVER_LIBRARY));
    FSession->CreateDataObjects();
    // The UI and the editor helper are both built on the session, so they come after its modules
    // and data objects. The session gets plain pointers to them; the fixture keeps ownership and
    // has to clear them again.
    FUI = std::make_unique<vlx::app::TVlxUI>(*FSession);
    FSession->VlxUI = FUI.get();
    vlx::editing::EditingPartOf(*FSession).VlxEditor = new vlx::editing::TVlxEditor(*FSession);
    TRecordingNotification::Messages.clear();
  }
  // Things are taken down roughly in reverse. The project is closed while the UI and editor helper
  // still exist, and both pointers are set to null because the session lives on into the next
  // test.
  void TearDown() override {
    if (FSession->VlxProjects) FSession->VlxProjects->CloseProject();
    delete vlx::editing::EditingPartOf(*FSession).VlxEditor;
    vlx::editing::EditingPartOf(*FSession).VlxEditor = nullptr;
    FSession->VlxUI = nullptr;
    FUI.reset();
    FSession->FreeDataObjects();
    FSession->FreeModules();
  }
  // The subfolder has to exist already, as opening the file does not create it. A failed ASSERT
  // leaves just this helper, and the calling test continues.
  void Html(const QString& aName, const char* aText) {
    QFile file(FDir.filePath(aName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<html><body><p>") + aText + "</p></body></html>");
  }

  QTemporaryDir FDir;
  vlx::app::TVlxAppSession* FSession = nullptr;
  std::unique_ptr<vlx::app::TVlxUI> FUI;
};

TEST_F(ImportMainWindow, AFolderImportedWithNoProjectOpenShowsItsTopicsInTheContentsTree) {
  QDir(FDir.path()).mkpath(QStringLiteral("site"));
  Html(QStringLiteral("site/intro.html"), "Introduction");
  Html(QStringLiteral("site/usage.html"), "Usage");
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.resize(1100, 720);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_FALSE(FSession->VlxProjects->GetProjectIsOpen());

  window.Ribbon()->SetBackstageOpen(true);
  RunEventLoop(10);
  // The backstage may need several turns of the event loop before its buttons show. The button is
  // looked up again afterwards, so a timeout ends in a clear failure and not in a null click.
  RunEventLoopUntil([&] { return VisibleButton(&window, QStringLiteral("Import")) != nullptr; });
  QToolButton* importButton = VisibleButton(&window, QStringLiteral("Import"));
  ASSERT_NE(importButton, nullptr);
  // An ASSERT inside the queued lambda leaves the lambda but not the test. This flag lets the test
  // notice later that the import window never came up.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* import = qobject_cast<vlx::ui::TwinImport*>(QApplication::activeModalWidget());
    ASSERT_NE(import, nullptr);
    shown = true;
    QListWidget* gallery = import->Gallery();
    QTest::mouseClick(gallery->viewport(), Qt::LeftButton, Qt::NoModifier,
                      gallery->visualItemRect(gallery->item(1)).center());
    QTest::keyClicks(import->FolderPathBox(), FDir.filePath(QStringLiteral("site")));
    QLabel* refresh = import->RefreshLink();
    // The typed path does not fill the list by itself; Refresh has to be clicked. Its text starts
    // at the left edge, so the click lands six pixels in and not at the label's centre.
    QTest::mouseClick(refresh, Qt::LeftButton, Qt::NoModifier, QPoint(6, refresh->height() / 2));
    EXPECT_EQ(import->FileList()->count(), 2);
    Shot(import, QStringLiteral("import-main-window-folder"));
    import->OkButton()->click();
  });
  importButton->click();
  RunEventLoop(20);
  // The trees refresh once the run's suspension of the controls has ended.
  RunEventLoopUntil([&] {
    if (!FSession->VlxProjects->GetProjectIsOpen()) return false;
    const auto topics = FSession->VlxTopics->GetTopicList(false);
    // all_of is true for an empty range, so the list is first checked not to be empty. A topic
    // counts as shown once the tree can select its node, which also moves the selection.
    return !topics.empty() && std::all_of(topics.begin(), topics.end(), [&](const vlx::data::TVlxTopicsInfo& aTopic) {
      return window.SelectNode(vlx::app::TVlxProjectTree::Topics, aTopic.Id);
    });
  });

  ASSERT_TRUE(shown);
  EXPECT_TRUE(TRecordingNotification::Messages.isEmpty()) << TRecordingNotification::Messages.join(u'\n').toStdString();
  ASSERT_TRUE(FSession->VlxProjects->GetProjectIsOpen());
  QStringList captions;
  // The topics are checked again one by one, so that a failure or timeout names the caption that
  // is missing from the tree.
  for (const vlx::data::TVlxTopicsInfo& topic : FSession->VlxTopics->GetTopicList(false)) {
    captions << topic.Caption;
    EXPECT_TRUE(window.SelectNode(vlx::app::TVlxProjectTree::Topics, topic.Id)) << topic.Caption.toStdString();
  }
  // Captions come from the file names, not from the paragraphs "Introduction" and "Usage" inside
  // the files.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("intro.html"), QStringLiteral("usage.html")}));
  Shot(&window, QStringLiteral("import-main-window-after"));
}

TEST_F(ImportMainWindow, TheDictionaryCommandOnTheRibbonOpensTheInstallationWindow) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.resize(1100, 720);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Ribbon()->SetCurrentTab(QStringLiteral("Tools"));
  RunEventLoop(10);
  QString title;
  // The click below opens a modal window, so this check is queued first. Escape closes that window
  // again, which lets the click return with the title already stored.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(qobject_cast<vlx::ui::TwinInstallDictionaries*>(modal), nullptr);
    title = modal->windowTitle();
    Shot(modal, QStringLiteral("install-dictionaries-main-window"));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  // The search covers just the ribbon group's own buttons, so a button of the same name elsewhere
  // in the window cannot satisfy it.
  QToolButton* install = nullptr;
  for (QToolButton* button : window.Ribbon()->FindGroup(QStringLiteral("barGroupToolsText"))->Buttons())
    if (button->accessibleName() == QStringLiteral("Install more dictionaries...")) install = button;
  ASSERT_NE(install, nullptr);
  install->click();
  EXPECT_EQ(title, QStringLiteral("Install dictionaries..."));
}

}  // namespace
