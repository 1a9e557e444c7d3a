/*
 * Holds a tree of keys and values in memory and keeps it in step with one text file that other
 * processes may change too. An edit that changes the tree is also queued; when the file's
 * signature differs, Refresh reloads the tree and replays the queue on top, so both sides' changes
 * are merged. Flush repeats this under a lock file, writes the whole tree and empties the queue.
 * The store's methods take the mutex before they use the shared state, and TImpl's methods expect
 * it held. It is not recursive, so those store methods must not call one another.
 */
#include "platform/settings/settings_store.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <functional>
#include <vector>

#include "platform/rtl/log_categories.h"
#include "platform/rtl/text_encoding.h"
#include "platform/settings/settings_text.h"

namespace vlx::settings {

TRegValue TRegValue::FromString(const QString& aText) {
  TRegValue v;
  v.Type = TRegDataType::rdString;
  v.Text = aText;
  return v;
}

TRegValue TRegValue::FromInteger(qint32 aValue) {
  TRegValue v;
  v.Type = TRegDataType::rdInteger;
  v.Integer = aValue;
  return v;
}

TRegValue TRegValue::FromBinary(const QByteArray& aBytes) {
  TRegValue v;
  v.Type = TRegDataType::rdBinary;
  v.Binary = aBytes;
  return v;
}

namespace {

// What identifies one version of the file on disk.
struct TFileSignature {
  bool Exists = false;
  // A file replaced by renaming another over it normally has a new inode, which shows the change
  // even when size and time are equal.
  qint64 Inode = 0;
  qint64 Size = 0;
  qint64 MTimeNs = 0;
  bool operator==(const TFileSignature&) const = default;
};

TFileSignature SignatureOf(const QString& aFileName) {
  TFileSignature s;
  struct stat st {};
  // Any failure of stat, not only a missing file, leaves Exists false.
  if (::stat(QFile::encodeName(aFileName).constData(), &st) == 0) {
    s.Exists = true;
    s.Inode = qint64(st.st_ino);
    s.Size = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    s.MTimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return s;
}

// One change kept as data, so that it can be applied at once and again after a reload. The key
// edits use only Path, DeleteValue also uses Name, and SetValue uses all fields.
struct TEdit {
  enum class TKind { CreateKey, DeleteKey, SetValue, DeleteValue } Kind;
  QStringList Path;
  QString Name;
  TRegValue Value;
};

// An empty path gives the root itself; a missing step gives nullptr. The node stays owned by the
// tree.
TVlxSettingsNode* FindNode(TVlxSettingsNode& aRoot, const QStringList& aPath) {
  TVlxSettingsNode* node = &aRoot;
  for (const QString& name : aPath) {
    node = node->FindChild(name);
    if (!node) return nullptr;
  }
  return node;
}

// Unlike FindNode, creates the steps that are missing.
TVlxSettingsNode* MakeNode(TVlxSettingsNode& aRoot, const QStringList& aPath) {
  TVlxSettingsNode* node = &aRoot;
  for (const QString& name : aPath) node = node->Child(name);
  return node;
}

// Applies one edit; answers whether it changed anything.
bool Apply(TVlxSettingsNode& aRoot, const TEdit& e) {
  switch (e.Kind) {
    case TEdit::TKind::CreateKey:
      if (FindNode(aRoot, e.Path)) return false;
      MakeNode(aRoot, e.Path);
      return true;
    case TEdit::TKind::DeleteKey: {
      // The root has no parent to remove it from, so it cannot be deleted.
      if (e.Path.isEmpty()) return false;
      TVlxSettingsNode* parent = FindNode(aRoot, e.Path.mid(0, e.Path.size() - 1));
      return parent && parent->DeleteChild(e.Path.back());
    }
    case TEdit::TKind::SetValue: {
      // A value set to what it already is changes nothing: no edit to keep or write.
      if (const TVlxSettingsNode* node = FindNode(aRoot, e.Path)) {
        const qsizetype i = node->FindValue(e.Name);
        if (i >= 0 && node->Values[size_t(i)].second == e.Value) return false;
      }
      // Missing keys are created on the way, so a replayed SetValue works even when the reloaded
      // file no longer has its key.
      MakeNode(aRoot, e.Path)->SetValue(e.Name, e.Value);
      return true;
    }
    case TEdit::TKind::DeleteValue: {
      TVlxSettingsNode* node = FindNode(aRoot, e.Path);
      return node && node->DeleteValue(e.Name);
    }
  }
  return false;
}

}  // namespace

struct TVlxSettingsStore::TImpl {
  mutable QMutex Lock;
  QString FileName;
  TVlxSettingsNode Root;
  // Edits applied to Root but not yet written, in the order they were made; replay depends on that
  // order.
  std::vector<TEdit> Pending;
  TFileSignature Synced;  // the file version Root was read from or written as
  // While false, the next Refresh reads the file whatever the signature or a burst says.
  bool Loaded = false;
  int Bursts = 0;            // TBurst objects alive
  bool BurstChecked = false;  // the file was checked since the first of them began
  QString LastWarning;

