/*
 * Finds the Windows subtable in a "cmap" table and expands its format 4 segments into code and
 * glyph pairs. A small reader checks each access against the table's size, and the two public
 * functions share the search for the subtable. They differ in what they ask of it: one reads the
 * entries, the other just which encoding was chosen.
 */
#include "platform/fonts/ttcmap.h"

namespace vlx::fonts {

namespace {

struct TCmapReader {
  const QByteArray& Data;
  // Stays false after the first read outside the data. Such a read gives 0, so a caller may read
  // several values and test once.
  bool Ok = true;
  std::uint16_t U16(qsizetype aOffset) {
    if (aOffset < 0 || aOffset + 2 > Data.size()) {
      Ok = false;
      return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(Data.constData()) + aOffset;
    // Values are stored high byte first: the bytes 1 and 2 make 258.
    return std::uint16_t((p[0] << 8) | p[1]);
  }
  std::uint32_t U32(qsizetype aOffset) { return (std::uint32_t(U16(aOffset)) << 16) | U16(aOffset + 2); }
};

// Offset of the chosen subtable, or -1; aSymbol tells whether it is encoding 0.
qsizetype FindSubtable(const QByteArray& aTable, TCmapChoice aChoice, bool* aSymbol) {
  TCmapReader r{aTable};
  const int count = r.U16(2);
  if (!r.Ok) return -1;
  qsizetype unicode = -1;
  qsizetype symbol = -1;
  for (int i = 0; i < count; ++i) {
    // Records of 8 bytes follow a 4-byte header, so record 2 starts at offset 20.
    const qsizetype record = 4 + qsizetype(i) * 8;
    const int platform = r.U16(record);
    const int encoding = r.U16(record + 2);
    const qsizetype offset = r.U32(record + 4);
    if (!r.Ok) return -1;
    if (platform != 3 || (encoding != 0 && encoding != 1)) continue;
    if (aChoice == TCmapChoice::cmFirstUnicodeOrSymbol) {
      if (aSymbol) *aSymbol = encoding == 0;
      return offset;
    }
    if (encoding == 1 && unicode < 0) unicode = offset;
    if (encoding == 0) symbol = offset;
  }
  if (aSymbol) *aSymbol = unicode < 0 && symbol >= 0;
  return unicode >= 0 ? unicode : symbol;
}

}  // namespace

std::vector<TCmapEntry> ReadCmapFormat4(const QByteArray& aCmapTable, TCmapChoice aChoice) {
  std::vector<TCmapEntry> result;
  const qsizetype sub = FindSubtable(aCmapTable, aChoice, nullptr);
  if (sub < 0 || sub % 2 != 0) return result;
  TCmapReader r{aCmapTable};
  if (r.U16(sub) != 4) return result;
  const qsizetype length = r.U16(sub + 2);
  const int segCount = r.U16(sub + 6) / 2;
  if (!r.Ok || sub + length > aCmapTable.size()) return result;
  const qsizetype endCodes = sub + 14;
  // The extra 2 bytes skip the padding word between the end codes and the start codes.
  const qsizetype startCodes = endCodes + 2 * segCount + 2;
  const qsizetype idDeltas = startCodes + 2 * segCount;
  const qsizetype idRangeOffsets = idDeltas + 2 * segCount;
  const qsizetype glyphIds = idRangeOffsets + 2 * segCount;
  if (glyphIds > sub + length) return result;
  const qsizetype glyphIdCount = (sub + length - glyphIds) / 2;
  for (int k = 0; k < segCount; ++k) {
    const std::uint16_t end = r.U16(endCodes + 2 * k);
    const std::uint16_t start = r.U16(startCodes + 2 * k);
    const std::uint16_t delta = r.U16(idDeltas + 2 * k);
    const std::uint16_t rangeOffset = r.U16(idRangeOffsets + 2 * k);
    if (!r.Ok) return {};
    if (end < start) continue;
    // Segments of a sound table do not overlap: more entries than codes means a damaged one.
    if (result.size() + (end - start + 1u) > 0x10000u) return {};
    for (std::uint32_t c = start; c <= end && c < 0xFFFF; ++c) {
      std::uint16_t glyph = 0;
      if (rangeOffset == 0) {
        // The sum wraps at 65536, which lets a delta act as negative: code 65 with delta 65508
        // gives glyph 37.
        glyph = std::uint16_t(c + delta);
      } else {
        // The range offset counts bytes from its own slot, so the slots from k to the end are
        // taken off. With 3 segments, k = 1 and offset 4, the first code gets index 0.
        const qsizetype index = qsizetype(rangeOffset / 2) + k - segCount + qsizetype(c - start);
        if (index >= 0 && index < glyphIdCount) {
          const std::uint16_t g = r.U16(glyphIds + 2 * index);
          glyph = g == 0 ? 0 : std::uint16_t(g + delta);
        }
      }
      result.push_back({std::uint16_t(c), glyph});
    }
  }
  return result;
}

bool CmapIsSymbol(const QByteArray& aCmapTable) {
  bool symbol = false;
  return FindSubtable(aCmapTable, TCmapChoice::cmUnicodeElseLastSymbol, &symbol) >= 0 && symbol;
}

}  // namespace vlx::fonts
