// The DOCX parts written from the style sheet and the document's parameters: word/styles.xml,
// word/fontTable.xml,
// word/settings.xml and docProps/core.xml.
#pragma once

namespace vlx::model {
class TCustomZVData;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

// The document defaults and the style templates as paragraph and character styles (ids: the
// template's index, "c" + index, "def"); only "Normal" without style templates.
void SaveOOXMLStylesToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);
// Every font of the save's font table with its charset.
void SaveOOXMLFontTableToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);
// Zoom, mirrored margins and facing pages when document parameters are saved, the background flag
// with aSaveColor, and compatibility mode 15; always true.
bool SaveOOXMLDocumentSettingsToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream, bool aSaveColor);
// Author, title and comments of the document parameters; false, writing nothing, without them.
bool SaveOOXMLCorePropertiesToStream(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);

}  // namespace vlx::formats