  // Reads the file into Root (empty when missing; set aside when it does not parse).
  void ReadFile() {
    Root.Clear();
    // Taken before the read: if the file changes meanwhile, this signature is already old and a
    // later check reads it again.
    Synced = SignatureOf(FileName);
    if (!Synced.Exists) return;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
      Warn(QStringLiteral("The settings file \"%1\" cannot be read (%2); defaults are used.")
               .arg(FileName, file.errorString()));
      return;
    }
    const QString text = rtl::DecodeTextBytes(file.readAll());
    file.close();
    QString error;
    if (ParseSettingsText(text, Root, error)) return;
    const QString badName = FileName + QStringLiteral(".bad");
    // QFile::rename does not overwrite, so an earlier ".bad" file has to go first; only the latest
    // damaged file is kept.
    QFile::remove(badName);
    const bool moved = QFile::rename(FileName, badName);
    Warn(QStringLiteral("The settings file \"%1\" is damaged (%2); %3 Defaults are used.")
             .arg(FileName, error,
                  moved ? QStringLiteral("it was kept as \"%1\".").arg(badName)
                        : QStringLiteral("it could not be set aside.")));
    // After a successful move the file is normally gone, and recording that keeps the next Refresh
    // from taking the move for an outside change.
    Synced = SignatureOf(FileName);
  }

  void Warn(const QString& aText) {
    LastWarning = aText;
    qCWarning(rtl::lcPlatform, "%s", qPrintable(aText));
  }

  // Brings Root up to date with the file and the pending edits.
  void Refresh() {
    // Within a burst the first Refresh checks the file and later ones stop here. Outside a burst
    // BurstChecked is set to false below, so each call checks.
    if (Loaded && Bursts > 0 && BurstChecked) return;
    BurstChecked = Bursts > 0;
    // With the file unchanged, Root already contains the pending edits and needs no replay.
    if (Loaded && SignatureOf(FileName) == Synced) return;
    ReadFile();
    Loaded = true;
    for (const TEdit& e : Pending) Apply(Root, e);
  }

  void Edit(TEdit aEdit) {
    // The edit must be compared with current data. It is queued only after this, so a reload here
    // cannot apply it twice.
    Refresh();
    if (Apply(Root, aEdit)) Pending.push_back(std::move(aEdit));
  }

  void Write() {
    const QFileInfo info(FileName);
    if (!QDir().mkpath(info.absolutePath()))
      throw ERegistryException(
          QStringLiteral("Failed to save the settings file \"%1\": the folder cannot be created").arg(FileName));
    // QSaveFile writes a temporary file and puts it in place of the old one in commit(), so a
    // failed save leaves the old file whole. commit() also fails after a failed write, which
    // covers the unchecked write below.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
      throw ERegistryException(
          QStringLiteral("Failed to save the settings file \"%1\": %2").arg(FileName, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(WriteSettingsText(Root).toUtf8());
    if (!file.commit())
      throw ERegistryException(
          QStringLiteral("Failed to save the settings file \"%1\": %2").arg(FileName, file.errorString()));
    // Without this the next Refresh would take our own write for an outside change and reload.
    Synced = SignatureOf(FileName);
  }
};

// The file is not touched here; the first Refresh reads it.
TVlxSettingsStore::TVlxSettingsStore(const QString& aFileName) : FImpl(std::make_unique<TImpl>()) {
  FImpl->FileName = aFileName;
}

TVlxSettingsStore::~TVlxSettingsStore() = default;

// The mutex is held only to count, not for the life of the burst, so other threads can use the
// store meanwhile.
TVlxSettingsStore::TBurst::TBurst(TVlxSettingsStore& aStore) : FStore(aStore) {
  QMutexLocker guard(&FStore.FImpl->Lock);
  ++FStore.FImpl->Bursts;
}

TVlxSettingsStore::TBurst::~TBurst() {
  QMutexLocker guard(&FStore.FImpl->Lock);
  // Bursts may nest or overlap; the single check serves them until the last one ends.
  if (--FStore.FImpl->Bursts == 0) FStore.FImpl->BurstChecked = false;
}

TVlxSettingsStore& TVlxSettingsStore::User() {
  static TVlxSettingsStore store(DefaultFileName());
  return store;
}

QString TVlxSettingsStore::DefaultFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/vellarix/settings.ini");
}

QString TVlxSettingsStore::FileName() const {
  QMutexLocker guard(&FImpl->Lock);
  return FImpl->FileName;
}

// Unwritten edits for the old file are dropped, not carried over; call Flush first to keep them.
void TVlxSettingsStore::SetFileName(const QString& aFileName) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->FileName = aFileName;
  FImpl->Pending.clear();
  FImpl->Root.Clear();
  FImpl->Loaded = false;
  FImpl->LastWarning.clear();
}

QString TVlxSettingsStore::LastWarning() const {
  QMutexLocker guard(&FImpl->Lock);
  return FImpl->LastWarning;
}

bool TVlxSettingsStore::KeyExists(const QString& aPath) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Refresh();
  return FindNode(FImpl->Root, SplitKeyPath(aPath)) != nullptr;
}

