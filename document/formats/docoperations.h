// The formats' side of the model's IZVDocumentFormats (TCustomZVData::SaveAsZVF, AppendZVF,
// AddTextNL, TZVRootData::LoadRTF): the ZVF writer and reader for sub-documents, the RTF reader and
// the text format's line splitting.
#pragma once

namespace vlx::formats {

// Installs them in the model (once; later calls do nothing).
void InstallBuiltInDocumentOperations();

}  // namespace vlx::formats
