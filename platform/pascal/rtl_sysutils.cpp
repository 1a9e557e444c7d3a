// The SysUtils routines of the script run-time library.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <memory>

#include "platform/pascal/compiler.h"
#include "platform/pascal/rtl.h"
#include "platform/pascal/rtl_internal.h"
#include "platform/pascal/runtime.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strings.h"

namespace vlx::pascal {

namespace rtlimpl {

namespace {
// The table of open files, keyed by the handle number a script holds. It is created on first use
// and shared by the functions below. Each entry owns its QFile, so removing the entry also closes
// the file.
std::map<int, std::unique_ptr<QFile>>& Handles() {
  static std::map<int, std::unique_ptr<QFile>> handles;
  return handles;
}
// Next number to hand out. It only grows, so the number of a closed handle is not given to another
// file and a stale handle simply finds no entry.
int gNextHandle = 100;
}  // namespace

// Opens a file and returns its handle, or -1 on failure. aCreate overrides aMode and empties an
// existing file. Otherwise only the low two bits of aMode count: fmOpenReadWrite +
// fmShareDenyWrite is 34, and 34 & 3 is 2, so the file opens for reading and writing and the
// sharing bits have no effect.
int OpenHandle(const QString& aName, int aMode, bool aCreate) {
  auto f = std::make_unique<QFile>(aName);
  QIODevice::OpenMode m;
  // ExistingOnly in the next two branches keeps Qt from creating a missing file, which it would
  // otherwise do for a mode that can write. Only aCreate may make a new file.
  if (aCreate) m = QIODevice::ReadWrite | QIODevice::Truncate;
  else if ((aMode & 3) == 1) m = QIODevice::WriteOnly | QIODevice::ExistingOnly;
  else if ((aMode & 3) == 2) m = QIODevice::ReadWrite | QIODevice::ExistingOnly;
  else m = QIODevice::ReadOnly;
  // On failure the unique_ptr deletes the QFile, and no handle number is used up.
  if (!f->open(m)) return -1;
  const int h = gNextHandle++;
  Handles()[h] = std::move(f);
  return h;
}

// Returns null for an unknown handle, -1 included, so callers test the result first. The pointer
// is borrowed: it stays valid while other handles come and go, but not after CloseHandle for its
// own number.
QFile* HandleFile(int aHandle) {
  auto it = Handles().find(aHandle);
  return it == Handles().end() ? nullptr : it->second.get();
}

// Destroying the QFile flushes and closes it. Erasing a number that is not in the table does
// nothing.
void CloseHandle(int aHandle) { Handles().erase(aHandle); }

// Packs a date and time into 32 bits: year since 1980 from bit 25, month from 21, day from 16,
// hour from 11, minute from 5, and half the seconds in the low five bits. Halving loses odd
// seconds, so 13:20:31 comes back as 13:20:30.
int DateTimeToFileDate(double dt) {
  int y, mo, d, h, mi, s, ms;
  rtl::DecodeDate(dt, y, mo, d);
  rtl::DecodeTime(dt, h, mi, s, ms);
  // The year has seven bits, which reach from 1980 to 1980 + 127 = 2107. Years outside that range
  // give 0.
  if (y < 1980 || y > 2107) return 0;
  return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s >> 1);
}

// Reverses DateTimeToFileDate, to a resolution of two seconds.
double FileDateToDateTime(int fd) {
  double date = 0, time = 0;
  // The mask after each shift is needed for the year too: from 2044 on the packed value has bit 31
  // set and is negative as an int, and the shift would carry the sign down.
  rtl::TryEncodeDate(((fd >> 25) & 127) + 1980, (fd >> 21) & 15, (fd >> 16) & 31, date);
  rtl::TryEncodeTime((fd >> 11) & 31, (fd >> 5) & 63, (fd & 31) * 2, 0, time);
  return date + time;
}

}  // namespace rtlimpl

namespace {

// Ends a routine that would need a real memory address by raising a script-visible error. Since it
// never returns, a handler that calls it sets no result.
[[noreturn]] void NotSupported(const QString& what) {
  throw rtl::ENotSupportedException(
      QStringLiteral("%1 is not supported: scripts have no access to raw memory").arg(what));
}

// Both separators count on every platform, so Windows-style paths in scripts split the same way
// everywhere.
bool IsDelim(QChar c) { return c == u'/' || c == u'\\'; }
// Index of the last separator, or -1. Callers rely on the -1: adding one gives 0, which makes the
// path part empty and the name part the whole string.
qsizetype LastDelim(const QString& s) {
  for (qsizetype i = s.size() - 1; i >= 0; --i)
    if (IsDelim(s[i])) return i;
  return -1;
}

// Keeps the trailing separator: "/a/b.txt" gives "/a/", and a bare name gives an empty string.
QString ExtractFilePath(const QString& s) { return s.left(LastDelim(s) + 1); }
// Like ExtractFilePath but without the trailing separator: "/a/b.txt" gives "/a". A separator at
// index 0 is kept, so "/b.txt" gives "/" rather than an empty string that would no longer mean the
// root.
QString ExtractFileDir(const QString& s) {
  qsizetype i = LastDelim(s);
  if (i > 0 && !(i == 0)) return s.left(i);
  return i == 0 ? s.left(1) : QString();
}
QString ExtractFileName(const QString& s) { return s.mid(LastDelim(s) + 1); }
// The result includes the dot: "a.tar.gz" gives ".gz". Searching only the name part keeps a dot in
// a folder from counting, so "/a.d/b" has no extension. A name that starts with its only dot is
// all extension.
QString ExtractFileExt(const QString& s) {
  const QString name = ExtractFileName(s);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot);
}
// Appends ext exactly as given, so it must bring its own dot, and an empty ext strips the old one.
QString ChangeFileExt(const QString& s, const QString& ext) {
  const qsizetype base = LastDelim(s) + 1;
  const qsizetype dot = s.lastIndexOf(u'.');
  // A dot before the name belongs to a folder. In "/a.d/b" the dot is at 2 and the name starts at
  // 5, so ext is added to the whole string. The same test covers no dot at all, where the index is
  // -1.
  return (dot >= base ? s.left(dot) : s) + ext;
}

// Only the folder part of base counts, and whatever follows its last separator is dropped, so a
// base that is itself a folder needs a trailing separator. From "/a/b/x.txt" to "/a/c/y.txt" gives
// "../c/y.txt".
QString ExtractRelativePath(const QString& base, const QString& dest) {
  QString b = QDir::cleanPath(QDir::fromNativeSeparators(ExtractFilePath(base)));
  QString d = QDir::fromNativeSeparators(dest);
  QString rel = QDir(b).relativeFilePath(d);
  return rel;
}

// Compares by UTF-16 code unit, with no locale or case rules. Only the sign of the result has
// meaning: "B" against "a" gives 66 - 97 = -31, and when one string is a prefix of the other the
// length difference decides, so "ab" against "abcd" gives -2.
int CompareOrdinal(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
    if (a[i] != b[i]) return int(a[i].unicode()) - int(b[i].unicode());
  return int(a.size() - b.size());
}

// Replaces the first match, or every match when all is set. The search runs over s and never over
// the output, so inserted text is not searched again: replacing "a" with "aa" in "aa" gives "aaaa"
// and ends.
QString StringReplace(const QString& s, const QString& oldP, const QString& newP, bool all, bool ignoreCase) {
  // An empty pattern would match at pos without moving it forward, and the loop would not end when
  // all is set.
  if (oldP.isEmpty()) return s;
  QString out;
  qsizetype pos = 0;
  const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  while (true) {
    const qsizetype i = s.indexOf(oldP, pos, cs);
    if (i < 0) break;
    out += s.mid(pos, i - pos) + newP;
    pos = i + oldP.size();
    if (!all) break;
  }
  // Adds what follows the last match, or the whole of s when nothing matched.
  out += s.mid(pos);
  return out;
}

