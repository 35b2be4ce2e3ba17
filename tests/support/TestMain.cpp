// The main of every test program: binds the module handle to the program
// itself (its resources are linked in) before the tests run.
#include "module/PlugInEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include "core/framework/posix/NativeMessages.h"
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
  ModuleHandle = GetModuleHandleA(nullptr);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#else
  // A temporary folder of this process's own: test programs of other builds
  // may run at the same time and use the same file names.
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path base = fs::temp_directory_path(ignored);
  const fs::path own = base / ("tessary-tests-" + std::to_string(getpid()));
  fs::create_directories(own, ignored);
  setenv("TMPDIR", own.c_str(), 1);
  setenv("TEST_TMPDIR", (own.string() + "/").c_str(), 1);
#define TESSARY_STRING(id, text) AddNativeStringRow(id, #text);
#include "tests/support/TestRows.inc"
#undef TESSARY_STRING
#endif
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
#if !defined(_WIN32)
  fs::remove_all(own, ignored);
#endif
  return result;
}
