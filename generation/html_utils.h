// HTML, JavaScript, colour and URL helpers of the generators and the template scripts. Plain
// functions without state; every text is Unicode. The first group is part of the script API under
// the same names.
#pragma once

#include <QString>

#include "document/model/zvtypes.h"

namespace vlx::data {
class TVlxDataSession;
}

namespace vlx::generation {

using vlx::model::TColor;

// Script API -----------------------------------------------------------------------------------

// Double quote, ampersand, less-than and greater-than, the Latin-1 letters and signs from U+00A1
// (except U+00AC and U+00B6), euro and trade mark as named references; 23 Central European
// letters as decimal references; everything else unchanged, also in a run that forces the output
// into a Central European code page (the writer encodes the letters themselves).
QString HTMLEncode(const QString& AStr);
// Named ("&amp;"), decimal ("&#233;") and hexadecimal ("&#xE9;") character references decoded;
// a reference that is unknown, unterminated or names no character stays as written.
QString HTMLDecode(const QString& AStr);
// Double quote, ampersand, apostrophe, less-than and greater-than as "&quot;", "&amp;", "&#39;",
// "&lt;", "&gt;"; nothing else changes.
QString HTMLEscape(const QString& S);
// The plain text of an HTML fragment: markup dropped, white space folded, line breaks for br and
// paragraph breaks for block tags (lines end with CR LF). Script and style content is dropped.
QString HTMLToText(const QString& HtmlInput);
// Like JavaScript's escape: letters, digits and "/" stay; other characters below U+0080 become
// "%XX", the others "%uXXXX" (UTF-16 units, upper-case hexadecimal).
QString JSEncode(const QString& S);
// A backslash before each double quote and apostrophe (backslashes are not doubled).
QString JSEscapeQuote(const QString& S);
// Six hexadecimal digits red, green, blue, with an optional leading "#"; 0 when they do not parse.
TColor HexToTColor(const QString& sColor);
// Six upper-case hexadecimal digits red, green, blue; system colours are resolved first.
QString TColorToHex(TColor Color);
// The same for the decimal (or "$" hexadecimal) text of a colour number; 0 when it is no number.
QString TColorToHex(const QString& Color);

// Used by the HTML export and other parts ------------------------------------------------------

// Each double quote as "&#34;".
QString HTMLEscapeDoubleQuotes(const QString& S);
// Percent-decoding: runs of "%XX" as UTF-8, "+" as a space; a "%" not followed by two hexadecimal
// digits stays as written.
QString URLDecode(const QString& S);
// UTF-8 bytes; bytes 0 to 32 and 127 to 255 and the characters " % < > \ ^ ` { | } as "%XX".
QString URLEncode(const QString& S);
// As URLDecode (the document formats' decoder), but escaped CR and LF stay encoded.
QString URLPercentDecode(const QString& S);
// URLPercentDecode until the text no longer changes.
QString URLDecodeRepeated(const QString& S);
// The part before the first "#" (all of it without one).
QString URLRemoveAnchor(const QString& S);
// With a "#": spaces up to it become "%20" and "%20" after it becomes a space; without one every
// space becomes "%20".
QString FixChmLinkSpaces(const QString& S);
// The tag's code with the quoted value of its first "href=" replaced; unchanged when there is no
// quoted, closed value.
QString ReplaceHrefValue(const QString& aTagCode, const QString& aNewValue);
// During a run of the session's generator that forces the output into a Central European project
// charset (238), the letters of code page 1250 are replaced by the characters of their bytes;
// otherwise unchanged. HTMLEncode does not apply it.
QString FixCentralEuropeanChars(data::TVlxDataSession& aSession, const QString& S);

// The characters of a text that a Windows code page cannot hold (written as "?" in it), each once,
// in the order met; empty when the code page holds them all.
QString CharactersNotInCodePage(const QString& aText, int aCodePage);
// The text with each character that the code page cannot hold as a decimal character reference
// ("&#1046;", one for a character outside the Basic Multilingual Plane), so that HTML written in
// that code page keeps it.
QString ReferencesForCharactersNotInCodePage(const QString& aText, int aCodePage);

}  // namespace vlx::generation
