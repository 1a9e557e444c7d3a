/*
 * Turns the runs found by the fonts layer into the PDF engine's glyph records and keeps the font
 * mapper that those runs share. StringAnalyze sets up the request, and for each run AnalyzeText
 * reports, a lambda fills a TpwRunInfo and, for shaped runs, an owning glyph list, then hands both
 * to the caller's callback. TpwMapFont outlives the single analysis: it wraps the mapper used for
 * fallback and gathers the warnings. Its other methods step through used or installed fonts with
 * an index that the caller holds.
 */
#include "pdf/pwglyphinfo.h"

#include <QtDebug>
#include <cmath>

#include "pdf/pwdocutils.h"
#include "platform/fonts/textanalyzer.h"
#include "platform/rtl/log_categories.h"

namespace vlx::pdf {

// The advance is the sum of the three widths. abcB is cast to int because adding it unsigned would
// turn a negative abcA or abcC into a huge value.
TpwGlyphInfo::TpwGlyphInfo(std::uint16_t aID, const TABC& aABC, int aPosition, const QString& aFontName)
    : FID(aID),
      FAdvWidth(aABC.abcA + int(aABC.abcB) + aABC.abcC),
      FABCWidth(aABC),
      FPosition(aPosition),
      FFontName(aFontName) {}

int TpwGlyphInfoList::Add(TpwGlyphInfo* aItem) {
  FItems.push_back(aItem);
  return int(FItems.size()) - 1;
}

void TpwGlyphInfoList::Delete(int aIndex) {
  TpwGlyphInfo* item = Extract(aIndex);
  if (FOwnsObjects) delete item;
}

TpwGlyphInfo* TpwGlyphInfoList::Extract(int aIndex) {
  // at() throws on a bad index, a negative one included since it becomes a huge size_t, so the
  // erase below runs with a valid index.
  TpwGlyphInfo* item = FItems.at(size_t(aIndex));
  FItems.erase(FItems.begin() + aIndex);
  return item;
}

void TpwGlyphInfoList::Clear() {
  // A list that doesn't own its items just drops the pointers, and their owner must free them. The
  // destructor comes through here too, so the flag's value at that moment decides.
  if (FOwnsObjects)
    for (TpwGlyphInfo* item : FItems) delete item;
  FItems.clear();
}

TpwMapFont::TpwMapFont() : FMapper(vlx::fonts::TFontLibrary::Default()) {}

TpwMapFont::TpwMapFont(vlx::fonts::TFontLibrary& aLibrary) : FMapper(aLibrary) {}

TFont& TpwMapFont::GetTrueTypeFont(const QString& aText, TFont& aFont) {
  aFont.Name = FMapper.TrueTypeName(aFont.Name);
  return aFont;
}

std::unique_ptr<TFont> TpwMapFont::GetMappedFont(const QString& aText, const TFont& aFont) const {
  auto font = std::make_unique<TFont>(aFont);
  font->Name = QStringLiteral("Arial");
  return font;
}

// Walks the used list from its end, skipping aFont's own name, and leaves the index after the font
// returned. With A, B, C used and aFont named B, index 0 gives C and the next call gives A,
// leaving 3. The index must not be negative. The result is not null even when the list runs out;
// it then keeps the default size instead of aFont's.
std::unique_ptr<TFont> TpwMapFont::GetNextFontFromUsedList(const TFont& aFont, int& aUsedFontIndex) const {
  auto font = std::make_unique<TFont>();
  font->Charset = aFont.Charset;
  const QStringList& used = FMapper.AllUsedFonts();
  const int count = int(used.size());
  if (aUsedFontIndex >= count) return font;
  while (aUsedFontIndex < count) {
    font->Name = used.at(count - aUsedFontIndex - 1);
    if (font->Name != aFont.Name) break;
    ++aUsedFontIndex;
  }
  if (aUsedFontIndex >= count) return font;
  font->Size = aFont.Size;
  ++aUsedFontIndex;
  return font;
}

std::unique_ptr<TFont> TpwMapFont::GetNextInstalledFont(const TFont& aFont, int& aIndex) const {
  const int count = int(FMapper.SysFontList().size());
  // An index outside the installed list yields a copy of aFont, while null means that the mapper
  // found no further name. A font found here takes aFont's size and charset but not its style.
  if (aIndex < 0 || aIndex >= count) return std::make_unique<TFont>(aFont);
  const QString name = FMapper.NextInstalled(aIndex);
  if (name.isEmpty()) return nullptr;
  auto font = std::make_unique<TFont>();
  font->Name = name;
  font->Size = aFont.Size;
  font->Charset = aFont.Charset;
  return font;
}

bool TpwMapFont::IsLatinUnicodeRangePresent(const TFont& aFont) {
  return FMapper.IsLatinRangePresent(aFont.Name, aFont.Bold, aFont.Italic);
}

void TpwMapFont::AddWarning(const QString& aText) {
  FWarnings.append(aText);
  qCWarning(rtl::lcPdf).noquote() << aText;
}

void TpwStringAnalyzer::StringAnalyze(const QString& aText, TBiDiMode aBiDiMode, const TFont& aFont,
                                      const TpwScriptRunCallback& aScriptRunCallback, TpwMapFont& aMapFont) {
  FMapFont = &aMapFont;
  if (aText.isEmpty() || !aScriptRunCallback) return;
  // Each of the three right-to-left modes counts alike here; their alignment and reading
  // differences play no part in the analysis.
  const bool rtl = aBiDiMode != TBiDiMode::bdLeftToRight;
  // Uses the same size rounding and resolution as TextExtent, so glyph widths and measured text
  // share one scale.
  const double em = vlx::fonts::PixelEm(int(std::lround(aFont.Size * 2)), ScreenPPI());
  vlx::fonts::TFontRequest request{aFont.Name, aFont.Bold, aFont.Italic};

  auto onRun = [&](const vlx::fonts::TAnalyzedRun& aRun) {
    TpwRunInfo info;
    info.StartPos = aRun.StartPos;
    info.EndPos = aRun.EndPos;
    info.IsFontMapped = aRun.FontMapped;
    info.ScriptProcessingRequired = aRun.Shaped;
    info.MappedFontName = aRun.FontName;
    TpwWordArray logClust(aRun.LogClust.begin(), aRun.LogClust.end());
    std::unique_ptr<TpwGlyphInfoList> list;
    // For a simple run the list stays null, and GlyphType and VisAttr stay empty.
    if (aRun.Shaped) {
      if (aRun.Complex) info.GlyphType.Include(TpwGlyphType::gdComplex);
      if (aRun.Ligature) info.GlyphType.Include(TpwGlyphType::gdLigature);
      if (aRun.Rtl) info.GlyphType.Include(TpwGlyphType::gdRTL);
      list = std::make_unique<TpwGlyphInfoList>(true);
      // Positions continue from the run's first glyph position, rising by one per glyph.
      int position = aRun.FirstGlyphPosition;
      for (const vlx::fonts::TShapedGlyph& g : aRun.Glyphs->Glyphs) {
        // Rounded at the running edges, so the advances add up to the rounded total.
        const vlx::fonts::TGlyphABC abc = aRun.Face->GlyphABC(g.Glyph, em);
        // For A 0.4, B 5.4 and a total advance of 6.2, the edges round to 0, 6 and 6, giving
        // widths 0, 6, 0. Rounding B alone would give 5 and lose a pixel.
        const long a = std::lround(abc.A);
        const long ab = std::lround(abc.A + abc.B);
        const long abcTotal = std::lround(abc.Advance());
        // abcB is unsigned, so a negative extent is held at 0. abcC is then taken from the same
        // clamped edge, which keeps the sum equal to abcTotal.
        TABC widths{int(a), std::uint32_t(std::max(0L, ab - a)), int(abcTotal - std::max(ab, a))};
        list->Add(new TpwGlyphInfo(std::uint16_t(g.Glyph), widths, position++, aRun.FontName));
        TpwScriptVisAttrs attrs;
        if (g.ClusterStart) attrs.Include(TpwScriptVisAttr::svClusterStart);
        if (g.Diacritic) attrs.Include(TpwScriptVisAttr::svDiacritic);
        if (g.ZeroWidth) attrs.Include(TpwScriptVisAttr::svZeroWidth);
        // One entry per glyph, so VisAttr and the glyph list share their indexes.
        info.VisAttr.push_back(attrs);
      }
    }
    aScriptRunCallback(aRun.Text, aRun.VisualIndex, aRun.RunCount, list, info, logClust);
  };
  vlx::fonts::AnalyzeText(aText, rtl, request, aMapFont.Mapper(), onRun,
                          [&](const QString& aWarning) { aMapFont.AddWarning(aWarning); });
}

}  // namespace vlx::pdf
