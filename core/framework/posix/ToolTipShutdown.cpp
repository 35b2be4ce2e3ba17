// Native stand-in: there is no tool-tip window, so nothing to destroy.
#include "core/framework/ToolTipShutdown.h"

void ConstructToolTipShutdown() {}
