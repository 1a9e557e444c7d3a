// The abstract flow the layout works on: paragraphs of runs (text, tabs, fields, inline objects
// with measure and paint callbacks) and tables of cell flows. Each run carries the key of the item
// it came from, so pages, links and checkpoints can be traced back. Lengths are device pixels at
// the resolution the flow is laid out for.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/canvas/zvcanvas.h"

namespace vlx::layout {

using vlx::canvas::IZVCanvas;
using vlx::canvas::TZVCanvasFont;

enum class TLayoutAlign : std::uint8_t { laLeft, laRight, laCenter, laJustify };
enum class TLayoutTabAlign : std::uint8_t { ltaLeft, ltaRight, ltaCenter };

struct TLayoutTab {
  double Position = 0;  // from the left edge of the text column (the margin), not the indent
  TLayoutTabAlign Align = TLayoutTabAlign::ltaLeft;
  QString Leader;  // drawn repeated over the tab's gap ("." for a table of contents)
};

struct TLayoutBorder {
  double Width = 0;  // 0: none
  std::int32_t Color = 0;
  double Padding = 0;
  // The sides drawn; a hidden side takes no room.
  bool Left = true;
  bool Top = true;
  bool Right = true;
  bool Bottom = true;
  double Space(bool aSide) const { return Width > 0 && aSide ? Width + Padding : 0; }
};

// Indents are those of the start and end sides: in a right-to-left paragraph LeftIndent and
// FirstIndent apply on the right, RightIndent on the left.
struct TLayoutParaStyle {
  double LeftIndent = 0;
  double RightIndent = 0;
  double FirstIndent = 0;  // added to the left indent on the first line
  double SpaceBefore = 0;
  double SpaceAfter = 0;
  int LineSpacingPercent = 100;
  TLayoutAlign Align = TLayoutAlign::laLeft;
  bool PageBreakBefore = false;
  bool KeepWithNext = false;
  bool KeepLinesTogether = false;
  bool WidowControl = true;  // no first or last line alone on a page
  bool NoWrap = false;
  bool RightToLeft = false;
  bool ClearLeft = false;
  bool ClearRight = false;
  std::vector<TLayoutTab> Tabs;
  double DefaultTabWidth = 48;
  TLayoutBorder Border;
  std::int32_t Background = -1;  // -1: transparent
};

// What an inline object answers: its size and where its base line is (Ascent from the top).
struct TLayoutObjectSize {
  double Width = 0;
  double Height = 0;
  double Ascent = 0;
};

struct TLayoutDrawContext {
  int PageNo = 0;  // from 1
  int PageCount = 0;
  bool Preview = false;
};

enum class TLayoutRunKind : std::uint8_t { rkText, rkTab, rkObject, rkField };

struct TLayoutFlow;

struct TLayoutRun {
  TLayoutRunKind Kind = TLayoutRunKind::rkText;
  QString Text;  // text runs; fields: the text measured at format time
  TZVCanvasFont Font;
  std::int32_t BackColor = -1;
  int Key = -1;       // the item the run belongs to
  int KeyOffset = 0;  // offset of the run's first character within its item
  bool Link = false;  // a hyperlink: each drawn piece is reported
  bool Hidden = false;  // hidden text shown: drawn with a dotted underline
  // Objects: measured once at the flow's resolution; painted with the top-left corner.
  std::function<TLayoutObjectSize()> Measure;
  std::function<void(IZVCanvas&, double aX, double aY, const TLayoutDrawContext&)> Paint;
  // Fields: the text on a page (page numbers), re-measured where it is drawn.
  std::function<QString(const TLayoutDrawContext&)> FieldText;
  // A footnote's reference: the note's paragraphs, drawn at the foot of the page the run is on.
  std::shared_ptr<TLayoutFlow> Note;
};

struct TLayoutCheckpoint {
  QString Name;
  int Key = -1;  // the item it is attached to
};

struct TLayoutCell {
  std::shared_ptr<TLayoutFlow> Flow;
  int ColSpan = 1;
  std::int32_t Color = -1;
};

struct TLayoutRow {
  std::vector<TLayoutCell> Cells;
  bool Heading = false;    // repeated at the top of every page the table continues on
  bool AllowSplit = true;  // may be cut between lines of its cells
  bool PageBreakBefore = false;  // starts a page (unless the table's first on it)
};

struct TLayoutTable {
  // One entry per column: positive pixels, negative minus a percentage of the table width, 0 a
  // share of what is left.
  std::vector<double> ColumnWidths;
  double Width = 0;  // as a column width; 0 the whole available width
  double CellPadding = 2;
  double BorderWidth = 1;       // around every cell
  double TableBorderWidth = 0;  // around the table, inside its width
  std::int32_t BorderColor = 0;
  std::vector<TLayoutRow> Rows;
};

struct TLayoutBlock {
  enum TKind : std::uint8_t { bkParagraph, bkTable } Kind = bkParagraph;
  TLayoutParaStyle Style;  // tables use the break and keep flags
  std::vector<TLayoutRun> Runs;
  std::vector<TLayoutCheckpoint> Checkpoints;
  std::shared_ptr<TLayoutTable> Table;
  int Key = -1;  // the first item of the block
};

struct TLayoutFlow {
  std::vector<TLayoutBlock> Blocks;
};

}  // namespace vlx::layout
