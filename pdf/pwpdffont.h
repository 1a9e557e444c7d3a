// The PDF writer's font objects: one per distinct font of a document, measured once at 1000
// points from the face's OS/2, hhea, head and post tables, collecting the glyphs and characters
// the document uses, and giving the texts of its Type0 font, CIDFontType2 descendant, font
// descriptor and ToUnicode map, and its TrueType program (whole or a subset).
//
// Names: aliases resolve below the font's name, so IsEqual and a font that is not embedded keep
// the requested name ("Arial,Bold" with Liberation Sans's widths); an embedded program carries the
// name of the face it really is ("LiberationSans,Bold").
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "pdf/pwfont.h"
#include "pdf/pwglyphinfo.h"
#include "pdf/pwutils.h"

namespace vlx::fonts {
class TFontFace;
class TFontLibrary;
}  // namespace vlx::fonts

namespace vlx::pdf {

enum class TpwFontType { ftTrueType, ftType1, ftStdType1 };
enum class TpwFontEncoding { feWinAnsi, feCID };

// aFace is the font aName names, not a stand-in (Liberation Sans for "Arial").
bool IsNamedFace(const vlx::fonts::TFontFace* aFace, const QString& aName);

// The character set of the system's ANSI code page (1252 here, so 0).
int CharsetOfSystemCodePage();

// A font's metrics in PDF glyph space (1/1000 of the em).
class TpwPDFFontInfo {
 public:
  explicit TpwPDFFontInfo(const TFont& aFont);

  int FfiFontObjRef = 0;
  std::array<double, 224> FfiWidths{};  // character codes 32 to 255
  int FfiFlags = 0;
  TpwIntRect FfiFontBBox{-250, -200, 1000, 900};
  double FfiAscent = 800;
  double FfiDescent = -200;
  double FfiCapHeight = 700;
  int FfiAvgWidth = 576;
  int FfiMaxWidth = 576;
  int FfiStemH = 0;
  int FfiStemV = 0;
  int FfiItalicAngle = 0;
  double FfiStrikeoutSize = 0;
  int FfiFontWeight = 400;
  double FfiStrikeoutPosition = 0;
  double FfiUnderscoreSize = 0;
  double FfiUnderscorePosition = -1;
  TpwFontType FfiType = TpwFontType::ftTrueType;
  bool FfiIsFixedPitch = false;

  double Width(int aCode) const { return aCode >= 32 && aCode <= 255 ? FfiWidths[size_t(aCode - 32)] : 0; }
};

class TpwPDFFont {
 public:
  // aSubset: embed a subset; aCharset: check that the face covers the font's character set.
  TpwPDFFont(const TFont& aFont, int aFontObjRef, bool aIsCID, bool aSubset, bool aCharset);
  TpwPDFFont(const TFont& aFont, int aFontObjRef, bool aIsCID, bool aSubset, bool aCharset,
             vlx::fonts::TFontLibrary& aLibrary);
  ~TpwPDFFont();
  TpwPDFFont(const TpwPDFFont&) = delete;
  TpwPDFFont& operator=(const TpwPDFFont&) = delete;

  // The name the dictionaries write: the embedded face's when the program is embedded, else the
  // requested one.
  QString BaseFont() const { return FEmbedded ? FEmbeddedBaseFont : FBaseFont; }
  const QString& RequestedBaseFont() const { return FBaseFont; }
  const QString& EmbeddedBaseFont() const { return FEmbeddedBaseFont; }
  bool Subset() const { return FSubset; }
  void SetSubset(bool aValue);
  // Whether the writer embeds the program (a subset always is); a font that is not TrueType never.
  bool Embedded() const { return FEmbedded; }
  void SetEmbedded(bool aValue);
  // A TrueType face whose bytes can be read: the only kind embedded.
  bool CanEmbed() const;
  bool IsIdentityH() const { return FIsIdentityH; }
  void SetIsIdentityH(bool aValue) { FIsIdentityH = aValue; }
  TpwFontEncoding FontEncoding() const { return FFontEncoding; }
  void SetFontEncoding(TpwFontEncoding aValue) { FFontEncoding = aValue; }
  const TFont& Font() const { return FFont; }
  const TpwPDFFontInfo& FontInfo() const { return *FFontInfo; }
  TpwPDFFontInfo& FontInfo() { return *FFontInfo; }
  const std::shared_ptr<vlx::fonts::TFontFace>& Face() const { return FFace; }

  // One entry per distinct glyph, in order of first use: glyph, its text (the characters of the
  // cluster it starts; empty for a glyph inside a cluster) and its width in 1/1000 em.
  const std::vector<std::uint16_t>& CIDs() const { return FCID; }
  const std::vector<QString>& CharCodes() const { return FCharCode; }
  const std::vector<int>& Widths() const { return FWidths; }
  // The width (1/1000 em) of a glyph collected so far, else the face's.
  int WidthOfGlyph(std::uint16_t aGlyph) const;
  const std::set<std::uint16_t>& UsedGlyphs() const { return FUsedGlyphs; }
  const std::vector<char32_t>& IncludedCharCodes() const { return FIncludedCharCode; }
  int FirstGlyph() const { return FFirstGlyph; }
  int LastGlyph() const { return FLastGlyph; }

