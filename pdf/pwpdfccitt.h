// The bilevel image encoder of CCITT fax coding: one-dimensional modified Huffman coding
// (ITU-T T.4, /K 0) and two-dimensional coding (ITU-T T.6, Group 4, /K -1), without end-of-line
// codes or byte alignment of rows, as the CCITTFaxDecode filter reads them by default.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

namespace vlx::pdf {

// The picture's rows as one byte per pixel, 1 for black and 0 for white: a pixel is black when
// its luminance, over white where it is transparent, is below half.
std::vector<std::uint8_t> MonochromeRows(const QImage& aImage);
// The code words of a run of one colour ("0" and "1" characters): extended makeup codes for
// 2560 while the run is longer than 2559, then a makeup code, then a terminating code.
QByteArray CcittRunCode(int aRun, bool aBlack);
// The coded bits padded with zero bits to a whole byte; empty for a picture without pixels.
QByteArray EncodeCcittT4(const QImage& aImage);
// The same in two-dimensional coding, closed by the end-of-facsimile-block code.
QByteArray EncodeCcittT6(const QImage& aImage);

}  // namespace vlx::pdf
