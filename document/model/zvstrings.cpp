/*
 * Provides the string helpers of the document model, mostly in pairs: an A version for byte
 * strings and a W version for UTF-16 text. The pairs share templates where their logic is the
 * same, and byte strings whose characters matter are decoded through code page 0. The Pos
 * functions and LastDelimiterW return 1-based positions with 0 for "not found", and the path
 * functions build on that. The URL functions split a target into root, directory and file name,
 * and MakeRelativeURL joins the parts again. ResolveLinkedPicturePath applies its checks in a
 * fixed order before it touches the file system.
 */
#include "document/model/zvstrings.h"

#include <unicode/ucol.h>
#include <QChar>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cstdlib>
#include <memory>

#include "document/model/zvcodepages.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/safepaths.h"
#include "platform/rtl/strings.h"

namespace vlx::model {

// The cast to unsigned char maps bytes from 128 up to 128..255 instead of a negative index. A null
// pointer gives an empty set, and the zero character can't be a member because it ends the string.
TZVAnsiCharSet MakeAnsiCharSet(const char* aChars) {
  TZVAnsiCharSet result;
  for (const char* p = aChars; p && *p; ++p) result.set(static_cast<unsigned char>(*p));
  return result;
}

QByteArray IntToStrA(std::int64_t aValue) { return QByteArray::number(static_cast<qlonglong>(aValue)); }
QString IntToStrW(std::int64_t aValue) { return vlx::rtl::IntToStr(aValue); }
QByteArray IntToHexA(std::int64_t aValue, int aDigits) { return vlx::rtl::IntToHex(aValue, aDigits).toLatin1(); }
QString IntToHexW(std::int64_t aValue, int aDigits) { return vlx::rtl::IntToHex(aValue, aDigits); }
int StrToIntA(const QByteArray& s) { return vlx::rtl::StrToInt(AnsiToUnicodeCP(0, s)); }
int StrToIntW(const QString& s) { return vlx::rtl::StrToInt(s); }

namespace {

// Checks the whole text against a fixed grammar before converting: optional sign, digits with an
// optional ".", optional exponent. ".5", "5." and " 1e-3 " pass; ".", "1e" and "1,5" fail. Only
// spaces are trimmed, not tabs. aValue is written only on success.
bool TryTextToFloat(const QString& aText, double& aValue) {
  QString s = aText;
  while (!s.isEmpty() && s.front() == u' ') s.remove(0, 1);
  while (!s.isEmpty() && s.back() == u' ') s.chop(1);
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  qsizetype digits = 0;
  while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') ++i, ++digits;
  }
  // Counts digits on both sides of the point, so one side may be empty but not both.
  if (digits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype expDigits = 0;
    while (i < n && s[i].unicode() >= u'0' && s[i].unicode() <= u'9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  // Everything accepted so far is ASCII, so the Latin-1 copy loses nothing. The range isn't
  // checked: "1e999" gives infinity, not a failure.
  const QByteArray latin = s.toLatin1();
  aValue = std::strtod(latin.constData(), nullptr);
  return true;
}

[[noreturn]] void RaiseFloatError(const QString& s) {
  throw vlx::rtl::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

}  // namespace

double StrToFloatA(const QByteArray& s) {
  // Decoded first, so that the error message shows readable text and not raw bytes.
  const QString text = AnsiToUnicodeCP(0, s);
  double value = 0;
  if (!TryTextToFloat(text, value)) RaiseFloatError(text);
  return value;
}

double StrToFloatW(const QString& s) {
  double value = 0;
  if (!TryTextToFloat(s, value)) RaiseFloatError(s);
  return value;
}

qsizetype PosA(const QByteArray& aSub, const QByteArray& s) { return PosExA(aSub, s, 1); }

// aFrom and the result are 1-based. Searching "ab" in "xab" from 2 starts at index 1, finds index
// 1 and returns 2. A failed search gives -1 and so returns 0, the same as an empty aSub, an aFrom
// below 1 or too little text left.
qsizetype PosExA(const QByteArray& aSub, const QByteArray& s, qsizetype aFrom) {
  if (aSub.isEmpty() || aFrom <= 0 || s.size() < aSub.size() + aFrom - 1) return 0;
  const qsizetype index = aSub.size() == 1 ? s.indexOf(aSub[0], aFrom - 1) : s.indexOf(aSub, aFrom - 1);
  return index + 1;
}

qsizetype PosW(const QString& aSub, const QString& s) { return PosExW(aSub, s, 1); }

qsizetype PosExW(const QString& aSub, const QString& s, qsizetype aFrom) {
  if (aSub.isEmpty() || aFrom <= 0 || s.size() < aSub.size() + aFrom - 1) return 0;
  return s.indexOf(aSub, aFrom - 1) + 1;
}

// Compares UTF-16 code units by value, without regard to locale. It stops at the first difference,
// at a common terminator or after aMaxLen units. A null pointer on either side counts as equal.
int StrLCompW(const char16_t* a, const char16_t* b, std::size_t aMaxLen) {
  if (!a || !b) return 0;
  for (std::size_t i = 0; i < aMaxLen; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[i] == 0) return 0;
  }
  return 0;
}

const char16_t* StrScanW(const char16_t* p, char16_t aChar) {
  if (!p) return nullptr;
  for (;; ++p) {
    // Tested before the terminator, so a search for the zero character returns the end of the
    // string instead of null.
    if (*p == aChar) return p;
    if (*p == 0) return nullptr;
  }
}

// A zero does not stop the search, so aMaxLen must not exceed the buffer.
const char16_t* StrLScanW(const char16_t* p, char16_t aChar, std::size_t aMaxLen) {
  if (!p) return nullptr;
  for (std::size_t i = 0; i < aMaxLen; ++i)
    if (p[i] == aChar) return p + i;
  return nullptr;
}

std::size_t StrLenW(const char16_t* p) {
  std::size_t n = 0;
  if (p)
    while (p[n]) ++n;
  return n;
}

const char16_t* StrPosLW(const char16_t* aHay, const char16_t* aNeedle, std::size_t aHayLen, std::size_t aNeedleLen) {
  // Besides the trivial cases this keeps aHayLen - aNeedleLen in the loop below from wrapping
  // around, as both are unsigned.
  if (!aHay || !aNeedle || aHayLen == 0 || aNeedleLen == 0 || aNeedleLen > aHayLen) return nullptr;
  for (std::size_t i = 0; i <= aHayLen - aNeedleLen; ++i) {
    // A match can't begin at a zero character, but the search goes on past it up to aHayLen.
    if (aHay[i] == 0) continue;
    std::size_t j = 0;
    while (j < aNeedleLen && aHay[i + j] == aNeedle[j]) ++j;
    if (j == aNeedleLen) return aHay + i;
  }
  return nullptr;
}

// Keeps the low byte of each code unit, so U+0141 becomes 0x41. LowBytesToUnicodeA restores the
// text only if no character was above U+00FF.
QByteArray UnicodeToLowBytesA(const QString& s) {
  QByteArray result(s.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i) result[i] = static_cast<char>(s[i].unicode() & 0xFF);
  return result;
}

QString LowBytesToUnicodeA(const QByteArray& s) { return QString::fromLatin1(s); }

// Works one QChar at a time, so the length never changes: a "ß" stays as it is instead of becoming
// "SS". When the NTFamily flag is off the text comes back untouched.
QString UpperCaseW(const QString& s) {
  if (!PlatformFlags().NTFamily) return s;
  QString result = s;
  for (QChar& c : result) c = c.toUpper();
  return result;
}

QString LowerCaseW(const QString& s) {
  if (!PlatformFlags().NTFamily) return s;
  QString result = s;
  for (QChar& c : result) c = c.toLower();
  return result;
}

namespace {

// Changes case byte by byte and keeps the length. ASCII letters are shifted by 32; higher bytes
// take a round trip through Unicode, and only in a single-byte code page.
QByteArray ConvertCaseA(const QByteArray& s, bool aUpper) {
  QByteArray result = s;
  const bool singleByte = MaxCharSizeOfCodePage(0) == 1;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(result[i]);
    if (b < 128) {
      if (aUpper && b >= 'a' && b <= 'z') result[i] = static_cast<char>(b - 32);
      if (!aUpper && b >= 'A' && b <= 'Z') result[i] = static_cast<char>(b + 32);
      continue;
    }
    // In a multi-byte code page a high byte may be just part of a character, so it can't be
    // converted alone.
    if (!singleByte) continue;
    const QString text = AnsiToUnicodeCP(0, QByteArray(1, static_cast<char>(b)));
    if (text.size() != 1) continue;
    const QChar converted = aUpper ? text[0].toUpper() : text[0].toLower();
    if (converted == text[0]) continue;
    const QByteArray back = UnicodeToAnsiCP(0, QString(converted));
    // Only a character that exists in the code page replaces the byte.
    if (back.size() == 1 && AnsiToUnicodeCP(0, back) == QString(converted)) result[i] = back[0];
  }
  return result;
}

}  // namespace

QByteArray UpperCaseA(const QByteArray& s) { return ConvertCaseA(s, true); }
QByteArray LowerCaseA(const QByteArray& s) { return ConvertCaseA(s, false); }

// Latin-1 maps bytes one to one to U+0000..U+00FF, so the format bytes survive the trip through
// the Unicode formatter whatever the code page is.
QByteArray FormatA(const QByteArray& aFormat, const vlx::rtl::TVarRecList& aArgs) {
  return vlx::rtl::Format(QString::fromLatin1(aFormat), aArgs).toLatin1();
}

QString FormatW(const QString& aFormat, const vlx::rtl::TVarRecList& aArgs) { return vlx::rtl::Format(aFormat, aArgs); }

// Drops control characters as well as spaces. For a blank string first ends at last + 1, so mid
// gets length 0 and the result is empty.
QByteArray TrimA(const QByteArray& s) {
  qsizetype first = 0, last = s.size() - 1;
  while (first <= last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last >= first && static_cast<unsigned char>(s[last]) <= ' ') --last;
  return s.mid(first, last - first + 1);
}

// Members from 128 up are code page bytes, not Unicode values, so they never match a wide
// character even if the set holds them.
bool WideCharInAnsiSet(char16_t aChar, const TZVAnsiCharSet& aSet) { return aChar < 128 && aSet.test(aChar); }

namespace {

template <class S>
S ReplaceAll(const S& s, const S& aOld, const S& aNew) {
  // An empty aOld would match at every position without moving from forward, and the loop would
  // not end.
  if (aOld.isEmpty()) return s;
  S result;
  qsizetype from = 0;
  for (;;) {
    // The search runs over the source only, so inserted text isn't searched again and replacing
    // "a" by "aa" ends. Matches don't overlap: "aaa" with "aa" replaced by "b" gives "ba".
    const qsizetype at = s.indexOf(aOld, from);
    if (at < 0) break;
    result += s.mid(from, at - from);
    result += aNew;
    from = at + aOld.size();
  }
  result += s.mid(from);
  return result;
}

}  // namespace

QByteArray ReplaceAllA(const QByteArray& s, const QByteArray& aOld, const QByteArray& aNew) {
  return ReplaceAll(s, aOld, aNew);
}

QString ReplaceAllW(const QString& s, const QString& aOld, const QString& aNew) { return ReplaceAll(s, aOld, aNew); }

QByteArray ReplaceCharA(const QByteArray& s, char aChar, const QByteArray& aText) {
  QByteArray result = s;
  // Going backwards keeps the indexes still to be visited valid when aText has another length, and
  // inserted text is not looked at again even if it contains aChar.
  for (qsizetype i = result.size() - 1; i >= 0; --i)
    if (result[i] == aChar) result.replace(i, 1, aText);
  return result;
}

// Reads a quoted string that starts at aIndex, taking a doubled quote as one literal quote, and
// moves aIndex past the closing one. For 'it''s' at index 0 the result is it's and aIndex becomes
// 7. If there is no quote at aIndex, the result is empty and aIndex keeps its value.
QByteArray ExtractQuotedA(const QByteArray& s, qsizetype& aIndex, char aQuote) {
  if (aIndex < 0 || aIndex >= s.size() || s[aIndex] != aQuote) return {};
  QByteArray result;
  qsizetype i = aIndex + 1;
  while (i < s.size()) {
    if (s[i] == aQuote) {
      if (i + 1 < s.size() && s[i + 1] == aQuote) {
        result += aQuote;
        i += 2;
        continue;
      }
      ++i;
      aIndex = i;
      return result;
    }
    result += s[i++];
  }
  // Without a closing quote the rest of the string is the result and aIndex stands at the end.
  aIndex = s.size();
  return result;
}

// The inverse of ExtractQuotedA: quotes inside the text are doubled so that they don't end it.
QByteArray QuoteA(const QByteArray& s, char aQuote) {
  QByteArray result(1, aQuote);
  for (char c : s) {
    result += c;
    if (c == aQuote) result += c;
  }
  result += aQuote;
  return result;
}

QString QuoteW(const QString& s, QChar aQuote) {
  QString result(aQuote);
  for (QChar c : s) {
    result += c;
    if (c == aQuote) result += c;
  }
  result += aQuote;
  return result;
}

namespace {

template <class S, class C>
S AdjustLineBreaks(const S& s) {
  S result;
  result.reserve(s.size() + s.size() / 8);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const C c = s[i];
    if (c == C('\n')) {
      result += C('\r');
      result += C('\n');
    } else if (c == C('\r')) {
      result += C('\r');
      result += C('\n');
      // The LF of a pair is skipped here; otherwise it would yield a second break on the next
      // turn.
      if (i + 1 < s.size() && s[i + 1] == C('\n')) ++i;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

QString AdjustLineBreaksCRLF(const QString& s) { return AdjustLineBreaks<QString, QChar>(s); }
QByteArray AdjustLineBreaksCRLF(const QByteArray& s) { return AdjustLineBreaks<QByteArray, char>(s); }

int CompareStrLocale(const QString& a, const QString& b) {
  struct TCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
  };
  // Each thread opens its collator on first use and closes it when the thread ends, so calls need
  // no lock. If opening fails, the null result is kept and that thread compares with CompareStr
  // from then on.
  thread_local std::unique_ptr<UCollator, TCloser> collator = [] {
    UErrorCode error = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &error);
    if (U_FAILURE(error)) c = nullptr;
    if (c) ucol_setStrength(c, UCOL_TERTIARY);
    return std::unique_ptr<UCollator, TCloser>(c);
  }();
  if (!collator) return vlx::rtl::CompareStr(a, b);
  const UCollationResult r =
      ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(a.utf16()), static_cast<int32_t>(a.size()),
                   reinterpret_cast<const UChar*>(b.utf16()), static_cast<int32_t>(b.size()));
  // Strings that the collator ranks as equal but that differ in their code units still get an
  // order, so 0 means identical here. Sorting then gives the same order each time.
  if (r == UCOL_EQUAL) return vlx::rtl::CompareStr(a, b) < 0 ? -1 : (a == b ? 0 : 1);
  return r == UCOL_LESS ? -1 : 1;
}

QString StringOfCharW(QChar aChar, qsizetype aCount) { return aCount > 0 ? QString(aCount, aChar) : QString(); }

void SwapStringsA(QByteArray& a, QByteArray& b) { a.swap(b); }

// On Windows a leading "@" in a font name marks the variant for vertical text.
bool IsHorizontalFontName(const QString& aName) { return !aName.isEmpty() && aName[0] != u'@'; }

namespace {

template <class S>
void AppendWithSeparator(S& s, const S& aAdd, const S& aSeparator) {
  // An empty part adds no separator, so joining "a", "" and "b" with ", " gives "a, b".
  if (aAdd.isEmpty()) return;
  if (s.isEmpty()) s = aAdd;
  else s += aSeparator + aAdd;
}

}  // namespace

void AppendWithSeparatorA(QByteArray& s, const QByteArray& aAdd, const QByteArray& aSeparator) {
  AppendWithSeparator(s, aAdd, aSeparator);
}
void AppendWithSeparatorW(QString& s, const QString& aAdd, const QString& aSeparator) {
  AppendWithSeparator(s, aAdd, aSeparator);
}
void AppendWithSpaceA(QByteArray& s, const QByteArray& aAdd) { AppendWithSeparatorA(s, aAdd, QByteArray(" ")); }
void AppendWithSpaceW(QString& s, const QString& aAdd) { AppendWithSeparatorW(s, aAdd, QStringLiteral(" ")); }

QString ReplaceTabsW(const QString& s, int aSpaces) {
  // Most texts hold no tab: they are given back shared, not copied.
  if (!s.isEmpty() && !s.contains(u'\t')) return s;
  QString result;
  result.reserve(s.size());
  for (QChar c : s) {
    if (c == u'\t') {
      // With aSpaces at 0 or below the tabs are removed without a substitute.
      if (aSpaces > 0) result += QString(aSpaces, u' ');
    } else {
      result += c;
    }
  }
  return result;
}

// Unlike ReplaceTabsW this keeps the tabs and turns the other control bytes, line breaks included,
// into "?".
QByteArray ReplaceTabsA(const QByteArray& s) {
  QByteArray result = s;
  for (char& c : result)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') c = '?';
  return result;
}

// Replaces characters that XML 1.0 doesn't allow, one for one, so the length stays the same. Line
// breaks are replaced too, which SanitizeXMLTextW keeps.
QString SanitizeXMLAttrW(const QString& s) {
  QString result = s;
  for (QChar& c : result) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x09) || u == 0xFFFE || u == 0xFFFF) c = u'?';
  }
  return result;
}

