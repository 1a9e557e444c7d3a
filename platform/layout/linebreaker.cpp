/*
 * Turns a paragraph of runs into placed lines. FormatParagraph joins the runs into one text with
 * an advance for each UTF-16 unit, obtains bidi levels and break opportunities for it, fills lines
 * greedily, then cuts each line into pieces, aligns them and puts them in visual order.
 * TTextMeasure supplies advances, font metrics and break positions. With FFontsLock set, it works
 * from its own caches and takes the lock just to fill them; text that needs shaping or a glyph the
 * face lacks then raises ETextNeedsAnalysis, which FormatParagraph passes on to its caller.
 */
#include "platform/layout/linebreaker.h"

#include <algorithm>
#include <cmath>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include "platform/fonts/textanalyzer.h"

namespace vlx::layout {

namespace {

// Stands for an object in the joined text. It is one unit long, which matches the single width the
// object contributes to the advances.
constexpr QChar kObjectChar(0xFFFC);

// These characters may hang past the margin and are stretched when justifying. Tabs and no-break
// spaces are not among them and count as ink.
bool IsSpace(QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); }

}  // namespace

TTextMeasure::TTextMeasure(int aPixelsPerInch)
    : FPixelsPerInch(aPixelsPerInch), FMapper(vlx::fonts::TFontLibrary::Default()) {}

TTextMeasure::~TTextMeasure() = default;

// Lets the smart pointer that owns the ICU iterator release it through ubrk_close.
void TTextMeasure::TBreakIteratorClose::operator()(UBreakIterator* anIterator) const { ubrk_close(anIterator); }

void TTextMeasure::LineBreaks(const QString& aText, std::vector<bool>& aCanBreak) {
  const int32_t length = int32_t(aText.size());
  // One entry more than there are units, as ICU reports boundaries from 0 up to and including the
  // length. If the iterator cannot be had, all entries stay false and lines break just where the
  // width runs out.
  aCanBreak.assign(size_t(length + 1), false);
  if (length == 0) return;
  UErrorCode status = U_ZERO_ERROR;
  // The iterator is opened on first use and kept for later calls. A failure is remembered too, so
  // it is not tried again for every paragraph.
  if (!FLineBreaker && !FLineBreakerFailed) {
    FLineBreaker.reset(ubrk_open(UBRK_LINE, "en", nullptr, 0, &status));
    if (U_FAILURE(status)) FLineBreaker.reset();
    FLineBreakerFailed = !FLineBreaker;
    status = U_ZERO_ERROR;
  }
  if (!FLineBreaker) return;
  ubrk_setText(FLineBreaker.get(), reinterpret_cast<const UChar*>(aText.utf16()), length, &status);
  if (U_FAILURE(status)) return;
  for (int32_t b = ubrk_first(FLineBreaker.get()); b != UBRK_DONE; b = ubrk_next(FLineBreaker.get()))
    aCanBreak[size_t(b)] = true;
}

double TTextMeasure::Em(const TZVCanvasFont& aFont) const {
  // The size is passed on in halves, rounded: 10.5 becomes 21, and so does 10.3.
  return vlx::fonts::PixelEm(int(std::lround(aFont.Size * 2)), FPixelsPerInch);
}

TTextMeasure::TFaceCache& TTextMeasure::SharedFace(const QString& aName, bool aBold, bool aItalic) {
  // The last two characters are the bold and italic flags, so "Serif" in bold gives "Serif10" and
  // the styles of one name do not collide.
  const QString key = aName + QLatin1Char(aBold ? '1' : '0') + QLatin1Char(aItalic ? '1' : '0');
  auto it = FSharedFaces.find(key);
  if (it == FSharedFaces.end()) {
    // Held by a shared pointer, so the returned reference stays good when the map grows.
    auto cache = std::make_shared<TFaceCache>();
    {
      // The lock covers the font library alone. The caches are read and changed outside it, so one
      // TTextMeasure must not be used by two threads at once.
      std::lock_guard lock(*FFontsLock);
      cache->Face = FMapper.Library().Face(aName, aBold, aItalic);
    }
    it = FSharedFaces.insert(key, std::move(cache));
  }
  return **it;
}

