// Paragraph formatting: a paragraph's runs measured through the fonts layer, broken into lines at
// the line-break opportunities ICU gives, with tabs, alignment, justification and bidi order.
#pragma once

#include <QHash>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/fonts/fontmapper.h"
#include "platform/layout/layoutflow.h"

struct UBreakIterator;

namespace vlx::layout {

// Raised by a shared measure for text it leaves to the caller's thread (see SetShared).
class ETextNeedsAnalysis : public std::exception {
 public:
  const char* what() const noexcept override { return "the text needs the full analysis"; }
};

// Advances and metrics of text at one resolution; one per layout, caching faces and characters.
// One thread uses it at a time.
class TTextMeasure {
 public:
  explicit TTextMeasure(int aPixelsPerInch);
  ~TTextMeasure();
  TTextMeasure(const TTextMeasure&) = delete;
  TTextMeasure& operator=(const TTextMeasure&) = delete;
  int PixelsPerInch() const { return FPixelsPerInch; }
  double Em(const TZVCanvasFont& aFont) const;
  // One advance per UTF-16 unit (a cluster's width on its first unit, 0 on the others), shaped
  // in a paragraph of the given direction (it decides which font draws neutral characters).
  std::vector<double> Advances(const TZVCanvasFont& aFont, const QString& aText, bool aRightToLeft = false);
  double Width(const TZVCanvasFont& aFont, const QString& aText);
  vlx::fonts::TFontMetrics Metrics(const TZVCanvasFont& aFont);
  // Per offset of aText (and its end): whether a line may start there. The line break iterator
  // is opened once and given each text in turn.
  void LineBreaks(const QString& aText, std::vector<bool>& aCanBreak);
  // For a thread beside others (the fonts layer is not thread-safe): faces, glyphs and advances
  // come from this measure's own caches, the fonts layer is asked only under aFontsLock, and text
  // that needs the full analysis (a complex script, right to left, a character its face lacks)
  // raises ETextNeedsAnalysis: its mapping of fonts depends on what was measured before it.
  void SetShared(std::mutex* aFontsLock) { FFontsLock = aFontsLock; }

 private:
  struct TFaceCache {
    std::shared_ptr<vlx::fonts::TFontFace> Face;
    std::unordered_map<char32_t, std::uint32_t> Glyphs;
    std::unordered_map<std::uint32_t, double> AdvanceUnits;
  };
  TFaceCache& SharedFace(const QString& aName, bool aBold, bool aItalic);
  std::uint32_t SharedGlyph(TFaceCache& aFace, char32_t aCodePoint);
  double SharedAdvanceUnits(TFaceCache& aFace, std::uint32_t aGlyph);
  std::vector<double> SharedAdvances(const TZVCanvasFont& aFont, const QString& aText);

  struct TBreakIteratorClose {
    void operator()(UBreakIterator* anIterator) const;
  };
  int FPixelsPerInch;
  vlx::fonts::TFontMapper FMapper;
  std::unique_ptr<UBreakIterator, TBreakIteratorClose> FLineBreaker;
  bool FLineBreakerFailed = false;
  std::mutex* FFontsLock = nullptr;
  QHash<QString, std::shared_ptr<TFaceCache>> FSharedFaces;
};

struct TLinePiece {
  enum TKind : std::uint8_t { pkText, pkTab, pkObject, pkField } Kind = pkText;
  int Run = 0;
  int Start = 0;  // range in the run's text
  int End = 0;
  double X = 0;  // from the paragraph box's left edge
  double Width = 0;
  std::vector<double> Advances;
  int Level = 0;
  QString Leader;
  TLayoutObjectSize Object;
};

struct TLayoutLine {
  std::vector<TLinePiece> Pieces;  // visual order
  double Ascent = 0;
  double Descent = 0;
  double Height = 0;  // with the line spacing
  double ContentWidth = 0;
  bool HasFields = false;
  bool Last = false;  // the paragraph's last line
};

struct TFormattedParagraph {
  std::vector<TLayoutLine> Lines;
};

// The side lines go to: left alignment is the start side, the right one in a right-to-left
// paragraph; right, centre and justify are the same in both directions.
TLayoutAlign EffectiveAlign(const TLayoutParaStyle& aStyle);

// Lines of aBlock in a box aWidth wide (indents inside it). Every paragraph has at least one line;
// a paragraph without runs gets the height of aDefaultFont.
TFormattedParagraph FormatParagraph(const TLayoutBlock& aBlock, double aWidth, TTextMeasure& aMeasure,
                                    const TZVCanvasFont& aDefaultFont = TZVCanvasFont());

}  // namespace vlx::layout
