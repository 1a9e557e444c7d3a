/*
 * Walks and renumbers rows by sorting the table on its order field and moving its cursor, leaving
 * both changed for the caller's frame to put back. Rows are found and written by id through the
 * Locate and SetOrder callbacks, because a row's position can shift once its order value changes.
 * An unknown id ends a call before anything is written.
 */
#include "data/func/func_ordered_p.h"

#include <QStringList>

namespace vlx::data {

QString OrderedRowAtEnd(const TVlxOrderedRows& aRows, bool aLast) {
  dataset::TMemDataTable& table = aRows.Table;
  if (table.IsEmpty()) return QString();
  aRows.Sort();
  if (aLast) table.Last();
  else table.First();
  return table.AsString(table.FieldIndex(aRows.IdField));
}

QString OrderedRowBeside(const TVlxOrderedRows& aRows, const QString& anId, bool aNext) {
  dataset::TMemDataTable& table = aRows.Table;
  if (table.RecordCount() < (aNext ? 2 : 1)) return QString();
  aRows.Sort();
  if (!aRows.Locate(anId)) return QString();
  if (aNext) table.Next();
  else table.Prior();
  if (aNext ? table.Eof() : table.Bof()) return QString();
  return table.AsString(table.FieldIndex(aRows.IdField));
}

void MoveOrderedRowLast(const TVlxOrderedRows& aRows, const QString& anId) {
  dataset::TMemDataTable& table = aRows.Table;
  if (!aRows.Locate(anId)) return;
  aRows.Sort();
  table.Last();
  const int order = table.FieldIndex(aRows.OrderField);
  // When anId is already last, it gets its own order plus 1 and stays last.
  aRows.SetOrder(anId, table.IsNull(order) ? 0 : table.AsInteger(order) + 1);
}

void MoveOrderedRowNextTo(const TVlxOrderedRows& aRows, const QString& anId, const QString& aRefId, bool aAfter) {
  if (anId == aRefId) return;
  dataset::TMemDataTable& table = aRows.Table;
  if (!aRows.Locate(anId)) return;
  aRows.Sort();
  if (!aRows.Locate(aRefId)) return;
  const int idField = table.FieldIndex(aRows.IdField);
  const int c = table.AsInteger(table.FieldIndex(aRows.OrderField));
  // The rows to renumber, taken in list order before any of them moves in the sorted view.
  QStringList following;
  if (aAfter) table.Next();
  for (; !table.Eof(); table.Next()) following << table.AsString(idField);
  // Moving D after A in A=1, B=2, C=3, D=4 gives c = 1, then B=3, C=4, D=5 and at last D=2. The
  // moved row may be among those renumbered, so its own order must be set after the loop.
  int next = aAfter ? c + 2 : c + 1;
  for (const QString& id : following) aRows.SetOrder(id, next++);
  aRows.SetOrder(anId, aAfter ? c + 1 : c);
}

}  // namespace vlx::data
