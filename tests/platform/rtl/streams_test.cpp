// The memory stream: its room hint changes neither the size nor the position, and growth keeps the
// size exact, never shows stale bytes and never touches a copy of the bytes handed out.
#include "platform/rtl/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

using vlx::rtl::TBytesStream;
using vlx::rtl::TSeekOrigin;

TEST(BytesStreamReserve, KeepsSizePositionAndContent) {
  // The hints are negative, zero, smaller than the content, about a million bytes, and far more
  // than can be allocated. The last must be survived without an exception, because a hint is not a
  // demand.
  for (const std::int64_t hint : {std::int64_t(-5), std::int64_t(0), std::int64_t(3), std::int64_t(1) << 20,
                                  std::numeric_limits<std::int64_t>::max() / 2}) {
    SCOPED_TRACE(hint);
    TBytesStream s;
    s.WriteBytes("abc");
    s.Seek(1, TSeekOrigin::soBeginning);
    s.Reserve(hint);
    EXPECT_EQ(s.Size(), 3);
    EXPECT_EQ(s.Position(), 1);
    // Writing at position 1 replaces "bc" and runs two bytes past the old end, so the size goes
    // from 3 to 5.
    s.WriteBytes("XYZW");
    EXPECT_EQ(s.Bytes(), QByteArray("aXYZW"));
  }
}

TEST(BytesStreamGrowth, SizePositionAndBytesAfterEachStep) {
  // A long run of writes crosses many capacities; each row ends with the bytes and position shown.
  QByteArray run;
  // The expected text is built without the stream: 20000 writes of a digit and a comma make 40000
  // bytes.
  for (int i = 0; i < 20000; ++i) run += QByteArray::number(i % 10) + ',';
  struct TCase {
    const char* Name;
    std::function<void(TBytesStream&)> Steps;
    QByteArray Bytes;
    std::int64_t Position;
  };
  const TCase cases[] = {
      {"many small writes",
       [](TBytesStream& s) {
         for (int i = 0; i < 20000; ++i) s.WriteBytes(QByteArray::number(i % 10) + ',');
       },
       run, run.size()},
      {"shrink then write",
       [](TBytesStream& s) {
         s.WriteBytes("abcdef");
         // The position was 6 and has to come back to the new end at 2; otherwise XY would land
         // behind a gap of zeros.
         s.SetSize(2);
         s.WriteBytes("XY");
       },
       "abXY", 4},
      {"shrink then grow reads zeros",
       [](TBytesStream& s) {
         s.WriteBytes("abcdef");
         s.SetSize(2);
         // The old "cde" may still lie in the buffer after the cut, so growing has to clear those
         // three bytes. The position stays at 2.
         s.SetSize(5);
       },
       QByteArray("ab\0\0\0", 5), 2},
      {"write past the end fills zeros",
       [](TBytesStream& s) {
         s.WriteBytes("ab");
         // Seeking past the end does not change the size; the write at 5 does, and fills bytes 2
         // to 4 with zeros.
         s.Seek(5, TSeekOrigin::soBeginning);
         s.WriteBytes("Z");
       },
       QByteArray("ab\0\0\0Z", 6), 6},
      {"gap over shrunk bytes is zeros",
       [](TBytesStream& s) {
         s.WriteBytes("abcdef");
         s.SetSize(2);
         // Two past the end of a size of 2 is position 4, so bytes 2 and 3, once "cd", must read
         // as zeros.
         s.Seek(2, TSeekOrigin::soEnd);
         s.WriteBytes("Z");
       },
       QByteArray("ab\0\0Z", 5), 5},
      {"overwrite inside keeps the size",
       [](TBytesStream& s) {
         s.WriteBytes("abcdef");
         s.Seek(1, TSeekOrigin::soBeginning);
         s.WriteBytes("XY");
       },
       "aXYdef", 3},
      {"overwrite across the end",
       [](TBytesStream& s) {
         s.WriteBytes("abc");
         // One back from the end of 3 is position 2: X replaces "c" and the other two bytes extend
         // the stream to 5.
         s.Seek(-1, TSeekOrigin::soEnd);
         s.WriteBytes("XYZ");
       },
       "abXYZ", 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytesStream s;
    c.Steps(s);
    EXPECT_EQ(s.Bytes(), c.Bytes);
    EXPECT_EQ(s.Size(), c.Bytes.size());
    EXPECT_EQ(s.Position(), c.Position);
    EXPECT_EQ(s.Remaining(), c.Bytes.size() - c.Position);
    s.SetPosition(0);
    EXPECT_EQ(s.Remaining(), c.Bytes.size());
    EXPECT_EQ(s.ReadRest(), c.Bytes);
    // Three bytes past the end, Remaining gives 0 and not -3.
    s.SetPosition(c.Bytes.size() + 3);
    EXPECT_EQ(s.Remaining(), 0);
  }
}

TEST(BytesStreamGrowth, BytesHandedOutMidwayThenWrittenOn) {
  // The bytes are cut to the size when handed out, and writing on neither shows the room beyond
  // the size nor changes the copy.
  TBytesStream s;
  s.WriteBytes("abc");
  const QByteArray first = s.Bytes();
  s.WriteBytes("def");
  // The size is 6 here, so the write at 8 leaves two zeros and ends at size 9.
  s.Seek(8, TSeekOrigin::soBeginning);
  s.WriteBytes("Z");
  EXPECT_EQ(first, QByteArray("abc"));
  EXPECT_EQ(s.Bytes(), QByteArray("abcdef\0\0Z", 9));
  EXPECT_EQ(s.Bytes().capacity() >= 9, true);
  s.SetSize(4);
  s.Seek(0, TSeekOrigin::soEnd);
  s.WriteBytes("!");
  EXPECT_EQ(s.Bytes(), QByteArray("abcd!"));
}

TEST(BytesStreamGrowth, CopiesHandedOutStayAsTheyWere) {
  QByteArray given("given");
  // QByteArray shares its data between copies, so the stream must detach before it writes, or
  // "given" would change as well. The position starts at 0, which is why G replaces the first
  // letter.
  TBytesStream s(given);
  s.WriteBytes("G");
  QByteArray taken = s.Bytes();
  for (int i = 0; i < 1000; ++i) s.WriteBytes("0123456789");
  EXPECT_EQ(given, QByteArray("given"));
  EXPECT_EQ(taken, QByteArray("Given"));
  // The first write left the position at 1, so the loop overwrites "iven" and the size is 1 + 1000
  // * 10.
  EXPECT_EQ(s.Size(), 10001);
  EXPECT_EQ(s.Bytes().left(12), QByteArray("G01234567890"));
  EXPECT_EQ(s.Bytes().right(10), QByteArray("0123456789"));
}

}  // namespace
