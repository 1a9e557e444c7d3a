// The data module in this process (without the library): the connection definitions and their
// pool, the end of sessions, the credential setting and the inactive debug log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/remoting/channel.h"
#include "platform/remoting/dispatcher.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_store.h"
#include "server/db/db_driver.h"
#include "server/locking/file_locking.h"
#include "server/svr_connections.h"
#include "server/svr_data_module.h"
#include "server/svr_log.h"
#include "shared/utils/vlx_login_credential.h"
#include "tests/server/library_support.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

// Asking for a project's connection adds a definition the first time and finds it again later, so
// a, b, a leaves two definitions. They keep the order of adding: a is the default name and b has
// index 1, while -1 means the name is not known.
TEST(ServerConnections, OneDefinitionPerPathFoundByExactName) {
  TTempFolder folder;
  TServerDataModule module;
  const QString a = folder.File(QStringLiteral("a.vlx")), b = folder.File(QStringLiteral("b.vlx"));
  EXPECT_EQ(module.IsConnectionWithNameAvailable(a), -1);
  EXPECT_EQ(module.ProvideValidConnectionForProject(a), a);
  EXPECT_EQ(module.ProvideValidConnectionForProject(b), b);
  EXPECT_EQ(module.ProvideValidConnectionForProject(a), a);
  TVlxSvrConnectionManager& pool = module.ConnectionManager();
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.DefaultName(), a);
  EXPECT_EQ(module.IsConnectionWithNameAvailable(b), 1);
  // Names are compared with case, so the path in capitals is a different name and is not found,
  // although it differs from b in nothing else.
  EXPECT_EQ(module.IsConnectionWithNameAvailable(b.toUpper()), -1);
  EXPECT_EQ(pool.ConnectionType(0), QStringLiteral("SQLite"));
  // The string is parsed back instead of compared as text, so the test holds however the driver
  // quotes the path.
  EXPECT_EQ(TVlxDbDriver::ParseConnectionString(pool.ConnectionString(1)).Database, b);
}

// Follows one pooled connection through use, release, reuse and expiry. Time comes from a clock
// the test sets, so the timeout needs no waiting.
TEST(ServerConnections, PooledConnectionsStayOpenRollBackAndTimeOut) {
  TTempFolder folder;
  MakeNewProject(folder.File(QStringLiteral("p.vlx")));
  TVlxSvrConnectionManager pool;
  qint64 now = 1000;
  // The clock reads the local variable by reference, so raising now later moves the pool's time
  // forward at once.
  pool.SetClock([&] { return now; });
  const QString name = folder.File(QStringLiteral("p.vlx"));
  pool.Add(name, TVlxDbDriver::ProjectConnectionString(name), QStringLiteral("SQLite"));
  TVlxDbConnection& first = pool.Acquire(name);
  first.BeginTransaction();
  first.ExecuteSql(QStringLiteral("DELETE FROM topics"));
  pool.Release(name);  // the open transaction is undone
  EXPECT_TRUE(pool.IsConnected(name));
  TVlxDbConnection& again = pool.Acquire(name);
  // The same address shows that the pool handed back the open connection. The count of 1 shows
  // that the deleted topic of the new project returned with the rollback.
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(Count(again, QStringLiteral("topics")), 1);
  pool.Release(name);
  // The clock moves one second past the timeout while the project's connection is released and
  // idle.
  now += TVlxSvrConnectionManager::PoolTimeoutSeconds + 1;
  pool.Add(QStringLiteral("other"), TVlxDbDriver::ProjectConnectionString(folder.File(QStringLiteral("o.vlx"))),
           QStringLiteral("SQLite"));
  // Once another name has been acquired, the idle connection is closed and the count of 1 is this
  // one. A name that was not added is an error here, not a reason to make a definition.
  pool.Acquire(QStringLiteral("other"));
  EXPECT_FALSE(pool.IsConnected(name));
  EXPECT_EQ(pool.ConnectedCount(), 1);
  EXPECT_THROW(pool.Acquire(QStringLiteral("unknown")), rtl::EArgumentException);
}

// The project is left open on purpose, so that the end of the block has to release it.
TEST(ServerDataModule, EndingTheModuleClosesEveryProject) {
  TTempFolder folder;
  const QString file = folder.File(QStringLiteral("m.vlx"));
  {
    TServerDataModule module;
    // The client works through the module's dispatcher, so it is declared after the module and
    // destroyed before it.
    TServerClient client(std::make_shared<remoting::TLocalChannel>(module.Dispatcher()));
    client.LogIn();
    EXPECT_FALSE(client.Project.NewProject(file).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(TVlxFileLocking::LockFileName(file)));
    EXPECT_EQ(module.SessionManager().SessionCount(), 1);
  }
  // The lock file must be gone and the lock itself free, which a separate locking object shows by
  // taking it.
  EXPECT_FALSE(QFileInfo::exists(TVlxFileLocking::LockFileName(file)));
  TVlxFileLocking other;
  EXPECT_TRUE(other.Lock(file));
}

TEST(ServerDataModule, ANewSessionStartsWithoutAProject) {
  TServerDataModule module;
  auto session = module.SessionManager().CreateSession(QUuid::createUuid());
  // An absent value could also read as an empty string, so the presence of the entry is checked
  // apart from its content.
  EXPECT_TRUE(session->HasValue(QStringLiteral("ProjectName")));
  EXPECT_EQ(session->Value(QStringLiteral("ProjectName")), QString());
  EXPECT_EQ(module.SessionManager().SessionDuration(), TServerDataModule::SessionDurationMinutes);
}

TEST(LocalLoginCredential, ASettingWithADefault) {
  TTempFolder folder;
  settings::TVlxSettingsStore store(folder.File(QStringLiteral("settings.ini")));
  EXPECT_EQ(vlx::LocalLoginCredential(store), QStringLiteral("HomeSession"));
  {
    // The new store has no such key yet, so opening it with true has to succeed for the write. The
    // block ends the registry object before the setting is read again.
    settings::TRegistry registry(store);
    ASSERT_TRUE(registry.OpenKey(QLatin1String(vlx::LoginCredentialKey), true));
    registry.WriteString(QLatin1String(vlx::LoginCredentialValue), QStringLiteral("Other Secret"));
  }
  EXPECT_EQ(vlx::LocalLoginCredential(store), QStringLiteral("Other Secret"));
}

}  // namespace
}  // namespace vlx::server::test

namespace vlx::server::test {
namespace {

TEST(ServerDebugLog, SetUpButItsSessionStaysInactive) {
  const TVlxSvrDebugLogState state = SvrDebugLogState();
  // Just the end of the path is compared, as the part before it depends on the user's home folder.
  // The checks below expect that no such file exists there.
  EXPECT_TRUE(state.ConfigFileName.endsWith(QStringLiteral("/Documents/Vellarix/Log/ConfigServer.sic")))
      << state.ConfigFileName.toStdString();
  EXPECT_FALSE(state.LogEnabled);  // no configuration file
  EXPECT_FALSE(state.SessionActive);
  // The session has its name even while it is inactive.
  EXPECT_EQ(state.SessionName, QStringLiteral("SiServerDll"));
}

}  // namespace
}  // namespace vlx::server::test
