// The character-set and locale tables.
#include "shared/utils/vlx_charsets.h"
#include "shared/utils/vlx_folders.h"

namespace vlx {

// CharsetToCodePage walks these rows in order and takes the first with the wanted Charset, so a
// second row with the same number would never be reached. Charset 204 gives 1251 and 161 gives
// 1253, while 255 has no row and ends at that routine's fallback. HtmlCharset is kept as its own
// column because it cannot be built from CodePage: 949 goes with "euc-kr" and 1252 with
// "windows-1252".
const QList<TVlxCharsetEntry>& VlxCharsets() {
  // Filled on the first call and kept until exit, so callers can hold the reference instead of
  // copying the list. Values are matched to the fields of TVlxCharsetEntry by position: the first
  // number is Charset, the second CodePage.
  static const QList<TVlxCharsetEntry> table = {
      {QStringLiteral("ANSI_CHARSET"), QStringLiteral("Western European"), 0, 1252, QStringLiteral("windows-1252")},
      {QStringLiteral("SHIFTJIS_CHARSET"), QStringLiteral("Japanese"), 128, 932, QStringLiteral("shift-jis")},
      {QStringLiteral("HANGUL_CHARSET"), QStringLiteral("Korean"), 129, 949, QStringLiteral("euc-kr")},
      {QStringLiteral("GB2312_CHARSET"), QStringLiteral("Chinese Simplified"), 134, 936, QStringLiteral("gb2312")},
      {QStringLiteral("CHINESEBIG5_CHARSET"), QStringLiteral("Chinese Traditional"), 136, 950, QStringLiteral("big5")},
      {QStringLiteral("GREEK_CHARSET"), QStringLiteral("Greek"), 161, 1253, QStringLiteral("windows-1253")},
      {QStringLiteral("TURKISH_CHARSET"), QStringLiteral("Turkish"), 162, 1254, QStringLiteral("windows-1254")},
      {QStringLiteral("HEBREW_CHARSET"), QStringLiteral("Hebrew"), 177, 1255, QStringLiteral("windows-1255")},
      {QStringLiteral("ARABIC_CHARSET"), QStringLiteral("Arabic"), 178, 1256, QStringLiteral("windows-1256")},
      {QStringLiteral("BALTIC_CHARSET"), QStringLiteral("Baltic"), 186, 1257, QStringLiteral("windows-1257")},
      {QStringLiteral("RUSSIAN_CHARSET"), QStringLiteral("Cyrillic"), 204, 1251, QStringLiteral("windows-1251")},
      {QStringLiteral("THAI_CHARSET"), QStringLiteral("Thai"), 222, 874, QStringLiteral("windows-874")},
      {QStringLiteral("EE_CHARSET"), QStringLiteral("Central European"), 238, 1250, QStringLiteral("windows-1250")},
  };
  return table;
}

namespace {
// A plain row without QString, so the array needs no constructors at start-up; VlxLocales turns it
// into the public type on first use.
struct TLocaleRow {
  // Must be lower case, because GetLocaleInfoFromTag lowers the tag and then compares exactly. A
  // two-letter name serves as the fallback for longer tags of that language, so "tr-tr" finds
  // "tr". Where a language has only regional rows, the doubled form finds the main one: "de" is
  // looked up as "de-de".
  const char* Name;
  // The low ten bits are the language and the bits above them the regional variant: "de-de" 0x0407
  // and "de-ch" 0x0807 share language 7, with variants 1 and 2. The number is no unique key, since
  // "no-no" and "nb-no" both carry 0x0414.
  quint32 Lcid;
  // Rows such as "hi" and "ja" hold 0 here, so a caller must test for 0 before using the value as
  // a code page.
  int CodePageId;
};
// clang-format off
const TLocaleRow LocaleRows[] = {
      {"af", 0x0436, 1252}, {"ca", 0x0403, 1252}, {"da", 0x0406, 1252}, {"de-de", 0x0407, 1252},
      {"de-ch", 0x0807, 1252}, {"de-at", 0x0C07, 1252}, {"de-lu", 0x1007, 1252}, {"de-li", 0x1407, 1252},
      {"en-us", 0x0409, 1252}, {"en-gb", 0x0809, 1252}, {"en-au", 0x0C09, 1252}, {"en-ca", 0x1009, 1252},
      {"en-nz", 0x1409, 1252}, {"en-ie", 0x1809, 1252}, {"en-za", 0x1C09, 1252}, {"en-jm", 0x2009, 1252},
      {"en-cb", 0x2409, 1252}, {"en-bz", 0x2809, 1252}, {"en-tt", 0x2C09, 1252}, {"en-ph", 0x3409, 1252},
      {"es-es", 0x040A, 1252}, {"es-mx", 0x080A, 1252}, {"es-gt", 0x100A, 1252}, {"es-cr", 0x140A, 1252},
      {"es-pa", 0x180A, 1252}, {"es-do", 0x1C0A, 1252}, {"es-ve", 0x200A, 1252}, {"es-co", 0x240A, 1252},
      {"es-pe", 0x280A, 1252}, {"es-ar", 0x2C0A, 1252}, {"es-ec", 0x300A, 1252}, {"es-cl", 0x340A, 1252},
      {"es-uy", 0x380A, 1252}, {"es-py", 0x3C0A, 1252}, {"es-bo", 0x400A, 1252}, {"es-sv", 0x440A, 1252},
      {"es-hn", 0x480A, 1252}, {"es-ni", 0x4C0A, 1252}, {"es-pr", 0x500A, 1252}, {"eu", 0x042D, 1252},
      {"fi", 0x040B, 1252}, {"fo", 0x0438, 1252}, {"fr-fr", 0x040C, 1252}, {"fr-be", 0x080C, 1252},
      {"fr-ca", 0x0C0C, 1252}, {"fr-ch", 0x100C, 1252}, {"fr-lu", 0x140C, 1252}, {"gl", 0x0456, 1252},
      {"id", 0x0421, 1252}, {"is", 0x040F, 1252}, {"it-it", 0x0410, 1252}, {"it-ch", 0x0810, 1252},
      {"ms-my", 0x043E, 1252}, {"ms-bn", 0x083E, 1252}, {"nl-nl", 0x0413, 1252}, {"nl-be", 0x0813, 1252},
      {"no-no", 0x0414, 1252}, {"nb-no", 0x0414, 1252}, {"nn-no", 0x0814, 1252}, {"pt-br", 0x0416, 1252},
      {"pt-pt", 0x0816, 1252}, {"sv-se", 0x041D, 1252}, {"sv-fi", 0x081D, 1252}, {"sw", 0x0441, 1252},
      {"cs", 0x0405, 1250}, {"hr", 0x041A, 1250}, {"hu", 0x040E, 1250}, {"pl", 0x0415, 1250},
      {"ro", 0x0418, 1250}, {"sk", 0x041B, 1250}, {"sl", 0x0424, 1250}, {"sq", 0x041C, 1250},
      {"sr-sp", 0x081A, 1250}, {"be", 0x0423, 1251}, {"bg", 0x0402, 1251}, {"kk", 0x043F, 1251},
      {"mk", 0x042F, 1251}, {"mn", 0x0450, 1251}, {"ru", 0x0419, 1251}, {"tt", 0x0444, 1251},
      {"uk", 0x0422, 1251}, {"el", 0x0408, 1253}, {"az-az", 0x042C, 1254}, {"tr", 0x041F, 1254},
      {"uz-uz", 0x0443, 1254}, {"he", 0x040D, 1255}, {"et", 0x0425, 1257}, {"lt", 0x0427, 1257},
      {"lv", 0x0426, 1257}, {"vi", 0x042A, 1258}, {"ar-sa", 0x0401, 1256}, {"ar-iq", 0x0801, 1256},
      {"ar-eg", 0x0C01, 1256}, {"ar-ly", 0x1001, 1256}, {"ar-dz", 0x1401, 1256}, {"ar-ma", 0x1801, 1256},
      {"ar-tn", 0x1C01, 1256}, {"ar-om", 0x2001, 1256}, {"ar-ye", 0x2401, 1256}, {"ar-sy", 0x2801, 1256},
      {"ar-jo", 0x2C01, 1256}, {"ar-lb", 0x3001, 1256}, {"ar-kw", 0x3401, 1256}, {"ar-ae", 0x3801, 1256},
      {"ar-bh", 0x3C01, 1256}, {"ar-qa", 0x4001, 1256}, {"fa", 0x0429, 1256}, {"ur", 0x0420, 1256},
      {"am", 0x045E, 0}, {"as", 0x044D, 0}, {"bn", 0x0445, 0}, {"bo", 0x0451, 0}, {"bs", 0x141A, 0},
      {"cy", 0x0452, 0}, {"dv", 0x0465, 0}, {"en-in", 0x4009, 0}, {"gd", 0x043C, 0}, {"gd-ie", 0x083C, 0},
      {"gn", 0x0474, 0}, {"gu", 0x0447, 0}, {"hi", 0x0439, 0}, {"hy", 0x042B, 0}, {"ja", 0x0411, 0},
      {"ka", 0x0437, 0}, {"km", 0x0453, 0}, {"kn", 0x044B, 0}, {"ko", 0x0412, 0}, {"ks", 0x0460, 0},
      {"la", 0x0476, 0}, {"lo", 0x0454, 0}, {"mi", 0x0481, 0}, {"ml", 0x044C, 0}, {"mr", 0x044E, 0},
      {"mt", 0x043A, 0}, {"my", 0x0455, 0}, {"ne", 0x0461, 0}, {"or", 0x0448, 0}, {"pa", 0x0446, 0},
      {"rm", 0x0417, 0}, {"ro-mo", 0x0818, 0}, {"ru-mo", 0x0819, 0}, {"sa", 0x044F, 0}, {"sb", 0x042E, 0},
      {"sd", 0x0459, 0}, {"si", 0x045B, 0}, {"so", 0x0477, 0}, {"ta", 0x0449, 0}, {"te", 0x044A, 0},
      {"tg", 0x0428, 0}, {"th", 0x041E, 0}, {"tk", 0x0442, 0}, {"tn", 0x0432, 0}, {"ts", 0x0431, 0},
      {"xh", 0x0434, 0}, {"yi", 0x043D, 0}, {"zh-tw", 0x0404, 0}, {"zh-c", 0x0804, 0}, {"zh-h", 0x0C04, 0},
      {"zh-s", 0x1004, 0}, {"zh-m", 0x1404, 0}, {"zu", 0x0435, 0},
};
// clang-format on
}  // namespace

// The list keeps the order of LocaleRows, and GetLocaleInfoFromTag takes the first row of a name,
// so a repeated name further down would have no effect.
const QList<TVlxLocaleInfo>& VlxLocales() {
  // The lambda runs once, on the first call, and the finished list is constant from then on.
  // GetLocaleInfoFromTag depends on that while it holds pointers to rows during its search.
  static const QList<TVlxLocaleInfo> table = [] {
    QList<TVlxLocaleInfo> rows;
    // The braces fill TVlxLocaleInfo by position, so its fields must stay in the order Name, Lcid,
    // CodePageId. Reading the names as Latin-1 is enough as long as they are plain ASCII tags.
    for (const TLocaleRow& row : LocaleRows) rows.append({QString::fromLatin1(row.Name), row.Lcid, row.CodePageId});
    return rows;
  }();
  return table;
}

}  // namespace vlx
