// The RTF import's styles: the style sheet as style templates (loading and inserting), the closest
// text and paragraph styles, paragraph borders and line spacing.
#include <gtest/gtest.h>

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvborders.h"
#include "document/model/zvenvironment.h"
#include "document/model/zvitems.h"
#include "document/model/zvparastyles.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "document/model/zvstyletemplates.h"
#include "document/model/zvtextstyles.h"
#include "platform/rtl/streams.h"
#include "tests/document/formats/rtf/rtfimportdoc.h"

using namespace vlx::model;
using namespace vlx::formats;

namespace {

using TDoc = vlx::testing::TRtfImportDoc;
using K = TZVStyleTemplateKind;

// Reads short RTF strings into a document, then follows an item's StyleNo and ParaNo into the
// style sheet to check what the read left there. The template tests look at the ids that tie
// styles to templates; the closest-style tests build on TClosestDoc, whose reader picks among
// existing styles instead of adding new ones; the last two check converted lengths and that a
// repeated read reuses its styles. Modes, units and template options have to be set before the
// read they are meant for. kSheet leaves its outermost group open, so a test appends the body text
// and the closing brace.
const char kSheet[] =
    "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
    "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\b\\f1 A;}{\\s2\\sbasedon1\\snext1\\b\\i\\f1 B;}"
    "{\\*\\cs3\\additive\\f0\\fs24\\ul C;}{\\*\\cs4\\additive Default Paragraph Font;}"
    "{\\s5\\slink6\\qc\\f1 Linked;}{\\*\\cs6\\additive\\slink5\\f1 Linked Char;}{\\*\\ts7 Table Grid;}}";

// Gives null for a name the sheet lacks, which the loading test uses to show that the default font
// entry was skipped.
const TZVStyleTemplate* Template(TZVStyle& aSheet, const char* aName) {
  return aSheet.StyleTemplates().FindItemByName(QString::fromUtf8(aName));
}

TEST(RtfStyleTemplates, LoadingBuildsTemplatesFromTheStyleSheet) {
  TDoc d;
  // One paragraph in style B with three runs, which become items 0 to 2: text in the paragraph's
  // own style, text in \cs6 and text in \cs3.
  ASSERT_EQ(d.Read(QByteArray(kSheet) + "\\pard\\s2\\i\\f1 b {\\cs6\\f1 l}{\\cs3\\f0\\ul c}\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  TZVStyleTemplateCollection& templates = d.Sheet.StyleTemplates();
  // Normal, A, B, C and the linked pair; not the default font, not the table style.
  ASSERT_EQ(templates.Count(), 5);
  const TZVStyleTemplate* normal = Template(d.Sheet, "Normal");
  const TZVStyleTemplate* a = Template(d.Sheet, "A");
  const TZVStyleTemplate* b = Template(d.Sheet, "B");
  const TZVStyleTemplate* c = Template(d.Sheet, "C");
  const TZVStyleTemplate* linked = Template(d.Sheet, "Linked");
  // Being fatal, this stops the test before the pointers are dereferenced below.
  ASSERT_TRUE(normal && a && b && c && linked);
  EXPECT_EQ(Template(d.Sheet, "Default Paragraph Font"), nullptr);
  EXPECT_EQ(a->Kind(), K::zvstkPara);
  EXPECT_EQ(b->Kind(), K::zvstkPara);
  EXPECT_EQ(c->Kind(), K::zvstkText);
  // \s5 and \cs6 name each other through \slink, so the pair becomes one template usable for
  // paragraphs and text. That is why "Linked Char" does not raise the count above five.
  EXPECT_EQ(linked->Kind(), K::zvstkParaText);
  EXPECT_EQ(b->ParentId(), a->Id());
  EXPECT_EQ(b->NextId(), a->Id());
  EXPECT_EQ(a->ParentId(), normal->Id());
  // B differs from A by italic only; C, without parent, in Times New Roman 12 pt names neither.
  EXPECT_TRUE(b->ValidTextProperties().Contains(TZVFontInfoProperty::zvfiItalic));
  // Bold stands in both \s1 and \s2, so B takes it from its parent A and does not list it as its
  // own.
  EXPECT_FALSE(b->ValidTextProperties().Contains(TZVFontInfoProperty::zvfiBold));
  EXPECT_TRUE(c->ValidTextProperties().Contains(TZVFontInfoProperty::zvfiUnderline));
  EXPECT_FALSE(c->ValidTextProperties().Contains(TZVFontInfoProperty::zvfiFontName));
  EXPECT_FALSE(c->ValidTextProperties().Contains(TZVFontInfoProperty::zvfiSize));
  // Loading resets the styles to one each, tied to Normal; the content's styles come after.
  EXPECT_EQ(d.Sheet.ParaStyles()[0].StyleTemplateId(), normal->Id());
  EXPECT_EQ(d.Sheet.TextStyles()[0].ParaStyleTemplateId(), normal->Id());
  ASSERT_EQ(d.Data.ItemCount(), 3);
  // Index 0 is the style left by the reset, so content must point past it.
  for (int i = 0; i < 3; ++i) EXPECT_GE(d.Data.GetItem(i)->StyleNo, 1);
  EXPECT_EQ(d.Sheet.ParaStyles()[d.Data.GetItem(0)->ParaNo].StyleTemplateId(), b->Id());
  const TFontInfo& inLinked = d.Sheet.TextStyles()[d.Data.GetItem(1)->StyleNo];
  // The run was written with \cs6, the character half of the pair, yet it carries the id of the
  // merged template.
  EXPECT_EQ(inLinked.StyleTemplateId(), linked->Id());
  // A text style holds two ids: its own template and that of the paragraph around it, here B.
  EXPECT_EQ(inLinked.ParaStyleTemplateId(), b->Id());
  EXPECT_EQ(d.Sheet.TextStyles()[d.Data.GetItem(2)->StyleNo].StyleTemplateId(), c->Id());
}

TEST(RtfStyleTemplates, OnlyWithTemplatesAndAddingModes) {
  const struct {
    bool UseTemplates;
    TZVReaderStyleMode Mode;
    TZVStyleTemplateInsertMode Insert;
    int Templates;
  } cases[] = {
      {true, TZVReaderStyleMode::zvrsAddIfNeeded, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, 5},
      {true, TZVReaderStyleMode::zvrsAddIfNeeded, TZVStyleTemplateInsertMode::zvstimIgnoreSourceStyleTemplates, 0},
      {true, TZVReaderStyleMode::zvrsUseClosest, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, 0},
      {false, TZVReaderStyleMode::zvrsAddIfNeeded, TZVStyleTemplateInsertMode::zvstimUseTargetFormatting, 0},
  };
  for (const auto& c : cases) {
    TDoc d;
    d.Data.RootProperties()->UseStyleTemplates = c.UseTemplates;
    d.Data.RootProperties()->StyleTemplateInsertMode = c.Insert;
    d.Props().TextStyleMode = c.Mode;
    d.Props().ParaStyleMode = c.Mode;
    // Starting from an empty collection makes the count exactly what the read added, so 0 means
    // the style sheet was left out.
    d.Sheet.StyleTemplates().Clear();
    ASSERT_EQ(d.Read(QByteArray(kSheet) + "x}"), TZVRTFErrorCode::rtf_ec_OK);
    EXPECT_EQ(d.Sheet.StyleTemplates().Count(), c.Templates) << static_cast<int>(c.Mode);
  }
}

TEST(RtfStyleTemplates, InsertingMergesIntoTheTargetTemplates) {
  TDoc d;
  TZVStyleTemplateCollection& templates = d.Sheet.StyleTemplates();
  templates.Clear();
  TZVStyleTemplate& normal = templates.Add();
  normal.SetName(QStringLiteral("Normal"));
  // `normal` is still used after this Add, and `target` after the read has appended a template, so
  // the test needs the collection to keep its elements in place.
  TZVStyleTemplate& target = templates.Add();
  target.SetName(QStringLiteral("A"));
  target.SetKind(K::zvstkPara);
  target.SetParentId(normal.Id());
  // Right alignment here against \qc in the RTF's A shows which definition wins when the names
  // match.
  target.ParaStyle().SetAlignment(TZVAlignment::zvaRight);
  target.SetValidParaProperties(TZVParaInfoProperties{TZVParaInfoProperty::zvpiAlignment});
  // This item keeps index 0, so the inserted paragraphs x and y are items 1 and 2.
  d.Data.AddNL(QStringLiteral("first"), 0, 0);
  // The RTF's A is centred; the paragraph adds a left indent of its own.
  const QByteArray rtf =
      "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\qc A;}{\\s2\\sbasedon0 New;}}"
      "\\pard\\s1\\qc\\li720 x\\par\\pard\\s2 y\\par}";
  vlx::rtl::TBytesStream in(rtf);
  ASSERT_EQ(d.Props().ReadFromStream(in, d.Data, true), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(templates.Count(), 3);  // "New" is appended; A and Normal are the target's
  ASSERT_GE(d.Data.ItemCount(), 3);
  const TParaInfo& para = d.Sheet.ParaStyles()[d.Data.GetItem(1)->ParaNo];
  EXPECT_EQ(para.StyleTemplateId(), target.Id());
  // The paragraph's \qc only repeats the RTF's own A, so it does not count as formatting of its
  // own and the target's alignment replaces it.
  EXPECT_EQ(para.Alignment(), TZVAlignment::zvaRight);
  // \li720 is not part of the RTF's A, so it survives as a local change on top of the target
  // template.
  EXPECT_EQ(para.LeftIndent(), d.Sheet.TwipsToUnits(720));
  // Normal and A hold indexes 0 and 1, so the appended "New" is at 2.
  EXPECT_EQ(d.Sheet.ParaStyles()[d.Data.GetItem(2)->ParaNo].StyleTemplateId(), templates[2].Id());
  // A second style sheet while inserting ends the read; the first sheet's templates stay merged.
  vlx::rtl::TBytesStream twice(
      QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 Other;}}"
                 "{\\stylesheet{\\s0 Normal;}} z}"));
  EXPECT_EQ(d.Props().ReadFromStream(twice, d.Data, true), TZVRTFErrorCode::rtf_ec_Exception);
  EXPECT_NE(templates.FindItemByName(QStringLiteral("Other")), nullptr);
}

// A style sheet of named text styles for the closest search.
struct TClosestDoc : TDoc {
  TClosestDoc() {
    Props().TextStyleMode = TZVReaderStyleMode::zvrsUseClosest;
    Props().ParaStyleMode = TZVReaderStyleMode::zvrsUseClosest;
    // The cases expect fixed indexes, so the list is emptied first and the names below get 0 to 3
    // in order.
    Sheet.TextStyles().Clear();
    for (const char* name : {"plain", "bold", "bold too", "overlined bold"}) {
      TFontInfo& s = Sheet.TextStyles().Add();
      s.SetStyleName(QString::fromUtf8(name));
      s.SetFontName(QStringLiteral("Arial"));
      // Same value as \fs24 in the cases, leaving the font style to decide there; only the \fs96
      // case differs in size.
      s.SetSizeDouble(24);
    }
    Sheet.TextStyles()[1].SetStyle({TFontStyle::fsBold});
    Sheet.TextStyles()[2].SetStyle({TFontStyle::fsBold});
    Sheet.TextStyles()[3].SetStyle({TFontStyle::fsBold});
    Sheet.TextStyles()[3].SetStyleEx({TZVFontStyle::zvfsOverline});
  }
  int StyleOf(const char* aRtf) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The -1 for an empty document matches no expected index, so such a case still fails.
    EXPECT_EQ(Read(aRtf), TZVRTFErrorCode::rtf_ec_OK);
    return Data.ItemCount() > 0 ? Data.GetItem(0)->StyleNo : -1;
  }
};

