// The keep/drop detail palette and the keep palette's key in the real module
// under the mini host, driven by run scripts.
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/win/LoopDriver.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

// Plays clicks, keys and menu commands into the module under the mini host, then checks the detail
// palette's picture and which palettes are visible. A synthetic document supplies one known colour
// on each side, and RunFilter runs the module until Ctrl+Q ends it. The first test then reads back
// the screenshot its script wrote and counts exact colour matches in each half. The second adds
// steps to the player's own driver and keeps what it saw at the start in locals, which it checks
// after the run.
class KeepDropDetailModule : public TScriptedModuleTest {};

// Two flat colours, (40, 70, 100) left of column 80 and (220, 220, 220) from
// column 120 on, a ramp between.
void TwoColourDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 120;
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  h.document.colour.resize(size_t(200 * 120 * 3));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        // At x = 100, t is 20, so the three channels are 130, 145 and 160, halfway between the
        // flat colours. At t = 0 and t = 40 the division is exact, so the flat parts hold
        // precisely the colours the tests count.
        const int32_t left = 40 + 30 * c, right = 220;
        const int32_t t = x < 80 ? 0 : x >= 120 ? 40 : x - 80;
        h.document.colour[size_t((v * 200 + x) * 3 + c)] = uint16_t(left + (right - left) * t / 40);
      }
  h.Build();
}

// Pixels of the colour in the columns [x0, x1) of the picture.
int32_t CountPixels(const minihost::TImageFile& p, int32_t x0, int32_t x1, uint16_t r, uint16_t g, uint16_t b) {
  int32_t n = 0;
  const int32_t channels = p.Channels();
  for (int32_t v = 0; v < p.height; ++v)
    for (int32_t x = std::max(x0, 0); x < x1 && x < p.width; ++x) {
      // Samples are interleaved row by row, so the step is the picture's own channel count, which
      // must be at least three.
      const uint16_t* s = &p.samples[(size_t(v) * size_t(p.width) + size_t(x)) * size_t(channels)];
      n += s[0] == r && s[1] == g && s[2] == b ? 1 : 0;
    }
  return n;
}

TEST_F(KeepDropDetailModule, TheMenuCommandShowsTheEyedropperColoursOfBothSides) {
  THost h;
  TwoColourDocument(h);
  std::filesystem::create_directories("keepdrop-detail-shots");
  const std::string shot = "keepdrop-detail-shots/detail.png";
  // A picture left by an earlier run would otherwise pass for this run's result.
  std::filesystem::remove(shot);
  auto player = Player(h,
                       "key I\nwait 100\nclick 40 60\nwait 200\n"
                       "key O\nwait 100\nclick 170 60\nwait 200\n"
                       "menu 32956\nwait 400\n"
                       "screenshot " + shot + " on 32956\n"
                       "menu 32956\nwait 200\n"
                       "key Ctrl+Q\n");
  RunFilter(h, *player);
  minihost::TImageFile picture;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile(shot, picture, error)) << error;
  // A cell's inside is 14 x 14 of its colour: the keep colour only in the
  // left half, the drop colour only in the right.
  const int32_t half = picture.width / 2;
  EXPECT_GE(CountPixels(picture, 0, half, 40, 70, 100), 14 * 14);
  EXPECT_EQ(CountPixels(picture, half, picture.width, 40, 70, 100), 0);
  EXPECT_GE(CountPixels(picture, half, picture.width, 220, 220, 220), 14 * 14);
  EXPECT_EQ(CountPixels(picture, 0, half, 220, 220, 220), 0);
}

TEST_F(KeepDropDetailModule, F9HidesAndShowsTheKeepPaletteAndTheDetailPaletteStartsHidden) {
  THost h;
  TwoColourDocument(h);
  auto player = Player(h, "wait 200\n");
  // A window that was not found counts as hidden, so this also works for a palette without a
  // window.
  auto visible = [](int32_t id) {
    HWND w = TRunScriptPlayer::FindRunWindow(id);
    return w && IsWindowVisible(w);
  };
  // Both start as the opposite of what is expected, so the checks fail if the step that sets them
  // did not run.
  bool keepAtStart = false, detailAtStart = true;
  player->Driver()
      .Do("look at the start", [&] {
        keepAtStart = visible(1960);
        detailAtStart = visible(32956);
      })
      .Do("F9", [] { minihost::PressKeys({VK_F9}); })
      .WaitFor("the keep palette is hidden", [&] { return !visible(1960); })
      .Do("F9 again", [] { minihost::PressKeys({VK_F9}); })
      .WaitFor("the keep palette is back", [&] { return visible(1960); })
      .Do("the drop palette never went", [&] { EXPECT_TRUE(visible(1962)); })
      .Do("exit", [] { minihost::PressKeys({VK_CONTROL, 'Q'}); });
  RunFilter(h, *player);
  EXPECT_TRUE(keepAtStart);
  EXPECT_FALSE(detailAtStart);
}

}  // namespace
