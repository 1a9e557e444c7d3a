// The standard style templates: recognised names, the formatting table, display names and the
// full standard set.
#include <gtest/gtest.h>

#include "document/model/zvborders.h"
#include "document/model/zvstdtemplates.h"
#include "document/model/zvstyle.h"

using namespace vlx::model;
using K = TZVStyleTemplateKind;
using FP = TZVFontInfoProperty;
using PP = TZVParaInfoProperty;
using S = TZVStandardStyle;

namespace {

// The tests build standard style templates from their enumerators and compare names, kinds,
// parents, valid properties and lengths with fixed values. MakeStandardStyleTemplate fills a
// template that has already been added to a collection, and parents are found in that same
// collection, so tests about inheritance add Normal first. Lengths follow the units of the style
// sheet passed along, which is why the same kind of value is expected in twips in one test and in
// pixels in another. The last test fills a whole collection in one call and checks its order, its
// summary and its name list.
TEST(StandardTemplates, IdentifiesExactStandardNames) {
  // Most rows are near misses: a capital letter, a trailing space, levels 0 and 10, a bare
  // pattern, an extra letter. The match is exact and case-sensitive, and Level is -1 wherever the
  // name carries no valid heading number.
  struct Case {
    const char16_t* Name;
    bool Standard;
    S Kind;
    int Level;
  } cases[] = {
      {u"heading 3", true, S::zvssnHeadingN, 3},    {u"Heading 3", false, S::zvssnNormal, -1},
      {u"heading 3 ", false, S::zvssnNormal, -1},   {u"heading 0", false, S::zvssnNormal, -1},
      {u"heading 10", false, S::zvssnNormal, -1},   {u"Title 2", false, S::zvssnNormal, -1},
      {u"heading %d", false, S::zvssnNormal, -1},   {u"footnote text", true, S::zvssnFootnoteText, -1},
      {u"Normal", true, S::zvssnNormal, -1},        {u"Sidenote Text", true, S::zvssnSidenoteText, -1},
      {u"Normal\u00e9", false, S::zvssnNormal, -1}, {u"", false, S::zvssnNormal, -1},
  };
  for (const Case& c : cases) {
    S kind = S::zvssnNormal;
    // A value that no row expects, so the comparison shows that the level is written for rejected
    // names too.
    int level = 99;
    const QString name = QString::fromUtf16(c.Name);
    EXPECT_EQ(IdentifyStandardStyleName(name, kind, level), c.Standard) << name.toStdString();
    EXPECT_EQ(level, c.Level) << name.toStdString();
    // For a rejected name the Kind column is just a filler and is not compared.
    if (c.Standard) {
      EXPECT_EQ(kind, c.Kind) << name.toStdString();
    }
  }
}

TEST(StandardTemplates, HeadingTwoInACollectionWithNormal) {
  TZVStyle sheet;
  // Set before the templates are made, so that their lengths come out in twips. At 20 twips to the
  // point, the 240 and 60 expected below are 12 and 3 points.
  sheet.Units = TZVStyleUnits::zvstuTwips;
  auto& c = sheet.StyleTemplates();
  // Normal goes in first, because the heading's parent and next template are both expected to be
  // this entry.
  MakeStandardStyleTemplate(S::zvssnNormal, -1, c.Add(), &sheet);
  TZVStyleTemplate& h = c.Add();
  MakeStandardStyleTemplate(S::zvssnHeadingN, 2, h, &sheet);
  EXPECT_EQ(h.Name(), QStringLiteral("heading 2"));
  EXPECT_EQ(h.Kind(), K::zvstkParaText);
  EXPECT_EQ(h.Parent(), &c[0]);
  EXPECT_EQ(h.Next(), &c[0]);
  EXPECT_EQ(h.ParaStyle().OutlineLevel(), 2);
  EXPECT_EQ(h.ParaStyle().SpaceBefore(), 240);
  EXPECT_EQ(h.ParaStyle().SpaceAfter(), 60);
  EXPECT_TRUE(h.ParaStyle().Options().Contains(TZVParaOption::zvpaoKeepWithNext));
  EXPECT_EQ(h.TextStyle().Size(), 14);
  EXPECT_EQ(h.TextStyle().Style(), TFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic}));
  // Compared as a whole set, so a heading that also claimed, say, a font name would fail here.
  EXPECT_EQ(h.ValidTextProperties(), TZVFontInfoProperties({FP::zvfiSize, FP::zvfiBold, FP::zvfiItalic}));
  EXPECT_EQ(h.ValidParaProperties(), TZVParaInfoProperties({PP::zvpiSpaceBefore, PP::zvpiSpaceAfter,
                                                            PP::zvpiKeepWithNext, PP::zvpiOutlineLevel}));
  TZVStyleTemplate& h9 = c.Add();
  MakeStandardStyleTemplate(S::zvssnHeadingN, 9, h9, &sheet);
  // Level 9 states no text property of its own, unlike level 2 with its size, bold and italic.
  EXPECT_TRUE(h9.ValidTextProperties().Empty());
}

