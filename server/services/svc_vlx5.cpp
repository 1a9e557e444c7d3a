/*
 * Opens, creates, copies, moves and deletes the caller's project file and reads and writes its
 * content through SQLite. The session holds the current project's name and id; TImpl turns that
 * name into a lock on the file and a connection to it. Service methods that work on the project
 * open a TCallScope first, which lets one run at a time and gives the connection back when the
 * outermost scope ends. A connection marked by BeginSave is the exception: it is kept until
 * EndSave or until the project is closed.
 */
#include "server/services/svc_vlx5.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "platform/dataset/errors.h"
#include "platform/remoting/session.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/ids.h"
#include "server/db/db_driver.h"
#include "server/locking/file_locking.h"
#include "server/migrations/svr_migrations.h"
#include "server/services/svr_data_service.h"
#include "server/svr_connections.h"
#include "server/svr_data_module.h"
#include "server/svr_errors.h"
#include "server/svr_log.h"
#include "server/svr_session.h"
#include "server/svr_utils.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_ids.h"

namespace vlx::server {

using namespace vlx::libvlx5;

namespace {

const QString ReadOnlyText = QStringLiteral(
    "This VLX project file is marked as read-only. Make sure that this file is writable before opening it.");
const QString UnreadableText = QStringLiteral(
    "This VLX project file cannot be read. Make sure that you are allowed to read this file before opening it.");
// The number is the old format's major version: an XML file passes 2 and reads "version 2.9", a
// zip file passes 3, and a database that still needs the step from V4 passes 4.
const QString TooOldFormat = QStringLiteral(
    "This project is too old to be opened with this version of Vellarix. Please open it and save it using Vellarix "
    "version %d.9 to convert it first.");
const QString InUseText =
    QStringLiteral("The process cannot access the file because it is being used by another process.");

QString Title(const char* aOperation) { return QStringLiteral("Tu_Svr_SvcVlx5.") + QLatin1String(aOperation); }
QString Title(const char* aOperation, const QString& aArgument) {
  return Title(aOperation) + QStringLiteral("(\"") + aArgument + QStringLiteral("\")");
}

[[noreturn]] void RaiseTooOld(int aVersion) {
  throw EVlxProjectIsTooOldException(rtl::Format(TooOldFormat, {aVersion}), aVersion);
}

[[noreturn]] void RaiseErrno(int aError) { throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(aError))); }

QByteArray LocalPath(const QString& aPath) { return QFile::encodeName(aPath); }

bool StatFile(const QString& aPath, struct stat& aStat) { return ::stat(LocalPath(aPath).constData(), &aStat) == 0; }

