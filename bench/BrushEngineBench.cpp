// Stamping brush dabs into a stroke mask, as a ratio to memcpy over the same
// bytes (the dabs' own boxes) in the same run, at 8 and 16 bits. The dabs are
// cached, so this is the screen blend over locked tile pieces. Two shapes: a
// firm brush about 80 pixels across, where the per-row costs weigh most, and
// the brush tools' default pair (128, 144), soft and about 295 across.
#include "bench/ThroughputReporter.h"
#include "module/PlugInEntry.h"
#include "minihost/MiniHost.h"
#include "tools/BrushEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct TShape {
  int32_t size, edge;
};
constexpr TShape kFirm{120, 30}, kSoft{128, 144};
constexpr int32_t kStamps = 64;
constexpr int32_t kMaskHeight = 512, kMaskWidth = 2304;

struct TBenchHost {
  minihost::THost host;
  TTessaryFilter filter;
  TBenchHost() {
    host.Build();
    filter.SetParameterBlock(&host.Filter());
  }
};

TBenchHost& Host() {
  static TBenchHost h;
  return h;
}

// The bytes one stamp covers.
template <class Dab>
size_t DabBytes(const Dab& dab, size_t sample) {
  return size_t(dab.bounds.Width()) * size_t(dab.bounds.Height()) * sample;
}

size_t StampBytes(TShape shape, bool deep) {
  if (deep) {
    PrepareSDabCache(shape.size, shape.edge);
    return DabBytes(MakeSDab(0, 0), 2);
  }
  PrepareDabCache(shape.size, shape.edge);
  return DabBytes(MakeDab(0, 0), 1);
}

// Dabs along a slightly wavy line, crossing tile edges at every kind of place.
template <class Image>
void Stamps(benchmark::State& state, TShape shape) {
  Host();
  constexpr bool k16 = sizeof(typename Image::Sample) == 2;
  const size_t bytes = StampBytes(shape, k16);
  Image mask(1, 1, VRect{0, 0, kMaskHeight, kMaskWidth}, 128, 128);
  for (auto _ : state) {
    for (int32_t i = 0; i < kStamps; ++i) {
      const double x = 160 + i * 29.37, y = 246 + (i % 7) * 3.3;
      if constexpr (k16) StampSDab(mask, x, y); else StampDab(mask, x, y);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * kStamps);
}

// Source and destination in one block, 2048 bytes off a multiple of 4096
// apart: two separate large allocations both start just past a page boundary,
// and a copy between addresses that agree in their low 12 bits stalls on
// false store-to-load dependencies, which made the baseline several times slower.
// The copy goes round a block no larger than the mask the stamps land in, so
// neither side works from a bigger share of memory than the other.
void CopyBaseline(benchmark::State& state, size_t bytes, size_t reach) {
  const size_t span = std::min(bytes, reach);
  const size_t distance = (span / 4096 + 1) * 4096 + 2048;
  std::vector<uint8_t> block(distance + span, 3);
  uint8_t* a = block.data();
  uint8_t* b = block.data() + distance;
  for (auto _ : state) {
    for (size_t done = 0; done < bytes; done += span) std::memcpy(b, a, std::min(span, bytes - done));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void Memcpy(benchmark::State& state, TShape shape, bool deep) {
  CopyBaseline(state, StampBytes(shape, deep) * kStamps, size_t(kMaskHeight) * kMaskWidth * (deep ? 2 : 1));
}
void Stamps8(benchmark::State& state, TShape shape) { Stamps<TBufferImage>(state, shape); }
void Stamps16(benchmark::State& state, TShape shape) { Stamps<TSBufferImage>(state, shape); }

}  // namespace

// Named after the area first, so one filter selects it in every program.
BENCHMARK_CAPTURE(Memcpy, firm8, kFirm, false)->Name("Brush/Memcpy/firm8");
BENCHMARK_CAPTURE(Memcpy, firm16, kFirm, true)->Name("Brush/Memcpy/firm16");
BENCHMARK_CAPTURE(Memcpy, soft8, kSoft, false)->Name("Brush/Memcpy/soft8");
BENCHMARK_CAPTURE(Memcpy, soft16, kSoft, true)->Name("Brush/Memcpy/soft16");
BENCHMARK_CAPTURE(Stamps8, firm, kFirm)->Name("Brush/Stamps8/firm");
BENCHMARK_CAPTURE(Stamps16, firm, kFirm)->Name("Brush/Stamps16/firm");
BENCHMARK_CAPTURE(Stamps8, soft, kSoft)->Name("Brush/Stamps8/soft");
BENCHMARK_CAPTURE(Stamps16, soft, kSoft)->Name("Brush/Stamps16/soft");

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::map<std::string, std::string> baselines = {
      {"Brush/Stamps8/firm", "Brush/Memcpy/firm8"},
      {"Brush/Stamps16/firm", "Brush/Memcpy/firm16"},
      {"Brush/Stamps8/soft", "Brush/Memcpy/soft8"},
      {"Brush/Stamps16/soft", "Brush/Memcpy/soft16"}};
  TThroughputReporter reporter(baselines);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
