// The decisions of the application's message loop, free of the window
// system: which keyboard and wheel messages reach the application, with
// which modifiers, and whether they are still dispatched; and which pumped
// messages re-arm idle work. The Win32 loop (win/ApplicationLoop.cpp) only
// carries them out.
#pragma once

#include "core/framework/ModifierKeys.h"

#include <cstdint>

// The system's message numbers and keys the rules name.
enum : uint32_t {
  kPaintMessage = 0x000F,
  kKeyDownMessage = 0x0100,
  kKeyUpMessage = 0x0101,
  kSysKeyDownMessage = 0x0104,
  kSysKeyUpMessage = 0x0105,
  kCommandMessage = 0x0111,
  kTimerMessage = 0x0113,
  kSysTimerMessage = 0x0118,  // the caret's blink
  kMouseMoveMessage = 0x0200,
  kNcMouseMoveMessage = 0x00A0,
  kMouseWheelMessage = 0x020A,
};
enum : uint32_t {
  kKeyShift = 0x10,
  kKeyAlt = 0x12,
  kKeySpace = 0x20,
  kKeyLeft = 0x25,
  kKeyDown = 0x28,
  kKeyDigit0 = 0x30,
  kKeyEquals = 0xBB,        // '=' and '+' of the main keyboard
  kKeyOpenBracket = 0xDB,   // '['
  kKeyCloseBracket = 0xDD,  // ']'
};
// The system's help command: the application answers it with nothing.
constexpr uint32_t kHelpCommand = 57670;

// One message as the loop sees it, with the keyboard's state at that moment.
struct TLoopMessageFacts {
  uint32_t message;
  uint32_t wParam;
  uint32_t lParam;
  bool pointerOverView;  // a framework view is under the message's point
  ModifierWord keyboard; // GetModifierKeys from 0
};

enum class TApplicationCall { kNone, kKeyDown, kKeyUp, kMouseWheel };

struct TRouting {
  // Taken by the system-key rules: the call runs before the accelerators and
  // the message is neither translated nor dispatched. Otherwise the call runs
  // only when no window's pre-translation (the accelerators) took the message,
  // and the message is dispatched as usual afterwards.
  bool taken = false;
  // Alt alone: the work view gets the keyboard focus (the message still goes on).
  bool focusWorkView = false;
  TApplicationCall call = TApplicationCall::kNone;
  uint32_t key = 0;
  ModifierWord modifiers = 0;
  bool repeat = false;  // bit 30 of the key data: the key was already down
  double notches = 0;   // the wheel's delta over 120
  // After the call, the pointer goes again to the view under it, so the tool
  // updates its cursor and cue for the new modifiers.
  bool sendPointer = false;
};

// System keys (Alt held) of Shift, Alt, the arrows, '0', '=' and the
// brackets are taken down and up; the space bar's key-down only while the
// pointer is over a view (else the system menu gets it), its key-up always,
// so no view is left believing the bar is held. Plain key downs, key ups and
// the wheel reach the application after the accelerators.
TRouting RouteLoopMessage(const TLoopMessageFacts& facts);

// The wheel's modifiers: the system's key flags of the low word (1 left,
// 2 right, 4 Shift, 8 Ctrl, 16 middle), bit 32 from Alt and bit 128 from
// Caps Lock of the keyboard word.
ModifierWord WheelModifiers(uint32_t wParam, ModifierWord keyboard);

// The idle-count rule: every pumped message re-arms idle work except paint,
// the timers (the application's and the caret's) and a mouse move, in the
// client area or the frame, at the point of the previous move, so that a
// pointer resting on a window, a blinking caret or a running timer leave
// idle work stopped once it has reported nothing left to do.
class TIdleArming {
 public:
  bool Arms(uint32_t message, int32_t x, int32_t y);

 private:
  bool fHaveMove = false;
  int32_t fX = 0, fY = 0;
};
