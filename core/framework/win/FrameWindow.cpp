/*
 * Creates and places top-level windows and routes their messages. Commands go to the application
 * first, then to the CommandNotTaken hook; a menu about to open is refreshed item by item from the
 * application's answers. Activation messages switch the tablet context, keep the caption active
 * while an owned window has the focus, and are passed on to the children. The free functions at
 * the end work out monitor areas and bring windows back on screen.
 */
#include "core/framework/win/FrameWindow.h"

#include "core/framework/Application.h"
#include "core/framework/Messages.h"
#include "core/framework/WindowPlacement.h"
#include "core/framework/win/ViewWindow.h"
#include "core/framework/win/Wintab.h"
#include "core/host/PlugIn.h"

#include <vector>

namespace {
constexpr wchar_t kMainClass[] = L"TessaryMainWindow";
HINSTANCE Module() { return static_cast<HINSTANCE>(ModuleHandle); }

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The length is passed explicitly, so the count has no terminator and the string gets exactly n
  // characters.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text) {
  // With length -1 the count includes the terminator: "Open" gives 5 and is cut back to 4 below. A
  // count of 1 is empty text and 0 a failure; both give an empty string.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(size_t(n - 1));
  return out;
}

// VRect runs top, left, bottom, right, while RECT starts with left; copying the fields in order
// would swap the axes.
VRect FromRECT(const RECT& r) { return VRect{r.top, r.left, r.bottom, r.right}; }
}  // namespace

HMENU LoadModuleMenu(int32_t id) { return LoadMenuW(Module(), MAKEINTRESOURCEW(id)); }
HACCEL LoadModuleAccelerators(int32_t id) {
  return LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(id));
}
std::wstring ResourceTitle(int32_t id) { return Widen(LoadResString(id, 0)); }

FWindow::~FWindow() {
  if (tablet) {
    WTClose(tablet);
    tablet = nullptr;
  }
  // Kept for the comparison below, since the window is destroyed in between.
  HWND h = Handle();
  DestroyBound();
  // A menu still attached to the window is destroyed along with it; IsMenu keeps that handle from
  // being destroyed twice.
  if (menu && IsMenu(menu)) DestroyMenu(menu);
  menu = nullptr;
  if (h && TheApplication && TheApplication->MainWindow() == h) PostQuitMessage(0);
}

bool FWindow::Create() {
  id = kMainWindowId;
  HICON icon = LoadIconW(Module(), MAKEINTRESOURCEW(kMainWindowId));
  // Registered before the menu is loaded, so a failure here has nothing to clean up.
  if (!RegisterWindowClass(kMainClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                           LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)), nullptr, icon))
    return false;
  menu = LoadModuleMenu(kMainWindowId);
  accelerators = LoadModuleAccelerators(kMainWindowId);
  const std::wstring title = ResourceTitle(kMainWindowId);
  if (!CreateBound(WS_EX_CLIENTEDGE, kMainClass, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                   nullptr, menu)) {
    // No window took the menu over, so it has to be destroyed here.
    if (menu) DestroyMenu(menu);
    menu = nullptr;
    accelerators = nullptr;  // tables from resources are freed with the module
    return false;
  }
  return true;
}

namespace {
// The window rectangle whose client area is the rectangle, from the styles.
RECT FrameFor(HWND w, RECT client) {
  const DWORD style = DWORD(GetWindowLongW(w, GWL_STYLE));
  const DWORD exStyle = DWORD(GetWindowLongW(w, GWL_EXSTYLE));
  // A child window has an id in place of a menu, so it is never asked for one.
  const BOOL hasMenu = !(style & WS_CHILD) && GetMenu(w) != nullptr;
  AdjustWindowRectEx(&client, style, hasMenu, exStyle);
  return client;
}
}  // namespace

