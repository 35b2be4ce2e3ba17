// The Make Work Path plug-in's execute selector: the run itself lives with
// the paths, below the module.
#include "module/PlugInEntry.h"
#include "paths/MakeWorkPath.h"

int32_t TMakeWorkPathSelection::Execute() { return RunMakeWorkPath(); }
