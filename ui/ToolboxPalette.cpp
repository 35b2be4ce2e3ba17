/*
 * Runs a palette of fixed size whose buttons are records in a map, painted and hit-tested here,
 * not child windows. Mouse messages turn a point into a button id, keep the hot and pressed ids,
 * and end in Choose, which selects a tool or toggles erase and restore. MarkCurrentTool and
 * UpdateEraseRestoreButton copy the toolbox state into the buttons. A change sets the button's
 * fields and invalidates its rectangle, and OnPaint does the drawing. Id 0 stands for no button.
 */
#include "ui/ToolboxPalette.h"

#include "core/framework/Application.h"
#include "core/framework/Shell.h"
#include "core/framework/Tool.h"
#include "core/framework/ToolboxState.h"
#include "core/framework/win/ToolTips.h"
#include "core/framework/win/VisualStyles.h"
#include "core/host/PlugIn.h"
#include "tools/Toolbox.h"
#include "ui/WorkWindow.h"

#include <windowsx.h>

const char kMakerSiteAddress[] = "https://www.quorvel.com/";

namespace {

constexpr int32_t kLogoBitmap = 188;
constexpr int32_t kLogoWidth = 51, kLogoHeight = 20;
constexpr int32_t kLogoBandBottom = 29;  // the grey line's row
constexpr int32_t kFirstToggleIcon = 3531;

RECT Rect(const TToolboxRect& r) { return {r.left, r.top, r.right, r.bottom}; }
VShortRect Short(const RECT& r) {
  return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// A GDI object given back when the scope ends.
class TGdiObject {
 public:
  // Takes over the object. Null is allowed, since the call that makes it may fail.
  explicit TGdiObject(HGDIOBJ object) : fObject(object) {}
  ~TGdiObject() {
    if (fObject) DeleteObject(fObject);
  }
  // A copy would delete the same object twice.
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  HGDIOBJ Get() const { return fObject; }

 private:
  HGDIOBJ fObject;
};

void DrawLogoBand(HDC dc) {
  RECT band{0, 0, kToolboxClientWidth, kLogoBandBottom};
  // FillRect leaves out the bottom row, so white covers rows 0 to 28 and the line drawn later
  // takes row 29. The stock brush belongs to the system and is not wrapped for deletion.
  FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TGdiObject logo(LoadBitmapW(static_cast<HINSTANCE>(ModuleHandle), MAKEINTRESOURCEW(kLogoBitmap)));
  if (logo.Get()) {
    if (HDC memory = CreateCompatibleDC(dc)) {
      HGDIOBJ old = SelectObject(memory, logo.Get());
      BitBlt(dc, 3, 4, kLogoWidth, kLogoHeight, memory, 0, 0, SRCCOPY);
      // The logo has to leave the memory context before its holder deletes it, as a bitmap still
      // selected cannot be deleted.
      SelectObject(memory, old);
      DeleteDC(memory);
    }
  }
  TGdiObject pen(CreatePen(PS_SOLID, 1, RGB(150, 150, 150)));
  if (pen.Get()) {
    HGDIOBJ old = SelectObject(dc, pen.Get());
    MoveToEx(dc, 0, kLogoBandBottom, nullptr);
    LineTo(dc, kToolboxClientWidth, kLogoBandBottom);
    // The same holds for the pen, which its holder deletes at the end of the function.
    SelectObject(dc, old);
  }
}

}  // namespace

// Null for an id that is not in the map, which the callers test. The pointer stays good while
// other buttons are added, because a map does not move its elements.
CToolBtn* TToolboxPalette::Button(int32_t id) {
  auto at = fButtons.find(id);
  return at == fButtons.end() ? nullptr : &at->second;
}

int32_t TToolboxPalette::ButtonAt(POINT point) const {
  for (const auto& [id, button] : fButtons)
    if (TToolboxRect{button.rect.left, button.rect.top, button.rect.right, button.rect.bottom}.Holds(point.x,
                                                                                                  point.y))
      return id;
  return 0;
}

void TToolboxPalette::InvalidateButton(int32_t id) {
  // The handle is tested because InvalidateRect on a null window would repaint every window on the
  // screen.
  if (CToolBtn* b = Button(id); b && Handle()) InvalidateRect(Handle(), &b->rect, TRUE);
}

void TToolboxPalette::MarkCurrentTool() {
  const int32_t current = int32_t(ToolboxState.currentTool);
  if (current == fMarkedTool) return;
  // The old button is cleared first, while fMarkedTool still leads to it.
  if (CToolBtn* b = Button(fMarkedTool)) {
    b->SetBit(kButtonChecked, false);
    InvalidateButton(fMarkedTool);
  }
  fMarkedTool = current;
  // A current tool without a button is still remembered, but nothing shows a mark.
  if (CToolBtn* b = fMarkedTool ? Button(fMarkedTool) : nullptr) {
    b->SetBit(kButtonChecked, true);
    InvalidateButton(fMarkedTool);
  }
}

void TToolboxPalette::UpdateEraseRestoreButton() {
  CToolBtn* toggle = Button(kEraseRestoreButton);
  if (!toggle) return;
  // Only the icon changes. The map key stays kEraseRestoreButton, so lookups and clicks find the
  // toggle whatever it shows.
  toggle->iconId = EraseRestoreIconId(ToolboxState.currentTool, GetEraseRestoreMode());
  UpdateRectToolTipText(Handle(), toggle->iconId);
  InvalidateButton(kEraseRestoreButton);
}

void TToolboxPalette::Reset() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  auto* work = dynamic_cast<TWorkWindow*>(TWindowObject::FromHandle(main));
  constexpr UINT kKeep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  if (work) {
    const VShortRect area = GetFitArea(*work);
    // Shown off the screen first and then moved, so that a hidden palette does not appear at its
    // old place. Without a work window the place is left as it is.
    SetWindowPos(Handle(), nullptr, -16383, -16383, 0, 0, kKeep | SWP_SHOWWINDOW);
    SetWindowPos(Handle(), nullptr, area.left + 2, area.top + 2, 0, 0, kKeep);
  }
  // Shown without taking the activation from the work window.
  ShowWindow(Handle(), SW_SHOWNA);
  shown = true;
  hiddenByTab = false;
}

