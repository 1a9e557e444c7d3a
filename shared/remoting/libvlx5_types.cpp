/*
 * Holds the project list's bounds-checked access, the registration of the library's errors, and
 * the conversions between the library's types and the typed values that messages carry. ToValue
 * builds records and arrays from library types, and the functions ending in From undo this,
 * checking the record type and looking up fields by name. Both directions must therefore agree on
 * each field's name and type. The Read functions do the same for single parameters of a request or
 * response. A mismatch ends the whole conversion with an exception, so no half-filled value
 * reaches the caller.
 */
#include "shared/remoting/libvlx5_types.h"

#include <mutex>

#include "platform/rtl/format.h"
#include "shared/remoting/libvlx5_wire.h"

namespace vlx::libvlx5 {

using namespace vlx::remoting;
using vlx::rtl::Format;

// ---- AVlxProjectInfo ----

namespace {

[[noreturn]] void OutOfBounds(int aIndex) {
  throw vlx::rtl::EListError(Format(QStringLiteral("Array index out of bounds (%d)."), {aIndex}));
}

}  // namespace

// Valid indexes run from 0 to Count() - 1. The range is checked before the cast, because -1 as a
// std::size_t would become a huge index. The reference points into the list, so a later Add or
// Delete may invalidate it.
const SVlxProjectInfo& AVlxProjectInfo::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) OutOfBounds(aIndex);
  return FItems[static_cast<std::size_t>(aIndex)];
}

// Replaces an existing item and does not grow the list: with two items, index 2 raises. Use Add to
// append.
void AVlxProjectInfo::SetItems(int aIndex, const SVlxProjectInfo& aItem) {
  if (aIndex < 0 || aIndex >= Count()) OutOfBounds(aIndex);
  FItems[static_cast<std::size_t>(aIndex)] = aItem;
}

// Answers the new item's index: the third item added gives 3 - 1 = 2.
int AVlxProjectInfo::Add(const SVlxProjectInfo& aItem) {
  FItems.push_back(aItem);
  return Count() - 1;
}

// Later items move down by one, so after Delete(0) the former item 1 is item 0. A loop that
// deletes several should run from the end.
void AVlxProjectInfo::Delete(int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) throw vlx::rtl::EListError(Format(QStringLiteral("Invalid index %d"), {aIndex}));
  FItems.erase(FItems.begin() + aIndex);
}

// ---- errors ----

void EVlxProjectIsTooOldException::WriteFields(TRoParams& aFields) const {
  // The field's name and type must match those in ReadFields, or the receiving side cannot rebuild
  // the error.
  aFields.Add(QStringLiteral("VersionToUseToMigrate"), TRoValue::Integer(FVersionToUseToMigrate));
}

void EVlxProjectIsTooOldException::ReadFields(const TRoParams& aFields) {
  FVersionToUseToMigrate = ReadField(aFields, QStringLiteral("VersionToUseToMigrate"), TRoType::Integer).AsInteger();
}

// May be called repeatedly and from several threads: the first call registers and concurrent ones
// wait for it. If registering raises, the flag stays unset and the next call starts over. A new
// error class needs a line here to arrive as its own class.
void RegisterLibVlx5() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterRemoteException<EVlxServerException>();
    RegisterRemoteException<EVlxProjectNeedsMigrationException>();
    RegisterRemoteException<EVlxProjectIsTooNewException>();
    RegisterRemoteException<EVlxProjectIsTooOldException>();
    RegisterRemoteException<EVlxProjectIsLockedException>();
    RegisterRemoteException<EVlxProjectFormatIsUnknownException>();
    RegisterRemoteException<EVlxProjectFileDoesntExistException>();
    RegisterRemoteException<EVlxProjectFileIsReadOnlyException>();
  });
}

// ---- wire forms ----

