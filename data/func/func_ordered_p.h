// Rows that keep their place in a list through an integer order field (builds, statuses): the
// walks and moves both lists share. Callers run them inside their own operation frame, so the
// table's state is saved and restored around them and failures are logged under their titles.
#pragma once

#include <QString>
#include <functional>

#include "platform/dataset/memtable.h"

namespace vlx::data {

struct TVlxOrderedRows {
  dataset::TMemDataTable& Table;
  QString IdField;
  QString OrderField;
  std::function<bool(const QString& anId)> Locate;  // exact id; false when missing
  std::function<void()> Sort;                       // by the order field, ascending
  std::function<void(const QString& anId, int anOrder)> SetOrder;
};

// The id of the first or last row in list order; "" when there is none.
QString OrderedRowAtEnd(const TVlxOrderedRows& aRows, bool aLast);
// The id of the row after or before anId in list order; "" at either end or for an unknown id.
QString OrderedRowBeside(const TVlxOrderedRows& aRows, const QString& anId, bool aNext);
// anId gets the last row's order plus 1 (0 when that order is null); nothing for an unknown id.
void MoveOrderedRowLast(const TVlxOrderedRows& aRows, const QString& anId);
// anId goes right after (or before) aRefId: with c the reference's order, the rows after the
// reference (or from it on) get c + 2, c + 3, ... (or c + 1, ...) in list order and anId gets c + 1
// (or c). Nothing when the ids are equal or either is unknown.
void MoveOrderedRowNextTo(const TVlxOrderedRows& aRows, const QString& anId, const QString& aRefId, bool aAfter);

}  // namespace vlx::data
