// Text in the symbol fonts Symbol, Wingdings, Wingdings 2, Wingdings 3 and Webdings: to standard
// Unicode and to plain-text substitutes. Symbol-font text is stored either as private-use units
// U+F000..U+F0FF (the byte is the low byte) or as ordinary characters of the ANSI code page.
#pragma once

#include <QByteArray>
#include <QString>

namespace vlx::model {

enum class TZVSymbolFontKind { sfkSymbol = 0, sfkWingdings = 1, sfkWingdings2 = 2, sfkWingdings3 = 3, sfkWebdings = 4 };

bool GetSymbolFontKind(const QString& aFontName, TZVSymbolFontKind& aKind);
QByteArray SymbolTextToBytes(const QString& aText);
QString SymbolTextToPUA(const QString& aText);
// "?" for bytes outside 32..255 and for unmapped bytes.
QString SymbolCharToUnicode(int aByte, TZVSymbolFontKind aKind);
QString SymbolBytesToUnicode(const QByteArray& aBytes, TZVSymbolFontKind aKind);
QString SymbolFontTextToUnicode(const QString& aText, TZVSymbolFontKind aKind);
QString SymbolTextToPlainText(const QString& aText);
QString WingdingsTextToPlainText(const QString& aText);
QString ConvertSymbolFontText(const QString& aText, bool aPlain, const QString& aFontName);

}  // namespace vlx::model
