// The CRC-32 of the data messages: zlib's polynomial and result, folded with carry-less
// multiplication where the processor has it (a message of a few megabytes is checked twice on
// every open), zlib's own routine elsewhere and for the tail of fewer than 16 bytes.
#pragma once

#include <QtGlobal>
#include <cstdint>

namespace vlx::dataset {

// The same value as zlib's crc32(0, aData, aSize).
std::uint32_t Crc32(const char* aData, qsizetype aSize);

}  // namespace vlx::dataset
