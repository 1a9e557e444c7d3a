#include "platform/htmlview/gumbo_arena.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/rtl/sanitizer.h"

using vlx::htmlview::TGumboArena;

namespace {

#if defined(VLX_ASAN)
constexpr bool kPoisoned = true;
#else
constexpr bool kPoisoned = false;
#endif

struct TLive {
  std::size_t Size;
  unsigned char Fill;
};

// Every live block still holds its own bytes and no two overlap.
void CheckLive(const std::map<unsigned char*, TLive>& aLive) {
  const unsigned char* end = nullptr;
  for (const auto& [block, live] : aLive) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << live.Size;
    if (end) EXPECT_LE(end, block) << "blocks overlap";
    for (std::size_t i = 0; i < live.Size; ++i)
      if (block[i] != live.Fill) {
        ADD_FAILURE() << "block of " << live.Size << " bytes changed at " << i;
        break;
      }
    end = block + live.Size;
  }
}

}  // namespace

TEST(GumboArena, BlocksOfEverySizeKeepTheirBytesThroughFreesAndReuse) {
  for (bool reuse : {true, false}) {
    SCOPED_TRACE(reuse ? "freed blocks reused" : "freed blocks kept");
    // Around each size class's edge, zero, and blocks large enough to come from the heap.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 31, 48, 49, 100, 240, 496, 497, 1008, 2032, 2033, 5000, 1 << 16};
    TGumboArena arena(reuse);
    std::map<unsigned char*, TLive> live;
    unsigned char fill = 1;
    for (int round = 0; round < 3; ++round) {
      for (int copy = 0; copy < 20; ++copy)
        for (std::size_t size : sizes) {
          auto* block = static_cast<unsigned char*>(arena.Allocate(size));
          ASSERT_NE(block, nullptr);
          std::memset(block, fill, size);
          live[block] = {size, fill};
          fill = static_cast<unsigned char>(fill % 250 + 1);
        }
      CheckLive(live);
      // Free every other block, the large ones among them; the next round reuses the small ones.
      bool drop = round % 2 == 0;
      for (auto it = live.begin(); it != live.end();) {
        drop = !drop;
        if (!drop) {
          ++it;
          continue;
        }
        arena.Deallocate(it->first);
        it = live.erase(it);
      }
      CheckLive(live);
    }
    arena.Deallocate(nullptr);
    // The arena frees what is left, large blocks included (the leak check sees any it misses).
  }
}

TEST(GumboArena, OptionsCallTheArena) {
  TGumboArena arena;
  GumboOptions options{};
  arena.Use(options);
  ASSERT_EQ(options.userdata, &arena);
  void* block = options.allocator(options.userdata, 3000);
  std::memset(block, 7, 3000);
  options.deallocator(options.userdata, block);
  block = options.allocator(options.userdata, 24);
  std::memset(block, 7, 24);
  options.deallocator(options.userdata, block);
}

// In a sanitizer build the checks still see a block read past its end or after it was freed.
TEST(GumboArenaDeathTest, SanitizerSeesReadsPastABlockAndAfterItsRelease) {
  if (!kPoisoned) GTEST_SKIP() << "not an address-sanitizer build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto readAt = [](std::size_t aSize, std::ptrdiff_t aOffset, bool aFree) {
    TGumboArena arena(false);
    auto* block = static_cast<unsigned char*>(arena.Allocate(aSize));
    if (aFree) arena.Deallocate(block);
    return *static_cast<volatile unsigned char*>(block + aOffset);
  };
  const struct {
    std::size_t Size;
    std::ptrdiff_t Offset;
    bool Free;
    const char* Report;
  } cases[] = {
      {20, 20, false, "use-after-poison"},  // past a block with room left in its class
      {16, 16, false, "use-after-poison"},  // past a block filling its class: the next header
      {20, -1, false, "use-after-poison"},  // its own header
      {20, 0, true, "use-after-poison"},    // freed
      {5000, 5000, false, "heap-buffer-overflow"}, {5000, 0, true, "heap-use-after-free"},
  };
  for (const auto& c : cases) EXPECT_DEATH(readAt(c.Size, c.Offset, c.Free), c.Report) << c.Size << " " << c.Offset;
}
