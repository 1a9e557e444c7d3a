// The status icons' SVG renderer. Qt Svg lives in the module "vlx6svg.so", loaded at the first icon
// drawn, so that runs that show no icon do not load it.
#pragma once

#include <QtGlobal>

namespace vlx::data {

// Draws the SVG text aSvg (aSize bytes of UTF-8) scaled onto aWidth x aHeight pixels of
// premultiplied ARGB at aBits, aBytesPerLine bytes a row; false (the pixels left as they are) when
// the text is no SVG. Raises nothing.
using TVlxRenderSvgEntry = bool (*)(const char* aSvg, qsizetype aSize, uchar* aBits, int aWidth, int aHeight,
                                    qsizetype aBytesPerLine);
inline constexpr const char* VlxSvgModuleFile = "vlx6svg.so";
inline constexpr const char* VlxRenderSvgEntryName = "VlxRenderSvg";

}  // namespace vlx::data
