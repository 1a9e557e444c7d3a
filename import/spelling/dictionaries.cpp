/*
 * Reads the dictionary descriptors into a map of records keyed by locale id, feeds those records
 * to the spell checker, and switches the checker's entries on and off. The map tells what a
 * dictionary is; the checker's entries tell which ones are active. A change clears the current
 * editor's marks, switches entries and evaluates live spelling again where needed; then the user
 * dictionary is adjusted, the project's list stored if asked, and listeners told. FReloadPending
 * puts off the first folder read until a member needs the data.
 */
#include "import/spelling/dictionaries.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/connection/service_access.h"
#include "data/projects/func_projects.h"
#include "data/projects/func_projects_meta.h"
#include "data/session/data_session.h"
#include "editing/editor/zediveru.h"
#include "editing/editor/zediveru_spell.h"
#include "platform/dataset/memtable.h"
#include "platform/ini/inifile.h"
#include "services/debug_logging_service.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "services/user_notification.h"
#include "shared/utils/vlx_windows_locales.h"

namespace vlx::import {

namespace {

QString BoolText(bool aValue) { return aValue ? QStringLiteral("True") : QStringLiteral("False"); }

QString DisplayName(quint32 aLocaleId, const QString& aFallback) {
  const QString name = LocaleEnglishName(aLocaleId);
  return name.isEmpty() ? aFallback : name;
}

}  // namespace

TVlxDictionaries::TVlxDictionaries(data::TVlxDataSession& aSession)
    : FSession(aSession),
      FOptionsSettings(data::FindService<services::IVlxCliOptionsSettings>()),
      FSvcDebugLogging(data::FindService<services::IVlxCliServiceDebugLogging>()),
      FSvcEvents(data::FindService<services::IVlxCliServiceEvents>()),
      FSvcUserNotification(data::FindService<services::IVlxCliServiceUserNotification>()) {}

TVlxDictionaries::~TVlxDictionaries() = default;

// The trailing return type lets one wrapper serve lambdas with a result and those without. The
// bare throw passes the same exception on to the caller.
template <class F>
auto TVlxDictionaries::Logged(const QString& aTitle, F&& aWork) -> decltype(aWork()) {
  try {
    return aWork();
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(aTitle);
    throw;
  }
}

QList<quint32> TVlxDictionaries::ActiveIds() const {
  QList<quint32> ids;
  for (int i = 0; i < FSpellChecker.Count(); ++i) {
    const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
    if (entry.Enabled && !entry.IsUserDictionary && !ids.contains(entry.Language)) ids << entry.Language;
  }
  return ids;
}

bool TVlxDictionaries::ReloadDictionaries() {
  // Cleared before any work, because members called below ask Loaded(), which would start the
  // reload again. It also means that a reload that throws is not retried by the next use.
  FReloadPending = false;
  return Logged(QStringLiteral("TVlxDictionaries.ReloadDictionaries"), [&] {
    const QList<quint32> wasActive = ActiveIds();
    ClearDictionaries();
    if (FOptionsSettings) {
      ScanDictionaryFolder(FOptionsSettings->GetDictionariesSystemPath());
      ScanDictionaryFolder(FOptionsSettings->GetDictionariesUserPath());
    }
    // The map iterates by ascending locale id, so the checker's order does not depend on folder or
    // file names: 1031 comes before 1033.
    for (const TVlxDictionaryInfo& info : FDictionaryList)
      FSpellChecker.AddHunspellDictionary(info.dictionaryfile, info.grammarfile, info.localeid);
    if (FOptionsSettings)
      FSpellChecker.AddUserDictionary(FOptionsSettings->GetDictionariesUserPath() + QStringLiteral("custom.dic"));
    // The set active before the reload, where its dictionaries are still there.
    for (int i = 0; i < FSpellChecker.Count(); ++i) {
      const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
      if (!entry.IsUserDictionary && wasActive.contains(entry.Language)) FSpellChecker.SetEnabled(i, true);
    }
    UpdateLiveSpell();
    NotifyActiveDictionariesChange(false);
    return true;
  });
}

void TVlxDictionaries::ScanDictionaryFolder(const QString& aFolder) {
  const QDir folder(aFolder);
  // QDir takes an empty path as the current directory, so without the first test an unset folder
  // would have the working directory scanned.
  if (aFolder.isEmpty() || !folder.exists()) return;
  // The files of the folder told apart by their extension (as the filter "*.info" would, without
  // the pattern compiled for it).
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
    if (!file.fileName().endsWith(QStringLiteral(".info"), Qt::CaseInsensitive)) continue;
    ini::TMemIniFile ini(file.absoluteFilePath());
    const QString section = QStringLiteral("dictionary");
    // completeBaseName drops only the last extension: "de.new.info" leads to "de.new.dic" and
    // "de.new.aff".
    const QString base = file.absolutePath() + u'/' + file.completeBaseName();
    QDateTime updated = QDateTime::fromString(ini.ReadString(section, QStringLiteral("updated"), QString()).trimmed(),
                                              QStringLiteral("yyyy-MM-dd"));
    if (!updated.isValid()) updated = QDateTime::currentDateTime();
    // One descriptor can serve several locales: "1031, 3079" makes two records that share the same
    // two files.
    for (const QString& part : ini.ReadString(section, QStringLiteral("locale"), QString()).split(u',')) {
      TVlxDictionaryInfo info;
      info.name = ini.ReadString(section, QStringLiteral("name"), QString());
      info.description = ini.ReadString(section, QStringLiteral("description"), QString());
      info.author = ini.ReadString(section, QStringLiteral("author"), QString());
      info.updated = updated;
      info.localeid = part.trimmed().toUInt();
      info.dictionaryfile = base + QStringLiteral(".dic");
      info.grammarfile = base + QStringLiteral(".aff");
      // insert replaces a record of the same id, so the descriptor read last wins; within one
      // folder that is the later file name.
      FDictionaryList.insert(info.localeid, info);
    }
  }
}

