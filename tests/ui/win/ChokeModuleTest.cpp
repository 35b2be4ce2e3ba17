// The Choke command through the real module in the mini host: the menu
// command opens the amount dialog inside the run, a run script answers it
// as a user does, and the mask the host gets back is compared sample for
// sample with the choke kernel run here on the same samples.
#include "core/framework/File.h"
#include "core/host/HostServices.h"
#include "core/image/AreaTransfer.h"
#include "core/image/BufferImage.h"
#include "minihost/DocumentFile.h"
#include "minihost/MiniHost.h"
#include "minihost/RunScript.h"
#include "minihost/win/HostMainWindow.h"
#include "minihost/win/MessageBoxCapture.h"
#include "minihost/win/RunScriptPlayer.h"
#include "tests/core/host/BoundHost.h"
#include "tests/support/PreferenceFiles.h"
#include "tests/support/win/ScriptedModuleTest.h"
#include "tools/ChokeKernels.h"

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

class ChokeModule : public TScriptedModuleTest {
 protected:
  void SetUp() override {
    TScriptedModuleTest::SetUp();
    // The Choke dialog is the script's to answer.
    capture.otherDialog = [](void*) {};
  }

  // Whether the preferences file holds record 32790 with this amount.
  static bool SavedAmount(int32_t amount) {
    const std::vector<uint8_t> file = ReadTestFile(PreferencesPath());
    const TRecordBytes record = TRecordBytes().U32(32790).U32(4).U32(uint32_t(amount));
    return std::search(file.begin(), file.end(), record.Bytes().begin(), record.Bytes().end()) != file.end();
  }
};

// A soft-edged disc in the layer's transparency: full inside, a ramp of
// about eight pixels, clear outside, with a little unevenness on it.
std::vector<uint16_t> SoftDisc(int32_t depth) {
  const double full = depth == 16 ? 32768 : 255;
  std::vector<uint16_t> samples(size_t(kWidth) * kHeight);
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x) {
      const double r = std::hypot(v - 58.5, x - 77.0);
      double s = std::clamp((46.0 - r) / 8.0, 0.0, 1.0) * full;
      if (s > 0 && s < full) s = std::clamp(s + ((v * 7 + x * 13) % 5 - 2) * full / 255, 0.0, full);
      samples[size_t(v) * kWidth + size_t(x)] = uint16_t(std::lround(s));
    }
  return samples;
}

void SoftDiscDocument(THost& h, int32_t depth) {
  h.document.depth = depth;
  h.document.width = kWidth;
  h.document.height = kHeight;
  h.geometry.filterRect = {0, 0, kHeight, kWidth};
  h.geometry.wholeSize = {kHeight, kWidth};
  h.document.colour.assign(size_t(kWidth) * kHeight * 3, uint16_t(depth == 16 ? 16384 : 128));
  h.document.transparency = SoftDisc(depth);
  h.Build();
}

// The choke kernel here, on the same samples as the run's mask.
std::vector<uint16_t> ChokedHere(const std::vector<uint16_t>& samples, int32_t depth, double d) {
  TBoundHost bound;
  bound.host.document.depth = depth;
  bound.host.document.width = kWidth;
  bound.host.document.height = kHeight;
  bound.Rebuild();
  const VRect all{0, 0, kHeight, kWidth};
  FilterRect = all;
  std::vector<uint16_t> out(samples.size());
  if (depth == 16) {
    TSBufferImage image(1, 1, all, 128, 128);
    std::vector<uint16_t> in = samples;
    WriteImageArea16(image, image, VPixelLock{in.data(), 1, kWidth});
    std::unique_ptr<TSBufferImage> choked = ChokeImage16(all, image, d);
    ReadImageArea16(*choked, all, VPixelLock{out.data(), 1, kWidth});
  } else {
    TBufferImage image(1, 1, all, 128, 128);
    std::vector<uint8_t> in(samples.begin(), samples.end());
    WriteImageArea8(image, image, VPixelLock{in.data(), 1, kWidth});
    std::unique_ptr<TBufferImage> choked = ChokeImage8(all, image, d);
    std::vector<uint8_t> bytes(samples.size());
    ReadImageArea8(*choked, all, VPixelLock{bytes.data(), 1, kWidth});
    out.assign(bytes.begin(), bytes.end());
  }
  return out;
}

