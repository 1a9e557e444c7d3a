/*
 * Finds, loads and installs the translation for the run, and answers questions about locale codes
 * and names from one table of Windows locales. The constructor sets the program path and two
 * folders. InitLocalizationSystem then builds a list of candidate codes from the stored choice or
 * the system language, and the first one with a readable file becomes FLoadedCode. That code
 * drives the default QLocale and the web links, so loading has to come first. Saving a choice only
 * writes the settings, which the next load reads.
 */
#include "services/localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTranslator>
#include <optional>

#include <unicode/uloc.h>

#include "platform/rtl/log_categories.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/utils/vlx_folders.h"
#include "shared/utils/vlx_paths.h"
#include "shared/utils/vlx_windows_locales.h"
#include "shared/vlx_strings.h"

namespace vlx::services {

namespace {

// The eight links of one language.
struct TLinkSet {
  const char* WebSite;
  const char* Contact;
  const char* Store;
  const char* Download;
  const char* CheckUpdatesFormat;
  const char* FeedIndex;
  const char* NewsFormat;
  const char* NewsFeed;
};

// Lang has to be a string literal, because it is joined to its neighbours at compile time. The
// entries follow the field order of TLinkSet, so the two must change together.
#define VLX_LINK_SET(Lang)                                                                                             \
  {                                                                                                                    \
    "https://www.vellarix.com/" Lang "/", "https://www.vellarix.com/" Lang "/contact",                                 \
        "https://www.vellarix.com/" Lang "/store", "https://www.vellarix.com/" Lang "/download",                       \
        "https://www.vellarix.com/" Lang "/check-updates?version=%s&id=%s", "https://www.vellarix.com/" Lang "/feed/", \
        "https://www.vellarix.com/" Lang "/news?v=%s&id=%s", "https://www.vellarix.com/" Lang "/feed/news.xml"         \
  }
const TLinkSet GermanLinks = VLX_LINK_SET("de");
const TLinkSet SpanishLinks = VLX_LINK_SET("es");
const TLinkSet FrenchLinks = VLX_LINK_SET("fr");
#undef VLX_LINK_SET

// Lower-cased names of the files in a folder.
QSet<QString> FolderFiles(const QString& aFolder) {
  QSet<QString> names;
  // An empty path would make QDir list the current directory, so it is answered with no files.
  if (aFolder.isEmpty()) return names;
  for (const QString& name : QDir(aFolder).entryList(QDir::Files | QDir::Hidden)) names.insert(name.toLower());
  return names;
}

// The names of the files in a folder by their lower-cased form, the first in listing order for
// names that differ only in case.
QHash<QString, QString> FolderFileNames(const QString& aFolder) {
  QHash<QString, QString> names;
  if (aFolder.isEmpty()) return names;
  for (const QString& name : QDir(aFolder).entryList(QDir::Files | QDir::Hidden)) {
    const QString key = name.toLower();
    if (!names.contains(key)) names.insert(key, name);
  }
  return names;
}

// A display name from the Unicode locale data: aPart of aLocaleId as named in aLocaleId's language.
using TIcuDisplayPart = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);
QString IcuDisplay(TIcuDisplayPart aPart, const QString& aLocaleId) {
  const QByteArray id = aLocaleId.toLatin1();
  UChar buffer[160];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = aPart(id.constData(), id.constData(), buffer, 160, &status);
  // A name longer than the buffer is reported as a failure, and the default warning means that the
  // locale has no data of its own. Both give an empty string, which callers take as "no name". The
  // length is passed on below, so a result that fills the buffer needs no terminator.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return QString();
  return QString(reinterpret_cast<const QChar*>(buffer), length);
}

// The native name of a locale: its language, and its country when the identifier names one.
QString NativeLocaleName(quint32 aLcid, const QString& aCountrySuffix) {
  const TVlxWindowsLocale* row = FindWindowsLocale(aLcid);
  if (!row) return QString();
  const QString id = IsSubLanguageId(aLcid) ? row->LocaleId() : QString::fromLatin1(row->Iso639);
  QString language = IcuDisplay(uloc_getDisplayLanguage, id);
  // ICU hands back the bare code when it knows no name for a language, so that result also falls
  // back to the English name.
  if (language.isEmpty() || language == QLatin1String(row->Iso639)) return LocaleEnglishName(aLcid, aCountrySuffix);
  if (!IsSubLanguageId(aLcid)) return language;
  const QString country = IcuDisplay(uloc_getDisplayCountry, id);
  // The suffix belongs to the country part and is dropped with it when the country has no name.
  return JoinLocaleName(language, country.isEmpty() ? country : country + aCountrySuffix);
}

// The abbreviation without its last letter, which leaves the language part: "DEU" gives "DE".
QString ShortAbbrev(const TVlxWindowsLocale& aRow) {
  const QString abbrev = QString::fromLatin1(aRow.AbbrevName);
  return abbrev.left(abbrev.size() - 1);
}

}  // namespace

