/*
 * Implements nullable cells, their ordering, and the checks that turn field definitions into a
 * table schema. A cell keeps its kind beside a union, and the out-of-line methods here build and
 * destroy the text or byte member by hand, so the kind must match the live member. The schema
 * constructor validates each field, then turns default texts into cells with ParseDefault, which
 * relies on CoerceForField where a size or range applies. A bad layout or default raises
 * EDatabaseError, so no partly built schema gets out.
 */
#include "platform/dataset/value.h"

#include <cmath>

#include "platform/dataset/errors.h"

namespace vlx::dataset {

namespace {
// Text() returns a reference, so it needs an object that outlives the call even when the cell
// holds no text.
const QString& EmptyText() {
  static const QString s;
  return s;
}
const QByteArray& EmptyBytes() {
  static const QByteArray b;
  return b;
}
int Sign(qsizetype v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

// The first pass leaves for Qt's full folding at the first non-ASCII unit, so the second pass sees
// ASCII only. There a capital folds by adding 32: 'A' (0x41) becomes 'a' (0x61).
QString FoldedCase(const QString& aText) {
  const auto* units = reinterpret_cast<const char16_t*>(aText.utf16());
  const qsizetype n = aText.size();
  bool capitals = false;
  for (qsizetype i = 0; i < n; ++i) {
    if (units[i] >= 0x80) return aText.toCaseFolded();
    if (units[i] >= u'A' && units[i] <= u'Z') capitals = true;
  }
  // Returning the argument shares its buffer, because QString is implicitly shared.
  if (!capitals) return aText;
  QString folded(n, Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(folded.data());
  for (qsizetype i = 0; i < n; ++i)
    out[i] = units[i] >= u'A' && units[i] <= u'Z' ? char16_t(units[i] + (u'a' - u'A')) : units[i];
  return folded;
}

// Takes a plain int so that a raw code can be tested before it is used as a TDataType. The range
// test relies on the codes running from 1 to 7 without gaps.
bool IsKnownDataType(int aCode) { return aCode >= datWideString && aCode <= datBoolean; }

QString DataTypeName(TDataType aType) {
  switch (aType) {
    case datWideString: return QStringLiteral("datWideString");
    case datWideMemo: return QStringLiteral("datWideMemo");
    case datInteger: return QStringLiteral("datInteger");
    case datShortInt: return QStringLiteral("datShortInt");
    case datDateTime: return QStringLiteral("datDateTime");
    case datBlob: return QStringLiteral("datBlob");
    case datBoolean: return QStringLiteral("datBoolean");
  }
  return QStringLiteral("unknown");
}

TValue& TValue::operator=(const TValue& aOther) {
  // Reset destroys the old content before the copy, so self-assignment would otherwise lose the
  // value being copied.
  if (this != &aOther) {
    Reset();
    CopyFrom(aOther);
  }
  return *this;
}

// Ends the lifetime of the union's text or bytes but leaves FKind alone; Reset, its caller, then
// sets the kind to null.
void TValue::ResetShared() noexcept {
  if (FKind == vkText) FText.~QString();
  else if (FKind == vkBytes) FBytes.~QByteArray();
}

// Expects a source of kind vkText or vkBytes and a target with no live text or bytes, since
// placement new would overwrite them without running their destructor.
void TValue::CopyShared(const TValue& aOther) {
  if (aOther.FKind == vkText) new (&FText) QString(aOther.FText);
  else new (&FBytes) QByteArray(aOther.FBytes);
  FKind = aOther.FKind;
}

void TValue::MoveShared(TValue&& aOther) noexcept {
  if (aOther.FKind == vkText) new (&FText) QString(std::move(aOther.FText));
  else new (&FBytes) QByteArray(std::move(aOther.FBytes));
  FKind = aOther.FKind;
  // A moved-from QString or QByteArray still needs its destructor; Reset runs it and leaves the
  // source null.
  aOther.Reset();
}

const QString& TValue::Text() const { return FKind == vkText ? FText : EmptyText(); }
const QByteArray& TValue::Bytes() const { return FKind == vkBytes ? FBytes : EmptyBytes(); }

bool operator==(const TValue& a, const TValue& b) {
  // Kinds must match, so integer 2 and double 2.0 are unequal here although CompareValues returns
  // 0 for them.
  if (a.FKind != b.FKind) return false;
  switch (a.FKind) {
    case TValue::vkNull: return true;
    case TValue::vkInt: return a.FInt == b.FInt;
    case TValue::vkFloat: return a.FFloat == b.FFloat;
    case TValue::vkText: return a.FText == b.FText;
    case TValue::vkBytes: return a.FBytes == b.FBytes;
  }
  return false;
}

QString TValue::ToString() const {
  switch (FKind) {
    case vkNull: return QStringLiteral("null");
    case vkInt: return QString::number(FInt);
    // Seventeen significant digits are enough to tell any two different doubles apart, at the
    // price of forms such as 0.10000000000000001 for 0.1.
    case vkFloat: return QString::number(FFloat, 'g', 17);
    case vkText: return QLatin1Char('\'') + FText + QLatin1Char('\'');
    case vkBytes: return QStringLiteral("<%1 bytes>").arg(FBytes.size());
  }
  return {};
}

int CompareValues(const TValue& a, const TValue& b, bool aCaseInsensitive) {
  const TValue::TKind ka = a.Kind(), kb = b.Kind();
  if (ka == TValue::vkNull || kb == TValue::vkNull) {
    if (ka == kb) return 0;
    return ka == TValue::vkNull ? -1 : 1;
  }
  const bool na = ka == TValue::vkInt || ka == TValue::vkFloat;
  const bool nb = kb == TValue::vkInt || kb == TValue::vkFloat;
  if (na && nb) {
    if (ka == TValue::vkInt && kb == TValue::vkInt) return a.Int() < b.Int() ? -1 : (a.Int() > b.Int() ? 1 : 0);
    // Float() widens an integer cell, so 2 against 2.5 compares as 2.0 against 2.5 and gives -1.
    const double x = a.Float(), y = b.Float();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ka == TValue::vkText && kb == TValue::vkText) {
    // Texts that differ only in case fall through to the exact comparison, which gives them a
    // fixed order: 'abc' against 'ABC' ties here, then yields 1 because 'a' (0x61) is above 'A'
    // (0x41).
    if (aCaseInsensitive) {
      const int c = QString::compare(a.Text(), b.Text(), Qt::CaseInsensitive);
      if (c != 0) return c < 0 ? -1 : 1;
    }
    return Sign(QString::compare(a.Text(), b.Text(), Qt::CaseSensitive));
  }
  if (ka == TValue::vkBytes && kb == TValue::vkBytes) {
    const int c = a.Bytes().compare(b.Bytes());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Equal kinds have all returned by now, so the result is never 0. The order is that of TKind:
  // numbers, then texts, then bytes.
  return int(ka) < int(kb) ? -1 : 1;
}

namespace {
// An empty default gives null, for text fields too. Text that cannot be parsed leaves the switch
// and reaches the throw at the end, as does any non-empty blob default.
TValue ParseDefault(const TFieldDef& aField, const QString& aTableName) {
  if (aField.DefaultValue.isEmpty()) return {};
  bool ok = false;
  switch (aField.DataType) {
    case datWideString:
    case datWideMemo: return CoerceForField(aField, aField.DefaultValue);
    case datInteger:
    case datShortInt: {
      const int v = aField.DefaultValue.trimmed().toInt(&ok);
      // The parse accepts any 32-bit number; the narrower limit comes from CoerceForField, which
      // refuses "300" for a datShortInt.
      if (ok) return CoerceForField(aField, v);
      break;
    }
    case datDateTime: {
      const double v = aField.DefaultValue.trimmed().toDouble(&ok);
      if (ok) return v;
      break;
    }
    case datBoolean: {
      const QString t = aField.DefaultValue.trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) return 1;
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return 0;
      break;
    }
    case datBlob: break;
  }
  throw EDatabaseError(QStringLiteral("%1: the default '%2' of field '%3' is not a %4 value")
                           .arg(aTableName, aField.DefaultValue, aField.Name, DataTypeName(aField.DataType)));
}
}  // namespace

TTableSchema::TTableSchema(QString aName, std::vector<TFieldDef> aFields)
    : FName(std::move(aName)), FFields(std::move(aFields)) {
  if (FFields.size() > size_t(MaxFieldCount))
    throw EDatabaseError(QStringLiteral("%1: a table holds at most %2 fields").arg(FName).arg(MaxFieldCount));
  for (int i = 0; i < FieldCount(); ++i) {
    const TFieldDef& f = FFields[size_t(i)];
    if (f.Name.isEmpty()) throw EDatabaseError(QStringLiteral("%1: field %2 has no name").arg(FName).arg(i));
    if (!IsKnownDataType(f.DataType))
      throw EDatabaseError(QStringLiteral("%1: field '%2' has an unknown type").arg(FName, f.Name));
    if (f.Size < 0) throw EDatabaseError(QStringLiteral("%1: field '%2' has a negative size").arg(FName, f.Name));
    // Names are keyed in lower case, so "Id" and "ID" count as a repeat. FieldIndex must lower its
    // argument in the same way.
    const QString key = f.Name.toLower();
    if (FIndexByName.contains(key))
      throw EDatabaseError(QStringLiteral("%1: field '%2' appears twice").arg(FName, f.Name));
    FIndexByName.insert(key, i);
    if (f.InPrimaryKey) FPrimaryKey.push_back(i);
  }
  FDefaults.reserve(FFields.size());
  // Runs after the loop above, so each type is known and each size is non-negative before a
  // default is converted. FDefaults stays parallel to FFields.
  for (const TFieldDef& f : FFields) FDefaults.push_back(ParseDefault(f, FName));
}

int TTableSchema::FieldIndex(const QString& aName) const { return FIndexByName.value(aName.toLower(), -1); }

int TTableSchema::FieldIndexOrRaise(const QString& aName) const {
  const int i = FieldIndex(aName);
  if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(aName));
  return i;
}

// Names are compared exactly here, although FieldIndex ignores case. Key membership, Required,
// defaults and labels play no part.
bool TTableSchema::SameLayout(const TTableSchema& aOther) const {
  if (FieldCount() != aOther.FieldCount()) return false;
  for (int i = 0; i < FieldCount(); ++i) {
    const TFieldDef &a = Field(i), &b = aOther.Field(i);
    if (a.Name != b.Name || a.DataType != b.DataType || a.Size != b.Size) return false;
  }
  return true;
}

TValue CoerceForField(const TFieldDef& aField, const TValue& aValue) {
  if (aValue.IsNull()) return aValue;
  // Builds the exception without throwing it, so each refusing branch ends in a visible throw.
  auto refuse = [&]() -> EDatabaseError {
    return EDatabaseError(QStringLiteral("Field '%1' (%2) cannot hold the value %3")
                              .arg(aField.Name, DataTypeName(aField.DataType), aValue.ToString()));
  };
  switch (aField.DataType) {
    case datWideString:
      if (aValue.Kind() != TValue::vkText) throw refuse();
      // A size of 0 means no limit. The length counts UTF-16 code units, so a character outside
      // the basic plane uses two.
      if (aField.Size > 0 && aValue.Text().size() > aField.Size)
        throw EDatabaseError(QStringLiteral("Field '%1' holds at most %2 characters; the value has %3")
                                 .arg(aField.Name)
                                 .arg(aField.Size)
                                 .arg(aValue.Text().size()));
      return aValue;
    case datWideMemo:
      if (aValue.Kind() != TValue::vkText) throw refuse();
      return aValue;
    case datInteger:
    case datShortInt: {
      std::int32_t v = 0;
      if (aValue.Kind() == TValue::vkInt) {
        // The whole-number and range tests come before the cast, because converting an
        // out-of-range double to an integer is undefined. 3.0 becomes 3, 3.5 is refused, and NaN
        // fails the equality with its own truncation.
        v = aValue.Int();
      } else if (aValue.Kind() == TValue::vkFloat && std::trunc(aValue.Float()) == aValue.Float() &&
                 aValue.Float() >= -2147483648.0 && aValue.Float() <= 2147483647.0) {
        v = std::int32_t(aValue.Float());
      } else {
        throw refuse();
      }
      if (aField.DataType == datShortInt && (v < -128 || v > 127)) throw refuse();
      return v;
    }
    case datDateTime:
      if (aValue.Kind() == TValue::vkFloat) {
        if (!std::isfinite(aValue.Float())) throw refuse();
        return aValue;
      }
      // Stored as a double so that date-time cells share one kind; operator== would otherwise tell
      // 2 from 2.0.
      if (aValue.Kind() == TValue::vkInt) return double(aValue.Int());
      throw refuse();
    case datBlob:
      if (aValue.Kind() != TValue::vkBytes) throw refuse();
      return aValue;
    case datBoolean:
      if (aValue.Kind() != TValue::vkInt || (aValue.Int() != 0 && aValue.Int() != 1)) throw refuse();
      return aValue;
  }
  // Reached only when the type is none of the enumerators.
  throw refuse();
}

}  // namespace vlx::dataset
