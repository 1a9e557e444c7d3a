// HTML and CSS writing helpers shared by the HTML writer, the style sheet's CSS and the items' HTML
// forms: text escaping in the writer's encodings, and the HTML and CSS forms of colours, font names,
// font sizes, character sets and reading order.
//
// Results are 8-bit text (UTF-8 or code-page bytes) unless the name ends in W or the comment says
// Unicode. Colours are TColor values; system colours resolve through the model's fixed table.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "document/model/zvstyletypes.h"

namespace vlx::formats {

using vlx::model::TColor;

// 8-bit text: "&", ">", "<" to entities (unless aRaw); with aSpaces each pair of spaces to
// "&nbsp; " and, with aLastSpaceNbsp, a final space to "&nbsp;"; control characters other than TAB
// to "?".
QByteArray HtmlEscapeTextA(const QByteArray& s, bool aRaw, bool aLastSpaceNbsp, bool aSpaces);
// Unicode text for a double-quoted attribute value.
QString HtmlEscapeAttrW(const QString& s);
// Unicode text as UTF-8 with entities; aHTMLCode returns the text untouched. Spaces: a leading
// space, every second space of a run and (with aNextFromSpace) a final space become "&nbsp;".
QByteArray HtmlEscapeTextUTF8(const QString& s, bool aHTMLCode, bool aNextFromSpace, bool aQuotes, bool aSpaces);
// Unicode text as ASCII with numeric character references (the same entities and spaces).
QByteArray HtmlEscapeTextCP(const QString& s, bool aHTMLCode, bool aNextFromSpace, bool aQuotes, bool aSpaces);
// One character below 128 (or U+00A0) of HtmlEscapeTextCP; aPrevPlainSpace carries the space rule.
QByteArray HtmlEscapeCharCP(QChar aChar, bool& aPrevPlainSpace, bool aHTMLCode, bool aQuotes, bool aSpaces,
                            bool aLastAndNextFromSpace);
// The entity of a double quote, ampersand, apostrophe, less-than, greater-than or U+00A0; else empty.
QByteArray HtmlCharEntity(QChar aChar);

// "#rrggbb" (lower case); clWindowText is black; clNone gives an empty text.
QByteArray HtmlColorStrA(TColor aColor, bool aQuoted = false);
QString HtmlColorStrW(TColor aColor, bool aQuoted = false);
// "transparent" for clNone, else HtmlColorStrA.
QByteArray CssColorOrTransparent(TColor aColor);
// Opacity in 1/100000: exactly 100000 gives CssColorOrTransparent, anything else CssRgbaColor.
QByteArray CssColorWithOpacity(TColor aColor, std::int32_t aOpacity);
// "rgba(r,g,b,a)"; clNone empty.
QByteArray CssRgbaColor(TColor aColor, std::int32_t aOpacity);
// A number rounded to hundredths (halves to even), written with up to two decimals and a trailing
// zero of the hundredths dropped: 0.5, 0.25, 0.05, 1, 12.5, -1.25.
QByteArray CssNumberText(double aValue);
// The alpha value of rgba(): CssNumberText.
QByteArray CssAlphaText(double aValue);
// Six upper-case hexadecimal digits RRGGBB; "auto" for clWindowText and clNone when allowed.
QByteArray OoxmlColorStr(TColor aColor, bool aAllowAuto);
// The generic family list of a known font (compared case-insensitively), else the name in
// apostrophes (Unicode).
QString CssFontFamilyValue(const QString& aFontName);
// The HTML font size 1..7 of a size in points.
int HtmlFontSizeFromPoints(int aPoints);
// The charset label of a Windows character set; empty for unknown values.
QByteArray HtmlCharsetName(int aCharset);
// "ltr", "rtl", or "inherit" for an unspecified reading order.
QByteArray CssDirectionValue(vlx::model::TZVBiDiMode aBiDiMode);

// The address of an item's own picture file from the page's folder (with or without a final
// separator): a relative file name, or any without a folder, as it is; an absolute one made
// relative to the folder.
QString ItemImageURL(const QString& aFolder, const QString& aFileName);

}  // namespace vlx::formats
