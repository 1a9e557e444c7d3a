// The project lock across processes, and the file-kind, read-only, memory and digest routines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <functional>
#include <vector>

#include "server/locking/file_locking.h"
#include "server/svr_utils.h"
#include "tests/server/server_test_support.h"

namespace vlx::server::test {
namespace {

// A failed ASSERT returns from this helper only; the calling test is marked as failed but runs on.
// Opening with WriteOnly empties an existing file first.
void WriteFile(const QString& aName, const QByteArray& aBytes) {
  QFile file(aName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// A second server instance: a child process that takes the lock, reports, and waits to be killed.
class TLockHolder {
 public:
  explicit TLockHolder(const QString& aProject) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    FPid = ::fork();
    if (FPid == 0) {
      ::close(ready[0]);
      TVlxFileLocking locking;
      char answer = locking.Lock(aProject) ? 'L' : 'R';
      // Uses _exit so that the child runs no destructors or exit handlers copied from the test
      // process.
      if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
      // The child never returns into the test code; it keeps the lock until it is killed.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    // Waits until the child has answered. The parent has closed its own writing end, so if the
    // child dies early, or fork failed, read returns 0 and the answer becomes '?', which does not
    // count as locked.
    if (::read(ready[0], &FAnswer, 1) != 1) FAnswer = '?';
    ::close(ready[0]);
  }
  ~TLockHolder() { Kill(); }
  bool Locked() const { return FAnswer == 'L'; }
  void Kill() {
    // The guard matters: kill with a pid of -1 would signal every process the user may signal.
    // Waiting for the child ensures it has ended, and its descriptors are closed, before the test
    // goes on.
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
      // Makes a second call harmless, since the destructor calls Kill again after an explicit one.
      FPid = -1;
    }
  }

 private:
  pid_t FPid = -1;
  char FAnswer = '?';
};

TEST(FileLocking, LockFileName) {
  EXPECT_EQ(TVlxFileLocking::LockFileName("/p/Manual.vlx"), u"/p/Manual.lck");
  EXPECT_EQ(TVlxFileLocking::LockFileName("/p/Manual"), u"/p/Manual.lck");
  // Only a dot in the last part of the path starts an extension; the one in "p.d" belongs to the
  // folder.
  EXPECT_EQ(TVlxFileLocking::LockFileName("/p.d/Manual"), u"/p.d/Manual.lck");
  EXPECT_EQ(TVlxFileLocking::LockFileName("/p/a.b.vlx"), u"/p/a.b.lck");
}

TEST(FileLocking, SecondProcessIsRefusedUntilTheFirstLetsGo) {
  TTempFolder folder;
  const QString project = folder.File("Manual.vlx");
  TVlxFileLocking locking;
  ASSERT_TRUE(locking.Lock(project));
  EXPECT_TRUE(QFile::exists(folder.File("Manual.lck")));
  // The temporary holder is destroyed at the end of this statement, so its child is gone before
  // the next step.
  EXPECT_FALSE(TLockHolder(project).Locked());
  // Taking it again in the same process is fine.
  EXPECT_TRUE(locking.Lock(project));
  // Locks are not counted per call: two calls of Lock are undone by this single Unlock.
  locking.Unlock(project);
  EXPECT_FALSE(QFile::exists(folder.File("Manual.lck")));
  EXPECT_EQ(locking.Count(), 0);
  TLockHolder other(project);
  EXPECT_TRUE(other.Locked());
  EXPECT_FALSE(locking.Lock(project));
}

// SIGKILL gives the holder no chance to clean up, so this shows that the mere presence of a lock
// file does not mean that the project is held.
TEST(FileLocking, AKilledHolderLeavesNoLock) {
  TTempFolder folder;
  const QString project = folder.File("Manual.vlx");
  TLockHolder holder(project);
  ASSERT_TRUE(holder.Locked());
  TVlxFileLocking locking;
  EXPECT_FALSE(locking.Lock(project));
  holder.Kill();
  EXPECT_TRUE(QFile::exists(folder.File("Manual.lck")));  // left on disk, yet no longer held
  EXPECT_TRUE(locking.Lock(project));
}

TEST(FileLocking, SameFileThroughAnotherPath) {
  TTempFolder folder;
  ASSERT_TRUE(QDir(folder.Path()).mkdir("real"));
  ASSERT_TRUE(QFile::link(folder.File("real"), folder.File("link")));
  TVlxFileLocking locking;
  // The project file itself does not exist here; its folder is enough for the lock to be taken and
  // recognised through the other paths.
  ASSERT_TRUE(locking.Lock(folder.File("real/p.vlx")));
  EXPECT_TRUE(locking.Lock(folder.File("link/p.vlx")));
  EXPECT_TRUE(locking.Lock(folder.File("real/../real/p.vlx")));
  // Three spellings of one path make one entry, which any of them can release.
  EXPECT_EQ(locking.Count(), 1);
  locking.Unlock(folder.File("link/p.vlx"));
  EXPECT_EQ(locking.Count(), 0);
  EXPECT_FALSE(QFile::exists(folder.File("real/p.lck")));
}

TEST(FileLocking, LinksToTheFileMeetTheSameLock) {
  TTempFolder folder;
  const QString project = folder.File("p.vlx");
  WriteFile(project, "SQ");
  ASSERT_TRUE(QFile::link(project, folder.File("sym.vlx")));
  // QFile::link makes symbolic links, so the hard link needs the system call. It has no target to
  // follow: it is a second name of the same file, and resolving paths cannot reveal that.
  ASSERT_EQ(::link(project.toLocal8Bit().constData(), folder.File("hard.vlx").toLocal8Bit().constData()), 0);
  // Each of the three names is locked in turn and tried through all three. Their lock file names
  // differ (p.lck, sym.lck, hard.lck), so a lock tied to the given name alone would miss the
  // others.
  for (const char* held : {"p.vlx", "sym.vlx", "hard.vlx"}) {
    SCOPED_TRACE(held);
    TVlxFileLocking locking;
    ASSERT_TRUE(locking.Lock(folder.File(held)));
    for (const char* other : {"p.vlx", "sym.vlx", "hard.vlx"}) {
      EXPECT_FALSE(TLockHolder(folder.File(other)).Locked()) << other;
      EXPECT_TRUE(locking.IsHeld(folder.File(other))) << other;
    }
    EXPECT_TRUE(locking.Lock(folder.File("hard.vlx")));
    EXPECT_EQ(locking.Count(), 1);
    locking.Unlock(folder.File("sym.vlx"));
    EXPECT_EQ(locking.Count(), 0);
    // Unlocking through another name must free the project for other processes too, not just empty
    // the list in this one.
    EXPECT_TRUE(TLockHolder(folder.File("hard.vlx")).Locked());
  }
  // A lock taken before the file exists holds the file once it is there.
  TVlxFileLocking locking;
  const QString fresh = folder.File("fresh.vlx");
  ASSERT_TRUE(locking.Lock(fresh));
  WriteFile(fresh, "SQ");
  ASSERT_EQ(::link(fresh.toLocal8Bit().constData(), folder.File("fresh-link.vlx").toLocal8Bit().constData()), 0);
  // Locking again now that the file exists keeps the one hold. The hard link would have a lock
  // file of its own name, so the refusal below has to come from the project file itself.
  ASSERT_TRUE(locking.Lock(fresh));
  EXPECT_FALSE(TLockHolder(folder.File("fresh-link.vlx")).Locked());
}

TEST(FileLocking, OddNamesAndUnknownUnlocks) {
  TTempFolder folder;
  TVlxFileLocking locking;
  EXPECT_FALSE(locking.Lock(QString()));
  // As a C string this name would end at the null character and mean the file "a", so it must be
  // refused rather than cut short.
  EXPECT_FALSE(locking.Lock(folder.File(QStringLiteral("a") + QChar(0) + "b.vlx")));
  EXPECT_FALSE(locking.Lock(folder.File("no/such/folder/p.vlx")));
  // Releasing a name that was never locked, or releasing everything when nothing is held, changes
  // nothing.
  locking.Unlock(folder.File("never.vlx"));
  locking.UnlockAll();
  EXPECT_EQ(locking.Count(), 0);
  {
    TVlxFileLocking scoped;
    ASSERT_TRUE(scoped.Lock(folder.File("s.vlx")));
  }
  // The destructor releases what is still held and removes the lock file.
  EXPECT_FALSE(QFile::exists(folder.File("s.lck")));
}

// What stands at a name, as lstat sees it, and the bytes behind it.
struct TPlanted {
  mode_t Kind = 0;
  // Catches the case where the entry was removed and replaced by another of the same kind.
  ino_t Inode = 0;
  QByteArray Victim;
  bool operator==(const TPlanted&) const = default;
};

TPlanted Look(const QString& aName, const QString& aVictim) {
  struct stat st {};
  TPlanted seen;
  // lstat does not follow a symbolic link, so the link itself is recorded; stat would describe its
  // target. When nothing stands at the name, Kind and Inode stay 0.
  if (::lstat(QFile::encodeName(aName).constData(), &st) == 0) {
    seen.Kind = st.st_mode & S_IFMT;
    seen.Inode = st.st_ino;
  }
  QFile victim(aVictim);
  // The marker keeps a missing victim apart from an empty one, which matters for the dangling
  // link: its target must not be created.
  seen.Victim = victim.open(QIODevice::ReadOnly) ? victim.readAll() : QByteArray("<missing>");
  return seen;
}

TEST(FileLocking, SomethingElseAtTheLockFileNameIsRefusedAndLeftAsItIs) {
  struct TCase {
    const char* Name;
    const char* Kind;  // in the reason
    std::function<bool(const QString& aLock, const QString& aVictim)> Plant;
  };
  const auto encode = [](const QString& aName) { return QFile::encodeName(aName); };
  const std::vector<TCase> cases{
      {"symbolic link to a file", "a symbolic link",
       [](const QString& aLock, const QString& aVictim) { return QFile::link(aVictim, aLock); }},
      {"dangling symbolic link", "a symbolic link",
       [](const QString& aLock, const QString& aVictim) {
         // The victim is removed first, so that the link points at nothing.
         return QFile::remove(aVictim) && QFile::link(aVictim, aLock);
       }},
      {"folder", "a folder", [](const QString& aLock, const QString&) { return QDir().mkdir(aLock); }},
      {"fifo", "a special file",
       [&](const QString& aLock, const QString&) { return ::mkfifo(encode(aLock).constData(), 0600) == 0; }},
      {"hard link to a file", "hard links",
       [&](const QString& aLock, const QString& aVictim) {
         // By its kind this is an ordinary file; the link count is what gives it away. Writing to
         // it would change the victim's content.
         return ::link(encode(aVictim).constData(), encode(aLock).constData()) == 0;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder folder;
    const QString project = folder.File("p.vlx"), lock = folder.File("p.lck"), victim = folder.File("victim.txt");
    WriteFile(victim, "precious");
    ASSERT_TRUE(c.Plant(lock, victim));
    // Compared after the refused Lock and again after UnlockAll, since neither may delete, replace
    // or write through something the lock did not create.
    const TPlanted before = Look(lock, victim);
    TVlxFileLocking locking;
    EXPECT_FALSE(locking.Lock(project));
    EXPECT_TRUE(locking.RefusalReason().contains(QLatin1String(c.Kind))) << locking.RefusalReason().toStdString();
    EXPECT_TRUE(locking.RefusalReason().contains(lock)) << locking.RefusalReason().toStdString();
    EXPECT_EQ(locking.Count(), 0);
    EXPECT_TRUE(Look(lock, victim) == before);
    locking.UnlockAll();
    EXPECT_TRUE(Look(lock, victim) == before);
    // Once it is gone, the lock is taken as ever.
    ASSERT_EQ(::remove(encode(lock).constData()), 0);
    // A successful Lock also clears the reason left by the refusal.
    EXPECT_TRUE(locking.Lock(project));
    EXPECT_TRUE(locking.RefusalReason().isEmpty());
  }
}

TEST(FileKind, ByTheFirstTwoBytes) {
  TTempFolder folder;
  // Two bytes are enough, so "SQ" already counts as SQLite, while a lone "S" is too short and "sq"
  // fails on case. With a byte order mark in front, the first two bytes are EF BB and no longer
  // "<?", hence unknown.
  const QList<QPair<QByteArray, int>> cases{{"SQLite format 3", VlxFileKindSQLite},
                                            {"SQ", VlxFileKindSQLite},
                                            {"<?xml version", VlxFileKindXml},
                                            {"PK\x03\x04", VlxFileKindZip},
                                            {"", VlxFileKindUnknown},
                                            {"S", VlxFileKindUnknown},
                                            {"sq", VlxFileKindUnknown},
                                            {"\xEF\xBB\xBF<?", VlxFileKindUnknown}};
  for (const auto& [bytes, kind] : cases) {
    WriteFile(folder.File("f"), bytes);
    EXPECT_EQ(DetectProjectFileKind(folder.File("f")), kind) << bytes.toStdString();
  }
  EXPECT_EQ(DetectProjectFileKind(folder.File("missing")), VlxFileKindUnknown);
  EXPECT_EQ(DetectProjectFileKind(folder.Path()), VlxFileKindUnknown);
  MakeNewProject(folder.File("p.vlx"));
  EXPECT_EQ(DetectProjectFileKind(folder.File("p.vlx")), VlxFileKindSQLite);
}

TEST(FileKind, ReadOnlyByModeBits) {
  TTempFolder folder;
  const QString file = folder.File("p.vlx");
  EXPECT_FALSE(IsProjectFileReadOnly(file));
  WriteFile(file, "SQ");
  EXPECT_FALSE(IsProjectFileReadOnly(file));
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // Root may write regardless of the mode, so the answer has to come from the permission bits and
  // not from trying to write.
  EXPECT_TRUE(IsProjectFileReadOnly(file));  // also when the tests run as root
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_FALSE(IsProjectFileReadOnly(file));
  EXPECT_FALSE(IsProjectFileUnreadable(file));
  // A missing file is not reported as unreadable, so the two cases can be told apart.
  EXPECT_FALSE(IsProjectFileUnreadable(folder.File("missing.vlx")));
}

TEST(FileKind, AFileAnotherUserMayNotReadIsUnreadable) {
  TTempFolder folder;
  const QString file = folder.File("p.vlx");
  WriteFile(file, "SQ");
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
  if (::geteuid() != 0) {
    EXPECT_TRUE(IsProjectFileUnreadable(file));
    return;
  }
  // Root reads everything: ask as another user.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, because the process loses the right to do so once it has given
    // up root. Exit code 2 means the switch failed, 1 that the file was found readable, and 0 the
    // expected answer.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(IsProjectFileUnreadable(file) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServerUtils, DigestAndMemory) {
  QBuffer empty;
  empty.open(QIODevice::ReadOnly);
  EXPECT_EQ(StreamMD5Hex(empty), u"d41d8cd98f00b204e9800998ecf8427e");
  QByteArray abc("abc");
  QBuffer buffer(&abc);
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(3);  // the digest covers the whole stream, wherever it stands
  EXPECT_EQ(StreamMD5Hex(buffer), u"900150983cd24fb0d6963f7d28e17f72");

  const quint32 before = GetMemoryManagerUsage();
  // 8 << 20 is 8,388,608 bytes. The reported usage must grow by at least that much while the block
  // is alive.
  std::vector<char> block(8 << 20, 'x');
  EXPECT_GE(GetMemoryManagerUsage() - before, quint32(8 << 20));
  EXPECT_GT(GetPageFileUsage(), 0u);
}

}  // namespace
}  // namespace vlx::server::test
