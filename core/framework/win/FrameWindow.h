// The framework's top-level windows: FWindow owns a menu and accelerators,
// offers every command to the application, asks it for each menu item's
// state before a menu opens, keeps itself on screen, follows activation
// with its tablet context and tells its children when its family gains or
// loses activation. Palettes (PaletteWindow.h) and the work window derive
// from it; nothing thrown by a handler leaves the guarded window procedure.
#pragma once

#include "core/framework/MenuItemState.h"
#include "core/framework/Tablet.h"
#include "core/framework/win/WindowObject.h"
#include "core/image/Geometry.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The main window's resource id: title string, menu, accelerators and icon.
constexpr int32_t kMainWindowId = 1900;

class FWindow : public TWindowObject {
 public:
  FWindow() = default;
  // Closes the tablet context, destroys the window, then the menu; when the
  // object is still the thread's main window a quit with 0 is posted. The
  // window's destruction has already cleared that pointer by then, so a main
  // window deleted at the end of a run posts nothing into the host's queue.
  ~FWindow() override;

  // The main window: id 1900 with its title, menu, accelerators and icon, an
  // overlapped window with a client edge and no parent, created with a zero
  // rectangle. False (and no menu left behind) when creation fails.
  bool Create();

  // Placement by the client area (screen coordinates); no z-order or
  // activation change.
  void MoveClientTo(VShortPoint screenPoint);
  void SetClientSize(VShortPoint heightWidth);
  void SetClientRect(const VShortRect& screenRect);
  // The client area in screen coordinates.
  VRect ClientScreenRect() const;

  // Keyboard messages through the accelerators, when there are any.
  bool PreTranslateMessage(MSG& message) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The application's state for each item of a popup that opens.
  void UpdateMenuItems(HMENU popup);

  int32_t id = 0;
  HMENU menu = nullptr;
  HACCEL accelerators = nullptr;
  TTabletContextRecord tabletRequest{};
  TTabletContextRecord tabletContext{};
  TabletContextHandle tablet = nullptr;

 protected:
  // A command that neither the application nor its own handlers took.
  virtual LRESULT CommandNotTaken(WPARAM wParam, LPARAM lParam);
  // Enables the tablet context on top of the others with the granted
  // settings, or disables it.
  void SetTabletActive(bool active);
  // The caption drawn active or not, whatever the message's flag says.
  LRESULT DrawCaption(bool active, LPARAM lParam);
  // Sends WM_USER+1 with the state to each direct child, in child order.
  void TellChildren(WPARAM state);

 private:
  bool IsOwnedByThis(HWND other) const;
};

// Moves the window (never resizes it) back into the work area of the monitor
// nearest its normal placement, when it lies outside it.
void KeepWindowOnScreen(HWND window);
// The monitor's work area minus the taskbar along a whole side, cut to 16 bits.
VShortRect GetMonitorWorkArea(HMONITOR monitor);
// Monitor enumeration callback: stores the primary monitor in the HMONITOR
// cell that the parameter points at and stops.
BOOL CALLBACK FindPrimaryMonitorProc(HMONITOR monitor, HDC, LPRECT, LPARAM cell);

// Menus and accelerator tables of the module's resources (none when missing).
HMENU LoadModuleMenu(int32_t id);
HACCEL LoadModuleAccelerators(int32_t id);
// A string row as a wide title.
std::wstring ResourceTitle(int32_t id);
