// Date-time values in the project file. Written as ISO 8601 text in local wall-clock time,
// "YYYY-MM-DD HH:MM:SS.SSS" (the form SQLite's own date functions use). Read back from every form
// an older file may hold: that text with "T" or a blank between date and time, with or without
// seconds and fraction, a date alone or a time alone, with a trailing "Z" or "+HH:MM" (converted
// to local time); and numbers (integer, real, or their text): day counts since 1899-12-30 and,
// from 1,000,000 on, Julian day numbers. Anything else is no date-time.
#pragma once

#include <QString>
#include <optional>

#include "platform/rtl/datetime.h"

namespace vlx::server {

class TVlxSqliteStatement;

QString DateTimeToStoredText(rtl::TDateTime aValue);
std::optional<rtl::TDateTime> StoredTextToDateTime(const QString& aText);
std::optional<rtl::TDateTime> StoredNumberToDateTime(double aValue);

void BindDateTime(TVlxSqliteStatement& aStatement, const QString& aName, rtl::TDateTime aValue);
// Empty for NULL, blobs and text that is no date-time.
std::optional<rtl::TDateTime> ColumnDateTime(const TVlxSqliteStatement& aStatement, int aIndex);

}  // namespace vlx::server