QString SanitizeXMLTextW(const QString& s) {
  QString result = s;
  for (QChar& c : result) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF) c = u'?';
  }
  return result;
}

QString EscapeXMLAttrW(const QString& s) {
  QString result = s;
  // The ampersand has to come first: after the others it would escape their entities again and
  // turn "&lt;" into "&amp;lt;".
  result.replace(u'&', QStringLiteral("&amp;"));
  result.replace(u'>', QStringLiteral("&gt;"));
  result.replace(u'<', QStringLiteral("&lt;"));
  result.replace(u'"', QStringLiteral("&quot;"));
  result.replace(u'\'', QStringLiteral("&apos;"));
  return SanitizeXMLAttrW(result);
}

QString EscapeHTMLAttrW(const QString& s) {
  QString result;
  result.reserve(s.size() + 16);
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    switch (u) {
      case u'&': result += QStringLiteral("&amp;"); break;
      case u'>': result += QStringLiteral("&gt;"); break;
      case u'<': result += QStringLiteral("&lt;"); break;
      case u'"': result += QStringLiteral("&quot;"); break;
      case u'\'': result += QStringLiteral("&apos;"); break;
      case u' ':
        // HTML collapses runs of spaces, so each pair becomes a non-breaking space and a normal
        // one. Four spaces give "&nbsp; &nbsp; ".
        if (i + 1 < s.size() && s[i + 1] == u' ') {
          result += QStringLiteral("&nbsp; ");
          ++i;
        } else {
          result += u' ';
        }
        break;
      default:
        if ((u < 0x20 && u != 0x09) || u == 0xFFFE || u == 0xFFFF) result += u'?';
        else result += QChar(u);
    }
  }
  return result;
}

