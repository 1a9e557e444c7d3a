/*
 * Holds the process-wide screen resolution and the measuring and string helpers built on it. One
 * static value feeds the unit conversions and TextExtent, and JustifyText relies on TextExtent for
 * its widths, so changing the resolution changes the results of later calls to all of them. The
 * remaining helpers work on their argument alone and share no state.
 */
#include "pdf/pwdocutils.h"

#include <cmath>

#include "pdf/pwmonitorawareness.h"
#include "platform/fonts/fontlibrary.h"

namespace vlx::pdf {

namespace {

// Returned by reference so that SetScreenPPI can overwrite it. The monitor is queried once, on the
// first call, even when that call is a set.
int& ScreenPPIValue() {
  static int value = GetMonitorPixelsPerInch();
  return value;
}

}  // namespace

int ScreenPPI() { return ScreenPPIValue(); }
double PixelsPerPoint() { return ScreenPPIValue() / 72.0; }
void SetScreenPPI(int aPixelsPerInch) { ScreenPPIValue() = aPixelsPerInch; }

double PixelsPerUnit(TpwUnitType aUnit) {
  switch (aUnit) {
    case TpwUnitType::muInches: return 72 * PixelsPerPoint();
    case TpwUnitType::muMM: return 2.83464 * PixelsPerPoint();
    case TpwUnitType::muPoints: return PixelsPerPoint();
    case TpwUnitType::muTwips: return 0.05 * PixelsPerPoint();
    default: return 1;
  }
}

QString ReverseText(const QString& aText) {
  QString result;
  result.reserve(aText.size());
  for (qsizetype i = aText.size(); i > 0; --i) result.append(aText.at(i - 1));
  return result;
}

double TextExtent(const QString& aText, const TFont& aFont) {
  auto face = vlx::fonts::TFontLibrary::Default().Face(aFont.Name, aFont.Bold, aFont.Italic);
  // The size is doubled and rounded to a whole number first, so 10.3 and 10.5 points both pass 21
  // and measure alike.
  const int em = vlx::fonts::PixelEm(int(std::lround(aFont.Size * 2)), ScreenPPI());
  return face->SimpleTextWidth(aText, em);
}

// Leading spaces count towards the measured width and are kept, but get no extra ones. In a row of
// spaces between words, each space after the first becomes a word of its own and so adds a gap.
QString JustifyText(const QString& aText, const TFont& aFont, double aWidth) {
  if (aText.isEmpty()) return aText;
  // Words after the leading spaces, each with its trailing space.
  qsizetype start = 0;
  while (start < aText.size() && aText.at(start) == QLatin1Char(' ')) ++start;
  QStringList words;
  QString word;
  for (qsizetype i = start; i < aText.size(); ++i) {
    word.append(aText.at(i));
    if (aText.at(i) == QLatin1Char(' ')) {
      words.append(word);
      word.clear();
    }
  }
  if (!word.isEmpty()) words.append(word);
  const double space = TextExtent(QStringLiteral(" "), aFont);
  // Guards the division below against a font whose space has no width.
  if (space <= 0) return aText;
  // The small term keeps an exact fit from truncating one space short.
  int k = int(std::trunc((aWidth - TextExtent(aText, aFont)) / space + 1e-9));
  if (k <= 0) return aText;
  QString result = aText.left(start);
  // With one word the gaps lie between its characters. A text of spaces alone has an empty body,
  // so it comes back unchanged.
  if (words.size() < 2) {
    const QString body = aText.mid(start);
    const int length = int(body.size());
    for (int c = 1; c <= length; ++c) {
      result.append(body.at(c - 1));
      if (c < length) {
        const int d = k / (length - c);
        result.append(QString(d, QLatin1Char(' ')));
        k -= d;
      }
    }
    return result;
  }
  const int count = int(words.size());
  for (int w = 1; w <= count; ++w) {
    result.append(words.at(w - 1));
    if (w < count) {
      // Dividing what is left by the gaps left uses up k exactly, with the larger shares last: 5
      // spaces over 3 gaps give 1, 2 and 2.
      const int d = k / (count - w);
      result.append(QString(d, QLatin1Char(' ')));
      k -= d;
    }
  }
  return result;
}

QByteArray TrimTrailingCRLF(const QByteArray& aText) {
  // Removes a single pair, so a text ending in two keeps the first, and a lone CR LF becomes
  // empty.
  if (aText.size() > 1 && aText.endsWith("\r\n")) return aText.left(aText.size() - 2);
  return aText;
}

// In "C:\a.txt x" the space at index 8 gives 9, so the path's length is the result minus 1. Spaces
// before the dot don't end the path, since the scan starts after it.
int FindPathEnd(const QString& aText) {
  const qsizetype slash = aText.lastIndexOf(QLatin1Char('\\'));
  if (slash < 0) return 0;
  const qsizetype dot = aText.indexOf(QLatin1Char('.'), slash + 1);
  if (dot < 0) return 0;
  for (qsizetype i = dot + 1; i < aText.size(); ++i) {
    const QChar c = aText.at(i);
    if (c == QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char('*') || c == QLatin1Char('?') ||
        c == QLatin1Char('|'))
      return int(i + 1);
  }
  return int(aText.size() + 1);
}

}  // namespace vlx::pdf
