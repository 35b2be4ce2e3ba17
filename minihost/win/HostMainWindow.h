// The mini host's own main window, a top-level window of the host's thread as
// a host editor has one: under the first of the host window classes that the
// plug-in searches for, or (for the active-window fallback) under a class of
// no host. It counts every message it receives, so a test can tell which ones
// the plug-in let through while it held the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

namespace minihost {

class THostMainWindow {
 public:
  // Shown and active once made.
  explicit THostMainWindow(bool hostClass = true);
  ~THostMainWindow();
  THostMainWindow(const THostMainWindow&) = delete;
  THostMainWindow& operator=(const THostMainWindow&) = delete;

  HWND Handle() const { return fWindow; }
  // How often the message reached this window's own procedure.
  int32_t Count(UINT message) const;
  void ResetCounts() { fCounts.clear(); }
  // Sends the message to the window as the system or the host's own code
  // would (17: may the session end; 1547: the host's request to open a
  // document) and gives its answer.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND fWindow = nullptr;
  const char* fClass;
  std::map<UINT, int32_t> fCounts;
};

}  // namespace minihost
