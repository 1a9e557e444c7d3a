// Text layout: wrapping, flowing paragraphs, text boxes, tagged text, rich text, display
// reordering of right-to-left text and links found in text.
#include <QFile>
#include <cmath>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

namespace {
bool IsLineBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

double LineHeight(const TFont& aFont) { return GetTextExtent(QStringLiteral("W"), aFont).cy; }
}  // namespace

// The words of a text (each with its trailing spaces) and the line breaks after them.
int TpwCustomDocumentEngine::WrapWideText(const QString& aText, QStringList& aLines, const TFont& aFont, bool aAutoFit,
                                          double aFirstWidth, double aWidth) {
  auto width = [&](const QString& s) { return GetTextExtent(s, aFont).cx; };
  // Auto-fit puts the whole text on one line, replacing what aLines held, and returns the width it
  // needs: the text plus one space and the pen width on both sides.
  if (aAutoFit) {
    aLines = QStringList{aText};
    return int(std::lround(width(aText + QLatin1Char(' ')) + 2 * FPen.Width));
  }
  // Without auto-fit the result is the given width, not the width used. A width of zero or less
  // adds no lines.
  const int result = int(std::lround(aWidth));
  if (aWidth <= 0) return result;
  // Text is added to what aLines already holds, which lets several TextOut() calls build one
  // paragraph. The narrower first width applies while there is at most one line: with a first
  // width of 450 and 120 already on that line, 330 remain.
  double room = aLines.size() <= 1 ? aFirstWidth : aWidth;
  if (!aLines.isEmpty()) room -= width(aLines.last());
  bool lineOpen = !aLines.isEmpty();
  auto place = [&](QString word) {
    const double w = width(word);
    // Nothing measurable, such as the empty word left after a line break, is skipped so that it
    // opens no line.
    if (w <= 0) return;
    if (lineOpen && w <= room) {
      aLines.last() += word;
      room -= w;
      return;
    }
    if (!lineOpen && w <= room) {
      aLines.append(word);
      lineOpen = true;
      room -= w;
      return;
    }
    // A word wider than a whole line is cut into lines that fit; a line holds at least one
    // character, so no text is lost however narrow the width.
    while (width(word) > aWidth && word.size() > 1) {
      qsizetype n = 1;
      while (n < word.size() && width(word.left(n + 1)) <= aWidth) ++n;
      // Keeps a surrogate pair together by moving its first half to the next line, provided the
      // line still holds something.
      if (QChar(word.at(n - 1)).isHighSurrogate() && n < word.size() && n > 1) --n;
      aLines.append(word.left(n));
      word = word.mid(n);
    }
    aLines.append(word);
    lineOpen = true;
    // The last piece stays open, so following words can join it. From here on the full width
    // counts, not the first line's.
    room = aWidth - width(word);
  };
  QString word;
  qsizetype i = 0;
  const qsizetype n = aText.size();
  while (i < n) {
    const QChar c = aText.at(i);
    if (IsLineBreak(c)) {
      place(word);
      word.clear();
      // A break with no open line still needs a line to attach to; this is how blank lines at the
      // start of a text survive.
      if (!lineOpen) aLines.append(QString());
      // The break stays in the text of the line it ends, whatever form it had in the source.
      // TextOut() relies on this when it joins overflowing lines and wraps them again on the next
      // page.
      aLines.last() += QStringLiteral("\r\n");
      aLines.append(QString());
      lineOpen = true;
      room = aWidth;
      // CR followed by LF counts as one break.
      if (c == QLatin1Char('\r') && i + 1 < n && aText.at(i + 1) == QLatin1Char('\n')) ++i;
      ++i;
      continue;
    }
    if (c == QChar(0)) {
      ++i;
      continue;
    }
    word.append(c);
    // A word ends at the last space of a run, so all the spaces stay with the word before them and
    // a wrapped line does not start with them.
    const bool endOfWord = c == QLatin1Char(' ') && (i + 1 >= n || aText.at(i + 1) != QLatin1Char(' '));
    if (endOfWord) {
      place(word);
      word.clear();
    }
    ++i;
  }
  place(word);
  // A break at the very end leaves an empty line behind: "a" followed by a break gives one line,
  // not two.
  if (!aLines.isEmpty() && aLines.last().isEmpty()) aLines.removeLast();
  return result;
}

