// One installed font face: its file bytes, raw tables, design metrics and glyph widths. Geometry
// is unhinted and kept in doubles (design units scaled to the pixel em), so every machine and
// every pass measures the same.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/exception.h"

struct hb_font_t;

namespace vlx::fonts {

VLX_DECLARE_EXCEPTION(EFontError, vlx::rtl::Exception)

// The pixel em of a font size in half points at a resolution: the platform's font-height rule
// (a height of -MulDiv(size, ppi, 72)) with the half point kept: MulDiv(halfPoints, ppi, 144).
int PixelEm(int aSizeHalfPoints, int aPixelsPerInch);

// Code points that draw nothing and need no glyph (Covers and SimpleTextWidth pass over them).
bool IsInvisibleCodePoint(char32_t aCodePoint);

// Text metrics at one pixel em, as the platform's text metrics give them: ascent and descent from
// the OS/2 win values, the internal leading is what they add to the em.
struct TFontMetrics {
  double Em = 0;
  double Ascent = 0;
  double Descent = 0;
  double Height = 0;
  double InternalLeading = 0;
  double ExternalLeading = 0;
  double TypoAscent = 0;   // OS/2 typographic ascender
  double TypoDescent = 0;  // negative below the base line
  double TypoLineGap = 0;
  double AveCharWidth = 0;
  double MaxCharWidth = 0;
  double UnderlinePosition = 0;  // below the base line: positive downwards
  double UnderlineThickness = 0;
  double StrikeoutPosition = 0;  // above the base line
  double StrikeoutSize = 0;
};

// A glyph's ABC widths: A the left bearing, B the ink width, C the right bearing; A + B + C is the
// advance.
struct TGlyphABC {
  double A = 0;
  double B = 0;
  double C = 0;
  double Advance() const { return A + B + C; }
};

// Owned by the font library and shared; not thread-safe (one generation thread uses it).
class TFontFace {
 public:
  // Reads the face from the file's bytes; throws EFontError when FreeType refuses them.
  TFontFace(const QString& aFile, int aFaceIndex, const QString& aFamily, bool aBold, bool aItalic);
  ~TFontFace();
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;

  // Unique per face made in this process (caches key on it, never on the address).
  std::uint64_t Serial() const { return FSerial; }
  const QString& File() const { return FFile; }
  int FaceIndex() const { return FFaceIndex; }
  // The family the face belongs to ("Liberation Sans").
  const QString& Family() const { return FFamily; }
  QString PostScriptName() const;
  bool Bold() const { return FBold; }
  bool Italic() const { return FItalic; }
  // Set by the library when the style asked for is not in the family (drawn emboldened/slanted).
  bool SyntheticBold = false;
  bool SyntheticItalic = false;

  int UnitsPerEm() const { return FUnitsPerEm; }
  TFontMetrics Metrics(double aEm) const;
  double DesignToPixels(double aDesignUnits, double aEm) const { return aDesignUnits * aEm / FUnitsPerEm; }

  // The glyph of a code point; 0 (.notdef) when the face lacks it.
  std::uint32_t GlyphIndex(char32_t aCodePoint) const;
  bool HasCodePoint(char32_t aCodePoint) const { return GlyphIndex(aCodePoint) != 0; }
  // True when every character of aText (controls and format characters aside) has a glyph.
  bool Covers(const QString& aText) const;
  int GlyphCount() const;
  // Design units: advance and ABC widths of a glyph.
  double GlyphAdvanceUnits(std::uint32_t aGlyph) const;
  TGlyphABC GlyphABC(std::uint32_t aGlyph, double aEm) const;
  // The advance of a text drawn without shaping (one glyph per code point), in pixels.
  double SimpleTextWidth(const QString& aText, double aEm) const;

  // The whole file (a collection keeps all its faces) and one raw table by tag ("glyf"); an empty
  // array when the table is missing.
  const QByteArray& FileBytes() const { return FBytes; }
  QByteArray Table(const char aTag[4]) const;
  // TrueType outlines (a "glyf" table) rather than CFF.
  bool HasGlyfTable() const;
  // OS/2 ulUnicodeRange bit (0 Basic Latin) and the Windows character sets the code page bits
  // name, in the platform's order of values (only 0, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163,
  // 177, 178, 186, 204, 222, 238, 255).
  bool UnicodeRangeBit(int aBit) const;
  std::vector<int> Charsets() const;

  // The HarfBuzz font over this face, scaled in design units.
  hb_font_t* HbFont() const { return FHbFont; }

 private:
  struct TOs2;
  std::uint64_t FSerial = 0;
  QString FFile;
  int FFaceIndex = 0;
  QString FFamily;
  bool FBold = false;
  bool FItalic = false;
  QByteArray FBytes;
  void* FFtFace = nullptr;  // FT_Face
  hb_font_t* FHbFont = nullptr;
  int FUnitsPerEm = 1000;
  std::unique_ptr<TOs2> FOs2;
  mutable std::unordered_map<std::uint32_t, std::uint32_t> FCmapCache;
  mutable std::unordered_map<std::uint32_t, std::array<int, 3>> FAbcCache;
};

}  // namespace vlx::fonts
