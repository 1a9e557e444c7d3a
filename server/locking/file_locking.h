// The project lock: while a project is open, a lock file next to it (the project's name with the
// extension ".lck") is held open under an exclusive OS lock (flock). A second process is refused;
// the OS drops the lock when the holder ends, also when it is killed, so a lock file left on disk
// by a crash does not block the next Lock.
// A resource is the project file; every road to one file meets the same lock: the lock file is
// named after the resolved real path (relative paths, linked folders and symbolic links resolved),
// and the project file itself is held under flock too, which a hard link shares, so another
// process is refused on every road; in the process a held lock is found by the device and inode
// of its lock file or of its project file. The project file's descriptor is closed at Unlock:
// unlock only after SQLite has closed the file (closing a descriptor drops the process's POSIX
// locks on it). The table has no lock of its own: the project service calls it one call at a time.
#pragma once

#include <QHash>
#include <QString>

namespace vlx::server {

class TVlxFileLocking {
 public:
  TVlxFileLocking() = default;
  TVlxFileLocking(const TVlxFileLocking&) = delete;
  TVlxFileLocking& operator=(const TVlxFileLocking&) = delete;
  // Releases every lock it holds.
  ~TVlxFileLocking();

  // True when the lock is taken now or was already held by this table; false when another holder
  // has it, the name is empty or holds a NUL, or the lock file cannot be made. Never raises. A
  // symbolic link, folder, special file or hard-linked file at the lock file's name is refused and
  // left untouched (nothing is followed, opened for writing, truncated or deleted); RefusalReason
  // then says so.
  bool Lock(const QString& aResourceName);
  // Why the last Lock refused when something other than a lock file stands at its name; empty
  // after any other outcome.
  const QString& RefusalReason() const { return FRefusal; }
  // Releases and deletes the lock file; an unknown name is ignored. Never raises.
  void Unlock(const QString& aResourceName);
  void UnlockAll();
  int Count() const { return int(FLockedResources.size()); }
  // True when this table holds the lock of the resource (under any spelling of its path).
  bool IsHeld(const QString& aResourceName) const;

  // aFileName with its extension replaced by ".lck" (appended when it has none).
  static QString LockFileName(const QString& aFileName);
  // The real path of an existing file; for a file still to be made, its real folder and name.
  static QString ResolvedPath(const QString& aFileName);

 private:
  struct TLock {
    int Handle = -1;
    quint64 Device = 0;
    quint64 Inode = 0;
    QString LockFile;
    int FileHandle = -1;  // the project file under flock, -1 while it does not exist
    quint64 FileDevice = 0;
    quint64 FileInode = 0;
  };
  QString FindHeld(const QString& aResolved) const;
  static int HoldProjectFile(const QString& aResolved, TLock& aLock);
  void Release(const QString& aKey);
  QHash<QString, TLock> FLockedResources;
  QString FRefusal;
};

// The one table of the library.
TVlxFileLocking& ProjectFileLocking();

}  // namespace vlx::server