std::uint32_t TTextMeasure::SharedGlyph(TFaceCache& aFace, char32_t aCodePoint) {
  auto it = aFace.Glyphs.find(aCodePoint);
  if (it != aFace.Glyphs.end()) return it->second;
  std::uint32_t glyph = 0;
  {
    std::lock_guard lock(*FFontsLock);
    glyph = aFace.Face->GlyphIndex(aCodePoint);
  }
  // Glyph 0, the missing glyph, is cached as well, so an absent character costs the lock once.
  aFace.Glyphs.emplace(aCodePoint, glyph);
  return glyph;
}

// Advances are cached in the face's design units, before scaling, so one entry serves all font
// sizes.
double TTextMeasure::SharedAdvanceUnits(TFaceCache& aFace, std::uint32_t aGlyph) {
  auto it = aFace.AdvanceUnits.find(aGlyph);
  if (it != aFace.AdvanceUnits.end()) return it->second;
  double units = 0;
  {
    std::lock_guard lock(*FFontsLock);
    units = aFace.Face->GlyphAdvanceUnits(aGlyph);
  }
  aFace.AdvanceUnits.emplace(aGlyph, units);
  return units;
}

// The simple path of Advances from the measure's own caches.
std::vector<double> TTextMeasure::SharedAdvances(const TZVCanvasFont& aFont, const QString& aText) {
  std::vector<double> advances(size_t(aText.size()), 0.0);
  // Both checks run before anything is measured: text that needs shaping, or has a visible
  // character without a glyph in this face, is beyond what this path can do.
  if (vlx::fonts::IsComplexScriptText(aText)) throw ETextNeedsAnalysis();
  TFaceCache& face = SharedFace(aFont.Name, aFont.Style & vlx::canvas::fsBold, aFont.Style & vlx::canvas::fsItalic);
  for (char32_t c : aText.toUcs4())
    if (!vlx::fonts::IsInvisibleCodePoint(c) && SharedGlyph(face, c) == 0) throw ETextNeedsAnalysis();
  const double em = Em(aFont);
  for (int i = 0; i < aText.size(); ++i) {
    char32_t c = aText.at(i).unicode();
    // A surrogate pair is measured as one character. Its advance goes to the first unit and the
    // second stays 0, which keeps one entry per unit.
    if (aText.at(i).isHighSurrogate() && i + 1 < aText.size()) c = QChar::surrogateToUcs4(aText.at(i), aText.at(i + 1));
    // Tabs and other control characters keep the width 0; FormatParagraph works out the tabs
    // itself.
    if (c == U'\t' || c < 0x20) continue;
    advances[size_t(i)] = face.Face->DesignToPixels(SharedAdvanceUnits(face, SharedGlyph(face, c)), em);
    if (c > 0xFFFF) ++i;
  }
  return advances;
}

