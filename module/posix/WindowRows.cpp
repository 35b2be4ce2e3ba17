#include "module/WindowRows.h"

void ConstructPaletteRegistryRow() {}
void StartWindowInteractionState() {}
