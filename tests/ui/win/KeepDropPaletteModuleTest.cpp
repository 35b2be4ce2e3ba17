// The keep and drop palettes of the real module in the mini host: the
// eyedroppers' colours appear in them, and a click on a set cell switches
// the set.
#include "core/framework/Preferences.h"
#include "core/framework/File.h"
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
#include <set>
#include <memory>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

// Runs the module from scripts in the mini host and judges the palettes by screenshots of their
// list boxes. The palettes' own objects are not reached from here, so pixels are the only
// evidence.
class KeepDropPaletteModule : public TScriptedModuleTest {
 protected:
  static std::vector<uint16_t> Mask(THost& h) {
    std::vector<uint16_t> out;
    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
    if (!mask) return out;
    for (int32_t v = 0; v < h.document.height; ++v)
      for (int32_t x = 0; x < h.document.width; ++x) out.push_back(mask->Sample(v, x));
    return out;
  }
  // The row height and set column of the palettes' lists, as the module
  // measures them on this system.
  static int32_t Row() { return GetSystemMetrics(SM_CXVSCROLL) + 16; }
};

// Two flat colours side by side, split at column 100, with a soft band
// between them so the magic brush has values to compute.
void TwoColourDocument(THost& h) {
  h.document.width = 200;
  h.document.height = 120;
  // Both the rectangle and the size name the vertical value first, so 120 comes before 200.
  h.geometry.filterRect = {0, 0, 120, 200};
  h.geometry.wholeSize = {120, 200};
  h.document.colour.resize(size_t(200 * 120 * 3));
  for (int32_t v = 0; v < 120; ++v)
    for (int32_t x = 0; x < 200; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        // The left colour is 40, 70, 100 and the right one 220 in all channels.
        const int32_t left = 40 + 30 * c, right = 220;
        // Rises from 0 at column 80 to 40 at column 120. At column 100 it is 20, so the first
        // channel is 40 + 180 * 20 / 40 = 130. Both ends stay flat, which gives the eyedroppers
        // exact colours at columns 40 and 130.
        const int32_t t = x < 80 ? 0 : x >= 120 ? 40 : x - 80;
        h.document.colour[size_t((v * 200 + x) * 3 + c)] = uint16_t(left + (right - left) * t / 40);
      }
  h.Build();
}

// Two colours blended across the middle, the rows waving a little.
void BlendDocument(THost& h) {
  const int32_t width = 160, height = 100;
  h.document.width = width;
  h.document.height = height;
  h.geometry.filterRect = {0, 0, int16_t(height), int16_t(width)};
  h.geometry.wholeSize = {int16_t(height), int16_t(width)};
  const uint8_t left[3] = {200, 60, 40}, right[3] = {30, 110, 210};
  h.document.colour.resize(size_t(width * height * 3));
  for (int32_t v = 0; v < height; ++v)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        // The ramp runs from column 32 to 128, so column 148, where the test clicks, has the pure
        // right colour.
        const double u = std::clamp((x - 32) / 96.0, 0.0, 1.0);
        // The factor u * (1 - u) is 0 at both ends and at most 0.25, so the wave shifts the blend
        // by 0.05 at most. The result stays between 0 and 1, and each sample between the two
        // colours.
        const double t = u + 0.2 * std::sin(v * 0.3) * u * (1 - u);
        h.document.colour[size_t((v * width + x) * 3 + c)] = uint16_t(std::lround(left[c] + (right[c] - left[c]) * t));
      }
  h.Build();
}

// Looks for an exact match in the first three channels and steps by the picture's channel count,
// so a further channel is passed over. The picture must have at least three.
bool HasPixel(const minihost::TImageFile& picture, uint16_t r, uint16_t g, uint16_t b) {
  const size_t n = size_t(picture.width) * size_t(picture.height);
  const int32_t channels = picture.Channels();
  for (size_t i = 0; i < n; ++i) {
    const uint16_t* p = &picture.samples[i * size_t(channels)];
    if (p[0] == r && p[1] == g && p[2] == b) return true;
  }
  return false;
}

