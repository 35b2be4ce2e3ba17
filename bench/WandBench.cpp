// The magic wand's click on a 24-megapixel mini host document, 8-bit RGB,
// four keep and four drop colours, erase mode on an opaque mask: the whole
// document is background, so the region grows over every pixel through the
// operator. Its time is printed beside the whole-image command over the same
// document (one operator pass without the growing, on one thread) as a ratio.
#include "base/WorkerPool.h"
#include "bench/MagicBenchDocument.h"
#include "core/framework/ToolboxState.h"
#include "core/host/DocumentChannels.h"
#include "tools/MagicActions.h"
#include "tools/WandActions.h"
#include "tools/WandTool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kHeight = 4000, kWidth = 6000;

// The whole document one noisy bluish ground, its mask opaque.
struct TBenchDocument : TMagicBenchDocument {
  TBenchDocument()
      : TMagicBenchDocument(kHeight, kWidth, [](int32_t, int32_t, int32_t n) {
          return std::array<int32_t, 3>{40 + n, 90 + n, 180 + n};
        }) {
    ToolboxState.currentTool = kWandToolId;
    ToolboxState.restore = false;
    minihost::TChannel& mask = *host.Channel(GetMaskChannel()->writePort);
    for (int32_t v = 0; v < kHeight; ++v)
      for (int32_t h = 0; h < kWidth; ++h) mask.SetSample(v, h, 255);
  }
};

template <class Make>
double Seconds(Make make) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<FAction> action(make());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  benchmark::DoNotOptimize(action.get());
  return seconds;
}

void WandClick(benchmark::State& state) {
  TBenchDocument document;
  double wand = 0, whole = 0;
  for (auto _ : state) {
    wand += Seconds([] { return NewWandAction(VPoint{kHeight / 2, kWidth / 2}); });
    // The wand grows on one thread: the pass it is held against runs on one too.
    const int32_t threads = SetPassWorkerCount(1);
    whole += Seconds([] { return NewMagicWholeAction(); });
    SetPassWorkerCount(threads);
  }
  const double n = double(state.iterations());
  state.counters["wand_s"] = wand / n;
  state.counters["ratio_to_whole_image"] = wand / whole;
  std::printf("wand click growing over 24 megapixels: %.2f s; the whole-image command %.2f s; ratio %.2f\n",
              wand / n, whole / n, wand / whole);
}

}  // namespace

BENCHMARK(WandClick)->Name("Wand/Click")->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
