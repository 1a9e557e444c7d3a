/*
 * Converts date-time values to and from SQLite columns. Writing has one form, made by
 * DateTimeToStoredText; reading picks a path by the column's storage class. Text is first tried
 * against the written form at fixed positions and goes to the pattern-based parser when that gives
 * nothing. Numbers, and text that is a number, end in StoredNumberToDateTime. Unreadable values
 * come back as nullopt, which callers have to handle apart from a real date.
 */
#include "server/db/db_datetime.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

#include "server/db/sqlite_db.h"

namespace vlx::server {

namespace {

// Julian day number of 1899-12-30 00:00.
constexpr double JulianDayOfEpoch = 2415018.5;
constexpr double FirstJulianDay = 1000000.0;

QString Pad(int aValue, int aWidth) { return QString::number(aValue).rightJustified(aWidth, u'0'); }

// Digits past the third are cut, not rounded, and missing ones count as zeros: "5" is 500, "1239"
// is 123.
int Milliseconds(const QString& aFraction) {
  if (aFraction.isEmpty()) return 0;
  return aFraction.left(3).leftJustified(3, u'0').toInt();
}

rtl::TDateTime FromWallClock(const QDate& aDate, const QTime& aTime) {
  // UTC only to keep the wall-clock fields as they are (no daylight-saving adjustment).
  return rtl::QDateTimeToDateTime(QDateTime(aDate, aTime, Qt::UTC));
}

// The form this server writes, "YYYY-MM-DD HH:MM:SS.SSS", read without the general parser; only
// from 1900 on, where a date-time is the day count plus the fraction of the day. aText holds
// aSize UTF-16 code units or bytes of UTF-8.
template <class TChar>
std::optional<rtl::TDateTime> ReadWrittenForm(const TChar* c, qsizetype aSize) {
  if (aSize != 23) return std::nullopt;
  auto digits = [&](int aFrom, int aCount, int& aValue) {
    aValue = 0;
    for (int i = aFrom; i < aFrom + aCount; ++i) {
      const char32_t d = char32_t(c[i]);
      if (d < U'0' || d > U'9') return false;
      aValue = aValue * 10 + int(d - U'0');
    }
    return true;
  };
  if (c[4] != TChar('-') || c[7] != TChar('-') || c[10] != TChar(' ') || c[13] != TChar(':') || c[16] != TChar(':') ||
      c[19] != TChar('.'))
    return std::nullopt;
  int year, month, day, hour, minute, second, msec;
  if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) ||
      !digits(14, 2, minute) || !digits(17, 2, second) || !digits(20, 3, msec) || year < 1900)
    return std::nullopt;
  rtl::TDateTime date, time;
  if (!rtl::TryEncodeDate(year, month, day, date) || !rtl::TryEncodeTime(hour, minute, second, msec, time))
    return std::nullopt;
  // Day 2 is 1900-01-01, so 06:00 on that day gives 2 + 0.25 = 2.25.
  return date + time;
}

std::optional<rtl::TDateTime> ReadWrittenForm(const QString& aText) {
  return ReadWrittenForm(reinterpret_cast<const char16_t*>(aText.utf16()), aText.size());
}

}  // namespace

// The padding gives 23 characters for a four-digit year, the length ReadWrittenForm requires, and
// makes such texts sort in time order.
QString DateTimeToStoredText(rtl::TDateTime aValue) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDate(aValue, year, month, day);
  rtl::DecodeTime(aValue, hour, minute, second, msec);
  return Pad(year, 4) + u'-' + Pad(month, 2) + u'-' + Pad(day, 2) + u' ' + Pad(hour, 2) + u':' + Pad(minute, 2) + u':' +
         Pad(second, 2) + u'.' + Pad(msec, 3);
}

std::optional<rtl::TDateTime> StoredNumberToDateTime(double aValue) {
  // NaN has to be caught here: it compares false with both limits below and would pass as a date.
  if (!std::isfinite(aValue)) return std::nullopt;
  // Julian day 2460000.5 becomes 2460000.5 - 2415018.5 = 44982, which is 2023-02-25 00:00.
  if (aValue >= FirstJulianDay) aValue -= JulianDayOfEpoch;
  // Outside the years 1 to 9999 no calendar date corresponds.
  if (aValue < -693593.0 || aValue >= 2958466.0) return std::nullopt;
  return aValue;
}

std::optional<rtl::TDateTime> StoredTextToDateTime(const QString& aText) {
  static const QRegularExpression DateTimeForm(
      QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?)?"
                     "\\s*(Z|[+-]\\d{2}:?\\d{2})?$"));
  static const QRegularExpression TimeForm(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?$"));
  if (auto written = ReadWrittenForm(aText)) return written;
  const QString text = aText.trimmed();
  if (text.isEmpty()) return std::nullopt;

  // Numbers are tried before the patterns, so "2023" is a day count and not a year.
  bool isNumber = false;
  double number = text.toDouble(&isNumber);
  if (isNumber) return StoredNumberToDateTime(number);

  if (auto m = TimeForm.match(text); m.hasMatch()) {
    QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), Milliseconds(m.captured(4)));
    if (!time.isValid()) return std::nullopt;
    // No day is added, so a time alone lies on day 0, 1899-12-30.
    return time.msecsSinceStartOfDay() / rtl::MSecsPerDay;
  }

  auto m = DateTimeForm.match(text);
  if (!m.hasMatch()) return std::nullopt;
  QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // Groups that took no part in the match are empty and convert to 0, so a date alone means
  // midnight.
  QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), Milliseconds(m.captured(7)));
  if (!date.isValid() || date.year() < 1 || !time.isValid()) return std::nullopt;

  const QString zone = m.captured(8);
  if (!zone.isEmpty()) {
    int offset = 0;
    if (zone != u'Z') {
      // "+05:30" and "+0530" both leave "0530": (5 * 60 + 30) * 60 = 19800 seconds.
      QString digits = zone.mid(1).remove(u':');
      offset = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
      if (zone.startsWith(u'-')) offset = -offset;
    }
    // The conversion can cross midnight, so the date is taken from the result as well as the time.
    QDateTime local = QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
    date = local.date();
    time = local.time();
  }
  return FromWallClock(date, time);
}

void BindDateTime(TVlxSqliteStatement& aStatement, const QString& aName, rtl::TDateTime aValue) {
  aStatement.Bind(aName, DateTimeToStoredText(aValue));
}

// Integers are read as doubles so that both numeric storage classes follow one rule.
std::optional<rtl::TDateTime> ColumnDateTime(const TVlxSqliteStatement& aStatement, int aIndex) {
  switch (aStatement.ColumnType(aIndex)) {
    case TVlxSqliteType::Integer:
    case TVlxSqliteType::Float: return StoredNumberToDateTime(aStatement.ColumnDouble(aIndex));
    case TVlxSqliteType::Text: {
      // The written form straight from the bytes; any other through the general parser.
      const QByteArrayView bytes = aStatement.ColumnUtf8(aIndex);
      if (auto written = ReadWrittenForm(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
        return written;
      return StoredTextToDateTime(aStatement.ColumnText(aIndex));
    }
    default: return std::nullopt;
  }
}

}  // namespace vlx::server
