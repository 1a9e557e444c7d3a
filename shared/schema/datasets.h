// The twenty datasets of the project service: names, ids and table schemas, shared by the
// program and the project server; expanded from datasets_def.h.
#pragma once

#include <QString>
#include <vector>

#include "platform/dataset/value.h"
#include "shared/schema/datasets_def.h"

namespace vlx::schema {

struct TDatasetInfo {
  QString Name;          // "topics"
  QString InterfaceId;   // identifier of I<table>
  QString TableRulesId;  // rule id of T<table>DataTableRules
  QString DeltaRulesId;  // rule id of T<table>BusinessProcessorRules, identifier of I<table>Delta
  dataset::TTableSchemaPtr Schema;
};

// In schema order ("vlxmeta" ... "topicsproperties"); built once, safe to share.
const std::vector<TDatasetInfo>& Datasets();
// Exact name; null when there is no such dataset.
const TDatasetInfo* FindDataset(const QString& aName);
// Raises dataset::EDatabaseError "Unknown dataset '<name>'".
dataset::TTableSchemaPtr DatasetSchema(const QString& aName);

// Field indexes, <table>_<field> (topics_caption is 4).
#define VLX_FIELD_INDEX_ENTRY(T, name, ...) T##_##name,
#define VLX_FIELD_INDEX_ENUM(table, ...) enum T##table##Field : int{VLX_FIELDS_##table(VLX_FIELD_INDEX_ENTRY, table)};
VLX_DATASETS(VLX_FIELD_INDEX_ENUM)
#undef VLX_FIELD_INDEX_ENUM
#undef VLX_FIELD_INDEX_ENTRY

}  // namespace vlx::schema
