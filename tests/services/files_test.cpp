/*
 * Runs the file service against real files and folders: listing by masks, inspecting a folder, and
 * the asynchronous inspection with its choice of callback thread. The checks also cover side
 * effects, as testing whether a folder is writable must leave nothing behind in it. The
 * asynchronous test waits with time limits, so a callback that never comes makes it fail instead
 * of hang.
 */
#include "services/files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>

#include "services_env.h"

namespace vlx::services {
namespace {

class FilesTest : public testing::ServicesTest {
 protected:
  // Directory listings come in no promised order, so both sides of a comparison are sorted.
  QStringList Sorted(QStringList aList) {
    aList.sort();
    return aList;
  }
  TVlxCliServiceFiles FFiles;
};

TEST_F(FilesTest, ListsFilesByMasksIgnoringLetterCase) {
  const QString page = Touch(QStringLiteral("site/INDEX.HTM"));
  const QString other = Touch(QStringLiteral("site/b.html"));
  Touch(QStringLiteral("site/notes.txt"));
  const QString deep = Touch(QStringLiteral("site/sub/deep.htm"));
  // A mask has to cover the whole name, so "*.htm" must not pick up this file, nor b.html.
  Touch(QStringLiteral("site/sub/x.htm.bak"));
  const QString site = FDir.path() + QStringLiteral("/site");
  EXPECT_EQ(Sorted(FFiles.Directory_GetFiles(site, QStringLiteral("*.htm;*.html"), false)), Sorted({page, other}));
  EXPECT_EQ(Sorted(FFiles.Directory_GetFiles(site + u'/', QStringLiteral("*.htm"), true)), Sorted({page, deep}));
  // An empty mask matches nothing rather than everything.
  EXPECT_TRUE(FFiles.Directory_GetFiles(site, QString(), true).isEmpty());
  EXPECT_THROW(FFiles.Directory_GetFiles(site + QStringLiteral("/none"), QStringLiteral("*"), false),
               EDirectoryNotFoundException);
  // A path to an existing file counts as a missing folder.
  EXPECT_THROW(FFiles.Directory_GetFiles(page, QStringLiteral("*"), false), EDirectoryNotFoundException);
}

TEST_F(FilesTest, InspectsAFolder) {
  const TVlxDirectoryInfo missing = FFiles.GetDirectoryInfo(FDir.path() + QStringLiteral("/none"), true);
  EXPECT_FALSE(missing.Exists);
  EXPECT_FALSE(missing.IsEmpty);
  EXPECT_EQ(missing.Attributes, 0u);
  EXPECT_FALSE(missing.IsWritable);
  EXPECT_EQ(missing.Error, QString());

  QDir().mkpath(FDir.path() + QStringLiteral("/empty"));
  const TVlxDirectoryInfo empty = FFiles.GetDirectoryInfo(FDir.path() + QStringLiteral("/empty"), true);
  EXPECT_TRUE(empty.Exists);
  EXPECT_TRUE(empty.IsEmpty);
  EXPECT_TRUE(empty.Attributes & faDirectory);
  EXPECT_TRUE(empty.IsWritable);
  // The writability test must not leave a trial file, not even a hidden one.
  EXPECT_TRUE(
      QDir(FDir.path() + QStringLiteral("/empty")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  Touch(QStringLiteral("full/.hidden"));
  const TVlxDirectoryInfo full = FFiles.GetDirectoryInfo(FDir.path() + QStringLiteral("/full"), false);
  EXPECT_FALSE(full.IsEmpty);
  EXPECT_FALSE(full.IsWritable);  // not asked for
}

TEST_F(FilesTest, WritabilityIsWhatTheProcessCanReallyDo) {
  const QString locked = FDir.path() + QStringLiteral("/locked");
  QDir().mkpath(locked);
  // The owner keeps read and enter rights but loses write, which is what faReadOnly is expected to
  // reflect.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  const TVlxDirectoryInfo info = FFiles.GetDirectoryInfo(locked, true);
  EXPECT_TRUE(info.Attributes & faReadOnly);
  // Root may create files in a folder without write permission; everybody else may not.
  EXPECT_EQ(info.IsWritable, ::geteuid() == 0);
  EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A read-only file system refuses even root.
  if (QFileInfo(QStringLiteral("/proc/1")).isDir()) {
    EXPECT_FALSE(TVlxCliServiceFiles::IsDirectoryWritable(QStringLiteral("/proc/1")));
  }
}

TEST_F(FilesTest, TheAsyncFormReportsOnTheMainThreadAfterTheCallReturned) {
  FFiles.GetDirectoryInfo_Async(FDir.path(), QStringLiteral("none"), true, {}, true);  // no callback: nothing

  std::atomic<int> calls = 0;
  QThread* thread = nullptr;
  QString id;
  TVlxDirectoryInfo result;
  FFiles.GetDirectoryInfo_Async(
      FDir.path(), QStringLiteral("job-1"), true,
      [&](const QString& aId, const TVlxDirectoryInfo& aInfo) {
        thread = QThread::currentThread();
        id = aId;
        result = aInfo;
        ++calls;
      },
      true);
  EXPECT_EQ(calls, 0);  // the main thread has not run its queue yet
  QElapsedTimer timer;
  // The callback is queued for the main thread, so the loop has to process events for it to run,
  // for at most five seconds.
  timer.start();
  while (calls == 0 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(thread, QCoreApplication::instance()->thread());
  EXPECT_EQ(id, QStringLiteral("job-1"));
  EXPECT_TRUE(result.Exists);
  EXPECT_TRUE(result.IsWritable);

  // This callback runs on the worker thread while the test thread polls, so the flags are atomic.
  std::atomic<bool> onWorker = false;
  std::atomic<bool> done = false;
  FFiles.GetDirectoryInfo_Async(
      FDir.path(), QStringLiteral("job-2"), false,
      [&](const QString&, const TVlxDirectoryInfo&) {
        onWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        done = true;
        // An exception leaving a thread would end the process, so the service has to catch it.
        throw std::runtime_error("a failing callback goes no further");
      },
      false);
  // Waiting for done alone is not enough: it is set before the throw, while the inspection is
  // still counted as running and the callback still uses locals of this test.
  timer.restart();
  while ((!done || TVlxCliServiceFiles::RunningInspections() > 0) && timer.elapsed() < 5000) QThread::msleep(5);
  EXPECT_TRUE(onWorker);
  EXPECT_EQ(TVlxCliServiceFiles::RunningInspections(), 0);
}

}  // namespace
}  // namespace vlx::services
