/*
 * Lists files by walking folders and inspects single folders, on the calling thread or on a
 * detached worker. Both ways of inspecting end in InspectDirectory, which turns a standard
 * exception into the Error text. A shared atomic count tells when the workers have finished, as
 * the threads themselves cannot be joined.
 */
#include "services/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>
#include <thread>

#include "platform/rtl/ids.h"
#include "platform/rtl/log_categories.h"
#include "shared/utils/vlx_paths.h"

namespace vlx::services {

namespace {

// aVisited holds the canonical paths of the folders now being walked, not of all seen: each is
// taken out again at the end. With /a/b/up linking to /a, the link resolves to /a, which is still
// in the set, and the walk turns back. Two sibling links to one outside folder are both listed,
// each under its own path.
void CollectFiles(const QString& aFolder, const QStringList& aMasks, bool aRecursive, QStringList& aResult,
                  QSet<QString>& aVisited) {
  const QString canonical = QFileInfo(aFolder).canonicalFilePath();
  if (aVisited.contains(canonical)) return;  // a folder link back into the tree
  aVisited.insert(canonical);
  const QFileInfoList entries =
      QDir(aFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      if (aRecursive) CollectFiles(entry.filePath(), aMasks, aRecursive, aResult, aVisited);
      continue;
    }
    for (const QString& mask : aMasks) {
      if (MatchesMask(entry.fileName(), mask)) {
        aResult << IncludeTrailingPathDelimiter(aFolder) + entry.fileName();
        // One match is enough: with "*.htm;a*" the file a.htm is listed once.
        break;
      }
    }
  }
  aVisited.remove(canonical);
}

}  // namespace

QStringList TVlxCliServiceFiles::Directory_GetFiles(const QString& Path, const QString& Masks, bool doRecursive) {
  if (Path.isEmpty() || !QFileInfo(Path).isDir())
    throw EDirectoryNotFoundException(QStringLiteral("The specified path was not found"));
  QStringList result;
  const QStringList masks = Masks.split(u';', Qt::SkipEmptyParts);
  // Masks such as "" or ";" hold no mask and give an empty list, but only after the folder has
  // been checked.
  if (masks.isEmpty()) return result;
  QSet<QString> visited;
  CollectFiles(ExcludeTrailingPathDelimiter(Path), masks, doRecursive, result, visited);
  return result;
}

bool TVlxCliServiceFiles::IsDirectoryWritable(const QString& aDirectory) {
  const QString name = IncludeTrailingPathDelimiter(aDirectory) + rtl::CreateNewId();
  const QByteArray path = QFile::encodeName(name);
  // O_EXCL makes the call fail rather than open a file that already exists, so the unlink below
  // removes only what was created here.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::unlink(path.constData());
  ::close(fd);
  return true;
}

TVlxDirectoryInfo TVlxCliServiceFiles::InspectDirectory(const QString& aDirectory, bool doCheckIfWritable) {
  TVlxDirectoryInfo info;
  try {
    const QFileInfo folder(aDirectory);
    info.Exists = !aDirectory.isEmpty() && folder.isDir();
    if (info.Exists) {
      info.Attributes = faDirectory;
      // Taken from the mode bits alone, unlike IsWritable, so the two may differ. A folder ".x" of
      // mode 0555 gets 0x10 | 0x01 | 0x02 = 0x13.
      if (!(folder.permissions() & QFileDevice::WriteOwner)) info.Attributes |= faReadOnly;
      if (folder.fileName().startsWith(u'.')) info.Attributes |= faHidden;
      if (folder.isSymLink()) info.Attributes |= faSymLink;
      info.IsEmpty = QDir(aDirectory).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      if (doCheckIfWritable) info.IsWritable = IsDirectoryWritable(aDirectory);
    }
  } catch (const std::exception& e) {
    // Fields filled in before the failure keep their values.
    info.Error = rtl::ExceptionMessage(e);
  }
  return info;
}

TVlxDirectoryInfo TVlxCliServiceFiles::GetDirectoryInfo(const QString& aDirectory, bool doCheckIfWritable) {
  return InspectDirectory(aDirectory, doCheckIfWritable);
}

void TVlxCliServiceFiles::GetDirectoryInfo_Async(const QString& aDirectory, const QString& aId, bool doCheckIfWritable,
                                                 const TVlxGetDirectoryInfoCallback& aCallBack, bool doSynchronize) {
  if (!aCallBack) return;
  struct TJob {
    QString Directory, Id;
    bool CheckIfWritable, Synchronize;
    TVlxGetDirectoryInfoCallback CallBack;
  };
  auto job = std::make_unique<TJob>(TJob{aDirectory, aId, doCheckIfWritable, doSynchronize, aCallBack});
  // Counted before the thread starts, so a caller that looks right after this method returns does
  // not see 0 too early.
  ++RunningInspectionCount();
  std::thread([job = std::move(job)]() mutable {
    {
      const TVlxDirectoryInfo info = InspectDirectory(job->Directory, job->CheckIfWritable);
      // A failing callback must not end the process from a thread nobody waits for.
      auto call = [&]() {
        try {
          job->CallBack(job->Id, info);
        } catch (const std::exception& e) {
          qCWarning(rtl::lcServices, "Directory inspection callback failed: %s", e.what());
        }
      };
      QCoreApplication* app = QCoreApplication::instance();
      // The lambda refers to locals of this thread, so the call has to block until it has run. The
      // main thread must keep processing events meanwhile: if it only sleeps until the count is 0,
      // both wait forever.
      if (job->Synchronize && app) QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
      else call();
      job.reset();
    }
    --RunningInspectionCount();  // nothing of the job is left once the count drops
  }).detach();
}

std::atomic<int>& TVlxCliServiceFiles::RunningInspectionCount() {
  static std::atomic<int> count{0};
  return count;
}

int TVlxCliServiceFiles::RunningInspections() { return RunningInspectionCount().load(); }

}  // namespace vlx::services