// Turns a lone CR, a lone LF and a CR LF pair each into one CR LF, so running it again on its own
// output changes nothing.
QString AdjustLineBreaks(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      out += QStringLiteral("\r\n");
      // Skips the LF of a pair already written. Without this step "\r\n" would become two line
      // breaks.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (s[i] == u'\n') {
      out += QStringLiteral("\r\n");
    } else {
      out += s[i];
    }
  }
  return out;
}

// Accepts ASCII letters, digits and underscore, with no digit in first place: "a1" passes, while
// "1a", "a.b" and an empty string fail. Reserved words are not looked up, so they pass.
bool IsValidIdent(const QString& s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    if (!alpha && !(i > 0 && c >= u'0' && c <= u'9')) return false;
  }
  return true;
}

// Wraps s in q and doubles each q inside it, so a"b becomes "a""b". AnsiExtractQuoted undoes this.
QString AnsiQuoted(const QString& s, QChar q) {
  QString r(q);
  for (QChar c : s) {
    r += c;
    if (c == q) r += c;
  }
  return r + q;
}

// Reads one quoted text from the front of src, returns it without its quotes and leaves the
// remainder in src: "a""b"x returns a"b and leaves x. If src does not begin with q, the result is
// empty and src is untouched. Text with no closing quote is taken to the end, which leaves src
// empty.
QString AnsiExtractQuoted(QString& src, QChar q) {
  if (src.isEmpty() || src[0] != q) return QString();
  QString out;
  qsizetype i = 1;
  while (i < src.size()) {
    if (src[i] == q) {
      // Two quotes in a row stand for one quote in the text; a single one ends it.
      if (i + 1 < src.size() && src[i + 1] == q) {
        out += q;
        i += 2;
        continue;
      }
      // Steps over the closing quote so that it is not left at the front of src.
      ++i;
      break;
    }
    out += src[i++];
  }
  src = src.mid(i);
  return out;
}

// ---- dates

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The formats are fixed and do not follow the system locale, so the same value gives the same text
// on every machine. FormatDateTimeText expands its "c", "t", "ddddd" and longer codes through
// these strings, so none of them may contain such a code itself, or the expansion would never end.
const QString kShortDateFormat = QStringLiteral("yyyy-mm-dd");
const QString kLongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
const QString kLongTimeFormat = QStringLiteral("hh:nn:ss");

// Returns 1 for Sunday up to 7 for Saturday. Day 0 is 1899-12-30, a Saturday: 693594 % 7 is 6,
// plus 1 is 7. The second modulo keeps the result in range even if the shifted day number is
// negative.
int DayOfWeek(double dt) {
  const std::int64_t d = std::int64_t(std::trunc(dt)) + 693594;
  return int(((d % 7) + 7) % 7) + 1;
}

bool IsLeapYear(int y) { return (y % 4 == 0) && (y % 100 != 0 || y % 400 == 0); }

// Moves a date by whole months and keeps its time of day. Year and month become a single month
// count, so carrying over a year end needs no special case: January 2024 plus 1 is 2024 * 12 + 0 +
// 1 = 24289, which splits back into 2024 and remainder 1, February.
double IncMonth(double dt, int months) {
  int y, m, d;
  rtl::DecodeDate(dt, y, m, d);
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int maxd = days[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0);
  // A day the target month lacks becomes its last day, so January 31, 2024 plus one month is
  // February 29. The original day is not remembered, and a further month gives March 29.
  if (d > maxd) d = maxd;
  const double frac = dt - std::trunc(dt);
  return rtl::EncodeDate(y, m, d) + frac;
}

}  // namespace