// The same file, whatever the spelling of its path (device and inode when it exists).
bool SameFile(const QString& aFirst, const QString& aSecond) {
  // Equal absolute paths settle it without a stat, which also covers files that do not exist.
  // Otherwise stat follows symbolic links, so a symbolic or hard link to the project counts as the
  // project itself. If either stat fails, the files count as different.
  if (QFileInfo(aFirst).absoluteFilePath() == QFileInfo(aSecond).absoluteFilePath()) return true;
  struct stat a, b;
  return StatFile(aFirst, a) && StatFile(aSecond, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The files SQLite keeps beside a database; a stale one would be applied to a new file of that name.
void RemoveCompanions(const QString& aDatabase) {
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    ::unlink(LocalPath(aDatabase + QLatin1String(suffix)).constData());
}

// Flushes the folder's entries, so that a rename just made in it survives a power loss. A failure
// is ignored, as the file already has its new name by then.
void SyncFolder(const QString& aFolder) {
  int fd = ::open(LocalPath(aFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Copies aSource over aTarget through a temporary file in the target's folder that is renamed
// into place once complete, so that the target is never half written.
void CopyFileReplacing(const QString& aSource, const QString& aTarget) {
  QFile in(aSource);
  if (!in.open(QIODevice::ReadOnly)) throw rtl::EInOutError(in.errorString());
  const QFileInfo target(aTarget);
  // The temporary file must be in the target's folder, since rename works only within one file
  // system. Until auto-remove is switched off below, a throw deletes it through the destructor.
  QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  if (!out.open()) throw rtl::EInOutError(out.errorString());
  char buffer[1 << 16];
  for (;;) {
    // A negative count is a read error and zero the end of the file; a short write is an error
    // too, as on a full disk. A file of 100,000 bytes is normally copied as 65,536 and 34,464
    // bytes, and a third, empty read ends the loop.
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n < 0) throw rtl::EInOutError(in.errorString());
    if (n == 0) break;
    if (out.write(buffer, n) != n) throw rtl::EInOutError(out.errorString());
  }
  // flush empties Qt's buffer into the descriptor and fsync brings the data to the disk. Only then
  // may the rename follow, or a crash could leave the target's name on incomplete data.
  if (!out.flush() || ::fsync(out.handle()) != 0) throw rtl::EInOutError(out.errorString());
  out.setPermissions(in.permissions());
  // Done before the rename, so that the new file never stands beside a journal left by the old
  // one.
  RemoveCompanions(target.absoluteFilePath());
  if (::rename(LocalPath(out.fileName()).constData(), LocalPath(target.absoluteFilePath()).constData()) != 0)
    RaiseErrno(errno);
  out.setAutoRemove(false);
  SyncFolder(target.absolutePath());
}

// Moves a complete new file to its name, never over a file that appeared there meanwhile.
void PlaceNewFile(const QString& aTemporary, const QString& aTarget) {
  const QByteArray from = LocalPath(aTemporary), to = LocalPath(aTarget);
  // RENAME_NOREPLACE makes the check and the move a single step, so a file created at the target
  // after NewProject's own check is reported and not overwritten.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (error == EEXIST) throw rtl::Exception(QStringLiteral("The specified file already exists"));
    // A file system without the no-replace rename: the lock and the check above guard the name.
    if ((error != EINVAL && error != ENOSYS) || ::rename(from.constData(), to.constData()) != 0) RaiseErrno(errno);
  }
  SyncFolder(QFileInfo(aTarget).absolutePath());
}

}  // namespace

// State and helpers behind the service. The same object has to serve the calls from BeginSave to
// EndSave, because SavingConnections is kept here and not in the session. The methods that use
// connections or file locks take no mutex themselves and expect a TCallScope around them.
struct Tu_Svr_SvcVlx5::TImpl {
  TServerDataModule& Module;
  TVlxSvrDataService Data;
  int Depth = 0;
  // True while CallConnectionName names a connection acquired by the running call and not yet
  // given back.
  bool HasCallConnection = false;
  QString CallConnectionName;
  // Connections whose transaction belongs to a save under way (BeginSave to EndSave).
  QSet<QString> SavingConnections;

  explicit TImpl(TServerDataModule& aModule) : Module(aModule) {}

  TVlxFileLocking& Locking() { return Module.FileLocking(); }
  // A refused Lock: the lock file's own reason when something else stands at its name.
  [[noreturn]] void RaiseLockRefused() {
    if (!Locking().RefusalReason().isEmpty()) throw rtl::EInOutError(Locking().RefusalReason());
    throw EVlxProjectIsLockedException(SProjectIsLocked());
  }

  remoting::TSession& Session() {
    std::shared_ptr<remoting::TSession> session = CurrentSession();
    if (!session)
      throw remoting::ESessionNotFoundError(QStringLiteral("The project service needs the caller's session"));
    return *session;  // the call context keeps it alive while the call runs
  }
  QString Value(const char* aName) { return Session().Value(QLatin1String(aName)); }
  void SetValue(const char* aName, const QString& aValue) { Session().SetValue(QLatin1String(aName), aValue); }
  void ClearProjectValues() {
    SetValue(SessionProjectName, QString());
    SetValue(SessionProjectID, QString());
  }

  // The call's connection to the session's project; null when no project is set.
  TVlxDbConnection* CallConnection() {
    const QString name = Value(SessionProjectName);
    if (name.isEmpty()) return nullptr;
    const QString connection = Module.ProvideValidConnectionForProject(name);
    // If the connection name changed within the call, the earlier connection is given back first;
    // overwriting CallConnectionName would lose the record of what has to be released.
    if (HasCallConnection && CallConnectionName != connection) ReleaseCallConnection();
    TVlxDbConnection& result = Module.ConnectionManager().Acquire(connection);
    HasCallConnection = true;
    CallConnectionName = connection;
    return &result;
  }
  TVlxDbConnection& RequireConnection() {
    if (TVlxDbConnection* connection = CallConnection()) return *connection;
    throw rtl::Exception(SNoProjectIsOpen());
  }
  void ReleaseCallConnection() {
    if (!HasCallConnection) return;
    HasCallConnection = false;
    // A save's transaction outlives the call; giving the connection back would roll it back.
    if (SavingConnections.contains(CallConnectionName)) return;
    Module.ConnectionManager().Release(CallConnectionName);
  }

  // Closes in a fixed order: connection, file lock, session values. The name is needed for the
  // first two steps and is therefore cleared last. Save marks are removed before the release,
  // since ReleaseCallConnection would otherwise hold the connection back; an uncommitted save is
  // lost. With no project name set, the unlock is skipped.
  void CloseProject() {
    if (HasCallConnection) {
      SavingConnections.remove(CallConnectionName);
      Module.ConnectionManager().Disconnect(CallConnectionName);
    }
    ReleaseCallConnection();
    remoting::TSession& session = Session();
    const QString name = session.Value(QLatin1String(SessionProjectName));
    if (!name.isEmpty()) SavingConnections.remove(name);
    // SQLite closes the file before the lock lets go of it.
    if (!name.isEmpty() && Module.IsConnectionWithNameAvailable(name) >= 0) Module.ConnectionManager().Disconnect(name);
    if (!name.isEmpty()) Locking().Unlock(name);
    ClearProjectValues();
  }
  // For clean-up while another error is being handled: a failing close is logged and swallowed, so
  // that it cannot replace the first error.
  void CloseProjectQuietly() {
    try {
      CloseProject();
    } catch (const std::exception& e) {
      SvrLogException(Title("CloseProject"), e);
    }
  }

  QString OpenProject(const QString& aProjectName, bool aApplyMigration);
  QString NewProject(const QString& aProjectName);
  bool CopyProject(const QString& aNewProjectName, bool aOpenNewOne);
  bool DeleteProject(const QString& aProjectName);

  QByteArray ReadContent(const QString& aTable, const QString& aIdField, const QString& aId);
  void WriteContent(const QString& aTable, const QString& aIdField, const QString& aId, const QByteArray& aContent);
};

// Holds the project lock for one operation and gives the call's connection back at its end.
class TCallScope {
 public:
  // FGuard locks the mutex before the body runs, so Depth changes only under the lock. The mutex
  // has to be recursive because service methods call each other, as GetLibraryItemContentChecksum
  // calls GetLibraryItemContent.
  explicit TCallScope(Tu_Svr_SvcVlx5::TImpl& aImpl) : FImpl(aImpl), FGuard(aImpl.Module.ProjectLock()) {
    ++FImpl.Depth;
  }
  ~TCallScope() {
    // This body runs before FGuard is destroyed, so the release still happens under the lock. When
    // a nested call ends, Depth goes from 2 to 1 and the connection stays with the outer method.
    // An exception leaving a destructor would end the process, so it is logged here.
    if (--FImpl.Depth == 0) {
      try {
        FImpl.ReleaseCallConnection();
      } catch (const std::exception& e) {
        SvrLogException(QStringLiteral("Tu_Svr_SvcVlx5.ReleaseConnection"), e);
      }
    }
  }

 private:
  Tu_Svr_SvcVlx5::TImpl& FImpl;
  std::lock_guard<std::recursive_mutex> FGuard;
};

namespace {

void CheckProjectFileWritable(const QString& aFileName) {
  if (!QFileInfo::exists(aFileName)) return;
  if (aFileName.contains(QChar(0))) throw rtl::EArgumentException(QStringLiteral("Illegal characters in path."));
  // A file this user may not read is no read-only file.
  if (IsProjectFileUnreadable(aFileName)) throw rtl::EInOutError(UnreadableText);
  if (IsProjectFileReadOnly(aFileName)) throw EVlxProjectFileIsReadOnlyException(ReadOnlyText);
}

}  // namespace

QString Tu_Svr_SvcVlx5::TImpl::OpenProject(const QString& aProjectName, bool aApplyMigration) {
  QString result;
  const QString fileName = aProjectName.trimmed();
  // Tells the outer catch whether the session's former project has been closed already, so that a
  // failure before that point still closes it.
  bool previousClosed = false;
  try {
    if (!QFileInfo(fileName).isFile())
      throw EVlxProjectFileDoesntExistException(QStringLiteral("The specified file doesn't exist"));
    CheckProjectFileWritable(fileName);
    // Locked before its content is examined, so that a process that respects the lock cannot
    // change the file between the kind check and the opening.
    if (!Locking().Lock(fileName)) RaiseLockRefused();
    switch (DetectProjectFileKind(fileName)) {
      case VlxFileKindSQLite: break;
      case VlxFileKindXml: RaiseTooOld(2);
      case VlxFileKindZip: RaiseTooOld(3);
      default:
        throw EVlxProjectFormatIsUnknownException(QStringLiteral(
            "This project is not a valid Vellarix project. Please make sure you choose a valid Vellarix project."));
    }
    CloseProject();
    previousClosed = true;
    // Reopening the session's own file: the close released its lock, so take it again.
    if (!Locking().Lock(fileName)) RaiseLockRefused();
    // The name must be set before CallConnection, which reads it from the session; the project id
    // follows only once the schema version is accepted.
    SetValue(SessionProjectName, fileName);
    TVlxDbConnection* connection = CallConnection();
    if (!connection) throw rtl::Exception(QStringLiteral("Couldn't acquire connection to file"));
    try {
      // Sorts the file by its schema version. One that still needs the step from V4 is too old
      // even when migration was asked for. Any other older file is migrated if aApplyMigration is
      // set and refused with EVlxProjectNeedsMigrationException if not. A version above
      // VlxSchemaVersion is refused as too new, and an equal one goes straight on to reading the
      // project id.
      int version = TVlxSvrMigrations::GetSchemaVersionFromDb(*connection);
      if (version < VlxSchemaVersionV5 && TVlxSvrMigrations::IsMigrationFromV4Needed(*connection)) RaiseTooOld(4);
      if (version < VlxSchemaVersion && aApplyMigration) {
        TVlxSvrMigrations::ApplyMigrations(*connection, version);
        version = VlxSchemaVersion;
      }
      if (version == VlxSchemaVersion) {
        result = TVlxSvrMigrations::GetProjectIdFromDb(*connection);
        SetValue(SessionProjectID, result);
        if (result.isEmpty())
          throw rtl::Exception(rtl::Format(
              QStringLiteral("Vellarix hasn't been able to open \"%s\". This may be due to a non-existant or corrupted "
                             "file, an invalid file or a file produced by a newer version of Vellarix."),
              {fileName}));
      } else if (version < VlxSchemaVersion) {
        throw EVlxProjectNeedsMigrationException(
            QStringLiteral("This project can't be opened because it needs a migration first."));
      } else {
        throw EVlxProjectIsTooNewException(
            QStringLiteral("This project can't be opened as it has been edited with a newer version of Vellarix. "
                           "Please use a newer version of Vellarix to open this project."));
      }
    } catch (...) {
      CloseProjectQuietly();
      throw;
    }
  } catch (const std::exception& e) {
    result.clear();
    // The session forgets its project either way; a project it had open is not left locked.
    if (!previousClosed) CloseProjectQuietly();
    ClearProjectValues();
    SvrLogException(Title("OpenProject", aProjectName), e);
    Locking().Unlock(fileName);
    // The plain throw keeps the exception's type, by which a caller can tell a project that needs
    // migration from a locked or a too new one.
    throw;
  }
  return result;
}

// Checks the name, closes the current project, locks the new name, builds the database under a
// temporary name, renames it and connects to it. The variables locked and placed record how far
// this got: on an error an unplaced database is deleted under its temporary name, a placed one
// under its real name, and the lock is released only if it was taken.
QString Tu_Svr_SvcVlx5::TImpl::NewProject(const QString& aProjectName) {
  QString result;
  QString fileName = aProjectName.trimmed();
  QString temporary;
  bool locked = false, placed = false;
  try {
    if (fileName.isEmpty()) fileName = GetSessionFolder() + rtl::CreateNewId() + QStringLiteral(".vlx");
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists())
      throw rtl::EInOutError(rtl::Format(QStringLiteral("The folder \"%s\" does not exist"), {info.absolutePath()}));
    // exists() follows links and answers false for a dangling one, so isSymLink is asked as well;
    // otherwise such a name would pass as free.
    if (info.exists() || info.isSymLink()) throw rtl::Exception(QStringLiteral("The specified file already exists"));
    CloseProject();
    if (!Locking().Lock(fileName)) RaiseLockRefused();
    locked = true;
    // The project is made under a temporary name beside it and appears whole, or not at all.
    temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' + rtl::CreateNewId() +
                QStringLiteral(".tmp");
    {
      TVlxDbConnection connection(
          TVlxDbDriver::ParseConnectionString(TVlxDbDriver::ProjectConnectionString(temporary)));
      connection.Connect();
      result = TVlxSvrMigrations::CreateProjectContent(connection);
      connection.Disconnect();
    }
    PlaceNewFile(temporary, info.absoluteFilePath());
    placed = true;
    temporary.clear();
    if (!Locking().Lock(fileName)) RaiseLockRefused();  // now the file itself
    SetValue(SessionProjectName, fileName);
    if (!CallConnection()) throw rtl::Exception(QStringLiteral("Couldn't acquire connection to file"));
    SetValue(SessionProjectID, result);
  } catch (const std::exception& e) {
    result.clear();
    // The connection goes first, the files next and the lock last, so that nobody who respects the
    // lock can take the name while its file is being removed. A failing clean-up is only logged,
    // and the first error still goes on to RaiseWrapped.
    try {
      ReleaseCallConnection();
      if (!temporary.isEmpty()) {
        ::unlink(LocalPath(temporary).constData());
        RemoveCompanions(temporary);
      }
      if (placed) {
        if (Module.IsConnectionWithNameAvailable(fileName) >= 0) Module.ConnectionManager().Disconnect(fileName);
        ::unlink(LocalPath(fileName).constData());
        RemoveCompanions(fileName);
      }
      ClearProjectValues();
    } catch (const std::exception& cleanup) {
      SvrLogException(Title("NewProject", aProjectName), cleanup);
    }
    SvrLogException(Title("NewProject", aProjectName), e);
    if (locked) Locking().Unlock(fileName);
    RaiseWrapped(QStringLiteral("An error occurred while trying to create a new project"), e);
  }
  return result;
}

// The source is closed for the copy, so that this session's connection does not write to it
// meanwhile. Afterwards either the copy or the source is opened: with aOpenNewOne false the
// session ends on the project it started with, freshly reopened.
bool Tu_Svr_SvcVlx5::TImpl::CopyProject(const QString& aNewProjectName, bool aOpenNewOne) {
  return SvrWrapped(Title("CopyProject", aNewProjectName),
                    QStringLiteral("An error occurred while trying to copy the project file"), [&] {
                      const QString source = Value(SessionProjectName);
                      const QString target = aNewProjectName.trimmed();
                      if (source.isEmpty()) throw rtl::EInOutError(SNoProjectIsOpen());
                      if (target.isEmpty())
                        throw rtl::EInOutError(QStringLiteral("No file name was given for the copy"));
                      if (SameFile(source, target))
                        throw rtl::EInOutError(QStringLiteral("The project cannot be copied onto itself"));
                      if (Locking().IsHeld(target)) throw EVlxProjectIsLockedException(SProjectIsLocked());
                      // The refusals above leave the session's project open. From here on it is
                      // closed, and an error leaves the session without a project.
                      CloseProject();
                      // Both files stay locked while the copy is made.
                      if (!Locking().Lock(source)) RaiseLockRefused();
                      if (!Locking().Lock(target)) {
                        Locking().Unlock(source);
                        RaiseLockRefused();
                      }
                      try {
                        CopyFileReplacing(source, target);
                      } catch (...) {
                        Locking().Unlock(target);
                        Locking().Unlock(source);
                        throw;
                      }
                      // Lets go of the file that will not be opened. The other one stays locked
                      // until OpenProject takes over, which leaves no gap for another process.
                      Locking().Unlock(aOpenNewOne ? source : target);
                      return !OpenProject(aOpenNewOne ? target : source, false).isEmpty();
                    });
}

bool Tu_Svr_SvcVlx5::TImpl::DeleteProject(const QString& aProjectName) {
  return SvrWrapped(Title("DeleteProject", aProjectName),
                    QStringLiteral("An error occurred while trying to delete the project file"), [&] {
                      const QString fileName = aProjectName.isEmpty() ? Value(SessionProjectName) : aProjectName;
                      // Done before IsHeld is asked, as the session's own lock would otherwise
                      // make its project look in use. The name was read above because this clears
                      // it.
                      CloseProject();
                      if (fileName.isEmpty()) return false;  // nothing to delete
                      if (!QFileInfo(fileName).isFile()) RaiseErrno(ENOENT);
                      // Deleting is refused while anybody (another session or process) has the project open.
                      if (Locking().IsHeld(fileName)) throw rtl::EInOutError(InUseText);
                      if (!Locking().Lock(fileName))
                        throw rtl::EInOutError(Locking().RefusalReason().isEmpty() ? InUseText
                                                                                  : Locking().RefusalReason());
                      // errno is saved at once, since the calls that follow may overwrite it
                      // before RaiseErrno needs it. The companions go only after the database
                      // itself, so a refused delete leaves the project with its journal intact.
                      const int failed = ::unlink(LocalPath(fileName).constData()) != 0 ? errno : 0;
                      if (!failed) RemoveCompanions(fileName);
                      Locking().Unlock(fileName);
                      if (failed) RaiseErrno(failed);
                      return true;
                    });
}

// The table and field names become part of the SQL text, so pass only fixed names; the two ids are
// bound as values. A missing row and a column that is not a blob both give an empty array, which
// the caller cannot tell from empty content.
QByteArray Tu_Svr_SvcVlx5::TImpl::ReadContent(const QString& aTable, const QString& aIdField, const QString& aId) {
  TVlxDbConnection& connection = RequireConnection();
  TVlxSqliteStatement& query = connection.PrepareCached(
      QStringLiteral("SELECT content FROM `%1` WHERE `%2` = :id AND `idproject` = :idproject").arg(aTable, aIdField));
  query.Bind(QStringLiteral(":id"), aId);
  query.Bind(QStringLiteral(":idproject"), Value(SessionProjectID));
  // The statement is cached for later calls, so it is reset on every way out. A SELECT left in the
  // middle of its rows would keep its read lock and could stand in the way of a later write.
  struct TResetAfter {
    TVlxSqliteStatement& Query;
    ~TResetAfter() { Query.Reset(); }
  } reset{query};
  if (query.Step() && query.ColumnType(0) == TVlxSqliteType::Blob) return query.ColumnBlob(0);
  return QByteArray();
}

// INSERT OR REPLACE deletes a conflicting row and inserts a new one, so columns other than these
// three fall back to their defaults. As in ReadContent, the table and field names must be fixed
// names.
void Tu_Svr_SvcVlx5::TImpl::WriteContent(const QString& aTable, const QString& aIdField, const QString& aId,
                                         const QByteArray& aContent) {
  TVlxDbConnection& connection = RequireConnection();
  TVlxSqliteStatement& insert = connection.PrepareCached(
      QStringLiteral("INSERT OR REPLACE INTO `%1` (`%2`, `content`, `idproject`) VALUES (:id, :content, :idproject)")
          .arg(aTable, aIdField));
  insert.Bind(QStringLiteral(":id"), aId);
  insert.BindBlob(QStringLiteral(":content"), aContent);
  insert.Bind(QStringLiteral(":idproject"), Value(SessionProjectID));
  insert.Execute();
  insert.ClearBindings();
}

// ---- the service ----

Tu_Svr_SvcVlx5::Tu_Svr_SvcVlx5(TServerDataModule& aModule) : FImpl(std::make_unique<TImpl>(aModule)) {}
// std::unique_ptr needs the complete TImpl to delete it, so the destructor is defined here, below
// the struct.
Tu_Svr_SvcVlx5::~Tu_Svr_SvcVlx5() = default;

// Reads the session alone and takes neither the project lock nor a connection; without a session
// it throws.
QString Tu_Svr_SvcVlx5::SessionGetProjectName() { return FImpl->Value(SessionProjectName); }

QString Tu_Svr_SvcVlx5::OpenProject(const QString& aProjectName, bool doApplyMigration) {
  TCallScope call(*FImpl);
  return FImpl->OpenProject(aProjectName, doApplyMigration);
}

QString Tu_Svr_SvcVlx5::NewProject(const QString& aProjectName) {
  TCallScope call(*FImpl);
  return FImpl->NewProject(aProjectName);
}

bool Tu_Svr_SvcVlx5::CloseProject() {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("CloseProject"), QStringLiteral("An error occurred while trying to close the project"), [&] {
    FImpl->CloseProject();
    return true;
  });
}

