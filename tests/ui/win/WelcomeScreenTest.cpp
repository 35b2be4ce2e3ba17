// The welcome screen through the real module with our welcome-dialog library
// beside it: the first run's screen before the work window shows, Show
// Welcome Screen from a run script, the answer kept in 'Tuto' for the next
// run, and a library that is missing, wrong or only on the search path.
#include "core/framework/Preferences.h"
#include "core/framework/Tutorial.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/PlugInModule.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/PreferenceFiles.h"
#include "ui/WelcomeScreen.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;
namespace fs = std::filesystem;

namespace {

const char* const kStandIn = "QuorvelWelcomeDialog.dll";

std::string Absolute(const std::string& relative) { return fs::absolute(relative).string(); }

struct TCall {
  std::string title;
  uint32_t flag;
  std::string page;
  bool workWindowShown;
};

class WelcomeScreen : public testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(PreferencesPath());
    fs::remove_all(kFolder);
    fs::create_directories(kFolder);
    fs::copy_file("Tessary.8bf", std::string(kFolder) + "/Tessary.8bf");
    fs::remove(kLog);
    SetEnvironmentVariableA("TESSARY_WELCOME_LOG", Absolute(kLog).c_str());
    Answer(nullptr);
  }
  void TearDown() override {
    module.reset();
    SetEnvironmentVariableA("TESSARY_WELCOME_LOG", nullptr);
    Answer(nullptr);
    fs::remove_all(PreferencesPath());
    fs::remove_all(kFolder);
    fs::remove(kLog);
  }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }
  static void Answer(const char* flag) { SetEnvironmentVariableA("TESSARY_WELCOME_ANSWER", flag); }
  // A library placed beside the module under the stand-in's name.
  static std::string Place(const std::string& from) {
    const std::string to = Absolute(std::string(kFolder) + "/" + kStandIn);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }

  void LoadModule() {
    module = std::make_unique<minihost::TPlugInModule>();
    std::string error;
    ASSERT_TRUE(module->Load(Absolute(std::string(kFolder) + "/Tessary.8bf"), error)) << error;
  }
  // The page path the module hands over: beside it, as the system names it.
  std::string ExpectedPage() const {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(static_cast<HMODULE>(module->Handle()), path, MAX_PATH);
    std::string p(path);
    return p.substr(0, p.rfind('\\')) + "\\Tessary Help\\Movies\\Welcome\\Welcome.html";
  }
  std::string ModuleString(UINT id) const {
    char text[256] = {};
    int n = LoadStringA(static_cast<HMODULE>(module->Handle()), id, text, sizeof text);
    return std::string(text, n > 0 ? size_t(n) : 0);
  }

  // One filter run with the script; the exit code.
  int16_t Run(const std::string& script) {
    THost h;
    h.Build();
    std::vector<minihost::TScriptStep> steps;
    std::string error;
    EXPECT_TRUE(minihost::ParseRunScript(script, steps, error)) << error;
    TRunScriptPlayer player(h, capture, &host, static_cast<HMODULE>(module->Handle()), "");
    player.Load(steps);
    auto entry = module->Find("Tessary 4.1...")->entry;
    EXPECT_EQ(h.CallFilter(entry, 2), 0);
    player.Start();
    const int16_t r = h.CallFilter(entry, 3);
    EXPECT_EQ(player.Failure(), "");
    return r;
  }

  // The calls the stand-in recorded since the last look.
  std::vector<TCall> Calls() {
    std::vector<TCall> calls;
    std::ifstream in(kLog);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream fields(line);
      for (std::string part; std::getline(fields, part, '|');) f.push_back(part);
      EXPECT_EQ(f.size(), 4u) << line;
      if (f.size() == 4) calls.push_back({f[0], uint32_t(std::stoul(f[1])), f[2], f[3] == "1"});
    }
    in.close();
    fs::remove(kLog);
    return calls;
  }
  // Offset 4 of the saved 'Tuto' record.
  static std::optional<uint32_t> SavedFlag() {
    const std::vector<uint8_t> b = ReadTestFile(PreferencesPath());
    for (size_t at = 0; at + 12 <= b.size(); at += 12 + GetRecordU32(&b[at + 8]))
      if (GetRecordU32(&b[at + 4]) == TTutorial::kKey && GetRecordU32(&b[at + 8]) == 8)
        return GetRecordU32(&b[at + 16]);
    return std::nullopt;
  }
  static void SetSavedFlag(uint32_t flag) {
    std::vector<uint8_t> b = ReadTestFile(PreferencesPath());
    for (size_t at = 0; at + 12 <= b.size(); at += 12 + GetRecordU32(&b[at + 8]))
      if (GetRecordU32(&b[at + 4]) == TTutorial::kKey) PutRecordU32(&b[at + 16], flag);
    WriteTestFile(PreferencesPath(), b);
  }

  static constexpr const char* kFolder = "welcome-module";
  static constexpr const char* kLog = "welcome-calls.txt";
  minihost::THostMainWindow host;
  minihost::TMessageBoxCapture capture;
  std::unique_ptr<minihost::TPlugInModule> module;
};

