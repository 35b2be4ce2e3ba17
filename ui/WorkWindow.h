// The main window of an interactive run: the work view with its scroll bars,
// the bottom and right bars and a size grip, the menu bar and accelerators of
// the whole program, the tablet context whose packets go to the current
// tool, and the fit of the window to the image. Its maximized state is a
// preference record.
#pragma once

#include "core/framework/Application.h"
#include "core/framework/Preferences.h"
#include "core/framework/WorkWindowRules.h"
#include "core/framework/win/FrameWindow.h"
#include "ui/ButtonBar.h"
#include "ui/ParameterControls.h"
#include "ui/WorkView.h"

#include <windows.h>

#include <memory>

// Child ids.
enum : int {
  kHScrollBarId = 125,
  kVScrollBarId = 126,
  kBottomBarId = 127,
  kRightBarId = 128,
  kSizeGripId = 132,
};
// The timer that keeps the arrow cursor while a menu is open.
constexpr UINT_PTR kMenuCursorTimer = 524;

class TWorkWindow : public FWindow, public FPreference, public IWorkViewFocus {
 public:
  TWorkWindow();
  ~TWorkWindow() override;

  // Alt alone: the work view gets the keyboard focus when it has not.
  void FocusWorkView() override;

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Zoom and, unless maximized, size to show the whole document in the fit
  // area less the palettes at its edges; snapped down to a zoom step when
  // asked (the run's start), the exact quotient otherwise (Fit on Screen).
  void FitToImage(bool snap);

  // 1900, length 1: maximized or restored. Nothing else is ours.
  void ReadRecord(uint32_t key, uint32_t length, const uint8_t* payload, bool workspace) override;
  void WriteRecords() override;

  TWorkView& View() { return fView; }
  CBottomBar& BottomBar() { return fBottomBar; }
  CRightBar& RightBar() { return fRightBar; }
  bool IsMaximized() const { return Handle() && IsZoomed(Handle()); }

 private:
  LRESULT OnCreate(LPARAM lParam);
  void OnSize(UINT type, int32_t cx, int32_t cy);
  void RekeyAccelerators();
  void SpliceViewMenu();
  void PlaceFirst();
  void OpenTablet();

  TWorkView fView;
  CBottomBar fBottomBar;
  CRightBar fRightBar;
  HWND fHScroll = nullptr;
  HWND fVScroll = nullptr;
  CSizeGrip fSizeGrip;
  HACCEL fOwnAccelerators = nullptr;
};

// Makes the work window the application's main window when there is none
// yet; deletes it again when it cannot be made. The run's work window.
TWorkWindow* CreateWorkWindow();
// The application's main window when it is the work window, else none.
TWorkWindow* GetWorkWindow();
// Where a window of the run may go: the work view's screen rectangle while
// the work window is maximized, else the work area of its monitor.
VShortRect GetFitArea(TWorkWindow& window);
// The area less the palettes shown at its left or right edge.
VShortRect ExcludeEdgePalettes(const VShortRect& area);
// Loads a menu of the module's resources; none when it is missing.
HMENU LoadMenuInto(int32_t id);