bool Tu_Svr_SvcVlx5::CopyProject(const QString& aNewProjectName, bool OpenNewOne) {
  TCallScope call(*FImpl);
  return FImpl->CopyProject(aNewProjectName, OpenNewOne);
}

bool Tu_Svr_SvcVlx5::MoveProject(const QString& aNewProjectName) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("MoveProject", aNewProjectName),
                    QStringLiteral("An error occurred while trying to move the project file"), [&] {
                      // The old name is read before CopyProject puts the new one into the session.
                      // The old file is deleted only once the copy has been made and opened, so a
                      // failed copy leaves it in place.
                      const QString old = FImpl->Value(SessionProjectName);
                      return FImpl->CopyProject(aNewProjectName, true) && FImpl->DeleteProject(old);
                    });
}

bool Tu_Svr_SvcVlx5::DeleteProject(const QString& aProjectName) {
  TCallScope call(*FImpl);
  return FImpl->DeleteProject(aProjectName);
}

bool Tu_Svr_SvcVlx5::VacuumProject() {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("VacuumProject"), QStringLiteral("An error occurred while trying to vacuum the project"),
                    [&] {
                      TVlxDbConnection* connection = FImpl->CallConnection();
                      if (!connection) return false;
                      // SQLite refuses VACUUM inside a transaction, so this fails while a save is
                      // under way.
                      connection->ExecuteSql(QStringLiteral("VACUUM"));
                      return true;
                    });
}