void ReplaceCharsInSet(QString& s, QChar aChar, const TZVAnsiCharSet& aSet) {
  for (QChar& c : s)
    if (WideCharInAnsiSet(c.unicode(), aSet)) c = aChar;
}

// Formats the hint as the attribute or field switch of aFormat, without a leading space. Formats
// not listed get the bare hint.
QString MakeHintAttribute(TZVSaveFormat aFormat, const QString& aHint) {
  if (aHint.isEmpty()) return {};
  switch (aFormat) {
    case TZVSaveFormat::zvsfHTML: return QStringLiteral("title=\"") + EscapeHTMLAttrW(aHint) + u'"';
    case TZVSaveFormat::zvsfRTF: {
      QString hint = aHint;
      // The hint stands between double quotes in the switch, so one inside it would end it early;
      // single quotes take their place.
      hint.replace(u'"', u'\'');
      return QStringLiteral("\\o \"") + hint + u'"';
    }
    case TZVSaveFormat::zvsfDocX: return QStringLiteral("w:tooltip=\"") + EscapeXMLAttrW(aHint) + u'"';
    default: return aHint;
  }
}

QString RomanNumber(std::int64_t n) {
  if (n <= 0) return QStringLiteral("?");
  // Numbers above RomanNumberLimit are written in decimal digits.
  return n > RomanNumberLimit ? QString::number(n) : vlx::rtl::RomanNumeral(n);
}

