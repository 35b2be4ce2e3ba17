// The magic pen through the real module in the mini host, with real input
// from a run script: key N, clicks round a soft-edged disc on a photo-like
// background, a click on the first anchor closes the path, a click away
// from it renders the path into the mask, Save and Apply.
#include "core/framework/File.h"
#include "core/framework/Preferences.h"
#include "minihost/DocumentFile.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/support/win/ScriptedModuleTest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;
constexpr double kCentreX = 80, kCentreY = 60, kRadius = 35;

class MagicPenModule : public TScriptedModuleTest {
};

// A light disc with a soft edge over a darker, gently shaded background.
void DiscDocument(THost& h) {
  h.document.width = kWidth;
  h.document.height = kHeight;
  h.geometry.filterRect = {0, 0, int16_t(kHeight), int16_t(kWidth)};
  h.geometry.wholeSize = {int16_t(kHeight), int16_t(kWidth)};
  h.document.colour.resize(size_t(kWidth) * kHeight * 3);
  const double back[3] = {60, 80, 50}, disc[3] = {225, 190, 150};
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x) {
      const double r = std::hypot(x + 0.5 - kCentreX, v + 0.5 - kCentreY);
      const double cover = std::clamp(kRadius + 0.75 - r, 0.0, 1.5) / 1.5;
      for (int32_t c = 0; c < 3; ++c) {
        const double shade = back[c] + 0.15 * (x + v) + ((x * 7 + v * 13 + c * 5) % 9);
        h.document.colour[(size_t(v) * kWidth + size_t(x)) * 3 + size_t(c)] =
            uint16_t(std::lround(shade + (disc[c] - shade) * cover));
      }
    }
  h.Build();
}

size_t DifferentBytes(const minihost::TImageFile& a, const minihost::TImageFile& b) {
  if (a.width != b.width || a.height != b.height || a.samples.size() != b.samples.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t k = 0; k < a.samples.size(); ++k) n += a.samples[k] != b.samples[k];
  return n;
}

TEST_F(MagicPenModule, ClicksRoundADiscCloseThePathAndAClickOutsideRendersItToTheEdge) {
  THost h;
  DiscDocument(h);
  std::filesystem::remove_all("magic-pen-shots");
  std::filesystem::create_directories("magic-pen-shots");
  const std::string base = "magic-pen-shots/base.png", shown = "magic-pen-shots/path.png",
                    rendered = "magic-pen-shots/rendered.png";
  auto player = Player(h,
                       "key N\n"
                       "wait 100\n"
                       "move 150 110\n"
                       "screenshot " + base + "\n"
                       "click 80 25\n"
                       "click 115 60\n"
                       "click 80 95\n"
                       "click 45 60\n"
                       "click 80 25\n"
                       "move 150 110\n"
                       "wait 50\n"
                       "screenshot " + shown + "\n"
                       "click 150 110\n"
                       "move 150 111\n"
                       "wait 50\n"
                       "screenshot " + rendered + "\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  EXPECT_TRUE(capture.Boxes().empty());

  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  ASSERT_NE(mask, nullptr);
  // Erased outside the path, kept inside; the 128 contour on the disc's edge.
  int32_t off = 0;
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x) {
      const double r = std::hypot(x + 0.5 - kCentreX, v + 0.5 - kCentreY);
      const uint16_t m = mask->Sample(v, x);
      if ((m >= 128 && r > kRadius + 1.5) || (m < 128 && r < kRadius - 1.5)) ++off;
    }
  EXPECT_EQ(off, 0);
  EXPECT_EQ(mask->Sample(5, 5), 0);
  EXPECT_EQ(mask->Sample(60, 80), 255);

  minihost::TImageFile a, b, c;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile(base, a, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile(shown, b, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile(rendered, c, error)) << error;
  // The path shows over the document, and the render changed the picture.
  EXPECT_GT(DifferentBytes(a, b), 100u);
  EXPECT_GT(DifferentBytes(b, c), 100u);
}

}  // namespace
