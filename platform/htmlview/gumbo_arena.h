// The memory of one gumbo parse: small blocks cut from large chunks, dropped all together with the
// arena, so the parse's tree is never walked to be freed. Blocks above 2 KB come from the heap one
// by one. Freed blocks are handed out again by size, except in an address-sanitizer build: there
// a freed block is poisoned and kept, and the bytes around each block stay poisoned too, so the
// checks still see reads past a block or after it was freed.
#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vlx::htmlview {

class TGumboArena {
 public:
  // aReuse: hand freed blocks out again (off by default in a sanitizer build).
  explicit TGumboArena(bool aReuse = kReuseByDefault) : FReuse(aReuse) {}
  TGumboArena(const TGumboArena&) = delete;
  TGumboArena& operator=(const TGumboArena&) = delete;
  ~TGumboArena();

  // Points the options' allocator, deallocator and user data at this arena.
  void Use(GumboOptions& aOptions);

  void* Allocate(std::size_t aSize);
  void Deallocate(void* aBlock);

 private:
  static const bool kReuseByDefault;
  static constexpr int kClasses = 35;  // blocks of 32 .. 2048 bytes, header included
  char* Cut(std::size_t aBytes);

  bool FReuse;
  std::vector<char*> FChunks;
  char* FNext = nullptr;
  char* FEnd = nullptr;
  std::array<void*, kClasses> FFree{};
  void* FLarge = nullptr;  // the newest large block's header
};

}  // namespace vlx::htmlview
