// The magic brush's costs on a mini host document, 8-bit RGB, with four keep
// and four drop colours in dual mode:
// - one drag step's action over a stroke of about 100,000 pixels, as a share
//   of the sampler's 25 ms period (the brush keeps up with the pointer while
//   it stays well below 1; the target is at most 0.4);
// - the whole-image command on a 24-megapixel document: its time, and the
//   peak memory it adds over what the document already holds.
#include "bench/MagicBenchDocument.h"
#include "bench/StrokeDisc.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "tools/MagicActions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The process's peak resident set in kB, and its reset (Linux).
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A document of reddish objects on a bluish ground with some noise, so the
// operator's projections see varied pixels; the brush in dual mode.
struct TBenchDocument : TMagicBenchDocument {
  TBenchDocument(int32_t height, int32_t width)
      : TMagicBenchDocument(height, width, [](int32_t v, int32_t h, int32_t n) {
          const bool object = ((v / 97) + (h / 131)) % 2 == 0;
          return object ? std::array<int32_t, 3>{190 + n, 60 + n, 50 + n}
                        : std::array<int32_t, 3>{40 + n, 90 + n, 180 + n};
        }) {
    ToolboxState.currentTool = kMagicBrushToolId;
    ToolboxState.restore = true;
    ToolboxState.dual = true;
  }
};

void StrokeStep(benchmark::State& state) {
  TBenchDocument document(1024, 1024);
  const auto mask = StrokeDisc(512, 512);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewMagicStrokeAction(*mask, true));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(action.get());
  }
  const double share = seconds / double(state.iterations()) / 0.025;
  state.counters["share_of_25ms"] = share;
  std::printf("stroke step over ~100,000 pixels: %.2f ms, %.3f of the 25 ms sampler period (target <= 0.4)\n",
              seconds * 1000 / double(state.iterations()), share);
}

void WholeImage(benchmark::State& state) {
  TBenchDocument document(4000, 6000);
  const long before = PeakKilobytes();
  for (auto _ : state) {
    ResetPeak();
    const long resident = PeakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewMagicWholeAction());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKilobytes();
    std::printf("whole image, 24 megapixels: %.2f s, peak %.1f MB above the %.1f MB resident before (document %.1f MB)\n",
                seconds, double(peak - resident) / 1024, double(resident) / 1024, double(before) / 1024);
    benchmark::DoNotOptimize(action.get());
  }
}

}  // namespace

BENCHMARK(StrokeStep)->Name("MagicBrush/StrokeStep")->Unit(benchmark::kMillisecond);
BENCHMARK(WholeImage)->Name("MagicBrush/WholeImage")->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
