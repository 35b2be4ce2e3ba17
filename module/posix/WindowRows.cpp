#include "module/WindowRows.h"

void ConstructPaletteRegistryRow() {}
void ConstructNavigatorListRow() {}
void ConstructNavigatorManagerRow() {}
void ConstructNavigatorToolRow() {}
void StartWindowInteractionState() {}
