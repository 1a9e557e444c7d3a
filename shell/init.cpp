/*
 * Maps service interfaces to the classes that implement them and says how long an instance lives.
 * Singletons are shared by everyone who resolves them from the container; transients are made anew
 * for each request. main fills the global container this way before it resolves the application
 * service, and clears it when the run ends. The run session is registered under its base
 * data::TVlxDataSession, and RunSession() casts it back to the full type.
 */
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
  c.RegisterType<services::TVlxCliOptionsBuild, services::IVlxCliOptionsBuild>(TLifetime::Singleton);        // 1
  // Logging and user notification have this injected and read the silent and verbose switches
  // through it at each call, so one shared holder keeps them in agreement.
  c.RegisterType<services::TVlxCliOptionsGlobal, services::IVlxCliOptionsGlobal>(TLifetime::Singleton);      // 2
  c.RegisterType<services::TVlxCliOptionsSettings, services::IVlxCliOptionsSettings>(TLifetime::Singleton);  // 3
  c.RegisterType<services::TVlxCliOptionsScript, services::IVlxCliOptionsScript>(TLifetime::Singleton);      // 4
  c.RegisterType<TVlxCliServiceApplication, IVlxCliServiceApplication>(TLifetime::Singleton);    // 5
  c.RegisterType<TVlxCliServiceCommandLine, IVlxCliServiceCommandLine>(TLifetime::Singleton);    // 6
  // Injected into the logging service, which tracks what the terminal's current line holds; text
  // written to the console past that service is unknown to it and can run into a progress line.
  c.RegisterType<TVlxCliServiceConsole, IVlxCliServiceConsole>(TLifetime::Singleton);            // 7
  c.RegisterType<TVlxCliServiceDebugLogging, services::IVlxCliServiceDebugLogging>(TLifetime::Singleton);  // 8
  // 9: the UI kit, registered by the window module on the window road (window_module.h)
  c.RegisterType<services::TVlxCliServiceEvents, services::IVlxCliServiceEvents>(TLifetime::Singleton);      // 10
  c.RegisterType<services::TVlxCliServiceFiles, services::IVlxCliServiceFiles>(TLifetime::Singleton);        // 11
  c.RegisterType<services::TVlxCliServiceGraphics, services::IVlxCliServiceGraphics>(TLifetime::Singleton);  // 12
  // 13: the hint manager, registered by the window module on the window road
  c.RegisterType<services::TVlxCliServiceHttpServer, services::IVlxCliServiceHttpServer>(TLifetime::Transient);  // 14
  c.RegisterType<services::TVlxCliServiceLocalization, services::IVlxCliServiceLocalization>(
      TLifetime::Singleton);                                                                                 // 15
  // Has to stay a singleton: the instance owns the open log file and remembers a half-printed line
  // or a shown progress line. A second instance would know of neither and write into the middle of
  // it.
  c.RegisterType<TVlxCliServiceLogging, services::IVlxCliServiceLogging>(TLifetime::Singleton);              // 16
  c.RegisterType<services::TVlxCliServiceZediVeru, services::IVlxCliServiceZediVeru>(TLifetime::Singleton);  // 17
  // Transient, as is the generator scripter below: that class keeps one print subscription per
  // instance, so a shared one would lose its handler as soon as a second user set another.
  c.RegisterType<TVlxCliServiceScripter_Pax, IVlxCliServiceScripter>(TLifetime::Transient);      // 18
  // the script generators' view of a new engine (transient)
  c.RegisterType<TVlxCliGeneratorScripter, generation::IVlxGeneratorScripter>(TLifetime::Transient);
  c.RegisterType<TVlxCliServiceScripter_Pax_Registration, IVlxCliServiceScripter_Registration>(
      TLifetime::Singleton);                                                                                   // 19
  c.RegisterType<services::TVlxCliServiceStrings, services::IVlxCliServiceStrings>(TLifetime::Singleton);      // 20
  c.RegisterType<services::TVlxCliServiceSyntaxHighlighter, services::IVlxCliServiceSyntaxHighlighter>(
      TLifetime::Singleton);  // 21
  c.RegisterType<services::TVlxCliServiceTemplateHtmlTagList, services::IVlxCliServiceTemplateHtmlTagList>(
      TLifetime::Transient);                                                                                       // 22
  // One instance keeps the list of past notifications, so those raised by different callers end up
  // together.
  c.RegisterType<TVlxCliServiceUserNotification, services::IVlxCliServiceUserNotification>(TLifetime::Singleton);  // 23
  c.RegisterType<services::TVlxCliServiceUtils, services::IVlxCliServiceUtils>(TLifetime::Singleton);              // 24
  // the topic clipboard (in-process; the window installs the system clipboard)
  c.RegisterType<services::TVlxCliServiceTopicClipboard, services::IVlxCliServiceTopicClipboard>(TLifetime::Singleton);
  // the run's session: the data session, the project controller and the upper layers' parts
  c.RegisterType<TVlxRunSession, data::TVlxDataSession>(TLifetime::Singleton);
  // Comes last, after the rows it builds from; a new row goes above this call.
  c.Build();
}

void TVlxCliInit::BuildDiContainer() { BuildDiContainer(di::GlobalContainer()); }

}  // namespace vlx::shell
