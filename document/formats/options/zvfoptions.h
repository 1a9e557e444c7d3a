// Options of the stored form ("zvf") in the format registry.
#pragma once

#include <optional>

namespace vlx::formats {

struct TZVZvfReadOptions {
  static constexpr const char* Format = "zvf";
};

// Each switch, when set, overrides the document's own ZVF option for one write.
struct TZVZvfWriteOptions {
  static constexpr const char* Format = "zvf";
  std::optional<bool> Binary;
  std::optional<bool> StyleNames;
  std::optional<bool> Pictures;
};

}  // namespace vlx::formats