void TToolboxPalette::KeepClientSize() {
  RECT c{};
  GetClientRect(Handle(), &c);
  if (c.right != kToolboxClientWidth || c.bottom != kToolboxClientHeight)
    SetClientSize({int16_t(kToolboxClientHeight), int16_t(kToolboxClientWidth)});
}

LRESULT TToolboxPalette::OnCreate(LPARAM lParam) {
  // The base class creates its part first; its -1 goes back to the system, which then drops the
  // window, and no buttons are added.
  if (FPaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  // Without the sizing border the edges cannot be dragged. The call after it makes the system work
  // out the frame anew.
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  for (const TToolboxButton& b : ToolboxButtons()) {
    if (b.id == kEraseRestoreButton) {
      // Flat, drawn from its top-left: face and icon only.
      const RECT r = Rect(b.rect);
      // No owner is passed, so the constructor registers no tip. The next line does, with an
      // identity apart from the text, because the text changes with the icon while the identity
      // must not.
      fButtons.emplace(b.id, CToolBtn(r, false, false, kFirstToggleIcon));
      AddRectToolTip(Handle(), Short(r), UINT_PTR(kEraseRestoreButton), kFirstToggleIcon);
    } else {
      // Here one id serves as map key, icon and tip. Of the layout's rectangle only the top-left
      // corner is used, as this constructor sets 26 x 22 itself.
      fButtons.emplace(b.id, CToolBtn(b.rect.left, b.rect.top, b.id, Handle()));
    }
  }
  // Done after the border is gone, since the frame decides how much of the window is client area.
  // The height comes first in the pair.
  SetClientSize({int16_t(kToolboxClientHeight), int16_t(kToolboxClientWidth)});
  return 0;
}

void TToolboxPalette::OnPaint() {
  // A saved placement of another size is put right here, once: the size
  // change repaints, and then the size agrees.
  KeepClientSize();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(Handle(), &ps);
  if (!dc) return;
  DrawLogoBand(dc);
  for (int32_t y : kToolboxSeparatorRows) {
    RECT line{3, y, 56, y + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
  }
  // Asked once per paint, so that all buttons get the same look.
  const bool themed = IsAppThemedLazy(VisualStyles()) != FALSE;
  for (const auto& [id, button] : fButtons) {
    if (themed) button.DrawThemedBackground(dc);
    else button.DrawClassicBackground(dc);
    button.DrawIcon(dc);
  }
  EndPaint(Handle(), &ps);
}

void TToolboxPalette::OnMouseMove(POINT point) {
  // A leave request is used up when its message arrives, so OnMouseLeave clears the flag and the
  // next move asks again. A failed request is also tried again on the next move.
  if (!fLeaveTracked) fLeaveTracked = TrackMouseLeave();
  const int32_t hit = ButtonAt(point);
  const int32_t hot = ToolboxHotAfterMove(hit, fHot, fPressed, ToolboxState.currentTool);
  // Only a change repaints, and then just the old and the new button; moving about inside one
  // button draws nothing.
  if (hot != fHot) {
    if (CToolBtn* b = Button(fHot)) {
      b->SetBit(kButtonHot, false);
      InvalidateButton(fHot);
    }
    fHot = hot;
    if (CToolBtn* b = Button(fHot)) {
      b->SetBit(kButtonHot, true);
      InvalidateButton(fHot);
    }
  }
  if (kToolboxLogoLink.Holds(point.x, point.y)) SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
}

void TToolboxPalette::OnMouseLeave() {
  fLeaveTracked = false;
  if (CToolBtn* b = Button(fHot)) {
    b->SetBit(kButtonHot, false);
    InvalidateButton(fHot);
  }
  fHot = 0;
}

void TToolboxPalette::OnLButtonDown(POINT point) {
  // Brings fHot up to date with this point, as a press can come without a move before it. The
  // press then goes by fHot, so a button that the pointer rules do not make hot cannot be pressed.
  OnMouseMove(point);
  if (CToolBtn* b = Button(fHot)) {
    fPressed = fHot;
    b->SetBit(kButtonPressed, true);
    InvalidateButton(fPressed);
    // With the capture held, a release outside the palette still arrives here.
    TakeCapture();
  } else if (kToolboxLogoLink.Holds(point.x, point.y)) {
    ShellOpen(kMakerSiteAddress, "open", Handle());
  }
}

void TToolboxPalette::OnLButtonUp(POINT point) {
  // The press began somewhere else, or it was already ended by a capture change.
  if (!fPressed) return;
  const int32_t pressed = fPressed;
  const int32_t hit = ButtonAt(point);
  // The press ends before the choice acts, so that nothing the choice does
  // leaves the palette holding the mouse.
  fPressed = 0;
  // With fPressed already 0, the WM_CAPTURECHANGED that this causes finds no press to end.
  ReleaseHeldCapture();
  if (CToolBtn* b = Button(pressed)) {
    b->SetBit(kButtonPressed, false);
    InvalidateButton(pressed);
  }
  // A release that does not choose is handled as a move with no button pressed, which works out
  // the hot button afresh.
  if (ToolboxReleaseChooses(pressed, hit)) Choose(pressed);
  else OnMouseMove(point);
}

void TToolboxPalette::Choose(int32_t id) {
  // The toggle is a mode switch and not a tool, so it is dealt with before the tool lookup.
  if (id == kEraseRestoreButton) {
    TToolbox::ToggleMode(false);
    return;
  }
  // A tool that is not built yet chooses nothing.
  if (FTool* tool = FindTool(id)) FTool::Select(tool);
}

LRESULT TToolboxPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the mouse cases use the point. The macros keep the sign, which matters while the mouse is
  // captured: 5 pixels left of the client area reads as -5, not 65531.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can come as a double click; taken as a press, it gives each
    // of two quick clicks its effect.
    case WM_LBUTTONDBLCLK:
      OnLButtonDown(point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      return 0;
    case WM_GETMINMAXINFO: {
      // The system's smallest captioned window is wider than the toolbox.
      LRESULT r = FPreferencePaletteWindow::HandleMessage(message, wParam, lParam);
      RECT frame{0, 0, kToolboxClientWidth, kToolboxClientHeight};
      // Grows the client rectangle outwards, so left and top may turn negative and the size is a
      // difference: borders of 3 give left -3 and a width 6 larger than the client's. The result
      // replaces the minimum left by the base class.
      AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                         DWORD(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return r;
    }
    case WM_CAPTURECHANGED:
      // The mouse was taken from a press: it ends without a choice.
      if (fPressed && reinterpret_cast<HWND>(lParam) != Handle()) {
        if (CToolBtn* b = Button(fPressed)) b->SetBit(kButtonPressed, false);
        InvalidateButton(fPressed);
        // Cleared last, because the lines above need the id.
        fPressed = 0;
      }
      return 0;
    default:
      return FPreferencePaletteWindow::HandleMessage(message, wParam, lParam);
  }
}