int TpwCustomDocumentEngine::WrapText(const QString& aText, QStringList& aLines, const TFont& aFont, bool aAutoFit,
                                      double aFirstWidth, double aWidth) {
  // Widths measured along a rotated base line shrink by the cosine of the angle.
  const double c = std::cos(DegToRad(FTextRotationAngle));
  if (aAutoFit) {
    aLines = QStringList{aText};
    return int(std::lround(GetTextExtent(aText + QLatin1Char(' '), aFont).cx * c + 2 * FPen.Width));
  }
  // Near 90 degrees the cosine approaches 0 and the division below would blow up, so the widths
  // are used as they are.
  if (std::abs(c) < 1e-9) return WrapWideText(aText, aLines, aFont, false, aFirstWidth, aWidth);
  // The line may be longer along the slanted base line than the width it covers: at 60 degrees the
  // cosine is 0.5 and a width of 200 wraps at 400.
  WrapWideText(aText, aLines, aFont, false, aFirstWidth / c, aWidth / c);
  return int(std::lround(aWidth));
}

// ---- paragraphs

void TpwCustomDocumentEngine::BeginPara() {
  if (!FIsDocumentStarted) return;
  FNoSorting = false;
  // The space before has to be added first, because the paragraph's Y is taken from the offset.
  FCurrentOffsetY += FTextFormatting->NativeBeforeSpace();
  auto para = std::make_shared<TpwParagraphItem>();
  para->Y = FBandRect.Top + FCurrentOffsetY;
  para->X = FBandRect.Left;
  // The settings are copied, so changes to the formatting do not reach the paragraph already
  // begun.
  para->Settings.Assign(*FTextFormatting);
  para->Font = FFont;
  para->Brush = FBrush;
  para->TextEffects = FTextEffects;
  para->Width = FBandRect.Right - para->X - para->Settings.NativeRightIndent() - para->Settings.NativeLeftIndent();
  // Until EndPara() this is the room down to the band's bottom, not the height of the text;
  // TextOut() measures overflow against it.
  para->Height = FBandRect.Bottom - para->Y;
  FParagraphItem = para;
  FParaItem.clear();
  // One flag for the paragraph itself; TextOut() adds another for each continuation, so the list
  // stays one longer than FParaItem.
  FIsParaStarted = {false};
  FIsParagraphStarted = true;
}

// Adds text to the open paragraph and moves lines that do not fit into continuation items, which
// EndPara() later places on new pages. Returns the height still free in the last item, in the
// measurement unit; 0 without an open paragraph and -1 when a footer overflows.
double TpwCustomDocumentEngine::TextOut(const QString& aText) {
  if (!TextGate() || !FIsParagraphStarted || !FParagraphItem) return 0;
  FNoSorting = false;
  QString text;
  ExpandVariables(aText, false, text);
  // Once the paragraph has overflowed, further text goes to the latest continuation.
  TpwParagraphItem* target = FParaItem.empty() ? FParagraphItem.get() : FParaItem.back().get();
  const double lh = LineHeight(FFont);
  auto remaining = [&](TpwParagraphItem* p) { return p->Height - lh * p->Lines.size() * p->Settings.LineSpacing; };
  WrapWideText(text, target->Lines, FFont, false, target->Width - target->Settings.NativeFirstLineIndent(),
               target->Width);
  double h = remaining(target);
  for (std::size_t k = FParaItem.size(); h <= 0; ++k) {
    auto next = std::make_shared<TpwParagraphItem>();
    next->X = FBandRect.Left;
    next->Y = FBandRect.Top;
    next->Settings.Assign(*FTextFormatting);
    next->Font = FFont;
    next->Brush = FBrush;
    next->TextEffects = FTextEffects;
    next->Width = FBandRect.Right - next->X - next->Settings.NativeRightIndent() - next->Settings.NativeLeftIndent();
    next->Height = FBandRect.Bottom - next->Y;
    const double step = lh * target->Settings.LineSpacing;
    // With lines of 20 and a height of 100, seven lines leave h at -40 and two lines move on. If
    // the text fills the height exactly, h is 0 and the clamp still moves one line.
    int moved = step > 0 ? int(std::ceil(std::abs(h) / step)) : 1;
    moved = std::clamp(moved, 1, int(target->Lines.size()));
    // The moved lines are joined and wrapped afresh, because the next item has its own width and
    // no first-line indent.
    QString overflow;
    for (int i = int(target->Lines.size()) - moved; i < target->Lines.size(); ++i) overflow += target->Lines.at(i);
    for (int i = 0; i < moved; ++i) target->Lines.removeLast();
    // A footer cannot continue on another page; the surplus lines have already been taken off at
    // this point.
    if (FBandType == TpwBandType::btFooter) return -1;
    FParaItem.push_back(next);
    // Marks the item that overflowed and adds an unset flag for its continuation.
    FIsParaStarted.back() = true;
    FIsParaStarted.push_back(false);
    WrapWideText(overflow, next->Lines, FFont, false, next->Width, next->Width);
    target = next.get();
    h = remaining(target);
    // A page that cannot hold one line ends the flow here.
    if (target->Lines.size() <= 1 && h <= 0) break;
  }
  return h / FNativeConversionFactor;
}

