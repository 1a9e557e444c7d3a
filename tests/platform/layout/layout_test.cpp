// Paragraph lines and pagination over hand-made flows: breaking, tabs, alignment, bidi order, the
// keep rules, widows and orphans, tables across pages, and progress on any input.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/canvas/zvdisplaylist.h"
#include "platform/layout/paginator.h"
#include "tests/support/pinned_fonts.h"

namespace vlx::layout {
namespace {

// Only the key, the text and the size are set. Many tests measure with a default TZVCanvasFont and
// compare the result with these runs, so they rely on that font having the same size 10 that is
// the default here.
TLayoutRun Text(const QString& aText, int aKey = -1, double aSize = 10) {
  TLayoutRun run;
  run.Text = aText;
  run.Key = aKey;
  run.Font.Size = aSize;
  return run;
}

// The block takes its key from its first run, read from block.Runs because aRuns has already been
// moved from. A paragraph without runs keeps the block's default key.
TLayoutBlock Para(std::vector<TLayoutRun> aRuns, TLayoutParaStyle aStyle = {}) {
  TLayoutBlock block;
  block.Runs = std::move(aRuns);
  block.Style = std::move(aStyle);
  if (!block.Runs.empty()) block.Key = block.Runs.front().Key;
  return block;
}

class LayoutTest : public ::testing::Test {
 protected:
  // Declared before Measure because members are initialised in declaration order: the pinned fonts
  // are fetched before anything is measured.
  vlx::testing::TPinnedFonts& Fonts = vlx::testing::PinnedFonts();
  TTextMeasure Measure{96};

