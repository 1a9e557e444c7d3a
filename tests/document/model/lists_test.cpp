/*
 * Checks the containers and services the document model is built on: an owning object list, an
 * integer list, a growing memory stream, a string list and a replaceable source of random numbers,
 * ids and time. Each test makes its own objects, so the tests need no order among themselves.
 * Stored forms are compared byte by byte, and damaged input or impossible sizes must end in an
 * exception with the object still empty. The last test replaces the shared environment, but only
 * inside a scope.
 */
#include "document/model/zvlists.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/model/zvenvironment.h"
#include "document/model/zvmemorystream.h"
#include "platform/rtl/streams.h"

using namespace vlx::model;

namespace {

// Adds one to the caller's counter when destroyed, which lets a test see at which moment the list
// frees an object. The counter must outlive all objects that point to it.
struct TCounted {
  explicit TCounted(int aValue, int* aFreed) : Value(aValue), Freed(aFreed) {}
  ~TCounted() { ++*Freed; }
  int Value;
  int* Freed;
};

}  // namespace

TEST(ModelLists, ObjectListOwnsItsObjects) {
  int freed = 0;
  {
    TZVList<TCounted> list;
    for (int v : {10, 20, 30, 40}) list.Add(new TCounted(v, &freed));
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    // Takes the object out without freeing it, so from here on the caller owns it. At the end of
    // the block the four frees are the deleted 10, this 20, and the 30 and 40 still in the list.
    std::unique_ptr<TCounted> kept(list.DeleteAsPointer(0));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(kept->Value, 20);
    const std::function<int(const TCounted*, const int&)> compare = [](const TCounted* a, const int& b) {
      return a->Value - b;
    };
    EXPECT_EQ(list.Find(40, compare), 1);
    EXPECT_EQ(list.Find(35, compare), -1);
    EXPECT_THROW(list.Items(5), vlx::rtl::EListError);
    // Orders by address, not by value, so the positions of 30 and 40 are open afterwards.
    list.SortPointers();
    EXPECT_LT(static_cast<const void*>(list[0]), static_cast<const void*>(list[1]));
  }
  EXPECT_EQ(freed, 4);
  TZVList<TCounted> empty;
  // This comparison would match anything, so -1 shows that an empty list has nothing to offer it.
  EXPECT_EQ(empty.Find<int>(1, [](const TCounted*, const int&) { return 0; }), -1);
}

