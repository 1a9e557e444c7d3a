/*
 * Finds an item's RTF writer by style number in one shared table, filled by three registration
 * functions, and calls its save or table-filling function.
 */
#include "document/formats/rtf/rtfitemwriters.h"

#include "document/formats/rtf/fieldsrtf.h"
#include "document/formats/rtf/rtfitems.h"
#include "document/formats/rtf/tablertf.h"

namespace vlx::formats {

void RegisterRTFModelItemWriters(TZVRTFItemWriters& aTable) {
  RegisterRTFItemKinds(aTable);
  RegisterRTFTableWriter(aTable);
  RegisterRTFFieldItemKinds(aTable);
}

TZVRTFItemWriters& RTFItemWriters() { return FormatItemWriterTable(&RegisterRTFModelItemWriters); }

void SaveItemToRTF(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TZVRTFItemContext& aContext) {
  const TZVRTFItemWriter* writer = RTFItemWriters().Find(aStyleNo);
  if (writer && writer->SaveRTF) writer->SaveRTF(aItem, aContext);
}

void FillItemRTFTables(int aStyleNo, const vlx::model::TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables,
                       vlx::model::TZVIntegerList* aListOverrideCounts, const vlx::model::TCustomZVData& aData) {
  const TZVRTFItemWriter* writer = RTFItemWriters().Find(aStyleNo);
  // An entry may leave either function empty, as the tab's does with this one; calling an empty
  // std::function would throw.
  if (writer && writer->FillRTFTables) writer->FillRTFTables(aItem, aTables, aListOverrideCounts, aData);
}

}  // namespace vlx::formats
