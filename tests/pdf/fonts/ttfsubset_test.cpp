// TrueType programs: subsets that keep glyph numbers, collection members taken alone, and the
// Unicode character map read with its bounds checked.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pdf/pwpdffont.h"
#include "platform/fonts/fontlibrary.h"
#include "platform/fonts/ttcmap.h"
#include "tests/pdf/fonts/ttf_fixture.h"

namespace vlx::pdf {
namespace {

using namespace vlx::pdf::testing;

// Checks the subsetting and extraction of TrueType programs against two installed fonts, and the
// format 4 character map reader against tables built in memory. The font tests read a file whole,
// pass its bytes through the code under test and read tables back from the result, so the source
// font itself supplies the expected values. MakeCollection and MakeCmap lay out their inputs byte
// by byte, big-endian as the format demands. The tests share nothing but the two paths, so they
// can run in any order.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");

// Overwrites four bytes in place, big-endian. The replacement is as long as what it replaces, so
// offsets already written stay valid; callers therefore append the room first and patch it later.
void PutU32(QByteArray& aData, qsizetype aOffset, std::uint32_t aValue) {
  char b[4];
  qToBigEndian<quint32>(aValue, b);
  aData.replace(aOffset, 4, QByteArray(b, 4));
}

// A collection of the given plain fonts, each member keeping its own copy of its tables.
QByteArray MakeCollection(const std::vector<QByteArray>& aFonts) {
  QByteArray out("ttcf");
  out.append(QByteArray::fromHex("00010000"));
  QByteArray count(4, '\0');
  PutU32(count, 0, std::uint32_t(aFonts.size()));
  out.append(count);
  // One zeroed offset for each member, filled in once its position is known. With two fonts the
  // header takes 12 + 2 * 4 = 20 bytes, so the first member starts at 20.
  out.append(QByteArray(qsizetype(aFonts.size()) * 4, '\0'));
  for (size_t i = 0; i < aFonts.size(); ++i) {
    const QByteArray& font = aFonts[i];
    while (out.size() % 4) out.append('\0');
    const qsizetype base = out.size();
    PutU32(out, 12 + qsizetype(i) * 4, std::uint32_t(base));
    const int tables = U16At(font, 4);
    // A 12-byte header and 16 bytes per table record. Tags, checksums and lengths are copied as
    // they are; only the offset at byte 8 of a record changes.
    QByteArray directory = font.left(12 + tables * 16);
    QByteArray body;
    for (int t = 0; t < tables; ++t) {
      const qsizetype record = 12 + t * 16;
      const QByteArray table = font.mid(U32At(font, record + 8), U32At(font, record + 12));
      // Table offsets in a collection count from the start of the whole file, not of the member.
      // With base 20 and 10 tables the directory takes 172 bytes, so the first table lands at 192.
      // The offset must be taken before the table is appended, as body.size() is where it will
      // begin.
      PutU32(directory, record + 8, std::uint32_t(base + directory.size() + body.size()));
      body.append(table);
      while (body.size() % 4) body.append('\0');
    }
    out.append(directory);
    out.append(body);
  }
  return out;
}

TEST(TrueTypeSubset, DejaVuSansKeepsTenTablesAndGlyphNumbers) {
  const QByteArray font = ReadFile(kDejaVu);
  ASSERT_FALSE(font.isEmpty());
  const QByteArray subset = SubsetTrueType(font, 0, {3, 36}, {U' ', U'A'});
  ASSERT_FALSE(subset.isEmpty());
  EXPECT_LT(subset.size(), font.size() / 10);
  // Offset table: 10 tables, searchRange 128, entrySelector 3, rangeShift 32.
  EXPECT_EQ(U32At(subset, 0), 0x00010000u);
  EXPECT_EQ(U16At(subset, 4), 10);
  // The largest power of two not above 10 is 8: 8 * 16 = 128, log2(8) = 3, and 10 * 16 - 128 = 32.
  EXPECT_EQ(U16At(subset, 6), 128);
  EXPECT_EQ(U16At(subset, 8), 3);
  EXPECT_EQ(U16At(subset, 10), 32);
  for (const QString& tag : SubsetRequiredTables())
    EXPECT_FALSE(FontTable(subset, 0, tag.toLatin1().constData()).isEmpty()) << tag.toStdString();
  // The sfnt format fixes this sum for a whole font: the adjustment field in head is chosen to
  // reach it, so a byte changed after that step shows up here.
  EXPECT_EQ(TrueTypeChecksum(subset), 0xB1B0AFBAu);
  // Glyph 36 keeps its number and its outline; a glyph not asked for is empty. The tables end at
  // the highest glyph kept.
  EXPECT_TRUE(SameGlyph(GlyphData(subset, 36), GlyphData(font, 36)));
  EXPECT_FALSE(GlyphData(subset, 36).isEmpty());
  EXPECT_TRUE(GlyphData(subset, 35).isEmpty());
  EXPECT_EQ(NumGlyphs(subset), 37);
}

TEST(TrueTypeSubset, CompositeGlyphBringsItsComponents) {
  const QByteArray font = ReadFile(kDejaVu);
  auto face = std::make_unique<vlx::fonts::TFontFace>(kDejaVu, 0, QStringLiteral("DejaVu Sans"), false, false);
  const std::uint32_t aacute = face->GlyphIndex(U'\u00C1');
  const QByteArray data = GlyphData(font, int(aacute));
  // A glyph has a 10-byte header, then a composite has two bytes of flags and the component's
  // glyph number at offset 12, so 14 bytes are needed to read it. A contour count of -1 marks the
  // composite.
  ASSERT_GE(data.size(), 14);
  ASSERT_EQ(qint16(U16At(data, 0)), -1) << "Aacute is expected to be composite";
  const std::uint16_t component = U16At(data, 12);
  ASSERT_NE(component, aacute);
  // Only the composite is asked for, so finding its component in the subset shows that the
  // reference was followed.
  const QByteArray subset = SubsetTrueType(font, 0, {aacute}, {});
  EXPECT_TRUE(SameGlyph(GlyphData(subset, int(aacute)), data));
  EXPECT_TRUE(SameGlyph(GlyphData(subset, component), GlyphData(font, component)));
  EXPECT_FALSE(GlyphData(subset, component).isEmpty());
  EXPECT_EQ(TrueTypeChecksum(subset), 0xB1B0AFBAu);
}

TEST(TrueTypeSubset, UnreadableDataGivesNothing) {
  // The last input is a collection header that claims nine members and ends before the first
  // offset. Its length is passed explicitly because the literal holds zero bytes, at which a plain
  // C string would end.
  for (const QByteArray& bytes :
       {QByteArray(), QByteArray("not a font at all"), QByteArray("ttcf\0\1\0\0\0\0\0\x09", 12)}) {
    EXPECT_TRUE(SubsetTrueType(bytes, 0, {1}, {}).isEmpty());
    EXPECT_TRUE(ExtractFontMember(bytes, 0).isEmpty());
  }
  // A directory whose table lies past the end of the data.
  QByteArray font = ReadFile(kDejaVu).left(4096);
  EXPECT_TRUE(ExtractFontMember(font, 0).isEmpty());
  EXPECT_TRUE(FontTable(font, 0, "glyf").isEmpty());
}

// A collection made of two faces: the member asked for comes out alone, also through fontconfig
// and the font object.
TEST(TrueTypeSubset, CollectionMemberByFaceIndex) {
  const QByteArray liberation = ReadFile(kLiberation);
  const QByteArray dejavu = ReadFile(kDejaVu);
  const QByteArray collection = MakeCollection({liberation, dejavu});
  // Members count from 0, so 2 is the first index outside a collection of two.
  EXPECT_EQ(FontDirectoryOffset(collection, 2), -1);

  const QByteArray member = ExtractFontMember(collection, 1);
  ASSERT_FALSE(member.isEmpty());
  EXPECT_FALSE(member.startsWith("ttcf"));
  EXPECT_EQ(FontTable(member, 0, "glyf"), FontTable(dejavu, 0, "glyf"));
  EXPECT_EQ(NumGlyphs(member), NumGlyphs(dejavu));
  EXPECT_EQ(TrueTypeChecksum(member), 0xB1B0AFBAu);

  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("fonts/pair.ttc")));
  // QFile only keeps the path when constructed, so the directory can be made afterwards, but it
  // has to exist before open.
  QDir().mkpath(dir.filePath(QStringLiteral("fonts")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(collection);
  file.close();
  QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                 .arg(dir.filePath(QStringLiteral("fonts")), dir.filePath(QStringLiteral("cache")))
                 .toUtf8());
  conf.close();
  // The configuration lists only the temporary directory, so the face has to come from the pair.
  // Both files are closed first, which writes out their buffered data before they are read.
  vlx::fonts::TFontLibrary library(conf.fileName());
  TFont font;
  font.Name = QStringLiteral("DejaVu Sans");
  TpwPDFFont pdfFont(font, 1, true, true, false, library);
  ASSERT_EQ(pdfFont.Face()->FaceIndex(), 1);
  EXPECT_EQ(pdfFont.EmbeddedBaseFont(), QStringLiteral("DejaVuSans"));
  QByteArray whole;
  pdfFont.GetFontFile2(whole);
  EXPECT_EQ(FontTable(whole, 0, "glyf"), FontTable(dejavu, 0, "glyf"));

  TpwGlyphInfoList glyphs;
  glyphs.Add(new TpwGlyphInfo(36, {}, 0, font.Name));
  // The subset is built from the glyphs recorded here, so this call must come before
  // GetFontFile2Subset. Glyph 36 is the highest one used, hence 37 glyphs at the end.
  pdfFont.AddUsedGlyphs(QStringLiteral("A"), glyphs);
  QByteArray subset;
  pdfFont.GetFontFile2Subset(subset);
  ASSERT_FALSE(subset.isEmpty());
  EXPECT_LT(subset.size(), whole.size());
  EXPECT_EQ(TrueTypeChecksum(subset), 0xB1B0AFBAu);
  EXPECT_TRUE(SameGlyph(GlyphData(subset, 36), GlyphData(dejavu, 36)));
  EXPECT_EQ(NumGlyphs(subset), 37);
}

// A format 4 subtable of three segments: a delta range, a range through the glyph array (one of
// its entries 0) and the final 0xFFFF segment.
QByteArray MakeCmap(int aLengthAdjust = 0, std::uint16_t aRangeOffset = 4) {
  const auto u16 = [](QByteArray& d, int v) {
    d.append(char((v >> 8) & 0xFF));
    d.append(char(v & 0xFF));
  };
  QByteArray sub;
  const int segCount = 3;
  // 16 fixed bytes, counting the pad word between the end and start codes, four 2-byte values for
  // each of three segments, and two glyph entries: 16 + 24 + 4 = 44. The adjustment below changes
  // the declared length only, not the bytes present.
  const int length = 16 + 8 * segCount + 2 * 2;
  u16(sub, 4);
  u16(sub, length + aLengthAdjust);
  u16(sub, 0);
  u16(sub, segCount * 2);
  u16(sub, 4);
  u16(sub, 1);
  u16(sub, 2);
  for (int end : {0x42, 0x61, 0xFFFF}) u16(sub, end);
  u16(sub, 0);
  for (int start : {0x41, 0x60, 0xFFFF}) u16(sub, start);
  // Deltas are added modulo 65536: 0x41 - 0x41 + 10 gives glyph 10 and 0x42 gives 11. In the last
  // segment 0xFFFF + 1 wraps to glyph 0.
  for (int delta : {-0x41 + 10, 0, 1}) u16(sub, delta & 0xFFFF);
  // A range offset counts from its own position. The middle entry has one more entry after it, so
  // 4 bytes lead to the first glyph: 0x60 reads 0 and 0x61 reads 7.
  for (int range : {0, int(aRangeOffset), 0}) u16(sub, range);
  for (int glyph : {0, 7}) u16(sub, glyph);
  QByteArray cmap;
  u16(cmap, 0);
  u16(cmap, 1);
  u16(cmap, 3);
  u16(cmap, 1);
  u16(cmap, 0);
  u16(cmap, 12);
  return cmap + sub;
}

TEST(CmapFormat4, SegmentsDeltasAndGlyphArray) {
  const std::vector<vlx::fonts::TCmapEntry> entries =
      vlx::fonts::ReadCmapFormat4(MakeCmap(), vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol);
  // The code mapped to glyph 0 through the array is still listed, while the final 0xFFFF segment
  // adds no entry.
  ASSERT_EQ(entries.size(), 4u);
  const std::pair<int, int> expected[] = {{0x41, 10}, {0x42, 11}, {0x60, 0}, {0x61, 7}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].Code, expected[i].first);
    EXPECT_EQ(entries[i].Glyph, expected[i].second);
  }
  EXPECT_FALSE(vlx::fonts::CmapIsSymbol(MakeCmap()));
}

TEST(CmapFormat4, DamagedTablesAreBounded) {
  // A length past the table, a cut table and a range offset far outside the glyph array.
  EXPECT_TRUE(vlx::fonts::ReadCmapFormat4(MakeCmap(200), vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol).empty());
  EXPECT_TRUE(
      vlx::fonts::ReadCmapFormat4(MakeCmap().left(30), vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol).empty());
  // Only the middle segment goes through the glyph array, so its two codes stay in the list with
  // glyph 0 and the delta range is unaffected.
  const auto far = vlx::fonts::ReadCmapFormat4(MakeCmap(0, 60000), vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol);
  ASSERT_EQ(far.size(), 4u);
  EXPECT_EQ(far[2].Glyph, 0);
  EXPECT_EQ(far[3].Glyph, 0);
  EXPECT_TRUE(vlx::fonts::ReadCmapFormat4(QByteArray(), vlx::fonts::TCmapChoice::cmFirstUnicodeOrSymbol).empty());
}

}  // namespace
}  // namespace vlx::pdf
