// The general module's dialogs: the filters of the project dialogs as Qt's file dialog reads them,
// and the colour dialog's custom colours as the settings keep them.
#include "ui/general/general_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(GeneralDialogs, FiltersBecomeQtFilters) {
  struct TCase {
    const char* Filter;
    QStringList Expected;
  };
  const TCase cases[] = {
      {"Vellarix project  (*.vlx)|*.vlx|All Files  (*.*)|*.*", {"Vellarix project (*.vlx)", "All Files (*.*)"}},
      {"Pictures|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
      {"No pattern|", {}},
      {"Odd|*.a|Dangling", {"Odd (*.a)"}},
      {"", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(vlx::ui::QtFileFilters(QString::fromUtf8(c.Filter)), c.Expected) << c.Filter;
}

TEST(GeneralDialogs, CustomColoursRoundTripThroughTheirLines) {
  const QList<quint32> colors{0x0000FF, 0x00FF8000, 0xFFFFFFFF};
  const QStringList lines = vlx::ui::CustomColorLines(colors);
  EXPECT_EQ(lines, QStringList({"ColorA=0000FF", "ColorB=FF8000", "ColorC=FFFFFF"}));
  EXPECT_EQ(vlx::ui::CustomColorsFromLines(lines), QList<quint32>({0x0000FF, 0xFF8000, 0xFFFFFF}));
  // Out of order, damaged or unknown lines: the letters order them, the rest is skipped.
  EXPECT_EQ(vlx::ui::CustomColorsFromLines({"ColorB=00FF00", "junk", "ColorZ=123456", "ColorA=0000ff", "ColorC="}),
            QList<quint32>({0x0000FF, 0x00FF00}));
}

}  // namespace
