// An optional library of the system folder takes its own imports from its
// folder, not from the host program's, which may hold a library of the same
// name (a tablet vendor's library brings its own helpers).
#include "core/framework/win/SystemLibrary.h"
#include "tests/support/win/SearchPathStandIn.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const char kStandIn[] = "TessarySearchStandIn.dll";

std::string SystemFolder() {
  char folder[MAX_PATH];
  const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, n) + "\\";
}

TEST(SystemLibrary, TheLibrarysImportsComeFromBesideItNotFromTheHostsFolder) {
  const std::string path = SystemFolder() + kStandIn;
  TSearchPathStandIn standIn(path);
  ASSERT_TRUE(standIn.Placed());
  ASSERT_FALSE(TSearchPathStandIn::HelperLoaded());

  // The default order looks in the host's folder first: the wrong helper.
  HMODULE plain = LoadLibraryExA(path.c_str(), nullptr, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(TSearchPathStandIn::HelperBuild(plain), 2) << "the placing does not tell the folders apart";
  FreeLibrary(plain);
  ASSERT_FALSE(TSearchPathStandIn::HelperLoaded());

  HMODULE library = LoadSystemLibrary(kStandIn);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(TSearchPathStandIn::HelperBuild(library), 1) << "the helper beside the library";
  FreeLibrary(library);
  EXPECT_FALSE(TSearchPathStandIn::HelperLoaded());
}

}  // namespace
