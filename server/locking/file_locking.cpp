#include "server/locking/file_locking.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exception.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {

QByteArray Local(const QString& aPath) { return aPath.toLocal8Bit(); }

bool StatPath(const QString& aPath, struct stat& aStat) { return ::stat(Local(aPath).constData(), &aStat) == 0; }

QString Title(const char* aOperation, const QString& aName) {
  return QStringLiteral("TVlxFileLocking.%1(\"%2\")").arg(QLatin1StringView(aOperation), aName);
}

// Only so many attempts when another process keeps replacing the lock file under us.
constexpr int MaxAttempts = 16;

// What stands at the lock file's name when it is nothing a lock may use, else empty: only a regular
// file with no other name is ever opened, truncated and deleted, so a planted link or special file
// is left as it is.
QString ForeignKind(const struct stat& aStat) {
  if (S_ISLNK(aStat.st_mode)) return QStringLiteral("a symbolic link");
  if (S_ISDIR(aStat.st_mode)) return QStringLiteral("a folder");
  if (!S_ISREG(aStat.st_mode)) return QStringLiteral("a special file");
  if (aStat.st_nlink > 1) return QStringLiteral("a file with other names (hard links)");
  return QString();
}

QString ForeignText(const QString& aLockFile, const QString& aKind) {
  return QStringLiteral("The lock file \"%1\" is %2, not a regular file; it was left untouched and the project "
                        "was not opened. Remove it and try again.")
      .arg(QDir::toNativeSeparators(aLockFile), aKind);
}

}  // namespace

TVlxFileLocking::~TVlxFileLocking() { UnlockAll(); }

QString TVlxFileLocking::LockFileName(const QString& aFileName) {
  qsizetype slash = aFileName.lastIndexOf(u'/');
  qsizetype dot = aFileName.lastIndexOf(u'.');
  QString base = dot > slash ? aFileName.left(dot) : aFileName;
  return base + QStringLiteral(".lck");
}