// Closes the paragraph, adds it to the current page and puts each continuation on a page of its
// own.
void TpwCustomDocumentEngine::EndPara() {
  if (!FIsDocumentStarted || !FIsParagraphStarted || !FParagraphItem) return;
  const double lh = LineHeight(FFont);
  // Replaces the free room by the height the text really takes, so that the next paragraph starts
  // directly below it.
  FParagraphItem->Height = lh * FParagraphItem->Lines.size() * FParagraphItem->Settings.LineSpacing;
  FCurrentOffsetY += FParagraphItem->Height;
  FIsParagraphStarted = false;
  AddItem(FParagraphItem);
  FParagraphItem.reset();
  // Without automatic pages the continuations are dropped, since there is no page to put them on.
  if (!FIsAutoPaginate) {
    FParaItem.clear();
    return;
  }
  // Taken out of the member first, so the loop does not depend on FParaItem while NewPage() runs.
  const auto continuations = std::move(FParaItem);
  FParaItem.clear();
  for (std::size_t k = 0; k < continuations.size(); ++k) {
    NewPage();
    if (!FIsDocumentStarted) return;
    AddItem(continuations[k]);
    if (k < FIsParaStarted.size()) FIsParaStarted[k] = false;
  }
  if (!continuations.empty()) {
    // The last continuation alone moves the offset, because it is the one that following text
    // shares a page with.
    auto& last = continuations.back();
    last->Height = lh * last->Lines.size() * last->Settings.LineSpacing;
    FCurrentOffsetY += last->Height;
  }
}

// ---- text boxes

void TpwCustomDocumentEngine::TextBox(const TpwRect& aTextRect, const QString& aText, TpwHAlignment aHAlignment,
                                      TpwVAlignment aVAlignment) {
  if (!TextGate()) return;
  FNoSorting = false;
  TpwRect r = ToNativeRect(aTextRect);
  r.Left += FBandRect.Left;
  r.Top += FBandRect.Top;
  // The right and bottom edges are cut to the band: in a band from 50 to 800, a box from 600 to
  // 900 is shifted to 650 and 950, then ends at 800 and is 150 wide.
  r.Right = std::min(r.Right + FBandRect.Left, FBandRect.Right);
  r.Bottom = std::min(r.Bottom + FBandRect.Top, FBandRect.Bottom);
  auto box = std::make_shared<TpwTextBoxItem>();
  box->X = r.Left;
  box->Y = r.Top;
  box->Font = FFont;
  box->Brush = FBrush;
  box->Pen = FPen;
  box->Frame.Assign(FFrame);
  box->BoxWidth = r.Width();
  box->BoxHeight = r.Height();
  box->HAlign = aHAlignment;
  box->VAlign = aVAlignment;
  box->TextEffects = FTextEffects;
  const TpwRect m = FFrame.NativeMargin();
  // Text wraps inside the frame's margins. If they use up the whole width, WrapWideText() adds no
  // lines and the box stays without text.
  const double inner = box->BoxWidth - m.Left - m.Right;
  QString text;
  ExpandVariables(aText, false, text);
  WrapWideText(text, box->Lines, FFont, false, inner, inner);
  AddItem(box);
}

