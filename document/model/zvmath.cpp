/*
 * Turns real and scaled lengths into 32-bit integers; a result outside that range is clamped for
 * doubles, while MulDiv answers -1 instead.
 */
#include "document/model/zvmath.h"

#include <cmath>
#include <limits>

namespace vlx::model {

std::int32_t RoundHalfEven(double aValue) {
  if (std::isnan(aValue)) return 0;
  // Follows the current floating-point rounding mode; under the default one 2.5 gives 2 and 3.5
  // gives 4.
  const double r = std::nearbyint(aValue);
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

std::int32_t RoundNeverZero(double aValue, std::int32_t aMin) {
  const std::int32_t r = RoundHalfEven(aValue);
  // With aMin 1, 0.3 gives 1 and -0.3 gives -1, while an exact 0 stays 0.
  if (r == 0 && aValue != 0) return aValue > 0 ? aMin : -aMin;
  return r;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  const std::int64_t absRemainder = remainder < 0 ? -remainder : remainder;
  const std::int64_t absDivisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
  // For 81 * 144 / 96 the quotient is 121 and the remainder 48; 2 * 48 reaches 96, so the result
  // is 122.
  if (2 * absRemainder >= absDivisor) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  if (quotient > std::numeric_limits<std::int32_t>::max() || quotient < std::numeric_limits<std::int32_t>::min())
    return -1;
  return static_cast<std::int32_t>(quotient);
}

}  // namespace vlx::model
