/*
 * Provides string editing, comparison and number conversion with Delphi's conventions. Pos, Copy,
 * Delete and Insert count UTF-16 units from 1 and take out-of-range positions without raising.
 * Comparisons come in two families: one folds only ASCII letters, the other, named Ansi, follows
 * Qt's Unicode rules. The integer parsers all end in TryStrToInt64, whose failure becomes false,
 * an exception or a default depending on the caller.
 */
#include "platform/rtl/strings.h"

#include <algorithm>
#include <array>

#include "platform/rtl/exception.h"

namespace vlx::rtl {

namespace {
// Control characters count as blanks along with the space; a no-break space (U+00A0) does not.
inline bool IsTrimmed(QChar c) { return c.unicode() <= u' '; }
inline char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
}  // namespace

QString Trim(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  // An untouched string is returned as it is, sharing its data; an all-blank one leaves b equal to
  // e and gives an empty result.
  return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString TrimLeft(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString& s) {
  qsizetype e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  return e == s.size() ? s : s.left(e);
}

QString UpperCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = QChar(AsciiUpper(c.unicode()));
  return r;
}

QString LowerCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = QChar(AsciiLower(c.unicode()));
  return r;
}

// Folds to upper case, so "_" (95) sorts after "a", which compares as 65. The result is a
// difference and not just a sign: "ab" against "abcd" gives -2.
int CompareText(const QString& a, const QString& b) {
  const qsizetype n = qMin(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    int d = int(AsciiUpper(a[i].unicode())) - int(AsciiUpper(b[i].unicode()));
    if (d != 0) return d;
  }
  return int(a.size() - b.size());
}

