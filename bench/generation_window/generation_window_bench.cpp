// The generation window offscreen, run as vlx6 runs (its container and start-up loader, the
// project opened by the project controller):
//   bench_generation_window make PROJECT TOPICS
//     a new project of TOPICS topics (bench/server/bench_project.h) with one html, one epub and
//     one pdf build, the only ones enabled; prints their names, one a line
//   bench_generation_window window PROJECT
//     the window shown on the project, Generate clicked: every enabled build runs with the
//     window's progress bar and log; exit 0 when every build wrote its output
//   bench_generation_window log LINES
//     the window's log page on a new project, LINES lines added one by one, each flushed (every
//     tenth a warning, every hundredth volatile), then the view shown at its end; prints
//     "seconds VALUE"
// run.sh times "window" against vlx6 --silent build of the same builds and the log's growth.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "app/generation/generation_log.h"
#include "app/generation/generation_window.h"
#include "app/project_controller.h"
#include "bench/server/bench_project.h"
#include "data/builds/func_builds.h"
#include "data/projects/func_projects.h"
#include "data/session/data_session.h"
#include "generation/generator_base.h"
#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"
#include "shell/init.h"
#include "shell/loader.h"
#include "shell/run_session.h"
#include "ui/editor/zediveru_view.h"
#include "ui/generation/generation_window.h"

using namespace vlx;

namespace {

const char* const kKinds[] = {"html", "epub", "pdf"};

int Usage() {
  std::fprintf(stderr,
               "usage: bench_generation_window make PROJECT TOPICS\n"
               "       bench_generation_window window PROJECT\n"
               "       bench_generation_window log LINES\n");
  return 2;
}

bool Open(const QString& aFile) {
  return shell::RunSession().ProjectController->OpenProject(QFileInfo(aFile).absoluteFilePath(), false, false);
}

int Make(const QString& aFile, int aTopics) {
  const QString file = QFileInfo(aFile).absoluteFilePath();
  server::bench::MakeProject(file, aTopics);
  if (!Open(file)) return 1;
  data::TVlxBuilds& builds = *shell::RunSession().VlxBuilds;
  for (const data::TVlxBuildInfo& build : builds.GetBuildList()) builds.DeleteBuild(build.Id);
  for (const char* kind : kKinds) {
    const QString id = builds.CreateBuild();
    const QString name = data::GeneratedBuildName(QLatin1String(kind));
    builds.SetBuildName(id, name);
    builds.SetBuildKind(id, QLatin1String(kind));
    builds.SetBuildEnabled(id, true);
    std::printf("%s\n", qPrintable(name));
  }
  shell::RunSession().VlxProjects->SaveProject();
  shell::RunSession().VlxProjects->CloseProject();
  return 0;
}

int Window(const QString& aFile) {
  if (!Open(aFile)) return 1;
  shell::TVlxRunSession& session = shell::RunSession();
  app::TVlxGenerationController controller(session, session.VlxTemplates);
  int result = 0;
  {
    ui::TwinGenerator window(controller);
    window.show();
    controller.Show();
    controller.Activate();
    QCoreApplication::processEvents();
    window.accept();
    for (const data::TVlxBuildInfo& build : session.VlxBuilds->GetBuildList()) {
      const QString output = session.VlxBuildsEx->GetValidBuildOutput(build.Id, build.Output);
      if (build.Enabled && !QFileInfo::exists(output)) {
        std::fprintf(stderr, "%s: no %s\n", qPrintable(build.Name), qPrintable(output));
        result = 1;
      }
    }
    controller.Close(-1);
  }
  session.VlxProjects->CloseProject();
  return result;
}

int Log(int aLines) {
  QTemporaryDir folder;
  if (shell::RunSession().VlxProjects->NewProject(folder.filePath(QStringLiteral("log.vlx"))).isEmpty()) return 1;
  shell::TVlxRunSession& session = shell::RunSession();
  app::TVlxGenerationController controller(session, session.VlxTemplates);
  {
    ui::TwinGenerator window(controller);
    controller.SetLogMode(true);
    window.show();
    controller.Show();
    controller.Activate();
    QCoreApplication::processEvents();
    app::TVlxGenerationLog& log = controller.Log();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < aLines; ++i) {
      using generation::TVlxGeneratorLogType;
      const TVlxGeneratorLogType type = i % 100 == 99 ? TVlxGeneratorLogType::ltVolatile
                                        : i % 10 == 9 ? TVlxGeneratorLogType::ltWarning
                                                      : TVlxGeneratorLogType::ltInfo;
      log.AddLogLine(QStringLiteral("Topic number %1 written to topic_%1.html").arg(i), type);
    }
    // The last lines, which the window's timer draws once no more come, drawn now as it does.
    ui::VUvazIrov& view = *window.LogView();
    view.DocumentChanged();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    std::printf("seconds %.4f\n", timer.nsecsElapsed() / 1e9);
  }
  session.VlxProjects->CloseProject();
  return 0;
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
      !(command == QStringLiteral("window") && arguments.size() == 2) &&
      !(command == QStringLiteral("log") && arguments.size() == 2))
    return Usage();
  int exitCode = 1;
  try {
    shell::TVlxCliInit::BuildDiContainer();
    shell::TVlxRunSession& session = shell::RunSession();
    session.CreateModules();
    shell::LoadApplication(session);
    try {
      exitCode = command == QStringLiteral("make")     ? Make(arguments[1], arguments[2].toInt())
                 : command == QStringLiteral("window") ? Window(arguments[1])
                                                       : Log(arguments[1].toInt());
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
