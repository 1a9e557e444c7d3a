// Pagination of a flow: blocks formatted at the page width and cut into pages one at a time
// (FormatNextPage), with page breaks, keep-with-next, keep-lines-together, widows and orphans,
// tables with their heading rows repeated and rows split; then drawn page by page onto a canvas,
// reporting every drawn piece of a link and every checkpoint.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/layout/linebreaker.h"

namespace vlx::layout {

// A run of lines of one paragraph, or a slice of one table row, placed on a page.
struct TPlacedBox {
  int Block = -1;
  // Paragraph: lines [First, Last). Table row: the row, with each cell's lines from CellFirst up
  // to CellLast.
  int First = 0;
  int Last = 0;
  int Row = -1;
  std::vector<int> CellFirst;
  std::vector<int> CellLast;
  bool RepeatedHeading = false;
  double Y = 0;  // top on the page
  double Height = 0;
  double Leading = 0;  // from the top to the first line (space before, border, padding)
};

// One line of aBlock with its top-left corner at aLeft, aTop; link pieces reported to aOnLink.
void DrawLayoutLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, double aLeft, double aTop,
                    IZVCanvas& aCanvas, TTextMeasure& aMeasure, const TLayoutDrawContext& aContext,
                    const std::function<void(int aKey, const QRectF& aRect)>& aOnLink = {});
// The lines of aBox of a formatted paragraph with its background and border, the box placed at
// aBox.Y below aTop in a column aPageWidth wide; checkpoints reported on its first line.
void DrawParagraphBox(const TLayoutBlock& aBlock, const TFormattedParagraph& aParagraph, const TPlacedBox& aBox,
                      IZVCanvas& aCanvas, double aLeft, double aTop, double aPageWidth, TTextMeasure& aMeasure,
                      const TLayoutDrawContext& aContext,
                      const std::function<void(int aKey, const QRectF& aRect)>& aOnLink = {},
                      const std::function<void(int aKey, const QString& aName, double aX, double aY)>& aOnCheckpoint = {});

struct TLayoutPage {
  std::vector<TPlacedBox> Boxes;
  double Height = 0;
  // The footnotes of the page's lines, drawn under a separator at the foot of MaxHeight.
  std::vector<int> Notes;
  double NotesHeight = 0;  // with the separator
  double MaxHeight = 0;
};

// A footnote's paragraphs formatted at the page width.
struct TFormattedNote {
  const TLayoutFlow* Flow = nullptr;
  std::vector<int> Blocks;  // paragraph blocks of the note's flow
  std::vector<std::unique_ptr<TFormattedParagraph>> Paragraphs;
  std::vector<double> Top;  // of each paragraph within the note
  double Height = 0;
};

struct TFormattedTable {
  std::vector<double> ColumnX;  // left of each column, and the right edge last
  // Per row, per cell: the cell's flow formatted in its width, as lines with their tops.
  struct TCellLines {
    int Column = 0;
    int Span = 1;
    std::vector<const TLayoutLine*> Lines;
    std::vector<double> LineTop;  // within the cell's content
    std::vector<int> LineBlock;   // the block of the cell flow each line comes from
    // A nested table stands as one line of its whole height; nullptr for text lines.
    std::vector<const TFormattedTable*> LineTable;
    double Height = 0;
  };
  std::vector<std::vector<TCellLines>> Rows;
  std::vector<double> RowHeight;
  // Keeps the cell paragraphs the lines point into.
  std::vector<std::unique_ptr<TFormattedParagraph>> Paragraphs;
  std::vector<std::shared_ptr<TLayoutFlow>> Flows;
  std::vector<std::vector<std::vector<int>>> CellParagraphBlocks;
  std::vector<std::unique_ptr<TFormattedTable>> Nested;
  double BorderWidth = 0;  // the table's own border: added above the first and below the last row
};

class TLayoutDocument {
 public:
  using TLinkEvent = std::function<void(int aKey, const QRectF& aRect)>;
  using TCheckpointEvent = std::function<void(int aKey, const QString& aName, double aX, double aY)>;

  // Formats every block at aPageWidth for a device of aPixelsPerInch. With aThreads above 1 the
  // blocks of a long flow are formatted ahead on that many threads less one beside the caller's,
  // which formats in order what they leave to it (see FormatBlocksAhead); the result is the one
  // of a single thread.
  TLayoutDocument(std::shared_ptr<TLayoutFlow> aFlow, double aPageWidth, int aPixelsPerInch, int aThreads = 1);

