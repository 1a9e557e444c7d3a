// The fixed system-colour table: the colours of a standard desktop by index, as 0x00BBGGRR, so
// that every output gives the same value for a system colour.
#pragma once

#include <cstdint>

namespace vlx::rtl {

inline constexpr int kSystemColorCount = 31;
// The colour of system colour aIndex; 0 (black) for an index outside the table.
std::int32_t SystemColorValue(unsigned aIndex);

}  // namespace vlx::rtl