  // Shaped glyphs of a run (CID fonts). aLogClust gives each character's glyph (the analyser's
  // cluster map); without it glyph k stands for character k. The characters of a cluster go to its
  // first glyph. Glyphs are in visual order, so in a right-to-left run they go in reversed: a
  // reader that turns the visual line back into logical order (pdftotext) then gives a ligature's
  // characters (lam-alef) in their logical order.
  void AddUsedGlyphs(const QString& aText, const TpwGlyphInfoList& aGlyphList, const TpwWordArray& aLogClust = {},
                     bool aRightToLeft = false);
  // Characters of a run (simple subset fonts).
  void AddUsedCharacters(const QString& aText);

  bool IsEqual(const TFont& aFont) const;
  bool IsEqual(const TFont& aFont, TpwFontEncoding aEncoding, bool aIsIdentityH) const;
  // The object serves runs of aFont at any size: the same face (aFace, as the library gives it for
  // aFont) and style, encoding and direction. Without faces, the names are compared.
  bool ServesRun(const vlx::fonts::TFontFace* aFace, const TFont& aFont, TpwFontEncoding aEncoding,
                 bool aIsIdentityH) const;

  // Dictionary bodies without "<<" and ">>"; references are finished reference texts.
  QString GetType0FontDictionary(int aFontNo, const QString& aUnicodeObjRef, const QString& aDesFontObjRef);
  QString GetCIDFontDictionary(const QString& aFontDescriptorRef, const QString& aRegistry, const QString& aOrdering);
  static QString GetCIDFontRegistryEntry() { return QStringLiteral("Adobe"); }
  static QString GetCIDFontOrderingEntry() { return QStringLiteral("Identity"); }
  QString GetFontDescriptor(const QString& aFontFile2Obj);
  // The ToUnicode map (nothing without glyphs), appended to aStream.
  void GetCMap(QByteArray& aStream);
  const QString& LastCMap() const { return FPDFCMap; }

  // The program whole: a collection's member alone. Empty when the face has no TrueType outlines
  // or its data cannot be read.
  void GetFontFile2(QByteArray& aStream);
  // The program subset to the used glyphs; the whole program when no table to keep is found or
  // the subset would not be smaller.
  void GetFontFile2Subset(QByteArray& aStream);

  // Six upper-case letters from a hash of the base name and the glyph set, fixed on first use.
  QString SubsetTag();
  // Changes the tag until it is not in aTaken, then adds it there.
  void MakeSubsetTagUnique(QSet<QString>& aTaken);

  // The glyph table of glyph-index text: every character of the font's Unicode map with its glyph.
  void CreateTTFGlyphs();
  // Each unit a glyph index, turned into the character the table pairs with it first (U+0000 when
  // none).
  QString GlyphIndicesToText(const QString& aGlyphs) const;
  int GlyphTableCount() const { return int(FUsedGlyphChar.size()); }

 private:
  void LoadFontMetrics(bool aSubset, bool aCharset);
  void BuildBaseFontName();
  void BuildGlyphMapFromCmap();
  bool IsEmbeddableTrueType(bool aCharset);
  int GlyphWidth(std::uint32_t aGlyph) const;
  int AddGlyph(std::uint16_t aGlyph, const QString& aText);
  void IncludeCharacters(const QString& aText);
  QString TagPrefix();

  vlx::fonts::TFontLibrary& FLibrary;
  TFont FFont;
  std::shared_ptr<vlx::fonts::TFontFace> FFace;
  std::unique_ptr<TpwPDFFontInfo> FFontInfo;
  QString FBaseFont;
  QString FEmbeddedBaseFont;
  QString FPDFCMap;
  QString FSubsetTag;
  bool FSubset = false;
  bool FEmbedded = false;
  bool FIsIdentityH = true;
  TpwFontEncoding FFontEncoding = TpwFontEncoding::feCID;
  std::vector<char32_t> FIncludedCharCode;
  std::set<char32_t> FIncludedSet;
  int FFirstGlyph = 0x7FFFFFFF;
  int FLastGlyph = 0;
  std::set<std::uint16_t> FUsedGlyphs;
  std::vector<std::uint16_t> FCID;
  std::vector<QString> FCharCode;
  std::vector<int> FWidths;
  std::unordered_map<std::uint16_t, int> FIndexOfGlyph;
  std::unordered_map<char32_t, int> FIndexOfChar;
  std::vector<std::uint16_t> FUsedGlyphChar;  // character codes of the glyph table
  std::vector<std::pair<std::uint16_t, std::uint16_t>> FUsedGlyphTable;
  std::unordered_map<std::uint16_t, std::uint16_t> FCharOfGlyph;
};

}  // namespace vlx::pdf