TVlxCliServiceLocalization::TVlxCliServiceLocalization() {
  const QString folder = GetProgramFolder();
  // The relative path is appended directly, so the program folder must end with a delimiter. The
  // shared folder is used only when it exists; otherwise the files are expected beside the
  // program.
  const QString installed = folder + QStringLiteral("../share/vlx6/languages/");
  SetLanguageFiles(GetProgramFileName(), QFileInfo(installed).isDir() ? ExpandFileName(installed) : folder,
                   GetDocumentsFolder() + QStringLiteral("Vellarix/Languages/"));
}

TVlxCliServiceLocalization::~TVlxCliServiceLocalization() {
  // The translator is taken out of the application before the member frees it; once the
  // application object is gone there is nothing to remove it from.
  if (FTranslator && QCoreApplication::instance()) QCoreApplication::removeTranslator(FTranslator.get());
}

void TVlxCliServiceLocalization::SetLanguageFiles(const QString& aProgramPath, const QString& aFolder,
                                                  const QString& aUserFolder) {
  // Only stores the paths; a language already loaded stays until the next load. The program path
  // serves twice: its file name starts the language file names, and the whole path names the value
  // in the settings.
  FProgramPath = aProgramPath;
  FLanguageFolder = aFolder;
  FUserLanguageFolder = aUserFolder;
}

QString TVlxCliServiceLocalization::LanguageFile(const QString& aFolder, const QHash<QString, QString>& aFiles,
                                                 const QString& aCode) const {
  if (aCode.isEmpty()) return QString();
  // For a program file "vlx6" and code "DE" this gives "vlx6.de", tried first as "vlx6.de.qm". The
  // result carries the file's real spelling from aFiles, which a case-sensitive file system needs.
  const QString name = (ExtractFileName(FProgramPath) + u'.' + aCode).toLower();
  for (const QString& candidate : {name + QStringLiteral(".qm"), name}) {
    const auto real = aFiles.constFind(candidate);
    if (real != aFiles.constEnd()) return IncludeTrailingPathDelimiter(aFolder) + *real;
  }
  return QString();
}

// Two passes, so that a full match in a late row wins over a language-only match in an early one.
// "DEU" or "de-DE" gives 1031 (0x0407) in the first pass; "de" gives the primary identifier 7 in
// the second.
int TVlxCliServiceLocalization::ExtensionToLocale(const QString& aValue) {
  const QString code = aValue.startsWith(u'.') ? aValue.mid(1) : aValue;
  if (code.isEmpty()) return 0;
  for (const TVlxWindowsLocale& row : VlxWindowsLocales())
    if (rtl::SameText(QString::fromLatin1(row.AbbrevName), code) || rtl::SameText(row.Tag(), code))
      return int(row.Lcid);
  for (const TVlxWindowsLocale& row : VlxWindowsLocales())
    if (rtl::SameText(ShortAbbrev(row), code) || rtl::SameText(QString::fromLatin1(row.Iso639), code))
      return int(PrimaryLangId(row.Lcid));
  return 0;
}

int TVlxCliServiceLocalization::GetActiveLangId(int aDefaultLangId) {
  // The default stands in only when no file was loaded; a loaded code that no row knows gives 0.
  return FLoadedCode.isEmpty() ? aDefaultLangId : ExtensionToLocale(FLoadedCode);
}

