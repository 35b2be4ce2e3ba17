// Rows of the start-up table whose objects belong to the windows: built in
// the Windows build only; natively there are no windows and they build nothing.
#pragma once

void ConstructPaletteRegistryRow();
// The detail palette's layout template, one a run.
void ConstructKeepDropDetailTemplateRow();
// The keep/drop list boxes' row height and set column, measured once a run.
void MeasureKeepDropListsRow();
// Empty registries of colour and set drop targets for the run.
void ConstructDropTargetsRow();
// The keep/drop palettes' button size, measured once a run.
void MeasureKeepDropPalettesRow();
// The list of open navigators, their 'MapW' records and the navigator tool.
void ConstructNavigatorListRow();
void ConstructNavigatorManagerRow();
void ConstructNavigatorToolRow();
// The tool tips palette's 32 help panes and the web palette's page template.
void ConstructHelpPanesRow();
void ConstructWebPaletteTemplateRow();
// Not a row: the windows' interaction state, reset before the first row is
// built and again once the last row is destroyed.
void StartWindowInteractionState();
