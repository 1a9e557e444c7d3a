/*
 * Expands the dataset lists into descriptors on the first call of Datasets() and keeps them for
 * the rest of the run. FindDataset scans them in list order, and DatasetSchema builds on it,
 * turning its null into an exception. Callers share the schema objects through the pointer.
 */
#include "shared/schema/datasets.h"

#include "platform/dataset/errors.h"

namespace vlx::schema {

namespace {

// The lists give key before required, but TFieldDef takes required first, so the two swap places
// here.
#define VLX_FIELD_DEF(T, name, type, size, key, required, def, label)                            \
  dataset::TFieldDef{QStringLiteral(#name), dataset::type,        size, required != 0, key != 0, \
                     QStringLiteral(def),   QStringLiteral(label)},
#define VLX_DATASET_INFO(table, iid, ruleId, deltaId)                                               \
  TDatasetInfo{                                                                                     \
      QStringLiteral(#table), QStringLiteral(iid), QStringLiteral(ruleId), QStringLiteral(deltaId), \
      std::make_shared<const dataset::TTableSchema>(                                                \
          QStringLiteral(#table), std::vector<dataset::TFieldDef>{VLX_FIELDS_##table(VLX_FIELD_DEF, table)})},

std::vector<TDatasetInfo> MakeDatasets() { return {VLX_DATASETS(VLX_DATASET_INFO)}; }

#undef VLX_DATASET_INFO
#undef VLX_FIELD_DEF

}  // namespace

const std::vector<TDatasetInfo>& Datasets() {
  // The vector is const and never rebuilt, so pointers from FindDataset stay valid.
  static const std::vector<TDatasetInfo> datasets = MakeDatasets();
  return datasets;
}

const TDatasetInfo* FindDataset(const QString& aName) {
  for (const TDatasetInfo& d : Datasets())
    if (d.Name == aName) return &d;
  return nullptr;
}

dataset::TTableSchemaPtr DatasetSchema(const QString& aName) {
  if (const TDatasetInfo* d = FindDataset(aName)) return d->Schema;
  throw dataset::EDatabaseError(QStringLiteral("Unknown dataset '%1'").arg(aName));
}

}  // namespace vlx::schema
