// The main of every test program: binds the module handle to the program
// itself (its resources are linked in) before the tests run.
#include "core/host/PlugIn.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
  ModuleHandle = GetModuleHandleA(nullptr);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
