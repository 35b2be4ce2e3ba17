// The Make Work Path run: trace the chosen mask and hand it to the host as
// the document's work path.
#pragma once

#include <cstdint>

// Reads the source, traces it and stores the path in the selection record;
// 0, or -128 when the tracing was cancelled.
int16_t BuildHostPath();

// The whole run of the execute selector: the source checked, the settings
// read, the dialog, the settings saved and the path built; 0, or -128 when
// the user cancelled.
int32_t RunMakeWorkPath();

// The make-work-path treatment of the selection record.
constexpr int32_t kMakeWorkPathTreatment = 1;
