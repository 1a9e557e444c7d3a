// Floating box properties and positions, sidenotes and text boxes.
#include <gtest/gtest.h>

#include "document/model/zvbox.h"
#include "document/model/zvroot.h"
#include "platform/rtl/exception.h"

using namespace vlx::model;

namespace {

// Checks how the size, position, border and background settings of floating boxes are set, written
// out, converted between units and turned into padding. The first tests use bare property objects;
// the last one reaches the same settings through a sidenote and a text box in a document. Settings
// are addressed by text name or by number, and an object answers false for one it does not know.
// Only values that differ from the defaults are written.
TEST(BoxProperties, DefaultsWriteNothing) {
  TZVBoxProperties box;
  TZVBoxPosition pos;
  EXPECT_EQ(box.GetChangedPropertyCount(), 0);
  EXPECT_EQ(pos.GetChangedPropertyCount(), 0);
  EXPECT_EQ(box.Border.Style(), TZVBorderStyle::zvbSingle);
  EXPECT_EQ(box.Background.Color(), clWindow);
  EXPECT_EQ(box.Background.BorderOffsets().Left(), 10);
  EXPECT_EQ(box.Border.BorderOffsets().Top(), 5);
  EXPECT_EQ(box.HeightType, TZVBoxHeightType::zvbhtAuto);
  EXPECT_TRUE(pos.RelativeToCell);
  // Black is written as the decimal text 0. It still counts as a change, because the comparison is
  // with the default border color and not with zero.
  box.Border.SetColor(clBlack);
  EXPECT_EQ(box.GetChangedPropertyCount(), 1);
  TZVFExtraLines lines;
  box.GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, "boxbordercolor");
  EXPECT_EQ(lines[0].second, "0");
}

TEST(BoxProperties, NamesNumbersAndReformatKinds) {
  TZVBoxProperties box;
  TZVBoxPosition pos;
  EXPECT_TRUE(box.SetExtraCustomProperty("boxwidthtype", QStringLiteral("1")));
  EXPECT_TRUE(box.SetExtraCustomProperty("boxwidth", QStringLiteral("50000")));
  EXPECT_EQ(box.WidthType, TZVBoxWidthType::zvbwtRelPage);
  EXPECT_EQ(box.Width, 50000);
  EXPECT_FALSE(box.SetExtraCustomProperty("boxhanchor", QStringLiteral("1")));
  EXPECT_TRUE(pos.SetExtraCustomProperty("boxhanchor", QStringLiteral("1")));
  // Offsets are whole numbers. A known name with malformed text throws, while an unknown name only
  // answers false.
  EXPECT_THROW(pos.SetExtraCustomProperty("boxvoffs", QStringLiteral("1.5")), vlx::rtl::EConvertError);
  EXPECT_TRUE(box.SetExtraIntPropertyEx(621, 2));
  EXPECT_EQ(box.VAlign, TTextLayout::tlBottom);
  EXPECT_FALSE(box.SetExtraIntPropertyEx(623, 0));
  EXPECT_FALSE(pos.SetExtraIntPropertyEx(510, 0));
  TZVReformatType r{};
  ASSERT_TRUE(box.GetExtraIntPropertyReformat(604, r));
  EXPECT_EQ(r, TZVReformatType::zvrfSZVRepaint);
  ASSERT_TRUE(box.GetExtraIntPropertyReformat(605, r));
  EXPECT_EQ(r, TZVReformatType::zvrfSZVReformat);
  ASSERT_TRUE(pos.GetExtraIntPropertyReformat(509, r));
  EXPECT_EQ(r, TZVReformatType::zvrfSZVReformat);
  // The position is relative to the cell by default, so 0 is a change. With the anchor set above
  // this makes two lines; the refused offset text has left nothing behind.
  EXPECT_TRUE(pos.SetExtraIntPropertyEx(508, 0));
  TZVFExtraLines lines;
  pos.GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, "boxhanchor");
  EXPECT_EQ(lines[1].first, "boxreltocell");
}

