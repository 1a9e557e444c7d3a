/*
 * Converts between the text of the XML form and model values, with a writer beside the reader for
 * colours, character sets, hexadecimal data and floats. XmlTryStrToInt is the one integer parser:
 * XmlStrToInt raises when it refuses, XmlStrToIntDef substitutes a default, and the colour and
 * length readers build on the strict form. The remaining functions deal with file names. A picture
 * name from a document goes through XmlPictureFilePath before anything is loaded, while names for
 * written files are cleaned and then numbered until a free one is found.
 */
#include "document/formats/xml/xmlvalues.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "document/formats/xml/xmltree.h"
#include "document/model/zvgraphics.h"
#include "document/model/zvstyle.h"

namespace vlx::formats::xml {

using namespace vlx::model;

// Strips the sign, then the base prefix, and checks the rest itself. aValue is assigned only on
// success, so callers can preset it.
bool XmlTryStrToInt(const QString& s, std::int32_t& aValue) {
  QString t = s;
  bool negative = false;
  if (t.startsWith(QLatin1Char('-'))) {
    negative = true;
    t.remove(0, 1);
  } else if (t.startsWith(QLatin1Char('+'))) {
    t.remove(0, 1);
  }
  int base = 10;
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    t.remove(0, 2);
    base = 16;
  } else if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
    t.remove(0, 1);
    base = 16;
  }
  // Twelve digits are at most 48 bits, so the conversion below cannot overflow 64 bits. Leading
  // zeros count towards the limit.
  if (t.isEmpty() || t.size() > 12) return false;
  // Refuses a second sign or blanks, which toLongLong would accept: "--5" arrives here as "-5".
  for (QChar c : t)
    if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))) return false;
  bool ok = false;
  const qint64 v = t.toLongLong(&ok, base);
  if (!ok) return false;
  if (base == 16 && !negative) {
    // Hexadecimal texts may spell the whole 32 bits ("$FF000008").
    if (v > 0xFFFFFFFFLL) return false;
    // The bit pattern is kept, not the magnitude: "$FF000008" becomes -16777208.
    aValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
  }
  // Negated in 64 bits, so "-2147483648" passes the range check although 2147483648 alone would
  // not.
  const qint64 signedValue = negative ? -v : v;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  aValue = static_cast<std::int32_t>(signedValue);
  return true;
}

std::int32_t XmlStrToInt(const QString& s) {
  std::int32_t v = 0;
  if (!XmlTryStrToInt(s, v)) throw vlx::rtl::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

std::int32_t XmlStrToIntDef(const QString& s, std::int32_t aDefault) {
  std::int32_t v = 0;
  return XmlTryStrToInt(s, v) ? v : aDefault;
}

void XmlReadSwitch(const QString& s, bool& aValue) {
  if (s == QLatin1String("1")) aValue = true;
  else if (s == QLatin1String("0")) aValue = false;
}

namespace {

struct TColorIdent {
  const char* Name;
  // Red is in the low byte, then green, then blue: clRed is 0x0000FF and clBlue 0xFF0000.
  TColor Value;
};

// Searched from the top in both directions. When two entries share a value the upper one is the
// name written, so an alias meant only for reading must come after it.
const TColorIdent kColorIdents[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", SystemColor(0)},
    {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)},
    {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)},
    {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)},
    {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)},
    {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)},
    {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)},
    {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)},
    {"clHotLight", SystemColor(26)},
    {"clGradientActiveCaption", SystemColor(27)},
    {"clGradientInactiveCaption", SystemColor(28)},
    {"clMenuHighlight", SystemColor(29)},
    {"clMenuBar", SystemColor(30)},
    {"clNone", clNone},
    {"clDefault", clDefault},
};

struct TCharsetIdent {
  const char* Name;
  int Value;
};

const TCharsetIdent kCharsetIdents[] = {
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162}, {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},      {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238},  {"OEM_CHARSET", 255},
};

}  // namespace

QString XmlColorToText(TColor aColor) {
  for (const TColorIdent& c : kColorIdents)
    if (c.Value == aColor) return QString::fromLatin1(c.Name);
  // The cast prints a negative colour as its 32-bit pattern, so -16777208 gives "$FF000008", which
  // XmlTryStrToInt turns back into the same number.
  return QStringLiteral("$%1").arg(static_cast<quint32>(aColor), 8, 16, QLatin1Char('0')).toUpper();
}

TColor XmlTextToColor(const QString& s) {
  for (const TColorIdent& c : kColorIdents)
    if (s.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0) return c.Value;
  // The "$" form written by XmlColorToText comes back through here, and so does plain decimal.
  return XmlStrToInt(s);
}

