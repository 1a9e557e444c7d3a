// The XML form in the registry ("xml", extension .xml). Options TZVXmlOptions, text keys "root" (the root element's
// name, default "zvxml"), "tabs" (indent with tabs), "encoding" (default "UTF-8"). Pictures are written inline (a
// stream has no folder beside it).
#pragma once

namespace vlx::formats {

class TZVFormatRegistry;

void RegisterXMLFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
