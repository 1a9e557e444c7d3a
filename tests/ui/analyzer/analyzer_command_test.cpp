// "Analyze project" in the main window: enabled with a project open, one analyser window for the
// run shown again on a second call, and hidden when the project closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "app/actions/action.h"
#include "app/app_session.h"
#include "app/dialogs/dialog_messages.h"
#include "app/project_controller.h"
#include "data/projects/func_projects.h"
#include "tests/support/run/run_services.h"
#include "tests/ui/window_session_fixture.h"
#include "ui/analyzer/analyzer_window.h"
#include "ui/main_window.h"

namespace {

using vlx::test::TRecordingNotification;

// Follows one command through a project's life: found by its name, disabled without a project,
// executed twice, then the project closed. RunEventLoop spins a local loop for some milliseconds
// so that queued updates can reach the action and the windows before they are checked.
// AnalyzerWindows then looks for the analyser among the application's top-level widgets.
void RunEventLoop(int aMs) {
  QEventLoop loop;
  QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Hidden windows are listed too, so a second analyser would be counted even if it were not shown.
QList<vlx::ui::TwinAnalyzer*> AnalyzerWindows() {
  QList<vlx::ui::TwinAnalyzer*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* analyzer = qobject_cast<vlx::ui::TwinAnalyzer*>(widget)) windows << analyzer;
  return windows;
}

class AnalyzeCommand : public vlx::test::WindowSessionFixture {};

TEST_F(AnalyzeCommand, OneWindowForTheRunShownAgainAndHiddenWhenTheProjectCloses) {
  vlx::ui::TwinMain window(*FSession);
  window._DoFinishLoading(QString());
  window.show();
  vlx::app::TVlxAction* analyze = FSession->ProjectController->Actions().Find(QStringLiteral("actnAnalyze"));
  ASSERT_NE(analyze, nullptr);
  EXPECT_EQ(analyze->Caption(), QStringLiteral("Analyze project"));
  RunEventLoop(20);
  EXPECT_FALSE(analyze->Enabled()) << "no project";
  ASSERT_TRUE(FSession->ProjectController->NewProject(QString(), -1, {}, FDir.filePath(QStringLiteral("a.vlx")), true));
  RunEventLoop(20);
  ASSERT_TRUE(analyze->Enabled());
  EXPECT_TRUE(analyze->Execute());
  ASSERT_EQ(AnalyzerWindows().size(), 1);
  vlx::ui::TwinAnalyzer* analyzer = AnalyzerWindows().front();
  EXPECT_TRUE(analyzer->isVisible());
  EXPECT_EQ(analyzer->parentWidget(), nullptr) << "no owner";
  analyzer->hide();
  EXPECT_TRUE(analyze->Execute());
  // The same pointer in a list of one proves reuse: a second window would add an entry.
  EXPECT_EQ(AnalyzerWindows(), QList<vlx::ui::TwinAnalyzer*>({analyzer}));
  EXPECT_TRUE(analyzer->isVisible());
  // Closing the project hides it.
  TRecordingNotification::Answer = [](const QString&) { return vlx::app::mrNo; };
  // A question asked while closing gets No; Answer is static, so it is cleared right after.
  FSession->ProjectController->CloseCurrentProject();
  TRecordingNotification::Answer = nullptr;
  RunEventLoop(20);
  EXPECT_FALSE(analyzer->isVisible());
}

}  // namespace
