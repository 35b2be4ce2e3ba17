// Seam for the Make Work Path run: its dialog and tracer are not built yet, so
// the execute selector reports that instead of handing the host a path.
#include "module/PlugInEntry.h"

#include <stdexcept>

int32_t TMakeWorkPathSelection::Execute() {
  throw std::runtime_error("Make Work Path is not available in this build.");
}
