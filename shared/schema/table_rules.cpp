/*
 * Generates the bodies of the typed rules classes by expanding the dataset list once per dataset
 * and, inside that, the field list once per field. The accessors forward to the bound table by
 * constant field index, so the constructor compares the table's layout with the dataset's schema
 * before anything else. Blob fields go through a stream member: reading refills it from the field,
 * and its change hook writes the bytes back. Registration hands the finished classes to the rules
 * registry under their rule ids.
 */
#include "shared/schema/table_rules.h"

#include <mutex>

#include "platform/dataset/errors.h"
#include "shared/schema/datasets.h"

namespace vlx::schema {

using dataset::TMemDataTable;
using dataset::TValue;

namespace {

// The accessors use field indexes: the bound table must have the dataset's fields in order.
void CheckLayout(const TMemDataTable& aTable, const char* aDataset) {
  const dataset::TTableSchema& want = *DatasetSchema(QString::fromLatin1(aDataset));
  // The bound test comes first because the schema is read right after it; equal counts keep every
  // index of the loop valid in both schemas.
  bool same = aTable.IsBound() && aTable.Schema().FieldCount() == want.FieldCount();
  for (int i = 0; same && i < want.FieldCount(); ++i) {
    const dataset::TFieldDef &a = aTable.Schema().Field(i), &b = want.Field(i);
    // Names match without regard to case. Two different text types are accepted because both are
    // read through Text(); an integer column in place of a small integer one is refused.
    same = a.Name.compare(b.Name, Qt::CaseInsensitive) == 0 &&
           (a.DataType == b.DataType || (dataset::IsTextType(a.DataType) && dataset::IsTextType(b.DataType)));
  }
  if (!same)
    throw dataset::EDatabaseError(QStringLiteral("%1: the rules of '%2' need the fields of that dataset in order")
                                      .arg(aTable.Name(), QString::fromLatin1(aDataset)));
}

// In any other state the stream's new content is not stored and no error is raised here.
void StoreStream(TMemDataTable& aTable, int aField, const dataset::TBlobStream& aStream) {
  const dataset::TDataSetState state = aTable.State();
  if (state == dataset::dsEdit || state == dataset::dsInsert) aTable.SetValue(aField, TValue(aStream.Bytes()));
}

// During an update bracket the field is not read, so half-written content is not replaced by the
// stored value.
void FillStream(const TMemDataTable& aTable, int aField, dataset::TBlobStream& aStream) {
  aStream.Load(aStream.Updating() ? QByteArray() : aTable.Value(aField).Bytes());
}

void SetNullIf(TMemDataTable& aTable, int aField, bool aIsNull) {
  if (aIsNull) aTable.SetNull(aField);
}

}  // namespace

#define VLX_TR_DEFINE_COMMON(tbl, name)                                                               \
  bool T##tbl##DataTableRules::Get##name##IsNull() const { return DataTable().IsNull(tbl##_##name); } \
  void T##tbl##DataTableRules::Set##name##IsNull(bool aIsNull) { SetNullIf(DataTable(), tbl##_##name, aIsNull); }
#define VLX_TR_DEFINE_TEXT(tbl, name)                                                                                  \
  QString T##tbl##DataTableRules::Get##name##Value() const { return DataTable().Value(tbl##_##name).Text(); }          \
  void T##tbl##DataTableRules::Set##name##Value(const QString& aValue) { DataTable().SetValue(tbl##_##name, aValue); } \
  VLX_TR_DEFINE_COMMON(tbl, name)
// The read argument is the name of the value's reader: for datInteger the getter becomes
// std::int32_t(DataTable().Value(index).Int()).
#define VLX_TR_DEFINE_NUMBER(tbl, name, type, read)                                                              \
  type T##tbl##DataTableRules::Get##name##Value() const { return type(DataTable().Value(tbl##_##name).read()); } \
  void T##tbl##DataTableRules::Set##name##Value(type aValue) { DataTable().SetValue(tbl##_##name, aValue); }     \
  VLX_TR_DEFINE_COMMON(tbl, name)
#define VLX_TR_DEFINE_datWideString(tbl, name) VLX_TR_DEFINE_TEXT(tbl, name)
#define VLX_TR_DEFINE_datWideMemo(tbl, name) VLX_TR_DEFINE_TEXT(tbl, name)
#define VLX_TR_DEFINE_datInteger(tbl, name) VLX_TR_DEFINE_NUMBER(tbl, name, std::int32_t, Int)
#define VLX_TR_DEFINE_datShortInt(tbl, name) VLX_TR_DEFINE_NUMBER(tbl, name, std::int8_t, Int)
#define VLX_TR_DEFINE_datDateTime(tbl, name) VLX_TR_DEFINE_NUMBER(tbl, name, rtl::TDateTime, Float)
// Each call refills the one member stream, so a reference kept from an earlier call shows the new
// content too.
#define VLX_TR_DEFINE_datBlob(tbl, name)                             \
  dataset::TBlobStream& T##tbl##DataTableRules::Get##name##Value() { \
    FillStream(DataTable(), tbl##_##name, F##name##Stream);          \
    return F##name##Stream;                                          \
  }                                                                  \
  VLX_TR_DEFINE_COMMON(tbl, name)
#define VLX_TR_DEFINE_FIELD(tbl, name, type, ...) VLX_TR_DEFINE_##type(tbl, name)

// The hook captures this, so the rules object must stay at its address while the stream can fire.
#define VLX_TR_WIRE_datBlob(tbl, name) \
  F##name##Stream.SetOnChange([this] { StoreStream(DataTable(), tbl##_##name, F##name##Stream); });
// Only blobs need wiring, but each field type needs a macro here, even an empty one, or the pasted
// name would not expand.
#define VLX_TR_WIRE_datWideString(tbl, name)
#define VLX_TR_WIRE_datWideMemo(tbl, name)
#define VLX_TR_WIRE_datInteger(tbl, name)
#define VLX_TR_WIRE_datShortInt(tbl, name)
#define VLX_TR_WIRE_datDateTime(tbl, name)
#define VLX_TR_WIRE_FIELD(tbl, name, type, ...) VLX_TR_WIRE_##type(tbl, name)

// A layout mismatch throws before any stream is wired, and no rules object comes into being.
#define VLX_TR_DEFINE_CLASS(table, ...)                                         \
  T##table##DataTableRules::T##table##DataTableRules(TMemDataTable& aDataTable) \
      : dataset::TDataTableRules(aDataTable) {                                  \
    CheckLayout(aDataTable, #table);                                            \
    VLX_FIELDS_##table(VLX_TR_WIRE_FIELD, table)                                \
  }                                                                             \
  T##table##DataTableRules::~T##table##DataTableRules() = default;              \
  VLX_FIELDS_##table(VLX_TR_DEFINE_FIELD, table)

VLX_DATASETS(VLX_TR_DEFINE_CLASS)

#define VLX_TR_REGISTER(table, ...) \
  dataset::RegisterDataTableRulesClass<T##table##DataTableRules>(T##table##DataTableRules::RulesId());

void RegisterTypedTableRules() {
  // Concurrent callers wait for the first to finish; if registration throws, the flag stays unset
  // and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { VLX_DATASETS(VLX_TR_REGISTER) });
}

}  // namespace vlx::schema
