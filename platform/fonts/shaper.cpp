/*
 * Splits text into runs of one bidi level and one script with ICU and shapes such runs with
 * HarfBuzz. A caller itemizes a line, asks for the visual order of the items, then shapes each
 * item's text with the script and direction found for it. A quick test tells whether a text needs
 * any of this. Shaped runs go into one static table that shaping, clearing and counting share; it
 * holds them by shared pointer, so a run already handed out outlives a clear.
 */
#include "platform/fonts/shaper.h"

#include <QHash>
#include <algorithm>

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

namespace vlx::fonts {

namespace {

bool IsMark(char32_t c) {
  const int8_t t = u_charType(UChar32(c));
  return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Scripts drawn one glyph per character without shaping.
bool IsSimpleScript(UScriptCode aScript) {
  switch (aScript) {
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
    case USCRIPT_LATIN:
    case USCRIPT_GREEK:
    case USCRIPT_CYRILLIC:
    case USCRIPT_ARMENIAN:
    case USCRIPT_GEORGIAN:
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_HANGUL:
    case USCRIPT_YI:
    case USCRIPT_UNKNOWN: return true;
    default: return false;
  }
}

// ICU's short names are four-letter codes such as "Arab", which HarfBuzz turns into its own script
// tag. A value ICU has no name for is shaped as Common.
hb_script_t HbScript(int aScript) {
  const char* code = uscript_getShortName(UScriptCode(aScript));
  return code ? hb_script_from_string(code, -1) : HB_SCRIPT_COMMON;
}

// The face is held by its serial number, so a cached key keeps no face alive. The text is compared
// last, after the cheap fields.
struct TShapeKey {
  std::uint64_t Face;
  int Script;
  bool Rtl;
  QString Text;
  bool operator==(const TShapeKey& o) const {
    return Face == o.Face && Script == o.Script && Rtl == o.Rtl && Text == o.Text;
  }
};

// Script and direction share one number with the direction in the lowest bit: script 2 gives 4
// left to right and 5 right to left. Fields used here must also take part in operator==.
size_t qHash(const TShapeKey& k, size_t seed = 0) {
  return ::qHash(k.Text, seed) ^ ::qHash(quint64(k.Face)) ^ size_t(k.Script * 2 + int(k.Rtl));
}

// Bounded: a document with very many distinct runs starts the cache again.
constexpr int kMaxCachedRuns = 200000;

QHash<TShapeKey, std::shared_ptr<const TShapedRun>>& Cache() {
  static QHash<TShapeKey, std::shared_ptr<const TShapedRun>> cache;
  return cache;
}

}  // namespace

std::vector<TTextItem> ItemizeText(const QString& aText, bool aRightToLeft) {
  std::vector<TTextItem> items;
  const int length = int(aText.size());
  if (length == 0) return items;

  // Bidi levels per UTF-16 unit.
  std::vector<UBiDiLevel> levels(size_t(length), aRightToLeft ? 1 : 0);
  UErrorCode status = U_ZERO_ERROR;
  // If ICU cannot open or analyse the text, the levels keep their fill of 0 or 1, and items are
  // still cut, by script alone.
  UBiDi* bidi = ubidi_openSized(length, 0, &status);
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(aText.utf16()), length, aRightToLeft ? 1 : 0, nullptr, &status);
    if (U_SUCCESS(status)) {
      const UBiDiLevel* l = ubidi_getLevels(bidi, &status);
      if (U_SUCCESS(status) && l) std::copy(l, l + length, levels.begin());
    }
    ubidi_close(bidi);
  }