// Starts the transaction that later calls write into until EndSave. For example, BeginSave, two
// SetTopicContent calls and EndSave(false) leave both topics as they were.
bool Tu_Svr_SvcVlx5::BeginSave() {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("BeginSave"), QStringLiteral("An error occurred while trying to begin the save"), [&] {
    TVlxDbConnection& connection = FImpl->RequireConnection();
    // A save that was never ended is given up first.
    if (connection.InTransaction()) connection.RollbackTransaction();
    FImpl->SavingConnections.remove(FImpl->CallConnectionName);
    connection.BeginTransaction();
    FImpl->SavingConnections.insert(FImpl->CallConnectionName);
    return true;
  });
}

bool Tu_Svr_SvcVlx5::EndSave(bool doCommit) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("EndSave"), QStringLiteral("An error occurred while trying to end the save"), [&] {
    TVlxDbConnection& connection = FImpl->RequireConnection();
    // Without the mark, TCallScope gives the connection back when this call ends. The value of
    // saving tells whether BeginSave had marked this connection; when changes are dropped, it is
    // also the answer to the client.
    const bool saving = FImpl->SavingConnections.remove(FImpl->CallConnectionName);
    if (!doCommit) {
      connection.RollbackTransaction();
      return saving;
    }
    // A commit needs both the mark and a live transaction. SQLite can roll a transaction back by
    // itself, for instance on a full disk, and answering true then would tell the client that its
    // data was stored.
    if (!saving || !connection.InTransaction())
      throw rtl::Exception(QStringLiteral("No save is under way: nothing of it was stored"));
    try {
      connection.CommitTransaction();
    } catch (...) {
      // A failed commit can leave the transaction open, for example when the database is busy, so
      // it is rolled back before the error goes on.
      connection.RollbackTransaction();
      throw;
    }
    return true;
  });
}

