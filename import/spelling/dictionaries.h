// The spelling dictionaries of the program (TVlxDictionaries): the run's session holds one
// (import_session.h: VlxDictionaries), made and freed by the start-up loader, which has the folders
// read when the dictionaries are first used (ReloadDictionariesAtFirstUse): every member below but
// ReloadDictionaries and ClearDictionaries reads them first then.
//
// Dictionaries are found through descriptor files ("*.info", an INI file with the section
// "dictionary": "locale" a comma list of locale ids, "name", "description", "author", "updated"
// as yyyy-mm-dd) in the system folder, then the user folder; the ".dic" and ".aff" of the same
// base name lie beside it, and a locale id met twice keeps the user folder's record. The shared
// spell checker holds one disabled Hunspell dictionary per record, then the user dictionary
// "custom.dic" of the user folder, which is active exactly when another dictionary is. Enabling
// stores the active locale ids in the session's open project ("ActiveDictionaryList", nothing
// without a project scope); a reload keeps the
// active set. Live spelling runs in the editor the window names (CurrentEditor); headless runs have
// none, so it has nothing to pause or start.
// Failures are logged under the operation's title and raised again. Main thread only.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "import/spelling/spell_checker.h"

namespace vlx::services {
class IVlxCliOptionsSettings;
class IVlxCliServiceDebugLogging;
class IVlxCliServiceEvents;
class IVlxCliServiceUserNotification;
}  // namespace vlx::services
namespace vlx::data {
class TVlxDataSession;
}
namespace vlx::editing {
class TCustomZediVeruEdit;
}

namespace vlx::import {

struct TVlxDictionaryInfo {
  QString name;  // the locale's display name in the lists handed out
  QString description;
  QString author;
  QDateTime updated;
  quint32 localeid = 0;
  QString dictionaryfile;  // full path of the ".dic"
  QString grammarfile;     // full path of the ".aff"
  bool active = false;     // only in the lists handed out
};
using TVlxDictionaryInfoArray = std::vector<TVlxDictionaryInfo>;

class TVlxDictionaries {
 public:
  explicit TVlxDictionaries(data::TVlxDataSession& aSession);
  ~TVlxDictionaries();
  TVlxDictionaries(const TVlxDictionaries&) = delete;
  TVlxDictionaries& operator=(const TVlxDictionaries&) = delete;

  // Rebuilds the list from the folders; the dictionaries active before stay active when they are
  // still found. True.
  bool ReloadDictionaries();
  // The folders are read by the first use of the dictionaries instead of now (a run that spells
  // nothing never reads them).
  void ReloadDictionariesAtFirstUse() { FReloadPending = true; }
  // Installs one extension package (".oxt"): its spelling files and descriptor are written into
  // the user folder under the package's name (each under a temporary name, then renamed), then the
  // dictionaries are reloaded. False after the refusal was shown.
  bool InstallOOoDictionay(const QString& aFileName);
  // Activates the dictionaries of the listed decimal ids (disabling the others when asked); true
  // when as many were activated as the list has entries.
  bool EnableDictionaries(const QStringList& aLocalIdList, bool DisabledOthers);
  bool EnableDictionary(int aLocaleId, bool DisabledOthers);
  void SwitchDictionaryStatus(int aLocalId);
  void DisableAllDictionaries();
  void ClearDictionaries();

  // Every dictionary but the user dictionary, sorted by display name.
  TVlxDictionaryInfoArray GetDictionariesList() const;
  // The active ones in spell checker order.
  TVlxDictionaryInfoArray GetActiveDictionariesList() const;
  // The spell checker's dictionaries (active ones) less the user dictionary.
  int GetDictionariesCount() const;
  int GetActiveDictionariesCount() const;
  TVlxDictionaryInfo GetDictionaryInfo(int aLocalId) const;

  void NotifyActiveDictionariesChange(bool SaveToProject);
  void SaveActiveDictionariesToProject();
  // The editor panel's current rich-text editor (nullptr: none) and whether it has the focus; the
  // window sets it.
  std::function<editing::TCustomZediVeruEdit*(bool& aFocused)> CurrentEditor;
  // Stops spelling marks while the caller changes documents: the current editor's marks go.
  void PauseLiveSpell();
  // Re-evaluates live spelling for the current editor: with the focus it gets the apostrophe rule of
  // the active dictionaries and starts when one is active; without, its marks go. Not re-entered.
  void UpdateLiveSpell();
  // An active dictionary is French: apostrophes then separate words.
  bool ApostrophesSeparateWords() const;

  TVlxSpellChecker& SpellChecker() {
    Loaded();
    return FSpellChecker;
  }
  const TVlxSpellChecker& SpellChecker() const {
    Loaded();
    return FSpellChecker;
  }

 private:
  // Reads the folders when the first use was waited for.
  void Loaded() const {
    if (FReloadPending) const_cast<TVlxDictionaries*>(this)->ReloadDictionaries();
  }
  void ScanDictionaryFolder(const QString& aFolder);
  void FixUserDictionary();
  QList<quint32> ActiveIds() const;
  template <class F>
  auto Logged(const QString& aTitle, F&& aWork) -> decltype(aWork());

  data::TVlxDataSession& FSession;
  std::shared_ptr<services::IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<services::IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<services::IVlxCliServiceEvents> FSvcEvents;
  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;
  QMap<quint32, TVlxDictionaryInfo> FDictionaryList;
  TVlxSpellChecker FSpellChecker;
  bool FUpdatingLiveSpell = false;
  bool FReloadPending = false;
};

inline constexpr const char* ActiveDictionaryListKey = "ActiveDictionaryList";

}  // namespace vlx::import
