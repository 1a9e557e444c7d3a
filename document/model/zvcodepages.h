// Character sets, code pages and UTF-16 helpers of the document model.
//
// Document text is QString (UTF-16); 8-bit text is QByteArray and every conversion names its code
// page. Code page 0 is the system ANSI code page, 1 the OEM and 2 the Macintosh code page; they are
// fixed process-wide values (1252, 437 and 10000 unless the program sets others) so that output is
// the same on every machine. Conversions go through ICU converters; a code page ICU does not know
// falls back to the ANSI code page, and when that fails too every byte (or UTF-16 unit) becomes "?".
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {

using TFontCharset = std::uint8_t;
using TZVCodePage = unsigned;

inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset OEM_CHARSET = 255;

// The fixed system code pages behind 0, 1 and 2. Set once at start-up (tests may change them).
struct TZVSystemCodePages {
  TZVCodePage Ansi = 1252;
  TZVCodePage Oem = 437;
  TZVCodePage Mac = 10000;
};
const TZVSystemCodePages& SystemCodePages();
void SetSystemCodePages(const TZVSystemCodePages& aValue);
TZVCodePage SystemAnsiCodePage();
// 0, 1 and 2 to the code pages they stand for; other values unchanged.
TZVCodePage ResolveCodePage(TZVCodePage aCodePage);
// True when the system ANSI code page has characters of more than one byte.
bool IsMultiByteSystemCodePage();
// Largest byte count of one character in the code page; 0 when the code page is unknown.
int MaxCharSizeOfCodePage(TZVCodePage aCodePage);

// The code page of a text style's font charset (0 for unknown charsets and DEFAULT_CHARSET; symbol
// fonts by the system page). Projects choose their character set from a smaller table with its own
// fallback: CharsetToCodePage in shared/utils/vlx_utils.h.
TZVCodePage CodePageOfCharset(TFontCharset aCharset);
unsigned LanguageOfCharset(TFontCharset aCharset);
constexpr unsigned MakeLangID(unsigned aPrimary, unsigned aSub) { return aPrimary + (aSub << 10); }
constexpr unsigned MakeLCID(unsigned aLangID, unsigned aSort) { return aLangID + (aSort << 16); }
constexpr unsigned LocaleOfPrimaryLanguage(unsigned aPrimary) { return MakeLCID(MakeLangID(aPrimary, 1), 0); }
// The default ANSI code page of a Windows locale identifier (the system ANSI code page for locales
// without one).
TZVCodePage CodePageOfLocale(unsigned aLCID);

QString AnsiToUnicodeCP(TZVCodePage aCodePage, const QByteArray& s);
QByteArray UnicodeToAnsiCP(TZVCodePage aCodePage, const QString& s);
QString Utf8OrAnsiToUnicode(const QByteArray& s, bool aIsUtf8);
QByteArray UnicodeToUtf8OrAnsi(const QString& s, bool aAsUtf8);
QString Utf8ToUnicodeW(const QByteArray& s);
// Text of this build is UTF-16 already: these are copies and the code page is not used.
inline QString UnicodeToNativeCP(const QString& s, TZVCodePage) { return s; }
inline QString NativeToUnicodeCP(const QString& s, TZVCodePage) { return s; }
inline QString UnicodeToNative(const QString& s) { return s; }
inline QString NativeToUnicode(const QString& s) { return s; }

// Little-endian UTF-16 bytes as text; an odd byte count raises EZediVeruError
// "Can't perform Unicode operation".
QString RawBytesToUnicode(const QByteArray& aBytes);
QByteArray UnicodeToRawBytes(const QString& s);
// Each byte b becomes U+F000 + b.
QString SymbolBytesToPUA(const QByteArray& aBytes);

// On a 0-terminated buffer: past U+FEFF; after U+FFFE the rest is byte-swapped in place and the
// mark skipped; otherwise the start.
char16_t* SkipUnicodeBOM(char16_t* s);
// The same on a string: the text after the mark, big-endian text turned around.
QString SkipUnicodeBOM(const QString& s);

// The bytes from the position to the end as UTF-16 text (odd count: EZediVeruError).
QString ReadUnicodeStreamRest(vlx::rtl::TStream& aStream);
// The rest of aSource read as UTF-16, converted to aCodePage and written to aDest.
void WriteUnicodeStreamAsAnsi(vlx::rtl::TStream& aSource, vlx::rtl::TStream& aDest, TZVCodePage aCodePage);

// Outcome of the UTF-16 probes.
enum class TZVUnicodeTestResult { zvutrEmpty, zvutrNotUnicode, zvutrUnicode, zvutrNoUnicodeSign, zvutrReadError };
// From the stream's beginning; the position is restored.
TZVUnicodeTestResult TextStreamIsUnicode(vlx::rtl::TStream& aStream);
TZVUnicodeTestResult TextFileIsUnicode(const QString& aFileName);
TZVUnicodeTestResult TextStringIsUnicode(const QByteArray& aBytes);
bool StreamHasUtf8BOM(vlx::rtl::TStream& aStream);
bool FileHasUtf8BOM(const QString& aFileName);

// Surrogates and character stepping (pointers into 0-terminated UTF-16 text).
QString CodePointToUnicode(std::uint32_t aCodePoint);
std::uint32_t SurrogatesToCodePoint(char16_t aHigh, char16_t aLow);
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsApostrophe(char16_t c) { return c == 0x0027 || c == 0x0092 || c == 0x2019; }
// Past one character: a surrogate pair as a whole, a base character with its combining marks;
// at the terminator the pointer stays.
const char16_t* NextCharPtr(const char16_t* p);
// Back one character, never before aStart.
const char16_t* PrevCharPtr(const char16_t* aStart, const char16_t* p);

// Process-wide values of measuring: this build counts as the NT family, Vista or later.
struct TZVPlatformFlags {
  bool NTFamily = true;
  bool VistaOrLater = true;
  int HighResTextScale = 100;
  int HighResTextPPI = 9600;
};
const TZVPlatformFlags& PlatformFlags();
void SetPlatformFlags(const TZVPlatformFlags& aValue);

}  // namespace vlx::model
