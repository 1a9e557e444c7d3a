#include "generation/thread_heap_p.h"

#include <array>
#include <cstdlib>

namespace vlx::generation {

namespace {
// Below the size from which blocks are mapped on their own, so they come from the thread's heap.
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kBlocks = 128;  // 8 MB
}  // namespace

void GrowThreadHeap() {
  std::array<void*, kBlocks> blocks{};
  for (void*& block : blocks) block = std::malloc(kBlock);
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

}  // namespace vlx::generation
