// The welcome library beside the module takes its own imports from its
// folder, not from the host program's, which may hold a library of the same
// name.
#include "core/host/PlugIn.h"
#include "tests/support/win/SearchPathStandIn.h"
#include "ui/WelcomeScreen.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kFolder[] = "search-welcome";

TEST(WelcomeLibrarySearch, TheLibrarysImportsComeFromBesideItNotFromTheHostsFolder) {
  fs::remove_all(kFolder);
  fs::create_directories(kFolder);
  const std::string folder = fs::absolute(kFolder).string() + "\\";
  // Some library of ours in the folder stands for the module there.
  ASSERT_TRUE(CopyFileA((TSearchPathStandIn::ProgramFolder() + "WintabStandIn.dll").c_str(),
                        (folder + "Tessary.8bf").c_str(), FALSE));
  {
    TSearchPathStandIn standIn(folder + "QuorvelWelcomeDialog.dll");
    ASSERT_TRUE(standIn.Placed());
    // The default order looks in the host's folder first: the wrong helper.
    HMODULE plain = LoadLibraryExA((folder + "QuorvelWelcomeDialog.dll").c_str(), nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(TSearchPathStandIn::HelperBuild(plain), 2) << "the placing does not tell the folders apart";
    FreeLibrary(plain);
    ASSERT_FALSE(TSearchPathStandIn::HelperLoaded());
    HMODULE module = LoadLibraryA((folder + "Tessary.8bf").c_str());
    ASSERT_NE(module, nullptr);
    void* const own = ModuleHandle;
    ModuleHandle = module;
    HMODULE library = LoadWelcomeLibrary();
    ModuleHandle = own;
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(TSearchPathStandIn::HelperBuild(library), 1) << "the helper beside the library";
    FreeLibrary(library);
    EXPECT_FALSE(TSearchPathStandIn::HelperLoaded());
    FreeLibrary(module);
  }
  fs::remove_all(kFolder);
}

}  // namespace
