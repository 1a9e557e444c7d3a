#include "platform/dataset/largeblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rtl/sanitizer.h"

#if defined(VLX_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

using namespace vlx::dataset;

// Every byte of a block is the caller's, around the size where blocks leave the heap, and a
// large block starts on a 2 MiB boundary so that the kernel can give it huge pages.
TEST(LargeBlocks, EveryByteIsUsableAndLargeBlocksAreAligned) {
  const std::size_t sizes[] = {
      0, 1, LargeBlockBytes - 1, LargeBlockBytes, LargeBlockBytes + 1, 3 * LargeBlockBytes + 4095, 5 * LargeBlockBytes};
  std::vector<std::pair<char*, std::size_t>> blocks;
  for (std::size_t size : sizes) {
    char* b = static_cast<char*>(AllocateBlock(size));
    ASSERT_NE(b, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u) << size;
#if defined(__linux__)
    if (size >= LargeBlockBytes) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % (std::uintptr_t(2) << 20), 0u);
#endif
    if (size > 0) {
      std::memset(b, 0x5A, size);
      b[0] = 1;
      b[size - 1] = 2;
    }
    blocks.emplace_back(b, size);
  }
  // Blocks do not overlap: each still holds what was written into it.
  for (auto [b, size] : blocks) {
    if (size > 0) {
      EXPECT_EQ(b[0], size == 1 ? 2 : 1) << size;
      EXPECT_EQ(b[size - 1], 2) << size;
      if (size > 2) EXPECT_EQ(b[size / 2], 0x5A) << size;
    }
    FreeBlock(b, size);
  }
  FreeBlock(nullptr, LargeBlockBytes);
}

#if defined(VLX_ASAN)
namespace {
// Out of line, so that no pointer is left in the test's own frame.
[[gnu::noinline]] void FillWithHeapPointers(int** aBlock) {
  for (int i = 0; i < 64; ++i) aBlock[i * 4099] = new int(i);
}
[[gnu::noinline]] void FreeHeapPointers(int** aBlock) {
  for (int i = 0; i < 64; ++i) delete aBlock[i * 4099];
}
}  // namespace

// Heap memory that only a large block points to is still reachable for the leak check: a table
// alive at the check must not have its texts reported as leaks.
TEST(LargeBlocks, WhatOnlyALargeBlockHoldsIsNoLeak) {
  auto** block = static_cast<int**>(AllocateBlock(LargeBlockBytes));
  FillWithHeapPointers(block);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  FreeHeapPointers(block);
  FreeBlock(block, LargeBlockBytes);
}
#endif
