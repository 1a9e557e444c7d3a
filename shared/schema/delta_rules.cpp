/*
 * Generates the typed delta rules, one class for each dataset, from the shared field lists. Each
 * accessor hands the field's name as text to NewValue, OldValue or SetNewValue of the rules
 * object, so the classes hold no copy of text or number fields. Blob fields go through a member
 * stream whose change callback, connected in the constructor, writes the bytes back.
 * RegisterTypedBusinessProcessorRules makes the classes known under their rule ids.
 */
#include "shared/schema/delta_rules.h"

#include <mutex>

#include "platform/dataset/errors.h"

namespace vlx::schema {

using dataset::TValue;

namespace {

// Keeps two cases apart: a change without that side of the row reads as 0, while a row that is
// there but holds null raises an error.
template <class T>
T ReadNumber(const TValue& aValue, bool aPresent, const char* aTypeName) {
  // Must come before the null test, or a missing side whose value is null would raise instead of
  // giving 0.
  if (!aPresent) return T(0);
  if (aValue.IsNull())
    throw dataset::EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (Null) into type (%1)").arg(QLatin1String(aTypeName)));
  if constexpr (std::is_same_v<T, rtl::TDateTime>) return aValue.Float();
  else return T(aValue.Int());
}

}  // namespace

// Set...IsNull(true) writes null; false changes nothing, since a value can only come from the
// value setter.
#define VLX_DR_DEFINE_COMMON(tbl, name)                                                                               \
  bool T##tbl##BusinessProcessorRules::Get##name##IsNull() const { return NewValue(QStringLiteral(#name)).IsNull(); } \
  void T##tbl##BusinessProcessorRules::Set##name##IsNull(bool aIsNull) {                                              \
    if (aIsNull) SetNewValue(QStringLiteral(#name), TValue());                                                        \
  }                                                                                                                   \
  bool T##tbl##BusinessProcessorRules::GetOld##name##IsNull() const { return OldValue(QStringLiteral(#name)).IsNull(); }
// Text getters skip ReadNumber, so they do not raise its null error; use the IsNull getter to tell
// null from empty text.
#define VLX_DR_DEFINE_TEXT(tbl, name)                                                                                 \
  QString T##tbl##BusinessProcessorRules::Get##name##Value() const { return NewValue(QStringLiteral(#name)).Text(); } \
  QString T##tbl##BusinessProcessorRules::GetOld##name##Value() const {                                               \
    return OldValue(QStringLiteral(#name)).Text();                                                                    \
  }                                                                                                                   \
  void T##tbl##BusinessProcessorRules::Set##name##Value(const QString& aValue) {                                      \
    SetNewValue(QStringLiteral(#name), aValue);                                                                       \
  }                                                                                                                   \
  VLX_DR_DEFINE_COMMON(tbl, name)
// typeName appears only in the error text. Reading a null order of a topic, for example, ends with
// "into type (Integer)".
#define VLX_DR_DEFINE_NUMBER(tbl, name, type, typeName)                                                              \
  type T##tbl##BusinessProcessorRules::Get##name##Value() const {                                                    \
    const TValue& v = NewValue(QStringLiteral(#name));                                                               \
    return ReadNumber<type>(v, HasNewValue(), typeName);                                                             \
  }                                                                                                                  \
  type T##tbl##BusinessProcessorRules::GetOld##name##Value() const {                                                 \
    const TValue& v = OldValue(QStringLiteral(#name));                                                               \
    return ReadNumber<type>(v, HasOldValue(), typeName);                                                             \
  }                                                                                                                  \
  void T##tbl##BusinessProcessorRules::Set##name##Value(type aValue) { SetNewValue(QStringLiteral(#name), aValue); } \
  VLX_DR_DEFINE_COMMON(tbl, name)
// One macro for each field type in the lists, chosen by pasting the type's name; a field of a new
// type does not compile until it has one here and one in the VLX_DR_WIRE_ group.
#define VLX_DR_DEFINE_datWideString(tbl, name) VLX_DR_DEFINE_TEXT(tbl, name)
#define VLX_DR_DEFINE_datWideMemo(tbl, name) VLX_DR_DEFINE_TEXT(tbl, name)
#define VLX_DR_DEFINE_datInteger(tbl, name) VLX_DR_DEFINE_NUMBER(tbl, name, std::int32_t, "Integer")
#define VLX_DR_DEFINE_datShortInt(tbl, name) VLX_DR_DEFINE_NUMBER(tbl, name, std::int8_t, "ShortInt")
#define VLX_DR_DEFINE_datDateTime(tbl, name) VLX_DR_DEFINE_NUMBER(tbl, name, rtl::TDateTime, "Date")
// The new value is one member stream, reloaded at each call, so a reference from an earlier call
// shows the reloaded content. The old value is a separate stream owned by the caller and has no
// callback, so writing to it leaves the delta alone.
#define VLX_DR_DEFINE_datBlob(tbl, name)                                                              \
  dataset::TBlobStream& T##tbl##BusinessProcessorRules::Get##name##Value() {                          \
    F##name##Stream.Load(NewValue(QStringLiteral(#name)).Bytes());                                    \
    return F##name##Stream;                                                                           \
  }                                                                                                   \
  std::unique_ptr<dataset::TBlobStream> T##tbl##BusinessProcessorRules::GetOld##name##Value() const { \
    auto stream = std::make_unique<dataset::TBlobStream>();                                           \
    stream->Load(OldValue(QStringLiteral(#name)).Bytes());                                            \
    return stream;                                                                                    \
  }                                                                                                   \
  VLX_DR_DEFINE_COMMON(tbl, name)
#define VLX_DR_DEFINE_FIELD(tbl, name, type, ...) VLX_DR_DEFINE_##type(tbl, name)

// Stores the whole content at each change, not just the part written. The callback captures this,
// so it is bound to the object's address.
#define VLX_DR_WIRE_datBlob(tbl, name) \
  F##name##Stream.SetOnChange([this] { SetNewValue(QStringLiteral(#name), TValue(F##name##Stream.Bytes())); });
// Empty because these types write through their setters; the macros must still exist, as
// VLX_DR_WIRE_FIELD pastes every field's type.
#define VLX_DR_WIRE_datWideString(tbl, name)
#define VLX_DR_WIRE_datWideMemo(tbl, name)
#define VLX_DR_WIRE_datInteger(tbl, name)
#define VLX_DR_WIRE_datShortInt(tbl, name)
#define VLX_DR_WIRE_datDateTime(tbl, name)
#define VLX_DR_WIRE_FIELD(tbl, name, type, ...) VLX_DR_WIRE_##type(tbl, name)

// Walks the field list twice: first inside the constructor body, where only blobs leave a
// statement, then for the accessors. For tags the body is empty; for topicscontent it connects
// content.
#define VLX_DR_DEFINE_CLASS(table, ...)                                                                        \
  T##table##BusinessProcessorRules::T##table##BusinessProcessorRules(dataset::TBusinessProcessor& aOwner)      \
      : dataset::TBusinessProcessorRules(aOwner){VLX_FIELDS_##table(                                           \
            VLX_DR_WIRE_FIELD, table)} T##table##BusinessProcessorRules::~T##table##BusinessProcessorRules() = \
            default;                                                                                           \
  VLX_FIELDS_##table(VLX_DR_DEFINE_FIELD, table)

VLX_DATASETS(VLX_DR_DEFINE_CLASS)

#define VLX_DR_REGISTER(table, ...)                                               \
  dataset::RegisterBusinessProcessorRulesClass<T##table##BusinessProcessorRules>( \
      T##table##BusinessProcessorRules::RulesId());

void RegisterTypedBusinessProcessorRules() {
  // Later calls do nothing, and concurrent callers wait until the first has finished. If a
  // registration throws, the flag stays unset and the next call starts again from the first
  // dataset.
  static std::once_flag once;
  std::call_once(once, [] { VLX_DATASETS(VLX_DR_REGISTER) });
}

}  // namespace vlx::schema
