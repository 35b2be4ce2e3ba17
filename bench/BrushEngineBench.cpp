// Stamping brush dabs into a stroke mask, as a ratio to memcpy over the same
// bytes (the dabs' own area) in the same run, at 8 and 16 bits. The dabs are
// cached, so this is the screen blend over locked tile pieces.
#include "bench/ThroughputReporter.h"
#include "core/host/PlugIn.h"
#include "minihost/MiniHost.h"
#include "tools/BrushEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSize = 120, kEdge = 30;  // a brush about 40 pixels across
constexpr int32_t kStamps = 64;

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

template <class Image>
void Stamps(benchmark::State& state) {
  Host();
  constexpr bool k16 = sizeof(typename Image::Sample) == 2;
  size_t bytes;
  if (k16) {
    PrepareSDabCache(kSize, kEdge);
    bytes = DabBytes(MakeSDab(0, 0), 2);
  } else {
    PrepareDabCache(kSize, kEdge);
    bytes = DabBytes(MakeDab(0, 0), 1);
  }
  Image mask(1, 1, VRect{0, 0, 512, 2048}, 128, 128);
  for (auto _ : state) {
    for (int32_t i = 0; i < kStamps; ++i) {
      const double x = 64 + i * 29.37, y = 256 + (i % 7) * 3.3;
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
void CopyBaseline(benchmark::State& state, size_t bytes) {
  const size_t distance = (bytes / 4096 + 1) * 4096 + 2048;
  std::vector<uint8_t> block(distance + bytes, 3);
  uint8_t* a = block.data();
  uint8_t* b = block.data() + distance;
  for (auto _ : state) {
    std::memcpy(b, a, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void Memcpy(benchmark::State& state) {
  PrepareDabCache(kSize, kEdge);
  CopyBaseline(state, DabBytes(MakeDab(0, 0), 1) * kStamps);
}

void Memcpy16(benchmark::State& state) {
  PrepareSDabCache(kSize, kEdge);
  CopyBaseline(state, DabBytes(MakeSDab(0, 0), 2) * kStamps);
}

}  // namespace

BENCHMARK(Memcpy);
BENCHMARK(Memcpy16);
BENCHMARK_TEMPLATE(Stamps, TBufferImage);
BENCHMARK_TEMPLATE(Stamps, TSBufferImage);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::map<std::string, std::string> baselines = {
      {"Stamps<TBufferImage>", "Memcpy"}, {"Stamps<TSBufferImage>", "Memcpy16"}};
  TThroughputReporter reporter(baselines);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
