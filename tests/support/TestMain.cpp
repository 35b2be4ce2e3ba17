// The main of every test program: binds the module handle to the program
// itself (its resources are linked in) before the tests run.
#include "core/host/PlugIn.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include "core/framework/posix/NativeMessages.h"
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
  ModuleHandle = GetModuleHandleA(nullptr);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#else
#define TESSARY_STRING(id, text) AddNativeStringRow(id, #text);
#include "tests/support/TestRows.inc"
#undef TESSARY_STRING
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
