// The stored form in the registry ("zvf", extension .zvf) and among the model's whole-document
// operations.
//
// Reading takes either form, replacing the document or inserted before an item (TZVZvfReadOptions).
// Options of the writer (TZVZvfWriteOptions; text keys "binary", "stylenames", "pictures"; default:
// the document's own ZVF options): the binary form, style references by name, picture bodies
// stored, a part written as a selection. A failed read raises EReadError "The ZVF data cannot be read" (the items read
// before it stay); a failed write raises EWriteError "The ZVF data cannot be written".
#pragma once

namespace vlx::model {
class TCustomZVData;
struct TZVPageSave;
}  // namespace vlx::model
namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVFormatRegistry;

void RegisterZVFFormats(TZVFormatRegistry& aRegistry);
// The model's stored form of a sub-document (IZVDocumentFormats::SaveZVF, LoadZVF). A sub-document
// read inside another ZVF read (a table cell) reports its warnings to that read's list.
void SaveZVFSubDocument(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                        const vlx::model::TZVPageSave* aPage);
bool AppendZVFSubDocument(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream);

}  // namespace vlx::formats
