// Glyph analysis of text lines: simple and shaped runs, visual order, the fallback chain, the
// .notdef runs and the font mapper's names.
#include <gtest/gtest.h>

#include "pdf/pwglyphinfo.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

// Analyzes short texts and checks the runs reported for them: their order, mapped font, glyph
// lists and flags. Analyze passes the analyzer a callback that stores each run as a TRecordedRun,
// so a test can look at all of them after the analysis has ended. The analyzer is new for each
// call, but the font mapper belongs to the fixture, so used fonts and warnings gather over the
// calls of one test. Googletest makes a new fixture for each test, which gives each one a fresh
// mapper.
struct TRecordedRun {
  QString Text;
  int Index = 0;
  int Count = 0;
  TpwRunInfo Info;
  TpwWordArray LogClust;
  std::unique_ptr<TpwGlyphInfoList> Glyphs;
};

class GlyphInfoTest : public ::testing::Test {
 protected:
  // Must stay above MapFont: members are initialised in declaration order, and MapFont is built
  // from the library reached through this reference.
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
  TpwMapFont MapFont{*Fonts.Library};

  std::vector<TRecordedRun> Analyze(const QString& aText, TBiDiMode aMode = TBiDiMode::bdLeftToRight,
                                    const QString& aFontName = QStringLiteral("Arial")) {
    std::vector<TRecordedRun> runs;
    TFont font;
    font.Name = aFontName;
    font.Size = 1000;
    TpwStringAnalyzer analyzer;
    analyzer.StringAnalyze(
        aText, aMode, font,
        [&](const QString& aRunText, int aIndex, int aCount, std::unique_ptr<TpwGlyphInfoList>& aList,
            const TpwRunInfo& aInfo, const TpwWordArray& aLogClust) {
          TRecordedRun run;
          run.Text = aRunText;
          run.Index = aIndex;
          run.Count = aCount;
          run.Info = aInfo;
          run.LogClust = aLogClust;
          // The callback gets the list by reference and may take it over; moving it keeps the
          // glyphs alive in the record. A simple run has no list, so Glyphs stays null and must be
          // tested before use.
          run.Glyphs = std::move(aList);
          runs.push_back(std::move(run));
        },
        MapFont);
    return runs;
  }
};

TEST_F(GlyphInfoTest, PlainEnglishGivesSimpleRunsWithoutGlyphLists) {
  const auto runs = Analyze(QStringLiteral("Plain English, caf\u00E9 & 42."));
  ASSERT_EQ(runs.size(), 1u);
  const TRecordedRun& run = runs[0];
  EXPECT_EQ(run.Count, 1);
  EXPECT_FALSE(run.Info.ScriptProcessingRequired);
  EXPECT_FALSE(run.Info.IsFontMapped);
  EXPECT_TRUE(run.Info.GlyphType.Empty());
  EXPECT_EQ(run.Info.MappedFontName, QStringLiteral("Arial"));
  EXPECT_FALSE(run.Glyphs);
  // One entry for each UTF-16 unit, all zero when nothing was shaped. EndPos equals the text
  // length, so it lies one past the last character.
  EXPECT_EQ(run.LogClust, TpwWordArray(size_t(run.Text.size()), 0));
  EXPECT_EQ(run.Info.EndPos, int(run.Text.size()));
  EXPECT_TRUE(MapFont.AllUsedFonts().isEmpty());
  EXPECT_TRUE(Analyze(QString()).empty());
}

