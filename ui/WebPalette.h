// The web palette (1967): a floating palette showing the tools' movie pages
// through its browser. A movie link loads a page into it and brings it to
// the front; hiding it replaces the page, so a playing movie stops. Its
// place and visibility are kept in the plain palette record.
#pragma once

#include "core/framework/WebPageRules.h"
#include "core/framework/win/ChildDialog.h"
#include "core/framework/win/PaletteWindow.h"
#include "ui/WebBrowserView.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// The page template (270): made as a child of the palette only to give the
// palette its size in the template font's dialog units; it has no controls.
class CWebPaletteTemplate : public CChildDialog {
 public:
  static constexpr int32_t kTemplate = 270;
};

// Row "21 web palette page template": the run's one template object.
void ConstructWebPaletteTemplate();

class TWebPalette : public FPreferencePaletteWindow {
 public:
  ~TWebPalette() override;

  // Loads the address when it is not the current one (and there is a
  // browser), then shows the palette at the top of the order without
  // moving, sizing or activating it, in every case.
  void Navigate(const std::string& address);

  const std::string& CurrentAddress() const { return fPage.CurrentAddress(); }
  // None when it could not be made.
  IWebBrowserView* Browser() const { return fBrowser.get(); }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate(LPARAM lParam);
  // Being hidden: the no-page address replaces the page. Never shows the
  // palette: one being hidden must stay hidden, its flags as the hider set.
  void OnShowWindow(bool show);

  TWebPageState fPage;
  std::unique_ptr<IWebBrowserView> fBrowser;
};