QString TVlxFileLocking::ResolvedPath(const QString& aFileName) {
  const QFileInfo info(aFileName);
  const QString real = info.canonicalFilePath();
  if (!real.isEmpty()) return real;
  // A file still to be made: the real folder and the name as given.
  const QString folder = info.absoluteDir().canonicalPath();
  return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

QString TVlxFileLocking::FindHeld(const QString& aResolved) const {
  if (FLockedResources.contains(aResolved)) return aResolved;
  struct stat file, lock;
  const bool hasFile = StatPath(aResolved, file);
  const bool hasLock = StatPath(LockFileName(aResolved), lock);
  if (!hasFile && !hasLock) return QString();
  for (auto it = FLockedResources.cbegin(); it != FLockedResources.cend(); ++it) {
    if (hasLock && it->Device == quint64(lock.st_dev) && it->Inode == quint64(lock.st_ino)) return it.key();
    if (hasFile && it->FileHandle >= 0 && it->FileDevice == quint64(file.st_dev) &&
        it->FileInode == quint64(file.st_ino))
      return it.key();
  }
  return QString();
}

// Holds the project file itself under flock as well, which every link to it shares; SQLite's own
// locks are of another kind. -2 when another process holds it, -1 when there is no file to hold.
int TVlxFileLocking::HoldProjectFile(const QString& aResolved, TLock& aLock) {
  // Without blocking on a fifo or acting on a device standing at the name.
  const int fd = ::open(Local(aResolved).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -2;
  }
  aLock.FileHandle = fd;
  aLock.FileDevice = quint64(st.st_dev);
  aLock.FileInode = quint64(st.st_ino);
  return fd;
}

bool TVlxFileLocking::Lock(const QString& aResourceName) {
  try {
    FRefusal.clear();
    if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return false;
    const QString resolved = ResolvedPath(aResourceName);
    const QString held = FindHeld(resolved);
    if (!held.isEmpty()) {
      // Taken before the file existed: hold the file too now that it does.
      TLock& lock = FLockedResources[held];
      if (lock.FileHandle < 0 && HoldProjectFile(resolved, lock) == -2) return false;
      return true;
    }
    const QString lockFile = LockFileName(resolved);
    const QByteArray path = Local(lockFile);
    const auto refuse = [&](const QString& aKind) {
      FRefusal = ForeignText(lockFile, aKind);
      SvrLogError(Title("Lock", aResourceName) + QStringLiteral(": ") + FRefusal);
      return false;
    };
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
      struct stat atPath;
      if (::lstat(path.constData(), &atPath) == 0) {
        // Never opened: a fifo or a device may act on an open.
        const QString kind = ForeignKind(atPath);
        if (!kind.isEmpty()) return refuse(kind);
      }
      int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
      if (fd < 0) {
        const int error = errno;
        // Planted between the look and the open.
        if (error == ELOOP) return refuse(QStringLiteral("a symbolic link"));
        if (error == EISDIR) return refuse(QStringLiteral("a folder"));
        throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(error)));
      }
      struct stat heldLock;
      if (::fstat(fd, &heldLock) != 0 || !S_ISREG(heldLock.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("a special file"));
      }
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return false;
        throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(error)));
      }
      // The previous holder deletes the file when it lets go: a lock on a file that is no longer
      // (or no longer the one) at the path guards nothing, so try again with the file there now.
      if (::fstat(fd, &heldLock) != 0 || ::lstat(path.constData(), &atPath) != 0 || heldLock.st_dev != atPath.st_dev ||
          heldLock.st_ino != atPath.st_ino) {
        ::close(fd);
        continue;
      }
      if (heldLock.st_nlink > 1) {
        ::close(fd);
        return refuse(ForeignKind(heldLock));
      }
      TLock lock{fd, quint64(heldLock.st_dev), quint64(heldLock.st_ino), lockFile};
      if (HoldProjectFile(resolved, lock) == -2) {
        // Another process has the file open under another name (a hard link).
        ::unlink(path.constData());
        ::close(fd);
        return false;
      }
      if (::ftruncate(fd, 0) != 0) {
        // An empty file is nice, not needed: the lock is what counts.
      }
      FLockedResources.insert(resolved, lock);
      return true;
    }
    return false;
  } catch (const std::exception& e) {
    SvrLogException(Title("Lock", aResourceName), e);
    return false;
  }
}

void TVlxFileLocking::Release(const QString& aKey) {
  auto it = FLockedResources.find(aKey);
  if (it == FLockedResources.end()) return;
  TLock lock = *it;
  FLockedResources.erase(it);
  if (lock.FileHandle >= 0) ::close(lock.FileHandle);
  // Delete while still holding the lock, so nobody can take the old file in between.
  struct stat atPath;
  if (StatPath(lock.LockFile, atPath) && quint64(atPath.st_dev) == lock.Device && quint64(atPath.st_ino) == lock.Inode)
    ::unlink(Local(lock.LockFile).constData());
  ::close(lock.Handle);
}

void TVlxFileLocking::Unlock(const QString& aResourceName) {
  try {
    if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return;
    const QString key = FindHeld(ResolvedPath(aResourceName));
    if (!key.isEmpty()) Release(key);
  } catch (const std::exception& e) {
    SvrLogException(Title("Unlock", aResourceName), e);
  }
}

bool TVlxFileLocking::IsHeld(const QString& aResourceName) const {
  if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return false;
  return !FindHeld(ResolvedPath(aResourceName)).isEmpty();
}

void TVlxFileLocking::UnlockAll() {
  const QStringList keys = FLockedResources.keys();
  for (const QString& key : keys) Release(key);
}

TVlxFileLocking& ProjectFileLocking() {
  static TVlxFileLocking Locking;
  return Locking;
}

}  // namespace vlx::server