QString AlphaNumber(std::int64_t n) {
  if (n <= 0) return QStringLiteral("?");
  QString result;
  while (n > 0) {
    // There is no digit for zero (A is 1 and Z is 26), so one is subtracted before each division.
    // 28 becomes 27, which gives "B" and leaves 1; that becomes 0 and gives "A", so the result is
    // "AB".
    --n;
    result.prepend(QChar(static_cast<char16_t>(u'A' + n % 26)));
    n /= 26;
  }
  return result;
}

// The 1-based result doubles as a split point: left(result) ends with the delimiter and
// mid(result) is what follows it. With no delimiter found, 0 makes the first part empty and the
// second the whole string.
qsizetype LastDelimiterW(const QString& s, const QString& aDelimiters) {
  for (qsizetype i = s.size() - 1; i >= 0; --i)
    if (aDelimiters.contains(s[i])) return i + 1;
  return 0;
}

namespace {
const QString kPathDelimiters = QStringLiteral("\\/:");
}

// Keeps the trailing delimiter: "C:\a\b.txt" gives "C:\a\", and "C:b.txt" gives "C:".
QString ExtractFilePathW(const QString& s) { return s.left(LastDelimiterW(s, kPathDelimiters)); }
QString ExtractFileNameW(const QString& s) { return s.mid(LastDelimiterW(s, kPathDelimiters)); }

