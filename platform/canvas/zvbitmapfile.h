// Windows bitmap files (".bmp" bytes) decoded without trusting their header: every decode of
// such bytes goes through here, never through Qt's BMP reader alone.
//
// BitmapOfRowsPresent: a bitmap whose header claims rows its bytes do not hold (the reader would
// hand back the missing rows as memory it never wrote) is cut to the whole rows present, empty when
// there is none; other bytes come back unchanged, run-length bitmaps too.
// DecodeRaster: run-length bitmaps (8 and 4 bits) are decoded here, the pixels their runs skip or
// their bytes lack being colour 0, a null image when the size exceeds the image readers' allocation
// limit; other bytes go to Qt's readers (aFormat names one, nullptr: the bytes tell).
#pragma once

#include <QByteArray>
#include <QImage>

namespace vlx::canvas {

QByteArray BitmapOfRowsPresent(const QByteArray& aBytes);
QImage DecodeRaster(const QByteArray& aBytes, const char* aFormat = nullptr);

}  // namespace vlx::canvas
