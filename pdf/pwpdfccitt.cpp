/*
 * Turns a picture into fax-coded bits in two ways that share their building blocks. Both encoders
 * first reduce the picture to one byte per pixel and then walk it row by row. The one-dimensional
 * form writes each row as alternating white and black runs, while the two-dimensional form
 * describes a row by how its colour changes differ from those of the row above. Code words are
 * kept as texts of "0" and "1" and packed into bytes by a bit writer, which must be finished last,
 * since only then is a partly filled byte added.
 */
#include "pdf/pwpdfccitt.h"

#include <array>

namespace vlx::pdf {

namespace {

// Terminating codes for runs 0 to 63.
const char* const kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
// Indexed by run length like the white table; runs of 2 and 3 have the shortest codes here.
const char* const kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",         "0010",
    "00011",        "000101",       "000100",       "0000100",      "0000101",      "0000111",      "00000100",
    "00000111",     "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",  "00001101000",
    "00001101100",  "00000110111",  "00000101000",  "00000010111",  "00000011000",  "000011001010", "000011001011",
    "000011001100", "000011001101", "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
    "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000", "000000100111",
    "000000101000", "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111"};
// Makeup codes for 64 to 1728, by run / 64 - 1.
const char* const kWhiteMakeup[27] = {"11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",
                                      "01100100",  "01100101",  "01101000",  "01100111",  "011001100", "011001101",
                                      "011010010", "011010011", "011010100", "011010101", "011010110", "011010111",
                                      "011011000", "011011001", "011011010", "011011011", "010011000", "010011001",
                                      "010011010", "011000",    "010011011"};
// Same index as the white table: a run of 130 takes entry 1, the code for 128, and leaves 2 for
// the terminating code.
const char* const kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
// Extended makeup codes for 1792 to 2560, shared by both colours, by (run - 1792) / 64.
const char* const kExtendedMakeup[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
                                         "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                         "000000011101", "000000011110", "000000011111"};

// Says that the reference row has a whole run which the coded row lacks.
const char* const kPass = "0001";
const char* const kHorizontal = "001";
// Vertical mode by b1 - a1 + 3: VR3, VR2, VR1, V0, VL1, VL2, VL3.
const char* const kVertical[7] = {"0000011", "000011", "011", "1", "010", "000010", "0000010"};
// The 12-bit end-of-line code written twice.
const char* const kEndOfBlock = "000000000001000000000001";

// Packs bits with the first one in the highest position: Put("00110101") on an empty writer gives
// the byte 0x35.
class TBitWriter {
 public:
  // Codes are passed as text because their leading zeros count, which a plain number would lose.
  void Put(const char* aCode) {
    for (const char* c = aCode; *c; ++c) PutBit(*c == '1');
  }
  void PutRun(int aRun, bool aBlack) { Put(CcittRunCode(aRun, aBlack).constData()); }
  // The bits so far, the last byte padded with zero bits.
  QByteArray Finish() {
    // The pending bits sit at the low end and have to move to the top: 101 is shifted by 5 and
    // becomes 0xA0.
    if (FCount > 0) FBytes.append(char(FCurrent << (8 - FCount)));
    FCurrent = 0;
    FCount = 0;
    return FBytes;
  }

 private:
  void PutBit(bool aOne) {
    FCurrent = std::uint8_t((FCurrent << 1) | (aOne ? 1 : 0));
    if (++FCount == 8) {
      FBytes.append(char(FCurrent));
      FCurrent = 0;
      FCount = 0;
    }
  }
  QByteArray FBytes;
  std::uint8_t FCurrent = 0;
  int FCount = 0;
};

// The first position from aStart whose pixel is not aColor; aWidth when there is none.
int NextChange(const std::uint8_t* aRow, int aStart, int aWidth, std::uint8_t aColor) {
  int i = aStart;
  while (i < aWidth && aRow[i] == aColor) ++i;
  return std::max(i, aStart);
}

std::uint8_t Pixel(const std::uint8_t* aRow, int aIndex, int aWidth) { return aIndex < aWidth ? aRow[aIndex] : 0; }

// Codes one row against the one above, starting at a0. a1 is the next colour change in this row,
// b1 the matching change in the reference row and b2 the change after b1. The width must be at
// least 1, since both rows are read at once. With black at 5 and 6 in a row of 20 under a white
// one, a1 is 5 and b1 is 20: horizontal mode writes white 5 and black 2, then V0 ends the row.
void EncodeRow2D(TBitWriter& aWriter, const std::uint8_t* aRow, const std::uint8_t* aReference, int aWidth) {
  int a0 = 0;
  int a1 = aRow[0] != 0 ? 0 : NextChange(aRow, 0, aWidth, 0);
  int b1 = aReference[0] != 0 ? 0 : NextChange(aReference, 0, aWidth, 0);
  for (;;) {
    const int b2 = b1 < aWidth ? NextChange(aReference, b1, aWidth, aReference[b1]) : aWidth;
    if (b2 < a1) {
      aWriter.Put(kPass);
      // The colour does not change at b2, as b2 lies before a1; the run simply continues from
      // there.
      a0 = b2;
    } else if (const int d = b1 - a1; d >= -3 && d <= 3) {
      // With a1 at 10 and b1 at 12 the index is 5, which is VL2: the change lies two pixels left
      // of b1.
      aWriter.Put(kVertical[d + 3]);
      a0 = a1;
    } else {
      const int a2 = a1 < aWidth ? NextChange(aRow, a1, aWidth, aRow[a1]) : aWidth;
      aWriter.Put(kHorizontal);
      // At the start of a row a0 stands for an imaginary white pixel before the first one.
      const bool black = !(a0 + a1 == 0 || Pixel(aRow, a0, aWidth) == 0);
      aWriter.PutRun(a1 - a0, black);
      aWriter.PutRun(a2 - a1, !black);
      a0 = a2;
    }
    if (a0 >= aWidth) break;
    const std::uint8_t color = Pixel(aRow, a0, aWidth);
    a1 = NextChange(aRow, a0, aWidth, color);
    // The first step leaves a reference run of the opposite colour that is already under way at
    // a0; the second finds where the next such run begins. Without the first, b1 could fall inside
    // a run instead of on a change.
    b1 = NextChange(aReference, a0, aWidth, color ? 0 : 1);
    b1 = NextChange(aReference, b1, aWidth, color);
  }
}

}  // namespace

// Rows follow each other without padding, so row y starts at y * width. Black with alpha 128 comes
// out as grey 127 and counts as black; with alpha 127 it is 128 and counts as white.
std::vector<std::uint8_t> MonochromeRows(const QImage& aImage) {
  const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint8_t> rows(std::size_t(image.width()) * std::size_t(image.height()));
  std::size_t k = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      // Over white: c * a + 255 * (1 - a).
      const auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
      rows[k++] = qGray(over(qRed(p)), over(qGreen(p)), over(qBlue(p))) < 128 ? 1 : 0;
    }
  }
  return rows;
}

