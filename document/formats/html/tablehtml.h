// The HTML form of tables: one <table> element with its attributes and CSS, rows and cells; each
// cell's document is written one level deeper through HTMLCellWriter().
//
// What a cell's document receives: HTMLCellWriter()(cell, stream, context) with a
// TZVHTMLItemContext whose Data is the cell, SaveOptions the cell options (zvsoMiddleOnly on,
// zvsoFirstOnly and zvsoLastOnly off), UseCSS, CurrentFileColor the cell's background colour, and the
// table's path, image prefix, image counter and bullet lists. With CSS the writer may change
// CurrentFileColor; the table takes it back.
#pragma once

#include <functional>

#include "document/formats/html/htmlitemwriters.h"

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::formats {

// The writer of a cell's document: the HTML writer's sub-document save (a test may put its own).
using TZVHTMLCellWriter = std::function<void(vlx::model::TCustomZVData&, vlx::rtl::TStream&, TZVHTMLItemContext&)>;
TZVHTMLCellWriter& HTMLCellWriter();

void SaveTableToHTML(const vlx::model::TZVTableItemInfo& aTable, TZVHTMLItemContext& aContext);
// Adds the table's entry (style number -60) to the HTML table of item writers.
void RegisterHTMLTableWriter(TZVHTMLItemWriters& aTable);

}  // namespace vlx::formats
