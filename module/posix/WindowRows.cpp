#include "module/WindowRows.h"

void ConstructPaletteRegistryRow() {}
void StartWindowInteractionState() {}
void MeasureKeepDropListsRow() {}
void ConstructDropTargetsRow() {}
void MeasureKeepDropPalettesRow() {}
