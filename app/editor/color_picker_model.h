// The colour picker's decisions without a window: the theme, shade, standard and custom colour
// groups with their swatch captions, the no-colour choice and the current colour. The popup of
// ui/editor draws and clicks it; the editor's colour commands and dialogs read `Color`.
#pragma once

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "document/model/zvtypes.h"

namespace vlx::app {

using vlx::model::TColor;

// A swatch's caption: the lower-case CSS colour name or system colour name of the value ("red",
// "darkred", "window"), else "$" and the value in at least six upper-case hexadecimal digits
// ("$D2B48C"; the value is 0x00BBGGRR, so RGB (1, 2, 3) is "$030201").
QString ColorCaption(TColor aColor);

// One channel step of the shades, on RGB values (system colours resolved first): lighten p takes
// each channel v to 255 - ceil((255 - v) * p / 100), darken p to floor(v * p / 100).
TColor LightenColor(TColor aColor, int aPercent);
TColor DarkenColor(TColor aColor, int aPercent);
// The five shade rows of a colour by its brightness b = (R + G + B) / 3 rounded down: below 20
// lighten 50, 35, 25, 15, 5; from 20 to 229 lighten 80, 60, 60, darken 75, 50; from 230 darken
// 90, 75, 50, 25, 10.
QVector<TColor> ColorShades(TColor aColor);

enum class TVlxColorGroup { Theme, Shades, Standard, Custom };
inline constexpr int kColorGroupCount = 4;
inline constexpr int kColorPickerColumns = 10;

struct TVlxColorSwatch {
  TColor Color = vlx::model::clNone;
  QString Caption;
};

struct TVlxColorSwatchRef {
  TVlxColorGroup Group = TVlxColorGroup::Theme;
  int Index = 0;
  bool operator==(const TVlxColorSwatchRef&) const = default;
};

class TVlxColorPickerModel {
 public:
  // The theme row, its five shade rows (ten columns each, row after row) and the standard row;
  // no custom colour yet; `Color` is clNone with the no-colour choice down. Nothing fires.
  TVlxColorPickerModel();
  TVlxColorPickerModel(const TVlxColorPickerModel&) = delete;
  TVlxColorPickerModel& operator=(const TVlxColorPickerModel&) = delete;

  TColor Color() const { return FColor; }
  // Stores a different colour and fires OnColorChanged; the same colour does nothing.
  void SetColor(TColor aColor);

  // The no-colour choice reads "&Automatic" with a black swatch when set, "&Transparent" with an
  // empty one otherwise; its value is clNone either way.
  bool ClNoneIsBlack() const { return FClNoneIsBlack; }
  void SetClNoneIsBlack(bool aValue);
  QString NoColorCaption() const;

  const QVector<TVlxColorSwatch>& Swatches(TVlxColorGroup aGroup) const { return FGroups[int(aGroup)]; }
  // "Theme Colors", "" for the shades, "Standard Colors", "Custom Colors".
  static QString GroupHeader(TVlxColorGroup aGroup);
  // Every group but the custom colours, which shows from its first colour on.
  bool GroupVisible(TVlxColorGroup aGroup) const;

  std::optional<TVlxColorSwatchRef> Selected() const { return FSelected; }
  bool NoColorDown() const { return FNoColorDown; }

  // A swatch clicked: the no-colour choice goes up, the swatch is selected and its colour becomes
  // `Color`. A reference outside the groups is a bug.
  void ClickSwatch(TVlxColorSwatchRef aSwatch);
  // The no-colour choice clicked: no swatch selected, `Color` clNone.
  void ClickNoColor();
  // A colour the colour dialog gave: shown under "Custom Colors" and chosen as a click does.
  void AddCustomColor(TColor aColor);

  // Called with the new colour after every change of `Color`.
  void SetOnColorChanged(std::function<void(TColor)> aHandler) { FOnColorChanged = std::move(aHandler); }
  // Called after every change the view shows: swatches, selection, the no-colour choice.
  void SetOnChanged(std::function<void()> aHandler) { FOnChanged = std::move(aHandler); }

  // The fixed rows, in order.
  static const QVector<TColor>& ThemeColors();
  static const QVector<TColor>& StandardColors();

 private:
  void Changed() const;

  QVector<TVlxColorSwatch> FGroups[kColorGroupCount];
  TColor FColor = vlx::model::clNone;
  bool FClNoneIsBlack = false;
  bool FNoColorDown = true;
  std::optional<TVlxColorSwatchRef> FSelected;
  std::function<void(TColor)> FOnColorChanged;
  std::function<void()> FOnChanged;
};

}  // namespace vlx::app
