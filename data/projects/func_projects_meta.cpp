/*
 * Reads and writes a project's date and time formats as one record. A single table pairs each
 * stored key with its record field, so the getter and setter loop over it and share one key list.
 * Defaults come from the locale of the project's language.
 */
#include "data/projects/func_projects_meta.h"

#include "data/projects/func_projects.h"
#include "data/rules/locale_formats.h"
#include "data/session/data_session.h"

namespace vlx::data {

using F = TVlxProjectDateTimeFormat;

// The keys are stored with the project, so respelling one leaves values saved under the old
// spelling unread.
const TVlxProjectDateTimeFormatKey ProjectDateTimeFormatKeys[11] = {
    {"CurrentDateTime", &F::CurrentDateTime},
    {"Date", &F::Date},
    {"DateLong", &F::DateLong},
    {"Day", &F::Day},
    {"DayLong", &F::DayLong},
    {"Month", &F::Month},
    {"MonthLong", &F::MonthLong},
    {"Time", &F::Time},
    {"TimeLong", &F::TimeLong},
    {"Year", &F::Year},
    {"YearLong", &F::YearLong},
};

TVlxProjectDateTimeFormat DefaultProjectDateTimeFormat(const rtl::TLocaleFormatSettings& aSettings) {
  TVlxProjectDateTimeFormat f;
  // Short date "M/d/yyyy" and short time "h:mm" give "M/d/yyyy h:mm".
  f.CurrentDateTime = aSettings.ShortDateFormat + u' ' + aSettings.ShortTimeFormat;
  f.Date = aSettings.ShortDateFormat;
  f.DateLong = aSettings.LongDateFormat;
  // Day, month and year patterns are fixed; only the date and time patterns follow the locale.
  f.Day = QStringLiteral("dd");
  f.DayLong = QStringLiteral("dddd");
  f.Month = QStringLiteral("mm");
  f.MonthLong = QStringLiteral("mmmm");
  f.Time = aSettings.ShortTimeFormat;
  f.TimeLong = aSettings.LongTimeFormat;
  f.Year = QStringLiteral("yy");
  f.YearLong = QStringLiteral("yyyy");
  return f;
}

int ProjectLanguageForFormats(const TVlxDataSession& aSession) {
  return aSession.VlxProjects ? aSession.VlxProjects->GetProjectLanguage() : 1033;
}

TVlxProjectDateTimeFormat TVlxProjectsMetaEx::GetProjectDateTimeFormat() {
  const TVlxProjectDateTimeFormat defaults =
      DefaultProjectDateTimeFormat(GetLocaleFormatSettings(ProjectLanguageForFormats(Session())));
  const QString projectId = Session().CurrentProjectId();
  TVlxProjectDateTimeFormat result;
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
    result.*k.Field = GetItemMetaStringValue(projectId, QLatin1String(k.Key), defaults.*k.Field);
  return result;
}

void TVlxProjectsMetaEx::SetProjectDateTimeFormat(const TVlxProjectDateTimeFormat& aDateTimeFormat) {
  // Read once before the loop, so every key goes to the same project id.
  const QString projectId = Session().CurrentProjectId();
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
    SetItemMetaStringValue(projectId, QLatin1String(k.Key), aDateTimeFormat.*k.Field);
}

}  // namespace vlx::data
