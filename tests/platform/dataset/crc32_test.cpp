#include "platform/dataset/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <random>

using namespace vlx::dataset;

namespace {

std::uint32_t ZlibCrc(const char* aData, qsizetype aSize) {
  return std::uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(aData), uInt(aSize)));
}

QByteArray RandomBytes(qsizetype aSize, unsigned aSeed) {
  std::mt19937 random(aSeed);
  QByteArray bytes(aSize, Qt::Uninitialized);
  for (char& c : bytes) c = char(random());
  return bytes;
}

}  // namespace

// The folded checksum is zlib's for every length around the folding steps (64 bytes, then 16,
// then a tail), at every alignment of the start, for random bytes, zeros and ones.
TEST(Crc32, EqualsZlibForEveryLengthAndAlignment) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  const QByteArray random = RandomBytes(1200, 57);
  const QByteArray zeros(1200, '\0');
  const QByteArray ones(1200, '\xFF');
  for (const QByteArray* bytes : {&random, &zeros, &ones})
    for (qsizetype start = 0; start < 16; ++start)
      for (qsizetype size = 0; start + size <= 1100; ++size)
        ASSERT_EQ(Crc32(bytes->constData() + start, size), ZlibCrc(bytes->constData() + start, size))
            << "start " << start << " size " << size;
}

// A message of several megabytes, as an open of a large project sends.
TEST(Crc32, EqualsZlibForALargeMessage) {
  const QByteArray bytes = RandomBytes(3 * 1024 * 1024 + 13, 6);
  EXPECT_EQ(Crc32(bytes.constData(), bytes.size()), ZlibCrc(bytes.constData(), bytes.size()));
}
