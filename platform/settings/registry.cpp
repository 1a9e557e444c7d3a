/*
 * Keeps a current key path and two flags over a shared settings store, and turns typed reads and
 * writes into store calls on that path. OpenKey or OpenKeyReadOnly must succeed before values can
 * be reached; a failed open leaves the key opened earlier current. Reads convert the stored value
 * or fall back to the default, while the typed writers go through Write, which checks the flags.
 * The handle flushes the store in CloseKey, or in DeleteKey when no key is open.
 */
#include "platform/settings/registry.h"

#include "platform/rtl/log_categories.h"
#include "platform/rtl/strings.h"
#include "platform/settings/settings_text.h"

namespace vlx::settings {

TRegistry::TRegistry(TVlxSettingsStore& aStore) : FStore(aStore) {}

TRegistry::~TRegistry() {
  // A destructor is noexcept by default, so an exception from the flush that left it would
  // terminate the program.
  try {
    CloseKey();
  } catch (const std::exception& e) {
    qCWarning(rtl::lcPlatform, "%s", e.what());
  }
}

QString TRegistry::Resolve(const QString& aKey) const { return SplitKeyPath(aKey).join(u'\\'); }

bool TRegistry::OpenKey(const QString& aKey, bool aCanCreate) {
  const QString path = Resolve(aKey);
  if (!FStore.KeyExists(path)) {
    if (!aCanCreate) return false;
    // The new key is only a pending edit in the store; the next flush writes it.
    FStore.CreateKey(path);
  }
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& aKey) {
  const QString path = Resolve(aKey);
  if (!FStore.KeyExists(path)) return false;
  FCurrentPath = path;
  FOpen = true;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  const bool wasOpen = FOpen;
  // The handle is reset before the flush, so it counts as closed even when Flush raises, and a
  // second CloseKey, such as the destructor's, does not flush again.
  FOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
  if (wasOpen) FStore.Flush();
}

bool TRegistry::KeyExists(const QString& aKey) { return FStore.KeyExists(Resolve(aKey)); }

bool TRegistry::DeleteKey(const QString& aKey) {
  const QString path = Resolve(aKey);
  const bool deleted = FStore.DeleteKey(path);
  // With a key open the deletion waits for CloseKey, which writes it together with the other
  // changes.
  if (deleted && !FOpen) FStore.Flush();
  return deleted;
}

QStringList TRegistry::GetKeyNames() { return FOpen ? FStore.KeyNames(FCurrentPath) : FStore.KeyNames(QString()); }

QStringList TRegistry::GetValueNames() { return FOpen ? FStore.ValueNames(FCurrentPath) : QStringList(); }

bool TRegistry::ValueExists(const QString& aName) { return FOpen && FStore.Value(FCurrentPath, aName).has_value(); }

bool TRegistry::DeleteValue(const QString& aName) {
  // A closed or read-only handle answers false here, where Write raises.
  if (!FOpen || FReadOnly) return false;
  return FStore.DeleteValue(FCurrentPath, aName);
}

TRegDataType TRegistry::GetDataType(const QString& aName) {
  if (!FOpen) return TRegDataType::rdUnknown;
  const auto value = FStore.Value(FCurrentPath, aName);
  return value ? value->Type : TRegDataType::rdUnknown;
}

QString TRegistry::ReadString(const QString& aName, const QString& aDefault) {
  const auto value = FOpen ? FStore.Value(FCurrentPath, aName) : std::nullopt;
  if (!value) return aDefault;
  if (value->Type == TRegDataType::rdString) return value->Text;
  if (value->Type == TRegDataType::rdInteger) return QString::number(value->Integer);
  return aDefault;
}

int TRegistry::ReadInteger(const QString& aName, int aDefault) {
  const auto value = FOpen ? FStore.Value(FCurrentPath, aName) : std::nullopt;
  if (!value) return aDefault;
  if (value->Type == TRegDataType::rdInteger) return value->Integer;
  // StrToIntDef rejects blanks, hence the Trim: " 42 " gives 42, "$1F" gives 31 and "abc" gives
  // aDefault.
  if (value->Type == TRegDataType::rdString) return rtl::StrToIntDef(rtl::Trim(value->Text), aDefault);
  return aDefault;
}

bool TRegistry::ReadBool(const QString& aName, bool aDefault) {
  const auto value = FOpen ? FStore.Value(FCurrentPath, aName) : std::nullopt;
  if (!value) return aDefault;
  if (value->Type == TRegDataType::rdInteger) return value->Integer != 0;
  if (value->Type != TRegDataType::rdString) return aDefault;
  const QString text = rtl::Trim(value->Text);
  int number = 0;
  // Numbers are tried before words, so "-1" and "2" are true and "0" is false. Text that is
  // neither a number nor true or false in any ASCII case, such as "yes", gives aDefault.
  if (rtl::TryStrToInt(text, number)) return number != 0;
  if (rtl::SameText(text, QStringLiteral("true"))) return true;
  if (rtl::SameText(text, QStringLiteral("false"))) return false;
  return aDefault;
}

QByteArray TRegistry::ReadBinary(const QString& aName, const QByteArray& aDefault) {
  const auto value = FOpen ? FStore.Value(FCurrentPath, aName) : std::nullopt;
  // Binary data has no conversion: a string or integer under this name gives aDefault.
  return value && value->Type == TRegDataType::rdBinary ? value->Binary : aDefault;
}

void TRegistry::Write(const QString& aName, const TRegValue& aValue) {
  if (!FOpen || FReadOnly) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(aName));
  FStore.SetValue(FCurrentPath, aName, aValue);
}

void TRegistry::WriteString(const QString& aName, const QString& aValue) {
  Write(aName, TRegValue::FromString(aValue));
}

void TRegistry::WriteInteger(const QString& aName, int aValue) { Write(aName, TRegValue::FromInteger(aValue)); }

void TRegistry::WriteBool(const QString& aName, bool aValue) {
  Write(aName, TRegValue::FromString(aValue ? QStringLiteral("1") : QStringLiteral("0")));
}

void TRegistry::WriteBinary(const QString& aName, const QByteArray& aValue) {
  Write(aName, TRegValue::FromBinary(aValue));
}

}  // namespace vlx::settings
