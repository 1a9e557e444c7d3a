/*
 * Parses the table directory of a TrueType file or collection and derives from it a raw table, a
 * standalone font or a HarfBuzz subset. FontDirectoryOffset finds where a face's directory starts,
 * and ReadDirectory turns it into bounds-checked records for FontTable and ExtractFontMember.
 * SubsetTrueType uses the offset just as an early test and leaves the parsing to HarfBuzz. Failure
 * shows as -1 or an empty result.
 */
#include "pdf/pwttfsubset.h"

#include "pdf/pwsubset.h"

#include <hb.h>

#include <QtEndian>
#include <vector>

namespace vlx::pdf {

namespace {

// Does no bounds check: the caller must already know that aOffset + 4 lies within aData.
std::uint32_t ReadU32(const QByteArray& aData, qint64 aOffset) {
  return qFromBigEndian<quint32>(aData.constData() + aOffset);
}
std::uint16_t ReadU16(const QByteArray& aData, qint64 aOffset) {
  return qFromBigEndian<quint16>(aData.constData() + aOffset);
}
void AppendU32(QByteArray& aOut, std::uint32_t aValue) {
  char b[4];
  qToBigEndian<quint32>(aValue, b);
  aOut.append(b, 4);
}
void AppendU16(QByteArray& aOut, std::uint16_t aValue) {
  char b[2];
  qToBigEndian<quint16>(aValue, b);
  aOut.append(b, 2);
}

// Offset counts from the start of the whole file, for collection members too.
struct TTableRecord {
  QByteArray Tag;
  qint64 Offset = 0;
  qint64 Length = 0;
};

// The directory at aDirectory; empty when any record lies outside the data.
std::vector<TTableRecord> ReadDirectory(const QByteArray& aFile, qint64 aDirectory) {
  // A -1 from FontDirectoryOffset ends here as an empty list, so callers can pass it on untested.
  if (aDirectory < 0 || aDirectory + 12 > aFile.size()) return {};
  const int count = ReadU16(aFile, aDirectory + 4);
  if (aDirectory + 12 + qint64(count) * 16 > aFile.size()) return {};
  std::vector<TTableRecord> records;
  for (int i = 0; i < count; ++i) {
    // A 12-byte header precedes 16-byte records; the stored checksum at byte 4 of a record is
    // skipped.
    const qint64 at = aDirectory + 12 + qint64(i) * 16;
    TTableRecord r{aFile.mid(at, 4), ReadU32(aFile, at + 8), ReadU32(aFile, at + 12)};
    // Both values are 32-bit numbers held in 64 bits, so the sum cannot wrap.
    if (r.Offset + r.Length > aFile.size()) return {};
    records.push_back(r);
  }
  return records;
}

}  // namespace

const QStringList& SubsetRequiredTables() {
  // Tags are exactly four characters, hence the trailing space in "cvt ".
  static const QStringList tables = {QStringLiteral("cmap"), QStringLiteral("cvt "), QStringLiteral("fpgm"),
                                     QStringLiteral("glyf"), QStringLiteral("head"), QStringLiteral("hhea"),
                                     QStringLiteral("hmtx"), QStringLiteral("loca"), QStringLiteral("maxp"),
                                     QStringLiteral("prep")};
  return tables;
}

std::uint32_t TrueTypeChecksum(const QByteArray& aData) {
  std::uint32_t sum = 0;
  // With 10 bytes, whole is 8 and the last two bytes become the high half of a final word. The sum
  // wraps modulo 2^32.
  const qint64 whole = aData.size() / 4 * 4;
  for (qint64 i = 0; i < whole; i += 4) sum += ReadU32(aData, i);
  if (whole < aData.size()) {
    char last[4] = {0, 0, 0, 0};
    for (qint64 i = whole; i < aData.size(); ++i) last[i - whole] = aData[i];
    sum += qFromBigEndian<quint32>(last);
  }
  return sum;
}

qint64 FontDirectoryOffset(const QByteArray& aFile, int aFaceIndex) {
  if (aFile.size() < 12 || aFaceIndex < 0) return -1;
  if (aFile.startsWith("ttcf")) {
    const std::uint32_t count = ReadU32(aFile, 8);
    // The index must fit both the declared count and the bytes present: face 1 needs 12 + 2 * 4 =
    // 20 bytes.
    if (std::uint32_t(aFaceIndex) >= count || 12 + qint64(aFaceIndex + 1) * 4 > aFile.size()) return -1;
    const qint64 offset = ReadU32(aFile, 12 + qint64(aFaceIndex) * 4);
    return offset + 12 <= aFile.size() ? offset : -1;
  }
  return aFaceIndex == 0 ? 0 : -1;
}

QByteArray FontTable(const QByteArray& aFile, int aFaceIndex, const char aTag[4]) {
  for (const TTableRecord& r : ReadDirectory(aFile, FontDirectoryOffset(aFile, aFaceIndex)))
    if (r.Tag == QByteArray(aTag, 4)) return aFile.mid(r.Offset, r.Length);
  return QByteArray();
}

QByteArray ExtractFontMember(const QByteArray& aFile, int aFaceIndex) {
  const qint64 directory = FontDirectoryOffset(aFile, aFaceIndex);
  const std::vector<TTableRecord> records = ReadDirectory(aFile, directory);
  if (records.empty()) return QByteArray();
  if (directory == 0 && !aFile.startsWith("ttcf")) return aFile;
  const int n = int(records.size());
  // Finds the largest power of two not above n for the binary-search fields of the header. For 10
  // tables log2 is 3, giving 128, 3 and 160 - 128 = 32.
  int log2 = 0;
  while ((2 << log2) <= n) ++log2;
  QByteArray out;
  AppendU32(out, ReadU32(aFile, directory));
  AppendU16(out, std::uint16_t(n));
  AppendU16(out, std::uint16_t(16 << log2));
  AppendU16(out, std::uint16_t(log2));
  AppendU16(out, std::uint16_t(16 * n - (16 << log2)));
  QByteArray body;
  qint64 headAt = -1;
  qint64 offset = 12 + 16 * qint64(n);
  for (const TTableRecord& r : records) {
    QByteArray table = aFile.mid(r.Offset, r.Length);
    // The adjustment field inside "head" must be zero while both the table's checksum and the
    // whole font's are computed; it is filled in at the end.
    if (r.Tag == "head" && table.size() >= 12) {
      headAt = offset + 8;
      table.replace(8, 4, QByteArray(4, '\0'));
    }
    out.append(r.Tag);
    AppendU32(out, TrueTypeChecksum(table));
    AppendU32(out, std::uint32_t(offset));
    // The record gets the unpadded length; the zero padding added next only moves the following
    // table to a multiple of four.
    AppendU32(out, std::uint32_t(table.size()));
    while (table.size() % 4 != 0) table.append('\0');
    body.append(table);
    offset += table.size();
  }
  out.append(body);
  // The field is still zero and word-aligned, so storing the difference makes the finished font
  // sum to exactly this constant.
  if (headAt >= 0) {
    char b[4];
    qToBigEndian<quint32>(0xB1B0AFBAu - TrueTypeChecksum(out), b);
    out.replace(headAt, 4, QByteArray(b, 4));
  }
  return out;
}

QByteArray SubsetTrueType(const QByteArray& aFile, int aFaceIndex, const std::set<std::uint32_t>& aGlyphs,
                          const std::set<char32_t>& aUnicodes) {
  if (FontDirectoryOffset(aFile, aFaceIndex) < 0) return QByteArray();
  const TpwSubsetApi& api = pwSubset();  // loaded before anything is made that it would leave behind
  // The blob borrows aFile's bytes without copying, so blob and face must be gone before aFile is.
  hb_blob_t* blob =
      hb_blob_create_or_fail(aFile.constData(), unsigned(aFile.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (!blob) return QByteArray();
  hb_face_t* face = hb_face_create(blob, unsigned(aFaceIndex));
  // The face holds its own reference to the blob.
  hb_blob_destroy(blob);
  QByteArray result;
  hb_subset_input_t* input = api.hb_subset_input_create_or_fail();
  if (input) {
    // Every table but the required ones is dropped.
    hb_set_t* drop = api.hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    // HarfBuzz fills this set with defaults; clearing it leaves the choice to the loop below.
    hb_set_clear(drop);
    bool anyRequired = false;
    hb_tag_t tags[64];
    unsigned start = 0;
    // Fetches tags in pages of 64. A font with 70 tables yields 64, then 6, then 0, which ends the
    // loop.
    for (;;) {
      unsigned count = 64;
      hb_face_get_table_tags(face, start, &count, tags);
      if (count == 0) break;
      for (unsigned i = 0; i < count; ++i) {
        char name[4];
        hb_tag_to_string(tags[i], name);
        if (SubsetRequiredTables().contains(QString::fromLatin1(name, 4))) anyRequired = true;
        else hb_set_add(drop, tags[i]);
      }
      start += count;
    }
    hb_set_t* glyphs = api.hb_subset_input_glyph_set(input);
    for (std::uint32_t g : aGlyphs) hb_set_add(glyphs, g);
    // HarfBuzz also keeps the glyphs these characters map to, even if aGlyphs lacks them.
    hb_set_t* unicodes = api.hb_subset_input_unicode_set(input);
    for (char32_t u : aUnicodes) hb_set_add(unicodes, hb_codepoint_t(u));
    // Removed glyphs leave empty slots instead of later ones moving up.
    api.hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    if (anyRequired) {
      if (hb_face_t* subset = api.hb_subset_or_fail(face, input)) {
        hb_blob_t* out = hb_face_reference_blob(subset);
        unsigned length = 0;
        const char* data = hb_blob_get_data(out, &length);
        // Copies the bytes, since they belong to the blob released next.
        if (data && length > 0) result = QByteArray(data, qsizetype(length));
        hb_blob_destroy(out);
        hb_face_destroy(subset);
      }
    }
    api.hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return result;
}

}  // namespace vlx::pdf
