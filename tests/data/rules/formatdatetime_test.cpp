/*
 * Formats fixed moments with the date formatter and compares the resulting text. One table of
 * patterns runs a single afternoon through the default settings. Later tests alter the settings
 * object to show that separators, names and nested formats are read from it. The last test pins
 * the weekday numbers, which start at 1, unlike the name arrays, which start at 0.
 */
#include "platform/rtl/formatdatetime.h"

#include <gtest/gtest.h>

namespace vlx::rtl {
namespace {

// Tuesday 2024-03-05 14:07:09.045
TDateTime Afternoon() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); }

struct TPatternCase {
  const char* Pattern;
  const char* Expected;
};

// An am/pm marker changes hours that stand before it: "h a/p" gives 2 where a plain h gives 14.
// Runs longer than the longest known form act like that form, so "mmmmm" gives March and "zzzz"
// gives 045.
TEST(FormatDateTimeTest, PatternLettersOfTheRunTimeLibrary) {
  const TPatternCase cases[] = {
      {"d/m/yy", "5/3/24"},
      {"dd/mm/yyyy", "05/03/2024"},
      {"DD/MM/YYYY", "05/03/2024"},
      {"y yyy", "24 2024"},
      {"ddd dddd", "Tue Tuesday"},
      {"aaa aaaa", "Tue Tuesday"},
      {"mmm mmmm mmmmm", "Mar March March"},
      {"h:m", "14:7"},  // m after an hour is the minute
      {"hh:mm:ss", "14:07:09"},
      {"hh nn mm", "14 07 03"},  // after a minute it is the month again
      {"yyyy mm", "2024 03"},
      {"hh:nn:ss.zzz z", "14:07:09.045 45"},
      {"hhh nnn sss zzzz", "14 07 09 045"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh AMPM", "02 PM"},
      {"h 'a/p' h", "14 a/p 14"},  // a quoted marker does not make a 12-hour clock
      {"'Day' d \"of\" m", "Day 5 of 3"},
      {"\"h\"h", "h14"},
      {"'unterminated", "unterminated"},
      {"[d] x a", "[5] x a"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
  };
  const TLocaleFormatSettings us;
  for (const TPatternCase& c : cases)
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Pattern), Afternoon(), us), QString::fromUtf8(c.Expected))
        << c.Pattern;
}

TEST(FormatDateTimeTest, MidnightNoonAndTheLocaleSeparatorsAndNames) {
  const TLocaleFormatSettings us;
  const TDateTime midnight = EncodeDate(2024, 3, 5);
  // At exactly midnight "c" leaves out the time. One millisecond later the time is back as
  // 12:00:00 AM, though the millisecond itself is not printed.
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), midnight, us), QStringLiteral("3/5/2024"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), midnight + EncodeTime(0, 30, 0, 0), us),
            QStringLiteral("12:30 am"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), midnight + EncodeTime(12, 0, 0, 0), us),
            QStringLiteral("12:00 pm"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), midnight + EncodeTime(0, 0, 0, 1), us),
            QStringLiteral("3/5/2024 12:00:00 AM"));

  // Index 2 is Tuesday in the day names, which start at Sunday, and March in the month names,
  // which start at January.
  TLocaleFormatSettings de;
  de.DateSeparator = u'.';
  de.TimeSeparator = u'-';
  de.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  de.LongTimeFormat = QStringLiteral("hh:nn:ss");
  de.ShortDayNames[2] = QStringLiteral("Di");
  de.LongMonthNames[2] = QStringLiteral("M\u00e4rz");
  EXPECT_EQ(FormatDateTime(QStringLiteral("c"), Afternoon(), de), QStringLiteral("05.03.2024 14-07-09"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddd, d. mmmm"), Afternoon(), de), QStringLiteral("Di, 5. M\u00e4rz"));
  // A null separator prints nothing, so 5 and 3 run together.
  de.DateSeparator = QChar();
  EXPECT_EQ(FormatDateTime(QStringLiteral("d/m"), Afternoon(), de), QStringLiteral("53"));
}

TEST(FormatDateTimeTest, NestedFormatsExpandOneLevelOnly) {
  TLocaleFormatSettings s;
  // The outer ddddd expands to this text; the ddddd inside it then yields nothing, leaving the bar
  // and the day.
  s.ShortDateFormat = QStringLiteral("ddddd|d");  // would recurse for ever
  EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), Afternoon(), s), QStringLiteral("|5"));
}

TEST(FormatDateTimeTest, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 9)), 7);
  EXPECT_EQ(DayOfWeek(0.0), 7);  // 1899-12-30 was a Saturday
}

}  // namespace
}  // namespace vlx::rtl
