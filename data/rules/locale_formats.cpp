/*
 * Finds an ICU locale for a language id, takes its four date and time patterns, rewrites them in
 * Delphi letters and fills the settings with them and with the locale's names and markers.
 * BuildSettings drives this: LocaleForLcid picks the locale, PatternOf reads each pattern,
 * FindSeparator picks the separators, and only then can IcuPatternToDelphi convert, because it
 * needs those separators. Failure travels up as an empty pattern or false, and the two public
 * getters answer it with the settings of 1033. The only state kept between calls is the
 * mutex-guarded cache in GetLocaleFormatSettings.
 */
#include "data/rules/locale_formats.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>

#include <QHash>
#include <QMutex>
#include <memory>

#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_execute.h"
#include "shared/utils/vlx_folders.h"

namespace vlx::data {

namespace {

// Both sides hold UTF-16 units, so the buffer is reinterpreted without conversion. The length is
// passed because the ICU buffer need not end in a zero, and the QString copies the text, so it
// outlives aText.
QString FromIcu(const icu::UnicodeString& aText) {
  return QString(reinterpret_cast<const QChar*>(aText.getBuffer()), aText.length());
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The Delphi letters of one ICU field (letter repeated aCount times); empty to drop it.
QString FieldToDelphi(QChar aLetter, int aCount, bool aFourDigitYear) {
  switch (aLetter.unicode()) {
    case u'y':
    case u'Y':
    case u'u':
    case u'U':
    // A single "y" means the full year in ICU, so only a count of two can give "yy", and
    // aFourDigitYear overrides even that.
    case u'r': return aCount == 2 && !aFourDigitYear ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'M':
    case u'L':
      // One or two letters are the numeric month and keep their count. "MMMM" is the full name;
      // three, or the narrow form of five, become the abbreviation.
      if (aCount <= 2) return QString(aCount, u'm');
      return aCount == 4 ? QStringLiteral("mmmm") : QStringLiteral("mmm");
    case u'd': return aCount == 1 ? QStringLiteral("d") : QStringLiteral("dd");
    case u'E':
    case u'e':
    case u'c':
      // "E" is a day name at any count, while "e" and "c" are numbers below three letters, and
      // those are dropped.
      if (aCount < 3 && aLetter != u'E') return QString();  // numeric day of the week
      return aCount == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case u'a':
    case u'b':
    case u'B': return QStringLiteral("AMPM");
    case u'h':
    case u'H':
    case u'k':
    // ICU's 12-hour and 24-hour letters fall together here, since in Delphi patterns the AMPM
    // marker is what switches "h" to the 12-hour clock.
    case u'K': return aCount == 1 ? QStringLiteral("h") : QStringLiteral("hh");
    // Minutes must become "n", because "m" is the month in Delphi patterns.
    case u'm': return aCount == 1 ? QStringLiteral("n") : QStringLiteral("nn");
    case u's': return aCount == 1 ? QStringLiteral("s") : QStringLiteral("ss");
    case u'S': return QStringLiteral("zzz");
    default: return QString();
  }
}

// Text to be copied unchanged, in Delphi quotes.
QString QuoteLiteral(const QString& aText) {
  if (aText.isEmpty()) return QString();
  if (!aText.contains(u'"')) return u'"' + aText + u'"';
  if (!aText.contains(u'\'')) return u'\'' + aText + u'\'';
  QString out;
  // Delphi quotes have no escape, so text with both quote kinds is quoted one character at a time,
  // each in the kind it is not: a double quote goes inside single quotes, everything else inside
  // double quotes.
  for (QChar c : aText) out += c == u'"' ? QStringLiteral("'\"'") : u'"' + QString(c) + u'"';
  return out;
}

// The first separator between two fields of a pattern (outside quotes, not a space).
QChar FindSeparator(const QString& aPattern, QChar aDefault) {
  // Characters before the first field don't count, nor do commas. "dd.MM.yy" gives ".", "h:mm a"
  // gives ":", and a pattern with nothing but spaces between its fields gives aDefault.
  bool quoted = false, afterField = false;
  for (QChar c : aPattern) {
    if (c == u'\'') quoted = !quoted;
    else if (quoted) continue;
    else if (IsAsciiLetter(c)) afterField = true;
    else if (afterField && !c.isSpace() && c != u',') return c;
  }
  return aDefault;
}

struct TIcuPatterns {
  QString ShortDate, LongDate, ShortTime, LongTime;
};

// A null format, or one that is not pattern-based, gives an empty string, which BuildSettings
// takes as failure.
QString PatternOf(icu::DateFormat* aFormat) {
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(aFormat);
  if (!simple) return QString();
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return FromIcu(pattern);
}

// An ICU locale for the id, or false when neither ICU nor the locale table knows it.
bool LocaleForLcid(int aLcid, icu::Locale& aLocale) {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getLocaleForLCID(quint32(aLcid), name, sizeof(name) - 1, &status);
  if (U_SUCCESS(status) && length > 0) {
    aLocale = icu::Locale(name);
    // An empty language is ICU's root locale, which would give generic formats, so it counts as
    // not found and the program's table is tried.
    if (!aLocale.isBogus() && *aLocale.getLanguage()) return true;
  }
  for (const TVlxLocaleInfo& info : VlxLocales()) {
    if (info.Lcid != quint32(aLcid)) continue;
    // ICU functions do nothing when handed a status that already holds a failure, so the one left
    // by the first lookup must be cleared.
    status = U_ZERO_ERROR;
    aLocale = icu::Locale::forLanguageTag(info.Name.toStdString(), status);
    return U_SUCCESS(status) && !aLocale.isBogus() && *aLocale.getLanguage();
  }
  return false;
}

// Each false return comes before the first write to aSettings, so a failed call leaves it as it
// was and the caller can retry with another id on the same object.
bool BuildSettings(int aLcid, rtl::TLocaleFormatSettings& aSettings) {
  icu::Locale locale;
  if (!LocaleForLcid(aLcid, locale)) return false;
  TIcuPatterns p;
  {
    std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    p.ShortDate = PatternOf(f.get());
    f.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
    p.LongDate = PatternOf(f.get());
    f.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    p.ShortTime = PatternOf(f.get());
    // The medium style has seconds but no time zone; the longer ICU styles add a zone.
    f.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    p.LongTime = PatternOf(f.get());
  }
  if (p.ShortDate.isEmpty() || p.LongDate.isEmpty() || p.ShortTime.isEmpty() || p.LongTime.isEmpty()) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return false;

  // The separators are stored apart and the patterns keep the placeholders "/" and ":". German
  // "dd.MM.yy" gives the separator "." and the short date "dd/mm/yyyy".
  aSettings.DateSeparator = FindSeparator(p.ShortDate, u'/');
  aSettings.TimeSeparator = FindSeparator(p.ShortTime, u':');
  aSettings.ShortDateFormat = IcuPatternToDelphi(p.ShortDate, aSettings.DateSeparator, QChar(), true);
  aSettings.LongDateFormat = IcuPatternToDelphi(p.LongDate);
  aSettings.ShortTimeFormat = IcuPatternToDelphi(p.ShortTime, QChar(), aSettings.TimeSeparator);
  aSettings.LongTimeFormat = IcuPatternToDelphi(p.LongTime, QChar(), aSettings.TimeSeparator);

  int32_t count = 0;
  const icu::UnicodeString* names =
      symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
  // The names belong to symbols and are copied here. The limit of 12 also matters, as some ICU
  // calendars have a thirteenth month.
  for (int i = 0; i < 12 && i < count; ++i) aSettings.LongMonthNames[i] = FromIcu(names[i]);
  names = symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 12 && i < count; ++i) aSettings.ShortMonthNames[i] = FromIcu(names[i]);
  // Weekdays come 1-based from Sunday.
  names = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
  // Entry 0 of the ICU array is unused, so names[1], Sunday, lands in LongDayNames[0].
  for (int i = 0; i < 7 && i + 1 < count; ++i) aSettings.LongDayNames[i] = FromIcu(names[i + 1]);
  names = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 7 && i + 1 < count; ++i) aSettings.ShortDayNames[i] = FromIcu(names[i + 1]);
  names = symbols.getAmPmStrings(count);
  if (count >= 2) {
    aSettings.TimeAMString = FromIcu(names[0]);
    aSettings.TimePMString = FromIcu(names[1]);
  }
  return true;
}

}  // namespace

