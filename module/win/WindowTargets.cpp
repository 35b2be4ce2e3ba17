/*
 * Passes the application's window requests on to the ui code. Palettes are reached through small
 * targets that hold an id instead of a window pointer, and requests for a window that is not there
 * are dropped.
 */
#include "module/ApplicationTargets.h"

#include "core/framework/ApplicationTargets.h"
#include "ui/ChokeDialog.h"
#include "ui/HostView.h"
#include "ui/KeepDropDetailPalette.h"
#include "ui/MapWindow.h"
#include "ui/PaletteRegistry.h"
#include "ui/WelcomeScreen.h"
#include "ui/WorkWindow.h"

#include <map>

namespace {
// One per palette id, looking its palette up at every call, so that a target
// handed out stays good while palettes come and go.
class TPaletteById final : public IPaletteTarget {
 public:
  explicit TPaletteById(int32_t id) : fId(id) {}
  bool Shown() override {
    // Null once the palette is gone; the target then answers false, and ShowPalette does nothing.
    FPaletteWindow* p = FindPalette(fId);
    return p && p->shown;
  }
  bool HiddenByTab() override {
    FPaletteWindow* p = FindPalette(fId);
    return p && p->hiddenByTab;
  }
  void ShowPalette(bool show) override {
    if (FPaletteWindow* p = FindPalette(fId)) p->ShowPalette(show);
  }

 private:
  int32_t fId;
};
}  // namespace

IWorkViewTarget* ModuleWorkView() { return THostView::sActiveWorkView; }

IPaletteTarget* ModuleFindPalette(int32_t id) {
  if (!FindPalette(id)) return nullptr;
  // One target per id, made at the first successful lookup and reused later. A std::map does not
  // move its elements when others are added, so pointers handed out earlier stay good.
  static std::map<int32_t, TPaletteById> targets;
  return &targets.try_emplace(id, id).first->second;
}

bool ModuleAnyPaletteHiddenByTab(bool countToolbox) { return AnyPaletteHiddenByTab(countToolbox); }

void ModuleShowPalettes(bool show, bool includeToolbox) { ShowPalettes(show, includeToolbox); }

bool ModuleHasWorkWindow() { return GetWorkWindow() != nullptr; }

void ModuleFitWorkWindow() {
  // Without a work window there is nothing to fit.
  if (TWorkWindow* w = GetWorkWindow()) w->FitToImage(false);
}

void ModuleRunWelcomeDialog() { RunWelcomeDialog(); }

bool ModuleRunChokeDialog(int32_t* amount) { return RunChokeDialog(amount); }
int32_t ModuleNavigatorCount() { return int32_t(MapWindowList().size()); }
bool ModuleNavigatorExists(const std::string& title) { return MapWindowExists(title); }
void ModuleOpenNavigator(int32_t viewMode, const std::string& title) { OpenMapWindow(viewMode, title); }
bool ModuleAnyNavigatorHiddenByTab() { return AnyMapWindowHiddenByTab(); }
void ModuleShowNavigators(bool show) { ShowMapWindows(show); }

void ModuleSelectDetailPage(int32_t page) {
  // The page choice is not kept for later: with no live detail palette it is lost.
  if (CKeepDropDlg* detail = CKeepDropDlg::Live()) detail->SelectPage(page);
}