QString Tu_Svr_SvcVlx5::GetDbVersion() {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("GetDbVersion"), QStringLiteral("An error occurred while trying to ge the database version"),
                    [&] {
                      QString version;
                      auto read = [&](TVlxSqliteStatement aQuery) {
                        if (aQuery.ColumnCount() > 0 && aQuery.Step() && !aQuery.ColumnIsNull(0))
                          version = aQuery.ColumnText(0);
                      };
                      const QString sql = QStringLiteral("SELECT sqlite_version()");
                      if (TVlxDbConnection* connection = FImpl->CallConnection()) {
                        read(connection->Prepare(sql));
                      } else {
                        // The version belongs to the SQLite library and not to the project file,
                        // so a database in memory answers just as well when no project is open.
                        TVlxSqliteDatabase memory(QStringLiteral(":memory:"), true);
                        read(memory.Prepare(sql));
                      }
                      return QStringLiteral("SQLite: ") + (version.isEmpty() ? QStringLiteral("UNKNOWN") : version);
                    });
}

double Tu_Svr_SvcVlx5::GetDateTime() { return rtl::Now(); }

QByteArray Tu_Svr_SvcVlx5::GetTopicContent(const QString& aTopicId) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("GetTopicContent", aTopicId),
                    QStringLiteral("An error occurred while trying to get the library item's content"), [&] {
                      return FImpl->ReadContent(QStringLiteral("topicscontent"), QStringLiteral("idtopics"), aTopicId);
                    });
}

