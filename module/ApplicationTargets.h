// The module's answers to what the application's commands and keys need of
// the layers above the framework. Each part adds its own here as it comes;
// what is not here yet keeps its command disabled.
#pragma once

// Constructs the targets and installs them for the run; the run time's stop
// uninstalls them again.
void ConstructApplicationTargets();

class IWorkViewTarget;
// The view that the work view made the active one (the navigators' views
// never are); none natively, where there are no windows.
IWorkViewTarget* ModuleWorkView();
