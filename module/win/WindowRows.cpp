#include "module/WindowRows.h"

#include "ui/PaletteRegistry.h"

void ConstructPaletteRegistryRow() { ConstructPaletteRegistry(); }
