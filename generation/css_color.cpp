/*
 * Converts between CSS colour text and TColor, whose lowest byte is red. ParseCssColor trims the
 * text and chooses a route by its shape: a leading "#" goes to the hex parser, a parenthesis to
 * the rgb/hsl parser, and anything else must be a plain colour name. Failures on any route come
 * back as nullopt, not as an exception.
 */
#include "generation/css_color.h"

#include <QColor>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "document/model/zvcolors.h"

namespace vlx::generation {

namespace {

using vlx::model::TColor;

// Does not mask its arguments, so each must be 0 to 255. Red 255, green 128, blue 0 gives
// 0x000080FF.
TColor MakeColor(int aRed, int aGreen, int aBlue) { return static_cast<TColor>(aRed | (aGreen << 8) | (aBlue << 16)); }

std::optional<TColor> ParseHexColor(QStringView aDigits) {
  if (aDigits.size() != 3 && aDigits.size() != 6) return std::nullopt;
  int values[6];
  for (qsizetype i = 0; i < aDigits.size(); ++i) {
    const int v = QChar(aDigits[i]).isDigit() ? aDigits[i].unicode() - '0'
                  : (aDigits[i].toLower() >= u'a' && aDigits[i].toLower() <= u'f')
                      ? aDigits[i].toLower().unicode() - 'a' + 10
                      : -1;
    if (v < 0) return std::nullopt;
    values[i] = v;
  }
  // Multiplying by 17 doubles the digit, as the short form requires: "a" is 10, and 170 is 0xAA.
  if (aDigits.size() == 3) return MakeColor(values[0] * 17, values[1] * 17, values[2] * 17);
  return MakeColor(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
}

// One component of rgb() or hsl(): a number, optionally a percentage.
bool ParseComponent(QString aText, double& aValue, bool& aPercent) {
  aText = aText.trimmed();
  aPercent = aText.endsWith(u'%');
  if (aPercent) aText.chop(1);
  bool ok = false;
  aValue = aText.trimmed().toDouble(&ok);
  return ok && std::isfinite(aValue);
}

// Clamping comes before rounding, so oversized input cannot overflow the integer: 300 gives 255,
// 127.5 gives 128.
int ClampByte(double aValue) { return static_cast<int>(std::lround(std::clamp(aValue, 0.0, 255.0))); }

// Wraps t once only, which is enough because the caller passes a hue from 0 to 1 shifted by at
// most a third.
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

std::optional<TColor> ParseFunction(const QString& aName, const QString& anArgs) {
  // One comma anywhere makes commas the separators; otherwise runs of blanks are collapsed first
  // so that they yield no empty parts.
  QStringList parts = anArgs.contains(u',') ? anArgs.split(u',') : anArgs.simplified().split(u' ');
  // "r g b / a": the alpha after the slash is dropped.
  if (!anArgs.contains(u',') && parts.size() == 5 && parts[3] == u"/") parts = parts.mid(0, 3);
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  double v[3];
  bool pct[3];
  for (int i = 0; i < 3; ++i)
    if (!ParseComponent(parts[i], v[i], pct[i])) return std::nullopt;
  // The alpha is discarded but must still parse, so "rgba(1,2,3,x)" is no colour.
  if (parts.size() == 4) {
    double alpha;
    bool alphaPct;
    if (!ParseComponent(parts[3], alpha, alphaPct)) return std::nullopt;
  }
  if (aName == u"rgb" || aName == u"rgba") {
    int bytes[3];
    for (int i = 0; i < 3; ++i) bytes[i] = ClampByte(pct[i] ? v[i] * 255.0 / 100.0 : v[i]);
    return MakeColor(bytes[0], bytes[1], bytes[2]);
  }
  if (pct[0]) return std::nullopt;
  // The second fmod brings negative angles into range: -30 becomes 330, then about 0.917 of a
  // turn.
  const double h = std::fmod(std::fmod(v[0], 360.0) + 360.0, 360.0) / 360.0;
  const double s = std::clamp(v[1], 0.0, 100.0) / 100.0;
  const double l = std::clamp(v[2], 0.0, 100.0) / 100.0;
  // For hsl(120, 100%, 50%), q is 1 and p is 0; green, at a third of a turn, gets q and the others
  // get p, so the result is pure green.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  return MakeColor(ClampByte(HueToRgb(p, q, h + 1.0 / 3) * 255), ClampByte(HueToRgb(p, q, h) * 255),
                   ClampByte(HueToRgb(p, q, h - 1.0 / 3) * 255));
}

}  // namespace

std::optional<TColor> ParseCssColor(const QString& aText) {
  const QString text = aText.trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (text.startsWith(u'#')) return ParseHexColor(QStringView(text).mid(1));
  const qsizetype open = text.indexOf(u'(');
  if (open > 0) {
    if (!text.endsWith(u')')) return std::nullopt;
    const QString name = text.left(open).trimmed().toLower();
    if (name != u"rgb" && name != u"rgba" && name != u"hsl" && name != u"hsla") return std::nullopt;
    return ParseFunction(name, text.mid(open + 1, text.size() - open - 2));
  }
  // Admits ASCII letters only, so Qt's parser sees nothing but possible names.
  for (const QChar c : text)
    if (!(c.isLetter() && c.unicode() < 128)) return std::nullopt;
  // The CSS names are the SVG colour names Qt knows; "transparent" is no colour here.
  if (text.compare(u"transparent", Qt::CaseInsensitive) == 0) return std::nullopt;
  const QColor color = QColor::fromString(text.toLower());
  if (!color.isValid()) return std::nullopt;
  return MakeColor(color.red(), color.green(), color.blue());
}

QString ColorToCssHex(TColor aColor) {
  if (aColor == vlx::model::clNone) return QString();
  const TColor rgb = vlx::model::ColorToRGB(aColor);
  // Red is taken from the low byte first, so 0x000080FF becomes "#FF8000"; the padding keeps two
  // digits per component.
  return QStringLiteral("#%1%2%3")
      .arg(rgb & 0xFF, 2, 16, QChar(u'0'))
      .arg((rgb >> 8) & 0xFF, 2, 16, QChar(u'0'))
      .arg((rgb >> 16) & 0xFF, 2, 16, QChar(u'0'))
      .toUpper();
}

}  // namespace vlx::generation