// Draws the lines one at a time through a single reused item, so each can get its own position and
// width. The lines must already be wrapped; this method does not break them. Table cells are drawn
// through it as well.
void TpwCustomDocumentEngine::RenderTextInBox(TpwTextItem& aItem, TpwHAlignment aHAlignment, const TpwRect& aMargins,
                                              double aBoxHeight, double aBoxWidth, TpwVAlignment aVAlignment) {
  TpwTextItem line;
  line.Font = aItem.Font;
  line.Brush = aItem.Brush;
  line.TextEffects = aItem.TextEffects;
  line.RotationAngle = aItem.RotationAngle;
  line.Alignment = aItem.Alignment;
  const double lh = LineHeight(aItem.Font);
  const double usable = aBoxHeight - aMargins.Top - aMargins.Bottom;
  // Rounds to the nearest whole line, so a last line with at least half its height inside is still
  // drawn: 50 pixels at 20 a line give 3 lines, 49 give 2. Further lines are left out, and a box
  // without room draws none.
  const int count = lh > 0 ? std::min(int(std::lround(usable / lh)), int(aItem.Lines.size())) : 0;
  double y = aItem.Y + aMargins.Top;
  if (aVAlignment == TpwVAlignment::vaCenter) y = aItem.Y + (usable - lh * count) / 2;
  else if (aVAlignment == TpwVAlignment::vaBottom) y = aItem.Y + usable - lh * count;
  const double room = aBoxWidth - aMargins.Left - aMargins.Right;
  for (int i = 0; i < count; ++i) {
    QString text = aItem.Lines.at(i);
    // The last line keeps its natural width, as is usual in justified text.
    if (aHAlignment == TpwHAlignment::haJustify && i + 1 < aItem.Lines.size())
      text = JustifyText(text, aItem.Font, room);
    const double w = GetTextSize(text, aItem.Font).cx;
    double x = aItem.X + aMargins.Left;
    if (aHAlignment == TpwHAlignment::haRight) x += room - w;
    else if (aHAlignment == TpwHAlignment::haCenter) x += (room - w) / 2;
    line.X = x;
    line.Y = y;
    line.Lines = QStringList{text};
    line.SetMeasuredWidth(w);
    RenderText(line);
    y += GetTextSize(text, aItem.Font).cy;
  }
}

// ---- tagged text