// Comparing the lengths first settles unequal sizes without scanning the text.
bool SameText(const QString& a, const QString& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int CompareStr(const QString& a, const QString& b) {
  int r = QString::compare(a, b, Qt::CaseSensitive);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Unicode case mapping can change the length, as "ß" becoming "SS" does; UpperCase keeps it.
QString AnsiUpperCase(const QString& s) { return s.toUpper(); }
QString AnsiLowerCase(const QString& s) { return s.toLower(); }

int AnsiCompareText(const QString& a, const QString& b) {
  int r = QString::compare(a, b, Qt::CaseInsensitive);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool AnsiSameText(const QString& a, const QString& b) { return AnsiCompareText(a, b) == 0; }

// An empty aSubText matches every string, here and in EndsText.
bool StartsText(const QString& aSubText, const QString& s) {
  return aSubText.size() <= s.size() && SameText(aSubText, s.left(aSubText.size()));
}

bool EndsText(const QString& aSubText, const QString& s) {
  return aSubText.size() <= s.size() && SameText(aSubText, s.right(aSubText.size()));
}

qsizetype Pos(const QString& aSubStr, const QString& s, qsizetype aOffset) {
  if (aSubStr.isEmpty() || aOffset < 1 || aOffset > s.size()) return 0;
  // Adding 1 makes the index one-based and turns "not found" (-1) into 0: "b" in "abcb" from
  // offset 3 is found at index 3 and answered as 4.
  return s.indexOf(aSubStr, aOffset - 1, Qt::CaseSensitive) + 1;
}

QString Copy(const QString& s, qsizetype aIndex, qsizetype aCount) {
  // Raising the index leaves the count alone, so Copy("abc", -1, 2) gives "ab".
  if (aIndex < 1) aIndex = 1;
  if (aCount <= 0 || aIndex > s.size()) return QString();
  return s.mid(aIndex - 1, qMin(aCount, s.size() - aIndex + 1));
}

void Delete(QString& s, qsizetype aIndex, qsizetype aCount) {
  // A bad index leaves s unchanged here, whereas Copy and Insert move a low one to 1.
  if (aIndex < 1 || aIndex > s.size() || aCount <= 0) return;
  s.remove(aIndex - 1, qMin(aCount, s.size() - aIndex + 1));
}

void Insert(const QString& aSource, QString& s, qsizetype aIndex) {
  if (aIndex < 1) aIndex = 1;
  // One past the last character is a valid place and appends.
  if (aIndex > s.size() + 1) aIndex = s.size() + 1;
  s.insert(aIndex - 1, aSource);
}

QString IntToStr(std::int64_t aValue) {
  // digits written backwards into a local buffer: one allocation, no locale look-up
  char16_t buf[20];
  int n = 0;
  // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude has no signed
  // counterpart; its 19 digits fit the buffer.
  std::uint64_t u = aValue < 0 ? 0 - static_cast<std::uint64_t>(aValue) : static_cast<std::uint64_t>(aValue);
  // The test comes last so that zero still yields one digit.
  do {
    buf[19 - n++] = char16_t(u'0' + u % 10);
    u /= 10;
  } while (u != 0);
  QString r(n + (aValue < 0 ? 1 : 0), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(r.data());
  if (aValue < 0) *d++ = u'-';
  std::copy(buf + 20 - n, buf + 20, d);
  return r;
}

namespace {

// Two hexadecimal digits of every byte, made once: the most common call (a byte's two digits, as
// a script hex-encodes a text) then shares a string instead of allocating one. Held by value: a
// library holding this code may be unloaded, and its statics freed with it (copies keep theirs).
const QString& ByteHex(unsigned aByte) {
  // A function-local static is initialised once even when several threads arrive together.
  static const std::array<QString, 256> table = [] {
    std::array<QString, 256> t;
    for (unsigned b = 0; b < 256; ++b) {
      const char16_t digits[2] = {u"0123456789ABCDEF"[b >> 4], u"0123456789ABCDEF"[b & 15]};
      t[b] = QString(reinterpret_cast<const QChar*>(digits), 2);
    }
    return t;
  }();
  return table[aByte];
}

}  // namespace

// aDigits is a minimum and never cuts: 0x1234 with 2 digits gives "1234". A negative value shows
// its 64-bit two's complement, so -1 gives sixteen F digits.
QString IntToHex(std::int64_t aValue, int aDigits) {
  if (aDigits == 2 && aValue >= 0 && aValue < 256) return ByteHex(unsigned(aValue));
  // The digits right to left into a buffer, then one string of them and the leading zeros.
  char16_t digits[16];
  int n = 0;
  auto v = static_cast<std::uint64_t>(aValue);
  do {
    digits[15 - n++] = u"0123456789ABCDEF"[v & 15];
    v >>= 4;
  } while (v);
  const int zeros = std::max(aDigits - n, 0);
  QString r(zeros + n, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(r.data());
  std::fill_n(out, zeros, u'0');
  std::copy_n(digits + 16 - n, n, out + zeros);
  return r;
}

// The whole text after the leading blanks must be a number, so a trailing blank fails; aValue is
// written only on success.
bool TryStrToInt64(const QString& s, std::int64_t& aValue) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  bool negative = false;
  while (i < n && s[i] == u' ') ++i;  // leading blanks are allowed, as Val allows them
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // A sign or a base prefix without digits is no number.
  if (i >= n) return false;
  std::uint64_t v = 0;
  // Hexadecimal may fill all 64 bits; decimal stops at INT64_MAX, or one further for a negative
  // number, which admits INT64_MIN.
  const std::uint64_t limit = base == 16 ? ~std::uint64_t(0) : std::uint64_t(INT64_MAX) + (negative ? 1 : 0);
  for (; i < n; ++i) {
    char16_t c = s[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return false;
    // Tested before multiplying, so v cannot wrap. For a positive decimal, v = 922337203685477580
    // accepts a digit 7 but refuses 8, because (limit - 8) / 10 is 922337203685477579.
    if (v > (limit - digit) / base) return false;
    v = v * base + digit;
  }
  // The bits are reinterpreted as signed, so "$FFFFFFFFFFFFFFFF" gives -1.
  aValue = negative ? std::int64_t(std::uint64_t(0) - v) : std::int64_t(v);
  return true;
}

bool TryStrToInt(const QString& s, int& aValue) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // Once the text has parsed, "$" or "x" can only be the base prefix, so a plain search is enough.
  bool hex = s.contains(u'$') || s.contains(u'x') || s.contains(u'X');
  // Hexadecimal texts may use all 32 bits, as the run-time allows ("$FFFFFFFF" is -1).
  if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
    aValue = int(std::uint32_t(v));
    return true;
  }
  // Reached by decimal texts and by hexadecimal ones that are negative or wider than 32 bits.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  aValue = int(v);
  return true;
}

int StrToInt(const QString& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

std::int64_t StrToInt64(const QString& s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

int StrToIntDef(const QString& s, int aDefault) {
  int v;
  // The default also replaces a well-formed number that is out of range.
  return TryStrToInt(s, v) ? v : aDefault;
}

std::int64_t StrToInt64Def(const QString& s, std::int64_t aDefault) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : aDefault;
}

QString BoolToStr(bool b, bool aUseBoolStrs) {
  if (aUseBoolStrs) return b ? QStringLiteral("True") : QStringLiteral("False");
  // Delphi writes True as -1 in its numeric form.
  return b ? QStringLiteral("-1") : QStringLiteral("0");
}

QString QuotedStr(const QString& s) {
  QString r = s;
  // Inner quotes are doubled before the outer pair is added: it's becomes 'it''s'.
  r.replace(u'\'', QStringLiteral("''"));
  return u'\'' + r + u'\'';
}

// Takes the largest value that still fits, again and again: 1994 gives M, CM, XC, IV. The table
// must stay in descending order with the subtractive pairs in place, or 4 would come out as IIII.
// Zero and negative values give an empty string, and each further thousand adds one M.
QString RomanNumeral(std::int64_t aValue, bool aUpper) {
  static const struct {
    std::int64_t Value;
    const char* Text;
  } kPairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  QString result;
  std::int64_t rest = aValue;
  for (const auto& pair : kPairs)
    while (rest >= pair.Value) {
      result += QLatin1String(pair.Text);
      rest -= pair.Value;
    }
  return aUpper ? result : result.toLower();
}

}  // namespace vlx::rtl
