#include "module/WindowRows.h"

#include "base/RunTime.h"
#include "ui/MapTool.h"
#include "ui/MapWindow.h"
#include "ui/MapWindowManager.h"
#include "ui/PaletteRegistry.h"
#include "ui/WindowInteractionState.h"

void ConstructPaletteRegistryRow() { ConstructPaletteRegistry(); }
void ConstructNavigatorListRow() { ConstructMapWindowList(); }
void ConstructNavigatorManagerRow() { ConstructMapWindowManager(); }
void ConstructNavigatorToolRow() { ConstructMapTool(); }

void StartWindowInteractionState() {
  ResetWindowInteractionState();
  TRunTime::AtStop(&ResetWindowInteractionState);
}
