// Edit helpers shared by the business objects (not part of their interface).
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "platform/dataset/memtable.h"

namespace vlx::data {

// Runs anAssign on the row being edited or appended, then posts it; on a failure of either the
// edit is cancelled and the failure raised again.
void PostOrCancel(dataset::TMemDataTable& aTable, const std::function<void()>& anAssign);

// Found: edits the current row and sets anEditField to anEditValue. Not found: appends a row and
// sets anAppendFields in their order. Then posts; a failure cancels and is raised again.
void EditOrAppend(dataset::TMemDataTable& aTable, bool aFound, const QString& anEditField, const QString& anEditValue,
                  const QList<QPair<QString, QString>>& anAppendFields);

// Deletes every row of aTable's view, one by one from the first; a refused delete raises.
void DeleteViewRows(dataset::TMemDataTable& aTable);

// Whether a row of aTable's view has anId in aField (exact), without moving its cursor; false
// for a missing or closed table.
bool RowExists(dataset::TMemDataTable* aTable, const QString& aField, const QString& anId);

}  // namespace vlx::data
