/*
 * Turns single style values into INI keys and back, leaving out values equal to their default so
 * that a missing key means the default. Writers and readers therefore have to be called with the
 * same default for the same key. Key names are built by filling patterns, which can be nested.
 * Stored counts are capped before a loader loops over them, and a cut is reported to the warnings
 * object that a scope has set for the current thread.
 */
#include "document/formats/ini/styleini.h"

#include <algorithm>

#include "document/formats/zvf/zvfencoding.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/warnings.h"

namespace vlx::formats {

namespace {
// Appended to the finished key, after any index: "FontName0" has the companion "FontName0_Hex".
const QString kHexSuffix = QStringLiteral("_Hex");
constexpr qsizetype kLongStringPiece = 500;

QString BoolText(bool aValue) { return aValue ? QStringLiteral("Yes") : QStringLiteral("No"); }
}  // namespace

namespace {
// Only the first "%s" is replaced, and the name may bring a new one, which is how nested objects
// get their keys: "Para%s0" with "Border%s" gives "ParaBorder%s0", again a pattern. The reserved
// size is exact: 7 - 2 + 8 = 13 characters.
template <class TName>
QString ReplacedKey(const QString& aPattern, TName aName) {
  const qsizetype at = aPattern.indexOf(u"%s");
  if (at < 0) return aPattern;
  QString key;
  key.reserve(aPattern.size() - 2 + aName.size());
  key.append(QStringView(aPattern).left(at)).append(aName).append(QStringView(aPattern).mid(at + 2));
  return key;
}
}  // namespace

QString IniKey(const QString& aPattern, QStringView aName) { return ReplacedKey(aPattern, aName); }
QString IniKey(const QString& aPattern, QLatin1String aName) { return ReplacedKey(aPattern, aName); }

// Nothing is written for the default, and an older value under the key is not removed here; a
// caller that reuses a section has to erase it first.
void IniWriteInteger(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aValue, int aDefault) {
  if (aValue != aDefault) aIni.WriteInteger(aSection, aKey, aValue);
}

int IniReadInteger(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aDefault) {
  return aIni.ReadInteger(aSection, aKey, aDefault);
}

void IniWriteBool(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aValue, bool aDefault) {
  if (aValue != aDefault) aIni.WriteString(aSection, aKey, BoolText(aValue));
}

// Any present text other than "yes" is false, even where the default is true; "1" and "True" read
// as false.
bool IniReadBool(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aDefault) {
  const QString text = aIni.ReadString(aSection, aKey, BoolText(aDefault));
  // Plain letters keep their count in upper case; others may not ("\u017F" is "S").
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
    return text.compare(u"YES", Qt::CaseInsensitive) == 0;
  return text.toUpper() == QStringLiteral("YES");
}

void IniWriteString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue,
                    const QString& aDefault) {
  // The plain key is written even when the hexadecimal companion follows. One character above 127
  // is enough for the companion, which holds the whole value and not just that character.
  if (aValue == aDefault) return;
  aIni.WriteString(aSection, aKey, aValue);
  for (QChar c : aValue)
    if (c.unicode() > 127) {
      aIni.WriteString(aSection, aKey + kHexSuffix, vlx::formats::WideStrToHexW(aValue));
      return;
    }
}

QString IniReadString(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey,
                      const QString& aDefault) {
  const QString hex = aIni.ReadString(aSection, aKey + kHexSuffix, QString());
  if (!hex.isEmpty()) {
    if (!vlx::formats::IsWideHexStr(hex)) return {};
    QString value;
    vlx::formats::HexToWideStr(hex, value);
    return value;
  }
  // An empty stored value cannot be told from a missing key here, so both give the default.
  const QString value = aIni.ReadString(aSection, aKey, QString());
  return value.isEmpty() ? aDefault : value;
}

