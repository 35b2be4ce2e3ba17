// Whether memory can be read, asked of the system instead of tried: a probe
// that touched a guard page would take a stack's guard away inside the editor.
#pragma once

#include <cstddef>

namespace hostmenu {

// True when every byte of [address, address + bytes) is committed, readable
// and free of guard pages.
bool IsReadableMemory(const void* address, size_t bytes);

}  // namespace hostmenu
