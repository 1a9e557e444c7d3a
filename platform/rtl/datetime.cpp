/*
 * Converts between calendar parts, QDateTime and a TDateTime, a double whose whole part counts
 * days from Epoch and whose fraction is the time of day. Encoding checks the ranges: the Try forms
 * return false and the others raise EConvertError. Decoding goes through SplitTimeStamp, which
 * rounds to the millisecond.
 */
#include "platform/rtl/datetime.h"

#include <cmath>

#include "platform/rtl/environment.h"
#include "platform/rtl/exception.h"

namespace vlx::rtl {

namespace {
const QDate Epoch(1899, 12, 30);

// Whole days and the milliseconds of the day, the fraction counted from midnight.
void SplitTimeStamp(TDateTime aValue, qint64& aDays, qint64& aMsOfDay) {
  // Truncation, not floor, since the fraction runs forward from midnight for negative values too:
  // -1.25 is day -1 at 06:00, while floor would give day -2 at 18:00.
  double days = std::trunc(aValue);
  qint64 ms = qint64(std::llround(std::fabs(aValue - days) * MSecsPerDay));
  aDays = qint64(days);
  if (ms >= qint64(MSecsPerDay)) {  // rounding reached the next midnight
    ms -= qint64(MSecsPerDay);
    aDays += aValue < 0 ? -1 : 1;
  }
  aMsOfDay = ms;
}
}  // namespace

bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aResult) {
  if (aYear < 1 || aYear > 9999 || !QDate::isValid(aYear, aMonth, aDay)) return false;
  aResult = double(Epoch.daysTo(QDate(aYear, aMonth, aDay)));
  return true;
}

bool TryEncodeTime(int aHour, int aMin, int aSec, int aMSec, TDateTime& aResult) {
  if (aHour < 0 || aHour >= 24 || aMin < 0 || aMin >= 60 || aSec < 0 || aSec >= 60 || aMSec < 0 || aMSec >= 1000)
    return false;
  // The 60.0 makes the whole sum floating point, so the division keeps its fraction: 06:00 gives
  // 0.25.
  aResult = (((aHour * 60.0 + aMin) * 60.0 + aSec) * 1000.0 + aMSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int aYear, int aMonth, int aDay) {
  TDateTime r;
  if (!TryEncodeDate(aYear, aMonth, aDay, r)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return r;
}

TDateTime EncodeTime(int aHour, int aMin, int aSec, int aMSec) {
  TDateTime r;
  if (!TryEncodeTime(aHour, aMin, aSec, aMSec, r))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return r;
}

void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay) {
  qint64 days, ms;
  SplitTimeStamp(aValue, days, ms);
  QDate d = Epoch.addDays(days);
  aYear = d.year();
  aMonth = d.month();
  aDay = d.day();
}

void DecodeTime(TDateTime aValue, int& aHour, int& aMin, int& aSec, int& aMSec) {
  qint64 days, ms;
  SplitTimeStamp(aValue, days, ms);
  aHour = int(ms / 3600000);
  aMin = int(ms / 60000 % 60);
  aSec = int(ms / 1000 % 60);
  aMSec = int(ms % 1000);
}

QDateTime DateTimeToQDateTime(TDateTime aValue) {
  qint64 days, ms;
  SplitTimeStamp(aValue, days, ms);
  return QDateTime(Epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime QDateTimeToDateTime(const QDateTime& aValue) {
  double days = double(Epoch.daysTo(aValue.date()));
  double frac = aValue.time().msecsSinceStartOfDay() / MSecsPerDay;
  // Before Epoch the time is subtracted to match SplitTimeStamp: 1899-12-29 06:00 becomes -1.25,
  // whereas adding would give -0.75, which reads as 18:00 on 1899-12-30.
  return days >= 0 ? days + frac : days - frac;
}

TDateTime Now() { return Environment().Now(); }

TDateTime Date() { return std::trunc(Now()); }

}  // namespace vlx::rtl
