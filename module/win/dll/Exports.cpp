// The module's exports and its entry point; the interactive plug-ins run
// with the work window's run. Everything the host calls catches
// everything: an exception that left here would end the host process.
#include "module/PlugInEntry.h"
#include "core/framework/win/LiveResources.h"
#include "ui/RunWindows.h"

#include <windows.h>

extern "C" {

__declspec(dllexport) void TESSARYFILTER(int16_t selector, void* block, intptr_t* data,
                                         int16_t* result) {
  try {
    InstallWorkWindowRun();
    TessaryFilterEntry(selector, block, data, result);
  } catch (...) {
    if (result) *result = 1;
  }
}

__declspec(dllexport) void TESSARYSELECTION(int16_t selector, void* block, intptr_t* data,
                                            int16_t* result) {
  try {
    InstallWorkWindowRun();
    TessarySelectionEntry(selector, block, data, result);
  } catch (...) {
    if (result) *result = 1;
  }
}

__declspec(dllexport) void MAKEWORKPATHSELECTION(int16_t selector, void* block, intptr_t* data,
                                                 int16_t* result) {
  try {
    MakeWorkPathSelectionEntry(selector, block, data, result);
  } catch (...) {
    if (result) *result = 1;
  }
}

// A diagnostic for the leak checks, not a plug-in entry: how many of one kind
// of system resource (ELiveResource) our owners hold now; -1 for a kind
// there is none of.
__declspec(dllexport) int32_t TessaryDiagnosticLiveCount(int32_t kind) {
  try {
    return TLiveResources::Count(static_cast<ELiveResource>(kind));
  } catch (...) {
    return -1;
  }
}

// Loading the module starts nothing: the static objects are built by the run
// time at the first plug-in call, not by the system loader.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ModuleHandle = instance;
  else if (reason == DLL_PROCESS_DETACH) ModuleHandle = nullptr;
  return TRUE;
}

}  // extern "C"
