/*
 * Gives the start-up table's window rows empty bodies, so that the same table runs unchanged in a
 * build without windows.
 */
#include "module/WindowRows.h"

void ConstructPaletteRegistryRow() {}
void ConstructKeepDropDetailTemplateRow() {}
void ConstructNavigatorListRow() {}
void ConstructNavigatorManagerRow() {}
void ConstructNavigatorToolRow() {}
void StartWindowInteractionState() {}
void MeasureKeepDropListsRow() {}
void ConstructDropTargetsRow() {}
void MeasureKeepDropPalettesRow() {}
void ConstructHelpPanesRow() {}
void ConstructWebPaletteTemplateRow() {}
