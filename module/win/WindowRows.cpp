#include "module/WindowRows.h"

#include "base/RunTime.h"
#include "ui/PaletteRegistry.h"
#include "ui/WindowInteractionState.h"

void ConstructPaletteRegistryRow() { ConstructPaletteRegistry(); }

void StartWindowInteractionState() {
  ResetWindowInteractionState();
  TRunTime::AtStop(&ResetWindowInteractionState);
}
