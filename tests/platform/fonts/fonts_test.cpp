// The installed-font layer over a pinned set of fonts: aliases, face lookup, metrics, widths,
// tables and character sets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fonts/fontlibrary.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::fonts {
namespace {

// The tests read fonts from the pinned set rather than from the machine, since they compare exact
// families, file names and widths.
class FontsTest : public ::testing::Test {
 protected:
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
  TFontLibrary& Library() { return *Fonts.Library; }
};

TEST_F(FontsTest, AliasesNameTheMetricCompatibleFaces) {
  struct TCase {
    const char* Name;
    const char* Family;
  };
  // Names are matched without regard to case, as "helvetica" shows, and a real family name such as
  // the last one stands for itself.
  const TCase cases[] = {{"Arial", "Liberation Sans"},
                         {"helvetica", "Liberation Sans"},
                         {"Times New Roman", "Liberation Serif"},
                         {"Courier New", "Liberation Mono"},
                         {"Tahoma", "DejaVu Sans"},
                         {"Verdana", "DejaVu Sans"},
                         {"Segoe UI", "DejaVu Sans"},
                         {"Arial Unicode MS", "DejaVu Sans"},
                         {"WenQuanYi Micro Hei", "WenQuanYi Micro Hei"}};
  for (const TCase& c : cases) {
    auto face = Library().FindFace(QString::fromLatin1(c.Name), false, false);
    // FindFace gives an empty result for an unknown name, so the test must stop here before the
    // face is used.
    ASSERT_TRUE(face) << c.Name;
    EXPECT_EQ(face->Family(), QString::fromLatin1(c.Family)) << c.Name;
  }
  // One face object for the alias and its family: the same geometry everywhere.
  EXPECT_EQ(Library().Face(QStringLiteral("Arial"), true, false).get(),
            Library().Face(QStringLiteral("Liberation Sans"), true, false).get());
}

TEST_F(FontsTest, UnknownNamesAreNotInstalledAndDrawInArial) {
  EXPECT_FALSE(Library().FindFace(QStringLiteral("No Such Font"), false, false));
  // "Courier New" is an alias but "Courier" is not: a name has to match whole, not by its
  // beginning.
  EXPECT_FALSE(Library().IsInstalled(QStringLiteral("Courier")));
  // Face, unlike FindFace, falls back to Arial and keeps the requested style, here italic, so the
  // result is the italic file.
  auto face = Library().Face(QStringLiteral("No Such Font"), false, true);
  EXPECT_EQ(face.get(), Library().Face(QStringLiteral("Arial"), false, true).get());
  EXPECT_TRUE(face->File().endsWith(QStringLiteral("LiberationSans-Italic.ttf"))) << face->File().toStdString();
}

TEST_F(FontsTest, FamiliesListAliasesAndOnlyThePinnedFonts) {
  const QStringList& families = Library().Families();
  for (const char* name : {"Arial", "Courier New", "DejaVu Sans", "Liberation Sans", "Times New Roman",
                           "WenQuanYi Micro Hei", "Arial Unicode MS"})
    EXPECT_TRUE(families.contains(QString::fromLatin1(name))) << name;
  EXPECT_FALSE(families.contains(QStringLiteral("DejaVu Sans Condensed")));
  // A sorted copy is compared with the list, so the library itself must deliver the names in
  // order, ignoring case.
  QStringList sorted = families;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  EXPECT_EQ(families, sorted);
}

TEST_F(FontsTest, StylesPickTheirFacesOrAreMarkedSynthetic) {
  // The two flags are bold, then italic. Liberation Serif has a file for both together, so nothing
  // is left to synthesize.
  auto boldItalic = Library().Face(QStringLiteral("Times New Roman"), true, true);
  EXPECT_TRUE(boldItalic->File().endsWith(QStringLiteral("LiberationSerif-BoldItalic.ttf")));
  EXPECT_FALSE(boldItalic->SyntheticBold || boldItalic->SyntheticItalic);
  // DejaVu core has no oblique faces; WenQuanYi has no bold one.
  auto oblique = Library().Face(QStringLiteral("DejaVu Sans"), false, true);
  EXPECT_TRUE(oblique->File().endsWith(QStringLiteral("DejaVuSans.ttf")));
  EXPECT_TRUE(oblique->SyntheticItalic);
  // The upright face must not carry the mark, although the oblique request above ended at the same
  // upright file. The mark belongs to the requested style, not to the file.
  EXPECT_FALSE(Library().Face(QStringLiteral("DejaVu Sans"), false, false)->SyntheticItalic);
  auto wqy = Library().Face(QStringLiteral("WenQuanYi Micro Hei"), true, false);
  EXPECT_TRUE(wqy->SyntheticBold);
  EXPECT_EQ(wqy->FaceIndex(), 0);
  // The index tells apart the fonts inside one collection file: the proportional family is 0 and
  // the mono family 1.
  EXPECT_EQ(Library().Face(QStringLiteral("WenQuanYi Micro Hei Mono"), false, false)->FaceIndex(), 1);
}

TEST(PixelEmTest, FollowsThePlatformHeightRuleWithHalfPoints) {
  struct TCase {
    int HalfPoints;
    int Ppi;
    int Em;
  };
  // A half point is 1/144 inch, so the em is half points times ppi over 144, rounded to the
  // nearest pixel. 20 at 96 gives 13.33, so 13; 22 at 96 gives 14.67, so 15; 20 at 600 gives
  // 83.33, so 83.
  const TCase cases[] = {{20, 96, 13}, {21, 96, 14},  {22, 96, 15},     {24, 96, 16},
                         {20, 72, 10}, {20, 600, 83}, {2000, 96, 1333}, {0, 96, 0}};
  for (const TCase& c : cases) EXPECT_EQ(PixelEm(c.HalfPoints, c.Ppi), c.Em) << c.HalfPoints << "@" << c.Ppi;
}

TEST_F(FontsTest, MetricsComeFromTheWinValuesUnrounded) {
  auto face = Library().Face(QStringLiteral("Arial"), false, false);
  ASSERT_EQ(face->UnitsPerEm(), 2048);
  // At an em of 16 the ascent is 14.484375 and the descent 3.390625, which add up to a height of
  // 17.875 and an internal leading of 1.875.
  const TFontMetrics m = face->Metrics(16);
  // Liberation Sans: usWinAscent 1854, usWinDescent 434 (Arial's line height).
  EXPECT_DOUBLE_EQ(m.Ascent, 1854 * 16 / 2048.0);
  EXPECT_DOUBLE_EQ(m.Descent, 434 * 16 / 2048.0);
  EXPECT_DOUBLE_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_DOUBLE_EQ(m.InternalLeading, m.Height - 16);
  EXPECT_GT(m.UnderlinePosition, 0);
  EXPECT_GT(m.UnderlineThickness, 0);
  EXPECT_GT(m.StrikeoutPosition, 0);
  EXPECT_GT(m.TypoAscent, 0);
  // The typographic descent is signed and lies below the baseline, while Descent above is a
  // positive distance.
  EXPECT_LT(m.TypoDescent, 0);
  // Twice the em, twice every figure.
  const TFontMetrics m2 = face->Metrics(32);
  // Exact doubling, 17.875 to 35.75, holds only because no figure is rounded to whole pixels.
  EXPECT_DOUBLE_EQ(m2.Height, 2 * m.Height);
  EXPECT_DOUBLE_EQ(m2.AveCharWidth, 2 * m.AveCharWidth);
}

TEST_F(FontsTest, AbcWidthsAddUpToTheAdvance) {
  auto face = Library().Face(QStringLiteral("Arial"), false, false);
  const std::uint32_t a = face->GlyphIndex(U'A');
  // Glyph 0 stands for a missing character, so measuring it would say nothing about "A".
  ASSERT_NE(a, 0u);
  // An em of 2048 equals the units per em, so the widths come out in the font's own units without
  // scaling.
  const TGlyphABC abc = face->GlyphABC(a, 2048);
  EXPECT_DOUBLE_EQ(abc.Advance(), 1366);  // Arial's "A"
  EXPECT_GT(abc.B, 0);
  const TGlyphABC f = face->GlyphABC(face->GlyphIndex(U'f'), 2048);
  EXPECT_LT(f.C, 0);  // the "f" hangs over its right side
  // The width is the plain sum of the advances, 21.34375 here, with no rounding per character.
  EXPECT_DOUBLE_EQ(face->SimpleTextWidth(QStringLiteral("AA"), 16), 2 * 1366 * 16 / 2048.0);
  EXPECT_EQ(face->GlyphIndex(U'\x0627'), 0u);  // no Arabic in Liberation Sans
  EXPECT_FALSE(face->Covers(QStringLiteral("a\u0627")));
  // The right-to-left mark and the tab draw nothing, so a font without glyphs for them still
  // covers the text.
  EXPECT_TRUE(face->Covers(QStringLiteral("a\u200Fb\t")));
  EXPECT_TRUE(Library().Face(QStringLiteral("Tahoma"), false, false)->Covers(QStringLiteral("\u0627")));
}

TEST_F(FontsTest, TablesFileBytesAndOutlines) {
  auto sans = Library().Face(QStringLiteral("Arial"), false, false);
  const QByteArray head = sans->Table("head");
  ASSERT_EQ(head.size(), 54);
  EXPECT_EQ(head.left(4), QByteArray("\x00\x01\x00\x00", 4));
  EXPECT_TRUE(sans->HasGlyfTable());
  EXPECT_FALSE(sans->Table("glyf").isEmpty());
  // Table tags have four characters, so the trailing space belongs to the name. A table the font
  // lacks comes back as empty bytes, not as an error.
  EXPECT_TRUE(sans->Table("CFF ").isEmpty());
  EXPECT_EQ(sans->FileBytes().left(4), QByteArray("\x00\x01\x00\x00", 4));
  EXPECT_EQ(sans->PostScriptName(), QStringLiteral("LiberationSans"));
  auto wqy = Library().Face(QStringLiteral("WenQuanYi Micro Hei"), false, false);
  // The bytes are those of the whole collection file, whose signature differs from that of a
  // single font.
  EXPECT_EQ(wqy->FileBytes().left(4), QByteArray("ttcf"));
  EXPECT_TRUE(Library().IsTrueType(QStringLiteral("Arial")));
}

TEST_F(FontsTest, CharsetsFromTheCodePageBits) {
  auto has = [](const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  const std::vector<int> sans = Library().Face(QStringLiteral("Arial"), false, false)->Charsets();
  for (int c : {0, 161, 162, 177, 186, 204, 238}) EXPECT_TRUE(has(sans, c)) << c;
  EXPECT_FALSE(has(sans, 134));
  // The first entry is left out of the order check; only those after it must ascend.
  EXPECT_TRUE(std::is_sorted(sans.begin() + 1, sans.end()) || sans.size() < 3);
  const std::vector<int> wqy = Library().Face(QStringLiteral("WenQuanYi Micro Hei"), false, false)->Charsets();
  EXPECT_TRUE(has(wqy, 134));
  EXPECT_TRUE(Library().Face(QStringLiteral("Arial"), false, false)->UnicodeRangeBit(0));
  // The family's list adds each set once; an unknown family adds nothing.
  std::vector<int> list{204};
  // The call adds to the caller's list and keeps what is there. 204 stays in front and is not
  // repeated, so the total equals the font's own count.
  Library().GetFontCharsets(QStringLiteral("Arial"), list);
  EXPECT_EQ(list.front(), 204);
  EXPECT_EQ(std::count(list.begin(), list.end(), 204), 1);
  EXPECT_EQ(list.size(), sans.size());
  Library().GetFontCharsets(QStringLiteral("No Such Font"), list);
  EXPECT_EQ(list.size(), sans.size());
}

TEST(FontLibraryTest, ABadConfigurationFileFails) {
  // The constructor itself raises, so no library object exists without a readable configuration.
  EXPECT_THROW(TFontLibrary(QStringLiteral("/nonexistent/fonts.conf")), EFontError);
}

}  // namespace
}  // namespace vlx::fonts
