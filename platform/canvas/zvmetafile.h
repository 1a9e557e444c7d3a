// EMF and WMF pictures played onto a canvas: the records of the published layouts, every count,
// size and offset checked against its record and the data, the object table and the saved states
// bounded. Coordinates go through the picture's mapping (map mode, window and viewport, world
// transform) into the rectangle the picture is drawn in; the canvas receives the same calls a page
// would make (shapes, paths, text with advances, images, clips), so the display-list recorder
// records them and the raster painter paints them.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QStringList>

#include "platform/canvas/zvcanvas.h"

namespace vlx::canvas {

// "emf", "wmf" (placeable or not) or empty when the bytes are neither.
QByteArray MetafileFormat(const QByteArray& aBytes);

// Plays the picture into aRect (clipped to it, the canvas state saved and restored around it).
// False, drawing nothing, when the bytes are no EMF or WMF; records that are damaged are skipped
// and named in aWarnings.
bool PlayMetafile(IZVCanvas& aCanvas, const QRectF& aRect, const QByteArray& aBytes, QStringList* aWarnings = nullptr);

}  // namespace vlx::canvas
