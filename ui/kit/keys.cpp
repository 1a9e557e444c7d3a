/*
 * Turns a Qt key and its modifiers into the virtual-key code and shift bits that shortcuts are
 * compared by. The key and the modifiers are translated apart, so "!" with Shift held gives the
 * code of the key 1 plus ssShift. CaptureKeyOf answers for the three modifier keys and leaves the
 * rest to VirtualKeyOf. Nothing is stored between calls.
 */
#include "ui/kit/keys.h"

namespace vlx::ui {

std::uint16_t VirtualKeyOf(int aQtKey, bool aKeypad) {
  // Keypad keys come first because Qt uses the same key values for both blocks: Key_7 is 0x67 here
  // and 0x37 below. Keypad keys not listed, such as Enter, fall through to the general tables.
  if (aKeypad) {
    if (aQtKey >= Qt::Key_0 && aQtKey <= Qt::Key_9) return std::uint16_t(0x60 + (aQtKey - Qt::Key_0));
    switch (aQtKey) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  if (aQtKey >= Qt::Key_0 && aQtKey <= Qt::Key_9) return std::uint16_t(0x30 + (aQtKey - Qt::Key_0));
  // The digit keys shifted on a US layout: ")!@#$%^&*(" over 0 to 9.
  constexpr int ShiftedDigits[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At,        Qt::Key_NumberSign,
                                   Qt::Key_Dollar,     Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand,
                                   Qt::Key_Asterisk,   Qt::Key_ParenLeft};
  // The index is the digit: Key_Dollar stands at 4 and gives 0x34. A keypad "*" has already
  // returned 0x6A, so Key_Asterisk here means Shift+8.
  for (int digit = 0; digit < 10; ++digit)
    if (aQtKey == ShiftedDigits[digit]) return std::uint16_t(0x30 + digit);
  if (aQtKey >= Qt::Key_A && aQtKey <= Qt::Key_Z) return std::uint16_t(0x41 + (aQtKey - Qt::Key_A));
  // Qt numbers the function keys consecutively, so the offset carries over: F5 is 0x70 + 4 = 0x74.
  if (aQtKey >= Qt::Key_F1 && aQtKey <= Qt::Key_F24) return std::uint16_t(0x70 + (aQtKey - Qt::Key_F1));
  switch (aQtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;  // Shift+Tab
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // The punctuation keys of a US layout, shifted or not.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
  }
}

std::uint16_t CaptureKeyOf(int aQtKey, bool aKeypad) {
  switch (aQtKey) {
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    default: return VirtualKeyOf(aQtKey, aKeypad);
  }
}

services::TShiftState ShiftStateOf(Qt::KeyboardModifiers aModifiers) {
  // The bits combine freely, Ctrl+Shift giving ssCtrl | ssShift. Other modifiers, such as Meta or
  // the keypad flag, leave no trace.
  services::TShiftState shift = 0;
  if (aModifiers & Qt::ShiftModifier) shift |= services::ssShift;
  if (aModifiers & Qt::ControlModifier) shift |= services::ssCtrl;
  if (aModifiers & Qt::AltModifier) shift |= services::ssAlt;
  return shift;
}

}  // namespace vlx::ui
