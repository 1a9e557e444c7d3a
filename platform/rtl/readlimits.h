// Safety limits of every reader of stored documents, the one place for them: how deep data may
// nest, how large a stored count or size may be, how many warnings one read keeps. Counts and lengths read from data
// are checked against the bytes that remain before anything is allocated. The limits are process-wide and set once at
// start-up (tests may lower them).
#pragma once

#include <QString>
#include <cstdint>

namespace vlx::rtl {

struct TReadLimits {
  int MaxDocumentNesting = 32;           // documents inside cells, notes and boxes inside documents
  int MaxStreamNesting = 64;             // nested lists, collections and objects of one component stream
  int MaxHtmlBlockNesting = 256;         // blocks of an HTML page inside blocks
  int MaxListLevels = 64;                // levels of one list (word processors write 9)
  std::int64_t MaxListCount = 10000000;  // entries of one stored list
  std::int32_t MaxGridRows = 100000;     // rows of one table
  std::int32_t MaxGridColumns = 10000;
  std::int64_t MaxGridCells = 10000000;
  std::int64_t MaxWarnings = 1000;  // warnings one read keeps (platform/rtl/warnings.h)
};

const TReadLimits& ReadLimits();
void SetReadLimits(const TReadLimits& aLimits);

// Raises EReadError "Stored count <n> of <what> exceeds the data" unless 0 <= aCount, aCount does
// not exceed MaxListCount and aCount * aMinBytesPerEntry fits in aRemaining.
void CheckStoredCount(std::int64_t aCount, std::int64_t aMinBytesPerEntry, std::int64_t aRemaining,
                      const QString& aWhat);
// Raises EReadError "Stored grid of <rows> x <columns> exceeds the limits" for a grid too large.
void CheckGridSize(std::int64_t aRows, std::int64_t aColumns);

// Counts one level of nesting while it lives; raises EReadError "Data nested too deeply" past aMax.
class TNestingGuard {
 public:
  TNestingGuard(int& aDepth, int aMax);
  ~TNestingGuard() { --FDepth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  int& FDepth;
};

}  // namespace vlx::rtl
