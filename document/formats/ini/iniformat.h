// The style sheet's INI file and the style template file as registry formats.
//
// "ini" (extension .ini): the whole style sheet as one INI section; TZVIniOptions::Section (text
// key "section", default "ZVStyle"). Reading replaces the sheet's settings and styles.
// "zvst" (extensions .zvst, .vxs): the style templates, section "Styles" with the "Units" of its
// sizes; reading replaces the templates and converts their sizes to the sheet's units, writing
// stores them in the sheet's units.
// Text is read with its byte-order mark, else as UTF-8, else Windows-1252; written as UTF-8. A
// stored count held to the read limits is a Truncated warning of the read.
#pragma once

namespace vlx::formats {

class TZVFormatRegistry;

void RegisterINIFormats(TZVFormatRegistry& aRegistry);

}  // namespace vlx::formats
