// The pen in the real module, driven by a run script as a user draws: clicks
// make a closed path, a click on a segment inserts an anchor and a second
// one deletes it, the pictures show the path, and a click inside renders it
// into the mask (beside the same render made in this process) or, undone,
// brings path and mask back.
#include "core/framework/HostDoc.h"
#include "core/framework/Preferences.h"
#include "minihost/DocumentFile.h"
#include "minihost/ImageFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "paths/ActivePathView.h"
#include "paths/DocumentPath.h"
#include "tests/support/RecordingPathView.h"
#include "tests/support/win/ScriptedModuleTest.h"
#include "tests/tools/MagicHost.h"
#include "tools/PathRender.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using minihost::THost;
using minihost::TRunScriptPlayer;

namespace {

constexpr int32_t kWidth = 200, kHeight = 120;
constexpr int32_t kPenEdgeDefaultSoftness = 16;  // 'PthE' of fresh preferences

class PenModule : public TScriptedModuleTest {
};

// Two flat colours side by side, split at column 100.
void TwoColourDocument(THost& h) {
  h.document.width = kWidth;
  h.document.height = kHeight;
  h.geometry.filterRect = {0, 0, int16_t(kHeight), int16_t(kWidth)};
  h.geometry.wholeSize = {int16_t(kHeight), int16_t(kWidth)};
  h.document.colour.resize(size_t(kWidth * kHeight * 3));
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t c = 0; c < 3; ++c)
        h.document.colour[size_t((v * kWidth + x) * 3 + c)] = x < 100 ? uint16_t(40 + 30 * c) : uint16_t(220);
  h.Build();
}

minihost::TImageFile Picture(const std::string& file) {
  minihost::TImageFile picture;
  std::string error;
  EXPECT_TRUE(minihost::ReadImageFile(file, picture, error)) << file << ": " << error;
  return picture;
}

// The pixels (sample indices of the first channel) where two pictures differ.
std::vector<size_t> Differing(const minihost::TImageFile& a, const minihost::TImageFile& b) {
  std::vector<size_t> at;
  if (a.samples.size() != b.samples.size()) return at;
  const size_t step = size_t(a.colourChannels + (a.hasAlpha ? 1 : 0));
  for (size_t i = 0; i + step <= a.samples.size(); i += step)
    for (size_t c = 0; c < step; ++c)
      if (a.samples[i + c] != b.samples[i + c]) {
        at.push_back(i);
        break;
      }
  return at;
}

// Of the pixels at `at`, those that look like one of their four neighbours
// outside `at`. A path drawn in XOR over an even picture stands out from
// the pixels beside it; a picture without it is even there too.
size_t LikeANeighbour(const minihost::TImageFile& a, const std::vector<size_t>& at) {
  const size_t step = size_t(a.colourChannels + (a.hasAlpha ? 1 : 0));
  const size_t row = step * size_t(a.width);
  std::vector<bool> in(a.samples.size() / step, false);
  for (size_t i : at) in[i / step] = true;
  auto equal = [&](size_t i, size_t j) {
    for (size_t c = 0; c < step; ++c)
      if (a.samples[i + c] != a.samples[j + c]) return false;
    return true;
  };
  size_t like = 0;
  for (size_t i : at) {
    const size_t x = (i / step) % size_t(a.width);
    const size_t neighbours[] = {i >= row ? i - row : i, i + row < a.samples.size() ? i + row : i,
                                 x > 0 ? i - step : i, x + 1 < size_t(a.width) ? i + step : i};
    for (size_t j : neighbours)
      if (j != i && !in[j / step] && equal(i, j)) {
        ++like;
        break;
      }
  }
  return like;
}

// The script's rectangle rendered by a click inside in this process, over a
// mini host document of the same size with the mask full: what the module's
// render must give.
std::vector<uint16_t> NativeRender() {
  magictest::TMagicHost b(8, kHeight, kWidth, host::HVPoint{128, 128});
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x) b.Mask().SetSample(v, x, 255);
  TPath& path = DocumentPath(THostDoc::Instance());
  const double corners[4][2] = {{40, 20}, {160, 20}, {160, 100}, {40, 100}};
  for (const auto& c : corners) {
    // A script's point is the middle of its pixel.
    TPathAnchor a;
    a.x = c[0] + 0.5;
    a.y = c[1] + 0.5;
    path.anchors.push_back(std::move(a));
  }
  path.closed = true;
  TRecordingPathView view;
  SetActivePathView(&view);
  RenderPathToMask(VShortPoint{60, 100}, kPenEdgeDefaultSoftness);
  SetActivePathView(nullptr);
  return b.Samples(b.Mask());
}

