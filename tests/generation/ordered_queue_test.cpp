// The ordered queue of the generators' background work: order, drains, failures, the end.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "generation/ordered_queue_p.h"

namespace vlx::generation {
namespace {

TEST(OrderedQueueTest, TasksRunInTheirOrderOnAThreadOfTheirOwnAndADrainShowsAllOfThem) {
  // Fewer tasks than a wake-up's batch run at the drain; more run on the way; a weight over the
  // queue's bound makes the poster wait for room.
  struct TCase {
    int Tasks;
    qsizetype Weight;
  };
  for (const TCase c : {TCase{3, 1}, TCase{1000, 1}, TCase{4, 40 * 1024 * 1024}}) {
    SCOPED_TRACE(c.Tasks);
    TVlxOrderedQueue queue;
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < c.Tasks; ++i)
      queue.Post(
          [&seen, &threads, i] {
            seen.push_back(i);
            threads.push_back(std::this_thread::get_id());
          },
          c.Weight);
    queue.Drain();
    ASSERT_EQ(int(seen.size()), c.Tasks);
    for (int i = 0; i < c.Tasks; ++i) EXPECT_EQ(seen[std::size_t(i)], i);
    for (const std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id());
    // The queue goes on after a drain.
    queue.Post([&seen] { seen.push_back(-1); }, 1);
    queue.Drain();
    EXPECT_EQ(seen.back(), -1);
  }
}

TEST(OrderedQueueTest, TheFirstFailureIsRaisedByTheNextDrainOnceAndLaterTasksStillRun) {
  TVlxOrderedQueue queue;
  queue.Drain();  // nothing posted yet
  int after = 0;
  queue.Post([] { throw std::runtime_error("first"); }, 1);
  queue.Post([] { throw std::runtime_error("second"); }, 1);
  queue.Post([&after] { ++after; }, 1);
  try {
    queue.Drain();
    ADD_FAILURE() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "first");
  }
  EXPECT_EQ(after, 1);
  EXPECT_NO_THROW(queue.Drain());
}

TEST(OrderedQueueTest, WhatATaskHoldsIsFreedOnThePostersThread) {
  // Each task holds a probe it alone keeps; the probe notes the thread that frees it.
  struct TProbe {
    TProbe(std::mutex* aLock, std::vector<std::thread::id>* aFreed) : Lock(aLock), Freed(aFreed) {}
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;
    std::mutex* Lock;
    std::vector<std::thread::id>* Freed;
    ~TProbe() {
      const std::lock_guard<std::mutex> guard(*Lock);
      Freed->push_back(std::this_thread::get_id());
    }
  };
  std::mutex lock;
  std::vector<std::thread::id> freed;
  int ran = 0;
  {
    TVlxOrderedQueue queue;
    // Past a wake-up's batch, so that tasks run while others are posted; then a drain; then the end.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 200; ++i)
        queue.Post([probe = std::make_shared<TProbe>(&lock, &freed), &ran] { ++ran; }, 1);
      if (round == 0) queue.Drain();
    }
  }
  EXPECT_EQ(ran, 400);
  ASSERT_EQ(freed.size(), 400u);
  for (const std::thread::id id : freed) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OrderedQueueTest, WhatIsQueuedRunsBeforeTheQueueGoes) {
  int ran = 0;
  {
    TVlxOrderedQueue queue;
    for (int i = 0; i < 5; ++i) queue.Post([&ran] { ++ran; }, 1);
  }
  EXPECT_EQ(ran, 5);
}

}  // namespace
}  // namespace vlx::generation
