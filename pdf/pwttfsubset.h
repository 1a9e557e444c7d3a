// TrueType programs for embedding: one member of a collection as a plain font, and subsets that
// keep glyph numbers (so CIDs stay glyph indices) made by HarfBuzz's subsetter.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <set>

namespace vlx::pdf {

// The only tables a subset keeps.
const QStringList& SubsetRequiredTables();

// The TrueType checksum of some data: the sum of its big-endian 32-bit words, the last one padded
// with zeros.
std::uint32_t TrueTypeChecksum(const QByteArray& aData);

// Offset of the table directory of face aFaceIndex: 0 for a single font, the member's offset in a
// collection; -1 when the data is neither or the index is out of range.
qint64 FontDirectoryOffset(const QByteArray& aFile, int aFaceIndex);

// The raw table aTag of face aFaceIndex; empty when it is missing or lies outside the data.
QByteArray FontTable(const QByteArray& aFile, int aFaceIndex, const char aTag[4]);

// Face aFaceIndex as a plain font: a single font's bytes unchanged; a collection member rebuilt
// from its own tables, with fresh checksums. Empty when the data is not a readable font.
QByteArray ExtractFontMember(const QByteArray& aFile, int aFaceIndex);

// A subset of face aFaceIndex holding aGlyphs (glyph 0 and composite components are added) and,
// in its cmap, aUnicodes; glyphs keep their numbers, and the tables are the required ones the
// font has. Empty when the font has none of them or the subsetter fails.
QByteArray SubsetTrueType(const QByteArray& aFile, int aFaceIndex, const std::set<std::uint32_t>& aGlyphs,
                          const std::set<char32_t>& aUnicodes);

}  // namespace vlx::pdf
