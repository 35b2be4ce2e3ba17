/*
 * Hosts a browser view in a palette that is created hidden, with the size of a dialog template.
 * For each new address and each hiding, fPage decides whether a page is loaded and whether the
 * palette comes up, and the methods here carry out that step.
 */
#include "ui/WebPalette.h"

#include "base/RunTime.h"

namespace {

TStatic<CWebPaletteTemplate> gTemplate;

CWebPaletteTemplate& Template() {
  // Palettes made outside the module's start-up table (tests) make it here.
  if (!gTemplate.Live()) gTemplate.Construct();
  return *gTemplate;
}

}  // namespace

void ConstructWebPaletteTemplate() { gTemplate.Construct(); }

TWebPalette::~TWebPalette() {
  // The browser's window goes before the palette's, while it still has its parent.
  fBrowser.reset();
}

void TWebPalette::Navigate(const std::string& address) {
  // fPage is told whether a browser exists, and fBrowser is then used on its word, so a step may
  // ask for a load only when there is one.
  const TWebPageStep step = fPage.Navigate(address, fBrowser != nullptr);
  if (step.load) fBrowser->Navigate(address);
  if (!step.show || !Handle()) return;
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  shown = true;
  hiddenByTab = false;
}

void TWebPalette::OnShowWindow(bool show) {
  // The message comes for showing too; only hiding can change the page.
  if (show) return;
  const TWebPageStep step = fPage.Hiding(fBrowser != nullptr);
  if (step.load) fBrowser->Navigate(kNoPageAddress);
}

LRESULT TWebPalette::OnCreate(LPARAM lParam) {
  if (FPreferencePaletteWindow::HandleMessage(WM_CREATE, 0, lParam) == -1) return -1;
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME));
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  CWebPaletteTemplate& page = Template();
  int32_t width = 0, height = 0;
  // The template's window is used here only for its size, and one that exists already is measured
  // as it is. If it cannot be made, width and height stay 0.
  if (page.Handle() || page.Create(CWebPaletteTemplate::kTemplate, Handle())) {
    RECT r{};
    GetWindowRect(page.Handle(), &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  // Centred over the owner, hidden.
  int32_t x = 0, y = 0;
  if (HWND owner = Owner()) {
    RECT o{};
    GetWindowRect(owner, &o);
    // For an owner from 100 to 900 and a width of 300 this gives 100 + (800 - 300) / 2 = 350.
    // Without an owner the palette goes to (0, 0).
    x = o.left + (o.right - o.left - width) / 2;
    y = o.top + (o.bottom - o.top - height) / 2;
  }
  SetWindowPos(Handle(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  const RECT area{0, 0, width, height};
  // Without a browser the palette still comes to the front on a link.
  fBrowser = MakeWebBrowserView(Handle(), area);
  return 0;
}

LRESULT TWebPalette::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(lParam);
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      break;
    default:
      break;
  }
  return FPreferencePaletteWindow::HandleMessage(message, wParam, lParam);
}
