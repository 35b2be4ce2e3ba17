/*
 * Supplies the Win32 side of a drag: readings of the pointer, keys and button, the test that tells
 * a click from a drag, the cursor and the image's movement. It keeps no state of its own; each
 * call asks the system afresh.
 */
#include "ui/DragDrop.h"

namespace DragDrop {

namespace {
// The state the system reports now; Esc also when it went down since the
// last look.
bool EscapeReported() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8001) != 0; }
bool LeftButtonDown() {
  // GetAsyncKeyState reads the physical buttons, so with swapped buttons the user's left one is
  // VK_RBUTTON.
  const int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}
}  // namespace

TDragPoll PollDrag() {
  TDragPoll poll{};
  GetCursorPos(&poll.position);
  GetModifierKeys(poll.modifiers);
  poll.escape = EscapeReported();
  poll.leftDown = LeftButtonDown();
  return poll;
}

bool DetectDrag(HWND window, POINT start) {
  const int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
  // PtInRect leaves out the right and bottom edges, hence the extra 1: with dx 4 and start.x 100
  // the pointer may rest anywhere from 96 to 104.
  const RECT still{start.x - dx, start.y - dy, start.x + dx + 1, start.y + dy + 1};
  SetCapture(window);
  bool drag = false;
  for (;;) {
    MSG m;
    bool ended = false;
    while (!ended && PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONDOWN) {
        ended = true;
      } else if (m.message == WM_MOUSEMOVE) {
        POINT at{};
        GetCursorPos(&at);
        if (!PtInRect(&still, at)) ended = drag = true;
      }
    }
    // A button found up or a capture lost to another window also ends the wait, with drag still
    // false.
    if (ended || !LeftButtonDown() || GetCapture() != window) break;
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  if (GetCapture() == window) ReleaseCapture();
  return drag;
}

void ForgetEarlierEscape() { GetAsyncKeyState(VK_ESCAPE); }

void SetDragCursor(int32_t answer) {
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(answer == 1 ? 32512 : 32648)));
}

void PauseDrag() { Sleep(20); }

// With no window given, the image list takes the point in screen coordinates.
void EnterImageDrag(HIMAGELIST, POINT at) { ImageList_DragEnter(nullptr, at.x, at.y); }
void MoveImageDrag(POINT at) { ImageList_DragMove(at.x, at.y); }
void LeaveImageDrag() { ImageList_DragLeave(nullptr); }

}  // namespace DragDrop
