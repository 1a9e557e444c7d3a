// The localisation service: the user-interface language of the run, the list of available
// languages, display names of locales, applying the language to forms and modules, remembering
// the user's choice for the next start, and picking the per-language set of web links.
//
// Language files are Qt translation catalogues named after the program file and a language code:
// "<program>.<code>.qm" (or "<program>.<code>"), letter case of the code ignored, in the language
// folder (beside the program, or ../share/vlx6/languages/ when installed there), else in the user
// folder <Documents>/Vellarix/Languages/. InitLocalizationSystem loads the one chosen for the
// program in the settings store (key "Software\Orvane Software\Locales", value named by the
// program's full path; a blank value means the built-in English), else the one matching the
// system's user-interface language, and installs it when a QCoreApplication exists.
// Singleton; main thread only; nothing here raises for missing keys or files.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/di/container.h"
#include "services/events.h"
#include "services/options/settings.h"
#include "shared/vlx_service.h"

class QTranslator;

namespace vlx::services {

// The settings key under which the program's chosen language code is kept.
inline constexpr const char* VlxLocalesKey = "Software\\Orvane Software\\Locales";

class IVlxCliServiceLocalization : public virtual IVlxService {
 public:
  // Deletes every value named "caption" (any letter case) below the settings' "Bars" key.
  virtual void ClearRibbonCustomCaptionFromRegistry() = 0;
  // The locale identifier a language code names ("DEU" or "de-DE" a full one, "de" or "DE" a
  // primary language identifier); 0 when none. A leading "." is ignored.
  virtual int ExtensionToLocale(const QString& aValue) = 0;
  // ExtensionToLocale of the loaded language file's code, else aDefaultLangId.
  virtual int GetActiveLangId(int aDefaultLangId) = 0;
  // The codes of the language files that exist, in locale order.
  virtual QStringList GetLanguageResourceList() = 0;
  virtual QString GetWindowsLocaleName(int aLocale, bool DoUseNative, const QString& aCode) = 0;
  virtual void InitLocalizationSystem() = 0;
  virtual bool IsInitialized() = 0;
  // Invokes the events hub's OnLocalizationNeeded.
  virtual void LocalizeFormsAndModules() = 0;
  // Marks the language as changed and stores the code for the next start (one blank for none).
  virtual void SaveAppLocaleToRegistry(const QString& aLocaleCode) = 0;
};

class TVlxCliServiceLocalization : public TVlxService, public IVlxCliServiceLocalization {
  VLX_CLASS_NAME(TVlxCliServiceLocalization)
 public:
  TVlxCliServiceLocalization();
  ~TVlxCliServiceLocalization() override;
  void Inject(di::TInjector& aInjector) {
    aInjector.Field(FOptionsSettings);
    aInjector.Field(FSvcEvents);
  }

  void ClearRibbonCustomCaptionFromRegistry() override;
  int ExtensionToLocale(const QString& aValue) override;
  int GetActiveLangId(int aDefaultLangId) override;
  QStringList GetLanguageResourceList() override;
  QString GetWindowsLocaleName(int aLocale, bool DoUseNative, const QString& aCode) override;
  void InitLocalizationSystem() override;
  bool IsInitialized() override { return FInitialized; }
  void LocalizeFormsAndModules() override;
  void SaveAppLocaleToRegistry(const QString& aLocaleCode) override;

  // Where language files are looked for (tests and other embeddings); the defaults are the
  // running program's. aProgramPath names the program whose choice the settings store keeps.
  void SetLanguageFiles(const QString& aProgramPath, const QString& aFolder, const QString& aUserFolder);
  // The code of the language file this run loaded; empty when none.
  QString LoadedLanguageCode() const { return FLoadedCode; }

 private:
  // The file of a code in a folder whose files aFiles names by their lower-cased names; empty
  // when there is none.
  QString LanguageFile(const QString& aFolder, const QHash<QString, QString>& aFiles, const QString& aCode) const;
  void LoadLanguageFile();
  void SetupLocalizedLinks();

  std::shared_ptr<IVlxCliOptionsSettings> FOptionsSettings;
  std::shared_ptr<IVlxCliServiceEvents> FSvcEvents;
  bool FInitialized = false;
  QString FProgramPath;
  QString FLanguageFolder;
  QString FUserLanguageFolder;
  QString FLoadedCode;
  std::unique_ptr<QTranslator> FTranslator;
};

}  // namespace vlx::services
