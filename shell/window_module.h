// The window layer as a module: "vlx6ui.so" beside the program holds ui/ and the Qt Widgets and Qt
// Svg it links, and is opened only on the window road, so that the commands never map them. The
// module holds no copy of the layers below ui/: it takes them (and their singletons, services and
// registries) from the program, which exports them.
#pragma once

#include <QString>

#include "services/user_notification.h"

class QCoreApplication;

namespace vlx::di {
class TContainer;
}

namespace vlx::app {
class TVlxAppSession;
}

namespace vlx::shell {

// What the module hands the shell; every entry is set.
struct TVlxWindowModule {
  // The widget application of the window run. argc and argv must outlive it (Qt keeps them).
  QCoreApplication* (*CreateApplication)(int& argc, char** argv);
  // Registers the window's services in the run's container (the UI kit, the hint manager).
  void (*RegisterServices)(di::TContainer& aContainer);
  // The message dialog the window run installs as the notification presenter.
  int (*ShowMessageDialog)(const QString& aMsg, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                           int aHelpCtx);
  // Shows the main window, opens aProjectPath when it names a file, and returns 0 when it closed.
  int (*RunMainWindow)(app::TVlxAppSession& aSession, const QString& aProjectPath);
};

using TVlxWindowModuleEntry = const TVlxWindowModule* (*)();
inline constexpr const char* VlxWindowModuleFile = "vlx6ui.so";
inline constexpr const char* VlxWindowModuleEntryName = "VlxWindowModule";

// The module's table, opening the module at the first call. Raises rtl::EModuleError naming it.
const TVlxWindowModule& OpenWindowModule();

// Whether the environment names a display server, or Qt's platform.
bool HasDisplay();

}  // namespace vlx::shell
