// Make Work Path through the real module in the mini host: its dialog driven
// by run scripts as a user drives it, and the path the host receives.
#include "core/framework/File.h"
#include "minihost/MiniHost.h"
#include "minihost/PathResource.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "paths/ContourTracer.h"
#include "paths/PathResource.h"
#include "tests/support/PreferenceFiles.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

constexpr const char* kWorkPath = "Tessary 4.1 Make Work Path...";

class MakeWorkPathModule : public TScriptedModuleTest {
 protected:
  void SetUp() override {
    TScriptedModuleTest::SetUp();
    // The plug-in's dialog is the script's to answer.
    capture.otherDialog = [](void*) {};
  }

  int16_t Run(THost& h, TRunScriptPlayer& player) {
    player.Start();
    const int16_t r = h.CallSelection(Entry(kWorkPath), 1);
    EXPECT_EQ(player.Failure(), "");
    return r;
  }
  // A 200 x 100 document whose selection is one square, rows 20..39 and
  // columns 50..89; with channel, the layer's transparency is targeted too.
  static void Square(THost& h, bool channel) {
    h.document.width = 200;
    h.document.height = 100;
    h.document.hasSelection = true;
    h.document.targetTransparency = channel;
    h.document.selection.assign(200 * 100, 0);
    for (int32_t v = 20; v < 40; ++v)
      for (int32_t x = 50; x < 90; ++x) h.document.selection[size_t(v) * 200 + size_t(x)] = 255;
    h.Build();
  }
};

TEST_F(MakeWorkPathModule, WithoutASourceTheRunShowsWhyAndNoDialog) {
  THost h;
  h.document.targetTransparency = false;
  h.document.hasSelection = false;
  h.Build();
  auto player = Player(h, "expect box 1010\n");
  EXPECT_EQ(Run(h, *player), 1);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_FALSE(capture.Boxes().empty());
}

TEST_F(MakeWorkPathModule, OkHandsTheHostTheSelectionsOutlineAndSavesTheSettings) {
  THost h;
  Square(h, false);
  // The channel button is disabled: the stored source 1 would not fit.
  auto player = Player(h, "wait 100\n");
  bool channelEnabled = true, selectionChecked = false;
  player->Driver().Do("look at the source buttons", [&] {
    HWND dialog = TRunScriptPlayer::FindPlugInDialog();
    channelEnabled = IsWindowEnabled(GetDlgItem(dialog, 1943));
    selectionChecked = IsDlgButtonChecked(dialog, 1944) == BST_CHECKED;
  });
  player->Driver().Do("press Enter", [] {
    minihost::KeyDown(VK_RETURN);
    minihost::KeyUp(VK_RETURN);
  });
  EXPECT_EQ(Run(h, *player), 0);
  EXPECT_FALSE(channelEnabled);
  EXPECT_TRUE(selectionChecked);
  EXPECT_EQ(h.Selection().treatment, 1);
  // The path is the tracer's outline of the square at the default settings.
  std::vector<uint8_t> mask(200 * 100);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(h.document.selection[i]);
  const TContourSet expected = TracePlainRows(mask.data(), 200, 0, 0, 100, 200, 127, 0.3);
  std::vector<uint8_t> bytes(PathResourceSize(expected));
  WritePathResource(expected, 100, 200, bytes.data());
  ASSERT_TRUE(h.NewPathBytes().has_value());
  EXPECT_EQ(*h.NewPathBytes(), bytes);
  minihost::TDecodedPath path;
  std::string error;
  ASSERT_TRUE(minihost::DecodePathResource(bytes, path, error)) << error;
  EXPECT_EQ(path.subpaths.size(), 1u);
  // Record 226 went into the preferences file: source 0, tolerance 30, choke 50.
  const std::vector<uint8_t> file = ReadTestFile(PreferencesPath());
  const std::vector<uint8_t> record = {0xE2, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 50, 0, 0, 0};
  EXPECT_NE(std::search(file.begin(), file.end(), record.begin(), record.end()), file.end());
}

TEST_F(MakeWorkPathModule, TypingPastTheRangeClampsAndEscCancelsWithoutSaving) {
  THost h;
  Square(h, true);
  auto player = Player(h,
                       "wait 100\n"
                       "key Alt+T\n"
                       "key 2\n"
                       "key 5\n"
                       "key 0\n"
                       "expect field 1919 \"200\" selected\n"
                       "key Alt+H\n"
                       "key 0\n"
                       "expect field 1908 \"0\"\n"
                       "key Esc\n");
  EXPECT_EQ(Run(h, *player), -128);
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.LiveHandles(), 0);
  // Nothing saved: no record 226 in the file, if there is one at all.
  const std::vector<uint8_t> file = ReadTestFile(PreferencesPath());
  const std::vector<uint8_t> key = {0xE2, 0, 0, 0, 12, 0, 0, 0};
  EXPECT_EQ(std::search(file.begin(), file.end(), key.begin(), key.end()), file.end());
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(MakeWorkPathModule, EscWhileTracingCancelsAndLeavesNoHandle) {
  // A slow host: the tracing outlasts the progress's quiet first second, so
  // its poll sees the Esc that follows the Enter.
  THost h;
  h.document.width = 600;
  h.document.height = 1000;
  h.document.hasSelection = true;
  h.document.targetTransparency = false;
  h.document.selection.resize(size_t(600) * 1000);
  uint32_t state = 99;
  for (uint16_t& s : h.document.selection) {
    state = state * 1103515245u + 12345u;
    s = uint16_t((state >> 16) & 0xFF);
  }
  h.readDelayMs = 400;  // strips of 333 rows: 4 reads or more
  h.Build();
  auto player = Player(h, "wait 100\nkey Enter+Esc\n");
  EXPECT_EQ(Run(h, *player), -128);
  // OK was taken (the settings are saved before the tracing), then Esc.
  const std::vector<uint8_t> file = ReadTestFile(PreferencesPath());
  const std::vector<uint8_t> key = {0xE2, 0, 0, 0, 12, 0, 0, 0};
  EXPECT_NE(std::search(file.begin(), file.end(), key.begin(), key.end()), file.end());
  EXPECT_EQ(h.Selection().newPath, nullptr);
  EXPECT_EQ(h.Selection().treatment, 0);
  EXPECT_EQ(h.LiveHandles(), 0);
  EXPECT_TRUE(capture.Boxes().empty());
}

TEST_F(MakeWorkPathModule, PreviewPicturesAreInTheModule) {
  HMODULE module = static_cast<HMODULE>(sModule->Handle());
  int found = 0;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 9; ++column) {
      const int id = 4000 + 10 * row + column;
      HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
      ASSERT_NE(r, nullptr) << id;
      const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, r)));
      ASSERT_NE(info, nullptr) << id;
      EXPECT_EQ(info->biWidth, 250) << id;
      EXPECT_EQ(info->biHeight, 256) << id;
      EXPECT_EQ(info->biBitCount, 8) << id;
      EXPECT_EQ(info->biClrUsed, 256u) << id;
      ++found;
    }
  EXPECT_EQ(found, 45);
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(4009), MAKEINTRESOURCEW(2)), nullptr);
}

}  // namespace
