// The navigator windows: small floating windows that each show the whole
// document in one view mode with the frame of the work view's visible part.
// Each window deletes its object when its window is gone; the open ones are
// listed in the order they were made.
#pragma once

#include "core/framework/win/PaletteWindow.h"
#include "ui/MapView.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMapWindowId = 1919;
// The first navigator title; one per view mode.
constexpr int32_t kNavigatorTitleBase = 12401;

class TMapWindow final : public FPaletteWindow {
 public:
  // Joins the navigator list.
  TMapWindow();
  // Leaves it.
  ~TMapWindow() override;

  // The window, hidden, owned by the main window, with its map view; false
  // when either cannot be made.
  bool CreateWindowAndView();
  // The map view at the largest zoom step that shows the whole document in
  // the current client area, the client sized to it, kept on screen.
  void ShowWholeImage();

  TMapView& View() { return fView; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The object goes with its window.
  void WindowGone() override;

 private:
  TMapView fView;
  bool fCreated = false;
};

// A new navigator, hidden; none (nothing left behind) when its window cannot
// be made.
TMapWindow* CreateMapWindow();
// The open navigators in the order they were made.
const std::vector<TMapWindow*>& MapWindowList();
// Destroys every navigator (each leaves the list as its object goes).
void DestroyMapWindows();
// An open navigator's window text is exactly the title.
bool MapWindowExists(const std::string& title);
bool AnyMapWindowHiddenByTab();
// Tab: shows the navigators Tab hid, or hides the shown ones and marks them.
void ShowMapWindows(bool show);
// Opens the navigator of a view mode with its title, unless one with the
// title is open: shown with the whole image.
void OpenMapWindow(int32_t viewMode, const std::string& title);


// The start-up row of the navigator list: empty at every start; any
// navigator still open when the run time stops is destroyed then.
void ConstructMapWindowList();
