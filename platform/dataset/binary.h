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
#include <vector>

#include "platform/dataset/delta.h"

namespace vlx::dataset {

QByteArray SaveDataPacket(const std::vector<TTableData>& aTables);
std::vector<TTableData> LoadDataPacket(const QByteArray& aMessage);

QByteArray SaveDeltaPacket(const std::vector<TDelta>& aDeltas);
std::vector<TDelta> LoadDeltaPacket(const QByteArray& aMessage);

}  // namespace vlx::dataset
