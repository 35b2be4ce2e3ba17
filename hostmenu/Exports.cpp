// The module's exports, C calling convention (the caller removes the
// arguments), and its entry point. The library calls in from the editor's
// own thread: nothing may leave here.
#include "hostmenu/MenuModule.h"

#include <windows.h>

extern "C" {

int __cdecl DoInitialize(HWND mainWindow, HMENU hostMenu) {
  try {
    return hostmenu::DoInitialize(mainWindow, hostMenu);
  } catch (...) {
    return 0;
  }
}

int __cdecl DoInitMenuPopup(HMENU menu) {
  try {
    return hostmenu::DoInitMenuPopup(menu);
  } catch (...) {
    return 1;
  }
}

int __cdecl DoCommand(uint32_t command) {
  try {
    return hostmenu::DoCommand(command);
  } catch (...) {
    return 1;
  }
}

// No thread of the editor needs us to hear of it.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  hostmenu::SetModuleInstance(instance);
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

}  // extern "C"