void TVlxSettingsStore::CreateKey(const QString& aPath) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Edit({TEdit::TKind::CreateKey, SplitKeyPath(aPath), {}, {}});
}

bool TVlxSettingsStore::DeleteKey(const QString& aPath) {
  QMutexLocker guard(&FImpl->Lock);
  const QStringList path = SplitKeyPath(aPath);
  FImpl->Refresh();
  // Edit does not tell whether it changed anything, so the answer is worked out beforehand.
  if (path.isEmpty() || !FindNode(FImpl->Root, path)) return false;
  FImpl->Edit({TEdit::TKind::DeleteKey, path, {}, {}});
  return true;
}

QStringList TVlxSettingsStore::KeyNames(const QString& aPath) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Refresh();
  QStringList names;
  if (const TVlxSettingsNode* node = FindNode(FImpl->Root, SplitKeyPath(aPath)))
    for (const auto& child : node->Children) names << child->Name;
  return names;
}

QStringList TVlxSettingsStore::ValueNames(const QString& aPath) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Refresh();
  QStringList names;
  if (const TVlxSettingsNode* node = FindNode(FImpl->Root, SplitKeyPath(aPath)))
    for (const auto& value : node->Values) names << value.first;
  return names;
}

std::optional<TRegValue> TVlxSettingsStore::Value(const QString& aPath, const QString& aName) {
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Refresh();
  const TVlxSettingsNode* node = FindNode(FImpl->Root, SplitKeyPath(aPath));
  const qsizetype i = node ? node->FindValue(aName) : -1;
  if (i < 0) return std::nullopt;
  // Handed out as a copy, because a later reload may destroy the node once the mutex is released.
  return node->Values[size_t(i)].second;
}

void TVlxSettingsStore::SetValue(const QString& aPath, const QString& aName, const TRegValue& aValue) {
  if (aValue.Type == TRegDataType::rdUnknown)
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(aName));
  QMutexLocker guard(&FImpl->Lock);
  FImpl->Edit({TEdit::TKind::SetValue, SplitKeyPath(aPath), aName, aValue});
}

bool TVlxSettingsStore::DeleteValue(const QString& aPath, const QString& aName) {
  QMutexLocker guard(&FImpl->Lock);
  const QStringList path = SplitKeyPath(aPath);
  FImpl->Refresh();
  const TVlxSettingsNode* node = FindNode(FImpl->Root, path);
  if (!node || node->FindValue(aName) < 0) return false;
  FImpl->Edit({TEdit::TKind::DeleteValue, path, aName, {}});
  return true;
}

bool TVlxSettingsStore::HasPendingChanges() const {
  QMutexLocker guard(&FImpl->Lock);
  return !FImpl->Pending.empty();
}

void TVlxSettingsStore::Flush() {
  QMutexLocker guard(&FImpl->Lock);
  if (FImpl->Pending.empty()) return;
  // Edits that change nothing (a value set to what it was, a list written again as it was) leave
  // the file alone: no lock, no rewrite, no wait for the disk.
  FImpl->Refresh();
  if (FImpl->Synced.Exists) {
    QFile current(FImpl->FileName);
    // Edits can cancel out: with 1 in the file, setting 2 and then 1 queues two edits, yet the
    // text is the same and the queue is simply emptied.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == WriteSettingsText(FImpl->Root).toUtf8()) {
      FImpl->Pending.clear();
      return;
    }
  }
  const QFileInfo info(FImpl->FileName);
  // The lock file lies in this folder, so the folder must exist first. A failure is reported by
  // Write, which tries again.
  QDir().mkpath(info.absolutePath());
  // Another process writing at the same moment: wait a little, then write anyway.
  QLockFile lock(FImpl->FileName + QStringLiteral(".lock"));
  // A lock older than 10 seconds counts as left behind; the wait for a live one ends after 2
  // seconds.
  lock.setStaleLockTime(10000);
  const bool locked = lock.tryLock(2000);
  // Read the file again whatever its time stamp says: two writes can share one.
  FImpl->Loaded = false;
  // Reloads and replays the queue, so what another process saved in the meantime is kept in the
  // text written next.
  FImpl->Refresh();
  // If this raises, Pending stays filled for the next Flush, and the destructor of QLockFile
  // releases the lock.
  FImpl->Write();
  FImpl->Pending.clear();
  if (locked) lock.unlock();
}

}  // namespace vlx::settings
