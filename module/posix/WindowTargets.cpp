#include "module/ApplicationTargets.h"

IWorkViewTarget* ModuleWorkView() { return nullptr; }
IPaletteTarget* ModuleFindPalette(int32_t) { return nullptr; }
bool ModuleAnyPaletteHiddenByTab(bool) { return false; }
void ModuleShowPalettes(bool, bool) {}

bool ModuleHasWorkWindow() { return false; }
void ModuleFitWorkWindow() {}
void ModuleRunWelcomeDialog() {}
bool ModuleRunChokeDialog(int32_t*) { return false; }
