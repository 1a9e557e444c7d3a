// Qt key events as the settings' shortcuts know keys: the virtual-key code and the shift state.
#pragma once

#include <QtGlobal>
#include <cstdint>

#include "services/options/settings.h"

namespace vlx::ui {

// The virtual-key code of a Qt key (0 for a key without one); aKeypad for a key of the numeric
// keypad ("Num +" is 0x6B, "+" of the main keys 0xBB). A shifted character of a US layout gives
// its key ("!" the key 1, ":" the key ";"). A modifier key alone gives 0.
std::uint16_t VirtualKeyOf(int aQtKey, bool aKeypad);
// The key a shortcut being captured takes: VirtualKeyOf, and the modifier keys themselves (Shift
// 0x10, Ctrl 0x11, Alt 0x12), which the editors and the window's shortcuts are not handed.
std::uint16_t CaptureKeyOf(int aQtKey, bool aKeypad);
services::TShiftState ShiftStateOf(Qt::KeyboardModifiers aModifiers);

}  // namespace vlx::ui
