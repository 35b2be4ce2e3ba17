/*
 * Lets an icon button show a drag over it through its hot and pressed bits. Entering and leaving
 * paint at once, while a drop only invalidates and leaves the painting to the next paint message.
 */
#include "ui/TrashButton.h"

RECT CTrashButton::GetScreenRect(RECT& rect) const {
  GetClientRect(Handle(), &rect);
  // Converts the rectangle as two points; the null target stands for the screen.
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void CTrashButton::Repaint(bool now) {
  InvalidateRect(Handle(), nullptr, TRUE);
  // The drag loop dispatches nothing: the button paints itself.
  if (now) UpdateWindow(Handle());
}

int32_t CTrashButton::Enter() {
  SetBit(kButtonHot, true);
  SetBit(kButtonPressed, true);
  Repaint(true);
  return 1;
}

void CTrashButton::DragLeave() {
  SetBit(kButtonHot, false);
  SetBit(kButtonPressed, false);
  Repaint(true);
}

void CTrashButton::Drop(int32_t, const colour_iterator&) {
  SetBit(kButtonPressed, false);
  Repaint(false);
}

void CTrashButton::Drop(int32_t, const set_iterator&) {
  SetBit(kButtonHot, false);
  SetBit(kButtonPressed, false);
  Repaint(false);
}
