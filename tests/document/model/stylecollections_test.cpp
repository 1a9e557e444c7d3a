// Style collections: substitutes for bad indexes, finding (with and without the hash), variants,
// duplicates and the three merge modes with their reference fix-up.
#include <gtest/gtest.h>

#include <random>

#include "document/model/zvmodel.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvstyle.h"
#include "document/model/zvtextstyles.h"

namespace vlx::model {
namespace {

using F = TZVFontInfoProperty;
using P = TZVParaInfoProperty;

// Copies the process-wide switches when built and writes the copy back on leaving the scope, so a
// changed switch doesn't reach later tests even if an assertion ends the test early. Build it
// before the first change.
struct TSwitchesGuard {
  TZVProcessSwitches Saved = ProcessSwitches();
  ~TSwitchesGuard() { ProcessSwitches() = Saved; }
};

TEST(StyleCollections, BadIndexesAnswerTheMarkedSubstitute) {
  TZVStyle sheet;
  TFontInfos& texts = sheet.TextStyles();
  // One object answers for both -1 and Count(). It knows its sheet, yet is no item of the
  // collection.
  TFontInfo& substitute = texts[-1];
  EXPECT_EQ(&texts[texts.Count()], &substitute);
  EXPECT_EQ(substitute.BackColor(), clRed);
  EXPECT_EQ(substitute.Color(), clWhite);
  EXPECT_EQ(substitute.StyleName(), QStringLiteral("Normal text"));
  EXPECT_EQ(substitute.GetZVStyle(), &sheet);
  EXPECT_EQ(substitute.Collection(), nullptr);

  sheet.Units = TZVStyleUnits::zvstuTwips;  // substitute lengths are 3 and 2 standard pixels in the sheet's units
  TParaInfo& para = sheet.ParaStyles()[99];
  // A standard pixel is 1440 / 96 = 15 twips, so 3 pixels give 45, the border width of 2 gives 30
  // and offsets of 15 are one pixel.
  EXPECT_EQ(para.SpaceBefore(), 45);
  EXPECT_EQ(para.RightIndent(), 45);
  EXPECT_EQ(para.Border().Style(), TZVBorderStyle::zvbSingle);
  EXPECT_EQ(para.Border().Color(), clRed);
  EXPECT_EQ(para.Border().Width(), 30);
  EXPECT_TRUE(para.Border().BorderOffsets().IsAllEqual(15));

  TFontInfo replacement(nullptr);
  replacement.SetColor(clBlue);
  texts.SetInvalidItem(replacement);
  EXPECT_EQ(texts[-5].Color(), clBlue);
}

TEST(StyleCollections, FindSuchStyleWithAMask) {
  TZVStyle sheet;
  TFontInfos& texts = sheet.TextStyles();
  TFontInfo probe(nullptr);
  probe.SetFontName(QStringLiteral("Courier New"));
  probe.SetColor(clGreen);
  // Only the colour must match: the base style first, else the first in index order.
  EXPECT_EQ(texts.FindSuchStyle(5, probe, {F::zvfiColor}), 5);
  // Style 1 is blue, so the search goes on from index 0 and stops at the green style 4; style 5 is
  // as green but comes later. With the font name added nothing fits, as the default styles use
  // Arial.
  EXPECT_EQ(texts.FindSuchStyle(1, probe, {F::zvfiColor}), 4);
  EXPECT_EQ(texts.FindSuchStyle(1, probe, {F::zvfiColor, F::zvfiFontName}), -1);
  // A bad base style is never answered, though its substitute equals itself.
  EXPECT_EQ(texts.FindSuchStyle(texts.Count(), texts[-1], {F::zvfiColor}), -1);

  // Taken before the search because FindSuchStyleEx appends a copy when nothing matches, which
  // lands at the old count. The same call again must find that copy and not add another.
  const int count = texts.Count();
  EXPECT_EQ(texts.FindSuchStyleEx(0, probe, TZVFontInfoProperties::Full()), count);
  EXPECT_EQ(texts.Count(), count + 1);
  EXPECT_FALSE(texts[count].Standard());
  EXPECT_EQ(texts.FindSuchStyleEx(0, probe, TZVFontInfoProperties::Full()), count);
  EXPECT_EQ(texts.Count(), count + 1);
  EXPECT_EQ(sheet.FindTextStyle(texts[3]), 3);
  EXPECT_EQ(sheet.FindParaStyle(sheet.ParaStyles()[1]), 1);
}

// The hashed full-mask lookup answers what a scan in index order answers, also after styles were
// changed behind the collection's back.
TEST(StyleCollections, HashedLookupMatchesAScan) {
  TZVStyle sheet;
  TFontInfos& texts = sheet.TextStyles();
  std::mt19937 random(7);
  const auto makeStyle = [&](TFontInfo& s) {
    // The ranges are small on purpose: 4 sizes (16 to 22 doubled, so 8 to 11 points), 3 colours, 4
    // font styles, 2 names and 2 jump states make 192 combinations, so the rounds both hit and
    // miss.
    s.SetSizeDouble(16 + static_cast<int>(random() % 4) * 2);
    s.SetColor(static_cast<TColor>(random() % 3));
    s.SetStyle(TFontStyles::FromBits(random() % 4));
    // The names differ only in letter case, so the hash must agree with IsEqual on whether they
    // are one font.
    s.SetFontName(random() % 2 ? QStringLiteral("Arial") : QStringLiteral("arial"));
    s.SetJump(random() % 5 == 0);
  };
  const auto scan = [&](int aBase, const TFontInfo& aStyle) {
    if (aBase >= 0 && aBase < texts.Count() && aStyle.IsEqual(texts[aBase], {})) return aBase;
    for (int i = 0; i < texts.Count(); ++i)
      if (i != aBase && aStyle.IsEqual(texts[i], {})) return i;
    return -1;
  };
  for (int round = 0; round < 400; ++round) {
    TFontInfo probe(nullptr);
    makeStyle(probe);
    // Covers -1 to Count() - 1: with 6 styles the remainder is 0 to 6, and the base -1 to 5, so a
    // bad base is tried too.
    const int base = static_cast<int>(random() % (texts.Count() + 1)) - 1;
    // Must be worked out before FindSuchStyleEx, which may append the probe and so change the
    // answer.
    const int expected = scan(base, probe);
    ASSERT_EQ(texts.FindSuchStyle(base, probe, TZVFontInfoProperties::Full()), expected) << round;
    const int found = texts.FindSuchStyleEx(base, probe, TZVFontInfoProperties::Full());
    // Count() is read after the call, so on a miss Count() - 1 is the style just appended.
    ASSERT_EQ(found, expected >= 0 ? expected : texts.Count() - 1) << round;
    // Edits a style through its reference, so a hash kept from before no longer fits it. Deleting
    // style 0 below shifts each later index down by one.
    if (round % 7 == 0) makeStyle(texts[static_cast<int>(random() % texts.Count())]);
    if (round % 31 == 0) texts.Delete(0);
  }
  // The sheet starts with 6 styles and loses 13 (rounds 0, 31, up to 372), so passing takes at
  // least 18 appended misses.
  EXPECT_GT(texts.Count(), 10);
}

// A variant equals the base style in everything compared except one property, which must have the
// given value. A base that already has the value is its own answer.
TEST(StyleCollections, VariantsDifferInOneProperty) {
  TZVStyle sheet;
  TFontInfos& texts = sheet.TextStyles();
  EXPECT_EQ(texts.FindStyleWithColor(0, clBlue, clNone), -1);  // style 1 is blue, but also bold
  EXPECT_EQ(texts.FindStyleWithColor(4, clGreen, clNone), 4);
  EXPECT_EQ(texts.FindStyleWithFontStyle(0, {TFontStyle::fsBold}, {TFontStyle::fsBold}), -1);
  // The second set picks the flags to look at, the first gives their wanted state: this asks for
  // style 1 without bold, and no blue style is plain.
  EXPECT_EQ(texts.FindStyleWithFontStyle(1, {}, {TFontStyle::fsBold}), -1);
  EXPECT_EQ(texts.FindStyleWithFontStyle(1, {TFontStyle::fsBold}, {TFontStyle::fsBold}), 1);
  EXPECT_EQ(texts.FindStyleWithCharset(0, DEFAULT_CHARSET), 0);
  EXPECT_EQ(sheet.ParaStyles().FindStyleWithAlignment(0, TZVAlignment::zvaCenter), 1);
  EXPECT_EQ(sheet.ParaStyles().FindStyleWithAlignment(1, TZVAlignment::zvaRight), -1);

  // Sizes are kept doubled, so 21 is 10.5 points.
  texts[0].SetSizeDouble(21);
  EXPECT_EQ(texts.FindStyleWithFontSize(0, 10), -1);  // its Size is 10, but the size is not whole
  // This reference is used again after the next Add, so adding must not move existing styles.
  TFontInfo& ten = texts.Add();
  EXPECT_EQ(texts.FindStyleWithFontSize(0, 10), ten.Index());
  EXPECT_EQ(texts.FindStyleWithFontSize(ten.Index(), 10), ten.Index());

  TFontInfo& named = texts.Add();
  named.SetFontName(QStringLiteral("ARIAL"));
  EXPECT_EQ(texts.FindStyleWithFontName(ten.Index(), QStringLiteral("ARIAL")), named.Index());
  EXPECT_EQ(texts.FindStyleWithFontName(ten.Index(), QStringLiteral("Arial")), ten.Index());

  TZVFont font;
  font.SetSize(10);
  EXPECT_EQ(texts.FindStyleWithFont(0, font), ten.Index());
  font.Name = QStringLiteral("ARIAL");
  EXPECT_EQ(texts.FindStyleWithFont(0, font), named.Index());
}

TEST(StyleCollections, FindDuplicate) {
  TZVStyle sheet;
  // Styles 4 and 5 differ only in their names, which don't count here. The paragraph case below
  // finds a duplicate that lies before the given index.
  EXPECT_EQ(sheet.TextStyles().FindDuplicate(4), 5);
  EXPECT_EQ(sheet.TextStyles().FindDuplicate(0), -1);
  sheet.ParaStyles().Add();
  EXPECT_EQ(sheet.ParaStyles().FindDuplicate(2), 0);
  sheet.TextStyles().Clear();
  EXPECT_EQ(sheet.TextStyles().FindDuplicate(0), -1);
}

TEST(StyleCollections, SmartMergeOfAnEqualCollectionIsTheIdentity) {
  TZVStyle target, source;
  target.TextStyles()[2].SetNextStyleNo(3);
  source.TextStyles()[2].SetNextStyleNo(3);
  TZVIntegerList mapping;
  // Styles 4 and 5 look alike, so an identity mapping also shows that 5 isn't folded into 4.
  target.TextStyles().MergeWith(source.TextStyles(), TZVStyleMergeMode::zvs_merge_SmartMerge, mapping);
  EXPECT_TRUE(mapping.IsIdentityMap());
  EXPECT_EQ(mapping.Count(), 6);
  EXPECT_EQ(target.TextStyles().Count(), 6);
  TZVIntegerList paraMapping;
  target.ParaStyles().MergeWith(source.ParaStyles(), TZVStyleMergeMode::zvs_merge_SmartMerge, paraMapping, &mapping);
  EXPECT_TRUE(paraMapping.IsIdentityMap());
  EXPECT_EQ(target.ParaStyles().Count(), 2);
}

// Records the names of the styles a merge appends, in order; an incoming style mapped to an
// existing one isn't reported.
class TAddedStyles : public IZVStyleAddedSink {
 public:
  void AfterAddStyle(TCustomZVInfo& aStyleInfo) override { Names << aStyleInfo.StyleName(); }
  QStringList Names;
};

TEST(StyleCollections, SmartMergeAppendsAndFixesReferences) {
  TZVStyle target, source;
  TFontInfos& incoming = source.TextStyles();
  incoming.Clear();
  TFontInfo& first = incoming.Add();  // equal to target style 3 ("Keywords" look)
  first.Assign(target.TextStyles()[3]);
  TFontInfo& second = incoming.Add();
  second.SetStyleName(QStringLiteral("New"));
  second.SetColor(0x123456);
  // References are incoming indexes and go through the mapping: base 0 becomes 3, and next 1, the
  // style itself, becomes 6.
  second.SetBaseStyleNo(0);
  second.SetNextStyleNo(1);
  TFontInfo& third = incoming.Add();
  third.SetStyleName(QStringLiteral("Far"));
  third.SetSize(30);
  // Without a mapping entry the reference must turn into -1. Left at 7, it would point at this
  // very style after the merge.
  third.SetNextStyleNo(7);  // beyond the incoming collection
  third.SetBaseStyleNo(9);
  TAddedStyles added;
  TZVIntegerList mapping;
  target.TextStyles().MergeWith(incoming, TZVStyleMergeMode::zvs_merge_SmartMerge, mapping, nullptr, &added);
  ASSERT_EQ(mapping.Count(), 3);
  EXPECT_EQ(mapping[0], 3);
  EXPECT_EQ(mapping[1], 6);
  EXPECT_EQ(mapping[2], 7);
  EXPECT_EQ(added.Names, (QStringList{"New", "Far"}));
  const TFontInfo& appended = target.TextStyles()[6];
  EXPECT_FALSE(appended.Standard());
  EXPECT_EQ(appended.BaseStyleNo(), 3);
  EXPECT_EQ(appended.NextStyleNo(), 6);
  EXPECT_EQ(target.TextStyles()[7].NextStyleNo(), -1);
  EXPECT_EQ(target.TextStyles()[7].BaseStyleNo(), -1);
}

TEST(StyleCollections, StandardIsKeptWhenTheSwitchIsOff) {
  TSwitchesGuard guard;
  ProcessSwitches().ResetStandardOnMerge = false;
  TZVStyle target, source;
  source.TextStyles()[0].SetSize(40);
  TZVIntegerList mapping;
  // The target holds 6 styles, so incoming style 0 lands at index 6 and keeps its Standard flag.
  target.TextStyles().MergeWith(source.TextStyles(), TZVStyleMergeMode::zvs_merge_Append, mapping);
  EXPECT_EQ(mapping[0], 6);
  EXPECT_TRUE(target.TextStyles()[6].Standard());
}

TEST(StyleCollections, MapModeTakesTheMostSimilarStyle) {
  TZVStyle target, source;
  TZVIntegerList mapping;
  TFontInfos& incoming = source.TextStyles();
  incoming.Clear();
  TFontInfo& link = incoming.Add();
  // Navy alone would suit style 2, but only 4 and 5 are hypertext, and the first of these two
  // equals wins. The bold style below matches style 2 outright.
  link.SetJump(true);
  link.SetColor(clNavy);  // hypertext: mapped among the hypertext styles only
  TFontInfo& bold = incoming.Add();
  bold.SetStyle({TFontStyle::fsBold});
  bold.SetColor(clNavy);
  target.TextStyles().MergeWith(incoming, TZVStyleMergeMode::zvs_merge_Map, mapping);
  EXPECT_EQ(mapping.Values(), (std::vector<std::int32_t>{4, 2}));
  EXPECT_EQ(target.TextStyles().Count(), 6);

  // With no style to choose from, each entry becomes -1 and nothing is appended. The reused list
  // is refilled, not extended.
  TZVStyle empty;
  empty.TextStyles().Clear();
  empty.TextStyles().MergeWith(incoming, TZVStyleMergeMode::zvs_merge_Map, mapping);
  EXPECT_EQ(mapping.Values(), (std::vector<std::int32_t>{-1, -1}));
}

TEST(StyleCollections, AppendMapsDefaultTextStyles) {
  TZVStyle target, source;
  source.ParaStyles()[1].SetDefStyleNo(2);
  source.ParaStyles()[1].SetNextParaNo(0);
  // Six zeros with entry 2 set to 5: a default text style of 2 must come out as 5, which neither
  // an unmapped 2 nor a stray 0 can imitate.
  TZVIntegerList textMapping = TZVIntegerList::CreateEx(6, 0);
  textMapping.Put(2, 5);
  TZVIntegerList mapping;
  target.ParaStyles().MergeWith(source.ParaStyles(), TZVStyleMergeMode::zvs_merge_Append, mapping, &textMapping);
  EXPECT_EQ(mapping.Values(), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(target.ParaStyles()[3].DefStyleNo(), 5);
  // Incoming paragraph styles 0 and 1 land at 2 and 3, so the next style 0 becomes 2.
  EXPECT_EQ(target.ParaStyles()[3].NextParaNo(), 2);

  target.ParaStyles().MergeWith(source.ParaStyles(), TZVStyleMergeMode::zvs_merge_Append, mapping);
  EXPECT_EQ(target.ParaStyles()[5].DefStyleNo(), 2);  // no text mapping: kept
}

}  // namespace
}  // namespace vlx::model