// The run must not be negative. 1800 gives the extended code for 1792 and the terminating code for
// 8. The terminating code is written even for 0, because a makeup code alone does not end a run.
QByteArray CcittRunCode(int aRun, bool aBlack) {
  QByteArray text;
  const auto put = [&text](const char* aCode) { text += aCode; };
  while (aRun > 2559) {
    put(kExtendedMakeup[12]);
    aRun -= 2560;
  }
  if (aRun > 63) {
    const int makeup = aRun / 64;
    put(makeup >= 28 ? kExtendedMakeup[makeup - 28] : aBlack ? kBlackMakeup[makeup - 1] : kWhiteMakeup[makeup - 1]);
    aRun %= 64;
  }
  put(aBlack ? kBlackTerminating[aRun] : kWhiteTerminating[aRun]);
  return text;
}

QByteArray EncodeCcittT4(const QImage& aImage) {
  const int width = aImage.width(), height = aImage.height();
  if (width <= 0 || height <= 0) return {};
  const std::vector<std::uint8_t> pixels = MonochromeRows(aImage);
  TBitWriter writer;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
    // Runs alternate from white; a row that starts black starts with a white run of 0.
    std::uint8_t color = 0;
    // Row ends are not marked; a decoder finds them by adding up runs to the width. Pixels 1 1 0 0
    // give white 0, black 2, white 2.
    for (int x = 0; x < width;) {
      const int end = NextChange(row, x, width, color);
      writer.PutRun(end - x, color != 0);
      x = end;
      color ^= 1;
    }
  }
  return writer.Finish();
}

QByteArray EncodeCcittT6(const QImage& aImage) {
  const int width = aImage.width(), height = aImage.height();
  if (width <= 0 || height <= 0) return {};
  const std::vector<std::uint8_t> pixels = MonochromeRows(aImage);
  // The reference row before the first one is white.
  const std::vector<std::uint8_t> white(std::size_t(width), 0);
  TBitWriter writer;
  const std::uint8_t* reference = white.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
    EncodeRow2D(writer, row, reference, width);
    // Points into the pixel buffer, so the previous row is not copied. A white row under a white
    // one costs a single bit.
    reference = row;
  }
  writer.Put(kEndOfBlock);
  return writer.Finish();
}

}  // namespace vlx::pdf
