/*
 * Opens one face from a file held in memory and answers questions about its metrics, glyphs and
 * raw tables. The constructor does the loading: FreeType and HarfBuzz both read the same FBytes
 * buffer, and the vertical metrics are gathered once into TOs2. The queries then scale those
 * design units by aEm / FUnitsPerEm, so one face serves every size. Glyph numbers and widths are
 * fetched through FreeType on first use and kept in two mutable caches, which the const methods
 * fill.
 */
#include "platform/fonts/fontface.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-ot.h>
#include <hb.h>

namespace vlx::fonts {

namespace {

// If the initialiser throws, the static stays unset and the next call tries again.
FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw EFontError(QStringLiteral("FreeType could not be initialised"));
    return lib;
  }();
  return library;
}

std::uint64_t NextFaceSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

FT_Face AsFace(void* aFace) { return static_cast<FT_Face>(aFace); }

}  // namespace

// Tabs and line feeds fall under the first test, so SimpleTextWidth gives them no width.
bool IsInvisibleCodePoint(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || c == 0x00AD;
}

int PixelEm(int aSizeHalfPoints, int aPixelsPerInch) {
  // MulDiv: rounded half away from zero.
  const std::int64_t n = std::int64_t(aSizeHalfPoints) * aPixelsPerInch;
  // Half the divisor is added to the magnitude because integer division truncates: 21 half points
  // at 72 ppi give 1512, then 1584 / 144 = 11 for an exact 10.5. The sign is put back afterwards.
  const std::int64_t q = (std::llabs(n) + 72) / 144;
  return int(n < 0 ? -q : q);
}

// Raw values in design units. Present tells whether UnicodeRange and CodePageRange came from the
// font; the other fields get substitutes when there is no OS/2 table.
struct TFontFace::TOs2 {
  bool Present = false;
  int WinAscent = 0;
  int WinDescent = 0;
  int TypoAscender = 0;
  int TypoDescender = 0;
  int TypoLineGap = 0;
  int AvgCharWidth = 0;
  int StrikeoutSize = 0;
  int StrikeoutPosition = 0;
  std::uint32_t UnicodeRange[4] = {0, 0, 0, 0};
  std::uint32_t CodePageRange[2] = {0, 0};
  int HheaAscender = 0;
  int HheaDescender = 0;
  int HheaLineGap = 0;
  int MaxAdvance = 0;
  int UnderlinePosition = 0;
  int UnderlineThickness = 0;
};

TFontFace::TFontFace(const QString& aFile, int aFaceIndex, const QString& aFamily, bool aBold, bool aItalic)
    : FSerial(NextFaceSerial()),
      FFile(aFile),
      FFaceIndex(aFaceIndex),
      FFamily(aFamily),
      FBold(aBold),
      FItalic(aItalic),
      FOs2(new TOs2) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly)) throw EFontError(QStringLiteral("Cannot read the font file \"%1\"").arg(aFile));
  FBytes = file.readAll();
  FT_Face face = nullptr;
  // FreeType does not copy the buffer, so FBytes must stay unchanged for as long as the face is
  // open.
  if (FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(FBytes.constData()), FT_Long(FBytes.size()),
                         aFaceIndex, &face) != 0)
    throw EFontError(QStringLiteral("The font file \"%1\" is not a font FreeType reads").arg(aFile));
  FFtFace = face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // The fallback keeps every later division by FUnitsPerEm away from zero.
  FUnitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;

  TOs2& m = *FOs2;
  m.HheaAscender = face->ascender;
  m.HheaDescender = face->descender;
  // FreeType's height spans ascender to descender plus the gap: 900, -200 and a height of 1150
  // leave a gap of 50. The hhea table, when there is one, replaces these values below.
  m.HheaLineGap = face->height - (face->ascender - face->descender);
  m.MaxAdvance = face->max_advance_width;
  m.UnderlinePosition = face->underline_position;
  m.UnderlineThickness = face->underline_thickness;
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    m.HheaAscender = hhea->Ascender;
    m.HheaDescender = hhea->Descender;
    m.HheaLineGap = hhea->Line_Gap;
    m.MaxAdvance = hhea->advance_Width_Max;
  }
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    m.Present = true;
    m.WinAscent = os2->usWinAscent;
    m.WinDescent = os2->usWinDescent;
    m.TypoAscender = os2->sTypoAscender;
    m.TypoDescender = os2->sTypoDescender;
    m.TypoLineGap = os2->sTypoLineGap;
    m.AvgCharWidth = os2->xAvgCharWidth;
    m.StrikeoutSize = os2->yStrikeoutSize;
    m.StrikeoutPosition = os2->yStrikeoutPosition;
    m.UnicodeRange[0] = std::uint32_t(os2->ulUnicodeRange1);
    m.UnicodeRange[1] = std::uint32_t(os2->ulUnicodeRange2);
    m.UnicodeRange[2] = std::uint32_t(os2->ulUnicodeRange3);
    m.UnicodeRange[3] = std::uint32_t(os2->ulUnicodeRange4);
    m.CodePageRange[0] = std::uint32_t(os2->ulCodePageRange1);
    m.CodePageRange[1] = std::uint32_t(os2->ulCodePageRange2);
  } else {
    m.WinAscent = m.HheaAscender;
    // The hhea descender is negative below the base line while the win descent is positive, so
    // -200 becomes 200.
    m.WinDescent = -m.HheaDescender;
    m.TypoAscender = m.HheaAscender;
    m.TypoDescender = m.HheaDescender;
    m.StrikeoutSize = m.UnderlineThickness;
    m.StrikeoutPosition = FUnitsPerEm / 4;
  }

  // The blob refers to FBytes without copying it. Each destroy call below drops only the local
  // reference, since the face keeps the blob and the font keeps the face.
  hb_blob_t* blob =
      hb_blob_create(FBytes.constData(), unsigned(FBytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, unsigned(aFaceIndex));
  hb_blob_destroy(blob);
  FHbFont = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_font_set_scale(FHbFont, FUnitsPerEm, FUnitsPerEm);
  hb_ot_font_set_funcs(FHbFont);
}

