/*
 * Writes a TDateTime as text by walking a format string and replacing runs of specifier letters.
 * FormatDateTime creates one TFormatter per call; Append consumes the pattern, decodes date and
 * time fields when a specifier first needs them, and calls itself for specifiers that stand for a
 * whole locale format. Nested calls add to the same output and share the decoded fields, but each
 * keeps its own hour context. Characters that are no specifier are copied as they are.
 */
#include "platform/rtl/formatdatetime.h"

#include <QDate>

namespace vlx::rtl {

namespace {

QChar Upper(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }
bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Case-insensitive ASCII comparison of aFormat at aPos with aWord.
bool MatchesAt(const QString& aFormat, qsizetype aPos, QLatin1StringView aWord) {
  // Guards the indexing below when the word would run past the end.
  if (aPos + aWord.size() > aFormat.size()) return false;
  for (qsizetype i = 0; i < aWord.size(); ++i)
    if (Upper(aFormat[aPos + i]) != Upper(QChar(aWord[i]))) return false;
  return true;
}

class TFormatter {
 public:
  TFormatter(TDateTime aValue, const TLocaleFormatSettings& aSettings) : FValue(aValue), FSettings(aSettings) {}

  void Append(const QString& aFormat) {
    // Allows the caller's format and one nested locale format. A locale format that itself
    // contains "C" or "ddddd" therefore adds nothing at that point, and cannot recurse without
    // end.
    if (FLevel >= 2) return;
    ++FLevel;
    QChar lastToken = u' ';
    bool use12HourClock = false;
    qsizetype p = 0;
    const qsizetype len = aFormat.size();
    while (p < len) {
      const QChar starter = aFormat[p++];
      QChar token = Upper(starter);
      if (IsAsciiLetter(token)) {
        // M straight after an hour means minutes, whatever punctuation lies between. Storing N as
        // the last token ends the effect, so in "hh:mm mm" the second group is the month.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      // How often the starting character repeats (1 for itself alone).
      auto count = [&]() {
        // Compares with the character as written, so "yY" is two separate specifiers. The call
        // also moves p past the run.
        const qsizetype start = p;
        while (p < len && aFormat[p] == starter) ++p;
        return int(p - start) + 1;
      };
      switch (token.unicode()) {
        case u'Y': {
          const int n = count();
          DecodeDateOnce();
          if (n <= 2) AppendNumber(FYear % 100, 2);
          else AppendNumber(FYear, 4);
          break;
        }
        case u'M': {
          const int n = count();
          DecodeDateOnce();
          if (n <= 2) AppendNumber(FMonth, n);
          else if (n == 3) FOut += FSettings.ShortMonthNames[FMonth - 1];
          else FOut += FSettings.LongMonthNames[FMonth - 1];
          break;
        }
        case u'D': {
          const int n = count();
          if (n <= 2) {
            DecodeDateOnce();
            AppendNumber(FDay, n);
          } else if (n == 3) {
            FOut += FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
          } else if (n == 4) {
            FOut += FSettings.LongDayNames[DayOfWeek(FValue) - 1];
          } else if (n == 5) {
            Append(FSettings.ShortDateFormat);
          } else {
            Append(FSettings.LongDateFormat);
          }
          break;
        }
        case u'H': {
          int n = count();
          DecodeTimeOnce();
          // A 12-hour clock when the next am/pm specifier (outside quotes, before another hour)
          // asks for it.
          bool betweenQuotes = false;
          // The hour is written before its am/pm marker is reached, so the rest of the pattern is
          // searched ahead without moving p. The first unquoted A ends the search, even if it
          // starts no marker.
          for (qsizetype q = p; q < len; ++q) {
            const QChar c = aFormat[q];
            if ((c == u'A' || c == u'a') && !betweenQuotes) {
              if (MatchesAt(aFormat, q, QLatin1StringView("AM/PM")) ||
                  MatchesAt(aFormat, q, QLatin1StringView("A/P")) || MatchesAt(aFormat, q, QLatin1StringView("AMPM")))
                use12HourClock = true;
              break;
            }
            if (c == u'H' || c == u'h') break;
            if (c == u'\'' || c == u'"') betweenQuotes = !betweenQuotes;
          }
          // Converts a copy, because the am/pm cases still need the 24-hour FHour. On the 12-hour
          // clock 0 becomes 12, 12 stays and 15 becomes 3.
          int h = FHour;
          if (use12HourClock) {
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          AppendNumber(h, qMin(n, 2));
          break;
        }
        case u'N': {
          const int n = count();
          DecodeTimeOnce();
          AppendNumber(FMin, qMin(n, 2));
          break;
        }
        case u'S': {
          const int n = count();
          DecodeTimeOnce();
          AppendNumber(FSec, qMin(n, 2));
          break;
        }
        case u'T': {
          const int n = count();
          Append(n == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
          break;
        }
        case u'Z': {
          const int n = count();
          DecodeTimeOnce();
          AppendNumber(FMSec, qMin(n, 3));
          break;
        }
        case u'A': {
          DecodeTimeOnce();
          // p already stands after the A, so the marker starts one character back.
          const qsizetype at = p - 1;
          if (MatchesAt(aFormat, at, QLatin1StringView("AM/PM"))) {
            // Copies the marker from the pattern itself, which keeps its letter case: at 15:00
            // "am/pm" gives "pm", taken from offset 3.
            FOut += aFormat.mid(FHour >= 12 ? at + 3 : at, 2);
            p = at + 5;
            use12HourClock = true;
          } else if (MatchesAt(aFormat, at, QLatin1StringView("A/P"))) {
            FOut += aFormat.mid(FHour >= 12 ? at + 2 : at, 1);
            p = at + 3;
            use12HourClock = true;
          } else if (MatchesAt(aFormat, at, QLatin1StringView("AMPM"))) {
            FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
            p = at + 4;
            use12HourClock = true;
          } else if (MatchesAt(aFormat, at, QLatin1StringView("AAAA"))) {
            // Tested before the three-letter form, which would match here too and leave the fourth
            // A behind.
            FOut += FSettings.LongDayNames[DayOfWeek(FValue) - 1];
            p = at + 4;
          } else if (MatchesAt(aFormat, at, QLatin1StringView("AAA"))) {
            FOut += FSettings.ShortDayNames[DayOfWeek(FValue) - 1];
            p = at + 3;
          } else {
            FOut += starter;
          }
          break;
        }
        case u'C': {
          count();
          Append(FSettings.ShortDateFormat);
          DecodeTimeOnce();
          // Exactly midnight shows the date alone.
          if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
            FOut += u' ';
            Append(FSettings.LongTimeFormat);
          }
          break;
        }
        case u'/':
          if (!FSettings.DateSeparator.isNull()) FOut += FSettings.DateSeparator;
          break;
        case u':':
          if (!FSettings.TimeSeparator.isNull()) FOut += FSettings.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          const qsizetype start = p;
          while (p < len && aFormat[p] != starter) ++p;
          // Quoted text is copied without interpretation; an unclosed quote runs to the end of the
          // format.
          FOut += aFormat.mid(start, p - start);
          if (p < len) ++p;
          break;
        }
        default: FOut += starter; break;
      }
    }
    --FLevel;
  }

  const QString& Result() const { return FOut; }

 private:
  // Pads with zeros but does not shorten: 5 in two digits is "05", and 2024 stays whole.
  void AppendNumber(int aNumber, int aDigits) { FOut += QString::number(aNumber).rightJustified(aDigits, u'0'); }
  void DecodeDateOnce() {
    if (FDateDecoded) return;
    DecodeDate(FValue, FYear, FMonth, FDay);
    if (FMonth < 1 || FMonth > 12) FMonth = 1;  // outside the calendar: keep the name tables in range
    FDateDecoded = true;
  }
  void DecodeTimeOnce() {
    if (FTimeDecoded) return;
    DecodeTime(FValue, FHour, FMin, FSec, FMSec);
    FTimeDecoded = true;
  }

  TDateTime FValue;
  // Held by reference, so the settings must outlive the formatter.
  const TLocaleFormatSettings& FSettings;
  QString FOut;
  int FLevel = 0;
  bool FDateDecoded = false, FTimeDecoded = false;
  int FYear = 0, FMonth = 1, FDay = 1, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
};

}  // namespace

int DayOfWeek(TDateTime aValue) {
  int y, m, d;
  DecodeDate(aValue, y, m, d);
  // Qt counts Monday as 1 to Sunday as 7; this gives Sunday 1, Monday 2 and Saturday 7. An invalid
  // QDate reports 0 and yields 1, so subtracting one still gives a usable name index.
  return QDate(y, m, d).dayOfWeek() % 7 + 1;
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue, const TLocaleFormatSettings& aSettings) {
  TFormatter f(aValue, aSettings);
  f.Append(aFormat.isEmpty() ? QStringLiteral("C") : aFormat);
  return f.Result();
}

QString FormatDateTime(const QString& aFormat, TDateTime aValue) {
  static const TLocaleFormatSettings defaults;
  return FormatDateTime(aFormat, aValue, defaults);
}

}  // namespace vlx::rtl
