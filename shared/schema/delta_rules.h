// Typed business-processor rules of the project server: for each dataset of datasets_def.h an
// interface I<table>Delta and a class T<table>BusinessProcessorRules reading and writing the
// change that the owning processor is processing, by field name.
//
// Per field, in the dataset's order: Get<field>Value (the new value), Get<field>IsNull (new value
// null or absent), GetOld<field>Value, GetOld<field>IsNull, Set<field>Value (replaces the new
// value) and Set<field>IsNull (true sets the new value null; false does nothing). Texts read a
// null as ""; integers, small integers and date-times raise EVariantTypeCastError for a null and
// read 0 for an absent value (the new values of a deletion, the old ones of an insertion). A
// blob field has no Set<field>Value: Get<field>Value returns the rules object's own stream,
// refilled from the new value and rewound, and writing into it stores its whole content as the
// new value; GetOld<field>Value returns a new stream of the old value, owned by the caller.
// Outside the processing of a change every accessor raises EDatabaseError.
//
// RegisterTypedBusinessProcessorRules() registers the twenty classes under their rule ids
// (once per process; later calls do nothing). Server rules derive from these classes.
#pragma once

#include <memory>

#include "platform/dataset/processor.h"
#include "shared/schema/table_rules.h"

namespace vlx::schema {

void RegisterTypedBusinessProcessorRules();

#define VLX_DR_PURE_OLD(name, type)             \
  virtual type GetOld##name##Value() const = 0; \
  virtual bool GetOld##name##IsNull() const = 0;
#define VLX_DR_PURE_datWideString(name) VLX_DR_PURE_OLD(name, QString)
#define VLX_DR_PURE_datWideMemo(name) VLX_DR_PURE_OLD(name, QString)
#define VLX_DR_PURE_datInteger(name) VLX_DR_PURE_OLD(name, std::int32_t)
#define VLX_DR_PURE_datShortInt(name) VLX_DR_PURE_OLD(name, std::int8_t)
#define VLX_DR_PURE_datDateTime(name) VLX_DR_PURE_OLD(name, rtl::TDateTime)
#define VLX_DR_PURE_datBlob(name) VLX_DR_PURE_OLD(name, std::unique_ptr<dataset::TBlobStream>)
#define VLX_DR_PURE_FIELD(tbl, name, type, ...) VLX_DR_PURE_##type(name)

#define VLX_DR_OVERRIDE_OLD(name, type)      \
  type GetOld##name##Value() const override; \
  bool GetOld##name##IsNull() const override;
#define VLX_DR_OVERRIDE_datWideString(name) VLX_TR_OVERRIDE_TEXT(name) VLX_DR_OVERRIDE_OLD(name, QString)
#define VLX_DR_OVERRIDE_datWideMemo(name) VLX_TR_OVERRIDE_TEXT(name) VLX_DR_OVERRIDE_OLD(name, QString)
#define VLX_DR_OVERRIDE_datInteger(name) \
  VLX_TR_OVERRIDE_NUMBER(name, std::int32_t) VLX_DR_OVERRIDE_OLD(name, std::int32_t)
#define VLX_DR_OVERRIDE_datShortInt(name) \
  VLX_TR_OVERRIDE_NUMBER(name, std::int8_t) VLX_DR_OVERRIDE_OLD(name, std::int8_t)
#define VLX_DR_OVERRIDE_datDateTime(name) \
  VLX_TR_OVERRIDE_NUMBER(name, rtl::TDateTime) VLX_DR_OVERRIDE_OLD(name, rtl::TDateTime)
#define VLX_DR_OVERRIDE_datBlob(name) \
  VLX_TR_OVERRIDE_datBlob(name) VLX_DR_OVERRIDE_OLD(name, std::unique_ptr<dataset::TBlobStream>)
#define VLX_DR_OVERRIDE_FIELD(tbl, name, type, ...) VLX_DR_OVERRIDE_##type(name)

#define VLX_DR_DECLARE_INTERFACE(table, iid, ruleId, deltaId)        \
  class I##table##Delta : public virtual I##table##Fields {          \
   public:                                                           \
    static QString InterfaceId() { return QStringLiteral(deltaId); } \
    VLX_FIELDS_##table(VLX_DR_PURE_FIELD, table)                     \
  };

#define VLX_DR_DECLARE_CLASS(table, iid, ruleId, deltaId)                                                            \
  class T##table##BusinessProcessorRules : public dataset::TBusinessProcessorRules, public virtual I##table##Delta { \
   public:                                                                                                           \
    static QString RulesId() { return QStringLiteral(deltaId); }                                                     \
    explicit T##table##BusinessProcessorRules(dataset::TBusinessProcessor& aOwner);                                  \
    ~T##table##BusinessProcessorRules() override;                                                                    \
    VLX_FIELDS_##table(VLX_DR_OVERRIDE_FIELD, table)                                                                 \
                                                                                                                     \
        private : VLX_FIELDS_##table(VLX_TR_STREAM_FIELD, table)                                                     \
  };

VLX_DATASETS(VLX_DR_DECLARE_INTERFACE)
VLX_DATASETS(VLX_DR_DECLARE_CLASS)

}  // namespace vlx::schema
