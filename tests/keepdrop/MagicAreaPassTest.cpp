// The whole-image pass over several threads against the same pass on one:
// random documents, lists, painted areas, modes, output grids and both
// depths, the masks compared sample by sample, and nothing left behind.
#include "base/Exceptions.h"
#include "base/WorkerPool.h"
#include "core/framework/SettingsParameters.h"
#include "keepdrop/KeepDropArea.h"
#include "keepdrop/MagicKernels.h"
#include "tests/keepdrop/KeepDropOpFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using keepdroptest::AddColourOf;
using keepdroptest::PaintRect;
using keepdroptest::TOpRun;

// Runs the whole-image kernel on random set-ups and requires the passes on 3 and 8 workers to give
// exactly what one worker gives. The traits here supply the operator and the full sample value for
// each depth, so one check body serves both. Each trial sets the tool's shared state (mode,
// thresholds, colour lists, areas), fills a read-back and a source image, and runs the kernel into
// a fresh buffer per pass. Samples flattens each buffer to a vector, and the vectors are compared
// whole.
template <class D>
struct TPassDepth;
template <>
struct TPassDepth<TKeepDropDepth8> {
  using Ops = TDepthOps8;
  static constexpr int32_t kDepth = 8;
  static constexpr uint32_t kFull = 255;
  static TKeepDropOpHandle Acquire(IOfflineImage* r, IOfflineImage* s) { return AcquireKeepDropOp(r, s); }
  static int32_t Uses() { return KeepDropOpUseCount(); }
};
template <>
struct TPassDepth<TKeepDropDepth16> {
  using Ops = TDepthOps16;
  static constexpr int32_t kDepth = 16;
  // Full is 32768, not 65535, so random() % (kFull + 1) draws 0 to 32768 with both ends included.
  static constexpr uint32_t kFull = 32768;
  static TSKeepDropOpHandle Acquire(IOfflineImage* r, IOfflineImage* s) { return AcquireSKeepDropOp(r, s); }
  static int32_t Uses() { return SKeepDropOpUseCount(); }
};

template <class Ops, class Sample>
std::vector<Sample> Samples(IOfflineImage& image, const VRect& bounds) {
  std::vector<Sample> all;
  for (int32_t v = bounds.top; v < bounds.bottom; ++v)
    for (int32_t h = bounds.left; h < bounds.right; ++h) {
      try {
        // Locked without allocating: the read must not give a uniform tile storage, because the
        // pass asks IsUniform about the same buffer afterwards.
        TScopedPixelLock<Ops> lock(image, VRect{v, h, v + 1, h + 1}, false);
        for (int32_t c = 0; c < image.channelCount; ++c)
          all.push_back(static_cast<const Sample*>(lock.Lock().data)[c]);
      } catch (const XUnmapped& uniform) {
        // A tile without storage throws before any sample is pushed, so each pixel adds its
        // channels exactly once.
        for (int32_t c = 0; c < image.channelCount; ++c) all.push_back(Sample(uniform.Value(c)));
      }
    }
  return all;
}

