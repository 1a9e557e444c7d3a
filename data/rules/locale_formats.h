// The date and time settings of a Windows language id (LCID), built from the ICU locale data:
// the short and long date and time patterns converted to the run-time library's pattern letters
// (platform/rtl/formatdatetime.h), the separators, month and day names and the AM/PM markers.
// The LCID is mapped to an ICU locale by ICU's Windows table, then by the program's locale
// table; an id neither knows gives the settings of 1033 (United States English).
// The short date always shows four-digit years, as Windows' short dates do. Results are cached
// per id; safe from any thread.
#pragma once

#include <QChar>
#include <QString>

#include "platform/rtl/formatdatetime.h"

namespace vlx::data {

rtl::TLocaleFormatSettings GetLocaleFormatSettings(int aLcid);
// The same built from ICU every time, 1033 included (exposed for tests).
rtl::TLocaleFormatSettings IcuLocaleFormatSettings(int aLcid);

// One ICU date-time pattern in the run-time library's letters (exposed for tests). Quoted ICU
// text becomes double-quoted text; an unquoted literal equal to aDateSeparator becomes "/", one
// equal to aTimeSeparator ":", and any other "/" or ":" is quoted; fields without an equivalent
// (era, zone, quarter, week, day of year) are dropped; with aFourDigitYear every year is "yyyy".
// Leading and trailing spaces are removed; no-break spaces become spaces.
QString IcuPatternToDelphi(const QString& anIcuPattern, QChar aDateSeparator = QChar(), QChar aTimeSeparator = QChar(),
                           bool aFourDigitYear = false);

}  // namespace vlx::data
