// Decoding of HTML character references, shared by the HTML helpers (internal to generation).
#pragma once

#include <QString>
#include <QStringView>

namespace vlx::generation {

// When aText[aPos] starts a complete reference ("&name;", "&#123;", "&#x7B;") naming a character,
// appends its text to aOut and returns the number of characters it spans; otherwise returns 0
// and appends nothing.
qsizetype DecodeCharacterReference(QStringView aText, qsizetype aPos, QString& aOut);
// The value of a hexadecimal digit, or -1.
int HexDigit(QChar c);
// Every complete reference decoded; the others stay as written.
QString DecodeCharacterReferences(QStringView aText);

}  // namespace vlx::generation
