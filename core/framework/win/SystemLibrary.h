// Loading an optional library of the system.
#pragma once

#include <windows.h>

// The library from the system folder only, or null. A load by bare name would
// follow the search order and could run a copy lying in the host's current
// folder inside the host; tablet drivers and the system itself install these
// libraries in the system folder. Its own imports then resolve from its
// folder first (a vendor's tablet library brings its own).
HMODULE LoadSystemLibrary(const char* file) noexcept;
