// Options of the stored form ("zvf") in the format registry.
#pragma once

#include <optional>

namespace vlx::formats {

struct TZVZvfReadOptions {
  static constexpr const char* Format = "zvf";
  // Inserted before this item with its own paragraphs, its styles merged into the document's sheet;
  // none: the document replaced.
  std::optional<int> InsertAt;
};

// A part of a document: from item StartItemNo at offset StartOffs to item EndItemNo at EndOffs.
struct TZVZvfRange {
  int StartItemNo = 0;
  int StartOffs = 0;
  int EndItemNo = -1;
  int EndOffs = 0;
};

// Each switch, when set, overrides the document's own ZVF option for one write.
struct TZVZvfWriteOptions {
  static constexpr const char* Format = "zvf";
  std::optional<bool> Binary;
  std::optional<bool> StyleNames;
  std::optional<bool> Pictures;
  // Only this part, written as a selection is; none: the whole document.
  std::optional<TZVZvfRange> Selection;
};

}  // namespace vlx::formats
