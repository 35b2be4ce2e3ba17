// The interactive run's windows: the work window and the palettes, the
// display check and the loop, as the core's run asks for them.
#pragma once

#include "core/framework/InteractiveRun.h"

// Makes the work window's run the one that the plug-in's start and execute
// use. The module's entry points install it; in-process tests may too.
void InstallWorkWindowRun();
