// A registry-style handle on a settings store: open a key, read and write its values, close.
//
// Key paths always start at the root ("Software\Maker\App"; a leading "\" changes nothing). Reads are lenient and never
// raise: a missing value, or one that cannot be read as the asked type, gives the default; an integer stored as text,
// or text stored for an integer or Boolean, is converted when it parses. Booleans are written as the strings "0" and
// "1". Writing without an open key, or through a key opened read-only, raises ERegistryException. Opening another key
// keeps the changes in memory; CloseKey writes the store's pending changes to its file (and may raise); the destructor
// closes too but swallows a failure. DeleteKey without an open key writes at once.
#pragma once

#include "platform/settings/settings_store.h"

namespace vlx::settings {

class TRegistry {
 public:
  explicit TRegistry(TVlxSettingsStore& aStore = TVlxSettingsStore::User());
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // False when the key does not exist and aCanCreate is false.
  bool OpenKey(const QString& aKey, bool aCanCreate);
  bool OpenKeyReadOnly(const QString& aKey);
  void CloseKey();
  bool HasCurrentKey() const { return FOpen; }
  QString CurrentPath() const { return FCurrentPath; }

  bool KeyExists(const QString& aKey);
  bool DeleteKey(const QString& aKey);
  QStringList GetKeyNames();
  QStringList GetValueNames();
  bool ValueExists(const QString& aName);
  bool DeleteValue(const QString& aName);
  TRegDataType GetDataType(const QString& aName);

  QString ReadString(const QString& aName, const QString& aDefault = QString());
  int ReadInteger(const QString& aName, int aDefault = 0);
  bool ReadBool(const QString& aName, bool aDefault = false);
  QByteArray ReadBinary(const QString& aName, const QByteArray& aDefault = QByteArray());

  void WriteString(const QString& aName, const QString& aValue);
  void WriteInteger(const QString& aName, int aValue);
  void WriteBool(const QString& aName, bool aValue);
  void WriteBinary(const QString& aName, const QByteArray& aValue);

 private:
  QString Resolve(const QString& aKey) const;
  void Write(const QString& aName, const TRegValue& aValue);

  TVlxSettingsStore& FStore;
  QString FCurrentPath;
  bool FOpen = false;
  bool FReadOnly = false;
};

}  // namespace vlx::settings
