/*
 * Walks the range region by region with VirtualQuery and refuses at the first one that is
 * uncommitted, guarded or unreadable.
 */
#include "hostmenu/ReadableMemory.h"

#include <windows.h>

#include <cstdint>

namespace hostmenu {

bool IsReadableMemory(const void* address, size_t bytes) {
  if (!address) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(address);
  uintptr_t end = 0;
  // A wrapped sum would put end below start, and the loop would then accept the range without a
  // single query.
  if (__builtin_add_overflow(start, bytes, &end)) return false;
  constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  uintptr_t at = start;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return false;
    if (info.State != MEM_COMMIT) return false;
    // The guard flag is added to a base protection, so a PAGE_READWRITE guard page would pass the
    // kReadable test alone.
    if (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    if (!(info.Protect & kReadable)) return false;
    const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (regionEnd <= at) return false;  // the top of the address space
    at = regionEnd;
  }
  return true;
}

}  // namespace hostmenu