TEST_F(KeepDropPaletteModule, EyedropperColoursShowInTheirPalettes) {
  THost h;
  TwoColourDocument(h);
  // Made before the script runs, as the screenshots are written into it. A directory that already
  // exists is no error.
  std::filesystem::create_directories("keepdrop-palette-shots");
  // Column 40 lies in the flat left colour and column 130 in the flat right one. Each eyedropper
  // is followed by a picture of one list box, 1960 for keep and 1962 for drop, and Ctrl+Q ends the
  // script.
  auto player = Player(h,
                       "key I\nwait 100\nclick 40 60\nwait 200\n"
                       "screenshot keepdrop-palette-shots/keep.png on 1960\n"
                       "key O\nwait 100\nclick 130 60\nwait 200\n"
                       "screenshot keepdrop-palette-shots/drop.png on 1962\n"
                       "key Ctrl+Q\n");
  RunFilter(h, *player);
  minihost::TImageFile keep, drop;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile("keepdrop-palette-shots/keep.png", keep, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile("keepdrop-palette-shots/drop.png", drop, error)) << error;
  EXPECT_TRUE(HasPixel(keep, 40, 70, 100));
  // The other colour must be absent too, or a colour shown in both palettes would pass.
  EXPECT_FALSE(HasPixel(keep, 220, 220, 220));
  EXPECT_TRUE(HasPixel(drop, 220, 220, 220));
  EXPECT_FALSE(HasPixel(drop, 40, 70, 100));
}

TEST_F(KeepDropPaletteModule, AClickOnASetCellSwitchesTheSetOffAndASecondOneOn) {
  THost h;
  BlendDocument(h);
  // The middle of the first row's set cell, which is as wide as the row is high. With a row of 33
  // this is "16 16".
  const std::string at = std::to_string(Row() / 2) + " " + std::to_string(Row() / 2);
  // After each click the pointer moves away before the picture is taken, so the hot look does not
  // enter the comparison. The wait of 600 before the second click keeps the two from joining into
  // a double click.
  auto player = Player(h,
                       "key O\nwait 100\nclick 148 50\nwait 200\n"
                       "screenshot keepdrop-palette-shots/on.png on 1962\n"
                       "click " + at + " on 1962\nwait 200\nmove 80 80\nwait 300\n"
                       "screenshot keepdrop-palette-shots/off.png on 1962\n"
                       "wait 600\nclick " + at + " on 1962\nwait 200\nmove 80 80\nwait 300\n"
                       "screenshot keepdrop-palette-shots/on-again.png on 1962\n"
                       "key Ctrl+Q\n");
  RunFilter(h, *player);
  minihost::TImageFile on, off, again;
  std::string error;
  ASSERT_TRUE(minihost::ReadImageFile("keepdrop-palette-shots/on.png", on, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile("keepdrop-palette-shots/off.png", off, error)) << error;
  ASSERT_TRUE(minihost::ReadImageFile("keepdrop-palette-shots/on-again.png", again, error)) << error;
  // The set cell changes its look (the pointer away, so not hot); the
  // colour's swatch does not.
  auto region = [](const minihost::TImageFile& p, int32_t x0, int32_t x1) {
    std::vector<uint16_t> out;
    for (int32_t v = 0; v < Row() - 1 && v < p.height; ++v)
      for (int32_t x = x0; x < x1 && x < p.width; ++x)
        for (int32_t c = 0; c < 3; ++c) out.push_back(p.samples[(size_t(v) * p.width + x) * p.Channels() + c]);
    return out;
  };
  EXPECT_NE(region(on, 0, Row()), region(off, 0, Row()));
  // Switching the set back on must restore the cell exactly, which also shows that the second
  // click was taken as a click of its own.
  EXPECT_EQ(region(on, 0, Row()), region(again, 0, Row()));
  EXPECT_EQ(region(on, Row(), Row() + 60), region(off, Row(), Row() + 60));
}

}  // namespace
