// Edit helpers shared by the business objects (not part of their interface).
#pragma once

#include <QString>
#include <functional>

#include "platform/dataset/memtable.h"

namespace vlx::data {

// Runs anAssign on the row being edited or appended, then posts it; on a failure of either the
// edit is cancelled and the failure raised again.
void PostOrCancel(dataset::TMemDataTable& aTable, const std::function<void()>& anAssign);

// Whether a row of aTable's view has anId in aField (exact), without moving its cursor; false
// for a missing or closed table.
bool RowExists(dataset::TMemDataTable* aTable, const QString& aField, const QString& anId);

}  // namespace vlx::data
