#include "server/locking/file_locking.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/rtl/exception.h"
#include "server/svr_log.h"

namespace vlx::server {

namespace {

QString Key(const QString& aResourceName) { return QFileInfo(aResourceName).absoluteFilePath(); }

bool StatPath(const QString& aPath, struct stat& aStat) { return ::stat(aPath.toLocal8Bit().constData(), &aStat) == 0; }

QString Title(const char* aOperation, const QString& aName) {
  return QStringLiteral("TVlxFileLocking.%1(\"%2\")").arg(QLatin1StringView(aOperation), aName);
}

// Only so many attempts when another process keeps replacing the lock file under us.
constexpr int MaxAttempts = 16;

}  // namespace

TVlxFileLocking::~TVlxFileLocking() { UnlockAll(); }

QString TVlxFileLocking::LockFileName(const QString& aFileName) {
  qsizetype slash = aFileName.lastIndexOf(u'/');
  qsizetype dot = aFileName.lastIndexOf(u'.');
  QString base = dot > slash ? aFileName.left(dot) : aFileName;
  return base + QStringLiteral(".lck");
}

QString TVlxFileLocking::FindHeld(const QString& aLockFile) const {
  struct stat st;
  if (!StatPath(aLockFile, st)) return QString();
  for (auto it = FLockedResources.cbegin(); it != FLockedResources.cend(); ++it)
    if (it->Device == quint64(st.st_dev) && it->Inode == quint64(st.st_ino)) return it.key();
  return QString();
}

bool TVlxFileLocking::Lock(const QString& aResourceName) {
  try {
    if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return false;
    const QString key = Key(aResourceName);
    if (FLockedResources.contains(key)) return true;
    const QString lockFile = LockFileName(key);
    if (!FindHeld(lockFile).isEmpty()) return true;

    const QByteArray path = lockFile.toLocal8Bit();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
      int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(errno)));
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return false;
        throw rtl::EInOutError(QString::fromLocal8Bit(std::strerror(error)));
      }
      // The previous holder deletes the file when it lets go: a lock on a file that is no longer
      // (or no longer the one) at the path guards nothing, so try again with the file there now.
      struct stat held, atPath;
      if (::fstat(fd, &held) != 0 || ::stat(path.constData(), &atPath) != 0 || held.st_dev != atPath.st_dev ||
          held.st_ino != atPath.st_ino) {
        ::close(fd);
        continue;
      }
      if (::ftruncate(fd, 0) != 0) {
        // An empty file is nice, not needed: the lock is what counts.
      }
      FLockedResources.insert(key, TLock{fd, quint64(held.st_dev), quint64(held.st_ino), lockFile});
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
  // Delete while still holding the lock, so nobody can take the old file in between.
  struct stat atPath;
  if (StatPath(lock.LockFile, atPath) && quint64(atPath.st_dev) == lock.Device && quint64(atPath.st_ino) == lock.Inode)
    ::unlink(lock.LockFile.toLocal8Bit().constData());
  ::close(lock.Handle);
}

void TVlxFileLocking::Unlock(const QString& aResourceName) {
  try {
    if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return;
    QString key = Key(aResourceName);
    if (!FLockedResources.contains(key)) key = FindHeld(LockFileName(key));
    if (!key.isEmpty()) Release(key);
  } catch (const std::exception& e) {
    SvrLogException(Title("Unlock", aResourceName), e);
  }
}

bool TVlxFileLocking::IsHeld(const QString& aResourceName) const {
  if (aResourceName.isEmpty() || aResourceName.contains(QChar(0))) return false;
  const QString key = Key(aResourceName);
  return FLockedResources.contains(key) || !FindHeld(LockFileName(key)).isEmpty();
}

void TVlxFileLocking::UnlockAll() {
  const QStringList keys = FLockedResources.keys();
  for (const QString& key : keys) Unlock(key);
}

TVlxFileLocking& ProjectFileLocking() {
  static TVlxFileLocking Locking;
  return Locking;
}

}  // namespace vlx::server
