// The RTF forms of text and paragraph styles: their control words.
#pragma once

#include <QByteArray>

#include "document/model/zvlists.h"
#include "document/model/zvstyletypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVFontInfo;
class TCustomZVParaInfo;
class TZVStyle;
}  // namespace vlx::model

namespace vlx::formats {

class TCustomZVRTFTables;

// The character formatting control words (no separators, no trailing space).
void SaveRTFToStream(const vlx::model::TCustomZVFontInfo& s, vlx::rtl::TStream& aStream,
                     const vlx::model::TZVIntegerList* aStyleToFont, const TCustomZVRTFTables& aRTFTables,
                     const vlx::model::TZVStyle& aZVStyle, bool aInheritedStyle);
// The paragraph control words; aFILIText replaces the indent words when not empty, tab stops at or
// before aMinAllowedTabPos are left out.
void SaveRTFToStream(const vlx::model::TCustomZVParaInfo& s, vlx::rtl::TStream& aStream,
                     const TCustomZVRTFTables& aRTFTables, vlx::model::TZVStyleLength aMinAllowedTabPos,
                     const QByteArray& aFILIText, const vlx::model::TZVStyle& aZVStyle);

}  // namespace vlx::formats
