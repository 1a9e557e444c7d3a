// The RTF form of tables: rows with their row properties, borders, widths and merge marks, nested
// tables in the \itap form; each cell's document is written one level deeper through the
// container's RTF operation, TCustomZVData::SaveToStream(zvdoRTF, stream, &context), with a
// TZVRTFItemContext whose Data is the cell, Level the table's level + 1, the same saving data and
// document kind, and HiddenParent set when the table or a parent is hidden.
#pragma once

#include "document/formats/rtf/rtfitemwriters.h"

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::formats {

// Registers every colour the table names, then the items of the cells' documents.
void FillTableRTFTables(const vlx::model::TZVTableItemInfo& aTable, TCustomZVRTFTables* aTables);
void SaveTableToRTF(const vlx::model::TZVTableItemInfo& aTable, TZVRTFItemContext& aContext);
void RegisterRTFTableWriter(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
