// Date and time formatting with the Delphi run-time's pattern letters (letters in either case):
//   d dd        day of the month without / with a leading zero
//   ddd dddd    short / long day name;  ddddd short date format, dddddd long date format
//   m mm        month number (the minute when it follows an hour specifier), mmm mmmm names
//   yy yyyy     two- / four-digit year (y alone counts as yy)
//   h hh        hour (12-hour when an am/pm specifier follows), n nn minute, s ss second
//   z zzz       milliseconds
//   am/pm a/p   12-hour clock with the marker in the pattern's letter case; ampm the locale's
//               TimeAMString / TimePMString
//   aaa aaaa    short / long day name
//   c           short date format, then a space and the long time format unless the time is midnight
//   t tt        short / long time format
//   / :         the date and time separators
//   "..." '...' copied unchanged; every other character is copied; an empty pattern is c.
// Nested formats (c, ddddd, t ...) expand one level deep, as the Delphi routine does.
#pragma once

#include <QChar>
#include <QString>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

namespace vlx::rtl {

// The number settings of format.h plus the date and time part; the defaults are those of
// United States English. Day names start with Sunday.
struct TLocaleFormatSettings : TFormatSettings {
  QChar DateSeparator = u'/';
  QChar TimeSeparator = u':';
  QString ShortDateFormat = QStringLiteral("m/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
  QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  QString ShortMonthNames[12] = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                 QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                 QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                 QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  QString LongMonthNames[12] = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
  QString ShortDayNames[7] = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                              QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                              QStringLiteral("Sat")};
  QString LongDayNames[7] = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                             QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                             QStringLiteral("Saturday")};
};

// 1 for Sunday ... 7 for Saturday.
int DayOfWeek(TDateTime aValue);

// Never raises; an unterminated quote runs to the end of the pattern.
QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TLocaleFormatSettings& aSettings);
QString FormatDateTime(const QString& aFormat, TDateTime aValue);

}  // namespace vlx::rtl
