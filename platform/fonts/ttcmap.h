// The Windows Unicode character map of a TrueType font (a "cmap" table's format 4 subtable), read
// with every count and offset checked against the table: the code and glyph of each character.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vlx::fonts {

struct TCmapEntry {
  std::uint16_t Code = 0;
  std::uint16_t Glyph = 0;
};

enum class TCmapChoice {
  cmFirstUnicodeOrSymbol,  // the first record of platform 3 with encoding 1 or 0
  cmUnicodeElseLastSymbol  // platform 3 encoding 1, else the last platform 3 encoding 0
};

// The entries segment by segment, codes rising within a segment, 0xFFFF left out. Empty when the
// table has no such record, the subtable is not format 4, or any part lies outside the table. A
// glyph-array index outside the array gives glyph 0.
std::vector<TCmapEntry> ReadCmapFormat4(const QByteArray& aCmapTable, TCmapChoice aChoice);

// True when the table's chosen record is platform 3, encoding 0 (a symbol font).
bool CmapIsSymbol(const QByteArray& aCmapTable);

}  // namespace vlx::fonts
