// Link and file-name tests.
#pragma once

#include <QString>

namespace vlx {

bool IsMailtoUrl(const QString& aText);
bool IsUrl(const QString& aText);
// True for the picture extensions of the "All images" filter ("png", ".PNG", "*.png").
bool IsImageFileExtension(const QString& aExtension);
// Whether a mask of the first filter of a "description|masks|..." list equals the extension
// (given as "png", ".png" or "*.png"), without regard to case.
bool IsExtensionInFirstFilter(const QString& aExtension, const QString& aFilterList);

}  // namespace vlx
