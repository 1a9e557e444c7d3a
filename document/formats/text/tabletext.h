// The plain-text form of tables: the cells row by row with the table's separators.
#pragma once

#include <QString>

#include "document/formats/text/textitemwriters.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TZVTableItemInfo;
class TCustomZVData;
}  // namespace vlx::model

namespace vlx::formats {

// The text of a document inside a cell: its items' texts, CR LF before each paragraph but the first.
QString CellDocumentText(vlx::model::TCustomZVData& aData, TZVTextSavingData* aSavingData);
// Every position row by row: a cell's text where a cell starts, TextColSeparator after every column
// but the last (covered positions too), TextRowSeparator after every row but the last.
QString TableAsText(const vlx::model::TZVTableItemInfo& aTable, TZVTextSavingData* aSavingData);
// The selected cells of each row, separated by TextColSeparator, with TextRowSeparator after every
// row that had one, as UTF-16 code units.
void SaveTableTextSelectionW(const vlx::model::TZVTableItemInfo& aTable, vlx::rtl::TStream& aStream,
                             TZVTextSavingData* aSavingData);
void RegisterTextTableWriter(TZVTextItemWriters& aTable);

}  // namespace vlx::formats
