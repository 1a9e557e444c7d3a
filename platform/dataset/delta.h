// Table data and deltas: what crosses between the client's tables and the project server.
//
// TTableData is a plain block of rows of one schema (what a data request returns and what a
// table loads). TDelta is the change log of one table: one TDeltaChange per changed row, with
// every field's old value (updates, deletions) and new value (insertions, updates). The server
// marks each change resolved or failed and sends the delta back; the table then forgets the
// resolved changes (TMemDataTable::MergeDelta). The binary forms are in binary.h.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/dataset/largeblocks.h"
#include "platform/dataset/value.h"

namespace vlx::dataset {

// Cells row after row; a large block of them is mapped on its own (largeblocks.h).
using TCells = std::vector<TValue, TLargeBlockAllocator<TValue>>;

class TTableData {
 public:
  TTableData() = default;
  explicit TTableData(TTableSchemaPtr aSchema);

  const TTableSchemaPtr& SchemaPtr() const { return FSchema; }
  const TTableSchema& Schema() const { return *FSchema; }
  qsizetype RowCount() const;
  const TValue& Cell(qsizetype aRow, int aField) const { return FCells[size_t(aRow * FFieldCount + aField)]; }
  const TValue* Row(qsizetype aRow) const { return FCells.data() + aRow * FFieldCount; }
  // Appends one row of FieldCount values; each is checked with CoerceForField except for the
  // text size, so that stored texts longer than a field's size arrive whole. Raises
  // EDatabaseError for a wrong count or kind.
  void AddRow(std::vector<TValue> aValues);
  // The same for a row given as FieldCount values that are moved in (they are left null), so
  // that a reader can fill one row buffer again and again.
  void MoveRow(TValue* aValues, qsizetype aCount);
  // aRows more rows of null cells; the first of them, for a reader that decodes cells in place.
  // The caller fills each cell with a value of its field's stored kind (what CoerceForField would
  // leave as it is), or leaves it null.
  TValue* AppendNullRows(qsizetype aRows);
  // Room for aRows more rows without moving the cells again.
  void Reserve(qsizetype aRows);
  // Every cell, row after row; the table data is empty afterwards.
  TCells TakeCells();

 private:
  TTableSchemaPtr FSchema;
  qsizetype FFieldCount = 0;
  TCells FCells;
};

enum TChangeType : std::uint8_t { ctInsert = 1, ctUpdate = 2, ctDelete = 3 };
enum TChangeStatus : std::uint8_t { csPending = 0, csResolved = 1, csFailed = 2 };

struct TDeltaChange {
  std::uint32_t RecID = 0;  // the row's id inside its table; MergeDelta matches on it
  TChangeType ChangeType = ctUpdate;
  TChangeStatus Status = csPending;
  QString Message;  // why a failed change failed
  // FieldCount values each, or empty: an insertion has no old values, a deletion no new ones.
  std::vector<TValue> OldValues;
  std::vector<TValue> NewValues;
};

class TDelta {
 public:
  TDelta() = default;
  explicit TDelta(TTableSchemaPtr aSchema) : FSchema(std::move(aSchema)) {}

  const TTableSchemaPtr& SchemaPtr() const { return FSchema; }
  const TTableSchema& Schema() const { return *FSchema; }
  const QString& TableName() const;
  std::vector<TDeltaChange>& Changes() { return FChanges; }
  const std::vector<TDeltaChange>& Changes() const { return FChanges; }
  bool IsEmpty() const { return FChanges.empty(); }
  // Checks that the value lists match the change types and the field count and that every
  // value suits its field; raises EDatabaseError.
  void AddChange(TDeltaChange aChange);

 private:
  TTableSchemaPtr FSchema;
  std::vector<TDeltaChange> FChanges;
};

}  // namespace vlx::dataset