void TpwCustomDocumentEngine::HTMLTextOut(double aX, double aY, const QString& aHTMLText) {
  // Writes text with simple style tags by cutting it into runs of one font. The position is first
  // turned into points and then pixels, because the unit is switched to pixels while the runs are
  // placed. An inch is 72 points, a millimetre about 2.83464 and a twip a twentieth.
  FNoSorting = false;
  double x = aX, y = aY;
  switch (FMeasurementUnit) {
    case TpwUnitType::muInches: x *= 72, y *= 72; break;
    case TpwUnitType::muMM: x *= 2.83464, y *= 2.83464; break;
    case TpwUnitType::muTwips: x *= 0.05, y *= 0.05; break;
    default: break;
  }
  if (FMeasurementUnit != TpwUnitType::muPixels) x *= PixelsPerPoint(), y *= PixelsPerPoint();
  const TpwUnitType unit = FMeasurementUnit;
  SetMeasurementUnit(TpwUnitType::muPixels);
  double px = ToNativeX(x) + FBandRect.Left;
  const double py = ToNativeY(y) + FBandRect.Top;
  const TFont original = FFont;
  // Places a run and moves px on by its width in the current font. It therefore has to be called
  // before a tag changes the font.
  auto write = [&](const QString& run) {
    if (!TextGate()) return;
    NewTextItem(px, py, run, false, false, {});
    px += GetTextSize(run, FFont).cx;
  };
  QString run;
  const qsizetype n = aHTMLText.size();
  bool escaped = false;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = aHTMLText.at(i);
    // A slash makes the next character literal, so "/<" prints "<" and "//" prints "/". The slash
    // of a closing tag does not come through here, because the tag is read as a whole further
    // down.
    if (c == QLatin1Char('/') && !escaped) {
      if (i + 1 < n && aHTMLText.at(i + 1) == QLatin1Char('/')) {
        run += QLatin1Char('/');
        ++i;
      } else {
        escaped = true;
      }
      continue;
    }
    if (c == QLatin1Char('<') && !escaped) {
      write(run);
      run.clear();
      qsizetype j = i + 1;
      while (j < n && aHTMLText.at(j) != QLatin1Char('>') && aHTMLText.at(j) != QLatin1Char(' ')) ++j;
      // Tags match in either case. One that is not in the list is swallowed without any effect.
      if (j < n && aHTMLText.at(j) == QLatin1Char('>')) {
        const QString tag = aHTMLText.mid(i, j - i + 1).toUpper();
        if (tag == QLatin1String("<B>")) FFont.Bold = true;
        else if (tag == QLatin1String("</B>")) FFont.Bold = false;
        else if (tag == QLatin1String("<U>")) FFont.Underline = true;
        else if (tag == QLatin1String("</U>")) FFont.Underline = false;
        else if (tag == QLatin1String("<I>")) FFont.Italic = true;
        else if (tag == QLatin1String("</I>")) FFont.Italic = false;
        else if (tag == QLatin1String("<S>")) FFont.StrikeOut = true;
        else if (tag == QLatin1String("</S>")) FFont.StrikeOut = false;
        i = j;
      }
      // Collection ended at a blank or the end: only the "<" is dropped.
      continue;
    }
    if (c == QLatin1Char('>') && !escaped) continue;
    escaped = false;
    run += c;
  }
  write(run);
  // Styles left on by unclosed tags go again.
  if (!original.Bold) FFont.Bold = false;
  if (!original.Underline) FFont.Underline = false;
  if (!original.Italic) FFont.Italic = false;
  if (!original.StrikeOut) FFont.StrikeOut = false;
  // Undoes the switch to pixels made at the start, so the caller's unit applies again.
  SetMeasurementUnit(unit);
}

// ---- rich text

void TpwCustomDocumentEngine::DrawRichText(IpwRichTextDocument& aDocument, double aLeft, double aTop, double aRight,
                                           double aBottom, int, int, std::int32_t aBackgroundColor) {
  if (!FIsDocumentStarted || !FCanvas) return;
  // The canvas takes pixels of the input resolution.
  const double kx = double(FInputXRes) / ScreenPPI(), ky = double(FInputYRes) / ScreenPPI();
  // With an input resolution of 300 and a screen of 96 pixels per inch, the factor is 3.125 and 96
  // native pixels become 300.
  const double l = ToNativeX(aLeft) * kx, r = ToNativeX(aRight) * kx, t = ToNativeY(aTop) * ky,
               b = ToNativeY(aBottom) * ky;
  const QRectF box(l, t, r - l, b - t);
  // An empty box, or one with its edges the wrong way round, draws nothing.
  if (box.width() <= 0 || box.height() <= 0) return;
  // Every page of the document, each on a page of its own.
  const int pages = aDocument.Paginate(*FCanvas, box.size(), FInputYRes);
  for (int page = 1; page <= pages && FCanvas; ++page) {
    if (page > 1) NewPage();
    // Checked again because the canvas may be gone after NewPage().
    if (!FCanvas) break;
    // White is taken as no background and is not painted; the top byte of the colour is ignored.
    // The fill comes before the page is drawn, or it would cover the text.
    if ((aBackgroundColor & 0xFFFFFF) != 0xFFFFFF) {
      FCanvas->SetBrush(aBackgroundColor, TZVBrushStyle::bsSolid);
      FCanvas->FillRect(box);
    }
    aDocument.DrawPage(page, *FCanvas, box.topLeft());
  }
}

