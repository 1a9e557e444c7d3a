// Glyph analysis of a text line for the PDF writer: runs in visual order, simple runs as
// characters, the others shaped into glyph records in the font the fallback chain finds, and the
// font mapper one PDF engine keeps for the whole document. The work is the fonts layer's
// (platform/fonts/textanalyzer.h); these classes give it the engine's records.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/pwfont.h"
#include "platform/fonts/fontmapper.h"

namespace vlx::pdf {

struct TABC {
  int abcA = 0;
  std::uint32_t abcB = 0;
  int abcC = 0;
};

// One shaped glyph; widths in the shaping resolution's pixels for the font's size.
class TpwGlyphInfo {
 public:
  TpwGlyphInfo() = default;
  TpwGlyphInfo(std::uint16_t aID, const TABC& aABC, int aPosition, const QString& aFontName);
  std::uint16_t ID() const { return FID; }
  int AdvWidth() const { return FAdvWidth; }
  const TABC& ABCWidth() const { return FABCWidth; }
  int Position() const { return FPosition; }
  const QString& FontName() const { return FFontName; }
  void Assign(const TpwGlyphInfo& aSource) { *this = aSource; }

 private:
  std::uint16_t FID = 0;
  int FAdvWidth = 0;
  TABC FABCWidth;
  int FPosition = 0;
  QString FFontName;
};

// A list of glyph records; an owning list frees an item when it is deleted or the list cleared.
class TpwGlyphInfoList {
 public:
  explicit TpwGlyphInfoList(bool aOwnsObjects = true) : FOwnsObjects(aOwnsObjects) {}
  ~TpwGlyphInfoList() { Clear(); }
  TpwGlyphInfoList(const TpwGlyphInfoList&) = delete;
  TpwGlyphInfoList& operator=(const TpwGlyphInfoList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool aValue) { FOwnsObjects = aValue; }
  int Count() const { return int(FItems.size()); }
  TpwGlyphInfo* GetItem(int aIndex) const { return FItems.at(size_t(aIndex)); }
  int Add(TpwGlyphInfo* aItem);
  void Delete(int aIndex);
  // Removes the item without freeing it; the caller owns it.
  TpwGlyphInfo* Extract(int aIndex);
  void Clear();

 private:
  bool FOwnsObjects;
  std::vector<TpwGlyphInfo*> FItems;
};

enum class TpwGlyphType : std::uint8_t { gdComplex, gdLigature, gdRTL };
enum class TpwScriptVisAttr : std::uint8_t { svClusterStart, svDiacritic, svZeroWidth };

// Small sets of the two enumerations.
template <typename E>
struct TpwSet {
  std::uint8_t Bits = 0;
  bool Contains(E e) const { return (Bits >> unsigned(e)) & 1u; }
  void Include(E e) { Bits = std::uint8_t(Bits | (1u << unsigned(e))); }
  bool Empty() const { return Bits == 0; }
  bool operator==(const TpwSet&) const = default;
};
using TpwGlyphTypes = TpwSet<TpwGlyphType>;
using TpwScriptVisAttrs = TpwSet<TpwScriptVisAttr>;
using TpwWordArray = std::vector<std::uint16_t>;

struct TpwRunInfo {
  TpwGlyphTypes GlyphType;
  int StartPos = 0;
  int EndPos = 0;
  bool IsFontMapped = false;
  std::vector<TpwScriptVisAttrs> VisAttr;
  bool ScriptProcessingRequired = false;
  QString MappedFontName;
};

// Once per run, in visual order. The list is null for a simple run; the callback may take it over
// (move it out), else it is freed with its items after the call.
using TpwScriptRunCallback = std::function<void(const QString& aText, int aRunIndex, int aRunCount,
                                                std::unique_ptr<TpwGlyphInfoList>& aGlyphInfoList,
                                                const TpwRunInfo& aGlyphDetail, const TpwWordArray& aLogClust)>;

// The font mapper of one PDF engine: the fonts that shaped runs, the names mapped to TrueType
// fonts and the Basic Latin answers, kept for the whole document.
class TpwMapFont {
 public:
  TpwMapFont();
  explicit TpwMapFont(vlx::fonts::TFontLibrary& aLibrary);

  const QStringList& AllUsedFonts() const { return FMapper.AllUsedFonts(); }
  const QStringList& SysFontList() const { return FMapper.SysFontList(); }
  // Renames aFont to a TrueType font (a recorded mapping, itself, or "Arial") and returns it.
  TFont& GetTrueTypeFont(const QString& aText, TFont& aFont);
  // A copy of aFont named "Arial".
  std::unique_ptr<TFont> GetMappedFont(const QString& aText, const TFont& aFont) const;
  std::unique_ptr<TFont> GetNextFontFromUsedList(const TFont& aFont, int& aUsedFontIndex) const;
  // Null when every remaining installed font is used.
  std::unique_ptr<TFont> GetNextInstalledFont(const TFont& aFont, int& aIndex) const;
  bool IsLatinUnicodeRangePresent(const TFont& aFont);

  // Runs drawn with .notdef glyphs, one line each (also logged).
  const QStringList& Warnings() const { return FWarnings; }
  vlx::fonts::TFontMapper& Mapper() { return FMapper; }
  void AddWarning(const QString& aText);

 private:
  vlx::fonts::TFontMapper FMapper;
  QStringList FWarnings;
};

class TpwStringAnalyzer {
 public:
  // Analyses aText drawn in aFont and calls aCallback once per run; nothing for an empty text or
  // no callback. Widths are for aFont's size at ScreenPPI.
  void StringAnalyze(const QString& aText, TBiDiMode aBiDiMode, const TFont& aFont,
                     const TpwScriptRunCallback& aScriptRunCallback, TpwMapFont& aMapFont);

 private:
  TpwMapFont* FMapFont = nullptr;
};

}  // namespace vlx::pdf
