// The erase and restore actions on a mini host document, 8-bit RGB:
// - one drag step of the brush and of the airbrush (with a keep area over
//   half the stroke) over about 100,000 pixels, as a share of the sampler's
//   25 ms period (target at most 0.1);
// - the whole-image erase and restore over 24 megapixels, as memcpy's time
//   over the same bytes divided by the action's (target at least 0.3).
#include "bench/MagicBenchDocument.h"
#include "bench/MemcpySeconds.h"
#include "bench/StrokeDisc.h"
#include "core/framework/HostDoc.h"
#include "core/framework/ToolboxState.h"
#include "core/image/BitBuffer.h"
#include "keepdrop/KeepDropArea.h"
#include "tools/EraseRestoreActions.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Building the document also resets the global tool state, so a benchmark that needs restore mode
// must set it after this constructor has run.
struct TBenchDocument : TMagicBenchDocument {
  TBenchDocument(int32_t height, int32_t width)
      : TMagicBenchDocument(height, width, [](int32_t v, int32_t h, int32_t n) {
          return std::array<int32_t, 3>{90 + n, 120 + n, 150 + n};
        }) {
    ToolboxState.currentTool = 3270;
    ToolboxState.restore = false;
  }
};

// Times only the make() call, which is where the action does its measured work; nothing else is
// called on it. The action is destroyed at the end of the loop body, after the clock has been
// read, so its release counts in the library's own time but not in the share. The library may call
// a benchmark several times while it settles the iteration count, so the line can be printed more
// than once.
template <class Make>
void TimedStep(benchmark::State& state, const char* name, Make make) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(make());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(action.get());
  }
  // Mean seconds per step over the 0.025 s period: a step of 2 ms gives 0.08, and 2.5 ms just
  // meets the 0.1 target.
  const double share = seconds / double(state.iterations()) / 0.025;
  state.counters["share_of_25ms"] = share;
  std::printf("%s over ~100,000 pixels: %.2f ms, %.3f of the 25 ms sampler period (target <= 0.1)\n", name,
              seconds * 1000 / double(state.iterations()), share);
}

void BrushStep(benchmark::State& state) {
  TBenchDocument document(1024, 1024);
  // The mask is built once, outside the timing, and each iteration applies it to the same document
  // without a reset between steps.
  const auto mask = StrokeDisc(512, 512);
  TimedStep(state, "brush drag step", [&] { return NewBrushStrokeAction(*mask, true); });
}

void AirbrushStep(benchmark::State& state) {
  TBenchDocument document(1024, 1024);
  // Keep painted over the stroke's left half.
  const VRect kept{300, 300, 724, 512};
  // The rectangle is 424 rows by 212 columns and ends at column 512, the disc's centre, so the
  // keep area's edge cuts the stroke in two.
  TBitBuffer bits(kept, true);
  // The row step is worked out from the same width as the buffer, 212 pixels, and must stay in
  // line with it. The area is written before the timed loop, so painting it costs the step
  // nothing.
  GetKeepArea().WriteBits(kept, {bits.Words(), 0, WordsPerRow(XRect(kept).Width())});
  const auto mask = StrokeDisc(512, 512);
  TimedStep(state, "airbrush drag step (keep area)", [&] { return NewAirbrushStrokeAction(*mask, true); });
}

void WholeImage(benchmark::State& state, bool restore, bool colour) {
  TBenchDocument document(4000, 6000);
  // Has to follow the document's constructor, which sets restore to false.
  ToolboxState.restore = restore;
  THostDoc::Instance().colourChanged = colour;
  // One byte a pixel makes 24 MB, four with colour make 96 MB; the memcpy baseline copies the same
  // amount.
  const size_t bytes = size_t(4000) * 6000 * (colour ? 4 : 1);
  const double copy = MemcpySeconds(bytes);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<FAction> action(NewWholeImageAction());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(action.get());
  }
  seconds /= double(state.iterations());
  // Here higher is better, the reverse of the drag steps' share: a 6 ms copy against a 20 ms
  // action gives 0.3.
  state.counters["memcpy_ratio"] = copy / seconds;
  std::printf("whole image %s, 24 megapixels: %.1f ms, memcpy of its %.0f MB %.1f ms, ratio %.2f (target >= 0.3)\n",
              restore ? (colour ? "colour restore" : "restore") : "erase", seconds * 1e3, double(bytes) / 1e6,
              copy * 1e3, copy / seconds);
}

// Colour is only paired with restore; the printed label has no separate wording for a colour
// erase.
void WholeErase(benchmark::State& state) { WholeImage(state, false, false); }
void WholeRestore(benchmark::State& state) { WholeImage(state, true, false); }
void WholeColourRestore(benchmark::State& state) { WholeImage(state, true, true); }

}  // namespace

BENCHMARK(BrushStep)->Name("Brush/DragStep")->Unit(benchmark::kMillisecond);
BENCHMARK(AirbrushStep)->Name("Airbrush/DragStep")->Unit(benchmark::kMillisecond);
// A fixed count stops the library from calling the function again to find one, which would rebuild
// the 24-megapixel document and repeat the memcpy measurement each time.
BENCHMARK(WholeErase)->Name("EraseRestore/WholeErase")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WholeRestore)->Name("EraseRestore/WholeRestore")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WholeColourRestore)->Name("EraseRestore/WholeColourRestore")->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
