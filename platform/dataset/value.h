// Cell values, field definitions and table schemas of the in-memory tables.
//
// TValue is one nullable cell: null, a 32-bit integer (integer and small-integer fields), a double
// (date-time fields: days since 1899-12-30), a text (string and memo fields) or bytes (blob
// fields). TTableSchema is immutable once built and shared by every table, clone, data packet
// and delta of the same layout; its constructor raises EDatabaseError on a bad layout.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace vlx::dataset {

// Field types; the numbers are also their codes in the binary forms.
enum TDataType : std::uint8_t {
  datWideString = 1,  // text of at most Size UTF-16 code units
  datWideMemo = 2,    // text of any length
  datInteger = 3,     // signed 32-bit
  datShortInt = 4,    // signed 8-bit
  datDateTime = 5,    // days since 1899-12-30, fraction = time of day
  datBlob = 6,        // bytes
  datBoolean = 7,     // 0 or 1
};

bool IsKnownDataType(int aCode);
QString DataTypeName(TDataType aType);
inline bool IsTextType(TDataType aType) { return aType == datWideString || aType == datWideMemo; }
inline bool IsIntegerType(TDataType aType) { return aType == datInteger || aType == datShortInt; }

class TValue {
 public:
  enum TKind : std::uint8_t { vkNull, vkInt, vkFloat, vkText, vkBytes };

  TValue() noexcept : FKind(vkNull), FInt(0) {}
  TValue(int aValue) noexcept : FKind(vkInt), FInt(aValue) {}
  TValue(double aValue) noexcept : FKind(vkFloat), FFloat(aValue) {}
  TValue(const QString& aValue) : FKind(vkText) { new (&FText) QString(aValue); }
  TValue(QString&& aValue) noexcept : FKind(vkText) { new (&FText) QString(std::move(aValue)); }
  TValue(const char* aValue) : TValue(QString::fromUtf8(aValue)) {}
  TValue(const char16_t* aValue) : TValue(QString::fromUtf16(aValue)) {}
  TValue(const QByteArray& aValue) : FKind(vkBytes) { new (&FBytes) QByteArray(aValue); }
  TValue(QByteArray&& aValue) noexcept : FKind(vkBytes) { new (&FBytes) QByteArray(std::move(aValue)); }
  TValue(bool) = delete;  // no Boolean fields: say 0 or -1

  TValue(const TValue& aOther) : FKind(vkNull), FInt(0) { CopyFrom(aOther); }
  TValue(TValue&& aOther) noexcept : FKind(vkNull), FInt(0) { MoveFrom(std::move(aOther)); }
  TValue& operator=(const TValue& aOther);
  TValue& operator=(TValue&& aOther) noexcept {
    if (this != &aOther) {
      Reset();
      MoveFrom(std::move(aOther));
    }
    return *this;
  }
  ~TValue() { Reset(); }

  static TValue Null() { return TValue(); }

  TKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == vkNull; }
  // Raw reads: the value when the kind matches, else 0, 0.0, an empty text or empty bytes.
  std::int32_t Int() const { return FKind == vkInt ? FInt : 0; }
  double Float() const { return FKind == vkFloat ? FFloat : (FKind == vkInt ? double(FInt) : 0.0); }
  const QString& Text() const;
  const QByteArray& Bytes() const;

  // Same kind and same value (texts compared exactly).
  friend bool operator==(const TValue& a, const TValue& b);
  friend bool operator!=(const TValue& a, const TValue& b) { return !(a == b); }

  // A readable form for messages and test output: null, 12, 1.5, 'text', <3 bytes>.
  QString ToString() const;

 private:
  // Numbers and nulls inline; texts and bytes out of line.
  void Reset() noexcept {
    if (FKind >= vkText) ResetShared();
    FKind = vkNull;
    FInt = 0;
  }
  void CopyFrom(const TValue& aOther) {
    if (aOther.FKind >= vkText) return CopyShared(aOther);
    CopyNumber(aOther);
  }
  void MoveFrom(TValue&& aOther) noexcept {
    if (aOther.FKind >= vkText) return MoveShared(std::move(aOther));
    CopyNumber(aOther);
    aOther.FKind = vkNull;
    aOther.FInt = 0;
  }
  void CopyNumber(const TValue& aOther) noexcept {
    if (aOther.FKind == vkFloat) FFloat = aOther.FFloat;
    else FInt = aOther.FInt;
    FKind = aOther.FKind;
  }
  void ResetShared() noexcept;
  void CopyShared(const TValue& aOther);
  void MoveShared(TValue&& aOther) noexcept;

  TKind FKind;
  union {
    std::int32_t FInt;
    double FFloat;
    QString FText;
    QByteArray FBytes;
  };
};

// The order of sorts, ranges and locates: null before every value; numbers by value; texts by
// UTF-16 code units, or by their case-folded form first when aCaseInsensitive; values of
// different kinds by kind. Returns <0, 0 or >0.
int CompareValues(const TValue& a, const TValue& b, bool aCaseInsensitive = false);

// aText.toCaseFolded(), without Unicode look-ups for ASCII text (and without a copy when it has no
// capital letter).
QString FoldedCase(const QString& aText);

struct TFieldDef {
  QString Name;
  TDataType DataType = datWideString;
  int Size = 0;  // maximal length of a datWideString; 0 elsewhere
  bool Required = false;
  bool InPrimaryKey = false;
  QString DefaultValue;  // the schema's text ("1033", "-1"); empty: no default
  QString DisplayLabel;
};

// At most this many fields per table.
inline constexpr int MaxFieldCount = 64;

class TTableSchema {
 public:
  // Raises EDatabaseError for an empty or repeated (case-insensitive) field name, more than
  // MaxFieldCount fields, a negative size or a default that does not convert to the field's type.
  TTableSchema(QString aName, std::vector<TFieldDef> aFields);

  const QString& Name() const { return FName; }
  int FieldCount() const { return int(FFields.size()); }
  const TFieldDef& Field(int aIndex) const { return FFields[size_t(aIndex)]; }
  const std::vector<TFieldDef>& Fields() const { return FFields; }
  // Case-insensitive; -1 when there is no such field.
  int FieldIndex(const QString& aName) const;
  // Raises EDatabaseError "Field '<name>' not found".
  int FieldIndexOrRaise(const QString& aName) const;
  const std::vector<int>& PrimaryKey() const { return FPrimaryKey; }
  // The field's default as a value (null when it has none).
  const TValue& DefaultValue(int aIndex) const { return FDefaults[size_t(aIndex)]; }
  // Same field names, types and sizes in the same order.
  bool SameLayout(const TTableSchema& aOther) const;

 private:
  QString FName;
  std::vector<TFieldDef> FFields;
  std::vector<TValue> FDefaults;
  std::vector<int> FPrimaryKey;
  QHash<QString, int> FIndexByName;  // lower-case name -> index
};

using TTableSchemaPtr = std::shared_ptr<const TTableSchema>;

// Converts aValue to what a field of that definition stores (an integer for a date-time field
// becomes a double, a double with no fraction for an integer field becomes an integer) and
// checks that it fits: raises EDatabaseError for a wrong kind, a small integer outside -128..127,
// a Boolean other than 0 or 1 or a text longer than the field's size. Null always fits; Required
// is checked at post.
TValue CoerceForField(const TFieldDef& aField, const TValue& aValue);

}  // namespace vlx::dataset