TEST(RtfClosestStyles, TextStylesByScore) {
  const int textStylesBefore = TClosestDoc().Sheet.TextStyles().Count();
  const struct {
    const char* Rtf;
    int Vetoed;  // -1: none; 99: every style
    int Expected;
  } cases[] = {
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 x}", -1, 0},
      // Two bold styles score alike: the lower index wins; the overlined one scores a quarter.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b x}", -1, 1},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b x}", 1, 2},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b x}", 99, 0},
      // A size far away still prefers the bold styles to plain.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs96\\b x}", -1, 1},
      // Inside a link no style has Jump: style 0.
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b{\\field{\\*\\fldinst HYPERLINK \"http://e.com\"}{\\fldrslt x}}}",
       -1, 0},
  };
  for (const auto& c : cases) {
    TClosestDoc d;
    if (c.Vetoed >= 0)
      d.Props().OnAllowUseStyle = [&](int aStyleNo, bool aText, bool& aAllow) {
        // Paragraph styles are left alone, and aAllow is only ever turned off. Vetoing 1 moves the
        // bold text on to its twin at 2; 99 refuses all four, and the result falls back to style 0
        // although that was refused too.
        if (aText && (c.Vetoed == 99 || aStyleNo == c.Vetoed)) aAllow = false;
      };
    EXPECT_EQ(d.StyleOf(c.Rtf), c.Expected) << c.Rtf << " vetoed " << c.Vetoed;
    EXPECT_EQ(d.Sheet.TextStyles().Count(), textStylesBefore);  // nothing is added
  }
}

