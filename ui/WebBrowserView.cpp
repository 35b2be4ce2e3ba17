/*
 * Makes the web palette's browser through gMaker, a replaceable function that starts as the maker
 * of a plain text window.
 */
#include "ui/WebBrowserView.h"

#include <string>

namespace {

std::unique_ptr<IWebBrowserView> MakePlainView(HWND parent, const RECT& area) {
  auto view = std::make_unique<CPlainBrowserView>();
  // A view without a window is dropped, so the caller gets a usable one or null.
  if (!view->Create(parent, area)) return nullptr;
  return view;
}

TWebBrowserMaker gMaker = &MakePlainView;

}  // namespace

bool CPlainBrowserView::Create(HWND parent, const RECT& area) {
  // SS_NOPREFIX shows an & in an address as it is.
  return fWindow.CreateControl(L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, area, parent, 0);
}

void CPlainBrowserView::Navigate(const std::string& address) {
  // Recorded even when there is no window to show it.
  fLast = address;
  ++fNavigations;
  if (fWindow.Handle()) SetWindowTextA(fWindow.Handle(), address.c_str());
}

void SetWebBrowserMaker(TWebBrowserMaker maker) { gMaker = maker ? maker : &MakePlainView; }

std::unique_ptr<IWebBrowserView> MakeWebBrowserView(HWND parent, const RECT& area) { return gMaker(parent, area); }
