/*
 * Converts text between code pages and UTF-16 through ICU, picks code pages for charsets and
 * locales, recognises Unicode text in streams and steps through UTF-16 strings by character.
 * Conversions ask a per-thread cache for a converter; if the wanted page fails they try the system
 * ANSI page and in the end give question marks, so they return text instead of an error. The
 * system code pages and platform flags are process-wide values that other code has to set before
 * results depend on them.
 */
#include "document/model/zvcodepages.h"

#include <unicode/ucnv.h>
#include <QChar>
#include <QFile>

#include <memory>
#include <vector>

#include "document/model/zvtypes.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/log_categories.h"
#include "platform/rtl/streams.h"

namespace vlx::model {

namespace {

// Read and written without a lock, so set both globals before other threads start converting.
TZVSystemCodePages gSystemCodePages;
TZVPlatformFlags gPlatformFlags;

struct TConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// An ICU converter for a Windows code page number, or none when ICU has no table for it.
TConverter OpenConverter(TZVCodePage aCodePage) {
  const QByteArray number = QByteArray::number(aCodePage);
  for (const char* prefix : {"windows-", "cp", "ibm-"}) {
    // Fresh for each name, because ICU functions return at once when they are handed an error code
    // that already reports a failure.
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open((QByteArray(prefix) + number).constData(), &error);
    // U_SUCCESS also accepts ICU's warnings, such as an ambiguous alias. The first name that opens
    // wins, so 1252 is tried as "windows-1252" before "cp1252".
    if (U_SUCCESS(error) && converter) return TConverter(converter);
  }
  return {};
}

// The converters of this thread by code page (opening one costs more than most conversions).
UConverter* Converter(TZVCodePage aCodePage) {
  // Resolving first lets 0 share an entry with the real number behind it, and a later
  // SetSystemCodePages takes effect at once instead of meeting a stale entry.
  aCodePage = ResolveCodePage(aCodePage);
  if (aCodePage == 0) return nullptr;
  struct TCached {
    TZVCodePage CodePage;
    TConverter Converter;
  };
  // One list per thread, because an ICU converter carries state and must not be used by two
  // threads at once. The list owns the converters: use the returned pointer straight away, as a
  // later call may drop its entry.
  thread_local std::vector<TCached> cache;
  for (TCached& entry : cache)
    if (entry.CodePage == aCodePage) {
      // Clears what an earlier conversion may have left behind, such as half of a multi-byte
      // character. An entry can also be empty: a failed opening is remembered so that ICU is not
      // searched again.
      if (entry.Converter) ucnv_reset(entry.Converter.get());
      return entry.Converter.get();
    }
  // At 16 entries the one opened first goes, even if it was used a moment ago.
  if (cache.size() >= 16) cache.erase(cache.begin());
  cache.push_back(TCached{aCodePage, OpenConverter(aCodePage)});
  return cache.back().Converter.get();
}

bool TryToUnicode(TZVCodePage aCodePage, const QByteArray& s, QString& aResult) {
  UConverter* converter = Converter(aCodePage);
  if (!converter) return false;
  UErrorCode error = U_ZERO_ERROR;
  // Two UTF-16 units per byte and two spare: 3 bytes get room for 8 units. If that were too small,
  // ICU would report a failure and the caller would go on to its fallback.
  std::vector<UChar> buffer(static_cast<size_t>(s.size()) * 2 + 2);
  int32_t n = ucnv_toUChars(converter, buffer.data(), static_cast<int32_t>(buffer.size()), s.constData(),
                            static_cast<int32_t>(s.size()), &error);
  // Concerns the call as a whole. Bytes that have no character do not end up here; by default ICU
  // puts U+FFFD in their place and carries on.
  if (U_FAILURE(error)) return false;
  aResult = QString(reinterpret_cast<const QChar*>(buffer.data()), n);
  return true;
}

bool TryFromUnicode(TZVCodePage aCodePage, const QString& s, QByteArray& aResult) {
  UConverter* converter = Converter(aCodePage);
  if (!converter) return false;
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setSubstChars(converter, "?", 1, &error);
  // A converter may refuse a one-byte substitute. The error is dropped so that the conversion
  // still runs, with that converter's own substitute.
  error = U_ZERO_ERROR;
  // The ICU macro adds ten characters of reserve: 5 characters of at most 2 bytes give (5 + 10) *
  // 2 = 30. The extra byte below is for the closing zero, which n does not count.
  const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(s.size(), ucnv_getMaxCharSize(converter));
  QByteArray buffer(capacity + 1, '\0');
  int32_t n = ucnv_fromUChars(converter, buffer.data(), capacity + 1, reinterpret_cast<const UChar*>(s.utf16()),
                              static_cast<int32_t>(s.size()), &error);
  if (U_FAILURE(error)) return false;
  buffer.truncate(n);
  aResult = buffer;
  return true;
}

}  // namespace

const TZVSystemCodePages& SystemCodePages() { return gSystemCodePages; }
void SetSystemCodePages(const TZVSystemCodePages& aValue) { gSystemCodePages = aValue; }
TZVCodePage SystemAnsiCodePage() { return gSystemCodePages.Ansi; }

// The numbers 0, 1 and 2 stand for the current system pages. The result can still be 0 when no
// ANSI page is set, and Converter then gives none.
TZVCodePage ResolveCodePage(TZVCodePage aCodePage) {
  switch (aCodePage) {
    case 0: return gSystemCodePages.Ansi;
    case 1: return gSystemCodePages.Oem;
    case 2: return gSystemCodePages.Mac;
    default: return aCodePage;
  }
}

// 0 means that there is no converter for this page, so IsMultiByteSystemCodePage answers false in
// that case.
int MaxCharSizeOfCodePage(TZVCodePage aCodePage) {
  UConverter* converter = Converter(aCodePage);
  return converter ? ucnv_getMaxCharSize(converter) : 0;
}

bool IsMultiByteSystemCodePage() { return MaxCharSizeOfCodePage(0) > 1; }

// The result may be one of the symbolic numbers 0, 1 or 2, so compare it with a real page number
// only after ResolveCodePage.
TZVCodePage CodePageOfCharset(TFontCharset aCharset) {
  switch (aCharset) {
    case 0: return 1252;
    case 1: return 0;
    // A multi-byte system page could join two bytes into one character; 1252 keeps one character
    // per byte.
    case 2: return IsMultiByteSystemCodePage() ? 1252 : 0;
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 1252;
    case 255: return 1;
    default: return 0;
  }
}

// Has two answers without a particular language: 0 for the charsets listed with it and 1024 for
// those not listed.
unsigned LanguageOfCharset(TFontCharset aCharset) {
  switch (aCharset) {
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    default: return 1024;
  }
}

TZVCodePage CodePageOfLocale(unsigned aLCID) {
  // The low ten bits are the primary language and the next six its variant. 2052 is 0x0804:
  // primary 0x04, variant 2, which gives 936; 1028 is 0x0404 with variant 1 and gives 950.
  const unsigned primary = aLCID & 0x3FF;
  const unsigned sub = (aLCID >> 10) & 0x3F;
  switch (primary) {
    case 0x11: return 932;                                 // Japanese
    case 0x04: return (sub == 2 || sub == 4) ? 936 : 950;  // Chinese: PRC and Singapore simplified
    case 0x12: return 949;                                 // Korean
    case 0x1E: return 874;                                 // Thai
    case 0x05:
    case 0x15:
    case 0x0E:
    case 0x1B:
    case 0x24:
    case 0x18:
    case 0x1C: return 1250;                                  // Central European
    case 0x1A: return (sub == 3 || sub == 7) ? 1251 : 1250;  // Serbian Cyrillic / Croatian, Latin
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x02:
    case 0x2F:
    case 0x3F:
    case 0x40:
    case 0x44:
    case 0x50: return 1251;  // Cyrillic
    case 0x08: return 1253;  // Greek
    case 0x1F: return 1254;  // Turkish
    case 0x2C:
    case 0x43: return sub == 2 ? 1251 : 1254;  // Azeri, Uzbek
    case 0x0D: return 1255;                    // Hebrew
    case 0x01:
    case 0x29:
    case 0x20: return 1256;  // Arabic, Farsi, Urdu
    case 0x25:
    case 0x26:
    case 0x27: return 1257;  // Baltic
    case 0x2A: return 1258;  // Vietnamese
    case 0x09:
    case 0x07:
    case 0x0C:
    case 0x0A:
    case 0x10:
    case 0x13:
    case 0x14:
    case 0x1D:
    case 0x06:
    case 0x0B:
    case 0x0F:
    case 0x16:
    case 0x2D:
    case 0x03:
    case 0x36:
    case 0x38:
    case 0x3E:
    case 0x41: return 1252;  // Western
    // An unlisted language follows the system page, so this result depends on SetSystemCodePages.
    default: return SystemAnsiCodePage();
  }
}

QString AnsiToUnicodeCP(TZVCodePage aCodePage, const QByteArray& s) {
  if (s.isEmpty()) return {};
  QString result;
  if (TryToUnicode(aCodePage, s, result)) return result;
  // Page 0 is not tried twice. This second attempt helps when ICU has no converter for the wanted
  // page.
  if (aCodePage != 0 && TryToUnicode(0, s, result)) return result;
  return QString(s.size(), u'?');
}

QByteArray UnicodeToAnsiCP(TZVCodePage aCodePage, const QString& s) {
  if (s.isEmpty()) return {};
  QByteArray result;
  if (TryFromUnicode(aCodePage, s, result)) return result;
  if (aCodePage != 0 && TryFromUnicode(0, s, result)) return result;
  // One question mark per UTF-16 unit, so a character stored as a surrogate pair gives two.
  return QByteArray(s.size(), '?');
}

QString Utf8OrAnsiToUnicode(const QByteArray& s, bool aIsUtf8) {
  return aIsUtf8 ? QString::fromUtf8(s) : AnsiToUnicodeCP(0, s);
}

QByteArray UnicodeToUtf8OrAnsi(const QString& s, bool aAsUtf8) { return aAsUtf8 ? s.toUtf8() : UnicodeToAnsiCP(0, s); }

QString Utf8ToUnicodeW(const QByteArray& s) { return QString::fromUtf8(s); }

// Reads the bytes as UTF-16 with the low byte first: 41 00 becomes 0x0041. An odd count throws
// before anything is built. A byte order mark stays in the text; SkipUnicodeBOM takes it off.
QString RawBytesToUnicode(const QByteArray& aBytes) {
  if (aBytes.size() % 2 != 0) throw EZediVeruError(QStringLiteral("Can't perform Unicode operation"));
  QString result(aBytes.size() / 2, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  const auto* in = reinterpret_cast<const unsigned char*>(aBytes.constData());
  // Putting the value together by shifting gives the same result on hosts of either byte order.
  for (qsizetype i = 0; i < result.size(); ++i) out[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
  return result;
}

QByteArray UnicodeToRawBytes(const QString& s) {
  QByteArray result(s.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s.at(i).unicode();
    result[2 * i] = static_cast<char>(u & 0xFF);
    result[2 * i + 1] = static_cast<char>(u >> 8);
  }
  return result;
}

QString SymbolBytesToPUA(const QByteArray& aBytes) {
  QString result(aBytes.size(), Qt::Uninitialized);
  // The cast to unsigned char matters from 0x80 on: B7 has to give 0xF0B7, while a signed char
  // would be subtracted from 0xF000.
  for (qsizetype i = 0; i < aBytes.size(); ++i)
    result[i] = QChar(static_cast<char16_t>(0xF000 + static_cast<unsigned char>(aBytes[i])));
  return result;
}

// Works in place on zero-terminated text and returns a pointer into the same buffer. The mark
// itself stays 0xFFFE after the swap, so a second call with the same s would swap the text back.
char16_t* SkipUnicodeBOM(char16_t* s) {
  if (!s) return s;
  if (*s == 0xFEFF) return s + 1;
  if (*s == 0xFFFE) {
    for (char16_t* p = s + 1; *p; ++p) *p = static_cast<char16_t>((*p >> 8) | (*p << 8));
    return s + 1;
  }
  return s;
}

QString SkipUnicodeBOM(const QString& s) {
  if (s.isEmpty()) return s;
  if (s.at(0).unicode() == 0xFEFF) return s.mid(1);
  if (s.at(0).unicode() == 0xFFFE) {
    QString result = s.mid(1);
    // Swaps the two bytes, so 0x4100 becomes 0x0041. The length is known here, so a zero unit
    // inside the text does not end the loop as it does in the pointer version.
    for (QChar& c : result) c = QChar(static_cast<char16_t>((c.unicode() >> 8) | (c.unicode() << 8)));
    return result;
  }
  return s;
}

QString ReadUnicodeStreamRest(vlx::rtl::TStream& aStream) {
  // Checked before reading, so on an odd rest the stream stays where it was.
  if (aStream.Remaining() % 2 != 0) throw EZediVeruError(QStringLiteral("Can't perform Unicode operation"));
  return RawBytesToUnicode(aStream.ReadRest());
}

void WriteUnicodeStreamAsAnsi(vlx::rtl::TStream& aSource, vlx::rtl::TStream& aDest, TZVCodePage aCodePage) {
  // The source is read and converted completely before the first write, so an odd length throws
  // with aDest untouched.
  aDest.WriteBytes(UnicodeToAnsiCP(aCodePage, ReadUnicodeStreamRest(aSource)));
}

TZVUnicodeTestResult TextStreamIsUnicode(vlx::rtl::TStream& aStream) {
  std::int64_t oldPosition = 0;
  try {
    oldPosition = aStream.Position();
    const std::int64_t size = aStream.Size();
    // This return and the next happen before the stream is moved, so there is no position to
    // restore.
    if (size == 0) return TZVUnicodeTestResult::zvutrEmpty;
    if (size % 2 != 0) return TZVUnicodeTestResult::zvutrNotUnicode;
    aStream.SetPosition(0);
    unsigned char mark[2];
    aStream.ReadBuffer(mark, 2);
    TZVUnicodeTestResult result = TZVUnicodeTestResult::zvutrNoUnicodeSign;
    if ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF)) {
      result = TZVUnicodeTestResult::zvutrUnicode;
    } else {
      // Without a mark a zero byte decides, looked for in up to 500 bytes after the first two.
      // "Hi" as 48 00 69 00 is found by its last byte. UTF-16 text without such a byte comes out
      // as zvutrNoUnicodeSign, so that answer is no proof of ANSI text.
      char probe[500];
      const std::int64_t more = std::min<std::int64_t>(500, size - 2);
      aStream.ReadBuffer(probe, more);
      for (std::int64_t i = 0; i < more; ++i)
        if (probe[i] == 0) result = TZVUnicodeTestResult::zvutrUnicode;
    }
    aStream.SetPosition(oldPosition);
    return result;
  } catch (...) {
    // Restoring may fail as well, for instance when the stream is what broke. That second failure
    // is just logged, and the caller still gets zvutrReadError.
    try {
      aStream.SetPosition(oldPosition);
    } catch (...) {
      rtl::WarnCurrentException(rtl::lcDocument(), "TextStreamIsUnicode");
    }
    return TZVUnicodeTestResult::zvutrReadError;
  }
}

TZVUnicodeTestResult TextFileIsUnicode(const QString& aFileName) {
  try {
    vlx::rtl::TFileStream stream(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    return TextStreamIsUnicode(stream);
  } catch (const rtl::EAssertionFailed&) {
    // A failed assertion is passed on, so that it is not mistaken for an unreadable file.
    throw;
  } catch (...) {
    return TZVUnicodeTestResult::zvutrReadError;
  }
}

TZVUnicodeTestResult TextStringIsUnicode(const QByteArray& aBytes) {
  // The whole length is tested here, because after the cut to 500 bytes an odd size would look
  // even.
  if (aBytes.size() % 2 != 0) return TZVUnicodeTestResult::zvutrNotUnicode;
  vlx::rtl::TBytesStream stream(aBytes.left(500));
  return TextStreamIsUnicode(stream);
}

bool StreamHasUtf8BOM(vlx::rtl::TStream& aStream) {
  try {
    const std::int64_t oldPosition = aStream.Position();
    // Too short for the three mark bytes; answered before the position is changed.
    if (aStream.Size() < 3) return false;
    aStream.SetPosition(0);
    unsigned char mark[3];
    aStream.ReadBuffer(mark, 3);
    aStream.SetPosition(oldPosition);
    return mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF;
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return false;
  }
}

bool FileHasUtf8BOM(const QString& aFileName) {
  try {
    vlx::rtl::TFileStream stream(aFileName, vlx::rtl::TFileStream::TMode::fmOpenRead);
    return StreamHasUtf8BOM(stream);
  } catch (const rtl::EAssertionFailed&) {
    throw;
  } catch (...) {
    return false;
  }
}

QString CodePointToUnicode(std::uint32_t aCodePoint) {
  if (aCodePoint <= 0xFFFF) return QString(QChar(static_cast<char16_t>(aCodePoint)));
  if (aCodePoint > 0x10FFFF) return QStringLiteral("?");
  // Example: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D; the low ten bits
  // 0x200 give 0xDE00. The low half needs no subtraction, as 0x10000 has no bits there.
  const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((aCodePoint - 0x10000) >> 10)),
                            static_cast<char16_t>(0xDC00 + (aCodePoint & 0x3FF))};
  return QString(reinterpret_cast<const QChar*>(pair), 2);
}