// Returns one advance per UTF-16 unit, in logical order. Text that one face covers without shaping
// is measured character by character; the rest goes through AnalyzeText, which delivers runs that
// each have their own face.
std::vector<double> TTextMeasure::Advances(const TZVCanvasFont& aFont, const QString& aText, bool aRightToLeft) {
  if (FFontsLock && !aText.isEmpty()) return SharedAdvances(aFont, aText);
  std::vector<double> advances(size_t(aText.size()), 0.0);
  if (aText.isEmpty()) return advances;
  const double em = Em(aFont);
  const vlx::fonts::TFontRequest request{aFont.Name, bool(aFont.Style & vlx::canvas::fsBold),
                                         bool(aFont.Style & vlx::canvas::fsItalic)};
  auto face = FMapper.Library().Face(request.Name, request.Bold, request.Italic);
  // Measures a stretch of text that begins at aAt in the whole text and writes its advances there.
  auto simple = [&](const vlx::fonts::TFontFace& aFace, const QString& aRunText, int aAt) {
    for (int i = 0; i < aRunText.size(); ++i) {
      char32_t c = aRunText.at(i).unicode();
      if (aRunText.at(i).isHighSurrogate() && i + 1 < aRunText.size())
        c = QChar::surrogateToUcs4(aRunText.at(i), aRunText.at(i + 1));
      if (c == U'\t' || c < 0x20) continue;
      advances[size_t(aAt + i)] = aFace.DesignToPixels(aFace.GlyphAdvanceUnits(aFace.GlyphIndex(c)), em);
      if (c > 0xFFFF) ++i;
    }
  };
  if (!vlx::fonts::IsComplexScriptText(aText) && face->Covers(aText)) {
    simple(*face, aText, 0);
    return advances;
  }
  vlx::fonts::AnalyzeText(
      aText, aRightToLeft, request, FMapper,
      [&](const vlx::fonts::TAnalyzedRun& aRun) {
        // A run without shaped glyphs is measured by character, with the face chosen for that run.
        if (!aRun.Glyphs) {
          simple(*aRun.Face, aRun.Text, aRun.StartPos);
          return;
        }
        for (const vlx::fonts::TShapedGlyph& g : aRun.Glyphs->Glyphs) {
          // Glyphs are booked on the unit their cluster names: in a run starting at 4, cluster 2
          // goes to entry 6. Several glyphs of one cluster add up there, and units to which no
          // glyph points stay 0. The clamp keeps the index inside the run.
          const int at = aRun.StartPos + std::clamp(g.Cluster, 0, int(aRun.Text.size()) - 1);
          advances[size_t(at)] += aRun.Face->DesignToPixels(g.Advance, em);
        }
      },
      [](const QString&) {});
  return advances;
}

double TTextMeasure::Width(const TZVCanvasFont& aFont, const QString& aText) {
  double w = 0;
  for (double a : Advances(aFont, aText)) w += a;
  return w;
}

vlx::fonts::TFontMetrics TTextMeasure::Metrics(const TZVCanvasFont& aFont) {
  // The metrics are the face's fixed tables.
  if (FFontsLock)
    return SharedFace(aFont.Name, aFont.Style & vlx::canvas::fsBold, aFont.Style & vlx::canvas::fsItalic)
        .Face->Metrics(Em(aFont));
  return FMapper.Library()
      .Face(aFont.Name, aFont.Style & vlx::canvas::fsBold, aFont.Style & vlx::canvas::fsItalic)
      ->Metrics(Em(aFont));
}

// In a right-to-left paragraph laLeft means the start side and becomes laRight; the other
// alignments stay as they are.
TLayoutAlign EffectiveAlign(const TLayoutParaStyle& aStyle) {
  return aStyle.RightToLeft && aStyle.Align == TLayoutAlign::laLeft ? TLayoutAlign::laRight : aStyle.Align;
}

