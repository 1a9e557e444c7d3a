// The DOCX (WordprocessingML) form of tables: one <w:tbl> with its properties, grid, rows and
// cells; each cell's document is written through DocXCellWriter() with a TZVDocXItemContext whose
// Data is the cell, the same saving data, and HiddenParent set when the table or a parent is hidden.
#pragma once

#include <functional>

#include "document/formats/docx/docxitemwriters.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::formats {

// The writer of a cell's document: the DOCX writer's sub-document save (a test may put its own).
using TZVDocXCellWriter =
    std::function<void(vlx::model::TCustomZVData&, vlx::rtl::TStream&, const TZVDocXItemContext&)>;
TZVDocXCellWriter& DocXCellWriter();

void SaveTableToOOXML(const vlx::model::TZVTableItemInfo& aTable, TZVDocXItemContext& aContext);
// The entry is SaveOOXML; the table answers zvbpDocXInRun false, so the writer puts it outside runs.
void RegisterDocXTableWriter(TZVDocXItemWriters& aTable);

}  // namespace vlx::formats
