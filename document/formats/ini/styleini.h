// The INI value conventions of every style class: integers and booleans written only when they
// differ from their default, booleans as "Yes" and "No", strings with a "_Hex" companion key for
// non-ASCII text, long strings in 500-character pieces, and keys made from a pattern with one "%s".
#pragma once

#include <QString>

#include "document/model/zvstyletypes.h"

namespace vlx::ini {
class TCustomIniFile;
}
namespace vlx::rtl {
class TReadWarnings;
}

namespace vlx::formats {

using vlx::ini::TCustomIniFile;
using vlx::model::TFontStyle;
using vlx::model::TFontStyles;

// The pattern with its first "%s" replaced by aName ("Font%s0" and "Name" give "FontName0").
QString IniKey(const QString& aPattern, QStringView aName);
QString IniKey(const QString& aPattern, QLatin1String aName);

void IniWriteInteger(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aValue, int aDefault);
int IniReadInteger(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aDefault);
void IniWriteBool(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aValue, bool aDefault);
// True when the key's text (the default's "Yes"/"No" when missing) is "YES" in any letter case.
bool IniReadBool(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aDefault);
void IniWriteString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue,
                    const QString& aDefault);
// The "_Hex" key first (an undecodable value reads as empty), else the key, else the default.
QString IniReadString(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey,
                      const QString& aDefault);
// Pieces of 500 characters under Key_0, Key_1, ...; nothing for an empty string.
void IniWriteLongString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue);
QString IniReadLongString(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey);

// "B", "I", "U", "S" in this order; reading takes the letters in any case and order.
QString FontStylesToText(TFontStyles aStyles);
TFontStyles TextToFontStyles(const QString& aText);

// An enumeration ordinal read from INI; values outside 0 .. aLast give aDefault.
template <class E>
E IniOrdinal(int aValue, E aLast, E aDefault) {
  return vlx::model::OrdinalOrDefault(aValue, aLast, aDefault);
}

// A stored count, never negative and never beyond the process-wide list limit.
int IniStoredCount(int aCount);
// The same, also at most 64 beyond the number of keys in aSection: an entry writes keys unless it
// is all defaults, so a larger count is damage that would only spin the reader.
int IniStoredCount(int aCount, const TCustomIniFile& aIni, const QString& aSection);

// While it exists, the counts IniStoredCount cuts on this thread are Truncated warnings of
// aWarnings (the read of a style INI or template file); an inner scope takes them until it ends.
class TIniReadWarningsScope {
 public:
  explicit TIniReadWarningsScope(vlx::rtl::TReadWarnings& aWarnings);
  ~TIniReadWarningsScope();
  TIniReadWarningsScope(const TIniReadWarningsScope&) = delete;
  TIniReadWarningsScope& operator=(const TIniReadWarningsScope&) = delete;

 private:
  vlx::rtl::TReadWarnings* FOuter;
};

}  // namespace vlx::formats
