// Bounded random-input test of the component-stream reader: mutated and random streams must be
// read or refused with a stream error, never crash, hang or allocate what the data cannot hold.
#include "platform/componentstream/componentstream.h"

#include <gtest/gtest.h>

#include <random>

#include "testclasses.h"

using namespace vlx::componentstream;
using namespace vlx::componentstream::test;

namespace {

// Options 3 sets bits 0 and 1, that is ooBold and ooItalic. The three numbers need different
// widths as signed integers: 1 fits in one byte, -300 in two, and 70000 in neither.
QByteArray Seed() {
  TTestShape shape;
  shape.Name = QStringLiteral("Seed");
  shape.Width = 1234;
  shape.Color = 0xFF;
  shape.Options = 3;
  shape.Text = QString::fromUtf16(u"t\u00E9xt");
  shape.Ratio = 2.5;
  shape.Borders = std::make_unique<TTestBorders>();
  shape.Borders->Left = false;
  auto item = std::make_unique<TTestItem>();
  item->Caption = QStringLiteral("item");
  shape.Items.Items.push_back(std::move(item));
  shape.Data = QByteArray("data");
  shape.Numbers = {1, -300, 70000};
  shape.Children.push_back(std::make_unique<TTestShape>());
  return ComponentToBytes(shape);
}

// True when the bytes were read; false when refused with one of the stream's errors.
bool TryRead(const QByteArray& aBytes) {
  vlx::rtl::TBytesStream stream(aBytes);
  TReader reader(stream, TestRegistry());
  // Errors passed to this handler are marked as handled, so only an EStreamError that still
  // escapes the read counts as a refusal.
  reader.SetOnError([](TReader&, const QString&, bool& aHandled) { aHandled = true; });
  // Only stream errors are caught. An exception of another type leaves TryRead and fails the test.
  try {
    reader.ReadRootComponentCreate();
    return true;
  } catch (const vlx::rtl::EStreamError&) {
    return false;
  }
}

}  // namespace

TEST(ComponentStreamFuzz, MutatedStreamsAreReadOrRefused) {
  const QByteArray seed = Seed();
  ASSERT_TRUE(TryRead(seed));
  // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
  std::mt19937 random(20261215);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const auto at = static_cast<qsizetype>(random() % bytes.size());
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
        case 2: bytes.remove(at, 1 + static_cast<qsizetype>(random() % 8)); break;
        case 3: bytes.insert(at, static_cast<char>(random() % 23)); break;
      }
      // A removal can take the last byte. Without a refill, the next edit would compute random() %
      // 0.
      if (bytes.isEmpty()) bytes = "T";
    }
    if (!TryRead(bytes)) ++refused;
  }
  // Guards against a loop whose edits never damage anything, which would otherwise pass unnoticed.
  EXPECT_GT(refused, 0);
}

TEST(ComponentStreamFuzz, RandomBytesAfterTheSignature) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes("TPF0");
    const int length = static_cast<int>(random() % 64);
    // About one byte in three is drawn from 0 to 22, the rest from the full byte range.
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(random() % 3 == 0 ? random() % 23 : random());
    TryRead(bytes);
  }
}
