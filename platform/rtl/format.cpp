/*
 * Turns numbers and argument lists into text without consulting the system locale. FloatToStrF
 * expands a double into a TDecimal, rounds its digits as decimal text and lays them out with the
 * given TFormatSettings. Format scans a pattern from left to right, takes arguments through one
 * running index and hands the float types to FloatToStrF. A bad pattern or argument ends in
 * EConvertError, so no partial text is returned.
 */
#include "platform/rtl/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/exception.h"

namespace vlx::rtl {

// Builds an Extended record and then changes only its kind, so the value stays in FFloat and
// IsFloat() still accepts it.
TVarRec TVarRec::Currency(double aValue) {
  TVarRec r(aValue);
  r.FKind = TKind::Currency;
  return r;
}

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

namespace {

// A finite value as decimal digits: value = 0.D1D2D3... * 10^Exponent (no leading zero digit).
struct TDecimal {
  // Taken from the sign bit, so it is also set for -0.0; callers check that Digits is not empty
  // before they print a minus.
  bool Negative = false;
  QByteArray Digits;  // empty for zero
  // Position of the decimal point relative to Digits: 123.5 is "1235" with 3, and 0.05 is "5" with
  // -1.
  int Exponent = 0;
};

constexpr int MaxSignificant = 17;

TDecimal ToDecimal(double aValue) {
  TDecimal d;
  d.Negative = std::signbit(aValue);
  double a = std::fabs(aValue);
  if (a == 0) return d;
  // "d.dddde[+-]xx", without the locale and the allocations of printf
  char buf[64];
  // One digit before the point and 16 after it give 17 significant digits, enough to tell any two
  // doubles apart.
  const char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, MaxSignificant - 1).ptr;
  const char* e = std::find(static_cast<const char*>(buf), end, 'e');
  char digits[MaxSignificant];
  int n = 0;
  for (const char* p = buf; p < e && n < MaxSignificant; ++p)
    if (*p != '.') digits[n++] = *p;
  while (n > 0 && digits[n - 1] == '0') --n;
  d.Digits = QByteArray(digits, n);
  int exponent = 0;
  // from_chars accepts a minus but not a plus, so a plus sign is stepped over.
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  // Scientific form has one digit before the point and TDecimal has none, so the exponent is one
  // higher.
  d.Exponent = exponent + 1;
  return d;
}

// Keeps aCount leading digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int aCount) {
  // The rounding position lies above the place just before the first digit, so the result is zero:
  // 0.001 to one decimal has exponent -2 and count -1.
  if (aCount < 0) {
    d.Digits.clear();
    return;
  }
  if (d.Digits.size() <= aCount) return;
  // Looks at the first dropped digit only. The digits are those of the stored double, so 1.005,
  // held as 1.0049999999999999, gives 1.00 at two decimals. With a count of 0 this still works:
  // 0.5 rounds up to 1 through the carry below.
  bool up = d.Digits[aCount] >= '5';
  d.Digits.truncate(aCount);
  if (up) {
    int i = aCount - 1;
    while (i >= 0 && d.Digits[i] == '9') {
      d.Digits[i] = '0';
      --i;
    }
    // The carry ran past the first digit. For 99.5 to no decimals, "99" turns into "00", then
    // "100" with exponent 3, is cut to "10" and finally stripped to "1", which reads as 100.
    if (i < 0) {
      d.Digits.prepend('1');
      d.Exponent += 1;
      d.Digits.truncate(qMax(aCount, 1));
    } else {
      d.Digits[i] = char(d.Digits[i] + 1);
    }
  }
  while (d.Digits.endsWith('0')) d.Digits.chop(1);
}

QString IntegerPart(const TDecimal& d, QChar aThousand) {
  QString out;
  if (d.Exponent <= 0 || d.Digits.isEmpty()) {
    out = QStringLiteral("0");
  } else {
    out.reserve(d.Exponent + d.Exponent / 3 + 1);
    // Trailing zeros were stripped, so there may be fewer digits than integer places: 1200 is "12"
    // with exponent 4 and gets two zeros back.
    const int have = int(std::min<qsizetype>(d.Exponent, d.Digits.size()));
    out += QLatin1StringView(d.Digits.constData(), have);
    if (d.Exponent > have) out += QString(d.Exponent - have, u'0');
  }
  if (!aThousand.isNull()) {
    // Works from the right so that earlier insertions do not shift later positions; stopping at 0
    // avoids a leading separator. 1234567 is split at 4 and then at 1, giving 1,234,567.
    for (qsizetype pos = out.size() - 3; pos > 0; pos -= 3) out.insert(pos, aThousand);
  }
  return out;
}

