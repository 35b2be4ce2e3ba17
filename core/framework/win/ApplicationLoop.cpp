// The application's message loop on the Win32 side: the pump, the window
// pre-translation and the keyboard and wheel routing that MessageRouting.h
// decides.
#include "core/framework/Application.h"

#include "core/framework/win/ViewWindow.h"
#include "core/framework/win/WindowObject.h"

#include <windows.h>

namespace {
TLoopMessageFacts FactsOf(const MSG& m, bool lookForView) {
  TLoopMessageFacts f{m.message, uint32_t(m.wParam), uint32_t(m.lParam), false, 0};
  GetModifierKeys(f.keyboard);
  // Without lookForView the fact stays false, whatever lies under the pointer.
  if (lookForView) f.pointerOverView = IsViewUnderPoint(m.pt);
  return f;
}

bool IsRoutedMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_MOUSEWHEEL;
}
}  // namespace

void FApplication::Quit(int32_t code) { PostQuitMessage(code); }

bool FApplication::PumpMessage() {
  MSG m{};
  // Despite its type the result has three cases: 0 for WM_QUIT, -1 for failure, anything else for
  // a message.
  const BOOL got = GetMessageW(&m, nullptr, 0, 0);
  if (got == 0) {
    // WM_QUIT carries in wParam the code given to PostQuitMessage, which is how Quit's argument
    // becomes Run's result.
    fQuitCode = int32_t(m.wParam);
    return false;
  }
  if (got == -1) {
    // The queue itself failed: nothing more can be pumped, and nothing was
    // applied by the user.
    fQuitCode = 1110;
    return false;
  }
  fLastArms = fArming.Arms(m.message, m.pt.x, m.pt.y);
  if (!PreTranslateMessage(m)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

int32_t FApplication::Run() {
  bool idle = true;
  int32_t count = 0;
  MSG peek;
  for (;;) {
    // Idle work runs only while the queue is empty, and PM_NOREMOVE leaves a found message for
    // PumpMessage. If OnIdle answers true, true, false, it is called with 0, 1 and 2; after that
    // the loop waits inside GetMessageW.
    while (idle && !PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(count++)) idle = false;
    do {
      if (!PumpMessage()) return fQuitCode;
      // Only a message that fArming accepts starts idle work again, counting from 0; others leave
      // it as it was.
      if (fLastArms) {
        idle = true;
        count = 0;
      }
    } while (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

void FApplication::CarryOut(const TRouting& r, int32_t x, int32_t y) {
  // A handler's exception is reported here and does not reach the loop. One thrown by the key or
  // wheel call also skips the pointer step below.
  try {
    switch (r.call) {
      case TApplicationCall::kKeyDown:
        KeyDown(r.key, r.modifiers, r.repeat);
        break;
      case TApplicationCall::kKeyUp:
        KeyUp(r.key, r.modifiers);
        break;
      case TApplicationCall::kMouseWheel:
        MouseWheel(r.notches, r.modifiers);
        break;
      case TApplicationCall::kNone:
        break;
    }
    if (r.sendPointer) SendMouseToViewUnderCursor(POINT{x, y});
  } catch (...) {
    ReportHandlerException();
  }
}

bool FApplication::RouteAfterWindows(MSG& m) {
  if (!IsRoutedMessage(m.message)) return false;
  CarryOut(RouteLoopMessage(FactsOf(m, false)), m.pt.x, m.pt.y);
  return false;  // still translated and dispatched
}

bool FApplication::PreTranslateMessage(MSG& m) {
  // The windows come first: a message they take is neither routed nor dispatched.
  if (PreTranslateThroughWindows(m, static_cast<HWND>(MainWindow()))) return true;
  return RouteAfterWindows(m);
}

bool TTessaryApplication::PreTranslateMessage(MSG& m) {
  // System keys are routed here, before the windows see them. One that is not taken goes on to the
  // base, whose IsRoutedMessage leaves system keys out, so it is not routed twice.
  if (m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP) {
    const TRouting r = RouteLoopMessage(FactsOf(m, true));
    if (r.focusWorkView && workViewFocus) {
      // Guarded on its own, so that a failed focus change does not keep the key from being carried
      // out.
      try {
        workViewFocus->FocusWorkView();
      } catch (...) {
        ReportHandlerException();
      }
    }
    if (r.taken) {
      CarryOut(r, m.pt.x, m.pt.y);
      return true;
    }
  }
  return FApplication::PreTranslateMessage(m);
}
