/*
 * Closes a system handle passed as an integer, through CloseHandle.
 */
#include "tests/support/FileFaults.h"

#include <windows.h>

void CloseSystemHandleUnderneath(intptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}
