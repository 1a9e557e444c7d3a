#include "generation/ordered_queue_p.h"

#include "generation/thread_heap_p.h"

namespace vlx::generation {

namespace {
// The thread is woken when this much is queued (or on a drain): not once per small task.
constexpr int kWakeTasks = 32;
constexpr qsizetype kWakeWeight = 256 * 1024;
// The poster waits while this much is queued.
constexpr qsizetype kMaxWeight = 64 * 1024 * 1024;
}  // namespace

TVlxOrderedQueue::~TVlxOrderedQueue() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FStop = true;
  }
  FWork.notify_one();
  if (FThread.joinable()) FThread.join();
}

void TVlxOrderedQueue::Post(std::function<void()> aTask, qsizetype aWeight) {
  bool wake = false;
  std::deque<TTask> ran;
  {
    std::unique_lock<std::mutex> held(FLock);
    if (!FThread.joinable()) FThread = std::thread([this] { Work(); });
    if (FWeight > 0 && FWeight + aWeight > kMaxWeight) {
      FAsleep = false;
      FWork.notify_one();
      FDone.wait(held, [this, aWeight] { return FWeight == 0 || FWeight + aWeight <= kMaxWeight; });
    }
    ran.swap(FRan);
    FQueue.push_back(TTask{std::move(aTask), aWeight});
    FWeight += aWeight;
    wake = FAsleep && (int(FQueue.size()) >= kWakeTasks || FWeight >= kWakeWeight);
    // Once per sleep.
    if (wake) FAsleep = false;
  }
  if (wake) FWork.notify_one();
}

void TVlxOrderedQueue::Drain() {
  std::deque<TTask> ran;
  std::unique_lock<std::mutex> held(FLock);
  if (!FThread.joinable()) return;
  FDraining = true;
  FWork.notify_one();
  FDone.wait(held, [this] { return FQueue.empty() && !FBusy; });
  FDraining = false;
  // Destroyed once the lock is let go.
  ran.swap(FRan);
  if (const std::exception_ptr failure = std::exchange(FFailure, nullptr)) std::rethrow_exception(failure);
}

void TVlxOrderedQueue::Work() {
  GrowThreadHeap();
  std::unique_lock<std::mutex> held(FLock);
  for (;;) {
    if (FQueue.empty()) {
      FBusy = false;
      FDone.notify_all();
      if (FStop) return;
      FAsleep = true;
      // Woken for a batch, a drain or the end; not by a stray wake-up.
      FWork.wait(held, [this] { return (!FQueue.empty() && (!FAsleep || FDraining)) || FStop; });
      FAsleep = false;
      continue;
    }
    std::deque<TTask> taken;
    taken.swap(FQueue);
    FBusy = true;
    held.unlock();
    qsizetype done = 0;
    std::exception_ptr failure;
    for (TTask& task : taken) {
      try {
        task.Run();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      done += task.Weight;
    }
    held.lock();
    if (FRan.empty()) FRan.swap(taken);
    else
      for (TTask& task : taken) FRan.push_back(std::move(task));
    if (failure && !FFailure) FFailure = failure;
    FWeight -= done;
    FDone.notify_all();
  }
}

}  // namespace vlx::generation
