// The web palette's browser behind the one call the palette makes of it. By
// default a plain child window that shows the address it was given last and
// keeps it; the system's browser control is not made here.
#pragma once

#include "core/framework/win/ControlWindow.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

class IWebBrowserView {
 public:
  virtual ~IWebBrowserView() = default;
  // Loads the page at the address.
  virtual void Navigate(const std::string& address) = 0;
};

class CPlainBrowserView final : public IWebBrowserView {
 public:
  // A visible child of the parent over the area, control id 0; false when
  // the window cannot be made.
  bool Create(HWND parent, const RECT& area);
  void Navigate(const std::string& address) override;

  HWND Handle() const { return fWindow.Handle(); }
  const std::string& LastAddress() const { return fLast; }
  int32_t Navigations() const { return fNavigations; }

 private:
  TControlWindow fWindow;
  std::string fLast;
  int32_t fNavigations = 0;
};

// How the web palette makes its browser over its client area: none when it
// cannot be made. Tests replace it (with one that gives none, say); null
// restores the plain view.
using TWebBrowserMaker = std::unique_ptr<IWebBrowserView> (*)(HWND parent, const RECT& area);
void SetWebBrowserMaker(TWebBrowserMaker maker);
std::unique_ptr<IWebBrowserView> MakeWebBrowserView(HWND parent, const RECT& area);
