// TDateTime: days since 1899-12-30 00:00 as a double; the fraction is the time of day.
// For negative values the fraction still counts forward from midnight of the day given by the
// integer part's sign (-1.25 is 1899-12-29 06:00), as the Delphi run-time defines it.
#pragma once

#include <QDateTime>

namespace vlx::rtl {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

// EncodeDate / EncodeTime raise EConvertError "Invalid argument to date encode" /
// "Invalid argument to time encode" for values outside the calendar.
TDateTime EncodeDate(int aYear, int aMonth, int aDay);
TDateTime EncodeTime(int aHour, int aMin, int aSec, int aMSec);
bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aResult);
bool TryEncodeTime(int aHour, int aMin, int aSec, int aMSec, TDateTime& aResult);
void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay);
void DecodeTime(TDateTime aValue, int& aHour, int& aMin, int& aSec, int& aMSec);

// The installed environment's clock (environment.h).
TDateTime Now();
TDateTime Date();

// Local wall-clock conversions (a QDateTime in local time, no zone arithmetic).
QDateTime DateTimeToQDateTime(TDateTime aValue);
TDateTime QDateTimeToDateTime(const QDateTime& aValue);

}  // namespace vlx::rtl
