/*
 * Stands between one child window and one FView: window messages come in through HandleMessage and
 * become calls on the view, and the view's requests to scroll, invalidate or draw an outline go
 * out to the system. Mouse messages pass their client point on without the scroll origin, while
 * Paint and SendMouseToViewUnderCursor add the origin and so work in view coordinates. A paint
 * runs from the system's update region through XRegion to the view's Draw, inside a drawing that
 * TPaintDrawing ends. Points are built vertical first, horizontal second.
 */
#include "core/framework/win/ViewWindow.h"

#include "base/Exceptions.h"
#include "core/framework/win/LiveResources.h"

#include <vector>

namespace {
constexpr wchar_t kViewClass[] = L"TessaryView";

// The signed 16-bit casts matter while the mouse is captured, when the pointer can be left of or
// above the client area: lParam 0x0014FFFB gives v 20 and h -5, not 65531.
VShortPoint ClientPointOf(LPARAM lParam) {
  return VShortPoint{int16_t(HIWORD(lParam)), int16_t(LOWORD(lParam))};
}

// Owns one system region.
class TSystemRegion {
 public:
  // GetUpdateRgn fills an existing region, so an empty one is made first. The count rises only
  // after the check, because a constructor that throws gets no destructor call to lower it again.
  TSystemRegion() : fRegion(CreateRectRgn(0, 0, 0, 0)) {
    if (!fRegion) throw XGeometryError(0);
    TLiveResources::Taken(ELiveResource::kGdiObjects);
  }
  ~TSystemRegion() {
    DeleteObject(fRegion);
    TLiveResources::Given(ELiveResource::kGdiObjects);
  }
  TSystemRegion(const TSystemRegion&) = delete;
  TSystemRegion& operator=(const TSystemRegion&) = delete;
  HRGN Get() const { return fRegion; }

 private:
  HRGN fRegion;
};

// Closes the paint's drawing also when Draw throws.
class TPaintDrawing {
 public:
  explicit TPaintDrawing(const IDrawingView& view) {
    // With a drawing already open on this window, opened stays false and BeginDrawing is skipped,
    // so the paint draws into the outer one. EndDrawing gets the same context in both cases.
    fContext.opened = !DrawingOpenOn(view.DrawingWindow());
    fContext.inPaint = true;
    if (fContext.opened) BeginDrawing(view, fContext);
  }
  ~TPaintDrawing() { EndDrawing(fContext); }
  TPaintDrawing(const TPaintDrawing&) = delete;
  TPaintDrawing& operator=(const TPaintDrawing&) = delete;

 private:
  FDrawContext fContext;
};
}  // namespace

ModifierWord MouseMessageModifiers(WPARAM keyFlags, bool rightButton) {
  ModifierWord m = ModifierWord(keyFlags & 0xFFFF);
  // Bit 32 is Alt here, not the first extra button of the key flags.
  m = GetAsyncKeyState(VK_MENU) < 0 ? m | kAltBit : m & ~kAltBit;
  m = (GetKeyState(VK_CAPITAL) & 1) ? m | kCapsLockBit : m & ~kCapsLockBit;
  // The key flags of a right-button release no longer contain that button, so it is added here for
  // press and release alike.
  if (rightButton) m |= kRightButtonBit;
  return m;
}

void SetScrollBarControl(HWND bar, const TScrollBarState& s) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = s.minimum;
  info.nMax = s.maximum;
  // A negative page would turn into a huge unsigned number: -1 would become 4294967295.
  info.nPage = UINT(s.page < 0 ? 0 : s.page);
  info.nPos = s.position;
  SetScrollInfo(bar, SB_CTL, &info, TRUE);
}

XRegion RegionFromSystem(HRGN region) {
  XRegion out;
  // The first call, without a buffer, only asks for the size in bytes; the second fills the
  // buffer. An empty region still has a header, with nCount 0, and gives an empty result.
  DWORD size = GetRegionData(region, 0, nullptr);
  if (size == 0) throw XGeometryError(int32_t(GetLastError()));
  std::vector<unsigned char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (GetRegionData(region, size, data) == 0) throw XGeometryError(int32_t(GetLastError()));
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    out.Include(VRect{rects[i].top, rects[i].left, rects[i].bottom, rects[i].right});
  return out;
}

TViewWindow::TViewWindow(FView& view) : fView(view) { fView.window = this; }

// The link is cleared only while it is still ours, since a later window may have taken the view
// over. The view must outlive this object, which holds it by reference.
TViewWindow::~TViewWindow() {
  if (fView.window == this) fView.window = nullptr;
}

bool TViewWindow::Create(HWND parent) {
  if (!parent || !IsWindow(parent)) return false;
  if (!RegisterWindowClass(kViewClass, 0, nullptr, nullptr, nullptr)) return false;
  RECT client{};
  GetClientRect(parent, &client);
  if (!CreateBound(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewChildId))))
    return false;
  if (fView.document) fView.SetDocument(fView.document);
  return true;
}