// Appends aDecimals digits after the decimal point.
void AppendFraction(QString& out, const TDecimal& d, int aDecimals) {
  for (int i = 0; i < aDecimals; ++i) {
    // A negative index stands for a zero between the point and the first digit, and an index past
    // the end for a stripped zero. For 0.05 the indexes are -1 and 0, giving "05".
    int idx = d.Exponent + i;
    out += QLatin1Char(idx >= 0 && idx < d.Digits.size() ? d.Digits[idx] : '0');
  }
}

QString FractionPart(const TDecimal& d, int aDecimals) {
  QString out;
  out.reserve(aDecimals);
  AppendFraction(out, d, aDecimals);
  return out;
}

QString FixedText(TDecimal d, int aDecimals, QChar aThousand, const TFormatSettings& s) {
  // d is a copy, so the caller's digits stay unrounded. The count is the integer places plus the
  // decimals.
  RoundDigits(d, d.Exponent + aDecimals);
  QString out = IntegerPart(d, aThousand);
  if (aDecimals > 0) {
    out.reserve(out.size() + 1 + aDecimals);
    out += s.DecimalSeparator;
    AppendFraction(out, d, aDecimals);
  }
  return out;
}

QString ExponentText(int aExponent, int aMinDigits, bool aAlwaysSign) {
  char buf[16];
  char* p = buf;
  *p++ = 'E';
  if (aExponent < 0) *p++ = '-';
  else if (aAlwaysSign) *p++ = '+';
  char digits[12];
  char* end = std::to_chars(digits, digits + sizeof digits, std::abs(aExponent)).ptr;
  // Zeros go between the sign and the digits: exponent 5 with three digits and a forced sign gives
  // E+005. The bound on p keeps room in buf for the digits themselves.
  for (int pad = aMinDigits - int(end - digits); pad > 0 && p < buf + 8; --pad) *p++ = '0';
  for (const char* q = digits; q < end; ++q) *p++ = *q;
  return QString::fromLatin1(buf, p - buf);
}

// aNumber must come without a sign, since the negative layouts add their own minus or parentheses.
// A layout number outside the listed cases falls back to layout 0.
QString CurrencyLayout(const QString& aNumber, bool aNegative, const TFormatSettings& s) {
  const QString& c = s.CurrencyString;
  if (!aNegative) {
    switch (s.CurrencyFormat) {
      case 1: return aNumber + c;
      case 2: return c + u' ' + aNumber;
      case 3: return aNumber + u' ' + c;
      default: return c + aNumber;
    }
  }
  switch (s.NegCurrFormat) {
    case 1: return u'-' + c + aNumber;
    case 2: return c + u'-' + aNumber;
    case 3: return c + aNumber + u'-';
    case 4: return u'(' + aNumber + c + u')';
    case 5: return u'-' + aNumber + c;
    case 6: return aNumber + u'-' + c;
    case 7: return aNumber + c + u'-';
    case 8: return u'-' + aNumber + u' ' + c;
    case 9: return u'-' + c + u' ' + aNumber;
    case 10: return aNumber + u' ' + c + u'-';
    case 11: return c + u' ' + aNumber + u'-';
    case 12: return c + u' ' + u'-' + aNumber;
    case 13: return aNumber + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + aNumber + u')';
    case 15: return u'(' + aNumber + u' ' + c + u')';
    default: return u'(' + c + aNumber + u')';
  }
}

}  // namespace