bool Tu_Svr_SvcVlx5::SetTopicContent(const QString& aTopicId, const QByteArray& aTopicContent) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("SetTopicContent", aTopicId),
                    QStringLiteral("An error occurred while trying to set the library item's content"), [&] {
                      FImpl->WriteContent(QStringLiteral("topicscontent"), QStringLiteral("idtopics"), aTopicId,
                                          aTopicContent);
                      return true;
                    });
}

QByteArray Tu_Svr_SvcVlx5::GetLibraryItemContent(const QString& anItemId) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("GetLibraryItemContent", anItemId),
                    QStringLiteral("An error occurred while trying to get the library item's content"), [&] {
                      return FImpl->ReadContent(QStringLiteral("libraryitemscontent"), QStringLiteral("idlibraryitems"),
                                                anItemId);
                    });
}

bool Tu_Svr_SvcVlx5::SetLibraryItemContent(const QString& anItemId, const QByteArray& anItemContent) {
  TCallScope call(*FImpl);
  return SvrWrapped(Title("SetLibraryItemContent", anItemId),
                    QStringLiteral("An error occurred while trying to set the library item's content"), [&] {
                      FImpl->WriteContent(QStringLiteral("libraryitemscontent"), QStringLiteral("idlibraryitems"),
                                          anItemId, anItemContent);
                      return true;
                    });
}

