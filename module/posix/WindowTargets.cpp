/*
 * Answers the application's window requests where there are no windows: lookups give null, tests
 * give false, the navigator count is 0, and the rest do nothing.
 */
#include "module/ApplicationTargets.h"

IWorkViewTarget* ModuleWorkView() { return nullptr; }
IPaletteTarget* ModuleFindPalette(int32_t) { return nullptr; }
bool ModuleAnyPaletteHiddenByTab(bool) { return false; }
void ModuleShowPalettes(bool, bool) {}

bool ModuleHasWorkWindow() { return false; }
void ModuleFitWorkWindow() {}
void ModuleRunWelcomeDialog() {}
// False comes back with the amount left unwritten.
bool ModuleRunChokeDialog(int32_t*) { return false; }

int32_t ModuleNavigatorCount() { return 0; }
bool ModuleNavigatorExists(const std::string&) { return false; }
void ModuleOpenNavigator(int32_t, const std::string&) {}
bool ModuleAnyNavigatorHiddenByTab() { return false; }
void ModuleShowNavigators(bool) {}
void ModuleSelectDetailPage(int32_t) {}