TEST(RtfClosestStyles, ParagraphStylesByScore) {
  TClosestDoc d;
  TParaInfo& right = d.Sheet.ParaStyles().Add();
  right.SetAlignment(TZVAlignment::zvaRight);
  TParaInfo& indented = d.Sheet.ParaStyles().Add();
  indented.SetLeftIndent(d.Sheet.TwipsToUnits(1440));
  // Taken after both additions, so `right` is at before - 2 and `indented` at before - 1.
  const int before = d.Sheet.ParaStyles().Count();
  // \li1400 is 40 twips short of the 1440 in the style: a near match is enough, and no style is
  // added for the difference.
  ASSERT_EQ(d.Read("{\\rtf1 plain\\par\\pard\\qr right\\par\\pard\\li1400 indented\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 3);
  EXPECT_EQ(d.Data.GetItem(0)->ParaNo, 0);
  EXPECT_EQ(d.Data.GetItem(1)->ParaNo, before - 2);
  EXPECT_EQ(d.Data.GetItem(2)->ParaNo, before - 1);
  EXPECT_EQ(d.Sheet.ParaStyles().Count(), before);
}

TEST(RtfParagraphStyles, BordersAndLineSpacing) {
  TDoc d;
  // With the sheet in twips, the expected lengths can be compared with the RTF numbers without
  // rounding to a coarser unit.
  d.Sheet.ConvertToTwips();
  ASSERT_EQ(d.Read("{\\rtf1\\pard\\brdrt\\brdrs\\brdrw15\\brsp2 top\\par"
                   "\\pard\\brdrr\\brdrtnthsg\\brdrw30 right\\par\\pard\\brdrt\\brdrtnthsg\\brdrw30 top\\par"
                   "\\pard\\sl-360 exact\\par\\pard\\sl-30 small\\par\\pard\\sl360\\slmult1 multiple\\par}"),
            TZVRTFErrorCode::rtf_ec_OK);
  ASSERT_EQ(d.Data.ItemCount(), 6);
  const auto para = [&](int aItem) -> const TParaInfo& { return d.Sheet.ParaStyles()[d.Data.GetItem(aItem)->ParaNo]; };
  // 17 is the border width of 15 plus its spacing of 2.
  EXPECT_EQ(para(0).SpaceBefore(), 17);
  // Both side indents become 14 although the RTF asks for no indent and for a top border only.
  EXPECT_EQ(para(0).LeftIndent(), 14);
  EXPECT_EQ(para(0).RightIndent(), 14);
  EXPECT_EQ(para(0).Border().Style(), TZVBorderStyle::zvbSingle);
  EXPECT_TRUE(para(0).Border().VisibleBorders().Top());
  EXPECT_FALSE(para(0).Border().VisibleBorders().Left());
  // \brdrtnthsg depends on the side it is given for: on the right it reads as thick inside, on the
  // top, in the next paragraph, as thick outside.
  EXPECT_EQ(para(1).Border().Style(), TZVBorderStyle::zvbThickInside);
  EXPECT_EQ(para(2).Border().Style(), TZVBorderStyle::zvbThickOutside);
  // A negative \sl means an exact line height, stored without the sign.
  EXPECT_EQ(para(3).LineSpacingType(), TZVLineSpacingType::zvlsLineHeightExact);
  EXPECT_EQ(para(3).LineSpacing(), 360);
  // \sl-30 is also negative, but too small to be kept as an exact height, so the paragraph gets
  // plain 100 percent spacing.
  EXPECT_EQ(para(4).LineSpacingType(), TZVLineSpacingType::zvlsPercent);
  EXPECT_EQ(para(4).LineSpacing(), 100);
  EXPECT_EQ(para(5).LineSpacingType(), TZVLineSpacingType::zvlsPercent);
  // With \slmult1 the value counts in 240ths of a line: 360 / 240 gives 150 percent.
  EXPECT_EQ(para(5).LineSpacing(), 150);
  // The same formatting read again adds no style.
  const int styles = d.Sheet.ParaStyles().Count();
  ASSERT_EQ(d.Read("{\\rtf1\\pard\\brdrt\\brdrs\\brdrw15\\brsp2 again\\par}"), TZVRTFErrorCode::rtf_ec_OK);
  EXPECT_EQ(d.Sheet.ParaStyles().Count(), styles);
}

TEST(RtfTextStyles, CharacterSpacingByUnits) {
  for (const bool twips : {false, true}) {
    TDoc d;
    d.Data.RootProperties()->UseStyleTemplates = false;
    if (twips) d.Sheet.ConvertToTwips();
    ASSERT_EQ(d.Read("{\\rtf1\\expndtw5 x}"), TZVRTFErrorCode::rtf_ec_OK);
    // Five twips survive only when the sheet counts in twips; in its initial, coarser unit they
    // come out as 0.
    EXPECT_EQ(d.Sheet.TextStyles()[d.Data.GetItem(0)->StyleNo].CharSpacing(), twips ? 5 : 0);
    const int styles = d.Sheet.TextStyles().Count();
    ASSERT_EQ(d.Read("{\\rtf1\\expndtw5 y}"), TZVRTFErrorCode::rtf_ec_OK);
    // The second read must find the style made by the first. Without twips that style stores 0, so
    // a search comparing the raw 5 with it would add another style here.
    EXPECT_EQ(d.Sheet.TextStyles().Count(), styles);
  }
}

}  // namespace
