/*
 * Reports no modifier held: clears five bits and keeps the rest.
 */
#include "core/framework/ModifierKeys.h"

void GetModifierKeys(ModifierWord& modifiers) {
  modifiers &= ~(kShiftBit | kAltBit | kControlBit | kRightButtonBit | kCapsLockBit);
}
