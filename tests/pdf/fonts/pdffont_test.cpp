// Font objects: names, metrics at 1000 units, collected glyphs, the dictionary texts and the
// ToUnicode map.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "pdf/pwpdffont.h"
#include "platform/fonts/fontface.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::pdf {
namespace {

// Builds the font request that the tests hand to TpwPDFFont. The default size of 10 matters in the
// equality test, where a request left at the default has to match a font made at size 10.
TFont MakeFont(const QString& aName, bool aBold = false, bool aItalic = false, double aSize = 10) {
  TFont font;
  font.Name = aName;
  font.Bold = aBold;
  font.Italic = aItalic;
  font.Size = aSize;
  return font;
}

class PdfFontTest : public ::testing::Test {
 protected:
  // A reference to the set PinnedFonts() hands out, not a copy. Tests also ask this library for
  // faces directly, so the glyph numbers they expect come from the same library as the fonts under
  // test.
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();

  std::unique_ptr<TpwPDFFont> Make(const TFont& aFont, bool aSubset = false) {
    // The third argument true makes a composite font, written as Type0 with a CID font below it.
    // The simple font in EqualityAndUsedCharacters passes false there and is therefore built by
    // hand.
    return std::make_unique<TpwPDFFont>(aFont, 7, true, aSubset, true, *Fonts.Library);
  }
  // Adds glyphs, glyph k standing for character k of aText.
  static void Use(TpwPDFFont& aFont, const QString& aText, const std::vector<std::uint16_t>& aGlyphs,
                  const TpwWordArray& aLogClust = {}, bool aRightToLeft = false) {
    // aLogClust holds, for each character of aText, the index in aGlyphs of the glyph that carries
    // it. Left empty, glyph k simply belongs to character k. Repeated calls on one font add to
    // what it has already collected.
    TpwGlyphInfoList list;
    for (std::uint16_t g : aGlyphs) list.Add(new TpwGlyphInfo(g, {}, 0, aFont.Font().Name));
    aFont.AddUsedGlyphs(aText, list, aLogClust, aRightToLeft);
  }
  static QString CMap(TpwPDFFont& aFont) {
    QByteArray bytes;
    aFont.GetCMap(bytes);
    return QString::fromLatin1(bytes);
  }
};

TEST_F(PdfFontTest, BaseNames) {
  struct TCase {
    TFont Font;
    bool Subset;
    const char* Requested;
    const char* Written;
  };
  // Spaces are dropped from the name, and the styles follow one comma without a space between
  // them. Symbol keeps its bare name even when bold is asked for.
  const TCase cases[] = {
      {MakeFont(QStringLiteral("Arial"), true), false, "Arial,Bold", "Arial,Bold"},
      {MakeFont(QStringLiteral("Symbol"), true), false, "Symbol", "Symbol"},
      {MakeFont(QStringLiteral("Times New Roman"), true, true), false, "TimesNewRoman,BoldItalic",
       "TimesNewRoman,BoldItalic"},
      // Embedded: the face it really is.
      {MakeFont(QStringLiteral("Arial"), true), true, "Arial,Bold", "LiberationSans,Bold"},
      {MakeFont(QStringLiteral("Courier New"), false, true), true, "CourierNew,Italic", "LiberationMono,Italic"},
  };
  for (const TCase& c : cases) {
    auto font = Make(c.Font, c.Subset);
    EXPECT_EQ(font->RequestedBaseFont(), QLatin1String(c.Requested));
    // The written name has no subset tag here, even for subset fonts; the tag is put in front only
    // in the dictionary text.
    EXPECT_EQ(font->BaseFont(), QLatin1String(c.Written));
  }
  // A font embedded whole is named after its face too.
  auto whole = Make(MakeFont(QStringLiteral("Arial"), true));
  // Until this call the same request is written as Arial,Bold, as in the first case above.
  // Embedding alone switches the name to the real face.
  whole->SetEmbedded(true);
  EXPECT_EQ(whole->BaseFont(), QStringLiteral("LiberationSans,Bold"));
}

TEST_F(PdfFontTest, MetricsFromTheFaceTables) {
  auto arial = Make(MakeFont(QStringLiteral("Arial")));
  const TpwPDFFontInfo& i = arial->FontInfo();
  // Liberation Sans: 2048 units, win ascent 1854 and descent 434, average width 1187.
  EXPECT_DOUBLE_EQ(i.FfiAscent, 1854 * 1000.0 / 2048);
  EXPECT_DOUBLE_EQ(i.FfiDescent, -434 * 1000.0 / 2048);
  EXPECT_EQ(i.FfiAvgWidth, 580);  // 579.6, rounded once (not 576 from an integer division first)
  EXPECT_EQ(i.FfiFontWeight, 400);
  EXPECT_FALSE(i.FfiIsFixedPitch);
  EXPECT_EQ(i.FfiFlags, 32);
  // The box is rounded to whole units, while ascent and descent keep their fractions: 905.27
  // becomes 905 and -211.91 becomes -212.
  EXPECT_EQ(i.FfiFontBBox.Top, 905);
  EXPECT_EQ(i.FfiFontBBox.Bottom, -212);
  // Width takes a code page 1252 byte, not a Unicode value. The tolerance of half a unit accepts a
  // width whether or not it was rounded.
  EXPECT_NEAR(i.Width('A'), 667, 0.5);
  EXPECT_NEAR(i.Width(0x80), 556, 0.5);  // the euro sign of code page 1252
  EXPECT_EQ(i.FfiType, TpwFontType::ftTrueType);

  struct TFlags {
    TFont Font;
    int Flags;
  };
  // The flags are sums of PDF descriptor bits: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64 italic.
  // Courier New gives 32 + 2 + 1 = 35. Bold adds nothing, so bold italic Arial is 32 + 64 = 96.
  const TFlags flags[] = {
      {MakeFont(QStringLiteral("Times New Roman"), false, true), 98},  // 33 - 1 + 2 + 64
      {MakeFont(QStringLiteral("Times New Roman")), 34},
      {MakeFont(QStringLiteral("Courier New")), 35},  // fixed pitch, modern family (0x30 holds 0x10)
      {MakeFont(QStringLiteral("Arial"), true, true), 96},
  };
  for (const TFlags& f : flags) EXPECT_EQ(Make(f.Font)->FontInfo().FfiFlags, f.Flags) << f.Font.Name.toStdString();

  auto bold = Make(MakeFont(QStringLiteral("Arial"), true));
  EXPECT_EQ(bold->FontInfo().FfiFontWeight, 700);
  auto serifItalic = Make(MakeFont(QStringLiteral("Times New Roman"), false, true, 12));
  // PDF measures the angle counterclockwise from the vertical, so a face leaning right has a
  // negative one. The underscore position is negative because it lies below the baseline.
  EXPECT_LT(serifItalic->FontInfo().FfiItalicAngle, 0);
  EXPECT_GT(serifItalic->FontInfo().FfiUnderscoreSize, 0);
  EXPECT_LT(serifItalic->FontInfo().FfiUnderscorePosition, 0);
}

TEST_F(PdfFontTest, DictionaryTexts) {
  auto font = Make(MakeFont(QStringLiteral("Arial"), true));
  Use(*font, QStringLiteral("AB"), {36, 37});
  Use(*font, QStringLiteral("A"), {36});  // the same glyph again: one entry
  EXPECT_EQ(font->CIDs().size(), 2u);
  // /F3 comes from the number passed here, not from the 7 given to the constructor. The object
  // references go into the text as they are.
  EXPECT_EQ(font->GetType0FontDictionary(3, QStringLiteral("9 0 R"), QStringLiteral("10 0 R")),
            QStringLiteral("/Type/Font/Subtype/Type0/Name/F3/BaseFont/Arial,Bold/Encoding/Identity-H"
                           "/ToUnicode 9 0 R/DescendantFonts [10 0 R]\r\n"));
  // /W lists each collected glyph with its own width in brackets, so a glyph collected twice would
  // show up here as a repeated entry.
  EXPECT_EQ(
      font->GetCIDFontDictionary(QStringLiteral("11 0 R"), QStringLiteral("(Adobe)"), QStringLiteral("(Identity)")),
      QStringLiteral("/Type/Font/Subtype/CIDFontType2/BaseFont/Arial,Bold/FontDescriptor 11 0 R"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                     "/W [36[722]37[722]]/DW %1/CIDToGIDMap/Identity")
          .arg(font->FontInfo().FfiMaxWidth));
  const QString descriptor = font->GetFontDescriptor(QString());
  EXPECT_TRUE(
      descriptor.startsWith(QStringLiteral("/Type/FontDescriptor/FontName/Arial,Bold/Flags 32/FontBBox [-250 -212 ")))
      << descriptor.toStdString();
  // Dividing by 2048 gives a finite decimal, 1854000 / 2048 = 905.2734375, so the text can be
  // compared digit by digit.
  EXPECT_TRUE(descriptor.contains(QStringLiteral("/Ascent 905.2734375/Descent -211.9140625/CapHeight 905.2734375")));
  EXPECT_TRUE(descriptor.endsWith(QStringLiteral("/StemV 78/ItalicAngle 0/FontWeight 700\r\n")));
  // An empty reference leaves /FontFile2 out, and a given one puts it at the very end.
  EXPECT_FALSE(descriptor.contains(QStringLiteral("FontFile2")));
  EXPECT_TRUE(font->GetFontDescriptor(QStringLiteral("12 0 R")).endsWith(QStringLiteral("/FontFile2 12 0 R\r\n")));
  font->SetIsIdentityH(false);
  // The same font gave Identity-H above, so the dictionary text has to follow the current setting
  // rather than an earlier result.
  EXPECT_TRUE(font->GetType0FontDictionary(3, QString(), QString()).contains(QStringLiteral("/Encoding/Identity-V")));

  // Fixed pitch: no /W, the first glyph's width as /DW.
  auto mono = Make(MakeFont(QStringLiteral("Courier New")));
  Use(*mono, QStringLiteral("A"), {36});
  EXPECT_EQ(
      mono->GetCIDFontDictionary(QStringLiteral("1 0 R"), QStringLiteral("(Adobe)"), QStringLiteral("(Identity)")),
      QStringLiteral("/Type/Font/Subtype/CIDFontType2/BaseFont/CourierNew/FontDescriptor 1 0 R"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/DW 600/CIDToGIDMap/Identity"));
  EXPECT_EQ(mono->FontInfo().FfiMaxWidth, 600);
  auto emptyMono = Make(MakeFont(QStringLiteral("Courier New")));
  // With no glyph collected there is no first width to take, yet /DW must still be 600. The slash
  // after it makes sure the number ends there.
  EXPECT_TRUE(emptyMono->GetCIDFontDictionary(QString(), QString(), QString()).contains(QStringLiteral("/DW 600/")));
}

TEST_F(PdfFontTest, SubsetTagsAreSixLettersOfBaseNameAndGlyphs) {
  const QRegularExpression sixLetters(QStringLiteral("^[A-Z]{6}$"));
  auto a = Make(MakeFont(QStringLiteral("Arial")), true);
  // Glyphs are collected before any tag is read, because the tag depends on them. Font b differs
  // from a by its glyph, c by its style, and again by nothing.
  Use(*a, QStringLiteral("A"), {36});
  auto b = Make(MakeFont(QStringLiteral("Arial")), true);
  Use(*b, QStringLiteral("B"), {37});
  auto c = Make(MakeFont(QStringLiteral("Arial"), true), true);
  Use(*c, QStringLiteral("A"), {36});
  auto again = Make(MakeFont(QStringLiteral("Arial")), true);
  Use(*again, QStringLiteral("A"), {36});
  EXPECT_TRUE(sixLetters.match(a->SubsetTag()).hasMatch());
  EXPECT_NE(a->SubsetTag(), b->SubsetTag());
  EXPECT_NE(a->SubsetTag(), c->SubsetTag());
  EXPECT_EQ(a->SubsetTag(), again->SubsetTag());
  EXPECT_TRUE(a->GetType0FontDictionary(1, QString(), QString())
                  .contains(QStringLiteral("/BaseFont/") + a->SubsetTag() + QStringLiteral("+LiberationSans/")));
  // A document keeps its tags apart.
  QSet<QString> taken;
  // Both fonts arrive with equal tags. The shared set remembers the tags given out, so the second
  // call finds the first font's tag taken and must choose another.
  a->MakeSubsetTagUnique(taken);
  again->MakeSubsetTagUnique(taken);
  EXPECT_NE(a->SubsetTag(), again->SubsetTag());
  EXPECT_TRUE(sixLetters.match(again->SubsetTag()).hasMatch());
  EXPECT_EQ(taken.size(), 2);
}

TEST_F(PdfFontTest, ToUnicodeMap) {
  auto font = Make(MakeFont(QStringLiteral("Arial")));
  Use(*font, QStringLiteral("A\u0100"), {0x24, 0x100});
  const QString cmap = CMap(*font);
  EXPECT_TRUE(cmap.startsWith(QStringLiteral("/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\n")));
  // The code space runs from the lowest to the highest glyph used, here 0024 to 0100.
  EXPECT_TRUE(cmap.contains(QStringLiteral("1 begincodespacerange\r\n<0024><0100>\r\nendcodespacerange\r\n")));
  EXPECT_TRUE(
      cmap.contains(QStringLiteral("2 beginbfrange\r\n<0024><0024><0041>\r\n<0100><0100><0100>\r\nendbfrange\r\n")));
  EXPECT_TRUE(cmap.endsWith(QStringLiteral("endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend end")));
  EXPECT_EQ(font->LastCMap(), cmap);

  // 150 mappings: blocks of 100 and 50.
  auto many = Make(MakeFont(QStringLiteral("Arial")));
  QString text;
  std::vector<std::uint16_t> glyphs;
  for (int i = 0; i < 150; ++i) {
    text += QChar(0x4E00 + i);
    glyphs.push_back(std::uint16_t(10 + i));
  }
  Use(*many, text, glyphs);
  const QString big = CMap(*many);
  EXPECT_EQ(big.count(QStringLiteral("beginbfrange")), 2);
  EXPECT_TRUE(big.contains(QStringLiteral("100 beginbfrange\r\n")));
  EXPECT_TRUE(big.contains(QStringLiteral("50 beginbfrange\r\n")));
  // The code space line holds one "><" and each mapping of the form <g><g><text> holds two, which
  // makes 301 and proves that no mapping was lost between the blocks.
  EXPECT_EQ(big.count(QStringLiteral("><")), 1 + 2 * 150);

  // A ligature: one glyph for two characters maps to both. A mark cluster: the second glyph of
  // the cluster has no text of its own.
  auto lig = Make(MakeFont(QStringLiteral("Arial")));
  // Both characters point to glyph 0, so f and i are joined in one entry as 0066 followed by 0069.
  Use(*lig, QStringLiteral("fi"), {0x1F0}, {0, 0});
  Use(*lig, QStringLiteral("e\u0301"), {0x48, 0x2A0}, {0, 0});
  const QString ligMap = CMap(*lig);
  EXPECT_TRUE(ligMap.contains(QStringLiteral("<01F0><01F0><00660069>\r\n")));
  EXPECT_TRUE(ligMap.contains(QStringLiteral("<0048><0048><00650301>\r\n")));
  EXPECT_FALSE(ligMap.contains(QStringLiteral("<02A0><02A0>")));
  // Three glyphs were added over two calls, but only two carry text and are counted.
  EXPECT_TRUE(ligMap.contains(QStringLiteral("2 beginbfrange")));

  // Right to left, glyphs in visual order: lam-alef (one glyph) and a beh with a fatha (the mark's
  // glyph first) map their characters reversed, as a reader turning the line back expects.
  auto arabic = Make(MakeFont(QStringLiteral("DejaVu Sans")));
  // Lam and alef point to glyph 1 (0610), beh and fatha to glyph 0 (0500). No character points to
  // glyph 2 (0611), so it gets no entry.
  Use(*arabic, QStringLiteral("\u0644\u0627\u0628\u064E"), {0x500, 0x610, 0x611}, {1, 1, 0, 0}, true);
  const QString arabicMap = CMap(*arabic);
  EXPECT_TRUE(arabicMap.contains(QStringLiteral("<0610><0610><06270644>\r\n"))) << arabicMap.toStdString();
  EXPECT_TRUE(arabicMap.contains(QStringLiteral("<0500><0500><064E0628>\r\n"))) << arabicMap.toStdString();
  EXPECT_FALSE(arabicMap.contains(QStringLiteral("<0611><0611>")));

  // A font without glyphs writes no map at all, not even the header.
  QByteArray none;
  Make(MakeFont(QStringLiteral("Arial")))->GetCMap(none);
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(PdfFontTest, EqualityAndUsedCharacters) {
  auto courier = Make(MakeFont(QStringLiteral("Courier New"), false, false, 10));
  const TFont twelve = MakeFont(QStringLiteral("Courier New"), false, false, 12);
  // Size is ignored unless the third argument is true. Name, compared with case, and bold always
  // count.
  EXPECT_TRUE(courier->IsEqual(twelve));
  EXPECT_FALSE(courier->IsEqual(twelve, TpwFontEncoding::feCID, true));
  EXPECT_TRUE(courier->IsEqual(MakeFont(QStringLiteral("Courier New")), TpwFontEncoding::feCID, true));
  EXPECT_FALSE(courier->IsEqual(MakeFont(QStringLiteral("courier new"))));
  EXPECT_FALSE(courier->IsEqual(MakeFont(QStringLiteral("Courier New"), true)));

  // A simple subset font knows its whole character map and keeps the glyphs of used characters.
  TpwPDFFont simple(MakeFont(QStringLiteral("Arial")), 1, false, true, true, *Fonts.Library);
  EXPECT_GT(simple.CIDs().size(), 200u);
  // The repeated A is kept once, and the space is left out of both the glyphs and the character
  // codes.
  simple.AddUsedCharacters(QStringLiteral("A A"));
  const auto face = Fonts.Library->Face(QStringLiteral("Arial"), false, false);
  EXPECT_EQ(simple.UsedGlyphs(), std::set<std::uint16_t>{std::uint16_t(face->GlyphIndex(U'A'))});
  EXPECT_EQ(simple.IncludedCharCodes(), std::vector<char32_t>{U'A'});
  QByteArray whole;
  QByteArray subset;
  simple.GetFontFile2(whole);
  simple.GetFontFile2Subset(subset);
  // Checked first, because an empty subset would also pass the size comparison below.
  EXPECT_FALSE(subset.isEmpty());
  EXPECT_LT(subset.size(), whole.size() / 4);
}

TEST_F(PdfFontTest, GlyphIndexTextThroughTheGlyphTable) {
  auto font = Make(MakeFont(QStringLiteral("Arial")));
  font->CreateTTFGlyphs();
  EXPECT_GT(font->GlyphTableCount(), 200);
  const auto face = Fonts.Library->Face(QStringLiteral("Arial"), false, false);
  // Each 16-bit unit of this string is a glyph index, not a character.
  QString glyphs;
  glyphs += QChar(char16_t(face->GlyphIndex(U'H')));
  glyphs += QChar(char16_t(face->GlyphIndex(U'i')));
  glyphs += QChar(char16_t(60000));  // not in the map
  // An unknown glyph becomes a null character instead of being dropped, so the text keeps one
  // character per glyph.
  EXPECT_EQ(font->GlyphIndicesToText(glyphs), QStringLiteral("Hi") + QChar(0));
}

TEST(PdfFontCharset, SystemCodePageIsWesternEurope) { EXPECT_EQ(CharsetOfSystemCodePage(), 0); }

}  // namespace
}  // namespace vlx::pdf
