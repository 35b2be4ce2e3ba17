/*
 * Refreshes five bits of a modifier word from the keyboard and mouse, leaving its other bits as
 * they were.
 */
#include "core/framework/ModifierKeys.h"

#include <windows.h>

namespace {
void Put(ModifierWord& word, ModifierWord bit, bool on) { word = on ? word | bit : word & ~bit; }
}  // namespace

void GetModifierKeys(ModifierWord& modifiers) {
  Put(modifiers, kShiftBit, GetAsyncKeyState(VK_SHIFT) < 0);
  Put(modifiers, kAltBit, GetAsyncKeyState(VK_MENU) < 0);
  Put(modifiers, kControlBit, GetAsyncKeyState(VK_CONTROL) < 0);
  // The physical button: swapped buttons do not move the bit.
  Put(modifiers, kRightButtonBit,
      GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON) < 0);
  // The low bit is the toggle state, so the key need not be held down.
  Put(modifiers, kCapsLockBit, (GetKeyState(VK_CAPITAL) & 1) != 0);
}
