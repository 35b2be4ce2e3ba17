// Rows of the start-up table whose objects belong to the windows: built in
// the Windows build only; natively there are no windows and they build nothing.
#pragma once

void ConstructPaletteRegistryRow();
// The list of open navigators, their 'MapW' records and the navigator tool.
void ConstructNavigatorListRow();
void ConstructNavigatorManagerRow();
void ConstructNavigatorToolRow();
// Not a row: the windows' interaction state, reset before the first row is
// built and again once the last row is destroyed.
void StartWindowInteractionState();
