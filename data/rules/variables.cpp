/*
 * Answers captions and values of the built-in variables from one constant table. FindVariable
 * turns an id into a table row, and the row's kind tells Value where to read: the projects object,
 * the topics object, or a format applied to the given moment. Date and time rows also carry a
 * member pointer that selects both the stored format's key and its default. Failures inside Value
 * are thrown and become the text "error" in GetSystemVariableValueAt, so helpers here may throw
 * freely.
 */
#include "data/rules/variables.h"

#include <stdexcept>

#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/rules/locale_formats.h"
#include "data/session/data_session.h"
#include "data/topics/func_topics.h"
#include "platform/rtl/assertion.h"
#include "shared/stringres/vlx_resstrings.h"

namespace vlx::data {

namespace {

// Empty marks variables that are known, and so have a caption, but whose value is always an empty
// string here.
enum class TVarKind { ProjectTitle, Copyright, Author, Version, Summary, Comment, DateTime, Empty, TopicTitle };

struct TSystemVariable {
  const char* Id;
  const char* Caption;
  TVarKind Kind;
  // Must be set in every DateTime row, because Value applies it without a check; the other kinds
  // leave it null.
  QString TVlxProjectDateTimeFormat::*Format;  // the format of a date or time variable
};

using F = TVlxProjectDateTimeFormat;

// The row order is visible outside: GetDateTimeSystemVariableIds returns its ids in this order.
// Captions are the untranslated texts, translated when asked for.
const TSystemVariable SystemVariables[] = {
    {"B9235B49A5C64DEEAD6502F78F73EC3D", "Project Title", TVarKind::ProjectTitle, nullptr},
    {"AC51F826D7DC46FE87CA564F5541A6B7", "Project Copyright", TVarKind::Copyright, nullptr},
    {"CF7150479D3B46889E6D1C41742D7173", "Project Author", TVarKind::Author, nullptr},
    {"EEAE286DB25D4A9AB26A596ED5E76F39", "Project Version", TVarKind::Version, nullptr},
    {"3F8D1A5F6D97428C86FFC2BF75EA047C", "Project Summary", TVarKind::Summary, nullptr},
    {"76216A9BE275454EA7B940F39655BE9E", "Project Comment", TVarKind::Comment, nullptr},
    {"6B1CCA8480784B0DA83E2D173605ACEC", "Date", TVarKind::DateTime, &F::Date},
    {"8A6A46D3C9D34B558D829A3EBDF9440D", "Date - long", TVarKind::DateTime, &F::DateLong},
    {"AE9B94E597074036869BD4F5F6E43ED5", "Day", TVarKind::DateTime, &F::Day},
    {"476707ED1F624EE48FF896D15DD5211A", "Day - long", TVarKind::DateTime, &F::DayLong},
    {"3E656C47DBA342D8B1459F4A62A38956", "Month", TVarKind::DateTime, &F::Month},
    {"D0BCC520090046CB9857363166EEB75C", "Month - long", TVarKind::DateTime, &F::MonthLong},
    {"48024B1A532C487987F5A4AC6F9F5148", "Current Date/Time", TVarKind::DateTime, &F::CurrentDateTime},
    {"F8E10321CC6B4D6D981EB13776E2AA16", "Current Page Number", TVarKind::Empty, nullptr},
    {"0A564A207AD24A2C8FA189CD7D5094E5", "Total Number of Pages", TVarKind::Empty, nullptr},
    {"CA58D6C455B54579BB715B5963A94A82", "Time", TVarKind::DateTime, &F::Time},
    {"BF107718A22A4A838A8BCBFB6939F484", "Time - long", TVarKind::DateTime, &F::TimeLong},
    {"28B12790AD814335B259D5BF8DC67AD1", "Topic Title", TVarKind::TopicTitle, nullptr},
    {"7F954CA9E198407099F1CF5A85D20F09", "Year", TVarKind::DateTime, &F::Year},
    {"09911E0E49C44D75A706105FB8797E5A", "Year - long", TVarKind::DateTime, &F::YearLong},
};

// The pointer leads into the constant table and stays valid for the whole run; null means the id
// is no system variable.
const TSystemVariable* FindVariable(const QString& anId) {
  for (const TSystemVariable& v : SystemVariables)
    if (anId == QLatin1String(v.Id)) return &v;
  return nullptr;
}

// Turns a missing session object into an exception instead of a null dereference;
// GetSystemVariableValueAt reports it as "error".
template <class T>
T& Required(T* anObject) {
  if (!anObject) throw std::runtime_error("business object missing");
  return *anObject;
}

// The stored key of a date or time format.
const char* FormatKey(QString TVlxProjectDateTimeFormat::*aField) {
  // Member pointers are compared, so a format is tied to its key by the field itself and not by
  // its position in either table.
  for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
    if (k.Field == aField) return k.Key;
  return "";
}

QString Value(const TVlxDataSession& aSession, const TSystemVariable& aVariable, rtl::TDateTime aNow) {
  switch (aVariable.Kind) {
    case TVarKind::ProjectTitle: return Required(aSession.VlxProjects).GetProjectTitle();
    case TVarKind::Copyright: return Required(aSession.VlxProjects).GetProjectCopyright();
    case TVarKind::Author: return Required(aSession.VlxProjects).GetProjectAuthor();
    case TVarKind::Version: return Required(aSession.VlxProjects).GetProjectVersion();
    case TVarKind::Summary: return Required(aSession.VlxProjects).GetProjectSummary();
    case TVarKind::Comment: return Required(aSession.VlxProjects).GetProjectComment();
    case TVarKind::Empty: return QString();
    case TVarKind::TopicTitle: {
      TVlxTopics& topics = Required(aSession.VlxTopics);
      // During a generation the topic being generated counts, whatever is selected in the user
      // interface. The topics object is needed in both cases, as it supplies the caption.
      return topics.GetTopicCaption(aSession.RunningGenerator() ? topics.GetCurrentTopic()
                                                                : aSession.GetUICurrentTopic());
    }
    case TVarKind::DateTime: {
      // One set of locale settings serves both the default formats and the final formatting, so
      // month names and separators match the language the default came from.
      const rtl::TLocaleFormatSettings settings = GetLocaleFormatSettings(ProjectLanguageForFormats(aSession));
      const TVlxProjectDateTimeFormat defaults = DefaultProjectDateTimeFormat(settings);
      // The project's stored format wins and the language's default is the fallback. For "Month -
      // long" the pointer &F::MonthLong picks the key to look up and also defaults.MonthLong.
      const QString format =
          Required(aSession.VlxProjectsMetaEx)
              .GetItemMetaStringValue(aSession.CurrentProjectId(), QLatin1String(FormatKey(aVariable.Format)),
                                      defaults.*aVariable.Format);
      return rtl::FormatDateTime(format, aNow, settings);
    }
  }
  // Each kind returns inside the switch, so this is reached only by a value outside the
  // enumeration.
  return QString();
}

}  // namespace

QString GetSystemVariableCaption(const QString& anId) {
  const TSystemVariable* v = FindVariable(anId);
  return v ? VlxTranslate(v->Caption) : QString();
}

QStringList GetDateTimeSystemVariableIds() {
  QStringList ids;
  for (const TSystemVariable& v : SystemVariables)
    if (v.Kind == TVarKind::DateTime) ids << QLatin1String(v.Id);
  // Page number and page count are of kind Empty, so they are not in the list, which runs from
  // "Date" to "Year - long".
  return ids;
}

// An unknown id gives an empty string, not "error", which is kept for a known variable whose value
// could not be computed.
QString GetSystemVariableValueAt(const TVlxDataSession& aSession, const QString& anId, rtl::TDateTime aNow) {
  try {
    const TSystemVariable* v = FindVariable(anId);
    return v ? Value(aSession, *v, aNow) : QString();
  } catch (const rtl::EAssertionFailed&) {
    // Assertion failures are passed on to the caller and not turned into text; this handler has to
    // stand before the catch-all.
    throw;
  } catch (...) {
    return QStringLiteral("error");
  }
}

QString GetSystemVariableValue(const TVlxDataSession& aSession, const QString& anId) {
  return GetSystemVariableValueAt(aSession, anId, rtl::Now());
}

}  // namespace vlx::data
