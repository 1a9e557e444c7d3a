// Memory for large blocks of cells and message bytes.
//
// A block of LargeBlockBytes or more is mapped on its own, aligned to 2 MiB and offered to the
// kernel's transparent huge pages: filling a table of many thousand rows then costs a few page
// faults instead of one per 4 KiB page. Smaller blocks come from the usual heap.
#pragma once

#include <cstddef>
#include <new>

namespace vlx::dataset {

inline constexpr std::size_t LargeBlockBytes = std::size_t(2) << 20;

// aBytes of uninitialised memory, aligned for any type; raises std::bad_alloc.
void* AllocateBlock(std::size_t aBytes);
// Frees a block of AllocateBlock with the same byte count.
void FreeBlock(void* aBlock, std::size_t aBytes) noexcept;

// An allocator over AllocateBlock, for the vectors that hold a table's cells.
template <class T>
struct TLargeBlockAllocator {
  using value_type = T;
  TLargeBlockAllocator() noexcept = default;
  template <class U>
  TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t aCount) {
    if (aCount > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateBlock(aCount * sizeof(T)));
  }
  void deallocate(T* aBlock, std::size_t aCount) noexcept { FreeBlock(aBlock, aCount * sizeof(T)); }
  template <class U>
  bool operator==(const TLargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vlx::dataset
