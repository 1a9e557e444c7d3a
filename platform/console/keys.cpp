// Terminal escape sequences to the PC extended keyboard codes that ReadKey returns after a 0.
#include "platform/console/terminal.h"

#include <QByteArray>
#include <QList>

namespace vlx::console {

namespace {

// Codes of a key alone, with Shift, with Ctrl and with Alt; 0xFFFF when the combination has none.
struct TKeyCodes {
  // The codes carry 0x100 as a mark, which DecodeKey strips: F1 is 0x13B here and is returned as
  // 0x3B.
  std::uint16_t Alone, Shift, Ctrl, Alt;
};

// Function keys F1..F12.
const TKeyCodes FunctionKeys[12] = {
    {0x13B, 0x154, 0x15E, 0x168}, {0x13C, 0x155, 0x15F, 0x169}, {0x13D, 0x156, 0x160, 0x16A},
    {0x13E, 0x157, 0x161, 0x16B}, {0x13F, 0x158, 0x162, 0x16C}, {0x140, 0x159, 0x163, 0x16D},
    {0x141, 0x15A, 0x164, 0x16E}, {0x142, 0x15B, 0x165, 0x16F}, {0x143, 0x15C, 0x166, 0x170},
    {0x144, 0x15D, 0x167, 0x171}, {0x185, 0x187, 0x189, 0x18B}, {0x186, 0x188, 0x18A, 0x18C},
};
// For this key and those below, Shift has the same code as the key alone, so a caller cannot tell
// the two apart.
const TKeyCodes KeyHome = {0x147, 0x147, 0x177, 0x197};
const TKeyCodes KeyUp = {0x148, 0x148, 0x18D, 0x198};
const TKeyCodes KeyPageUp = {0x149, 0x149, 0x184, 0x199};
const TKeyCodes KeyLeft = {0x14B, 0x14B, 0x173, 0x19B};
const TKeyCodes KeyRight = {0x14D, 0x14D, 0x174, 0x19D};
const TKeyCodes KeyEnd = {0x14F, 0x14F, 0x175, 0x19F};
const TKeyCodes KeyDown = {0x150, 0x150, 0x191, 0x1A0};
const TKeyCodes KeyPageDown = {0x151, 0x151, 0x176, 0x1A1};
const TKeyCodes KeyInsert = {0x152, 0x152, 0x192, 0x1A2};
const TKeyCodes KeyDelete = {0x153, 0x153, 0x193, 0x1A3};

// Alt with a letter: the BIOS scan codes of the US layout, A..Z.
const std::uint16_t AltLetters[26] = {0x11E, 0x130, 0x12E, 0x120, 0x112, 0x121, 0x122, 0x123, 0x117,
                                      0x124, 0x125, 0x126, 0x132, 0x131, 0x118, 0x119, 0x110, 0x113,
                                      0x11F, 0x114, 0x116, 0x12F, 0x111, 0x12D, 0x115, 0x12C};

// Maps a modifier to one of the four codes; combinations reduce to the strongest key. Modifier 6
// gives bits 5, Shift and Ctrl, and picks Ctrl; 4 gives bits 3 and picks Alt. Values of 1 and
// below count as no modifier.
std::uint16_t Pick(const TKeyCodes& aCodes, int aModifier) {
  // xterm modifier parameter: 1 none, 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Alt+Ctrl ...
  int bits = aModifier > 1 ? aModifier - 1 : 0;
  if (bits & 2) return aCodes.Alt;   // Alt first
  if (bits & 4) return aCodes.Ctrl;  // then Ctrl
  if (bits & 1) return aCodes.Shift;
  return aCodes.Alone;
}

// Keys sent as ESC [ number ~. Home and End have two numbers each because terminals differ. The
// function key numbers skip 16 and 22, which yield null like other unknown numbers.
const TKeyCodes* TildeKey(int aNumber) {
  switch (aNumber) {
    case 1:
    case 7: return &KeyHome;
    case 2: return &KeyInsert;
    case 3: return &KeyDelete;
    case 4:
    case 8: return &KeyEnd;
    case 5: return &KeyPageUp;
    case 6: return &KeyPageDown;
    case 11: return &FunctionKeys[0];
    case 12: return &FunctionKeys[1];
    case 13: return &FunctionKeys[2];
    case 14: return &FunctionKeys[3];
    case 15: return &FunctionKeys[4];
    case 17: return &FunctionKeys[5];
    case 18: return &FunctionKeys[6];
    case 19: return &FunctionKeys[7];
    case 20: return &FunctionKeys[8];
    case 21: return &FunctionKeys[9];
    case 23: return &FunctionKeys[10];
    case 24: return &FunctionKeys[11];
    default: return nullptr;
  }
}

// Keys whose final letter names them, after ESC [ or ESC O alike. Any number before the letter is
// not needed to find the key.
const TKeyCodes* LetterKey(char aFinal) {
  switch (aFinal) {
    case 'A': return &KeyUp;
    case 'B': return &KeyDown;
    case 'C': return &KeyRight;
    case 'D': return &KeyLeft;
    case 'H': return &KeyHome;
    case 'F': return &KeyEnd;
    case 'P': return &FunctionKeys[0];
    case 'Q': return &FunctionKeys[1];
    case 'R': return &FunctionKeys[2];
    case 'S': return &FunctionKeys[3];
    default: return nullptr;
  }
}

}  // namespace

// Delivers one key, either as a character in aKey or as a code in aExtended with aKey left 0.
// False means that the input ended before a key began or inside a bracketed sequence.
bool DecodeKey(const TTerminal::TByteSource& aNext, char16_t& aKey, std::uint16_t& aExtended) {
  aKey = 0;
  aExtended = 0;
  for (;;) {
    int b = aNext();
    if (b < 0) return false;
    if (b != 0x1B) {
      // A UTF-8 character; a character outside the BMP gives its high surrogate.
      QByteArray bytes(1, char(b));
      // The lead byte tells how many bytes follow: 0xE2 matches the second test, so two more are
      // read, and E2 82 AC becomes U+20AC.
      int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
      for (int i = 0; i < more; ++i) {
        int c = aNext();
        if (c < 0) break;
        bytes.append(char(c));
      }
      QString s = QString::fromUtf8(bytes);
      aKey = s.isEmpty() ? u'?' : s[0].unicode();
      // Enter is reported as a carriage return whichever of the two characters the source
      // supplies.
      if (aKey == u'\n') aKey = u'\r';
      return true;
    }
    int b2 = aNext();
    if (b2 < 0) {  // Escape alone
      aKey = 0x1B;
      return true;
    }
    if (b2 == '[' || b2 == 'O') {
      QByteArray params;
      int final = aNext();
      // Collects digits and semicolons; the first other byte ends the sequence and selects the
      // table.
      while (final >= 0 && ((final >= '0' && final <= '9') || final == ';')) {
        params.append(char(final));
        final = aNext();
      }
      if (final < 0) return false;
      QList<QByteArray> parts = params.split(';');
      int first = parts.value(0).toInt();
      // A missing modifier counts as 1, none. ESC [ 1 ; 5 C gives first 1 and modifier 5, so Right
      // with Ctrl: 0x174, returned as 0x74.
      int modifier = parts.size() > 1 ? parts[1].toInt() : 1;
      const TKeyCodes* codes = final == '~' ? TildeKey(first) : LetterKey(char(final));
      std::uint16_t code = codes ? Pick(*codes, modifier) : 0xFFFF;
      if (code != 0xFFFF && code >= 0x100) {
        aExtended = code & 0xFF;
        return true;
      }
      // The loop starts again with the next byte, so an unknown sequence does not end the call or
      // reach the caller as stray characters.
      continue;  // a sequence without a code is skipped
    }
    // Alt with a character.
    if (b2 >= 'a' && b2 <= 'z') b2 -= 32;
    if (b2 >= 'A' && b2 <= 'Z') {
      // The table is indexed from 'A', hence the change to upper case above. Alt+A takes 0x11E and
      // returns 0x1E.
      aExtended = AltLetters[b2 - 'A'] & 0xFF;
      return true;
    }
    // Other characters have no Alt code here, so the Escape is dropped: ESC followed by 1 gives
    // plain '1'.
    aKey = char16_t(b2);
    return true;
  }
}

}  // namespace vlx::console
