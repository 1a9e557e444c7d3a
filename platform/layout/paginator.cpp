/*
 * Turns a flow of blocks into formatted lines and tables, cuts them into pages and draws the
 * pages. The constructor shrinks the runs that must not wrap and formats the blocks, on several
 * threads when the flow is long enough. FormatNextPage then appends one page per call, and
 * FNextBlock, FNextLine and FNextCellLine carry the place where the next page starts. A page holds
 * boxes that name ranges of lines or rows instead of copies, so the formatted blocks must stay as
 * they are while pages are searched or drawn. Footnotes are formatted when the first line that
 * refers to them is tried on a page, and they take their height from that page's foot.
 */
#include "platform/layout/paginator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

namespace vlx::layout {

namespace {

using vlx::canvas::taBaseline;

// The range is half open: the line at aLast is not counted, so an empty range gives 0.
double LinesHeight(const std::vector<TLayoutLine>& aLines, int aFirst, int aLast) {
  double h = 0;
  for (int i = aFirst; i < aLast; ++i) h += aLines[size_t(i)].Height;
  return h;
}

double BorderAbove(const TLayoutParaStyle& aStyle) { return aStyle.Border.Space(aStyle.Border.Top); }
double BorderBelow(const TLayoutParaStyle& aStyle) { return aStyle.Border.Space(aStyle.Border.Bottom); }

// Tables inside cells deeper than this are left out.
constexpr int kMaxTableNesting = 16;

// Every text line of a nested table, with the block it belongs to, nested tables included.
void ForEachNestedLine(const TFormattedTable& aTable, const TLayoutTable& aLayout,
                       const std::function<void(const TLayoutBlock&, const TLayoutLine&)>& aVisit) {
  // The formatted table and its layout are walked side by side, since rows and cells have the same
  // indexes in both. A line with an entry in LineTable stands for a whole table inside the cell,
  // so its own lines are visited instead of it.
  for (size_t r = 0; r < aTable.Rows.size(); ++r)
    for (size_t c = 0; c < aTable.Rows[r].size(); ++c) {
      const TLayoutFlow* flow = aLayout.Rows[r].Cells[c].Flow.get();
      if (!flow) continue;
      const auto& cell = aTable.Rows[r][c];
      for (size_t l = 0; l < cell.Lines.size(); ++l) {
        const TLayoutBlock& block = flow->Blocks[size_t(cell.LineBlock[l])];
        if (cell.LineTable[l] && block.Table) ForEachNestedLine(*cell.LineTable[l], *block.Table, aVisit);
        else aVisit(block, *cell.Lines[l]);
      }
    }
}

// Flows shorter than this are formatted on the caller's thread alone.
constexpr size_t kMinBlocksAhead = 64;
// At most this many threads: what the caller's thread formats itself (the blocks with objects,
// text that needs the full analysis) bounds what more helpers could gain.
constexpr int kMaxLayoutThreads = 4;

// Whether a helper thread may format a block: it holds no inline object, at any depth of its
// tables.
bool HelperMayFormat(const TLayoutBlock& aBlock) {
  // Objects are measured by the caller's own code, which must stay on the caller's thread. One
  // object deep in a nested table is enough to keep the whole outer table there, because a block
  // is handed over as a whole.
  for (const TLayoutRun& run : aBlock.Runs)
    if (run.Kind == TLayoutRunKind::rkObject) return false;
  if (aBlock.Kind != TLayoutBlock::bkTable || !aBlock.Table) return true;
  for (const TLayoutRow& row : aBlock.Table->Rows)
    for (const TLayoutCell& cell : row.Cells)
      if (cell.Flow)
        for (const TLayoutBlock& block : cell.Flow->Blocks)
          if (!HelperMayFormat(block)) return false;
  return true;
}

}  // namespace

TLayoutDocument::TLayoutDocument(std::shared_ptr<TLayoutFlow> aFlow, double aPageWidth, int aPixelsPerInch,
                                 int aThreads)
    : FFlow(std::move(aFlow)), FPageWidth(aPageWidth), FThreads(std::max(1, aThreads)), FMeasure(aPixelsPerInch) {
  // Formatting may lower font sizes in the flow itself, so whoever shares the flow sees the
  // changed runs.
  FormatBlocks();
}

// Neighbouring paragraphs with NoWrap form a group that shrinks together until the widest line of
// the group fits, which keeps their sizes in step. The runs are changed in place, so this has to
// finish before any block is formatted for keeps or any helper thread reads the flow.
void TLayoutDocument::FitNoWrapRuns() {
  std::vector<TLayoutBlock>& blocks = FFlow->Blocks;
  auto noWrap = [&](std::size_t k) {
    return blocks[k].Kind == TLayoutBlock::bkParagraph && blocks[k].Style.NoWrap && !blocks[k].Runs.empty();
  };
  // Formats the paragraphs of the group afresh, because the sizes have changed since the round
  // before, and stops at the first line that is too wide.
  auto overflows = [&](std::size_t aFirst, std::size_t aEnd) {
    for (std::size_t k = aFirst; k < aEnd; ++k) {
      const TLayoutParaStyle& style = blocks[k].Style;
      const TFormattedParagraph f = FormatParagraph(blocks[k], FPageWidth, FMeasure);
      for (std::size_t l = 0; l < f.Lines.size(); ++l) {
        const double indent = style.LeftIndent + (l == 0 ? style.FirstIndent : 0) + style.RightIndent +
                              style.Border.Space(style.Border.Left) + style.Border.Space(style.Border.Right);
        // The hundredth of a unit absorbs rounding in the summed widths; without it a line that
        // fits exactly could set off another round of shrinking.
        if (indent + f.Lines[l].ContentWidth > FPageWidth + 0.01) return true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < blocks.size();) {
    if (!noWrap(i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < blocks.size() && noWrap(end)) ++end;
    // One round takes a run down to the next half point, but not below 4: 10 becomes ceil(19) / 2
    // = 9.5, and 9.75 becomes ceil(18.5) / 2 = 9.5 too. The result is smaller than the size
    // before, so the loop comes to an end.
    while (overflows(i, end)) {
      bool smaller = false;
      for (std::size_t k = i; k < end; ++k)
        for (TLayoutRun& run : blocks[k].Runs)
          if (run.Font.Size > 4) {
            run.Font.Size = std::max(4.0, std::ceil(run.Font.Size * 2 - 1) / 2);
            smaller = true;
          }
      // With no run left above size 4 the group stays too wide, and going on would loop forever.
      if (!smaller) break;
    }
    // The paragraph at end, if there is one, is not part of the group, so the outer loop goes on
    // from there.
    i = end;
  }
}

// Helper threads call this at the same time as the caller's thread. That works because it reads
// only FPageWidth and the block, and returns its result instead of storing it; the measure must
// belong to the calling thread.
TLayoutDocument::TFormattedBlock TLayoutDocument::FormatBlock(const TLayoutBlock& aBlock, TTextMeasure& aMeasure) {
  TFormattedBlock f;
  if (aBlock.Kind == TLayoutBlock::bkTable && aBlock.Table) {
    // A table's indents are taken off here, while FormatParagraph gets the full width and takes a
    // paragraph's indents off itself.
    const double width = FPageWidth - aBlock.Style.LeftIndent - aBlock.Style.RightIndent;
    f.Table = FormatTable(*aBlock.Table, width, aMeasure);
    f.Left = aBlock.Style.LeftIndent;
  } else {
    f.Paragraph = std::make_unique<TFormattedParagraph>(FormatParagraph(aBlock, FPageWidth, aMeasure));
  }
  return f;
}

// Both ways fill FBlocks with one entry per block of the flow, at the same index; the rest of the
// class relies on that pairing.
void TLayoutDocument::FormatBlocks() {
  FitNoWrapRuns();
  FBlocks.clear();
  if (FThreads > 1 && FFlow->Blocks.size() >= kMinBlocksAhead) {
    FormatBlocksAhead();
    return;
  }
  for (const TLayoutBlock& block : FFlow->Blocks) FBlocks.push_back(FormatBlock(block, FMeasure));
}

// A block is claimed by moving its state from kFree to kHelper or kCaller in one atomic step, so
// two threads cannot format it at the same time. Helpers work from the front, the caller goes
// through the blocks in order, and while it waits it takes blocks from the back. Blocks that
// helpers may not or could not format are done by the caller with FMeasure, in document order.
void TLayoutDocument::FormatBlocksAhead() {
  const std::vector<TLayoutBlock>& blocks = FFlow->Blocks;
  const int count = int(blocks.size());
  // The vector gets its full size before any thread starts. Threads write to different elements,
  // which is only allowed while nothing moves the storage.
  FBlocks.resize(size_t(count));
  // kDone means the result is in FBlocks. kLeft means an attempt was given up and the caller has
  // to format the block again.
  enum : int { kFree, kHelper, kDone, kLeft, kCaller };
  std::vector<std::atomic<int>> state(static_cast<size_t>(count));
  std::vector<char> helpable(static_cast<size_t>(count));
  // Filled before the helpers start and only read afterwards, so it needs no lock.
  for (int b = 0; b < count; ++b) helpable[size_t(b)] = HelperMayFormat(blocks[size_t(b)]);
  std::atomic<int> next{0};
  std::mutex fonts;
  // The caller's thread counts as one of the threads: with FThreads at 8 the limit of 4 applies
  // and 3 helpers start.
  const int helpers = std::min(FThreads, kMaxLayoutThreads) - 1;
  // Made here, before any helper starts: a measure's mapper reads the fonts layer.
  std::vector<std::unique_ptr<TTextMeasure>> measures;
  for (int i = 0; i < helpers; ++i) {
    measures.push_back(std::make_unique<TTextMeasure>(FMeasure.PixelsPerInch()));
    measures.back()->SetShared(&fonts);
  }
  // Blocks taken from the back are out of document order, so they must not go through FMeasure,
  // whose choice of fonts depends on what it measured before. This measure raises an exception for
  // such text instead.
  TTextMeasure stealing(FMeasure.PixelsPerInch());
  stealing.SetShared(&fonts);
  auto help = [&](TTextMeasure& aMeasure) {
    for (;;) {
      // The counter gives an index to one helper only. It runs past count once for each helper
      // that finds no more work.
      const int b = next.fetch_add(1);
      if (b >= count) return;
      int expected = kFree;
      // A block that helpers may not format keeps the state kFree, and the caller claims it when
      // it gets there.
      if (!helpable[size_t(b)] || !state[size_t(b)].compare_exchange_strong(expected, kHelper)) continue;
      int outcome = kDone;
      try {
        FBlocks[size_t(b)] = FormatBlock(blocks[size_t(b)], aMeasure);
      } catch (...) {
        // Any exception ends here, as one that left the thread's function would end the program. A
        // half-made result is dropped; if the failure was a real one, it comes up again when the
        // caller formats the block on its own thread.
        FBlocks[size_t(b)] = TFormattedBlock();
        outcome = kLeft;
      }
      // The release store makes the block written above visible to the caller, which loads the
      // state with acquire. The state must therefore be set after the result, and the caller may
      // be asleep on it.
      state[size_t(b)].store(outcome, std::memory_order_release);
      state[size_t(b)].notify_one();
    }
  };
  std::vector<std::thread> threads;
  // Every helper stops at its next block and is joined, on every road out.
  struct TJoin {
    std::atomic<int>& Next;
    int Count;
    std::vector<std::thread>& Threads;
    // This object is declared after the vector of threads and so is destroyed before it; a
    // std::thread destroyed while still joinable would end the program. Setting the counter to
    // Count makes a helper's next fetch_add return a number that stops it, so at most the block in
    // hand is finished.
    ~TJoin() {
      Next.store(Count);
      for (std::thread& t : Threads) t.join();
    }
  } join{next, count, threads};
  for (int i = 0; i < helpers; ++i) {
    // Without a thread the caller takes its share.
    try {
      // The measure is passed by reference and used by this one helper alone; it was declared
      // before the threads and outlives them.
      threads.emplace_back(help, std::ref(*measures[size_t(i)]));
    } catch (const std::system_error&) {
      // The helpers already started go on working, and with none at all the loop below formats the
      // blocks by itself.
      break;
    }
  }
  // While a helper formats the block it waits for, the caller's thread takes a block no helper has
  // begun from the end, as a helper would.
  int back = count - 1;
  // Returns whether it tried a block, even if the attempt ended in kLeft, so that the caller looks
  // at the awaited state again. It stays behind aAfter, the block being waited for, and back only
  // moves down, so a block passed over is not looked at twice.
  const auto steal = [&](int aAfter) {
    for (; back > aAfter; --back) {
      const int b = back;
      int expected = kFree;
      if (!helpable[size_t(b)] || !state[size_t(b)].compare_exchange_strong(expected, kCaller)) continue;
      // Moved on before formatting, since this block is claimed now and the return below skips the
      // loop's own step.
      --back;
      try {
        FBlocks[size_t(b)] = FormatBlock(blocks[size_t(b)], stealing);
        // Relaxed order is enough: the result is read again only by this same thread, and a helper
        // that sees the state merely passes the block by.
        state[size_t(b)].store(kDone, std::memory_order_relaxed);
      } catch (...) {
        FBlocks[size_t(b)] = TFormattedBlock();
        state[size_t(b)].store(kLeft, std::memory_order_relaxed);
      }
      return true;
    }
    return false;
  };
  // When the claim succeeds, the caller formats the block itself. When it fails, the block is
  // done, left over, or still in a helper's hands.
  for (int b = 0; b < count; ++b) {
    int expected = kFree;
    if (!state[size_t(b)].compare_exchange_strong(expected, kCaller)) {
      int now = state[size_t(b)].load(std::memory_order_acquire);
      while (now == kHelper) {
        // With nothing left to take, the thread sleeps until the state is no longer kHelper. After
        // a block taken from the back the state is read again first, as the helper may have
        // finished meanwhile.
        if (!steal(b)) state[size_t(b)].wait(kHelper, std::memory_order_acquire);
        now = state[size_t(b)].load(std::memory_order_acquire);
      }
      // A block in state kLeft falls through and is formatted below with the full analysis.
      if (now == kDone) continue;
    }
    // The caller's own code (an object's measure) may reach the fonts layer anywhere in the block.
    std::lock_guard lock(fonts);
    // FMeasure does not take the lock itself, so it is held for the whole block, and helpers that
    // need the fonts layer wait that long. The lock ends with this pass of the loop, also when an
    // exception leaves it, so the join afterwards cannot wait for a helper that waits for the
    // lock.
    FBlocks[size_t(b)] = FormatBlock(blocks[size_t(b)], FMeasure);
  }
}

// Gives the note's index in FNotes, or -1 for a run without one. The flow's address is the key, so
// runs that share a note flow share one formatted note, and the flow must live as long as this
// document.
int TLayoutDocument::NoteOf(const TLayoutRun& aRun) {
  if (!aRun.Note) return -1;
  const auto it = FNoteIndex.find(aRun.Note.get());
  if (it != FNoteIndex.end()) return it->second;
  TFormattedNote note;
  note.Flow = aRun.Note.get();
  const int count = int(note.Flow->Blocks.size());
  for (int b = 0; b < count; ++b) {
    const TLayoutBlock& block = note.Flow->Blocks[size_t(b)];
    // Only paragraphs are laid out in a note; other blocks add neither lines nor height.
    if (block.Kind != TLayoutBlock::bkParagraph) continue;
    note.Height += note.Blocks.empty() ? 0 : block.Style.SpaceBefore;
    auto paragraph = std::make_unique<TFormattedParagraph>(FormatParagraph(block, FPageWidth, FMeasure));
    note.Top.push_back(note.Height);
    // Space between the paragraphs counts, space around the note does not. Two paragraphs with
    // lines of 20 and 30, 5 after and 3 before, have their tops at 0 and 28 and make a note 58
    // high.
    note.Height +=
        LinesHeight(paragraph->Lines, 0, int(paragraph->Lines.size())) + (b + 1 < count ? block.Style.SpaceAfter : 0);
    // Blocks, Top and Paragraphs run in parallel; the block index is kept because skipped blocks
    // make it differ from the position in these lists.
    note.Blocks.push_back(b);
    note.Paragraphs.push_back(std::move(paragraph));
  }
  FNotes.push_back(std::move(note));
  FNoteIndex[aRun.Note.get()] = int(FNotes.size()) - 1;
  return int(FNotes.size()) - 1;
}

// Adds to the list instead of replacing it, and leaves out notes already there, so a note referred
// to twice on a page takes room once. The order of first reference is the order at the foot.
void TLayoutDocument::NotesOfLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, std::vector<int>& aNotes) {
  for (const TLinePiece& piece : aLine.Pieces) {
    const int note = NoteOf(aBlock.Runs[size_t(piece.Run)]);
    if (note >= 0 && std::find(aNotes.begin(), aNotes.end(), note) == aNotes.end()) aNotes.push_back(note);
  }
}

double TLayoutDocument::NotesHeight(const std::vector<int>& aNotes) const {
  // No notes means no gap either, so a page without notes keeps its full height for text.
  if (aNotes.empty()) return 0;
  // A short rule in a gap of 8 pixels at 96 per inch separates the notes from the text.
  double h = 8.0 * FMeasure.PixelsPerInch() / 96;
  // At 96 pixels per inch, notes of 20 and 30 need 8 + 20 + 30 = 58. DrawNotes works out the same
  // gap again, and the two must stay equal.
  for (int note : aNotes) h += FNotes[size_t(note)].Height;
  return h;
}

// Works out the columns, then formats the cells into lists of lines with their tops, so that a row
// can later be cut between lines. The result owns its paragraphs and nested tables; the cells only
// point into them.
std::unique_ptr<TFormattedTable> TLayoutDocument::FormatTable(const TLayoutTable& aTable, double aWidth,
                                                              TTextMeasure& aMeasure, int aDepth) {
  auto t = std::make_unique<TFormattedTable>();
  int columns = int(aTable.ColumnWidths.size());
  for (const TLayoutRow& row : aTable.Rows) {
    int n = 0;
    // A span below 1 counts as one column, here and where the cells are placed. The table gets as
    // many columns as its longest row needs, even if fewer widths are given.
    for (const TLayoutCell& cell : row.Cells) n += std::max(1, cell.ColSpan);
    columns = std::max(columns, n);
  }
  // A positive width is absolute, a negative one a percentage of the room, and 0 takes all of it:
  // -50 in a room of 600 gives 300, and anything beyond -100 is held at the full width.
  const double tableWidth = aTable.Width > 0   ? aTable.Width
                            : aTable.Width < 0 ? aWidth * std::min(100.0, -aTable.Width) / 100
                                               : aWidth;
  // The table's own border inside its width; the columns share what is within.
  const double border = std::clamp(aTable.TableBorderWidth, 0.0, tableWidth / 4);
  // The border was held to a quarter of the width, so at least half of the table is left for the
  // columns.
  t->BorderWidth = border;
  const double innerWidth = tableWidth - 2 * border;
  // Fixed and percentage columns first, the others share what is left equally.
  std::vector<double> widths(size_t(columns), 0);
  double used = 0;
  int shared = 0;
  for (int c = 0; c < columns; ++c) {
    // Column widths use the same signs. With 600 inside the border, the widths 100, -25, 0 and 0
    // become 100, 150, and 175 for each of the last two.
    const double spec = c < int(aTable.ColumnWidths.size()) ? aTable.ColumnWidths[size_t(c)] : 0;
    if (spec > 0) widths[size_t(c)] = spec;
    else if (spec < 0) widths[size_t(c)] = innerWidth * std::min(100.0, -spec) / 100;
    else ++shared;
    used += widths[size_t(c)];
  }
  // Columns that already fill the table leave nothing to share, and the max keeps the share from
  // going negative.
  const double share = shared > 0 ? std::max(0.0, innerWidth - used) / shared : 0;
  // ColumnX holds the left edge of each column and one more entry for the right edge of the last,
  // so Column + Span is a valid index too.
  t->ColumnX.push_back(border);
  for (int c = 0; c < columns; ++c) {
    if (widths[size_t(c)] == 0) widths[size_t(c)] = share;
    t->ColumnX.push_back(t->ColumnX.back() + widths[size_t(c)]);
  }
  // Padding and cell border on one side of a cell; pagination and drawing compute the same sum and
  // have to agree with it.
  const double inset = aTable.CellPadding + aTable.BorderWidth;
  for (const TLayoutRow& row : aTable.Rows) {
    std::vector<TFormattedTable::TCellLines> cells;
    int column = 0;
    double rowHeight = 0;
    for (const TLayoutCell& cell : row.Cells) {
      TFormattedTable::TCellLines lines;
      lines.Column = std::min(column, columns - 1);
      // The span is cut at the table's last column, which keeps the ColumnX lookup below in range.
      lines.Span = std::max(1, std::min(cell.ColSpan, columns - lines.Column));
      column += std::max(1, cell.ColSpan);
      // At least 1 wide, so a cell in a column that got no width still has a box to format its
      // text in.
      const double cellWidth =
          std::max(1.0, t->ColumnX[size_t(lines.Column + lines.Span)] - t->ColumnX[size_t(lines.Column)] - 2 * inset);
      double y = 0;
      if (cell.Flow) {
        t->Flows.push_back(cell.Flow);
        for (int b = 0; b < int(cell.Flow->Blocks.size()); ++b) {
          const TLayoutBlock& block = cell.Flow->Blocks[size_t(b)];
          const bool more = b + 1 < int(cell.Flow->Blocks.size());
          if (block.Kind == TLayoutBlock::bkTable) {
            // A table nested too deeply leaves no line behind and takes no space, which bounds the
            // recursion.
            if (!block.Table || aDepth >= kMaxTableNesting) continue;
            // A nested table is one line of its whole height.
            std::unique_ptr<TFormattedTable> nested = FormatTable(*block.Table, cellWidth, aMeasure, aDepth + 1);
            auto holder = std::make_unique<TFormattedParagraph>();
            TLayoutLine& line = holder->Lines.emplace_back();
            for (double h : nested->RowHeight) line.Height += h;
            line.Ascent = line.Height;
            line.Last = true;
            y += b > 0 ? block.Style.SpaceBefore : 0;
            // The pointer stays good after the moves below: they move the owning pointer, not the
            // paragraph it points to, and this list of lines does not grow again.
            lines.Lines.push_back(&line);
            lines.LineTop.push_back(y);
            lines.LineBlock.push_back(b);
            // Marks the line as a table for pagination and drawing; for lines of text the entry is
            // null. The four lists of a cell grow together, one entry per line.
            lines.LineTable.push_back(nested.get());
            y += line.Height + (more ? block.Style.SpaceAfter : 0);
            t->Paragraphs.push_back(std::move(holder));
            t->Nested.push_back(std::move(nested));
            continue;
          }
          auto paragraph = std::make_unique<TFormattedParagraph>(FormatParagraph(block, cellWidth, aMeasure));
          // Space before the cell's first block and after its last one is left out, as the padding
          // separates them from the edges.
          y += b > 0 ? block.Style.SpaceBefore : 0;
          for (const TLayoutLine& line : paragraph->Lines) {
            lines.Lines.push_back(&line);
            lines.LineTop.push_back(y);
            lines.LineBlock.push_back(b);
            lines.LineTable.push_back(nullptr);
            y += line.Height;
          }
          y += more ? block.Style.SpaceAfter : 0;
          t->Paragraphs.push_back(std::move(paragraph));
        }
      }
      lines.Height = y;
      // The tallest cell decides the row's height; shorter cells keep their own Height, which is
      // needed when the row is cut.
      rowHeight = std::max(rowHeight, y + 2 * inset);
      cells.push_back(std::move(lines));
    }
    t->Rows.push_back(std::move(cells));
    // A row without content still gets a height of 1 besides its padding and borders.
    t->RowHeight.push_back(std::max(rowHeight, 2 * inset + 1));
  }
  if (!t->RowHeight.empty()) {
    // The table's border becomes part of the outer rows, so the sum of RowHeight is the height of
    // the whole table. A single row gets both: 20 with a border of 2 becomes 24.
    t->RowHeight.front() += border;
    t->RowHeight.back() += border;
  }
  return t;
}

// Fills one page and returns false when no content is left. FNextLine is a line index while the
// next block is a paragraph and a row index while it is a table. FNextCellLine holds the first
// line not yet placed in each cell, and is empty unless a row was cut.
bool TLayoutDocument::FormatNextPage(double aMaxHeight) {
  const int blockCount = int(FBlocks.size());
  if (FNextBlock >= blockCount) return false;
  TLayoutPage page;
  double y = 0;
  bool done = false;
  while (!done && FNextBlock < blockCount) {
    const int b = FNextBlock;
    const TLayoutBlock& block = FFlow->Blocks[size_t(b)];
    const TFormattedBlock& f = FBlocks[size_t(b)];
    const bool empty = page.Boxes.empty();
    const bool starting = FNextLine == 0 && FNextCellLine.empty();
    // A break asked for on a page with nothing on it is ignored; otherwise the block would be
    // pushed on without end.
    if (starting && block.Style.PageBreakBefore && !empty) break;

    if (f.Paragraph) {
      const std::vector<TLayoutLine>& lines = f.Paragraph->Lines;
      const int total = int(lines.size());
      const int start = FNextLine;
      // At the top of a page the space before is dropped, but the room for the border is kept. A
      // paragraph continued from the page before gets neither.
      const double top = starting ? (empty ? 0 : block.Style.SpaceBefore) + BorderAbove(block.Style) : 0;
      const double bottom = BorderBelow(block.Style) + block.Style.SpaceAfter;
      // Lines that fit, with the footnotes they bring to the page's foot.
      int n = 0;
      double h = top;
      std::vector<int> notes = page.Notes;
      double notesHeight = page.NotesHeight;
      while (start + n < total) {
        const TLayoutLine& line = lines[size_t(start + n)];
        // Worked on as a copy, so a line that turns out not to fit leaves no notes behind.
        std::vector<int> withLine = notes;
        NotesOfLine(block, line, withLine);
        // An unchanged size means the line brought no new note, and the height known so far still
        // holds.
        const double withNotes = withLine.size() == notes.size() ? notesHeight : NotesHeight(withLine);
        // A line has to fit together with its notes. With 100 in all, 70 used and a line of 20,
        // the line fits; if it brings the page's first note of 15, 70 + 20 + 8 + 15 = 113 sends it
        // to the next page.
        if (y + h + line.Height + withNotes > aMaxHeight + 0.01) break;
        h += line.Height;
        ++n;
        notes = std::move(withLine);
        notesHeight = withNotes;
      }
      const int rest = total - start;
      bool place = true;
      if (n == rest) {
        // Keep with the next block: its first line must fit below.
        if (block.Style.KeepWithNext && starting && !empty && b + 1 < blockCount) {
          const TFormattedBlock& next = FBlocks[size_t(b + 1)];
          double needed = 0;
          if (next.Paragraph && !next.Paragraph->Lines.empty())
            needed = FFlow->Blocks[size_t(b + 1)].Style.SpaceBefore + next.Paragraph->Lines.front().Height;
          else if (next.Table && !next.Table->RowHeight.empty()) needed = next.Table->RowHeight.front();
          // Only the next block's first line or row is looked at. The paragraph moves as a whole,
          // and as the next page is empty when it gets there, the test is not made again.
          if (y + h + bottom + needed + notesHeight > aMaxHeight + 0.01) place = false;
        }
      } else {
        // Keeping the lines together makes sense only if the whole paragraph would fit on a page
        // of its own; a longer one is cut here as usual.
        if (starting && !empty && block.Style.KeepLinesTogether &&
            top + LinesHeight(lines, 0, total) <= aMaxHeight + 0.01)
          n = 0;
        if (block.Style.WidowControl && n > 0) {
          // Of 5 lines with 4 fitting, 3 stay so that 2 go over. Of 3 lines with 2 fitting, this
          // leaves 1, which the next line turns into 0, and the whole paragraph moves on; the two
          // tests depend on this order.
          if (rest - n == 1 && rest >= 3) --n;        // no last line alone on the next page
          if (starting && n == 1 && rest > 1) n = 0;  // no first line alone at the foot
        }
        // Comes after the widow rules and overrules them, so a line taller than the page, or one
        // those rules would push away, is still placed.
        if (empty) n = std::max(n, 1);  // every page takes something
        place = n > 0;
        done = true;
      }
      // Reached only on a page that already has boxes, so ending it here still makes progress. The
      // position is unchanged and the next page starts with this block.
      if (!place) break;
      TPlacedBox box;
      box.Block = b;
      box.First = start;
      box.Last = start + n;
      box.Y = y;
      box.Leading = top;
      // Border and space below belong to the part that ends the paragraph; a part cut at the
      // page's foot has only its lines.
      box.Height = top + LinesHeight(lines, start, start + n) + (start + n == total ? bottom : 0);
      y += box.Height;
      page.Boxes.push_back(std::move(box));
      // The notes are gathered anew from the lines placed, because the widow rules may have given
      // back lines whose notes were counted in the loop above.
      for (int l = start; l < start + n; ++l) NotesOfLine(block, lines[size_t(l)], page.Notes);
      page.NotesHeight = NotesHeight(page.Notes);
      if (start + n == total) {
        ++FNextBlock;
        FNextLine = 0;
      } else {
        FNextLine = start + n;
      }
      continue;
    }

    if (!f.Table) {
      ++FNextBlock;
      continue;
    }
    const TFormattedTable& t = *f.Table;
    const TLayoutTable& table = *block.Table;
    const int rows = int(t.Rows.size());
    const double inset = table.CellPadding + table.BorderWidth;
    // A table continued from the page before starts with its heading rows again.
    if (empty && !starting) {
      // Only the unbroken run of heading rows at the table's start is repeated, and of these only
      // the rows finished on earlier pages. If the table goes on inside its second heading row,
      // the first one alone is repeated.
      for (int r = 0; r < rows && table.Rows[size_t(r)].Heading && r < FNextLine; ++r) {
        TPlacedBox heading;
        heading.Block = b;
        heading.Row = r;
        heading.RepeatedHeading = true;
        for (const auto& cell : t.Rows[size_t(r)]) {
          heading.CellFirst.push_back(0);
          heading.CellLast.push_back(int(cell.Lines.size()));
        }
        heading.Y = y;
        heading.Height = t.RowHeight[size_t(r)];
        // Repeated rows take height from the page but do not move the position in the table.
        y += heading.Height;
        page.Boxes.push_back(std::move(heading));
      }
    }
    while (FNextLine < rows) {
      const int r = FNextLine;
      const auto& cells = t.Rows[size_t(r)];
      TPlacedBox box;
      box.Block = b;
      box.Row = r;
      box.Y = y;
      double rowHeight = 0;
      for (size_t c = 0; c < cells.size(); ++c) {
        const int first = c < FNextCellLine.size() ? FNextCellLine[c] : 0;
        box.CellFirst.push_back(first);
        box.CellLast.push_back(int(cells[c].Lines.size()));
        // What is left of a cell runs from the top of its first unplaced line to its bottom. A
        // finished cell uses its full height as the start and so has nothing left but the inset.
        const double from = first < int(cells[c].LineTop.size()) ? cells[c].LineTop[size_t(first)] : cells[c].Height;
        rowHeight = std::max(rowHeight, cells[c].Height - from + 2 * inset);
      }
      // The table's border above the first row and below the last one.
      const double above = r == 0 && FNextCellLine.empty() ? t.BorderWidth : 0;
      const double below = r + 1 == rows ? t.BorderWidth : 0;
      // The formatted height of a whole row already contains the table's border. For the rest of a
      // cut row the height is worked out anew, and only the border below can still apply.
      rowHeight = FNextCellLine.empty() ? t.RowHeight[size_t(r)] : std::max(rowHeight, 2 * inset + 1) + below;
      // Repeated headings count as nothing here. If they made the page look used, a row too tall
      // for it would be moved on to a page with the same headings, again and again.
      const bool pageEmpty =
          page.Boxes.empty() ||
          (page.Boxes.back().RepeatedHeading && page.Boxes.front().RepeatedHeading &&
           std::all_of(page.Boxes.begin(), page.Boxes.end(), [](const TPlacedBox& x) { return x.RepeatedHeading; }));
      // As for paragraphs, the break needs something on the page before it, and a row already cut
      // does not ask for it a second time.
      if (table.Rows[size_t(r)].PageBreakBefore && FNextCellLine.empty() && !pageEmpty) {
        done = true;
        break;
      }
      // The notes of a placed row or slice go to the page's foot.
      auto addNotes = [&](const TPlacedBox& aBox) {
        const TLayoutRow& row = table.Rows[size_t(aBox.Row)];
        for (size_t c = 0; c < cells.size(); ++c) {
          const TLayoutFlow* flow = row.Cells[c].Flow.get();
          if (!flow) continue;
          for (int l = aBox.CellFirst[c]; l < aBox.CellLast[c]; ++l)
            if (!cells[c].LineTable[size_t(l)])
              NotesOfLine(flow->Blocks[size_t(cells[c].LineBlock[size_t(l)])], *cells[c].Lines[size_t(l)], page.Notes);
        }
        page.NotesHeight = NotesHeight(page.Notes);
      };
      // The whole row, or all that was left of it, fits. Clearing the list of cells makes the next
      // row start at its top.
      if (y + rowHeight + page.NotesHeight <= aMaxHeight + 0.01) {
        addNotes(box);
        box.Height = rowHeight;
        y += rowHeight;
        page.Boxes.push_back(std::move(box));
        ++FNextLine;
        FNextCellLine.clear();
        continue;
      }
      // The row does not fit: cut it between lines, or move it to the next page.
      done = true;
      // A row that may not be split waits for the next page. If it already has a page to itself it
      // is cut all the same, since no later page would offer more room.
      if (!table.Rows[size_t(r)].AllowSplit && !pageEmpty) break;
      // The height left for lines in a cell. With a page of 100, 40 used, an inset of 3 and no
      // notes or border, it is 54: three lines of 16 go in, the fourth would end at 64.
      const double room = aMaxHeight - page.NotesHeight - y - 2 * inset - above;
      bool any = false;
      bool rest = false;
      double used = 0;
      for (size_t c = 0; c < cells.size(); ++c) {
        const auto& cell = cells[c];
        const int first = box.CellFirst[c];
        const double from = first < int(cell.LineTop.size()) ? cell.LineTop[size_t(first)] : cell.Height;
        int last = first;
        // Line bottoms are measured from the first line of this slice, so space between blocks
        // inside the slice counts, and space before it does not.
        while (last < int(cell.Lines.size()) &&
               cell.LineTop[size_t(last)] - from + cell.Lines[size_t(last)]->Height <= room + 0.01)
          ++last;
        // On an otherwise empty page, a cell with lines left gives up at least one, however tall,
        // so that the row moves forward.
        if (last == first && pageEmpty && first < int(cell.Lines.size())) last = first + 1;
        if (last > first) {
          any = true;
          used = std::max(used, cell.LineTop[size_t(last - 1)] - from + cell.Lines[size_t(last - 1)]->Height);
        }
        if (last < int(cell.Lines.size())) rest = true;
        box.CellLast[c] = last;
      }
      // No line fits below what is on the page. The position stays as it was, also for a row
      // already cut, and the next page tries again.
      if (!any && !pageEmpty) break;
      if (!any) {
        // Nothing in the row can be cut (objects taller than the page): alone and clipped.
        addNotes(box);
        // Only a row whose cells have no lines left comes here, since the step above forces a line
        // out of any other. It is placed whole and counted as done, so the next page does not meet
        // it again.
        box.Height = rowHeight;
        page.Boxes.push_back(std::move(box));
        ++FNextLine;
        FNextCellLine.clear();
        break;
      }
      // The slice is as tall as its longest cell part, with the inset above and below. The border
      // below is added only when the slice ends the row, and then only for the table's last row.
      box.Height = used + 2 * inset + above + (rest ? 0 : below);
      addNotes(box);
      // The ends of this slice are the starts of the next one, cell by cell; a finished cell stays
      // at its line count.
      FNextCellLine = box.CellLast;
      page.Boxes.push_back(std::move(box));
      // A forced line may have been the last one, and then the row is finished although it did not
      // fit.
      if (!rest) {
        ++FNextLine;
        FNextCellLine.clear();
      }
      break;
    }
    // The loop above also ends in the middle of the table, when the page is full; only with all
    // rows placed does the next block begin.
    if (FNextLine >= rows) {
      ++FNextBlock;
      FNextLine = 0;
      FNextCellLine.clear();
      y += block.Style.SpaceAfter;
    }
  }
  // Only repeated headings would be an endless page: never end a page without new content.
  if (page.Boxes.empty() ||
      std::all_of(page.Boxes.begin(), page.Boxes.end(), [](const TPlacedBox& x) { return x.RepeatedHeading; })) {
    // The remaining blocks may leave nothing to place, as a table without rows does, and then no
    // blank page is added.
    if (FNextBlock >= blockCount && page.Boxes.empty()) return false;
  }
  // The height of the text alone; the notes are placed from MaxHeight and NotesHeight.
  page.Height = y;
  page.MaxHeight = aMaxHeight;
  FPages.push_back(std::move(page));
  return true;
}

// Gives the first page, counted from 1, that shows the key at or after the offset, or -1. Offsets
// up to 1 ask for the key's start and are answered from an index that is rebuilt when the number
// of pages has changed. That index is filled from a const method, so two threads must not call
// this at the same time.
int TLayoutDocument::PageOfKey(int aKey, int aOffset) const {
  if (aOffset <= 1) {
    // The first page of every key at once: callers ask for every anchor of a document.
    if (FIndexedPages != int(FPages.size())) {
      FFirstPageOfKey.clear();
      FIndexedPages = int(FPages.size());
      // Goes from the last page to the first, so an earlier page overwrites a later one and the
      // first page with the key remains.
      for (int p = int(FPages.size()); p >= 1; --p)
        for (int key : KeysOnPage(p)) FFirstPageOfKey[key] = p;
    }
    const auto it = FFirstPageOfKey.find(aKey);
    return it == FFirstPageOfKey.end() ? -1 : it->second;
  }
  auto matches = [&](const TLayoutBlock& aBlock, const TLayoutLine& aLine) {
    for (const TLinePiece& piece : aLine.Pieces) {
      const TLayoutRun& run = aBlock.Runs[size_t(piece.Run)];
      if (run.Key != aKey) continue;
      // A piece matches if its end reaches the offset. With KeyOffset 10 and End 5, the offset 16
      // matches, as 15 >= 15, and 17 does not, so the search goes on to later lines.
      if (aOffset <= 1 || run.KeyOffset + piece.End >= aOffset - 1) return true;
    }
    return false;
  };
  for (int p = 0; p < int(FPages.size()); ++p) {
    for (int id : FPages[size_t(p)].Notes) {
      const TFormattedNote& note = FNotes[size_t(id)];
      for (size_t k = 0; k < note.Blocks.size(); ++k)
        for (const TLayoutLine& line : note.Paragraphs[k]->Lines)
          if (matches(note.Flow->Blocks[size_t(note.Blocks[k])], line)) return p + 1;
    }
    for (const TPlacedBox& box : FPages[size_t(p)].Boxes) {
      // A repeated heading shows content that was first placed on an earlier page.
      if (box.RepeatedHeading) continue;
      const TLayoutBlock& block = FFlow->Blocks[size_t(box.Block)];
      const TFormattedBlock& f = FBlocks[size_t(box.Block)];
      if (box.First == 0 && block.Key == aKey && aOffset <= 1 && box.Row < 0) return p + 1;
      if (f.Paragraph) {
        for (int l = box.First; l < box.Last; ++l)
          if (matches(block, f.Paragraph->Lines[size_t(l)])) return p + 1;
      } else if (f.Table && box.Row >= 0) {
        const auto& cells = f.Table->Rows[size_t(box.Row)];
        const TLayoutRow& row = block.Table->Rows[size_t(box.Row)];
        for (size_t c = 0; c < cells.size(); ++c) {
          const TLayoutFlow* flow = row.Cells[c].Flow.get();
          if (!flow) continue;
          for (int l = box.CellFirst[c]; l < box.CellLast[c]; ++l) {
            const TLayoutBlock& cellBlock = flow->Blocks[size_t(cells[c].LineBlock[size_t(l)])];
            if (cellBlock.Key == aKey && aOffset <= 1) return p + 1;
            if (const TFormattedTable* nested = cells[c].LineTable[size_t(l)]; nested && cellBlock.Table) {
              bool found = false;
              ForEachNestedLine(*nested, *cellBlock.Table, [&](const TLayoutBlock& aBlock, const TLayoutLine& aLine) {
                // The visit cannot be stopped halfway, so found keeps the first hit through the
                // remaining lines.
                found = found || (aBlock.Key == aKey && aOffset <= 1) || matches(aBlock, aLine);
              });
              if (found) return p + 1;
            } else if (matches(cellBlock, *cells[c].Lines[size_t(l)])) {
              return p + 1;
            }
          }
        }
      }
    }
  }
  return -1;
}

// The page number must lie between 1 and the number of pages, as it is not checked. A key is
// listed once for each piece or line that carries it, so the result may hold duplicates.
std::vector<int> TLayoutDocument::KeysOnPage(int aPageNo) const {
  std::vector<int> keys;
  auto addLine = [&](const TLayoutBlock& aBlock, const TLayoutLine& aLine) {
    for (const TLinePiece& piece : aLine.Pieces) keys.push_back(aBlock.Runs[size_t(piece.Run)].Key);
  };
  for (const TPlacedBox& box : FPages[size_t(aPageNo - 1)].Boxes) {
    if (box.RepeatedHeading) continue;
    const TLayoutBlock& block = FFlow->Blocks[size_t(box.Block)];
    const TFormattedBlock& f = FBlocks[size_t(box.Block)];
    if (f.Paragraph) {
      // The paragraph's own key belongs to the page where it begins; later parts report only the
      // keys of their runs.
      if (box.First == 0) keys.push_back(block.Key);
      for (int l = box.First; l < box.Last; ++l) addLine(block, f.Paragraph->Lines[size_t(l)]);
    } else if (f.Table && box.Row >= 0) {
      if (box.Row == 0) keys.push_back(block.Key);
      const auto& cells = f.Table->Rows[size_t(box.Row)];
      const TLayoutRow& row = block.Table->Rows[size_t(box.Row)];
      for (size_t c = 0; c < cells.size(); ++c) {
        const TLayoutFlow* flow = row.Cells[c].Flow.get();
        if (!flow) continue;
        for (int l = box.CellFirst[c]; l < box.CellLast[c]; ++l) {
          const TLayoutBlock& cellBlock = flow->Blocks[size_t(cells[c].LineBlock[size_t(l)])];
          keys.push_back(cellBlock.Key);
          if (const TFormattedTable* nested = cells[c].LineTable[size_t(l)]; nested && cellBlock.Table)
            ForEachNestedLine(*nested, *cellBlock.Table, [&](const TLayoutBlock& aBlock, const TLayoutLine& aLine) {
              keys.push_back(aBlock.Key);
              addLine(aBlock, aLine);
            });
          else addLine(cellBlock, *cells[c].Lines[size_t(l)]);
        }
      }
    }
  }
  for (int id : FPages[size_t(aPageNo - 1)].Notes) {
    const TFormattedNote& note = FNotes[size_t(id)];
    for (size_t k = 0; k < note.Blocks.size(); ++k) {
      const TLayoutBlock& block = note.Flow->Blocks[size_t(note.Blocks[k])];
      keys.push_back(block.Key);
      for (const TLayoutLine& line : note.Paragraphs[k]->Lines) addLine(block, line);
    }
  }
  return keys;
}

// Draws in two passes: the first measures the fields' texts for this page and finds how much the
// line's width changes, the second draws the pieces from left to right with that change worked in.
void DrawLayoutLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, double aLeft, double aTop,
                    IZVCanvas& aCanvas, TTextMeasure& aMeasure, const TLayoutDrawContext& aContext,
                    const std::function<void(int aKey, const QRectF& aRect)>& aOnLink) {
  const double baseline = aTop + aLine.Ascent;
  // Fields change width on their page: the line moves as its alignment says.
  std::vector<QString> fieldTexts(aLine.Pieces.size());
  std::vector<std::vector<double>> fieldAdvances(aLine.Pieces.size());
  double delta = 0;
  for (size_t i = 0; i < aLine.Pieces.size(); ++i) {
    const TLinePiece& p = aLine.Pieces[i];
    if (p.Kind != TLinePiece::pkField) continue;
    const TLayoutRun& run = aBlock.Runs[size_t(p.Run)];
    // Without a function for its text, a field shows the run's own characters.
    fieldTexts[i] = run.FieldText ? run.FieldText(aContext) : run.Text.mid(p.Start, p.End - p.Start);
    fieldAdvances[i] = aMeasure.Advances(run.Font, fieldTexts[i]);
    double w = 0;
    for (double a : fieldAdvances[i]) w += a;
    delta += w - p.Width;
  }
  const TLayoutAlign align = EffectiveAlign(aBlock.Style);
  // A field laid out 10 wide and drawn 16 wide gives a delta of 6. A right-aligned line then
  // starts 6 further left and a centred one 3, while the other alignments keep their start.
  double shift = align == TLayoutAlign::laRight ? -delta : align == TLayoutAlign::laCenter ? -delta / 2 : 0;

  for (size_t i = 0; i < aLine.Pieces.size(); ++i) {
    const TLinePiece& p = aLine.Pieces[i];
    const TLayoutRun& run = aBlock.Runs[size_t(p.Run)];
    const double x = aLeft + p.X + shift;
    double width = p.Width;
    switch (p.Kind) {
      case TLinePiece::pkText:
      case TLinePiece::pkField: {
        const QString text = p.Kind == TLinePiece::pkField ? fieldTexts[i] : run.Text.mid(p.Start, p.End - p.Start);
        const std::vector<double>& advances = p.Kind == TLinePiece::pkField ? fieldAdvances[i] : p.Advances;
        if (p.Kind == TLinePiece::pkField) {
          width = 0;
          for (double a : advances) width += a;
          // Pieces after the field move by the field's change. In the right-aligned case the shift
          // goes from -6 back to 0, so the line's right edge stays where it was.
          shift += width - p.Width;
        }
        if (run.BackColor >= 0) {
          aCanvas.SetBrush(run.BackColor, vlx::canvas::TZVBrushStyle::bsSolid);
          // The background covers the line from its top through its descent; extra line spacing
          // below stays bare.
          aCanvas.FillRect(QRectF(x, aTop, width, aLine.Ascent + aLine.Descent));
        }
        aCanvas.SetFont(run.Font);
        // Odd bidi levels run from right to left.
        aCanvas.SetTextAlign(taBaseline | (p.Level & 1 ? vlx::canvas::taRtlReading : 0));
        // Shaped text draws with its own advances; plain text with the layout's.
        const bool shaped = (p.Level & 1) || vlx::fonts::IsComplexScriptText(text);
        aCanvas.ExtTextOut(QPointF(x, baseline), 0, QRectF(), text, shaped ? std::vector<double>() : advances);
        if (run.Hidden && width > 0) {
          aCanvas.SetPen(vlx::canvas::TZVPen{run.Font.Color, 1, vlx::canvas::TZVPenStyle::psDot});
          aCanvas.MoveTo(x, baseline + 2.5);
          aCanvas.LineTo(x + width, baseline + 2.5);
        }
        break;
      }
      case TLinePiece::pkTab: {
        if (p.Leader.isEmpty() || width <= 0) break;
        const double leaderWidth = aMeasure.Width(run.Font, p.Leader);
        if (leaderWidth <= 0) break;
        // Leaders end at the tab stop and keep a small gap after the text before.
        const int count = int(std::floor((width - leaderWidth / 2) / leaderWidth));
        // A tab 50 wide with a leader of 4 gives floor((50 - 2) / 4) = 12 repeats. They take 48,
        // and the text below starts 2 after the tab's left edge.
        if (count <= 0) break;
        QString leader;
        std::vector<double> advances;
        const std::vector<double> one = aMeasure.Advances(run.Font, p.Leader);
        for (int k = 0; k < count; ++k) {
          leader += p.Leader;
          advances.insert(advances.end(), one.begin(), one.end());
        }
        aCanvas.SetFont(run.Font);
        aCanvas.SetTextAlign(taBaseline);
        aCanvas.ExtTextOut(QPointF(x + width - count * leaderWidth, baseline), 0, QRectF(), leader, advances);
        break;
      }
      case TLinePiece::pkObject:
        // Items paint with the canvas's default text alignment (top left).
        aCanvas.SetTextAlign(vlx::canvas::taLeft | vlx::canvas::taTop);
        // The object's top is its ascent above the baseline, which puts it on the same baseline as
        // the text around it.
        if (run.Paint) run.Paint(aCanvas, x, baseline - p.Object.Ascent, aContext);
        break;
    }
    // Called once per piece, so a link that covers several pieces or lines reports several
    // rectangles with the same key.
    if (run.Link && aOnLink) aOnLink(run.Key, QRectF(x, aTop, width, aLine.Ascent + aLine.Descent));
  }
}

// Draws the frame first and the lines over it, since the background would cover them otherwise.
// The box may be only a part of the paragraph, and the frame then encloses just that part.
void DrawParagraphBox(const TLayoutBlock& aBlock, const TFormattedParagraph& aParagraph, const TPlacedBox& aBox,
                      IZVCanvas& aCanvas, double aLeft, double aTop, double aPageWidth, TTextMeasure& aMeasure,
                      const TLayoutDrawContext& aContext, const std::function<void(int aKey, const QRectF& aRect)>& aOnLink,
                      const std::function<void(int aKey, const QString& aName, double aX, double aY)>& aOnCheckpoint) {
  const double top = aTop + aBox.Y;
  const TLayoutParaStyle& s = aBlock.Style;
  const std::vector<TLayoutLine>& lines = aParagraph.Lines;
  // Background and border around the part of the paragraph on this page.
  const double spaceBefore = aBox.First == 0 ? aBox.Leading - BorderAbove(s) : 0;
  const double spaceAfter = aBox.Last == int(lines.size()) ? s.SpaceAfter : 0;
  // The frame leaves out the space before and after but includes the border's room. A box 60 high
  // with a leading of 12, of which 2 are border, and 5 after it gets a frame that starts 10 down
  // and is 45 high. In a right-to-left paragraph the right indent is used on the left side.
  const QRectF frame(aLeft + (s.RightToLeft ? s.RightIndent : s.LeftIndent), top + spaceBefore,
                     aPageWidth - s.LeftIndent - s.RightIndent, aBox.Height - spaceBefore - spaceAfter);
  if (s.Background >= 0) {
    aCanvas.SetBrush(s.Background, vlx::canvas::TZVBrushStyle::bsSolid);
    aCanvas.FillRect(frame);
  }
  const TLayoutBorder& border = s.Border;
  if (border.Width > 0 && border.Left && border.Top && border.Right && border.Bottom) {
    aCanvas.SetPen(vlx::canvas::TZVPen{border.Color, border.Width, vlx::canvas::TZVPenStyle::psInsideFrame});
    // The clear brush keeps the rectangle from painting over the background just filled.
    aCanvas.SetBrush(0, vlx::canvas::TZVBrushStyle::bsClear);
    aCanvas.Rectangle(frame);
  } else if (border.Width > 0) {
    // Only the visible sides, each a strip inside the frame.
    const double w = std::min({border.Width, frame.width(), frame.height()});
    // The strip is no thicker than the frame is wide or high, so it cannot reach outside a very
    // small frame.
    aCanvas.SetBrush(border.Color, vlx::canvas::TZVBrushStyle::bsSolid);
    if (border.Left) aCanvas.FillRect(QRectF(frame.left(), frame.top(), w, frame.height()));
    if (border.Top) aCanvas.FillRect(QRectF(frame.left(), frame.top(), frame.width(), w));
    if (border.Right) aCanvas.FillRect(QRectF(frame.right() - w, frame.top(), w, frame.height()));
    if (border.Bottom) aCanvas.FillRect(QRectF(frame.left(), frame.bottom() - w, frame.width(), w));
  }
  // Reported with the paragraph's first part only, so a paragraph cut over two pages does not
  // report its checkpoints twice.
  if (aBox.First == 0 && aOnCheckpoint)
    for (const TLayoutCheckpoint& cp : aBlock.Checkpoints) aOnCheckpoint(cp.Key, cp.Name, aLeft, top);
  double y = top + aBox.Leading;
  for (int l = aBox.First; l < aBox.Last; ++l) {
    DrawLayoutLine(aBlock, lines[size_t(l)], aLeft, y, aCanvas, aMeasure, aContext, aOnLink);
    y += lines[size_t(l)].Height;
  }
}

void TLayoutDocument::DrawLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, double aLeft, double aTop,
                               double, IZVCanvas& aCanvas, const TLayoutDrawContext& aContext,
                               const TLinkEvent& aOnLink) const {
  // Measuring fields and tab leaders goes through the document's own measure and its caches, so
  // drawing is for one thread at a time although the method is const.
  DrawLayoutLine(aBlock, aLine, aLeft, aTop, aCanvas, FMeasure, aContext, aOnLink);
}

void TLayoutDocument::DrawBox(const TPlacedBox& aBox, IZVCanvas& aCanvas, double aLeft, double aTop,
                              const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink,
                              const TCheckpointEvent& aOnCheckpoint) const {
  const TLayoutBlock& block = FFlow->Blocks[size_t(aBox.Block)];
  const TFormattedBlock& f = FBlocks[size_t(aBox.Block)];
  const double top = aTop + aBox.Y;
  if (f.Paragraph) {
    DrawParagraphBox(block, *f.Paragraph, aBox, aCanvas, aLeft, aTop, FPageWidth, FMeasure, aContext, aOnLink,
                     aOnCheckpoint);
    return;
  }
  if (!f.Table || aBox.Row < 0) return;
  // Only the first slice of the first row reports the table's checkpoints. A repeated heading is
  // row 0 as well, and so is the rest of a first row that was cut, so both have to be ruled out.
  if (aBox.Row == 0 && !aBox.RepeatedHeading && aBox.CellFirst == std::vector<int>(aBox.CellFirst.size(), 0) &&
      aOnCheckpoint)
    for (const TLayoutCheckpoint& cp : block.Checkpoints) aOnCheckpoint(cp.Key, cp.Name, aLeft + f.Left, top);
  DrawRow(*f.Table, *block.Table, aBox.Row, aBox.CellFirst, aBox.CellLast, aLeft + f.Left, top, aBox.Height, aCanvas,
          aContext, aOnLink);
}

// Draws one row, or the slice of it between aFirst and aLast in each cell, and calls itself for
// nested tables. aHeight includes the table's border where the slice touches the table's top or
// bottom.
void TLayoutDocument::DrawRow(const TFormattedTable& aTable, const TLayoutTable& aLayout, int aRow,
                              const std::vector<int>& aFirst, const std::vector<int>& aLast, double aX, double aTop,
                              double aHeight, IZVCanvas& aCanvas, const TLayoutDrawContext& aContext,
                              const TLinkEvent& aOnLink) const {
  const TLayoutRow& row = aLayout.Rows[size_t(aRow)];
  const auto& cells = aTable.Rows[size_t(aRow)];
  const double inset = aLayout.CellPadding + aLayout.BorderWidth;
  // The table's own border: above the first row's first slice, below the last row's last one.
  const double border = aTable.BorderWidth;
  bool starts = true, ends = true;
  for (size_t c = 0; c < cells.size(); ++c) {
    starts = starts && aFirst[c] == 0;
    ends = ends && aLast[c] == int(cells[c].Lines.size());
  }
  const double above = aRow == 0 && starts ? border : 0;
  const double below = aRow + 1 == int(aTable.Rows.size()) && ends ? border : 0;
  const double top = aTop + above;
  const double height = aHeight - above - below;
  for (size_t c = 0; c < cells.size(); ++c) {
    const auto& cell = cells[c];
    const QRectF rect(aX + aTable.ColumnX[size_t(cell.Column)], top,
                      aTable.ColumnX[size_t(cell.Column + cell.Span)] - aTable.ColumnX[size_t(cell.Column)], height);
    if (row.Cells[c].Color >= 0) {
      aCanvas.SetBrush(row.Cells[c].Color, vlx::canvas::TZVBrushStyle::bsSolid);
      aCanvas.FillRect(rect);
    }
    if (aLayout.BorderWidth > 0) {
      aCanvas.SetPen(
          vlx::canvas::TZVPen{aLayout.BorderColor, aLayout.BorderWidth, vlx::canvas::TZVPenStyle::psInsideFrame});
      aCanvas.SetBrush(0, vlx::canvas::TZVBrushStyle::bsClear);
      aCanvas.Rectangle(rect);
    }
    const TLayoutFlow* flow = row.Cells[c].Flow.get();
    if (!flow) continue;
    const int first = aFirst[c];
    // The top of the slice's first line is taken off all its lines. With tops of 0, 20 and 40, a
    // slice that starts at the third line draws it right at the inset.
    const double from = first < int(cell.LineTop.size()) ? cell.LineTop[size_t(first)] : 0;
    for (int l = first; l < aLast[c]; ++l) {
      const TLayoutBlock& cellBlock = flow->Blocks[size_t(cell.LineBlock[size_t(l)])];
      const double y = top + inset + cell.LineTop[size_t(l)] - from;
      if (const TFormattedTable* nested = cell.LineTable[size_t(l)]; nested && cellBlock.Table) {
        // A nested table is drawn whole, row under row.
        double rowTop = y;
        // The rows are drawn with all their lines and full heights, which is why a nested table
        // counts as a single line that cannot be cut.
        for (int r = 0; r < int(nested->Rows.size()); ++r) {
          std::vector<int> none(nested->Rows[size_t(r)].size(), 0), all;
          for (const auto& nestedCell : nested->Rows[size_t(r)]) all.push_back(int(nestedCell.Lines.size()));
          DrawRow(*nested, *cellBlock.Table, r, none, all, rect.left() + inset, rowTop, nested->RowHeight[size_t(r)],
                  aCanvas, aContext, aOnLink);
          rowTop += nested->RowHeight[size_t(r)];
        }
        continue;
      }
      DrawLine(cellBlock, *cell.Lines[size_t(l)], rect.left() + inset, y, rect.width() - 2 * inset, aCanvas, aContext,
               aOnLink);
    }
  }
  if (border > 0) {
    // ColumnX starts at the left border and ends where the right one begins, so one more border
    // gives the table's full width.
    const double width = aTable.ColumnX.back() + border;
    aCanvas.SetBrush(aLayout.BorderColor, vlx::canvas::TZVBrushStyle::bsSolid);
    // The side strips are drawn for every slice, so the border runs on over a page break, while
    // the strips above and below appear only at the table's real ends.
    aCanvas.FillRect(QRectF(aX, aTop, border, aHeight));
    aCanvas.FillRect(QRectF(aX + width - border, aTop, border, aHeight));
    if (above > 0) aCanvas.FillRect(QRectF(aX, aTop, width, border));
    if (below > 0) aCanvas.FillRect(QRectF(aX, aTop + aHeight - border, width, border));
  }
}

void TLayoutDocument::DrawPage(int aPageNo, IZVCanvas& aCanvas, double aLeft, double aTop, double aHeight,
                               bool aPreview, const TLinkEvent& aOnLink, const TCheckpointEvent& aOnCheckpoint,
                               int aFieldPageNo, int aFieldPageCount) const {
  // A page number outside the formatted pages draws nothing.
  if (aPageNo < 1 || aPageNo > int(FPages.size())) return;
  // Fields show the page's own number and the count of pages formatted so far, unless the caller
  // gives numbers above 0 to use instead.
  const TLayoutDrawContext context{aFieldPageNo > 0 ? aFieldPageNo : aPageNo,
                                   aFieldPageCount > 0 ? aFieldPageCount : int(FPages.size()), aPreview};
  aCanvas.Save();
  // Cuts off content taller than the page; Restore below takes the clip away again for whatever is
  // drawn next.
  aCanvas.IntersectClipRect(QRectF(aLeft, aTop, FPageWidth, aHeight));
  const TLayoutPage& page = FPages[size_t(aPageNo - 1)];
  for (const TPlacedBox& box : page.Boxes) DrawBox(box, aCanvas, aLeft, aTop, context, aOnLink, aOnCheckpoint);
  DrawNotes(page, aCanvas, aLeft, aTop, context, aOnLink);
  aCanvas.Restore();
}

void TLayoutDocument::DrawNotes(const TLayoutPage& aPage, IZVCanvas& aCanvas, double aLeft, double aTop,
                                const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink) const {
  if (aPage.Notes.empty()) return;
  const double gap = 8.0 * FMeasure.PixelsPerInch() / 96;
  // The notes are placed up from the foot of the page's full height, not after the text. With a
  // MaxHeight of 800 and a NotesHeight of 58 they begin at 742, the rule lies at 746 and the first
  // note at 750.
  double y = aTop + aPage.MaxHeight - aPage.NotesHeight;
  aCanvas.SetBrush(0, vlx::canvas::TZVBrushStyle::bsSolid);
  aCanvas.FillRect(QRectF(aLeft, y + std::floor(gap / 2), std::round(FPageWidth / 3), 1));
  y += gap;
  for (int id : aPage.Notes) {
    const TFormattedNote& note = FNotes[size_t(id)];
    for (size_t k = 0; k < note.Blocks.size(); ++k) {
      const TLayoutBlock& block = note.Flow->Blocks[size_t(note.Blocks[k])];
      // Top holds the paragraph's offset inside the note, with the space between paragraphs
      // already counted.
      double lineTop = y + note.Top[k];
      for (const TLayoutLine& line : note.Paragraphs[k]->Lines) {
        DrawLine(block, line, aLeft, lineTop, FPageWidth, aCanvas, aContext, aOnLink);
        lineTop += line.Height;
      }
    }
    y += note.Height;
  }
}

}  // namespace vlx::layout
