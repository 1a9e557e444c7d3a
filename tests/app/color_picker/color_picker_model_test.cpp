// The colour picker without a window: the fixed rows and their shades, the swatch captions, and
// which choices change the colour and tell it (once, and only on a change).
#include "app/editor/color_picker_model.h"

#include <gtest/gtest.h>

#include "document/model/zvcolors.h"

namespace {

using vlx::app::TColor;
using vlx::app::TVlxColorGroup;
using vlx::app::TVlxColorPickerModel;
using vlx::app::TVlxColorSwatchRef;
using vlx::model::clNone;
using vlx::model::RGB;

// Counts the model's notifications and keeps the last colour told.
struct TPickerProbe {
  // The callbacks hold this probe's address, so it must not be copied or moved, and the model must
  // not notify after the probe is gone. The tests declare the model first and the probe second.
  explicit TPickerProbe(TVlxColorPickerModel& aModel) {
    aModel.SetOnColorChanged([this](TColor aColor) {
      ++ColorChanges;
      LastColor = aColor;
    });
    aModel.SetOnChanged([this] { ++ViewChanges; });
  }
  int ColorChanges = 0;
  int ViewChanges = 0;
  TColor LastColor = clNone;
};

// The shades are one flat list of 50: five rows for ten theme colours, stored row by row.
TEST(ColorPickerModel, ShadesFollowTheBrightnessOfTheirThemeColour) {
  const TVlxColorPickerModel model;
  ASSERT_EQ(model.Swatches(TVlxColorGroup::Theme).size(), 10);
  ASSERT_EQ(model.Swatches(TVlxColorGroup::Shades).size(), 50);
  ASSERT_EQ(model.Swatches(TVlxColorGroup::Standard).size(), 10);
  const struct {
    int Column, Row;  // 1-based: column under theme colour n, shade row 1 to 5
    // A shade keeps the given percentage of the distance from white (lighten) or from black
    // (darken). For dark red, RGB(139, 0, 0), lighten 80 gives 255 - 116 * 0.8 = 162 and 255 - 255
    // * 0.8 = 51; darken 75 gives 139 * 0.75 = 104. Brightness is the mean of the three channels:
    // 139 / 3 = 46.
    TColor Expected;
    const char* Why;
  } cases[] = {
      {4, 1, RGB(162, 51, 51), "dark red (brightness 46): lighten 80"},
      {4, 3, RGB(185, 102, 102), "third row lightens 60 again, rounded up"},
      {4, 4, RGB(104, 0, 0), "darken 75, rounded down"},
      {4, 5, RGB(69, 0, 0), "darken 50, rounded down"},
      {1, 1, RGB(229, 229, 229), "white window background: darken 90"},
      {1, 5, RGB(25, 25, 25), "white window background: the fifth row darkens 10"},
      {2, 1, RGB(127, 127, 127), "black window text (brightness 0): lighten 50, rounded up"},
      {2, 5, RGB(242, 242, 242), "black window text: lighten 5"},
      {9, 2, RGB(102, 255, 255), "aqua (brightness 170): lighten 60"},
  };
  for (const auto& c : cases) {
    // Turns the 1-based position into an index: column 4 in row 3 is (3 - 1) * 10 + 3 = 23.
    const auto& swatch = model.Swatches(TVlxColorGroup::Shades)[(c.Row - 1) * 10 + (c.Column - 1)];
    EXPECT_EQ(swatch.Color, c.Expected) << c.Why;
    EXPECT_EQ(swatch.Caption, vlx::app::ColorCaption(c.Expected)) << c.Why;
  }
}

// Tests both sides of the two limits. A brightness of 20 still belongs to the middle range, while
// 230 already belongs to the bright one.
TEST(ColorPickerModel, BrightnessBoundsChooseTheShadeSteps) {
  const struct {
    TColor Color;
    // Where lightening leaves a fraction, the distance from white is rounded up: for 19 in row 5
    // it is 236 * 0.05 = 11.8, so 12, and 255 - 12 = 243. Darkening rounds the channel down: half
    // of 229 gives 114.
    TColor First, Last;  // rows 1 and 5
  } cases[] = {
      {RGB(19, 19, 19), RGB(137, 137, 137), RGB(243, 243, 243)},  // below 20: lighten 50 .. 5
      {RGB(20, 20, 19), RGB(137, 137, 137), RGB(243, 243, 243)},  // 59 / 3 rounds down to 19
      {RGB(20, 20, 20), RGB(67, 67, 67), RGB(10, 10, 10)},        // lighten 80 .. darken 50
      {RGB(229, 229, 229), RGB(234, 234, 234), RGB(114, 114, 114)},
      {RGB(230, 230, 230), RGB(207, 207, 207), RGB(23, 23, 23)},  // darken 90 .. 10
  };
  for (const auto& c : cases) {
    // Calls the function directly, so colours can be tried that are not in the theme row.
    const QVector<TColor> shades = vlx::app::ColorShades(c.Color);
    ASSERT_EQ(shades.size(), 5);
    EXPECT_EQ(shades.front(), c.First) << std::hex << c.Color;
    EXPECT_EQ(shades.back(), c.Last) << std::hex << c.Color;
  }
}

// The hexadecimal form shows the stored value, with blue in the highest of the three bytes: RGB(1,
// 2, 3) becomes $030201. Unnamed system colours keep their high byte and show eight digits, so
// slot 25 ends in 19, its hexadecimal form.
TEST(ColorPickerModel, CaptionsAreCssOrSystemNamesElseDollarAndHex) {
  const struct {
    TColor Color;
    const char* Caption;
  } cases[] = {
      {vlx::model::clWindow, "window"},
      {vlx::model::clWindowText, "windowtext"},
      {vlx::model::clBtnFace, "buttonface"},
      {RGB(255, 0, 0), "red"},
      {RGB(139, 0, 0), "darkred"},
      {RGB(0, 255, 255), "aqua"},  // one value, two names: the first
      {RGB(128, 128, 128), "gray"},
      {RGB(140, 180, 210), "$D2B48C"},  // the value is blue first, so not "tan"
      {RGB(1, 2, 3), "$030201"},
      {RGB(0, 0, 0x0A), "$0A0000"},
      {vlx::model::SystemColor(25), "$FF000019"},  // the table's unnamed slot
      {vlx::model::SystemColor(40), "$FF000028"},  // beyond the table
  };
  for (const auto& c : cases) EXPECT_EQ(vlx::app::ColorCaption(c.Color), QString::fromLatin1(c.Caption)) << c.Caption;

  const TVlxColorPickerModel model;
  // Joining the captions checks the names and their order in one comparison. The order matters
  // because a swatch is addressed by its index.
  QStringList theme, standard;
  for (const auto& s : model.Swatches(TVlxColorGroup::Theme)) theme << s.Caption;
  for (const auto& s : model.Swatches(TVlxColorGroup::Standard)) standard << s.Caption;
  EXPECT_EQ(theme.join(u' '), QStringLiteral("window windowtext $D2B48C darkred red blue $556B2F purple aqua $FFA500"));
  EXPECT_EQ(standard.join(u' '),
            QStringLiteral("$0000C0 red $00C0FF yellow $50D092 $50B000 $F0B000 $C07000 $602000 $A03070"));
}

// Follows one model through a series of steps, so each expected count includes the changes before
// it.
TEST(ColorPickerModel, ColourIsToldOnlyWhenItChanges) {
  TVlxColorPickerModel model;
  EXPECT_EQ(model.Color(), clNone);
  EXPECT_TRUE(model.NoColorDown());
  EXPECT_FALSE(model.Selected());
  TPickerProbe probe(model);

  // The model already holds clNone, so setting it again must stay silent.
  model.SetColor(clNone);
  EXPECT_EQ(probe.ColorChanges, 0);
  model.SetColor(RGB(1, 2, 3));
  EXPECT_EQ(probe.ColorChanges, 1);
  model.SetColor(RGB(1, 2, 3));
  EXPECT_EQ(probe.ColorChanges, 1);

  // Red of the theme row, then the same red of the standard row: the selection moves, the colour
  // does not change again.
  model.ClickSwatch({TVlxColorGroup::Theme, 4});
  EXPECT_EQ(probe.ColorChanges, 2);
  EXPECT_EQ(probe.LastColor, RGB(255, 0, 0));
  EXPECT_FALSE(model.NoColorDown());
  model.ClickSwatch({TVlxColorGroup::Standard, 1});
  // Still 2, because the colour is the same red. The next check shows that the selection moved all
  // the same, so selection and colour are tracked apart.
  EXPECT_EQ(probe.ColorChanges, 2);
  EXPECT_EQ(model.Selected(), (TVlxColorSwatchRef{TVlxColorGroup::Standard, 1}));

  // Clears the selection together with the colour and tells the change from red to none once.
  model.ClickNoColor();
  EXPECT_EQ(probe.ColorChanges, 3);
  EXPECT_EQ(model.Color(), clNone);
  EXPECT_FALSE(model.Selected());
  EXPECT_TRUE(model.NoColorDown());
}

TEST(ColorPickerModel, ADialogColourBecomesTheFirstCustomSwatchAndTheColour) {
  TVlxColorPickerModel model;
  TPickerProbe probe(model);
  // The custom group stays hidden while it has no swatches; adding the first one makes it visible.
  EXPECT_FALSE(model.GroupVisible(TVlxColorGroup::Custom));
  EXPECT_TRUE(model.GroupVisible(TVlxColorGroup::Shades));
  EXPECT_EQ(TVlxColorPickerModel::GroupHeader(TVlxColorGroup::Custom), QStringLiteral("Custom Colors"));

  model.AddCustomColor(RGB(1, 2, 3));
  EXPECT_TRUE(model.GroupVisible(TVlxColorGroup::Custom));
  ASSERT_EQ(model.Swatches(TVlxColorGroup::Custom).size(), 1);
  EXPECT_EQ(model.Swatches(TVlxColorGroup::Custom)[0].Caption, QStringLiteral("$030201"));
  EXPECT_EQ(model.Selected(), (TVlxColorSwatchRef{TVlxColorGroup::Custom, 0}));
  EXPECT_EQ(model.Color(), RGB(1, 2, 3));
  // Adding the swatch, selecting it and taking over its colour count as one colour change.
  EXPECT_EQ(probe.ColorChanges, 1);
  // Only a lower bound: how often the view is refreshed during the step is left open.
  EXPECT_GE(probe.ViewChanges, 1);
}

// The flag changes the caption of the no-colour choice and nothing else, so the view is told but
// the colour callback is not.
TEST(ColorPickerModel, NoColourNamingFollowsClNoneIsBlackButItsValueStays) {
  TVlxColorPickerModel model;
  TPickerProbe probe(model);
  EXPECT_EQ(model.NoColorCaption(), QStringLiteral("&Transparent"));
  model.SetClNoneIsBlack(true);
  EXPECT_EQ(model.NoColorCaption(), QStringLiteral("&Automatic"));
  EXPECT_EQ(probe.ViewChanges, 1);
  model.SetClNoneIsBlack(true);
  // Setting the flag to the value it already has must not refresh the view again.
  EXPECT_EQ(probe.ViewChanges, 1);
  model.ClickNoColor();
  EXPECT_EQ(model.Color(), clNone);
  EXPECT_EQ(probe.ColorChanges, 0);
  model.SetClNoneIsBlack(false);
  EXPECT_EQ(model.NoColorCaption(), QStringLiteral("&Transparent"));
}

}  // namespace
