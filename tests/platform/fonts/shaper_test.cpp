// Itemising by bidi level and script, shaping with clusters, and the cache of shaped runs.
#include <gtest/gtest.h>

#include <unicode/uscript.h>

#include "platform/fonts/shaper.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::fonts {
namespace {

// Writes the items as text so that a whole result fits in one expected string. Each part is
// start-end, level, script and an optional complex mark, in visual order; the end is exclusive, so
// "0-3:L0:Latn" covers positions 0 to 2.
QString Describe(const QString& aText, bool aRtl) {
  QStringList parts;
  const auto items = ItemizeText(aText, aRtl);
  for (int i : VisualOrder(items)) {
    // VisualOrder gives indices into the items, which themselves stay in text order.
    const TTextItem& item = items[size_t(i)];
    parts.append(QStringLiteral("%1-%2:L%3:%4%5")
                     .arg(item.Start)
                     .arg(item.End)
                     .arg(item.Level)
                     .arg(QString::fromLatin1(uscript_getShortName(UScriptCode(item.Script))))
                     .arg(item.ComplexScript ? QStringLiteral(":complex") : QString()));
  }
  return parts.join(QLatin1Char(' '));
}

TEST(ItemizeTest, SplitsByLevelAndScriptInVisualOrder) {
  struct TCase {
    QString Text;
    bool Rtl;
    const char* Expected;
  };
  // Positions count UTF-16 units, so U+1D400 takes two and "0-3" covers only two characters. A
  // space between the two directions takes the paragraph's level: in the second case both spaces
  // go with the Latin parts. At equal level a space stays with the script before it, which makes
  // the Han item 0-3.
  const TCase cases[] = {
      {QStringLiteral("Hello, world 42."), false, "0-16:L0:Latn"},
      {QStringLiteral("ab \u05E9\u05DC\u05D5\u05DD cd"), false, "0-3:L0:Latn 3-7:L1:Hebr:complex 7-10:L0:Latn"},
      {QStringLiteral("\u05E9\u05DC\u05D5\u05DD ab"), false, "0-4:L1:Hebr:complex 4-7:L0:Latn"},
      // A right-to-left paragraph: the Latin word sits at level 2, and visual order reverses.
      {QStringLiteral("ab \u05E9\u05DC"), true, "2-5:L1:Hebr:complex 0-2:L2:Latn"},
      {QStringLiteral("e\u0301"), false, "0-2:L0:Latn:complex"},
      {QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), false, "0-5:L1:Arab:complex"},
      {QStringLiteral("\u4E2D\u6587 ab"), false, "0-3:L0:Hani 3-5:L0:Latn"},
      {QStringLiteral("\u0928\u092E"), false, "0-2:L0:Deva:complex"},
      {QStringLiteral("\U0001D400x"), false, "0-3:L0:Latn"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Describe(c.Text, c.Rtl).toStdString(), c.Expected) << c.Text.toStdString();
  EXPECT_TRUE(ItemizeText(QString(), false).empty());
  EXPECT_FALSE(IsComplexScriptText(QStringLiteral("plain text")));
  EXPECT_TRUE(IsComplexScriptText(QStringLiteral("a \u05E9")));
  // The first 256 code points are simple; a combining mark or a tab goes through the itemizer.
  EXPECT_FALSE(IsComplexScriptText(QStringLiteral("caf\u00E9 \u00BF\u00FF")));
  EXPECT_TRUE(IsComplexScriptText(QStringLiteral("cafe\u0301")));
  EXPECT_FALSE(IsComplexScriptText(QStringLiteral("a\tb")));
}

class ShaperTest : public ::testing::Test {
 protected:
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
};

TEST_F(ShaperTest, ArabicShapesRightToLeftWithClusters) {
  auto face = Fonts.Library->Face(QStringLiteral("DejaVu Sans"), false, false);
  const QString text = QStringLiteral("\u0633\u0644\u0627\u0645");  // salam: lam-alef may join
  auto run = ShapeRun(*face, text, USCRIPT_ARABIC, true);
  ASSERT_FALSE(run->Glyphs.empty());
  EXPECT_FALSE(run->MissesGlyphs);
  // One entry for each UTF-16 unit of the text, holding the index of its glyph. The lines below
  // index it, so a wrong size has to stop the test.
  ASSERT_EQ(run->LogClust.size(), size_t(text.size()));
  // Visual order: the first character's glyph is the rightmost, the last one in the list.
  EXPECT_EQ(run->LogClust[0], int(run->Glyphs.size()) - 1);
  EXPECT_EQ(run->LogClust[3], 0);
  // Shaped forms, not the characters' nominal glyphs.
  EXPECT_NE(run->Glyphs.back().Glyph, face->GlyphIndex(U'\x0633'));
  EXPECT_GT(run->AdvanceUnits, 0);
}

TEST_F(ShaperTest, MarksShareTheirBaseCluster) {
  auto face = Fonts.Library->Face(QStringLiteral("DejaVu Sans"), false, false);
  auto run = ShapeRun(*face, QStringLiteral("ae\u0301b"), USCRIPT_LATIN, false);
  ASSERT_EQ(run->LogClust.size(), 4u);
  EXPECT_EQ(run->LogClust[0], 0);
  // Unit 1 is the "e" and unit 2 its accent. They share a cluster whether the font gives one
  // composed glyph or a base with a separate mark.
  EXPECT_EQ(run->LogClust[2], run->LogClust[1]);
  for (const TShapedGlyph& g : run->Glyphs) {
    // A mark never starts a cluster. If the accent was composed into its base there may be no such
    // glyph, and the loop then checks nothing.
    if (g.Diacritic) EXPECT_FALSE(g.ClusterStart);
  }
}

TEST_F(ShaperTest, MissingCharactersGiveNotdefAndRunsAreCached) {
  auto face = Fonts.Library->Face(QStringLiteral("Arial"), false, false);
  // Arial stands for Liberation Sans, which has no glyph for U+0627. Shaping still returns a run
  // and only flags the gap.
  auto run = ShapeRun(*face, QStringLiteral("a\u0627"), USCRIPT_ARABIC, true);
  EXPECT_TRUE(run->MissesGlyphs);
  auto again = ShapeRun(*face, QStringLiteral("a\u0627"), USCRIPT_ARABIC, true);
  // Both runs are held at this point, so equal addresses mean the cached run was handed out again,
  // not that memory was reused.
  EXPECT_EQ(run.get(), again.get());
  ClearShapeCache();
  EXPECT_EQ(ShapeCacheSize(), 0);
  // Only checks that shaping works after the cache was emptied. The address may or may not equal
  // the earlier one, so it is not compared.
  EXPECT_NE(ShapeRun(*face, QStringLiteral("a\u0627"), USCRIPT_ARABIC, true).get(), nullptr);
}

}  // namespace
}  // namespace vlx::fonts
