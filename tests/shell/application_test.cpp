/*
 * The first test wires the application into a container with its real services, makes the start-up
 * throw, and checks that Run turns the exception into console output and an exit code. All
 * services are singletons, so the console whose output is redirected and the options changed by
 * the test are the ones the application itself uses. The second test checks how generator log
 * types map to logging levels.
 */
#include "shell/application.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "platform/rtl/exception.h"
#include "services/events.h"
#include "services/localization.h"
#include "services/options/build.h"
#include "services/options/global.h"
#include "services/options/script.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "shell/run_session.h"

namespace vlx::shell {
namespace {

// The application with a start-up that fails, and arguments of the test's choosing.
class TFailingStartApplication : public TVlxCliServiceApplication {
 protected:
  // Throwing here stands for a start-up that breaks before any command can run.
  void InitSystems() override { throw rtl::Exception(QStringLiteral("no strings")); }
};

TEST(Application, AFailedStartIsAnInternalErrorInCommandLineForm) {
  QTemporaryDir home;
  // Set before any service is made, so that whatever looks for the home folder finds the temporary
  // one.
  qputenv("HOME", home.path().toUtf8());
  di::TContainer c;
  using di::TLifetime;
  c.RegisterType<services::TVlxCliOptionsBuild, services::IVlxCliOptionsBuild>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliOptionsGlobal, services::IVlxCliOptionsGlobal>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliOptionsScript, services::IVlxCliOptionsScript>(TLifetime::Singleton);
  // The failing class is registered under the application's interface, so resolving that interface
  // below yields it in place of the normal application.
  c.RegisterType<TFailingStartApplication, IVlxCliServiceApplication>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceCommandLine, IVlxCliServiceCommandLine>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceConsole, IVlxCliServiceConsole>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceDebugLogging, services::IVlxCliServiceDebugLogging>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceLogging, services::IVlxCliServiceLogging>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliOptionsSettings, services::IVlxCliOptionsSettings>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliServiceEvents, services::IVlxCliServiceEvents>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliServiceLocalization, services::IVlxCliServiceLocalization>(TLifetime::Singleton);
  c.RegisterType<services::TVlxCliServiceStrings, services::IVlxCliServiceStrings>(TLifetime::Singleton);
  c.RegisterType<TVlxRunSession, data::TVlxDataSession>(TLifetime::Singleton);
  // Registrations come first, then Build, and only then can services be resolved.
  c.Build();
  QString output;
  // The interface does not offer the terminal, so the cast to the concrete console is needed to
  // collect its text in output.
  std::dynamic_pointer_cast<TVlxCliServiceConsole>(c.Resolve<IVlxCliServiceConsole>())
      ->Terminal()
      .SetOutput([&](const QString& s) { output += s; }, false);
  c.Resolve<services::IVlxCliOptionsGlobal>()->SetIsSilent(true);
  auto app = c.Resolve<IVlxCliServiceApplication>();
  EXPECT_EQ(app->ServiceName(), QStringLiteral("Application"));
  // The exception must not leave Run: it ends as exit code 1.
  EXPECT_EQ(app->Run(), 1);
  // The service name "Application" appears in upper case as the source of both lines, and the
  // exception's text is put in quotes.
  EXPECT_TRUE(
      output.contains(QStringLiteral("[X] [APPLICATION] - Invalid command line\n"
                                     "[X] [APPLICATION] - Internal Error: \"no strings\"\n")))
      << output.toStdString();
  // The usage text is written as well, as for a mistyped command line.
  EXPECT_TRUE(output.contains(QStringLiteral("usage : ")));
  // The same label and quotes as in the "Internal Error" line above.
  EXPECT_EQ(TVlxCliServiceApplication::QuotedForm(QStringLiteral("A"), QStringLiteral("b")),
            QStringLiteral("A: \"b\""));
}

TEST(Application, GeneratorLogTypesMapToLoggingLevels) {
  using generation::TVlxGeneratorLogType;
  using L = services::TVlxCliServiceLoggingLevel;
  // Six types share four levels: text, debug and volatile messages all become verbose, while info,
  // warning and error keep a level of their own.
  const std::pair<TVlxGeneratorLogType, L> map[] = {
      {TVlxGeneratorLogType::ltText, L::llVerbose}, {TVlxGeneratorLogType::ltDebug, L::llVerbose},
      {TVlxGeneratorLogType::ltInfo, L::llInfo},    {TVlxGeneratorLogType::ltWarning, L::llWarning},
      {TVlxGeneratorLogType::ltError, L::llError},  {TVlxGeneratorLogType::ltVolatile, L::llVerbose}};
  for (const auto& [type, level] : map) EXPECT_EQ(TVlxCliServiceApplication::LoggingLevelOf(type), level);
}

}  // namespace
}  // namespace vlx::shell
