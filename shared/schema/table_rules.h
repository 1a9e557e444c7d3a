// Typed table rules: for each dataset of datasets_def.h an interface I<table> and a rules class
// T<table>DataTableRules giving typed access to the current row of the table they are bound to.
//
// Per field, in the dataset's order: Get<field>Value, Set<field>Value, Get<field>IsNull and
// Set<field>IsNull (true sets null; false does nothing). Value types: texts QString, integers
// std::int32_t, small integers std::int8_t, date-times rtl::TDateTime; a null reads as "" or 0.
// A blob field has Get<field>Value returning the rules object's own content stream, refilled
// from the field (unless the stream is inside an update bracket), Get<field>IsNull and
// Set<field>IsNull; writing into the stream stores its whole content in the field while the
// table is editing or inserting. Accessors address fields by index, so a rules object refuses
// (EDatabaseError) to bind to a table whose fields differ from its dataset's. Writing outside
// edit or insert state, or a value that does not fit, raises the table's EDatabaseError.
//
// RegisterTypedTableRules() registers the twenty classes under their rule ids (once per
// process; later calls do nothing). Client rules derive from these classes.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/dataset/blobstream.h"
#include "platform/dataset/rules.h"
#include "platform/rtl/datetime.h"
#include "shared/schema/datasets_def.h"

namespace vlx::schema {

void RegisterTypedTableRules();

// ---- per-type declarations ----
#define VLX_TR_PURE_TEXT(name)                              \
  virtual QString Get##name##Value() const = 0;             \
  virtual void Set##name##Value(const QString& aValue) = 0; \
  virtual bool Get##name##IsNull() const = 0;               \
  virtual void Set##name##IsNull(bool aIsNull) = 0;
#define VLX_TR_PURE_NUMBER(name, type)            \
  virtual type Get##name##Value() const = 0;      \
  virtual void Set##name##Value(type aValue) = 0; \
  virtual bool Get##name##IsNull() const = 0;     \
  virtual void Set##name##IsNull(bool aIsNull) = 0;
#define VLX_TR_PURE_datWideString(name) VLX_TR_PURE_TEXT(name)
#define VLX_TR_PURE_datWideMemo(name) VLX_TR_PURE_TEXT(name)
#define VLX_TR_PURE_datInteger(name) VLX_TR_PURE_NUMBER(name, std::int32_t)
#define VLX_TR_PURE_datShortInt(name) VLX_TR_PURE_NUMBER(name, std::int8_t)
#define VLX_TR_PURE_datDateTime(name) VLX_TR_PURE_NUMBER(name, rtl::TDateTime)
#define VLX_TR_PURE_datBlob(name)                       \
  virtual dataset::TBlobStream& Get##name##Value() = 0; \
  virtual bool Get##name##IsNull() const = 0;           \
  virtual void Set##name##IsNull(bool aIsNull) = 0;
#define VLX_TR_PURE_FIELD(T, name, type, ...) VLX_TR_PURE_##type(name)

#define VLX_TR_OVERRIDE_TEXT(name)                       \
  QString Get##name##Value() const override;             \
  void Set##name##Value(const QString& aValue) override; \
  bool Get##name##IsNull() const override;               \
  void Set##name##IsNull(bool aIsNull) override;
#define VLX_TR_OVERRIDE_NUMBER(name, type)     \
  type Get##name##Value() const override;      \
  void Set##name##Value(type aValue) override; \
  bool Get##name##IsNull() const override;     \
  void Set##name##IsNull(bool aIsNull) override;
#define VLX_TR_OVERRIDE_datWideString(name) VLX_TR_OVERRIDE_TEXT(name)
#define VLX_TR_OVERRIDE_datWideMemo(name) VLX_TR_OVERRIDE_TEXT(name)
#define VLX_TR_OVERRIDE_datInteger(name) VLX_TR_OVERRIDE_NUMBER(name, std::int32_t)
#define VLX_TR_OVERRIDE_datShortInt(name) VLX_TR_OVERRIDE_NUMBER(name, std::int8_t)
#define VLX_TR_OVERRIDE_datDateTime(name) VLX_TR_OVERRIDE_NUMBER(name, rtl::TDateTime)
#define VLX_TR_OVERRIDE_datBlob(name)                \
  dataset::TBlobStream& Get##name##Value() override; \
  bool Get##name##IsNull() const override;           \
  void Set##name##IsNull(bool aIsNull) override;
#define VLX_TR_OVERRIDE_FIELD(T, name, type, ...) VLX_TR_OVERRIDE_##type(name)

#define VLX_TR_STREAM_datBlob(name) dataset::TBlobStream F##name##Stream;
#define VLX_TR_STREAM_datWideString(name)
#define VLX_TR_STREAM_datWideMemo(name)
#define VLX_TR_STREAM_datInteger(name)
#define VLX_TR_STREAM_datShortInt(name)
#define VLX_TR_STREAM_datDateTime(name)
#define VLX_TR_STREAM_FIELD(T, name, type, ...) VLX_TR_STREAM_##type(name)

// The accessors of one table, without the table operations (shared with the delta interfaces).
#define VLX_TR_DECLARE_FIELDS_INTERFACE(table, ...) \
  class I##table##Fields {                          \
   public:                                          \
    virtual ~I##table##Fields() = default;          \
    VLX_FIELDS_##table(VLX_TR_PURE_FIELD, table)    \
  };

#define VLX_TR_DECLARE_INTERFACE(table, iid, ...)                                                     \
  class I##table : public virtual dataset::IStronglyTypedDataTable, public virtual I##table##Fields { \
   public:                                                                                            \
    static QString InterfaceId() { return QStringLiteral(iid); }                                      \
  };

#define VLX_TR_DECLARE_CLASS(table, iid, ruleId, ...)                                         \
  class T##table##DataTableRules : public dataset::TDataTableRules, public virtual I##table { \
   public:                                                                                    \
    static QString RulesId() { return QStringLiteral(ruleId); }                               \
    explicit T##table##DataTableRules(dataset::TMemDataTable& aDataTable);                    \
    ~T##table##DataTableRules() override;                                                     \
    VLX_FIELDS_##table(VLX_TR_OVERRIDE_FIELD, table)                                          \
                                                                                              \
        private : VLX_FIELDS_##table(VLX_TR_STREAM_FIELD, table)                              \
  };

VLX_DATASETS(VLX_TR_DECLARE_FIELDS_INTERFACE)
VLX_DATASETS(VLX_TR_DECLARE_INTERFACE)
VLX_DATASETS(VLX_TR_DECLARE_CLASS)

}  // namespace vlx::schema
