// vlx6: builds the service container, runs the application service, exits with its result.
#include <QCoreApplication>
#include <cstdio>

#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "shared/utils/vlx_folders.h"
#include "shell/application.h"
#include "shell/init.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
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
