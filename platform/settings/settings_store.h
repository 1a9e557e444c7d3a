// The per-user settings store: a stand-in for the current user's registry hive.
//
// A tree of keys, each holding named values of three types (string, 32-bit integer, binary) in the
// order they were first written. Key and value names are compared without regard to case and keep
// the spelling they were created with. Key paths separate names by "\"; a leading "\" and empty
// names are ignored, so "\Software\A" and "Software\A\" are the same key.
//
// The tree lives in one file per user (DefaultFileName). It is read on first use and read again
// whenever another process has replaced it. Every change is applied in memory and kept as a
// pending edit; Flush locks the file, re-reads it when it changed on disk, applies the pending
// edits to what it read, and writes a new file that replaces the old one by a rename: a crash
// never leaves a half-written file, and two processes do not undo each other's edits.
// A file that does not parse is renamed to "<file>.bad", a warning is given (the platform logging category and
// LastWarning) and the store starts empty; nothing raises for it.
//
// Thread-safe: every operation takes the store's lock.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/rtl/exception.h"

namespace vlx::settings {

VLX_DECLARE_EXCEPTION(ERegistryException, rtl::Exception)

enum class TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

struct TRegValue {
  TRegDataType Type = TRegDataType::rdUnknown;
  QString Text;        // rdString
  qint32 Integer = 0;  // rdInteger
  QByteArray Binary;   // rdBinary

  static TRegValue FromString(const QString& aText);
  static TRegValue FromInteger(qint32 aValue);
  static TRegValue FromBinary(const QByteArray& aBytes);
  bool operator==(const TRegValue& aOther) const = default;
};

class TVlxSettingsStore {
 public:
  // The store over aFileName; nothing is read before the first operation.
  explicit TVlxSettingsStore(const QString& aFileName);
  ~TVlxSettingsStore();
  TVlxSettingsStore(const TVlxSettingsStore&) = delete;
  TVlxSettingsStore& operator=(const TVlxSettingsStore&) = delete;

  // While one lives, the store looks at the file once: a run of reads and writes (a whole group
  // of settings) sees the file as it was when the first of them began. Flush reads it again.
  class TBurst {
   public:
    explicit TBurst(TVlxSettingsStore& aStore);
    ~TBurst();
    TBurst(const TBurst&) = delete;
    TBurst& operator=(const TBurst&) = delete;

   private:
    TVlxSettingsStore& FStore;
  };

  // The process-wide store of the current user, over DefaultFileName() as it was at first use.
  static TVlxSettingsStore& User();
  // "<config>/vellarix/settings.ini", <config> being $XDG_CONFIG_HOME, else ~/.config (Qt's
  // generic configuration location, which also honours its test mode).
  static QString DefaultFileName();

  QString FileName() const;
  // Binds the store to another file; pending edits are dropped and the file is read on next use.
  void SetFileName(const QString& aFileName);
  // The last warning about the file (a file that did not parse); empty when none.
  QString LastWarning() const;

  bool KeyExists(const QString& aPath);
  // Creates the key and its missing parents.
  void CreateKey(const QString& aPath);
  // Deletes the key with everything below it; false when it does not exist or is the root.
  bool DeleteKey(const QString& aPath);
  // Names of the direct sub-keys, and of the values of a key, in stored order; empty for a missing key.
  QStringList KeyNames(const QString& aPath);
  QStringList ValueNames(const QString& aPath);
  std::optional<TRegValue> Value(const QString& aPath, const QString& aName);
  // Creates the key when missing; a value of type rdUnknown is refused with ERegistryException.
  void SetValue(const QString& aPath, const QString& aName, const TRegValue& aValue);
  bool DeleteValue(const QString& aPath, const QString& aName);

  bool HasPendingChanges() const;
  // Writes the pending edits (nothing when there are none). Raises ERegistryException when the
  // file cannot be written; the edits then stay pending.
  void Flush();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::settings
