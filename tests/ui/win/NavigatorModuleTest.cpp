// Navigators through the real module in the mini host, played by run
// scripts: a navigator opened by its command shows the whole document with
// the frame, dragging the frame moves the work window's picture, and the next
// run in the same process brings the navigator back from its record.
#include "core/framework/File.h"
#include "core/framework/Preferences.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

constexpr int32_t kWidth = 1200, kHeight = 900;

// 40-pixel squares of two greys, so that any move of the picture shows.
void CheckedDocument(THost& h) {
  h.document.width = kWidth;
  h.document.height = kHeight;
  h.geometry.filterRect = {0, 0, kHeight, kWidth};
  h.geometry.wholeSize = {kHeight, kWidth};
  h.document.colour.resize(size_t(kWidth) * kHeight * 3);
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t c = 0; c < 3; ++c)
        h.document.colour[(size_t(v) * kWidth + size_t(x)) * 3 + size_t(c)] =
            ((v / 40 + x / 40) % 2) ? 220 : 60;
  h.Build();
}

class NavigatorModule : public TScriptedModuleTest {
 protected:
  void SetUp() override {
    TScriptedModuleTest::SetUp();
    std::filesystem::remove_all(kShots);
    std::filesystem::create_directories(kShots);
  }

  static minihost::TImageFile Shot(const std::string& name) {
    minihost::TImageFile picture;
    std::string error;
    EXPECT_TRUE(minihost::ReadImageFile(std::string(kShots) + "/" + name, picture, error)) << error;
    return picture;
  }

  std::string ShotsFolder() const override { return kShots; }
  static constexpr const char* kShots = "navigator-module-shots";
};

bool SamePicture(const minihost::TImageFile& a, const minihost::TImageFile& b) {
  return a.width == b.width && a.height == b.height && a.samples == b.samples;
}

TEST_F(NavigatorModule, TheNavigatorsFrameMovesThePictureAndTheNextRunReopensIt) {
  {
    THost h;
    CheckedDocument(h);
    // Commands rather than keys where the script only sets the stage: the
    // keys themselves are the in-process tests' business.
    auto player = Player(h,
                         "wait 300\n"
                         "menu 230\n"
                         "wait 400\n"
                         "screenshot navigator.png on 1919\n"
                         "screenshot whole.png\n"
                         "menu 32850\n"
                         "menu 32850\n"
                         "wait 300\n"
                         "screenshot zoomed.png\n"
                         // Hide and show the palettes: the navigator comes back on
                         // top of the work window it shares the screen with.
                         "menu 32805\n"
                         "wait 200\n"
                         "menu 32805\n"
                         "wait 300\n"
                         // The frame sits about the document's middle: 100, 75 of the navigator.
                         "drag 100 75 to 112 87 in 6 steps on 1919\n"
                         "wait 300\n"
                         "screenshot by-frame.png\n"
                         "menu 32771\n");
    EXPECT_EQ(RunFilter(h, *player), 1110);
  }
  const minihost::TImageFile navigator = Shot("navigator.png");
  // The whole 1200 x 900 document at the step 1/6 that fits 200 x 200.
  EXPECT_EQ(navigator.width, 200);
  EXPECT_EQ(navigator.height, 150);
  if (navigator.width == 200 && navigator.height == 150) {
    // The frame rings the whole image 2 pixels in, in XOR; inside, the squares.
    const uint16_t ring = navigator.At(1, 100, 0), inside = navigator.At(75, 100, 0);
    EXPECT_TRUE(ring != 60 && ring != 220) << ring;
    EXPECT_TRUE(inside == 60 || inside == 220) << inside;
  }
  const auto whole = Shot("whole.png"), zoomed = Shot("zoomed.png"), byFrame = Shot("by-frame.png");
  EXPECT_FALSE(SamePicture(whole, zoomed));
  EXPECT_FALSE(SamePicture(zoomed, byFrame)) << "the frame's drag scrolled the work view";
  {
    THost h;
    CheckedDocument(h);
    auto player = Player(h,
                         "wait 400\n"
                         "screenshot navigator-again.png on 1919\n"
                         "menu 32771\n");
    EXPECT_EQ(RunFilter(h, *player), 1110);
  }
  const minihost::TImageFile again = Shot("navigator-again.png");
  EXPECT_EQ(again.width, navigator.width) << "the navigator came back from its record";
  EXPECT_EQ(again.height, navigator.height);
  for (const auto& box : capture.Boxes()) ADD_FAILURE() << "a box: " << box.text;
}

}  // namespace
