// Faults a test makes happen under an open file.
#pragma once

#include <cstdint>

// Closes the operating system's handle behind the file's back, so that its
// next read, write or close fails as on a handle the system has taken away.
void CloseSystemHandleUnderneath(intptr_t handle);
