// Paragraph styles: defaults, spacing rules, copying, equality, similarity, modified-property sets
// and the streamed form with the nested border, background and tab stops.
#include "document/model/zvparastyles.h"

#include <gtest/gtest.h>

#include "document/model/zvstyle.h"
#include "platform/componentstream/componentstream.h"

namespace vlx::model {
namespace {

using namespace vlx::componentstream;
using vlx::rtl::TBytesStream;
using P = TZVParaInfoProperty;

TEST(ParaStyles, NewStyleHasTheDefaults) {
  TParaInfo style(nullptr);
  EXPECT_EQ(style.StyleName(), QStringLiteral("Paragraph Style"));
  EXPECT_EQ(style.LeftIndent() + style.RightIndent() + style.FirstIndent() + style.SpaceBefore() + style.SpaceAfter(),
            0);
  EXPECT_EQ(style.Alignment(), TZVAlignment::zvaLeft);
  EXPECT_EQ(style.LineSpacing(), 100);
  EXPECT_EQ(style.LineSpacingType(), TZVLineSpacingType::zvlsPercent);
  // The missing style alone hides the border; width and visible sides are already set, so choosing
  // a style is enough to show it.
  EXPECT_EQ(style.Border().Style(), TZVBorderStyle::zvbNone);
  EXPECT_EQ(style.Border().Width(), 1);
  EXPECT_TRUE(style.Border().VisibleBorders().IsAllEqual(true));
  EXPECT_EQ(style.Background().Color(), clNone);
  EXPECT_EQ(style.Background().Opacity(), 100000);
  EXPECT_EQ(style.Tabs().Count(), 0);
  // Unset references are -1, because 0 is a valid style number.
  EXPECT_EQ(style.NextParaNo(), -1);
  EXPECT_EQ(style.DefStyleNo(), -1);
}

TEST(ParaStyles, SpacingIsNeverNegative) {
  TZVStyle sheet;
  // The style has to come from the sheet, as the unit conversions below are called on the sheet
  // and work on the styles it holds.
  TParaInfo& style = sheet.ParaStyles()[0];
  style.SetSpaceBefore(-5);
  EXPECT_EQ(style.SpaceBefore(), 0);
  style.SetSpaceAfter(3);
  // Converting there and back must give the 3 again, so rounding may not shift a spacing, nor make
  // the clamped one negative.
  sheet.ConvertToEMU();
  sheet.ConvertToPixels();
  EXPECT_EQ(style.SpaceAfter(), 3);
  EXPECT_GE(style.SpaceBefore(), 0);
}

// The spacing number has no meaning without its type: 20 is a percentage under one and a line
// height under the other. Selecting either property therefore has to bring both fields along.
TEST(ParaStyles, SelectedPropertiesCopyBothLineSpacingFields) {
  TParaInfo source(nullptr), target(nullptr);
  source.SetLineSpacing(20);
  source.SetLineSpacingType(TZVLineSpacingType::zvlsLineHeightExact);
  source.SetAlignment(TZVAlignment::zvaRight);
  source.Border().SetColor(clRed);
  source.Background().SetOpacity(5);
  source.SetOptions({TZVParaOption::zvpaoKeepWithNext, TZVParaOption::zvpaoReadOnly});
  // Alignment and opacity are not in the set, so the target keeps its defaults for them although
  // the source differs.
  target.AssignSelectedProperties(source, {P::zvpiLineSpacingType, P::zvpiBorder_Color, P::zvpiKeepWithNext});
  EXPECT_EQ(target.LineSpacing(), 20);
  EXPECT_EQ(target.LineSpacingType(), TZVLineSpacingType::zvlsLineHeightExact);
  EXPECT_EQ(target.Alignment(), TZVAlignment::zvaLeft);
  EXPECT_EQ(target.Border().Color(), clRed);
  EXPECT_EQ(target.Background().Opacity(), 100000);
  // Options are copied flag by flag: the source's read-only flag was not selected and stays
  // behind.
  EXPECT_EQ(target.Options(), (TZVParaOptions{TZVParaOption::zvpaoKeepWithNext}));
}

TEST(ParaStyles, HeadingLevels) {
  TParaInfo style(nullptr);
  // Levels 1 to 9 count as headings when the limit is 9. Level 0 is body text, and 10 lies just
  // past the limit.
  for (const auto& [level, heading] : {std::pair{0, false}, {1, true}, {9, true}, {10, false}}) {
    style.SetOutlineLevel(level);
    EXPECT_EQ(style.IsHeading(9), heading) << level;
  }
}

// The checks differ one property at a time and put it back before the next, so that a result can
// be traced to a single cause.
TEST(ParaStyles, Equality) {
  TParaInfo a(nullptr), b(nullptr);
  for (int position : {30, 10}) a.Tabs().Add().SetPosition(position);
  for (int position : {10, 30}) b.Tabs().Add().SetPosition(position);
  EXPECT_TRUE(a.IsSimpleEqual(b, false, false));  // the stops are kept sorted

  // The set of modified properties is bookkeeping: IsSimpleEqual compares it, IsEqual looks at the
  // formatting and passes over it.
  b.SetModifiedProperties({P::zvpiAlignment});
  EXPECT_FALSE(a.IsSimpleEqual(b, false, false));
  EXPECT_TRUE(a.IsEqual(b, {}));

  b.SetDefStyleNo(3);
  EXPECT_FALSE(a.IsEqual(b, {}));
  // The second argument names the properties to ignore, so leaving out the one that differs makes
  // the styles equal again.
  EXPECT_TRUE(a.IsEqual(b, {P::zvpiDefStyleNo}));
  b.SetDefStyleNo(-1);
  b.Border().VisibleBorders().SetTop(false);
  EXPECT_FALSE(a.IsEqual(b, {}));
  EXPECT_TRUE(a.IsEqual(b, {P::zvpiBorder_Vis_Top}));
  b.Border().VisibleBorders().SetTop(true);
  b.SetOptions({TZVParaOption::zvpaoNoWrap});
  EXPECT_TRUE(a.IsEqual(b, {P::zvpiNoWrap}));
  b.SetStyleTemplateId(4);
  // The no-wrap flag is still set as well, but the full set ignores it, so the template alone
  // decides this result.
  EXPECT_FALSE(a.IsEqual(b, TZVParaInfoProperties::Full()));  // the template is always compared
}

// Spacing of 100 percent and a space of 0 between lines both mean single spacing, so the different
// types must not be punished as different layouts.
TEST(ParaStyles, LineSpacingSimilarity) {
  TParaInfo percent(nullptr), between(nullptr);
  between.SetLineSpacingType(TZVLineSpacingType::zvlsSpaceBetween);
  between.SetLineSpacing(0);
  TParaInfo same(nullptr);
  same.SetLineSpacingType(TZVLineSpacingType::zvlsSpaceBetween);
  same.SetLineSpacing(0);
  // Without a penalty the score is the one of equal styles less what equal spacing would add.
  const int noPenalty = percent.SimilarityValue(between);
  EXPECT_EQ(noPenalty, between.SimilarityValue(same) - 5000);
  // At 120 percent the two no longer look alike, and the score drops by 20000.
  percent.SetLineSpacing(120);
  EXPECT_EQ(percent.SimilarityValue(between), noPenalty - 20000);
}

TEST(ParaStyles, ModifiedPropertiesAgainstTheDefaults) {
  TParaInfo style(nullptr);
  EXPECT_TRUE(style.CalculateModifiedProperties2(TZVParaInfoProperties::Full()).Empty());
  // Changing the number alone reports both line spacing properties, in keeping with the way they
  // are copied as a pair.
  style.SetLineSpacing(150);
  style.Border().VisibleBorders().SetLeft(false);
  style.Background().BorderOffsets().SetRight(2);
  style.Tabs().Add();
  EXPECT_EQ(style.CalculateModifiedProperties2(TZVParaInfoProperties::Full()),
            (TZVParaInfoProperties{P::zvpiLineSpacing, P::zvpiLineSpacingType, P::zvpiBorder_Vis_Left,
                                   P::zvpiBackground_BO_Right, P::zvpiTabs}));
  TParaInfo other(nullptr);
  other.SetLineSpacing(150);
  // The answer is limited to the properties asked for. Line spacing is 150 in both styles and
  // drops out, and the hidden left border is not reported because it was not in the set.
  EXPECT_EQ(style.CalculateModifiedProperties(other, {P::zvpiLineSpacing, P::zvpiTabs}),
            (TZVParaInfoProperties{P::zvpiTabs}));
}

TEST(ParaStyles, StreamedFormRoundTrips) {
  TZVStyle sheet;
  TParaInfos styles(&sheet);
  // The first style stays at its defaults to show the empty streamed form; the second fills the
  // nested objects.
  styles.Add();
  TParaInfo& rich = styles.Add();
  rich.SetStyleName(QStringLiteral("Boxed"));
  rich.SetLeftIndent(12);
  rich.SetAlignment(TZVAlignment::zvaJustify);
  rich.Border().SetStyle(TZVBorderStyle::zvbDouble);
  rich.Border().VisibleBorders().SetBottom(false);
  rich.Border().BorderOffsets().SetAll(2);
  rich.Background().SetColor(clRed);
  rich.Background().SetOpacity(50000);
  TZVTabInfo& tab = rich.Tabs().Add();
  tab.SetPosition(40);
  tab.SetAlign(TZVTabAlign::zvtaCenter);
  tab.SetLeader(QStringLiteral("-"));
  rich.SetNextParaNo(0);
  // The stored set names just the tabs although more was changed, so reading must restore it as
  // written and not work it out again.
  rich.SetModifiedProperties({P::zvpiTabs});

  TBytesStream stream;
  TWriter writer(stream);
  writer.WriteCollection(styles);
  // A default paragraph style streams nothing at all.
  EXPECT_EQ(stream.Bytes().left(3), QByteArray("\x0e\x01\x00", 3));

  // Writing leaves the position at the end, so the reader needs the stream rewound.
  stream.SetPosition(0);
  TParaInfos back(&sheet);
  TReader reader(stream);
  ReadStyleCollection(reader, back);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back[0].IsEqual(styles[0], {}));
  EXPECT_TRUE(back[1].IsEqual(rich, {}));
  // IsEqual passes over the modified set, so this second comparison is what proves that it
  // survived.
  EXPECT_TRUE(back[1].IsSimpleEqual(rich, false, false));
  EXPECT_EQ(back[1].Tabs().Items(0).Leader(), QStringLiteral("-"));
}

}  // namespace
}  // namespace vlx::model