  // Rebuilds each line's text from its pieces. Start and End are offsets into the text of the run
  // a piece belongs to, End excluded. A tab is shown as a mark, so a line with tabs can still be
  // compared as a string.
  QStringList LineTexts(const TLayoutBlock& aBlock, double aWidth) {
    QStringList texts;
    for (const TLayoutLine& line : FormatParagraph(aBlock, aWidth, Measure).Lines) {
      QString t;
      for (const TLinePiece& p : line.Pieces) {
        const TLayoutRun& run = aBlock.Runs[size_t(p.Run)];
        t += p.Kind == TLinePiece::pkTab ? QStringLiteral("<tab>") : run.Text.mid(p.Start, p.End - p.Start);
      }
      texts.append(t);
    }
    return texts;
  }
};

TEST_F(LayoutTest, LinesBreakAtOpportunitiesAndLongWordsAreCut) {
  const TLayoutBlock block = Para({Text(QStringLiteral("the quick brown fox jumps over the lazy dog"))});
  const double word = Measure.Width(TZVCanvasFont(), QStringLiteral("the quick brown"));
  // The space at a break stays at the end of the line above, as in "the quick brown ", although
  // the width leaves only 1 beyond the last word. So that space does not count when deciding
  // whether a word fits.
  EXPECT_EQ(LineTexts(block, word + 1), (QStringList{"the quick brown ", "fox jumps over ", "the lazy dog"}));
  // One word wider than the line: cut where it overflows, never an empty line.
  const TLayoutBlock longWord = Para({Text(QStringLiteral("abcdefghij"))});
  // The extra 0.5 absorbs rounding so that "abcd" fits, yet is too little for the next letter.
  // Joining the pieces again then shows that cutting neither loses nor repeats a character.
  const QStringList cut = LineTexts(longWord, Measure.Width(TZVCanvasFont(), QStringLiteral("abcd")) + 0.5);
  EXPECT_EQ(cut.join(QString()), QStringLiteral("abcdefghij"));
  EXPECT_EQ(cut.first(), QStringLiteral("abcd"));
  // No wrap: one line whatever the width.
  TLayoutParaStyle noWrap;
  noWrap.NoWrap = true;
  EXPECT_EQ(LineTexts(Para({Text(QStringLiteral("a b c d e f"))}, noWrap), 5).size(), 1);
  // An empty paragraph still has one line of its font's height.
  const TFormattedParagraph empty = FormatParagraph(Para({}), 100, Measure);
  // Asserted rather than expected, because the next line reads Lines[0] and an empty vector must
  // stop the test first.
  ASSERT_EQ(empty.Lines.size(), 1u);
  EXPECT_DOUBLE_EQ(empty.Lines[0].Height, Measure.Metrics(TZVCanvasFont()).Height);
}

// A code sample (no-wrap paragraphs in a row) whose longest line is wider than the page is set
// smaller as a whole until that line fits; one that fits, and other paragraphs, keep their size.
TEST_F(LayoutTest, AnOverlongCodeSampleIsSetSmallerAsAWhole) {
  TLayoutParaStyle code;
  code.NoWrap = true;
  // The indent takes part in the fit: the text may use only 280 of the 300 wide page, which is why
  // 20 is added to each measured width below.
  code.LeftIndent = 20;
  const QString longLine =
      QStringLiteral("    call(with, many, arguments, that, run, past, the, edge, of, the, page);");
  auto flow = std::make_shared<TLayoutFlow>();
  flow->Blocks = {Para({Text(QStringLiteral("Before the sample"))}),
                  Para({Text(QStringLiteral("int main() {"))}, code),
                  Para({Text(longLine)}, code),
                  Para({Text(QStringLiteral("}"))}, code),
                  Para({Text(QStringLiteral("Between"))}),
                  Para({Text(QStringLiteral("short();"))}, code)};
  const double natural = Measure.Width(TZVCanvasFont(), longLine);
  // Guards the premise: if the pinned fonts set this line within the page, nothing would shrink
  // and the checks below would mean nothing.
  ASSERT_GT(natural + 20, 300);
  TLayoutDocument doc(flow, 300, 96);
  // The sizes are read before any call to FormatNextPage, so the shrinking may not wait for the
  // first page.
  const std::vector<TLayoutBlock>& blocks = doc.Flow().Blocks;
  const double size = blocks[2].Runs[0].Font.Size;
  EXPECT_LT(size, 10);
  // Doubling turns half points into whole numbers: 7.5 gives 15 and passes, 7.3 gives 14.6 and
  // leaves 0.6.
  EXPECT_EQ(std::fmod(size * 2, 1.0), 0) << "half points";
  EXPECT_EQ(blocks[1].Runs[0].Font.Size, size);
  EXPECT_EQ(blocks[3].Runs[0].Font.Size, size);
  TZVCanvasFont font;
  font.Size = size;
  EXPECT_LE(20 + Measure.Width(font, longLine), 300.01);
  // Together with the check above this pins the size from both sides: it fits, and the next half
  // point up would not. It is therefore the largest half-point size that fits.
  font.Size = size + 0.5;
  EXPECT_GT(20 + Measure.Width(font, longLine), 300) << "no smaller than needed";
  // Block 5 is no-wrap too, but "Between" separates it from the long sample, so it is judged alone
  // and keeps its size. Blocks 0 and 4 are ordinary paragraphs around the sample.
  for (int other : {0, 4, 5}) EXPECT_EQ(blocks[size_t(other)].Runs[0].Font.Size, 10) << other;
}

TEST_F(LayoutTest, RightTabWithLeaderAndAlignment) {
  TLayoutParaStyle style;
  style.Tabs = {{300, TLayoutTabAlign::ltaRight, QStringLiteral(".")}};
  TLayoutRun tab;
  tab.Kind = TLayoutRunKind::rkTab;
  const TLayoutBlock toc = Para({Text(QStringLiteral("Chapter one")), tab, Text(QStringLiteral("12"))}, style);
  const TFormattedParagraph f = FormatParagraph(toc, 400, Measure);
  ASSERT_EQ(f.Lines.size(), 1u);
  const auto& pieces = f.Lines[0].Pieces;
  // Text, tab and number make one piece each, in that order; the indexes used below depend on it.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].Kind, TLinePiece::pkTab);
  EXPECT_EQ(pieces[1].Leader, QStringLiteral("."));
  // The page number ends at the stop.
  EXPECT_NEAR(pieces[2].X + pieces[2].Width, 300, 1e-6);

  TLayoutParaStyle centered;
  centered.Align = TLayoutAlign::laCenter;
  const TFormattedParagraph c = FormatParagraph(Para({Text(QStringLiteral("mid"))}, centered), 200, Measure);
  // The free width is split evenly: content 20 wide in a line of 200 would start at 90.
  EXPECT_NEAR(c.Lines[0].Pieces[0].X, (200 - c.Lines[0].ContentWidth) / 2, 1e-6);
  TLayoutParaStyle justified;
  justified.Align = TLayoutAlign::laJustify;
  const TLayoutBlock j = Para({Text(QStringLiteral("aa bb cc dd ee ff gg hh"))}, justified);
  const TFormattedParagraph jf = FormatParagraph(j, 100, Measure);
  // At least two lines are needed, since the last line of a justified paragraph is not stretched.
  // With a single line, the first would also be the last.
  ASSERT_GT(jf.Lines.size(), 1u);
  // A stretched line reports the widened width as its ContentWidth, while the last line keeps its
  // natural width and stays below 100.
  EXPECT_NEAR(jf.Lines[0].ContentWidth, 100, 1e-6);
  EXPECT_LT(jf.Lines.back().ContentWidth, 100);
}

TEST_F(LayoutTest, BidiPiecesInVisualOrder) {
  TLayoutParaStyle rtl;
  rtl.RightToLeft = true;
  const TLayoutBlock block = Para({Text(QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD"))}, rtl);
  const TFormattedParagraph f = FormatParagraph(block, 300, Measure);
  ASSERT_EQ(f.Lines.size(), 1u);
  const auto& pieces = f.Lines[0].Pieces;
  // Only a lower bound is set, because the space between the two words may form a piece of its
  // own. The checks below therefore use the first and last piece, not fixed indexes.
  ASSERT_GE(pieces.size(), 2u);
  // Right-aligned; the Hebrew (logically last) stands left of the Latin word.
  EXPECT_EQ(pieces.front().Level & 1, 1);
  // The rightmost piece is exactly "abc": the space after it belongs to the right-to-left text,
  // not to the Latin word.
  EXPECT_EQ(block.Runs[0].Text.mid(pieces.back().Start, pieces.back().End - pieces.back().Start),
            QStringLiteral("abc"));
  EXPECT_NEAR(pieces.back().X + pieces.back().Width, 300, 1e-6);
}

// A right-to-left paragraph's left alignment is its start, the right; right stays right.
TEST_F(LayoutTest, RightToLeftAlignment) {
  // Each case names the edge the text must touch. In the first case alignment and edge differ:
  // laLeft in a right-to-left paragraph ends at 300, just as laRight does.
  const struct {
    TLayoutAlign Align;
    bool RightToLeft;
    bool AtRight;
  } cases[] = {
      {TLayoutAlign::laLeft, true, true},
      {TLayoutAlign::laRight, true, true},
      {TLayoutAlign::laLeft, false, false},
      {TLayoutAlign::laRight, false, true},
  };
  for (const auto& c : cases) {
    TLayoutParaStyle style;
    style.RightToLeft = c.RightToLeft;
    style.Align = c.Align;
    const TFormattedParagraph f =
        FormatParagraph(Para({Text(QStringLiteral("\u05E9\u05DC\u05D5\u05DD"))}, style), 300, Measure);
    ASSERT_EQ(f.Lines.size(), 1u);
    const TLinePiece& p = f.Lines[0].Pieces.front();
    // At the right the piece's end is compared with 300, at the left its start with 0. The
    // alignment and direction are printed on failure, since all cases share this line.
    EXPECT_NEAR(c.AtRight ? p.X + p.Width : p.X, c.AtRight ? 300 : 0, 1e-6) << int(c.Align) << c.RightToLeft;
  }
}

// A right-to-left list item: the indents are the right side's, so the marker hangs at the right
// and the text ends at the level's indent.
TEST_F(LayoutTest, RightToLeftIndentsAreOnTheRight) {
  TLayoutParaStyle item;
  item.RightToLeft = true;
  item.LeftIndent = 40;
  // Added to LeftIndent for the first line only: 40 - 20 = 20 from the right edge, where the
  // marker hangs. The tab stop at 40 then brings the first line's text to the indent of the lines
  // below it.
  item.FirstIndent = -20;
  item.RightIndent = 10;
  item.Tabs = {{40, TLayoutTabAlign::ltaLeft, QString()}};
  TLayoutRun tab;
  tab.Kind = TLayoutRunKind::rkTab;
  const QString word = QStringLiteral("\u05E9\u05DC\u05D5\u05DD ");
  // Twenty words are more than one line holds, so there is a second line to check. Trimming
  // removes the last word's space, so the paragraph does not end in one.
  const TLayoutBlock block = Para({Text(QStringLiteral("\u2022")), tab, Text(word.repeated(20).trimmed())}, item);
  const TFormattedParagraph f = FormatParagraph(block, 300, Measure);
  ASSERT_GT(f.Lines.size(), 1u);
  // Pieces are stored from left to right, so the paragraph's logical beginning, the marker, is the
  // last piece of a right-to-left line.
  const TLinePiece& marker = f.Lines[0].Pieces.back();
  EXPECT_EQ(marker.Run, 0) << "the marker stands rightmost";
  EXPECT_NEAR(marker.X + marker.Width, 300 - 20, 1e-6);
  // Each starts at the edge opposite to the one sought, so that max and min can only move it
  // towards the pieces. Run 2 is the text; the marker and the tab are left out.
  double textRight = 0, left = 300;
  for (const TLinePiece& p : f.Lines[0].Pieces)
    if (p.Run == 2) textRight = std::max(textRight, p.X + p.Width);
  EXPECT_NEAR(textRight, 300 - 40, 1e-6);
  // The second line has neither marker nor tab, so its pieces show the plain indents: RightIndent
  // 10 holds at the left and LeftIndent 40 at the right.
  for (const TLinePiece& p : f.Lines[1].Pieces) left = std::min(left, p.X);
  // A lower bound, not an exact position, because words seldom fill a line completely.
  EXPECT_GE(left, 10 - 1e-6);
  double right = 0;
  for (const TLinePiece& p : f.Lines[1].Pieces) right = std::max(right, p.X + p.Width);
  EXPECT_NEAR(right, 300 - 40, 1e-6);
}

// Every line of a wrapped right-to-left paragraph ends at the right edge; the space a line breaks
// after stands at its left, outside the text.
TEST_F(LayoutTest, RightToLeftLinesEndAtTheRightEdge) {
  TLayoutParaStyle rtl;
  rtl.RightToLeft = true;
  QString text;
  // Each word pair changes direction, so lines hold several pieces, and breaks can fall after a
  // word of either direction.
  for (int i = 0; i < 12; ++i) text += QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc ");
  const TLayoutBlock block = Para({Text(text.trimmed())}, rtl);
  const TFormattedParagraph f = FormatParagraph(block, 200, Measure);
  ASSERT_GT(f.Lines.size(), 2u);
  for (const TLayoutLine& line : f.Lines) {
    double right = 0;
    for (const TLinePiece& p : line.Pieces) {
      const QString piece = block.Runs[0].Text.mid(p.Start, p.End - p.Start);
      // Pieces of spaces alone do not count, so the edge found is that of visible text and a space
      // hanging outside it cannot satisfy the check.
      if (!piece.trimmed().isEmpty()) right = std::max(right, p.X + p.Width);
    }
    EXPECT_NEAR(right, 200, 1e-6);
    // The text was trimmed, so the last line has no space to break after.
    if (line.Last) continue;
    const TLinePiece& leftmost = line.Pieces.front();
    EXPECT_TRUE(block.Runs[0].Text.mid(leftmost.Start, leftmost.End - leftmost.Start).endsWith(QLatin1Char(' ')));
  }
}

// Twenty lines of 10 pt text are 20 x ~11.5 px; pages of 100 px hold 8.
std::shared_ptr<TLayoutFlow> Lines(int aCount, int aKeyBase = 0) {
  auto flow = std::make_shared<TLayoutFlow>();
  // Each item is a paragraph of its own, and its key is aKeyBase plus its index. With base 0 the
  // key equals the block index, so PageOfKey(3, 0) asks for Blocks[3].
  for (int i = 0; i < aCount; ++i) flow->Blocks.push_back(Para({Text(QStringLiteral("line %1").arg(i), aKeyBase + i)}));
  return flow;
}

// Pages the document to its end and returns how much each page took. A table row's box (Row >= 0)
// counts as one, while a paragraph's box counts its lines from First up to, but not including,
// Last.
std::vector<int> PageSizes(TLayoutDocument& aDoc, double aHeight) {
  std::vector<int> sizes;
  while (aDoc.FormatNextPage(aHeight)) {
    int lines = 0;
    for (const TPlacedBox& b : aDoc.Page(aDoc.PageCount() - 1).Boxes) lines += b.Row >= 0 ? 1 : b.Last - b.First;
    sizes.push_back(lines);
    // EXPECT records the failure but does not leave the function, so the break below is what ends
    // a layout that makes pages forever.
    EXPECT_LT(sizes.size(), 1000u) << "layout loops";
    if (sizes.size() >= 1000) break;
  }
  return sizes;
}

TEST_F(LayoutTest, PageBreakKeepWithNextAndKeepTogether) {
  const double h = Measure.Metrics(TZVCanvasFont()).Height;
  auto flow = Lines(6);
  flow->Blocks[3].Style.PageBreakBefore = true;
  TLayoutDocument breaks(flow, 300, 96);
  // A page of 100 line heights would hold all six lines, so only the forced break before block 3
  // can split them into 3 and 3.
  EXPECT_EQ(PageSizes(breaks, 100 * h), (std::vector<int>{3, 3}));
  // PageOfKey counts pages from 1, while Page(n) counts from 0. A key that no item has gives -1.
  EXPECT_EQ(breaks.PageOfKey(3, 0), 2);
  EXPECT_EQ(breaks.PageOfKey(99, 0), -1);

  // A heading at the foot moves to the next page with its paragraph.
  auto kwn = Lines(4);
  kwn->Blocks[2].Style.KeepWithNext = true;
  TLayoutDocument keep(kwn, 300, 96);
  // Three lines fit a page, the 0.5 being slack for rounding. Block 2 would be the third, but it
  // has to stay with block 3, so the page ends after two lines.
  EXPECT_EQ(PageSizes(keep, 3 * h + 0.5), (std::vector<int>{2, 2}));

  // Keep lines together: a three-line paragraph that does not fit goes whole to the next page.
  auto together = Lines(1);
  together->Blocks.push_back(Para({Text(QStringLiteral("aa bb cc dd ee ff"))}));
  together->Blocks.back().Style.KeepLinesTogether = true;
  TLayoutDocument tog(together, Measure.Width(TZVCanvasFont(), QStringLiteral("aa bb")) + 1, 96);
  EXPECT_EQ(PageSizes(tog, 3 * h + 0.5), (std::vector<int>{1, 3}));
}

TEST_F(LayoutTest, WidowsAndOrphans) {
  const double h = Measure.Metrics(TZVCanvasFont()).Height;
  // Two words fill a line, so a paragraph of n words, n even, has n / 2 lines: 6 words make 3 and
  // 8 make 4.
  const double width = Measure.Width(TZVCanvasFont(), QStringLiteral("w1 w2")) + 1;
  auto paragraph = [&](int aWords) {
    QStringList words;
    for (int i = 1; i <= aWords; ++i) words << QStringLiteral("w%1").arg(i);
    return Para({Text(words.join(QLatin1Char(' ')))});
  };
  // Orphan: after 2 lines, one more would fit, but a paragraph's first line never stands alone.
  auto orphan = Lines(2);
  orphan->Blocks.push_back(paragraph(6));  // 3 lines
  TLayoutDocument o(orphan, width, 96);
  EXPECT_EQ(PageSizes(o, 3 * h + 0.5), (std::vector<int>{2, 3}));
  // Widow: 4 lines, 3 fit: the third goes over with the last.
  auto widow = std::make_shared<TLayoutFlow>();
  widow->Blocks.push_back(paragraph(8));
  TLayoutDocument w(widow, width, 96);
  EXPECT_EQ(PageSizes(w, 3 * h + 0.5), (std::vector<int>{2, 2}));
  // The control is on unless switched off, as the result above shows. A new document is made over
  // the changed flow because w has already been paged.
  widow->Blocks[0].Style.WidowControl = false;
  TLayoutDocument free(widow, width, 96);
  EXPECT_EQ(PageSizes(free, 3 * h + 0.5), (std::vector<int>{3, 1}));
}

TEST_F(LayoutTest, EveryPageTakesSomethingAndTallObjectsStandAlone) {
  auto flow = Lines(2);
  TLayoutRun tall;
  tall.Kind = TLayoutRunKind::rkObject;
  // The object's height of 500 is five times the page height used below, so no page can hold it.
  tall.Measure = [] { return TLayoutObjectSize{50, 500, 500}; };
  flow->Blocks.insert(flow->Blocks.begin() + 1, Para({tall}));
  TLayoutDocument doc(flow, 300, 96);
  EXPECT_EQ(PageSizes(doc, 100), (std::vector<int>{1, 1, 1}));
  // A page smaller than one line still takes one line per page.
  TLayoutDocument tiny(Lines(3), 300, 96);
  EXPECT_EQ(PageSizes(tiny, 1), (std::vector<int>{1, 1, 1}));
  TLayoutDocument none(std::make_shared<TLayoutFlow>(), 300, 96);
  // An empty flow yields no page at all, not one blank page.
  EXPECT_FALSE(none.FormatNextPage(100));
}

std::shared_ptr<TLayoutFlow> CellFlow(const QString& aText, int aKey) {
  auto flow = std::make_shared<TLayoutFlow>();
  flow->Blocks.push_back(Para({Text(aText, aKey)}));
  return flow;
}

TEST_F(LayoutTest, TablesRepeatHeadingRowsAndSplitRows) {
  auto table = std::make_shared<TLayoutTable>();
  table->ColumnWidths = {100, -25, 0};
  table->Width = 400;
  for (int r = 0; r < 6; ++r) {
    TLayoutRow row;
    row.Heading = r == 0;
    // Keys are 100 * r + c, which makes the lookups below readable: 300 is the first cell of row
    // 3, and 1 the second cell of the heading.
    for (int c = 0; c < 3; ++c)
      row.Cells.push_back(
          {CellFlow(r == 0 ? QStringLiteral("Head %1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c), 100 * r + c)});
    table->Rows.push_back(row);
  }
  auto flow = std::make_shared<TLayoutFlow>();
  TLayoutBlock block;
  block.Kind = TLayoutBlock::bkTable;
  block.Table = table;
  flow->Blocks.push_back(block);
  TLayoutDocument doc(flow, 500, 96);
  // A row is one line high plus padding and border above and below. With three rows to a page, the
  // pages hold rows 0 1 2, then 0 3 4, then 0 5.
  const double row = Measure.Metrics(TZVCanvasFont()).Height + 2 * (table->CellPadding + table->BorderWidth);
  while (doc.FormatNextPage(3 * row + 0.5)) {}
  ASSERT_EQ(doc.PageCount(), 3);
  // Page 2 starts with the repeated heading, then rows 3 and 4.
  const TLayoutPage& second = doc.Page(1);
  ASSERT_EQ(second.Boxes.size(), 3u);
  EXPECT_TRUE(second.Boxes[0].RepeatedHeading);
  EXPECT_EQ(second.Boxes[0].Row, 0);
  EXPECT_EQ(second.Boxes[1].Row, 3);
  EXPECT_EQ(doc.PageOfKey(300, 0), 2);
  EXPECT_EQ(doc.PageOfKey(1, 0), 1) << "a repeated heading does not move its items";

  // A row of a tall cell is cut between its lines.
  auto tall = std::make_shared<TLayoutTable>();
  TLayoutRow big;
  auto cell = std::make_shared<TLayoutFlow>();
  // Five one-line paragraphs with keys 0 to 4 stand in a single cell, so key 4 is found where the
  // last part of the cut row lands.
  for (int i = 0; i < 5; ++i) cell->Blocks.push_back(Para({Text(QStringLiteral("cell line %1").arg(i), i)}));
  big.Cells.push_back({cell});
  tall->Rows.push_back(big);
  auto flow2 = std::make_shared<TLayoutFlow>();
  TLayoutBlock tb;
  tb.Kind = TLayoutBlock::bkTable;
  tb.Table = tall;
  flow2->Blocks.push_back(tb);
  TLayoutDocument split(flow2, 300, 96);
  // Three line heights and 10 more cannot hold the five lines, so the only row has to continue on
  // a second page.
  while (split.FormatNextPage(3 * Measure.Metrics(TZVCanvasFont()).Height + 10)) {}
  EXPECT_EQ(split.PageCount(), 2);
  EXPECT_EQ(split.PageOfKey(4, 0), 2);
}

TEST_F(LayoutTest, DrawingReportsLinksAndCheckpointsAlikeOnEveryCanvas) {
  auto flow = Lines(3);
  TLayoutRun link = Text(QStringLiteral("a link"), 7);
  link.Link = true;
  flow->Blocks[1].Runs.push_back(link);
  // Checkpoint and link sit in the same block, so the test also fixes the order of their
  // callbacks: the checkpoint is reported before the link.
  flow->Blocks[1].Checkpoints.push_back({QStringLiteral("_topic_a"), 1});
  TLayoutRun field;
  field.Kind = TLayoutRunKind::rkField;
  field.Text = QStringLiteral("00");
  // Called while drawing, when the page number and page count are known. That is why the dump is
  // searched for "Page 1 of 1" and not for the run's own 00.
  field.FieldText = [](const TLayoutDrawContext& c) {
    return QStringLiteral("Page %1 of %2").arg(c.PageNo).arg(c.PageCount);
  };
  flow->Blocks[2].Runs = {field};
  TLayoutDocument doc(flow, 300, 96);
  // All pages are formatted before drawing, so the field gets the final page count. Everything
  // fits one page of 1000.
  while (doc.FormatNextPage(1000)) {}
  // Draws page 1 at offset 10, 20 and returns its callbacks as text in the order they came. Two
  // canvases can then be compared with one string list, covering keys, positions, sizes and order.
  auto draw = [&](vlx::canvas::IZVCanvas& aCanvas) {
    QStringList events;
    doc.DrawPage(
        1, aCanvas, 10, 20, 1000, false,
        [&](int aKey, const QRectF& r) {
          events
              << QStringLiteral("link %1 %2 %3 %4 %5").arg(aKey).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        },
        [&](int aKey, const QString& aName, double x, double y) {
          events << QStringLiteral("checkpoint %1 %2 %3 %4").arg(aKey).arg(aName).arg(x).arg(y);
        });
    return events;
  };
  vlx::canvas::TZVNullCanvas null(96);
  vlx::canvas::TZVDisplayListCanvas recorder(96);
  const QStringList a = draw(null);
  const QStringList b = draw(recorder);
  // One canvas discards the drawing and the other records it. Equal events mean the positions come
  // from the layout and not from the canvas.
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 2);
  EXPECT_TRUE(a[0].startsWith(QStringLiteral("checkpoint 1 _topic_a 10 ")));
  EXPECT_TRUE(a[1].startsWith(QStringLiteral("link 7 ")));
  EXPECT_TRUE(recorder.Dump().filter(QStringLiteral("\"Page 1 of 1\"")).size() == 1)
      << recorder.Dump().join('\n').toStdString();
  // Twice the same list.
  vlx::canvas::TZVDisplayListCanvas again(96);
  draw(again);
  EXPECT_EQ(again.Dump(), recorder.Dump());
}

// The formatted blocks and the pages of a document as text, every number kept.
QString LayoutDump(TLayoutDocument& aDoc, double aPageHeight) {
  QString out;
  const auto line = [&](const TLayoutLine& aLine) {
    out +=
        QStringLiteral(" L%1/%2/%3/%4:").arg(aLine.Ascent).arg(aLine.Descent).arg(aLine.Height).arg(aLine.ContentWidth);
    for (const TLinePiece& p : aLine.Pieces) {
      out += QStringLiteral(" %1,%2,%3-%4@%5+%6 l%7 %8")
                 .arg(int(p.Kind))
                 .arg(p.Run)
                 .arg(p.Start)
                 .arg(p.End)
                 .arg(p.X)
                 .arg(p.Width)
                 .arg(p.Level)
                 .arg(p.Leader);
      for (double a : p.Advances) out += QStringLiteral(" %1").arg(a);
    }
  };
  // A std::function, because the lambda calls itself for a table inside a cell, which a lambda
  // held in an auto variable cannot do by its own name.
  std::function<void(const TFormattedTable&)> table = [&](const TFormattedTable& aTable) {
    for (double x : aTable.ColumnX) out += QStringLiteral(" x%1").arg(x);
    for (size_t r = 0; r < aTable.Rows.size(); ++r) {
      out += QStringLiteral("\n row %1 h%2").arg(r).arg(aTable.RowHeight[r]);
      for (const TFormattedTable::TCellLines& cell : aTable.Rows[r]) {
        out += QStringLiteral("\n  cell %1+%2 h%3").arg(cell.Column).arg(cell.Span).arg(cell.Height);
        // Lines, LineTop, LineBlock and LineTable run in parallel. An entry with a LineTable is a
        // nested table; any other is a line of text.
        for (size_t l = 0; l < cell.Lines.size(); ++l) {
          out += QStringLiteral("\n   t%1 b%2").arg(cell.LineTop[l]).arg(cell.LineBlock[l]);
          if (cell.LineTable[l]) table(*cell.LineTable[l]);
          else line(*cell.Lines[l]);
        }
      }
    }
  };
  for (int b = 0; b < int(aDoc.Flow().Blocks.size()); ++b) {
    out += QStringLiteral("\nblock %1").arg(b);
    // Both lookups are made for each block, and a null result is skipped, so the block's kind need
    // not be tested here.
    if (const TFormattedParagraph* p = aDoc.FormattedParagraph(b))
      for (const TLayoutLine& l : p->Lines) line(l);
    if (const TFormattedTable* t = aDoc.FormattedTable(b)) table(*t);
  }
  while (aDoc.FormatNextPage(aPageHeight)) {}
  for (int n = 0; n < aDoc.PageCount(); ++n) {
    out += QStringLiteral("\npage %1 h%2").arg(n).arg(aDoc.Page(n).Height);
    for (const TPlacedBox& box : aDoc.Page(n).Boxes)
      out += QStringLiteral(" [%1 %2-%3 r%4 y%5 h%6]")
                 .arg(box.Block)
                 .arg(box.First)
                 .arg(box.Last)
                 .arg(box.Row)
                 .arg(box.Y)
                 .arg(box.Height);
  }
  return out;
}

// A long flow of every kind of block: plain, bold, italic and larger text, tabs with a leader,
// fields, justified and no-wrap paragraphs, right-to-left and complex text, characters only a
// fallback font has (which depend on the fonts used before), inline objects and tables with
// nested tables, one of them holding an object.
std::shared_ptr<TLayoutFlow> MixedFlow(std::vector<int>& aMeasured) {
  // The object runs keep a reference to aMeasured, so the caller's vector has to outlive the flow
  // and any document that may still measure it.
  auto flow = std::make_shared<TLayoutFlow>();
  const QString words = QStringLiteral("layout page table paragraph line break keep widow orphan column ");
  const QString special[] = {QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc \u05E9\u05DC\u05D5\u05DD"),
                             QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645"),
                             QStringLiteral("snow \u2603 and \u4E2D\u6587 text"),
                             QStringLiteral("e\u0301t\u00E9 \u2460\u2461"),
                             QStringLiteral("\U0001F600 missing everywhere")};
  const auto object = [&](int aKey, double aWidth) {
    TLayoutRun run;
    run.Kind = TLayoutRunKind::rkObject;
    run.Key = aKey;
    run.Measure = [&aMeasured, aKey, aWidth] {
      // Records the key at each call, so the vector shows which objects were measured, in what
      // order and how often.
      aMeasured.push_back(aKey);
      return TLayoutObjectSize{aWidth, 20, 16};
    };
    return run;
  };
  const auto cells = [&](int aKey, bool aObject) {
    auto table = std::make_shared<TLayoutTable>();
    table->ColumnWidths = {80, -30, 0};
    for (int r = 0; r < 3; ++r) {
      TLayoutRow row;
      for (int c = 0; c < 3; ++c) {
        auto cell = std::make_shared<TLayoutFlow>();
        // Text lengths grow from 10 to 38 characters with r + c, so cells in one row can differ in
        // height and the tallest decides.
        cell->Blocks.push_back(Para({Text(words.left(10 + 7 * (r + c)), aKey + 10 * r + c)}));
        if (aObject && r == 1 && c == 1) cell->Blocks.push_back(Para({object(aKey + 99, 30)}));
        row.Cells.push_back({cell});
      }
      table->Rows.push_back(row);
    }
    return table;
  };
  for (int i = 0; i < 150; ++i) {
    // Keys of one block stay within its own thousand: the largest offset, in the nested table, is
    // 500 + 22.
    const int key = 1000 * i;
    TLayoutParaStyle style;
    style.SpaceBefore = i % 3;
    style.FirstIndent = i % 4 == 0 ? 12 : 0;
    // The step of 4 against the 10 kinds varies alignment within a kind: kind 0 alternates between
    // values 0 and 2, kind 1 between 1 and 3.
    style.Align = TLayoutAlign(i % 4);
    switch (i % 10) {
      case 0: {
        TLayoutRun bold = Text(words.repeated(2), key, 12);
        bold.Font.Style = vlx::canvas::fsBold;
        TLayoutRun italic = Text(words, key + 1);
        italic.Font.Style = vlx::canvas::fsItalic;
        italic.Font.Name = QStringLiteral("Times New Roman");
        flow->Blocks.push_back(Para({bold, italic}, style));
        break;
      }
      case 1: {
        style.Tabs = {{200, TLayoutTabAlign::ltaRight, QStringLiteral(".")}};
        TLayoutRun tab;
        tab.Kind = TLayoutRunKind::rkTab;
        TLayoutRun field = Text(QStringLiteral("12"), key + 2);
        field.Kind = TLayoutRunKind::rkField;
        flow->Blocks.push_back(Para({Text(QStringLiteral("Entry %1").arg(i), key), tab, field}, style));
        break;
      }
      case 2:
        // Every second block of this kind runs right to left. The five strings take turns by i /
        // 10, so over 150 blocks each appears in both directions: the first at i = 2 right to
        // left, at i = 52 left to right.
        style.RightToLeft = i % 20 == 2;
        flow->Blocks.push_back(Para({Text(special[(i / 10) % 5] + u' ' + words, key)}, style));
        break;
      case 3:
        flow->Blocks.push_back(Para({Text(words, key), object(key + 5, 40 + i % 7), Text(words, key + 6)}, style));
        break;
      case 4: {
        TLayoutBlock block;
        block.Kind = TLayoutBlock::bkTable;
        block.Key = key;
        block.Table = cells(key, i % 20 == 4);
        // A table nested in a cell.
        auto inner = std::make_shared<TLayoutFlow>();
        TLayoutBlock nested;
        nested.Kind = TLayoutBlock::bkTable;
        nested.Table = cells(key + 500, false);
        inner->Blocks.push_back(nested);
        // Replaces the paragraph this cell got from cells(), so the nested table is its only
        // content.
        block.Table->Rows[2].Cells[2].Flow = inner;
        flow->Blocks.push_back(block);
        break;
      }
      case 5:
        style.NoWrap = true;
        flow->Blocks.push_back(Para({Text(QStringLiteral("no_wrap_code_sample_").repeated(1 + i % 3), key, 9)}, style));
        break;
      default: flow->Blocks.push_back(Para({Text(words.repeated(1 + i % 5), key, 8 + i % 6)}, style)); break;
    }
  }
  return flow;
}

// The blocks formatted ahead on helper threads give the single thread's lines, tables and pages,
// and every object is measured on the caller's thread in the single thread's order.
TEST_F(LayoutTest, BlocksFormattedAheadOnThreadsGiveTheSingleThreadsLayout) {
  std::vector<int> measuredAlone;
  TLayoutDocument alone(MixedFlow(measuredAlone), 420, 96, 1);
  // The dump formats the document as it goes, so the measuring order is complete only after this
  // call.
  const QString expected = LayoutDump(alone, 600);
  ASSERT_GT(alone.PageCount(), 3);
  // With no object measured, the comparison of the orders below would hold trivially.
  ASSERT_FALSE(measuredAlone.empty());
  // Each thread count is tried three times, since threads may interleave differently from run to
  // run.
  for (int threads : {2, 3, 4, 8})
    for (int round = 0; round < 3; ++round) {
      // Declared before the flow and the document, so it is destroyed after them and the
      // references their runs hold stay valid.
      std::vector<int> measured;
      const std::thread::id caller = std::this_thread::get_id();
      auto flow = MixedFlow(measured);
      bool elsewhere = false;
      for (TLayoutBlock& block : flow->Blocks)
        for (TLayoutRun& run : block.Runs)
          if (run.Measure)
            run.Measure = [inner = run.Measure, caller, &elsewhere] {
              // Once set, the flag stays set, so a single measurement on another thread fails the
              // round. The wrapped function still runs, which keeps the recorded order comparable.
              elsewhere = elsewhere || std::this_thread::get_id() != caller;
              return inner();
            };
      TLayoutDocument ahead(flow, 420, 96, threads);
      EXPECT_EQ(LayoutDump(ahead, 600), expected) << threads << " threads";
      EXPECT_EQ(measured, measuredAlone) << threads << " threads";
      EXPECT_FALSE(elsewhere) << threads << " threads";
    }
}

}  // namespace
}  // namespace vlx::layout
