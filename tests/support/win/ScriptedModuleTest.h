// The real module driven by run scripts: fresh preferences around each test,
// a host main window whose message boxes are captured, players aimed at the
// module, and the filter's call sequence around a player.
#pragma once

#include "core/framework/File.h"
#include "core/framework/Preferences.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/LoadedModule.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TScriptedModuleTest : public TLoadedModuleTest {
 protected:
  void SetUp() override { std::filesystem::remove_all(PreferencesPath()); }
  void TearDown() override { std::filesystem::remove_all(PreferencesPath()); }
  static std::string PreferencesPath() { return GetUserDataFolder() + GetPreferencesFileName(); }
  // Where the players' screenshots go; none by default.
  virtual std::string ShotsFolder() const { return ""; }

  static std::vector<minihost::TScriptStep> Steps(const std::string& script) {
    std::vector<minihost::TScriptStep> steps;
    std::string error;
    EXPECT_TRUE(minihost::ParseRunScript(script, steps, error)) << error;
    return steps;
  }
  std::unique_ptr<minihost::TRunScriptPlayer> Player(minihost::THost& h, const std::string& script) {
    auto player = std::make_unique<minihost::TRunScriptPlayer>(
        h, capture, &host, static_cast<HMODULE>(sModule->Handle()), ShotsFolder());
    player->Load(Steps(script));
    return player;
  }
  // Prepare, the run with the player, and Finish when the run succeeded.
  int16_t RunFilter(minihost::THost& h, minihost::TRunScriptPlayer& player) {
    EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 2), 0);
    player.Start();
    const int16_t r = h.CallFilter(Entry("Tessary 4.1..."), 3);
    if (r == 0) {
      EXPECT_EQ(h.CallFilter(Entry("Tessary 4.1..."), 5), 0);
    }
    EXPECT_EQ(player.Failure(), "");
    return r;
  }

  minihost::THostMainWindow host;
  minihost::TMessageBoxCapture capture;
};
