// The RTF form of tables: rows with their row properties, borders, widths and merge marks, nested
// tables in the \itap form; each cell's document is written one level deeper by the RTF document
// writer (SaveRTFToStream of rtfwriter.h) with the same saving data and document kind.
#pragma once

#include "document/formats/rtf/rtfitemwriters.h"
#include "document/model/zvlists.h"

namespace vlx::model {
class TZVTableItemInfo;
}

namespace vlx::formats {

// Registers every colour the table names, then the items of the cells' documents.
void FillTableRTFTables(const vlx::model::TZVTableItemInfo& aTable, TCustomZVRTFTables* aTables,
                        vlx::model::TZVIntegerList* aListOverrideCounts = nullptr);
void SaveTableToRTF(const vlx::model::TZVTableItemInfo& aTable, TZVRTFItemContext& aContext);
void RegisterRTFTableWriter(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