bool Tu_Svr_SvcVlx5::DeleteLibraryItemContent(const QString& anItemId) {
  TCallScope call(*FImpl);
  return SvrWrapped(
      Title("DeleteLibraryItemContent", anItemId),
      QStringLiteral("An error occurred while trying to delete the library item's content"), [&] {
        // Only the content of the session's own project.
        TVlxSqliteStatement remove = FImpl->RequireConnection().Prepare(QStringLiteral(
            "DELETE FROM `libraryitemscontent` WHERE `idlibraryitems` = :itemid AND `idproject` = :idproject"));
        remove.Bind(QStringLiteral(":itemid"), anItemId);
        remove.Bind(QStringLiteral(":idproject"), FImpl->Value(SessionProjectID));
        remove.Execute();
        return true;
      });
}

QString Tu_Svr_SvcVlx5::GetLibraryItemContentChecksum(const QString& anItemId) {
  TCallScope call(*FImpl);
  return SvrLogged(Title("GetLibraryItemContentChecksum", anItemId), [&] {
    QByteArray content = GetLibraryItemContent(anItemId);
    // Missing and empty content both give an empty checksum instead of the MD5 of no bytes.
    if (content.isEmpty()) return QString();
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    return StreamMD5Hex(buffer);
  });
}

// Joins the content table to itself: a is the given item's row, b another row of the same project
// with equal bytes. The casts are needed because SQLite never treats a TEXT value as equal to a
// BLOB; NULL content matches nothing. If items 1, 2 and 3 hold the same bytes, asking for 1 while
// excluding 3 gives 2.
QStringList Tu_Svr_SvcVlx5::GetLibraryItemsWithSameContent(const QString& anItemId,
                                                           const QStringList& anExclusionList) {
  TCallScope call(*FImpl);
  return SvrWrapped(
      Title("GetLibraryItemsWithSameContent", anItemId),
      QStringLiteral("An error occurred while trying to get the library item's content"), [&] {
        TVlxSqliteStatement query = FImpl->RequireConnection().Prepare(QStringLiteral(
            "SELECT b.`idlibraryitems` FROM `libraryitemscontent` AS a JOIN `libraryitemscontent` AS b "
            "ON b.`idproject` = a.`idproject` AND CAST(b.`content` AS BLOB) = CAST(a.`content` AS BLOB) "
            "WHERE a.`idlibraryitems` = :itemid AND a.`idproject` = :idproject AND b.`idlibraryitems` IS NOT :itemid "
            "ORDER BY b.rowid"));
        query.Bind(QStringLiteral(":itemid"), anItemId);
        query.Bind(QStringLiteral(":idproject"), FImpl->Value(SessionProjectID));
        QStringList result;
        while (query.Step()) {
          const QString id = query.ColumnText(0);
          if (!anExclusionList.contains(id)) result << id;
        }
        return result;
      });
}

std::int64_t Tu_Svr_SvcVlx5::GetMemoryUsed_FastMM() {
  return SvrLogged(Title("GetMemoryUsed_FastMM"), [] { return std::int64_t(GetMemoryManagerUsage()); });
}

std::int64_t Tu_Svr_SvcVlx5::GetMemoryUsed_PageFile() {
  return SvrLogged(Title("GetMemoryUsed_PageFile"), [] { return std::int64_t(GetPageFileUsage()); });
}

AVlxProjectInfo Tu_Svr_SvcVlx5::ListProjects() { return AVlxProjectInfo(); }

