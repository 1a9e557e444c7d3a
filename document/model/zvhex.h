// Hexadecimal text of bytes, streams and UTF-16 text: what the stored forms and the component
// stream of list levels write. Decoders report failure by their result and never raise.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

class TZVMemoryStream;

// Two upper-case hexadecimal digits per byte, no separators.
QByteArray StrToHexStr(const QByteArray& s);
// The whole content of the stream, whatever its position (which is kept).
QByteArray StreamToHexStr(vlx::rtl::TStream& aStream);
// Odd length: false, stream untouched. Otherwise the stream is sized to half the length and filled
// from offset 0; a pair that is not two hexadecimal digits stops with false (what was decoded
// stays). The position does not move.
bool HexStrToStream(const QByteArray& s, vlx::rtl::TStream& aStream);
// The same into a byte string: empty for an odd length; bytes after a bad pair stay 0.
void HexStrToBytes(const QByteArray& s, QByteArray& aBytes);
// A new memory stream holding the bytes, at position 0.
std::unique_ptr<vlx::model::TZVMemoryStream> BytesToMemoryStream(const QByteArray& aBytes);
// Four upper-case digits per UTF-16 code unit, most significant first.
QByteArray WideStrToHexA(const QString& s);
QString WideStrToHexW(const QString& s);
// Groups of four digits to code units: empty when the length is not a multiple of 4; decoding stops
// at the first bad group, the units not decoded being 0.
void HexToWideStr(const QString& s, QString& aResult);
// True when s is a whole number of four-digit groups (what HexToWideStr decodes completely).
bool IsWideHexStr(const QString& s);

}  // namespace vlx::model
