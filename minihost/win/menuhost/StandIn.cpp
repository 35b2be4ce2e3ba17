// A menu host library of ours for tests: it records the registrations and
// hands out menu ids from a counter. It loads no menu module itself; the
// test program that loads it plays the rest of the library's part.
#include "minihost/win/menuhost/QuorvelLibrary.h"

#include <windows.h>

namespace {
TQuorvelRegistration gRegistration{0, 0, nullptr};
int32_t gNextId = kQuorvelFirstId;
int32_t gIdsGiven = 0;
}  // namespace

extern "C" {

int __cdecl ICCRegister(uint32_t productCode, uint32_t* cell) {
  ++gRegistration.calls;
  gRegistration.lastProductCode = productCode;
  gRegistration.lastCell = cell;
  return 0;
}

int __cdecl GetUniqueMenuItemID() {
  ++gIdsGiven;
  return gNextId++;
}

void __cdecl StandInRegistration(TQuorvelRegistration* out) {
  if (out) *out = gRegistration;
}

void __cdecl StandInSetNextId(int32_t next) { gNextId = next; }

int32_t __cdecl StandInIdsGiven() { return gIdsGiven; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
