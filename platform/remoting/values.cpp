/*
 * Builds and reads typed values. The static factories set the type tag together with the one
 * storage field that belongs to it, and the As... readers check that tag through Expect before
 * they touch the field, so a mismatch raises instead of yielding a default. Arrays and records sit
 * behind shared pointers to const data, so copies of a value share them. TRoParams keeps its pairs
 * in a vector searched from the front, and TRoRecord reads its fields through it, adding the field
 * and record name to the error.
 */
#include "platform/remoting/values.h"

#include <cstring>
#include <utility>

#include "platform/remoting/remoting.h"
#include "platform/rtl/format.h"

namespace vlx::remoting {

using vlx::rtl::Format;

QString RoTypeName(TRoType aType) {
  switch (aType) {
    case TRoType::Null: return QStringLiteral("Null");
    case TRoType::WideString: return QStringLiteral("WideString");
    case TRoType::Utf8String: return QStringLiteral("Utf8String");
    case TRoType::Integer: return QStringLiteral("Integer");
    case TRoType::Int64: return QStringLiteral("Int64");
    case TRoType::Boolean: return QStringLiteral("Boolean");
    case TRoType::Double: return QStringLiteral("Double");
    case TRoType::DateTime: return QStringLiteral("DateTime");
    case TRoType::Binary: return QStringLiteral("Binary");
    case TRoType::Array: return QStringLiteral("Array");
    case TRoType::Record: return QStringLiteral("Record");
  }
  // Reached for a number outside the enumeration, so an error text can still show it: 11 gives
  // "type 11".
  return QStringLiteral("type %1").arg(static_cast<int>(aType));
}

namespace {

// Used by both Expect and TRoParams::Get, but Expect takes Record out again, so the two differ for
// a Null record.
bool AcceptsNull(TRoType aType) {
  return aType == TRoType::Binary || aType == TRoType::Array || aType == TRoType::Record;
}

// Lets AsArray return a reference for a Null, which has no array of its own; being static, it
// outlives the call.
const TRoArray& EmptyArray() {
  static const TRoArray empty;
  return empty;
}

}  // namespace

TRoValue TRoValue::Text(TRoType aType, const QString& aValue) {
  TRoValue v;
  v.FType = aType;
  v.FString = aValue;
  return v;
}

// Integer, Int64 and Boolean share FInt, so only the type tag tells them apart.
TRoValue TRoValue::Whole(TRoType aType, std::int64_t aValue) {
  TRoValue v;
  v.FType = aType;
  v.FInt = aValue;
  return v;
}

TRoValue TRoValue::Real(TRoType aType, double aValue) {
  TRoValue v;
  v.FType = aType;
  v.FDouble = aValue;
  return v;
}

TRoValue TRoValue::WideString(const QString& aValue) { return Text(TRoType::WideString, aValue); }
TRoValue TRoValue::Utf8String(const QString& aValue) { return Text(TRoType::Utf8String, aValue); }
TRoValue TRoValue::Integer(std::int32_t aValue) { return Whole(TRoType::Integer, aValue); }
TRoValue TRoValue::Int64(std::int64_t aValue) { return Whole(TRoType::Int64, aValue); }
TRoValue TRoValue::Boolean(bool aValue) { return Whole(TRoType::Boolean, aValue ? 1 : 0); }
TRoValue TRoValue::Double(double aValue) { return Real(TRoType::Double, aValue); }
TRoValue TRoValue::DateTime(double aValue) { return Real(TRoType::DateTime, aValue); }

TRoValue TRoValue::Binary(const QByteArray& aValue) {
  TRoValue v;
  v.FType = TRoType::Binary;
  v.FBytes = aValue;
  return v;
}

TRoValue TRoValue::Array(TRoArray aValue) {
  TRoValue v;
  v.FType = TRoType::Array;
  v.FArray = std::make_shared<const TRoArray>(std::move(aValue));
  return v;
}

TRoValue TRoValue::Record(TRoRecord aValue) {
  TRoValue v;
  v.FType = TRoType::Record;
  v.FRecord = std::make_shared<const TRoRecord>(std::move(aValue));
  return v;
}

TRoValue TRoValue::Utf8StringArray(const QStringList& aValue) {
  TRoArray items;
  items.reserve(static_cast<std::size_t>(aValue.size()));
  for (const QString& s : aValue) items.push_back(Utf8String(s));
  return Array(std::move(items));
}

void TRoValue::Expect(TRoType aType) const {
  // Null passes for Binary and Array because their readers can answer with something empty. Record
  // stays out: AsRecord dereferences FRecord, which is a null pointer in a Null value.
  if (FType == aType || (FType == TRoType::Null && AcceptsNull(aType) && aType != TRoType::Record)) return;
  throw EMessageFormatError(
      Format(QStringLiteral("Expected a %s value but found %s"), {RoTypeName(aType), RoTypeName(FType)}));
}

QString TRoValue::AsWideString() const {
  Expect(TRoType::WideString);
  return FString;
}

QString TRoValue::AsUtf8String() const {
  Expect(TRoType::Utf8String);
  return FString;
}

std::int32_t TRoValue::AsInteger() const {
  Expect(TRoType::Integer);
  // The cast loses nothing, since Integer() is what fills FInt for this type and it takes 32 bits.
  return static_cast<std::int32_t>(FInt);
}

std::int64_t TRoValue::AsInt64() const {
  Expect(TRoType::Int64);
  return FInt;
}

bool TRoValue::AsBoolean() const {
  Expect(TRoType::Boolean);
  return FInt != 0;
}

double TRoValue::AsDouble() const {
  Expect(TRoType::Double);
  return FDouble;
}

double TRoValue::AsDateTime() const {
  Expect(TRoType::DateTime);
  return FDouble;
}

QByteArray TRoValue::AsBinary() const {
  Expect(TRoType::Binary);
  return FBytes;
}

QByteArray TRoValue::TakeBinary() {
  Expect(TRoType::Binary);
  // Only the bytes leave and the type tag stays, so a second call returns an empty array rather
  // than raising.
  return std::exchange(FBytes, QByteArray());
}

const TRoArray& TRoValue::AsArray() const {
  Expect(TRoType::Array);
  return FArray ? *FArray : EmptyArray();
}

const TRoRecord& TRoValue::AsRecord() const {
  Expect(TRoType::Record);
  return *FRecord;
}

const TRoRecord& TRoValue::AsRecordOf(const QString& aTypeName) const {
  // The type is checked first, so a value that is no record raises the message of Expect, not the
  // one below.
  const TRoRecord& r = AsRecord();
  if (r.TypeName != aTypeName)
    throw EMessageFormatError(
        Format(QStringLiteral("Expected a record %s but found a record %s"), {aTypeName, r.TypeName}));
  return r;
}

QStringList TRoValue::AsUtf8StringArray() const {
  QStringList result;
  // Each element is checked by its own tag, so a single Integer or Null among the strings raises
  // and no partial list is returned.
  for (const TRoValue& item : AsArray()) result.append(item.AsUtf8String());
  return result;
}

bool TRoValue::operator==(const TRoValue& aOther) const {
  // Values that read alike still differ when their types do: Integer 5 is not Int64 5, and Null is
  // not an empty Binary.
  if (FType != aOther.FType) return false;
  switch (FType) {
    case TRoType::Null: return true;
    case TRoType::WideString:
    case TRoType::Utf8String: return FString == aOther.FString;
    case TRoType::Integer:
    case TRoType::Int64:
    case TRoType::Boolean: return FInt == aOther.FInt;
    case TRoType::Double:
    // Comparing bits also makes 0.0 and -0.0 unequal, which == on doubles would call equal.
    case TRoType::DateTime: return std::memcmp(&FDouble, &aOther.FDouble, sizeof FDouble) == 0;
    case TRoType::Binary: return FBytes == aOther.FBytes;
    case TRoType::Array: return AsArray() == aOther.AsArray();
    case TRoType::Record: return *FRecord == *aOther.FRecord;
  }
  return false;
}

void TRoParams::Add(const QString& aName, TRoValue aValue) {
  // Checked before the append, so a refused duplicate leaves the list as it was.
  if (Find(aName)) throw ERemotingError(Format(QStringLiteral("Duplicate parameter \"%s\""), {aName}));
  FItems.emplace_back(aName, std::move(aValue));
}

void TRoParams::Set(const QString& aName, TRoValue aValue) {
  for (auto& item : FItems) {
    if (item.first == aName) {
      // The item keeps its position, which matters because operator== on the list compares in
      // order.
      item.second = std::move(aValue);
      return;
    }
  }
  FItems.emplace_back(aName, std::move(aValue));
}

// The pointer leads into the vector, so a later Add, or a Set that appends, can invalidate it.
const TRoValue* TRoParams::Find(const QString& aName) const {
  for (const auto& item : FItems)
    if (item.first == aName) return &item.second;
  return nullptr;
}

const TRoValue& TRoParams::Get(const QString& aName, TRoType aType) const {
  const TRoValue* v = Find(aName);
  if (!v) throw EMessageFormatError(Format(QStringLiteral("Parameter \"%s\" is missing"), {aName}));
  // Unlike Expect, this lets a Null pass for Record, so a caller must test IsNull before calling
  // AsRecord on the result.
  if (v->Type() != aType && !(v->IsNull() && AcceptsNull(aType)))
    throw EMessageFormatError(Format(QStringLiteral("Parameter \"%s\" should be %s but is %s"),
                                     {aName, RoTypeName(aType), RoTypeName(v->Type())}));
  return *v;
}

const TRoValue& TRoRecord::Get(const QString& aName, TRoType aType) const {
  try {
    return Fields.Get(aName, aType);
  } catch (const EMessageFormatError& e) {
    // The inner reason is kept at the end: a missing Id in a record TItem ends in: Parameter "Id"
    // is missing.
    throw EMessageFormatError(
        Format(QStringLiteral("Cannot read field \"%s\" of record %s: %s"), {aName, TypeName, e.Message()}));
  }
}

}  // namespace vlx::remoting
