/*
 * Drives a text console through escape sequences on standard output and reads keys from standard
 * input. A caller can replace either side with a source or sink of its own and state whether it
 * counts as a terminal. Those two flags gate the rest: without a terminal, colour and cursor
 * output is dropped, and key and cursor queries fail at once. Positions are zero-based for callers
 * and one-based in the sequences.
 */
#include "platform/console/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace vlx::console {

namespace {

// Windows console colour numbers 0..7 to ANSI colour offsets.
const int AnsiOfColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Returns int so that byte 255 stays distinct from -1, which stands for end of input or an error.
int ReadStdinByte() {
  unsigned char c;
  ssize_t n = ::read(STDIN_FILENO, &c, 1);
  return n == 1 ? c : -1;
}

// Raw mode for the duration of one key; the previous mode comes back in the destructor.
class TRawMode {
 public:
  TRawMode() {
    // Fails if the input is not a terminal; the flag then keeps the destructor from applying
    // settings that were never read.
    FActive = ::tcgetattr(STDIN_FILENO, &FSaved) == 0;
    if (!FActive) return;
    termios raw = FSaved;
    // Without these flags keys arrive at once and unechoed, and Ctrl+C is delivered as a byte
    // instead of raising a signal.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL);
    // A read waits, without a time limit, until one byte is there.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~TRawMode() {
    if (FActive) ::tcsetattr(STDIN_FILENO, TCSANOW, &FSaved);
  }

 private:
  termios FSaved{};
  bool FActive = false;
};

}  // namespace

TTerminal::TTerminal()
    : FOutputIsTerminal(::isatty(STDOUT_FILENO) == 1), FInputIsTerminal(::isatty(STDIN_FILENO) == 1) {}

void TTerminal::SetByteSource(TByteSource aSource, bool aIsTerminal) {
  FSource = std::move(aSource);
  FInputIsTerminal = aIsTerminal;
}

void TTerminal::SetOutput(TTextSink aSink, bool aIsTerminal) {
  FSink = std::move(aSink);
  FOutputIsTerminal = aIsTerminal;
}

void TTerminal::Write(const QString& aText) {
  if (FSink) return FSink(aText);
  QByteArray bytes = aText.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  // Flushed each time, because a sequence without a line end could otherwise stay in the buffer.
  std::fflush(stdout);
}

// The low four bits are the text colour and the high four the background; bit 8 of each selects
// the bright range. 0x1E has text 14 and background 1, giving 90 + 3 = 93 and 40 + 4 = 44.
void TTerminal::ApplyAttributes(std::uint8_t aAttributes) {
  if (!FOutputIsTerminal) return;
  int text = aAttributes & 0x0F, back = (aAttributes >> 4) & 0x0F;
  int fg = (text & 8 ? 90 : 30) + AnsiOfColor[text & 7];
  int bg = (back & 8 ? 100 : 40) + AnsiOfColor[back & 7];
  // The default black background is left to the terminal's own.
  Write(back == 0 ? QStringLiteral("\x1b[%1m").arg(fg) : QStringLiteral("\x1b[%1;%2m").arg(fg).arg(bg));
}

void TTerminal::ResetAttributes() {
  if (FOutputIsTerminal) Write(QStringLiteral("\x1b[0m"));
}

void TTerminal::GetScreenSize(int& aWidth, int& aHeight) const {
  winsize ws{};
  // A terminal may report zero columns when it does not know its size; 80 by 25 is used then too.
  if (FOutputIsTerminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
    aWidth = ws.ws_col;
    aHeight = ws.ws_row;
  } else {
    aWidth = 80;
    aHeight = 25;
  }
}

bool TTerminal::GetCursorPos(int& aX, int& aY) {
  aX = aY = 0;
  // The terminal answers on standard input, so the reply could not be read through a replaced
  // source.
  if (!FOutputIsTerminal || !FInputIsTerminal || FSource) return false;
  // Must be in force before the query is sent, or the reply could be echoed and held back until a
  // line end.
  TRawMode raw;
  Write(QStringLiteral("\x1b[6n"));
  // Reply: ESC [ row ; col R
  QByteArray reply;
  // The limit ends the wait if the input holds no 'R'.
  for (int i = 0; i < 32; ++i) {
    int c = ReadStdinByte();
    if (c < 0) return false;
    reply.append(char(c));
    if (c == 'R') break;
  }
  qsizetype open = reply.indexOf('['), semi = reply.indexOf(';');
  if (open < 0 || semi < 0) return false;
  // For ESC [ 12 ; 40 R, open is 1 and semi is 4: the row is "12", so aY is 11, and the column is
  // "40", so aX is 39.
  aY = reply.mid(open + 1, semi - open - 1).toInt() - 1;
  aX = reply.mid(semi + 1, reply.size() - semi - 2).toInt() - 1;
  return true;
}

void TTerminal::SetCursorPos(int aX, int aY) {
  if (FOutputIsTerminal) Write(QStringLiteral("\x1b[%1;%2H").arg(aY + 1).arg(aX + 1));
}

// Moves the rows aTop to aBottom, both included: down for a positive distance, up for a negative
// one; 0 scrolls by the full height and so empties them. Rows 2 to 5 with distance -9 set the
// region 3;6 and scroll up by 4, the height. The cursor is saved because setting a region moves
// it.
void TTerminal::ScrollRegion(int aTop, int aBottom, int aDistance) {
  if (!FOutputIsTerminal || aBottom < aTop) return;
  // Save the cursor, set the scroll region, scroll it, restore the whole screen as the region.
  const int height = aBottom - aTop + 1;
  // The literal is split because "\x1b7" would be read as one longer hexadecimal escape.
  QString seq = QStringLiteral(
                    "\x1b"
                    "7\x1b[%1;%2r")
                    .arg(aTop + 1)
                    .arg(aBottom + 1);
  if (aDistance > 0) seq += QStringLiteral("\x1b[%1T").arg(qMin(aDistance, height));
  else seq += QStringLiteral("\x1b[%1S").arg(aDistance == 0 ? height : qMin(-aDistance, height));
  seq += QStringLiteral(
      "\x1b[r\x1b"
      "8");
  Write(seq);
}

bool TTerminal::ReadKey(char16_t& aKey, std::uint16_t& aExtended) {
  aKey = 0;
  aExtended = 0;
  if (!FInputIsTerminal) return false;
  if (FSource) return DecodeKey(FSource, aKey, aExtended);
  // Covers the whole decoding, since one key may be several bytes, and ends on return.
  TRawMode raw;
  return DecodeKey(ReadStdinByte, aKey, aExtended);
}

}  // namespace vlx::console