void TpwCustomDocumentEngine::ExportRichText(const QByteArray& aRtf, double aLeft, double aTop, double aRight,
                                             double aBottom, int aStartPos, int aEndPos,
                                             std::int32_t aBackgroundColor) {
  // Reading RTF is left to a registered loader. A missing loader and an unreadable document both
  // raise EInvalidRichText, with different messages, before anything is drawn.
  IpwRichTextLoader* loader = RichTextLoader();
  if (!loader)
    throw EInvalidRichText(
        QStringLiteral("Rich text cannot be exported: no RTF reader is registered (the document formats' RTF loader is "
                       "missing)"));
  std::unique_ptr<IpwRichTextDocument> document = loader->LoadRtf(aRtf);
  if (!document) throw EInvalidRichText(QStringLiteral("The rich text could not be read"));
  DrawRichText(*document, aLeft, aTop, aRight, aBottom, aStartPos, aEndPos, aBackgroundColor);
}

// Reads the whole file into memory and passes it to the overload above.
void TpwCustomDocumentEngine::ExportRichText(const QString& aFilePath, double aLeft, double aTop, double aRight,
                                             double aBottom, int aStartPos, int aEndPos,
                                             std::int32_t aBackgroundColor) {
  QFile file(aFilePath);
  if (!file.open(QIODevice::ReadOnly))
    throw EInvalidRichText(QStringLiteral("The rich text file could not be read: %1").arg(aFilePath));
  ExportRichText(file.readAll(), aLeft, aTop, aRight, aBottom, aStartPos, aEndPos, aBackgroundColor);
}

// ---- bidi and links