TEST(ModelLists, IntegerListOperationsAndStreamForm) {
  TZVIntegerList list = TZVIntegerList::CreateEx(3, -1);
  EXPECT_TRUE(list.AreAllEqualTo(-1));
  vlx::rtl::TBytesStream stream;
  list.SaveToStream(stream);
  // A four-byte count, lowest byte first, then four bytes per value: 4 + 3 * 4 = 16 bytes, with -1
  // as four FF bytes.
  EXPECT_EQ(stream.Bytes(), QByteArray("\x03\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16));
  stream.SetPosition(0);
  TZVIntegerList loaded;
  // Put in so that loading has to replace the old content instead of adding to it.
  loaded.Add(99);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded, list);

  TZVIntegerList map;
  for (int v : {2, 0, 1}) map.Add(v);
  // A value already present gives its existing index, here 1; a new one is appended and gives the
  // new last index, here 3.
  EXPECT_EQ(map.AddUnique(0), 1);
  EXPECT_EQ(map.AddUnique(7), 3);
  EXPECT_EQ(map.IndexOf(42), -1);
  EXPECT_FALSE(map.IsIdentityMap());
  // Takes the 7 out again, because a reverse map needs the values 0 to 2 once each.
  map.Delete(3);
  TZVIntegerList reverse = TZVIntegerList::CreateEx(3, 0);
  // Sets reverse[map[i]] = i, so {2, 0, 1} becomes {1, 2, 0}. The target must have its full size
  // beforehand; the empty one below raises.
  map.FillReverseMap(reverse);
  EXPECT_EQ(reverse.Values(), (std::vector<std::int32_t>{1, 2, 0}));
  map.Sort();
  EXPECT_TRUE(map.IsIdentityMap());
  EXPECT_TRUE(TZVIntegerList().AreAllEqualTo(5));
  TZVIntegerList shortMap;
  EXPECT_THROW(map.FillReverseMap(shortMap), vlx::rtl::EListError);

  TZVColorList colors;
  // clNone is not stored as a colour: the result is -1 and the list stays empty.
  EXPECT_EQ(colors.AddUnique(clNone), -1);
  EXPECT_EQ(colors.AddUnique(clRed), 0);
  EXPECT_EQ(colors.Count(), 1);
}

TEST(ModelLists, IntegerListRefusesCountsBeyondTheData) {
  // A stored count of 1000000 with only 8 bytes behind it, and a negative count.
  for (const QByteArray& bytes : {QByteArray("\x40\x42\x0F\0"
                                             "abcdefgh",
                                             12),
                                  QByteArray("\xFF\xFF\xFF\xFF", 4), QByteArray("\x01\0", 2)}) {
    vlx::rtl::TBytesStream stream(bytes);
    TZVIntegerList list;
    // The third input ends within the count itself. In all three cases the error must come before
    // anything is added to the list.
    EXPECT_THROW(list.LoadFromStream(stream), vlx::rtl::EReadError) << bytes.size();
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(ModelLists, MemoryStreamGrowsInLargeSteps) {
  TZVMemoryStream stream;
  const char one = 'x';
  EXPECT_EQ(stream.Write(&one, 1), 1);
  EXPECT_EQ(stream.Capacity(), 262144);
  EXPECT_EQ(stream.Size(), 1);
  stream.SetSize(10);
  EXPECT_EQ(stream.Capacity(), 262144);
  EXPECT_EQ(stream.Size(), 10);
  // One byte more than a full step of 262144 takes a second whole step; the shrink to 10 bytes
  // above gave nothing back, and only size 0 releases the memory.
  stream.SetSize(262145);
  EXPECT_EQ(stream.Capacity(), 2 * 262144);
  stream.SetSize(0);
  EXPECT_EQ(stream.Capacity(), 0);
  EXPECT_EQ(stream.Memory(), nullptr);
  EXPECT_EQ(stream.Position(), 0);  // the old position lay beyond the new size

  // Seeking past the end and writing extends the stream, the gap reads as zeros.
  stream.Seek(4, vlx::rtl::TSeekOrigin::soBeginning);
  stream.WriteBuffer("ab", 2);
  EXPECT_EQ(stream.Bytes(), QByteArray("\0\0\0\0ab", 6));
  char buffer[4];
  stream.Seek(100, vlx::rtl::TSeekOrigin::soBeginning);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  // A position before the start is accepted by the seek, but reading and writing there move no
  // bytes.
  stream.Seek(-1, vlx::rtl::TSeekOrigin::soBeginning);
  EXPECT_EQ(stream.Read(buffer, 4), 0);
  EXPECT_EQ(stream.Write(buffer, 4), 0);
  stream.SetPosition(5);
  EXPECT_EQ(stream.Read(buffer, 4), 1);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(stream.Write(buffer, -1), 0);
  QByteArray target(4, '-');
  stream.SetPosition(4);
  EXPECT_EQ(stream.Read(target, 2, 2), 2);
  EXPECT_EQ(target, QByteArray("--ab"));
  EXPECT_EQ(stream.Read(target, 3, 2), 0);  // would run past the buffer

  vlx::rtl::TBytesStream source(QByteArray("hello"));
  // Loading takes the whole source whatever its position, so all of "hello" arrives and not just
  // "lo".
  source.SetPosition(3);
  stream.LoadFromStream(source);
  EXPECT_EQ(stream.Bytes(), QByteArray("hello"));
  EXPECT_EQ(stream.Position(), 0);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ModelLists, MemoryStreamReportsSizesItCannotHold) {
  TZVMemoryStream stream;
  // Four bytes from here would end beyond the largest 64-bit number, so the end position must be
  // checked and not allowed to wrap round.
  stream.Seek(std::numeric_limits<std::int64_t>::max() - 1, vlx::rtl::TSeekOrigin::soBeginning);
  const char bytes[4] = {};
  try {
    stream.Write(bytes, 4);
    FAIL();
  } catch (const vlx::rtl::EStreamError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Out of memory while expanding memory stream"));
  }
  EXPECT_THROW(stream.SetSize(std::numeric_limits<std::int64_t>::max()), vlx::rtl::EStreamError);
  EXPECT_EQ(stream.Size(), 0);
}

TEST(ModelLists, StringListSortedSearch) {
  TZVStringList list;
  list.SetSorted(true);
  int object = 0;
  EXPECT_EQ(list.AddUnicodeString(QStringLiteral("beta")), 0);
  EXPECT_EQ(list.AddUnicodeStringWithObject(QStringLiteral("Alpha"), &object), 0);
  EXPECT_EQ(list.AddUnicodeString(QStringLiteral("gamma")), 2);
  EXPECT_EQ(list.AddUnicodeString(QStringLiteral("ALPHA")), 0);  // duplicates ignored, case-insensitive
  EXPECT_EQ(list.Count(), 3);
  int index = -1;
  EXPECT_TRUE(list.FindUnicodeString(QStringLiteral("GAMMA"), index));
  EXPECT_EQ(index, 2);
  // After a failed search the index is the place where the text would go: "delta" belongs between
  // "beta" at 1 and "gamma" at 2.
  EXPECT_FALSE(list.FindUnicodeString(QStringLiteral("delta"), index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.Objects(0), &object);
  EXPECT_EQ(list.IndexOfUnicodeString(QStringLiteral("zeta")), -1);
  list.SetDuplicates(TZVStringList::TDuplicates::dupError);
  EXPECT_THROW(list.Add(QStringLiteral("beta")), vlx::rtl::EListError);
  TZVStringList plain;
  plain.Add(QStringLiteral("b"));
  plain.Add(QStringLiteral("a"));
  EXPECT_EQ(plain.GetUnicodeString(0), QStringLiteral("b"));
  // An unsorted list keeps the order of adding, yet its search still ignores case.
  EXPECT_EQ(plain.IndexOf(QStringLiteral("A")), 1);
}

TEST(ModelEnvironment, SeededEnvironmentIsRepeatable) {
  auto first = std::make_shared<TZVSeededEnvironment>(7);
  auto second = std::make_shared<TZVSeededEnvironment>(7);
  for (int i = 0; i < 20; ++i) {
    const std::int32_t a = first->Random(2147483647);
    EXPECT_EQ(a, second->Random(2147483647));
    EXPECT_GE(a, 0);
  }
  EXPECT_EQ(first->Random(0), 0);
  // The first id is the seed plus one, 7 + 1 = 8, in 32 digits. The random numbers drawn before
  // have no effect on it.
  EXPECT_EQ(first->NewId(), QStringLiteral("00000000000000000000000000000008"));
  {
    // Makes `first` the shared environment until the block ends; after that the previous one is
    // back.
    TZVEnvironmentScope scope(first);
    EXPECT_EQ(&ZVEnvironment(), first.get());
    EXPECT_DOUBLE_EQ(ZVEnvironment().Now(), 45000.5);
  }
  EXPECT_NE(&ZVEnvironment(), first.get());
  EXPECT_EQ(ZVEnvironment().NewId().size(), 32);
}
