/*
 * Reports no active work view, so callers must accept null.
 */
#include "module/ApplicationTargets.h"

IWorkViewTarget* ModuleWorkView() { return nullptr; }