void FWindow::MoveClientTo(VShortPoint p) {
  // An empty client rectangle is enough to find the frame's corner: with a border of 8 and a top
  // of 31, client point (100, 100) puts the frame at (92, 69).
  RECT frame = FrameFor(Handle(), RECT{p.h, p.v, p.h, p.v});
  SetWindowPos(Handle(), nullptr, frame.left, frame.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FWindow::SetClientSize(VShortPoint size) {
  // The h field is the width and v the height. The frame's left and top come out negative or zero,
  // so the differences below give the full outer size.
  RECT frame = FrameFor(Handle(), RECT{0, 0, size.h, size.v});
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FWindow::SetClientRect(const VShortRect& r) {
  RECT frame = FrameFor(Handle(), RECT{r.left, r.top, r.right, r.bottom});
  SetWindowPos(Handle(), nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

VRect FWindow::ClientScreenRect() const {
  RECT c{};
  GetClientRect(Handle(), &c);
  POINT tl{c.left, c.top}, br{c.right, c.bottom};
  ClientToScreen(Handle(), &tl);
  ClientToScreen(Handle(), &br);
  return VRect{tl.y, tl.x, br.y, br.x};
}

bool FWindow::PreTranslateMessage(MSG& m) {
  // Other messages skip the accelerator table. A match sends its command straight to this window,
  // so it arrives in HandleMessage like a menu choice.
  if (!accelerators || m.message < WM_KEYFIRST || m.message > 0x109) return false;
  return TranslateAcceleratorW(Handle(), accelerators, &m) != 0;
}

bool FWindow::IsOwnedByThis(HWND other) const {
  // Without the handle test, a window with no owner would count as owned by an object that has no
  // window: both sides would be null.
  return other && Handle() && GetWindow(other, GW_OWNER) == Handle();
}

void FWindow::SetTabletActive(bool active) {
  if (!tablet) return;
  if (active) {
    WTEnable(tablet, true);
    WTOverlap(tablet, true);
    WTSet(tablet, tabletContext);
  } else {
    WTEnable(tablet, false);
  }
}

LRESULT FWindow::DrawCaption(bool active, LPARAM lParam) {
  // The message's own flag is replaced, so the default handling paints the state decided by the
  // caller.
  return DefaultHandling(WM_NCACTIVATE, active ? TRUE : FALSE, lParam);
}

void FWindow::TellChildren(WPARAM state) {
  // Collected first: a child may go while it answers.
  std::vector<HWND> children;
  for (HWND c = GetWindow(Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  for (HWND c : children)
    if (IsWindow(c)) SendMessageW(c, kActivationMessage, state, 0);
}

LRESULT FWindow::CommandNotTaken(WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(WM_COMMAND, wParam, lParam);
}

void FWindow::UpdateMenuItems(HMENU popup) {
  if (!TheApplication) return;
  const char tilde = KeyCharacter(GetTildeKey(), 0);
  const int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    // One less than the buffer, which leaves room for the terminator.
    info.cch = 255;
    if (!GetMenuItemInfoW(popup, UINT(i), TRUE, &info)) continue;
    // Submenus and separators carry no command to ask about.
    if (info.hSubMenu || (info.fType & MFT_SEPARATOR)) continue;
    FMenuItemState state;
    state.text = Narrow(text);
    state.enabled = !(info.fState & (MFS_GRAYED | MFS_DISABLED));
    state.check = (info.fState & MFS_CHECKED) ? FMenuItemState::kCheckMark : FMenuItemState::kNoMark;
    // An item the application does not know keeps its text and state.
    if (!TheApplication->UpdateCommand(info.wID, state)) continue;
    const std::wstring newText = Widen(ReplaceShortcutTilde(state.text, tilde));
    MENUITEMINFOW put{};
    put.cbSize = sizeof put;
    put.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
    // Only the radio bit is recomputed; the item's other type bits are written back as read.
    put.fType = (info.fType & ~UINT(MFT_RADIOCHECK)) |
                (state.check == FMenuItemState::kRadioMark ? MFT_RADIOCHECK : 0);
    // Grey and check bits are cleared and set anew, while others, such as the default item's,
    // survive. A radio mark needs the checked state as well as its type bit, or no bullet shows.
    put.fState = (info.fState & ~UINT(MFS_GRAYED | MFS_DISABLED | MFS_CHECKED)) |
                 (state.enabled ? 0 : MFS_GRAYED) |
                 (state.check == FMenuItemState::kCheckMark ||
                          state.check == FMenuItemState::kRadioMark
                      ? MFS_CHECKED
                      : 0);
    // The structure wants a non-const pointer, but setting only reads it; newText lives until
    // after the call.
    put.dwTypeData = const_cast<wchar_t*>(newText.c_str());
    SetMenuItemInfoW(popup, UINT(i), TRUE, &put);
  }
}

LRESULT FWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // The low word is the command id; the high word only tells a menu choice from an
      // accelerator, and both are treated alike.
      const uint32_t command = LOWORD(wParam);
      if (TheApplication && TheApplication->DoCommand(command)) return 0;
      if (TheApplication && TheApplication->HandleApplicationCommand(command)) return 0;
      return CommandNotTaken(wParam, lParam);
    }
    case WM_INITMENUPOPUP:
      // The high word is nonzero for the window's system menu, whose items are left to the default
      // handling.
      if (!HIWORD(lParam)) {
        UpdateMenuItems(reinterpret_cast<HMENU>(wParam));
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Elsewhere, as on the borders, the default handling picks the sizing cursors.
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
        return 0;
      }
      break;
    case WM_NCACTIVATE: {
      SetTabletActive(wParam != 0);
      // When an owned palette becomes active this window is told to look inactive; the check keeps
      // its caption drawn as active.
      const HWND active = GetActiveWindow();
      return DrawCaption(active == Handle() || IsOwnedByThis(active), lParam);
    }
    case WM_ACTIVATEAPP:
      SetTabletActive(wParam != 0);
      break;
    case WM_ACTIVATE: {
      const WPARAM state = LOWORD(wParam);
      SetTabletActive(state == WA_ACTIVE || state == WA_CLICKACTIVE);
      // lParam is the window on the other side of the change. If this window owns it, activation
      // stays in the family and the children hear nothing. The notice is sent as a message, so it
      // passes through the window's own handling.
      if (!IsOwnedByThis(reinterpret_cast<HWND>(lParam)))
        SendMessageW(Handle(), kActivationMessage, state, 0);
      break;
    }
    case kActivationMessage:
      TellChildren(wParam);
      return 0;
    case WM_DISPLAYCHANGE:
      KeepWindowOnScreen(Handle());
      break;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

VShortRect GetMonitorWorkArea(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) {
    // Falls back to the primary monitor's work area when the monitor cannot be queried.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  }
  const VRect work = FromRECT(info.rcWork);
  RECT bar{};
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  // Without a taskbar window there is nothing to trim.
  if (!taskbar || !GetWindowRect(taskbar, &bar)) return CutToShortRect(work);
  return TrimWorkAreaByTaskbar(work, FromRECT(bar));
}

void KeepWindowOnScreen(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  // The normal position is used even when the window is minimised or maximised, so it is the
  // restored window that ends up on screen.
  const VShortRect normal = CutToShortRect(FromRECT(placement.rcNormalPosition));
  RECT cut{normal.left, normal.top, normal.right, normal.bottom};
  // Taking the nearest monitor gives an answer even for a window that lies outside all of them.
  const VShortRect work = GetMonitorWorkArea(MonitorFromRect(&cut, MONITOR_DEFAULTTONEAREST));
  const VShortPoint shift = KeepOnScreenShift(normal, work);
  if (shift.v == 0 && shift.h == 0) return;
  // Both edges move by the same amount, so the size stays: a shift of -200 takes left 1900 and
  // right 2200 to 1700 and 2000.
  OffsetRect(&placement.rcNormalPosition, shift.h, shift.v);
  // The placement's show state would show a hidden window again.
  if (!IsWindowVisible(window)) placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);
}

BOOL CALLBACK FindPrimaryMonitorProc(HMONITOR monitor, HDC, LPRECT, LPARAM cell) {
  // An exception must not pass through the system's enumeration, which calls this function.
  try {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY)) {
      *reinterpret_cast<HMONITOR*>(cell) = monitor;
      // FALSE ends the enumeration. If no primary monitor is found, the caller's cell keeps its
      // earlier value, so it should be initialised.
      return FALSE;
    }
  } catch (...) {
  }
  return TRUE;
}
