// Seam for the interactive run: the work window, its message loop and the
// take-over of the host's main window are not built yet. Until they are, the
// filter's start and the selection's execute end here with an error report
// instead of pretending that an interaction took place.
#include "core/framework/Application.h"
#include "core/framework/MouseSampler.h"

#include <stdexcept>

int32_t TTessaryApplication::RunInteraction() {
  // The run built here keeps both: it starts with nothing unread in the
  // stroke ring, and no sampler thread outlives it.
  ResetStrokeRing();
  StopMouseSampler();
  throw std::runtime_error("The Tessary work window is not available in this build.");
}
