// The content writer's samples: text in four scripts, shapes with pens, brushes and hatches, and
// images in their variants with a background picture.
#pragma once

#include "pdf/pwpdfengine.h"

namespace vlx::pdf::samples {

// Subset embedding, with "Courier New" left out of it.
void ConfigureText(TpwPDFEngine& aEngine);
void DrawText(TpwPDFEngine& aEngine);
void DrawShapes(TpwPDFEngine& aEngine);
// A tiled background picture.
void ConfigureImages(TpwPDFEngine& aEngine);
void DrawImages(TpwPDFEngine& aEngine);

}  // namespace vlx::pdf::samples
