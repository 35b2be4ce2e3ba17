/*
 * Puts the guarded window procedure in front of a system control and passes messages on to the
 * control's own procedure, kept in fSystemProc. CreateControl makes a window of a copied class and
 * remembers the procedure of the original; AttachItem binds an item a dialog already has and
 * remembers the procedure found there, unless it is the guarded one. ControlHandling falls back to
 * DefaultHandling when there is no such procedure or no window.
 */
#include "core/framework/win/ControlWindow.h"

#include "base/RunTime.h"
#include "core/host/PlugIn.h"

#include <string>

namespace {

HINSTANCE Instance() { return static_cast<HINSTANCE>(ModuleHandle); }

// Registers "Tessary" + the class name as a copy of the system class, once
// a run of the run time; the system class's procedure, or null.
WNDPROC RegisterCopy(const wchar_t* systemClass, std::wstring& ourName) {
  ourName = std::wstring(L"Tessary") + systemClass;
  WNDCLASSEXW system{};
  system.cbSize = sizeof system;
  if (!GetClassInfoExW(nullptr, systemClass, &system)) return nullptr;
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(Instance(), ourName.c_str(), &existing)) {
    // A copy already registered with this very procedure is reused. One that names another
    // procedure is removed and registered afresh, since its windows would not run the guarded one.
    if (existing.lpfnWndProc == &GuardedWindowProc) return system.lpfnWndProc;
    UnregisterClassW(ourName.c_str(), Instance());
  }
  WNDCLASSEXW copy = system;
  copy.cbSize = sizeof copy;
  // Global system classes would make the copy global too.
  copy.style &= ~UINT(CS_GLOBALCLASS);
  copy.lpfnWndProc = &GuardedWindowProc;
  copy.hInstance = Instance();
  copy.lpszClassName = ourName.c_str();
  if (!RegisterClassExW(&copy)) return nullptr;
  if (TRunTime::Started()) {
    // The stop action needs its own copy of the name: ourName belongs to the caller and is gone by
    // then.
    std::wstring kept = ourName;
    TRunTime::AtStop([kept] { UnregisterClassW(kept.c_str(), Instance()); });
  }
  return system.lpfnWndProc;
}

}  // namespace

TControlWindow::~TControlWindow() {
  if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
}

bool TControlWindow::CreateControl(const wchar_t* systemClass, const wchar_t* title, DWORD style,
                                   const RECT& rect, HWND parent, int32_t id, DWORD exStyle) {
  std::wstring ourName;
  WNDPROC proc = RegisterCopy(systemClass, ourName);
  if (!proc) return false;
  // Set before the window is made, because WM_NCCREATE and WM_CREATE arrive during creation and
  // must already reach the system's procedure.
  fSystemProc = proc;
  // Edges become a size: left 10 and right 110 give a width of 100. For a child window the menu
  // argument carries the control's id.
  return CreateBound(exStyle, ourName.c_str(), title ? title : L"", style, rect.left, rect.top,
                     rect.right - rect.left, rect.bottom - rect.top, parent,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

bool TControlWindow::AttachItem(HWND dialog, int32_t id) {
  HWND item = dialog ? GetDlgItem(dialog, id) : nullptr;
  if (!item) return false;
  // Read before Attach, so that it is the procedure the item had before the binding.
  const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item, GWLP_WNDPROC));
  if (!Attach(item)) return false;
  // A control of our own class copy already runs the guarded procedure.
  if (own != &GuardedWindowProc) fSystemProc = own;
  return true;
}

LRESULT TControlWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlHandling(message, wParam, lParam);
}

LRESULT TControlWindow::ControlHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!fSystemProc || !Handle()) return DefaultHandling(message, wParam, lParam);
  return CallWindowProcW(fSystemProc, Handle(), message, wParam, lParam);
}
