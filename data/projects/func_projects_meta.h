// The project's key/value settings (TVlxProjectsMeta over the API clone of "projectsmeta", item
// id = the project id) and its eleven date and time formats (TVlxProjectsMetaEx over the same
// clone). Each format is stored under the key spelled as its field's name ("CurrentDateTime" ...)
// for the open project (CurrentProjectId()); a missing or empty key reads as the default of the
// project's language (VlxProjects->GetProjectLanguage(), 1033 without a projects object).
// Reads and writes run in the meta frame (func_base.h): a failure is logged and raised; a write
// stops at the first key that fails.
#pragma once

#include <QString>

#include "data/func/func_base.h"
#include "platform/rtl/formatdatetime.h"

namespace vlx::data {

class TVlxProjectsMeta : public TVlxFuncBaseMetaWithId {
  VLX_CLASS_NAME(TVlxProjectsMeta)
 public:
  using TVlxFuncBaseMetaWithId::TVlxFuncBaseMetaWithId;
  QString GetItemIdFieldName() const override { return QStringLiteral("idproject"); }
};

struct TVlxProjectDateTimeFormat {
  QString CurrentDateTime;
  QString Date;
  QString DateLong;
  QString Day;
  QString DayLong;
  QString Month;
  QString MonthLong;
  QString Time;
  QString TimeLong;
  QString Year;
  QString YearLong;
};

// The defaults of the eleven formats for a locale: short date + " " + short time, short date,
// long date, "dd", "dddd", "mm", "mmmm", short time, long time, "yy", "yyyy".
TVlxProjectDateTimeFormat DefaultProjectDateTimeFormat(const rtl::TLocaleFormatSettings& aSettings);

// The keys and fields of TVlxProjectDateTimeFormat in the record's order.
struct TVlxProjectDateTimeFormatKey {
  const char* Key;
  QString TVlxProjectDateTimeFormat::*Field;
};
extern const TVlxProjectDateTimeFormatKey ProjectDateTimeFormatKeys[11];

// The language whose locale supplies the defaults: the open project's, 1033 without a projects object.
int ProjectLanguageForFormats(const TVlxDataSession& aSession);

class TVlxProjectsMetaEx : public TVlxProjectsMeta {
  VLX_CLASS_NAME(TVlxProjectsMetaEx)
 public:
  using TVlxProjectsMeta::TVlxProjectsMeta;

  TVlxProjectDateTimeFormat GetProjectDateTimeFormat();
  // Writes every key, also one equal to its default; an empty text reads back as the default.
  void SetProjectDateTimeFormat(const TVlxProjectDateTimeFormat& aDateTimeFormat);
};

}  // namespace vlx::data
