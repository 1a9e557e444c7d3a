// Internal assertions, readers' warnings lists and the injectable environment.
#include <gtest/gtest.h>

#include "platform/rtl/assertion.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/ids.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/warnings.h"

using namespace vlx::rtl;

namespace {

TEST(Assertion, AFailedOneNamesConditionFileAndLine) {
  EXPECT_NO_THROW(VLX_ASSERT(1 + 1 == 2));
  // The failing assertion stands two lines below this one, so the 2 must change when a line is put
  // between them.
  const int line = __LINE__ + 2;
  try {
    VLX_ASSERT(1 + 1 == 3);
    ADD_FAILURE() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(
        e.Message(),
        QStringLiteral("Assertion failed: 1 + 1 == 3 (tests/platform/rtl/diagnostics_test.cpp, line %1)").arg(line));
    EXPECT_EQ(ExceptionClassName(e), QStringLiteral("EAssertionFailed"));
  }
}

TEST(ReadWarnings, KeepKindPositionAndTextInOrder) {
  TReadWarnings w;
  EXPECT_TRUE(w.IsEmpty());
  w.Add(TReadWarningKind::Repaired, TReadPosition::AtLine(3, 7), QStringLiteral("unclosed group closed"));
  w.Add(TReadWarningKind::Skipped, TReadPosition::AtOffset(120), QStringLiteral("picture data"));
  // A position made without arguments prints no place at all, and one made without a column prints
  // the line alone, as the third and fourth texts below show.
  w.Add(TReadWarningKind::Unsupported, TReadPosition(), QStringLiteral("control word \\xyz"));
  w.Add(TReadWarningKind::Truncated, TReadPosition::AtLine(9), QStringLiteral("table rows"));
  ASSERT_EQ(w.Items().size(), 4u);
  EXPECT_EQ(w.Items()[1].Kind, TReadWarningKind::Skipped);
  EXPECT_EQ(w.Items()[1].Position, TReadPosition::AtOffset(120));
  EXPECT_EQ(w.ToLines(), QStringList({QStringLiteral("Repaired at line 3, column 7: unclosed group closed"),
                                      QStringLiteral("Skipped at offset 120: picture data"),
                                      QStringLiteral("Unsupported: control word \\xyz"),
                                      QStringLiteral("Truncated at line 9: table rows")}));

  TReadWarnings outer;
  // The given context goes in front of the copied text with a colon, so a warning read inside a
  // nested part still says where it came from.
  outer.Append(w, QStringLiteral("cell 2"));
  EXPECT_EQ(outer.Items()[0].Text, QStringLiteral("cell 2: unclosed group closed"));
  EXPECT_EQ(outer.Total(), 4);
  outer.Clear();
  EXPECT_TRUE(outer.IsEmpty());
}

TEST(ReadWarnings, AHostileInputCannotGrowTheListPastItsLimit) {
  // The limits outlive this test, so a copy is kept and put back before the first check; otherwise
  // later tests would run with a limit of 3.
  const TReadLimits saved = ReadLimits();
  TReadLimits limits = saved;
  limits.MaxWarnings = 3;
  SetReadLimits(limits);
  TReadWarnings w;
  // With room for 3, ten calls keep the first three items, yet Total still counts 10, and ToLines
  // closes with a line for the 10 - 3 = 7 that were dropped.
  for (int i = 0; i < 10; ++i) w.Add(TReadWarningKind::Skipped, TReadPosition::AtOffset(i), QStringLiteral("x"));
  TReadWarnings outer;
  // Appending carries over the count of dropped warnings too: only 3 items can be copied, but the
  // outer total is 10.
  outer.Append(w);
  SetReadLimits(saved);
  EXPECT_EQ(w.Items().size(), 3u);
  EXPECT_EQ(w.Total(), 10);
  EXPECT_EQ(w.ToLines().last(), QStringLiteral("... and 7 more"));
  EXPECT_EQ(outer.Total(), 10);
}

TEST(Environment, ASeededOneFixesClockIdsAndRandomNumbersUntilItsScopeEnds) {
  // The scope is local to the lambda, so a second run starts again from the same seed and clock
  // and must give the same list. The values in braces are evaluated from left to right, which
  // keeps the ids in a fixed order.
  auto run = [] {
    TEnvironmentScope scope(std::make_shared<TSeededEnvironment>(7, 45000.25));
    QStringList values{QString::number(Now(), 'f', 2), QString::number(Date(), 'f', 2), CreateNewId(), CreateNewId()};
    for (int i = 0; i < 5; ++i) values.append(QString::number(Environment().Random(1000)));
    return values;
  };
  const QStringList first = run();
  EXPECT_EQ(first, run());
  EXPECT_EQ(first[0], QStringLiteral("45000.25"));
  // Date drops the quarter day from 45000.25, while Now keeps it.
  EXPECT_EQ(first[1], QStringLiteral("45000.00"));
  EXPECT_EQ(first[2], QStringLiteral("00000000000000000000000000000008"));
  EXPECT_EQ(Environment().Random(0), 0);
  // Outside the scope the system clock and GUIDs are back.
  EXPECT_GT(Now(), 45000.5);
  EXPECT_NE(CreateNewId(), CreateNewId());
  // Index 12 is the thirteenth hex digit, which holds the version of a GUID; 4 marks a random one,
  // unlike the counted id of the seeded environment.
  EXPECT_EQ(CreateNewId().mid(12, 1), QStringLiteral("4"));
}

}  // namespace
