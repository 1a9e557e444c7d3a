// The "rtf" entry of the format registry and the document container's whole-document RTF save.
//
// Options of the registry's writer: "rtf-options" (the 16-bit RTF options; default: the root's),
// "selection" (a selection save, false by default). A failed save raises EZediVeruError
// "The document could not be written as RTF".
#pragma once

namespace vlx::formats {

class TZVFormatRegistry;

void RegisterRTFFormats(TZVFormatRegistry& aRegistry);
// Makes TCustomZVData::SaveToStream(zvdoRTF, ...) write RTF (other operations go on to what was
// installed before). Called by RegisterRTFFormats; once per process.
void InstallRTFDocumentOperation();

}  // namespace vlx::formats
