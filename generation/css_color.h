// CSS colour values as report templates and build settings write them: "#rgb", "#rrggbb", the CSS
// colour names, rgb() and hsl() (with or without alpha, which is ignored).
#pragma once

#include <QString>
#include <optional>

#include "document/model/zvtypes.h"

namespace vlx::generation {

// The colour (0x00BBGGRR) of a CSS colour value; nullopt when the text is no colour. Blanks around
// the value and inside the functional forms are allowed; names and function names ignore case.
std::optional<vlx::model::TColor> ParseCssColor(const QString& aText);

// "#RRGGBB" in upper-case hexadecimal, system colours resolved first; clNone gives an empty text.
QString ColorToCssHex(vlx::model::TColor aColor);

}  // namespace vlx::generation
