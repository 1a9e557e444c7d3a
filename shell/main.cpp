// vlx6: builds the service container, runs the application service, exits with its result.
#include <malloc.h>
#include <QCoreApplication>
#include <cstdio>

#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/modules.h"
#include "shared/utils/vlx_folders.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/init.h"
#include "shell/window_module.h"

int main(int argc, char* argv[]) {
  // Blocks up to 32 MiB (a project's data message, a table's rows) come from the heap and freed
  // memory up to 128 MiB stays there, so the next ones reuse pages instead of faulting new ones in.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  // Only the window run opens the window module and makes its widget application; build and
  // script never load Qt Widgets nor need a display. A module that cannot be opened leaves a core
  // application, and the window road reports why. The display is asked first: a run without one
  // reads its arguments only once.
  std::unique_ptr<QCoreApplication> app;
  if (vlx::shell::HasDisplay() && vlx::shell::TVlxCliServiceCommandLine::SelectsNoCommand(arguments)) {
    try {
      app.reset(vlx::shell::OpenWindowModule().CreateApplication(argc, argv));
    } catch (const vlx::rtl::EModuleError&) {
      app.reset();  // DoHandleWindow opens it again and shows the failure
    }
  }
  if (!app) app = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Vellarix"));
  int exitCode = 1;
  try {
    vlx::shell::TVlxCliInit::BuildDiContainer();
    auto application = vlx::di::ServiceLocator<vlx::shell::IVlxCliServiceApplication>();
    exitCode = application->Run();
  } catch (const std::exception& e) {
    // Nothing inside Run handled it: report it as the run time would, and fail.
    std::fprintf(stderr, "Exception %s: %s\n", qPrintable(vlx::rtl::ExceptionClassName(e)),
                 qPrintable(vlx::rtl::ExceptionMessage(e)));
    exitCode = 1;
  }
  vlx::di::GlobalContainer().Clear();
  // Also after a failed start: no process temp folder outlives the run.
  vlx::DeleteProcessTempFolder();
  return exitCode;
}
