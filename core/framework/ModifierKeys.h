// The modifier word that mouse events and keys carry, and the reader that
// fills it from the keyboard's state.
#pragma once

#include <cstdint>

using ModifierWord = uint32_t;

enum : ModifierWord {
  kLeftButtonBit = 1,
  kRightButtonBit = 2,
  kShiftBit = 4,
  kControlBit = 8,
  kAltBit = 32,
  kCapsLockBit = 128,
};

// Sets or clears Shift, Ctrl, Alt and the physical right button from the
// asynchronous key state and Caps Lock from its toggle; other bits stay.
// The native build has no keyboard: the five bits are cleared.
void GetModifierKeys(ModifierWord& modifiers);