QString FloatToStrF(double aValue, TFloatFormat aFormat, int aPrecision, int aDigits, const TFormatSettings& s) {
  if (std::isnan(aValue)) return QStringLiteral("NAN");
  if (std::isinf(aValue)) return aValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Format asks for 18 digits with %f, %n and %m; that is cut to the 17 ToDecimal delivers.
  aPrecision = qBound(1, aPrecision, MaxSignificant);
  TDecimal d = ToDecimal(aValue);
  switch (aFormat) {
    case TFloatFormat::ffGeneral: {
      aDigits = qBound(0, aDigits, 4);
      RoundDigits(d, aPrecision);
      // Leaves before the sign is built, so negative zero prints as plain 0.
      if (d.Digits.isEmpty()) return QStringLiteral("0");
      QString sign = d.Negative ? QStringLiteral("-") : QString();
      // Plain notation needs the integer part to fit the precision and at most four zeros after
      // the point: 0.00001 (exponent -4) stays plain, while 0.000001 (exponent -5) becomes 1E-6.
      if (d.Exponent <= aPrecision && d.Exponent > -5) {
        QString out = IntegerPart(d, QChar());
        // Only digits that exist are shown: 12.5 has three digits and exponent 2, hence one
        // decimal.
        int decimals = qMax(0, int(d.Digits.size()) - d.Exponent);
        if (decimals > 0) out += s.DecimalSeparator + FractionPart(d, decimals);
        return sign + out;
      }
      QString out = QChar(d.Digits[0]);
      if (d.Digits.size() > 1) out += s.DecimalSeparator + QString::fromLatin1(d.Digits.mid(1));
      return sign + out + ExponentText(d.Exponent - 1, aDigits, false);
    }
    case TFloatFormat::ffExponent: {
      aDigits = qBound(0, aDigits, 4);
      RoundDigits(d, aPrecision);
      QString sign = d.Negative && !d.Digits.isEmpty() ? QStringLiteral("-") : QString();
      QByteArray digits = d.Digits.isEmpty() ? QByteArray("0") : d.Digits;
      // Zero has no first digit to scale by, so it is shown with exponent 0.
      int exponent = d.Digits.isEmpty() ? 0 : d.Exponent - 1;
      while (digits.size() < aPrecision) digits.append('0');
      QString out;
      out.reserve(aPrecision + 8);
      out += sign;
      out += QLatin1Char(digits[0]);
      if (aPrecision > 1) {
        out += s.DecimalSeparator;
        out += QLatin1StringView(digits.constData() + 1, digits.size() - 1);
      }
      out += ExponentText(exponent, aDigits, true);
      return out;
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      aDigits = qBound(0, aDigits, 18);
      // Beyond the significant digits the value is shown in scientific form, as the run-time does.
      if (d.Exponent > aPrecision && aFormat != TFloatFormat::ffCurrency)
        return FloatToStrF(aValue, TFloatFormat::ffGeneral, aPrecision, 0, s);
      // The sign is decided on a rounded copy, so -0.001 at two decimals gives 0.00 and not -0.00.
      // FixedText repeats the same rounding on d, which keeps sign and digits in agreement.
      TDecimal rounded = d;
      RoundDigits(rounded, rounded.Exponent + aDigits);
      bool negative = d.Negative && !rounded.Digits.isEmpty();
      QChar thousand = aFormat == TFloatFormat::ffFixed ? QChar() : s.ThousandSeparator;
      QString number = FixedText(d, aDigits, thousand, s);
      if (aFormat == TFloatFormat::ffCurrency) return CurrencyLayout(number, negative, s);
      return negative ? u'-' + number : number;
    }
  }
  return QString();
}

QString FloatToStr(double aValue, const TFormatSettings& aSettings) {
  return FloatToStrF(aValue, TFloatFormat::ffGeneral, 15, 0, aSettings);
}

namespace {

[[noreturn]] void InvalidFormat(const QString& aFormat) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
}

[[noreturn]] void MissingArgument(const QString& aFormat) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(aFormat));
}

QString UnsignedText(std::uint64_t aValue, int aBase) {
  return QString::number(static_cast<qulonglong>(aValue), aBase).toUpper();
}

QString PadDigits(QString aDigits, int aPrecision) {
  while (aDigits.size() < aPrecision) aDigits.prepend(u'0');
  return aDigits;
}

}  // namespace

QString Format(const QString& aFormat, const TVarRecList& aArgs) {
  return Format(aFormat, aArgs, DefaultFormatSettings());
}