// The members go after this body has run, so FBytes is still there while both libraries close
// their faces.
TFontFace::~TFontFace() {
  if (FHbFont) hb_font_destroy(FHbFont);
  if (FFtFace) FT_Done_Face(AsFace(FFtFace));
}

QString TFontFace::PostScriptName() const {
  const char* name = FT_Get_Postscript_Name(AsFace(FFtFace));
  return name ? QString::fromLatin1(name) : QString();
}

TFontMetrics TFontFace::Metrics(double aEm) const {
  const TOs2& m = *FOs2;
  const double s = aEm / FUnitsPerEm;
  TFontMetrics r;
  r.Em = aEm;
  r.Ascent = m.WinAscent * s;
  r.Descent = m.WinDescent * s;
  r.Height = r.Ascent + r.Descent;
  r.InternalLeading = std::max(0.0, r.Height - aEm);
  const int winSpan = m.WinAscent + m.WinDescent;
  const int hheaSpan = m.HheaAscender - m.HheaDescender;
  // The hhea gap shrinks by whatever the win span already adds over the hhea span: a gap of 100
  // with spans of 2200 and 2150 leaves 50 units, and never less than 0.
  r.ExternalLeading = std::max(0, m.HheaLineGap - (winSpan - hheaSpan)) * s;
  r.TypoAscent = m.TypoAscender * s;
  r.TypoDescent = m.TypoDescender * s;
  r.TypoLineGap = m.TypoLineGap * s;
  r.AveCharWidth = m.AvgCharWidth * s;
  r.MaxCharWidth = m.MaxAdvance * s;
  // The font measures this upwards from the base line, the result downwards.
  r.UnderlinePosition = -m.UnderlinePosition * s;
  r.UnderlineThickness = m.UnderlineThickness * s;
  r.StrikeoutPosition = m.StrikeoutPosition * s;
  r.StrikeoutSize = m.StrikeoutSize * s;
  return r;
}

// A missing glyph is cached as 0 too, so it is looked up only once.
std::uint32_t TFontFace::GlyphIndex(char32_t aCodePoint) const {
  auto it = FCmapCache.find(aCodePoint);
  if (it != FCmapCache.end()) return it->second;
  const std::uint32_t glyph = FT_Get_Char_Index(AsFace(FFtFace), FT_ULong(aCodePoint));
  FCmapCache.emplace(aCodePoint, glyph);
  return glyph;
}

bool TFontFace::Covers(const QString& aText) const {
  for (char32_t c : aText.toUcs4())
    if (!IsInvisibleCodePoint(c) && !HasCodePoint(c)) return false;
  return true;
}

int TFontFace::GlyphCount() const { return int(AsFace(FFtFace)->num_glyphs); }