// Walks the pattern once, collecting text that needs quotes in literal and flushing it before
// anything else is written, so the order is kept. "EEEE, d 'de' MMMM" becomes dddd, d "de" mmmm.
QString IcuPatternToDelphi(const QString& anIcuPattern, QChar aDateSeparator, QChar aTimeSeparator,
                           bool aFourDigitYear) {
  QString pattern = anIcuPattern;
  pattern.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
  QString out;
  QString literal;  // pending unquoted-in-Delphi text that must be quoted
  auto flush = [&]() {
    out += QuoteLiteral(literal);
    literal.clear();
  };
  const qsizetype len = pattern.size();
  qsizetype i = 0;
  while (i < len) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      if (i + 1 < len && pattern[i + 1] == u'\'') {  // '' is one quote
        literal += u'\'';
        i += 2;
        continue;
      }
      ++i;
      // Reads to the closing quote, taking a doubled quote as one character of the text. A quote
      // that is never closed runs to the end of the pattern, and the last flush writes it out.
      while (i < len) {
        if (pattern[i] == u'\'') {
          if (i + 1 < len && pattern[i + 1] == u'\'') {
            literal += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += pattern[i++];
      }
      continue;
    }
    if (IsAsciiLetter(c)) {
      qsizetype j = i;
      while (j < len && pattern[j] == c) ++j;
      flush();
      out += FieldToDelphi(c, int(j - i), aFourDigitYear);
      i = j;
      continue;
    }
    // The separators must be tested before the plain "/" and ":" below. With "/" as the date
    // separator "M/d" becomes m/d; without one the slash is quoted and stays a slash in every
    // locale.
    if (!aDateSeparator.isNull() && c == aDateSeparator) {
      flush();
      out += u'/';
    } else if (!aTimeSeparator.isNull() && c == aTimeSeparator) {
      flush();
      out += u':';
    } else if (c == u'/' || c == u':' || c == u'"') {
      literal += c;
    } else {
      // Other characters, such as spaces, commas and dots, have no meaning in a Delphi pattern and
      // are copied without quotes.
      flush();
      out += c;
    }
    ++i;
  }
  flush();
  return out.trimmed();
}

