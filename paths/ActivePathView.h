// The view that shows the document's path: the active work view, which the
// window layer publishes here as it changes, so that what changes the path
// below the windows (an undo step, a render) can erase and redraw it there.
// None while no work view is active; drawing on none draws nothing.
#pragma once

#include "paths/PathView.h"

IPathView* ActivePathView();
void SetActivePathView(IPathView* view);