  // Cuts the next page of at most aMaxHeight; false when every block is on a page. Each call
  // that returns true places at least one line or row slice: a box taller than the page is cut
  // (rows, paragraphs) or stands alone and is clipped when drawn.
  bool FormatNextPage(double aMaxHeight);
  int PageCount() const { return int(FPages.size()); }
  const TLayoutPage& Page(int aIndex) const { return FPages.at(size_t(aIndex)); }
  // The page (from 1) of the first line holding aKey at aOffset; -1 when not laid out.
  int PageOfKey(int aKey, int aOffset) const;
  // The keys of the items on a page (from 1), repeated table headings left out.
  std::vector<int> KeysOnPage(int aPageNo) const;

  // Draws page aPageNo (from 1) with its top-left corner at aLeft, aTop, clipped to aHeight. Fields
  // show aFieldPageNo of aFieldPageCount when given (a header shows its body's page), else this
  // page of this document's pages.
  void DrawPage(int aPageNo, IZVCanvas& aCanvas, double aLeft, double aTop, double aHeight, bool aPreview,
                const TLinkEvent& aOnLink = {}, const TCheckpointEvent& aOnCheckpoint = {}, int aFieldPageNo = 0,
                int aFieldPageCount = 0) const;

  const TLayoutFlow& Flow() const { return *FFlow; }
  // The formatted table of a table block; nullptr for a paragraph.
  const TFormattedTable* FormattedTable(int aBlock) const { return FBlocks.at(size_t(aBlock)).Table.get(); }
  // The lines of a paragraph block; nullptr for a table.
  const TFormattedParagraph* FormattedParagraph(int aBlock) const {
    return FBlocks.at(size_t(aBlock)).Paragraph.get();
  }
  double PageWidth() const { return FPageWidth; }

 private:
  struct TFormattedBlock {
    std::unique_ptr<TFormattedParagraph> Paragraph;
    std::unique_ptr<TFormattedTable> Table;
    double Left = 0;  // tables: the table's left edge
  };
  void FormatBlocks();
  TFormattedBlock FormatBlock(const TLayoutBlock& aBlock, TTextMeasure& aMeasure);
  // The helper threads take the blocks whose formatting reads nothing but the flow and the fonts
  // (no inline object, whose measure runs the caller's code), each with a shared measure of its
  // own; the caller's thread takes the others in order, every block a helper left to it (text that
  // needs the full analysis, a failure) and any block no helper has begun, so that whatever
  // depends on what was measured before (the font fallback's used fonts) happens in order; while
  // it waits for a helper it takes blocks from the end as a helper would.
  void FormatBlocksAhead();
  // A run of no-wrap paragraphs (a code sample) with a line wider than the page is set smaller as
  // a whole, half a point at a time down to 4 points, so that none of its text runs off the page.
  void FitNoWrapRuns();
  // The formatted note of a run (formatted on first use); -1 when the run has none.
  int NoteOf(const TLayoutRun& aRun);
  // The notes of the runs of a line, in order.
  void NotesOfLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, std::vector<int>& aNotes);
  double NotesHeight(const std::vector<int>& aNotes) const;
  void DrawNotes(const TLayoutPage& aPage, IZVCanvas& aCanvas, double aLeft, double aTop,
                 const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink) const;
  std::unique_ptr<TFormattedTable> FormatTable(const TLayoutTable& aTable, double aWidth, TTextMeasure& aMeasure,
                                               int aDepth = 0);
  // The cells of row aRow with lines [aFirst[c], aLast[c]), the row's top-left at aX, aTop.
  void DrawRow(const TFormattedTable& aTable, const TLayoutTable& aLayout, int aRow, const std::vector<int>& aFirst,
               const std::vector<int>& aLast, double aX, double aTop, double aHeight, IZVCanvas& aCanvas,
               const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink) const;
  void DrawLine(const TLayoutBlock& aBlock, const TLayoutLine& aLine, double aLeft, double aTop, double aBoxWidth,
                IZVCanvas& aCanvas, const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink) const;
  void DrawBox(const TPlacedBox& aBox, IZVCanvas& aCanvas, double aLeft, double aTop,
               const TLayoutDrawContext& aContext, const TLinkEvent& aOnLink,
               const TCheckpointEvent& aOnCheckpoint) const;

  std::shared_ptr<TLayoutFlow> FFlow;
  double FPageWidth;
  int FThreads = 1;
  mutable TTextMeasure FMeasure;
  std::vector<TFormattedBlock> FBlocks;
  std::vector<TLayoutPage> FPages;
  std::vector<TFormattedNote> FNotes;
  std::unordered_map<const TLayoutFlow*, int> FNoteIndex;
  // Where the next page starts.
  int FNextBlock = 0;
  int FNextLine = 0;               // paragraph line or table row
  std::vector<int> FNextCellLine;  // a split row's continuation
  // Key -> first page (from 1), built for the pages cut so far at the first question after a cut.
  mutable std::unordered_map<int, int> FFirstPageOfKey;
  mutable int FIndexedPages = -1;
};

}  // namespace vlx::layout
