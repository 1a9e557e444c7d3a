// The process's text terminal: standard output and input, colours and cursor through ANSI
// sequences only when standard output is a terminal, and single keys read in raw mode.
// Nothing here raises; a failed write is lost.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace vlx::console {

class TTerminal {
 public:
  TTerminal();

  bool OutputIsTerminal() const { return FOutputIsTerminal; }
  bool InputIsTerminal() const { return FInputIsTerminal; }

  // Writes UTF-8 to standard output and flushes.
  void Write(const QString& aText);

  // Console attributes as the Windows console numbers them: low 4 bits text, high 4 bits back.
  void ApplyAttributes(std::uint8_t aAttributes);
  void ResetAttributes();

  void GetScreenSize(int& aWidth, int& aHeight) const;
  bool GetCursorPos(int& aX, int& aY);
  void SetCursorPos(int aX, int aY);
  // Clears aCount lines from line aTop (0-based) and redraws nothing: what a terminal allows
  // of scrolling a region.
  void ScrollRegion(int aTop, int aBottom, int aDistance);

  // Reads one key press. Returns false when input is not a terminal or is at its end, without
  // blocking. Otherwise aKey is the character, or 0 with aExtended set to the key's extended code.
  bool ReadKey(char16_t& aKey, std::uint16_t& aExtended);

  // Where key bytes come from (a test seam); the default reads standard input in raw mode.
  using TByteSource = std::function<int()>;  // next byte, or -1 at end
  void SetByteSource(TByteSource aSource, bool aIsTerminal);
  // Where written text goes (a test seam); the default is standard output.
  using TTextSink = std::function<void(const QString&)>;
  void SetOutput(TTextSink aSink, bool aIsTerminal);

 private:
  bool FOutputIsTerminal;
  bool FInputIsTerminal;
  TByteSource FSource;
  TTextSink FSink;
};

// Decodes one key from a byte stream of a terminal: a UTF-8 character, or an escape sequence
// mapped through the extended-key table. Returns false at end of input.
bool DecodeKey(const TTerminal::TByteSource& aNext, char16_t& aKey, std::uint16_t& aExtended);

}  // namespace vlx::console
