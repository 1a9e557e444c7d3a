// RTF text escaping: 8-bit and Unicode text to RTF text (7-bit clean), as the RTF writer, the RTF
// tables and the items' RTF forms write it.
#pragma once

#include <QByteArray>
#include <QString>

#include "document/model/zvcodepages.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

// Unless aRaw or aHexBraces, backslash and braces get a backslash before them (and with
// aEscapeQuotes a double quote gets two); then bytes 0x20..0x7F stay (with aHexBraces backslash and
// braces become \'5c, \'7b, \'7d), 0xA0 becomes "\~" with aNbspAsTilde, every other byte \'hh.
QByteArray RtfEscapeStr(const QByteArray& s, bool aRaw, bool aNbspAsTilde, bool aHexBraces, bool aEscapeQuotes);
// Unicode text as RTF: ASCII escaped as above, the special characters as their control words, every
// other unit as "\u<n> " (unsigned) with, when duplicates are on, its ANSI equivalent in aCodePage
// after it and "\uc" words tracking its byte length; the starting "\uc" value (1 with
// aDuplicateUnicode, else 0) is restored at the end.
void WriteRtfUnicodeText(vlx::rtl::TStream& aStream, const QString& s, vlx::model::TZVCodePage aCodePage,
                         bool aDuplicateUnicode, bool aForceDuplicate, bool aRaw, bool aDoubleBackslashes,
                         bool aHexBraces, bool aEscapeQuotes);
QByteArray MakeRtfStrEx(const QString& s, vlx::model::TZVCodePage aCodePage, bool aDuplicateUnicode,
                        bool aForceDuplicate, bool aRaw, bool aHexBraces);
// Font, style, template and bookmark names: ANSI duplicates always written.
QByteArray MakeRtfStr(const QString& s, vlx::model::TZVCodePage aCodePage, bool aDuplicateUnicode);
// Field instructions: as MakeRtfStr with backslashes doubled twice and quotes escaped.
QByteArray MakeRtfFieldStr(const QString& s, vlx::model::TZVCodePage aCodePage, bool aDuplicateUnicode);
// Every character that is not a letter or digit becomes "_"; at most 43 characters.
QString MakeRtfBookmarkName(const QString& aName);

}  // namespace vlx::formats
