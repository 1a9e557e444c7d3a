// The Windows locale identifiers (LCIDs) the program knows, in the order in which locales are
// enumerated, with their ISO codes and three-letter abbreviated language names, and their display
// names from the Unicode locale data Qt carries.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace vlx {

struct TVlxWindowsLocale {
  quint32 Lcid;
  const char* Iso639;      // "de"
  const char* Iso3166;     // "DE"
  const char* AbbrevName;  // "DEU"
  const char* Script;      // "Latn", "Cyrl" or ""
  QString Tag() const;     // "de-DE"
};

const std::vector<TVlxWindowsLocale>& VlxWindowsLocales();

// The primary language identifier: the low ten bits.
inline quint32 PrimaryLangId(quint32 aLcid) { return aLcid & 0x3FF; }
// True when the identifier names a sub-language (a country), not only a language.
inline bool IsSubLanguageId(quint32 aLcid) { return ((aLcid >> 10) & 0x3F) != 0; }

// The row of the identifier; for a primary language identifier the first row of that language.
// nullptr when unknown.
const TVlxWindowsLocale* FindWindowsLocale(quint32 aLcid);

// Display names: the language, with " (country)" when the identifier names a sub-language.
// Empty for an unknown identifier. The native form falls back to English where the locale data
// has no native name.
QString LocaleEnglishName(quint32 aLcid, const QString& aCountrySuffix = QString());
QString LocaleNativeName(quint32 aLcid, const QString& aCountrySuffix = QString());

}  // namespace vlx