QString ExtractFileDriveW(const QString& s) {
  if (s.size() >= 2 && s[1] == u':') return s.left(2);
  if (s.size() >= 2 && s[0] == u'\\' && s[1] == u'\\') {
    // "\\server\share": up to the separator after the share name.
    qsizetype separators = 0, i = 2;
    // i stops on the second separator, which is left out: "\\server\share\dir" gives
    // "\\server\share". With fewer separators the whole string is taken.
    while (i < s.size() && separators < 2) {
      if (s[i] == u'\\') ++separators;
      if (separators < 2) ++i;
    }
    return s.left(i);
  }
  return {};
}

QString ExtractFileExtW(const QString& s) {
  // The path delimiters are in the set so that a dot in a folder name doesn't count: for "a.b\c"
  // the last delimiter is the backslash and the extension is empty. The result includes the dot.
  const qsizetype at = LastDelimiterW(s, QStringLiteral(".\\/:"));
  if (at > 0 && s[at - 1] == u'.') return s.mid(at - 1);
  return {};
}

QString ExtractURLRoot(const QString& s) {
  QString scheme, rest = s;
  const qsizetype schemeEnd = s.indexOf(QStringLiteral("://"));
  if (schemeEnd >= 0) {
    scheme = s.left(schemeEnd + 3);
    rest = s.mid(schemeEnd + 3);
  }
  qsizetype cut = rest.indexOf(u'/');
  if (cut >= 0) {
    for (QChar other : {QChar(u'\\'), QChar(u'?')}) {
      const qsizetype at = rest.indexOf(other);
      if (at >= 0 && at < cut) cut = at;
    }
    rest.truncate(cut);
  }
  return scheme + rest;
}

