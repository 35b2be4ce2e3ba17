// Dragging colours and sets between the keep and drop lists and onto the
// trash: a small mechanism of our own. Drop targets register per item type;
// TrackDrag polls the pointer and the keyboard (no window message is
// dispatched meanwhile, so targets repaint themselves at once), finds the
// target under the pointer, asks it for feedback and hands it the item. An
// answer of 1 accepts the item as a move, 0 refuses it.
#pragma once

#include "core/framework/DragImageHide.h"
#include "core/framework/ModifierKeys.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <list>

namespace DragDrop {

template <class T>
class TDropTarget {
 public:
  TDropTarget() { Registry().push_back(this); }
  virtual ~TDropTarget() { Registry().remove(this); }
  TDropTarget(const TDropTarget&) = delete;
  TDropTarget& operator=(const TDropTarget&) = delete;

  virtual RECT GetScreenRect(RECT& rect) const = 0;
  virtual int32_t DragEnter(const T& item, POINT screen, ModifierWord modifiers) = 0;
  virtual int32_t DragOver(const T& item, POINT screen, ModifierWord modifiers) = 0;
  virtual void DragLeave() = 0;
  virtual void Drop(int32_t answer, const T& item) = 0;
  // The window the target is; a hidden one takes no drop.
  virtual HWND TargetWindow() const = 0;

  // In registration order.
  static std::list<TDropTarget*>& Registry() {
    static std::list<TDropTarget*> targets;
    return targets;
  }
};

// The first registered target whose screen rectangle holds the point (left
// and top included) and whose window is visible, else none.
template <class T>
TDropTarget<T>* FindTarget(POINT screen) {
  for (TDropTarget<T>* target : TDropTarget<T>::Registry()) {
    const HWND window = target->TargetWindow();
    if (!window || !IsWindowVisible(window)) continue;
    RECT r{};
    target->GetScreenRect(r);
    if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) return target;
  }
  return nullptr;
}

// After a press at a screen point: true once the pointer leaves the
// system's drag rectangle with the button held, false at the release. The
// window holds the mouse meanwhile. Unlike the drag itself it lets timers
// run, so automation that steps from a timer can release the button.
bool DetectDrag(HWND window, POINT screen);

// One reading of what the user does.
struct TDragPoll {
  POINT position;
  ModifierWord modifiers;
  bool escape;
  bool leftDown;
};
TDragPoll PollDrag();
// Forgets an Esc pressed before the drag began: the system keeps a press
// for the next look at the key, whenever that comes.
void ForgetEarlierEscape();
// The arrow for an accepted item, the no-entry cursor otherwise.
void SetDragCursor(int32_t answer);
void PauseDrag();
// The image drag over the whole screen: entered at a point, moved, left.
void EnterImageDrag(HIMAGELIST image, POINT at);
void MoveImageDrag(POINT at);
void LeaveImageDrag();

// Runs one drag to the release or Esc; the answer the drop got (0 when none).
template <class T>
int32_t TrackDrag(const T& item, HIMAGELIST image) {
  DragImageInProgress = image;
  ForgetEarlierEscape();
  TDragPoll poll = PollDrag();
  if (image) EnterImageDrag(image, poll.position);
  TDropTarget<T>* target = nullptr;
  TDropTarget<T>* previous = nullptr;
  int32_t answer = 0;
  POINT before = poll.position;
  for (;;) {
    if (poll.escape) {
      answer = 0;
      break;
    }
    if (poll.position.x != before.x || poll.position.y != before.y) {
      if (image) MoveImageDrag(poll.position);
      target = FindTarget<T>(poll.position);
      if (target != previous) {
        FDragImageHide hide;
        if (previous) previous->DragLeave();
        answer = target ? target->DragEnter(item, poll.position, poll.modifiers) : 0;
      } else {
        answer = target ? target->DragOver(item, poll.position, poll.modifiers) : 0;
      }
    }
    if (!poll.leftDown) break;
    SetDragCursor(answer);
    PauseDrag();
    previous = target;
    before = poll.position;
    poll = PollDrag();
  }
  if (image) LeaveImageDrag();
  DragImageInProgress = nullptr;
  if (!target) return 0;
  if (answer != 0) {
    target->Drop(answer, item);
    return answer;
  }
  target->DragLeave();
  return 0;
}

}  // namespace DragDrop
