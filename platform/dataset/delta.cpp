/*
 * Checks rows before they join a block of cells or a change log. AddRow and MoveRow want a schema
 * and one value per field, run CheckValues, and only then append, so a refused row leaves the
 * stored cells as they were. AppendNullRows hands out cells without that check, for a reader that
 * fills them itself. TDelta::AddChange runs the same check over whichever value lists the change
 * type calls for.
 */
#include "platform/dataset/delta.h"

#include <cmath>
#include <utility>

#include "platform/dataset/errors.h"

namespace vlx::dataset {

namespace {

// Whether aValue is already what a field of that type stores, so CoerceForField would return it
// unchanged (apart from the size of a text).
bool FitsAsIs(TDataType aType, const TValue& aValue) {
  switch (aValue.Kind()) {
    case TValue::vkNull: return true;
    case TValue::vkText: return IsTextType(aType);
    case TValue::vkBytes: return aType == datBlob;
    case TValue::vkFloat: return aType == datDateTime && std::isfinite(aValue.Float());
    case TValue::vkInt:
      // A quick range test: 127 in a datShortInt field stays as it is, while 200 goes on to
      // CoerceForField to be converted or refused.
      return aType == datInteger || (aType == datShortInt && aValue.Int() >= -128 && aValue.Int() <= 127) ||
             (aType == datBoolean && (aValue.Int() == 0 || aValue.Int() == 1));
  }
  return false;
}

// CoerceForField without the size limit: what was stored arrives whole. Values that fit as they
// are stay untouched; the rest are converted or refused.
void CheckValues(const TTableSchema& aSchema, TValue* aValues) {
  for (int i = 0; i < aSchema.FieldCount(); ++i) {
    const TFieldDef& field = aSchema.Field(i);
    if (FitsAsIs(field.DataType, aValues[i])) continue;
    // A copy, because the field definition belongs to the shared schema.
    TFieldDef loose = field;
    loose.Size = 0;
    aValues[i] = CoerceForField(loose, aValues[i]);
  }
}

void CheckValues(const TTableSchema& aSchema, std::vector<TValue>& aValues) { CheckValues(aSchema, aValues.data()); }

}  // namespace

TTableData::TTableData(TTableSchemaPtr aSchema) : FSchema(std::move(aSchema)) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  FFieldCount = FSchema->FieldCount();
}

// The zero test keeps a default-constructed object from dividing by zero. With 3 fields, 12 cells
// are 4 rows.
qsizetype TTableData::RowCount() const { return FFieldCount == 0 ? 0 : qsizetype(FCells.size()) / FFieldCount; }

void TTableData::AddRow(std::vector<TValue> aValues) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  if (qsizetype(aValues.size()) != FFieldCount || FFieldCount == 0)
    throw EDatabaseError(
        QStringLiteral("%1: a row needs %2 values, not %3").arg(FSchema->Name()).arg(FFieldCount).arg(aValues.size()));
  CheckValues(*FSchema, aValues);
  for (TValue& v : aValues) FCells.push_back(std::move(v));
}

void TTableData::MoveRow(TValue* aValues, qsizetype aCount) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  if (aCount != FFieldCount || FFieldCount == 0)
    throw EDatabaseError(
        QStringLiteral("%1: a row needs %2 values, not %3").arg(FSchema->Name()).arg(FFieldCount).arg(aCount));
  // A value refused halfway leaves the earlier values of the caller's buffer already converted,
  // but none of them moved.
  CheckValues(*FSchema, aValues);
  for (qsizetype i = 0; i < aCount; ++i) FCells.push_back(std::move(aValues[i]));
}

TValue* TTableData::AppendNullRows(qsizetype aRows) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  const size_t first = FCells.size();
  if (aRows > 0) FCells.resize(first + size_t(aRows) * size_t(FFieldCount));
  // The pointer holds only until FCells grows again. With aRows of zero or less it points past the
  // last cell and must not be read.
  return FCells.data() + first;
}

void TTableData::Reserve(qsizetype aRows) {
  if (aRows > 0) FCells.reserve(FCells.size() + size_t(aRows) * size_t(FFieldCount));
}

TCells TTableData::TakeCells() { return std::exchange(FCells, {}); }

const QString& TDelta::TableName() const {
  // The function returns a reference, so the empty name has to outlive the call.
  static const QString none;
  return FSchema ? FSchema->Name() : none;
}

void TDelta::AddChange(TDeltaChange aChange) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("A delta needs a schema"));
  const size_t n = size_t(FSchema->FieldCount());
  const bool needOld = aChange.ChangeType != ctInsert;
  const bool needNew = aChange.ChangeType != ctDelete;
  if (aChange.ChangeType != ctInsert && aChange.ChangeType != ctUpdate && aChange.ChangeType != ctDelete)
    throw EDatabaseError(QStringLiteral("%1: unknown change type").arg(TableName()));
  // With 3 fields an update needs 3 old and 3 new values, an insertion 0 and 3, a deletion 3 and
  // 0.
  if ((needOld ? aChange.OldValues.size() != n : !aChange.OldValues.empty()) ||
      (needNew ? aChange.NewValues.size() != n : !aChange.NewValues.empty()))
    throw EDatabaseError(
        QStringLiteral("%1: the values of change %2 do not match its type").arg(TableName()).arg(aChange.RecID));
  if (needOld) CheckValues(*FSchema, aChange.OldValues);
  if (needNew) CheckValues(*FSchema, aChange.NewValues);
  FChanges.push_back(std::move(aChange));
}

}  // namespace vlx::dataset
