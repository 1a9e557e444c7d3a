// The main window's headless decisions: captions, zoom steps, and the placement restored from
// the saved values.
#include "app/main_window_model.h"

#include <gtest/gtest.h>

#include "shared/vlx_strings.h"

namespace {

using vlx::app::TVlxMainFormPlacement;

// Checks plain functions that take values and return a text, a number or a rectangle, so no window
// or settings are needed. The zoom and placement tests run tables of cases, and the case name is
// printed on failure.
TEST(MainWindowModel, CaptionsNameTheProductTheVersionAndTheProjectFile) {
  EXPECT_EQ(vlx::app::MainWindowCaption(false), QStringLiteral("Vellarix ") + vlx::VlxVersionText);
  EXPECT_EQ(vlx::app::MainWindowCaption(true), QStringLiteral("Vellarix"));
  EXPECT_EQ(vlx::app::ApplicationTitle(QString()), QStringLiteral("Vellarix"));
  EXPECT_EQ(vlx::app::ApplicationTitle(QStringLiteral("  ")), QStringLiteral("Vellarix"));
  EXPECT_EQ(vlx::app::ApplicationTitle(QStringLiteral("/home/u/docs/p.vlx")), QStringLiteral("p.vlx - Vellarix"));
}

// A step that would pass an end stops there: 495 gives 500 and 15 gives 10. Names are matched with
// their case, and an unknown one such as "zoomplus" leaves the zoom as it was.
TEST(MainWindowModel, ZoomShortcutsStepByTenWithinTheRange) {
  struct {
    int From;
    const char* Name;
    int To;
  } cases[] = {
      {495, "ZoomPlus", 500}, {500, "ZoomPlus", 500}, {100, "ZoomPlus", 110}, {15, "ZoomMinus", 10},
      {10, "ZoomMinus", 10},  {250, "ZoomReset", 100}, {250, "Help", 250},   {250, "zoomplus", 250},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vlx::app::ZoomAfterShortcut(c.From, QString::fromLatin1(c.Name)), c.To) << c.Name << " at " << c.From;
  // The number is padded to three places, so the label keeps its length.
  EXPECT_EQ(vlx::app::ZoomLabel(5), QStringLiteral("  5 %"));
  EXPECT_EQ(vlx::app::ZoomLabel(100), QStringLiteral("100 %"));
}

TEST(MainWindowModel, PlacementIsRestoredAsSavedScaledOrCentred) {
  const QRect screen(0, 0, 1920, 1080);
  const QList<QRect> monitors = {screen};
  const QSize designed(1000, 700);
  // HasWidth marks the placement as really saved; the default-constructed one in the table lacks
  // it and gets the designed size, centred: (1920 - 1000) / 2 = 460 and (1080 - 700) / 2 = 190.
  auto saved = [](QRect aGeometry, int aMonitor = 0, int aDpi = 96) {
    TVlxMainFormPlacement p;
    p.HasWidth = true;
    p.Monitor = aMonitor;
    p.Dpi = aDpi;
    p.Geometry = aGeometry;
    return p;
  };
  struct {
    const char* Name;
    TVlxMainFormPlacement Saved;
    // Current DPI against the saved 96: at 144 the size grows by 1.5, from 900x600 to 1350x900,
    // while the position stays.
    int Dpi;
    bool Screencast;
    // A missing monitor drops the saved size too. A position off the screen, or with only 1920 -
    // 1850 = 70 pixels showing, keeps the size and is centred: (1920 - 900) / 2 = 510.
    QRect Expected;
  } cases[] = {
      // The saved size comes back as it was: no 31 pixels more each run.
      {"as saved", saved({40, 30, 900, 600}), 96, false, {40, 30, 900, 600}},
      {"scaled size, not position", saved({40, 30, 900, 600}), 144, false, {40, 30, 1350, 900}},
      {"screencast", saved({40, 30, 900, 600}), 96, true, {40, 30, 1280, 720}},
      {"nothing saved", TVlxMainFormPlacement{}, 96, false, {460, 190, 1000, 700}},
      {"monitor gone", saved({40, 30, 900, 600}, 1), 96, false, {460, 190, 1000, 700}},
      {"off every monitor", saved({5000, 30, 900, 600}), 96, false, {510, 240, 900, 600}},
      {"barely on a monitor", saved({1850, 30, 900, 600}), 96, false, {510, 240, 900, 600}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vlx::app::RestoredMainFormGeometry(c.Saved, 1, c.Dpi, c.Screencast, designed, screen, monitors),
              c.Expected)
        << c.Name;
}

}  // namespace
