// Rounding rules of the document model: lengths round halves to even (with a "never zero" rule),
// pixel scaling with MulDiv rounds halves away from zero.
#pragma once

#include <cstdint>

namespace vlx::model {

// Nearest integer, halves to the even neighbour; clamped to the 32-bit range.
std::int32_t RoundHalfEven(double aValue);
// RoundHalfEven, but a non-zero input that rounds to 0 gives +aMin or -aMin.
std::int32_t RoundNeverZero(double aValue, std::int32_t aMin = 1);
// a * b / c with a 64-bit product, halves away from zero; -1 when c is 0 or the result overflows.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace vlx::model
