// Borders, backgrounds, offset rectangles and tab stops.
#include "document/model/zvborders.h"

#include <gtest/gtest.h>

#include "document/model/zvcolors.h"
#include "document/model/zvstyle.h"

namespace vlx::model {
namespace {

using B = TZVBorderStyle;

// With lines of 2 and gaps of 1, double is 2 + 1 + 2 = 5 and triple 2 + 1 + 2 + 1 + 2 = 8. The
// thick styles come to 7 whichever side the thick line is on.
TEST(Borders, TotalWidthByStyle) {
  TZVBorder border;
  border.SetWidth(2);
  border.SetInternalWidth(1);
  const std::pair<B, int> cases[] = {{B::zvbNone, 0},   {B::zvbSingle, 2},      {B::zvbDouble, 5},
                                     {B::zvbTriple, 8}, {B::zvbThickInside, 7}, {B::zvbThickOutside, 7}};
  for (const auto& [style, width] : cases) {
    border.SetStyle(style);
    EXPECT_EQ(border.GetTotalWidth(), width) << static_cast<int>(style);
  }
}

TEST(Borders, EqualityWithIgnoreSetsAndSelectiveCopy) {
  using P = TZVParaInfoProperty;
  TZVBorder a, b;
  b.SetColor(clRed);
  b.BorderOffsets().SetTop(4);
  b.VisibleBorders().SetLeft(false);
  EXPECT_FALSE(a.IsEqual(b));
  // The ignore set must name every property that differs. The hidden left side isn't listed here,
  // so the borders still count as different.
  EXPECT_FALSE(a.IsEqual_Para(b, {P::zvpiBorder_Color, P::zvpiBorder_BO_Top}));
  EXPECT_TRUE(a.IsEqual_Para(b, {P::zvpiBorder_Color, P::zvpiBorder_BO_Top, P::zvpiBorder_Vis_Left}));

  // Only the listed properties are copied: the top offset of 4 stays behind, and a keeps its 0.
  a.AssignValidProperties(b, {P::zvpiBorder_Color, P::zvpiBorder_Vis_Left});
  EXPECT_EQ(a.Color(), clRed);
  EXPECT_FALSE(a.VisibleBorders().Left());
  EXPECT_EQ(a.BorderOffsets().Top(), 0);

  a.Assign(b);
  EXPECT_TRUE(a.IsEqual(b));
  a.Reset();
  EXPECT_TRUE(a.IsEqual(TZVBorder()));
}

TEST(Borders, BackgroundSemitransparency) {
  TZVBackgroundRect background;
  EXPECT_FALSE(background.IsSemitransparent());  // no colour
  background.SetColor(clRed);
  // Opacity runs from 0 to 100000, and only values strictly between the ends count as
  // semitransparent.
  for (const auto& [opacity, semi] : {std::pair{0, false}, {1, true}, {99999, true}, {100000, false}}) {
    background.SetOpacity(opacity);
    EXPECT_EQ(background.IsSemitransparent(), semi) << opacity;
  }
}

TEST(Borders, InflateRectMovesSidesOutward) {
  TZVStyle sheet;
  TZVRect offsets;
  offsets.SetLeft(2);
  offsets.SetTop(-3);
  offsets.SetRight(4);
  offsets.SetBottom(1);
  TRect rect{10, 10, 20, 20};
  offsets.InflateRect(rect, sheet, false, 96);
  EXPECT_EQ(rect, (TRect{8, 10, 24, 21}));  // the negative top side counts as 0
  rect = {10, 10, 20, 20};
  // The flag lets negative sides count and 192 dpi doubles each offset: left 10 - 4 = 6, top 10 +
  // 6 = 16, right 20 + 8 = 28, bottom 20 + 2 = 22.
  offsets.InflateRect(rect, sheet, true, 192);
  EXPECT_EQ(rect, (TRect{6, 16, 28, 22}));
  TRect bigger{3, 3, 3, 3};
  // Each side is raised only where the offset is larger: 4 replaces 3 on the right, while 2, -3
  // and 1 leave the 3 alone.
  offsets.AssignToRectIfGreater(bigger);
  EXPECT_EQ(bigger, (TRect{3, 3, 4, 3}));
}

TEST(Borders, BorderSimilarityCountsSides) {
  TZVBorder none1, none2;
  EXPECT_EQ(none1.SimilarityValue(none2, 1), 4 * 20000);
  TZVBorder single;
  single.SetStyle(B::zvbSingle);
  // Shown on every side of one border only: four penalties.
  EXPECT_EQ(single.SimilarityValue(none1, 1), -4 * 20000);
  TZVBorder same;
  same.SetStyle(B::zvbSingle);
  // The same formula the model should apply to a side that both borders show. Neither border was
  // given a colour, so clWindowText is the default on both.
  const int perSide = ColorSimilarityWeight(clWindowText, clWindowText, 3333, 3000) + 1000 + 1000 + 1000;
  EXPECT_EQ(single.SimilarityValue(same, 1), 4 * perSide + 4 * 100);
}

TEST(TabStops, StayOrderedByPosition) {
  TZVTabInfos tabs;
  tabs.Add().SetPosition(100);
  tabs.Add().SetPosition(50);
  // The reference stays usable while SetPosition moves the stop within the list, which the address
  // comparison below confirms.
  TZVTabInfo& third = tabs.Add();
  third.SetPosition(200);
  EXPECT_EQ(tabs.Items(0).Position(), 50);
  EXPECT_EQ(tabs.Items(2).Position(), 200);
  third.SetPosition(10);  // below the first stop: moves to the front
  EXPECT_EQ(&tabs.Items(0), &third);
  // The order is now 10, 50, 100, so 100 has moved to index 2. Find wants an exact position: 99
  // gives -1, as does an empty list.
  EXPECT_EQ(tabs.Find(100), 2);
  EXPECT_EQ(tabs.Find(99), -1);
  EXPECT_EQ(TZVTabInfos().Find(0), -1);
}

TEST(TabStops, IntersectAddFromAndDeleteList) {
  TZVTabInfos tabs, other;
  for (int position : {10, 20, 30}) tabs.Add().SetPosition(position);
  TZVTabInfo& replacement = other.Add();
  replacement.SetPosition(20);
  replacement.SetAlign(TZVTabAlign::zvtaRight);
  replacement.SetLeader(QStringLiteral("."));
  other.Add().SetPosition(40);

  // The stop at 20 is in both lists and takes the alignment and leader of the added one, while 40
  // is new. The result is 10, 20, 30, 40.
  tabs.AddFrom(other);
  ASSERT_EQ(tabs.Count(), 4);
  EXPECT_EQ(tabs.Items(1).Align(), TZVTabAlign::zvtaRight);
  EXPECT_EQ(tabs.Items(1).Leader(), QStringLiteral("."));
  EXPECT_EQ(tabs.Items(3).Position(), 40);
  EXPECT_EQ(tabs.Items(1).GetDisplayName(), QStringLiteral("right at 20 (......)"));

  // No stop stands at 15, and that entry is passed over. After 10 is gone, intersecting 20, 30, 40
  // with 20 and 40 leaves two stops.
  tabs.DeleteList({10, 15});
  EXPECT_EQ(tabs.Count(), 3);
  tabs.Intersect(other);
  EXPECT_EQ(tabs.Count(), 2);
  tabs.Intersect(TZVTabInfos());
  EXPECT_EQ(tabs.Count(), 0);
}

TEST(TabStops, ListSimilarity) {
  TZVTabInfos three, five;
  for (int position : {10, 20, 30}) {
    three.Add().SetPosition(position);
    five.Add().SetPosition(position);
  }
  five.Add().SetPosition(40);
  five.Add().SetPosition(50);
  const int stop = three.Items(0).SimilarityValue(five.Items(0), 1);
  EXPECT_EQ(stop, 200 + 100 + 50);
  // Three equal stops give 3 * 350 = 1050, and the other terms bring the total to 250, so stops
  // without a partner lower the score.
  EXPECT_EQ(three.SimilarityValue(five, 1), 3 * stop + 2400 - 1200 - 2000);
}

}  // namespace
}  // namespace vlx::model
