// The files service: lists the files of a folder that match masks, and inspects a folder (exists,
// empty, attributes, writable) at once or on a short-lived worker thread. Singleton, no state.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "platform/rtl/exception.h"
#include "shared/vlx_service.h"

namespace vlx::services {

VLX_DECLARE_EXCEPTION(EDirectoryNotFoundException, rtl::Exception)

// File attribute bits, with the run-time library's values.
using TVlxFileAttributes = quint32;
enum : TVlxFileAttributes { faReadOnly = 0x01, faHidden = 0x02, faDirectory = 0x10, faSymLink = 0x400 };

struct TVlxDirectoryInfo {
  bool Exists = false;
  bool IsEmpty = false;               // set only when the folder exists
  TVlxFileAttributes Attributes = 0;  // set only when the folder exists
  bool IsWritable = false;            // set only when it exists and the test was asked for
  QString Error;                      // the message of a failure met while inspecting
};

using TVlxGetDirectoryInfoCallback = std::function<void(const QString& aId, const TVlxDirectoryInfo& aInfo)>;

class IVlxCliServiceFiles : public virtual IVlxService {
 public:
  // Full paths of the files of aPath (and of all its sub-folders with doRecursive) whose names
  // match one of the ";"-separated masks ("*" and "?", letter case ignored), in listing order.
  // Raises EDirectoryNotFoundException when the folder does not exist.
  virtual QStringList Directory_GetFiles(const QString& Path, const QString& Masks, bool doRecursive) = 0;
  // Never raises: a failure is reported in Error. The writability test creates and removes a file
  // of a new unique name, so it answers what the process can really do (also as root, also on a
  // read-only file system).
  virtual TVlxDirectoryInfo GetDirectoryInfo(const QString& aDirectory, bool doCheckIfWritable) = 0;
  // Inspects on a new worker thread and then calls aCallBack(aId, info): on the main thread (the
  // worker waits for it) with doSynchronize when a QCoreApplication exists, else on the worker.
  // Nothing happens without a callback. Returns at once. A callback's exception is reported as a
  // warning and goes no further.
  virtual void GetDirectoryInfo_Async(const QString& aDirectory, const QString& aId, bool doCheckIfWritable,
                                      const TVlxGetDirectoryInfoCallback& aCallBack, bool doSynchronize) = 0;
};

class TVlxCliServiceFiles : public TVlxService, public IVlxCliServiceFiles {
  VLX_CLASS_NAME(TVlxCliServiceFiles)
 public:
  QStringList Directory_GetFiles(const QString& Path, const QString& Masks, bool doRecursive) override;
  TVlxDirectoryInfo GetDirectoryInfo(const QString& aDirectory, bool doCheckIfWritable) override;
  void GetDirectoryInfo_Async(const QString& aDirectory, const QString& aId, bool doCheckIfWritable,
                              const TVlxGetDirectoryInfoCallback& aCallBack, bool doSynchronize) override;
  // Inspections whose worker thread has not ended yet (a test waits for 0 before it ends).
  static int RunningInspections();

  // The inspection both forms share.
  static TVlxDirectoryInfo InspectDirectory(const QString& aDirectory, bool doCheckIfWritable);
  // Creates and removes a uniquely named file in the folder; false when it cannot be created.
  static bool IsDirectoryWritable(const QString& aDirectory);

 private:
  static std::atomic<int>& RunningInspectionCount();
};

}  // namespace vlx::services
