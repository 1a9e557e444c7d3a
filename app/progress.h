// How a long job of a controller shows how far it is and hears a request to stop; each job's view
// interface derives from it (build_job.h, import_job.h).
#pragma once

#include <QString>

namespace vlx::app {

class IVlxProgress {
 public:
  virtual ~IVlxProgress() = default;
  // aDone of the aTotal items of aPhase are done.
  virtual void Progress(const QString& aPhase, int aDone, int aTotal) = 0;
  // True once the user asked to stop: the job starts no further step.
  virtual bool CancelRequested() const { return false; }
};

}  // namespace vlx::app