template <class D>
void CheckThreadedAgainstOneThread(uint32_t seed) {
  using P = TPassDepth<D>;
  using Ops = typename P::Ops;
  using Sample = typename D::Sample;
  using Buffer = TBufferImageOf<Ops>;
  // The engine's raw output is fixed by the standard, so a seed replays the same trials. Adding or
  // moving a draw changes everything drawn after it.
  std::mt19937 random(seed);
  const host::HVPoint tiles[] = {{16, 32}, {32, 32}, {8, 64}};
  int32_t painted = 0, colour = 0;
  for (int32_t trial = 0; trial < 14; ++trial) {
    const host::HVPoint tile = tiles[trial % 3];
    const int32_t height = 20 + int32_t(random() % 70), width = 20 + int32_t(random() % 90);
    TOpRun run(P::kDepth, host::plugInModeRGBColor, height, width, tile);
    const VRect bounds{0, 0, height, width};
    keepdroptest::SetToolMode(int32_t(random() % 3));
    const int32_t low = int32_t(random() % 200);
    // Low is 0 to 199 and high lies 1 to 50 above it, so high stays above low and ends at 249 at
    // most.
    keepdroptest::SetThresholds(low, low + 1 + int32_t(random() % 50));
    auto colourOf = [&] {
      std::vector<uint16_t> p(3);
      for (uint16_t& s : p) s = uint16_t(random() % 256);
      return p;
    };
    // Lists of 0 to 3 colours a side, painted areas now and then.
    for (bool keep : {true, false}) {
      for (int32_t i = int32_t(random() % 4); i > 0; --i) AddColourOf(keep ? *KeepColours : *DropColours, colourOf());
      if (random() % 2) {
        // Counts painted sides, not trials: up to two a trial, 28 in all.
        ++painted;
        for (int32_t i = 1 + int32_t(random() % 4); i > 0; --i) {
          const int32_t v = int32_t(random() % height), h = int32_t(random() % width);
          // The corner lies inside the image, but the rectangle may run up to 11 rows and 19
          // columns past its edge.
          PaintRect(GetArea(keep), {v, h, v + 1 + int32_t(random() % 12), h + 1 + int32_t(random() % 20)}, true);
        }
      }
    }
    if (!HasKeepOrDropColours()) {
      const uint16_t reference[4] = {uint16_t(random() % 256), uint16_t(random() % 256), uint16_t(random() % 256), 0};
      ReferenceColour->AddPixel(reference);
    }
    Decontaminate->value = int32_t(random() % 2);
    // The mask alone, or the colour channels and the mask.
    const int32_t readBackChannels = random() % 3 == 0 ? 4 : 1;
    colour += readBackChannels > 1;
    const VPoint imageTile{tile.v, tile.h};
    Buffer readBack(readBackChannels, 1, bounds, imageTile.v, imageTile.h);
    Buffer source(3, 1, bounds, imageTile.v, imageTile.h);
    for (int32_t v = 0; v < height; ++v)
      for (int32_t h = 0; h < width; ++h) {
        TScopedPixelLock<Ops> r(readBack, VRect{v, h, v + 1, h + 1}, true);
        TScopedPixelLock<Ops> s(source, VRect{v, h, v + 1, h + 1}, true);
        for (int32_t c = 0; c < readBackChannels; ++c)
          static_cast<Sample*>(r.Lock().data)[c] = Sample(random() % (P::kFull + 1));
        for (int32_t c = 0; c < 3; ++c)
          static_cast<Sample*>(s.Lock().data)[c] = Sample(random() % (P::kFull + 1));
      }
    // Output cells on the document's tiles, or on halves of them.
    const bool halves = random() % 3 == 0;
    // Only the output takes this grid. With halves, 16 x 32 tiles give 8 x 16 cells, so four
    // output cells read from one tile of the inputs.
    const VPoint cell{halves ? tile.v / 2 : tile.v, halves ? tile.h / 2 : tile.h};
    auto pass = [&](int32_t threads) {
      const int32_t previous = SetPassWorkerCount(threads);
      auto out = std::make_unique<Buffer>(readBackChannels, 1, bounds, cell.v, cell.h);
      {
        // The inner scope ends the handle's use of the operator before the result is read, which
        // the use count of 0 below relies on.
        const auto op = P::Acquire(&readBack, &source);
        TMagicAreaKernelOf<D>::Run(*out, op);
      }
      SetPassWorkerCount(previous);
      // The samples, and which tiles hold storage: uniform cells compacted alike.
      std::vector<Sample> all = Samples<Ops, Sample>(*out, bounds);
      // One flag per cell, probed at its top left pixel: 50 x 70 on 16 x 32 cells adds 4 x 3
      // flags.
      for (int32_t v = 0; v < height; v += cell.v)
        for (int32_t h = 0; h < width; h += cell.h) {
          Sample fill[4];
          all.push_back(out->IsUniform(VRect{v, h, v + 1, h + 1}, fill) ? 1 : 0);
        }
      return all;
    };
    // The threaded passes first, while the areas' map caches are empty.
    std::vector<std::vector<Sample>> threaded;
    for (int32_t threads : {3, 8}) {
      // Emptied before each threaded pass, so the second cannot lean on maps the first one built.
      GetKeepArea().EmptyMapCaches();
      GetDropArea().EmptyMapCaches();
      threaded.push_back(pass(threads));
    }
    const std::vector<Sample> one = pass(1);
    const std::string name = std::to_string(P::kDepth) + "-bit trial " + std::to_string(trial);
    for (size_t i = 0; i < threaded.size(); ++i) ASSERT_EQ(threaded[i], one) << name << ", pass " << i;
    EXPECT_EQ(P::Uses(), 0) << name;
    EXPECT_EQ(LiveWorkerThreads(), 0) << name;
    Decontaminate->value = 0;
  }
  // The table really reached the areas' maps and the colour forms.
  EXPECT_GT(painted, 3);
  EXPECT_GT(colour, 1);
}

TEST(MagicAreaPass, SeveralThreadsGiveTheMaskOfOneThreadBitForBit) {
  // A seed must also yield enough painted sides and four-channel trials for the closing counts, so
  // check those when changing it.
  CheckThreadedAgainstOneThread<TKeepDropDepth8>(11);
  CheckThreadedAgainstOneThread<TKeepDropDepth16>(12);
}

}  // namespace