  const QChar* s = aText.constData();
  int i = 0;
  while (i < length) {
    TTextItem item;
    item.Start = i;
    item.Level = levels[size_t(i)];
    // The item takes the first script that is neither Common nor Inherited. "abc, где" gives Latin
    // 0 to 5, comma and space included, then Cyrillic 5 to 8.
    UScriptCode script = USCRIPT_COMMON;
    bool mark = false;
    while (i < length) {
      char32_t c = s[i].unicode();
      int n = 1;
      if (s[i].isHighSurrogate() && i + 1 < length && s[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(s[i], s[i + 1]);
        n = 2;
      }
      // The level was read from this same place, so the first character of an item always passes
      // and the outer loop always moves on.
      if (levels[size_t(i)] != item.Level) break;
      UErrorCode err = U_ZERO_ERROR;
      const UScriptCode cs = uscript_getScript(UChar32(c), &err);
      const bool neutral = cs == USCRIPT_COMMON || cs == USCRIPT_INHERITED || U_FAILURE(err);
      if (!neutral) {
        if (script == USCRIPT_COMMON) script = cs;
        else if (cs != script) break;
      }
      // One mark makes the whole item complex: "e" followed by U+0301 needs shaping although its
      // script is Latin.
      mark = mark || IsMark(c);
      i += n;
    }
    item.End = i;
    item.Script = script;
    item.ComplexScript = mark || !IsSimpleScript(script);
    items.push_back(item);
  }
  return items;
}

std::vector<int> VisualOrder(const std::vector<TTextItem>& aItems) {
  std::vector<int> order(aItems.size());
  if (aItems.empty()) return order;
  std::vector<UBiDiLevel> levels;
  levels.reserve(aItems.size());
  for (const TTextItem& item : aItems) levels.push_back(UBiDiLevel(item.Level));
  std::vector<int32_t> map(aItems.size());
  // Levels 0, 1, 1, 0 give the order 0, 2, 1, 3: the two right-to-left items change places.
  ubidi_reorderVisual(levels.data(), int32_t(levels.size()), map.data());
  for (size_t i = 0; i < map.size(); ++i) order[i] = map[i];
  return order;
}

bool IsComplexScriptText(const QString& aText) {
  // The first 256 code points (no controls) hold no mark, no right-to-left and no complex script.
  if (std::all_of(aText.begin(), aText.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 255; }))
    return false;
  for (const TTextItem& item : ItemizeText(aText, false))
    if (item.ComplexScript || item.Rtl()) return true;
  return false;
}

std::shared_ptr<const TShapedRun> ShapeRun(const TFontFace& aFace, const QString& aText, int aScript, bool aRtl) {
  auto& cache = Cache();
  TShapeKey key{aFace.Serial(), aScript, aRtl, aText};
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

  auto run = std::make_shared<TShapedRun>();
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(aText.utf16()), int(aText.size()), 0,
                      int(aText.size()));
  // Direction and script are set before the guess below, which fills in just what is still unset,
  // here the language.
  hb_buffer_set_direction(buffer, aRtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, HbScript(aScript));
  // At this level a mark is not merged into its base's cluster beforehand, so the cluster value
  // can lead back to the mark itself when Diacritic is worked out.
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(aFace.HbFont(), buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  run->Glyphs.resize(count);
  for (unsigned k = 0; k < count; ++k) {
    TShapedGlyph& g = run->Glyphs[k];
    g.Glyph = infos[k].codepoint;
    g.Cluster = int(infos[k].cluster);
    g.Advance = positions[k].x_advance;
    g.OffsetX = positions[k].x_offset;
    g.OffsetY = positions[k].y_offset;
    // Compared for inequality, since cluster values fall from glyph to glyph in a right-to-left
    // run.
    g.ClusterStart = k == 0 || infos[k - 1].cluster != infos[k].cluster;
    const int at = std::clamp(g.Cluster, 0, int(aText.size()) - 1);
    char32_t c = aText.at(at).unicode();
    if (aText.at(at).isHighSurrogate() && at + 1 < aText.size())
      c = QChar::surrogateToUcs4(aText.at(at), aText.at(at + 1));
    g.Diacritic = IsMark(c);
    g.ZeroWidth = positions[k].x_advance == 0;
    run->AdvanceUnits += g.Advance;
    if (g.Glyph == 0) run->MissesGlyphs = true;
  }
  hb_buffer_destroy(buffer);

  // Character -> first glyph (in visual order) of its cluster; a cluster's characters share it.
  const int length = int(aText.size());
  run->LogClust.assign(size_t(length), -1);
  for (int k = 0; k < int(count); ++k) {
    const int c = run->Glyphs[size_t(k)].Cluster;
    if (c >= 0 && c < length) {
      int& slot = run->LogClust[size_t(c)];
      if (slot < 0) slot = k;
    }
  }
  // Units whose value no glyph carries take the glyph of the nearest unit before them: "ffi" drawn
  // as one glyph gives 0, 0, 0.
  int last = 0;
  for (int& slot : run->LogClust) {
    if (slot < 0) slot = last;
    else last = slot;
  }

  if (cache.size() >= kMaxCachedRuns) cache.clear();
  cache.insert(key, run);
  return run;
}

void ClearShapeCache() { Cache().clear(); }

int ShapeCacheSize() { return int(Cache().size()); }

}  // namespace vlx::fonts
