// The HTML of a piece of text in a given font: symbol fonts ("Symbol", "Wingdings", "Wingdings 2",
// "Wingdings 3", "Webdings") mapped to standard Unicode or to entities, other fonts escaped in the
// page's encoding. HtmlItemTextForFont is the one entry point the writers use.
//
// Results are 8-bit text: UTF-8 with aUTF8, else ASCII with entities and numeric character
// references. Spaces (aSpaces): a run of spaces alternates "&nbsp;" and a plain space so browsers
// keep them; with aNextFromSpace (the next item of the line starts with a space) a final space is
// "&nbsp;".
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvsymbolfonts.h"

namespace vlx::formats {

// The entry of a "Symbol" font byte 32..254 for code-page pages: empty, one character, an HTML 4.01
// entity name or "#" and a decimal code point. Made once from the model's symbol mapping; bytes
// outside the range give an empty entry.
QByteArray SymbolEntity(int aByte);
// The HTML 4.01 entity name of a code point; empty when HTML 4.01 names none.
QByteArray Html401EntityName(char32_t aCodePoint);

// Bytes of "Symbol" text. UTF-8: mapped to Unicode and escaped; code page: the symbol entity table.
QByteArray HtmlEscapeSymbolBytes(const QByteArray& aBytes, bool aUTF8, bool aNextFromSpace, bool aSpaces);
// Bytes of text in the symbol font aKind (Wingdings, Wingdings 2, Wingdings 3, Webdings): code
// points above 127 as numeric character references in code-page mode.
QByteArray HtmlEscapeSymbolFontBytes(const QByteArray& aBytes, vlx::model::TZVSymbolFontKind aKind, bool aUTF8,
                                     bool aNextFromSpace, bool aSpaces);
// Unicode text stored in "Symbol" (private-use units or code-page characters).
QByteArray HtmlSymbolTextToHtml(const QString& aText, bool aUTF8, bool aNextFromSpace, bool aSpaces);
QByteArray HtmlSymbolFontTextToHtml(const QString& aText, vlx::model::TZVSymbolFontKind aKind, bool aUTF8,
                                    bool aNextFromSpace, bool aSpaces);

// aHTMLCode (the text style holds HTML code) writes the text untouched, for other than symbol
// fonts only.
QByteArray HtmlItemTextForFont(const QString& aText, bool aHTMLCode, bool aNextFromSpace, bool aSpaces, bool aQuotes,
                               bool aUTF8, const QString& aFontName);

}  // namespace vlx::formats
