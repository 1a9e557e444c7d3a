// Decoding of HTML character references ("&name;", "&#123;", "&#x7B;"): the one table of named
// references, for the HTML helpers of the formats and of the generators.
#pragma once

#include <QString>
#include <QStringView>

namespace vlx::formats {

// When aText[aPos] starts a complete reference ("&name;", "&#123;", "&#x7B;") naming a character,
// appends its text to aOut and returns the number of characters it spans; otherwise returns 0
// and appends nothing.
qsizetype DecodeCharacterReference(QStringView aText, qsizetype aPos, QString& aOut);
// The value of a hexadecimal digit, or -1.
int HexDigit(QChar c);
// Every complete reference decoded; the others stay as written.
QString DecodeCharacterReferences(QStringView aText);

}  // namespace vlx::formats
