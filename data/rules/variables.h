// The 20 built-in system variables of a project's library (library items of kind 4): their
// captions and current values, computed from the item's fixed id (exact, case-sensitive).
// - Captions are localised resource texts; any other id has an empty caption.
// - Values: the project's title, copyright, author, version, summary and comment (VlxProjects);
//   the current local date and time in the project's formats (VlxProjectsMetaEx, defaults of the
//   project's language); the caption of the current topic (the topic being generated while a
//   generator runs, else the one selected in the user interface); empty for the page number and
//   page count variables and for any other id. Any failure, a missing business object included,
//   gives "error"; nothing is raised.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/rtl/datetime.h"

namespace vlx::data {

class TVlxDataSession;

QString GetSystemVariableCaption(const QString& anId);
// The ids of the eleven date and time variables, in the table's order.
QStringList GetDateTimeSystemVariableIds();
// The value in a data session: its projects, project meta and topics objects.
QString GetSystemVariableValue(const TVlxDataSession& aSession, const QString& anId);
// The same at a given moment (tests).
QString GetSystemVariableValueAt(const TVlxDataSession& aSession, const QString& anId, rtl::TDateTime aNow);

}  // namespace vlx::data
