// The window side of a framework view: a child window bound to one FView,
// which decodes the mouse, cursor, scroll, activation and paint messages
// into the view's own operations and carries out what the view asks of its
// window. The view object and its window object are separate so the view's
// decisions run without a window system (tests fake IViewWindow).
#pragma once

#include "core/framework/View.h"
#include "core/framework/win/DrawingPort.h"
#include "core/framework/win/WindowObject.h"

#include <windows.h>

// WM_USER+1: the activation state that windows pass to their children.
constexpr UINT kActivationMessage = WM_USER + 1;
// The child id of every view.
constexpr int kViewChildId = 0xE900;

class TViewWindow : public TWindowObject, public IViewWindow, public IDrawingView {
 public:
  // Becomes the view's window until it goes.
  explicit TViewWindow(FView& view);
  ~TViewWindow() override;

  // A visible child covering the parent's client area; false without a
  // parent window or when creation fails. On success the view's document is
  // attached again, which sizes the view.
  bool Create(HWND parent);
  FView& View() const { return fView; }

  // The scroll bar controls that show the position (none when absent). The
  // owner sets both; the horizontal one is also taken from the control that
  // sends a horizontal scroll message.
  HWND hScrollBar = nullptr;
  HWND vScrollBar = nullptr;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // IViewWindow
  bool WindowExists() const override;
  void InvalidateClient(const VRect& client) override;
  void InvalidateWhole(bool erase) override;
  void UpdateNow() override;
  void ScrollContents(int32_t dh, int32_t dv) override;
  bool HasScrollBar(TScrollAxis axis) const override;
  void SetScrollBar(TScrollAxis axis, const TScrollBarState& state) override;
  void TakeCapture() override { TWindowObject::TakeCapture(); }
  void ReleaseCapture() override { ReleaseHeldCapture(); }
  bool HoldsCapture() const override { return TWindowObject::HoldsCapture(); }
  void TrackLeave() override { TrackMouseLeave(); }
  VShortPoint CursorClientPoint() const override;
  void Beep() override;
  void XorHollowRect(const VShortRect& rect) override;
  void XorHollowEllipse(const VShortRect& rect) override;
  VShortPoint ClientOriginOnScreen() const override;

  // IDrawingView
  HWND DrawingWindow() const override { return Handle(); }
  VShortPoint DrawingOrigin() const override { return fView.origin; }

 protected:
  // The update region in view coordinates to the view's Draw, inside the
  // paint's drawing (or the drawing already open).
  void Paint();

 private:
  LRESULT HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);

  FView& fView;
};

// The modifier word of a mouse message: its key flags, Alt from the key
// state, Caps Lock from its toggle, and the right button for right-button
// messages.
ModifierWord MouseMessageModifiers(WPARAM keyFlags, bool rightButton);
// Every field of a scroll bar control, disabled rather than hidden when not
// needed, redrawn at once.
void SetScrollBarControl(HWND bar, const TScrollBarState& state);
// A system region's area as our region.
XRegion RegionFromSystem(HRGN region);

// The pointer again to the view under it (the capture holder first): the
// view's AfterMouseMove at the view point with the keyboard's modifiers, so
// the tool updates its cursor and cue after a key. Nothing over other windows.
void SendMouseToViewUnderCursor(POINT screen);
// A framework view is the window under the point.
bool IsViewUnderPoint(POINT screen);
