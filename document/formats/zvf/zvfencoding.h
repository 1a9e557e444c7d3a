// Byte-level primitives of every text format: writing byte strings and lines to streams,
// hexadecimal text of binary data and of UTF-16 text, and the line encodings and header-field
// parsers of ZVF.
//
// Byte strings are QByteArray written as they are; Unicode strings are QString written as UTF-16
// little-endian. Header parsers work on a cursor into a 0-terminated line (QByteArray::constData)
// and advance it; they answer false on malformed fields and never raise. Hexadecimal decoders
// report failure by their result and never raise.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "document/model/zvcodepages.h"
#include "document/model/zvhex.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

using vlx::model::TZVCodePage;

// The bytes of s, no line end.
void WriteStrToStream(vlx::rtl::TStream& aStream, const QByteArray& s);
// The UTF-16 code units of s, little-endian.
void WriteWideStrToStream(vlx::rtl::TStream& aStream, const QString& s);
// The bytes of s, then CR LF.
void WriteLineToStream(vlx::rtl::TStream& aStream, const QByteArray& s);
// The body line of a text item: with aUnicode s holds UTF-16 code units (little-endian) and every
// unit 0 becomes "?", else every byte 0 becomes "?"; with both flags the line is hexadecimal text;
// the line ends with U+2029 (bytes 29 20) for Unicode without hex, else CR LF.
void WriteRawTextLine(vlx::rtl::TStream& aStream, const QByteArray& s, bool aUnicode, bool aHex);
// A 4-byte little-endian size, then the whole of aSource from its first byte.
void WriteSizedStream(vlx::rtl::TStream& aSource, vlx::rtl::TStream& aDest);

// The hexadecimal forms (document/model/zvhex.h) belong to the stored form too.
using vlx::model::BytesToMemoryStream;
using vlx::model::HexStrToBytes;
using vlx::model::HexStrToStream;
using vlx::model::HexToWideStr;
using vlx::model::IsWideHexStr;
using vlx::model::StreamToHexStr;
using vlx::model::StrToHexStr;
using vlx::model::WideStrToHexA;
using vlx::model::WideStrToHexW;

// CR (13) to byte 1 and LF (10) to byte 2, and back.
QByteArray EncodeZvfLineBreaks(const QByteArray& s);
QByteArray DecodeZvfLineBreaks(const QByteArray& s);
// UTF-8 with the line breaks encoded, so that the value fits on one ZVF line.
QByteArray ZvfUtf8Str(const QString& s);
// "0" for an empty string; else the value in double quotes (inner quotes doubled), as ZvfUtf8Str.
QByteArray ZvfQuotedUtf8Str(const QString& s);
// Line breaks decoded, then UTF-8 or the code page (falling back to the system code page).
QString ZvfStrToWide(const QByteArray& s, bool aUTF8, TZVCodePage aCodePage);

// An optionally negative decimal number up to a space or the end, then one space skipped. A
// character other than "-" or a digit at the start: false, cursor unchanged; another character
// inside the number, or a number outside the 32-bit range: false with the cursor on it. A lone "-"
// reads as 0.
bool ParseZvfInt(const char*& p, int& aValue);
// The same on UTF-16 text.
bool ParseWideInt(const char16_t*& p, int& aValue);
// Characters up to a space or the end, then one space skipped; false for an empty word.
bool ParseZvfWord(const char*& p, QByteArray& aWord);
// A double-quoted string with doubled inner quotes (to the end of the line when unclosed), then one
// space skipped. Not at a quote: an empty result and no movement.
void ParseZvfQuotedStr(const char*& p, QByteArray& aValue);
// A string field: quoted (when allowed and at a quote) or one word; an unquoted "0" is empty.
bool ParseZvfString(const char*& p, bool aQuotingAllowed, bool aUTF8, TZVCodePage aCodePage, QString& aValue);

}  // namespace vlx::formats
