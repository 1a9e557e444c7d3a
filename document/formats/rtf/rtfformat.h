// The "rtf" entry of the format registry.
//
// Options of the registry's reader (TZVRtfReadOptions; text keys "program", "winhelp", "base-path").
// A read adds what it cut to the warnings it is given. A failed read raises EZediVeruError with the
// result code's name ("rtf_ec_UnmatchedBrace", ...); an exception inside the read passes through as
// it was raised.
//
// Options of the registry's writer (TZVRtfWriteOptions; text keys "rtf-options", "selection"). A
// failed save raises EZediVeruError "The document could not be written as RTF".
#pragma once

#include <functional>
#include <optional>

#include "document/formats/options/rtfoptions.h"

namespace vlx::model {
class TCustomZVData;
}
namespace vlx::rtl {
class TStream;
class TReadWarnings;
}  // namespace vlx::rtl

namespace vlx::formats {

class TZVFormatRegistry;
class TZVFormatOptions;

// Runs aWrite with the root's RTF options set to aOptions when given, and puts the root's own
// options back afterwards, also when aWrite raises.
void WithRTFOptionsOption(vlx::model::TCustomZVData& aData, const std::optional<unsigned>& aOptions,
                          const std::function<void()>& aWrite);
// The text key "rtf-options" (none when absent).
std::optional<unsigned> RTFOptionsOption(const TZVFormatOptions& aText);

void RegisterRTFFormats(TZVFormatRegistry& aRegistry);
// Reads RTF into aData with the root's import settings changed by the reader options above.
void ReadRTF(vlx::rtl::TStream& aStream, vlx::model::TCustomZVData& aData, const TZVRtfReadOptions& aOptions,
             vlx::rtl::TReadWarnings& aWarnings);

}  // namespace vlx::formats