std::vector<uint16_t> ResultMask(THost& h) {
  std::vector<uint16_t> out;
  const minihost::TChannel* mask = minihost::ResultMaskChannel(h, true);
  if (!mask) return out;
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t x = 0; x < kWidth; ++x) out.push_back(mask->Sample(v, x));
  return out;
}

TEST_F(ChokeModule, EnterChokesTheMaskByHalfAPixelAsTheKernelDoes) {
  for (int32_t depth : {8, 16}) {
    capture.Clear();
    THost h;
    SoftDiscDocument(h, depth);
    const std::vector<uint16_t> before = h.document.transparency;
    auto player = Player(h,
                         "wait 100\n"
                         "menu 32790\n"
                         "expect field 1908 \"50\" selected\n"
                         "key Enter\n"
                         "wait 200\n"
                         "key Ctrl+S\n");
    EXPECT_EQ(RunFilter(h, *player), 0) << depth;
    const std::vector<uint16_t> got = ResultMask(h);
    const std::vector<uint16_t> expected = ChokedHere(before, depth, 0.5);
    ASSERT_EQ(got.size(), expected.size()) << depth;
    int32_t differ = 0;
    for (size_t i = 0; i < got.size(); ++i) differ += got[i] != expected[i];
    EXPECT_EQ(differ, 0) << depth << "-bit: samples off the kernel's choke";
    EXPECT_NE(got, before) << depth << "-bit: the choke changed the soft edge";
    EXPECT_TRUE(SavedAmount(50)) << depth;
    EXPECT_TRUE(capture.Boxes().empty()) << depth;
  }
}

TEST_F(ChokeModule, EscChangesNothing) {
  THost h;
  SoftDiscDocument(h, 8);
  const std::vector<uint16_t> before = h.document.transparency;
  auto player = Player(h,
                       "wait 100\n"
                       "menu 32790\n"
                       "expect field 1908 \"50\" selected\n"
                       "key Esc\n"
                       "wait 200\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  EXPECT_EQ(ResultMask(h), before);
  EXPECT_TRUE(capture.Boxes().empty());
}

// Cancel keeps the amount typed: saved at the end of the run and offered
// by the dialog of the next run, which a spread of -120 then applies.
TEST_F(ChokeModule, TheAmountTypedIsRememberedAcrossRunsEvenAfterCancel) {
  {
    THost h;
    SoftDiscDocument(h, 8);
    auto player = Player(h,
                         "wait 100\n"
                         "menu 32790\n"
                         "expect field 1908 \"50\" selected\n"
                         "key NumMinus\nkey 1\nkey 2\nkey 0\n"
                         "expect field 1908 \"-120\"\n"
                         "key Esc\n"
                         "wait 200\n"
                         "key Ctrl+Q\n");
    EXPECT_EQ(RunFilter(h, *player), 1110) << "nothing changed, nothing to ask";
    EXPECT_TRUE(SavedAmount(-120));
  }
  THost h;
  SoftDiscDocument(h, 8);
  const std::vector<uint16_t> before = h.document.transparency;
  auto player = Player(h,
                       "wait 100\n"
                       "menu 32790\n"
                       "expect field 1908 \"-120\" selected\n"
                       "key Enter\n"
                       "wait 200\n"
                       "key Ctrl+S\n");
  EXPECT_EQ(RunFilter(h, *player), 0);
  EXPECT_EQ(ResultMask(h), ChokedHere(before, 8, -1.2));
  EXPECT_TRUE(capture.Boxes().empty());
}

}  // namespace
