#include "document/formats/ini/styleini.h"

#include <algorithm>

#include "document/formats/zvf/zvfencoding.h"
#include "platform/ini/inifile.h"
#include "platform/rtl/readlimits.h"

namespace vlx::formats {

namespace {
const QString kHexSuffix = QStringLiteral("_Hex");
constexpr qsizetype kLongStringPiece = 500;

QString BoolText(bool aValue) { return aValue ? QStringLiteral("Yes") : QStringLiteral("No"); }
}  // namespace

QString IniKey(const QString& aPattern, const QString& aName) {
  QString key = aPattern;
  const qsizetype at = key.indexOf(QStringLiteral("%s"));
  if (at >= 0) key.replace(at, 2, aName);
  return key;
}

void IniWriteInteger(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aValue, int aDefault) {
  if (aValue != aDefault) aIni.WriteInteger(aSection, aKey, aValue);
}

int IniReadInteger(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, int aDefault) {
  return aIni.ReadInteger(aSection, aKey, aDefault);
}

void IniWriteBool(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aValue, bool aDefault) {
  if (aValue != aDefault) aIni.WriteString(aSection, aKey, BoolText(aValue));
}

bool IniReadBool(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey, bool aDefault) {
  return aIni.ReadString(aSection, aKey, BoolText(aDefault)).toUpper() == QStringLiteral("YES");
}

void IniWriteString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue,
                    const QString& aDefault) {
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
  const QString value = aIni.ReadString(aSection, aKey, QString());
  return value.isEmpty() ? aDefault : value;
}

void IniWriteLongString(TCustomIniFile& aIni, const QString& aSection, const QString& aKey, const QString& aValue) {
  for (qsizetype at = 0, piece = 0; at < aValue.size(); at += kLongStringPiece, ++piece)
    aIni.WriteString(aSection, aKey + u'_' + QString::number(piece), aValue.mid(at, kLongStringPiece));
}

QString IniReadLongString(const TCustomIniFile& aIni, const QString& aSection, const QString& aKey) {
  QString result;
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
      default: break;
    }
  }
  return styles;
}

int IniStoredCount(int aCount) {
  if (aCount < 0) return 0;
  const std::int64_t limit = vlx::rtl::ReadLimits().MaxListCount;
  return aCount > limit ? static_cast<int>(limit) : aCount;
}

int IniStoredCount(int aCount, const TCustomIniFile& aIni, const QString& aSection) {
  const qsizetype cap = aIni.ReadSection(aSection).size() + 64;
  return static_cast<int>(std::min<qsizetype>(IniStoredCount(aCount), cap));
}

}  // namespace vlx::formats
