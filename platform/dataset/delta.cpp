#include "platform/dataset/delta.h"

#include "platform/dataset/errors.h"

namespace vlx::dataset {

namespace {

// CoerceForField without the size limit: what was stored arrives whole.
void CheckValues(const TTableSchema& aSchema, std::vector<TValue>& aValues) {
  for (int i = 0; i < aSchema.FieldCount(); ++i) {
    TFieldDef loose = aSchema.Field(i);
    loose.Size = 0;
    aValues[size_t(i)] = CoerceForField(loose, aValues[size_t(i)]);
  }
}

}  // namespace

TTableData::TTableData(TTableSchemaPtr aSchema) : FSchema(std::move(aSchema)) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  FFieldCount = FSchema->FieldCount();
}

qsizetype TTableData::RowCount() const { return FFieldCount == 0 ? 0 : qsizetype(FCells.size()) / FFieldCount; }

void TTableData::AddRow(std::vector<TValue> aValues) {
  if (!FSchema) throw EDatabaseError(QStringLiteral("Table data needs a schema"));
  if (qsizetype(aValues.size()) != FFieldCount || FFieldCount == 0)
    throw EDatabaseError(
        QStringLiteral("%1: a row needs %2 values, not %3").arg(FSchema->Name()).arg(FFieldCount).arg(aValues.size()));
  CheckValues(*FSchema, aValues);
  for (TValue& v : aValues) FCells.push_back(std::move(v));
}

const QString& TDelta::TableName() const {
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
  if ((needOld ? aChange.OldValues.size() != n : !aChange.OldValues.empty()) ||
      (needNew ? aChange.NewValues.size() != n : !aChange.NewValues.empty()))
    throw EDatabaseError(
        QStringLiteral("%1: the values of change %2 do not match its type").arg(TableName()).arg(aChange.RecID));
  if (needOld) CheckValues(*FSchema, aChange.OldValues);
  if (needNew) CheckValues(*FSchema, aChange.NewValues);
  FChanges.push_back(std::move(aChange));
}

}  // namespace vlx::dataset