std::uint32_t SurrogatesToCodePoint(char16_t aHigh, char16_t aLow) {
  // 0 is free to mean "no pair", since a real pair gives at least 0x10000.
  if (!IsHighSurrogate(aHigh) || !IsLowSurrogate(aLow)) return 0;
  return ((static_cast<std::uint32_t>(aHigh & 0x3FF) << 10) + (aLow & 0x3FF)) + 0x10000;
}

namespace {
bool IsCombining(char16_t c) {
  const QChar ch(c);
  return ch.category() == QChar::Mark_NonSpacing || ch.category() == QChar::Mark_SpacingCombining ||
         ch.category() == QChar::Mark_Enclosing;
}
}  // namespace

const char16_t* NextCharPtr(const char16_t* p) {
  if (!p || *p == 0) return p;
  // Reading p[1] is allowed because p[0] is not the terminator, so at worst p[1] is.
  if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) return p + 2;
  const char16_t* result = p + 1;
  // With NTFamily set, "e" followed by U+0301 is one step of two units; without it the accent is a
  // step of its own.
  if (gPlatformFlags.NTFamily)
    while (*result && IsCombining(*result)) ++result;
  // Combining marks are never surrogates, so a step cannot end inside a pair; a lone surrogate
  // counts as one character.
  return result;
}

const char16_t* PrevCharPtr(const char16_t* aStart, const char16_t* p) {
  if (!p || p <= aStart) return p;
  // Only a low surrogate that follows a high one belongs to a pair; a lone one is a character.
  auto inPair = [aStart](const char16_t* q) { return q > aStart && IsLowSurrogate(*q) && IsHighSurrogate(q[-1]); };
  // If p stands between the halves of a pair, it first moves to the start of that pair, so the
  // step leads to the character before it and not into its middle.
  if (inPair(p)) --p;
  if (p <= aStart) return aStart;
  const char16_t* result = p - 1;
  if (gPlatformFlags.NTFamily)
    while (result > aStart && IsCombining(*result)) --result;
  // Comes after the marks have been skipped, because the character that carries them can itself be
  // a pair; the result then has to be its high half.
  if (inPair(result)) --result;
  return result;
}

const TZVPlatformFlags& PlatformFlags() { return gPlatformFlags; }
void SetPlatformFlags(const TZVPlatformFlags& aValue) { gPlatformFlags = aValue; }

}  // namespace vlx::model
