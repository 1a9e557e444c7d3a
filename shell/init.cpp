#include "shell/init.h"

#include "platform/di/container.h"
#include "services/events.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/http_server.h"
#include "services/localization.h"
#include "services/options/build.h"
#include "services/options/global.h"
#include "services/options/script.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "services/syntax/syntax_highlighter.h"
#include "services/template_html_tags.h"
#include "services/topic_clipboard.h"
#include "services/utils.h"
#include "services/zediveru.h"
#include "shell/application.h"
#include "shell/command_line.h"
#include "shell/console.h"
#include "shell/debug_logging.h"
#include "shell/logging.h"
#include "shell/run_session.h"
#include "shell/scripter/generator_scripter.h"
#include "shell/scripter/registration.h"
#include "shell/scripter/scripter.h"

namespace vlx::shell {

using di::TLifetime;

void TVlxCliInit::BuildDiContainer(di::TContainer& c) {
  // The order is fixed; services that later work adds take their row in it.
  c.RegisterType<TVlxCliOptionsBuild, IVlxCliOptionsBuild>(TLifetime::Singleton);                // 1
  c.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(TLifetime::Singleton);              // 2
  c.RegisterType<TVlxCliOptionsSettings, IVlxCliOptionsSettings>(TLifetime::Singleton);          // 3
  c.RegisterType<TVlxCliOptionsScript, IVlxCliOptionsScript>(TLifetime::Singleton);              // 4
  c.RegisterType<TVlxCliServiceApplication, IVlxCliServiceApplication>(TLifetime::Singleton);    // 5
  c.RegisterType<TVlxCliServiceCommandLine, IVlxCliServiceCommandLine>(TLifetime::Singleton);    // 6
  c.RegisterType<TVlxCliServiceConsole, IVlxCliServiceConsole>(TLifetime::Singleton);            // 7
  c.RegisterType<TVlxCliServiceDebugLogging, IVlxCliServiceDebugLogging>(TLifetime::Singleton);  // 8
  // 9 UI kit
  c.RegisterType<TVlxCliServiceEvents, IVlxCliServiceEvents>(TLifetime::Singleton);      // 10
  c.RegisterType<TVlxCliServiceFiles, IVlxCliServiceFiles>(TLifetime::Singleton);        // 11
  c.RegisterType<TVlxCliServiceGraphics, IVlxCliServiceGraphics>(TLifetime::Singleton);  // 12
  // 13 hint manager
  c.RegisterType<TVlxCliServiceHttpServer, IVlxCliServiceHttpServer>(TLifetime::Transient);      // 14
  c.RegisterType<TVlxCliServiceLocalization, IVlxCliServiceLocalization>(TLifetime::Singleton);  // 15
  c.RegisterType<TVlxCliServiceLogging, IVlxCliServiceLogging>(TLifetime::Singleton);            // 16
  c.RegisterType<TVlxCliServiceZediVeru, IVlxCliServiceZediVeru>(TLifetime::Singleton);          // 17
  c.RegisterType<TVlxCliServiceScripter_Pax, IVlxCliServiceScripter>(TLifetime::Transient);      // 18
  // the script generators' view of a new engine (transient)
  c.RegisterType<TVlxCliGeneratorScripter, generation::IVlxGeneratorScripter>(TLifetime::Transient);
  c.RegisterType<TVlxCliServiceScripter_Pax_Registration, IVlxCliServiceScripter_Registration>(
      TLifetime::Singleton);                                                                                   // 19
  c.RegisterType<TVlxCliServiceStrings, IVlxCliServiceStrings>(TLifetime::Singleton);                          // 20
  c.RegisterType<TVlxCliServiceSyntaxHighlighter, IVlxCliServiceSyntaxHighlighter>(TLifetime::Singleton);      // 21
  c.RegisterType<TVlxCliServiceTemplateHtmlTagList, IVlxCliServiceTemplateHtmlTagList>(TLifetime::Transient);  // 22
  c.RegisterType<TVlxCliServiceUserNotification, IVlxCliServiceUserNotification>(TLifetime::Singleton);        // 23
  c.RegisterType<TVlxCliServiceUtils, IVlxCliServiceUtils>(TLifetime::Singleton);                              // 24
  // the topic clipboard (in-process; the window installs the system clipboard)
  c.RegisterType<TVlxCliServiceTopicClipboard, IVlxCliServiceTopicClipboard>(TLifetime::Singleton);
  // the run's session: the data session, the project controller and the upper layers' parts
  c.RegisterType<TVlxRunSession, data::TVlxDataSession>(TLifetime::Singleton);
  c.Build();
}

void TVlxCliInit::BuildDiContainer() { BuildDiContainer(di::GlobalContainer()); }

}  // namespace vlx::shell
