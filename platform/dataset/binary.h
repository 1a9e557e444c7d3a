// The compact binary forms of table data and deltas that cross between client and server.
//
// A message is: the 4-byte mark "VXDT" (table data) or "VXDD" (deltas), a format version byte
// (1), the payload's byte count (32-bit little-endian), the payload, and the CRC-32 of the
// payload (32-bit little-endian). The payload holds a count of tables, and per table its name,
// its field definitions and its rows (data) or changes (deltas); counts and lengths are LEB128
// varints, integers zigzag varints, small integers one byte, date-times 8-byte little-endian
// doubles, Booleans one byte (0 or 1), texts UTF-8 with their byte count, blobs their byte count
// and bytes; each row starts with a bitmap of its null fields.
//
// The readers are strict: a wrong mark, version, length or checksum, a count or length beyond
// the bytes that follow, an unknown field type, flag, change type or status, an integer out of
// range, invalid UTF-8, a non-finite date-time, a bad field layout or bytes left over all raise
// EDataStreamError naming what was wrong; nothing is allocated beyond what the message holds.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dataset/delta.h"

namespace vlx::dataset {

QByteArray SaveDataPacket(const std::vector<TTableData>& aTables);
std::vector<TTableData> LoadDataPacket(const QByteArray& aMessage);

// Writes a data packet row by row, for a reader of a database that has no TTableData to give:
// the bytes are those SaveDataPacket writes for the same rows. Call order: BeginTable, then per
// row BeginRow with the row's null fields and one value call per field that is not null, in
// field order, then EndTable; as many tables as announced; then Finish. The schema must outlive
// its table. Integer serves integer, small-integer and Boolean fields (a Boolean is written as
// 0 or 1; a small integer as its low byte). A call out of order or of the wrong type for its
// field is a bug.
class TDataPacketWriter {
 public:
  explicit TDataPacketWriter(qsizetype aTables);
  ~TDataPacketWriter();
  TDataPacketWriter(const TDataPacketWriter&) = delete;
  TDataPacketWriter& operator=(const TDataPacketWriter&) = delete;

  void BeginTable(const TTableSchema& aSchema);
  // Bit i set: field i of the row is null.
  void BeginRow(std::uint64_t aNullFields);
  void Integer(std::int32_t aValue);
  void DateTime(double aValue);
  void Text(const QString& aValue);
  // A text as UTF-8 bytes: written as Text(QString::fromUtf8(...)) would write it, without the
  // detour when the bytes are valid UTF-8.
  void Utf8Text(const char* aData, qsizetype aSize);
  void Blob(const char* aData, qsizetype aSize);
  void EndTable();
  // The message; raises EDataStreamError when it is too large to send.
  QByteArray Finish();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

QByteArray SaveDeltaPacket(const std::vector<TDelta>& aDeltas);
std::vector<TDelta> LoadDeltaPacket(const QByteArray& aMessage);

}  // namespace vlx::dataset
