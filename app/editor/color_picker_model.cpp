/*
 * Works out the swatches, captions and colour arithmetic of a colour picker and keeps its current
 * choice. The constructor fills the theme, shade and standard groups once, with the shades from
 * ColorShades and the texts from ColorCaption; AddCustomColor appends to the custom group later. A
 * click updates the selection first, then goes through SetColor, which reports a new colour, and
 * ends in Changed, which tells the view to refresh. Colours are 0x00BBGGRR values or system
 * colours with 0xFF in the top byte.
 */
#include "app/editor/color_picker_model.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <array>
#include <iterator>

#include "document/model/zvcolors.h"
#include "generation/css_color.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/syscolors.h"

namespace vlx::app {

namespace {

using vlx::model::ColorToRGB;
using vlx::model::GetBValue;
using vlx::model::GetGValue;
using vlx::model::GetRValue;
using vlx::model::RGB;

// System colour names by index of the fixed system-colour table; CSS's system keywords where CSS
// has one. Index 25 has no colour of its own.
// clang-format off
constexpr const char* kPickerSystemColorNames[] = {
    "scrollbar", "background", "activecaption", "inactivecaption", "menu", "window", "windowframe", "menutext",
    "windowtext", "captiontext", "activeborder", "inactiveborder", "appworkspace", "highlight", "highlighttext",
    "buttonface", "buttonshadow", "graytext", "buttontext", "inactivecaptiontext", "buttonhighlight",
    "threeddarkshadow", "threedlightshadow", "infotext", "infobackground", "", "hotlight", "gradientactivecaption",
    "gradientinactivecaption", "menuhighlight", "menubar"};
// clang-format on
static_assert(std::size(kPickerSystemColorNames) == vlx::rtl::kSystemColorCount);

// Value to CSS name; of names with one value ("aqua", "cyan") the first in alphabetical order.
const QHash<TColor, QString>& PickerCssNamesByValue() {
  // Built on the first call and kept for the whole run. ColorCaption compares constFind and
  // constEnd from two calls, which works because both calls reach this same hash.
  static const QHash<TColor, QString> names = [] {
    QHash<TColor, QString> byValue;
    QStringList all = QColor::colorNames();
    all.sort();
    for (const QString& name : all) {
      const std::optional<TColor> value = vlx::generation::ParseCssColor(name);
      // The names come sorted and a value already present is left alone, so "aqua" goes in first
      // and "cyan" finds its value taken.
      if (value && !byValue.contains(*value)) byValue.insert(*value, name.toLower());
    }
    return byValue;
  }();
  return names;
}

// The lower 24 bits of such a colour are an index into the name table, not channels: 0xFF000005 is
// "window".
bool IsPickerSystemColor(TColor aColor) { return (static_cast<quint32>(aColor) & 0xFF000000u) == 0xFF000000u; }

// The row steps of the shades by the theme colour's brightness: positive lightens, negative
// darkens by that percentage.
const std::array<int, 5>& PickerShadeSteps(int aBrightness) {
  // A lighten step is the share of the distance to white that remains, so smaller numbers give
  // lighter rows: black goes to 127, 165, 191, 216 and 242.
  static constexpr std::array<int, 5> kDark = {50, 35, 25, 15, 5};
  static constexpr std::array<int, 5> kMiddle = {80, 60, 60, -75, -50};
  // A darken step is the share of the channel that is kept: white goes to 229, 191, 127, 63 and
  // 25.
  static constexpr std::array<int, 5> kBright = {-90, -75, -50, -25, -10};
  if (aBrightness < 20) return kDark;
  if (aBrightness < 230) return kMiddle;
  return kBright;
}

TVlxColorSwatch MakePickerSwatch(TColor aColor) { return {aColor, ColorCaption(aColor)}; }

}  // namespace

QString ColorCaption(TColor aColor) {
  if (IsPickerSystemColor(aColor)) {
    const unsigned index = static_cast<quint32>(aColor) & 0x00FFFFFFu;
    // An index past the table falls through to the hexadecimal form: 0xFF00001F, index 31 and one
    // past the end, reads "$FF00001F".
    if (index < std::size(kPickerSystemColorNames) && *kPickerSystemColorNames[index])
      return QString::fromLatin1(kPickerSystemColorNames[index]);
  } else if (const auto name = PickerCssNamesByValue().constFind(aColor); name != PickerCssNamesByValue().constEnd()) {
    return *name;
  }
  return QStringLiteral("$%1").arg(static_cast<quint32>(aColor), 6, 16, QChar(u'0')).toUpper();
}

TColor LightenColor(TColor aColor, int aPercent) {
  // Adding 99 before the division rounds the remaining distance up: v = 0 at 50 percent gives
  // (12750 + 99) / 100 = 128, so the channel becomes 127. Percentages from 0 to 100 keep the
  // result within 0 to 255.
  const TColor rgb = ColorToRGB(aColor);
  // 255 - ceil((255 - v) * p / 100), in whole numbers.
  const auto step = [aPercent](int v) { return 255 - ((255 - v) * aPercent + 99) / 100; };
  return RGB(step(GetRValue(rgb)), step(GetGValue(rgb)), step(GetBValue(rgb)));
}

TColor DarkenColor(TColor aColor, int aPercent) {
  const TColor rgb = ColorToRGB(aColor);
  const auto step = [aPercent](int v) { return v * aPercent / 100; };
  return RGB(step(GetRValue(rgb)), step(GetGValue(rgb)), step(GetBValue(rgb)));
}

QVector<TColor> ColorShades(TColor aColor) {
  const TColor rgb = ColorToRGB(aColor);
  // Pure red gives 255 / 3 = 85 and so takes the middle steps.
  const int brightness = (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3;
  QVector<TColor> shades;
  for (const int step : PickerShadeSteps(brightness))
    shades.append(step > 0 ? LightenColor(rgb, step) : DarkenColor(rgb, -step));
  return shades;
}

const QVector<TColor>& TVlxColorPickerModel::ThemeColors() {
  // The first two are system colours: their swatches keep the system value, while ColorShades
  // resolves them to RGB when the model is built.
  static const QVector<TColor> colors = {vlx::model::clWindow, vlx::model::clWindowText,
                                         0x00D2B48C,           0x0000008B,
                                         0x000000FF,           0x00FF0000,
                                         0x00556B2F,           0x00800080,
                                         0x00FFFF00,           0x00FFA500};
  return colors;
}

const QVector<TColor>& TVlxColorPickerModel::StandardColors() {
  static const QVector<TColor> colors = {0x000000C0, 0x000000FF, 0x0000C0FF, 0x0000FFFF, 0x0050D092,
                                         0x0050B000, 0x00F0B000, 0x00C07000, 0x00602000, 0x00A03070};
  return colors;
}

TVlxColorPickerModel::TVlxColorPickerModel() {
  auto& theme = FGroups[int(TVlxColorGroup::Theme)];
  for (TColor c : ThemeColors()) theme.append(MakePickerSwatch(c));
  auto& shades = FGroups[int(TVlxColorGroup::Shades)];
  QVector<QVector<TColor>> columns;
  for (TColor c : ThemeColors()) columns.append(ColorShades(c));
  // The columns hold five shades per theme colour and are turned into rows here, so the index is
  // row * 10 + column: row 2 of colour 3 is swatch 23.
  for (int row = 0; row < 5; ++row)
    for (const auto& column : columns) shades.append(MakePickerSwatch(column[row]));
  for (TColor c : StandardColors()) FGroups[int(TVlxColorGroup::Standard)].append(MakePickerSwatch(c));
}

void TVlxColorPickerModel::SetColor(TColor aColor) {
  // A handler that sets the same colour again returns here, so it cannot call itself without end.
  if (aColor == FColor) return;
  FColor = aColor;
  if (FOnColorChanged) FOnColorChanged(FColor);
}

void TVlxColorPickerModel::SetClNoneIsBlack(bool aValue) {
  if (aValue == FClNoneIsBlack) return;
  FClNoneIsBlack = aValue;
  Changed();
}

QString TVlxColorPickerModel::NoColorCaption() const {
  return FClNoneIsBlack ? QStringLiteral("&Automatic") : QStringLiteral("&Transparent");
}

QString TVlxColorPickerModel::GroupHeader(TVlxColorGroup aGroup) {
  switch (aGroup) {
    case TVlxColorGroup::Theme: return QStringLiteral("Theme Colors");
    case TVlxColorGroup::Shades: return QString();
    case TVlxColorGroup::Standard: return QStringLiteral("Standard Colors");
    case TVlxColorGroup::Custom: return QStringLiteral("Custom Colors");
  }
  return QString();
}

bool TVlxColorPickerModel::GroupVisible(TVlxColorGroup aGroup) const {
  return aGroup != TVlxColorGroup::Custom || !FGroups[int(aGroup)].isEmpty();
}

void TVlxColorPickerModel::ClickSwatch(TVlxColorSwatchRef aSwatch) {
  const auto& group = FGroups[int(aSwatch.Group)];
  VLX_ASSERT(aSwatch.Index >= 0 && aSwatch.Index < group.size());
  // Set before SetColor, so a colour handler finds the selection up to date. Changed runs even
  // when the colour stays equal, as for a click on another swatch of the same colour.
  FNoColorDown = false;
  FSelected = aSwatch;
  SetColor(group[aSwatch.Index].Color);
  Changed();
}

void TVlxColorPickerModel::ClickNoColor() {
  FNoColorDown = true;
  FSelected.reset();
  SetColor(vlx::model::clNone);
  Changed();
}

void TVlxColorPickerModel::AddCustomColor(TColor aColor) {
  auto& custom = FGroups[int(TVlxColorGroup::Custom)];
  custom.append(MakePickerSwatch(aColor));
  // The swatch is appended first, so its index passes the range check of ClickSwatch. A colour
  // added twice gets two swatches.
  ClickSwatch({TVlxColorGroup::Custom, int(custom.size() - 1)});
}

void TVlxColorPickerModel::Changed() const {
  if (FOnChanged) FOnChanged();
}

}  // namespace vlx::app
