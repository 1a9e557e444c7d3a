// Graphics as RTF picture groups ("{\pict ...}"), chosen by the graphic's kind and the RTF options.
//
// PNG and JPEG go as stored, enhanced metafiles as "\emfblip", placeable Windows metafiles as
// "\wmetafile8" (their 22-byte placeable header left out), bitmaps as PNG when asked and a PNG class
// is registered, else as a device-independent bitmap (the 14-byte file header left out, rendered
// pictures on white). Anything else is rendered into a small Windows metafile of ours (a placeable
// header, the window extent, the pixels on white as one stretched DIB, the end record) written as
// "\wmetafile1", or into an enhanced metafile under zvrtfSaveEMFDefault. Enhanced metafiles are not
// converted to Windows metafiles (nothing here renders them): zvrtfSaveEMFAsWMF keeps "\emfblip".
//
// Goal sizes are twips, "\picw"/"\pich" pixels, or hundredths of a millimetre for metafiles; every
// pair is capped at 31681 keeping its proportion. Data goes as upper-case hexadecimal without line
// breaks, or with zvrtfSavePicturesBinary as one "{\bin<n> ...}" group. A nil graphic, list or an
// index outside the list writes nothing.
#pragma once

#include <QByteArray>
#include <QImage>

#include "document/model/zvroot.h"

namespace vlx::rtl {
class TStream;
}
namespace vlx::model {
class TZVStyle;
class TZVGraphic;
class IZVImageList;
}  // namespace vlx::model

namespace vlx::formats {

// aWidth and aHeight: the item's display size in the style sheet's units (0 or less: not set).
void WriteRtfPicture(vlx::rtl::TStream& aStream, const vlx::model::TZVStyle* aZVStyle,
                     const vlx::model::TZVGraphic* aGraphic, int aWidth, int aHeight,
                     vlx::model::TZVRTFOptions aRTFOptions, int aBlipTagId = 0, bool aUseBlipTag = false);
void WriteRtfImageListPicture(vlx::rtl::TStream& aStream, const vlx::model::IZVImageList* aImageList, int aImageIndex,
                              vlx::model::TZVRTFOptions aRTFOptions, int aBlipTagId = 0, bool aUseBlipTag = false);

// The building blocks: the data of saved bytes from aSkipBytes on; a PNG header and data (false
// when no PNG copy can be made); a bitmap, as PNG when asked, else as a 24-bit bitmap on white.
void WriteRtfPictureData(vlx::rtl::TStream& aStream, const QByteArray& aBytes, int aSkipBytes,
                         vlx::model::TZVRTFOptions aRTFOptions);
bool WriteRtfPngPicture(vlx::rtl::TStream& aStream, const vlx::model::TZVGraphic& aGraphic,
                        vlx::model::TZVRTFOptions aRTFOptions);
void WriteRtfOpaqueBitmap(vlx::rtl::TStream& aStream, const vlx::model::TZVGraphic& aBitmap,
                          vlx::model::TZVRTFOptions aRTFOptions);

// The pair capped at 31681 (MulDiv, halves away from zero), the larger value first reaching it.
void CapRtfPictureSize(int& aWidth, int& aHeight);

// The pixels on white as our metafiles: a placeable Windows metafile (placeable header, META_HEADER,
// SETWINDOWEXT, STRETCHDIB, EOF; 96 units per inch) and an enhanced metafile (header,
// STRETCHDIBITS, EOF; frame in hundredths of a millimetre at 96 pixels per inch).
QByteArray PixelsToWindowsMetafile(const QImage& aPixels);
QByteArray PixelsToEnhancedMetafile(const QImage& aPixels);

}  // namespace vlx::formats
