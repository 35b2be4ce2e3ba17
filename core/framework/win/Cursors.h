// Cursor loading of the window system's side.
#pragma once

#include <windows.h>

#include <cstdint>

// The cursor for an id: the system's for system ids, else the module's
// resource; null when the id names neither. The handle is shared and must
// not be destroyed.
HCURSOR LoadCursorById(int32_t id);
