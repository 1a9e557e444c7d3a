/*
 * Holds a fixed table of Windows locale identifiers and answers questions about it by a linear
 * scan. FindWindowsLocale hands out a pointer into the table, and LocaleEnglishName builds on it:
 * it finds the row, has Qt turn the row's ISO codes into English names and lets JoinLocaleName put
 * them together. The order of the rows is part of the behaviour, because a lookup by language
 * alone takes the first row that fits. The two ISO codes and the script also serve to build tags
 * and locale identifiers straight from a row.
 */
#include "shared/utils/vlx_windows_locales.h"

#include <QLocale>

namespace vlx {

// The script is left out, so a tag does not identify a row: 0x042C (Latn) and 0x082C (Cyrl) both
// give "az-AZ". Use Lcid or LocaleId() where the two must stay apart.
QString TVlxWindowsLocale::Tag() const { return QString::fromLatin1(Iso639) + u'-' + QString::fromLatin1(Iso3166); }

// An empty script drops its underscore too, so 0x0407 gives "de_DE" while 0x082C gives
// "az_Cyrl_AZ".
QString TVlxWindowsLocale::LocaleId() const {
  const QString script = QString::fromLatin1(Script);
  return QString::fromLatin1(Iso639) + (script.isEmpty() ? QString() : u'_' + script) + u'_' +
         QString::fromLatin1(Iso3166);
}

// The table is built on the first call and never changes afterwards, so references and row
// pointers taken from it stay valid until the static objects are destroyed at program exit.
const std::vector<TVlxWindowsLocale>& VlxWindowsLocales() {
  // Rows ascend by Lcid. Keep that order when adding one: it is the enumeration order, and it
  // decides which country stands for a bare language. A row placed before 0x0409, say, with the
  // same low ten bits would become the answer for 0x0009.
  static const std::vector<TVlxWindowsLocale> table = {
      {0x0401, "ar", "SA", "ARA", ""},     {0x0402, "bg", "BG", "BGR", ""},     {0x0403, "ca", "ES", "CAT", ""},
      {0x0404, "zh", "TW", "CHT", ""},     {0x0405, "cs", "CZ", "CSY", ""},     {0x0406, "da", "DK", "DAN", ""},
      {0x0407, "de", "DE", "DEU", ""},     {0x0408, "el", "GR", "ELL", ""},     {0x0409, "en", "US", "ENU", ""},
      {0x040A, "es", "ES", "ESP", ""},     {0x040B, "fi", "FI", "FIN", ""},     {0x040C, "fr", "FR", "FRA", ""},
      {0x040D, "he", "IL", "HEB", ""},     {0x040E, "hu", "HU", "HUN", ""},     {0x040F, "is", "IS", "ISL", ""},
      {0x0410, "it", "IT", "ITA", ""},     {0x0411, "ja", "JP", "JPN", ""},     {0x0412, "ko", "KR", "KOR", ""},
      {0x0413, "nl", "NL", "NLD", ""},     {0x0414, "nb", "NO", "NOR", ""},     {0x0415, "pl", "PL", "PLK", ""},
      {0x0416, "pt", "BR", "PTB", ""},     {0x0417, "rm", "CH", "RMC", ""},     {0x0418, "ro", "RO", "ROM", ""},
      {0x0419, "ru", "RU", "RUS", ""},     {0x041A, "hr", "HR", "HRV", ""},     {0x041B, "sk", "SK", "SKY", ""},
      {0x041C, "sq", "AL", "SQI", ""},     {0x041D, "sv", "SE", "SVE", ""},     {0x041E, "th", "TH", "THA", ""},
      {0x041F, "tr", "TR", "TRK", ""},     {0x0420, "ur", "PK", "URD", ""},     {0x0421, "id", "ID", "IND", ""},
      {0x0422, "uk", "UA", "UKR", ""},     {0x0423, "be", "BY", "BEL", ""},     {0x0424, "sl", "SI", "SLV", ""},
      {0x0425, "et", "EE", "ETI", ""},     {0x0426, "lv", "LV", "LVI", ""},     {0x0427, "lt", "LT", "LTH", ""},
      {0x0428, "tg", "TJ", "TAJ", "Cyrl"}, {0x0429, "fa", "IR", "FAR", ""},     {0x042A, "vi", "VN", "VIT", ""},
      {0x042B, "hy", "AM", "HYE", ""},     {0x042C, "az", "AZ", "AZE", "Latn"}, {0x042D, "eu", "ES", "EUQ", ""},
      {0x042F, "mk", "MK", "MKI", ""},     {0x0432, "tn", "ZA", "TSN", ""},     {0x0434, "xh", "ZA", "XHO", ""},
      {0x0435, "zu", "ZA", "ZUL", ""},     {0x0436, "af", "ZA", "AFK", ""},     {0x0437, "ka", "GE", "KAT", ""},
      {0x0438, "fo", "FO", "FOS", ""},     {0x0439, "hi", "IN", "HIN", ""},     {0x043A, "mt", "MT", "MLT", ""},
      {0x043E, "ms", "MY", "MSL", ""},     {0x043F, "kk", "KZ", "KKZ", ""},     {0x0440, "ky", "KG", "KYR", ""},
      {0x0441, "sw", "KE", "SWK", ""},     {0x0442, "tk", "TM", "TUK", ""},     {0x0443, "uz", "UZ", "UZB", "Latn"},
      {0x0444, "tt", "RU", "TTT", ""},     {0x0445, "bn", "IN", "BNG", ""},     {0x0446, "pa", "IN", "PAN", ""},
      {0x0447, "gu", "IN", "GUJ", ""},     {0x0448, "or", "IN", "ORI", ""},     {0x0449, "ta", "IN", "TAI", ""},
      {0x044A, "te", "IN", "TEL", ""},     {0x044B, "kn", "IN", "KDI", ""},     {0x044C, "ml", "IN", "MYM", ""},
      {0x044D, "as", "IN", "ASM", ""},     {0x044E, "mr", "IN", "MAR", ""},     {0x044F, "sa", "IN", "SAN", ""},
      {0x0450, "mn", "MN", "MON", "Cyrl"}, {0x0452, "cy", "GB", "CYM", ""},     {0x0453, "km", "KH", "KHM", ""},
      {0x0454, "lo", "LA", "LAO", ""},     {0x0456, "gl", "ES", "GLC", ""},     {0x0457, "kok", "IN", "KNK", ""},
      {0x045A, "syr", "SY", "SYR", ""},    {0x045B, "si", "LK", "SIN", ""},     {0x045E, "am", "ET", "AMH", ""},
      {0x0461, "ne", "NP", "NEP", ""},     {0x0462, "fy", "NL", "FYN", ""},     {0x0463, "ps", "AF", "PAS", ""},
      {0x0464, "fil", "PH", "FPO", ""},    {0x0465, "dv", "MV", "DIV", ""},     {0x0468, "ha", "NG", "HAU", "Latn"},
      {0x046A, "yo", "NG", "YOR", ""},     {0x046D, "ba", "RU", "BAS", ""},     {0x046E, "lb", "LU", "LBX", ""},
      {0x046F, "kl", "GL", "KAL", ""},     {0x0470, "ig", "NG", "IBO", ""},     {0x0478, "ii", "CN", "III", ""},
      {0x047E, "br", "FR", "BRE", ""},     {0x0481, "mi", "NZ", "MRI", ""},     {0x0482, "oc", "FR", "OCI", ""},
      {0x0483, "co", "FR", "COS", ""},     {0x0485, "sah", "RU", "SAH", ""},    {0x0487, "rw", "RW", "KIN", ""},
      {0x0488, "wo", "SN", "WOL", ""},     {0x0491, "gd", "GB", "GLA", ""},     {0x0801, "ar", "IQ", "ARI", ""},
      {0x0804, "zh", "CN", "CHS", ""},     {0x0807, "de", "CH", "DES", ""},     {0x0809, "en", "GB", "ENG", ""},
      {0x080A, "es", "MX", "ESM", ""},     {0x080C, "fr", "BE", "FRB", ""},     {0x0810, "it", "CH", "ITS", ""},
      {0x0813, "nl", "BE", "NLB", ""},     {0x0814, "nn", "NO", "NON", ""},     {0x0816, "pt", "PT", "PTG", ""},
      {0x081A, "sr", "CS", "SRL", "Latn"}, {0x081D, "sv", "FI", "SVF", ""},     {0x082C, "az", "AZ", "AZC", "Cyrl"},
      {0x083C, "ga", "IE", "IRE", ""},     {0x083E, "ms", "BN", "MSB", ""},     {0x0843, "uz", "UZ", "UZC", "Cyrl"},
      {0x0845, "bn", "BD", "BNB", ""},     {0x0C01, "ar", "EG", "ARE", ""},     {0x0C04, "zh", "HK", "ZHH", ""},
      {0x0C07, "de", "AT", "DEA", ""},     {0x0C09, "en", "AU", "ENA", ""},     {0x0C0A, "es", "ES", "ESN", ""},
      {0x0C0C, "fr", "CA", "FRC", ""},     {0x0C1A, "sr", "CS", "SRB", "Cyrl"}, {0x1001, "ar", "LY", "ARL", ""},
      {0x1004, "zh", "SG", "ZHI", ""},     {0x1007, "de", "LU", "DEL", ""},     {0x1009, "en", "CA", "ENC", ""},
      {0x100A, "es", "GT", "ESG", ""},     {0x100C, "fr", "CH", "FRS", ""},     {0x101A, "hr", "BA", "HRB", ""},
      {0x1401, "ar", "DZ", "ARG", ""},     {0x1404, "zh", "MO", "ZHM", ""},     {0x1407, "de", "LI", "DEC", ""},
      {0x1409, "en", "NZ", "ENZ", ""},     {0x140A, "es", "CR", "ESC", ""},     {0x140C, "fr", "LU", "FRL", ""},
      {0x141A, "bs", "BA", "BSB", "Latn"}, {0x1801, "ar", "MA", "ARM", ""},     {0x1809, "en", "IE", "ENI", ""},
      {0x180A, "es", "PA", "ESA", ""},     {0x180C, "fr", "MC", "FRM", ""},     {0x1C01, "ar", "TN", "ART", ""},
      {0x1C09, "en", "ZA", "ENS", ""},     {0x1C0A, "es", "DO", "ESD", ""},     {0x2001, "ar", "OM", "ARO", ""},
      {0x2009, "en", "JM", "ENJ", ""},     {0x200A, "es", "VE", "ESV", ""},     {0x2401, "ar", "YE", "ARY", ""},
      {0x2409, "en", "029", "ENB", ""},    {0x240A, "es", "CO", "ESO", ""},     {0x2801, "ar", "SY", "ARS", ""},
      {0x2809, "en", "BZ", "ENL", ""},     {0x280A, "es", "PE", "ESR", ""},     {0x2C01, "ar", "JO", "ARJ", ""},
      {0x2C09, "en", "TT", "ENT", ""},     {0x2C0A, "es", "AR", "ESS", ""},     {0x3001, "ar", "LB", "ARB", ""},
      {0x3009, "en", "ZW", "ENW", ""},     {0x300A, "es", "EC", "ESF", ""},     {0x3401, "ar", "KW", "ARK", ""},
      {0x3409, "en", "PH", "ENP", ""},     {0x340A, "es", "CL", "ESL", ""},     {0x3801, "ar", "AE", "ARU", ""},
      {0x380A, "es", "UY", "ESY", ""},     {0x3C01, "ar", "BH", "ARH", ""},     {0x3C0A, "es", "PY", "ESZ", ""},
      {0x4001, "ar", "QA", "ARQ", ""},     {0x4009, "en", "IN", "ENN", ""},     {0x400A, "es", "BO", "ESB", ""},
      {0x4409, "en", "MY", "ENM", ""},     {0x440A, "es", "SV", "ESE", ""},     {0x4809, "en", "SG", "ENE", ""},
      {0x480A, "es", "HN", "ESH", ""},     {0x4C0A, "es", "NI", "ESI", ""},     {0x500A, "es", "PR", "ESU", ""},
      {0x540A, "es", "US", "EST", ""},
  };
  return table;
}

// An exact match needs all bits to agree, so an identifier with further bits set above the
// sub-language, such as 0x10407, finds no row even though 0x0407 exists.
const TVlxWindowsLocale* FindWindowsLocale(quint32 aLcid) {
  // True when no bit above the low ten is set: 0x0009 masks to itself, while 0x0409 masks to
  // 0x0009 and so differs.
  const bool primaryOnly = aLcid == PrimaryLangId(aLcid);
  for (const TVlxWindowsLocale& row : VlxWindowsLocales()) {
    if (row.Lcid == aLcid) return &row;
    // Several languages can share one primary identifier, and the first row wins: 0x001A returns
    // the "hr" row 0x041A, although "sr" (0x081A) and "bs" (0x141A) have the same low ten bits.
    if (primaryOnly && PrimaryLangId(row.Lcid) == aLcid) return &row;
  }
  // Zero also ends here: it counts as a primary identifier, but no row has zero in its low ten
  // bits.
  return nullptr;
}

namespace {

// A code Qt does not know comes back as AnyLanguage. The ISO code itself then serves as the name,
// so a row of the table always yields some text.
QString EnglishLanguage(const TVlxWindowsLocale& aRow) {
  const QLocale::Language language = QLocale::codeToLanguage(QString::fromLatin1(aRow.Iso639));
  return language == QLocale::AnyLanguage ? QString::fromLatin1(aRow.Iso639) : QLocale::languageToString(language);
}

// Unlike the language, an unknown territory gives an empty text instead of its code, which makes
// the caller leave out the brackets.
QString EnglishCountry(const TVlxWindowsLocale& aRow) {
  const QLocale::Territory territory = QLocale::codeToTerritory(QString::fromLatin1(aRow.Iso3166));
  return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToString(territory);
}

}  // namespace

// For example, 0x0407 gives "German (Germany)" and 0x0007 gives "German".
QString LocaleEnglishName(quint32 aLcid, const QString& aCountrySuffix) {
  const TVlxWindowsLocale* row = FindWindowsLocale(aLcid);
  if (!row) return QString();
  // The test is on aLcid and not on the row found: 0x0007 finds row 0x0407, whose own identifier
  // does name a country, and testing that would add a country nobody asked for.
  if (!IsSubLanguageId(aLcid)) return EnglishLanguage(*row);
  const QString country = EnglishCountry(*row);
  // The suffix is added only to a known country. Otherwise it would make the text non-empty and
  // appear alone between the brackets.
  return JoinLocaleName(EnglishLanguage(*row), country.isEmpty() ? country : country + aCountrySuffix);
}

// Only the country is tested for being empty. The language is used as given, so callers must pass
// a non-empty one.
QString JoinLocaleName(const QString& aLanguage, const QString& aCountry) {
  return aCountry.isEmpty() ? aLanguage : aLanguage + QStringLiteral(" (") + aCountry + u')';
}

}  // namespace vlx
