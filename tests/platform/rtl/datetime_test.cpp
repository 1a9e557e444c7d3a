/*
 * Checks the day-number form of dates, where whole days count from 30 December 1899 and the
 * fraction is the time of day, and its conversion to and from QDateTime, down to the millisecond.
 */
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include "platform/rtl/exception.h"

using namespace vlx::rtl;

TEST(DateTime, DaysCountFromTheEpoch) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_THROW(EncodeDate(2021, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, NegativeValuesCountTheTimeForward) {
  int y, m, d, h, n, s, ms;
  // The whole part -1 gives 29 December and the size of the fraction gives 06:00, so -1.25 is six
  // hours after -1.0, not before it.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y, 1899);
  EXPECT_EQ(m, 12);
  EXPECT_EQ(d, 29);
  EXPECT_EQ(h, 6);
  QDateTime q = DateTimeToQDateTime(-1.25);
  EXPECT_EQ(q, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), -1.25);
}

TEST(DateTime, RoundTripsThroughQDateTime) {
  QDateTime q(QDate(2026, 12, 15), QTime(19, 14, 51, 250));
  TDateTime t = QDateTimeToDateTime(q);
  EXPECT_EQ(DateTimeToQDateTime(t), q);
  // A fraction that rounds up to midnight lands on the next day.
  EXPECT_EQ(DateTimeToQDateTime(1.9999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}
