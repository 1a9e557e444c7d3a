// The stored form in the registry ("zvf", extension .zvf) and among the model's whole-document
// operations.
//
// Reading takes either form. Options of the writer (keys of TZVFormatOptions, default: the
// document's own ZVF options): "binary" (the binary form), "stylenames" (style references by name),
// "pictures" (picture bodies stored). A failed read raises EReadError "The ZVF data cannot be read"
// (the items read before it stay); a failed write raises EWriteError "The ZVF data cannot be written".
#pragma once

namespace vlx::formats {

class TZVFormatRegistry;

void RegisterZVFFormats(TZVFormatRegistry& aRegistry);
void RegisterZVFDocumentOperations();

}  // namespace vlx::formats
