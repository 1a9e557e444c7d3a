// The RTF forms of the model's items and the picture groups they write.
#pragma once

#include "document/formats/rtf/rtfitemwriters.h"
#include "document/formats/rtf/rtfpictures.h"
#include "document/model/zvtypes.h"

namespace vlx::model {
class TZVRectItemInfo;
class TCustomZVItemInfo;
class TCustomZVData;
}  // namespace vlx::model

namespace vlx::formats {

// The hidden group and the character border of a rectangle item ("{\chbrdr\brdrs\brdrw..." with
// the border width and spacing in twips and the colour's number) around its content; the border
// colour goes into the colour table when the border is visible.
void WriteRtfItemBorderOpen(const vlx::model::TZVRectItemInfo& aItem, TZVRTFItemContext& aContext, bool& aHidden,
                            bool& aBorder);
void WriteRtfItemBorderClose(TZVRTFItemContext& aContext, bool aHidden, bool aBorder);
void FillRtfItemBorderColor(const vlx::model::TCustomZVItemInfo& aItem, TCustomZVRTFTables& aTables,
                            vlx::model::TZVIntegerList* aListOverrideCounts, const vlx::model::TCustomZVData& aData);

// Adds the entries of the model's item kinds to the RTF table.
void RegisterRTFItemKinds(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