TEST_F(GlyphInfoTest, HebrewGivesRtlRunsInVisualOrderAndShapesEveryLaterRun) {
  const auto runs = Analyze(QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc"));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].Info.GlyphType.Contains(TpwGlyphType::gdRTL));
  EXPECT_TRUE(runs[0].Info.GlyphType.Contains(TpwGlyphType::gdComplex));
  EXPECT_EQ(runs[0].Info.MappedFontName, QStringLiteral("Arial"));  // Liberation Sans has Hebrew
  ASSERT_TRUE(runs[0].Glyphs);
  EXPECT_EQ(runs[0].Glyphs->Count(), 4);
  EXPECT_EQ(runs[0].Info.VisAttr.size(), 4u);
  // After a right-to-left run the Latin run is shaped too, glyph numbers running on.
  EXPECT_TRUE(runs[1].Info.ScriptProcessingRequired);
  EXPECT_TRUE(runs[1].Info.GlyphType.Empty());
  ASSERT_TRUE(runs[1].Glyphs);
  // The four Hebrew glyphs took positions 0 to 3, so the first glyph of the next run is at 4.
  EXPECT_EQ(runs[1].Glyphs->GetItem(0)->Position(), 4);
  EXPECT_EQ(runs[1].Index, 1);

  // A right-to-left paragraph: the Hebrew at the end of the text comes first.
  const auto rtl = Analyze(QStringLiteral("abc \u05E9\u05DC"), TBiDiMode::bdRightToLeft);
  ASSERT_EQ(rtl.size(), 2u);
  // The space at index 3 takes the direction of the paragraph and so joins the Hebrew run. In the
  // left-to-right text above it went to the Latin run, which is why the Hebrew run there has just
  // four glyphs.
  EXPECT_EQ(rtl[0].Info.StartPos, 3);
  EXPECT_EQ(rtl[1].Info.StartPos, 0);
  for (const TRecordedRun& run : rtl) EXPECT_TRUE(run.Info.ScriptProcessingRequired);
}

TEST_F(GlyphInfoTest, ArabicInArialIsShapedInDejaVuSans) {
  const auto runs = Analyze(QStringLiteral("\u0645\u0631\u062D\u0628\u0627"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Info.MappedFontName, QStringLiteral("DejaVu Sans"));
  EXPECT_TRUE(runs[0].Info.IsFontMapped);
  EXPECT_TRUE(runs[0].Info.GlyphType.Contains(TpwGlyphType::gdComplex));
  ASSERT_TRUE(runs[0].Glyphs);
  const TpwGlyphInfo* first = runs[0].Glyphs->GetItem(0);
  EXPECT_EQ(first->FontName(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(first->AdvWidth(), first->ABCWidth().abcA + int(first->ABCWidth().abcB) + first->ABCWidth().abcC);
  EXPECT_EQ(MapFont.AllUsedFonts(), QStringList{QStringLiteral("DejaVu Sans")});
  // The next line tries the used font first.
  int used = 0;
  TFont arial;
  // The index is passed by reference and moves past the entry returned, so repeated calls walk the
  // list.
  EXPECT_EQ(MapFont.GetNextFontFromUsedList(arial, used)->Name, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(used, 1);
}

TEST_F(GlyphInfoTest, ACharacterNoFaceHasIsNotdefWithAWarning) {
  const QString text = QStringLiteral("\U00013000");  // an Egyptian hieroglyph
  const auto runs = Analyze(text);
  ASSERT_EQ(runs.size(), 1u) << "the run is not dropped";
  ASSERT_TRUE(runs[0].Glyphs);
  // The character lies outside the basic plane and takes two UTF-16 units, yet it must give one
  // glyph, not one for each surrogate.
  ASSERT_EQ(runs[0].Glyphs->Count(), 1);
  EXPECT_EQ(runs[0].Glyphs->GetItem(0)->ID(), 0);
  // The missing glyph still has a width, so it takes up room on the line.
  EXPECT_GT(runs[0].Glyphs->GetItem(0)->AdvWidth(), 0);
  EXPECT_EQ(runs[0].Info.MappedFontName, QStringLiteral("Arial"));
  EXPECT_FALSE(runs[0].Info.IsFontMapped);
  ASSERT_EQ(MapFont.Warnings().size(), 1);
  EXPECT_EQ(
      MapFont.Warnings()[0],
      QStringLiteral("No installed font has the characters of \"%1\"; drawn with .notdef glyphs of Arial").arg(text));
}

TEST_F(GlyphInfoTest, ArialAndLiberationSansGiveTheSameGlyphs) {
  // Flattens all runs into glyph number and advance pairs, so a single comparison covers both. It
  // uses the glyph lists without a null check, which holds because the text begins with Hebrew and
  // the Latin run after it is therefore shaped too.
  auto glyphs = [&](const QString& aFont) {
    QList<int> ids;
    for (const TRecordedRun& run :
         Analyze(QStringLiteral("\u05E9\u05DC\u05D5\u05DD ok"), TBiDiMode::bdLeftToRight, aFont))
      for (int i = 0; i < run.Glyphs->Count(); ++i)
        ids << run.Glyphs->GetItem(i)->ID() << run.Glyphs->GetItem(i)->AdvWidth();
    return ids;
  };
  EXPECT_EQ(glyphs(QStringLiteral("Arial")), glyphs(QStringLiteral("Liberation Sans")));
}

TEST_F(GlyphInfoTest, TrueTypeNamesAndFallbackCandidates) {
  struct TCase {
    const char* Name;
    const char* Expected;
  };
  // Covers a name replaced by another, names that end at the Arial default, and names that come
  // back unchanged.
  const TCase cases[] = {{"Courier", "Courier New"},
                         {"MS Sans Serif", "Arial"},
                         {"No Such Font", "Arial"},
                         {"Arial", "Arial"},
                         {"DejaVu Serif", "DejaVu Serif"}};
  for (const TCase& c : cases) {
    TFont font;
    font.Name = QString::fromLatin1(c.Name);
    EXPECT_EQ(MapFont.GetTrueTypeFont(QString(), font).Name, QString::fromLatin1(c.Expected)) << c.Name;
  }
  TFont font;
  font.Name = QStringLiteral("Times New Roman");
  font.Size = 12;
  EXPECT_EQ(MapFont.GetMappedFont(QString(), font)->Name, QStringLiteral("Arial"));
  // Mapping changes the name but carries the size over.
  EXPECT_EQ(MapFont.GetMappedFont(QString(), font)->Size, 12);
  EXPECT_EQ(MapFont.SysFontList().last(), QStringLiteral("Arial Unicode MS"));
  int j = 0;
  auto next = MapFont.GetNextInstalledFont(font, j);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Name, MapFont.SysFontList().first());
  EXPECT_EQ(j, 1);
  // An index outside the list gives back the font that was passed in, not a null result.
  int outside = -1;
  EXPECT_EQ(MapFont.GetNextInstalledFont(font, outside)->Name, font.Name);
  EXPECT_TRUE(MapFont.IsLatinUnicodeRangePresent(font));
}

TEST(GlyphInfoListTest, OwningAndNonOwningLists) {
  TpwGlyphInfo kept(7, TABC{1, 2, 3}, 0, QStringLiteral("Arial"));
  // The advance is the sum of the three widths: 1 + 2 + 3 = 6.
  EXPECT_EQ(kept.AdvWidth(), 6);
  {
    TpwGlyphInfoList borrowed(false);
    borrowed.Add(&kept);
    borrowed.Delete(0);  // not freed: the list does not own it
  }
  TpwGlyphInfoList owning;
  // The list frees what it holds, so it gets a heap copy and not the address of the local object.
  // Extract removes the item without freeing it, and the caller becomes its owner.
  owning.Add(new TpwGlyphInfo(kept));
  std::unique_ptr<TpwGlyphInfo> taken(owning.Extract(0));
  EXPECT_EQ(owning.Count(), 0);
  TpwGlyphInfo copy;
  copy.Assign(*taken);
  EXPECT_EQ(copy.ID(), 7);
  EXPECT_EQ(copy.FontName(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace vlx::pdf