// Gives at least one line, even for a block without runs. aDefaultFont matters in that case alone,
// for the height of the line.
TFormattedParagraph FormatParagraph(const TLayoutBlock& aBlock, double aWidth, TTextMeasure& aMeasure,
                                    const TZVCanvasFont& aDefaultFont) {
  const TLayoutParaStyle& style = aBlock.Style;
  TFormattedParagraph result;

  // The paragraph as one text: tabs as tab characters, objects as object replacement characters.
  QString text;
  // text, runOf and advances must stay equally long, as all later steps use one offset for the
  // three. Each kind of run therefore adds exactly one advance per unit of its piece.
  std::vector<int> runOf;        // per unit: its run
  std::vector<double> advances;  // per unit
  std::vector<TLayoutObjectSize> objects(aBlock.Runs.size());
  for (int r = 0; r < int(aBlock.Runs.size()); ++r) {
    const TLayoutRun& run = aBlock.Runs[size_t(r)];
    QString piece;
    std::vector<double> adv;
    switch (run.Kind) {
      case TLayoutRunKind::rkText:
      case TLayoutRunKind::rkField:
        piece = run.Text;
        adv = aMeasure.Advances(run.Font, piece, style.RightToLeft);
        break;
      case TLayoutRunKind::rkTab:
        piece = QStringLiteral("\t");
        // The width of a tab depends on where it falls on its line, so it is a placeholder until
        // the lines are filled.
        adv = {0};
        break;
      case TLayoutRunKind::rkObject:
        piece = QString(kObjectChar);
        objects[size_t(r)] = run.Measure ? run.Measure() : TLayoutObjectSize();
        adv = {objects[size_t(r)].Width};
        break;
    }
    text += piece;
    runOf.insert(runOf.end(), size_t(piece.size()), r);
    advances.insert(advances.end(), adv.begin(), adv.end());
  }
  std::vector<int> runStart(aBlock.Runs.size() + 1, int(text.size()));
  // Going backwards, the last value written for a run is its first unit: runs "ab" and "cd" give 0
  // and 2. A run without text keeps the length of the whole text.
  for (int i = int(runOf.size()) - 1; i >= 0; --i) runStart[size_t(runOf[size_t(i)])] = i;

  const int length = int(text.size());
  // Bidi levels per unit.
  std::vector<int> levels(size_t(length), style.RightToLeft ? 1 : 0);
  for (const vlx::fonts::TTextItem& item : vlx::fonts::ItemizeText(text, style.RightToLeft))
    for (int i = item.Start; i < item.End; ++i) levels[size_t(i)] = item.Level;

  // Line-break opportunities (offsets a line may start at).
  std::vector<bool> canBreak;
  aMeasure.LineBreaks(text, canBreak);

  // Both edges are measured from the start side, also in a right-to-left paragraph; the switch to
  // real positions comes when the pieces are placed. A negative FirstIndent makes a hanging
  // indent.
  const double firstLeft = style.LeftIndent + style.FirstIndent + style.Border.Space(style.Border.Left);
  const double otherLeft = style.LeftIndent + style.Border.Space(style.Border.Left);
  const double right = aWidth - style.RightIndent - style.Border.Space(style.Border.Right);

  // The width of a tab at x: to the next stop, a right or centred stop taking the text up to the
  // next tab into account. Stops, default ones too, are measured from the text column's left edge,
  // whatever the paragraph's indent.
  auto tabWidth = [&](int aAt, double aX, double aLeft, QString& aLeader) {
    const double rel = aX;
    double following = 0;
    // Sums the advances up to the next tab or the paragraph's end. With 50 pixels following, a
    // right stop at 200 has its target at 150, so a tab at 100 is 50 wide.
    for (int j = aAt + 1; j < length && text.at(j) != QLatin1Char('\t'); ++j) following += advances[size_t(j)];
    // The first stop in the list whose target lies beyond x is taken, so the stops have to be in
    // ascending order for it to be the nearest.
    for (const TLayoutTab& tab : style.Tabs) {
      double target = tab.Position;
      if (tab.Align == TLayoutTabAlign::ltaRight) target -= following;
      else if (tab.Align == TLayoutTabAlign::ltaCenter) target -= following / 2;
      if (target > rel + 0.01) {
        aLeader = tab.Leader;
        return target - rel;
      }
    }
    aLeader.clear();
    const double step = style.DefaultTabWidth > 0 ? style.DefaultTabWidth : 48;
    // With a step of 48, a tab at 100 goes to 144 and one exactly at 48 goes on to 96. The tiny
    // addition makes a position just short of a stop through rounding count as on it.
    const double next = (std::floor(rel / step + 1e-9) + 1) * step;
    return std::max(0.0, next - rel);
  };

  // Greedy filling: [lineStart, i) on the current line.
  struct TRawLine {
    // The line covers the units [Start, End); Widths and Leaders have one entry for each of them.
    int Start;
    int End;
    std::vector<double> Widths;  // tabs resolved
    std::vector<QString> Leaders;
  };
  std::vector<TRawLine> raw;
  int lineStart = 0;
  // The second condition runs the loop once for an empty text, so that an empty paragraph still
  // gets its line.
  while (lineStart < length || raw.empty()) {
    const double left = raw.empty() ? firstLeft : otherLeft;
    const double avail = right - left;
    TRawLine line{lineStart, lineStart, {}, {}};
    double x = left;
    int lastBreak = -1;  // end of the line at the last break opportunity
    size_t lastBreakWidths = 0;
    double lastBreakX = x;
    int i = lineStart;
    // With 50 pixels available and 10 per unit, "aaa bbbb" takes five units before the sixth fails
    // to fit. The last opportunity was at 4, so the line goes back to "aaa " and the next one
    // starts with "bbbb".
    while (i < length) {
      double w = advances[size_t(i)];
      QString leader;
      if (text.at(i) == QLatin1Char('\t')) w = tabWidth(i, x, left, leader);
      // Trailing spaces hang in the margin; only ink breaks a line.
      const bool fits = style.NoWrap || IsSpace(text.at(i)) || x + w - left <= avail + 0.01;
      // The first unit of a line is accepted however wide it is; otherwise the loop could not get
      // past it.
      if (!fits && i > lineStart) {
        // Without an opportunity on this line, the word is cut right here. With one, the units
        // behind it are given back and measured again on the next line, where a tab may come out
        // at another width.
        if (lastBreak > lineStart) {
          i = lastBreak;
          line.Widths.resize(lastBreakWidths);
          line.Leaders.resize(lastBreakWidths);
          x = lastBreakX;
        }
        break;
      }
      line.Widths.push_back(w);
      line.Leaders.push_back(leader);
      x += w;
      ++i;
      // Checked after the unit before i was added, so the state saved is that of a line ending
      // just before i.
      if (i < length && canBreak[size_t(i)]) {
        lastBreak = i;
        lastBreakWidths = line.Widths.size();
        lastBreakX = x;
      }
    }
    line.End = i;
    raw.push_back(std::move(line));
    if (i == lineStart) break;  // empty paragraph
    lineStart = i;
  }

  // Lines into pieces: split at runs and bidi levels, placed, aligned, reordered.
  for (size_t l = 0; l < raw.size(); ++l) {
    const TRawLine& rl = raw[l];
    TLayoutLine line;
    line.Last = l + 1 == raw.size();
    const double left = l == 0 ? firstLeft : otherLeft;
    // Trailing spaces stay in the line but are left out of its content, so alignment goes by the
    // ink.
    int contentEnd = rl.End;
    while (contentEnd > rl.Start && IsSpace(text.at(contentEnd - 1))) --contentEnd;
    // A copy, because justifying widens the spaces.
    std::vector<double> widths = rl.Widths;
    double content = 0;
    for (int i = rl.Start; i < contentEnd; ++i) content += widths[size_t(i - rl.Start)];

    const TLayoutAlign align = EffectiveAlign(style);
    const double avail = right - left;
    double shift = 0;
    if (align == TLayoutAlign::laRight) shift = avail - content;
    else if (align == TLayoutAlign::laCenter) shift = (avail - content) / 2;
    else if (align == TLayoutAlign::laJustify && !line.Last && !style.NoWrap) {
      int spaces = 0;
      for (int i = rl.Start; i < contentEnd; ++i) spaces += IsSpace(text.at(i)) ? 1 : 0;
      if (spaces > 0 && avail > content) {
        // Shares the free room among the inner spaces: 300 available, 270 used and 3 spaces give
        // 10 pixels more to each.
        const double extra = (avail - content) / spaces;
        for (int i = rl.Start; i < contentEnd; ++i)
          if (IsSpace(text.at(i))) widths[size_t(i - rl.Start)] += extra;
        content = avail;
      }
    }
    line.ContentWidth = content;

    // A right-to-left line's trailing spaces take the paragraph's level, so they stand at its
    // visual left, hanging in the margin as a left-to-right line's do on the right.
    double trailing = 0;
    std::vector<int> lineLevels(levels.begin() + rl.Start, levels.begin() + rl.End);
    if (style.RightToLeft)
      for (int i = contentEnd; i < rl.End; ++i) {
        lineLevels[size_t(i - rl.Start)] = 1;
        trailing += widths[size_t(i - rl.Start)];
      }
    auto levelAt = [&](int i) { return lineLevels[size_t(i - rl.Start)]; };

    // Pieces in logical order.
    std::vector<TLinePiece> pieces;
    // Tabs and objects make a piece of one unit each; text and fields run on while the run and the
    // level stay the same.
    for (int i = rl.Start; i < rl.End;) {
      const int r = runOf[size_t(i)];
      const TLayoutRun& run = aBlock.Runs[size_t(r)];
      int j = i + 1;
      if (run.Kind == TLayoutRunKind::rkText || run.Kind == TLayoutRunKind::rkField)
        while (j < rl.End && runOf[size_t(j)] == r && levelAt(j) == levelAt(i)) ++j;
      TLinePiece p;
      p.Run = r;
      // Offsets in a piece count from the start of its run: with the run beginning at 10, the
      // units 12 to 15 become 2 to 5.
      p.Start = i - runStart[size_t(r)];
      p.End = j - runStart[size_t(r)];
      p.Level = levelAt(i);
      for (int k = i; k < j; ++k) {
        p.Advances.push_back(widths[size_t(k - rl.Start)]);
        p.Width += widths[size_t(k - rl.Start)];
      }
      switch (run.Kind) {
        case TLayoutRunKind::rkTab:
          p.Kind = TLinePiece::pkTab;
          p.Leader = rl.Leaders[size_t(i - rl.Start)];
          // The tab's resolved width remains in Width.
          p.Advances.clear();
          break;
        case TLayoutRunKind::rkObject:
          p.Kind = TLinePiece::pkObject;
          p.Object = objects[size_t(r)];
          p.Advances.clear();
          break;
        case TLayoutRunKind::rkField:
          p.Kind = TLinePiece::pkField;
          line.HasFields = true;
          break;
        default: break;
      }
      pieces.push_back(std::move(p));
      i = j;
    }
    // Visual order of the pieces by their levels.
    if (!pieces.empty()) {
      std::vector<UBiDiLevel> pieceLevels;
      for (const TLinePiece& p : pieces) pieceLevels.push_back(UBiDiLevel(p.Level));
      std::vector<int32_t> map(pieces.size());
      // The map gives for each visual place the logical piece to put there: levels 0, 1, 1, 0
      // yield 0, 2, 1, 3. Whole pieces are moved, and the advances inside each stay in logical
      // order.
      ubidi_reorderVisual(pieceLevels.data(), int32_t(pieceLevels.size()), map.data());
      // Indents are the start and end sides': a right-to-left line starts at the right.
      double x = (style.RightToLeft ? aWidth - right : left) + shift - trailing;
      for (int32_t m : map) {
        TLinePiece p = pieces[size_t(m)];
        p.X = x;
        x += p.Width;
        line.Pieces.push_back(std::move(p));
      }
    }

    // Height: the tallest font or object on the line.
    double ascent = 0;
    double descent = 0;
    for (const TLinePiece& p : line.Pieces) {
      const TLayoutRun& run = aBlock.Runs[size_t(p.Run)];
      // An object counts with its own ascent and what is left of its height below the base line;
      // the font of its run plays no part.
      if (p.Kind == TLinePiece::pkObject) {
        ascent = std::max(ascent, p.Object.Ascent);
        descent = std::max(descent, p.Object.Height - p.Object.Ascent);
      } else {
        const vlx::fonts::TFontMetrics m = aMeasure.Metrics(run.Font);
        ascent = std::max(ascent, m.Ascent);
        descent = std::max(descent, m.Descent);
      }
    }
    // A line without pieces still needs a height, which comes from the first run's font or, with
    // no runs, from the default font.
    if (line.Pieces.empty()) {
      const vlx::fonts::TFontMetrics m =
          aMeasure.Metrics(aBlock.Runs.empty() ? aDefaultFont : aBlock.Runs.front().Font);
      ascent = m.Ascent;
      descent = m.Descent;
    }
    line.Ascent = ascent;
    line.Descent = descent;
    // Spacing scales the height alone, while Ascent and Descent stay unscaled: 12 and 4 at 150
    // percent give 24. Percentages below 1 count as 1.
    line.Height = (ascent + descent) * std::max(1, style.LineSpacingPercent) / 100.0;
    result.Lines.push_back(std::move(line));
  }
  return result;
}

}  // namespace vlx::layout
