// The memory stream's room hint: it changes neither the size nor the position, and what is written
// after it reads back the same, whatever the hint says.
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using vlx::rtl::TBytesStream;
using vlx::rtl::TSeekOrigin;

TEST(BytesStreamReserve, KeepsSizePositionAndContent) {
  for (const std::int64_t hint : {std::int64_t(-5), std::int64_t(0), std::int64_t(3), std::int64_t(1) << 20,
                                  std::numeric_limits<std::int64_t>::max() / 2}) {
    SCOPED_TRACE(hint);
    TBytesStream s;
    s.WriteBytes("abc");
    s.Seek(1, TSeekOrigin::soBeginning);
    s.Reserve(hint);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Position(), 1);
    s.WriteBytes("XYZW");
    EXPECT_EQ(s.Bytes(), QByteArray("aXYZW"));
  }
}

}  // namespace