double TFontFace::GlyphAdvanceUnits(std::uint32_t aGlyph) const {
  // An em of FUnitsPerEm makes the scale 1, which leaves design units.
  const TGlyphABC abc = GlyphABC(aGlyph, FUnitsPerEm);
  return abc.Advance();
}

// The cache holds unscaled integers, so one entry per glyph serves all sizes.
TGlyphABC TFontFace::GlyphABC(std::uint32_t aGlyph, double aEm) const {
  auto it = FAbcCache.find(aGlyph);
  if (it == FAbcCache.end()) {
    std::array<int, 3> units{0, 0, 0};
    FT_Face face = AsFace(FFtFace);
    // A glyph number out of range or a failed load leaves three zeros, and these are cached as
    // well.
    if (aGlyph < std::uint32_t(face->num_glyphs) &&
        FT_Load_Glyph(face, aGlyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Glyph_Metrics& gm = face->glyph->metrics;
      units[0] = int(gm.horiBearingX);
      units[1] = int(gm.width);
      // C is what remains of the advance, and is negative when the ink overhangs: an advance of
      // 1000 with bearing 100 and width 950 gives -50.
      units[2] = int(gm.horiAdvance - gm.horiBearingX - gm.width);
    }
    it = FAbcCache.emplace(aGlyph, units).first;
  }
  const double s = aEm / FUnitsPerEm;
  return {it->second[0] * s, it->second[1] * s, it->second[2] * s};
}

double TFontFace::SimpleTextWidth(const QString& aText, double aEm) const {
  double units = 0;
  for (char32_t c : aText.toUcs4()) {
    if (IsInvisibleCodePoint(c)) continue;
    // A code point the face lacks counts with the advance of glyph 0.
    units += GlyphAdvanceUnits(GlyphIndex(c));
  }
  return units * aEm / FUnitsPerEm;
}

QByteArray TFontFace::Table(const char aTag[4]) const {
  const FT_ULong tag = FT_MAKE_TAG(aTag[0], aTag[1], aTag[2], aTag[3]);
  FT_ULong length = 0;
  // With a null buffer FreeType only reports the table's length; the second call then fills an
  // array of that size.
  if (FT_Load_Sfnt_Table(AsFace(FFtFace), tag, 0, nullptr, &length) != 0 || length == 0) return {};
  QByteArray bytes(qsizetype(length), Qt::Uninitialized);
  if (FT_Load_Sfnt_Table(AsFace(FFtFace), tag, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) != 0) return {};
  return bytes;
}

bool TFontFace::HasGlyfTable() const {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(AsFace(FFtFace), TTAG_glyf, 0, nullptr, &length) == 0 && length > 0;
}

bool TFontFace::UnicodeRangeBit(int aBit) const {
  if (aBit < 0 || aBit >= 128) return false;
  if (!FOs2->Present) return aBit == 0 && HasCodePoint(U'A');
  // Each word holds 32 bits, so bit 35 is bit 3 of word 1.
  return (FOs2->UnicodeRange[aBit / 32] >> (aBit % 32)) & 1u;
}

std::vector<int> TFontFace::Charsets() const {
  // Code page bit -> character set; the order is the one of the values.
  struct TBit {
    int Word;
    int Bit;
    int Charset;
  };
  // Word picks the element of CodePageRange. The rows ascend by Charset, which is what puts the
  // result in order without sorting.
  static const TBit kBits[] = {{0, 0, 0},    {0, 31, 2},   {0, 29, 77}, {0, 17, 128}, {0, 19, 129}, {0, 21, 130},
                               {0, 18, 134}, {0, 20, 136}, {0, 3, 161}, {0, 4, 162},  {0, 8, 163},  {0, 5, 177},
                               {0, 6, 178},  {0, 7, 186},  {0, 2, 204}, {0, 16, 222}, {0, 1, 238},  {1, 31, 255}};
  std::vector<int> result;
  // With no code page information the glyph for A decides between the two values.
  if (!FOs2->Present || (FOs2->CodePageRange[0] == 0 && FOs2->CodePageRange[1] == 0)) {
    result.push_back(HasCodePoint(U'A') ? 0 : 2);
    return result;
  }
  for (const TBit& b : kBits)
    if ((FOs2->CodePageRange[b.Word] >> b.Bit) & 1u) result.push_back(b.Charset);
  return result;
}

}  // namespace vlx::fonts
