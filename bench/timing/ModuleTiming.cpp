// A timing program of ours for both builds (the Windows build has no
// benchmark library): the whole-image magic brush with four keep and four
// drop colours and painted keep and drop areas, and one magic-wand click
// whose region grows over a whole document, each over generated 6-megapixel
// documents in the mini host. Each time is the best of three runs, printed
// as "name seconds" a line, so that scripts/bench.sh can set the 32-bit
// module's times beside the native build's.
#include "bench/MagicBenchDocument.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tools/MagicActions.h"
#include "tools/WandActions.h"
#include "tools/WandTool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr int32_t kHeight = 2048, kWidth = 3072;
constexpr int32_t kRuns = 3;

template <class Make>
double BestSeconds(Make make) {
  double best = 1e30;
  for (int32_t i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(make());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void OpaqueMask(TMagicBenchDocument& document) {
  minihost::TChannel& mask = *document.host.Channel(GetMaskChannel()->writePort);
  for (int32_t v = 0; v < kHeight; ++v)
    for (int32_t h = 0; h < kWidth; ++h) mask.SetSample(v, h, 255);
}

void Paint(TKeepDropArea& area, const VRect& r) {
  TBitBuffer bits(r, true);
  area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
}

// Reddish object blocks on a bluish ground, with strokes of both sides:
// keep strokes over the blocks, drop strokes over the ground, so the local
// colours vary over the whole document.
double PaintedPass() {
  TMagicBenchDocument document(kHeight, kWidth, [](int32_t v, int32_t h, int32_t n) {
    const bool object = (v / 256 + h / 256) % 3 == 0;
    return object ? std::array<int32_t, 3>{170 + n, 60 + n / 2, 50 + n} : std::array<int32_t, 3>{40 + n, 90 + n, 175 + n};
  });
  OpaqueMask(document);
  ToolboxState.currentTool = kMagicBrushToolId;
  ToolboxState.restore = false;
  ToolboxState.dual = false;
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t v = 100 + 150 * i, h = 200 + 230 * i;
    Paint(GetKeepArea(), VRect{v, h, v + 20, std::min(h + 300, kWidth)});
    Paint(GetDropArea(), VRect{std::min(v + 70, kHeight - 21), 40 + 240 * i, std::min(v + 70, kHeight - 21) + 20,
                               std::min(340 + 240 * i, kWidth)});
  }
  return BestSeconds([] { return NewMagicWholeAction(); });
}

// The whole document one noisy ground, its mask opaque: in erase mode the
// region grows over every pixel through the operator.
double WandClick() {
  TMagicBenchDocument document(kHeight, kWidth, [](int32_t, int32_t, int32_t n) {
    return std::array<int32_t, 3>{40 + n, 90 + n, 180 + n};
  });
  OpaqueMask(document);
  ToolboxState.currentTool = kWandToolId;
  ToolboxState.restore = false;
  return BestSeconds([] { return NewWandAction(VPoint{kHeight / 2, kWidth / 2}); });
}

}  // namespace

int main() {
  try {
    std::printf("painted-4x4-pass %.4f\n", PaintedPass());
    std::fflush(stdout);
    std::printf("wand-click %.4f\n", WandClick());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "timing failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "timing failed\n");
  }
  return 1;
}
