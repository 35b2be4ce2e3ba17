// Throughput of the raster row operations over a 4096 x 4096 image, 8-bit and
// 16-bit, each printed as a ratio to memcpy (memset for fills) over the same
// bytes, measured in the same run.
#include "bench/ThroughputReporter.h"
#include "core/image/RasterRows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Both the height and the width of every image, and the row step of the single-channel views. A
// side divisible by 4 lets the inner rectangle and the four-channel cases divide evenly.
constexpr int32_t kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

// One set of images shared by all the benchmarks. Nothing refills it between runs, so an operation
// that changes b or b16 in place leaves its result as the next one's input.
struct TImages {
  std::vector<uint8_t> a, b, mask, weight, uniform;
  std::vector<uint16_t> a16, b16, uniform16;
  // Uniform areas are the slow case of the test: every sample is looked at.
  TImages()
      : a(kPixels), b(kPixels), mask(kPixels), weight(kPixels), uniform(kPixels, 3), a16(kPixels),
        b16(kPixels), uniform16(kPixels, 32768) {
    for (size_t i = 0; i < kPixels; ++i) {
      // The cast wraps modulo 256, so i = 37 gives 259 and stores 3. An odd factor runs through
      // all 256 values in every 256 pixels.
      a[i] = uint8_t(i * 7);
      b[i] = uint8_t(i * 13 + 5);
      mask[i] = uint8_t(i * 31 + 1);
      // Half the mask, so a weight never exceeds the mask at the same pixel: at i = 1 the mask is
      // 32 and the weight 16.
      weight[i] = uint8_t(mask[i] / 2);
      // The remainder keeps 16-bit samples within 0 to 32768, both ends included, instead of using
      // the whole uint16_t range.
      a16[i] = uint16_t((i * 7) % 32769);
      b16[i] = uint16_t((i * 13) % 32769);
    }
  }
};
// Built on the first call, so registering the benchmarks allocates no images.
TImages& Images() {
  static TImages images;
  return images;
}

// These views point into the vector's own storage, so it must not be resized while one is in use.
VRasterRows Rows(std::vector<uint8_t>& v) { return {v.data(), kSide}; }
VRasterRows Rows(std::vector<uint16_t>& v) { return {v.data(), kSide}; }
VPixelLock Lock(std::vector<uint8_t>& v) { return {v.data(), 1, kSide}; }
VPixelLock Lock(std::vector<uint16_t>& v) { return {v.data(), 1, kSide}; }

// Which baseline each operation is held against.
std::map<std::string, std::string>& Baselines() {
  // The reporter keeps a reference to this map, not a copy, so the map has to outlive it; static
  // storage sees to that.
  static std::map<std::string, std::string> baselines;
  return baselines;
}

