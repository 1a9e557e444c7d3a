// The option holders: what the command line said, kept for the whole run. The command-line
// service fills them while it parses (one call per occurrence of an option); the application
// service and other services read them afterwards.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace vlx::services {

// Common parent of the holders' interfaces.
class IVlxCliOptions {
 public:
  virtual ~IVlxCliOptions() = default;
};

// A dictionary keyed by name, keys compared ordinally without regard to case, kept in the order
// the names were first given.
template <class T>
class TVlxCaseInsensitiveMap {
 public:
  using TEntry = std::pair<QString, T>;
  void AddOrSetValue(const QString& aKey, const T& aValue) {
    for (TEntry& e : FEntries) {
      if (QString::compare(e.first, aKey, Qt::CaseInsensitive) == 0) {
        e.second = aValue;
        return;
      }
    }
    FEntries.append({aKey, aValue});
  }
  const T* Find(const QString& aKey) const {
    for (const TEntry& e : FEntries)
      if (QString::compare(e.first, aKey, Qt::CaseInsensitive) == 0) return &e.second;
    return nullptr;
  }
  bool ContainsKey(const QString& aKey) const { return Find(aKey) != nullptr; }
  qsizetype Count() const { return FEntries.size(); }
  void Clear() { FEntries.clear(); }
  auto begin() const { return FEntries.begin(); }
  auto end() const { return FEntries.end(); }

 private:
  QList<TEntry> FEntries;
};

using TVlxStringOverrides = TVlxCaseInsensitiveMap<QString>;
using TVlxListOverrides = TVlxCaseInsensitiveMap<QStringList>;

class IVlxCliOptionsGlobal : public virtual IVlxCliOptions {
 public:
  virtual bool GetIsRunningFromCommandLine() const = 0;
  virtual bool GetIsSilent() const = 0;
  virtual bool GetIsVerbose() const = 0;
  virtual bool GetIsVerySilent() const = 0;
  virtual QString GetLogFilePath() const = 0;
  virtual QString GetProjectPath() const = 0;
  virtual bool GetResetSettings() const = 0;
  virtual bool GetScreencastMode() const = 0;
  virtual bool GetShowHelp() const = 0;
  virtual QStringList& GetVariablesNames() = 0;
  virtual QStringList& GetVariablesValues() = 0;
  virtual void SetIsRunningFromCommandLine(bool aValue) = 0;
  virtual void SetIsSilent(bool aValue) = 0;
  virtual void SetIsVerbose(bool aValue) = 0;
  virtual void SetIsVerySilent(bool aValue) = 0;
  virtual void SetLogFilePath(const QString& aValue) = 0;
  // Trims, makes a relative path absolute against the current folder; raises EArgumentException
  // for a path with characters no path may hold.
  virtual void SetProjectPath(const QString& aValue) = 0;
  virtual void SetResetSettings(bool aValue) = 0;
  virtual void SetScreencastMode(bool aValue) = 0;
  virtual void SetShowHelp(bool aValue) = 0;
  virtual void SetVariablesNames(const QStringList& aValue) = 0;
  virtual void SetVariablesValues(const QStringList& aValue) = 0;
};

class IVlxCliOptionsBuild : public virtual IVlxCliOptions {
 public:
  virtual QStringList& GetExcept() = 0;
  virtual QStringList& GetOnly() = 0;
  virtual bool GetShowHelp() const = 0;
  virtual TVlxListOverrides& GetStatusesOverrides() = 0;
  virtual TVlxListOverrides& GetTagOverrides() = 0;
  virtual TVlxStringOverrides& GetTemplateOverrides() = 0;
  virtual TVlxStringOverrides& GetOutputOverrides() = 0;
  virtual TVlxStringOverrides& GetVariableOverrides() = 0;
  virtual void SetShowHelp(bool aValue) = 0;
  virtual void AddExcept(const QString& aValue) = 0;
  virtual void AddOnly(const QString& aValue) = 0;
  virtual void AddOutputOverride(const QString& aValue) = 0;
  virtual void AddStatusOverride(const QString& aValue) = 0;
  virtual void AddTagOverride(const QString& aValue) = 0;
  virtual void AddTemplateOverride(const QString& aValue) = 0;
  virtual void AddVariableOverride(const QString& aValue) = 0;
  virtual void ClearExcept() = 0;
  virtual void ClearOnly() = 0;
};

class IVlxCliOptionsScript : public virtual IVlxCliOptions {
 public:
  virtual QString GetScriptContent() const = 0;
  virtual QString GetScriptFileName() const = 0;
  virtual bool GetShowHelp() const = 0;
  virtual void SetScriptContent(const QString& aValue) = 0;
  virtual void SetScriptFileName(const QString& aValue) = 0;
  virtual void SetShowHelp(bool aValue) = 0;
};

// Splits an override "name:value" at its first colon after trimming the whole text; false when
// nothing is to be stored (blank text or empty name). Without a colon the value is empty.
bool SplitOverride(const QString& aText, QString& aName, QString& aValue);

}  // namespace vlx::services
