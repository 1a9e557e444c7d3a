#include "platform/dataset/largeblocks.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/rtl/sanitizer.h"

#if defined(VLX_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace vlx::dataset {

namespace {

#if defined(__linux__)
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t MappedBytes(std::size_t aBytes) { return (aBytes + HugePage - 1) & ~(HugePage - 1); }
#endif

}  // namespace

void* AllocateBlock(std::size_t aBytes) {
#if defined(__linux__)
  if (aBytes >= LargeBlockBytes) {
    const std::size_t size = MappedBytes(aBytes);
    if (size < aBytes) throw std::bad_alloc();
    // One huge page more than needed, so that an aligned start is inside; the rest goes back.
    const std::size_t span = size + HugePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (base + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    if (start > base) munmap(mapped, start - base);
    const std::size_t tail = base + span - (start + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(start + size), tail);
    void* block = reinterpret_cast<void*>(start);
    madvise(block, size, MADV_HUGEPAGE);  // advice only: without huge pages the block still works
#if defined(VLX_ASAN)
    __lsan_register_root_region(block, size);  // the leak check looks for the texts cells hold here
#endif
    return block;
  }
#endif
  if (void* block = std::malloc(aBytes == 0 ? 1 : aBytes)) return block;
  throw std::bad_alloc();
}

void FreeBlock(void* aBlock, std::size_t aBytes) noexcept {
  if (!aBlock) return;
#if defined(__linux__)
  if (aBytes >= LargeBlockBytes) {
#if defined(VLX_ASAN)
    __lsan_unregister_root_region(aBlock, MappedBytes(aBytes));
#endif
    munmap(aBlock, MappedBytes(aBytes));
    return;
  }
#endif
  std::free(aBlock);
}

}  // namespace vlx::dataset