// Migrates by opening each file with migration switched on and closing it again. Each file adds
// one entry such as a.vlx: "OK", with the error text in place of OK if it failed, and a failure
// does not stop the rest. The session's own project is closed by the first file, so none is open
// after a run that found files.
QStringList Tu_Svr_SvcVlx5::MigrateDirectory(const QString& aDirectory) {
  TCallScope call(*FImpl);
  return SvrLogged(Title("MigrateDirectory", aDirectory), [&] {
    QStringList result;
    if (aDirectory.isEmpty()) return result;
    const QString folder = AddTrailingBackslash(aDirectory);
    if (!QFileInfo(folder).isDir()) return result;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.vlx")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
      QString outcome;
      try {
        FImpl->OpenProject(folder + entry.fileName(), true);
        outcome = QStringLiteral("OK");
      } catch (const std::exception& e) {
        outcome = rtl::ExceptionMessage(e);
      }
      result << entry.fileName() + QStringLiteral(": \"") + outcome + u'"';
      FImpl->CloseProjectQuietly();
    }
    return result;
  });
}

void Tu_Svr_SvcVlx5::NoOperation() {}

// ---- the data service ----

QString Tu_Svr_SvcVlx5::GetSchema(const QString& aFilter) {
  return SvrLogged(Title("GetSchema", aFilter), [&] {
    QStringList names;
    for (const QString& name : aFilter.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
      names << name.trimmed();
    // A part made only of blanks is not empty when split and becomes so by trimming: "topics;
    // ,keywords" splits into three parts and leaves two names.
    names.removeAll(QString());
    return TVlxSvrDataService::SchemaXml(names);
  });
}

QString Tu_Svr_SvcVlx5::GetTableSchema(const QStringList& aTableNameArray) {
  return SvrLogged(Title("GetTableSchema"), [&] {
    if (aTableNameArray.isEmpty()) throw dataset::EDatabaseError(QStringLiteral("No dataset was named"));
    return TVlxSvrDataService::SchemaXml(aTableNameArray);
  });
}

// The service offers no commands: asking for none gives an empty command list, while naming one or
// more raises an error that quotes the first name.
QString Tu_Svr_SvcVlx5::GetCommandSchema(const QStringList& aCommandNameArray) {
  return SvrLogged(Title("GetCommandSchema"), [&] {
    if (!aCommandNameArray.isEmpty())
      throw dataset::EDatabaseError(QStringLiteral("Unknown command '%1'").arg(aCommandNameArray.first()));
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Schema Version=\"0\">\n    <Commands/>\n</Schema>\n");
  });
}

// Needs an open project, since RequireConnection throws without one. The project id comes from the
// session and not from the request.
QByteArray Tu_Svr_SvcVlx5::GetData(const QStringList& aTableNameArray,
                                   const TableRequestInfoArray& aTableRequestInfoArray) {
  TCallScope call(*FImpl);
  return SvrLogged(Title("GetData", aTableNameArray.join(u',')), [&] {
    return FImpl->Data.GetData(FImpl->RequireConnection(), aTableNameArray, aTableRequestInfoArray,
                               FImpl->Value(SessionProjectID));
  });
}

QByteArray Tu_Svr_SvcVlx5::UpdateData(const QByteArray& aDelta) {
  TCallScope call(*FImpl);
  return SvrLogged(Title("UpdateData"), [&] { return FImpl->Data.UpdateData(FImpl->RequireConnection(), aDelta); });
}

namespace {
[[noreturn]] void RefuseCommands() {
  throw EVlxSvrAccessDenied(QStringLiteral("Command execution is not allowed by this service"));
}
[[noreturn]] void RefuseSql() {
  throw EVlxSvrAccessDenied(QStringLiteral("Client SQL is not allowed by this service"));
}
}  // namespace

std::int32_t Tu_Svr_SvcVlx5::ExecuteCommand(const QString&, const DataParameterArray&) { RefuseCommands(); }
std::int32_t Tu_Svr_SvcVlx5::ExecuteCommandEx(const QString&, const DataParameterArray&, DataParameterArray&) {
  RefuseCommands();
}
// The SQL text is not looked at: these four methods refuse before a session or an open project is
// asked for.
QByteArray Tu_Svr_SvcVlx5::SQLGetData(const QString&, bool, std::int32_t) { RefuseSql(); }
QByteArray Tu_Svr_SvcVlx5::SQLGetDataEx(const QString&, bool, std::int32_t, const QString&) { RefuseSql(); }
std::int32_t Tu_Svr_SvcVlx5::SQLExecuteCommand(const QString&) { RefuseSql(); }
std::int32_t Tu_Svr_SvcVlx5::SQLExecuteCommandEx(const QString&, const QString&) { RefuseSql(); }

QString Tu_Svr_SvcVlx5::GetDatasetScripts(const QString&) { return QString(); }
void Tu_Svr_SvcVlx5::RegisterForDataChangeNotification(const QString&) {}
void Tu_Svr_SvcVlx5::UnregisterForDataChangeNotification(const QString&) {}

}  // namespace vlx::server