QString Format(const QString& aFormat, const TVarRecList& aArgs, const TFormatSettings& s) {
  QString out;
  out.reserve(aFormat.size() + 16 * aArgs.size());
  const qsizetype n = aFormat.size();
  // Shared by values and "*" fields, so "%*d" takes the width first and the number next.
  qsizetype argIndex = 0;
  qsizetype i = 0;

  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex >= aArgs.size()) MissingArgument(aFormat);
    return aArgs[argIndex++];
  };
  // Reads digits or "*"; returns -1 when neither is there.
  auto readNumber = [&]() -> int {
    if (i < n && aFormat[i] == u'*') {
      ++i;
      const TVarRec& a = nextArg();
      if (!a.IsInteger()) InvalidFormat(aFormat);
      return int(a.AsInt64());
    }
    // -1 tells an omitted number from an explicit 0. The second test keeps out non-ASCII digits,
    // which isDigit() accepts.
    if (i >= n || !aFormat[i].isDigit() || aFormat[i].unicode() > '9') return -1;
    qint64 v = 0;
    while (i < n && aFormat[i].unicode() >= '0' && aFormat[i].unicode() <= '9') {
      // The cap keeps a long run of digits from overflowing.
      v = qMin<qint64>(v * 10 + (aFormat[i].unicode() - '0'), 1 << 20);
      ++i;
    }
    return int(v);
  };

  while (i < n) {
    QChar c = aFormat[i];
    if (c != u'%') {
      qsizetype next = aFormat.indexOf(u'%', i);
      if (next < 0) next = n;
      out += QStringView(aFormat).mid(i, next - i);
      i = next;
      continue;
    }
    ++i;
    if (i >= n) InvalidFormat(aFormat);
    if (aFormat[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // This number may be an argument index or a width; only a following ":" decides.
    int number = readNumber();
    if (i < n && aFormat[i] == u':') {
      ++i;
      if (number < 0) number = 0;
      // Moves the running index as well, so in "%1:s %s" the second field takes argument 2.
      argIndex = number;
      number = -1;
    }
    bool leftAlign = false;
    int width = number;
    // No width has been read yet, either because none came first or because the number was an
    // index. "%0:-8s" arrives here and yields left alignment and width 8.
    if (width < 0) {
      if (i < n && aFormat[i] == u'-') {
        leftAlign = true;
        ++i;
      }
      width = readNumber();
    }
    int precision = -1;
    if (i < n && aFormat[i] == u'.') {
      ++i;
      precision = readNumber();
      // A point without digits means precision 0.
      if (precision < 0) precision = 0;
    }
    if (i >= n) InvalidFormat(aFormat);
    char16_t type = aFormat[i].toUpper().unicode();
    ++i;

    QString text;
    switch (type) {
      case u'D': {
        const TVarRec& a = nextArg();
        if (!a.IsInteger()) InvalidFormat(aFormat);
        if (a.Kind() == TVarRec::TKind::UInt64) {
          text = PadDigits(UnsignedText(std::uint64_t(a.AsInt64()), 10), precision);
        } else {
          std::int64_t v = a.AsInt64();
          // Negated as unsigned, because the magnitude of the lowest 64-bit value does not fit the
          // signed type.
          std::uint64_t mag = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
          text = PadDigits(UnsignedText(mag, 10), precision);
          if (v < 0) text.prepend(u'-');
        }
        break;
      }
      case u'U':
      case u'X': {
        const TVarRec& a = nextArg();
        if (!a.IsInteger()) InvalidFormat(aFormat);
        // A 32-bit argument is narrowed first, so -1 prints as FFFFFFFF and not as sixteen F's.
        std::uint64_t v = a.Kind() == TVarRec::TKind::Integer ? std::uint32_t(a.AsInt64()) : std::uint64_t(a.AsInt64());
        text = PadDigits(UnsignedText(v, type == u'U' ? 10 : 16), precision);
        break;
      }
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        const TVarRec& a = nextArg();
        if (!a.IsFloat()) InvalidFormat(aFormat);
        double v = a.AsFloat();
        if (type == u'E') {
          text = FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, s);
        } else if (type == u'G') {
          text = FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, s);
        } else {
          TFloatFormat ff = type == u'F'   ? TFloatFormat::ffFixed
                            : type == u'N' ? TFloatFormat::ffNumber
                                           : TFloatFormat::ffCurrency;
          // An explicit precision wins; otherwise %m follows the settings and the others use 2.
          int decimals = precision >= 0 ? precision : (type == u'M' ? s.CurrencyDecimals : 2);
          text = FloatToStrF(v, ff, 18, decimals, s);
        }
        break;
      }
      case u'P': {
        const TVarRec& a = nextArg();
        if (a.Kind() != TVarRec::TKind::Pointer) InvalidFormat(aFormat);
        text = PadDigits(UnsignedText(std::uint64_t(a.AsInt64()), 16), int(sizeof(void*) * 2));
        break;
      }
      case u'S': {
        const TVarRec& a = nextArg();
        if (a.Kind() != TVarRec::TKind::String && a.Kind() != TVarRec::TKind::Char) InvalidFormat(aFormat);
        text = a.AsString();
        // For strings the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
        if (precision >= 0 && precision < text.size()) text.truncate(precision);
        break;
      }
      default: InvalidFormat(aFormat);
    }
    // Width only pads; longer text is kept whole.
    if (width > text.size()) {
      QString pad(width - text.size(), u' ');
      text = leftAlign ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace vlx::rtl
