/*
 * Cuts a line into runs, finds a font for each and hands them to a callback in visual order;
 * measuring a line is the same walk with the advances summed. A run is either left as plain
 * characters or shaped, and a shaped one goes through a chain of fonts until one has glyphs for
 * all of it. Fonts found this way are reported to the mapper, which offers them again to later
 * runs.
 */
#include "platform/fonts/textanalyzer.h"

#include <QtDebug>

#include "platform/rtl/log_categories.h"

namespace vlx::fonts {

namespace {

bool IsLatin1Run(const QString& aText) {
  for (QChar c : aText)
    if (c.unicode() < 32 || c.unicode() > 255) return false;
  return true;
}

}  // namespace

void AnalyzeText(const QString& aText, bool aRightToLeft, const TFontRequest& aFont, TFontMapper& aMapper,
                 const TAnalyzedRunCallback& aCallback, const TFontWarningSink& aWarning) {
  if (aText.isEmpty() || !aCallback) return;
  TFontLibrary& library = aMapper.Library();
  const std::vector<TTextItem> items = ItemizeText(aText, aRightToLeft);
  const std::vector<int> order = VisualOrder(items);
  const bool latinFont = aMapper.IsLatinRangePresent(aFont.Name, aFont.Bold, aFont.Italic);
  const int count = int(items.size());
  // Once a complex, ligature or right-to-left run has been seen, the later runs of the line are
  // shaped too, even plain Latin ones.
  bool complexSeen = false;
  int glyphCounter = 0;

  for (int p = 0; p < count; ++p) {
    const TTextItem& item = items[size_t(order[size_t(p)])];
    TAnalyzedRun run;
    run.VisualIndex = p;
    run.RunCount = count;
    run.Text = aText.mid(item.Start, item.Length());
    run.StartPos = item.Start;
    run.EndPos = item.End;
    run.Rtl = item.Rtl();
    const bool complex = item.ComplexScript;

    if (latinFont && !aRightToLeft && !complex && !run.Rtl && IsLatin1Run(run.Text) && !complexSeen) {
      run.FontName = aFont.Name;
      run.Face = library.Face(aFont.Name, aFont.Bold, aFont.Italic);
      run.LogClust.assign(size_t(run.Text.size()), 0);
      aCallback(run);
      continue;
    }

    // The fallback chain: the requested font, the used fonts newest first, the installed ones.
    QString candidate = aFont.Name;
    int usedIndex = 0;
    int installedIndex = 0;
    bool searchingInstalled = false;
    std::shared_ptr<TFontFace> face;
    std::shared_ptr<const TShapedRun> shaped;
    for (;;) {
      face = library.FindFace(candidate, aFont.Bold, aFont.Italic);
      // Coverage is asked first, so a face that lacks characters is not shaped with. Shaping can
      // still end in glyph 0, hence the second test.
      if (face && face->Covers(run.Text)) {
        shaped = ShapeRun(*face, run.Text, item.Script, run.Rtl);
        if (!shaped->MissesGlyphs) break;
      }
      // A null result after the loop is the sign that no font fitted, so a failed attempt must not
      // stay here.
      shaped.reset();
      QString next;
      if (usedIndex < int(aMapper.AllUsedFonts().size())) next = aMapper.NextFromUsed(aFont.Name, usedIndex);
      if (next.isEmpty()) {
        if (searchingInstalled && installedIndex >= int(aMapper.SysFontList().size())) break;
        next = aMapper.NextInstalled(installedIndex);
        searchingInstalled = true;
      }
      if (next.isEmpty()) break;
      // A name starting with "@" is tried without it, unless the request itself has one.
      if (!aFont.Name.startsWith(QLatin1Char('@')) && next.startsWith(QLatin1Char('@'))) next.remove(0, 1);
      candidate = next;
      run.FontMapped = true;
    }

    if (!shaped) {
      // No font has every character: draw the requested face's glyphs rather than drop the text.
      face = library.Face(aFont.Name, aFont.Bold, aFont.Italic);
      shaped = ShapeRun(*face, run.Text, item.Script, run.Rtl);
      candidate = aFont.Name;
      run.FontMapped = false;
      run.NotDef = true;
      const QString text =
          QStringLiteral("No installed font has the characters of \"%1\"; drawn with .notdef glyphs of %2")
              .arg(run.Text, aFont.Name);
      if (aWarning) aWarning(text);
      else qCWarning(rtl::lcPlatform).noquote() << text;
    } else {
      aMapper.AddUsedFont(candidate);
    }

    run.Shaped = true;
    run.FontName = candidate;
    run.Face = face;
    run.Glyphs = shaped;
    run.Complex = complex;
    // Fewer glyphs than UTF-16 units: "fi" drawn as one glyph is 1 against 2.
    run.Ligature = !complex && int(shaped->Glyphs.size()) < int(run.Text.size());
    if (run.Complex || run.Ligature || run.Rtl) complexSeen = true;
    run.FirstGlyphPosition = glyphCounter;
    glyphCounter += int(shaped->Glyphs.size());
    run.LogClust = shaped->LogClust;
    aCallback(run);
  }
}

double RunAdvance(const TAnalyzedRun& aRun, double aEm) {
  if (aRun.Glyphs) return aRun.Face->DesignToPixels(aRun.Glyphs->AdvanceUnits, aEm);
  return aRun.Face->SimpleTextWidth(aRun.Text, aEm);
}

double MeasureText(const QString& aText, bool aRightToLeft, const TFontRequest& aFont, double aEm,
                   TFontMapper& aMapper) {
  if (aText.isEmpty()) return 0;
  // The short way adds up character widths without splitting the line. It is taken when nothing
  // needs shaping and the requested face covers the text; otherwise the fallback chain decides the
  // widths.
  if (!aRightToLeft && !IsComplexScriptText(aText)) {
    auto face = aMapper.Library().Face(aFont.Name, aFont.Bold, aFont.Italic);
    if (face->Covers(aText)) return face->SimpleTextWidth(aText, aEm);
  }
  double width = 0;
  // The empty sink keeps measuring quiet: without a sink, AnalyzeText would log each run that no
  // font has.
  AnalyzeText(
      aText, aRightToLeft, aFont, aMapper, [&](const TAnalyzedRun& aRun) { width += RunAdvance(aRun, aEm); },
      [](const QString&) {});
  return width;
}

}  // namespace vlx::fonts
