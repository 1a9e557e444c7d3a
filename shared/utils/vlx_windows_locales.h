// The Windows locale identifiers (LCIDs) the program knows, in the order in which locales are
// enumerated, with their ISO codes and three-letter abbreviated language names, and their English
// display names from the Unicode locale data Qt carries.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace vlx {

struct TVlxWindowsLocale {
  quint32 Lcid;
  const char* Iso639;        // "de"
  const char* Iso3166;       // "DE"
  const char* AbbrevName;    // "DEU"
  const char* Script;        // "Latn", "Cyrl" or ""
  QString Tag() const;       // "de-DE"
  QString LocaleId() const;  // "de_DE", "sr_Latn_CS": the Unicode locale identifier
};

const std::vector<TVlxWindowsLocale>& VlxWindowsLocales();

// The primary language identifier: the low ten bits.
inline quint32 PrimaryLangId(quint32 aLcid) { return aLcid & 0x3FF; }
// True when the identifier names a sub-language (a country), not only a language.
inline bool IsSubLanguageId(quint32 aLcid) { return ((aLcid >> 10) & 0x3F) != 0; }

// The row of the identifier; for a primary language identifier the first row of that language.
// nullptr when unknown.
const TVlxWindowsLocale* FindWindowsLocale(quint32 aLcid);

// The English display name: the language, with " (country" aCountrySuffix ")" when the
// identifier names a sub-language. Empty for an unknown identifier.
QString LocaleEnglishName(quint32 aLcid, const QString& aCountrySuffix = QString());
// "language (country)", or the language alone when aCountry is empty.
QString JoinLocaleName(const QString& aLanguage, const QString& aCountry);

}  // namespace vlx
