/*
 * Builds the process-wide service container for test programs and records what the code under test
 * tells the user. The first call of the builder fills the container and completes it; later calls
 * change nothing. The recording doubles keep their lists in static members, so a test can read
 * them without resolving the service, and entries stay from one test to the next until cleared.
 */
#include "tests/support/run/run_services.h"

#include <QTemporaryDir>
#include <cstdlib>

#include "data/session/data_session.h"
#include "platform/di/container.h"
#include "platform/settings/settings_store.h"
#include "services/events.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/localization.h"
#include "services/options/build.h"
#include "services/options/global.h"
#include "services/options/script.h"
#include "services/options/settings.h"
#include "services/strings.h"
#include "services/syntax/syntax_highlighter.h"
#include "services/topic_clipboard.h"
#include "services/utils.h"
#include "services/zediveru.h"

namespace vlx::test {

namespace {

// The real user settings over a store in a temporary folder of their own, which outlives them.
struct TTestSettingsFolder {
  // Dir must stay declared before Store: the store's path is taken from it, and on destruction the
  // store goes before the folder is removed.
  QTemporaryDir Dir;
  settings::TVlxSettingsStore Store{Dir.filePath(QStringLiteral("settings.ini"))};
};
// The folder is the first base, so Store exists before the options holder receives it and is
// destroyed after that holder.
class TTestOptionsSettings : private TTestSettingsFolder, public services::TVlxCliOptionsSettings {
 public:
  TTestOptionsSettings() : TVlxCliOptionsSettings(Store) {}
};

}  // namespace

int TRecordingNotification::NotifyUser(const QString& Msg, services::TMsgDlgType aType, services::TMsgDlgButtons aButtons,
                                       int aHelpCtx) {
  // The message is recorded before Answer runs, so Answer already finds it in Messages. Shown gets
  // its entry afterwards because that holds the result: an Answer returning 6 records and returns
  // 6, an unset one -1.
  Messages << Msg;
  const int result = Answer ? Answer(Msg) : -1;
  Shown.append({Msg, aType, aButtons, aHelpCtx, result});
  return result;
}

void BuildTestContainerOnce(const std::function<void(di::TContainer&)>& aRegisterSession) {
  using namespace vlx::services;
  using di::TLifetime;
  static bool done = false;
  if (done) return;
  done = true;
  // The singletons are freed at exit, as a run frees them before it ends.
  di::TContainer& c = di::GlobalContainer();
  // Exit handlers run in reverse order, so this runs before the destruction of static objects
  // completed earlier.
  std::atexit([] { di::GlobalContainer().Clear(); });
  c.RegisterType<TVlxCliOptionsBuild, IVlxCliOptionsBuild>(TLifetime::Singleton);
  c.RegisterType<TVlxCliOptionsGlobal, IVlxCliOptionsGlobal>(TLifetime::Singleton);
  c.RegisterType<TTestOptionsSettings, IVlxCliOptionsSettings>(TLifetime::Singleton);
  c.RegisterType<TVlxCliOptionsScript, IVlxCliOptionsScript>(TLifetime::Singleton);
  c.RegisterType<TRecordingDebugLogging, IVlxCliServiceDebugLogging>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceEvents, IVlxCliServiceEvents>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceFiles, IVlxCliServiceFiles>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceGraphics, IVlxCliServiceGraphics>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceLocalization, IVlxCliServiceLocalization>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceZediVeru, IVlxCliServiceZediVeru>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceStrings, IVlxCliServiceStrings>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceSyntaxHighlighter, IVlxCliServiceSyntaxHighlighter>(TLifetime::Singleton);
  c.RegisterType<TRecordingNotification, IVlxCliServiceUserNotification>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceUtils, IVlxCliServiceUtils>(TLifetime::Singleton);
  c.RegisterType<TVlxCliServiceTopicClipboard, IVlxCliServiceTopicClipboard>(TLifetime::Singleton);
  // A given function replaces the default registration, so it has to register
  // data::TVlxDataSession itself. Either way this comes before Build.
  if (aRegisterSession) aRegisterSession(c);
  else c.RegisterType<data::TVlxDataSession, data::TVlxDataSession>(TLifetime::Singleton);
  c.Build();
}

}  // namespace vlx::test