namespace wire {

namespace {

const QString ProjectInfoType = QStringLiteral("SVlxProjectInfo");
const QString UserInfoType = QStringLiteral("UserInfo");
const QString DataParameterType = QStringLiteral("DataParameter");
const QString TableRequestInfoType = QStringLiteral("TableRequestInfo");

TRoValue RecordOf(const QString& aType, TRoParams aFields) {
  return TRoValue::Record(TRoRecord{aType, std::move(aFields)});
}

// For a field that may hold a value of any type: only its presence is checked. The reference
// points into aRecord and lasts no longer than it does.
const TRoValue& AnyField(const TRoRecord& aRecord, const QString& aName) {
  const TRoValue* v = aRecord.Fields.Find(aName);
  if (!v)
    throw EMessageFormatError(
        Format(QStringLiteral("Cannot read field \"%s\" of record %s: it is missing"), {aName, aRecord.TypeName}));
  return *v;
}

// Two kinds of failure meet here. An error whose text already starts with "Cannot read field"
// passes unchanged; another, such as one about an array element, is wrapped so that it names the
// field and the record.
QStringList StringArrayField(const TRoRecord& aRecord, const QString& aName) {
  try {
    return aRecord.Get(aName, TRoType::Array).AsUtf8StringArray();
  } catch (const EMessageFormatError& e) {
    // This compares message text, so the prefix must stay in step with the wording of the field
    // errors, or they would be wrapped twice.
    if (e.Message().startsWith(QStringLiteral("Cannot read field"))) throw;
    throw EMessageFormatError(
        Format(QStringLiteral("Cannot read field \"%s\" of record %s: %s"), {aName, aRecord.TypeName, e.Message()}));
  }
}

}  // namespace

TRoValue ToValue(const SVlxProjectInfo& aValue) {
  TRoParams f;
  f.Add(QStringLiteral("FileName"), TRoValue::WideString(aValue.FileName));
  return RecordOf(ProjectInfoType, std::move(f));
}

// Keeps the list's order; an empty list gives an empty array, not null.
TRoValue ToValue(const AVlxProjectInfo& aValue) {
  TRoArray items;
  for (int i = 0; i < aValue.Count(); ++i) items.push_back(ToValue(aValue.Items(i)));
  return TRoValue::Array(std::move(items));
}

TRoValue ToValue(const UserInfo& aValue) {
  TRoParams f;
  f.Add(QStringLiteral("SessionID"), TRoValue::Utf8String(aValue.SessionID));
  f.Add(QStringLiteral("UserID"), TRoValue::Utf8String(aValue.UserID));
  f.Add(QStringLiteral("Privileges"), TRoValue::Utf8StringArray(aValue.Privileges));
  f.Add(QStringLiteral("Attributes"), TRoValue::Array(aValue.Attributes));
  f.Add(QStringLiteral("UserData"), TRoValue::Binary(aValue.UserData));
  return RecordOf(UserInfoType, std::move(f));
}

TRoValue ToValue(const DataParameterArray& aValue) {
  TRoArray items;
  for (const DataParameter& p : aValue) {
    TRoParams f;
    f.Add(QStringLiteral("Name"), TRoValue::Utf8String(p.Name));
    // The value is passed on as it is, with its own type, which is why reading it back uses
    // AnyField.
    f.Add(QStringLiteral("Value"), p.Value);
    items.push_back(RecordOf(DataParameterType, std::move(f)));
  }
  return TRoValue::Array(std::move(items));
}

TRoValue ToValue(const TableRequestInfoArray& aValue) {
  TRoArray items;
  for (const TableRequestInfo& t : aValue) {
    TRoParams f;
    f.Add(QStringLiteral("IncludeSchema"), TRoValue::Boolean(t.IncludeSchema));
    f.Add(QStringLiteral("MaxRecords"), TRoValue::Integer(t.MaxRecords));
    // Nests a complete array of parameter records inside this record, through the overload above.
    f.Add(QStringLiteral("Parameters"), ToValue(t.Parameters));
    f.Add(QStringLiteral("DynamicSelectFieldNames"), TRoValue::Utf8StringArray(t.DynamicSelectFieldNames));
    items.push_back(RecordOf(TableRequestInfoType, std::move(f)));
  }
  return TRoValue::Array(std::move(items));
}

SVlxProjectInfo ProjectInfoFrom(const TRoValue& aValue) {
  const TRoRecord& r = aValue.AsRecordOf(ProjectInfoType);
  return SVlxProjectInfo{r.Get(QStringLiteral("FileName"), TRoType::WideString).AsWideString()};
}

AVlxProjectInfo ProjectInfoArrayFrom(const TRoValue& aValue) {
  AVlxProjectInfo result;
  for (const TRoValue& item : aValue.AsArray()) result.Add(ProjectInfoFrom(item));
  return result;
}

UserInfo UserInfoFrom(const TRoValue& aValue) {
  UserInfo u;
  // Null means no user and answers an empty UserInfo; the test comes before the value is treated
  // as a record.
  if (aValue.IsNull()) return u;
  const TRoRecord& r = aValue.AsRecordOf(UserInfoType);
  u.SessionID = r.Get(QStringLiteral("SessionID"), TRoType::Utf8String).AsUtf8String();
  u.UserID = r.Get(QStringLiteral("UserID"), TRoType::Utf8String).AsUtf8String();
  // Read through StringArrayField so that a bad element is reported with the field's name.
  u.Privileges = StringArrayField(r, QStringLiteral("Privileges"));
  u.Attributes = r.Get(QStringLiteral("Attributes"), TRoType::Array).AsArray();
  u.UserData = r.Get(QStringLiteral("UserData"), TRoType::Binary).AsBinary();
  return u;
}

// Order and duplicate names are kept as sent; nothing here merges or looks up parameters.
DataParameterArray DataParameterArrayFrom(const TRoValue& aValue) {
  DataParameterArray result;
  for (const TRoValue& item : aValue.AsArray()) {
    const TRoRecord& r = item.AsRecordOf(DataParameterType);
    result.push_back(DataParameter{r.Get(QStringLiteral("Name"), TRoType::Utf8String).AsUtf8String(),
                                   AnyField(r, QStringLiteral("Value"))});
  }
  return result;
}

TableRequestInfoArray TableRequestInfoArrayFrom(const TRoValue& aValue) {
  TableRequestInfoArray result;
  for (const TRoValue& item : aValue.AsArray()) {
    const TRoRecord& r = item.AsRecordOf(TableRequestInfoType);
    TableRequestInfo t;
    t.IncludeSchema = r.Get(QStringLiteral("IncludeSchema"), TRoType::Boolean).AsBoolean();
    t.MaxRecords = r.Get(QStringLiteral("MaxRecords"), TRoType::Integer).AsInteger();
    // The nested array is checked by the same rules, so one bad parameter fails the whole table
    // request array.
    t.Parameters = DataParameterArrayFrom(r.Get(QStringLiteral("Parameters"), TRoType::Array));
    t.DynamicSelectFieldNames = StringArrayField(r, QStringLiteral("DynamicSelectFieldNames"));
    result.push_back(std::move(t));
  }
  return result;
}

// The type must match exactly as well as the name: a Utf8String sent under this name is refused,
// not converted. The same holds for the typed readers below.
QString ReadWide(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::WideString).AsWideString();
}
QString ReadUtf8(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Utf8String).AsUtf8String();
}
bool ReadBoolean(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Boolean).AsBoolean();
}
std::int32_t ReadInteger(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Integer).AsInteger();
}
std::int64_t ReadInt64(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Int64).AsInt64();
}
double ReadDateTime(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::DateTime).AsDateTime();
}
QByteArray ReadBinary(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Binary).AsBinary();
}
// The array type is checked first, then the elements as they are converted to strings.
QStringList ReadStringArray(const TRoParams& aParams, const QString& aName) {
  return aParams.Get(aName, TRoType::Array).AsUtf8StringArray();
}
// Accepts a value of any type, null included, and raises only when the name is absent. The
// reference is valid only while aParams lives unchanged.
const TRoValue& ReadAny(const TRoParams& aParams, const QString& aName) {
  const TRoValue* v = aParams.Find(aName);
  if (!v) throw EMessageFormatError(Format(QStringLiteral("Parameter \"%s\" is missing"), {aName}));
  return *v;
}

}  // namespace wire

}  // namespace vlx::libvlx5
