// The library item preview's decisions, headless: where the popup goes beside the hovered node,
// which kind icon an item shows, and the picture bytes of an item.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

namespace vlx::app {

class TVlxAppSession;

// The popup of aSize x aSize beside aCaller (the node's text rectangle) within aBounds (the tree's
// client rectangle), all in screen coordinates: left of the node, or right of it when that would
// pass aMainLeft (the main window's left edge); half a popup above the node, kept inside the
// bounds' top and bottom.
QRect HintWindowPlacement(const QRect& aBounds, const QRect& aCaller, int aMainLeft, int aSize);

// The kind icon of a library item kind (1 picture ... 10 barcode); 22 for any other kind.
int LibraryKindIconIndex(int aKind);
// Whether an item of that kind and source previews its own picture (pictures, image maps and
// barcodes, included in the project or in an external file).
bool LibraryItemShowsPicture(int aKind, int aSource);

// The picture an item previews: its content when included (source 1), the bytes of its external
// file (source 2); empty when there is none or it cannot be read.
QByteArray LibraryItemPictureBytes(const TVlxAppSession& aSession, const QString& anItemId, int aSource);

}  // namespace vlx::app
