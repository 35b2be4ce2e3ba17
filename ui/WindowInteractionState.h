// The interaction state of the work window's own classes (the active work
// view and its visible part, the active host view, the button bars' hot and
// pressed buttons). Like the framework's, it belongs to one run.
#pragma once

// Puts every piece back to its value at module load.
void ResetWindowInteractionState();
