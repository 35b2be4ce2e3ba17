/*
 * Holds the one installed set of targets and answers with a do-nothing object when there is none,
 * so callers need no null test.
 */
#include "core/framework/ApplicationTargets.h"

namespace {
IApplicationTargets gAbsent;
IApplicationTargets* gInstalled = nullptr;
}  // namespace

IApplicationTargets& ApplicationTargets() { return gInstalled ? *gInstalled : gAbsent; }

IApplicationTargets* InstallApplicationTargets(IApplicationTargets* targets) {
  IApplicationTargets* previous = gInstalled;
  gInstalled = targets;
  return previous;
}

IWorkViewTarget* ActiveWorkView() { return ApplicationTargets().WorkView(); }