// A value of 1200 characters becomes Key_0 and Key_1 with 500 each and Key_2 with 200.
void IniWriteLongString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue) {
  for (qsizetype at = 0, piece = 0; at < aValue.size(); at += kLongStringPiece, ++piece)
    aIni.WriteString(aSection, aKey + u'_' + QString::number(piece), aValue.mid(at, kLongStringPiece));
}

QString IniReadLongString(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey) {
  QString result;
  // No piece count is stored; the first missing or empty piece ends the string, so the numbering
  // must have no gaps.
  for (int piece = 0;; ++piece) {
    const QString value = aIni.ReadString(aSection, aKey + u'_' + QString::number(piece), QString());
    if (value.isEmpty()) break;
    result += value;
  }
  return result;
}

QString FontStylesToText(TFontStyles aStyles) {
  QString text;
  if (aStyles.Contains(TFontStyle::fsBold)) text += u'B';
  if (aStyles.Contains(TFontStyle::fsItalic)) text += u'I';
  if (aStyles.Contains(TFontStyle::fsUnderline)) text += u'U';
  if (aStyles.Contains(TFontStyle::fsStrikeOut)) text += u'S';
  return text;
}

TFontStyles TextToFontStyles(const QString& aText) {
  TFontStyles styles;
  for (QChar c : aText) {
    switch (c.toUpper().unicode()) {
      case u'B': styles.Include(TFontStyle::fsBold); break;
      case u'I': styles.Include(TFontStyle::fsItalic); break;
      case u'U': styles.Include(TFontStyle::fsUnderline); break;
      case u'S': styles.Include(TFontStyle::fsStrikeOut); break;
      // Unknown letters are skipped, and a repeated letter changes nothing.
      default: break;
    }
  }
  return styles;
}

namespace {

// Returns a reference to the pointer itself so that the scope class can replace and restore it.
// Each thread has its own, null until a scope opens.
vlx::rtl::TReadWarnings*& IniReadWarnings() {
  thread_local vlx::rtl::TReadWarnings* warnings = nullptr;
  return warnings;
}

void WarnCut(int aCount, std::int64_t aKept, const QString& aSection) {
  if (vlx::rtl::TReadWarnings* warnings = IniReadWarnings())
    warnings->Add(vlx::rtl::TReadWarningKind::Truncated, {},
                  aSection.isEmpty() ? QStringLiteral("A count of %1 is held to %2").arg(aCount).arg(aKept)
                                     : QStringLiteral("A count of %1 in section [%2] is held to %3")
                                           .arg(aCount)
                                           .arg(aSection)
                                           .arg(aKept));
}

int StoredCount(int aCount, std::int64_t aCap, const QString& aSection) {
  // A negative count becomes 0 without a warning; only a count above the cap is reported.
  if (aCount < 0) return 0;
  if (aCount <= aCap) return aCount;
  WarnCut(aCount, aCap, aSection);
  // The cast cannot overflow: aCap is smaller than aCount here, and aCount is an int.
  return static_cast<int>(aCap);
}

}  // namespace

int IniStoredCount(int aCount) { return StoredCount(aCount, vlx::rtl::ReadLimits().MaxListCount, QString()); }

int IniStoredCount(int aCount, const TCustomIniFile& aIni, const QString& aSection) {
  // With 10 keys in the section and a higher list limit, the cap is 10 + 64 = 74, so a stored 1000
  // is held to 74.
  const std::int64_t cap = std::min<std::int64_t>(vlx::rtl::ReadLimits().MaxListCount,
                                                   std::int64_t{aIni.KeyCount(aSection)} + 64);
  return StoredCount(aCount, cap, aSection);
}

// FOuter saves the previous pointer before the body replaces it. Nested scopes must end in reverse
// order and on the thread that opened them, or the wrong pointer is restored.
TIniReadWarningsScope::TIniReadWarningsScope(vlx::rtl::TReadWarnings& aWarnings) : FOuter(IniReadWarnings()) {
  IniReadWarnings() = &aWarnings;
}

TIniReadWarningsScope::~TIniReadWarningsScope() { IniReadWarnings() = FOuter; }

}  // namespace vlx::formats
