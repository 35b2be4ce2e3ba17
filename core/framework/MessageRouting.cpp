/*
 * Turns the facts of one message into a routing record that the loop carries out. Routing keeps no
 * state between messages; only the idle rule remembers something, the point of the last mouse
 * move.
 */
#include "core/framework/MessageRouting.h"

namespace {
bool IsTakenSystemKey(uint32_t key) {
  switch (key) {
    case kKeyShift:
    case kKeyAlt:
    case kKeyDigit0:
    case kKeyEquals:
    case kKeyOpenBracket:
    case kKeyCloseBracket:
      return true;
    default:
      // The four arrows are consecutive codes, 0x25 to 0x28. Space is absent because its answer
      // also depends on the pointer.
      return key >= kKeyLeft && key <= kKeyDown;
  }
}

TRouting KeyCall(TApplicationCall call, const TLoopMessageFacts& f, bool taken) {
  TRouting r;
  r.taken = taken;
  r.call = call;
  r.key = f.wParam;
  r.modifiers = f.keyboard;
  // Limited to key-down because the system sets bit 30 on every key-up too.
  r.repeat = call == TApplicationCall::kKeyDown && (f.lParam & (1u << 30)) != 0;
  r.sendPointer = true;
  return r;
}
}  // namespace

ModifierWord WheelModifiers(uint32_t wParam, ModifierWord keyboard) {
  // The mask drops the wheel delta in the high word. A low word of 12 with Alt held gives 44.
  ModifierWord m = wParam & 0xFFFF;
  m = (keyboard & kAltBit) ? m | kAltBit : m & ~ModifierWord(kAltBit);
  m = (keyboard & kCapsLockBit) ? m | kCapsLockBit : m & ~ModifierWord(kCapsLockBit);
  return m;
}

TRouting RouteLoopMessage(const TLoopMessageFacts& f) {
  const uint32_t key = f.wParam;
  switch (f.message) {
    case kSysKeyDownMessage:
    case kSysKeyUpMessage: {
      const bool down = f.message == kSysKeyDownMessage;
      const bool taken = IsTakenSystemKey(key) || (key == kKeySpace && (!down || f.pointerOverView));
      TRouting r;
      if (taken) r = KeyCall(down ? TApplicationCall::kKeyDown : TApplicationCall::kKeyUp, f, true);
      // Set after KeyCall, whose result replaces the whole record.
      r.focusWorkView = key == kKeyAlt;
      return r;
    }
    case kKeyDownMessage:
      return KeyCall(TApplicationCall::kKeyDown, f, false);
    case kKeyUpMessage:
      return KeyCall(TApplicationCall::kKeyUp, f, false);
    case kMouseWheelMessage: {
      TRouting r;
      r.call = TApplicationCall::kMouseWheel;
      // The delta is signed, so the high word must pass through int16_t: 0xFF88 is -120, one notch
      // back.
      r.notches = int16_t(uint16_t(f.wParam >> 16)) / 120.0;
      r.modifiers = WheelModifiers(f.wParam, f.keyboard);
      return r;
    }
    default:
      return TRouting{};
  }
}

bool TIdleArming::Arms(uint32_t message, int32_t x, int32_t y) {
  switch (message) {
    case kPaintMessage:
    case kTimerMessage:
    case kSysTimerMessage:
      return false;
    case kMouseMoveMessage:
    case kNcMouseMoveMessage: {
      // The flag makes the first move arm even at (0, 0), the initial point. Client and frame
      // moves share the one stored point.
      const bool same = fHaveMove && x == fX && y == fY;
      fHaveMove = true;
      fX = x;
      fY = y;
      return !same;
    }
    default:
      return true;
  }
}
