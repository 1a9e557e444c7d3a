// The stored form (ZVF) of documents read and written through the format registry, for the editor
// helper, the generators and the importers.
//
// Each answers false where the reader or writer fails (what was read or written before stays); a
// failed assertion and the other failures pass through.
#pragma once

#include "document/formats/options/zvfoptions.h"

namespace vlx::rtl {
class TStream;
class TReadWarnings;
}  // namespace vlx::rtl
namespace vlx::model {
class TCustomZVData;
}

namespace vlx::editing {

// The whole document from the stream's position, with the document-level records of a document of
// its own.
bool WriteStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                     const vlx::formats::TZVZvfWriteOptions& aOptions = {});
// The document replaced by the stored form, or (with InsertAt) the stored form inserted.
bool ReadStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                    const vlx::formats::TZVZvfReadOptions& aOptions = {});
// The same, adding what the read repaired or left out to aWarnings.
bool ReadStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                    const vlx::formats::TZVZvfReadOptions& aOptions, vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::editing