TEST(BoxProperties, AssignUnitsAndPadding) {
  TZVStyle style;
  TZVBoxProperties a, b;
  a.VAlign = TTextLayout::tlCenter;
  a.Width = 300;
  a.HeightType = TZVBoxHeightType::zvbhtRelPage;
  a.Height = 40000;
  b.Assign(a);
  EXPECT_EQ(b.VAlign, TTextLayout::tlCenter);
  EXPECT_EQ(b.Height, 40000);
  // The width is a length, so 300 pixels become 300 * 15 = 4500 twips. The height is relative to
  // the page and must keep its 40000.
  b.ConvertToDifferentUnits(style, TZVStyleUnits::zvstuPixels, TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(b.Width, 4500);
  EXPECT_EQ(b.Height, 40000);
  TZVBoxPosition pos;
  pos.HorizontalPositionKind = TZVFloatPositionKind::zvfpkPercentPosition;
  pos.HorizontalOffset = 25000;
  pos.VerticalOffset = 10;
  // The same rule decides for each offset on its own: the horizontal one is a percentage and
  // stays, the vertical one becomes 10 * 15 = 150.
  pos.ConvertToDifferentUnits(style, TZVStyleUnits::zvstuPixels, TZVStyleUnits::zvstuTwips);
  EXPECT_EQ(pos.HorizontalOffset, 25000);
  EXPECT_EQ(pos.VerticalOffset, 150);

  TZVBoxProperties p;
  EXPECT_EQ(p.GetTotalLeftPadding(style, 96), 11);  // border offset 10 + width 1 over padding 10
  p.Border.BorderOffsets().SetLeft(-3);
  EXPECT_EQ(p.GetTotalLeftPadding(style, 96), 10);
  p.Background.BorderOffsets().SetLeft(-4);
  // Negative offsets count as 0 on both sides, so the border width of 1 remains; adding -3 to it
  // would have given -2.
  EXPECT_EQ(p.GetTotalLeftPadding(style, 96), 1);
  // Top and bottom each need border offset 5 plus width 1, and 6 + 6 = 12.
  EXPECT_EQ(p.GetMinHeight(style, 96), 12);
  // The left side keeps the 1 from above. The right side was not changed and takes 10 + 1, so its
  // edge is at 100 - 11 = 89.
  const TRect inner = p.GetInternalRect(TRect{0, 0, 100, 50}, style, 96);
  EXPECT_EQ(inner.Left, 1);
  EXPECT_EQ(inner.Right, 89);
  EXPECT_EQ(inner.Top, 6);
}

TEST(Sidenote, LinesPropertiesAndSequence) {
  TZVStyle style;
  TZVRootData data(&style);
  auto item = std::make_unique<TZVSidenoteItemInfo>(&data, 0, 0, false);
  auto* s = item.get();
  // The document takes ownership here; the raw pointer stays usable as long as the document keeps
  // the item.
  data.AddItem({}, std::move(item));
  auto box = std::make_unique<TZVTextBoxItemInfo>(&data);
  auto* t = box.get();
  data.AddItem({}, std::move(box));
  EXPECT_EQ(s->CountExtraZVFPropertiesOwn(), 0);
  EXPECT_EQ(s->Text(), "a");  // lower alpha, the sheet's sidenote numbering
  EXPECT_EQ(t->SeqName, "@TextBox@");
  EXPECT_EQ(s->GetHTMLAnchorName(), "_sidenote0");
  EXPECT_TRUE(s->SetExtraCustomProperty("boxheighttype", QStringLiteral("0")));
  EXPECT_TRUE(s->SetExtraCustomProperty("boxvanchor", QStringLiteral("2")));
  EXPECT_TRUE(s->SetExtraCustomProperty("format", QStringLiteral("(%s)")));
  TZVFExtraLines lines;
  // The order of the lines is fixed, with the note's format before the box and the box before its
  // position, although the format was set last.
  s->GetExtraZVFProperties(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, "format");
  EXPECT_EQ(lines[1].first, "boxheighttype");
  EXPECT_EQ(lines[2].first, "boxvanchor");
  EXPECT_TRUE(s->IsFixedHeight());
  EXPECT_TRUE(s->SetExtraIntPropertyEx(300, 4));  // falls through to the sequence
  EXPECT_EQ(s->StartFrom, 4);
  EXPECT_EQ(s->GetExtraIntPropertyReformat(600), TZVReformatType::zvrfSZVReformat);
  EXPECT_EQ(FindFirstSidenote(data, false), s);
  // The sidenote search also stops at text boxes.
  EXPECT_EQ(FindNextSidenote(data, s, false), t);
  EXPECT_EQ(t->GetNoteText(), "?");
  EXPECT_EQ(t->AssociatedTextStyleNo(), -1);
  EXPECT_TRUE(t->GetBoolValue(TZVItemBoolProperty::zvbpPlaceholder));
  s->BoxProperties.Background.SetColor(clNone);
  EXPECT_EQ(s->GetSubDocColor(), clNone);
  // This copy is never added to the document, so what it shows comes from Assign alone.
  TZVSidenoteItemInfo copy(&data);
  copy.Assign(*s);
  EXPECT_EQ(copy.BoxPosition.VerticalAnchor, TZVVerticalAnchor::zvvanPage);
  EXPECT_EQ(copy.FormatString, "(%s)");
}

}  // namespace
