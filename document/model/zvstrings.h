// String, number and path helpers of the document model.
//
// "A" functions work on 8-bit strings (QByteArray) whose code page the caller fixes; "W" functions
// on UTF-16 text (QString). Positions are 1-based and count bytes or UTF-16 units. File names may be
// stored Windows paths ("c:\dir\a.png", "\\server\share") or POSIX paths ("/home/u/a.png"); "/"
// and "\" both separate folders.
#pragma once

#include <QByteArray>
#include <QString>
#include <bitset>
#include <cstdint>

#include "document/model/zvtypes.h"
#include "platform/rtl/format.h"

namespace vlx::model {

// A set of 8-bit characters.
using TZVAnsiCharSet = std::bitset<256>;
TZVAnsiCharSet MakeAnsiCharSet(const char* aChars);

inline qsizetype AnsiLength(const QByteArray& s) { return s.size(); }
QByteArray IntToStrA(std::int64_t aValue);
QString IntToStrW(std::int64_t aValue);
QByteArray IntToHexA(std::int64_t aValue, int aDigits);
QString IntToHexW(std::int64_t aValue, int aDigits);
// Decimal (or "$" hex) parse; bad text raises EConvertError "'<s>' is not a valid integer value".
int StrToIntA(const QByteArray& s);
int StrToIntW(const QString& s);
// Decimal float with "." as the separator, blanks around allowed; bad text raises EConvertError
// "'<s>' is not a valid floating point value".
double StrToFloatA(const QByteArray& s);
double StrToFloatW(const QString& s);

qsizetype PosA(const QByteArray& aSub, const QByteArray& s);
qsizetype PosExA(const QByteArray& aSub, const QByteArray& s, qsizetype aFrom);
qsizetype PosW(const QString& aSub, const QString& s);
qsizetype PosExW(const QString& aSub, const QString& s, qsizetype aFrom);

// 0-terminated UTF-16 helpers; nil text gives nil or 0.
int StrLCompW(const char16_t* a, const char16_t* b, std::size_t aMaxLen);
const char16_t* StrScanW(const char16_t* p, char16_t aChar);
const char16_t* StrLScanW(const char16_t* p, char16_t aChar, std::size_t aMaxLen);
std::size_t StrLenW(const char16_t* p);
const char16_t* StrPosLW(const char16_t* aHay, const char16_t* aNeedle, std::size_t aHayLen, std::size_t aNeedleLen);

QByteArray UnicodeToLowBytesA(const QString& s);
QString LowBytesToUnicodeA(const QByteArray& s);
QString UpperCaseW(const QString& s);
QString LowerCaseW(const QString& s);
// Case conversion of 8-bit text in the system ANSI code page; the byte count never changes.
QByteArray UpperCaseA(const QByteArray& s);
QByteArray LowerCaseA(const QByteArray& s);
// The run time's Format; the 8-bit form carries bytes through unchanged (Latin-1 mapping).
QByteArray FormatA(const QByteArray& aFormat, const vlx::rtl::TVarRecList& aArgs);
QString FormatW(const QString& aFormat, const vlx::rtl::TVarRecList& aArgs);
QByteArray TrimA(const QByteArray& s);
bool WideCharInAnsiSet(char16_t aChar, const TZVAnsiCharSet& aSet);
QByteArray ReplaceAllA(const QByteArray& s, const QByteArray& aOld, const QByteArray& aNew);
QString ReplaceAllW(const QString& s, const QString& aOld, const QString& aNew);
QByteArray ReplaceCharA(const QByteArray& s, char aChar, const QByteArray& aText);
// At aIndex (0-based) a quoted text: answers it with doubled quotes made single and moves aIndex past
// the closing quote (to the end when there is none); elsewhere an empty result, aIndex unchanged.
QByteArray ExtractQuotedA(const QByteArray& s, qsizetype& aIndex, char aQuote);
QByteArray QuoteA(const QByteArray& s, char aQuote);
QString QuoteW(const QString& s, QChar aQuote);
QString AdjustLineBreaksCRLF(const QString& s);
QByteArray AdjustLineBreaksCRLF(const QByteArray& s);
// Locale-aware, case-sensitive comparison (the root collation, the same on every machine).
int CompareStrLocale(const QString& a, const QString& b);
QString StringOfCharW(QChar aChar, qsizetype aCount);
void SwapStringsA(QByteArray& a, QByteArray& b);
constexpr int IntSign(std::int64_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }
bool IsHorizontalFontName(const QString& aName);
template <class T>
void FreeAndNilObj(T*& aObject) {
  T* object = aObject;
  aObject = nullptr;
  delete object;
}

inline void AssignTagW(const QString& aSource, QString& aDest) { aDest = aSource; }
inline bool TagsEqual(const QString& a, const QString& b) { return a == b; }

void AppendWithSeparatorA(QByteArray& s, const QByteArray& aAdd, const QByteArray& aSeparator);
void AppendWithSeparatorW(QString& s, const QString& aAdd, const QString& aSeparator);
void AppendWithSpaceA(QByteArray& s, const QByteArray& aAdd);
void AppendWithSpaceW(QString& s, const QString& aAdd);

QString ReplaceTabsW(const QString& s, int aSpaces);
QByteArray ReplaceTabsA(const QByteArray& s);
QString SanitizeXMLAttrW(const QString& s);
QString SanitizeXMLTextW(const QString& s);
QString EscapeXMLAttrW(const QString& s);
// An attribute value for HTML: "&", ">", "<" as entities, two spaces as "&nbsp; ", quotes as
// "&quot;" and "&apos;", control characters other than TAB and U+FFFE, U+FFFF as "?".
QString EscapeHTMLAttrW(const QString& s);
void ReplaceCharsInSet(QString& s, QChar aChar, const TZVAnsiCharSet& aSet);

// The hint of an item in the attribute form of a format; empty for an empty hint.
QString MakeHintAttribute(TZVSaveFormat aFormat, const QString& aHint);

// Upper-case Roman numerals and bijective base-26 letters; "?" for n <= 0. Roman numerals grow with
// the number (one M per thousand): above RomanNumberLimit the decimal digits stand instead.
inline constexpr std::int64_t RomanNumberLimit = 100000;
QString RomanNumber(std::int64_t n);
QString AlphaNumber(std::int64_t n);

qsizetype LastDelimiterW(const QString& s, const QString& aDelimiters);
QString ExtractFilePathW(const QString& s);
QString ExtractFileNameW(const QString& s);
QString ExtractFileDriveW(const QString& s);
QString ExtractFileExtW(const QString& s);
QString ExtractURLRoot(const QString& s);
QString ExtractURLRootOrDrive(const QString& s);
QString ExtractURLDir(const QString& s);
QString MakeRelativeURL(const QString& aBase, const QString& aTarget);
QString PathToURLSlashes(const QString& s);
// "\\server", "c:..." and POSIX "/..." are absolute.
bool IsAbsolutePath(const QString& s);
bool LooksLikeURL(const QString& s);
bool LooksLikeEmail(const QString& s);
QString DecodeURLPercent(const QString& s, bool aKeepLineBreaks);
QString EncodeURLUnsafe(const QString& s);
QString EncodeURLSpaces(const QString& s);
// "file:" URLs to paths: a drive path keeps Windows form ("FILE:///c:/a.png" is "c:\a.png"),
// any other path is a POSIX path ("file:///home/u/a.png" is "/home/u/a.png"); other text unchanged.
QString FileURLToPath(const QString& s);
// The file a document names for a linked picture, made safe: a relative path, or a "file:" URL,
// that resolves (canonically, links followed) to a regular file inside aBasePath whose extension is
// a picture type. Empty for every other name: an empty base (streams, the clipboard), a path that
// leaves the base ("..", absolute paths and "file:" URLs outside it), network URLs and other schemes.
QString ResolveLinkedPicturePath(const QString& aBasePath, const QString& aLocation);

}  // namespace vlx::model
