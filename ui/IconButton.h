// A button that is a child window of its own: one icon, its own hover
// tracking and capture, and a click reported to its owner as a posted
// WM_COMMAND (control id, code 0, the button's handle). It shares the record
// and the painters of the bar and toolbox buttons.
#pragma once

#include "core/framework/win/WindowObject.h"
#include "ui/ToolButton.h"

#include <windows.h>

#include <cstdint>

class CIconButton : public TWindowObject, public CToolBtn {
 public:
  CIconButton() : CToolBtn(RECT{0, 0, 0, 0}, true, true, 0) {}

  // A visible child at the rectangle (the parent's client coordinates)
  // showing the icon; false when the window cannot be made.
  bool Create(int32_t iconId, HWND parent, int32_t controlId, const RECT& rect);

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // True while a mouse-leave notice has been asked for and not yet come.
  bool LeaveTracked() const { return fLeaveTracked; }

 protected:
  void OnSize(UINT type, int32_t width, int32_t height);
  void OnPaint();
  void OnMouseMove(UINT flags, POINT point);
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);

 private:
  bool fLeaveTracked = false;
};