TEST_F(WelcomeScreen, TheFirstRunShowsItBeforeTheWorkWindowAndTheAnswerIsKept) {
  const std::string library = Place("welcome-test/QuorvelWelcomeDialog.dll");
  LoadModule();
  const std::string title = ModuleString(4036);
  ASSERT_EQ(title, "Welcome to Tessary");

  // No preferences file: shown on, before the work window shows; unticked.
  Answer("0");
  EXPECT_EQ(Run("key Ctrl+Q\n"), 1110);
  std::vector<TCall> calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, title);
  EXPECT_EQ(calls[0].flag, 1u);
  EXPECT_EQ(calls[0].page, ExpectedPage());
  EXPECT_FALSE(calls[0].workWindowShown);
  EXPECT_EQ(GetModuleHandleA(library.c_str()), nullptr) << "freed after the call";
  EXPECT_EQ(SavedFlag(), 0u);

  // Off: the next run starts without it; Show Welcome Screen opens it on
  // the saved flag over the shown work window, and it is ticked again.
  Answer("1");
  EXPECT_EQ(Run("menu 32788\nkey Ctrl+Q\n"), 1110);
  calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flag, 0u);
  EXPECT_TRUE(calls[0].workWindowShown);
  EXPECT_EQ(SavedFlag(), 1u);

  // On: the run's load shows it.
  Answer("0");
  EXPECT_EQ(Run("key Ctrl+Q\n"), 1110);
  calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flag, 1u);
  EXPECT_FALSE(calls[0].workWindowShown);
  EXPECT_EQ(SavedFlag(), 0u);

  // 2 counts as off and is written back as it was; the menu's screen then
  // opens unticked, and its answer replaces it.
  SetSavedFlag(2);
  Answer(nullptr);
  EXPECT_EQ(Run("key Ctrl+Q\n"), 1110);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(SavedFlag(), 2u);
  EXPECT_EQ(Run("menu 32788\nkey Ctrl+Q\n"), 1110);
  calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flag, 0u);
  EXPECT_EQ(SavedFlag(), 0u);
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WelcomeScreen, WithoutTheLibraryOrItsEntryNothingIsShownAndTheFlagStays) {
  LoadModule();
  EXPECT_EQ(Run("key Ctrl+Q\n"), 1110);
  EXPECT_EQ(Run("menu 32788\nwait 100\nkey Ctrl+Q\n"), 1110);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(SavedFlag(), 1u) << "the first run's flag";

  // A library of that name without the entry: loaded for the call, freed.
  const std::string wrong = Place("WintabStandIn.dll");
  SetSavedFlag(2);
  EXPECT_EQ(Run("menu 32788\nwait 100\nkey Ctrl+Q\n"), 1110);
  EXPECT_EQ(GetModuleHandleA(wrong.c_str()), nullptr);
  EXPECT_EQ(SavedFlag(), 2u);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(WelcomeScreen, ALibraryOnTheSearchPathButNotBesideTheModuleIsNeverLoaded) {
  const std::string elsewhere = Absolute("welcome-test");
  char path[32768] = {};
  GetEnvironmentVariableA("PATH", path, sizeof path);
  const std::string oldPath = path;
  SetEnvironmentVariableA("PATH", (elsewhere + ";" + oldPath).c_str());
  SetDllDirectoryA(elsewhere.c_str());
  // A load by the bare name would find it.
  HMODULE bare = LoadLibraryA(kStandIn);
  EXPECT_NE(bare, nullptr);
  if (bare) FreeLibrary(bare);

  LoadModule();
  Answer("0");
  EXPECT_EQ(Run("menu 32788\nwait 100\nkey Ctrl+Q\n"), 1110);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(GetModuleHandleA(kStandIn), nullptr);
  EXPECT_EQ(SavedFlag(), 1u);
  SetDllDirectoryA(nullptr);
  SetEnvironmentVariableA("PATH", oldPath.c_str());
  EXPECT_TRUE(capture.Boxes().empty());
}

// In this program, with a module of its own that lacks the welcome rows
// (another library of ours) and the stand-in beside it.
TEST_F(WelcomeScreen, WithoutThePageOrTitleRowTheLibraryIsFreedAndTheFlagStays) {
  fs::copy_file("WintabStandIn.dll", std::string(kFolder) + "/NoRows.8bf");
  const std::string library = Place("welcome-test/QuorvelWelcomeDialog.dll");
  HMODULE rowless = LoadLibraryA(Absolute(std::string(kFolder) + "/NoRows.8bf").c_str());
  ASSERT_NE(rowless, nullptr);
  void* const own = ModuleHandle;
  ModuleHandle = rowless;
  Answer("0");
  uint8_t flag = 1;
  EXPECT_TRUE(CallWelcomeDialog(flag));
  EXPECT_EQ(flag, 1);
  const uint32_t before = ShowWelcomeAtStart;
  ShowWelcomeAtStart = 2;
  RunWelcomeDialog();
  EXPECT_EQ(ShowWelcomeAtStart, 2u);
  ShowWelcomeAtStart = before;
  ModuleHandle = own;
  EXPECT_EQ(GetModuleHandleA(library.c_str()), nullptr);
  EXPECT_TRUE(Calls().empty());
  FreeLibrary(rowless);
}

}  // namespace
