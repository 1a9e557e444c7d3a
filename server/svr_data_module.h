// The server data module: the one object a loaded vlx6lsvr holds from its first use to its unload.
// It owns the dispatcher (message format, sessions, event repository), the pool of database
// connections, the project lock table and the project service object, and registers the project
// and login services with the dispatcher.
//
// Sessions never expire in practice (31536000 minutes without use). A new session starts with
// "ProjectName" empty; a session that ends (logout, expiry, unload) has its project closed and
// its lock released. Requests run on the caller's thread; project work (the project service's
// calls and the closing of an ending session's project) is serialised by ProjectLock.
//
// Call order: construct once, then serve requests through Dispatcher(); destruction ends every
// session (closing their projects) before anything else goes.
#pragma once

#include <QString>
#include <memory>
#include <mutex>

namespace vlx::remoting {
class TDispatcher;
class TSession;
class TSessionManager;
class TEventRepository;
}  // namespace vlx::remoting

namespace vlx::server {

class TVlxSvrConnectionManager;
class TVlxFileLocking;

class TServerDataModule {
 public:
  static constexpr qint64 SessionDurationMinutes = 31536000;

  TServerDataModule();
  ~TServerDataModule();
  TServerDataModule(const TServerDataModule&) = delete;
  TServerDataModule& operator=(const TServerDataModule&) = delete;

  remoting::TDispatcher& Dispatcher();
  remoting::TSessionManager& SessionManager();
  remoting::TEventRepository& EventRepository();
  TVlxSvrConnectionManager& ConnectionManager();
  TVlxFileLocking& FileLocking();
  std::recursive_mutex& ProjectLock();

  // The name of the connection definition of a project file (the path itself), added with the
  // project's connection string when missing and marked default. Raises a wrapped error "An error
  // occurred while trying to connect with the project file".
  QString ProvideValidConnectionForProject(const QString& aProjectName);
  // Index of the definition of that exact name, -1 when none.
  int IsConnectionWithNameAvailable(const QString& aName);

  // Releases the lock and closes the connection of the session's project and empties its
  // "ProjectName" and "ProjectID". Never raises (failures are logged).
  void CloseSessionProject(remoting::TSession& aSession);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The library's data module, made on first use (thread-safe) and freed when the library unloads.
TServerDataModule& ServerDataModule();

}  // namespace vlx::server
