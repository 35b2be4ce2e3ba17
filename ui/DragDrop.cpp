#include "ui/DragDrop.h"

namespace DragDrop {

namespace {
// The state the system reports now; Esc also when it went down since the
// last look.
bool EscapeReported() { return (GetAsyncKeyState(VK_ESCAPE) & 0x8001) != 0; }
bool LeftButtonDown() {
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

void SetDragCursor(int32_t answer) {
  SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(answer == 1 ? 32512 : 32648)));
}

void PauseDrag() { Sleep(20); }

void EnterImageDrag(HIMAGELIST, POINT at) { ImageList_DragEnter(nullptr, at.x, at.y); }
void MoveImageDrag(POINT at) { ImageList_DragMove(at.x, at.y); }
void LeaveImageDrag() { ImageList_DragLeave(nullptr); }

}  // namespace DragDrop