LRESULT TViewWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
      try {
        return HandleMouseMessage(message, wParam, lParam);
      } catch (...) {
        // The report's box would take the capture from a press still in
        // progress: the press ends first, once, as cancelled.
        try {
          fView.EndPressCancelled();
        } catch (...) {
        }
        // Rethrows the first exception, not one from EndPressCancelled; GuardedWindowProc reports
        // it.
        throw;
      }
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. It is null after a plain ReleaseCapture, so
      // our own release calls EndPressCancelled too.
      if (reinterpret_cast<HWND>(lParam) != Handle()) fView.EndPressCancelled();
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 0;  // the view paints every pixel itself
    case WM_MOUSELEAVE:
      fView.PointerLeft();
      return 0;
    case WM_SETCURSOR:
      // Only the client area of this very window counts; anything else gets the default cursor
      // handling. TRUE tells the system that the cursor is settled.
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == Handle()) {
        fView.CursorRequested();
        return TRUE;
      }
      break;
    case kActivationMessage:
      fView.ActivationChanged(wParam != 0);
      return 0;
    case WM_HSCROLL:
      if (lParam) hScrollBar = reinterpret_cast<HWND>(lParam);
      fView.OnHScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_VSCROLL:
      fView.OnVScroll(LOWORD(wParam), HIWORD(wParam));
      return 0;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

LRESULT TViewWindow::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      fView.ButtonPressed(ClientPointOf(lParam),
                          MouseMessageModifiers(wParam, message == WM_RBUTTONDOWN));
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      fView.ButtonReleased(ClientPointOf(lParam),
                           MouseMessageModifiers(wParam, message == WM_RBUTTONUP));
      break;
    default:
      fView.PointerMoved(ClientPointOf(lParam), MouseMessageModifiers(wParam, false));
      break;
  }
  return 0;
}

void TViewWindow::Paint() {
  TSystemRegion update;
  // Read before the drawing opens, because a BeginPaint would leave the update region empty.
  GetUpdateRgn(Handle(), update.Get(), FALSE);
  VShortPoint o = fView.origin;
  // From client to view coordinates: with origin h 30, v 100, a rectangle at left 10, top 20 moves
  // to left 40, top 120.
  if (OffsetRgn(update.Get(), o.h, o.v) == ERROR) throw XGeometryError(int32_t(GetLastError()));
  XRegion region = RegionFromSystem(update.Get());
  TPaintDrawing drawing(*this);
  fView.Draw(region);
}

bool TViewWindow::WindowExists() const { return Handle() && IsWindow(Handle()); }

void TViewWindow::InvalidateClient(const VRect& c) {
  RECT r{c.left, c.top, c.right, c.bottom};
  InvalidateRect(Handle(), &r, FALSE);
}

void TViewWindow::InvalidateWhole(bool erase) { InvalidateRect(Handle(), nullptr, erase); }

void TViewWindow::UpdateNow() {
  if (WindowExists()) UpdateWindow(Handle());
}

void TViewWindow::ScrollContents(int32_t dh, int32_t dv) {
  // Moves the pixels and only marks the uncovered strip invalid; it is drawn at the next paint or
  // UpdateNow.
  ScrollWindowEx(Handle(), dh, dv, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
}

bool TViewWindow::HasScrollBar(TScrollAxis axis) const {
  return (axis == kHorizontalAxis ? hScrollBar : vScrollBar) != nullptr;
}

void TViewWindow::SetScrollBar(TScrollAxis axis, const TScrollBarState& state) {
  HWND bar = axis == kHorizontalAxis ? hScrollBar : vScrollBar;
  if (bar) SetScrollBarControl(bar, state);
}

VShortPoint TViewWindow::CursorClientPoint() const {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(Handle(), &p);
  return VShortPoint{int16_t(p.y), int16_t(p.x)};
}

void TViewWindow::Beep() { MessageBeep(MB_ICONEXCLAMATION); }

void TViewWindow::XorHollowRect(const VShortRect& rect) {
  if (!WindowExists()) return;
  TDrawingScope drawing(*this);
  TXorPenScope pen;
  DrawHollowRect(rect);
}

void TViewWindow::XorHollowEllipse(const VShortRect& rect) {
  if (!WindowExists()) return;
  TDrawingScope drawing(*this);
  TXorPenScope pen;
  DrawHollowEllipse(rect);
}

VShortPoint TViewWindow::ClientOriginOnScreen() const {
  POINT p{0, 0};
  if (WindowExists()) ClientToScreen(Handle(), &p);
  return VShortPoint{int16_t(p.y), int16_t(p.x)};
}

namespace {
TViewWindow* ViewWindowOf(HWND window) {
  return dynamic_cast<TViewWindow*>(TWindowObject::FromHandle(window));
}
}  // namespace

void SendMouseToViewUnderCursor(POINT screen) {
  // A capture holder that is no framework view ends the call; the window under the pointer is then
  // not tried.
  HWND target = GetCapture();
  const bool captured = target != nullptr;
  if (!target) target = WindowFromPoint(screen);
  TViewWindow* window = target ? ViewWindowOf(target) : nullptr;
  if (!window) return;
  POINT client = screen;
  ScreenToClient(target, &client);
  FView& view = window->View();
  // AfterMouseMove gets a view point, so the origin is added: client x 15, y 40 with origin h 100,
  // v 200 gives v 240, h 115.
  const VShortPoint point{int16_t(client.y + view.origin.v), int16_t(client.x + view.origin.h)};
  ModifierWord modifiers = 0;
  GetModifierKeys(modifiers);
  // Under the pointer the cue may now show, before any move reached the view.
  if (!captured) view.AskForLeave();
  view.AfterMouseMove(point, modifiers);
}

bool IsViewUnderPoint(POINT screen) {
  HWND w = WindowFromPoint(screen);
  return w && ViewWindowOf(w) != nullptr;
}
