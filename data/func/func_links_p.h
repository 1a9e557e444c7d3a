// Helpers of the link-table objects (tags and build statuses); not part of their interface.
// Both change the table's filter: call them inside the business-object frame, which puts it back.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/dataset/filter.h"
#include "platform/dataset/memtable.h"

namespace vlx::data {

// Deletes every row that passes aFilter; a refused delete raises.
void DeleteFiltered(dataset::TMemDataTable& aTable, const dataset::TFilter& aFilter);

// aResultField of every row whose aField equals aValue (exactly), in table order.
QStringList FilteredValues(dataset::TMemDataTable& aTable, const QString& aField, const QString& aValue,
                           const QString& aResultField);

}  // namespace vlx::data