namespace {
enum class TCharClass { ccDigit, ccNeutral, ccRtl, ccLtr };
// A coarse split, not the full Unicode bidirectional algorithm: ASCII digits, ASCII punctuation
// and space, and the Hebrew and Arabic ranges are told apart, and any other character counts as
// left-to-right.
TCharClass ClassOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return TCharClass::ccDigit;
  if ((u >= 32 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126))
    return TCharClass::ccNeutral;
  if ((u >= 0x0590 && u <= 0x05FF) || (u >= 0xFB1E && u <= 0xFB4F) || (u >= 0x0600 && u <= 0x06FF) ||
      (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
    return TCharClass::ccRtl;
  return TCharClass::ccLtr;
}
// Reversing a text turns its brackets the wrong way round, so each one is swapped for its partner.
QChar Mirror(QChar c) {
  switch (c.unicode()) {
    case '(': return QLatin1Char(')');
    case ')': return QLatin1Char('(');
    case '<': return QLatin1Char('>');
    case '>': return QLatin1Char('<');
    case '[': return QLatin1Char(']');
    case ']': return QLatin1Char('[');
    case '{': return QLatin1Char('}');
    case '}': return QLatin1Char('{');
    default: return c;
  }
}
}  // namespace

// Turns text from reading order into display order, for output that places characters from left to
// right. The text is cut into runs; left-to-right runs keep their place and each right-to-left
// stretch is built backwards.
void TpwCustomDocumentEngine::ReorderBiDiText(const QString& aText, QString& aResult) {
  // Runs of one class; digits keep the separators that join them to further digits.
  struct TRun {
    TCharClass Class;
    QString Text;
  };
  std::vector<TRun> runs;
  for (qsizetype i = 0; i < aText.size(); ++i) {
    TCharClass cls = ClassOf(aText.at(i));
    const QChar c = aText.at(i);
    // A separator between two digits belongs to the number, so "1,234.50" stays a single run and
    // keeps its order. With a hyphen, "12-5" gives three runs.
    if (cls == TCharClass::ccNeutral && !runs.empty() && runs.back().Class == TCharClass::ccDigit &&
        i + 1 < aText.size() && ClassOf(aText.at(i + 1)) == TCharClass::ccDigit &&
        (c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('$') || c == QLatin1Char('%')))
      cls = TCharClass::ccDigit;
    if (runs.empty() || runs.back().Class != cls) runs.push_back({cls, QString()});
    runs.back().Text += c;
  }
  QStringList output;
  bool seenRtl = false;
  qsizetype insertAt = -1;  // inside a right-to-left stretch: where the next run goes
  for (std::size_t k = 0; k < runs.size(); ++k) {
    TRun& run = runs[k];
    if (run.Class == TCharClass::ccRtl) seenRtl = true;
    // Digits after right-to-left text and neutrals between such runs stay in its stretch.
    const bool nextJoins = k + 1 < runs.size() && runs[k + 1].Class != TCharClass::ccLtr;
    const bool inRtl = run.Class == TCharClass::ccRtl || (insertAt >= 0 && run.Class == TCharClass::ccDigit) ||
                       (insertAt >= 0 && run.Class == TCharClass::ccNeutral && nextJoins);
    if (!inRtl) {
      // A run outside the stretch closes it; the next right-to-left run starts a new one at the
      // end of the output.
      insertAt = -1;
      output << run.Text;
      continue;
    }
    QString text = run.Text;
    // Numbers read from left to right even inside right-to-left text, so their digits are not
    // reversed.
    if (run.Class != TCharClass::ccDigit) {
      text = ReverseText(text);
      if (seenRtl)
        for (qsizetype i = 0; i < text.size(); ++i)
          if (!(k + 1 == runs.size() && i == 0)) text[i] = Mirror(text.at(i));
    }
    // The position stays fixed for the whole stretch, so each new run lands before the earlier
    // ones. A Hebrew word, a space and "12" come out as "12", the space and the reversed word.
    if (insertAt < 0) insertAt = output.size();
    output.insert(insertAt, text);
  }
  aResult = output.join(QString());
}

// Finds the first link at or after aPosition and returns its start and text. If there is none,
// aLink is empty and aPosition keeps its value, so callers should test aLink.
void TpwCustomDocumentEngine::FindLinkInText(const QString& aText, int& aPosition, QString& aLink) {
  aLink.clear();
  // The search runs on a lower-case copy, while the link itself is cut from aText and keeps its
  // capitals.
  const QString lower = aText.toLower();
  const qsizetype from = std::max(0, aPosition);
  qsizetype best = -1;
  bool filePath = false;
  auto consider = [&](qsizetype at, bool path) {
    if (at >= 0 && (best < 0 || at < best)) best = at, filePath = path;
  };
  for (const char* prefix : {"www.", "ftp://", "http://"}) consider(lower.indexOf(QLatin1String(prefix), from), false);
  for (qsizetype at = lower.indexOf(QLatin1Char('@'), from); at >= 0; at = lower.indexOf(QLatin1Char('@'), at + 1)) {
    // With no dot after this "@" there is none after a later one either, so the search for mail
    // addresses can stop.
    if (!lower.mid(at + 1).contains(QLatin1Char('.'))) break;
    qsizetype start = at;
    auto addressChar = [](QChar c) {
      return c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    while (start > from && addressChar(lower.at(start - 1))) --start;
    // An "@" with no address character before it is passed over and the next one is tried.
    if (start < at) {
      consider(start, false);
      break;
    }
  }
  const qsizetype drive = lower.indexOf(QStringLiteral(":\\"), from);
  // The path begins at the drive letter, one place before the colon. The comparison makes sure
  // that this letter lies within the searched part.
  if (drive > from) consider(drive - 1, true);
  consider(lower.indexOf(QLatin1String("https://"), from), false);
  if (best < 0) return;
  aPosition = int(best);
  qsizetype end = best;
  if (filePath) {
    const int e = FindPathEnd(aText.mid(best));
    // The result is taken as a position counted from 1 within the path: with best at 10 and a
    // result of 5, the link ends before index 14. Zero or less means that the path runs to the end
    // of the text.
    end = e > 0 ? best + e - 1 : aText.size();
  } else {
    // The link runs on while characters are in this set or are ASCII letters; a space, a bracket
    // or a quote ends it.
    static const QString kLinkChars = QStringLiteral("%&+,-./0123456789:;=?@_");
    while (end < aText.size() && (kLinkChars.contains(lower.at(end)) ||
                                  (lower.at(end) >= QLatin1Char('a') && lower.at(end) <= QLatin1Char('z'))))
      ++end;
  }
  aLink = aText.mid(best, end - best);
}

}  // namespace vlx::pdf
