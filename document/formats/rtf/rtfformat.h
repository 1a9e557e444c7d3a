// The "rtf" entry of the format registry and the document container's whole-document RTF save.
//
// Options of the registry's reader: "program" (the program's RTF import settings), "winhelp" (hidden
// text and notes kept, as the WinHelp importer reads), "base-path" (the folder of linked pictures and
// relative links). A failed read raises EZediVeruError with the result code's name
// ("rtf_ec_UnmatchedBrace", ...).
//
// Options of the registry's writer: "rtf-options" (the 16-bit RTF options; default: the root's),
// "selection" (a selection save, false by default). A failed save raises EZediVeruError
// "The document could not be written as RTF".
#pragma once

#include <functional>

namespace vlx::model {
class TCustomZVData;
}
namespace vlx::rtl {
class TStream;
}

namespace vlx::formats {

class TZVFormatRegistry;
class TZVFormatOptions;

// Runs aWrite with the root's RTF options set from the "rtf-options" option when given, and puts
// the root's own options back afterwards, also when aWrite raises.
void WithRTFOptionsOption(vlx::model::TCustomZVData& aData, const TZVFormatOptions& aOptions,
                          const std::function<void()>& aWrite);

void RegisterRTFFormats(TZVFormatRegistry& aRegistry);
// Reads RTF into aData with the root's import settings changed by the reader options above.
void ReadRTF(vlx::rtl::TStream& aStream, vlx::model::TCustomZVData& aData, const TZVFormatOptions& aOptions);
// Makes TCustomZVData::SaveToStream(zvdoRTF, ...) write RTF (other operations go on to what was
// installed before). Called by RegisterRTFFormats; once per process.
void InstallRTFDocumentOperation();

}  // namespace vlx::formats
