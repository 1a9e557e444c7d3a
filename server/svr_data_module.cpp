/*
 * Builds the server's parts into one object and ties an open project to its session. The
 * constructor sets up the log, globals and business rules, hooks the session and error callbacks,
 * then registers the factories of the two services. A project's path is both its connection name
 * and its lock name, and the session remembers it under ProjectName; when the session is deleted,
 * CloseSessionProject uses that value to close the connection and release the lock.
 */
#include "server/svr_data_module.h"

#include "platform/remoting/dispatcher.h"
#include "platform/remoting/session.h"
#include "server/db/db_driver.h"
#include "server/locking/file_locking.h"
#include "server/rules/svr_biz_rules.h"
#include "server/services/svc_login.h"
#include "server/services/svc_vlx5.h"
#include "server/svr_connections.h"
#include "server/svr_errors.h"
#include "server/svr_log.h"
#include "server/svr_session.h"
#include "shared/remoting/libvlx5_invk.h"
#include "shared/stringres/vlx_stringres.h"

namespace vlx::server {

// Members are destroyed in reverse order: the service object and the dispatcher go before the
// connections, the lock table and the mutex that session callbacks work with. Keep this order when
// adding fields.
struct TServerDataModule::TImpl {
  // Recursive, so a thread that already holds it can enter CloseSessionProject without blocking
  // itself.
  std::recursive_mutex ProjectLock;
  TVlxFileLocking FileLocking;
  TVlxSvrConnectionManager Connections;
  remoting::TDispatcher Dispatcher;
  std::shared_ptr<Tu_Svr_SvcVlx5> ProjectService;
};

TServerDataModule::TServerDataModule() {
  try {
    // The log is a function-local static. Touching it here completes its construction before that
    // of the module, and statics are destroyed in the reverse order.
    SvrDebugLogState();  // the log is set up before, and torn down after, the module
    FImpl = std::make_unique<TImpl>();
    InitGlobals();
    SvrLogVerbose(QStringLiteral("Running Local Server"));
    RegisterServerBusinessRules();
    FImpl->Connections.Clear();

    remoting::TSessionManager& sessions = FImpl->Dispatcher.Sessions();
    sessions.SetSessionDuration(SessionDurationMinutes);
    sessions.SetOnSessionCreated(
        [](remoting::TSession& aSession) { aSession.SetValue(QLatin1String(SessionProjectName), QString()); });
    // The reason flag is ignored: however a session ends, its project is closed the same way.
    sessions.SetOnSessionDeleted([this](remoting::TSession& aSession, bool) { CloseSessionProject(aSession); });
    sessions.SetOnMaxSessionsReached(
        [] { SvrLogWarning(QStringLiteral("TServerDataModule.SessionManagerMaxSessionsReached")); });
    sessions.SetOnSessionError([](const QUuid& aSessionId, const std::exception& aError) {
      SvrLogException(
          QStringLiteral("TServerDataModule.SessionManagerException(\"%1\")").arg(remoting::GuidToString(aSessionId)),
          aError);
    });
    FImpl->Dispatcher.SetOnException([](const remoting::TRoMessage& aRequest, const remoting::TRoMessage& aError) {
      SvrLogException(QStringLiteral("TServerDataModule.MessageException(\"%1.%2\")")
                          .arg(aRequest.InterfaceName, aRequest.MessageName),
                      aError.ExceptionMessage, aError.ExceptionClass);
    });

    FImpl->Dispatcher.RegisterService(libvlx5::Tu_Svr_SvcVlx5_Invoker::Registration([this] {
      return SvrLogged(QStringLiteral("Tu_Svr_SvcVlx5.Create"), [this]() -> std::shared_ptr<libvlx5::Iu_Svr_SvcVlx5> {
        // One project service object is made at the first request and shared by the later ones,
        // while the login factory below makes a new object each time.
        if (!FImpl->ProjectService) FImpl->ProjectService = std::make_shared<Tu_Svr_SvcVlx5>(*this);
        return FImpl->ProjectService;
      });
    }));
    FImpl->Dispatcher.RegisterService(libvlx5::Tu_Svr_SvcLogin_Invoker::Registration([this] {
      return SvrLogged(QStringLiteral("Tu_Svr_SvcLogin.Create"), [this]() -> std::shared_ptr<libvlx5::Iu_Svr_SvcLogin> {
        return std::make_shared<Tu_Svr_SvcLogin>(*this);
      });
    }));
  } catch (const std::exception& e) {
    // A constructor that throws leaves the static module unbuilt, so the next call of
    // ServerDataModule tries again from the start.
    SvrLogException(QStringLiteral("TServerDataModule.DataModuleCreate"), e);
    throw;
  }
}

TServerDataModule::~TServerDataModule() {
  try {
    // Every session ends first, closing its project while everything it needs is still there.
    FImpl->Dispatcher.Sessions().Clear();
    FImpl->Dispatcher.UnregisterService(libvlx5::SvcVlx5Name);
    FImpl->Dispatcher.UnregisterService(libvlx5::SvcLoginName);
    FImpl->ProjectService.reset();
    FImpl->Connections.Clear();
    FImpl->FileLocking.UnlockAll();
    // Globals go last, after the sessions, services, connections and locks. An exception must not
    // leave a destructor, so a failure on the way is only logged.
    DoneGlobals();
  } catch (const std::exception& e) {
    SvrLogException(QStringLiteral("TServerDataModule.DataModuleDestroy"), e);
  }
}

remoting::TDispatcher& TServerDataModule::Dispatcher() { return FImpl->Dispatcher; }
remoting::TSessionManager& TServerDataModule::SessionManager() { return FImpl->Dispatcher.Sessions(); }
remoting::TEventRepository& TServerDataModule::EventRepository() { return FImpl->Dispatcher.Events(); }
TVlxSvrConnectionManager& TServerDataModule::ConnectionManager() { return FImpl->Connections; }
TVlxFileLocking& TServerDataModule::FileLocking() { return FImpl->FileLocking; }
std::recursive_mutex& TServerDataModule::ProjectLock() { return FImpl->ProjectLock; }

QString TServerDataModule::ProvideValidConnectionForProject(const QString& aProjectName) {
  return SvrWrapped(QStringLiteral("TServerDataModule.ProvideValidConnectionForProject(\"%1\")").arg(aProjectName),
                    QStringLiteral("An error occurred while trying to connect with the project file"), [&] {
                      // This only records the definition; the database is opened by a later
                      // Acquire with the returned name. A failure inside the lookup is logged and
                      // wrapped twice, first by IsConnectionWithNameAvailable and then here, so
                      // its message nests one fixed text in the other.
                      int index = IsConnectionWithNameAvailable(aProjectName);
                      if (index < 0)
                        index =
                            FImpl->Connections.Add(aProjectName, TVlxDbDriver::ProjectConnectionString(aProjectName),
                                                   QStringLiteral("SQLite"));
                      FImpl->Connections.SetDefault(index);
                      return aProjectName;
                    });
}

int TServerDataModule::IsConnectionWithNameAvailable(const QString& aName) {
  return SvrWrapped(QStringLiteral("TServerDataModule.IsConnectionWithNameAvailable(\"%1\")").arg(aName),
                    QStringLiteral("An error occurred while trying to get a connection by name"),
                    [&] { return FImpl->Connections.IndexOf(aName); });
}

void TServerDataModule::CloseSessionProject(remoting::TSession& aSession) {
  std::lock_guard guard(FImpl->ProjectLock);
  const QString name = aSession.Value(QLatin1String(SessionProjectName));
  try {
    if (!name.isEmpty()) {
      // The connection is closed before the lock is released, so the file is no longer in use here
      // when the lock becomes free.
      FImpl->Connections.Disconnect(name);
      FImpl->FileLocking.Unlock(name);
    }
  } catch (const std::exception& e) {
    SvrLogException(QStringLiteral("TServerDataModule.CloseSessionProject(\"%1\")").arg(name), e);
  }
  // Done outside the try block, so the session forgets the project even after a logged failure. A
  // second call then finds an empty name and closes nothing.
  aSession.SetValue(QLatin1String(SessionProjectName), QString());
  aSession.SetValue(QLatin1String(SessionProjectID), QString());
}

TServerDataModule& ServerDataModule() {
  static TServerDataModule Module;
  return Module;
}

}  // namespace vlx::server