QString ExtractURLRootOrDrive(const QString& s) {
  return s.contains(QStringLiteral("://")) ? ExtractURLRoot(s) : ExtractFileDriveW(s);
}

QString ExtractURLDir(const QString& s) {
  const QString rest = s.mid(ExtractURLRootOrDrive(s).size());
  return rest.left(LastDelimiterW(rest, kPathDelimiters));
}

namespace {
QStringList DirectoryNames(const QString& aDir) { return aDir.split(u'/', Qt::SkipEmptyParts); }
}  // namespace

QString MakeRelativeURL(const QString& aBase, const QString& aTarget) {
  const QString baseRoot = ExtractURLRootOrDrive(aBase);
  const QString targetRoot = ExtractURLRootOrDrive(aTarget);
  if (aTarget.contains(u'?') || CompareStrLocale(baseRoot, targetRoot) != 0) return aTarget;
  const QString targetDir = ExtractURLDir(aTarget);
  const QStringList base = DirectoryNames(PathToURLSlashes(ExtractURLDir(aBase)));
  const QStringList target = DirectoryNames(PathToURLSlashes(targetDir));
  // Cut by lengths from the original aTarget, so root and directory must be the unconverted
  // substrings.
  const QString file = aTarget.mid(targetRoot.size() + targetDir.size());
  qsizetype same = 0;
  while (same < base.size() && same < target.size() && CompareStrLocale(base[same], target[same]) == 0) ++same;
  QString result;
  for (qsizetype i = same; i < base.size(); ++i) result += QStringLiteral("../");
  for (qsizetype i = same; i < target.size(); ++i) result += target[i] + u'/';
  return result + file;
}

