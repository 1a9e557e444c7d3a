// word/numbering.xml from the list styles: picture bullets, one abstract definition per list style
// (1 level, or levels 0-8 with the last level repeated), one plain instance per list style and one
// per list marker that restarts numbering, in the order header, footer, first-page header,
// first-page footer, even-page header, even-page footer, main document.
//
// On entry the saving data's ListOverrideOffsetsList1 holds each list's restart count (1 plus its
// restarting markers); on return it and ListOverrideOffsetsList2 hold each list's first numbering
// id, which the body writer then consumes. Picture bullets are written for levels 0-8 only, the
// levels the definitions use, so later lists refer to their own pictures.
#pragma once

#include "document/formats/rtf/rtfwriter.h"

namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVDocXSavingData;

// While it runs the saving data's CurPart is zvdocxpNumbering (restored afterwards, also on error).
void SaveOOXMLListTable(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, TZVDocXSavingData& aSavingData,
                        const TZVRTFHeadersFooters& aHeadersFooters);

}  // namespace vlx::formats
