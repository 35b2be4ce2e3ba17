// Seam: the work window's bottom bar (view-mode buttons and opacity slider),
// its right bar (channel buttons) and the palettes are not built yet. The
// window runs without them: the layout places only the children that exist,
// and no palette narrows the fit area.
#include "ui/WorkWindowParts.h"

bool CreateWorkWindowBars(HWND, HWND& bottomBar, HWND& rightBar) {
  bottomBar = nullptr;
  rightBar = nullptr;
  return true;
}

void DestroyWorkWindowBars(HWND, HWND) {}

void CreateRunPalettes() {}
void DestroyRunPalettes() {}
std::vector<VShortRect> ShownPaletteRects() { return {}; }
