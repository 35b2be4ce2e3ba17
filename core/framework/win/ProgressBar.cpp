// The progress bar: a control of our own class, painted by us over the main
// window's bottom bar, with the operation's text in inverted colours where
// the bar has passed. It exists only while an operation shows progress; the
// class goes with the window, since a module's classes outlive its unloading.
#include "core/framework/Application.h"
#include "core/framework/Messages.h"
#include "core/framework/Progress.h"
#include "core/framework/win/ProgressBar.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

constexpr int kBottomBarId = 127;
constexpr int32_t kRangeLow = 0, kRangeHigh = 100;
const wchar_t kClassName[] = L"TessaryProgressBar";

// The module's single bar.
struct TProgressBar {
  HWND window = nullptr;
  int32_t kind = 0;
  int32_t position = kRangeLow;
} gBar;

// Finds the module holding this code by the function's own address, so the class is registered to
// the plug-in and not to the host program. The reference count stays unchanged, so no FreeLibrary
// is owed.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Draws the whole text at the same place, but clipped to one part. Both sides of the split are
// drawn this way in different colours, so a letter lying across the split changes colour in its
// middle.
void DrawTextPart(HDC dc, const RECT& part, int x, int y, const std::string& text, int fillColour,
                  int textColour) {
  if (part.right <= part.left) return;
  FillRect(dc, &part, GetSysColorBrush(fillColour));
  SetTextColor(dc, GetSysColor(textColour));
  ExtTextOutA(dc, x, y, ETO_CLIPPED, &part, text.data(), UINT(text.size()), nullptr);
}

// Exceptions must not pass into the system's message dispatch, so whatever is thrown ends here and
// the message gives 0.
LRESULT CALLBACK ProgressBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
      case WM_PAINT: {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(window, &paint)) {
          // The paint must end whatever happens, or the window asks again forever.
          try {
            PaintProgressBar(dc, window);
          } catch (...) {
          }
          EndPaint(window, &paint);
        }
        return 0;
      }
      case WM_PRINTCLIENT:
        PaintProgressBar(reinterpret_cast<HDC>(wParam), window);
        return 0;
      case WM_NCDESTROY:
        // A child window dies with its parent. Clearing the handle here makes the next UpdateBar
        // create a new bar instead of using a dead one.
        if (gBar.window == window) gBar.window = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

bool RegisterBarClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ProgressBarProc;
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.lpszClassName = kClassName;
  // A registration still in place counts as success, so a bar can be made again before DestroyBar
  // has removed the class.
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND MainWindow() {
  HWND main = TheApplication ? static_cast<HWND>(TheApplication->MainWindow()) : nullptr;
  return main && IsWindow(main) ? main : nullptr;
}

class TWindowsProgressPlatform final : public IProgressPlatform {
 public:
  uint32_t Milliseconds() override {
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps after about 49.7 days; an unsigned difference stays right
    // across the wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  bool EscapePending() override {
    MSG msg;
    // Looks at the first waiting key press only and leaves it in the queue for the normal message
    // handling.
    return PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_ESCAPE;
  }
  void UpdateBar(const TProgress& record) override {
    // The bar is created on first need; without a main window the update is dropped.
    if (!gBar.window && !CreateProgressControl()) return;
    gBar.kind = record.kind;
    if (const std::optional<int32_t> share = ProgressPosition(record)) {
      // The control keeps its position inside its range.
      const int32_t position = *share;
      // For example, 130 becomes 100 and -5 becomes 0. When there is no share, the earlier
      // position is kept and the bar repainted with it.
      gBar.position = position < kRangeLow ? kRangeLow : position > kRangeHigh ? kRangeHigh : position;
      InvalidateRect(gBar.window, nullptr, FALSE);
    } else {
      InvalidateRect(gBar.window, nullptr, TRUE);
    }
    // Paints at once, since a busy operation may not return to the message loop, where the pending
    // paint would wait.
    UpdateWindow(gBar.window);
  }
  void DestroyBar() override {
    if (gBar.window) DestroyWindow(gBar.window);
    gBar.window = nullptr;
    // A class can be unregistered only when none of its windows is left, so the window goes first.
    UnregisterClassW(kClassName, ThisModule());
  }
};

}  // namespace

IProgressPlatform& SystemProgressPlatform() {
  static TWindowsProgressPlatform platform;
  return platform;
}

bool CreateProgressControl() {
  HWND main = MainWindow();
  if (!main) return false;
  RECT client;
  GetClientRect(main, &client);
  const VRect clientRect{client.top, client.left, client.bottom, client.right};
  VRect place;
  if (HWND bottomBar = GetDlgItem(main, kBottomBarId)) {
    RECT r;
    GetWindowRect(bottomBar, &r);
    // Converts from screen to client coordinates, which a child window is placed in; the rectangle
    // counts as two points.
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    const VRect bar{r.top, r.left, r.bottom, r.right};
    place = ProgressBarRect(&bar, clientRect, 0);
  } else {
    place = ProgressBarRect(nullptr, clientRect, GetSystemMetrics(SM_CYHSCROLL));
  }
  if (!RegisterBarClass()) return false;
  gBar.position = kRangeLow;
  gBar.window = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left,
                                place.top, place.right - place.left, place.bottom - place.top, main,
                                nullptr, ThisModule(), nullptr);
  if (!gBar.window) return false;
  // Above the bottom bar it covers.
  SetWindowPos(gBar.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void* ProgressControlWindow() { return gBar.window; }
int32_t ProgressControlPosition() { return gBar.position; }

void PaintProgressBar(HDC dc, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const std::string text = LoadResString(1210, gBar.kind);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = GetTextColor(dc);

  SIZE extent{0, 0};
  GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
  const int y = (client.bottom - client.top - extent.cy) / 2;
  // With TA_CENTER this is the middle of the text, not its left edge. Vertically, a bar 20 high
  // with text 14 high starts the text at 3.
  const int x = (client.left + client.right) / 2;
  const int split = ProgressSplit(client.left, client.right - client.left, gBar.position, kRangeLow, kRangeHigh);
  DrawTextPart(dc, RECT{client.left, client.top, split, client.bottom}, x, y, text, COLOR_HIGHLIGHT,
               COLOR_HIGHLIGHTTEXT);
  DrawTextPart(dc, RECT{split, client.top, client.right, client.bottom}, x, y, text, COLOR_BTNFACE,
               COLOR_BTNTEXT);

  // The context may belong to the caller, as with WM_PRINTCLIENT, so its settings are put back.
  // The font must be out of the context before it is deleted.
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SetTextAlign(dc, oldAlign);
  if (oldFont) SelectObject(dc, oldFont);
  if (font) DeleteObject(font);
}
