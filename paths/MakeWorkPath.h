// The Make Work Path run: trace the chosen mask and hand it to the host as
// the document's work path.
#pragma once

#include <cstdint>

// Reads the source, traces it and stores the path in the selection record;
// 0, or -128 when the tracing was cancelled.
int16_t BuildHostPath();

// The make-work-path treatment of the selection record.
constexpr int32_t kMakeWorkPathTreatment = 1;