QString PathToURLSlashes(const QString& s) {
  // Absolute paths keep their backslashes: "a\b" becomes "a/b", but "C:\a" stays. MakeRelativeURL
  // therefore strips the root before calling this.
  if (IsAbsolutePath(s)) return s;
  QString result = s;
  result.replace(u'\\', u'/');
  return result;
}

// Accepts a leading "/", a leading "\\" and anything with a colon as its second character. A
// single leading backslash does not count.
bool IsAbsolutePath(const QString& s) {
  if (!s.isEmpty() && s[0] == u'/') return true;
  return s.size() >= 2 && ((s[0] == u'\\' && s[1] == u'\\') || s[1] == u':');
}

bool LooksLikeURL(const QString& s) {
  const QString lower = s.toLower();
  static const char* const prefixes[] = {"http://", "ftp://",  "file://", "gopher://", "mailto:", "https://",
                                         "news:",   "telnet:", "wais:",   "www.",      "ftp."};
  for (const char* prefix : prefixes) {
    const QLatin1String p(prefix);
    if (lower.size() > p.size() && lower.startsWith(p)) return true;
  }
  return false;
}

// Only a loose test: a dot anywhere after the first "@" is enough, and the part before it isn't
// examined.
bool LooksLikeEmail(const QString& s) {
  const qsizetype at = s.indexOf(u'@');
  return at >= 0 && s.indexOf(u'.', at + 1) >= 0;
}

namespace {
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}
}  // namespace

// Gathers the bytes of successive escapes in run and decodes them together as UTF-8, because one
// character may take several: "%C3%A9" is a single "é". Any literal character ends the run, and
// "+" becomes a space.
QString DecodeURLPercent(const QString& s, bool aKeepLineBreaks) {
  if (s.size() <= 2) return s;
  QString result;
  QByteArray run;
  auto flush = [&] {
    if (!run.isEmpty()) result += QString::fromUtf8(run);
    run.clear();
  };
  qsizetype i = 0;
  // An escape needs two characters after the "%"; the last two characters are never escapes.
  while (i < s.size()) {
    if (i + 2 < s.size() && s[i] == u'%' && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      const char byte = static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      if ((byte == '\r' || byte == '\n') && !aKeepLineBreaks) {
        // The gathered bytes must go out first to keep the order; then the escaped line break is
        // copied as its three characters, "%0A" for example.
        flush();
        result += s.mid(i, 3);
      } else {
        run += byte;
      }
      i += 3;
      continue;
    }
    flush();
    result += s[i] == u'+' ? QChar(u' ') : s[i];
    ++i;
  }
  flush();
  return result;
}

