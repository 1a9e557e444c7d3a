// The DOCX (WordprocessingML) forms of text and paragraph styles: run and paragraph properties.
#pragma once

#include <QByteArray>

#include "document/model/zvstyletypes.h"

namespace vlx::model {
class TCustomZVFontInfo;
class TCustomZVParaInfo;
class TZVStyle;
class TZVTabInfos;
}  // namespace vlx::model

namespace vlx::formats {

// The run property elements of the members in aProperties.
QByteArray GetOOXMLStr(const vlx::model::TCustomZVFontInfo& s, const vlx::model::TZVStyle& aZVStyle,
                       vlx::model::TZVFontInfoProperties aProperties);
// The paragraph property elements of the members in aProperties; aParentTabs (may be none) are the
// tab stops the style inherits.
QByteArray GetOOXMLStr(const vlx::model::TCustomZVParaInfo& s, const vlx::model::TZVStyle& aZVStyle,
                       vlx::model::TZVStyleLength aMinAllowedTabPos, const vlx::model::TZVTabInfos* aParentTabs,
                       vlx::model::TZVParaInfoProperties aProperties);

}  // namespace vlx::formats
