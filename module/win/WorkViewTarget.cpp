/*
 * Hands out the host view's current active work view.
 */
#include "module/ApplicationTargets.h"

#include "ui/HostView.h"

IWorkViewTarget* ModuleWorkView() { return THostView::sActiveWorkView; }
