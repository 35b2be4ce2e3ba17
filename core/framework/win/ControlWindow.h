// A system control (button, static text, scroll bar) bound to an object of
// ours: its class is a copy of the system class under a name of the module,
// with the guarded window procedure in front, so that the object sees every
// message from the first one and passes what it does not take to the
// system's procedure.
#pragma once

#include "core/framework/win/WindowObject.h"

#include <windows.h>

class TControlWindow : public TWindowObject {
 public:
  // Destroys a window that is still there while this object still takes its
  // messages, so the system control frees what it holds.
  ~TControlWindow() override;
  // `systemClass` such as L"BUTTON"; false when the class or the window
  // cannot be made.
  bool CreateControl(const wchar_t* systemClass, const wchar_t* title, DWORD style, const RECT& rect,
                     HWND parent, int32_t id, DWORD exStyle = 0);
  // Takes the dialog's item of that id (a system control of the template)
  // into this object; false when there is none or it is bound already.
  bool AttachItem(HWND dialog, int32_t id);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The system control's own handling.
  LRESULT ControlHandling(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  WNDPROC fSystemProc = nullptr;
};
