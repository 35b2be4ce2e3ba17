/*
 * Runs a push button as a window of its own. Mouse messages set the hot and pressed bits and
 * invalidate, and painting then shows the current state in themed or classic style. A press takes
 * the capture; the release clicks only if the pointer is still inside, and losing the capture
 * earlier cancels the press.
 */
#include "ui/IconButton.h"

#include "core/framework/ToolboxPaletteRules.h"
#include "core/framework/win/VisualStyles.h"

#include <windowsx.h>

namespace {
// No class style: a quick second click is another press, not a double click.
constexpr wchar_t kIconButtonClass[] = L"TessaryIconButton";
}  // namespace

bool CIconButton::Create(int32_t icon, HWND parent, int32_t controlId, const RECT& r) {
  iconId = icon;
  // Kept in the button's own client coordinates, those of the mouse messages, while r is in the
  // parent's.
  rect = {0, 0, r.right - r.left, r.bottom - r.top};
  if (!RegisterWindowClass(kIconButtonClass, 0, nullptr, nullptr, nullptr)) return false;
  return CreateBound(0, kIconButtonClass, L"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void CIconButton::OnSize(UINT, int32_t width, int32_t height) { rect = {0, 0, width, height}; }

void CIconButton::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  if (!dc) return;
  if (IsAppThemedLazy(VisualStyles())) DrawThemedBackground(dc);
  else DrawClassicBackground(dc);
  DrawIcon(dc);
  EndPaint(Handle(), &ps);
}

void CIconButton::OnMouseMove(UINT flags, POINT point) {
  // The system sends one leave notice per request, so a new one is asked for only after the last
  // has come or if asking failed.
  if (!fLeaveTracked) fLeaveTracked = TrackMouseLeave();
  const bool hot = IconButtonHot(HoldsCapture(), PtInRect(&rect, point) != FALSE, (flags & MK_LBUTTON) != 0);
  if (hot == Hot()) return;
  SetBit(kButtonHot, hot);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void CIconButton::OnMouseLeave() {
  fLeaveTracked = false;
  SetBit(kButtonHot, false);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void CIconButton::OnLButtonDown(UINT, POINT) {
  SetBit(kButtonPressed, true);
  InvalidateRect(Handle(), nullptr, TRUE);
  TakeCapture();
}

void CIconButton::OnLButtonUp(UINT, POINT point) {
  // Without the capture, the press began elsewhere or was already cancelled, so this release is no
  // click.
  if (!HoldsCapture()) return;
  if (PtInRect(&rect, point)) {
    // A child window normally has no owner, so the parent usually gets the command.
    HWND owner = GetWindow(Handle(), GW_OWNER);
    if (!owner) owner = GetParent(Handle());
    // Posted: it arrives once the press below has ended.
    if (owner)
      PostMessageW(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Handle()), 0),
                   reinterpret_cast<LPARAM>(Handle()));
  }
  // Cleared before the capture goes: the release sends WM_CAPTURECHANGED at once, and that case
  // must find no press left to cancel.
  SetBit(kButtonPressed, false);
  InvalidateRect(Handle(), nullptr, TRUE);
  ReleaseHeldCapture();
}

LRESULT CIconButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // These macros keep the sign: during a capture the pointer can be left of the button, and x -3
  // read with LOWORD would be 65533.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SIZE:
      OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), point);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(UINT(wParam), point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(UINT(wParam), point);
      return 0;
    case WM_CAPTURECHANGED:
      // The mouse was taken from a press: it ends without a click.
      if (Pressed() && reinterpret_cast<HWND>(lParam) != Handle()) {
        SetBit(kButtonPressed, false);
        InvalidateRect(Handle(), nullptr, TRUE);
      }
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}
