// Work done in the order it was posted, on one thread of its own, while the poster goes on.
//
// The thread starts with the first task and sleeps while there is nothing to do; the poster wakes
// it for a batch (so many tasks, or so much weight: the characters or bytes they carry), not for
// each task, and waits while too much weight is queued. Drain waits until every posted task ran:
// whatever the tasks wrote is the poster's to read from then on; the first exception a task raised
// since the last drain is raised again there. Only one thread posts and drains. A task that ran is
// destroyed on the posting thread, at its next post or drain: what it holds was mostly allocated
// there, and freed there it holds up no heap lock the poster waits on.
#pragma once

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace vlx::generation {

class TVlxOrderedQueue {
 public:
  TVlxOrderedQueue() = default;
  // Runs what is still queued, then ends the thread.
  ~TVlxOrderedQueue();
  TVlxOrderedQueue(const TVlxOrderedQueue&) = delete;
  TVlxOrderedQueue& operator=(const TVlxOrderedQueue&) = delete;

  void Post(std::function<void()> aTask, qsizetype aWeight);
  void Drain();

 private:
  struct TTask {
    std::function<void()> Run;
    qsizetype Weight = 0;
  };
  void Work();

  std::mutex FLock;
  std::condition_variable FWork;  // the thread waits for a batch
  std::condition_variable FDone;  // the poster waits for room or for the end of a drain
  std::deque<TTask> FQueue;
  std::deque<TTask> FRan;  // run, to be destroyed by the poster
  qsizetype FWeight = 0;  // of the tasks posted and not yet run
  bool FBusy = false;     // the thread runs tasks taken from the queue
  bool FAsleep = false;   // and not yet woken
  bool FDraining = false;
  bool FStop = false;
  std::exception_ptr FFailure;
  std::thread FThread;
};

}  // namespace vlx::generation
