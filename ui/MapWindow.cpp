/*
 * Makes navigator windows, keeps them in one list and takes them down again. An object joins the
 * list when constructed and leaves it when deleted; after a successful creation the end of the
 * window deletes the object, so a navigator is closed by destroying its window. Opening one sets
 * the mode and title, fits the image and shows the window last. Hiding by Tab marks each window it
 * hides, so that a later show brings back just those.
 */
#include "ui/MapWindow.h"

#include "base/RunTime.h"
#include "core/framework/Application.h"
#include "core/framework/Document.h"
#include "core/framework/win/FrameWindow.h"
#include "core/framework/win/WindowObject.h"

#include <algorithm>

namespace {

constexpr wchar_t kMapClass[] = L"TessaryNavigator";
constexpr int16_t kStartSide = 200;
constexpr int kMinimumSide = 100;
constexpr DWORD kMapStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
constexpr DWORD kMapExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// Bare pointers: destroying a window can change this list, so a loop whose calls might do that
// works on a copy or reads the list afresh.
std::vector<TMapWindow*> gMapWindows;

}  // namespace

TMapWindow::TMapWindow() { gMapWindows.push_back(this); }

TMapWindow::~TMapWindow() {
  gMapWindows.erase(std::remove(gMapWindows.begin(), gMapWindows.end(), this), gMapWindows.end());
}

bool TMapWindow::CreateWindowAndView() {
  id = kMapWindowId;
  if (!RegisterWindowClass(kMapClass, CS_DBLCLKS, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),
                           nullptr, nullptr))
    return false;
  HWND owner = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  const std::wstring title = ResourceTitle(kMapWindowId);
  // WM_CREATE runs inside this call, while fCreated is still false. If the creation fails,
  // WindowGone therefore does not delete the object under its creator. The size of 0 is replaced
  // in WM_CREATE.
  fCreated = CreateBound(kMapExStyle, kMapClass, title.c_str(), kMapStyle, 0, 0, 0, 0, owner, nullptr);
  if (fCreated) SetRunWindowId(Handle(), kMapWindowId);
  return fCreated;
}

void TMapWindow::ShowWholeImage() {
  fView.ShowWholeDocument();
  const VPoint size = fView.viewSize;
  // The client takes the size the view has after the fit; an empty view leaves it unchanged.
  if (size.v > 0 && size.h > 0) SetClientSize(VShortPoint{int16_t(size.v), int16_t(size.h)});
  KeepWindowOnScreen(Handle());
}

LRESULT TMapWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = DefaultHandling(message, wParam, lParam);
      if (r == -1 || !fView.Create(Handle())) return -1;
      // The view has to exist by now, because WM_SIZE does nothing without one.
      SetClientSize(VShortPoint{kStartSide, kStartSide});
      return r;
    }
    case WM_SIZE: {
      // The view fills the client area; its zoom stays, and its visible part
      // takes the new size from where it starts.
      HWND view = fView.Window().Handle();
      if (!view) return 0;
      const int32_t width = LOWORD(lParam), height = HIWORD(lParam);
      SetWindowPos(view, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      const VRect& v = fView.visible;
      // With the visible part starting at top 40, left 10 and a client 300 wide and 200 high, the
      // rectangle asked for is top 40, left 10, bottom 240, right 310.
      fView.ScrollToRect(VRect{v.top, v.left, v.top + height, v.left + width}, false);
      fView.Window().InvalidateWhole(false);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      RECT frame{0, 0, kMinimumSide, kMinimumSide};
      // The minimum side counts for the client area, while Windows wants the outer size, so
      // caption and borders are added. The styles must match those used in the creation.
      AdjustWindowRectEx(&frame, kMapStyle, FALSE, kMapExStyle);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = frame.right - frame.left;
      info->ptMinTrackSize.y = frame.bottom - frame.top;
      return 0;
    }
    case WM_CLOSE:
      // A navigator closes for good; the work window takes the activation.
      if (HWND owner = Owner()) SetActiveWindow(owner);
      // This leads to WindowGone, which deletes the object: no member may be used afterwards.
      DestroyWindow(Handle());
      return 0;
    default:
      break;
  }
  return FPaletteWindow::HandleMessage(message, wParam, lParam);
}

void TMapWindow::WindowGone() {
  // A window that failed during its creation leaves its object to the creator.
  if (fCreated) delete this;
}

TMapWindow* CreateMapWindow() {
  auto* window = new TMapWindow();
  if (window->CreateWindowAndView()) return window;
  // The object still belongs to this function, as fCreated stayed false.
  delete window;
  return nullptr;
}

const std::vector<TMapWindow*>& MapWindowList() { return gMapWindows; }

void DestroyMapWindows() {
  // Works from the newest back and ends when the list is empty. After DestroyWindow the pointer
  // may be stale, so it is only compared with the list's last entry; a match means the object is
  // still there and has to be deleted here.
  while (!gMapWindows.empty()) {
    TMapWindow* last = gMapWindows.back();
    if (last->Handle()) DestroyWindow(last->Handle());
    // A window already gone (or never made) leaves its object to us.
    if (!gMapWindows.empty() && gMapWindows.back() == last) delete last;
  }
}

bool MapWindowExists(const std::string& title) {
  for (TMapWindow* w : gMapWindows)
    if (GetWindowTextString(w->Handle()) == title) return true;
  return false;
}

bool AnyMapWindowHiddenByTab() {
  for (TMapWindow* w : gMapWindows)
    if (w->hiddenByTab) return true;
  return false;
}

void ShowMapWindows(bool show) {
  // A copy: showing or hiding changes no list, but a window's handler might.
  const std::vector<TMapWindow*> windows = gMapWindows;
  for (TMapWindow* w : windows) {
    if (show) {
      // A navigator that is hidden for another reason stays hidden.
      if (!w->hiddenByTab) continue;
      w->ShowPalette(true);
      w->hiddenByTab = false;
    } else if (w->shown) {
      w->ShowPalette(false);
      w->hiddenByTab = true;
    }
  }
}

void OpenMapWindow(int32_t viewMode, const std::string& title) {
  if (MapWindowExists(title)) return;
  TMapWindow* window = CreateMapWindow();
  if (!window) return;
  // The mode, title and size are settled while the window is still hidden, so it appears complete.
  window->View().parameters.viewMode.SetValue(viewMode);
  SetWindowTextString(window->Handle(), title);
  window->ShowWholeImage();
  window->Show();
}

void ConstructMapWindowList() {
  DestroyMapWindows();
  // The handler swallows exceptions, so none leaves it during the stop.
  TRunTime::AtStop([] {
    try {
      DestroyMapWindows();
    } catch (...) {
    }
  });
}
