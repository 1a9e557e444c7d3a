// The DOCX package of a root document: a ZIP archive with the document part, styles, font table,
// settings, numbering, header and footer parts, notes, core properties, media, relationships and
// content types, in the order Word expects (media before the part that uses them, the content types
// last).
//
// Failures: any error while writing (a picture the archive refuses, an item writer that raises, a
// header whose style templates do not match) makes the save answer false; the packer builds the
// archive in memory, so nothing reaches the stream then.
#pragma once

#include <QString>

#include "document/formats/zip/zippacker.h"
#include "document/model/zvtypes.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TCustomZVData;
}

namespace vlx::formats {

class TZVFormatRegistry;

// aColor is the control's colour (clNone or clWindow: no background); headers and footers go in
// with zvrtfSaveHeaderFooter and no selection. aClock stamps the entries (now when empty).
bool SaveDocXToStream(vlx::model::TCustomZVData& aRoot, vlx::rtl::TStream& aStream, bool aSelectionOnly,
                      vlx::model::TColor aColor, const TZVZipClock& aClock = {});
// Into a new file (replacing one); false, and no file written, when the save fails or the file
// cannot be created.
bool SaveDocX(vlx::model::TCustomZVData& aRoot, const QString& aFileName, bool aSelectionOnly,
              vlx::model::TColor aColor, const TZVZipClock& aClock = {});

// "docx" (written only), options TZVDocxWriteOptions. Text keys: "rtf-options" (the root's 16-bit
// options for the save), "selection", "zip-time" (seconds since 1970 stamped on every entry, in UTC).
void RegisterDocXFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
