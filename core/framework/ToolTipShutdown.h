// The shutdown step of the shared tool-tip window. It is the run time's first
// construction step, so its destruction runs last: every window that holds a
// tool is gone by then.
#pragma once

void ConstructToolTipShutdown();