QStringList TVlxCliServiceLocalization::GetLanguageResourceList() {
  const QString base = ExtractFileName(FProgramPath).toLower() + u'.';
  auto search = [&](const QString& aFolder) {
    const QSet<QString> files = FolderFiles(aFolder);
    QStringList result;
    QSet<QString> listed;
    for (const TVlxWindowsLocale& row : VlxWindowsLocales()) {
      const QString iso = QString::fromLatin1(row.Iso639);
      QStringList candidates = {iso, row.Tag(), QString::fromLatin1(row.AbbrevName)};
      if (!rtl::SameText(ShortAbbrev(row), iso)) candidates << ShortAbbrev(row);
      for (const QString& code : candidates) {
        const QString key = code.toLower();
        // Rows of one language share its ISO code, so a code already found is not listed again.
        if (listed.contains(key)) continue;
        if (files.contains(base + key + QStringLiteral(".qm")) || files.contains(base + key)) {
          listed.insert(key);
          result << code;
        }
      }
    }
    return result;
  };
  const QStringList found = search(FLanguageFolder);
  // The folders are not merged: the user folder counts only when the first one holds no language
  // file at all.
  return found.isEmpty() ? search(FUserLanguageFolder) : found;
}

QString TVlxCliServiceLocalization::GetWindowsLocaleName(int aLocale, bool DoUseNative, const QString& aCode) {
  quint32 lcid = quint32(aLocale);
  // Primary identifier 26 (0x1A) is shared by Croatian and Serbian, so the code has to decide.
  // 0x0C1A is a Serbian locale with the same low ten bits.
  if (lcid == 26 && rtl::SameText(aCode, QStringLiteral("sr"))) lcid = 0x0C1A;
  QString suffix;
  // 1034 (0x040A) and 3082 (0x0C0A) are both Spanish of Spain and differ only in sort order, so
  // the suffix is what tells their names apart.
  if (lcid == 1034)
    suffix =
        DoUseNative ? QStringLiteral(u", Alfabetizaci\u00F3n tradicional") : QStringLiteral(", ") + STraditionalSort();
  else if (lcid == 3082)
    suffix = DoUseNative ? QStringLiteral(u", Alfabetizaci\u00F3n internacional")
                         : QStringLiteral(", ") + SInternationalSort();
  if (DoUseNative) return NativeLocaleName(lcid, suffix);
  // The catalogue may name a locale by its identifier in decimal.
  const QByteArray key = QByteArray::number(lcid);
  // translate returns its source text when the catalogue has no entry, so getting the number back
  // means "not translated" and leads to the English name.
  const QString translated = QCoreApplication::translate("LocaleNames", key.constData());
  if (translated != QLatin1String(key)) return translated;
  return LocaleEnglishName(lcid, suffix);
}

void TVlxCliServiceLocalization::LoadLanguageFile() {
  // Cleared first, so that every way out without a newly loaded file reports no loaded language.
  FLoadedCode.clear();
  QStringList candidates;
  settings::TRegistry reg;
  // A value that exists but is blank is a choice too: it ends the search here, while a missing
  // value lets the system language decide.
  if (reg.OpenKeyReadOnly(QString::fromLatin1(VlxLocalesKey)) && reg.ValueExists(FProgramPath)) {
    const QString chosen = rtl::Trim(reg.ReadString(FProgramPath));
    if (chosen.isEmpty()) return;  // the built-in language
    candidates << chosen;
  } else {
    const QStringList languages = QLocale::system().uiLanguages();
    const QString tag = languages.isEmpty() ? QString() : languages.front();
    const TVlxWindowsLocale* row = nullptr;
    // The first row of that tag; a row whose tag has another length is not spelt out.
    for (const TVlxWindowsLocale& r : VlxWindowsLocales())
      if (qstrlen(r.Iso639) + 1 + qstrlen(r.Iso3166) == size_t(tag.size()) && rtl::SameText(r.Tag(), tag)) {
        row = &r;
        break;
      }
    // Codes go from the most specific to the least: "de-DE", "DEU", "DE", "de". A tag without a
    // row is tried whole, then by its part before the first "-".
    if (row)
      candidates << row->Tag() << QString::fromLatin1(row->AbbrevName) << ShortAbbrev(*row)
                 << QString::fromLatin1(row->Iso639);
    else if (!tag.isEmpty()) candidates << tag << tag.section(u'-', 0, 0);
  }
  // Each folder is listed once, the user folder only when a code is not in the first.
  const QHash<QString, QString> files = FolderFileNames(FLanguageFolder);
  std::optional<QHash<QString, QString>> userFiles;
  // Each code is looked for in both folders before the next one, so "de-DE" in the user folder
  // wins over "de" in the language folder.
  for (const QString& code : candidates) {
    QString file = LanguageFile(FLanguageFolder, files, code);
    if (file.isEmpty() && !code.isEmpty()) {
      if (!userFiles) userFiles = FolderFileNames(FUserLanguageFolder);
      file = LanguageFile(FUserLanguageFolder, *userFiles, code);
    }
    if (file.isEmpty()) continue;
    auto translator = std::make_unique<QTranslator>();
    // An unreadable file does not end the search; the next code gets its turn and the current
    // translator stays in place.
    if (!translator->load(file)) {
      qCWarning(rtl::lcServices, "The language file \"%s\" cannot be read; it is not used.", qPrintable(file));
      continue;
    }
    // The old translator is removed before the assignment below destroys it.
    if (FTranslator && QCoreApplication::instance()) QCoreApplication::removeTranslator(FTranslator.get());
    FTranslator = std::move(translator);
    if (QCoreApplication::instance()) QCoreApplication::installTranslator(FTranslator.get());
    FLoadedCode = code;
    return;
  }
}