rtl::TLocaleFormatSettings IcuLocaleFormatSettings(int aLcid) {
  rtl::TLocaleFormatSettings settings;
  // The second BuildSettings runs only when the first failed; if both fail, the library's defaults
  // are returned.
  if (!BuildSettings(aLcid, settings) && !BuildSettings(1033, settings)) settings = rtl::TLocaleFormatSettings();
  return settings;
}

rtl::TLocaleFormatSettings GetLocaleFormatSettings(int aLcid) {
  // United States English is the run-time library's own default, the same as ICU's (a test
  // checks it): its first use in a run makes no ICU formatter.
  if (aLcid == 1033) return rtl::TLocaleFormatSettings();
  static QMutex mutex;
  static QHash<int, rtl::TLocaleFormatSettings> cache;
  // The lock is held while the settings are built, so two threads asking for the same known id
  // build them once.
  QMutexLocker lock(&mutex);
  auto found = cache.constFind(aLcid);
  if (found != cache.constEnd()) return *found;
  rtl::TLocaleFormatSettings settings;
  if (!BuildSettings(aLcid, settings)) {
    lock.unlock();
    settings = aLcid == 1033 ? rtl::TLocaleFormatSettings() : GetLocaleFormatSettings(1033);
    lock.relock();
  }
  // Fallback settings are stored under the id that was asked for, so an unknown id goes through
  // the failing lookup only until its first result is cached.
  cache.insert(aLcid, settings);
  return settings;
}

}  // namespace vlx::data
