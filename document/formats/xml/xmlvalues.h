// The value forms of the XML form of documents: switches, lenient and strict integers, colour text,
// character-set identifiers, hexadecimal data, lengths in the file's units, and the rules for the
// picture file names a file names or a save writes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "document/model/zvcolors.h"
#include "document/model/zvtypes.h"
#include "platform/rtl/exception.h"

namespace vlx::model {
class TZVStyle;
class TZVGraphic;
}  // namespace vlx::model

namespace vlx::formats::xml {

class TXMLTag;

// The component's failures: "No root element", "Insertion is allowed only in ZediVeruEdit", and
// references the file makes to entries it does not hold.
VLX_DECLARE_EXCEPTION(EZediVeruXMLError, vlx::rtl::Exception)

using vlx::model::TColor;

// Decimal, or hexadecimal after "$", "x", "X" or "0x"; an optional minus sign.
bool XmlTryStrToInt(const QString& s, std::int32_t& aValue);
// Raises EConvertError "'<s>' is not a valid integer value".
std::int32_t XmlStrToInt(const QString& s);
std::int32_t XmlStrToIntDef(const QString& s, std::int32_t aDefault);

// "1" on, "0" off, anything else leaves aValue.
void XmlReadSwitch(const QString& s, bool& aValue);
inline QString XmlSwitch(bool aValue) { return aValue ? QStringLiteral("1") : QStringLiteral("0"); }

// An identifier ("clRed", "clWindowText") or "$" and eight upper-case hexadecimal digits.
QString XmlColorToText(TColor aColor);
// An identifier (any case) or a strict integer; anything else raises EConvertError.
TColor XmlTextToColor(const QString& s);

// The identifier of a character set, empty when it has none.
QString XmlCharsetToText(int aCharset);
// False for an identifier not in the table.
bool XmlTextToCharset(const QString& s, int& aCharset);

// Two upper-case digits a byte; reading gives nothing for text that is not whole pairs of digits.
QByteArray XmlBytesToHex(const QByteArray& aBytes);
QByteArray XmlHexToBytes(const QString& aText);

// A strict integer length in aFileUnits converted to the style sheet's units.
std::int32_t XmlLengthToStyleUnits(const QString& s, const vlx::model::TZVStyle& aStyle,
                                   vlx::model::TZVStyleUnits aFileUnits);

// The file aName inside aBaseFilePath when aName is a bare file name (no separator, not "." or
// "..", no NUL, no drive or URL); empty otherwise.
QString XmlPictureFilePath(const QString& aBaseFilePath, const QString& aName);
// A picture loaded from a file named in the document: nothing for a name that is no bare file
// name, a missing file or unreadable data.
std::unique_ptr<vlx::model::TZVGraphic> XmlLoadPictureFile(const TXMLTag& aTag, const QString& aName);
// A name for files written from an item's name: separators, NUL and control characters dropped,
// leading dots dropped; aFallback when nothing is left.
QString XmlSafeFileBase(const QString& aName, const QString& aFallback);
// The first free aPath + aName + n + "." + aExt from n = 1, created exclusively with aBytes; the
// file name without folder, empty when nothing could be created.
QString XmlWriteUniqueFile(const QString& aPath, const QString& aName, const QString& aExt, const QByteArray& aBytes);
// The name XmlWriteUniqueFile would try first (no file is created).
QString XmlUniqueFileName(const QString& aPath, const QString& aName, const QString& aExt);

// A length number: at most 15 significant digits, no trailing zeros, "." as separator whatever
// the locale; reading accepts "." only and raises EConvertError for anything else.
QString XmlFloatToText(long double aValue);
long double XmlTextToFloat(const QString& s);

}  // namespace vlx::formats::xml