void TVlxCliServiceLocalization::SetupLocalizedLinks() {
  const TLinkSet* set = nullptr;
  // With no language loaded this yields 9, which has no case, so the links keep the values they
  // have.
  switch (GetActiveLangId(9)) {
    case 7: set = &GermanLinks; break;
    case 10: set = &SpanishLinks; break;
    case 12: set = &FrenchLinks; break;
    default: return;
  }
  VlxLinkWebSite = QString::fromLatin1(set->WebSite);
  VlxLinkContact = QString::fromLatin1(set->Contact);
  VlxLinkStore = QString::fromLatin1(set->Store);
  VlxLinkDownload = QString::fromLatin1(set->Download);
  VlxLinkCheckUpdatesFormat = QString::fromLatin1(set->CheckUpdatesFormat);
  VlxLinkFeedIndex = QString::fromLatin1(set->FeedIndex);
  VlxLinkNewsFormat = QString::fromLatin1(set->NewsFormat);
  VlxLinkNewsFeed = QString::fromLatin1(set->NewsFeed);
}

void TVlxCliServiceLocalization::InitLocalizationSystem() {
  // Has to run first: the locale and the links below are both derived from FLoadedCode.
  LoadLanguageFile();
  // The run's number, date and list formats follow the loaded language.
  if (!FLoadedCode.isEmpty())
    if (const TVlxWindowsLocale* row = FindWindowsLocale(quint32(ExtensionToLocale(FLoadedCode))))
      QLocale::setDefault(QLocale(row->Tag()));
  SetupLocalizedLinks();
  FInitialized = true;
}

void TVlxCliServiceLocalization::LocalizeFormsAndModules() {
  if (FSvcEvents) FSvcEvents->OnLocalizationNeeded().Invoke();
}

void TVlxCliServiceLocalization::SaveAppLocaleToRegistry(const QString& aLocaleCode) {
  if (FOptionsSettings) FOptionsSettings->SetLanguageChangedSinceLastRun(true);
  settings::TRegistry reg;
  reg.OpenKey(QString::fromLatin1(VlxLocalesKey), true);
  // The single blank is trimmed away by LoadLanguageFile, which then keeps the built-in language
  // instead of asking the system. The value is named by the full path, so copies of the program in
  // different places keep separate choices.
  reg.WriteString(FProgramPath, aLocaleCode.isEmpty() ? QStringLiteral(" ") : aLocaleCode);
  reg.CloseKey();
}

namespace {
// Works through aPath and all keys below it by recursion. Only the values go; the keys stay, even
// when left empty.
void ClearCaptions(settings::TVlxSettingsStore& aStore, const QString& aPath) {
  for (const QString& name : aStore.ValueNames(aPath))
    if (rtl::SameText(name, QStringLiteral("caption"))) aStore.DeleteValue(aPath, name);
  for (const QString& key : aStore.KeyNames(aPath)) ClearCaptions(aStore, aPath + u'\\' + key);
}
}  // namespace

void TVlxCliServiceLocalization::ClearRibbonCustomCaptionFromRegistry() {
  settings::TVlxSettingsStore& store = settings::TVlxSettingsStore::User();
  const QString bars = QString::fromLatin1(VlxSettingsRootKey) + QStringLiteral("\\Bars");
  if (!store.KeyExists(bars)) return;
  ClearCaptions(store, bars);
  // One flush covers all deletions of the recursion.
  store.Flush();
}

}  // namespace vlx::services
