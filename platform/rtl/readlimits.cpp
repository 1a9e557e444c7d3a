/*
 * Holds one process-wide set of read limits and the checks that apply them, raising EReadError for
 * a bad count, size or depth. No lock guards the limits, so set them before other threads start
 * reading.
 */
#include "platform/rtl/readlimits.h"

#include "platform/rtl/streams.h"

namespace vlx::rtl {

namespace {
TReadLimits gReadLimits;
}

const TReadLimits& ReadLimits() { return gReadLimits; }
void SetReadLimits(const TReadLimits& aLimits) { gReadLimits = aLimits; }

void CheckStoredCount(std::int64_t aCount, std::int64_t aMinBytesPerEntry, std::int64_t aRemaining,
                      const QString& aWhat) {
  // Dividing avoids the overflow a product could bring: 10 remaining bytes at 4 per entry allow 2
  // entries.
  const bool fits = aCount >= 0 && aCount <= gReadLimits.MaxListCount &&
                    (aMinBytesPerEntry <= 0 || aCount <= (aRemaining < 0 ? 0 : aRemaining) / aMinBytesPerEntry);
  if (!fits) throw EReadError(QStringLiteral("Stored count %1 of %2 exceeds the data").arg(aCount).arg(aWhat));
}

void CheckGridSize(std::int64_t aRows, std::int64_t aColumns) {
  if (aRows < 0 || aColumns < 0 || aRows > gReadLimits.MaxGridRows || aColumns > gReadLimits.MaxGridColumns ||
      aRows * aColumns > gReadLimits.MaxGridCells)
    throw EReadError(QStringLiteral("Stored grid of %1 x %2 exceeds the limits").arg(aRows).arg(aColumns));
}

TNestingGuard::TNestingGuard(int& aDepth, int aMax) : FDepth(aDepth) {
  if (++FDepth > aMax) {
    // The destructor does not run when the constructor throws, so the count is put back here.
    --FDepth;
    throw EReadError(QStringLiteral("Data nested too deeply"));
  }
}

}  // namespace vlx::rtl