// How far a pixel's centre lies from the rectangle's outline, which runs
// through the middles of the script's corner pixels.
double FromOutline(int32_t v, int32_t x) {
  const double px = x, py = v;
  const double dx = std::max(40 - px, px - 160), dy = std::max(20 - py, py - 100);
  if (dx <= 0 && dy <= 0) return -std::max(dx, dy);
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

TEST_F(PenModule, ClicksMakeAClosedPathThatEditsShowsAndRendersIntoTheMask) {
  const std::vector<uint16_t> native = NativeRender();
  for (bool undo : {false, true}) {
    capture.Clear();
    THost h;
    TwoColourDocument(h);
    const std::string tag = undo ? "pen-undo-" : "pen-";
    auto player = Player(h, "key P\nwait 100\nmove 100 60\nwait 100\nscreenshot " + tag + "empty.png\n"
                            "click 40 20\nclick 160 20\nclick 160 100\nclick 40 100\nclick 40 20\n"
                            "wait 100\nscreenshot " + tag + "closed.png\n"
                            "click 100 100\nwait 100\nscreenshot " + tag + "inserted.png\n"
                            "click 100 100\nwait 100\nmove 100 60\nwait 100\nscreenshot " + tag + "deleted.png\n"
                            "click 100 60\nwait 200\nscreenshot " + tag + "rendered.png\n" +
                                (undo ? "key Ctrl+Z\nwait 200\nscreenshot " + tag + "undone.png\n" : "") +
                                "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0);
    EXPECT_TRUE(capture.Boxes().empty());

    const minihost::TImageFile empty = Picture(tag + "empty.png"), closed = Picture(tag + "closed.png"),
                               inserted = Picture(tag + "inserted.png"), deleted = Picture(tag + "deleted.png"),
                               rendered = Picture(tag + "rendered.png");
    // The path's lines, squares and handles: at least the outline's length.
    const std::vector<size_t> path = Differing(empty, closed);
    EXPECT_GT(path.size(), 2u * (120 + 80)) << tag;
    // The inserted anchor shows; deleting it gives the straight side back.
    EXPECT_FALSE(Differing(closed, inserted).empty()) << tag;
    EXPECT_TRUE(Differing(closed, deleted).empty()) << tag;
    // After the render the path's pixels blend in with the rendered picture
    // as they did with the picture before the path was drawn.
    EXPECT_LT(LikeANeighbour(closed, path), path.size() / 10) << tag;
    EXPECT_GT(LikeANeighbour(rendered, path), path.size() / 2) << tag;

    const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
    ASSERT_NE(mask, nullptr);
    if (undo) {
      // Path and mask back: the picture is the closed path's again.
      EXPECT_TRUE(Differing(closed, Picture(tag + "undone.png")).empty());
      int32_t changed = 0;
      for (int32_t v = 0; v < kHeight; ++v)
        for (int32_t x = 0; x < kWidth; ++x) changed += mask->Sample(v, x) != 255;
      EXPECT_EQ(changed, 0);
      continue;
    }
    EXPECT_EQ(mask->Sample(60, 100), 0) << "inside";
    EXPECT_EQ(mask->Sample(5, 190), 255) << "far outside";
    // The module's render is this process's render of the same path; the
    // clicks may place the corners a fraction of a pixel off, which only the
    // outline's pixels can show.
    int32_t away = 0, edge = 0;
    std::string where;
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t x = 0; x < kWidth; ++x) {
        const int d = std::abs(int(mask->Sample(v, x)) - int(native[size_t(v * kWidth + x)]));
        if (FromOutline(v, x) > 3)
          away += d != 0;
        else
          edge += d > 96;
        if (d > 96 && where.size() < 400)
          where += " (" + std::to_string(v) + "," + std::to_string(x) + ": " + std::to_string(mask->Sample(v, x)) +
                   " " + std::to_string(native[size_t(v * kWidth + x)]) + ")";
      }
    EXPECT_EQ(where, "");
    EXPECT_EQ(away, 0);
    EXPECT_EQ(edge, 0);
  }
}

}  // namespace