namespace {
bool IsHexDigitAt(const QString& s, qsizetype i) {
  // Past the end counts as no digit, so the "%" in "50%" is not taken for an escape.
  if (i >= s.size()) return false;
  const char16_t u = s[i].unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// A "%" that already starts an escape ("%20") stays, so an encoded target is not encoded twice.
QString EncodeChars(const QString& s, const QString& aUnsafe) {
  QString result;
  result.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const bool escape = c == u'%' && IsHexDigitAt(s, i + 1) && IsHexDigitAt(s, i + 2);
    // Unsafe characters are written as two upper-case hex digits: "a b%20c" becomes "a%20b%20c".
    // The two-digit form holds for characters up to U+00FF, so aUnsafe must stay in that range.
    if (aUnsafe.contains(c) && !escape)
      result += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
    else result += c;
  }
  return result;
}
}  // namespace

// "+" is in the list because DecodeURLPercent would otherwise read it back as a space.
QString EncodeURLUnsafe(const QString& s) { return EncodeChars(s, QStringLiteral("\n\r \"%+")); }
QString EncodeURLSpaces(const QString& s) { return EncodeChars(s, QStringLiteral("\n\r ")); }

QString FileURLToPath(const QString& s) {
  if (s.size() < 5 || s.left(5).compare(QLatin1String("file:"), Qt::CaseInsensitive) != 0) return s;
  QString rest = s.mid(5);
  qsizetype leading = 0;
  while (leading < rest.size() && (rest[leading] == u'/' || rest[leading] == u'\\')) ++leading;
  rest.remove(0, leading);
  const bool windowsDrive = rest.size() >= 2 && rest[1] == u':' && rest[0].isLetter();
  if (windowsDrive) {
    rest.replace(u'/', u'\\');
    return rest;
  }
  // A POSIX path: the leading slashes stand for the root.
  return leading > 0 ? u'/' + rest : rest;
}

// Returns the file for a picture location relative to aBasePath, or an empty string when the
// location is refused or is no existing picture file.
QString ResolveLinkedPicturePath(const QString& aBasePath, const QString& aLocation) {
  if (aBasePath.isEmpty() || aLocation.isEmpty() || aLocation.contains(QChar(0))) return {};
  QString path = aLocation.trimmed();
  if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    path = FileURLToPath(path);
    // A second "file:" behind the first one, as in "file:file:x", is refused instead of being
    // unwrapped again.
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return {};
  } else {
    // Any other scheme ("http:", "ftp:", ...) and network shares are never opened.
    const qsizetype colon = path.indexOf(u':');
    // A colon at index 1 belongs to a drive letter and is dealt with below; one further on is
    // taken for a scheme.
    if (colon > 1) return {};
  }
  // Has to precede the test for "//", so that "\\server\share" is caught by it as well.
  path.replace(u'\\', u'/');
  if (path.startsWith(QLatin1String("//")) || path.isEmpty()) return {};
  if (path.size() >= 2 && path.at(1) == u':') return {};  // a drive path is never inside a POSIX base
  QString resolved;
  try {
    resolved = vlx::rtl::ResolvePathInFolder(aBasePath, path);
  } catch (const vlx::rtl::EAssertionFailed&) {
    // A failed assertion goes on to the caller, while other rtl exceptions just mean that there is
    // no picture. This handler must stand first, or the general one could swallow the assertion.
    throw;
  } catch (const vlx::rtl::Exception&) {
    return {};
  }
  const QFileInfo info(resolved);
  // Missing files and folders both end here.
  if (!info.isFile()) return {};
  static const char* const pictureExts[] = {"bmp", "ico", "wmf", "emf", "jpg", "jpeg", "png", "gif", "tif", "tiff"};
  // The extension decides, not the content: "A.PNG" passes, and a picture without an extension
  // does not.
  const QString ext = info.suffix().toLower();
  for (const char* e : pictureExts)
    if (ext == QLatin1String(e)) return resolved;
  return {};
}

}  // namespace vlx::model