void TVlxDictionaries::ClearDictionaries() {
  // A pending first read is dropped, or PauseLiveSpell would load everything just to have it
  // cleared. The lists then stay empty until a reload is asked for.
  FReloadPending = false;
  // Failures are logged and end here, so a reload still goes on to fill the lists.
  try {
    PauseLiveSpell();
    FDictionaryList.clear();
    // Counting down keeps the indexes still to visit valid while entries are deleted.
    for (int i = FSpellChecker.Count() - 1; i >= 0; --i) {
      FSpellChecker.SetEnabled(i, false);
      FSpellChecker.Delete(i);
    }
    // A reload restores the active set at once: the project keeps its stored list.
    NotifyActiveDictionariesChange(false);
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxDictionaries.ClearDictionaries"));
  }
}

bool TVlxDictionaries::EnableDictionaries(const QStringList& aLocalIdList, bool DisabledOthers) {
  Loaded();
  return Logged(QStringLiteral("TVlxDictionaries.EnableDictionaries(LIST, %1)").arg(BoolText(DisabledOthers)), [&] {
    PauseLiveSpell();
    int activated = 0;
    for (int i = 0; i < FSpellChecker.Count(); ++i) {
      const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
      if (entry.IsUserDictionary) continue;
      if (aLocalIdList.contains(QString::number(entry.Language))) {
        FSpellChecker.SetEnabled(i, true);
        ++activated;
      } else if (DisabledOthers) {
        FSpellChecker.SetEnabled(i, false);
      }
    }
    UpdateLiveSpell();
    NotifyActiveDictionariesChange(true);
    // Entries that were active already count too. With the list "1033", "9999" and only 1033
    // installed, 1 is compared with 2 and the result is false, though 1033 stays enabled. An empty
    // list gives true and, with DisabledOthers, turns everything off.
    return activated == aLocalIdList.size();
  });
}

