// The RTF forms of the model's items and the picture groups they write.
#pragma once

#include <QByteArray>

#include "document/formats/rtf/rtfitemwriters.h"
#include "document/model/zvtypes.h"

namespace vlx::model {
class TZVStyle;
class TZVGraphic;
class IZVImageList;
}  // namespace vlx::model

namespace vlx::formats {

// A picture group: "{\pict" with the blip kind (PNG or JPEG kept as they are; any other graphic as
// PNG), the size in pixels, \picwgoal and \pichgoal in twips (the item size when above 0),
// \bliptag with an id, and the data as hexadecimal text.
QByteArray RtfPictureGroup(const vlx::model::TZVStyle* aZVStyle, const vlx::model::TZVGraphic& aGraphic, bool aHasId,
                           int aId, int aHeight, int aWidth);
void WriteRtfPicture(vlx::rtl::TStream& aStream, const vlx::model::TZVStyle* aZVStyle,
                     const vlx::model::TZVGraphic& aGraphic, bool aHasId, int aId, int aHeight, int aWidth);
// An image-list image as a picture group; nothing outside the list.
void WriteRtfImageListPicture(vlx::rtl::TStream& aStream, const vlx::model::IZVImageList& aImageList, int aImageIndex,
                              bool aHasId, int aId);

// Adds the entries of the model's item kinds to the RTF table.
void RegisterRTFItemKinds(TZVRTFItemWriters& aTable);

}  // namespace vlx::formats
