// The DOCX parts written from the style sheet and the document's parameters: word/styles.xml,
// word/fontTable.xml,
// word/settings.xml and docProps/core.xml.
#pragma once

#include <QByteArray>

namespace vlx::model {
class TCustomZVData;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

// The document defaults and the style templates as paragraph and character styles (ids: the
// template's index, "c" + index, "def"); only "Normal" without style templates. With style
// templates in use but none in the sheet (a report's document), the sheet's own paragraph and text
// styles instead, under the ids below.
void SaveOOXMLStylesToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);
// Style templates are in use and the sheet has none: the parts define and refer to the sheet's
// styles.
bool SavesSheetStyles(vlx::model::TCustomZVData& aData);
// "0" (Normal) for paragraph style 0, "p" + number for the others; "t" + number for text styles.
QByteArray SheetParaStyleId(int aParaNo);
QByteArray SheetTextStyleId(int aStyleNo);
// Every font of the save's font table with its charset.
void SaveOOXMLFontTableToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);
// Zoom, mirrored margins and facing pages when document parameters are saved, the background flag
// with aSaveColor, and compatibility mode 15; always true.
bool SaveOOXMLDocumentSettingsToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSaveColor);
// Author, title and comments of the document parameters; false, writing nothing, without them.
bool SaveOOXMLCorePropertiesToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);

}  // namespace vlx::formats
