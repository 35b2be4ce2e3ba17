// Rows of the start-up table whose objects belong to the windows: built in
// the Windows build only; natively there are no windows and they build nothing.
#pragma once

void ConstructPaletteRegistryRow();
