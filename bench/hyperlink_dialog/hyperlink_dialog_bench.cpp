// The hyperlink dialog offscreen, run as vlx6 runs (its container and start-up loader, the project
// opened by the project controller, the window's icons and style templates):
//   bench_hyperlink_dialog make PROJECT TOPICS
//     a new project of TOPICS topics (bench/server/bench_project.h)
//   bench_hyperlink_dialog open PROJECT [TIMES]
//     the dialog opened TIMES times (5 unless given) for a new link, after one opening untimed:
//     made over the project's topics (its tree model read and copied with captions and pictures),
//     set up, shown and painted, its topic tree ready for input, then closed; prints the median as
//     "seconds VALUE"
// run.sh times "open" at 1,000 and at 10,000 topics.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/hyperlink/hyperlink_editor.h"
#include "app/project_controller.h"
#include "bench/server/bench_project.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"
#include "shell/init.h"
#include "shell/loader.h"
#include "shell/run_session.h"
#include "ui/hyperlink/hyperlink_dialog.h"
#include "ui/icons/icon_lists.h"

using namespace vlx;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bench_hyperlink_dialog make PROJECT TOPICS\n"
               "       bench_hyperlink_dialog open PROJECT [TIMES]\n");
  return 2;
}

bool Open(const QString& aFile) {
  return shell::RunSession().ProjectController->OpenProject(QFileInfo(aFile).absoluteFilePath(), false, false);
}

int Make(const QString& aFile, int aTopics) {
  const QString file = QFileInfo(aFile).absoluteFilePath();
  server::bench::MakeProject(file, aTopics);
  if (!Open(file)) return 1;
  shell::RunSession().VlxProjects->SaveProject();
  shell::RunSession().VlxProjects->CloseProject();
  return 0;
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject* anObject, QEvent* anEvent) override {
    if (anEvent->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(anObject, anEvent);
  }
};

// One opening: the seconds until the dialog's topic tree has painted its rows; -1 when it does not.
double OpenOnce(shell::TVlxRunSession& aSession, int& aRows) {
  QElapsedTimer timer;
  timer.start();
  app::TVlxHyperlinkEditor::THost host;
  host.SaveCurrentFrame = [] {};
  host.LockContentsTree = [](bool) {};
  ui::TwinHyperlink dialog(aSession, aSession.ProjectController->ZVStyleTemplates(), nullptr, std::move(host));
  app::TVlxHyperlinkRequest request;
  request.HasAction = true;
  request.InsertNew = true;
  dialog.Controller().Setup(request);
  auto* tree = dialog.findChild<ui::TVlxHyperlinkTopicView*>(QStringLiteral("tvTopicLink"));
  if (!tree) return -1;
  TPaintCounter painted;
  tree->viewport()->installEventFilter(&painted);
  dialog.show();
  for (int i = 0; i < 100 && painted.Paints == 0; ++i) QCoreApplication::processEvents();
  const double seconds = timer.nsecsElapsed() / 1e9;
  const int rows = aRows = tree->model()->rowCount(tree->model()->index(0, 0));
  const bool ready = painted.Paints > 0 && tree->isEnabled() && tree->isExpanded(tree->model()->index(0, 0));
  dialog.hide();
  tree->viewport()->removeEventFilter(&painted);
  if (!ready || rows == 0) {
    std::fprintf(stderr, "the topic tree was not shown ready (%d paints, %d rows)\n", painted.Paints, rows);
    return -1;
  }
  return seconds;
}

int OpenDialog(const QString& aFile, int aTimes) {
  if (!Open(aFile)) return 1;
  shell::TVlxRunSession& session = shell::RunSession();
  ui::TVlxIcons icons;
  ui::SetWindowIcons(&icons);
  int result = 0;
  std::vector<double> times;
  int rows = 0;
  for (int i = 0; i <= aTimes && result == 0; ++i) {
    const double seconds = OpenOnce(session, rows);
    if (seconds < 0) result = 1;
    else if (i > 0) times.push_back(seconds);
  }
  ui::SetWindowIcons(nullptr);
  if (result == 0) {
    std::sort(times.begin(), times.end());
    std::fprintf(stderr, "%d topics below the root\n", rows);
    std::printf("seconds %.4f\n", times[times.size() / 2]);
  }
  session.VlxProjects->CloseProject();
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vellarix"));
  const QStringList arguments = application.arguments().mid(1);
  if (arguments.isEmpty()) return Usage();
  const QString command = arguments[0];
  if (!(command == QStringLiteral("make") && arguments.size() == 3) &&
      !(command == QStringLiteral("open") && (arguments.size() == 2 || arguments.size() == 3)))
    return Usage();
  const int times = command == QStringLiteral("open") && arguments.size() == 3 ? arguments[2].toInt() : 5;
  if (times < 1) return Usage();
  int exitCode = 1;
  try {
    shell::TVlxCliInit::BuildDiContainer();
    shell::TVlxRunSession& session = shell::RunSession();
    session.CreateModules();
    shell::LoadApplication(session);
    try {
      exitCode = command == QStringLiteral("make") ? Make(arguments[1], arguments[2].toInt())
                                                   : OpenDialog(arguments[1], times);
    } catch (...) {
      shell::UnloadApplication(session);
      throw;
    }
    shell::UnloadApplication(session);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Exception %s: %s\n", qPrintable(rtl::ExceptionClassName(e)),
                 qPrintable(rtl::ExceptionMessage(e)));
    exitCode = 1;
  }
  di::GlobalContainer().Clear();
  DeleteProcessTempFolder();
  return exitCode;
}
