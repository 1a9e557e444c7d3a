// The stack bounds a run checks its depth against: the main thread's are worked out without
// glibc's walk over the process's mappings, and must be the very bounds glibc gives.
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "platform/pascal/runtime.h"

using namespace vlx::pascal;

namespace {

TStackBounds GlibcBounds() {
  pthread_attr_t attr;
  void* addr = nullptr;
  size_t size = 0;
  EXPECT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  return {static_cast<const char*>(addr), size};
}

void ExpectGlibcBounds(const char* aThread) {
  const TStackBounds ours = ThreadStackBounds();
  const TStackBounds glibc = GlibcBounds();
  EXPECT_EQ(static_cast<const void*>(ours.FLow), static_cast<const void*>(glibc.FLow)) << aThread;
  EXPECT_EQ(ours.FSize, glibc.FSize) << aThread;
  const char here = 0;
  EXPECT_TRUE(&here > ours.FLow && &here < ours.FLow + ours.FSize) << aThread;
  // Asked again, the thread gets the same.
  EXPECT_EQ(static_cast<const void*>(ThreadStackBounds().FLow), static_cast<const void*>(ours.FLow)) << aThread;
}

TEST(PascalStack, BoundsOfTheMainThreadAndOfAnotherAreGlibcs) {
  ExpectGlibcBounds("main thread");
  std::thread other([] { ExpectGlibcBounds("another thread"); });
  other.join();
}

}  // namespace