// Walks the format once. A run of the same letter is one field, in either case, and its length
// picks the form: for March 5, 2024, "d mmm yyyy" gives "5 Mar 2024" and "dd.mm.yy" gives
// "05.03.24". Characters with no meaning are copied. Composite codes are expanded by calling this
// function again with a fixed format.
QString FormatDateTimeText(const QString& fmt, double dt) {
  int y, mo, d, h, mi, s, ms;
  rtl::DecodeDate(dt, y, mo, d);
  rtl::DecodeTime(dt, h, mi, s, ms);
  // DayOfWeek counts from 1, while the day name arrays start at 0.
  const int dow = DayOfWeek(dt) - 1;
  // an "am/pm" anywhere switches hours to 12-hour form
  const QString low = fmt.toLower();
  // This must be known before the loop starts, because the hour field usually stands before the
  // marker that changes it.
  const bool twelve =
      low.contains(QLatin1String("am/pm")) || low.contains(QLatin1String("a/p")) || low.contains(QLatin1String("ampm"));
  QString out;
  // Lets "m" mean minutes right after an hour field. Separators leave the flag alone, so "h:mm"
  // prints minutes, while a date, minute or second field in between clears it and "m" means the
  // month again.
  bool lastWasHour = false;
  qsizetype i = 0;
  // Length of the run of c that starts at the current position, ignoring case.
  auto count = [&](QChar c) {
    qsizetype n = 0;
    while (i + n < fmt.size() && fmt[i + n].toLower() == c) ++n;
    return n;
  };
  auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, u'0'); };
  while (i < fmt.size()) {
    const QChar c = fmt[i];
    const QChar lc = c.toLower();
    if (c == u'"' || c == u'\'') {
      qsizetype j = fmt.indexOf(c, i + 1);
      // Without a closing quote the rest of the format is literal text. The next step then moves i
      // past the end, which stops the loop.
      if (j < 0) j = fmt.size();
      out += fmt.mid(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (lc == u'y') {
      qsizetype n = count(u'y');
      // One or two letters give the last two digits of the year, three or more the full four: 2024
      // prints as 24 or 2024.
      out += n <= 2 ? pad(y % 100, 2) : pad(y, 4);
      i += n;
      lastWasHour = false;
    } else if (lc == u'm') {
      qsizetype n = count(u'm');
      if (lastWasHour && n <= 2) out += n == 1 ? QString::number(mi) : pad(mi, 2);
      else if (n == 1) out += QString::number(mo);
      else if (n == 2) out += pad(mo, 2);
      else if (n == 3) out += QLatin1String(kShortMonths[mo - 1]);
      else out += QLatin1String(kLongMonths[mo - 1]);
      i += n;
      lastWasHour = false;
    } else if (lc == u'd') {
      // One to four letters print the day number or the day name. Five stand for the whole short
      // date, and six or more for the long one.
      qsizetype n = count(u'd');
      if (n == 1) out += QString::number(d);
      else if (n == 2) out += pad(d, 2);
      else if (n == 3) out += QLatin1String(kShortDays[dow]);
      else if (n == 4) out += QLatin1String(kLongDays[dow]);
      else if (n == 5) out += FormatDateTimeText(kShortDateFormat, dt);
      else out += FormatDateTimeText(kLongDateFormat, dt);
      i += n;
      lastWasHour = false;
    } else if (lc == u'h') {
      qsizetype n = count(u'h');
      int hh = h;
      // On a 12-hour clock both midnight and noon show as 12, and 13 shows as 1.
      if (twelve) hh = h % 12 == 0 ? 12 : h % 12;
      out += n == 1 ? QString::number(hh) : pad(hh, 2);
      i += n;
      lastWasHour = true;
    } else if (lc == u'n') {
      qsizetype n = count(u'n');
      out += n == 1 ? QString::number(mi) : pad(mi, 2);
      i += n;
      lastWasHour = false;
    } else if (lc == u's') {
      qsizetype n = count(u's');
      out += n == 1 ? QString::number(s) : pad(s, 2);
      i += n;
      lastWasHour = false;
    } else if (lc == u'z') {
      qsizetype n = count(u'z');
      out += n == 1 ? QString::number(ms) : pad(ms, 3);
      i += n;
    } else if (lc == u't') {
      qsizetype n = count(u't');
      out += FormatDateTimeText(n == 1 ? QStringLiteral("h:nn") : kLongTimeFormat, dt);
      i += n;
    } else if (lc == u'c') {
      out += FormatDateTimeText(kShortDateFormat, dt);
      // At midnight "c" prints the date alone. Milliseconds are not part of this test.
      if (h || mi || s) out += u' ' + FormatDateTimeText(kLongTimeFormat, dt);
      i += 1;
    } else if (lc == u'a' && low.mid(i, 5) == QLatin1String("am/pm")) {
      // The first letter of the marker in the format decides the case of the printed text: "AM/PM"
      // gives PM and "am/pm" gives pm.
      const bool upper = fmt[i].isUpper();
      out += h < 12 ? (upper ? QStringLiteral("AM") : QStringLiteral("am"))
                    : (upper ? QStringLiteral("PM") : QStringLiteral("pm"));
      i += 5;
    } else if (lc == u'a' && low.mid(i, 3) == QLatin1String("a/p")) {
      const bool upper = fmt[i].isUpper();
      out += h < 12 ? (upper ? u'A' : u'a') : (upper ? u'P' : u'p');
      i += 3;
    } else if (lc == u'a' && low.mid(i, 4) == QLatin1String("ampm")) {
      out += h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
      i += 4;
    } else if (c == u'/') {
      // The slash stands for the date separator, which is the same dash that kShortDateFormat
      // uses.
      out += u'-';
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Returns false for text that is not a plain decimal number or that is too large for a double,
// such as "1e999". Text that fails the pattern leaves v unchanged. Spaces around the number are
// accepted.
bool TryTextToFloat(const QString& text, double& v) {
  static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  if (!re.match(text).hasMatch()) return false;
  bool ok = false;
  v = text.trimmed().toDouble(&ok);
  return ok;
}

namespace {
// x (>= 0) with aDecimals decimals, rounded half away from zero from its 15 significant
// digits, as the Delphi run-time's text conversion does (2.005 gives 2.01).
QString Fixed15(double x, int aDecimals) {
  // Fourteen decimals in exponent form are exactly 15 significant digits. The binary value of
  // 2.005 lies just under 2.005, but here it reads 2.00500000000000, so its 5 is visible to the
  // rounding step.
  QString e = QString::number(x, 'e', 14);  // d.dddddddddddddde+XX
  const qsizetype ePos = e.indexOf(u'e');
  QString digits = e.left(ePos);
  digits.remove(u'.');
  // 123.4 is 1.234e+02, which gives 3. Below 0.1 the count goes negative: 0.05 is 5e-02, which
  // gives -1, meaning one zero stands between the point and the first digit.
  int point = e.mid(ePos + 1).toInt() + 1;  // digits before the decimal point
  if (x == 0) {
    digits = QStringLiteral("0");
    point = 1;
  }
  // Number of digits that survive. For 2.005 with 2 decimals it is 1 + 2 = 3, so "200" stays and
  // the following 5 rounds it up to "201".
  const int keep = point + aDecimals;
  // The first significant digit lies more than one place beyond the last decimal kept, so the
  // value must round to zero: 0.0004 with 2 decimals has keep = -3 + 2 = -1.
  if (keep < 0) return aDecimals > 0 ? QStringLiteral("0.") + QString(aDecimals, u'0') : QStringLiteral("0");
  if (keep < digits.size()) {
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
      // Carries through trailing nines. If all of them were nines, or no digit was kept, a new
      // leading 1 is added and the point moves right: 9.99 with 1 decimal goes from "99" to "100"
      // with point 2, giving 10.0.
      int i = keep - 1;
      while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
      }
      if (i >= 0) digits[i] = QChar(char16_t(digits[i].unicode() + 1));
      else {
        digits.prepend(u'1');
        ++point;
      }
    }
  }
  while (digits.size() < point + aDecimals) digits += u'0';
  // With point at 0 or below the value is under 1, so the integer part is "0" and the fraction
  // gets -point zeros in front: 0.05 with 3 decimals becomes "0" and "050".
  QString ip = point > 0 ? digits.left(point) : QStringLiteral("0");
  QString fp = aDecimals > 0
                   ? (point >= 0 ? digits.mid(point, aDecimals) : QString(-point, u'0') + digits).left(aDecimals)
                   : QString();
  while (ip.size() > 1 && ip[0] == u'0') ip.remove(0, 1);
  if (ip.isEmpty()) ip = QStringLiteral("0");
  return fp.isEmpty() ? ip : ip + u'.' + fp.leftJustified(aDecimals, u'0');
}
}  // namespace

// Formats value by a pattern of up to three sections split by semicolons: positive, negative and
// zero. The digits come from the absolute value and the sign is added last, so "#,##0.00" turns
// -1234.5 into -1,234.50. An empty pattern, infinity and NaN use the general conversion instead.
QString FormatFloatText(const QString& aFormat, double value) {
  if (aFormat.isEmpty()) return rtl::FloatToStr(value);
  if (!std::isfinite(value)) return rtl::FloatToStr(value);
  // split into sections outside quotes
  QStringList sections;
  {
    QString cur;
    // Holds the open quote character, or null outside quotes. A semicolon inside quotes does not
    // split, and the other kind of quote is plain text there. The quotes stay in the section
    // because formatWith needs them to tell literals from placeholders.
    QChar quote;
    for (QChar c : aFormat) {
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        cur += c;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
        cur += c;
      } else if (c == u';') {
        sections << cur;
        cur.clear();
      } else {
        cur += c;
      }
    }
    // The last section has no semicolon after it. Adding it here also guarantees that sections[0]
    // exists.
    sections << cur;
  }
  QString sec = sections[0];
  bool neg = value < 0;
  double v = std::fabs(value);
  // A negative section supplies its own sign, so no minus is added: "0;(0)" prints -5 as (5). If
  // that section is empty, the first one is used and the minus stays.
  if (neg && sections.size() > 1 && !sections[1].isEmpty()) {
    sec = sections[1];
    neg = false;
  }
  // Formats x, which must not be negative, by a single section. It first reads the pattern into
  // counts and literal text, then builds the digits. isZero reports to the caller that zero is
  // what the section shows, which decides about the sign and the third section.
  auto formatWith = [](const QString& f, double x, bool& isZero) -> QString {
    // analyse placeholders
    int intZeros = 0, intDigits = 0, decZeros = 0, decDigits = 0, expZeros = 0;
    bool thousands = false, point = false, expo = false, expSign = false;
    QString prefix, suffix, expChar;
    // Literal text goes before the number until the first placeholder or point, and after it from
    // then on. Literals are never placed between digits.
    bool seenPlaceholder = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
      const QChar c = f[i];
      if (c == u'"' || c == u'\'') {
        qsizetype j = f.indexOf(c, i + 1);
        if (j < 0) j = f.size();
        (seenPlaceholder ? suffix : prefix) += f.mid(i + 1, j - i - 1);
        i = j;
        continue;
      }
      // After the exponent mark, zeros set the minimum width of the exponent and everything else
      // is trailing text.
      if (expo) {
        if (c == u'0') {
          ++expZeros;
          continue;
        }
        suffix += c;
        continue;
      }
      if (c == u'0' || c == u'#') {
        seenPlaceholder = true;
        // Once trailing text has begun, further placeholders are part of that text.
        if (!suffix.isEmpty()) {
          suffix += c;
          continue;
        }
        if (point) {
          ++decDigits;
          // The last 0 in the fraction sets the minimum number of decimals, and all placeholders
          // together set the maximum: "0.0#0#" shows at least 3 and at most 4.
          if (c == u'0') decZeros = decDigits;
        } else {
          ++intDigits;
          // A # to the right of a 0 also forces a digit, so "0##" pads to three digits while
          // "#,##0" pads to one.
          if (c == u'0' || intZeros > 0) ++intZeros;
        }
      } else if (c == u'.' && !point && suffix.isEmpty()) {
        point = true;
        seenPlaceholder = true;
      } else if (c == u',' && suffix.isEmpty()) {
        // The position of the comma does not matter; one is enough to turn on grouping by
        // thousands.
        thousands = true;
      } else if ((c == u'E' || c == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
        expo = true;
        expChar = QString(c);
        // "E+" shows a sign on every exponent, "E-" only on negative ones. The next step skips the
        // sign character so that it is not taken as text.
        expSign = f[i + 1] == u'+';
        ++i;
      } else {
        (seenPlaceholder ? suffix : prefix) += c;
      }
    }
    QString body;
    if (expo) {
      int e = 0;
      double m = x;
      const int lead = std::max(1, intDigits);
      if (m != 0) {
        // Picks the exponent that leaves as many digits before the point as the pattern has
        // placeholders. 1234 with "0.00E+00" gives e = 3 and 1.23E+03; with "00.0E+0" it gives e =
        // 2 and 12.3E+2. Zero is kept out because it has no logarithm.
        e = int(std::floor(std::log10(m))) - (lead - 1);
        m = m / std::pow(10.0, e);
        const double scale = std::pow(10.0, decDigits);
        m = std::round(m * scale) / scale;
        // Rounding can add a digit: 9.996 with two decimals becomes 10.00, which must turn into
        // 1.00 with the exponent one higher.
        if (m >= std::pow(10.0, lead)) {
          m /= 10;
          ++e;
        }
      }
      body = rtl::FloatToStrF(m, rtl::TFloatFormat::ffFixed, 18, decDigits);
      if (decDigits > decZeros) {
        // Removes zeros that only a # asked for, down to decZeros decimals. The test for a point
        // protects the zeros of the integer part.
        while (body.endsWith(u'0') && body.size() > 1 && body.contains(u'.') &&
               body.size() - body.indexOf(u'.') - 1 > decZeros)
          body.chop(1);
        if (body.endsWith(u'.')) body.chop(1);
      }
      QString es = QString::number(std::abs(e)).rightJustified(std::max(1, expZeros), u'0');
      body += expChar + (e < 0 ? QStringLiteral("-") : (expSign ? QStringLiteral("+") : QString())) + es;
      isZero = x == 0;
    } else {
      QString digits = Fixed15(x, decDigits);
      // Tested on the rounded digits, not on x, so 0.001 with "0.00" counts as zero.
      isZero = digits.toDouble() == 0;
      QString ip = digits.section(u'.', 0, 0);
      QString fp = digits.contains(u'.') ? digits.section(u'.', 1) : QString();
      while (fp.size() > decZeros && fp.endsWith(u'0')) fp.chop(1);
      // Without a 0 before the point, a zero integer part is not shown: "#.##" prints 0.5 as .5.
      if (ip == QLatin1String("0") && intZeros == 0) ip.clear();
      if (ip.size() < intZeros) ip = ip.rightJustified(intZeros, u'0');
      // Grouping follows padding, so the added zeros are grouped too: 7 with "0,000" becomes 0007
      // and then 0,007.
      if (thousands && ip.size() > 3) {
        QString t;
        for (qsizetype k = 0; k < ip.size(); ++k) {
          // A comma goes in front of a digit when the digits left are a multiple of three. For
          // 1234567 that is at k = 1 and k = 4; the check on k prevents a leading comma.
          if (k > 0 && (ip.size() - k) % 3 == 0) t += u',';
          t += ip[k];
        }
        ip = t;
      }
      body = ip + (fp.isEmpty() ? QString() : QStringLiteral(".") + fp);
      if (body.isEmpty() && intDigits == 0 && decDigits == 0 && !point) body.clear();
    }
    return prefix + body + suffix;
  };
  bool isZero = false;
  QString r = formatWith(sec, v, isZero);
  // The zero section applies to anything that the chosen section rounds to zero, so the number has
  // to be formatted once before this can be decided.
  if (isZero && sections.size() > 2 && !sections[2].isEmpty()) {
    bool z2;
    return formatWith(sections[2], 0, z2);
  }
  // A small negative value that rounds to zero gets no minus: -0.001 with "0.00" prints 0.00.
  if (neg && !isZero) r = u'-' + r;
  return r;
}

// Declares the unit's types and constants, then binds each routine declaration to a handler.
// Handlers fetch arguments by zero-based position and store the result in the same object, so
// changing the parameter order in a declaration string means changing the indexes in its handler.
void RegisterSysUtilsUnit(TPascalRegistry& reg) {
  if (reg.TestAndSet(QStringLiteral("sysutils"))) return;
  // The handlers depend on these declarations by position and value. The order in TReplaceFlag
  // gives the set indexes StringReplace tests, the field order of both records gives their field
  // indexes, and the fm and fa values match the literals used by OpenHandle and FileGetAttr.
  reg.RegisterDeclarations(QStringLiteral(
      "type\n"
      "  TReplaceFlag = (rfReplaceAll, rfIgnoreCase);\n"
      "  TReplaceFlags = set of TReplaceFlag;\n"
      "  TTimeStamp = record Time: Integer; Date: Integer; end;\n"
      "  TSystemTime = record wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliSecond: Word; end;\n"
      "const\n"
      "  fmOpenRead = 0; fmOpenWrite = 1; fmOpenReadWrite = 2; fmShareCompat = 0; fmShareExclusive = 16;\n"
      "  fmShareDenyWrite = 32; fmShareDenyRead = 48; fmShareDenyNone = 64;\n"
      "  faReadOnly = 1; faHidden = 2; faSysFile = 4; faVolumeID = 8; faDirectory = 16; faArchive = 32; faAnyFile = "
      "511;\n"
      "  fmClosed = $D7B0; fmInput = $D7B1; fmOutput = $D7B2; fmInOut = $D7B3;\n"
      "  SecsPerDay = 86400; MSecsPerDay = 86400000; DateDelta = 693594;\n"));
  // These lookups must follow the declarations above, which define both types. The handlers that
  // build records keep the pointers, so the types must live as long as the routines.
  const TType* tsType = reg.FindType(QStringLiteral("TTimeStamp"));
  const TType* stType = reg.FindType(QStringLiteral("TSystemTime"));
  auto R = [&reg](const char* decl, THostFn fn) { reg.RegisterRoutine(QString::fromLatin1(decl), std::move(fn)); };
  using A = TCallArgs;

  // string comparison and case
  R("function UpperCase(const S: string): string;", [](A& a) { a.SetResult(rtl::UpperCase(a.Str(0))); });
  R("function LowerCase(const S: string): string;", [](A& a) { a.SetResult(rtl::LowerCase(a.Str(0))); });
  R("function CompareStr(const S1, S2: string): Integer;",
    [](A& a) { a.SetResult(CompareOrdinal(a.Str(0), a.Str(1))); });
  R("function CompareMem(P1, P2: Pointer; Length: Integer): Boolean;",
    [](A&) { NotSupported(QStringLiteral("CompareMem")); });
  R("function CompareText(const S1, S2: string): Integer;",
    [](A& a) { a.SetResult(rtl::CompareText(a.Str(0), a.Str(1))); });
  R("function SameText(const S1, S2: string): Boolean;", [](A& a) { a.SetResult(rtl::SameText(a.Str(0), a.Str(1))); });
  R("function AnsiUpperCase(const S: string): string;", [](A& a) { a.SetResult(rtl::AnsiUpperCase(a.Str(0))); });
  R("function AnsiLowerCase(const S: string): string;", [](A& a) { a.SetResult(rtl::AnsiLowerCase(a.Str(0))); });
  // localeAwareCompare promises only the sign of its result, so it is reduced to -1, 0 or 1.
  auto ansiCompare = [](const QString& x, const QString& y) {
    const int c = QString::localeAwareCompare(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  R("function AnsiCompareStr(const S1, S2: string): Integer;",
    [ansiCompare](A& a) { a.SetResult(ansiCompare(a.Str(0), a.Str(1))); });
  // This tests for identical text and does not ask the locale, unlike AnsiCompareStr.
  R("function AnsiSameStr(const S1, S2: string): Boolean;", [](A& a) { a.SetResult(a.Str(0) == a.Str(1)); });
  R("function AnsiCompareText(const S1, S2: string): Integer;",
    [](A& a) { a.SetResult(rtl::AnsiCompareText(a.Str(0), a.Str(1))); });
  R("function AnsiSameText(const S1, S2: string): Boolean;",
    [](A& a) { a.SetResult(rtl::AnsiSameText(a.Str(0), a.Str(1))); });
  R("function AnsiStrComp(S1, S2: PChar): Integer;",
    [ansiCompare](A& a) { a.SetResult(ansiCompare(a.Str(0), a.Str(1))); });
  R("function AnsiStrIComp(S1, S2: PChar): Integer;",
    [](A& a) { a.SetResult(rtl::AnsiCompareText(a.Str(0), a.Str(1))); });
  // Both strings are cut to MaxLen before comparing, so differences beyond it are ignored. A
  // string shorter than MaxLen is used whole.
  R("function AnsiStrLComp(S1, S2: PChar; MaxLen: Cardinal): Integer;",
    [ansiCompare](A& a) { a.SetResult(ansiCompare(a.Str(0).left(a.Int(2)), a.Str(1).left(a.Int(2)))); });
  R("function AnsiStrLIComp(S1, S2: PChar; MaxLen: Cardinal): Integer;",
    [](A& a) { a.SetResult(rtl::AnsiCompareText(a.Str(0).left(a.Int(2)), a.Str(1).left(a.Int(2)))); });
  R("function AnsiStrLower(Str: PChar): PChar;", [](A& a) { a.SetResult(a.Str(0).toLower()); });
  R("function AnsiStrUpper(Str: PChar): PChar;", [](A& a) { a.SetResult(a.Str(0).toUpper()); });
  R("function AnsiLastChar(const S: string): PChar;", [](A& a) { a.SetResult(a.Str(0).right(1)); });
  R("function AnsiStrLastChar(P: PChar): PChar;", [](A& a) { a.SetResult(a.Str(0).right(1)); });

  // trimming and quoting
  R("function Trim(const S: string): string;", [](A& a) { a.SetResult(rtl::Trim(a.Str(0))); });
  R("function TrimLeft(const S: string): string;", [](A& a) { a.SetResult(rtl::TrimLeft(a.Str(0))); });
  R("function TrimRight(const S: string): string;", [](A& a) { a.SetResult(rtl::TrimRight(a.Str(0))); });
  R("function QuotedStr(const S: string): string;", [](A& a) { a.SetResult(rtl::QuotedStr(a.Str(0))); });
  R("function AnsiQuotedStr(const S: string; Quote: Char): string;",
    [](A& a) { a.SetResult(AnsiQuoted(a.Str(0), QChar(char16_t(a.Int(1))))); });
  // The unread remainder is written back to Src, so a script can call this again to go on from
  // where the last quoted text ended.
  R("function AnsiExtractQuotedStr(var Src: PChar; Quote: Char): string;", [](A& a) {
    QString src = a.Str(0);
    QString r = AnsiExtractQuoted(src, QChar(char16_t(a.Int(1))));
    a.SetVar(0, TValue::Str(src));
    a.SetResult(r);
  });
  R("function AdjustLineBreaks(const S: string): string;", [](A& a) { a.SetResult(AdjustLineBreaks(a.Str(0))); });
  R("function IsValidIdent(const Ident: string): Boolean;", [](A& a) { a.SetResult(IsValidIdent(a.Str(0))); });

  // numbers
  R("function IntToStr(Value: Int64): string;", [](A& a) { a.SetResult(rtl::IntToStr(a.Int(0))); });
  R("function IntToHex(Value: Int64; Digits: Integer): string;",
    [](A& a) { a.SetResult(rtl::IntToHex(a.Int(0), int(a.Int(1)))); });
  R("function StrToInt(const S: string): Integer;", [](A& a) { a.SetResult(rtl::StrToInt(a.Str(0))); });
  R("function StrToIntDef(const S: string; Default: Integer): Integer;",
    [](A& a) { a.SetResult(rtl::StrToIntDef(a.Str(0), int(a.Int(1)))); });
  // The identifier is not looked up: the result is an empty string for every value.
  R("function LoadStr(Ident: Integer): string;", [](A& a) { a.SetResult(QString()); });
  R("function FloatToStr(Value: Extended): string;", [](A& a) { a.SetResult(rtl::FloatToStr(a.Float(0))); });
  R("function FormatFloat(const Format: string; Value: Extended): string;",
    [](A& a) { a.SetResult(FormatFloatText(a.Str(0), a.Float(1))); });
  R("function StrToFloat(const S: string): Extended;", [](A& a) {
    double v = 0;
    if (!TryTextToFloat(a.Str(0), v))
      throw rtl::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(a.Str(0)));
    a.SetResult(v);
  });

  // files and folders
  R("function FileOpen(const FileName: string; Mode: LongWord): Integer;",
    [](A& a) { a.SetResult(rtlimpl::OpenHandle(a.Str(0), int(a.Int(1)), false)); });
  // The mode passed here has no effect, because the create flag is tested first in OpenHandle.
  R("function FileCreate(const FileName: string): Integer;",
    [](A& a) { a.SetResult(rtlimpl::OpenHandle(a.Str(0), 2, true)); });
  // Returns the number of bytes read, or -1 for an unknown handle or a negative count. A string
  // buffer gets one character per byte. Any other buffer is set as an integer from the first eight
  // bytes, lowest first, so bytes 1 and 2 give 513. The file position moves by all bytes read, not
  // just those eight.
  R("function FileRead(Handle: Integer; var Buffer; Count: Integer): Integer;", [](A& a) {
    QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
    if (!f || a.Int(2) < 0) {
      a.SetResult(-1);
      return;
    }
    const QByteArray bytes = f->read(std::min<qint64>(a.Int(2), 1 << 30));
    TValue& buf = a.Arg(1);
    if (buf.IsString()) buf.SetStr(QString::fromLatin1(bytes));
    else {
      std::int64_t v = 0;
      // The cast to an unsigned byte comes before widening. Without it a byte of 128 or more would
      // be sign-extended and set all the higher bits.
      for (int i = 0; i < bytes.size() && i < 8; ++i) v |= std::int64_t(std::uint8_t(bytes[i])) << (8 * i);
      buf.SetInt(v);
    }
    a.SetResult(int(bytes.size()));
  });
  // Mirrors FileRead: a string is written one byte per character, and another value as its eight
  // bytes, lowest first, cut to Count. Writing 513 with a count of 2 stores bytes 1 and 2.
  R("function FileWrite(Handle: Integer; const Buffer; Count: Integer): Integer;", [](A& a) {
    QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
    if (!f || a.Int(2) < 0) {
      a.SetResult(-1);
      return;
    }
    QByteArray bytes;
    const TValue& buf = a.Arg(1);
    if (buf.IsString()) bytes = buf.S().toLatin1();
    else
      for (int i = 0; i < 8; ++i) bytes += char((buf.AsInt() >> (8 * i)) & 0xFF);
    // A count larger than the data writes only what there is, and the result tells the script how
    // much that was.
    bytes.truncate(int(std::min<std::int64_t>(a.Int(2), bytes.size())));
    a.SetResult(int(f->write(bytes)));
  });
  R("function FileSeek(Handle, Offset, Origin: Integer): Integer;", [](A& a) {
    QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
    if (!f) {
      a.SetResult(-1);
      return;
    }
    // Origin 1 counts from the current position and 2 from the end; any other value counts from
    // the start.
    qint64 base = a.Int(2) == 1 ? f->pos() : a.Int(2) == 2 ? f->size() : 0;
    const qint64 pos = base + a.Int(1);
    a.SetResult(pos >= 0 && f->seek(pos) ? int(pos) : -1);
  });
  R("procedure FileClose(Handle: Integer);", [](A& a) { rtlimpl::CloseHandle(int(a.Int(0))); });
  // Gives the packed form of DateTimeToFileDate. A missing file or a folder gives -1, and a file
  // dated outside 1980 to 2107 gives 0.
  R("function FileAge(const FileName: string): Integer;", [](A& a) {
    QFileInfo fi(a.Str(0));
    a.SetResult(fi.isFile() ? rtlimpl::DateTimeToFileDate(rtl::QDateTimeToDateTime(fi.lastModified())) : -1);
  });
  R("function FileExists(const FileName: string): Boolean;", [](A& a) { a.SetResult(QFileInfo(a.Str(0)).isFile()); });
  R("function FileGetDate(Handle: Integer): Integer;", [](A& a) {
    QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
    a.SetResult(f ? rtlimpl::DateTimeToFileDate(rtl::QDateTimeToDateTime(QFileInfo(*f).lastModified())) : -1);
  });
  // Returns 0 on success, 2 if the file cannot be opened and 5 if its time cannot be set.
  R("function FileSetDate(const FileName: string; Age: Integer): Integer;", [](A& a) {
    QFile f(a.Str(0));
    // Setting a file time needs an open file. ReadWrite keeps the content, where write access
    // alone would empty the file, and ExistingOnly keeps a wrong name from creating one.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
      a.SetResult(2);
      return;
    }
    const bool ok = f.setFileTime(rtl::DateTimeToQDateTime(rtlimpl::FileDateToDateTime(int(a.Int(1)))),
                                  QFileDevice::FileModificationTime);
    a.SetResult(ok ? 0 : 5);
  });
  // Builds the value from the fa constants: 16 for a folder or 32 for anything else, plus 1 if it
  // is not writable and 2 if the name starts with a dot. A read-only file named ".x" gives 32 + 1
  // + 2 = 35. A missing name gives -1.
  R("function FileGetAttr(const FileName: string): Integer;", [](A& a) {
    QFileInfo fi(a.Str(0));
    if (!fi.exists()) {
      a.SetResult(-1);
      return;
    }
    int attr = fi.isDir() ? 16 : 32;
    if (!fi.isWritable()) attr |= 1;
    if (fi.fileName().startsWith(u'.')) attr |= 2;
    a.SetResult(attr);
  });
  R("function FileSetAttr(const FileName: string; Attr: Integer): Integer;", [](A& a) {
    QFile f(a.Str(0));
    if (!f.exists()) {
      a.SetResult(2);
      return;
    }
    // Only the read-only bit of Attr is applied, by removing or adding write permission for the
    // owner and the current user. The other permissions are carried over unchanged.
    QFileDevice::Permissions p = f.permissions();
    const QFileDevice::Permissions w = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    p = (a.Int(1) & 1) ? (p & ~w) : (p | w);
    a.SetResult(f.setPermissions(p) ? 0 : 5);
  });
  // The isFile test makes a folder or a missing name return False.
  R("function DeleteFile(const FileName: string): Boolean;",
    [](A& a) { a.SetResult(QFileInfo(a.Str(0)).isFile() && QFile::remove(a.Str(0))); });
  // An existing target is refused, so a rename does not overwrite a file.
  R("function RenameFile(const OldName, NewName: string): Boolean;",
    [](A& a) { a.SetResult(!QFileInfo::exists(a.Str(1)) && QFile::rename(a.Str(0), a.Str(1))); });
  R("function ChangeFileExt(const FileName, Extension: string): string;",
    [](A& a) { a.SetResult(ChangeFileExt(a.Str(0), a.Str(1))); });
  R("function ExtractFilePath(const FileName: string): string;", [](A& a) { a.SetResult(ExtractFilePath(a.Str(0))); });
  R("function ExtractFileDir(const FileName: string): string;", [](A& a) { a.SetResult(ExtractFileDir(a.Str(0))); });
  // "C:\x" gives "C:". For a network path the server and share together count as the drive, so
  // "\\srv\share\dir" gives "\\srv\share". Other paths give an empty string.
  R("function ExtractFileDrive(const FileName: string): string;", [](A& a) {
    const QString s = a.Str(0);
    if (s.size() >= 2 && s[1] == u':') {
      a.SetResult(s.left(2));
      return;
    }
    if (s.startsWith(QLatin1String("\\\\")) || s.startsWith(QLatin1String("//"))) {
      // The search starts at 2, past the leading pair of separators. a1 ends the server name and
      // a2 the share name; without a second separator the whole string is the drive.
      const qsizetype a1 = s.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")), 2);
      const qsizetype a2 = a1 < 0 ? -1 : s.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")), a1 + 1);
      a.SetResult(a2 < 0 ? s : s.left(a2));
      return;
    }
    a.SetResult(QString());
  });
  R("function ExtractFileName(const FileName: string): string;", [](A& a) { a.SetResult(ExtractFileName(a.Str(0))); });
  R("function ExtractFileExt(const FileName: string): string;", [](A& a) { a.SetResult(ExtractFileExt(a.Str(0))); });
  // Resolves against the current folder and removes "." and ".." parts. The file need not exist.
  R("function ExpandFileName(const FileName: string): string;",
    [](A& a) { a.SetResult(QDir::cleanPath(QFileInfo(a.Str(0)).absoluteFilePath())); });
  R("function ExpandUNCFileName(const FileName: string): string;",
    [](A& a) { a.SetResult(QDir::cleanPath(QFileInfo(a.Str(0)).absoluteFilePath())); });
  R("function ExtractRelativePath(const BaseName, DestName: string): string;",
    [](A& a) { a.SetResult(ExtractRelativePath(a.Str(0), a.Str(1))); });
  R("function ExtractShortPathName(const FileName: string): string;", [](A& a) {
    // no short names on this system: the existing file's own name stands for it
    a.SetResult(QFileInfo::exists(a.Str(0)) ? a.Str(0) : QString());
  });
  // Tries the name as given first, then in each listed folder in order, and returns the first path
  // that is a file, or an empty string.
  R("function FileSearch(const Name, DirList: string): string;", [](A& a) {
    const QString name = a.Str(0);
    if (QFileInfo(name).isFile()) {
      a.SetResult(name);
      return;
    }
    // Skipping empty parts also keeps dir.back() valid, since it may not be called on an empty
    // string.
    for (const QString& dir : a.Str(1).split(QRegularExpression(QStringLiteral("[;:]")), Qt::SkipEmptyParts)) {
      const QString p = dir + (IsDelim(dir.back()) ? QString() : QStringLiteral("/")) + name;
      if (QFileInfo(p).isFile()) {
        a.SetResult(p);
        return;
      }
    }
    a.SetResult(QString());
  });
  R("function GetCurrentDir: string;", [](A& a) { a.SetResult(QDir::currentPath()); });
  // The current folder belongs to the whole process, so this changes how relative paths resolve
  // outside the script as well.
  R("function SetCurrentDir(const Dir: string): Boolean;", [](A& a) { a.SetResult(QDir::setCurrent(a.Str(0))); });
  // Makes a single level: the parent folder must already exist.
  R("function CreateDir(const Dir: string): Boolean;", [](A& a) { a.SetResult(QDir().mkdir(a.Str(0))); });
  R("function RemoveDir(const Dir: string): Boolean;", [](A& a) { a.SetResult(QDir().rmdir(a.Str(0))); });

  // null-terminated strings (PChar is a string here)
  R("function StrLen(const Str: PChar): Cardinal;", [](A& a) {
    const QString s = a.Str(0);
    // A string here can contain a null character, and the length ends at the first one as it would
    // in memory.
    const qsizetype z = s.indexOf(QChar(0));
    a.SetResult(std::int64_t(z < 0 ? s.size() : z));
  });
  // A pointer to the terminator, read as a string, is empty, so the argument does not matter.
  // StrECopy gives an empty result for the same reason.
  R("function StrEnd(const Str: PChar): PChar;", [](A& a) { a.SetResult(QString()); });
  // Lays the first Count characters of Source over the start of Dest and keeps the rest: "abcdef"
  // with "XYZ" and 2 gives "XYcdef".
  R("function StrMove(Dest: PChar; const Source: PChar; Count: Cardinal): PChar;",
    [](A& a) { a.SetResult(a.Str(1).left(a.Int(2)) + a.Str(0).mid(a.Int(2))); });
  // Dest is not written in this family of routines. The new text is only the function result, so a
  // script has to assign it.
  R("function StrCopy(Dest: PChar; const Source: PChar): PChar;", [](A& a) { a.SetResult(a.Str(1)); });
  R("function StrECopy(Dest: PChar; const Source: PChar): PChar;", [](A& a) { a.SetResult(QString()); });
  R("function StrLCopy(Dest: PChar; const Source: PChar; MaxLen: Cardinal): PChar;",
    [](A& a) { a.SetResult(a.Str(1).left(a.Int(2))); });
  R("function StrPCopy(Dest: PChar; const Source: string): PChar;", [](A& a) { a.SetResult(a.Str(1)); });
  R("function StrPLCopy(Dest: PChar; const Source: string; MaxLen: Cardinal): PChar;",
    [](A& a) { a.SetResult(a.Str(1).left(a.Int(2))); });
  R("function StrCat(Dest: PChar; const Source: PChar): PChar;", [](A& a) { a.SetResult(a.Str(0) + a.Str(1)); });
  // MaxLen limits the joined text, not the added part: "abc" and "def" with 4 give "abcd".
  R("function StrLCat(Dest: PChar; const Source: PChar; MaxLen: Cardinal): PChar;",
    [](A& a) { a.SetResult((a.Str(0) + a.Str(1)).left(a.Int(2))); });
  R("function StrComp(const Str1, Str2: PChar): Integer;",
    [](A& a) { a.SetResult(CompareOrdinal(a.Str(0), a.Str(1))); });
  R("function StrIComp(const Str1, Str2: PChar): Integer;",
    [](A& a) { a.SetResult(rtl::CompareText(a.Str(0), a.Str(1))); });
  R("function StrLComp(const Str1, Str2: PChar; MaxLen: Cardinal): Integer;",
    [](A& a) { a.SetResult(CompareOrdinal(a.Str(0).left(a.Int(2)), a.Str(1).left(a.Int(2)))); });
  R("function StrLIComp(const Str1, Str2: PChar; MaxLen: Cardinal): Integer;",
    [](A& a) { a.SetResult(rtl::CompareText(a.Str(0).left(a.Int(2)), a.Str(1).left(a.Int(2)))); });
  // A pointer into a string becomes the remainder from that position: "a/b/c" with "/" gives
  // "/b/c", and StrRScan gives "/c". No match gives an empty string where a pointer would be nil.
  R("function StrScan(const Str: PChar; Chr: Char): PChar;", [](A& a) {
    const QString s = a.Str(0);
    const qsizetype i = s.indexOf(QChar(char16_t(a.Int(1))));
    a.SetResult(i < 0 ? QString() : s.mid(i));
  });
  R("function StrRScan(const Str: PChar; Chr: Char): PChar;", [](A& a) {
    const QString s = a.Str(0);
    const qsizetype i = s.lastIndexOf(QChar(char16_t(a.Int(1))));
    a.SetResult(i < 0 ? QString() : s.mid(i));
  });
  R("function StrPos(const Str1, Str2: PChar): PChar;", [](A& a) {
    const QString s = a.Str(0);
    // An empty search text counts as not found; indexOf would report it at position 0.
    const qsizetype i = a.Str(1).isEmpty() ? -1 : s.indexOf(a.Str(1));
    a.SetResult(i < 0 ? QString() : s.mid(i));
  });
  R("function StrUpper(Str: PChar): PChar;", [](A& a) { a.SetResult(rtl::UpperCase(a.Str(0))); });
  R("function StrLower(Str: PChar): PChar;", [](A& a) { a.SetResult(rtl::LowerCase(a.Str(0))); });
  R("function StrPas(const Str: PChar): string;", [](A& a) { a.SetResult(a.Str(0)); });
  // There is no buffer to reserve, so the size is ignored, and StrDispose has nothing to release.
  R("function StrAlloc(Size: Cardinal): PChar;", [](A& a) { a.SetResult(QString()); });
  // One more than the length, for the terminator a real buffer would hold.
  R("function StrBufSize(const Str: PChar): Cardinal;", [](A& a) { a.SetResult(std::int64_t(a.Str(0).size() + 1)); });
  R("function StrNew(const Str: PChar): PChar;", [](A& a) { a.SetResult(a.Str(0)); });
  R("procedure StrDispose(Str: PChar);", [](A&) {});

  // date and time
  R("function DateTimeToTimeStamp(DateTime: TDateTime): TTimeStamp;", [tsType](A& a) {
    // Splits the value into milliseconds since midnight and a day number shifted by 693594: 1.5
    // gives a Time of 43200000 and a Date of 693595. The fraction is made positive because before
    // day 0 it carries the minus sign of the whole value.
    const double dt = a.Float(0);
    TValue r = NewRecordValue(tsType);
    // Rounded rather than cut off, because a binary fraction can lie slightly under the exact
    // millisecond.
    RecordField(r, 0) = TValue::Int(std::int64_t(std::llround(std::fabs(dt - std::trunc(dt)) * 86400000.0)));
    RecordField(r, 1) = TValue::Int(693594 + std::int64_t(std::trunc(dt)));
    a.SetResult(r);
  });
  R("function TimeStampToDateTime(const TimeStamp: TTimeStamp): TDateTime;", [](A& a) {
    TValue& ts = a.Arg(0);
    const TAggregate* ag = AsAggregate(ts);
    // An argument that is not a record reads as zeros and is then rejected by the date check
    // below.
    const std::int64_t time = ag ? ag->FItems[0].AsInt() : 0;
    const std::int64_t date = ag ? ag->FItems[1].AsInt() : 0;
    if (date <= 0 || time < 0 || time >= 86400000)
      throw rtl::EConvertError(QStringLiteral("Invalid argument to time stamp"));
    const double days = double(date - 693594);
    const double frac = double(time) / 86400000.0;
    // Before day 0 the fraction still counts forward in the day but is subtracted: -1.25 is day -1
    // at 06:00. ReplaceTime, ReplaceDate and StrToDateTime follow the same rule.
    a.SetResult(days >= 0 ? days + frac : days - frac);
  });
  R("function EncodeDate(Year, Month, Day: Word): TDateTime;",
    [](A& a) { a.SetResult(rtl::EncodeDate(int(a.Int(0)), int(a.Int(1)), int(a.Int(2)))); });
  R("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;",
    [](A& a) { a.SetResult(rtl::EncodeTime(int(a.Int(0)), int(a.Int(1)), int(a.Int(2)), int(a.Int(3)))); });
  R("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);", [](A& a) {
    int y, m, d;
    rtl::DecodeDate(a.Float(0), y, m, d);
    a.SetVar(1, TValue::Int(y));
    a.SetVar(2, TValue::Int(m));
    a.SetVar(3, TValue::Int(d));
  });
  R("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);", [](A& a) {
    int h, m, s, ms;
    rtl::DecodeTime(a.Float(0), h, m, s, ms);
    a.SetVar(1, TValue::Int(h));
    a.SetVar(2, TValue::Int(m));
    a.SetVar(3, TValue::Int(s));
    a.SetVar(4, TValue::Int(ms));
  });
  R("procedure DateTimeToSystemTime(const DateTime: TDateTime; var SystemTime: TSystemTime);", [stType](A& a) {
    const double dt = a.Float(0);
    int y, mo, d, h, mi, s, ms;
    rtl::DecodeDate(dt, y, mo, d);
    rtl::DecodeTime(dt, h, mi, s, ms);
    TValue r = NewRecordValue(stType);
    // The order must match the fields of TSystemTime, where the weekday stands between month and
    // day. It counts from 0 for Sunday, one less than DayOfWeek.
    const int values[] = {y, mo, DayOfWeek(dt) - 1, d, h, mi, s, ms};
    for (int i = 0; i < 8; ++i) RecordField(r, i) = TValue::Int(values[i]);
    a.SetVar(1, r);
  });
  R("function SystemTimeToDateTime(const SystemTime: TSystemTime): TDateTime;", [](A& a) {
    const TAggregate* ag = AsAggregate(a.Arg(0));
    auto f = [ag](int i) { return ag ? int(ag->FItems[size_t(i)].AsInt()) : 0; };
    // Field 2, the weekday, is not read, since the date already determines it.
    a.SetResult(rtl::EncodeDate(f(0), f(1), f(3)) + rtl::EncodeTime(f(4), f(5), f(6), f(7)));
  });
  R("function DayOfWeek(const DateTime: TDateTime): Word;", [](A& a) { a.SetResult(DayOfWeek(a.Float(0))); });
  R("function Date: TDateTime;", [](A& a) { a.SetResult(rtl::Date()); });
  R("function Time: TDateTime;", [](A& a) {
    // The clock is read once, so both parts of the subtraction come from the same moment.
    const double n = rtl::Now();
    a.SetResult(n - std::trunc(n));
  });
  R("function Now: TDateTime;", [](A& a) { a.SetResult(rtl::Now()); });
  R("function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime;",
    [](A& a) { a.SetResult(IncMonth(a.Float(0), int(a.Int(1)))); });
  // Keeps the day of the first value and takes the time of the second: 10.75 with 0.25 gives
  // 10.25, and -3.75 with 0.25 gives -3.25.
  R("procedure ReplaceTime(var DateTime: TDateTime; const NewTime: TDateTime);", [](A& a) {
    const double dt = a.Float(0), t = a.Float(1);
    const double day = std::trunc(dt);
    const double frac = std::fabs(t - std::trunc(t));
    a.SetVar(0, TValue::Float(day >= 0 ? day + frac : day - frac));
  });
  R("procedure ReplaceDate(var DateTime: TDateTime; const NewDate: TDateTime);", [](A& a) {
    const double dt = a.Float(0), nd = std::trunc(a.Float(1));
    const double frac = std::fabs(dt - std::trunc(dt));
    a.SetVar(0, TValue::Float(nd >= 0 ? nd + frac : nd - frac));
  });
  R("function IsLeapYear(Year: Word): Boolean;", [](A& a) { a.SetResult(IsLeapYear(int(a.Int(0)))); });
  R("function DateToStr(const DateTime: TDateTime): string;",
    [](A& a) { a.SetResult(FormatDateTimeText(kShortDateFormat, a.Float(0))); });
  R("function TimeToStr(const DateTime: TDateTime): string;",
    [](A& a) { a.SetResult(FormatDateTimeText(kLongTimeFormat, a.Float(0))); });
  R("function DateTimeToStr(const DateTime: TDateTime): string;",
    [](A& a) { a.SetResult(FormatDateTimeText(QStringLiteral("c"), a.Float(0))); });
  // Reads year, month, day with dash, slash or dot between them. Whether the month and day exist
  // is left to TryEncodeDate. A short first part with a four-digit last part is read as day,
  // month, year, so "5-3-2024" is March 5. Otherwise a one- or two-digit year below 50 falls in
  // the 2000s and the rest in the 1900s: 49 is 2049 and 50 is 1950.
  auto parseDate = [](const QString& s, double& out) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,4})\\s*$"));
    auto m = re.match(s);
    if (!m.hasMatch()) return false;
    int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    if (m.captured(1).size() <= 2 && m.captured(3).size() == 4) std::swap(y, d);  // d-m-yyyy
    else if (m.captured(1).size() <= 2) y += y < 50 ? 2000 : 1900;
    return rtl::TryEncodeDate(y, mo, d, out);
  };
  // Hours and minutes are required; seconds, milliseconds and an am or pm mark may be left out. A
  // missing group is captured as empty text and toInt makes it 0.
  auto parseTime = [](const QString& s, double& out) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?\\s*(am|pm|AM|PM)?\\s*$"));
    auto m = re.match(s);
    if (!m.hasMatch()) return false;
    int h = m.captured(1).toInt();
    const QString ap = m.captured(5).toLower();
    // 1 pm becomes 13 while 12 pm stays 12, and 12 am becomes 0.
    if (ap == QLatin1String("pm") && h < 12) h += 12;
    if (ap == QLatin1String("am") && h == 12) h = 0;
    return rtl::TryEncodeTime(h, m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), out);
  };
  R("function StrToDate(const S: string): TDateTime;", [parseDate](A& a) {
    double d = 0;
    if (!parseDate(a.Str(0), d)) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid date").arg(a.Str(0)));
    a.SetResult(d);
  });
  R("function StrToTime(const S: string): TDateTime;", [parseTime](A& a) {
    double t = 0;
    if (!parseTime(a.Str(0), t)) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid time").arg(a.Str(0)));
    a.SetResult(t);
  });
  R("function StrToDateTime(const S: string): TDateTime;", [parseDate, parseTime](A& a) {
    // Trimmed first, so that a leading space is not taken for the gap between date and time.
    const QString s = rtl::Trim(a.Str(0));
    const qsizetype sp = s.indexOf(u' ');
    double d = 0, t = 0;
    // Splits at the first space only, so "1:30 pm" reaches parseTime whole. The date is required;
    // without a time the result is midnight.
    const bool ok = sp < 0 ? parseDate(s, d) : (parseDate(s.left(sp), d) && parseTime(s.mid(sp + 1), t));
    if (!ok) throw rtl::EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(a.Str(0)));
    a.SetResult(d >= 0 ? d + t : d - t);
  });
  R("function FormatDateTime(const Format: string; DateTime: TDateTime): string;",
    [](A& a) { a.SetResult(FormatDateTimeText(a.Str(0), a.Float(1))); });
  // Nothing to load, because the date and time formats are constants.
  R("procedure GetFormatSettings;", [](A&) {});

  // other
  R("function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;", [](A& a) {
    // Index 0 is rfReplaceAll and 1 is rfIgnoreCase, by their order in the declaration. If the
    // argument yields no set, both count as off.
    const TSetObj* flags = AsSet(a.Arg(3));
    a.SetResult(StringReplace(a.Str(0), a.Str(1), a.Str(2), flags && flags->Has(0), flags && flags->Has(1)));
  });
  R("procedure FreeAndNil(var Obj);", [](A& a) {
    // The variable is cleared before the object is freed, so code that runs while the object is
    // being destroyed already finds it empty. The copy keeps the reference needed for freeing.
    TValue obj = a.Arg(0);
    a.Arg(0).Clear();
    FreeObject(a.Runtime(), obj);
  });
  R("function Format(const S: string; const Args: array of const): string;",
    [](A& a) { a.SetResult(rtl::Format(a.Str(0), a.ConstArray(1))); });
}

void RegisterRuntimeLibrary(TPascalRegistry& reg) {
  RegisterClassesUnit(reg);
  RegisterSysUtilsUnit(reg);
}

}  // namespace vlx::pascal