// An unknown id gives false, yet with DisabledOthers the others are still switched off and the
// empty set is handed on for storing.
bool TVlxDictionaries::EnableDictionary(int aLocaleId, bool DisabledOthers) {
  Loaded();
  return Logged(
      QStringLiteral("TVlxDictionaries.EnableDictionary(%1, %2)").arg(aLocaleId).arg(BoolText(DisabledOthers)), [&] {
        PauseLiveSpell();
        bool found = false;
        for (int i = 0; i < FSpellChecker.Count(); ++i) {
          const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
          if (entry.IsUserDictionary) continue;
          if (entry.Language == quint32(aLocaleId)) {
            FSpellChecker.SetEnabled(i, true);
            found = true;
          } else if (DisabledOthers) {
            FSpellChecker.SetEnabled(i, false);
          }
        }
        UpdateLiveSpell();
        NotifyActiveDictionariesChange(true);
        return found;
      });
}

void TVlxDictionaries::SwitchDictionaryStatus(int aLocalId) {
  Loaded();
  Logged(QStringLiteral("TVlxDictionaries.SwitchDictionaryStatus(%1)").arg(aLocalId), [&] {
    PauseLiveSpell();
    for (int i = 0; i < FSpellChecker.Count(); ++i) {
      const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
      if (entry.IsUserDictionary || entry.Language != quint32(aLocalId)) continue;
      FSpellChecker.SetEnabled(i, !entry.Enabled);
      break;
    }
    UpdateLiveSpell();
    NotifyActiveDictionariesChange(true);
  });
}

void TVlxDictionaries::DisableAllDictionaries() {
  Loaded();
  Logged(QStringLiteral("TVlxDictionaries.DisableAllDictionaries"), [&] {
    PauseLiveSpell();
    // Covers the user dictionary as well. No UpdateLiveSpell follows, as the marks have been
    // cleared and no dictionary is left that could start it.
    for (int i = 0; i < FSpellChecker.Count(); ++i) FSpellChecker.SetEnabled(i, false);
    NotifyActiveDictionariesChange(true);
  });
}

TVlxDictionaryInfoArray TVlxDictionaries::GetDictionariesList() const {
  Loaded();
  TVlxDictionaryInfoArray result;
  const QList<quint32> active = ActiveIds();
  for (const TVlxDictionaryInfo& info : FDictionaryList) {
    TVlxDictionaryInfo entry = info;
    entry.name = DisplayName(info.localeid, info.name);
    entry.active = active.contains(info.localeid);
    result.push_back(entry);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const TVlxDictionaryInfo& a, const TVlxDictionaryInfo& b) { return a.name < b.name; });
  return result;
}

TVlxDictionaryInfoArray TVlxDictionaries::GetActiveDictionariesList() const {
  Loaded();
  TVlxDictionaryInfoArray result;
  for (int i = 0; i < FSpellChecker.Count(); ++i) {
    const TVlxSpellChecker::TEntry& entry = FSpellChecker.Entry(i);
    if (!entry.Enabled || entry.IsUserDictionary || !FDictionaryList.contains(entry.Language)) continue;
    TVlxDictionaryInfo info = FDictionaryList.value(entry.Language);
    info.name = DisplayName(info.localeid, info.name);
    info.active = true;
    result.push_back(info);
  }
  return result;
}

int TVlxDictionaries::GetDictionariesCount() const {
  Loaded();
  // The user dictionary takes one entry; the lower bound covers an emptied checker, where 0 - 1
  // would give -1.
  return std::max(0, FSpellChecker.Count() - 1);
}

int TVlxDictionaries::GetActiveDictionariesCount() const {
  Loaded();
  // The user dictionary follows the others only after the change is told, so it is not counted.
  int count = 0;
  for (int i = 0; i < FSpellChecker.Count(); ++i)
    if (FSpellChecker.Entry(i).Enabled && !FSpellChecker.Entry(i).IsUserDictionary) ++count;
  return count;
}

// An active dictionary comes back with its display name, an inactive one with the descriptor's
// name, and an unknown id as a default record with localeid 0.
TVlxDictionaryInfo TVlxDictionaries::GetDictionaryInfo(int aLocalId) const {
  Loaded();
  for (const TVlxDictionaryInfo& info : GetActiveDictionariesList())
    if (info.localeid == quint32(aLocalId)) return info;
  TVlxDictionaryInfo info = FDictionaryList.value(quint32(aLocalId));
  info.active = false;
  return info;
}