template <class Body>
void Register(const std::string& name, const std::string& baseline, size_t bytes, Body body) {
  // Every name starts with the area, so one filter selects it in every program.
  const std::string full = "Rows/" + name;
  // An empty baseline stays empty, which keeps the memcpy and memset rows out of the reporter's
  // table. Others need the same prefix to match a recorded rate; a misspelt baseline, or one
  // excluded by a filter, prints a ratio of 0.00.
  Baselines()[full] = baseline.empty() ? baseline : "Rows/" + baseline;
  // The lambda runs long after Register has returned, so it must capture body and bytes by value.
  benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
    // Fetched before the timed loop, so the first benchmark's time does not include filling the
    // images.
    TImages& im = Images();
    for (auto _ : state) {
      body(im);
      // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
      benchmark::ClobberMemory();
    }
    // This produces the bytes_per_second counter the reporter reads; without it the operation
    // would be missing from the table.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}

void RegisterAll() {
  const size_t bytes8 = kPixels, bytes16 = kPixels * 2;
  // Baselines first, so that they run in the same conditions just before.
  Register("memcpy/8bit", "", bytes8, [](TImages& im) { std::memcpy(im.b.data(), im.a.data(), kPixels); });
  Register("memset/8bit", "", bytes8, [](TImages& im) { std::memset(im.b.data(), 7, kPixels); });
  Register("memcpy/16bit", "", bytes16, [](TImages& im) { std::memcpy(im.b16.data(), im.a16.data(), kPixels * 2); });
  Register("memset/16bit", "", bytes16, [](TImages& im) { std::memset(im.b16.data(), 7, kPixels * 2); });

  // From 1024 to 3072 on both axes: a quarter of the pixels lie inside and three quarters outside,
  // hence the 3 / 4 in the byte counts of the operations that use it.
  const VRect inner{kSide / 4, kSide / 4, 3 * kSide / 4, 3 * kSide / 4};
  Register("ReadRows8", "memcpy/8bit", bytes8, [](TImages& im) { ReadRows8(Rows(im.a), kSide, kSide, Rows(im.b)); });
  Register("WriteRows8", "memcpy/8bit", bytes8, [](TImages& im) { WriteRows8(Rows(im.b), kSide, kSide, Rows(im.a)); });
  Register("FillRows8", "memset/8bit", bytes8, [](TImages& im) { FillRows8(Rows(im.b), 7, kSide, kSide); });
  Register("FillRect8", "memset/8bit", bytes8, [](TImages& im) { FillRect8(Lock(im.b), 7, kSide, kSide); });
  Register("FillPixels8", "memset/8bit", bytes8, [](TImages& im) {
    const uint8_t v = 7;
    FillPixels8(Lock(im.b), &v, kSide, kSide);
  });
  Register("FillOutsideRect8", "memset/8bit", bytes8 * 3 / 4, [=](TImages& im) {
    FillOutsideRect8(Lock(im.b), 7, kSide, kSide, inner);
  });
  Register("InvertRows8", "memcpy/8bit", bytes8, [](TImages& im) { InvertRows8(Rows(im.b), kSide, kSide); });
  // Works in place, so each iteration starts from the last one's result; a second pass with the
  // same value restores b.
  Register("XorRows8", "memcpy/8bit", bytes8, [](TImages& im) { XorRows8(Rows(im.b), 0x5a, kSide, kSide); });
  Register("ScreenRows8", "memcpy/8bit", bytes8, [](TImages& im) { ScreenRows8(Rows(im.b), kSide, kSide, Rows(im.a)); });
  Register("BlendByMask8", "memcpy/8bit", bytes8, [](TImages& im) {
    BlendByMask8(Lock(im.b), Lock(im.a), kSide, kSide, Rows(im.mask));
  });
  Register("BlendByMask8/4ch", "memcpy/8bit", bytes8, [](TImages& im) {
    // 2048 x 2048 pixels of four channels: the same 16 MB.
    const int32_t side = kSide / 2;
    // Colour rows step by 2048 * 4 = 8192 samples but mask rows by 2048, as the mask has one
    // sample per pixel; only its first quarter is used.
    BlendByMask8({im.b.data(), 4, side * 4}, {im.a.data(), 4, side * 4}, side, side, {im.mask.data(), side});
  });
  Register("CompositeByCoverage8", "memcpy/8bit", bytes8, [](TImages& im) {
    CompositeByCoverage8(Lock(im.b), Lock(im.a), kSide, kSide, Rows(im.weight), Rows(im.mask));
  });
  Register("CompositeByCoverage8/4ch", "memcpy/8bit", bytes8, [](TImages& im) {
    const int32_t side = kSide / 2;
    CompositeByCoverage8({im.b.data(), 4, side * 4}, {im.a.data(), 4, side * 4}, side, side,
                         {im.weight.data(), side}, {im.mask.data(), side});
  });
  Register("IsUniformArea8", "memcpy/8bit", bytes8, [](TImages& im) {
    uint8_t v;
    // The answer is otherwise unused, so it is handed to DoNotOptimize to keep the call from being
    // removed.
    benchmark::DoNotOptimize(IsUniformArea8(Lock(im.uniform), &v, kSide, kSide));
  });
  Register("ReplicateEdges8", "memcpy/8bit", bytes8 * 3 / 4, [=](TImages& im) {
    ReplicateEdges8(Rows(im.b), inner, kSide, kSide);
  });

  Register("ReadRows16", "memcpy/16bit", bytes16, [](TImages& im) { ReadRows16(Rows(im.a16), kSide, kSide, Rows(im.b16)); });
  Register("WriteRows16", "memcpy/16bit", bytes16, [](TImages& im) { WriteRows16(Rows(im.b16), kSide, kSide, Rows(im.a16)); });
  Register("FillPixels16", "memset/16bit", bytes16, [](TImages& im) {
    const uint16_t v = 32768;
    FillPixels16(Lock(im.b16), &v, kSide, kSide);
  });
  Register("InvertRows16", "memcpy/16bit", bytes16, [](TImages& im) { InvertRows16(Rows(im.b16), kSide, kSide); });
  Register("XorRows16", "memcpy/16bit", bytes16, [](TImages& im) { XorRows16(Rows(im.b16), 0x5a5a, kSide, kSide); });
  Register("ScreenRows16", "memcpy/16bit", bytes16, [](TImages& im) {
    ScreenRows16(Rows(im.b16), kSide, kSide, Rows(im.a16));
  });
  Register("IsUniformArea16", "memcpy/16bit", bytes16, [](TImages& im) {
    uint16_t v;
    benchmark::DoNotOptimize(IsUniformArea16(Lock(im.uniform16), &v, kSide, kSide));
  });
  Register("ReplicateEdges16", "memcpy/16bit", bytes16 * 3 / 4, [=](TImages& im) {
    ReplicateEdges16(Rows(im.b16), inner, kSide, kSide);
  });
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Must come before the run, which sees only registered benchmarks, and after Initialize, which
  // takes the library's flags out of argv.
  RegisterAll();
  TThroughputReporter reporter(Baselines());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
