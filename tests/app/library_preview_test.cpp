// Where the library item preview goes beside the hovered node.
#include "app/library_preview.h"

#include <gtest/gtest.h>

namespace {

// Checks the popup's rectangle as pure geometry, without a window. The popup is a 200-pixel
// square, five pixels left of the node: 500 - 200 - 5 = 295.
TEST(LibraryPreview, ThePopupGoesLeftOfTheNodeOrRightNearTheWindowEdgeAndStaysInTheBounds) {
  const QRect bounds(100, 100, 300, 600);  // the tree, from y 100 to 700
  struct {
    const char* Name;
    QRect Caller;
    // Left limit for the popup: 150 - 205 = -55 lies before 50, so it moves to the node's right
    // edge, 150 + 80 = 230.
    int MainLeft;
    QRect Expected;
  } cases[] = {
      {"left of the node, half above", {500, 400, 80, 16}, 0, {295, 300, 200, 200}},
      {"near the window's left edge: right of the node", {150, 400, 80, 16}, 50, {230, 300, 200, 200}},
      {"near the bounds' top", {500, 150, 80, 16}, 0, {295, 100, 200, 200}},
      {"near the bounds' bottom: ends there", {500, 650, 80, 16}, 0, {295, 500, 200, 200}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vlx::app::HintWindowPlacement(bounds, c.Caller, c.MainLeft, 200), c.Expected) << c.Name;
}

}  // namespace
