// Options of the plain text format ("txt") in the format registry.
#pragma once

namespace vlx::formats {

struct TZVTextReadOptions {
  static constexpr const char* Format = "txt";
  // The whole text as one paragraph.
  bool Single = false;
  // The code page of 8-bit text; 0: the document's default.
  int CodePage = 0;
};

struct TZVTextWriteOptions {
  static constexpr const char* Format = "txt";
  // UTF-16 with a byte-order mark; false: 8-bit text in CodePage.
  bool Unicode = true;
  int CodePage = 0;
  // Characters of the separator line before endnotes.
  int LineWidth = 80;
  // UTF-16 starts with its byte-order mark.
  bool Signature = true;
};

}  // namespace vlx::formats
