// The shaping core: a text split into items of one bidi level and one script (ICU), their visual
// order, and runs shaped by HarfBuzz into glyphs. Shaped runs are cached in design units, so one
// cache serves every size, the layout and the PDF writer alike.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fonts/fontface.h"

namespace vlx::fonts {

// A piece of a text with one bidi level and one script; offsets in UTF-16 units, End exclusive.
struct TTextItem {
  int Start = 0;
  int End = 0;
  int Level = 0;   // bidi embedding level: odd is right-to-left
  int Script = 0;  // UScriptCode; Common and Inherited join the script around them
  // Needs shaping: a script that is not drawn glyph by glyph, or a combining mark.
  bool ComplexScript = false;
  bool Rtl() const { return (Level & 1) != 0; }
  int Length() const { return End - Start; }
};

// Items in logical order; an empty text gives none.
std::vector<TTextItem> ItemizeText(const QString& aText, bool aRightToLeft);
// The logical index of the item at each visual position.
std::vector<int> VisualOrder(const std::vector<TTextItem>& aItems);
// Whether aText needs shaping as TTextItem::ComplexScript says.
bool IsComplexScriptText(const QString& aText);

struct TShapedGlyph {
  std::uint32_t Glyph = 0;
  int Cluster = 0;     // UTF-16 offset in the run of the cluster's first character
  double Advance = 0;  // design units
  double OffsetX = 0;  // design units
  double OffsetY = 0;
  bool ClusterStart = false;
  bool Diacritic = false;
  bool ZeroWidth = false;
};

// One run shaped in one face; glyphs in visual order.
struct TShapedRun {
  std::vector<TShapedGlyph> Glyphs;
  // For each UTF-16 unit of the run, the index of the first glyph of its cluster.
  std::vector<int> LogClust;
  double AdvanceUnits = 0;
  // A glyph is .notdef (the face lacks a character).
  bool MissesGlyphs = false;
};

// Shapes aText (one item) in aFace; results are cached by face, script, direction and text.
std::shared_ptr<const TShapedRun> ShapeRun(const TFontFace& aFace, const QString& aText, int aScript, bool aRtl);
// Empties the cache of shaped runs (tests; a changed font library).
void ClearShapeCache();
int ShapeCacheSize();

}  // namespace vlx::fonts
