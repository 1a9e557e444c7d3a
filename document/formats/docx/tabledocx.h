// The DOCX (WordprocessingML) form of tables: one <w:tbl> with its properties, grid, rows and
// cells; each cell's document is written through the container's DOCX operation,
// TCustomZVData::SaveToStream(zvdoDocX, stream, &context), with a TZVDocXItemContext whose Data is
// the cell, the same saving data, and HiddenParent set when the table or a parent is hidden.
#pragma once

#include "document/formats/docx/docxitemwriters.h"

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::formats {

void SaveTableToOOXML(const vlx::model::TZVTableItemInfo& aTable, TZVDocXItemContext& aContext);
// The entry is SaveOOXML; the table answers zvbpDocXInRun false, so the writer puts it outside runs.
void RegisterDocXTableWriter(TZVDocXItemWriters& aTable);

}  // namespace vlx::formats
