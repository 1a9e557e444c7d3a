/*
 * Gives a parser its memory through allocator callbacks and takes it back in one go when the arena
 * dies. Small requests are rounded up to a size class and cut from the current chunk, or taken
 * from that class's free list when reuse is on. Big ones are separate heap blocks in a doubly
 * linked list. A tag in the 8 bytes before each block tells freeing which kind it has.
 */
#include "platform/htmlview/gumbo_arena.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/rtl/sanitizer.h"

#if defined(VLX_ASAN)
#include <sanitizer/asan_interface.h>
#define VLX_ARENA_UNCHECKED __attribute__((no_sanitize("address")))
#else
#define ASAN_POISON_MEMORY_REGION(aAddress, aSize) ((void)(aAddress), (void)(aSize))
#define ASAN_UNPOISON_MEMORY_REGION(aAddress, aSize) ((void)(aAddress), (void)(aSize))
#define VLX_ARENA_UNCHECKED
#endif

namespace vlx::htmlview {

namespace {

// A small block: 16 bytes of header (its class in the last 8), then the caller's bytes; blocks
// stay 16-aligned.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kChunk = 64 * 1024;
// No class number can equal this, since classes run from 0 to 34.
constexpr std::uint64_t kLargeTag = ~std::uint64_t{0};
constexpr std::size_t kSmallest = 32;
// Blocks, header included, of 32 to 512 bytes in steps of 16, then of these sizes.
constexpr std::size_t kFine = 512;
// Gives 31 classes; the 4 coarse ones bring them to 35, the length of the free-list array.
constexpr std::size_t kFineClasses = (kFine - kSmallest) / 16 + 1;
constexpr std::array<std::size_t, 4> kCoarse = {768, 1024, 1536, 2048};

constexpr std::size_t BlockBytes(std::size_t aClass) {
  return aClass < kFineClasses ? kSmallest + 16 * aClass : kCoarse[aClass - kFineClasses];
}

// Rounds up: 33 bytes go to class 1, of 48 bytes, and 513 bytes to the class of 768. The size must
// not be above 2048, or the search would run past the array; Allocate sees to that.
std::size_t ClassOf(std::size_t aBytes) {
  if (aBytes <= kFine) return aBytes <= kSmallest ? 0 : (aBytes - kSmallest + 15) / 16;
  std::size_t klass = kFineClasses;
  while (kCoarse[klass - kFineClasses] < aBytes) ++klass;
  return klass;
}

// Headers are poisoned in a sanitizer build: only these touch them.
VLX_ARENA_UNCHECKED std::uint64_t TagOf(const void* aBlock) {
  return *reinterpret_cast<const std::uint64_t*>(static_cast<const char*>(aBlock) - 8);
}

VLX_ARENA_UNCHECKED void SetTag(void* aBlock, std::uint64_t aTag) {
  *reinterpret_cast<std::uint64_t*>(static_cast<char*>(aBlock) - 8) = aTag;
}

// A freed block's first bytes link it to the next free block of its class.
VLX_ARENA_UNCHECKED void* FreeLinkOf(void* aBlock) { return *static_cast<void**>(aBlock); }
VLX_ARENA_UNCHECKED void SetFreeLink(void* aBlock, void* aNext) { *static_cast<void**>(aBlock) = aNext; }

// Links to the previous and next large blocks, 8 bytes unused, the tag.
constexpr std::size_t kLargeHeader = 32;

VLX_ARENA_UNCHECKED void Link(void* aHeader, void* aPrev, void* aNext) {
  auto** p = static_cast<void**>(aHeader);
  p[0] = aPrev;
  p[1] = aNext;
}

VLX_ARENA_UNCHECKED void* PrevOf(void* aHeader) { return static_cast<void**>(aHeader)[0]; }
VLX_ARENA_UNCHECKED void* NextOf(void* aHeader) { return static_cast<void**>(aHeader)[1]; }
VLX_ARENA_UNCHECKED void SetPrev(void* aHeader, void* aPrev) { static_cast<void**>(aHeader)[0] = aPrev; }
VLX_ARENA_UNCHECKED void SetNext(void* aHeader, void* aNext) { static_cast<void**>(aHeader)[1] = aNext; }

}  // namespace

#if defined(VLX_ASAN)
const bool TGumboArena::kReuseByDefault = false;
#else
const bool TGumboArena::kReuseByDefault = true;
#endif

TGumboArena::~TGumboArena() {
  for (void* h = FLarge; h;) {
    // The link lies in the header, so it is read before the block is freed.
    void* next = NextOf(h);
    ASAN_UNPOISON_MEMORY_REGION(h, kLargeHeader);
    std::free(h);
    h = next;
  }
  for (char* chunk : FChunks) {
    ASAN_UNPOISON_MEMORY_REGION(chunk, kChunk);
    std::free(chunk);
  }
}

void TGumboArena::Use(GumboOptions& aOptions) {
  aOptions.allocator = [](void* aArena, std::size_t aSize) {
    return static_cast<TGumboArena*>(aArena)->Allocate(aSize);
  };
  aOptions.deallocator = [](void* aArena, void* aBlock) { static_cast<TGumboArena*>(aArena)->Deallocate(aBlock); };
  aOptions.userdata = this;
}

char* TGumboArena::Cut(std::size_t aBytes) {
  // What is left of the old chunk is given up. A request is at most 2048 bytes, so a new chunk has
  // room for it, and sizes that are multiples of 16 keep the blocks aligned.
  if (static_cast<std::size_t>(FEnd - FNext) < aBytes) {
    // Room for the chunk's entry first, so that no chunk is lost if growing the list throws.
    if (FChunks.size() == FChunks.capacity()) FChunks.reserve(std::max<std::size_t>(16, 2 * FChunks.size()));
    auto* chunk = static_cast<char*>(std::malloc(kChunk));
    if (!chunk) throw std::bad_alloc();
    ASAN_POISON_MEMORY_REGION(chunk, kChunk);
    FChunks.push_back(chunk);
    FNext = chunk;
    FEnd = chunk + kChunk;
  }
  char* at = FNext;
  FNext += aBytes;
  return at;
}

void* TGumboArena::Allocate(std::size_t aSize) {
  // A request for nothing still gets a block of its own.
  const std::size_t size = aSize ? aSize : 1;
  // 2032 bytes is the largest small block, as the header brings it to 2048; 2033 bytes go to the
  // heap.
  if (size > kCoarse.back() - kHeader) {
    if (size > SIZE_MAX - kLargeHeader) throw std::bad_alloc();
    auto* header = static_cast<char*>(std::malloc(kLargeHeader + size));
    if (!header) throw std::bad_alloc();
    ASAN_POISON_MEMORY_REGION(header, kLargeHeader);
    Link(header, nullptr, FLarge);
    if (FLarge) SetPrev(FLarge, header);
    FLarge = header;
    void* block = header + kLargeHeader;
    // The tag fills the last 8 bytes of the 32-byte header, the same place before the block as in
    // a small one.
    SetTag(block, kLargeTag);
    return block;
  }
  static_assert(kFineClasses + kCoarse.size() == kClasses);
  const std::size_t klass = ClassOf(size + kHeader);
  void* block;
  if (FReuse && FFree[klass]) {
    block = FFree[klass];
    FFree[klass] = FreeLinkOf(block);
  } else {
    block = Cut(BlockBytes(klass)) + kHeader;
    // Written when the block is cut and left alone afterwards: a block taken from a free list
    // already has its class.
    SetTag(block, klass);
  }
  // Just the bytes asked for are opened, so in a sanitizer build the rounding behind them still
  // traps.
  ASAN_UNPOISON_MEMORY_REGION(block, size);
  return block;
}

void TGumboArena::Deallocate(void* aBlock) {
  if (!aBlock) return;
  const std::uint64_t tag = TagOf(aBlock);
  if (tag == kLargeTag) {
    void* header = static_cast<char*>(aBlock) - kLargeHeader;
    void* prev = PrevOf(header);
    void* next = NextOf(header);
    // Without a previous block this one was the head of the list.
    if (prev) SetNext(prev, next);
    else FLarge = next;
    if (next) SetPrev(next, prev);
    ASAN_UNPOISON_MEMORY_REGION(header, kLargeHeader);
    std::free(header);
    return;
  }
  // The tag is the class here. The link written below lies inside the poisoned bytes, which the
  // unchecked helpers may touch.
  ASAN_POISON_MEMORY_REGION(aBlock, BlockBytes(tag) - kHeader);
  if (FReuse) {
    SetFreeLink(aBlock, FFree[tag]);
    FFree[tag] = aBlock;
  }
}

}  // namespace vlx::htmlview
