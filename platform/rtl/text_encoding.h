// Decoding of the program's own text files: a byte-order mark (UTF-8, UTF-16 LE or BE) decides;
// without one, valid UTF-8 is UTF-8 and anything else is Windows-1252, so no character is lost.
#pragma once

#include <QByteArray>
#include <QString>

namespace vlx::rtl {

QString DecodeTextBytes(const QByteArray& aBytes);
// Windows-1252, with the five unassigned bytes kept as the C1 controls of the same value.
QString DecodeWindows1252(const QByteArray& aBytes);
bool IsValidUtf8(const QByteArray& aBytes);
// No byte above 0x7F.
bool IsAscii(const QByteArray& aBytes);

}  // namespace vlx::rtl