void TVlxDictionaries::FixUserDictionary() {
  for (int i = 0; i < FSpellChecker.Count(); ++i) {
    if (!FSpellChecker.Entry(i).IsUserDictionary) continue;
    bool other = false;
    // The entry's own state is left out, or once enabled it would keep itself on after the last
    // other dictionary was disabled.
    for (int j = 0; j < FSpellChecker.Count(); ++j)
      if (j != i && FSpellChecker.Entry(j).Enabled) other = true;
    FSpellChecker.SetEnabled(i, other);
    return;
  }
}

void TVlxDictionaries::NotifyActiveDictionariesChange(bool SaveToProject) {
  Loaded();
  // The user dictionary is settled and the list stored first, so listeners find the final state.
  FixUserDictionary();
  if (SaveToProject) SaveActiveDictionariesToProject();
  if (FSvcEvents) FSvcEvents->OnActiveDictionariesChange().Invoke();
}

void TVlxDictionaries::SaveActiveDictionariesToProject() {
  Loaded();
  data::TVlxProjectScope* scope = FSession.FindProjectScope();
  if (!scope) return;
  Logged(QStringLiteral("TVlxDictionaries.SaveActiveDictionariesToProject"), [&] {
    data::TVlxProjects& projects = scope->Projects();
    data::TVlxProjectsMeta& meta = scope->ProjectsMeta();
    if (projects.GetProjectBusy()) return;
    dataset::TMemDataTable* table = meta.DataTable();
    if (!table || !table->Active()) return;
    // The ids go in checker order, and the comparison below heeds order: a stored 1036, 1033
    // differs from 1033, 1036 and is written again.
    QStringList ids;
    for (quint32 id : ActiveIds()) ids << QString::number(id);
    const QString project = projects.GetProjectId();
    const QString key = QString::fromUtf8(ActiveDictionaryListKey);
    // Storing the list it already holds would mark the project modified for nothing.
    if (meta.GetItemMetaListValue(project, key, nullptr) == ids) return;
    meta.SetItemMetaListValue(project, key, &ids);
  });
}

bool TVlxDictionaries::ApostrophesSeparateWords() const {
  Loaded();
  // Windows locale ids for French in France, Belgium, Canada, Switzerland and Luxembourg; 0x040C
  // is the 1036 a descriptor would name.
  static const QList<quint32> kFrench = {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C};
  const QList<quint32> active = ActiveIds();
  return std::any_of(kFrench.begin(), kFrench.end(), [&](quint32 aId) { return active.contains(aId); });
}

void TVlxDictionaries::PauseLiveSpell() {
  Loaded();
  // Errors are logged and not passed on, so a failure to clear marks does not stop the switch of
  // dictionaries that called this.
  try {
    bool focused = false;
    if (editing::TCustomZediVeruEdit* editor = CurrentEditor ? CurrentEditor(focused) : nullptr)
      editor->ClearLiveSpellingResults();
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxDictionaries.PauseLiveSpell"));
  }
}

void TVlxDictionaries::UpdateLiveSpell() {
  Loaded();
  if (FUpdatingLiveSpell) return;
  // Turns away a call that comes back here while the editor starts or clears its marks. The catch
  // below does not rethrow, so the reset at the end is reached after a failure too.
  FUpdatingLiveSpell = true;
  try {
    bool focused = false;
    if (editing::TCustomZediVeruEdit* editor = CurrentEditor ? CurrentEditor(focused) : nullptr) {
      if (focused) {
        // Set before the start, so that checking begins with the right word boundaries. With no
        // active dictionary nothing is cleared here; the members that switch dictionaries have run
        // PauseLiveSpell before.
        editing::SetSpellApostrophesSeparate(ApostrophesSeparateWords());
        if (GetActiveDictionariesCount() > 0) editor->StartLiveSpelling();
      } else {
        editor->ClearLiveSpellingResults();
      }
    }
  } catch (...) {
    if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxDictionaries.UpdateLiveSpell"));
  }
  FUpdatingLiveSpell = false;
}

}  // namespace vlx::import
