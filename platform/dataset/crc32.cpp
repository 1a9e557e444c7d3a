#include "platform/dataset/crc32.h"

#include <zlib.h>
#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VLX_CRC32_FOLD 1
#include <immintrin.h>
#endif

namespace vlx::dataset {

namespace {

// zlib's CRC-32 from aCrc on, in pieces small enough for its length type.
uLong ZlibCrcUpdate(uLong aCrc, const char* aData, qsizetype aSize) {
  while (aSize > 0) {
    const uInt n = uInt(std::min<qsizetype>(aSize, 1 << 30));
    aCrc = crc32(aCrc, reinterpret_cast<const Bytef*>(aData), n);
    aData += n;
    aSize -= n;
  }
  return aCrc;
}

#if defined(VLX_CRC32_FOLD)

#define VLX_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

VLX_CRC32_TARGET inline __m128i LoadLane(const unsigned char* aAt) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(aAt));
}

// a * k (low halves) xor a * k (high halves) xor b: one lane moved 512 or 128 bits on.
VLX_CRC32_TARGET inline __m128i FoldLane(__m128i a, __m128i k, __m128i b) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), b);
}

// Folds aSize bytes (64 or more, a multiple of 16) into the running register aCrc (the inverted
// CRC), 64 bytes a step with four lanes, then 16 at a time; a Barrett reduction ends it. The
// constants are powers of x modulo the bit-reflected polynomial 0x1DB710641.
VLX_CRC32_TARGET std::uint32_t FoldCrc(const unsigned char* aData, qsizetype aSize, std::uint32_t aCrc) {
  alignas(16) static const std::uint64_t K1K2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const std::uint64_t K3K4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const std::uint64_t K5K0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const std::uint64_t Poly[] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_xor_si128(LoadLane(aData), _mm_cvtsi32_si128(int(aCrc)));
  __m128i x2 = LoadLane(aData + 16);
  __m128i x3 = LoadLane(aData + 32);
  __m128i x4 = LoadLane(aData + 48);
  aData += 64;
  aSize -= 64;
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(K1K2));
  while (aSize >= 64) {
    x1 = FoldLane(x1, k, LoadLane(aData));
    x2 = FoldLane(x2, k, LoadLane(aData + 16));
    x3 = FoldLane(x3, k, LoadLane(aData + 32));
    x4 = FoldLane(x4, k, LoadLane(aData + 48));
    aData += 64;
    aSize -= 64;
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(K3K4));
  x1 = FoldLane(x1, k, x2);
  x1 = FoldLane(x1, k, x3);
  x1 = FoldLane(x1, k, x4);
  while (aSize >= 16) {
    x1 = FoldLane(x1, k, LoadLane(aData));
    aData += 16;
    aSize -= 16;
  }

  // 128 bits to 64, then the Barrett reduction to 32.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x2 = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(K5K0));
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2);
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(Poly));
  x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10), low32);
  x2 = _mm_clmulepi64_si128(x2, k, 0x00);
  x1 = _mm_xor_si128(x1, x2);
  return std::uint32_t(_mm_extract_epi32(x1, 1));
}

bool CanFoldCrc() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}

#endif

}  // namespace

std::uint32_t Crc32(const char* aData, qsizetype aSize) {
  uLong crc = crc32(0L, Z_NULL, 0);
#if defined(VLX_CRC32_FOLD)
  if (aSize >= 64 && CanFoldCrc()) {
    const qsizetype folded = aSize & ~qsizetype(15);
    crc = ~FoldCrc(reinterpret_cast<const unsigned char*>(aData), folded, ~std::uint32_t(crc));
    aData += folded;
    aSize -= folded;
  }
#endif
  return std::uint32_t(ZlibCrcUpdate(crc, aData, aSize));
}

}  // namespace vlx::dataset
