// The magic brush's costs on a mini host document, 8-bit RGB, with four keep
// and four drop colours in dual mode:
// - one drag step's action over a stroke of about 100,000 pixels, as a share
//   of the sampler's 25 ms period (the brush keeps up with the pointer while
//   it stays well below 1; the target is at most 0.4);
// - the whole-image command on a 24-megapixel document and, with both areas
//   painted, on a 4-megapixel one: its time on one thread and on the pool,
//   the speed-up, and the peak memory it adds over what the document holds.
#include "base/WorkerPool.h"
#include "bench/MagicBenchDocument.h"
#include "bench/StrokeDisc.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "keepdrop/KeepDropArea.h"
#include "tools/MagicActions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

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

// A highlighter stroke's bits: the rectangle highlighted, its seeds found.
void PaintStroke(TKeepDropArea& area, const VRect& r) {
  TBitBuffer bits(r, true);
  area.WriteBits(r, {bits.Words(), 0, WordsPerRow(XRect(r).Width())});
}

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

// The whole-image command on one thread and on the pool, its speed-up over
// one thread (target: at least half the threads, up to 8), and each pass's
// peak above the resident set before the first one. The second pass reuses
// heap the first gave back, so its figure bounds what it needs in all.
void WholeImageOnThreads(TBenchDocument& document, const char* what) {
  const long before = PeakKilobytes();
  double seconds[2] = {0, 0};
  const int32_t threads[2] = {1, PassWorkerCount()};
  long baseline = 0;
  for (int32_t run = 0; run < 2; ++run) {
    const int32_t previous = SetPassWorkerCount(threads[run]);
    ResetPeak();
    const long resident = PeakKilobytes();
    if (run == 0) baseline = resident;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewMagicWholeAction());
    seconds[run] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKilobytes();
    SetPassWorkerCount(previous);
    std::printf("whole image, %s, %d thread%s: %.2f s, peak %.1f MB above the %.1f MB resident before the "
                "first pass (document %.1f MB)\n",
                what, threads[run], threads[run] == 1 ? "" : "s", seconds[run], double(peak - baseline) / 1024,
                double(baseline) / 1024, double(before) / 1024);
    benchmark::DoNotOptimize(action.get());
  }
  const double speedUp = seconds[0] / seconds[1];
  std::printf("whole image, %s: one thread %.2f s, %d threads %.2f s, speed-up %.2f (target >= %.1f; %u processors)\n",
              what, seconds[0], threads[1], seconds[1], speedUp, threads[1] / 2.0,
              std::thread::hardware_concurrency());
}

void WholeImage(benchmark::State& state) {
  TBenchDocument document(4000, 6000);
  for (auto _ : state) WholeImageOnThreads(document, "24 megapixels, four keep and four drop colours");
}

// Both areas painted over a smaller document: the local colour maps are
// built for every cell too.
void WholeImagePainted(benchmark::State& state) {
  TBenchDocument document(2048, 2048);
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t v = 150 + 300 * i;
    PaintStroke(GetKeepArea(), VRect{v, 100, v + 24, 1900});
    PaintStroke(GetDropArea(), VRect{v + 120, 100, v + 144, 1900});
  }
  for (auto _ : state) WholeImageOnThreads(document, "4 megapixels, both areas painted");
}

}  // namespace

BENCHMARK(StrokeStep)->Name("MagicBrush/StrokeStep")->Unit(benchmark::kMillisecond);
BENCHMARK(WholeImage)->Name("MagicBrush/WholeImage")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(WholeImagePainted)->Name("MagicBrush/WholeImagePainted")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
