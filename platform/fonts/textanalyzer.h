// One line of text split into runs in visual order, each drawn either as characters (a simple run)
// or as glyphs shaped in the first font of the fallback chain that has all its characters.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fonts/fontmapper.h"
#include "platform/fonts/shaper.h"

namespace vlx::fonts {

struct TFontRequest {
  QString Name;
  bool Bold = false;
  bool Italic = false;
};

struct TAnalyzedRun {
  int VisualIndex = 0;
  int RunCount = 0;
  QString Text;
  int StartPos = 0;  // offsets in the line, End exclusive
  int EndPos = 0;
  bool Complex = false;
  bool Ligature = false;
  bool Rtl = false;
  bool Shaped = false;      // glyphs were made (else the run is drawn as characters)
  bool FontMapped = false;  // a fallback font shaped it
  bool NotDef = false;      // no font has its characters: the requested face's glyphs, .notdef included
  QString FontName;         // the font that shaped it, or the requested one
  std::shared_ptr<TFontFace> Face;
  std::shared_ptr<const TShapedRun> Glyphs;  // null for a simple run
  int FirstGlyphPosition = 0;                // running glyph number over the line's shaped runs
  std::vector<int> LogClust;                 // zeros for a simple run
};

using TAnalyzedRunCallback = std::function<void(const TAnalyzedRun&)>;
using TFontWarningSink = std::function<void(const QString&)>;

// Calls aCallback once per run in visual order; nothing for an empty text. A run no font has
// is drawn with the requested face's glyphs (.notdef for what it lacks) and aWarning gets
// "No installed font has the characters of \"<run>\"; drawn with .notdef glyphs of <font>"
// (the platform logging category when no sink is given).
void AnalyzeText(const QString& aText, bool aRightToLeft, const TFontRequest& aFont, TFontMapper& aMapper,
                 const TAnalyzedRunCallback& aCallback, const TFontWarningSink& aWarning = {});

// The advance of a run at a pixel em: shaped glyphs' advances, or the characters' own.
double RunAdvance(const TAnalyzedRun& aRun, double aEm);
// The width of a line of text in a font at a pixel em, shaped where it needs shaping.
double MeasureText(const QString& aText, bool aRightToLeft, const TFontRequest& aFont, double aEm,
                   TFontMapper& aMapper);

}  // namespace vlx::fonts
