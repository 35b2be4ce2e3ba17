// The module's answers to what the application's commands and keys need of
// the layers above the framework. Each part adds its own here as it comes;
// what is not here yet keeps its command disabled.
#pragma once

#include <cstdint>
#include <string>

class IPaletteTarget;
class IWorkViewTarget;

// Constructs the targets and installs them for the run; the run time's stop
// uninstalls them again.
void ConstructApplicationTargets();

// The window side of the targets (module/win); natively there are no windows
// and each answers none.
// The view that the work view made the active one (the navigators' views
// never are).
IWorkViewTarget* ModuleWorkView();
// The palette registry's palette of the id, or none.
IPaletteTarget* ModuleFindPalette(int32_t id);
bool ModuleAnyPaletteHiddenByTab(bool countToolbox);
void ModuleShowPalettes(bool show, bool includeToolbox);
// The run's work window, and its fit to the image (Fit on Screen).
bool ModuleHasWorkWindow();
void ModuleFitWorkWindow();
// The Choke dialog on the amount, which it edits in place; true for OK
// (natively there is no dialog: nothing is confirmed).
bool ModuleRunChokeDialog(int32_t* amount);
// The welcome screen on the show-at-start flag (natively there is no
// welcome-dialog library, and nothing is shown).
void ModuleRunWelcomeDialog();
// The navigator windows (natively none are open and none can be).
int32_t ModuleNavigatorCount();
bool ModuleNavigatorExists(const std::string& title);
void ModuleOpenNavigator(int32_t viewMode, const std::string& title);
bool ModuleAnyNavigatorHiddenByTab();
void ModuleShowNavigators(bool show);
// The keep/drop detail palette's page, when the palette is there.
void ModuleSelectDetailPage(int32_t page);