TEST(StandardTemplates, WhoInheritsFromNormal) {
  struct Case {
    S Kind;
    bool HasParent;
    K Kind2;
  } cases[] = {
      {S::zvssnNoSpacing, false, K::zvstkPara}, {S::zvssnHyperlink, false, K::zvstkText},
      {S::zvssnQuote, true, K::zvstkParaText},  {S::zvssnCaption, true, K::zvstkPara},
      {S::zvssnStrong, false, K::zvstkText},    {S::zvssnNormalIndent, true, K::zvstkPara},
  };
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  MakeStandardStyleTemplate(S::zvssnNormal, -1, c.Add(), &sheet);
  // -1 stands for no parent: Normal is the root of the chain.
  EXPECT_EQ(c[0].ParentId(), -1);
  for (const Case& k : cases) {
    TZVStyleTemplate& t = c.Add();
    MakeStandardStyleTemplate(k.Kind, -1, t, &sheet);
    // Compares two truth values: a row with false requires that the parent is not Normal, whatever
    // else it may be.
    EXPECT_EQ(t.Parent() == &c[0], k.HasParent) << t.Name().toStdString();
    EXPECT_EQ(t.Kind(), k.Kind2) << t.Name().toStdString();
  }
  // Pixels at 96 per inch: a quarter inch is 24, three points 4.
  TZVStyleTemplate& block = c.Add();
  MakeStandardStyleTemplate(S::zvssnBlockText, -1, block, &sheet);
  EXPECT_EQ(block.ParaStyle().LeftIndent(), 24);
  // 8 pixels at 96 per inch are 6 points, since 6 / 72 * 96 = 8.
  EXPECT_EQ(block.ParaStyle().SpaceBefore(), 8);
  EXPECT_EQ(block.ParaStyle().Border().Style(), TZVBorderStyle::zvbSingle);
  EXPECT_EQ(block.ParaStyle().Border().BorderOffsets().Left(), 4);
}

TEST(StandardTemplates, CopiesFromASourceCollection) {
  TZVStyle source;
  TZVStyleTemplate& s = source.StyleTemplates().Add();
  s.SetName(QStringLiteral("Quote"));
  // Together with the valid mask on the next line this makes the source differ from the built-in
  // Quote, so the test can tell that the values came from the source.
  s.ParaStyle().SetLeftIndent(1440);
  s.SetValidParaProperties({PP::zvpiLeftIndent});
  TZVStyle sheet;
  TZVStyleTemplate& t = sheet.StyleTemplates().Add();
  // The last argument names the units of the source values; they are converted to the units of the
  // receiving sheet.
  MakeStandardStyleTemplate(S::zvssnQuote, -1, t, &sheet, nullptr, &source.StyleTemplates(), TZVStyleUnits::zvstuTwips);
  // 1440 twips are one inch, hence 96 pixels.
  EXPECT_EQ(t.ParaStyle().LeftIndent(), 96);
  // The conversion changes the copied value and leaves the sheet's own units as they were.
  EXPECT_EQ(sheet.Units, TZVStyleUnits::zvstuPixels);
}

TEST(StandardTemplates, DisplayNames) {
  // The flag adds the suffix to standard names. A name that is not standard comes back unchanged
  // even with the flag set, as the last line of the test shows.
  EXPECT_EQ(GetStyleDisplayName(QStringLiteral("heading 1"), true), QStringLiteral("Heading 1 (Standard)"));
  EXPECT_EQ(GetStyleDisplayName(QStringLiteral("page number"), false), QStringLiteral("Page Number"));
  EXPECT_EQ(GetStyleDisplayName(QStringLiteral("My style"), true), QStringLiteral("My style"));
}

TEST(StandardTemplates, TheFullSetHas44TemplatesInOrder) {
  TZVStyle sheet;
  auto& c = sheet.StyleTemplates();
  AddStandardStyleTemplates(c, &sheet);
  // Asserted, not just expected, because the checks below rely on fixed positions.
  ASSERT_EQ(c.Count(), 44);
  QStringList names;
  for (int i = 0; i < c.Count(); ++i) names << c[i].Name();
  EXPECT_EQ(names.mid(0, 4), QStringList({"Normal", "Normal Indent", "No Spacing", "heading 1"}));
  // With heading 1 at index 3, the nine headings fill 3 to 11, so heading 9 opens this slice.
  EXPECT_EQ(names.mid(11, 3), QStringList({"heading 9", "List Paragraph", "Hyperlink"}));
  EXPECT_EQ(names.back(), QStringLiteral("Sidenote Text"));
  const TZVUsedStandardStyles used = CollectUsedStandardStyles(c);
  EXPECT_EQ(used.Styles, TZVStandardStyles::Full());
  // One bit per heading level: bits 1 to 9 set give 0x3FE, and bit 0 stays clear because there is
  // no level 0.
  EXPECT_EQ(used.HeadingLevels, 0x3FE);

  QStringList listed;
  std::vector<TZVStyleTemplate*> objects;
  // Fills two lists in step, display names and template pointers, limited to the kinds in the last
  // argument. Normal is a paragraph template and drops out, so Hyperlink comes first.
  ListStyleTemplateNames(c, listed, &objects, nullptr, {K::zvstkText});
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(listed.front(), QStringLiteral("Hyperlink (Standard)"));
  // The position found by pointer must equal the position of the display name, which holds only if
  // both lists keep the same order.
  EXPECT_EQ(IndexOfStyleTemplate(objects, c.FindItemByName(QStringLiteral("Strong"))),
            listed.indexOf("Strong (Standard)"));
}

}  // namespace
