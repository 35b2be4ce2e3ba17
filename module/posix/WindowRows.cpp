#include "module/WindowRows.h"

void ConstructPaletteRegistryRow() {}
