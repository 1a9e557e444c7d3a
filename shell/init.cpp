#include "shell/init.h"

#include "platform/di/container.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/debug_logging.h"
#include "shell/logging.h"
#include "shell/options/build.h"
#include "shell/options/global.h"
#include "shell/options/script.h"

namespace vlx::shell {

using di::TLifetime;

void TVlxCliInit::BuildDiContainer(di::TContainer& c) {
  // The order is fixed; services that later work adds take their row in it.
  c.RegisterType<TVlxCliOptionsBuild, IVlxCliOptionsBuild>(TLifetime::Singleton);                    // 1
  c.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(TLifetime::Singleton);                  // 2
  // 3 user settings holder
  c.RegisterType<TVlxCliOptionsScript, IVlxCliOptionsScript>(TLifetime::Singleton);                  // 4
  c.RegisterType<TVlxCliServiceApplication, IVlxCliServiceApplication>(TLifetime::Singleton);        // 5
  c.RegisterType<TVlxCliServiceCommandLine, IVlxCliServiceCommandLine>(TLifetime::Singleton);        // 6
  c.RegisterType<TVlxCliServiceConsole, IVlxCliServiceConsole>(TLifetime::Singleton);                // 7
  c.RegisterType<TVlxCliServiceDebugLogging, IVlxCliServiceDebugLogging>(TLifetime::Singleton);      // 8
  // 9 UI kit
  // 10 events
  // 11 files
  // 12 graphics
  // 13 hint manager
  // 14 HTTP server (transient)
  // 15 localisation
  c.RegisterType<TVlxCliServiceLogging, IVlxCliServiceLogging>(TLifetime::Singleton);                // 16
  // 17 rich text
  // 18 script engine (transient)
  // 19 script API registration
  // 20 strings
  // 21 syntax highlighter
  // 22 template HTML tags (transient)
  c.RegisterType<TVlxCliServiceUserNotification, IVlxCliServiceUserNotification>(TLifetime::Singleton);  // 23
  // 24 utils
  c.Build();
}

void TVlxCliInit::BuildDiContainer() { BuildDiContainer(di::GlobalContainer()); }

}  // namespace vlx::shell