QString XmlCharsetToText(int aCharset) {
  for (const TCharsetIdent& c : kCharsetIdents)
    if (c.Value == aCharset) return QString::fromLatin1(c.Name);
  return QString();
}

// The comparison is case-sensitive, unlike the one for colour names. aCharset keeps its value when
// the result is false.
bool XmlTextToCharset(const QString& s, int& aCharset) {
  for (const TCharsetIdent& c : kCharsetIdents)
    if (s == QLatin1String(c.Name)) {
      aCharset = c.Value;
      return true;
    }
  return false;
}

QByteArray XmlBytesToHex(const QByteArray& aBytes) { return aBytes.toHex().toUpper(); }

QByteArray XmlHexToBytes(const QString& aText) {
  // Characters outside Latin-1 become "?", which the digit check below then refuses.
  const QByteArray s = aText.toLatin1();
  // fromHex skips characters it does not know and tolerates an odd count, so damaged text has to
  // be refused before it is called.
  if (s.size() % 2 != 0) return QByteArray();
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return QByteArray();
  return QByteArray::fromHex(s);
}

std::int32_t XmlLengthToStyleUnits(const QString& s, const TZVStyle& aStyle, TZVStyleUnits aFileUnits) {
  const std::int32_t v = XmlStrToInt(s);
  // With equal units the number is returned exactly as read, without passing through a conversion.
  return aFileUnits == aStyle.Units ? v : aStyle.DifferentUnitsToUnits(v, aFileUnits);
}

QString XmlPictureFilePath(const QString& aBaseFilePath, const QString& aName) {
  if (aName.isEmpty() || aName == QLatin1String(".") || aName == QLatin1String("..")) return QString();
  for (QChar c : aName)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32) return QString();
  // Nothing is inserted between the parts, so aBaseFilePath must end with its separator: "/docs/"
  // and "a.png" give "/docs/a.png".
  return aBaseFilePath + aName;
}

std::unique_ptr<TZVGraphic> XmlLoadPictureFile(const TXMLTag& aTag, const QString& aName) {
  // A tag without a root gives an empty base, and the bare name is then looked up in the current
  // directory.
  const QString base = aTag.Root ? aTag.Root->BaseFilePath : QString();
  const QString path = XmlPictureFilePath(base, aName);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return nullptr;
  return GlobalGraphicHandler().LoadFromFile(path);
}

QString XmlSafeFileBase(const QString& aName, const QString& aFallback) {
  // Characters are filtered before leading dots are stripped, so dots uncovered by a dropped
  // separator go as well: "/.x" becomes ".x" and then "x".
  QString r;
  for (QChar c : aName)
    if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c != QLatin1Char(':') && c.unicode() >= 32) r.append(c);
  while (r.startsWith(QLatin1Char('.'))) r.remove(0, 1);
  // aFallback is returned as given, without the filtering above.
  return r.isEmpty() ? aFallback : r;
}

// Only looks and reserves nothing, so the name can be taken before the caller uses it.
QString XmlUniqueFileName(const QString& aPath, const QString& aName, const QString& aExt) {
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("%1%2.%3").arg(aName).arg(n).arg(aExt);
    if (!QFileInfo::exists(aPath + name)) return name;
  }
}

QString XmlWriteUniqueFile(const QString& aPath, const QString& aName, const QString& aExt, const QByteArray& aBytes) {
  for (int n = 1; n < 100000; ++n) {
    const QString name = QStringLiteral("%1%2.%3").arg(aName).arg(n).arg(aExt);
    const QString path = aPath + name;
    QFileInfo info(path);
    // exists() follows links and reports a dangling one as missing, so links are tested separately
    // and their names skipped.
    if (info.exists() || info.isSymLink()) continue;
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // file is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // A name that exists now was taken in the meantime, and the next number is tried. Otherwise
      // the folder refuses new files and further numbers would not help.
      if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) continue;
      return QString();
    }
    file.write(aBytes);
    return name;
  }
  return QString();
}

QString XmlFloatToText(long double aValue) {
  // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3", not
  // "0.30000000000000004".
  QString s = QString::number(static_cast<double>(aValue), 'g', 15);
  if (s.contains(QLatin1Char('e'))) {
    // General format keeps plain digits in the ordinary range; tiny and huge values keep the
    // exponent in upper case as the run-time library writes it.
    s = s.toUpper();
  }
  return s;
}

long double XmlTextToFloat(const QString& s) {
  bool ok = false;
  const double v = QLocale::c().toDouble(s.trimmed(), &ok);
  if (!ok || !std::isfinite(v))
    throw vlx::rtl::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

}  // namespace vlx::formats::xml
