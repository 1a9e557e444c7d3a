// Typed values of remoting messages: the wire types, arrays of them, records of named fields and
// the ordered named parameters of a message. Values are plain, cheaply copied data (arrays and
// records are shared read-only once built).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vlx::remoting {

// The type byte of a value on the wire.
enum class TRoType : std::uint8_t {
  Null = 0,        // no value (a nil object)
  WideString = 1,  // UTF-16 text, carried unit for unit
  Utf8String = 2,  // text carried as UTF-8 (must be valid UTF-8)
  Integer = 3,     // signed 32-bit
  Int64 = 4,       // signed 64-bit
  Boolean = 5,
  Double = 6,
  DateTime = 7,  // days since 1899-12-30 as a double (finite)
  Binary = 8,    // bytes of any length
  Array = 9,     // values, each with its own type
  Record = 10,   // a type name and named fields
};
inline constexpr std::uint8_t RoTypeMax = 10;

QString RoTypeName(TRoType aType);

class TRoValue;
class TRoParams;
struct TRoRecord;
using TRoArray = std::vector<TRoValue>;

class TRoValue {
 public:
  TRoValue() = default;  // Null

  static TRoValue WideString(const QString& aValue);
  static TRoValue Utf8String(const QString& aValue);
  static TRoValue Integer(std::int32_t aValue);
  static TRoValue Int64(std::int64_t aValue);
  static TRoValue Boolean(bool aValue);
  static TRoValue Double(double aValue);
  static TRoValue DateTime(double aValue);
  static TRoValue Binary(const QByteArray& aValue);
  static TRoValue Array(TRoArray aValue);
  static TRoValue Record(TRoRecord aValue);
  // An array of Utf8String elements.
  static TRoValue Utf8StringArray(const QStringList& aValue);

  TRoType Type() const { return FType; }
  bool IsNull() const { return FType == TRoType::Null; }

  // Strict reads: a value of another type raises EMessageFormatError "Expected a <type> value but
  // found <type>". Binary and Array read Null as empty; Record does not accept Null.
  QString AsWideString() const;
  QString AsUtf8String() const;
  std::int32_t AsInteger() const;
  std::int64_t AsInt64() const;
  bool AsBoolean() const;
  double AsDouble() const;
  double AsDateTime() const;
  QByteArray AsBinary() const;
  // The bytes of a Binary value moved out (an empty value stays Binary); raises as AsBinary.
  QByteArray TakeBinary();
  const TRoArray& AsArray() const;
  const TRoRecord& AsRecord() const;
  // A record of the given type name (EMessageFormatError for another type or name).
  const TRoRecord& AsRecordOf(const QString& aTypeName) const;
  // An array whose elements are all Utf8String (Null reads as empty).
  QStringList AsUtf8StringArray() const;

  // Deep equality; doubles compare by their bits, so NaN equals the same NaN.
  bool operator==(const TRoValue& aOther) const;
  bool operator!=(const TRoValue& aOther) const { return !(*this == aOther); }

 private:
  static TRoValue Text(TRoType aType, const QString& aValue);
  static TRoValue Whole(TRoType aType, std::int64_t aValue);
  static TRoValue Real(TRoType aType, double aValue);
  void Expect(TRoType aType) const;

  TRoType FType = TRoType::Null;
  QString FString;
  std::int64_t FInt = 0;
  double FDouble = 0;
  QByteArray FBytes;
  std::shared_ptr<const TRoArray> FArray;
  std::shared_ptr<const TRoRecord> FRecord;
};

// Named values in order; names are unique (case-sensitive).
class TRoParams {
 public:
  // Appends; a name already present raises ERemotingError "Duplicate parameter \"<name>\"".
  void Add(const QString& aName, TRoValue aValue);
  // Replaces the value of a present name, else appends.
  void Set(const QString& aName, TRoValue aValue);
  const TRoValue* Find(const QString& aName) const;
  // The value of aName, of type aType (Null also passes for Binary, Array and Record); a missing
  // name or another type raises EMessageFormatError naming the parameter.
  const TRoValue& Get(const QString& aName, TRoType aType) const;

  int Count() const { return static_cast<int>(FItems.size()); }
  const QString& Name(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)].first; }
  const TRoValue& Value(int aIndex) const { return FItems[static_cast<std::size_t>(aIndex)].second; }
  TRoValue& MutableValue(int aIndex) { return FItems[static_cast<std::size_t>(aIndex)].second; }

  bool operator==(const TRoParams& aOther) const { return FItems == aOther.FItems; }
  bool operator!=(const TRoParams& aOther) const { return !(*this == aOther); }

 private:
  std::vector<std::pair<QString, TRoValue>> FItems;
};

struct TRoRecord {
  QString TypeName;
  TRoParams Fields;

  // A field of type aType; a missing field or another type raises EMessageFormatError
  // "Cannot read field \"<field>\" of record <type>: <reason>".
  const TRoValue& Get(const QString& aName, TRoType aType) const;

  bool operator==(const TRoRecord& aOther) const { return TypeName == aOther.TypeName && Fields == aOther.Fields; }
};

}  // namespace vlx::remoting
